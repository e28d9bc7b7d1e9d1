// platform/gui/gui_input.cpp — the input-engine hook, the layer's own engine and the thread
// that turns engine events into messages.
#include "gui_input.h"

#include <fcntl.h>
#include <linux/input.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "gui_calibration.h"
#include "gui_input_devices.h"
#include "gui_internal.h"
#include "pf_display.h"
#include "pf_input.h"

namespace gui {

namespace {

// The layer's own engine: the touch FIFO (absolute position, pressure or BTN_TOUCH) and the
// key FIFO (key codes as scancodes).
struct OwnEngine {
    InputDevices devices;
    // Held back until the Y report arrives, so that x and y change together.
    int pendingX = 0;
    int x = 0;
    int y = 0;
    int button = 0;
    timeval when{};  // of the last pen report
    std::array<char, NR_KEYS> keys{};
};
OwnEngine& own() {
    static OwnEngine e;
    return e;
}

// Takes one record per call and answers 1 only when there is something to report. ABS_X 100
// followed by ABS_Y 50 answers 0, then 1 with the point (100, 50). A Y report on its own pairs
// with the last X received.
int OwnUpdateMouse() {
    auto& e = own();
    input_event ev{};
    if (!ReadInputEvent(e.devices.touchFd, ev)) return 0;
    if (ev.type == EV_ABS && ev.code == ABS_X) {
        e.pendingX = ev.value;
        return 0;
    }
    e.when = PF_InputEventTime(ev);
    if (ev.type == EV_ABS && ev.code == ABS_Y) {
        e.x = e.pendingX;
        e.y = ev.value;
        return 1;
    }
    if ((ev.type == EV_ABS && ev.code == ABS_PRESSURE) || (ev.type == EV_KEY && ev.code == BTN_TOUCH)) {
        // Pressure and BTN_TOUCH both reduce to pressed or not, so any pressure above 0 counts as
        // a touch.
        e.button = ev.value > 0 ? 1 : 0;
        return 1;
    }
    return 0;
}

void OwnGetMouseTime(timeval* when) {
    *when = own().when;
}

void OwnGetMouseXY(int* x, int* y) {
    *x = own().x;
    *y = own().y;
}

int OwnGetMouseButton() {
    return own().button;
}

int OwnUpdateKeyboard() {
    auto& e = own();
    input_event ev{};
    // A value of 2 is the kernel's auto-repeat and is dropped, leaving only press and release. The
    // code is checked because it indexes `keys`.
    if (!ReadInputEvent(e.devices.keyFd, ev) || ev.type != EV_KEY || ev.code >= NR_KEYS || ev.value > 1)
        return 0;
    e.keys[ev.code] = static_cast<char>(ev.value);
    return 1;
}

const char* OwnGetKeyboardState() {
    return own().keys.data();
}

int OwnWaitEvent(int which, int maxfd, fd_set* in, fd_set*, fd_set*, timeval* timeout) {
    return WaitInputDevices(own().devices, which, maxfd, in, timeout);
}

void OwnTerm() {
    CloseInputDevices(own().devices);
}

BOOL OwnInit(INPUT* input, const char*, const char*) {
    auto& e = own();
    // Clears positions and key states left from an earlier run and sets the descriptors back to
    // -1.
    e = OwnEngine{};
    if (!OpenInputDevices(e.devices)) return FALSE;
    *input = INPUT{};
    input->id = "vallorn";
    input->update_mouse = OwnUpdateMouse;
    input->get_mouse_xy = OwnGetMouseXY;
    input->get_mouse_button = OwnGetMouseButton;
    input->update_keyboard = OwnUpdateKeyboard;
    input->get_keyboard_state = OwnGetKeyboardState;
    input->wait_event = OwnWaitEvent;
    input->get_mouse_time = OwnGetMouseTime;
    // Done here and not in StartInput, so starting a custom engine leaves the calibration as it
    // is.
    SetMouseCalibrationParameters(GUI_DefaultTouchRaw, GUI_DefaultTouchScreen);
    return TRUE;
}

struct InputState {
    INPUT_INIT_FN init = OwnInit;
    INPUT_TERM_FN term = OwnTerm;
    INPUT engine{};
    std::thread thread;
    std::atomic<bool> running{false};
    // Pipes that bring a stop request and the signals into the descriptor wait of InputLoop; -1
    // marks a closed end.
    int wake[2] = {-1, -1};
    int signal[2] = {-1, -1};
    struct sigaction previous {};
    struct sigaction previousWindows {};
    std::function<void()> onScreenshot;
    std::function<void()> onWindows;
    // The last pen and key state turned into messages; HandleMouse and HandleKeys compare the
    // engine's new state with it.
    bool down = false;
    POINT last{};
    std::array<char, NR_KEYS> keys{};
};
InputState& input() {
    static InputState s;
    return s;
}

// Runs inside a signal handler, so it only writes a byte and leaves the real work to InputLoop.
// errno is restored because the interrupted code may be about to read it. The pipe is
// non-blocking, so a full one drops the byte and does not hang the handler.
void Signalled(char what) {
    const int saved = errno;
    [[maybe_unused]] const auto n = write(input().signal[1], &what, 1);
    errno = saved;
}
void OnSigusr1(int) {
    Signalled('s');
}
void OnSigusr2(int) {
    Signalled('w');
}

// Empties the pipe; what it held.
std::string Drain(int fd) {
    std::string held;
    char buf[64];
    // Relies on a non-blocking descriptor: the read that finds the pipe empty fails and ends the
    // loop, where a blocking one would wait.
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) held.append(buf, static_cast<std::size_t>(n));
    return held;
}

// How long ago the engine's last pen report happened; 0, as for a new one, when the engine
// cannot tell or the time stamp cannot be right.
std::uint64_t PenAgeMs(const InputState& s) {
    if (s.engine.get_mouse_time == nullptr) return 0;
    timeval when{};
    s.engine.get_mouse_time(&when);
    return PF_InputEventAgeMs(when);
}

void HandleMouse(InputState& s) {
    const std::uint64_t age = PenAgeMs(s);
    POINT raw{};
    s.engine.get_mouse_xy(&raw.x, &raw.y);
    const bool pressed = s.engine.get_mouse_button != nullptr && s.engine.get_mouse_button() != 0;
    POINT p = CalibratedPoint(raw);
    p.x = std::clamp(p.x, 0, PF_SCREEN_WIDTH - 1);
    p.y = std::clamp(p.y, 0, PF_SCREEN_HEIGHT - 1);
    // A press or release takes priority over movement and carries its own position. A pen that
    // moves without touching queues nothing.
    if (pressed && !s.down)
        QueuePointer(MSG_LBUTTONDOWN, p.x, p.y, age);
    else if (!pressed && s.down)
        QueuePointer(MSG_LBUTTONUP, p.x, p.y, age);
    else if (pressed && (p.x != s.last.x || p.y != s.last.y))
        QueuePointer(MSG_MOUSEMOVE, p.x, p.y, age);
    // `s.down` still holds the previous state here, so a release moves the pointer too; updating
    // it earlier would lose that.
    if (pressed || s.down) MovePointer(p.x, p.y);
    s.down = pressed;
    s.last = p;
}

// Compares the engine's whole key table with the last one seen, so several changes in one update
// each give a message, in order of key code. The engine's table must have at least NR_KEYS
// entries.
void HandleKeys(InputState& s) {
    if (s.engine.get_keyboard_state == nullptr) return;
    const char* now = s.engine.get_keyboard_state();
    for (int k = 0; k < NR_KEYS; ++k) {
        if ((now[k] != 0) == (s.keys[k] != 0)) continue;
        s.keys[k] = now[k];
        PostKey(now[k] ? MSG_KEYDOWN : MSG_KEYUP, k);
    }
}

void InputLoop() {
    auto& s = input();
    while (s.running) {
        fd_set in;
        FD_ZERO(&in);
        FD_SET(s.wake[0], &in);
        FD_SET(s.signal[0], &in);
        // No time-out: the stop and the screenshot signal come through their own pipes.
        const int r = s.engine.wait_event(IAL_MOUSEEVENT | IAL_KEYEVENT, std::max(s.wake[0], s.signal[0]) + 1,
                                          &in, nullptr, nullptr, nullptr);
        // The set is not usable after a failed wait, so the checks below are skipped. An
        // interrupted wait is retried at once; other errors pause 10 ms to keep a lasting failure
        // from spinning.
        if (r < 0) {
            if (errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (FD_ISSET(s.signal[0], &in)) {
            // Signals that piled up collapse into one call per kind: "ssw" takes one screenshot
            // and asks for the windows once.
            const std::string asked = Drain(s.signal[0]);
            if (asked.find('s') != std::string::npos && s.onScreenshot) s.onScreenshot();
            if (asked.find('w') != std::string::npos && s.onWindows) s.onWindows();
        }
        if (FD_ISSET(s.wake[0], &in)) Drain(s.wake[0]);
        if ((r & IAL_MOUSEEVENT) && s.engine.update_mouse != nullptr && s.engine.update_mouse())
            HandleMouse(s);
        if ((r & IAL_KEYEVENT) && s.engine.update_keyboard != nullptr && s.engine.update_keyboard())
            HandleKeys(s);
    }
}

void ClosePipe(int (&p)[2]) {
    for (int& fd : p) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}
}  // namespace

// The signal pipe has to exist before the handlers that write to it are installed. If input
// already runs, this answers true and keeps the earlier callbacks.
bool StartInput(std::function<void()> onScreenshotSignal, std::function<void()> onWindowsSignal) {
    auto& s = input();
    if (s.running) return true;
    s.engine = INPUT{};
    if (!s.init(&s.engine, "", "") || s.engine.wait_event == nullptr) return false;
    if (pipe2(s.wake, O_NONBLOCK | O_CLOEXEC) != 0 || pipe2(s.signal, O_NONBLOCK | O_CLOEXEC) != 0) {
        // Harmless when the first pipe2 was the one that failed, as its descriptors are still -1.
        ClosePipe(s.wake);
        if (s.term != nullptr) s.term();
        return false;
    }
    s.onScreenshot = std::move(onScreenshotSignal);
    s.onWindows = std::move(onWindowsSignal);
    s.down = false;
    s.keys.fill(0);
    struct sigaction sa {};
    sa.sa_handler = OnSigusr1;
    // Lets system calls that the signal interrupts in other threads resume where the kernel allows
    // it.
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, &s.previous);
    if (s.onWindows) {
        sa.sa_handler = OnSigusr2;
        sigaction(SIGUSR2, &sa, &s.previousWindows);
    }
    // Set before the thread starts, because InputLoop tests it first and would otherwise return
    // straight away.
    s.running = true;
    s.thread = std::thread(InputLoop);
    return true;
}

// Clears the flag before writing the wake byte, so the loop sees it once woken. The former signal
// actions return before the pipes close, so that a late signal does not write to a closed
// descriptor. Must not be called from the input thread, which would then join itself.
void StopInput() {
    auto& s = input();
    if (!s.running) return;
    s.running = false;
    const char c = 'q';
    [[maybe_unused]] const auto n = write(s.wake[1], &c, 1);
    s.thread.join();
    sigaction(SIGUSR1, &s.previous, nullptr);
    if (s.onWindows) sigaction(SIGUSR2, &s.previousWindows, nullptr);
    if (s.term != nullptr) s.term();
    ClosePipe(s.wake);
    ClosePipe(s.signal);
}

}  // namespace gui

// Call it while input is stopped: `init` is read by StartInput and `term` by StopInput, and the
// two belong together. A null `init` brings back the layer's own pair and ignores `term`; a custom
// `term` may be null.
void SetCustomInputEngine(INPUT_INIT_FN init, INPUT_TERM_FN term) {
    auto& s = gui::input();
    s.init = init != nullptr ? init : gui::OwnInit;
    s.term = init != nullptr ? term : gui::OwnTerm;
}

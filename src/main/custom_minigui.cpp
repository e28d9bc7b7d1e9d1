// src/main/custom_minigui.cpp
//
// The GUI layer calls every entry point from its input thread, one at a time; the flags read
// here (test modes, calibration, backlight, screen saver) are single words.
#include "custom_minigui.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "driverinterface.h"
#include "gui_input_devices.h"
#include "miscellan.h"
#include "osa_Time.h"
#include "osa_retry.h"
#include "pf_input.h"
#include "phone_common.h"
#include "screensaver.h"
#include "settings.h"
#include "testmode.h"
#include "uiservices.h"

namespace {

constexpr int kPhaseReleased = 16;
constexpr int kPhasePressed = 32;
constexpr int kHighestTouchKeyCode = 15;

struct KeyEntry {
    std::uint16_t key;  // event code << 8 | low byte of the event value
    std::uint8_t scancode;
    std::int8_t state;  // 1 press, 0 release
    std::uint64_t lastTime;
    int filtered;
};

constexpr std::uint16_t KeyOf(int code, int value) {
    return static_cast<std::uint16_t>((code << 8) | (value & 0xFF));
}

constexpr std::array<KeyEntry, 12> kKeyTable = {{
    {KeyOf(3, 1), KEY_TALK, 1, 0, 0},
    {KeyOf(2, 1), KEY_UNLOCK, 1, 0, 0},
    {KeyOf(1, 1), KEY_HARDMUTE, 1, 0, 0},
    {KeyOf(7, 1), KEY_OPENLIGHT, 1, 0, 0},
    {KeyOf(11, 1), KEY_SNAPSHOT, 1, 0, 0},
    {KeyOf(6, 1), KEY_SETTINGS, 1, 0, 0},
    {KeyOf(3, 0), KEY_TALK, 0, 0, 0},
    {KeyOf(2, 0), KEY_UNLOCK, 0, 0, 0},
    {KeyOf(1, 0), KEY_HARDMUTE, 0, 0, 0},
    {KeyOf(7, 0), KEY_OPENLIGHT, 0, 0, 0},
    {KeyOf(11, 0), KEY_SNAPSHOT, 0, 0, 0},
    {KeyOf(6, 0), KEY_SETTINGS, 0, 0, 0},
}};

struct Engine {
    gui::InputDevices devices;
    std::array<KeyEntry, 12> keys = kKeyTable;  // sorted by key at start
    std::array<char, NR_KEYS> keyState{};
    POINT last{};
    POINT penDown{};
    timeval penTime{};  // when the last pen report happened
    int pendingX = 0;
    int pressed = 0;
    int phase = kPhaseReleased;
    std::array<POINT, TOUCH_CALIBRATION_POINTS> raw{};  // the factory calibration until one is stored
};

Engine& engine() {
    static Engine e;
    return e;
}

// The five points change as one unit on any thread (the fixture's commands come on the bus
// thread) while the engine maps the pen with them.
std::mutex& rawLock() {
    static std::mutex lock;
    return lock;
}

KeyEntry* FindKey(const input_event& ev) {
    auto& keys = engine().keys;
    const std::uint16_t key = KeyOf(ev.code, ev.value);
    const auto it = std::lower_bound(keys.begin(), keys.end(), key,
                                     [](const KeyEntry& row, std::uint16_t k) { return row.key < k; });
    return it != keys.end() && it->key == key ? &*it : nullptr;
}

KeyEntry* Partner(const KeyEntry& row) {
    auto& keys = engine().keys;
    const auto it = std::find_if(keys.begin(), keys.end(), [&row](const KeyEntry& other) {
        return other.scancode == row.scancode && other.state != row.state;
    });
    return it != keys.end() ? &*it : nullptr;
}

// When the key event happened, on GetTimeValEx's clock: a busy station reads events late.
std::uint64_t HappenedMs(const input_event& ev) {
    const std::uint64_t read = GetTimeValEx();
    return read - std::min(read, PF_InputEventAgeMs(PF_InputEventTime(ev)));
}

// A press within KEY_REPEAT_MS of the last accepted one is dropped, and so is its release. A
// press counts from when it happened, not from when it was read: a busy station reads presses
// late, two of them at once, and they are still as far apart as the resident made them.
bool RepeatDropped(KeyEntry& row, const input_event& ev) {
    if (row.state == 0) return row.filtered != 0;
    const std::uint64_t now = HappenedMs(ev);
    bool dropped = false;
    if (row.lastTime == 0 || now > row.lastTime + KEY_REPEAT_MS)
        row.lastTime = now;
    else
        dropped = true;
    row.filtered = dropped ? 1 : 0;
    if (KeyEntry* release = Partner(row)) release->filtered = row.filtered;
    return dropped;
}

void SendKeyToActiveWindow(const KeyEntry& row) {
    SendNotifyMessage(GetActiveWindow(), row.state == 1 ? MSG_KEYDOWN : MSG_KEYUP, row.scancode, 0);
}

void RouteKey(KeyEntry& row, const input_event& ev, bool fromKeyDevice) {
    if (fromKeyDevice && GetPcbaTestState() && GetPcbaKeyReportState()) {
        PcbaTestSetKeyValue(row.scancode);
        return;
    }
    if (GetTestModeState()) {
        SendKeyToActiveWindow(row);
        return;
    }
    if (RepeatDropped(row, ev)) return;
    NoteStationKeyEvent(row.scancode, row.state, HappenedMs(ev));
    SendKeyMsgToPhoneThr(row.state, row.scancode);
}

bool ScreenLit() {
    return GetLcdBackLightState() != 0 && IsScreenSaverRunning() == 0;
}

void WakeScreen() {
    SetScreenSleep(0);
    CloseScreenSaver();
}

void TouchDeviceKey(const input_event& ev) {
    KeyEntry* row = FindKey(ev);
    if (row == nullptr) return;
    engine().keyState[row->scancode] = static_cast<char>(row->state);
    if (row->state == 1) {
        if (!ScreenLit()) WakeScreen();
        PlayTouchScreenTone();
    }
    RouteKey(*row, ev, false);
}

bool FarEnough(POINT from, POINT to) {
    const int dx = std::abs(to.x - from.x);
    const int dy = std::abs(to.y - from.y);
    return dx >= TOUCH_JITTER_ONE_AXIS || dy >= TOUCH_JITTER_ONE_AXIS ||
           (dx >= TOUCH_JITTER_BOTH_AXES && dy >= TOUCH_JITTER_BOTH_AXES);
}

int AcceptPoint(POINT p) {
    Engine& e = engine();
    e.last = p;
    if (GetPcbaTestState()) PcbaTestSetTouchPos(p.x, p.y);
    if (IsTouchCalibrating()) PostMessage(GetActiveWindow(), MSG_TSCAL_RAWPOINT, p.x, p.y);
    if (e.pressed == 0) e.penDown = p;
    e.pressed = 1;
    std::array<POINT, TOUCH_CALIBRATION_POINTS> raw{};
    GetTouchCalibrationPoints(raw.data());
    SetMouseCalibrationParameters(raw.data(), GUI_DefaultTouchScreen);
    e.phase = kPhasePressed;
    return ScreenLit() ? 1 : 0;
}

// The release is reported where the press began; a tap on a dark screen only wakes it.
int PenUp() {
    Engine& e = engine();
    e.last = e.penDown;
    e.pressed = 0;
    e.phase = kPhaseReleased;
    const bool lit = ScreenLit();
    WakeScreen();
    if (lit) return 1;
    PlayTouchScreenTone();
    return 0;
}

int UpdateMouse() {
    Engine& e = engine();
    input_event ev{};
    if (!gui::ReadInputEvent(e.devices.touchFd, ev)) return 0;
    if (ev.type == EV_ABS && ev.code == ABS_X) {
        e.pendingX = ev.value;
        return 0;
    }
    e.penTime = PF_InputEventTime(ev);
    if (ev.type == EV_ABS && ev.code == ABS_Y) {
        const POINT p{e.pendingX, ev.value};
        if (e.phase != kPhaseReleased && !FarEnough(e.last, p)) return 0;
        return AcceptPoint(p);
    }
    if (ev.type == EV_ABS && ev.code == ABS_PRESSURE && ev.value == 0) return PenUp();
    if (ev.type == EV_KEY && ev.code <= kHighestTouchKeyCode) TouchDeviceKey(ev);
    return 0;
}

void GetMouseXY(int* x, int* y) {
    *x = engine().last.x;
    *y = engine().last.y;
}

int GetMouseButton() {
    return engine().pressed != 0 ? 1 : 0;
}

void GetMouseTime(timeval* when) {
    *when = engine().penTime;
}

// The keys never go through the layer's keyboard handling: the phone thread gets them.
int UpdateKeyboard() {
    Engine& e = engine();
    input_event ev{};
    if (!gui::ReadInputEvent(e.devices.keyFd, ev)) return 0;
    KeyEntry* row = FindKey(ev);
    if (row == nullptr) return 0;
    e.keyState[row->scancode] = static_cast<char>(row->state);
    RouteKey(*row, ev, true);
    return 0;
}

const char* GetKeyboardState() {
    return engine().keyState.data();
}

int WaitEvent(int which, int maxfd, fd_set* in, fd_set*, fd_set*, timeval* timeout) {
    return gui::WaitInputDevices(engine().devices, which, maxfd, in, timeout);
}

}  // namespace

BOOL InitCustomInput(INPUT* input, const char*, const char*) {
    Engine& e = engine();
    e = Engine{};
    SetTouchCalibrationPoints(GUI_DefaultTouchRaw);
    if (!gui::OpenInputDevices(e.devices)) return FALSE;
    *input = INPUT{};
    input->id = "custom";
    input->update_mouse = UpdateMouse;
    input->get_mouse_xy = GetMouseXY;
    input->get_mouse_button = GetMouseButton;
    input->update_keyboard = UpdateKeyboard;
    input->get_keyboard_state = GetKeyboardState;
    input->wait_event = WaitEvent;
    input->get_mouse_time = GetMouseTime;
    std::sort(e.keys.begin(), e.keys.end(),
              [](const KeyEntry& a, const KeyEntry& b) { return a.key < b.key; });
    OSA_StartOrRetryLater("touch calibration", [] { return ApplyTouchCalibrationFile(TOUCH_CALIBRATION_FILE) == 0; });
    return TRUE;
}

void TermCustomInput() {
    gui::CloseInputDevices(engine().devices);
}

void SetTouchCalibrationPoints(const POINT* raw) {
    std::lock_guard guard(rawLock());
    std::copy(raw, raw + TOUCH_CALIBRATION_POINTS, engine().raw.begin());
}

int ApplyTouchCalibrationFile(const char* file) {
    std::array<int, 2 * TOUCH_CALIBRATION_POINTS> v{};
    const int read = ReadTouchCalibrationParam(v.data(), file);
    if (read == gui::TOUCH_PARAM_UNREADABLE)
        std::printf("%s cannot be read: the touch panel keeps the points it has\n", file);
    if (read != 0) return -1;
    std::array<POINT, TOUCH_CALIBRATION_POINTS> raw{};
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = {v[2 * i], v[2 * i + 1]};
    SetTouchCalibrationPoints(raw.data());
    return 0;
}

void GetTouchCalibrationPoints(POINT* raw) {
    std::lock_guard guard(rawLock());
    std::copy(engine().raw.begin(), engine().raw.end(), raw);
}

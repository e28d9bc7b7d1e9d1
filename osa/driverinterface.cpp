// osa/driverinterface.cpp
#include "driverinterface.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include "board_ioctl.h"
#include "osa.h"
#include "osa_file.h"
#include "pf_console.h"
#include "pf_dev.h"
#include "pf_passing.h"

namespace {

// A board device node and the name its failure message gives.
struct Node {
    const char* path;
    const char* name;
};
constexpr Node kFm2010{"/dev/fm2010", "fm2010"};
constexpr Node kCx20707{"/dev/cx20707", "cx20707"};
constexpr Node kMiscControl{"/dev/misc_control", "misc_control"};
constexpr Node kPwm{"/dev/davinci_pwm0", "davinci_pwm0"};

constexpr int kNoMode = -1;            // nothing applied yet: the first mode is really sent
constexpr int kBusSwitchNeverSet = 2;  // so that the first request always reaches the driver
constexpr int kDefaultIdleGain = 27;
constexpr std::int16_t kMaxLevel = 8;
constexpr std::array<int, kMaxLevel> kPwmDuty = {90, 180, 270, 405, 540, 720, 900, 1140};
constexpr int kBacklightTestDuty = 750;
constexpr unsigned kFadeStepMs = 50;

// No lock is held across a wait: a chip's settling time holds up no request to another device
// (the audio chips' own requests wait their turn, AudioTurns).
struct Board {
    std::mutex fm2010;
    std::mutex cx20707;      // taken before miscAudio when both are needed
    std::mutex miscAudio;    // misc-control audio path
    std::mutex miscOutputs;  // misc-control outputs, key lights and flags: apart from the audio path
    std::mutex miscVideoIn;  // misc-control video input
    std::mutex busSwitches;  // the remembered states of the bus lines stay in step with the driver
    std::atomic<int> deviceFlag{0};
    std::atomic<int> lastMode{kNoMode};  // written under cx20707, by one mode change at a time
    bool suspended = false;              // under cx20707
    std::atomic<int> codecVersion{0};
    std::atomic<int> idleGain{kDefaultIdleGain};
    int busVideo = kBusSwitchNeverSet;  // under busSwitches
    int busAudio = kBusSwitchNeverSet;  // under busSwitches
    int callVideo = 0;                  // under miscOutputs
    std::atomic<int> backlight{0};
    std::atomic<std::int16_t> level{kMaxLevel};
};
Board& board() {
    static Board b;
    return b;
}

bool OnCx20707Board() {
    return board().deviceFlag.load() == 1;
}

// One opened board device; closed when it goes out of scope.
class Device {
public:
    explicit Device(const Node& node) : node_(node), fd_(PF_DevOpen(node.path, O_RDWR)), error_(fd_ < 0 ? errno : 0) {}
    ~Device() {
        if (fd_ >= 0) PF_DevClose(fd_);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Why it did not open: a passing refusal says nothing of whether the chip is there.
    bool RefusedForNow() const { return PF_IsPassingRefusal(error_); }

    // False, with the message the board's callers look for, when the device did not open. One
    // the system had no file handle for is said once while that lasts, and once it opens again.
    bool OpenedOrReport() const {
        if (fd_ >= 0) {
            PF_SayOver(node_.path, "%s device opens again\n", node_.name);
            return true;
        }
        if (RefusedForNow())
            PF_SayLasting(node_.path, error_, "Unable to %s device for now (%s)\n", node_.name,
                          std::strerror(error_));
        else
            std::fprintf(stderr, "Unable to %s device\n", node_.name);
        return false;
    }
    // The ioctl's result; a request without a value passes a null pointer.
    int Send(unsigned long request, std::optional<int> value = std::nullopt) const {
        return PF_DevIoctl(fd_, request, value ? &*value : nullptr);
    }
    // The int the driver answers, or -1 when the request fails.
    int Ask(unsigned long request) const {
        int value = 0;
        return PF_DevIoctl(fd_, request, &value) == 0 ? value : -1;
    }

private:
    const Node& node_;
    int fd_;
    int error_;
};

// The audio chips take their requests in the order they were asked for: a mode change and a
// single command alike wait for every one asked before them, whether their caller waits for its
// own (Audio_Control, the commands) or not (Audio_ControlLater). A mode lets its chips settle
// with no lock held, so that a command asked after it must not reach the codec between its steps.
struct AudioTurns {
    std::mutex guard;
    std::condition_variable turn;
    std::uint64_t asked = 0, done = 0;
    // A change still under way on a thread of its own ends before the process does.
    ~AudioTurns() {
        std::unique_lock lock(guard);
        turn.wait(lock, [&] { return done == asked; });
    }
};
AudioTurns& turns() {
    board();  // made first, so that it outlives the wait at the end
    static AudioTurns t;
    return t;
}

std::uint64_t TakeTicket() {
    AudioTurns& t = turns();
    std::lock_guard lock(t.guard);
    return t.asked++;
}

// Runs the request once every one asked before its ticket is done; its result.
template <class Request>
int InTurn(std::uint64_t ticket, Request request) {
    AudioTurns& t = turns();
    {
        std::unique_lock lock(t.guard);
        t.turn.wait(lock, [&] { return t.done == ticket; });
    }
    const int result = request();
    std::lock_guard lock(t.guard);
    ++t.done;
    t.turn.notify_all();
    return result;
}
template <class Request>
int InTurn(Request request) {
    return InTurn(TakeTicket(), request);
}

// One request under the device's lock; 0 when the device opened (the ioctl's result is not
// the caller's concern), else -1.
int SendLocked(std::mutex& guard, const Node& node, unsigned long request,
               std::optional<int> value = std::nullopt) {
    std::lock_guard lock(guard);
    const Device d(node);
    if (!d.OpenedOrReport()) return -1;
    d.Send(request, value);
    return 0;
}

// A request of a mode's step, sent at once: its mode holds the turn.
int CxSend(unsigned long request, std::optional<int> value = std::nullopt) {
    return SendLocked(board().cx20707, kCx20707, request, value);
}

// A command of its own, sent in its turn.
int CxCommand(unsigned long request, std::optional<int> value = std::nullopt) {
    return InTurn([=] { return CxSend(request, value); });
}
int FmCommand(unsigned long request, std::optional<int> value = std::nullopt) {
    return InTurn([=] { return SendLocked(board().fm2010, kFm2010, request, value); });
}

// ---- audio path modes ----

// Step values that stand for something else.
constexpr int kNoArg = INT_MIN;         // the request carries no argument
constexpr int kIdleGain = INT_MIN + 1;  // the idle gain at the time of the step

enum class On { Cx, Misc, Wait, WaitOnNewCodec };
struct Step {
    On on;
    unsigned long request;
    int value;  // the argument, or the wait in ms
};
constexpr Step Cx(unsigned long request, int value = kNoArg) {
    return {On::Cx, request, value};
}
constexpr Step M(unsigned long request, int value) {
    return {On::Misc, request, value};
}
constexpr Step Wait(int ms) {
    return {On::Wait, 0, ms};
}

struct Mode {
    int mode;
    std::span<const Step> steps;
};

// clang-format off
// FM2010 boards: misc-control switches only.
constexpr Step kFmIdle[] = {M(MISC_IOC_AUDIO_SWITCH, 0), M(MISC_IOC_AUDIO_LEVEL, 0), M(MISC_IOC_AUDIO_1, 1)};
constexpr Step kFm1[] = {M(MISC_IOC_AUDIO_2, 0)};
constexpr Step kFm2[] = {M(MISC_IOC_AUDIO_2, 0), M(MISC_IOC_AUDIO_SWITCH, 0), M(MISC_IOC_AUDIO_1, 0)};
constexpr Step kFm3[] = {M(MISC_IOC_AUDIO_2, 1), M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_LEVEL, 0),
                         M(MISC_IOC_AUDIO_1, 0)};
constexpr Step kFm4[] = {M(MISC_IOC_AUDIO_2, 1), M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_LEVEL, 1),
                         M(MISC_IOC_AUDIO_1, 1)};
constexpr Step kFm5[] = {M(MISC_IOC_AUDIO_2, 1), M(MISC_IOC_AUDIO_SWITCH, 0), M(MISC_IOC_AUDIO_LEVEL, 0),
                         M(MISC_IOC_AUDIO_1, 0)};
constexpr Step kFm6[] = {M(MISC_IOC_AUDIO_2, 0), M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_LEVEL, 0),
                         M(MISC_IOC_AUDIO_1, 1)};
constexpr Step kFm9[] = {M(MISC_IOC_AUDIO_1, 0)};

constexpr Mode kFmModes[] = {
    {0, kFmIdle}, {1, kFm1}, {2, kFm2}, {3, kFm3}, {4, kFm4}, {5, kFm5},
    {6, kFm6}, {7, kFm5}, {8, kFmIdle}, {9, kFm9}, {10, {}},
};

// CX20707 boards: the codec routes, helped by two misc-control switches.
constexpr Step kCxIdle[] = {Cx(CX20707_IOC_GAIN, 0x80), M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_1, 1),
                            Wait(25), Cx(CX20707_IOC_GAIN, kIdleGain), Cx(CX20707_IOC_OUTPUT, 0),
                            Cx(CX20707_IOC_INPUT, 0)};
constexpr Step kCxLocalSound[] = {Cx(CX20707_IOC_OUTPUT, 0), M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_1, 1),
                                  Wait(15), Cx(CX20707_IOC_OUTPUT, 2), {On::WaitOnNewCodec, 0, 200},
                                  Cx(CX20707_IOC_MODE, 0x400)};
constexpr Step kCxTalk[] = {Cx(CX20707_IOC_MODE, 0x404), Cx(CX20707_IOC_OUTPUT, 0), M(MISC_IOC_AUDIO_SWITCH, 0),
                            M(MISC_IOC_AUDIO_1, 0), Wait(15), Cx(CX20707_IOC_INPUT, 1), Cx(CX20707_IOC_OUTPUT, 2)};
constexpr Step kCx3[] = {Cx(CX20707_IOC_OUTPUT, 0), M(MISC_IOC_AUDIO_SWITCH, 0), M(MISC_IOC_AUDIO_1, 0), Wait(15),
                         Cx(CX20707_IOC_OUTPUT, 2), Cx(CX20707_IOC_INPUT, 1)};
constexpr Step kCxRecord[] = {M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_1, 1), Cx(CX20707_IOC_INPUT, 1)};
constexpr Step kCxAbsence[] = {Cx(CX20707_IOC_OUTPUT, 0), M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_1, 0),
                               Wait(15), Cx(CX20707_IOC_INPUT, 0), Cx(CX20707_IOC_OUTPUT, 1)};
constexpr Step kCxLoopTest[] = {M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_1, 1), Cx(CX20707_IOC_INPUT, 1),
                                Cx(CX20707_IOC_OUTPUT, 2)};
constexpr Step kCx8[] = {Cx(CX20707_IOC_OUTPUT, 0), M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_1, 1), Wait(15),
                         Cx(CX20707_IOC_OUTPUT, 2)};
constexpr Step kCxSuspend[] = {Cx(CX20707_IOC_SUSPEND)};
constexpr Step kCxPlaybackOn[] = {Cx(CX20707_IOC_PLAYBACK, 0x2020)};
constexpr Step kCxPlaybackOff[] = {Cx(CX20707_IOC_PLAYBACK, 0x2000)};
constexpr Step kCxRingEnd[] = {Cx(CX20707_IOC_MODE, 0x404)};
constexpr Step kCxRingStart[] = {Cx(CX20707_IOC_MODE, 0x400)};
constexpr Step kCx17[] = {M(MISC_IOC_AUDIO_SWITCH, 0), M(MISC_IOC_AUDIO_1, 0), Cx(CX20707_IOC_OUTPUT, 0),
                          Cx(CX20707_IOC_INPUT, 1)};
constexpr Step kCx18[] = {M(MISC_IOC_AUDIO_SWITCH, 0), M(MISC_IOC_AUDIO_1, 0), Cx(CX20707_IOC_INPUT, 0),
                          Cx(CX20707_IOC_OUTPUT, 2)};
constexpr Step kCx19[] = {M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_1, 0), Cx(CX20707_IOC_INPUT, 0),
                          Cx(CX20707_IOC_OUTPUT, 1)};
constexpr Step kCx20[] = {M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_BUS_AUDIO, 1), Cx(CX20707_IOC_BUS_TEST_A)};
constexpr Step kCx21[] = {M(MISC_IOC_AUDIO_SWITCH, 0), M(MISC_IOC_BUS_AUDIO, 1), Cx(CX20707_IOC_BUS_TEST_C)};
constexpr Step kCx22[] = {M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_BUS_AUDIO, 1), Cx(CX20707_IOC_BUS_TEST_B)};
constexpr Step kCx23[] = {M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_BUS_AUDIO, 0), Cx(CX20707_IOC_BUS_TEST_A)};
constexpr Step kCx24[] = {M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_BUS_AUDIO, 0), Cx(CX20707_IOC_BUS_TEST_C)};
constexpr Step kCx25[] = {Cx(CX20707_IOC_BUS_TEST_D)};
constexpr Step kCxReset[] = {Cx(CX20707_IOC_RESET)};

constexpr int kSuspendMode = 10;
constexpr Mode kCxModes[] = {
    {0, kCxIdle}, {1, kCxLocalSound}, {2, kCxTalk}, {3, kCx3}, {4, kCxRecord}, {5, kCxAbsence},
    {6, kCxLoopTest}, {7, kCxTalk}, {8, kCx8}, {kSuspendMode, kCxSuspend},
    {11, kCxPlaybackOn}, {12, kCxPlaybackOff}, {13, kCxRingEnd}, {14, kCxRingStart},
    {17, kCx17}, {18, kCx18}, {19, kCx19}, {20, kCx20}, {21, kCx21}, {22, kCx22}, {23, kCx23}, {24, kCx24},
    {25, kCx25}, {255, kCxReset},
};
// clang-format on

const Mode* FindMode(std::span<const Mode> modes, int mode) {
    const auto it =
        std::find_if(modes.begin(), modes.end(), [mode](const Mode& m) { return m.mode == mode; });
    return it == modes.end() ? nullptr : &*it;
}

bool IsWait(const Step& s) {
    return s.on == On::Wait || s.on == On::WaitOnNewCodec;
}

// Sends the steps under the locks of the devices they go to (the codec's only when there is
// one).
void SendSteps(std::span<const Step> steps, const Device* cx, const Device& misc) {
    Board& b = board();
    std::unique_lock cxLock(b.cx20707, std::defer_lock);
    if (cx != nullptr) cxLock.lock();
    std::lock_guard miscLock(b.miscAudio);
    for (const Step& s : steps) {
        if (s.on == On::Misc)
            misc.Send(s.request, s.value);
        else if (s.value == kNoArg)
            cx->Send(s.request);
        else
            cx->Send(s.request, s.value == kIdleGain ? b.idleGain.load() : s.value);
    }
}

// Issues the steps in order, those between two waits under the devices' locks; the chips
// settle with no lock held. Requests to the audio chips take turns (InTurn), so another mode's
// steps or a codec command never come between.
void Run(std::span<const Step> steps, const Device* cx, const Device& misc) {
    for (auto from = steps.begin(); from != steps.end();) {
        const auto wait = std::find_if(from, steps.end(), IsWait);
        SendSteps({from, wait}, cx, misc);
        if (wait == steps.end()) break;
        if (wait->on == On::Wait || board().codecVersion.load() == 1)
            OSA_SleepMs(static_cast<unsigned>(wait->value));
        from = wait + 1;
    }
}

int Fm2010AudioControl(const Mode& mode) {
    const Device misc(kMiscControl);
    if (!misc.OpenedOrReport()) return -1;
    Run(mode.steps, nullptr, misc);
    return 0;
}

int CodecState() {
    std::lock_guard lock(board().cx20707);
    const Device cx(kCx20707);
    if (!cx.OpenedOrReport()) return -1;
    return cx.Ask(CX20707_IOC_STATE);
}

int Cx20707AudioControl(const Mode& mode) {
    if (CodecState() != 1) CxSend(CX20707_IOC_RESET);
    Board& b = board();
    if (mode.mode == b.lastMode) return 0;
    const Device misc(kMiscControl);
    if (!misc.OpenedOrReport()) return -1;
    const Device cx(kCx20707);
    if (!cx.OpenedOrReport()) return -1;
    {
        std::lock_guard lock(b.cx20707);
        if (b.suspended && mode.mode != kSuspendMode) {
            cx.Send(CX20707_IOC_RESUME);
            b.suspended = false;
            cx.Send(CX20707_IOC_MODE, 0x404);
        }
    }
    Run(mode.steps, &cx, misc);
    std::lock_guard lock(b.cx20707);
    if (mode.mode == kSuspendMode) b.suspended = true;
    // Remembered only once issued, so that a request whose device did not open is retried.
    b.lastMode = mode.mode;
    return 0;
}

// The mode's steps on this board; -1 for a mode the board lacks.
int ApplyMode(int mode) {
    if (OnCx20707Board()) {
        const Mode* m = FindMode(kCxModes, mode);
        return m != nullptr ? Cx20707AudioControl(*m) : -1;
    }
    const Mode* m = FindMode(kFmModes, mode);
    return m != nullptr ? Fm2010AudioControl(*m) : -1;
}

// ---- misc-control switches ----

// A flag request: 0, -1 only when the device does not open.
int MiscFlag(unsigned long request, int value) {
    std::lock_guard lock(board().miscOutputs);
    const Device misc(kMiscControl);
    if (!misc.OpenedOrReport()) return -1;
    if (misc.Send(request, value) != 0) std::fputs("ioctl to misc_control failed.\n", stderr);
    return 0;
}

int BusSwitch(unsigned long request, int on, int& remembered) {
    std::lock_guard lock(board().busSwitches);
    if (on == remembered) return 0;
    const Device misc(kMiscControl);
    if (!misc) return 0;
    misc.Send(request, on != 0 ? 1 : 0);
    remembered = on;
    return 1;
}

int VideoIn(int on) {
    std::lock_guard lock(board().miscVideoIn);
    const Device misc(kMiscControl);
    if (!misc.OpenedOrReport()) return -1;
    return misc.Send(MISC_IOC_VIDEO_IN, on);
}

struct Led {
    int n;
    unsigned long request;
    int value;
};
constexpr Led kLedOn[] = {
    {1, MISC_IOC_OUTPUT_1, 1},      {2, MISC_IOC_OUTPUT_2, 1},      {3, MISC_IOC_OUTPUT_3, 1},
    {4, MISC_IOC_KEY_LIGHTS, 0x77}, {5, MISC_IOC_KEY_LIGHTS, 0x11}, {6, MISC_IOC_KEY_LIGHTS, 0x22},
    {7, MISC_IOC_KEY_LIGHTS, 0x44},
};
constexpr Led kLedOff[] = {
    {1, MISC_IOC_OUTPUT_1, 0},      {2, MISC_IOC_OUTPUT_2, 0},      {3, MISC_IOC_OUTPUT_3, 0},
    {4, MISC_IOC_KEY_LIGHTS, 0x70}, {5, MISC_IOC_KEY_LIGHTS, 0x10}, {6, MISC_IOC_KEY_LIGHTS, 0x50},
    {7, MISC_IOC_KEY_LIGHTS, 0x30}, {8, MISC_IOC_KEY_LIGHTS, 0x20}, {9, MISC_IOC_KEY_LIGHTS, 0x40},
};

int SetLed(std::span<const Led> table, int n) {
    const auto it = std::find_if(table.begin(), table.end(), [n](const Led& l) { return l.n == n; });
    if (it == table.end()) return -1;
    std::lock_guard lock(board().miscOutputs);
    const Device misc(kMiscControl);
    if (!misc.OpenedOrReport()) return -1;
    return misc.Send(it->request, it->value);
}

}  // namespace

// ---- audio chips ----

int InitAudioDevice() {
    Board& b = board();
    {
        const Device fm(kFm2010);
        if (fm.RefusedForNow()) return -1;  // no sign of either chip yet: tried again
        if (fm) {
            PF_Trace("\n========== FM2010  ================= \n");
            b.deviceFlag = 0;
        } else {
            // No echo canceller is how the codec board is told, not a fault.
            PF_Trace("\n========== CX20707 ================= \n");
            b.deviceFlag = 1;
        }
    }
    {
        std::lock_guard lock(b.cx20707);
        b.lastMode = kNoMode;
        b.suspended = false;
    }
    Audio_Control(0);
    return 0;
}

int GetAudioDeviceFlag() {
    return board().deviceFlag.load();
}

int Audio_Control(int mode) {
    return InTurn([mode] { return ApplyMode(mode); });
}

void Audio_ControlLater(int mode) {
    AudioTurns& t = turns();
    std::unique_lock lock(t.guard);
    const std::uint64_t ticket = t.asked++;
    // Only a change of the codec's mode waits; the same mode is asked for at once, as ever.
    const bool waits = OnCx20707Board() && !(ticket == t.done && board().lastMode.load() == mode);
    lock.unlock();
    const auto apply = [mode] { return ApplyMode(mode); };
    if (waits) {
        try {
            std::thread([ticket, apply] { InTurn(ticket, apply); }).detach();
            return;
        } catch (const std::system_error&) {
            // No thread to be had: the caller waits for the change.
        }
    }
    InTurn(ticket, apply);
}

int Audio_ModesSettled() {
    AudioTurns& t = turns();
    std::lock_guard lock(t.guard);
    return t.done == t.asked ? 1 : 0;
}

int MicCtrlOn() {
    return OnCx20707Board() ? CxCommand(CX20707_IOC_MIC, 1) : FmCommand(FM2010_IOC_MIC_ON);
}

int MicCtrlOff() {
    return OnCx20707Board() ? CxCommand(CX20707_IOC_MIC, 0) : FmCommand(FM2010_IOC_MIC_OFF);
}

int SetCodecTalkVolume(int level) {
    if (OnCx20707Board()) {
        static constexpr std::array<int, 10> kBytes = {0xF1, 0xF1, 0xF6, 0xFB, 0x00,
                                                       0x04, 0x04, 0x04, 0x04, 0x04};
        if (level < 0 || level > 9) return -1;
        return CxCommand(CX20707_IOC_PLAY, kBytes[static_cast<std::size_t>(level)]);
    }
    return InTurn([level] {
        return SendLocked(board().miscAudio, kMiscControl, MISC_IOC_AUDIO_LEVEL, std::clamp(level, 0, 9));
    });
}

int SetCodecTalkVolumeFixed() {
    return OnCx20707Board() ? CxCommand(CX20707_IOC_PLAY, 0xF9) : 0;
}

int SetCodecPlayOn() {
    return CxCommand(CX20707_IOC_PLAY, 0x81);
}

int SetCodecPlayOff() {
    return CxCommand(CX20707_IOC_PLAY, 0x80);
}

int SetCx20707Protocol(int code) {
    return OnCx20707Board() ? CxCommand(CX20707_IOC_PROTOCOL, code) : 0;
}

void SetIdleCodecGain(int gain) {
    board().idleGain = gain;
}

int GetCx20707Version() {
    return InTurn([] {
        Board& b = board();
        std::lock_guard lock(b.cx20707);
        const Device cx(kCx20707);
        if (!cx.OpenedOrReport()) return -1;
        b.codecVersion = cx.Ask(CX20707_IOC_VERSION);
        return b.codecVersion.load();
    });
}

int GetCx20707State() {
    return InTurn(CodecState);
}

int ResetCx20707() {
    return CxCommand(CX20707_IOC_RESET);
}

int Cx20707TestReset() {
    return CxCommand(CX20707_IOC_TEST_RESET);
}

int FM2010BypassOn() {
    return FmCommand(FM2010_IOC_BYPASS, 1);
}

int FM2010BypassOff() {
    return FmCommand(FM2010_IOC_BYPASS, 0);
}

int SetFM2010Gain(int index) {
    static constexpr std::array<int, 4> kGain = {256, 512, 640, 1024};
    const bool known = index >= 0 && index < static_cast<int>(kGain.size());
    return FmCommand(FM2010_IOC_GAIN, known ? kGain[static_cast<std::size_t>(index)] : 1024);
}

// ---- bus lines and video input ----

int VideoIn_Open() {
    return VideoIn(1);
}

int VideoIn_Close() {
    return VideoIn(0);
}

int VallornSwitchVideo(int on) {
    return BusSwitch(MISC_IOC_BUS_VIDEO, on, board().busVideo);
}

int VallornSwitchAudio(int on) {
    return BusSwitch(MISC_IOC_BUS_AUDIO, on, board().busAudio);
}

// ---- outputs and flags ----

int SetLedOn(int n) {
    return SetLed(kLedOn, n);
}

int SetLedOff(int n) {
    return SetLed(kLedOff, n);
}

int SetAudioSwitchTest(int on) {
    const Device misc(kMiscControl);
    if (!misc) return 0;
    misc.Send(MISC_IOC_AUDIO_SWITCH, on == 1 ? 1 : 0);
    return 1;
}

int SetTouchCalibFlag(int flag) {
    return MiscFlag(MISC_IOC_TOUCH_CALIB, flag);
}

int SetMiscProtocol(int code) {
    return MiscFlag(MISC_IOC_PROTOCOL, code);
}

int SetCallVideoFlag(int flag) {
    Board& b = board();
    std::lock_guard lock(b.miscOutputs);
    if (flag == b.callVideo) return -1;
    const Device misc(kMiscControl);
    if (!misc.OpenedOrReport()) return -1;
    if (misc.Send(MISC_IOC_CALL_VIDEO, flag) != 0) {
        std::fputs("ioctl to misc_control failed.\n", stderr);
        return -1;
    }
    b.callVideo = flag;
    return 0;
}

// ---- backlight ----

// The levels from `from` to `to`, a fade's step apart: nothing is waited for once the last is
// set, so a level set to the one it is takes no time.
void StepLcdPwm(std::int16_t from, std::int16_t to, int fd) {
    if (from < 1 || from > kMaxLevel || to < 1 || to > kMaxLevel) return;
    const int step = to >= from ? 1 : -1;
    for (int level = from;; level += step) {
        int duty = kPwmDuty[static_cast<std::size_t>(level - 1)];
        PF_DevIoctl(fd, PWM_IOC_SET_DUTY, &duty);
        if (level == to) break;
        OSA_SleepMs(kFadeStepMs);
    }
}

int SetLcdBrightness(std::int16_t level) {
    if (level < 1 || level > kMaxLevel) return 0;
    const Device pwm(kPwm);
    if (!pwm) return 0;
    StepLcdPwm(board().level.load(), level, pwm.fd());
    board().level = level;
    return 1;
}

int EnableLcdBcakLightVallorn(int on) {
    Board& b = board();
    const int state = on != 0 ? 1 : 0;
    if (state == b.backlight.load()) return 0;
    const Device misc(kMiscControl);
    const Device pwm(kPwm);
    if (!misc || !pwm) return 0;
    if (state == 1) {
        misc.Send(MISC_IOC_LCD_POWER_1, 1);
        OSA_SleepMs(20);
        StepLcdPwm(1, 1, pwm.fd());
        OSA_SleepMs(kFadeStepMs);
        misc.Send(MISC_IOC_LCD_POWER_2, 1);
        StepLcdPwm(1, b.level.load(), pwm.fd());
    } else {
        StepLcdPwm(b.level.load(), 1, pwm.fd());
        OSA_SleepMs(kFadeStepMs);
        misc.Send(MISC_IOC_LCD_POWER_2, 0);
        misc.Send(MISC_IOC_LCD_POWER_1, 0);
    }
    b.backlight = state;
    return 1;
}

int GetLcdBackLightState() {
    return board().backlight.load();
}

int LcdBackLightTest(int on) {
    const Device misc(kMiscControl);
    if (!misc) return 0;
    const int value = on == 1 ? 1 : 0;
    misc.Send(MISC_IOC_LCD_POWER_1, value);
    misc.Send(MISC_IOC_LCD_POWER_2, value);
    if (value == 1) return 1;
    const Device pwm(kPwm);
    if (!pwm) return 0;
    pwm.Send(PWM_IOC_SET_DUTY, kBacklightTestDuty);
    return 1;
}

// ---- user flash ----

void FormatUserFlash() {
    // Results are not looked at: the partition is mounted again whatever the erase did.
    OSA_ExecShellCmd({"/bin/umount", "-f", "/usr/mnt"}, 0);
    OSA_SleepMs(100);
    OSA_ExecShellCmd({"/usr/sbin/flash_eraseall", "/dev/mtd6"}, 0);
    OSA_SleepMs(100);
    OSA_ExecShellCmd({"/bin/mount", "-t", "yaffs2", "/dev/mtdblock6", "/usr/mnt"}, 0);
}

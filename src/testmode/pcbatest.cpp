// src/testmode/pcbatest.cpp
#include "pcbatest.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

#include "testmode.h"

namespace {

// Command bytes: class << 5 | sub.
constexpr std::uint8_t kChallenge = 0x00, kResponse = 0x01, kLeave = 0x02, kCalibrationSet = 0x09;
constexpr std::uint8_t kFct2Start = 0x20;
// The command byte 0x2A, for example, splits into class 0x2A >> 5 = 1 and sub 0x2A & 0x1F = 10,
// the SD card test.
constexpr int kClassAction = 1, kClassQuery = 2;
enum ActionSub : int {
    kSdCard = 10,
    kCalibrationStart = 11,
    kClearData = 13,
    kLogo = 14,
    kClockSet = 17,
    kAudioPath = 18,
    kTone = 19,
    kTalkVolume = 20,
    kAudioSwitch = 21,
    kRecord = 22,
    kPlayRecording = 23,
    kVideoNtsc = 24,
    kClockRead = 25,
    kScreen = 27,
    kVideoPal = 28,
    kKeyOrTouch = 29,
    kLightTest = 30,
};
enum QuerySub : int { kAppVersion = 2, kInterfaceVersion = 3, kInterfaceSerial = 4, kLogoQuery = 14 };

constexpr const char* kTone1k = "/usr/app/test/1k-16k16bit.wav";
constexpr const char* kRecording = "/usr/app/res/test/tmp.g711";
constexpr const char* kCardCopy = "/vfat/tmp.jpg";
constexpr int kRecordTicks = 100;  // 10 s of 100 ms
constexpr int kLedPause = 100;
// The wait in milliseconds between copying a file to the card and reading it back.
constexpr int kCopySettle = 1000;

// The screen test's patterns by data byte 1; any other value only switches the backlight on.
struct ScreenPattern {
    std::uint8_t arg;
    int backlight;
    std::initializer_list<std::uint32_t> bands;  // empty: the backlight alone
    int ledOff, ledOn;
};
constexpr std::uint32_t kWhite = 0x00FFFFFF, kBlack = 0, kRed = 0x00FF0000, kGreen = 0x0000FF00,
                        kBlue = 0x000000FF;
// Argument 4, for example, lights the screen, draws three bands, switches LED pattern 9 off and
// then pattern 4 on. There is no entry for 1, so it takes the fallback in Screen.
const ScreenPattern kScreenPatterns[] = {
    {0, 0, {}, 4, 5},
    {2, 1, {kWhite}, 5, 6},
    {3, 1, {kBlack}, 8, 7},
    {4, 1, {kRed, kGreen, kBlue}, 9, 4},
};

// 0x59 gives 59; 0x5A gives no value because its low half is not a decimal digit. Ranges such as
// hours up to 23 are left to the caller.
std::optional<int> FromBcd(std::uint8_t b) {
    if ((b >> 4) > 9 || (b & 0x0F) > 9) return std::nullopt;
    return (b >> 4) * 10 + (b & 0x0F);
}

// Takes 0 to 99: 59 becomes 5 << 4 | 9 = 0x59.
std::uint8_t ToBcd(int v) {
    return static_cast<std::uint8_t>((v / 10) << 4 | v % 10);
}

int HexNibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Any character other than 0-9 and A-F counts as 0, so odd text still yields a reply of the
    // full length.
    return 0;
}

// The byte of hex digits `pos` and `pos + 1`; 0 past the end of the text.
std::uint8_t HexByte(const std::string& text, std::size_t pos) {
    // A lone last digit counts as past the end too: with five characters, position 4 gives 0.
    if (pos + 1 >= text.size()) return 0;
    return static_cast<std::uint8_t>(HexNibble(text[pos]) << 4 | HexNibble(text[pos + 1]));
}

std::uint8_t CharAt(const std::string& text, std::size_t pos) {
    return pos < text.size() ? static_cast<std::uint8_t>(text[pos]) : 0;
}

// The live dispatchers, for the end-of-recording timer that names only its id.
struct Registry {
    // RecordEnded holds this lock while it uses the dispatchers, and the destructor needs it to
    // take itself off the list. A dispatcher therefore cannot vanish under the timer's thread.
    std::mutex guard;
    std::vector<PcbaDispatcher*> live;
};
Registry& registry() {
    static Registry r;
    return r;
}

// The bytes live just until the call returns, so a reply function that sends later must copy them.
void Send(const PcbaReply& reply, std::initializer_list<std::uint8_t> data) {
    reply(std::span<const std::uint8_t>(data.begin(), data.size()));
}

}  // namespace

PcbaDispatcher::PcbaDispatcher(PcbaStation& station, int fct2Mode, bool switchesCalibration)
    : station_(station), fct2Mode_(fct2Mode), switchesCalibration_(switchesCalibration) {
    std::lock_guard lock(registry().guard);
    registry().live.push_back(this);
}

PcbaDispatcher::~PcbaDispatcher() {
    {
        // Setting the flag under the lock keeps WatchIdle from missing it between its check and
        // its wait.
        std::lock_guard lock(guard_);
        closing_ = true;
    }
    wake_.notify_all();
    // The join happens without guard_, because the watch thread needs that lock to wake up and
    // finish.
    if (idleWatch_.joinable()) idleWatch_.join();
    std::lock_guard lock(registry().guard);
    std::erase(registry().live, this);
}

// Runs on the timer's thread and stays off guard_, which a command may be holding while it kills
// this same timer. The atomic id settles who ends the recording timer: whoever swaps it to -1
// first.
int PcbaDispatcher::RecordEnded(int id, void*, int) {
    std::lock_guard lock(registry().guard);
    for (PcbaDispatcher* d : registry().live) {
        // A fresh copy for each dispatcher, because a failed compare_exchange_strong overwrites it
        // with the value it found.
        int running = id;
        if (d->recordTimerId_.compare_exchange_strong(running, -1)) d->station_.RecordStop();
    }
    return 0;
}

int PcbaDispatcher::LastCommand() {
    std::lock_guard lock(guard_);
    return lastCmd_;
}

int PcbaDispatcher::Deal(const PcbaRequest& request, const PcbaReply& reply) {
    if (request.len == 0) return -1;
    PcbaRequest given = request;
    // Clears what lies behind the request's length, so a command reads 0 for a missing argument.
    // With len 2, bytes 2 to 15 become 0; the min keeps a length above 16 inside the array.
    std::fill(given.data.begin() + std::min<std::size_t>(given.len, given.data.size()), given.data.end(), 0);
    // The lock is held through the whole command, replies included. A reply function must not call
    // Deal, Leave or LastCommand on this dispatcher, as the mutex is not recursive.
    std::unique_lock lock(guard_);
    lastFrame_ = std::chrono::steady_clock::now();
    const int result = Command(given.data[0], given, reply);
    // A command that ran long (clear data, logo) was no idle time.
    lastFrame_ = std::chrono::steady_clock::now();
    return result;
}

void PcbaDispatcher::Leave() {
    std::lock_guard lock(guard_);
    LeaveLocked();
}

void PcbaDispatcher::LeaveLocked() {
    // Read first, because ClearTestMode below wipes the flag that decides whether calibration and
    // screensaver are put back.
    const bool wasOn = station_.TestMode() != 0;
    // StopPrevious works from lastCmd_, so it has to run before the reset. With -1 for no next
    // command, even a sound under the audio switch test is stopped.
    StopPrevious(-1);
    lastCmd_ = -1;
    station_.KeyReport(0);
    if (wasOn) {
        if (switchesCalibration_) station_.TouchCalibrationSet(0);
        station_.ScreenSaver(1);
    }
    station_.ClearTestMode();
    // Wakes the idle watch, which finds the test mode off and ends its thread.
    wake_.notify_all();
}

void PcbaDispatcher::StartIdleWatch() {
    // A second accepted response keeps the running watch. If watching_ is false, the old thread
    // has already given up guard_ for good, so joining it while holding the lock cannot block on
    // it.
    if (watching_) return;
    // A watch that saw the test mode end has nothing left to do but return.
    if (idleWatch_.joinable()) idleWatch_.join();
    watching_ = true;
    // The new thread first waits for guard_, which Deal holds until the current command is
    // finished.
    idleWatch_ = std::thread([this] { WatchIdle(); });
}

void PcbaDispatcher::WatchIdle() {
    std::unique_lock lock(guard_);
    while (!closing_ && station_.TestMode() != 0) {
        // Worked out anew each round, since Deal moves lastFrame_ without waking this thread. With
        // a time-out of 60 s and frames at 0 and 50 s, it wakes at 60, finds the deadline at 110
        // and sleeps again.
        const auto deadline = lastFrame_ + std::chrono::seconds(station_.IdleTimeoutSeconds());
        if (std::chrono::steady_clock::now() >= deadline) {
            LeaveLocked();
            break;
        }
        // Gives up guard_ while it sleeps, so commands can run in the meantime.
        wake_.wait_until(lock, deadline);
    }
    // Still under guard_, so StartIdleWatch sees either a running watch or one that is done with
    // the lock.
    watching_ = false;
}

void PcbaDispatcher::StopPrevious(int next) {
    // Nothing has run since the start or since the last LeaveLocked.
    if (lastCmd_ < 0) return;
    switch (lastCmd_ & 0x1F) {
        case kAudioPath:
        case kTone:
        case kTalkVolume:
        case kAudioSwitch:
            // The audio switch test runs over the sound it switches.
            if (next >= 0 && (next & 0x1F) == kAudioSwitch) break;
            // After an audio switch test has let the sound run on, lastCmd_ holds that test and
            // playChannel_ still holds the channel, so the next different command arrives here and
            // stops it.
            station_.AudioControl(0);
            if (playChannel_ != -1) station_.PlayStop(std::exchange(playChannel_, -1));
            station_.CodecTestReset();
            break;
        case kRecord:
            // An id of -1 means that the timer has already ended the recording, or was not set,
            // and there is nothing to kill.
            if (const int id = recordTimerId_.exchange(-1); id != -1) station_.KillRecordTimer(id);
            station_.RecordStop();
            station_.AudioControl(0);
            station_.CodecTestReset();
            break;
        case kPlayRecording:
            if (playChannel_ == -1) break;
            station_.AudioControl(0);
            station_.CodecTestReset();
            station_.PlayStop(std::exchange(playChannel_, -1));
            // The recording is deleted after its channel has stopped; it must be recorded again
            // before it can be played again.
            station_.Run({"rm", "-f", kRecording});
            break;
        case kVideoNtsc:
        case kVideoPal:
            station_.VideoOff();
            break;
        case kScreen:
            // Pattern 0 leaves the backlight off, so the screen is lit again for whatever follows.
            station_.Backlight(1);
            break;
        case kKeyOrTouch:
            station_.KeyReport(0);
            break;
        case kLightTest:
            station_.LightTimerStop(std::exchange(lightTimerId_, -1));
            break;
        default:
            break;
    }
}

int PcbaDispatcher::Command(std::uint8_t cmd, const PcbaRequest& request, const PcbaReply& reply) {
    const int cls = cmd >> 5;
    const std::uint8_t d1 = request.data[1];
    // Handled ahead of the test mode check, and not entered in lastCmd_, so a running activity
    // goes on.
    if (cmd == kFct2Start) {
        Send(reply, {cmd});
        station_.OpenFct2(fct2Mode_);
        return 0;
    }
    switch (cmd) {
        case kChallenge: {
            const std::uint16_t code = station_.Challenge();
            // A new challenge replaces the earlier one; a response is checked against the latest.
            challenge_ = code;
            Send(reply, {cmd, static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)});
            return 0;
        }
        case kResponse: {
            // The response must be the challenge XOR the seed, high byte first. For challenge
            // 0x1234 and seed 0x0F0F that is 0x1D3B, so byte 1 has to be 0x1D and byte 2 0x3B.
            const std::uint16_t seed = station_.Seed();
            // No response passes before a challenge: the seed alone would open the gate.
            const bool accepted = challenge_ && d1 == ((*challenge_ >> 8) ^ (seed >> 8)) &&
                                  request.data[2] == ((*challenge_ ^ seed) & 0xFF);
            if (accepted) {
                station_.EnterTestMode();
                if (switchesCalibration_) station_.TouchCalibrationSet(1);
                StartIdleWatch();
            }
            Send(reply, {cmd, static_cast<std::uint8_t>(accepted ? 1 : 0)});
            return 0;
        }
        case kLeave:
            // Answered whether or not the test mode is on, and before the clean-up, so the fixture
            // does not wait for it.
            Send(reply, {cmd, 1});
            LeaveLocked();
            return 0;
        case kCalibrationSet:
            Send(reply, {cmd, d1});
            station_.TouchCalibrationSet(d1);
            // Goes on to the check below: within the test mode this command also stops the
            // previous activity and becomes lastCmd_.
            break;
        default:
            break;
    }
    if (station_.TestMode() == 0) return -1;
    // The same command sent again does not stop its own activity, so polling with 0x3D keeps the
    // key report on.
    if (cmd != lastCmd_) StopPrevious(cmd);
    if (cls == kClassAction) return Action(cmd, request, reply);
    if (cls == kClassQuery) Query(cmd, reply);
    lastCmd_ = cmd;
    return 0;
}

void PcbaDispatcher::Query(std::uint8_t cmd, const PcbaReply& reply) {
    switch (cmd & 0x1F) {
        case kAppVersion: {
            const auto v = station_.AppVersion();
            Send(reply, {cmd, v[0], v[1]});
            break;
        }
        case kInterfaceVersion: {
            const std::string v = station_.InterfaceVersion();
            // The text 010203 is sent as the bytes 0x01, 0x02 and 0x03; an unknown version, an
            // empty text, is sent as three zeros.
            Send(reply, {cmd, HexByte(v, 0), HexByte(v, 2), HexByte(v, 4)});
            break;
        }
        case kInterfaceSerial: {
            // The serial is fetched once and split over three replies with the same command byte:
            // twelve hex digits as six bytes, then three characters as they are.
            const std::string s = station_.InterfaceSerial();
            Send(reply, {cmd, HexByte(s, 0), HexByte(s, 2), HexByte(s, 4)});
            Send(reply, {cmd, HexByte(s, 6), HexByte(s, 8), HexByte(s, 10)});
            Send(reply, {cmd, CharAt(s, 12), CharAt(s, 13), CharAt(s, 14)});
            break;
        }
        case kLogoQuery:
            Send(reply, {static_cast<std::uint8_t>(station_.LogoType())});
            break;
        default:
            break;
    }
}

int PcbaDispatcher::Action(std::uint8_t cmd, const PcbaRequest& request, const PcbaReply& reply) {
    const std::uint8_t d1 = request.data[1];
    switch (cmd & 0x1F) {
        case kSdCard:
            Send(reply, {cmd, SdCardTest()});
            break;
        case kCalibrationStart:
            Send(reply, {cmd});
            station_.OpenTouchCalibration();
            break;
        case kClearData:
            // Two replies frame the slow work, 0 at its start and 1 at its end. Both carry the sub
            // number 13 and not the full command byte.
            Send(reply, {kClearData, 0});
            station_.ClearUserData();
            Send(reply, {kClearData, 1});
            return 0;
        case kLogo:
            // Argument 3 just asks for the type, and the type already in force is not written
            // again. The reply reads the type afresh, so a failed switch shows up as the old one.
            if (station_.LogoType() != d1 && d1 != 3) station_.SwitchLogo(d1 == 1 ? 1 : 0);
            Send(reply, {cmd, static_cast<std::uint8_t>(station_.LogoType())});
            break;
        case kClockSet:
            SetClock(request, reply);
            break;
        case kAudioPath:
            station_.AudioControl(20);
            Send(reply, {cmd});
            break;
        case kTone:
            station_.AudioControl(22);
            PlayLoop(kTone1k);
            Send(reply, {cmd});
            break;
        case kTalkVolume:
            station_.AudioControl(21);
            // Argument 2 gives level 1, argument 1 gives level 3 and the rest give level 5.
            station_.TalkVolume(d1 == 2 ? 1 : d1 == 1 ? 3 : 5);
            Send(reply, {cmd});
            break;
        case kAudioSwitch:
            station_.AudioSwitchTest(d1 == 1 ? 1 : 0);
            Send(reply, {cmd});
            break;
        case kRecord:
            station_.AudioControl(23);
            station_.RecordStart(kRecording);
            recordTimerId_ = station_.RecordTimer(kRecordTicks, RecordEnded);
            Send(reply, {cmd});
            break;
        case kPlayRecording:
            station_.AudioControl(24);
            PlayLoop(kRecording);
            Send(reply, {cmd});
            break;
        case kVideoNtsc:
        case kVideoPal:
            if (d1 != 0)
                station_.VideoOn((cmd & 0x1F) == kVideoNtsc);
            else
                station_.VideoOff();
            Send(reply, {cmd});
            break;
        case kClockRead: {
            std::tm tm{};
            if (station_.ReadClock(&tm))
                Send(reply, {cmd, ToBcd(tm.tm_hour), ToBcd(tm.tm_min), ToBcd(tm.tm_sec)});
            else
                Send(reply, {cmd, 0xFF, 0xFF, 0xFF});
            break;
        }
        case kScreen:
            Screen(d1);
            Send(reply, {cmd});
            break;
        case kKeyOrTouch:
            station_.KeyReport(1);
            if (d1 == 1) {
                Send(reply, {cmd, static_cast<std::uint8_t>(station_.KeyValue())});
            } else {
                // Sent high byte first: x = 600 is 0x0258 and goes out as 0x02, 0x58.
                const int x = station_.TouchX();
                Send(reply, {cmd, static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x)});
            }
            break;
        case kLightTest:
            // A second start must not leave the first timer running out of reach.
            if (lightTimerId_ != -1) station_.LightTimerStop(std::exchange(lightTimerId_, -1));
            // Argument 0 just stops the timer.
            if (d1 != 0) lightTimerId_ = station_.LightTimerStart();
            Send(reply, {cmd});
            break;
        default:
            return -1;
    }
    // Noted once the action has started, so that StopPrevious knows what to end when a different
    // command comes.
    lastCmd_ = cmd;
    return 0;
}

void PcbaDispatcher::PlayLoop(const char* path) {
    const int channel = station_.PlayLoop(path);
    // A failed start is not stored, because StopPrevious takes anything but -1 for a channel to
    // stop.
    if (channel >= 0) playChannel_ = channel;
}

void PcbaDispatcher::Screen(std::uint8_t arg) {
    const auto* pattern = std::find_if(std::begin(kScreenPatterns), std::end(kScreenPatterns),
                                       [arg](const ScreenPattern& p) { return p.arg == arg; });
    if (pattern == std::end(kScreenPatterns)) {
        station_.Backlight(1);
        return;
    }
    // Pattern 0 has no bands, so it darkens the screen and leaves the picture in the frame buffer
    // alone.
    station_.Backlight(pattern->backlight);
    if (pattern->bands.size() != 0)
        station_.Fill(std::span<const std::uint32_t>(pattern->bands.begin(), pattern->bands.size()));
    station_.LedOff(pattern->ledOff);
    station_.SleepMs(kLedPause);
    station_.LedOn(pattern->ledOn);
}

// Only a complete request sets the clock, and only to a time that exists.
void PcbaDispatcher::SetClock(const PcbaRequest& request, const PcbaReply& reply) {
    constexpr std::uint8_t kCompleteLength = 7;
    // A request needs at least 8 bytes; a shorter one gets 0xFF, 0x00 in place of the command
    // byte.
    if (request.len <= kCompleteLength) {
        Send(reply, {0xFF, 0x00});
        return;
    }
    // Confirms that the request was complete, not that the clock was set: the time is checked and
    // written after this.
    Send(reply, {request.data[0]});
    std::tm tm{};
    // The clock is read first so that the date stays as it is and just the time of day is
    // replaced.
    if (!station_.ReadClock(&tm)) return;
    const auto hour = FromBcd(request.data[1]), minute = FromBcd(request.data[2]),
               second = FromBcd(request.data[3]);
    // 0x24 as the hour decodes to 24 and is turned down here; 0x5A as the minute has no value at
    // all.
    if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) return;
    tm.tm_hour = *hour;
    tm.tm_min = *minute;
    tm.tm_sec = *second;
    station_.WriteClock(tm);
}

std::uint8_t PcbaDispatcher::SdCardTest() {
    // 1 means that the copy went through and reads back alike; no card, a failed copy or a
    // difference gives 0.
    if (station_.SdCardInserted() == 0) return 0;
    if (!station_.Run({"cp", "-f", kTestColourBarPicture, kCardCopy})) return 0;
    station_.SleepMs(kCopySettle);
    return station_.SameStart(kTestColourBarPicture, kCardCopy) ? 1 : 0;
}

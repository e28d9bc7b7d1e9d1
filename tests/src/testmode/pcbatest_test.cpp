// The fixture's command set over both dispatchers with a recording station: the gate, every
// command's replies, what a new command stops, the refusals, the leave path and the idle end.
#include "pcbatest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fct.h"
#include "main.h"
#include "onCfgFile.h"
#include "temp_root.h"
#include "testmode.h"
#include "udp_listener.h"
#include "wait_bound.h"

using namespace std::chrono_literals;

namespace {

// Records every call as one line; replies as "reply" and their bytes in hex.
struct RecordingStation final : PcbaStation {
    // Actions and replies share this one list, so a comparison also checks their order. Plain
    // getters such as KeyValue or TestMode add no line.
    std::vector<std::string> log;
    int testMode = 0;
    int keyValue = 0;
    int touchX = 0;
    int idleSeconds = 600;
    // What the next 0x00 request gets as its challenge. Fixture::Unlock relies on this default and
    // on the seed's, so a test that changes either can't use Unlock afterwards.
    std::uint16_t nextChallenge = 0x1234;
    std::uint16_t seed = 0x5A3C;
    // The channel that PlayLoop hands out. A later "playstop 7" therefore proves that the
    // dispatcher kept the returned value.
    int channel = 7;
    bool clockReadable = true;
    std::tm clock{};
    int card = 1;
    // The result of every Run call; false plays a failed copy.
    bool copies = true;
    int logo = 0;
    std::string interfaceVersion = "010203";
    std::string interfaceSerial = "000100000001KUR";
    // The callback given to RecordTimer, kept so that a test can fire it by hand without waiting
    // for a timer.
    int (*recordEnd)(int, void*, int) = nullptr;

    void Note(const std::string& line) { log.push_back(line); }
    void Note(const char* what, int value) { Note(std::string(what) + " " + std::to_string(value)); }

    int TestMode() override { return testMode; }
    // Changes the state as well as noting the call, because TestMode has to report the gate as
    // open from here on.
    void EnterTestMode() override {
        Note("enter");
        testMode = 1;
    }
    void ClearTestMode() override {
        Note("clear");
        testMode = 0;
    }
    void KeyReport(int on) override { Note("keyreport", on); }
    int KeyValue() override { return keyValue; }
    int TouchX() override { return touchX; }
    void ScreenSaver(int enable) override { Note("screensaver", enable); }
    void TouchCalibrationSet(int factory) override { Note("calibration", factory); }
    int IdleTimeoutSeconds() override { return idleSeconds; }
    std::uint16_t Challenge() override { return nextChallenge; }
    std::uint16_t Seed() override { return seed; }
    void OpenFct2(int mode) override { Note("fct2", mode); }
    void OpenTouchCalibration() override { Note("tscal"); }
    void AudioControl(int mode) override { Note("audio", mode); }
    int PlayLoop(const char* path) override {
        Note(std::string("play ") + path);
        return channel;
    }
    void PlayStop(int ch) override { Note("playstop", ch); }
    void TalkVolume(int level) override { Note("talkvolume", level); }
    void AudioSwitchTest(int on) override { Note("audioswitch", on); }
    void RecordStart(const char* path) override { Note(std::string("record ") + path); }
    void RecordStop() override { Note("recordstop"); }
    // The returned 42 is the id the dispatcher should later kill, and the one it should recognise
    // when the callback is called.
    int RecordTimer(int ticks, int (*end)(int, void*, int)) override {
        Note("recordtimer", ticks);
        recordEnd = end;
        return 42;
    }
    void KillRecordTimer(int id) override { Note("killrecordtimer", id); }
    void CodecTestReset() override { Note("codecreset"); }
    void VideoOn(bool ntsc) override { Note(ntsc ? "video ntsc" : "video pal"); }
    void VideoOff() override { Note("video off"); }
    void Backlight(int on) override { Note("backlight", on); }
    void LedOff(int pattern) override { Note("ledoff", pattern); }
    void LedOn(int pattern) override { Note("ledon", pattern); }
    void SleepMs(int ms) override { Note("sleep", ms); }
    // Puts all bands into one line, each as six hex digits, so the number of bands and their order
    // can be compared too.
    void Fill(std::span<const std::uint32_t> bands) override {
        std::string line = "fill";
        char hex[16];
        for (const std::uint32_t b : bands) {
            std::snprintf(hex, sizeof hex, " %06X", b);
            line += hex;
        }
        Note(line);
    }
    // The 5 is the timer id expected back in "lightoff 5".
    int LightTimerStart() override {
        Note("lighton");
        return 5;
    }
    void LightTimerStop(int id) override { Note("lightoff", id); }
    // On failure tm stays untouched, so the caller has nothing but the return value to go by.
    bool ReadClock(std::tm* tm) override {
        if (clockReadable) *tm = clock;
        return clockReadable;
    }
    // The day of the month is noted beside the time, which shows whether setting the time kept the
    // date.
    bool WriteClock(const std::tm& tm) override {
        char line[40];
        std::snprintf(line, sizeof line, "clock %02d:%02d:%02d %d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                      tm.tm_mday);
        Note(line);
        clock = tm;
        return true;
    }
    int SdCardInserted() override { return card; }
    bool Run(const std::vector<std::string>& argv) override {
        std::string line = "run";
        for (const auto& a : argv) line += " " + a;
        Note(line);
        return copies;
    }
    bool SameStart(const char* a, const char* b) override {
        Note(std::string("compare ") + a + " " + b);
        return true;
    }
    void ClearUserData() override { Note("cleardata"); }
    int LogoType() override { return logo; }
    // Remembers the type, so that LogoType reports the switch from then on.
    void SwitchLogo(int type) override {
        Note("logo", type);
        logo = type;
    }
    std::array<std::uint8_t, 2> AppVersion() override { return {0x01, 0x56}; }
    std::string InterfaceVersion() override { return interfaceVersion; }
    std::string InterfaceSerial() override { return interfaceSerial; }
};

// Sets the length to the number of bytes given, command byte included. The list must fit into the
// request's data array, since the copy doesn't check.
PcbaRequest Req(std::initializer_list<std::uint8_t> bytes) {
    PcbaRequest r;
    r.len = static_cast<std::uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), r.data.begin());
    return r;
}

// The two ways a dispatcher is set up. fct2Mode is the value that command 0x20 passes to OpenFct2;
// switchesCalibration says whether opening the gate selects the factory calibration and leaving
// gives the user's back.
struct Protocol {
    const char* name;
    int fct2Mode;
    bool switchesCalibration;
};
constexpr Protocol kProtocols[] = {{"Vallorn", 3, true}, {"Keltix", 2, false}};

// One dispatcher over a recording station; replies go into the same log.
struct Fixture {
    explicit Fixture(const Protocol& p) : dispatcher(station, p.fct2Mode, p.switchesCalibration) {}

    int Send(std::initializer_list<std::uint8_t> bytes) { return Send(Req(bytes)); }
    int Send(const PcbaRequest& r) {
        // The reply callback writes into the station's log, which is how a test sees whether a
        // reply went out before or after an action. Each byte needs a space, two digits and the
        // terminator, just what hex holds.
        return dispatcher.Deal(r, [this](std::span<const std::uint8_t> data) {
            std::string line = "reply";
            char hex[4];
            for (const std::uint8_t b : data) {
                std::snprintf(hex, sizeof hex, " %02X", b);
                line += hex;
            }
            station.Note(line);
        });
    }
    // Opens the gate and forgets what that recorded.
    void Unlock() {
        // The first frame fetches the challenge 0x1234, the second answers it byte by byte XORed
        // with the seed 0x5A3C: 12^5A is 48 and 34^3C is 08.
        Send({0x00});
        Send({0x01, 0x12 ^ 0x5A, 0x34 ^ 0x3C});
        station.log.clear();
    }
    // Returns the log and leaves it empty, so each comparison covers just what happened since the
    // previous Take.
    std::vector<std::string> Take() { return std::exchange(station.log, {}); }

    // Must stay above the dispatcher: members are built in the order of declaration, and the
    // dispatcher is constructed with this station.
    RecordingStation station;
    PcbaDispatcher dispatcher;
};

using Log = std::vector<std::string>;

TEST(PcbaGate, OnlyTheSeededAnswerToTheLastChallengeOpensTheTestMode) {
    for (const Protocol& p : kProtocols) {
        SCOPED_TRACE(p.name);
        Fixture f(p);
        // 5A 3C would be the right answer to a challenge of 0. It is refused because no challenge
        // has been handed out yet.
        EXPECT_EQ(f.Send({0x01, 0x5A, 0x3C}), 0);  // the seed alone, before any challenge
        EXPECT_EQ(f.Take(), (Log{"reply 01 00"}));
        EXPECT_EQ(f.Send({0x00}), 0);
        EXPECT_EQ(f.Take(), (Log{"reply 00 12 34"}));
        // Differs from the right answer in a single bit of the last byte.
        f.Send({0x01, 0x12 ^ 0x5A, 0x34 ^ 0x3D});
        f.Send({0x01, 0x12 ^ 0x3C, 0x34 ^ 0x5A});  // the constants swapped
        EXPECT_EQ(f.Take(), (Log{"reply 01 00", "reply 01 00"}));
        EXPECT_EQ(f.station.testMode, 0);
        f.Send({0x01, 0x12 ^ 0x5A, 0x34 ^ 0x3C});
        // The test mode is entered, and the calibration switched where the protocol does so,
        // before the tester is told of the success.
        Log opened{"enter"};
        if (p.switchesCalibration) opened.push_back("calibration 1");
        opened.push_back("reply 01 01");
        EXPECT_EQ(f.Take(), opened);
        // The same answer passes again until the next challenge; a wrong one leaves it open.
        f.Send({0x01, 0x12 ^ 0x5A, 0x34 ^ 0x3C});
        f.Take();
        f.Send({0x01, 0, 0});
        EXPECT_EQ(f.Take(), (Log{"reply 01 00"}));
        EXPECT_EQ(f.station.testMode, 1);
        // With this challenge the right answer would be A4 3C, so the old 48 08 no longer passes.
        f.station.nextChallenge = 0xFE00;
        f.Send({0x00});
        f.Send({0x01, 0x12 ^ 0x5A, 0x34 ^ 0x3C});
        EXPECT_EQ(f.Take(), (Log{"reply 00 FE 00", "reply 01 00"}));
    }
}

TEST(PcbaGate, BeforeTheGateOnlyTheGateFct2AndTheCalibrationSetAnswer) {
    for (const Protocol& p : kProtocols) {
        SCOPED_TRACE(p.name);
        Fixture f(p);
        // These come from several command classes. Refused means a return of -1 with no reply and
        // no call on the station.
        for (const std::uint8_t cmd : {0x2A, 0x2D, 0x31, 0x33, 0x3B, 0x42, 0x4E, 0x60, 0x05}) {
            EXPECT_EQ(f.Send({cmd, 1}), -1) << int(cmd);
            EXPECT_EQ(f.Take(), Log{}) << int(cmd);
        }
        // The reply goes out before the dialog is opened, and the mode is the one the dispatcher
        // was built with: 3 or 2.
        EXPECT_EQ(f.Send({0x20}), 0);
        EXPECT_EQ(f.Take(), (Log{"reply 20", "fct2 " + std::to_string(p.fct2Mode)}));
        // Here -1 doesn't mean refused: the command is answered and carried out although the
        // return value is -1.
        EXPECT_EQ(f.Send({0x09, 1}), -1);
        EXPECT_EQ(f.Take(), (Log{"reply 09 01", "calibration 1"}));
        // With the gate closed, leaving is shorter than after an unlock: neither the calibration
        // nor the screensaver is touched.
        EXPECT_EQ(f.Send({0x02}), 0);
        EXPECT_EQ(f.Take(), (Log{"reply 02 01", "keyreport 0", "clear"}));
    }
}

TEST(PcbaCommands, EachCommandActsAndReplies) {
    struct Case {
        std::vector<std::uint8_t> request;
        Log want;
        int lastCmd;  // afterwards; -2: unchanged (-1)
    };
    const std::string tone = "play /usr/app/test/1k-16k16bit.wav";
    const std::string recording = "/usr/app/res/test/tmp.g711";
    // Each row lists the complete log in order, so an extra call fails as surely as a missing one.
    // The order differs by command: 0x2B replies before it acts, while the audio commands reply
    // last.
    const Case cases[] = {
        {{0x2A},
         {"run cp -f /usr/app/res/test/colorbar.jpg /vfat/tmp.jpg", "sleep 1000",
          "compare /usr/app/res/test/colorbar.jpg /vfat/tmp.jpg", "reply 2A 01"},
         0x2A},
        {{0x2B}, {"reply 2B", "tscal"}, 0x2B},
        {{0x2D}, {"reply 0D 00", "cleardata", "reply 0D 01"}, -1},
        {{0x2E, 1}, {"logo 1", "reply 2E 01"}, 0x2E},
        {{0x2E, 0}, {"reply 2E 00"}, 0x2E},
        {{0x2E, 3}, {"reply 2E 00"}, 0x2E},
        {{0x32}, {"audio 20", "reply 32"}, 0x32},
        {{0x33}, {"audio 22", tone, "reply 33"}, 0x33},
        {{0x34, 2}, {"audio 21", "talkvolume 1", "reply 34"}, 0x34},
        {{0x34, 1}, {"audio 21", "talkvolume 3", "reply 34"}, 0x34},
        {{0x34, 9}, {"audio 21", "talkvolume 5", "reply 34"}, 0x34},
        {{0x35, 1}, {"audioswitch 1", "reply 35"}, 0x35},
        {{0x35, 2}, {"audioswitch 0", "reply 35"}, 0x35},
        {{0x36}, {"audio 23", "record " + recording, "recordtimer 100", "reply 36"}, 0x36},
        {{0x37}, {"audio 24", "play " + recording, "reply 37"}, 0x37},
        {{0x38, 1}, {"video ntsc", "reply 38"}, 0x38},
        {{0x38, 0}, {"video off", "reply 38"}, 0x38},
        {{0x3C, 1}, {"video pal", "reply 3C"}, 0x3C},
        {{0x39}, {"reply 39 23 59 08"}, 0x39},
        {{0x3B, 0}, {"backlight 0", "ledoff 4", "sleep 100", "ledon 5", "reply 3B"}, 0x3B},
        {{0x3B, 1}, {"backlight 1", "reply 3B"}, 0x3B},
        {{0x3B, 2}, {"backlight 1", "fill FFFFFF", "ledoff 5", "sleep 100", "ledon 6", "reply 3B"}, 0x3B},
        {{0x3B, 3}, {"backlight 1", "fill 000000", "ledoff 8", "sleep 100", "ledon 7", "reply 3B"}, 0x3B},
        {{0x3B, 4},
         {"backlight 1", "fill FF0000 00FF00 0000FF", "ledoff 9", "sleep 100", "ledon 4", "reply 3B"},
         0x3B},
        {{0x3B, 200}, {"backlight 1", "reply 3B"}, 0x3B},
        {{0x3D, 1}, {"keyreport 1", "reply 3D 04"}, 0x3D},
        {{0x3D, 0}, {"keyreport 1", "reply 3D 01 2C"}, 0x3D},
        {{0x3E, 1}, {"lighton", "reply 3E"}, 0x3E},
        {{0x3E, 0}, {"reply 3E"}, 0x3E},
        {{0x42}, {"reply 42 01 56"}, 0x42},
        {{0x43}, {"reply 43 01 02 03"}, 0x43},
        {{0x44}, {"reply 44 00 01 00", "reply 44 00 00 01", "reply 44 4B 55 52"}, 0x44},
        {{0x4E}, {"reply 00"}, 0x4E},
        // Unknown subs: class 2 and classes 3-7 are taken silently, class 1 refused.
        {{0x41}, {}, 0x41},
        {{0x7F}, {}, 0x7F},
        {{0xE0}, {}, 0xE0},
        {{0x05}, {}, 0x05},
        {{0x21}, {}, -1},
        {{0x3F}, {}, -1},
    };
    for (const Protocol& p : kProtocols) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(p.name) + " " + testing::PrintToString(c.request));
            Fixture f(p);
            f.Unlock();
            // The values behind the replies of 0x3D and 0x39. Key 4 gives 04, touch position 300
            // is 0x012C and gives 01 2C, and 23:59:08 goes out with its decimal digits as nibbles,
            // 23 59 08. The serial is split likewise: twelve digits make six bytes, and the
            // letters KUR follow as 4B 55 52.
            f.station.keyValue = 4;
            f.station.touchX = 300;
            f.station.clock.tm_hour = 23;
            f.station.clock.tm_min = 59;
            f.station.clock.tm_sec = 8;
            PcbaRequest r;
            r.len = static_cast<std::uint8_t>(c.request.size());
            std::copy(c.request.begin(), c.request.end(), r.data.begin());
            // The top three bits of a command are its class: 0x21 >> 5 is 1, 0x41 >> 5 is 2.
            // Command 0x2D is left out because it also keeps the last command at -1 but is carried
            // out and returns 0.
            const bool classOneUnknown = (c.request[0] >> 5) == 1 && c.lastCmd == -1 && c.request[0] != 0x2D;
            EXPECT_EQ(f.Send(r), classOneUnknown ? -1 : 0);
            EXPECT_EQ(f.Take(), c.want);
            EXPECT_EQ(f.dispatcher.LastCommand(), c.lastCmd);
        }
    }
}

TEST(PcbaCommands, ANewCommandStopsWhatThePreviousOneStarted) {
    struct Case {
        std::vector<std::uint8_t> previous, next;
        Log stops;  // before the next command's own lines
    };
    // What ends the looping tone of 0x33. Commands that start no playback, such as 0x32, lack the
    // playstop line.
    const Log audioStop{"audio 0", "playstop 7", "codecreset"};
    // The stops are compared in order, and the order depends on the command. A recording loses its
    // timer first and then stops, while its playback stops after the codec reset and then deletes
    // the recorded file.
    const Case cases[] = {
        {{0x33}, {0x42}, audioStop},
        {{0x33}, {0x35, 1}, {}},  // the audio switch plays over the tone
        {{0x33}, {0x33}, {}},     // a repeat stops nothing
        {{0x32}, {0x42}, {"audio 0", "codecreset"}},
        {{0x34, 1}, {0x42}, {"audio 0", "codecreset"}},
        {{0x36}, {0x42}, {"killrecordtimer 42", "recordstop", "audio 0", "codecreset"}},
        {{0x37}, {0x42}, {"audio 0", "codecreset", "playstop 7", "run rm -f /usr/app/res/test/tmp.g711"}},
        {{0x38, 1}, {0x42}, {"video off"}},
        {{0x3C, 1}, {0x42}, {"video off"}},
        {{0x3B, 0}, {0x42}, {"backlight 1"}},
        {{0x3D, 1}, {0x42}, {"keyreport 0"}},
        {{0x3D, 1}, {0x3D, 0}, {}},
        {{0x3E, 1}, {0x42}, {"lightoff 5"}},
        {{0x42}, {0x43}, {}},
        {{0x2A}, {0x42}, {}},
        {{0x33}, {0x2D}, audioStop},  // clear data stops it too, yet never becomes the last
        {{0x33}, {0x21}, audioStop},  // so does a refused class-1 command
    };
    for (const Protocol& p : kProtocols) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(p.name) + " " + testing::PrintToString(c.previous) + " then " +
                         testing::PrintToString(c.next));
            Fixture f(p);
            f.Unlock();
            PcbaRequest first, second;
            first.len = static_cast<std::uint8_t>(c.previous.size());
            std::copy(c.previous.begin(), c.previous.end(), first.data.begin());
            second.len = static_cast<std::uint8_t>(c.next.size());
            std::copy(c.next.begin(), c.next.end(), second.data.begin());
            f.Send(first);
            // Discards what the first command logged, so the next Take begins with the stops.
            f.Take();
            f.Send(second);
            const Log got = f.Take();
            // Cut to the length of the expected stops. The min keeps the range valid when fewer
            // lines were logged, and the comparison then fails in the normal way.
            const Log head(got.begin(), got.begin() + std::min(got.size(), c.stops.size()));
            EXPECT_EQ(head, c.stops);
            // The line after the expected stops must belong to the new command. Another stop there
            // would mean that more was ended than the table allows, which matters for the rows
            // with an empty list.
            if (got.size() > c.stops.size()) {
                const std::string& after = got[c.stops.size()];
                for (const char* stop : {"audio 0", "video off", "keyreport 0", "backlight 1"})
                    EXPECT_NE(after, stop) << "more stopped than " << testing::PrintToString(c.stops);
            }
        }
    }
}

TEST(PcbaCommands, ARequestWithoutDataIsIgnoredAndMissingArgumentsReadAsZero) {
    Fixture f(kProtocols[0]);
    f.Unlock();
    EXPECT_EQ(f.Send(PcbaRequest{}), -1);
    // One byte long, so the argument reads as 0 and the backlight goes off. If the stale 2 were
    // used, the log would show "fill FFFFFF" instead.
    PcbaRequest shortRequest = Req({0x3B});
    shortRequest.data[1] = 2;  // past the length: not part of the request
    EXPECT_EQ(f.Send(shortRequest), 0);
    EXPECT_EQ(f.Take(), (Log{"backlight 0", "ledoff 4", "sleep 100", "ledon 5", "reply 3B"}));
}

TEST(PcbaClock, OnlyACompleteRequestWithARealTimeSetsTheClock) {
    struct Case {
        std::vector<std::uint8_t> request;
        bool readable;
        Log want;
    };
    // A full request is the command and seven bytes; with three or six after the command the reply
    // is FF 00. Time bytes carry decimal digits as nibbles, so 0x23 is 23 and 0x1A is no number.
    // An impossible time still gets the reply 31, but no clock line follows.
    const Case cases[] = {
        {{0x31, 0x23, 0x59, 0x58, 0, 0, 0, 0}, true, {"reply 31", "clock 23:59:58 14"}},
        {{0x31, 0x00, 0x00, 0x00, 0, 0, 0, 0}, true, {"reply 31", "clock 00:00:00 14"}},
        {{0x31, 0x23, 0x59, 0x58}, true, {"reply FF 00"}},
        {{0x31, 0x23, 0x59, 0x58, 0, 0, 0}, true, {"reply FF 00"}},
        {{0x31, 0x25, 0x61, 0x00, 0, 0, 0, 0}, true, {"reply 31"}},
        {{0x31, 0x24, 0x00, 0x00, 0, 0, 0, 0}, true, {"reply 31"}},
        {{0x31, 0x1A, 0x00, 0x00, 0, 0, 0, 0}, true, {"reply 31"}},
        {{0x31, 0x12, 0x00, 0x60, 0, 0, 0, 0}, true, {"reply 31"}},
        {{0x31, 0x12, 0x00, 0x00, 0, 0, 0, 0}, false, {"reply 31"}},
        {{0x39}, false, {"reply 39 FF FF FF"}},
    };
    for (const Protocol& p : kProtocols) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(p.name) + " " + testing::PrintToString(c.request));
            Fixture f(p);
            f.Unlock();
            // The date the clock holds before the request. "14" in the expected line shows that
            // setting the time keeps the day, which needs a clock that can be read: the unreadable
            // case writes nothing.
            f.station.clock.tm_mday = 14;
            f.station.clockReadable = c.readable;
            PcbaRequest r;
            r.len = static_cast<std::uint8_t>(c.request.size());
            std::copy(c.request.begin(), c.request.end(), r.data.begin());
            f.Send(r);
            EXPECT_EQ(f.Take(), c.want);
        }
    }
}

// Without a card not even the copy is tried. When the copy fails, the one-second wait and the
// comparison are skipped and the failure is reported straight away.
TEST(PcbaCommands, TheSdTestFailsAtOnceWithoutACardOrACopy) {
    Fixture f(kProtocols[1]);
    f.Unlock();
    f.station.card = 0;
    f.Send({0x2A});
    EXPECT_EQ(f.Take(), (Log{"reply 2A 00"}));
    f.station.card = 1;
    f.station.copies = false;
    f.Send({0x2A});
    EXPECT_EQ(f.Take(), (Log{"run cp -f /usr/app/res/test/colorbar.jpg /vfat/tmp.jpg", "reply 2A 00"}));
}

TEST(PcbaCommands, TheRecordingEndsByItselfOnceAndIsNotStoppedTwice) {
    Fixture f(kProtocols[0]);
    f.Unlock();
    f.Send({0x36});
    f.Take();
    ASSERT_NE(f.station.recordEnd, nullptr);
    // The callback checks the id: 41 isn't the 42 that RecordTimer returned, so the recording goes
    // on.
    f.station.recordEnd(41, nullptr, 4);  // another timer's id
    EXPECT_EQ(f.Take(), Log{});
    f.station.recordEnd(42, nullptr, 4);
    EXPECT_EQ(f.Take(), (Log{"recordstop"}));
    // Timer 42 has ended by itself, so "killrecordtimer 42" is gone from the stops. The recordstop
    // line still comes, followed by the audio stop and the codec reset.
    f.Send({0x42});
    EXPECT_EQ(f.Take(), (Log{"recordstop", "audio 0", "codecreset", "reply 42 01 56"}));
}

TEST(PcbaCommands, ASecondLightStartReplacesTheFirstTimer) {
    Fixture f(kProtocols[0]);
    f.Unlock();
    f.Send({0x3E, 1});
    f.Take();
    // A repeated command normally stops nothing, as the tone shows, but the light's old timer must
    // end before a new one starts, or its id would be lost.
    f.Send({0x3E, 1});
    EXPECT_EQ(f.Take(), (Log{"lightoff 5", "lighton", "reply 3E"}));
}

TEST(PcbaLeave, LeavingStopsTheRunningTestAndGivesBackCalibrationAndScreensaver) {
    for (const Protocol& p : kProtocols) {
        SCOPED_TRACE(p.name);
        Fixture f(p);
        f.Unlock();
        f.Send({0x33});
        f.Take();
        f.Send({0x02});
        // The reply goes out first, then the running test is stopped as a new command would stop
        // it, and the test mode is cleared last.
        Log want{"reply 02 01", "audio 0", "playstop 7", "codecreset", "keyreport 0"};
        if (p.switchesCalibration) want.push_back("calibration 0");
        want.insert(want.end(), {"screensaver 1", "clear"});
        EXPECT_EQ(f.Take(), want);
        EXPECT_EQ(f.dispatcher.LastCommand(), -1);
        // The gate is closed again, so a command that was answered a moment ago is refused without
        // a reply.
        EXPECT_EQ(f.Send({0x42}), -1);
        EXPECT_EQ(f.Take(), Log{});
        // The leave from outside (the handshake's value 10) is the same path.
        f.Unlock();
        f.Send({0x3B, 0});
        f.Take();
        // No request is involved here, so there is no reply line, and the first entry is the stop
        // of the backlight test.
        f.dispatcher.Leave();
        EXPECT_EQ(f.Take().front(), "backlight 1");
        EXPECT_EQ(f.station.testMode, 0);
    }
}

TEST(PcbaLeave, AnIdleTestModeEndsAfterItsTimeOut) {
    Fixture f(kProtocols[0]);
    // One second keeps the test short. It has to be set before Unlock, because the watch begins
    // with the opening of the gate.
    f.station.idleSeconds = 1;
    const auto opened = std::chrono::steady_clock::now();
    f.Unlock();
    f.Send({0x33});
    // The frames keep it open: each one starts the second again.
    for (int i = 0; i < 3; ++i) {
        // Three pauses of 600 ms add up to 1.8 s, well over the time-out of 1 s. The test mode
        // survives because no single pause reaches it.
        std::this_thread::sleep_for(600ms);
        f.Send({0x42});
        EXPECT_EQ(f.station.testMode, 1);
    }
    // The end comes without any call from the test, so the loop polls for it, with a limit of five
    // seconds in case it never comes.
    const auto until = DeadlineAfter(5s);
    while (f.dispatcher.LastCommand() != -1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    // The pauses take at least 1.8 s and the last frame starts a full second anew, so an end
    // before 2.8 s would have ignored a frame.
    EXPECT_GE(std::chrono::steady_clock::now() - opened, 2800ms);
    EXPECT_EQ(f.dispatcher.LastCommand(), -1);
    const Log got = f.Take();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.back(), "clear");
    EXPECT_EQ(got[got.size() - 2], "screensaver 1");
    // The gate opens again with a fresh watch.
    f.Unlock();
    EXPECT_EQ(f.station.testMode, 1);
}

// The tester's side and the station's gate over the UART send port, in both layouts.
const int kGatePorts = (UsePrivatePorts(), 0);

// Gives nothing on a time-out or when the size isn't exactly that of Msg, so a frame sent in the
// other layout counts as missing. Copying the bytes avoids reading a struct through a buffer that
// may not be aligned for it.
template <typename Msg>
std::optional<Msg> NextSent(UdpListener& uart, std::chrono::milliseconds wait = 2s) {
    const auto got = uart.receive(wait);
    if (!got || got->size() != sizeof(Msg)) return std::nullopt;
    Msg m;
    std::memcpy(&m, got->data(), sizeof m);
    return m;
}

// Plays the bus by hand: each message the tester or the gate sends is caught on the UART port and
// passed to the other side's function. Msg is the frame layout, and the three functions must
// belong to it and to the protocol number.
template <typename Msg>
void TesterOpensTheGate(int protocol, int (*request)(int, int), void (*answer)(const Msg*),
                        int (*gate)(const Msg*)) {
    SetSystemProtocol(protocol);
    // Has to listen before the request goes out, or the first frame would be lost.
    UdpListener uart(UDP_PORT_UARTSND);
    ASSERT_EQ(request(1, 1), 0);
    const auto asked = NextSent<Msg>(uart);
    ASSERT_TRUE(asked);
    EXPECT_EQ(gate(&*asked), 0);
    const auto challenge = NextSent<Msg>(uart);
    ASSERT_TRUE(challenge);
    EXPECT_EQ(challenge->order, FCT_ANSWER);
    // The gate answers under the request's frame id, which ties the challenge to the request.
    EXPECT_EQ(challenge->frameid, asked->frameid);
    // Command byte 0 and the two challenge bytes, neither of them above 254.
    ASSERT_EQ(challenge->len, 3);
    EXPECT_EQ(challenge->data[0], 0);
    EXPECT_LE(challenge->data[1], 254);
    EXPECT_LE(challenge->data[2], 254);
    answer(&*challenge);
    const auto response = NextSent<Msg>(uart);
    ASSERT_TRUE(response);
    EXPECT_EQ(gate(&*response), 0);
    const auto accepted = NextSent<Msg>(uart);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->len, 2);
    EXPECT_EQ(accepted->data[0], 1);
    EXPECT_EQ(accepted->data[1], 1);
    EXPECT_EQ(GetPcbaTestState(), 1);
    // A second challenge to the same request is nobody's: no answer goes out.
    answer(&*challenge);
    // Waits just 150 ms instead of the usual two seconds, because silence is the expected result
    // and the whole wait is spent each time.
    EXPECT_FALSE(NextSent<Msg>(uart, 150ms));

    // Starts from a frame the gate has just accepted, so its remaining fields are valid. The
    // changed source address makes it visible that the reply goes to the sender of this request.
    Msg version = *response;
    version.len = 1;
    version.data[0] = 0x42;
    version.srcaddr[0] = 0x01;
    EXPECT_EQ(gate(&version), 0);
    const auto reply = NextSent<Msg>(uart);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->order, FCT_ANSWER);
    EXPECT_EQ(reply->dstaddr, version.srcaddr);
    EXPECT_EQ(reply->frameid, version.frameid);
    EXPECT_EQ(reply->len, 3);
    EXPECT_EQ(reply->data[0], 0x42);
    // Just compiled in for a layout that has flag6; the check depends on Msg, so the other layout
    // skips it without an error.
    if constexpr (requires { reply->flag6; }) {
        EXPECT_EQ(reply->flag6, 1);
    }
    // Closes the gate and then returns to protocol 0, so the run with the second layout starts
    // from a closed gate.
    ExitPcbaTestMode();
    EXPECT_EQ(GetPcbaTestState(), 0);
    SetSystemProtocol(0);
}

TEST(PcbaOnTheBus, TheTestersAnswerToTheGatesChallengeOpensItInBothLayouts) {
    // Must exist before CfgInit, which reads the settings that the seed check below depends on.
    TempRoot root;  // the limits file: seed and idle time-out
    CfgInit();
    // 23100 is 0x5A3C, the same seed that the recording station uses.
    ASSERT_EQ(GetFactoryTestSeed(), 23100);
    TesterOpensTheGate<CALL_MSG_S>(0, SendFctRequest, AnswerFctChallenge, DealRdw18PcbaTest);
    TesterOpensTheGate<CALL_MSG_EX_S>(1, SendFctRequestEx, AnswerFctChallengeEx, DealRdw18PcbaTestEx);
}

}  // namespace

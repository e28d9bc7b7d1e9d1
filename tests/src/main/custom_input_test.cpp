// The station's input engine on a device root: touch reports from the touch FIFO through the
// anti-jitter rule and the stored calibration, keys from the key FIFO to the phone port, the
// PCBA fixture or the test mode.
#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "VallornProtocolAnalyse.h"
#include "custom_minigui.h"
#include "driverinterface.h"
#include "gui_calibration.h"
#include "input_events.h"
#include "main.h"
#include "mediainterface.h"
#include "pf_input.h"
#include "phone.h"
#include "phone_common.h"
#include "screensaver.h"
#include "sim_sound.h"
#include "systemConfig.h"
#include "temp_root.h"
#include "testmode.h"
#include "udp_listener.h"
#include "wait_bound.h"

using namespace std::chrono_literals;

namespace {

const int kPorts = (UsePrivatePorts(), 0);

class InputEngine : public testing::Test {
protected:
    void SetUp() override {
        previousDir_ = std::filesystem::current_path();
        std::filesystem::current_path(root_.path("/usr/app"));
        SetScreenSleep(0);
    }
    void TearDown() override {
        TermCustomInput();
        ExitPcbaTestMode();
        SetPcbaKeyReportState(0);
        std::filesystem::current_path(previousDir_);
    }
    void Start() { ASSERT_TRUE(InitCustomInput(&input_, "", "")); }

    // Feeds the touch records one by one; the result of the last update.
    int Touch(std::initializer_list<std::array<int, 3>> records) {
        int result = 0;
        for (const auto& r : records) {
            EXPECT_TRUE(WriteInputEvents(root_.path("/dev/input/event0"), {r}));
            result = input_.update_mouse();
        }
        return result;
    }
    int Point(int x, int y) { return Touch({{EV_ABS, ABS_X, x}, {EV_ABS, ABS_Y, y}}); }
    std::pair<int, int> Pointer() const {
        int x = -1, y = -1;
        input_.get_mouse_xy(&x, &y);
        return {x, y};
    }
    void Key(int code, int value) {
        ASSERT_TRUE(StationKey(root_, code, value));
        EXPECT_EQ(input_.update_keyboard(), 0);
    }
    // The key datagram the phone thread got: {type, key}, or none.
    std::optional<std::pair<int, int>> PhoneKey(std::chrono::milliseconds wait = 1s) const {
        const auto got = phone_.receive(wait);
        if (!got) return std::nullopt;
        const std::size_t at = IsKeltixProtocol() ? BUS_FRAME_EX_HEAD : BUS_FRAME_HEAD;
        return std::pair<int, int>{(*got)[at + 1], (*got)[at + 2]};
    }

    TempRoot root_;
    UdpListener phone_{UDP_PORT_PHONE};
    INPUT input_{};
    std::filesystem::path previousDir_;
};

TEST_F(InputEngine, AfterTheFirstPointThePointerMovesOnlyOnALargeJump) {
    struct Case {
        int dx, dy;
        bool moves;
    };
    const Case cases[] = {
        {100, 0, true},  {0, 100, true},  {-100, 0, true}, {50, 50, true},  {-50, -50, true},
        {99, 49, false}, {49, 99, false}, {99, 0, false},  {0, -99, false}, {49, 49, false},
    };
    Start();
    for (const auto& c : cases) {
        ASSERT_EQ(Point(2000, 2000), 1);  // the first point of a press is always taken
        EXPECT_EQ(Point(2000 + c.dx, 2000 + c.dy), c.moves ? 1 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(Pointer(), (c.moves ? std::pair{2000 + c.dx, 2000 + c.dy} : std::pair{2000, 2000}));
        EXPECT_EQ(input_.get_mouse_button(), 1);
        Touch({{EV_ABS, ABS_PRESSURE, 0}});
    }
}

TEST_F(InputEngine, TheReleaseIsReportedAtThePenDownPoint) {
    Start();
    Point(1000, 3000);
    Point(1500, 2500);
    EXPECT_EQ(Pointer(), (std::pair{1500, 2500}));
    EXPECT_EQ(Touch({{EV_ABS, ABS_PRESSURE, 0}}), 1);
    EXPECT_EQ(Pointer(), (std::pair{1000, 3000}));
    EXPECT_EQ(input_.get_mouse_button(), 0);
    EXPECT_EQ(Touch({{EV_ABS, ABS_PRESSURE, 200}, {EV_KEY, BTN_TOUCH, 0}}), 0);  // nothing else counts
}

// The tap that wakes the screen reaches no window, so the engine plays its touch tone itself; a
// tap on a lit screen leaves the tone to the window it reaches.
TEST_F(InputEngine, ATapOnADarkScreenOnlyWakesIt) {
    ASSERT_EQ(ABS_Media_Init(), 0);
    SetTouchToneStatus(1);
    SetSystemState(SYSTEM_IDLE);
    Start();
    SetScreenSleep(1);
    ASSERT_EQ(GetLcdBackLightState(), 0);
    EXPECT_EQ(Point(2000, 2000), 0);
    const int opened = SimSpeakerPlayed().opened;
    EXPECT_EQ(GetPlayAudioPriority(), 0) << "the tone waits for the pen to lift";
    EXPECT_EQ(Touch({{EV_ABS, ABS_PRESSURE, 0}}), 0);
    EXPECT_EQ(GetLcdBackLightState(), 1);
    // The tone's own thread plays it after the lift.
    EXPECT_TRUE(WaitFor([&] { return SimSpeakerPlayed().opened == opened + 1 && GetPlayChannel() == -1; }, 5s))
        << "the engine played no touch tone";
    EXPECT_EQ(Point(2000, 2000), 1);  // the next tap reaches the windows
    EXPECT_EQ(Touch({{EV_ABS, ABS_PRESSURE, 0}}), 1);
    EXPECT_EQ(GetPlayAudioPriority(), 0);
    SetSystemState(SYSTEM_BLOCKED);
    ABS_Media_DeInit();
}

TEST_F(InputEngine, AStoredCalibrationCountsOnlyWhenEveryValueIsInRange) {
    // The stored points put the five screen points at five times their coordinates.
    const std::string good = "[param]\nx0=120\ny0=120\nx1=120\ny1=2280\nx2=3880\ny2=2280\nx3=3880\ny3=120\n";
    struct Case {
        std::string tail;
        bool used;
    };
    const Case cases[] = {
        {"x4=2000\ny4=1200\n", true}, {"x4=0\ny4=1200\n", false},  {"x4=2000\ny4=4096\n", false},
        {"x4=2000\n", false},         {"x4=-5\ny4=1200\n", false},
    };
    for (const auto& c : cases) {
        root_.write("/usr/app/ts_param", good + c.tail);
        Start();
        Point(2000, 1200);
        const POINT want =
            c.used
                ? POINT{400, 240}
                : gui::MapPoint(*gui::FitAffine(GUI_DefaultTouchRaw, GUI_DefaultTouchScreen), {2000, 1200});
        const POINT got = gui::CalibratedPoint({2000, 1200});
        EXPECT_EQ(std::pair(got.x, got.y), std::pair(want.x, want.y)) << c.tail;
        Touch({{EV_ABS, ABS_PRESSURE, 0}});
        TermCustomInput();
    }
}

// What the tests and the typed touches write at a screen point lands there once the engine has
// mapped it: the panel's raw report comes through the inverse of the calibration the root holds.
TEST_F(InputEngine, ATouchWrittenAtAScreenPointLandsThereUnderTheRootsCalibration) {
    const std::string shifted =  // the factory points, 150 raw units off on both axes
        "[param]\nx0=3699\ny0=3513\nx1=3695\ny1=1042\nx2=126\ny2=1065\nx3=135\ny3=3549\nx4=1889\ny4=2284\n";
    const std::string upright =  // the raw axes run the other way, at five raw units a pixel
        "[param]\nx0=120\ny0=120\nx1=120\ny1=2280\nx2=3880\ny2=2280\nx3=3880\ny3=120\nx4=2000\ny4=1200\n";
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: no ts_param
    };
    const Case cases[] = {
        {"factory", std::nullopt},
        {"shifted", shifted},
        {"upright", upright},
        {"a value 0: factory", "[param]\nx0=0\n" + upright.substr(upright.find("y0"))},
        {"a value over 4095: factory", upright.substr(0, upright.find("y4")) + "y4=4096\n"},
        {"a key missing: factory", upright.substr(0, upright.find("y4"))},
    };
    const POINT points[] = {{0, 0}, {799, 479}, {698, 372}, {400, 240}, {13, 466}, {777, 5}};
    for (const auto& c : cases) {
        std::filesystem::remove(root_.path("/usr/app/ts_param"));
        if (c.file) root_.write("/usr/app/ts_param", *c.file);
        Start();
        for (const POINT p : points) {
            ASSERT_TRUE(TouchDown(root_, p.x, p.y));
            for (int i = 0; i < 8; ++i) input_.update_mouse();  // every record of the report
            const auto [rawX, rawY] = Pointer();
            const POINT got = gui::CalibratedPoint({rawX, rawY});
            EXPECT_EQ(std::pair(got.x, got.y), std::pair(p.x, p.y)) << c.name << " at " << p.x << "," << p.y;
            ASSERT_TRUE(TouchUp(root_));
            for (int i = 0; i < 8; ++i) input_.update_mouse();
            EXPECT_EQ(input_.get_mouse_button(), 0) << c.name;
        }
        TermCustomInput();
    }
}

TEST_F(InputEngine, KeysReachThePhoneThreadOnceAPressAndAutoRepeatIsIgnored) {
    Start();
    Key(STATION_KEY_TALK, 1);
    EXPECT_EQ(PhoneKey(), (std::pair{1, 130}));
    Key(STATION_KEY_TALK, 2);
    Key(STATION_KEY_TALK, 0);
    EXPECT_EQ(PhoneKey(), (std::pair{0, 130}));
    Key(STATION_KEY_TALK, 1);  // again within the repeat time: the press and its release drop
    Key(STATION_KEY_TALK, 0);
    Key(STATION_KEY_UNLOCK, 1);
    EXPECT_EQ(PhoneKey(), (std::pair{1, 131}));
    Key(9, 1);  // no station key
    EXPECT_EQ(PhoneKey(200ms), std::nullopt);
    EXPECT_EQ(input_.get_keyboard_state()[131], 1);
}

// A busy station reads presses late, several at once: the repeat time counts between when they
// happened. Presses 600 ms apart both count, one 300 ms after that does not, however late all
// three are read; so does a press whose stamp cannot be right (ahead of the clock).
TEST_F(InputEngine, TheRepeatTimeCountsBetweenWhenThePressesHappened) {
    Start();
    const auto stamped = [](int code, int value, std::chrono::milliseconds ago) {
        const timeval now = PF_InputClockNow();
        const auto at = std::chrono::seconds(now.tv_sec) + std::chrono::microseconds(now.tv_usec) - ago;
        input_event ev{};
        ev.input_event_sec = std::chrono::duration_cast<std::chrono::seconds>(at).count();
        ev.input_event_usec = (std::chrono::duration_cast<std::chrono::microseconds>(at) % 1s).count();
        ev.type = EV_KEY;
        ev.code = static_cast<std::uint16_t>(code);
        ev.value = value;
        return ev;
    };
    std::vector<input_event> presses;
    for (const auto ago : {1300ms, 1200ms, 700ms, 600ms, 400ms, 300ms}) {
        const bool press = presses.size() % 2 == 0;
        presses.push_back(stamped(STATION_KEY_TALK, press ? 1 : 0, ago));
    }
    input_event ahead = stamped(STATION_KEY_TALK, 1, -1h);
    presses.push_back(ahead);
    const int fifo = PF_OpenInputFifo(PF_KEY_DEVICE);
    ASSERT_GE(fifo, 0);
    const auto bytes = static_cast<ssize_t>(presses.size() * sizeof(input_event));
    ASSERT_EQ(write(fifo, presses.data(), static_cast<std::size_t>(bytes)), bytes);
    close(fifo);
    for (std::size_t i = 0; i < presses.size(); ++i) EXPECT_EQ(input_.update_keyboard(), 0);
    for (const auto& want : {std::pair{1, 130}, {0, 130}, {1, 130}, {0, 130}, {1, 130}})
        EXPECT_EQ(PhoneKey(), want);
    EXPECT_EQ(PhoneKey(200ms), std::nullopt);
}

TEST_F(InputEngine, AVallornKeyPressTravelsAsAPrivateKeyFrame) {
    ASSERT_FALSE(IsKeltixProtocol());
    Start();
    Key(STATION_KEY_UNLOCK, 1);
    const auto got = phone_.receive(1s);
    ASSERT_TRUE(got.has_value());
    const std::vector<std::uint8_t> frame = {0x55, 0xFF, 0x03, 0, 0, 0, 0, 0, 0, 0x31, 0x01, 0x83};
    ASSERT_GE(got->size(), frame.size());
    EXPECT_EQ(
        std::vector<std::uint8_t>(got->begin(), got->begin() + static_cast<std::ptrdiff_t>(frame.size())),
        frame);
}

TEST_F(InputEngine, TheFixtureAndTheTestModeTakeTheKeysBeforeThePhoneThread) {
    struct Case {
        bool pcba, report, testMode;
        int fixtureKey;  // what the fixture was given; 0 none
        bool toPhone;
    };
    const Case cases[] = {
        {true, true, false, 6, false},   // the fixture asks for keys
        {true, true, true, 6, false},    // ... also in the test mode
        {true, false, false, 0, true},   // a fixture that does not ask
        {false, true, false, 0, true},   // no fixture
        {false, false, true, 0, false},  // the test mode: to the active window
    };
    for (const auto& c : cases) {
        Start();
        PcbaTestSetKeyValue(0);
        c.pcba ? EnterPcbaTestMode() : ExitPcbaTestMode();
        SetPcbaKeyReportState(c.report ? 1 : 0);
        if (c.testMode) EnterTestModeState();
        Key(STATION_KEY_SETTINGS, 1);
        EXPECT_EQ(PcbaTestGetKeyValue(), c.fixtureKey);
        EXPECT_EQ(PhoneKey(c.toPhone ? 1s : 200ms).has_value(), c.toPhone);
        if (c.testMode) ExitTestModeState();
        TermCustomInput();
    }
}

TEST(InputEngineStart, FailsWithoutTheKeyDevice) {
    TempRoot root;
    std::filesystem::remove(root.path("/dev/input/event1"));
    INPUT input{};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(InitCustomInput(&input, "", ""));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to open /dev/input/event1"),
              std::string::npos);
}

}  // namespace

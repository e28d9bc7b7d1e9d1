// The AUDIO SETTINGS, LEAVE HOME MANAGEMENT and SETUP pages end to end: opened from the settings
// menu (and the status bar) with the station's keys and taps, worked with taps; their look, the
// loudspeaker, the mixer, the stored settings and the bus show the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "board_trace.h"
#include "bus_msg.h"
#include "input_events.h"
#include "sim_chip.h"
#include "sound_files.h"
#include "station_on_bus.h"
#include "wait_bound.h"

namespace stationsettingpagese2e {

using namespace std::chrono_literals;
using callwintest::StationOnBus;

constexpr int kRowHeight = 64, kFirstRowTop = 82;
// The settings menu's rows: Keltix 15, Vallorn 8, five to a page.
constexpr int kKeltixLeaveHome = 3, kKeltixAudio = 7, kKeltixSetup = 13;
constexpr int kVallornAudio = 0, kVallornSetup = 6;
constexpr int kRowsPerPage = 5;

class SettingsPage : public StationOnBus {
protected:
    explicit SettingsPage(bool keltix) : StationOnBus(keltix) {}
    // The settings key until the desktop runs the menu (or, when it is open, the key that closes
    // it and the key that opens it anew), then the row's page, the row and Adjust. A page down
    // shows the next five rows, or the last five.
    void OpenRow(int row, bool menuOpen = false) {
        if (menuOpen) {
            Key(STATION_KEY_SETTINGS);
            const std::size_t mark = app_->output().size();
            Key(STATION_KEY_SETTINGS);
            ASSERT_TRUE(app_->waitForOutput(
                "[desktop] msg=4059 wParam=" + std::to_string(WINFUNC_SETTINGS) + " ", kAnswerTimeout, mark))
                << app_->output();
            std::this_thread::sleep_for(500ms);
        } else {
            OpenSettings();
        }
        const int rows = keltix() ? 15 : 8;
        int first = 0;
        while (row >= first + kRowsPerPage) {
            Tap(567, 392);  // the scroll bar's page down
            first = std::min(first + kRowsPerPage, rows - kRowsPerPage);
        }
        Tap(300, kFirstRowTop + kRowHeight * (row - first) + kRowHeight / 2);
        Tap(698, 372);  // Adjust…
    }
    // A tap without the pause after it, for taps that must come quickly.
    void QuickTap(int x, int y) {
        ASSERT_TRUE(TouchDown(root_, x, y));
        std::this_thread::sleep_for(60ms);
        ASSERT_TRUE(TouchUp(root_));
        std::this_thread::sleep_for(120ms);
    }
    std::string Config() const { return root_.read("/usr/app/system.cfg"); }
    bool ConfigHas(const std::string& line) const {
        const auto until = DeadlineAfter(kAnswerTimeout);
        while (Config().find(line) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }
    // The line of the settings file that starts with `key`, "" when none does.
    std::string ConfigLine(const std::string& key) const {
        const std::string config = "\n" + Config();
        const auto at = config.find("\n" + key);
        return at == std::string::npos ? "" : config.substr(at + 1, config.find('\n', at + 1) - at - 1);
    }
    std::string MixerVolume() const {
        const std::string mixer = root_.read("sim/mixer");
        const auto at = mixer.find("volume");
        return at == std::string::npos ? "" : mixer.substr(at, mixer.find('\n', at) - at);
    }
    static std::string RefDir() { return std::string(STATION_PAGES_REF_DIR) + "/"; }
    void ClearSpeaker() { std::filesystem::remove(root_.path("sim/speaker.wav")); }
    PlayedSound WaitSpeaker(const std::function<bool(const PlayedSound&)>& enough) {
        return WaitPlayedSound(root_.path("sim/speaker.wav"), enough);
    }
    double ToneSeconds(const std::string& file) {
        return ReadPlayedSound(root_.path("/usr/app/ring/" + file)).Seconds();
    }
};

class KeltixPages : public SettingsPage {
protected:
    KeltixPages() : SettingsPage(true) {}
};
class VallornPages : public SettingsPage {
protected:
    VallornPages() : SettingsPage(false) {}
};

// ---- AUDIO SETTINGS --------------------------------------------------------------------------

constexpr int kVolumeDownX = 30, kVolumeUpX = 173, kVolumeY = 191;

TEST_F(KeltixPages, AudioVolumeTapsPreviewTheDoorToneOnceAtTheNewLevel) {
    OpenRow(kKeltixAudio);
    ShotLike(RefDir() + "audio_settings_page_keltix", Page, kPageHeight, 600);
    ClearSpeaker();
    const std::string before = MixerVolume();
    for (const int x : {kVolumeUpX, kVolumeUpX, kVolumeDownX}) QuickTap(x, kVolumeY);  // 3 -> 5 -> 4
    const double tone = ToneSeconds("Tinkerbell.wav");
    const PlayedSound played =
        WaitSpeaker([&](const PlayedSound& s) { return s.valid && s.Seconds() >= tone - 0.05; });
    EXPECT_NEAR(played.Seconds(), tone, 0.1) << "one whole preview of the default-door tone";
    const std::string previewed = MixerVolume();
    EXPECT_NE(previewed, before);
    Tap(698, 372);  // OK
    ASSERT_TRUE(ConfigHas("RingVol=4")) << Config();
    // A tone chosen later plays at the stored level: the preview's.
    OpenRow(kKeltixAudio, true);
    ClearSpeaker();
    // The keeper's tone box, whose list opens where no other control is; its second tone (items
    // 55 high below the box). The taps' own touch tones have a level of their own; the tone's
    // preview comes after them.
    Tap(698, 100);
    Tap(698, 131 + 55 + 27);
    EXPECT_TRUE(WaitUntil([&] { return MixerVolume() == previewed; })) << MixerVolume();
}

TEST_F(KeltixPages, AudioClosingThePageStopsThePreview) {
    OpenRow(kKeltixAudio);
    ClearSpeaker();
    QuickTap(kVolumeUpX, kVolumeY);
    ASSERT_TRUE(WaitSpeaker([](const PlayedSound& s) { return s.valid; }).valid);
    QuickTap(698, 297);               // Back
    std::this_thread::sleep_for(3s);  // past the tone's end, had it gone on
    EXPECT_LT(ReadPlayedSound(root_.path("sim/speaker.wav")).Seconds(), ToneSeconds("Tinkerbell.wav") - 0.3);
    EXPECT_EQ(Config().find("RingVol=4"), std::string::npos) << "Back stores nothing";
}

TEST_F(VallornPages, AudioPageHasThreeToneBoxes) {
    const std::string keeper = ConfigLine("ManagerRing=");
    OpenRow(kVallornAudio);
    ShotLike(RefDir() + "audio_settings_page_vallorn", Page, kPageHeight, 600);
    Tap(kVolumeUpX, kVolumeY);
    Tap(698, 372);  // OK
    ASSERT_TRUE(ConfigHas("RingVol=4")) << Config();
    EXPECT_EQ(ConfigLine("ManagerRing="), keeper);
}

// A station held up (here: stopped) reads the taps that came meanwhile one right after the
// other; each is timed by when it happened, not by when the station got to it, so that neither
// is taken for a bounce of the one before.
TEST_F(VallornPages, TapsThatWaitedForABusyStationAreEachTaken) {
    OpenRow(kVallornAudio);
    app_->signal(SIGSTOP);
    for (int i = 0; i < 2; ++i) {  // volume up twice, well apart
        ASSERT_TRUE(TouchDown(root_, kVolumeUpX, kVolumeY));
        std::this_thread::sleep_for(60ms);
        ASSERT_TRUE(TouchUp(root_));
        std::this_thread::sleep_for(450ms);
    }
    app_->signal(SIGCONT);
    ASSERT_TRUE(TouchTaken(root_));
    Tap(698, 372);  // OK
    EXPECT_TRUE(ConfigHas("RingVol=5")) << Config();
}

// ---- LEAVE HOME MANAGEMENT -------------------------------------------------------------------

// The keypad at (404, 162)-(595, 401): three columns of four rows, delete under the 7.
constexpr int kKeypadLeft = 404, kKeypadTop = 162, kKeyWidth = 65, kKeyHeight = 61;
POINT LeaveHomeKey(char key) {
    const int index = key == '0' ? 10 : key == '\b' ? 9 : key - '1';
    return {kKeypadLeft + 32 + kKeyWidth * (index % 3), kKeypadTop + 30 + kKeyHeight * (index / 3)};
}

class LeaveHomePage : public KeltixPages {
protected:
    // The bus interface reports the station's address anew: hardware number `number` (0: none,
    // the number is set in software), slave or master.
    void ReportOwnAddress(int number, bool slave) {
        bus_->send(SimBus::KeltixFrame(CMD_PRIVATE, {0, 0, 0}, {0, 0, 0}, 0,
                                       {PRIV_PHONE_LOCALADDR, 0x10, static_cast<std::uint8_t>(number),
                                        static_cast<std::uint8_t>(slave ? 0x11 : 0x01)}));
        ASSERT_TRUE(Said(std::string("g_strLocalInfo.IsSlaveFlag=") + (slave ? "1" : "0"))) << app_->output();
    }
    void Type(const std::string& keys) {
        for (const char k : keys) {
            const POINT p = LeaveHomeKey(k);
            Tap(p.x, p.y);
        }
    }
};

TEST_F(LeaveHomePage, ForwardingToAnAddressTypedOnTheKeypad) {
    OpenRow(kKeltixLeaveHome);
    ShotLike(RefDir() + "leave_home_page_keltix", Page, kPageHeight, 600);
    Tap(40, 101);   // "Call Forward"
    Type("\b007");  // the stored 1 deleted
    ShotLike(RefDir() + "leave_home_page_forward_007", Page, kPageHeight, 600);
    Tap(698, 372);  // OK
    ASSERT_TRUE(ConfigHas("DeviceAddr=7")) << Config();
    EXPECT_TRUE(ConfigHas("CallTransferTimer=5")) << Config();
    EXPECT_EQ(root_.read("/usr/app/autounlock.cfg").size(), 28u);
}

TEST_F(LeaveHomePage, RefusedAddressesAndMessageLeavingWithoutAnAbsenceMessage) {
    const std::string stored = ConfigLine("DeviceAddr=");
    OpenRow(kKeltixLeaveHome);
    Tap(40, 101);  // "Call Forward"
    Type("\b");
    Tap(698, 372);  // OK: "Please input address!"
    ShotLike(RefDir() + "leave_home_no_address", Page, kPageHeight, 600);
    Tap(400, 232);  // the box's OK
    Type("251");
    Tap(698, 372);  // OK: "Please input right address!"
    ShotLike(RefDir() + "leave_home_wrong_address", Page, kPageHeight, 600);
    Tap(400, 232);  // the box's OK
    EXPECT_EQ(ConfigLine("DeviceAddr="), stored);
    Type("\b\b\b0");
    Tap(698, 372);  // OK: 0 is no station either
    ShotLike(RefDir() + "leave_home_wrong_address", Page, kPageHeight, 600);
    Tap(400, 232);
    EXPECT_EQ(ConfigLine("DeviceAddr="), stored);
    Tap(40, 191);  // "Messages Leaving" without an absence message
    ShotLike(RefDir() + "leave_home_no_absence_message", Page, kPageHeight, 600);
    Tap(500, 232);  // its OK: the voice messages
    EXPECT_TRUE(Said("[desktop] msg=4059 wParam=" + std::to_string(WINFUNC_VOICEMESSAGE) + " "))
        << app_->output();
}

TEST_F(LeaveHomePage, ASlaveStationShowsTheNoticeOnly) {
    ReportOwnAddress(0x12, true);
    OpenRow(kKeltixLeaveHome);
    ShotLike(RefDir() + "leave_home_page_slave", Page, kPageHeight, 600);
    const std::string config = Config();
    Tap(40, 101);   // where "Call Forward" stands on a master
    Tap(698, 372);  // OK
    EXPECT_EQ(Config(), config);
}

// ---- SETUP ---------------------------------------------------------------------------------------

using SetupPage = LeaveHomePage;

// The set-number intra command of the station to its bus interface, with the number.
bool IsSetNumber(const SimBus::Frame& f, int number) {
    const std::size_t head = BUS_FRAME_EX_HEAD;
    return !f.isAck() && f.bytes.size() > head + 1 && f.bytes[3] == CMD_PRIVATE &&
           f.bytes[head] == INTRA_CMD_SET_INDOOR_NUM && f.bytes[head + 1] == number;
}

TEST_F(SetupPage, KeltixSoftwareNumberTypedOnTheKeypad) {
    ReportOwnAddress(0, false);
    OpenRow(kKeltixSetup);
    ShotLike(RefDir() + "setup_page_keltix_software_number", Page, kPageHeight, 600);
    Tap(40, 101);  // "Door Status Check" off
    // The keypad at (255, 162): delete, then 1 and 2.
    for (const POINT p :
         {POINT{255 + 32, 162 + 30 + 61 * 3}, POINT{255 + 32, 162 + 30}, POINT{255 + 97, 162 + 30}})
        Tap(p.x, p.y);
    Tap(698, 372);  // OK
    ASSERT_TRUE(bus_->waitFor(
        [](const std::vector<SimBus::Frame>& frames) {
            return std::any_of(frames.begin(), frames.end(),
                               [](const SimBus::Frame& f) { return IsSetNumber(f, 12); });
        },
        kAnswerTimeout));
    EXPECT_EQ(ConfigLine("addr="), "addr=12");
}

TEST_F(SetupPage, KeltixRefusedAddressWritesNothing) {
    ReportOwnAddress(0, false);
    OpenRow(kKeltixSetup);
    const std::string config = Config();
    Tap(40, 101);  // "Door Status Check" toggled
    // The stored 1 deleted, then 2, 5, 1.
    for (const POINT p : {POINT{255 + 32, 162 + 30 + 61 * 3}, POINT{255 + 97, 162 + 30},
                          POINT{255 + 97, 162 + 30 + 61}, POINT{255 + 32, 162 + 30}})
        Tap(p.x, p.y);
    Tap(698, 372);  // OK
    ShotLike(RefDir() + "setup_refused_address", Page, kPageHeight, 600);
    EXPECT_EQ(Config(), config) << "neither the address nor the door status check";
}

TEST_F(SetupPage, AHardwareNumberReportedWhileOpenHidesTheAddress) {
    ReportOwnAddress(0, false);
    OpenRow(kKeltixSetup);
    ReportOwnAddress(0x12, false);
    ShotLike(RefDir() + "setup_page_keltix", Page, kPageHeight, 600);
}

TEST_F(VallornPages, SetupOutdoorStationsAndKeyIllumination) {
    OpenRow(kVallornSetup);
    ShotLike(RefDir() + "setup_page_vallorn", Page, kPageHeight, 600);
    Tap(173, 101);  // outdoor stations up: 9 wraps to 1
    ASSERT_TRUE(ConfigHas("index=1")) << Config();
    Tap(30, 101);  // and back to 9
    ASSERT_TRUE(ConfigHas("index=9")) << Config();
    Tap(40, 281);   // "Home Automation" off
    Tap(40, 371);   // "Key Illumination" off
    Tap(698, 372);  // OK
    EXPECT_TRUE(WaitChipValue("misc_control", "key_lights", 0));
    Tap(698, 297);  // the menu's Back: the start page, laid out without home automation
    ShotLike(RefDir() + "start_page_without_home_automation", Page, kPageHeight, 600);
}

// ---- the status bar's mute menu ----------------------------------------------------------------

// A Keltix station whose mute lasts one minute.
class MuteMenu : public KeltixPages {
protected:
    void SetUp() override {
        root_.write("/usr/app/system.cfg", "[VolumeSet]\nMuteTimer=1\n");
        KeltixPages::SetUp();
    }
    static constexpr int kMuteIconX = 374;
    void TapMuteIcon() { Tap(kMuteIconX + 30, 450); }
};

TEST_F(MuteMenu, SetMuteTimerOpensTheAudioPageWhichRefusesNoTimeAndUnmuteEndsTheMute) {
    const auto unmutedIcon =
        callwintest::StatusIcon(ShotWhen([](const Screenshot& s) { return s.width == 800; }), kMuteIconX);
    Key(STATION_KEY_MUTE);
    TapMuteIcon();
    ShotLike(RefDir() + "mute_menu", Page, kPageHeight, 600);
    Tap(450, 388);  // "Set Mute Timer"
    ASSERT_TRUE(Said("[desktop] msg=4059 wParam=" + std::to_string(WINFUNC_VOLUMESETTING) + " "))
        << app_->output();
    Tap(325, 206);  // the mute timer's minutes
    Tap(235, 282);  // one less: 00:00
    Tap(698, 372);  // OK
    ShotLike(RefDir() + "audio_settings_invalid_time", Page, kPageHeight, 600);
    Tap(400, 232);  // the box's OK
    EXPECT_EQ(ConfigLine("MuteTimer="), "MuteTimer=1");
    Tap(698, 297);  // Back
    TapMuteIcon();
    Tap(450, 328);  // "Unmute"
    ShotWhen([&](const Screenshot& s) {
        return s.width == 800 && callwintest::StatusIcon(s, kMuteIconX) == unmutedIcon;
    });
    EXPECT_EQ(callwintest::StatusIcon(Shot(), kMuteIconX), unmutedIcon);
}

}  // namespace stationsettingpagese2e

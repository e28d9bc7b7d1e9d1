// The system-information page, its licence viewer and the engineer page end to end: opened by a
// tap on the status bar's information icon or through the PIN dialog on the key FIFO, the main
// board's version answered on the bus pty, the home-automation module's texts sent on its pty.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bus_msg.h"
#include "gui_picture.h"
#include "newwin.h"
#include "pin_dialog.h"
#include "station_on_bus.h"

using namespace std::chrono_literals;

namespace {

using callwintest::StationOnBus;
using Module = SimHomeModule;

constexpr std::uint8_t kQueryVersion = 2;  // the bus interface's intra command
constexpr int kInfoIconX = 280, kStatusBarY = 450;
constexpr int kEmptyPageX = 600, kEmptyPageY = 205;  // on the page, on none of its controls
constexpr int kLicenseX = 596, kLicenseY = 396;
constexpr int kBackX = 698, kBackY = 297, kOkY = 372;
constexpr RECT kFullVersion{6, 72, 406, 222};  // build time and host kernel: checked as text

std::string RefDir() {
    return std::string(SERVICE_REF_DIR) + "/";
}

std::string Granted(int function) {
    return "[desktop] msg=4059 wParam=" + std::to_string(function) + " ";
}

std::string KernelLine() {
    std::ifstream in("/proc/version");
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.substr(0, 35);
}

class ServicePages : public StationOnBus {
protected:
    using StationOnBus::StationOnBus;

    int Occurrences(const std::string& text) const {
        const std::string out = app_->output();
        int n = 0;
        for (auto at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
        return n;
    }
    // The bus interface's version queries among these frames of the station.
    static int VersionQueries(const std::vector<SimBus::Frame>& frames) {
        int n = 0;
        for (const auto& f : frames) {
            CALL_MSG_S m{};
            n += !f.isAck() && AnalyseBusFrame(f.bytes.data(), &m) != nullptr && m.order == CMD_PRIVATE &&
                         m.len == 1 && m.data[0] == kQueryVersion
                     ? 1
                     : 0;
        }
        return n;
    }
    int VersionQueries() const { return VersionQueries(bus_->dataFrames()); }
    bool WaitVersionQueries(int n) const {
        return bus_->waitFor(
            [&](const std::vector<SimBus::Frame>& frames) { return VersionQueries(frames) >= n; },
            kAnswerTimeout);
    }
    // The main board's version as the bus interface reports it: V1.23 of 17 May 2021.
    void AnswerVersion() {
        bus_->send(SimBus::VallornFrame(
            CMD_PRIVATE, {0, 0}, {0, 0}, 0,
            {PRIV_PHONE_VERSION, 0x01, 0x23, 0x21, 0x05, 0x17, 'M', 'A', 'I', 'N', '/'}));
    }
    // A tap on the information icon; the output from the tap on once the page has its texts.
    std::string OpenSystemInformation() {
        const std::size_t mark = app_->output().size();
        Tap(kInfoIconX, kStatusBarY);
        EXPECT_TRUE(app_->waitForOutput("[sysinfo] firmware: ", kAnswerTimeout, mark)) << app_->output();
        return app_->output().substr(mark);
    }
    void CloseByTap() { Tap(kEmptyPageX, kEmptyPageY); }
    // The home-automation module tells its firmware version and serial number.
    void SendInterfaceTexts() {
        app_->home().send(Module::SystemInfoReply(1, 2, 3, 1, 1));
        ASSERT_TRUE(
            app_->home().waitFor([](const std::vector<Module::Record>&,
                                    const std::vector<Module::Record>& acks) { return !acks.empty(); },
                                 kAnswerTimeout));
    }
    // The page above the status bar with the full version text blanked.
    static std::vector<std::uint32_t> PageWithoutVersion(const Screenshot& shot) {
        std::vector<std::uint32_t> px = Page(shot);
        for (int y = kFullVersion.top; y < kFullVersion.bottom; ++y)
            for (int x = kFullVersion.left; x < kFullVersion.right; ++x)
                px[static_cast<std::size_t>(y) * 800 + x] = 0;
        return px;
    }
    void ExpectPage(const std::string& ref) {
        ShotLike(RefDir() + ref, PageWithoutVersion, kPageHeight, 600);
    }
};

class SystemInfoVallorn : public ServicePages {
protected:
    SystemInfoVallorn() : ServicePages(false) {}
};

class SystemInfoKeltix : public ServicePages {
protected:
    SystemInfoKeltix() : ServicePages(true) {}
};

TEST_F(SystemInfoVallorn, TheBoardVersionIsAskedOnceAnsweredAndKept) {
    const std::string head = "RDW52-HA_V1.56_20211214_MP_TIDM365 Debug \nBuild at ";
    OpenSystemInformation();
    ASSERT_TRUE(WaitVersionQueries(1)) << app_->output();
    AnswerVersion();
    CloseByTap();

    // The reply stays for the run: the text holds it, and the bus is asked no more.
    const std::string second = OpenSystemInformation();
    EXPECT_NE(second.find(head), std::string::npos) << second;
    EXPECT_NE(second.find("Board_V1.23_20210517\n" + KernelLine() + "\n"), std::string::npos) << second;
    std::this_thread::sleep_for(300ms);  // nothing more comes
    EXPECT_EQ(VersionQueries(), 1);
    ExpectPage("sysinfo_vallorn");
}

TEST_F(SystemInfoVallorn, WithoutAnAnswerTheTextHasNoBoardPartAndTheNextOpeningAsksAgain) {
    const std::string first = OpenSystemInformation();
    EXPECT_EQ(VersionQueries(), 1);
    EXPECT_EQ(first.find("Board_"), std::string::npos) << first;
    EXPECT_NE(first.find("Build at "), std::string::npos) << first;
    CloseByTap();
    OpenSystemInformation();
    EXPECT_TRUE(WaitVersionQueries(2)) << app_->output();
}

TEST_F(SystemInfoVallorn, ATapOnThePageClosesItAndASecondRequestWhileOpenOpensNothing) {
    OpenSystemInformation();
    Tap(kInfoIconX, kStatusBarY);     // while open
    std::this_thread::sleep_for(1s);  // nothing more comes
    EXPECT_EQ(Occurrences("[sysinfo] firmware: "), 1);

    // Pressed, it stays; lifted, it closes: the next request opens it again.
    ASSERT_TRUE(TouchDown(root_, kEmptyPageX, kEmptyPageY));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Occurrences("[sysinfo] firmware: "), 1);
    ASSERT_TRUE(TouchUp(root_));
    std::this_thread::sleep_for(700ms);
    OpenSystemInformation();
    EXPECT_EQ(Occurrences("[sysinfo] firmware: "), 2);
}

TEST_F(SystemInfoVallorn, AReportedVersionMismatchComesWithThePage) {
    // The module's configuration is of a newer version than the station knows.
    Module::Package newer;
    newer.idField = 1145;
    newer.name = "Hall";
    app_->home().send(Module::ClearFrame());
    app_->home().send(Module::ConfigFrame(newer.bytes(), 1));
    ASSERT_TRUE(Said("[desktop] msg=4103 wParam=1 ")) << app_->output();
    ASSERT_TRUE(Said(Granted(WINFUNC_POPWIN_VERSION))) << app_->output();
    // Shown: its green band on top.
    ShotWhen([](const Screenshot& s) {
        const std::uint32_t band = s.at(400, 32);
        return (band >> 8 & 0xFF) > 200 && (band & 0xFF) < 100;
    });
    Tap(400, 232);  // its Yes

    const std::size_t mark = app_->output().size();
    OpenSystemInformation();
    ASSERT_TRUE(app_->waitForOutput(Granted(WINFUNC_POPWIN_VERSION), kAnswerTimeout, mark)) << app_->output();
    ExpectPage("sysinfo_version_mismatch");
}

TEST_F(SystemInfoKeltix, ShowsTheInterfaceTheDefaultStationAndTheQrCode) {
    SendInterfaceTexts();
    OpenSystemInformation();
    ExpectPage("sysinfo_keltix");
}

// The text scrolls under the finger and by its scroll bar; a tap on it closes nothing.
TEST_F(SystemInfoKeltix, TheLicenceViewerScrollsTheShippedTextAndBackReturnsToTheWholePage) {
    SendInterfaceTexts();
    OpenSystemInformation();
    Tap(kLicenseX, kLicenseY);
    ShotLike(RefDir() + "licence_viewer", Page, kPageHeight, 600);
    const auto drag = [&](POINT from, POINT to) {
        ASSERT_TRUE(TouchDown(root_, from.x, from.y));
        std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(TouchMove(root_, to.x, to.y));
        std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(TouchUp(root_));
    };
    // Where the thumb is: white at the top or at the foot of the track.
    const auto thumbAt = [](int y) {
        return [y](const Screenshot& s) { return s.width == 800 && (s.at(581, y) & 0xFFFFFF) == 0xFFFFFF; };
    };
    // The text dragged up twice shows its end.
    drag({300, 340}, {300, 60});
    drag({300, 340}, {300, 60});
    ASSERT_EQ(ShotWhen(thumbAt(355)).width, 800);
    ShotLike(RefDir() + "licence_viewer_end", Page, kPageHeight, 600);
    // The thumb dragged from the foot to the top shows the start again.
    drag({581, 355}, {581, 42});
    ASSERT_EQ(ShotWhen(thumbAt(50)).width, 800);
    // A tap on the text closes nothing: Back leads to the page under the viewer.
    Tap(300, 200);
    Tap(kBackX, kBackY);
    ExpectPage("sysinfo_keltix");
}

TEST_F(SystemInfoKeltix, WithoutTheLicenceFileTheViewerHasOnlyItsTitleAndBack) {
    std::filesystem::remove(root_.path("/opt/LicenseAgreement.txt"));
    OpenSystemInformation();
    Tap(kLicenseX, kLicenseY);
    ShotLike(RefDir() + "licence_viewer_empty", Page, kPageHeight, 600);
}

// ---- the engineer page ---------------------------------------------------------------------------

class EngineerPage : public ServicePages {
protected:
    explicit EngineerPage(bool keltix = false) : ServicePages(keltix) {}

    // Through the PIN dialog; returns once the page shows (its camera-view button drawn where
    // the start page has its background).
    void Open() {
        const std::size_t mark = app_->output().size();
        ASSERT_TRUE(OpenPinDialogAndType(*app_, root_, "583914")) << app_->output();
        Tap(kPinButtonX, kPinOkY);
        ASSERT_TRUE(app_->waitForOutput(Granted(WINFUNC_ENGINEERSETTING), kAnswerTimeout, mark))
            << app_->output();
        const auto drawn = [](const Screenshot& s) {
            return s.at(kCameraViewX, kCameraViewY) != kBackground;
        };
        ASSERT_TRUE(drawn(ShotWhen(drawn)));
    }
    static constexpr std::uint32_t kBackground = 0x0E1632;
    static constexpr int kCameraViewX = 698, kCameraViewY = 76;
    // The page covers the status bar too: nothing of the bar or of the PIN dialog may show there.
    static std::vector<std::uint32_t> WholeScreen(const Screenshot& shot) { return shot.pixels; }
    static constexpr int kScreenHeight = 480;
    std::string Config() const { return root_.read("/usr/app/system.cfg"); }
    bool Stored(const std::string& key, int value) const {
        const std::string cfg = Config();
        const auto section = cfg.find("[EngineerSettings]");
        return section != std::string::npos &&
               cfg.find("\n" + key + "=" + std::to_string(value) + "\n", section) != std::string::npos;
    }
    // Restarts the station on the root as it is now (the settings are read at the start).
    void Restart() { RestartWithout("/usr/app/no-such-file"); }
    static constexpr int kBoxX[] = {100, 300};
    static constexpr int kRowY[] = {101, 191, 281, 371};
};

TEST_F(EngineerPage, OkWritesTheSevenSwitchesAndBackNothing) {
    Open();
    ShotLike(RefDir() + "engineer_page", WholeScreen, kScreenHeight, 600);
    Tap(kBoxX[1], kRowY[1]);  // Del History
    Tap(kBackX, kBackY);
    EXPECT_FALSE(Stored("delhistory", 0)) << Config();

    Open();
    Tap(kBoxX[1], kRowY[1]);
    Tap(kBackX, kOkY);
    for (const char* key :
         {"surveillance", "autosnapshot", "manualsnapshot", "autounlock", "copysnapshot", "editcamera"})
        EXPECT_TRUE(Stored(key, 1)) << key << "\n" << Config();
    EXPECT_TRUE(Stored("delhistory", 0)) << Config();
}

TEST_F(EngineerPage, ACustomVersionSwitchesThreeFunctionsOffOnce) {
    root_.write("/usr/app/customversion", "");
    Restart();
    Open();
    ShotLike(RefDir() + "engineer_page_custom", WholeScreen, kScreenHeight, 600);
    for (const char* key : {"manualsnapshot", "autounlock", "copysnapshot"})
        EXPECT_TRUE(Stored(key, 0)) << key;
    EXPECT_FALSE(std::filesystem::exists(root_.path("/usr/app/customversion")));

    // Reopened: the stored switches, which the installer may now turn on.
    Tap(kBackX, kBackY);
    Open();
    Tap(kBoxX[0], kRowY[2]);  // Manual Snapshot
    Tap(kBackX, kOkY);
    EXPECT_TRUE(Stored("manualsnapshot", 1)) << Config();
    EXPECT_TRUE(Stored("autounlock", 0)) << Config();
}

TEST_F(EngineerPage, AutoUnlockOffSwitchesTheAutomaticUnlockOff) {
    root_.write("/usr/app/system.cfg", "[AutoDoorUnlock]\nswitch=1\n");
    Restart();
    Open();
    Tap(kBoxX[0], kRowY[3]);  // Auto Unlock
    Tap(kBackX, kOkY);
    EXPECT_TRUE(Stored("autounlock", 0)) << Config();
    EXPECT_NE(Config().find("[AutoDoorUnlock]\nswitch=0\n"), std::string::npos) << Config();
}

TEST_F(EngineerPage, TheCustomCameraViewWatchesTheDefaultStation) {
    Open();
    Tap(kBackX, 101);  // Customized camera view
    ASSERT_TRUE(WaitOrder(10)) << app_->output();
    CALL_MSG_S m{};
    for (const auto& f : bus_->dataFrames())
        if (!f.isAck() && OrderOf(f) == 10) AnalyseBusFrame(f.bytes.data(), &m);
    EXPECT_EQ(Bytes(m.data.begin(), m.data.begin() + m.len), (Bytes{4, 0x20, 0x01}));
    ShotLike(RefDir() + "engineer_camera_view", Page, kPageHeight, 600);
}

TEST_F(EngineerPage, WithSurveillanceStoredOffTheCameraViewOpensNothing) {
    root_.write("/usr/app/system.cfg", "[EngineerSettings]\nsurveillance=0\n");
    Restart();
    Open();
    Tap(kBoxX[0], kRowY[0]);  // ticked on the page, not stored: it does not count
    Tap(kBackX, 101);
    EXPECT_FALSE(WaitOrder(10, 1, 1500ms)) << app_->output();
    EXPECT_FALSE(Said(Granted(WINFUNC_MANUALCALL), 100ms)) << app_->output();
}

// Under Keltix the camera view monitors the default outdoor station as the Keltix monitoring
// does: the monitor request, the monitoring once it is granted, and the station's picture.
class KeltixEngineerPage : public EngineerPage {
protected:
    KeltixEngineerPage() : EngineerPage(true) {}
    CALL_MSG_EX_S LastOrder(int order) const {
        CALL_MSG_EX_S m{};
        for (const auto& f : bus_->dataFrames())
            if (!f.isAck() && OrderOf(f) == order) AnalyseBusFrameEx(f.bytes.data(), &m);
        return m;
    }
    static constexpr std::array<std::uint8_t, 3> kOwnKeltix{0x00, 0x01, 0x12};
};

TEST_F(KeltixEngineerPage, TheCustomCameraViewMonitorsTheDefaultStationAndShowsItsPicture) {
    Open();
    Tap(kBackX, 101);  // Customized camera view
    ASSERT_TRUE(WaitOrder(10)) << app_->output();
    const CALL_MSG_EX_S request = LastOrder(10);
    EXPECT_EQ(request.dstaddr, (std::array<std::uint8_t, 3>{0, 2, 1})) << "the default outdoor station";
    EXPECT_EQ(Bytes(request.data.begin(), request.data.begin() + request.len), (Bytes{1, 3}));

    // Granted: the station monitors the door station, which answers with its picture.
    const int starts = Count(1);
    bus_->send(SimBus::KeltixFrame(138, kOwnKeltix, request.dstaddr, request.frameid, {1, 3}));
    ASSERT_TRUE(WaitOrder(1, starts + 1)) << app_->output();
    const std::size_t mark = app_->output().size();
    bus_->send(
        SimBus::KeltixFrame(129, kOwnKeltix, request.dstaddr, LastOrder(1).frameid, {0x21, 2, 15, 0x21}));
    ASSERT_TRUE(app_->waitForOutput("[callwin 4] msg=4049 wParam=5 lParam=0", kAnswerTimeout, mark))
        << app_->output();
    const auto doorPicture = [](const Screenshot& shot) {
        if (shot.width != 800) return false;
        const std::uint32_t p = shot.at(246, 222);  // the middle of the picture: a plain grey
        const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF),
                  b = static_cast<int>(p & 0xFF);
        return r > 0x60 && r < 0xA0 && std::abs(r - g) < 0x10 && std::abs(r - b) < 0x10;
    };
    EXPECT_TRUE(doorPicture(ShotWhen(doorPicture))) << "the door's grey picture";

    // The talk key ends the monitoring.
    const int hangUps = Count(2);
    Key(STATION_KEY_TALK);
    EXPECT_TRUE(WaitOrder(2, hangUps + 1)) << app_->output();
}

}  // namespace

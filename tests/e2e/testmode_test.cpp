// The engineering test-mode menu end to end: reached through the PIN dialog, its pages driven
// by the station's keys and taps, the attestation page's messages on the bus, and clearing the
// user data with its reboot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "pin_dialog.h"
#include "sound_files.h"
#include "staged_logos.h"
#include "station_on_bus.h"

namespace {

using callwintest::StationOnBus;
using namespace std::chrono_literals;

constexpr std::uint32_t kPageColour = 0x0E1632;
constexpr int kScreenHeight = 480;
constexpr int kCellW = 188, kCellH = 52;
// With cells 188 wide and 52 high, a column step of 204 leaves a gap of 16 and a row step of 72 a
// gap of 20.
constexpr int kColumn[] = {0, 204, 408, 612};
constexpr int kRow[] = {50, 122, 194, 266, 338, 410};
constexpr int KEY_DEVICE_SNAPSHOT = STATION_KEY_MONITOR;

std::vector<std::uint32_t> WholeScreen(const Screenshot& shot) {
    return shot.pixels;
}
// The RTC page without the clock's running time.
std::vector<std::uint32_t> WithoutClockTime(const Screenshot& shot) {
    std::vector<std::uint32_t> px = shot.pixels;
    // Blanks rows 290 to 339, 50 rows of 800 pixels, so the picture must be 800 wide and hold at
    // least 340 rows.
    std::fill(px.begin() + 290 * 800, px.begin() + 340 * 800, 0u);
    return px;
}

// The menu: its empty cell and the gap between two columns in the page colour, Back drawn.
bool MenuShown(const Screenshot& shot) {
    // The width is tested first, so no pixel is asked of a picture with another width. The points
    // are (488, 426) in the empty cell, (190, 200) between column 0, which ends at 188, and column
    // 1 at 204, and (692, 426) on Back.
    return shot.width == 800 && shot.at(kColumn[2] + 80, kRow[5] + 16) == kPageColour &&
           shot.at(190, 200) == kPageColour && shot.at(kColumn[3] + 80, kRow[5] + 16) != kPageColour;
}

// Some white text in the rectangle.
bool WhiteIn(const Screenshot& shot, int left, int top, int right, int bottom) {
    // Right and bottom are exclusive. The mask keeps the top two bits of each channel, so a pixel
    // counts once red, green and blue are all at least 192: 0xC8D0FF does, pure red 0xFF0000 does
    // not.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (shot.width == 800 && (shot.at(x, y) & 0xC0C0C0) == 0xC0C0C0) return true;
    return false;
}

// Base of the fixtures below. The flag picks the protocol, Vallorn by default, and FctMessagesOf
// parses the frames accordingly.
class TestModeOnBus : public StationOnBus {
protected:
    explicit TestModeOnBus(bool keltix = false) : StationOnBus(keltix) {}
    // A failed ASSERT here returns from this helper alone. A caller that must not go on without
    // the menu wraps the call in ASSERT_NO_FATAL_FAILURE, as ClearAndCancel does.
    void OpenMenu() {
        ASSERT_TRUE(OpenPinDialogAndType(*app_, root_, "F29461")) << app_->output();
        Tap(kPinButtonX, kPinOkY);
        ASSERT_TRUE(MenuShown(ShotWhen(MenuShown))) << app_->output();
    }
    // Taps the middle of a menu cell: Press(2, 4) touches x = 408 + 94 = 502, y = 338 + 26 = 364.
    void Press(int column, int row) { Tap(kColumn[column] + kCellW / 2, kRow[row] + kCellH / 2); }
    // The area function chooses which pixels are compared with the reference picture, so a page
    // with running content can leave that part out.
    void ShotOf(const std::string& name, Area area = WholeScreen) {
        ShotLike(std::string(TESTMODE_REF_DIR) + "/" + name, area, kScreenHeight, 600);
    }
    // The station's factory-test messages: "destination: data" in hex, in the order sent, each
    // once however many tries it took.
    std::vector<std::string> FctMessages() const { return FctMessagesOf(bus_->frames()); }
    std::vector<std::string> FctMessagesOf(const std::vector<SimBus::Frame>& frames) const {
        std::vector<std::string> out;
        // Repeats of a frame are dropped first, so a message sent again for want of an
        // acknowledgement does not upset the exact comparisons in the tests.
        for (const auto& f : SimBus::DataFramesOnce(frames)) {
            std::ostringstream line;
            auto hex = [&](auto begin, auto end) {
                for (auto it = begin; it != end; ++it) {
                    // Room for two hex digits and the terminating zero of one byte.
                    char b[4];
                    std::snprintf(b, sizeof b, "%02x", *it);
                    line << (it == begin ? "" : " ") << b;
                }
            };
            // The two protocols have their own message types and parsers. Frames that do not parse
            // or have an order other than 0x31 are skipped. A Keltix line reads "00 01 01: 00", a
            // Vallorn one "10 01: 00".
            if (keltix()) {
                CALL_MSG_EX_S m{};
                if (AnalyseBusFrameEx(f.bytes.data(), &m) == nullptr || m.order != 0x31) continue;
                hex(m.dstaddr.begin(), m.dstaddr.end());
                line << ": ";
                // The first len elements are the message's data; what follows them in the array is
                // not part of it.
                hex(m.data.begin(), m.data.begin() + m.len);
            } else {
                CALL_MSG_S m{};
                if (AnalyseBusFrame(f.bytes.data(), &m) == nullptr || m.order != 0x31) continue;
                hex(m.dstaddr.begin(), m.dstaddr.end());
                line << ": ";
                hex(m.data.begin(), m.data.begin() + m.len);
            }
            out.push_back(line.str());
        }
        return out;
    }
    // A value a simulated chip keeps in sim/; -1 when it has none.
    int ChipValue(const std::string& chip, const std::string& name) const {
        // The file is read anew on each call, so a wait that polls this sees the chip's latest
        // value. It is taken as pairs of name and value.
        std::istringstream lines(root_.read("sim/" + chip));
        std::string key, value;
        while (lines >> key >> value)
            if (key == name) return static_cast<int>(std::stol(value, nullptr, 0));
        return -1;
    }
    int Duty() const { return ChipValue("davinci_pwm0", "duty"); }
    double SecondsPlayed() const { return ReadPlayedSound(root_.path("sim/speaker.wav")).Seconds(); }
    // Waits for at least this many messages; one too many passes here and is found by comparing
    // the whole list afterwards.
    bool FctSent(std::size_t count) const {
        return bus_->waitFor(
            [&](const std::vector<SimBus::Frame>& frames) { return FctMessagesOf(frames).size() >= count; },
            kAnswerTimeout);
    }
};

TEST_F(TestModeOnBus, TheMenuOpensThroughThePinDialog) {
    OpenMenu();
    ShotOf("testmode_menu");
}

TEST_F(TestModeOnBus, TheKeyTestShowsAHeldKeyAndOnlyATapEndsIt) {
    OpenMenu();
    Press(0, 0);
    // The key stays down while the picture is taken and is released after it, since the page is to
    // show a held key.
    ASSERT_TRUE(StationKey(root_, STATION_KEY_UNLOCK, 1));
    ShotOf("testmode_key_unlock");
    ASSERT_TRUE(StationKey(root_, STATION_KEY_UNLOCK, 0));
    // This key closes the other test pages, but here it is one of the keys under test and must
    // leave the page open.
    Key(STATION_KEY_SETTINGS);
    std::this_thread::sleep_for(500ms);  // checking that nothing comes
    EXPECT_FALSE(MenuShown(Shot()));
    Tap(400, 300);
    EXPECT_TRUE(MenuShown(ShotWhen(MenuShown)));
}

TEST_F(TestModeOnBus, TheColourScreensStepWithTheLightAndSnapshotKeys) {
    OpenMenu();
    Press(2, 0);  // "WhiteScreen Test"
    // Samples the middles of three bands of 160 rows: 80, 240 and 400. One colour three times is a
    // plain screen, red over green over blue the bars.
    auto colours = [](const Screenshot& s) {
        return std::vector<std::uint32_t>{s.at(400, 80), s.at(400, 240), s.at(400, 400)};
    };
    using C = std::vector<std::uint32_t>;
    const C white{0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, bars{0xFF0000, 0x00FF00, 0x0000FF}, black{0, 0, 0};
    // The wait hands back a picture, not a verdict, so its colours are compared once more; a
    // failure then prints the colours that were seen.
    EXPECT_EQ(colours(ShotWhen([&](const Screenshot& s) { return colours(s) == white; })), white);
    ShotOf("testmode_white");
    Key(STATION_KEY_LIGHT);
    EXPECT_EQ(colours(ShotWhen([&](const Screenshot& s) { return colours(s) == bars; })), bars);
    ShotOf("testmode_colour_bars");
    Key(STATION_KEY_LIGHT);
    EXPECT_EQ(colours(ShotWhen([&](const Screenshot& s) { return colours(s) == black; })), black);
    ShotOf("testmode_black");
    // Whatever the three presses do on the way, they must end on black, where they began.
    for (int i = 0; i < 3; ++i) Key(KEY_DEVICE_SNAPSHOT);
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(colours(Shot()), black);
    Key(STATION_KEY_SETTINGS);
    EXPECT_TRUE(MenuShown(ShotWhen(MenuShown)));
}

TEST_F(TestModeOnBus, TheTouchLinearityShowsThePointerAndOnlyTheSettingsKeyEndsIt) {
    OpenMenu();
    Press(0, 3);
    Tap(400, 240);
    ShotOf("testmode_touch_linearity");
    // The tap just made must not have closed the page, unlike in the key test, where a tap is the
    // way out.
    EXPECT_FALSE(MenuShown(Shot()));
    Key(STATION_KEY_SETTINGS);
    EXPECT_TRUE(MenuShown(ShotWhen(MenuShown)));
}

TEST_F(TestModeOnBus, TheBacklightRampsAndEndsAtLevelFive) {
    constexpr int kDutyLevel1 = 90, kDutyLevel5 = 540, kDutyLevel8 = 1140;
    OpenMenu();
    Press(0, 1);
    // The two waits are in order: the highest duty, 1140, must be seen before the lowest, 90, so
    // the ramp has gone past its top.
    EXPECT_TRUE(WaitUntil([&] { return Duty() == kDutyLevel8; }));
    EXPECT_TRUE(WaitUntil([&] { return Duty() == kDutyLevel1; }));  // past the two refused levels
    Key(STATION_KEY_SETTINGS);
    ASSERT_TRUE(MenuShown(ShotWhen(MenuShown)));
    // Closing the page has to set level 5 whatever level the ramp had reached, hence a wait for
    // 540 rather than a comparison with the duty before.
    EXPECT_TRUE(WaitUntil([&] { return Duty() == kDutyLevel5; }));
}

TEST_F(TestModeOnBus, TheSoundAndCameraPagesRunTheirDeviceOnlyWhileOpen) {
    constexpr double kTone = 1000.0;
    // The simulated microphone's input: a tone whose pitch can be recognised again in what the
    // loudspeaker played.
    root_.write("sim/microphone.wav", WavBytes({8000, 1, 20.0, kTone, 0.5}));
    // A page starts its device while it opens, before it takes the keys: the settings key that
    // closes it waits for the page on the screen, or the menu below would get it.
    const auto pageShown = [&] {
        // The width is asked for as well because MenuShown is also false for a picture that is not
        // 800 wide, which would otherwise pass for an open page.
        return !MenuShown(ShotWhen([](const Screenshot& s) { return s.width == 800 && !MenuShown(s); }));
    };
    OpenMenu();
    Press(1, 1);  // speaker: the ring tone in a loop
    EXPECT_TRUE(WaitUntil([&] { return SecondsPlayed() > 1.5; }));
    ASSERT_TRUE(pageShown());
    Key(STATION_KEY_SETTINGS);
    ASSERT_TRUE(MenuShown(ShotWhen(MenuShown)));
    const double played = SecondsPlayed();
    std::this_thread::sleep_for(1s);  // checking that nothing more plays
    // A tone still looping would add about a second during the sleep; less than 0.3 s tells that
    // it stopped and leaves room for sound already under way.
    EXPECT_LT(SecondsPlayed() - played, 0.3);

    Press(2, 1);  // microphone: heard on the loudspeaker
    EXPECT_TRUE(WaitUntil([&] {
        const PlayedSound heard = ReadPlayedSound(root_.path("sim/speaker.wav"));
        // Length alone could be met by the ring tone played before, so the pitch must fit too:
        // within 5 % of 1000 Hz, between 950 and 1050.
        return heard.Seconds() > 1.0 && std::abs(heard.Frequency() - kTone) < kTone * 0.05;
    }));
    ASSERT_TRUE(pageShown());
    Key(STATION_KEY_SETTINGS);
    ASSERT_TRUE(MenuShown(ShotWhen(MenuShown)));

    Press(3, 1);  // camera: the video input while open
    EXPECT_TRUE(WaitUntil([&] { return ChipValue("misc_control", "video_in") == 1; }));
    ASSERT_TRUE(pageShown());
    Key(STATION_KEY_SETTINGS);
    ASSERT_TRUE(MenuShown(ShotWhen(MenuShown)));
    EXPECT_TRUE(WaitUntil([&] { return ChipValue("misc_control", "video_in") == 0; }));
}

TEST_F(TestModeOnBus, TheResultPagesShowTheirResults) {
    struct Case {
        int column, row;
        const char* picture;
        void (*prepare)(const TempRoot&);
    };
    // The order matters: what a case prepares stays for the later ones. The normal clock comes
    // before the stopped one, and the device node is removed last.
    const Case cases[] = {
        {0, 2, "testmode_sdcard_none", nullptr},
        {1, 2, "testmode_uart_abnormal", nullptr},
        {1, 3, "testmode_doorbell_timeout", nullptr},
        {2, 3, "testmode_rtc_normal", nullptr},
        {2, 3, "testmode_rtc_abnormal", [](const TempRoot& r) { r.write("sim/rtc.stopped", "1765000000"); }},
        {2, 3, "testmode_rtc_missing", [](const TempRoot& r) { std::filesystem::remove(r.path("dev/rtc")); }},
    };
    OpenMenu();
    for (const Case& c : cases) {
        if (c.prepare != nullptr) c.prepare(root_);
        Press(c.column, c.row);
        // A fixed wait instead of a poll, so that a page's picture before its result is not taken
        // for the result.
        std::this_thread::sleep_for(3500ms);  // every page has its result after 3 s
        // Column 2, row 3 is the clock page, the one whose picture changes from second to second.
        ShotOf(c.picture, c.row == 3 && c.column == 2 ? WithoutClockTime : WholeScreen);
        Key(STATION_KEY_SETTINGS);
        EXPECT_TRUE(MenuShown(ShotWhen(MenuShown))) << c.picture;
    }
    EXPECT_TRUE(Said("Could not access RTC")) << app_->output();
}

TEST_F(TestModeOnBus, ClearingTheDataEmptiesTheUserFlashAndOkReboots) {
    root_.write("usr/mnt/userdata/call_history_list.dat", "records");
    root_.write("sim/capacity", "/usr/mnt 134217728 2047999\n");  // shown as 1 MByte
    OpenMenu();
    Press(2, 4);
    // The checks below look once without waiting, so the clearing must have got this far before
    // they run.
    ASSERT_TRUE(Said("after pclose(sync)")) << app_->output();
    EXPECT_TRUE(std::filesystem::is_empty(root_.path("sim/mtd/mtd6")));
    EXPECT_FALSE(std::filesystem::exists(root_.path("usr/app/system.cfg")));
    EXPECT_FALSE(std::filesystem::exists(root_.path("usr/app/bootcount.dat")));
    EXPECT_FALSE(std::filesystem::exists(root_.path("usr/app/.__firstboot")));
    // The notice's third line of text, where the pop-up before it had one line.
    ShotWhen([](const Screenshot& shot) { return WhiteIn(shot, 262, 140, 440, 160); });
    ShotOf("testmode_format_notice");
    Tap(499, 232);  // OK
    EXPECT_TRUE(bus_->waitFor(
        [](const std::vector<SimBus::Frame>& frames) {
            for (const auto& f : frames) {
                CALL_MSG_S m{};
                // The length is checked before the data byte is read: the reboot message is a
                // private one of exactly one byte.
                if (!f.isAck() && AnalyseBusFrame(f.bytes.data(), &m) != nullptr && m.order == CMD_PRIVATE &&
                    m.len == 1 && m.data[0] == INTRA_CMD_REBOOT)
                    return true;
            }
            return false;
        },
        kAnswerTimeout));
    // The reboot has two effects, each checked by itself: the message on the bus above and the
    // station's own restart here.
    EXPECT_TRUE(WaitUntil([&] { return !root_.read("sim/reboot").empty(); }));
}

// The call history's file: its count, and the snapshot names of each record.
struct HistoryFile {
    // Stays -1 when the file is too short for its header, which keeps that apart from a history
    // with no calls.
    int count = -1;
    std::vector<std::vector<std::string>> snapshots;
};
HistoryFile ReadHistory(const std::string& bytes) {
    // The names follow the four-byte picture count, 45 + 4 = 49. Three names of 23 bytes end at
    // 118, within the record's 142.
    constexpr std::size_t kHead = 8, kRecord = 142, kSnapshotCount = 45, kSnapshotNames = 49, kName = 23;
    HistoryFile file;
    if (bytes.size() < kHead) return file;
    const auto le = [&](std::size_t at, int n) {
        unsigned v = 0;
        // Little-endian, built from the highest byte down: 03 00 gives 0, then 0 << 8 | 3 = 3. The
        // cast keeps bytes from 0x80 up from turning negative.
        for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
        return v;
    };
    file.count = static_cast<int>(le(4, 2));
    // Records are counted by the file's size, not by its count field, so a test can compare the
    // two. With 292 bytes they start at 8 and 150; a cut last record is left out.
    for (std::size_t at = kHead; at + kRecord <= bytes.size(); at += kRecord) {
        std::vector<std::string>& names = file.snapshots.emplace_back();
        // The count is capped at the three names a record has room for, so a damaged count cannot
        // lead past them.
        for (unsigned i = 0; i < std::min(le(at + kSnapshotCount, 4), 3u); ++i)
            names.emplace_back(bytes.c_str() + at + kSnapshotNames + kName * i);
    }
    return file;
}

// Keltix, as an installer finds it: a station with three missed door calls in its history, each
// with its picture.
class ClearingKeltix : public TestModeOnBus {
protected:
    ClearingKeltix() : TestModeOnBus(true) {}
    void SetUp() override {
        // The length is given because the header holds zero bytes, at which a plain literal would
        // end. Bytes 4 and 5 are the count, 3, matching the loop below.
        std::string history("HC\x01\xB0\x03\x00\x08\x00", 8);
        for (int i = 0; i < 3; ++i) {
            std::string record(142, '\0');
            record[4] = 5;  // a missed door call
            record[16] = '1';
            record[45] = 1;
            // Gives "20261210_old.jpg" and so on, 16 characters, which leaves a terminating zero
            // in the 23-byte field. The "_old" marks what must be gone after clearing.
            const std::string name = "2026121" + std::to_string(i) + "_old.jpg";
            record.replace(49, name.size(), name);
            history += record;
            root_.write(kSnapshots + name, "jpeg");
        }
        root_.write(kHistory, history);
        // Comes last: the history and its pictures have to be on the root before the station
        // starts on it.
        TestModeOnBus::SetUp();
    }
    HistoryFile History() const { return ReadHistory(root_.read(kHistory)); }
    // Clear all data, and Cancel on the restart question; back on the menu.
    void ClearAndCancel() {
        ASSERT_NO_FATAL_FAILURE(OpenMenu());
        Press(2, 4);
        ASSERT_TRUE(Said("after pclose(sync)")) << app_->output();
        // Waits for the restart question to be drawn; a tap made sooner would meet the pop-up
        // before it. The picture itself is not needed.
        ShotWhen([](const Screenshot& shot) { return WhiteIn(shot, 262, 140, 440, 160); });
        Tap(299, 232);  // Cancel
        ASSERT_TRUE(MenuShown(ShotWhen(MenuShown))) << app_->output();
        EXPECT_EQ(root_.read("sim/reboot"), "");
    }
    // Door station 1 rings until the station has taken a picture of it, then hangs up.
    void MissedDoorCall() {
        ASSERT_NO_FATAL_FAILURE(Ring());
        ASSERT_TRUE(Said("[callwin 7] msg=4049 wParam=7 lParam=0")) << app_->output();
        // Any file here counts as the new picture, which holds only after ClearAndCancel has
        // emptied the folder; the three old pictures would end the wait at once.
        ASSERT_TRUE(WaitUntil([&] { return !root_.list(kSnapshots).empty(); })) << app_->output();
        bus_->send(SimBus::KeltixFrame(2, {0x00, 0x01, 0x12}, kDoorKeltix, 6, {0}));
        ASSERT_TRUE(WaitOrder(130)) << app_->output();
    }
    static constexpr const char* kHistory = "/usr/mnt/userdata/call_history_list.dat";
    static constexpr const char* kSnapshots = "/usr/mnt/userdata/photo/snapshot/";
};

// After Clear all data and Cancel, a door call is the history's only record, with the pictures it
// names on the flash: the cleared calls never come back to the file a restart reads.
TEST_F(ClearingKeltix, ACallAfterClearingAndCancellingIsTheOnlyRecordAndHasItsPicture) {
    ASSERT_NO_FATAL_FAILURE(ClearAndCancel());
    Press(3, 5);  // Back
    ASSERT_NO_FATAL_FAILURE(MissedDoorCall());
    // Count, record and picture name are asked of one reading of the file, so a state between two
    // saves does not pass.
    ASSERT_TRUE(WaitUntil([&] {
        const HistoryFile file = History();
        return file.count == 1 && file.snapshots.size() == 1 && !file.snapshots[0].empty();
    })) << root_.read(kHistory).size()
        << app_->output();
    const HistoryFile after = History();
    for (const std::string& name : after.snapshots[0]) {
        EXPECT_EQ(name.find("_old"), std::string::npos) << name;
        EXPECT_NE(root_.read(kSnapshots + name), "") << name << " is on the flash";
    }
    // The names in the record do not tell of files no record mentions, so the folder is searched
    // for old pictures as well.
    for (const std::string& name : root_.list(kSnapshots)) EXPECT_EQ(name.find("_old"), std::string::npos);
}

// An SD card in the slot from the start.
class SdCardOnBus : public TestModeOnBus {
protected:
    void SetUp() override {
        InsertCard();
        TestModeOnBus::SetUp();
    }
};

TEST_F(SdCardOnBus, TheCardPlaysTheCopiedToneAndClosingRemovesItButKeepsTheCard) {
    OpenMenu();
    Press(0, 2);
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(root_.path("sim/sdcard/ringtone1.wav")); }));
    EXPECT_TRUE(WaitUntil([&] { return SecondsPlayed() > 1.0; }));
    ShotOf("testmode_sdcard_works");
    Key(STATION_KEY_SETTINGS);
    ASSERT_TRUE(MenuShown(ShotWhen(MenuShown)));
    // The menu can be back before the copied tone is deleted, hence a wait.
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(root_.path("sim/sdcard/ringtone1.wav")); }));
    // The mounted card is a symbolic link in the simulated root; this looks at the link itself,
    // not at what it points to.
    EXPECT_TRUE(std::filesystem::is_symlink(root_.path("vfat"))) << "the card stays mounted";
}

// The QOR and ZEL boot logos staged for the flash, as a logo update leaves them.
class LogoOnBus : public TestModeOnBus {
protected:
    void SetUp() override {
        StageLogos(root_);
        TestModeOnBus::SetUp();
    }
};

TEST_F(LogoOnBus, TheBrandSwitchFlashesTheOtherBrandsLogosAndReboots) {
    OpenMenu();
    Press(3, 4);  // "ZEL"
    EXPECT_TRUE(WaitUntil([&] { return root_.read("/opt/dm365/drivers/logo.bmp") == "qor"; }));
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(root_.path("/usr/app/system.cfg")); }));
    ShotWhen([](const Screenshot& shot) { return WhiteIn(shot, 360, 97, 430, 113); });  // "Update completed."
    ShotOf("testmode_logo_completed");
    // From here on nothing is waited for: the completion notice is on the screen, so both flash
    // images and the brand mark must already be written.
    EXPECT_EQ(root_.read("sim/mtd/mtd3.bin"), "u-qor");
    EXPECT_EQ(root_.read("sim/mtd/mtd4.bin"), "k-qor");
    EXPECT_EQ(root_.read("/usr/app/.__logo"), "qor");
    Tap(399, 232);  // OK
    EXPECT_TRUE(WaitUntil([&] { return !root_.read("sim/reboot").empty(); }));
}

TEST_F(LogoOnBus, AFailingWriteKeepsTheBrandTheSettingsAndTheStationRunning) {
    // The file's presence makes the simulated flash write fail; it needs no content.
    root_.write("sim/nandwrite.fail", "");
    OpenMenu();
    Press(3, 4);  // "ZEL"
    ShotWhen(
        [](const Screenshot& shot) { return WhiteIn(shot, 340, 97, 400, 113); });  // "Invalid logo file..."
    ShotOf("testmode_logo_failed");
    EXPECT_EQ(root_.read("/usr/app/.__logo"), "zel");
    // After the failed write the second image must not have been started, and the checks below
    // show that the steps after it were left out too.
    EXPECT_FALSE(std::filesystem::exists(root_.path("sim/mtd/mtd4.bin")));
    EXPECT_TRUE(root_.list("/opt/dm365/drivers").empty());
    EXPECT_TRUE(std::filesystem::exists(root_.path("/usr/app/system.cfg")));
    EXPECT_EQ(root_.read("sim/reboot"), "");
}

class AttestationOnBus : public TestModeOnBus, public testing::WithParamInterface<bool> {
protected:
    // The test parameter is the protocol flag. It is already set when the fixture is constructed,
    // so it can be handed to the base here.
    AttestationOnBus() : TestModeOnBus(GetParam()) {}
};

TEST_P(AttestationOnBus, EachModeSendsItsMessagesAndClosingNothing) {
    const std::string peer1 = keltix() ? "00 01 01" : "10 01", peer2 = keltix() ? "00 02 01" : "20 01";
    OpenMenu();
    Press(1, 4);
    ASSERT_TRUE(FctSent(2)) << app_->output();
    // The list grows with each mode and is compared whole at the end, so a message that is extra,
    // missing or out of order fails the test.
    std::vector<std::string> want{peer1 + ": 00", peer2 + ": 00"};
    EXPECT_EQ(FctMessages(), want);
    struct Mode {
        int y;
        int a, b;
    };
    for (const Mode m : {Mode{125, 7, 8}, Mode{195, 8, 7}, Mode{265, 9, 9}, Mode{335, 10, 10}}) {
        Tap(130, m.y);
        char a[32], b[32];
        std::snprintf(a, sizeof a, ": 23 %02x", m.a);
        std::snprintf(b, sizeof b, ": 22 %02x", m.b);
        // Each mode adds three messages, making 5, 8, 11 and 14 in all. The first mode on Vallorn
        // gives "20 01: 24 01 01", "10 01: 23 07" and "20 01: 22 08".
        want.insert(want.end(), {peer2 + ": 24 01 01", peer1 + a, peer2 + b});
        ASSERT_TRUE(FctSent(want.size())) << app_->output();
        if (m.a == 9) ShotOf(keltix() ? "testmode_attestation_emc_keltix" : "testmode_attestation_emc");
    }
    Tap(719, 426);  // Back
    ASSERT_TRUE(MenuShown(ShotWhen(MenuShown)));
    // Compared after the menu is back, so a message sent while the page closed would show as an
    // extra entry.
    EXPECT_EQ(FctMessages(), want);
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, AttestationOnBus, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

}  // namespace

// The call-history pages end to end: a root with prepared records and snapshots (or a door call
// that leaves one), the page opened from the status bar's message icon by taps, what it shows,
// deleting, the detail page and the copy to the SD card.

#include "callhistory.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "../src/callhistory/callhistory_bytes.h"
#include "blackwhitelist_file.h"
#include "jpeg_uyvy.h"
#include "sound_files.h"
#include "station_on_bus.h"

namespace {

using namespace callwintest;
using namespace std::chrono_literals;

const std::string kUserDir = "/usr/mnt/userdata/";
const std::string kHistoryFile = kUserDir + "call_history_list.dat";
const std::string kSnapshotDir = kUserDir + "photo/snapshot/";
const std::string kVoiceDir = kUserDir + "audio/voicerecord/";
constexpr std::size_t kHead = 8, kRecord = 142;

// A 640 x 480 picture of one colour (Y, U, V) as a JPEG.
std::string ColourJpeg(std::uint8_t y, std::uint8_t u, std::uint8_t v) {
    std::vector<std::uint8_t> uyvy(640 * 480 * 2);
    for (std::size_t i = 0; i < uyvy.size(); i += 4) {
        uyvy[i] = u;
        uyvy[i + 1] = y;
        uyvy[i + 2] = v;
        uyvy[i + 3] = y;
    }
    std::vector<std::uint8_t> out(JpegMaxEncodedBytes(640, 480));
    JpegUyvyEncoder encoder;
    const std::size_t n = encoder.encode(uyvy.data(), 640, 480, 1280, 90, out);
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

DATE_TIME_S When(int day, int hour, int minute) {
    DATE_TIME_S t{};
    t.u16Year = 2026;
    t.u16Month = 12;
    t.u16Day = static_cast<std::uint16_t>(day);
    t.u16Hour = static_cast<std::uint16_t>(hour);
    t.u16Minute = static_cast<std::uint16_t>(minute);
    return t;
}

class CallHistoryPages : public StationOnBus {
protected:
    explicit CallHistoryPages(bool keltix = false) : StationOnBus(keltix) {}

    // Seven records, newest first: row 0 a missed door call with a red and a blue snapshot and
    // a 2-second recording, row 1 without snapshot, row 2 whose file is missing, row 3 a cut
    // JPEG, rows 4..6 green door calls.
    void PrepareRecords() {
        std::vector<chtest::Record> records;
        const auto add = [&](std::uint32_t action, std::uint32_t direction, std::uint32_t entry,
                             const std::string& name, int day, std::vector<std::string> snapshots) {
            chtest::Record r;
            r.action = action;
            r.direction = direction;
            r.entry = entry;
            r.name = name;
            r.when = When(day, 9 + static_cast<int>(records.size()), 30);
            for (std::size_t i = 0; i < snapshots.size(); ++i) {
                const std::string file =
                    "2026121" + std::to_string(records.size()) + "_" + std::to_string(i) + ".jpg";
                if (!snapshots[i].empty()) root_.write(kSnapshotDir + file, snapshots[i]);
                r.snapshot[i] = file;
            }
            r.snapshots = static_cast<std::uint32_t>(snapshots.size());
            records.push_back(r);
        };
        add(5, 0, 0, "1", 15, {red_, blue_});
        add(1, 0, 0, "2", 14, {});
        add(7, 1, 3, "12", 13, {""});
        add(3, 0, 1, "1", 12, {red_.substr(0, 400)});
        for (int i = 0; i < 3; ++i) add(2, 2, 6, "3", 11 - i, {green_});
        records[0].voice = "20261215_voice.g711";
        root_.write(kVoiceDir + records[0].voice, G711Bytes({8000, 2, 2.0, 1000.0, 0.5}));
        std::string file = chtest::Head(static_cast<std::uint16_t>(records.size()));
        for (const auto& r : records) file += chtest::Bytes(r);
        root_.write(kHistoryFile, file);
    }

    // The page through the message icon and its menu's first row (the menu's last row on
    // Vallorn, at y 358; Keltix has the voice messages below it).
    void OpenFromMessageIcon(int rowY = 388) {
        const auto under = MenuArea(Shot());
        Tap(343, 450);
        const auto menuUp = [&](const Screenshot& s) { return s.width == 800 && MenuArea(s) != under; };
        ASSERT_TRUE(menuUp(ShotWhen(menuUp))) << app_->output();
        Tap(440, rowY);
    }
    static std::vector<std::uint32_t> MenuArea(const Screenshot& shot) {
        std::vector<std::uint32_t> px;
        for (int y = 298; y < 418; ++y)
            for (int x = 313; x < 567; ++x) px.push_back(shot.at(x, y));
        return px;
    }
    // The colour at a point of the screen, once it is near `want` (each channel within 40).
    static bool Near(std::uint32_t px, std::uint32_t want) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((px >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) >
                40)
                return false;
        return true;
    }
    Screenshot ShotWithColourAt(int x, int y, std::uint32_t want) {
        const Screenshot shot =
            ShotWhen([&](const Screenshot& s) { return s.width == 800 && Near(s.at(x, y), want); });
        EXPECT_TRUE(shot.width == 800 && Near(shot.at(x, y), want))
            << std::hex << shot.at(x, y) << app_->output();
        return shot;
    }
    // The OK of the question box ("Delete the entry?" ...) and of a notice box (its only button),
    // once the box is up.
    void AnswerOk() {
        ShotWithColourAt(400, 34, kBoxBar);
        Tap(499, 232);
    }
    // The page, the detail page of its first (red) record, and that record deleted there.
    void DeleteFirstRecordOnDetailPage() {
        OpenFromMessageIcon();
        ShotWithColourAt(kThumbX, kRow0Y, kRed);
        Tap(698, 372);  // "Details…"
        ShotWithColourAt(246, 222, kRed);
        Tap(698, 297);  // "Delete Entry"
        AnswerOk();
    }
    void CloseNotice() {
        ShotWithColourAt(400, 34, kBoxBar);
        Tap(399, 232);
    }
    // A missed incoming call on that day at 10:00, with one snapshot unless it is "".
    static chtest::Record MissedCall(std::uint32_t entry, const std::string& name, int day,
                                     const std::string& snapshot) {
        chtest::Record r;
        r.action = CALLHISTORY_ACTION_MISSED;
        r.entry = entry;
        r.name = name;
        r.when = When(day, 10, 0);
        r.snapshots = snapshot.empty() ? 0 : 1;
        r.snapshot[0] = snapshot;
        return r;
    }
    std::string History() const { return root_.read(kHistoryFile); }
    std::vector<std::string> Files(const std::string& dir) const {
        std::vector<std::string> names;
        for (const auto& f : root_.list(dir)) names.push_back(f);
        return names;
    }
    static std::string Ref(const std::string& name) { return std::string(CALLHISTORY_REF_DIR) + "/" + name; }

    const std::string red_ = ColourJpeg(82, 90, 240);
    const std::string blue_ = ColourJpeg(41, 240, 110);
    const std::string green_ = ColourJpeg(145, 54, 34);
    static constexpr std::uint32_t kRed = 0xF00000, kBlue = 0x0000F0, kGreen = 0x00F000;
    static constexpr std::uint32_t kBoxBar = 0x99FF00;  // the top bar of a box at (177, 27)
    static constexpr int kThumbX = 60, kRow0Y = 114;    // the middle of row 0's thumbnail
};

class PreparedHistory : public CallHistoryPages {
protected:
    void SetUp() override {
        PrepareRecords();
        CallHistoryPages::SetUp();
    }
};

TEST_F(PreparedHistory, ListsTheRecordsWithTheirThumbnailsAndMarksThemSeen) {
    OpenFromMessageIcon();
    ShotWithColourAt(kThumbX, kRow0Y, kRed);
    ShotLike(Ref("history_list_vallorn"), Page, kPageHeight, 600);
    const std::string file = History();
    ASSERT_EQ(file.size(), kHead + 7 * kRecord);
    for (std::size_t n = 0; n < 7; ++n) EXPECT_EQ(file[kHead + n * kRecord], 1) << "record " << n << " seen";
}

TEST_F(PreparedHistory, TheDetailPageShowsTheRecordsSnapshotsAndPlaysItsRecording) {
    OpenFromMessageIcon();
    ShotWithColourAt(kThumbX, kRow0Y, kRed);
    Tap(698, 372);  // "Details…"
    ShotWithColourAt(246, 222, kRed);
    ShotLike(Ref("history_detail_vallorn"), Page, kPageHeight, 600);
    Tap(544, 372);  // tab "3": the record has two snapshots
    Tap(544, 297);  // tab "2"
    ShotWithColourAt(246, 222, kBlue);

    Tap(698, 222);  // play
    const PlayedSound played = WaitPlayedSound(root_.path("sim/speaker.wav"), [](const PlayedSound& s) {
        return s.valid && s.Seconds() > 1.5 && std::abs(s.Frequency() - 1000.0) < 50.0;
    });
    EXPECT_NEAR(played.Frequency(), 1000.0, 50.0) << app_->output();
    // The recording's end stops it: the play icon is back (the stop icon's square is light here).
    ShotWithColourAt(705, 214, 0x0B1D4E);
}

TEST_F(PreparedHistory, TheDetailPageStepsToTheLastRecordDeletesItAndHandsTheRowBack) {
    OpenFromMessageIcon();
    ShotWithColourAt(kThumbX, kRow0Y, kRed);
    Tap(698, 372);  // "Details…"
    ShotWithColourAt(246, 222, kRed);
    for (int step = 0; step < 6; ++step) Tap(766, 72);  // the spin box's next
    ShotWithColourAt(246, 222, kGreen);
    Tap(698, 297);  // "Delete Entry"
    AnswerOk();
    ASSERT_TRUE(WaitUntil([&] { return History().size() == kHead + 6 * kRecord; })) << app_->output();
    // The record before it, the sixth of six.
    ShotLike(Ref("history_detail_last_deleted"), Page, kPageHeight, 600);
    Tap(698, 372);  // "Back": the list shows the last five rows with the sixth selected
    ShotLike(Ref("history_back_from_detail"), Page, kPageHeight, 600);
}

TEST_F(PreparedHistory, DeletingTheFirstRecordOnTheDetailPageShowsTheNextAsFirst) {
    DeleteFirstRecordOnDetailPage();
    ASSERT_TRUE(WaitUntil([&] { return History().size() == kHead + 6 * kRecord; })) << app_->output();
    // The former second record, without snapshot, as "1/6".
    ShotLike(Ref("history_detail_first_deleted"), Page, kPageHeight, 600);
}

TEST_F(PreparedHistory, DeletesOneRecordWithItsFilesAndThenAll) {
    OpenFromMessageIcon();
    ShotWithColourAt(kThumbX, kRow0Y, kRed);
    Tap(698, 72);  // "Delete Entry"
    ShotLike(Ref("history_ask_delete"), Page, kPageHeight, 600);
    AnswerOk();
    ASSERT_TRUE(WaitUntil([&] { return History().size() == kHead + 6 * kRecord; })) << app_->output();
    EXPECT_EQ(History().substr(kHead + 16, 2), std::string("2\0", 2)) << "the second record is the first";
    EXPECT_EQ(Files(kSnapshotDir).size(), 4u) << "red and blue gone";
    EXPECT_TRUE(Files(kVoiceDir).empty());
    ShotWithColourAt(kThumbX, kRow0Y + 4 * 64, kGreen);  // the rows moved up

    Tap(698, 147);  // "Delete All"
    AnswerOk();
    ASSERT_TRUE(WaitUntil([&] { return History() == chtest::Head(0); })) << app_->output();
    EXPECT_TRUE(Files(kSnapshotDir).empty());
    ShotWithColourAt(kThumbX, kRow0Y, 0x1D2746);  // an empty list
    // Everything usable but the copy (no card, no snapshot).
    ShotLike(Ref("history_empty_vallorn"), Page, kPageHeight, 600);
}

TEST_F(CallHistoryPages, AMissedDoorCallIsListedWithItsSnapshotAndSeenOnceOpened) {
    const auto hidden = StatusIcon(Shot(), 313);
    Ring();
    Key(STATION_KEY_MUTE);  // the ring ends 5 s later, after three snapshots
    ASSERT_TRUE(WaitOrder(2, 1, 5s + kAnswerTimeout)) << app_->output();
    Acknowledge(2, 130, {});
    const auto iconShown = [&](const Screenshot& s) {
        return s.width == 800 && StatusIcon(s, 313) != hidden;
    };
    ASSERT_TRUE(iconShown(ShotWhen(iconShown))) << app_->output();
    ASSERT_TRUE(WaitUntil([&] { return History().size() == kHead + kRecord; })) << app_->output();
    EXPECT_EQ(History()[kHead], 0) << "unseen";

    OpenFromMessageIcon();
    ShotWithColourAt(kThumbX, kRow0Y, 0x909090);  // the door's grey picture
    ASSERT_TRUE(WaitUntil([&] { return History()[kHead] == 1; })) << "seen";
    Tap(698, 297);  // "Back"
    // The icon stays hidden now that no call waits unseen.
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(400ms);
        EXPECT_EQ(StatusIcon(Shot(), 313), hidden) << i;
    }
}

// Where the snapshots' folder cannot be made (a file stands where it belongs), each picture of a
// missed door call that could not be saved is said once on the console, and the record says it
// has none.
TEST_F(CallHistoryPages, ASnapshotThatCannotBeSavedIsSaidOnceAndTheRecordHasNoPicture) {
    std::filesystem::remove_all(root_.path(kUserDir + "photo"));
    root_.write(kUserDir + "photo", "a file where the folder belongs");
    const std::size_t before = app_->output().size();
    Ring();
    Key(STATION_KEY_MUTE);  // the ring ends 5 s later, after three snapshots
    ASSERT_TRUE(WaitOrder(2, 1, 5s + kAnswerTimeout)) << app_->output();
    Acknowledge(2, 130, {});
    ASSERT_TRUE(WaitUntil([&] { return History().size() == kHead + kRecord; })) << app_->output();
    EXPECT_EQ(History()[kHead + 45], 0) << "no snapshot";

    std::map<std::string, int> said;
    std::istringstream out(app_->output().substr(before));
    const std::string notSaved = "snapshot " + kSnapshotDir;
    for (std::string line; std::getline(out, line);)
        if (line.starts_with(notSaved) && line.find(" not saved: ") != std::string::npos)
            ++said[line.substr(0, line.find(' ', notSaved.size()))];
    EXPECT_FALSE(said.empty()) << app_->output();
    for (const auto& [snapshot, times] : said) EXPECT_EQ(times, 1) << snapshot;
}

// The prepared records and an SD card put in the slot while the page is open.
class HistoryAndCard : public PreparedHistory {
protected:
    void OpenAndInsertCard() {
        OpenFromMessageIcon();
        const auto disabled = CopyButton(ShotWithColourAt(kThumbX, kRow0Y, kRed));
        std::filesystem::create_directories(root_.path("sim/sdcard"));
        root_.write("/dev/mmcblk0", "");
        root_.write("/dev/mmcblk0p1", "");
        // The mounted card enables the copy button.
        const auto enabled = [&](const Screenshot& s) { return s.width == 800 && CopyButton(s) != disabled; };
        ASSERT_TRUE(enabled(ShotWhen(enabled))) << app_->output();
    }
    static std::vector<std::uint32_t> CopyButton(const Screenshot& shot) {
        std::vector<std::uint32_t> px;
        for (int y = 192; y < 252; ++y)
            for (int x = 603; x < 794; ++x) px.push_back(shot.at(x, y));
        return px;
    }
    std::vector<std::string> Copied() const {
        return std::filesystem::exists(root_.path("sim/sdcard/ocp")) ? Files("sim/sdcard/ocp")
                                                                     : std::vector<std::string>{};
    }
};

TEST_F(HistoryAndCard, CopiesEverySnapshotThatExistsByteForByte) {
    OpenAndInsertCard();
    Tap(698, 222);  // "Copy Snapshots to SD Card"
    ShotLike(Ref("history_copy_done"), Page, kPageHeight, 600);
    const std::vector<std::string> snapshots = Files(kSnapshotDir);
    ASSERT_EQ(snapshots.size(), 6u) << "one of the seven listed is missing";
    ASSERT_TRUE(WaitUntil([&] { return Copied().size() == snapshots.size(); })) << app_->output();
    for (const std::string& name : snapshots)
        EXPECT_EQ(root_.read("sim/sdcard/ocp/" + name), root_.read(kSnapshotDir + name)) << name;
}

// The card pulled while the outcome box shows: the box goes, the removed card is reported.
TEST_F(HistoryAndCard, PullingTheCardClosesTheCopyBox) {
    OpenAndInsertCard();
    Tap(698, 222);
    ShotLike(Ref("history_copy_done"), Page, kPageHeight, 600);
    std::filesystem::remove(root_.path("/dev/mmcblk0p1"));
    std::filesystem::remove(root_.path("/dev/mmcblk0"));
    // The card's poll finds it gone a moment later: the copy's box gives way.
    ASSERT_EQ(ShotWhen([&](const Screenshot& s) {
                  return s.width == 800 &&
                         !guitest::LooksLike(Ref("history_copy_done"), Page(s), 800, kPageHeight, 8, 600);
              }).width,
              800);
    ShotLike(Ref("history_copy_card_pulled"), Page, kPageHeight, 600);
}

TEST_F(HistoryAndCard, RefusesACardWithoutTwoMebibytesToSpare) {
    root_.write("sim/capacity", "/vfat 8388608 1572864\n");  // 1.5 MiB free
    OpenAndInsertCard();
    Tap(698, 222);
    ShotLike(Ref("history_copy_card_full"), Page, kPageHeight, 600);
    EXPECT_TRUE(Copied().empty());
}

// Keltix: a missed call from flat 12's indoor station above a missed door call.
class KeltixHistory : public CallHistoryPages {
protected:
    void SetUp() override {
        const chtest::Record flat = MissedCall(CALLHISTORY_ENTRY_INDOOR, "12", 15, "");
        const chtest::Record door = MissedCall(CALLHISTORY_ENTRY_OUTDOOR, "1", 14, "door.jpg");
        root_.write(kSnapshotDir + "door.jpg", green_);
        root_.write(kHistoryFile, chtest::Head(2) + chtest::Bytes(flat) + chtest::Bytes(door));
        StationOnBus::SetUp();
    }
    KeltixHistory() : CallHistoryPages(true) {}
};

TEST_F(KeltixHistory, PutsTheCallingFlatOnTheBlackListOnce) {
    OpenFromMessageIcon(328);
    ShotWithColourAt(kThumbX, kRow0Y + 64, kGreen);
    const Screenshot list =
        ShotLike(Ref("history_list_keltix"), Page, kPageHeight, 600);  // "Add to blacklist" for the flat
    // The flat's row is selected and has no snapshot: its default picture shows the row's colour.
    EXPECT_EQ(list.at(20, 100), list.at(300, 90));
    Tap(698, 222);
    AnswerOk();
    ShotLike(Ref("history_blacklist_added"), Page, kPageHeight, 600);
    ASSERT_TRUE(WaitUntil([&] {
        return root_.read(kUserDir + "blackwhitelist/blacklist.dat").find("12") != std::string::npos;
    }));
    CloseNotice();
    Tap(698, 222);
    AnswerOk();
    ShotLike(Ref("history_blacklist_exists"), Page, kPageHeight, 600);
}

// Flat 12 calls while the black list already holds 32 flats.
class KeltixFullBlacklist : public KeltixHistory {
protected:
    void SetUp() override {
        std::vector<BWLIST_ITEM> flats(BWLIST_MAX_ITEMS);
        for (std::size_t i = 0; i < flats.size(); ++i) {
            flats[i].iListType = TYPE_BLACKLIST;
            std::snprintf(flats[i].szRoomNo, sizeof flats[i].szRoomNo, "%zu", 100 + i);
        }
        full_ = BWListFormatFile(flats);
        root_.write(kBlackList, full_);
        KeltixHistory::SetUp();
    }
    static constexpr const char* kBlackList = "/usr/mnt/userdata/blackwhitelist/blacklist.dat";
    std::string full_;
};

TEST_F(KeltixFullBlacklist, RefusesAThirtyThirdFlat) {
    OpenFromMessageIcon(328);
    ShotWithColourAt(kThumbX, kRow0Y + 64, kGreen);
    Tap(698, 222);  // "Add to blacklist"
    AnswerOk();
    ShotLike(Ref("history_blacklist_full"), Page, kPageHeight, 600);
    EXPECT_EQ(root_.read(kBlackList), full_);
}

// A single missed door call.
class OneRecord : public CallHistoryPages {
protected:
    void SetUp() override {
        const chtest::Record door = MissedCall(CALLHISTORY_ENTRY_OUTDOOR, "1", 15, "door.jpg");
        root_.write(kSnapshotDir + "door.jpg", red_);
        root_.write(kHistoryFile, chtest::Head(1) + chtest::Bytes(door));
        StationOnBus::SetUp();
    }
};

TEST_F(OneRecord, DeletingItOnTheDetailPageClosesThePageOverAnEmptyList) {
    DeleteFirstRecordOnDetailPage();
    ASSERT_TRUE(WaitUntil([&] { return History() == chtest::Head(0); })) << app_->output();
    EXPECT_TRUE(Files(kSnapshotDir).empty());
    ShotWithColourAt(kThumbX, kRow0Y, 0x1D2746);  // the list page, empty
}

}  // namespace

// The call-history store on a device root: records, their media files, the file on the flash,
// the UI list and the status bar's missed-call count.
#include "callhistory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "callhistory_bytes.h"
#include "gui_fixture.h"
#include "osa_dir.h"
#include "record_files.h"
#include "refused_reads.h"
#include "statusbar.h"
#include "temp_root.h"

namespace {

// These are paths as the device sees them. The store is called with them unchanged, while direct
// file system checks in the tests first pass them through root_.path() to reach the same file
// under the temporary root.
const std::string kUserDir = "/usr/mnt/userdata/";
const std::string kFile = kUserDir + "call_history_list.dat";
const std::string kSnapshots = kUserDir + "photo/snapshot/";
const std::string kVoices = kUserDir + "audio/voicerecord/";

// Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole string comes back. A
// path that ends in a slash gives an empty name.
std::string BaseName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Each test starts with a running store and a real status bar window. Record indexes and, after
// MakeCallHis4Ui, list rows both count from 0 at the newest record. They agree only while the list
// holds all records and is freshly built, so a test that adds or deletes must know which of the
// two it passes.
class CallHistoryStore : public testing::Test {
protected:
    // A failed ASSERT here ends SetUp, and the test body is then skipped.
    void SetUp() override {
        // The bar is created before the store starts and closed after it has stopped, so it is
        // there for the whole time the store may report missed calls.
        bar_ = CreateSTBarWnd(HWND_DESKTOP);
        ASSERT_NE(bar_, HWND_INVALID);
        // The stop request is a global switch that outlives a test. Left at 1, it would make
        // CallHistory_DelAll return 1 while deleting no record.
        CallHistorySetDeleteAllStop(0);
        ASSERT_EQ(CallHistoryInit(), 1);
    }
    void TearDown() override {
        CallHistoryDeInit();
        guitest::Close(bar_);
    }
    // The status bar's new-message flag once it has taken the counts given to it.
    int NewMessageFlag() const {
        // Counts reach the bar through its message queue, so the flag is stale until the waiting
        // messages have been handled. Reading GetSTMessageStatus directly after a store call could
        // show the previous state.
        guitest::Drain(bar_, [](const MSG&) { return false; });
        return GetSTMessageStatus();
    }

    // Stopping and starting again drops what the store held in memory, so what is seen afterwards
    // came from the file. The ASSERT leaves only this helper on failure; the calling test carries
    // on.
    void Reload() {
        CallHistoryDeInit();
        ASSERT_EQ(CallHistoryInit(), 1);
    }
    // A snapshot the media layer wrote, attached to the newest record.
    std::string Snapshot(const std::string& name) {
        const std::string path = kSnapshots + name;
        root_.write(path, "jpeg");
        // EXPECT rather than ASSERT, because an ASSERT needs a function that returns void. The
        // file is written first, as the store is handed a finished picture and keeps its name.
        EXPECT_EQ(CallHistoryNewSnapshotEx(path.c_str()), 1);
        return path;
    }
    // A voice recording for the newest record, written as the media layer would.
    std::string Voice() {
        // The store picks the name, enters it in the newest record and returns the path; the file
        // itself is created here. The returned string is a copy, so a later call into the store
        // cannot change it.
        const char* path = CallHistoryNewVoiceRecord();
        EXPECT_NE(path, nullptr);
        if (path == nullptr) return "";
        root_.write(path, "g711");
        return path;
    }
    bool Exists(const std::string& path) const { return std::filesystem::exists(root_.path(path)); }
    std::string File() const { return root_.read(kFile); }
    // Reads by record index, not by list row, so it needs no MakeCallHis4Ui. The string is built
    // with an explicit size because the raw record contains zero bytes that would otherwise end it
    // early.
    std::string Record(int index) const {
        std::array<std::uint8_t, CALLHISTORY_ITEM_SIZE> bytes{};
        EXPECT_EQ(CallHistory_GetData(index, bytes.data()), 1) << index;
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
    // Answers from the list as it was last built, so MakeCallHis4Ui must have run. It does not
    // rebuild the list, which lets a test see how rows behave across deletes and new calls.
    std::string NameOfRow(int row) const {
        std::uint32_t entry = 0;
        std::array<char, CALLHISTORY_NAME_FIELD> name{};
        EXPECT_EQ(CallHistoryGetEntry(row, &entry, name.data()), 1) << row;
        return name.data();
    }
    // The store stamps records from the clock, so a test cannot know the time beforehand. Expected
    // records take their date from here, and the byte comparison then shows that list and record
    // agree on it.
    DATE_TIME_S DateOfRow(int row) const {
        DATE_TIME_S when{};
        int action = 0, direction = 0, read = 0;
        EXPECT_EQ(CallHistoryGetMisc(row, &when, &action, &direction, &read), 1) << row;
        return when;
    }
    // Rebuilds the full list before reading it, so any filter or row numbering a test had set up
    // is replaced. Use NameOfRow where the existing rows are the subject.
    std::vector<std::string> Names() {
        MakeCallHis4Ui(0);
        std::vector<std::string> names;
        for (int row = 0; row < CallHistoryGetTotal(); ++row) names.push_back(NameOfRow(row));
        return names;
    }

    TempRoot root_;
    HWND bar_ = HWND_INVALID;
};

TEST_F(CallHistoryStore, TheFileIsTheHeaderAndTheRecordsByteForByte) {
    ASSERT_EQ(CallHistory_AddRecord(5, 0, 1, "3"), 1);
    Snapshot("20240101120000_abc.jpg");
    const std::string voice = Voice();
    ASSERT_EQ(CallHistory_AddRecord(7, 1, 6, "12"), 1);
    // Setting a record read works on a list row, so the list has to be built first. Row 0 is the
    // record added last, "12".
    MakeCallHis4Ui(0);
    ASSERT_EQ(CallHistorySetRead(0), 1);

    // The leading 1 is the seen mark just set through row 0; the missed call below keeps 0. The
    // number after the date is the count of snapshots, followed by their names and the voice
    // file's name.
    const chtest::Record dialled{1, 7, 1, 6, "12", DateOfRow(0), 0, {}, ""};
    const chtest::Record missed{
        0, 5, 0, 1, "3", DateOfRow(1), 1, {"20240101120000_abc.jpg"}, BaseName(voice)};
    // Newest first on the flash too: the record added second directly follows the header. Media
    // files are stored by bare name, without their folder.
    EXPECT_EQ(File(), chtest::Head(2) + chtest::Bytes(dialled) + chtest::Bytes(missed));
    EXPECT_EQ(Record(1), chtest::Bytes(missed));
    EXPECT_GE(DateOfRow(0).u16Year, 2011);
    EXPECT_EQ(std::filesystem::status(root_.path(kFile)).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "who called, and when, is the household's business";
}

TEST_F(CallHistoryStore, RecordsComeBackUnchangedAfterDeInitAndInit) {
    CallHistory_AddRecord(5, 0, 0, "1");
    Snapshot("one.jpg");
    Snapshot("two.jpg");
    CallHistory_AddRecord(3, 1, 0, "2");
    Voice();
    CallHistory_AddRecord(1, 2, 4, "305");
    // Row 1 is "2", the middle of the three records. Marking just that one gives the file both
    // seen and unseen records to bring back.
    MakeCallHis4Ui(0);
    CallHistorySetRead(1);
    const std::string file = File();
    const std::vector<std::string> records = {Record(0), Record(1), Record(2)};

    Reload();
    EXPECT_EQ(File(), file);  // a sound file is loaded, not rewritten
    EXPECT_EQ((std::vector<std::string>{Record(0), Record(1), Record(2)}), records);
    // Three records have indexes 0 to 2, so 3 is the first one refused. The temporary array lives
    // until the end of the full expression, long enough for the call to use it.
    EXPECT_EQ(CallHistory_GetData(3, std::array<std::uint8_t, CALLHISTORY_ITEM_SIZE>{}.data()), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"305", "2", "1"}));
}

TEST_F(CallHistoryStore, TheHundredAndFirstRecordDropsTheOldestWithItsFiles) {
    CallHistory_AddRecord(5, 0, 0, "oldest");
    const std::string snapshot = Snapshot("oldest.jpg");
    const std::string voice = Voice();
    CallHistory_AddRecord(5, 0, 0, "second");
    const std::string kept = Snapshot("second.jpg");
    // Two records exist already, so i runs from 2 to 99 and adds 98 more. That fills the store to
    // exactly 100 without dropping one.
    for (int i = 2; i < CALLHISTORY_MAX; ++i) ASSERT_EQ(CallHistory_AddRecord(1, 0, 0, "x"), 1);
    ASSERT_EQ(CallHistoryGetNewTotal(), 100);

    // This is the 101st record. "oldest" has to go, and its snapshot and voice file with it, since
    // no record would name them any longer.
    ASSERT_EQ(CallHistory_AddRecord(7, 1, 6, "new"), 1);
    EXPECT_FALSE(Exists(snapshot));
    EXPECT_FALSE(Exists(voice));
    EXPECT_TRUE(Exists(kept));
    EXPECT_EQ(File().substr(0, 8), chtest::Head(100));
    // 8 header bytes and 100 records of 142 bytes make 14208. The sizes are written out so that a
    // change of the stored layout fails here even if the constants change with it.
    EXPECT_EQ(File().size(), 8u + 100 * 142);
    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 100u);
    EXPECT_EQ(names.front(), "new");
    EXPECT_EQ(names.back(), "second");
    // The new record must start with no media: a slot reused from the dropped record would show
    // that record's snapshot or voice name in these bytes.
    const chtest::Record newest{0, 7, 1, 6, "new", DateOfRow(0), 0, {}, ""};
    EXPECT_EQ(Record(0), chtest::Bytes(newest));
}

TEST_F(CallHistoryStore, AFourthSnapshotDropsTheFirstAndKeepsTheLastThreeInOrder) {
    CallHistory_AddRecord(5, 0, 0, "1");
    const std::string first = Snapshot("s1.jpg");
    Snapshot("s2.jpg");
    Snapshot("s3.jpg");
    // A record has room for three snapshots. The fourth pushes out s1.jpg, file included, and the
    // others move down one place.
    Snapshot("s4.jpg");
    EXPECT_FALSE(Exists(first));
    MakeCallHis4Ui(0);
    EXPECT_EQ(CallHistoryGetSnapshotNum(0), 3);
    std::array<char, CALLHISTORY_PATH_LEN> path{};
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(CallHisGetSnapshotFile(0, n, path.data()), 1);
        // With s1 gone, place n holds picture n + 2: place 0 is s2.jpg and place 2 is s4.jpg.
        EXPECT_EQ(path.data(), kSnapshots + "s" + std::to_string(n + 2) + ".jpg");
        EXPECT_TRUE(Exists(path.data()));
    }
    EXPECT_EQ(CallHistoryGetSnapshotTotal(), 3);
}

TEST_F(CallHistoryStore, EveryOperationBeforeInitFailsAndTouchesNoFile) {
    CallHistory_AddRecord(5, 0, 0, "1");
    // The record, its picture and the file are made while the store still runs. They give the
    // calls below something they could damage.
    const std::string snapshot = Snapshot("kept.jpg");
    const std::string file = File();
    CallHistoryDeInit();
    // The missed call with a snapshot has raised the bar's count. It is cleared by hand so that
    // the last check shows whether one of the refused calls raised it again.
    SetSTMessage(ST_MESSAGE_MISSED_CALLS, 0);

    std::array<char, CALLHISTORY_PATH_LEN> path{};
    char list[2][CALLHISTORY_PATH_LEN]{};
    std::array<std::uint8_t, CALLHISTORY_ITEM_SIZE> raw{};
    DATE_TIME_S when{};
    int a = 0, d = 0, r = 0;
    std::uint32_t entry = 0;
    struct Case {
        const char* what;
        std::function<int()> call;
        int want;
    };
    // A stopped store has two failure values, and callers must know which applies: the missed-call
    // and intercom totals and the snapshot count of a row give -1, the image list and the other
    // totals give 0. The calls that return a pointer give null, turned into 0 here.
    const Case cases[] = {
        {"add", [] { return CallHistory_AddRecord(5, 0, 0, "2"); }, 0},
        {"modify", [] { return CallHistory_ModifyRecord(1, ""); }, 0},
        {"snapshot", [&] { return CallHistoryNewSnapshotEx(snapshot.c_str()); }, 0},
        {"voice", [] { return CallHistoryNewVoiceRecord() != nullptr ? 1 : 0; }, 0},
        {"save", CallHistorySave2File, 0},
        {"UI list", [] { return MakeCallHis4Ui(0); }, 0},
        {"rows", CallHistoryGetTotal, 0},
        {"misc", [&] { return CallHistoryGetMisc(0, &when, &a, &d, &r); }, 0},
        {"entry", [&] { return CallHistoryGetEntry(0, &entry, path.data()); }, 0},
        {"snapshot count", [] { return CallHistoryGetSnapshotNum(0); }, -1},
        {"snapshot file", [&] { return CallHisGetSnapshotFile(0, 0, path.data()); }, 0},
        {"voice query", [] { return CallHistoryQueryVoice(0) != nullptr ? 1 : 0; }, 0},
        {"set read", [] { return CallHistorySetRead(0); }, 0},
        {"set all read", CallHistorySetAllRead, 0},
        {"unread", CallHistoryGetNewTotal, 0},
        {"missed calls", CallHistoryMissCallTotal, -1},
        {"missed intercoms", CallHistoryMissInterComTotal, -1},
        {"intercoms", CallHistoryInterComTotal, -1},
        {"snapshot total", CallHistoryGetSnapshotTotal, 0},
        {"image list", [&] { return GetImageList(list, 2); }, 0},
        {"delete", [] { return CallHistory_Del(0); }, 0},
        {"delete all", CallHistory_DelAll, 0},
        {"delete snapshot", [] { return CallHistoryDelSnapshot(0, 0); }, 0},
        {"raw record", [&] { return CallHistory_GetData(0, raw.data()); }, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.want) << c.what;
    EXPECT_EQ(File(), file);
    EXPECT_TRUE(Exists(snapshot));
    EXPECT_EQ(NewMessageFlag(), 0);
}

TEST_F(CallHistoryStore, ChangesToTheNewestRecordOfAnEmptyHistoryAreRefused) {
    // The picture exists on the disk, so the refusal below can only come from there being no
    // record to attach it to.
    root_.write(kSnapshots + "orphan.jpg", "jpeg");
    EXPECT_EQ(CallHistory_ModifyRecord(1, "7"), 0);
    EXPECT_EQ(CallHistoryNewSnapshotEx((kSnapshots + "orphan.jpg").c_str()), 0);
    EXPECT_EQ(CallHistoryNewVoiceRecord(), nullptr);
    EXPECT_EQ(CallHistoryGetSnapshotTotal(), 0);
    // The refused calls leave the file as a header with a count of 0 and nothing behind it.
    EXPECT_EQ(File(), chtest::Head(0));
    ASSERT_EQ(CallHistory_AddRecord(5, 0, 0, "1"), 1);
    MakeCallHis4Ui(0);
    EXPECT_EQ(CallHistoryGetSnapshotNum(0), 0);  // nothing was left behind for the next record
}

// A call's record is changed by its tag, however many records came after it or went before.
TEST_F(CallHistoryStore, ATaggedRecordIsChangedWhereverNewerRecordsPushedIt) {
    // A tag is drawn before the record exists and handed over when the record is added. From then
    // on it finds the record wherever it has moved to.
    const CALLHISTORY_TAG tag = CallHistoryNewTag();
    ASSERT_NE(tag, CALLHISTORY_NO_TAG);
    ASSERT_NE(CallHistoryNewTag(), tag);
    ASSERT_EQ(CallHistory_AddRecord(5, 0, 0, "1"), 1);
    ASSERT_EQ(CallHistory_AddTaggedRecord(tag, 5, 0, 0, "3"), 1);
    ASSERT_EQ(CallHistory_AddRecord(5, 0, 0, "2"), 1);
    ASSERT_EQ(CallHistory_AddRecord(3, 1, 0, "1"), 1);
    MakeCallHis4Ui(0);
    // Newest first, the records are "1", "2", the tagged "3" and the first "1". Row 3 is therefore
    // the record older than the tagged one, and "3" stays at index 2.
    ASSERT_EQ(CallHistory_Del(3), 1);  // the oldest, before the tagged one

    // The empty name leaves "3" in place, so only the action changes, from 5 to 1.
    EXPECT_EQ(CallHistory_ModifyTaggedRecord(tag, 1, ""), 1);
    const std::string shot = kSnapshots + "20240101120000_abc.jpg";
    root_.write(shot, "jpeg");
    EXPECT_EQ(CallHistoryNewTaggedSnapshot(tag, shot.c_str()), 1);
    const char* voice = CallHistoryNewTaggedVoiceRecord(tag);
    ASSERT_NE(voice, nullptr);

    chtest::Record answered{0, 1, 0, 0, "3", {}, 1, {"20240101120000_abc.jpg"}, BaseName(voice)};
    MakeCallHis4Ui(0);
    // The time is taken from the row, as it was stamped when the record was added. Row and index
    // are both 2 because the full list has just been rebuilt.
    answered.when = DateOfRow(2);
    EXPECT_EQ(Record(2), chtest::Bytes(answered));
    // The two newer records must have gained nothing: a change that went to the newest record
    // instead of the tagged one would show up here.
    EXPECT_EQ(CallHistoryGetSnapshotNum(0), 0);
    EXPECT_EQ(CallHistoryGetSnapshotNum(1), 0);
    // 8 + 3 * 142 = 434 bytes. The stored record has no field for the tag, which is why a tag
    // cannot outlive a restart of the store.
    EXPECT_EQ(File().size(), 8u + 3 * CALLHISTORY_ITEM_SIZE) << "the tag stays in memory";
}

TEST_F(CallHistoryStore, ATagWhoseRecordIsGoneChangesNothing) {
    // One tag for each way of losing a record: deleted through the list, pushed out by newer ones,
    // forgotten at a restart, and never given to a record.
    const CALLHISTORY_TAG deleted = CallHistoryNewTag(), dropped = CallHistoryNewTag(),
                          reloaded = CallHistoryNewTag(), never = CallHistoryNewTag();
    ASSERT_EQ(CallHistory_AddTaggedRecord(dropped, 5, 0, 0, "9"), 1);
    ASSERT_EQ(CallHistory_AddTaggedRecord(deleted, 5, 0, 0, "8"), 1);
    MakeCallHis4Ui(0);
    // Row 0 is the record added last, the one tagged for deletion. The record with the other tag
    // stays and is now the oldest.
    ASSERT_EQ(CallHistory_Del(0), 1);
    // One record is left, so the hundredth addition is number 101 and pushes it out.
    for (int i = 0; i < CALLHISTORY_MAX; ++i) ASSERT_EQ(CallHistory_AddRecord(5, 0, 0, "1"), 1);
    ASSERT_EQ(CallHistory_AddTaggedRecord(reloaded, 5, 0, 0, "7"), 1);
    // The record named "7" is still in the file afterwards; only the link from its tag is lost.
    Reload();
    const std::string file = File();
    const std::string shot = kSnapshots + "20240101120000_abc.jpg";
    root_.write(shot, "jpeg");
    for (const CALLHISTORY_TAG tag : {deleted, dropped, reloaded, never, CALLHISTORY_NO_TAG}) {
        EXPECT_EQ(CallHistory_ModifyTaggedRecord(tag, 3, "2"), 0) << tag;
        EXPECT_EQ(CallHistoryNewTaggedSnapshot(tag, shot.c_str()), 0) << tag;
        EXPECT_EQ(CallHistoryNewTaggedVoiceRecord(tag), nullptr) << tag;
    }
    // Compared byte for byte, so a refused tag must not have changed another record in its place,
    // such as the newest.
    EXPECT_EQ(File(), file);
    EXPECT_EQ(CallHistoryGetSnapshotTotal(), 0);
}

TEST_F(CallHistoryStore, NamesAreCutToEightCharactersAndAnEmptyNameKeepsTheOld) {
    struct Case {
        const char* added;
        const char* modified;  // nothing modified when null
        const char* want;
    };
    // Nine characters are cut to the first eight, both when adding and when changing. A null name
    // is stored as an empty one, while an empty name in a change means keep the old: "7" stays
    // "7".
    const Case cases[] = {
        {"123456789", nullptr, "12345678"}, {nullptr, nullptr, ""}, {"", nullptr, ""}, {"7", "", "7"},
        {"7", "987654321", "98765432"},     {"12345678", "9", "9"},
    };
    // The records pile up from case to case, but each case adds its own first, so the newest
    // record and row 0 belong to it.
    for (const Case& c : cases) {
        ASSERT_EQ(CallHistory_AddRecord(5, 0, 0, c.added), 1);
        if (c.modified != nullptr) {
            EXPECT_EQ(CallHistory_ModifyRecord(1, c.modified), 1);
        }
        MakeCallHis4Ui(0);
        EXPECT_EQ(NameOfRow(0), c.want)
            << (c.added ? c.added : "null") << " / " << (c.modified ? c.modified : "-");
    }
}

TEST_F(CallHistoryStore, ValuesOutOfRangeAreRefused) {
    // Each call breaks one limit by one. The largest values that other tests store are 7 for the
    // action, 2 for the direction and 6 for the kind.
    EXPECT_EQ(CallHistory_AddRecord(8, 0, 0, "1"), 0);
    EXPECT_EQ(CallHistory_AddRecord(0, 3, 0, "1"), 0);
    EXPECT_EQ(CallHistory_AddRecord(0, 0, 7, "1"), 0);
    ASSERT_EQ(CallHistory_AddRecord(5, 0, 0, "1"), 1);
    // The refusal covers the whole change: neither the action nor the valid name "2" may be taken
    // over, which the name and the action read below confirm.
    EXPECT_EQ(CallHistory_ModifyRecord(8, "2"), 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"1"});
    int a = 0, d = 0, r = 0;
    DATE_TIME_S when{};
    CallHistoryGetMisc(0, &when, &a, &d, &r);
    EXPECT_EQ(a, 5);
}

TEST_F(CallHistoryStore, OnlyUnseenMissedIncomingCallsWithASnapshotCountAsMissedCalls) {
    struct Case {
        const char* what;
        std::uint32_t action, direction;
        bool snapshot, seen;
        int counted;
    };
    // The first case meets all the conditions; each of the others breaks one of them.
    const Case cases[] = {
        {"missed with a snapshot", 5, 0, true, false, 1},
        {"missed without a snapshot", 5, 0, false, false, 0},
        {"missed outgoing", 5, 1, true, false, 0},
        {"missed and seen", 5, 0, true, true, 0},
        {"answered", 1, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        // The records of earlier cases stay in the store, so a case is judged by how much the
        // total grows. From the second case on the total is already 1.
        const int before = CallHistoryMissCallTotal();
        ASSERT_EQ(CallHistory_AddRecord(c.action, c.direction, 0, "1"), 1);
        // The index of the case makes the file name, so no two records of this test share a
        // picture.
        if (c.snapshot) Snapshot(std::to_string(&c - cases) + ".jpg");
        MakeCallHis4Ui(0);
        if (c.seen) {
            ASSERT_EQ(CallHistorySetRead(0), 1);
        }
        EXPECT_EQ(CallHistoryMissCallTotal() - before, c.counted) << c.what;
    }
    // The status bar learns the count with every change and drops it when the page has seen all.
    EXPECT_EQ(NewMessageFlag(), 1);
    // Marking all read goes by the list, so it is rebuilt to hold all the records first. The
    // unseen missed call of the first case is what kept the flag up until now.
    MakeCallHis4Ui(0);
    ASSERT_EQ(CallHistorySetAllRead(), 1);
    EXPECT_EQ(CallHistoryMissCallTotal(), 0);
    EXPECT_EQ(NewMessageFlag(), 0);
}

// Clear all data erases the flash with the file, the pictures and the folders: the store forgets
// every record (the status bar's missed calls with them) and stays in use, and its next record
// is the only one of a new file, whose pictures' folder is made again.
TEST_F(CallHistoryStore, AfterTheFlashIsErasedTheNextRecordIsTheFilesOnlyOne) {
    ASSERT_EQ(CallHistory_AddRecord(5, 0, 0, "1"), 1);
    Snapshot("old.jpg");
    ASSERT_EQ(CallHistory_AddRecord(5, 0, 0, "2"), 1);
    Snapshot("older.jpg");
    EXPECT_EQ(NewMessageFlag(), 1);
    std::filesystem::remove_all(root_.path(kUserDir));  // the erase
    // The store is told to forget because its memory would otherwise still hold the two erased
    // records, and the next save would write them back.
    RecordStoresForget();
    EXPECT_EQ(Names(), std::vector<std::string>{});
    EXPECT_EQ(CallHistoryMissCallTotal(), 0);
    EXPECT_EQ(NewMessageFlag(), 0);
    EXPECT_FALSE(Exists(kFile)) << "nothing is written before the next record";

    ASSERT_EQ(CallHistory_AddRecord(5, 0, 0, "3"), 1);
    EXPECT_EQ(File().substr(0, 8), chtest::Head(1));
    EXPECT_EQ(Names(), std::vector<std::string>{"3"});
    char path[256] = {};
    // MakeFilePath only supplies a name in the snapshot folder. The folder itself went with the
    // erase and is made by OSA_MakeFolderOf from that path.
    ASSERT_EQ(MakeFilePath(path), 1);
    EXPECT_EQ(OSA_MakeFolderOf(path), 1);
    EXPECT_TRUE(std::filesystem::is_directory(root_.path(kSnapshots)));
}

// A history the kernel would not let the store read for now (out of file handles) is most likely
// intact: the store does not start empty over it, and no later call writes over it.
TEST_F(CallHistoryStore, AHistoryThatCannotBeReadForNowIsNeverWrittenOver) {
    ASSERT_EQ(CallHistory_AddRecord(5, 0, 0, "1"), 1);
    const std::string intact = File();
    CallHistoryDeInit();
    {
        // The refusal lasts as long as this object, so the braces matter: the checks after them
        // need to read the file again.
        const RefusedReads refused(RefusedReads::At::Open, EMFILE);
        testing::internal::CaptureStdout();
        EXPECT_EQ(CallHistoryInit(), 0);
        testing::internal::GetCapturedStdout();
    }
    // The failed start leaves the store stopped, so adding and saving are refused. Had it started
    // empty, the first of these calls would have replaced the old record.
    EXPECT_EQ(CallHistory_AddRecord(5, 0, 0, "2"), 0);
    EXPECT_EQ(CallHistorySave2File(), 0);
    EXPECT_EQ(File(), intact);
    // Setting the file aside as .bad is for damaged content; a refused read says nothing about the
    // content.
    EXPECT_FALSE(Exists(kFile + ".bad"));
    Reload();
    EXPECT_EQ(Names(), std::vector<std::string>{"1"});
}

// The page marks its records seen each time it opens: only news is written, so that opening it
// again waits for no disk.
TEST_F(CallHistoryStore, MarkingAllSeenWritesTheFileOnlyWhenARecordWasNew) {
    // A save puts a new file in place of the old one, so a changed inode number shows that the
    // file was written. Comparing the content would miss a save that wrote the same bytes again.
    const auto inode = [&] {
        struct stat st {};
        return stat(root_.path(kFile).c_str(), &st) == 0 ? st.st_ino : 0;
    };
    CallHistory_AddRecord(5, 0, 0, "1");
    ASSERT_EQ(MakeCallHis4Ui(0), 1);
    const auto before = inode();
    ASSERT_EQ(CallHistorySetAllRead(), 1);
    const auto marked = inode();
    EXPECT_NE(marked, before) << "the new record is marked seen in the file";
    EXPECT_EQ(CallHistoryGetNewTotal(), 0);
    ASSERT_EQ(CallHistorySetAllRead(), 1);
    EXPECT_EQ(inode(), marked) << "nothing new: the file stays";
    // A new unseen record makes the next marking write again. The inode is taken after the
    // addition, since adding saves the file too.
    CallHistory_AddRecord(5, 0, 0, "2");
    ASSERT_EQ(MakeCallHis4Ui(0), 1);
    const auto added = inode();
    ASSERT_EQ(CallHistorySetAllRead(), 1);
    EXPECT_NE(inode(), added);
}

TEST_F(CallHistoryStore, TheIntercomListHoldsOnlyIntercomRecordsAndMarksOnlyThemSeen) {
    // Kinds 3 and 4 count as intercom, while 0, 1 and 6 do not, which gives three records of each
    // sort. The kind also serves as the name, so the rows show which records were chosen.
    const std::uint32_t kinds[] = {0, 3, 1, 4, 6, 3};  // oldest first
    for (const std::uint32_t kind : kinds) CallHistory_AddRecord(5, 0, kind, std::to_string(kind).c_str());
    EXPECT_EQ(CallHistoryInterComTotal(), 3);
    EXPECT_EQ(CallHistoryMissInterComTotal(), 3);
    ASSERT_EQ(MakeCallHis4Ui(1), 1);
    ASSERT_EQ(CallHistoryGetTotal(), 3);
    EXPECT_EQ(NameOfRow(0), "3");
    EXPECT_EQ(NameOfRow(1), "4");
    EXPECT_EQ(NameOfRow(2), "3");
    // Only the rows of the current list are marked. Run on the intercom list, it leaves kinds 0, 1
    // and 6 unread, which makes the 3 expected below.
    ASSERT_EQ(CallHistorySetAllRead(), 1);
    EXPECT_EQ(CallHistoryMissInterComTotal(), 0);
    EXPECT_EQ(CallHistoryGetNewTotal(), 3);  // the other three are still unread
}

TEST_F(CallHistoryStore, ADamagedHeaderGivesAnEmptyHistoryAFreshHeaderAndKeepsTheOldFile) {
    const std::string record = chtest::Bytes({0, 5, 0, 0, "1", {2020, 1, 2, 3, 4, 5, DAY_MONDAY}, 0, {}, ""});
    // Two kinds of damage: a complete header with the wrong leading letters and a sound record
    // behind it, and a header cut to 5 of its 8 bytes. The record in the first is not rescued,
    // because without a valid header nothing behind it is believed.
    const std::string cases[] = {chtest::Head(1, "HD") + record, chtest::Head(1).substr(0, 5)};
    for (const std::string& damaged : cases) {
        CallHistoryDeInit();
        root_.write(kFile, damaged);
        ASSERT_EQ(CallHistoryInit(), 1);
        EXPECT_EQ(CallHistoryGetNewTotal(), 0);
        EXPECT_EQ(Names(), std::vector<std::string>{});
        EXPECT_EQ(File(), chtest::Head(0));
        // The second case finds the .bad file of the first still there and must replace it, so
        // only the latest damaged file is kept.
        EXPECT_EQ(root_.read(kFile + ".bad"), damaged);
    }
}

TEST_F(CallHistoryStore, ADamagedRecordAreaKeepsEveryIntactRecordAndTheOldFile) {
    chtest::Record good{0, 5, 0, 0, "1", {2020, 1, 2, 3, 4, 5, DAY_MONDAY}, 0, {}, ""};
    chtest::Record bad = good;
    // Actions end at 7, so 9 makes this record invalid although its size and place are right.
    bad.action = 9;
    chtest::Record older = good;
    older.name = "3";
    // The count says four, but the file holds two sound records, a bad one between them and 70
    // bytes of a fourth, about half of the 142 it needs. Loading must step over the bad record and
    // stop at the short one.
    const std::string damaged = chtest::Head(4) + chtest::Bytes(good) + chtest::Bytes(bad) +
                                chtest::Bytes(older) + std::string(70, 'x');
    CallHistoryDeInit();
    root_.write(kFile, damaged);
    ASSERT_EQ(CallHistoryInit(), 1);

    EXPECT_EQ(Names(), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(root_.read(kFile + ".bad"), damaged);
    // The file is rewritten at once with a count of 2 and the sound records in their old order, so
    // the next start finds nothing to repair.
    EXPECT_EQ(File(), chtest::Head(2) + chtest::Bytes(good) + chtest::Bytes(older));
    ASSERT_EQ(CallHistory_AddRecord(1, 0, 0, "4"), 1);
    // Skipping the header and the newly added record must lead straight to the two rescued ones.
    EXPECT_EQ(File().substr(8 + 142), chtest::Bytes(good) + chtest::Bytes(older));
}

// The file is its header and the records its count names. A count above what the file holds
// (a flipped high byte) costs no record there; what follows the counted records was left by a
// longer history and is never a record.
TEST_F(CallHistoryStore, TheCountNamesTheRecordsAndWhatFollowsThemIsNeverARecord) {
    chtest::Record one{0, 5, 0, 0, "1", {2020, 1, 2, 3, 4, 5, DAY_MONDAY}, 0, {}, ""};
    chtest::Record two = one;
    two.name = "2";
    const std::string records = chtest::Bytes(one) + chtest::Bytes(two);
    struct Case {
        std::uint16_t count;
        std::vector<std::string> names;
        bool keptAside;  // and rewritten with the names
    };
    // 0x0102 is 258 and 0x4002 is 16386. Both exceed the two records present, as 3 does, so both
    // records are kept and the file is repaired. Counts of 2, 1 and 0 are met by the file and
    // taken at their word: with 1 the second record is ignored, yet its bytes stay.
    const Case cases[] = {
        {0x0102, {"1", "2"}, true}, {0x4002, {"1", "2"}, true}, {3, {"1", "2"}, true},
        {2, {"1", "2"}, false},     {1, {"1"}, false},          {0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CallHistoryDeInit();
        // A .bad file from the previous case would make the check for one pass without the store
        // having made it.
        std::filesystem::remove(root_.path(kFile + ".bad"));
        const std::string file = chtest::Head(c.count) + records;
        root_.write(kFile, file);
        // The second start reads what the first one left, so a repair has to give the same names
        // again and must not be needed twice.
        for (int start = 0; start < 2; ++start) {
            Reload();
            EXPECT_EQ(Names(), c.names);
        }
        EXPECT_EQ(Exists(kFile + ".bad"), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(root_.read(kFile + ".bad"), file);
            // The repaired header carries 2, the number of records found, whatever the damaged
            // count was.
            EXPECT_EQ(File(), chtest::Head(2) + records);
        } else {
            EXPECT_EQ(File(), file);
        }
    }
}

TEST_F(CallHistoryStore, StoredNamesThatWouldLeaveTheirFolderAreNeverFollowed) {
    root_.write("/usr/app/system.cfg", "settings");
    chtest::Record hostile{0, 5, 0, 0, "1", {}, 1, {"../../../app/system.cfg"}, "../../../app/system.cfg"};
    chtest::Record good{0, 5, 0, 0, "2", {}, 1, {"good.jpg"}, ""};
    root_.write(kSnapshots + "good.jpg", "jpeg");
    CallHistoryDeInit();
    root_.write(kFile, chtest::Head(2) + chtest::Bytes(hostile) + chtest::Bytes(good));
    ASSERT_EQ(CallHistoryInit(), 1);
    // A record whose stored file names are not plain names is dropped as a whole when the file is
    // loaded; the record behind it is kept.
    EXPECT_EQ(Names(), std::vector<std::string>{"2"});
    ASSERT_EQ(CallHistory_DelAll(), 1);
    EXPECT_FALSE(Exists(kSnapshots + "good.jpg"));
    EXPECT_EQ(root_.read("/usr/app/system.cfg"), "settings");

    // A snapshot is attached by the name of its file alone, and only one that fits the record.
    CallHistory_AddRecord(5, 0, 0, "3");
    // 22 characters is the longest snapshot name a record can hold, the same length as the names
    // MakeFilePath draws.
    const std::string longest(22, 'n');
    // In order: a path without a folder, one with no name after the last slash, one whose name is
    // "..", and a name of 23 characters, one too many.
    for (const std::string& path :
         {std::string("no-folder.jpg"), kSnapshots, kUserDir + "..", kSnapshots + longest + "n"})
        EXPECT_EQ(CallHistoryNewSnapshotEx(path.c_str()), 0) << path;
    EXPECT_EQ(CallHistoryGetSnapshotTotal(), 0);
    // The folder of the given path is not kept. The record stores the 22 characters alone, and the
    // path read back is built with the snapshot folder. No file was written here, so attaching
    // does not depend on one being there.
    EXPECT_EQ(CallHistoryNewSnapshotEx(("/elsewhere/" + longest).c_str()), 1);
    std::array<char, CALLHISTORY_PATH_LEN> path{};
    MakeCallHis4Ui(0);
    ASSERT_EQ(CallHisGetSnapshotFile(0, 0, path.data()), 1);
    EXPECT_EQ(path.data(), kSnapshots + longest);
}

TEST_F(CallHistoryStore, DeletingThreeOfTenLeavesSevenInTheFileWithoutTheirFiles) {
    std::vector<std::string> snapshots;
    for (int i = 0; i < 10; ++i) {
        CallHistory_AddRecord(5, 0, 0, std::to_string(i).c_str());
        snapshots.push_back(Snapshot(std::to_string(i) + ".jpg"));
    }
    MakeCallHis4Ui(0);  // rows name "9" .. "0"
    // Rows close up after a delete, so going from the highest row down keeps the lower numbers
    // valid. Row r shows the name 9 - r, so these are "1", "5" and "9".
    for (const int row : {8, 4, 0}) ASSERT_EQ(CallHistory_Del(row), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"8", "7", "6", "4", "3", "2", "0"}));
    EXPECT_EQ(File().size(), 8u + 7 * 142);
    EXPECT_EQ(File().substr(0, 8), chtest::Head(7));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Exists(snapshots[i]), i != 9 && i != 5 && i != 1) << i;

    Reload();
    EXPECT_EQ(Names(), (std::vector<std::string>{"8", "7", "6", "4", "3", "2", "0"}));
    // Names has rebuilt the list with seven rows, 0 to 6, so 7 is the first row out of range.
    EXPECT_EQ(CallHistory_Del(7), 0);
    EXPECT_EQ(CallHistory_Del(-1), 0);
}

// Rows used to keep the record indexes they had: after a delete or a new call the page's next
// delete hit the record beside the one it showed.
TEST_F(CallHistoryStore, RowsKeepNamingTheirRecordsAcrossDeletesAndNewCalls) {
    for (const char* name : {"1", "2", "3", "4", "5"}) CallHistory_AddRecord(5, 0, 0, name);
    MakeCallHis4Ui(0);  // 5 4 3 2 1
    // Row 1 is "4". The rows below move up, and row 1 now shows "3".
    ASSERT_EQ(CallHistory_Del(1), 1);
    EXPECT_EQ(NameOfRow(1), "3");
    ASSERT_EQ(CallHistory_AddRecord(5, 0, 0, "6"), 1);  // a call comes in while the page is open
    // The new call is in the store but not in the list until the list is built again. The four
    // rows stay 5 3 2 1, while each of their records has moved one index further down.
    EXPECT_EQ(CallHistoryGetTotal(), 4);
    EXPECT_EQ(NameOfRow(0), "5");
    EXPECT_EQ(NameOfRow(1), "3");
    ASSERT_EQ(CallHistory_Del(0), 1);
    // After row 0 went, the rows are 3 2 1, so row 2 is "1". Had the rows kept their old indexes,
    // another record would have been deleted.
    ASSERT_EQ(CallHistory_Del(2), 1);  // "1"
    std::vector<std::string> left;
    // The name starts at byte 16 of the raw record. Reading by index bypasses the list and shows
    // what the store itself holds, including the "6" the list does not have.
    for (int index = 0; index < 3; ++index) left.push_back(Record(index).substr(16, 1));
    EXPECT_EQ(left, (std::vector<std::string>{"6", "3", "2"}));
}

TEST_F(CallHistoryStore, DeleteAllStopsWhenAskedAndAFreshRunDeletesEverything) {
    std::vector<std::string> files;
    for (int i = 0; i < 25; ++i) {
        CallHistory_AddRecord(5, 0, 0, std::to_string(i).c_str());
        files.push_back(Snapshot(std::to_string(i) + ".jpg"));
    }
    files.push_back(Voice());
    MakeCallHis4Ui(0);
    // The request is already set when the run starts, so it ends before the first record and all
    // 25 remain. The return value is 1 all the same, so it does not tell a caller that the records
    // are gone.
    CallHistorySetDeleteAllStop(1);
    ASSERT_EQ(CallHistory_DelAll(), 1);
    EXPECT_EQ(CallHistoryGetNewTotal(), 25);
    EXPECT_EQ(CallHistoryGetTotal(), 0);  // the UI list is emptied all the same

    CallHistorySetDeleteAllStop(0);  // as the factory reset starts its run
    MakeCallHis4Ui(0);
    ASSERT_EQ(CallHistory_DelAll(), 1);
    EXPECT_EQ(CallHistoryGetNewTotal(), 0);
    EXPECT_EQ(File(), chtest::Head(0));
    for (const std::string& file : files) EXPECT_FALSE(Exists(file)) << file;
}

TEST_F(CallHistoryStore, SnapshotAndVoiceQueriesAnswerOnlyForWhatTheRecordHolds) {
    CallHistory_AddRecord(5, 0, 0, "1");
    const std::string only = Snapshot("only.jpg");
    CallHistory_AddRecord(5, 0, 0, "2");
    const std::string voice = Voice();
    MakeCallHis4Ui(0);  // row 0: voice, no snapshot; row 1: one snapshot
    std::array<char, CALLHISTORY_PATH_LEN> path{};
    // The filler tells two kinds of refusal apart: a buffer that was emptied and one that was not
    // touched.
    path.fill('x');
    // The row exists and place 1 is one a record can have, but this record holds a single picture.
    // In that case the buffer is emptied.
    EXPECT_EQ(CallHisGetSnapshotFile(1, 1, path.data()), 0);  // n equal to the count
    EXPECT_STREQ(path.data(), "");
    ASSERT_EQ(CallHisGetSnapshotFile(1, 0, path.data()), 1);
    EXPECT_EQ(path.data(), only);
    path.fill('x');
    // Row 100 and place 3 lie outside what the store can hold at all, and such calls return before
    // they write to the buffer.
    EXPECT_EQ(CallHisGetSnapshotFile(100, 0, path.data()), 0);
    EXPECT_EQ(CallHisGetSnapshotFile(0, 3, path.data()), 0);
    EXPECT_EQ(path[0], 'x');  // left alone

    ASSERT_NE(CallHistoryQueryVoice(0), nullptr);
    EXPECT_EQ(std::string(CallHistoryQueryVoice(0)), voice);
    // An empty string means that the record has no recording, while null below means that there is
    // no such row. Callers have to test for both.
    EXPECT_STREQ(CallHistoryQueryVoice(1), "");
    EXPECT_EQ(CallHistoryQueryVoice(2), nullptr);
}

TEST_F(CallHistoryStore, DeletingOneSnapshotMovesTheLaterOnesDownInMemoryOnly) {
    struct Case {
        int snapshots, n, result;
        std::vector<std::string> left;
    };
    // With three pictures, deleting place 1 moves s2.jpg from place 2 to place 1. Place 0 of a
    // record without pictures counts as success with nothing to do, whereas a place equal to a
    // nonzero count or a negative one is refused.
    const Case cases[] = {
        {0, 0, 1, {}},
        {3, 1, 1, {"s0.jpg", "s2.jpg"}},
        {3, 0, 1, {"s1.jpg", "s2.jpg"}},
        {2, 2, 0, {"s0.jpg", "s1.jpg"}},
        {1, -1, 0, {"s0.jpg"}},
    };
    for (const Case& c : cases) {
        CallHistory_AddRecord(5, 0, 0, "1");
        for (int i = 0; i < c.snapshots; ++i) Snapshot("s" + std::to_string(i) + ".jpg");
        const std::string file = File();
        // The first argument is a record index, not a list row; the list is built only afterwards.
        EXPECT_EQ(CallHistoryDelSnapshot(0, c.n), c.result) << c.snapshots << " " << c.n;
        // The picture is deleted from the disk, but the history file still names it until a later
        // save.
        EXPECT_EQ(File(), file);
        MakeCallHis4Ui(0);
        std::vector<std::string> left;
        std::array<char, CALLHISTORY_PATH_LEN> path{};
        // The loop ends at the first place that is refused, so it collects the pictures in order
        // and relies on the places having no gaps.
        for (int n = 0; CallHisGetSnapshotFile(0, n, path.data()) == 1; ++n)
            left.push_back(BaseName(path.data()));
        EXPECT_EQ(left, c.left) << c.snapshots << " " << c.n;
        for (int i = 0; i < c.snapshots; ++i) {
            const std::string name = "s" + std::to_string(i) + ".jpg";
            EXPECT_EQ(Exists(kSnapshots + name), std::count(left.begin(), left.end(), name) == 1) << name;
        }
    }
    // Valid indexes end at 99, so CALLHISTORY_MAX is the first one past the end.
    EXPECT_EQ(CallHistoryDelSnapshot(CALLHISTORY_MAX, 0), 0);
}

TEST_F(CallHistoryStore, NewFileNamesAreTheDateTimeThreeLettersAndTheKind) {
    std::array<char, 256> path{};
    ASSERT_EQ(MakeFilePath(path.data()), 1);
    EXPECT_TRUE(std::regex_match(path.data(),
                                 std::regex("/usr/mnt/userdata/photo/snapshot/[0-9]{14}_[a-z]{3}\\.jpg")))
        << path.data();
    // 14 digits, the underscore, 3 letters and ".jpg" make 22, exactly what a record can hold for
    // a snapshot.
    EXPECT_EQ(BaseName(path.data()).size(), 22u);
    EXPECT_EQ(MakeFilePath(nullptr), 0);

    std::array<char, 24> name{};
    // ".g711" is one character longer than ".jpg", so the name has 23 characters and needs all 24
    // bytes with its closing NUL. One byte less is refused, and the buffer is left as an empty
    // string, not a cut name.
    EXPECT_EQ(__AutoMakeFileName(name.data(), name.size(), ".g711"), 23);
    EXPECT_EQ(__AutoMakeFileName(name.data(), 23, ".g711"), 0);  // no room for the NUL
    EXPECT_STREQ(name.data(), "");
}

TEST_F(CallHistoryStore, ANewVoiceRecordingReplacesThePreviousOne) {
    CallHistory_AddRecord(5, 0, 0, "1");
    const std::string first = Voice();
    EXPECT_TRUE(
        std::regex_match(first, std::regex("/usr/mnt/userdata/audio/voicerecord/[0-9]{14}_[a-z]{3}\\.g711")))
        << first;
    // A record holds a single recording, so asking for another one deletes the file of the first
    // and puts the new name in its place.
    const std::string second = Voice();
    EXPECT_EQ(Exists(first), first == second);  // names drawn in the same millisecond are the same
    EXPECT_TRUE(Exists(second));
    MakeCallHis4Ui(0);
    EXPECT_EQ(std::string(CallHistoryQueryVoice(0)), second);
}

TEST_F(CallHistoryStore, TheImageListHoldsTheSnapshotFilesThatExistNewestRecordFirst) {
    CallHistory_AddRecord(5, 0, 0, "1");
    Snapshot("a.jpg");
    const std::string gone = Snapshot("b.jpg");
    CallHistory_AddRecord(5, 0, 0, "2");
    Snapshot("c.jpg");
    Snapshot("d.jpg");
    // The file goes behind the store's back, so the record still names b.jpg. The total of 4
    // counts the names in the records, while the image list checks the disk and finds 3.
    std::filesystem::remove(root_.path(gone));
    ASSERT_EQ(CallHistoryGetSnapshotTotal(), 4);

    char list[4][CALLHISTORY_PATH_LEN]{};
    ASSERT_EQ(GetImageList(list, 4), 3);
    // Records run from newest to oldest, but the pictures within one record keep the order in
    // which they were attached: c and d of "2", then a of "1".
    EXPECT_EQ(list[0], kSnapshots + "c.jpg");
    EXPECT_EQ(list[1], kSnapshots + "d.jpg");
    EXPECT_EQ(list[2], kSnapshots + "a.jpg");
    EXPECT_EQ(GetImageList(list, 1), 1);  // never past the room it was given
    EXPECT_EQ(GetImageList(nullptr, 4), -1);
}

}  // namespace

// The black and white list store on a device root: the call-in rule, changes and their files,
// persistence, and damaged or unusable files.
#include "blackwhitelist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bwlist_bytes.h"
#include "record_files.h"
#include "refused_reads.h"
#include "temp_root.h"

namespace {

using bwtest::Entry;
using bwtest::Head;

constexpr const char* kFolder = "/usr/mnt/userdata/blackwhitelist";
// What a list without entries leaves on disk, which differs from having no file at all.
const std::string kEmptyFile = Head(0);

// Every kind but TYPE_BLACKLIST maps to the white list's file, so pass only the two real kinds.
std::string FileOf(int kind) {
    return std::string(kFolder) + (kind == TYPE_BLACKLIST ? "/blacklist.dat" : "/whitelist.dat");
}

// Reads the list through the store's own calls, newest room first, so it shows what is in memory
// and not what is on disk.
std::vector<std::string> Rooms(int kind) {
    std::vector<std::string> rooms;
    char buffer[10];
    for (int i = 0; i < BWListGetTotal(kind); ++i) {
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(GetBWDepartmentNO(kind, static_cast<std::uint16_t>(i), buffer), 1);
        rooms.emplace_back(buffer);
    }
    return rooms;
}

// The store's state outlives a test object, so each test calls BWListInit itself, after placing
// the files that start should find. A change shows in two places: Rooms and BWListGetTotal tell
// what memory holds, File what was written.
class BWStore : public testing::Test {
protected:
    // Without this the next test's BWListInit would return 0, as the store would still be
    // initialised. It runs before root_ is destroyed, so the store lets go of its lists while
    // their folder still exists.
    void TearDown() override { BWListDeInit(); }

    std::string File(int kind) const { return root_.read(FileOf(kind)); }
    // The store notices a placed file only at the next BWListInit. Placed later, it changes the
    // disk and leaves memory as it was.
    void Place(int kind, const std::string& bytes) const { root_.write(FileOf(kind), bytes); }
    // Adds the rooms in order, so the last one is the newest.
    static void Add(int kind, const std::vector<std::string>& rooms) {
        // A failed ASSERT leaves only this helper, and the calling test goes on with its next
        // line.
        for (const auto& room : rooms) ASSERT_EQ(BWList_AddOne(kind, room.c_str()), 1) << room;
    }

    TempRoot root_;
};

TEST_F(BWStore, InitMakesTheFolderAndEmptyFilesOnce) {
    ASSERT_EQ(BWListInit(), 1);
    EXPECT_EQ(File(TYPE_BLACKLIST), kEmptyFile);
    EXPECT_EQ(File(TYPE_WHITELIST), kEmptyFile);
    EXPECT_EQ(BWListInit(), 0);  // already initialised
    EXPECT_EQ(BWListGetTotal(TYPE_BLACKLIST), 0);
}

// The order of the rule: a null or empty room may call whatever the lists hold. Otherwise, if the
// white list has entries, it alone decides, and the black list counts only while the white list is
// empty.
TEST_F(BWStore, CallInRule) {
    struct Case {
        const char* what;
        std::vector<std::string> white, black;
        const char* room;
        int allowed;
    };
    // Rooms compare as numbers: "0101" and "101" are both 101, and "abc" has no digits, so it
    // reads as 0 and matches a listed "0".
    const Case cases[] = {
        {"both lists empty", {}, {}, "7", 1},
        {"black-listed", {}, {"3", "7"}, "7", 0},
        {"not black-listed", {}, {"7"}, "8", 1},
        {"white-listed", {"7"}, {}, "7", 1},
        {"not white-listed", {"7"}, {}, "8", 0},
        {"white list wins over black list", {"7"}, {"7"}, "7", 1},
        {"black list unused while white has entries", {"5"}, {"9"}, "8", 0},
        {"same number, leading zeros", {}, {"101"}, "0101", 0},
        {"non-numeric room equals 0", {}, {"0"}, "abc", 0},
        {"nine characters are looked up", {}, {"7"}, "000000007", 0},
        {"null room", {"5"}, {}, nullptr, 1},
        {"empty room", {"5"}, {}, "", 1},
        {"ten characters", {"5"}, {}, "0000000005", 1},
    };
    ASSERT_EQ(BWListInit(), 1);
    for (const auto& c : cases) {
        // A white list left from the row before would decide this row too, so both lists start
        // empty each time.
        ASSERT_EQ(BWList_ClearBoth(), 1);
        Add(TYPE_WHITELIST, c.white);
        Add(TYPE_BLACKLIST, c.black);
        EXPECT_EQ(BWListAllowCallIn(c.room), c.allowed) << c.what;
    }
}

// A lookup takes at most nine characters: "00101" finds 101, while the ten characters of
// "0000000101" are not found although their number is the same. Kinds other than the two lists
// contain nothing.
TEST_F(BWStore, MembershipByNumericValue) {
    struct Case {
        int kind;
        const char* room;
        int listed;
    };
    const Case cases[] = {
        {TYPE_BLACKLIST, "101", 1},
        {TYPE_BLACKLIST, "00101", 1},
        {TYPE_BLACKLIST, "7", 0},
        {TYPE_BLACKLIST, "x", 1},
        {TYPE_BLACKLIST, nullptr, 0},
        {TYPE_BLACKLIST, "", 0},
        {TYPE_BLACKLIST, "0000000101", 0},
        {TYPE_WHITELIST, "101", 0},
        {2, "101", 0},
        {-1, "101", 0},
    };
    ASSERT_EQ(BWListInit(), 1);
    // "abc" is stored as text but compares as 0, which is why looking up "x", also 0, finds it.
    Add(TYPE_BLACKLIST, {"101", "abc"});
    for (const auto& c : cases)
        EXPECT_EQ(BWListIsExist(c.kind, c.room), c.listed) << c.kind << " " << (c.room ? c.room : "null");
}

TEST_F(BWStore, AddPutsTheNewestFirstAndWritesIt) {
    ASSERT_EQ(BWListInit(), 1);
    Add(TYPE_BLACKLIST, {"101", "7", "1234567890"});
    Add(TYPE_WHITELIST, {"5"});
    // Each add goes to the front, so the file holds the rooms in reverse order of adding. All ten
    // characters of "1234567890" reach the file, though reading back gives fewer.
    EXPECT_EQ(File(TYPE_BLACKLIST), Head(3) + Entry(0, "1234567890") + Entry(0, "7") + Entry(0, "101"));
    EXPECT_EQ(File(TYPE_WHITELIST), Head(1) + Entry(1, "5"));
    // The read-back buffer holds 9 characters and the NUL.
    EXPECT_EQ(Rooms(TYPE_BLACKLIST), (std::vector<std::string>{"123456789", "7", "101"}));
}

TEST_F(BWStore, RefusedAddsChangeNothing) {
    ASSERT_EQ(BWListInit(), 1);
    Add(TYPE_BLACKLIST, {"7"});
    const std::string before = File(TYPE_BLACKLIST);
    struct Case {
        int kind;
        const char* room;
    };
    // Eleven characters are one more than a room may have; ten are accepted, as the test above
    // shows.
    const Case cases[] = {{TYPE_BLACKLIST, nullptr},
                          {TYPE_BLACKLIST, ""},
                          {TYPE_BLACKLIST, "12345678901"},
                          {2, "8"},
                          {-1, "8"}};
    for (const auto& c : cases) EXPECT_EQ(BWList_AddOne(c.kind, c.room), 0) << c.kind;
    // Comparing the whole file with its earlier bytes proves that a refused add does not touch it,
    // not merely that the count stayed the same.
    EXPECT_EQ(File(TYPE_BLACKLIST), before);
    EXPECT_EQ(File(TYPE_WHITELIST), kEmptyFile);
    EXPECT_EQ(BWListGetTotal(TYPE_BLACKLIST), 1);
    EXPECT_EQ(BWListGetTotal(2), 0);
}

TEST_F(BWStore, The33rdAddIsRefused) {
    ASSERT_EQ(BWListInit(), 1);
    for (int i = 1; i <= BWLIST_MAX_ITEMS; ++i) Add(TYPE_BLACKLIST, {std::to_string(i)});
    const std::string full = File(TYPE_BLACKLIST);
    // The header and 32 entries of 16 bytes, 516 in all.
    EXPECT_EQ(full.size(), 4u + 32 * 16);
    EXPECT_EQ(BWList_AddOne(TYPE_BLACKLIST, "33"), 0);
    EXPECT_EQ(BWListGetTotal(TYPE_BLACKLIST), BWLIST_MAX_ITEMS);
    EXPECT_EQ(File(TYPE_BLACKLIST), full);
    EXPECT_EQ(BWList_AddOne(TYPE_WHITELIST, "33"), 1);  // the other list has its own room
}

TEST_F(BWStore, DeleteKeepsTheOrderAndRefusesMissingEntries) {
    ASSERT_EQ(BWListInit(), 1);
    Add(TYPE_BLACKLIST, {"1", "2", "3"});
    // Three entries have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(BWList_DelOne(TYPE_BLACKLIST, 3), 0);
    EXPECT_EQ(BWList_DelOne(TYPE_BLACKLIST, 0xFFFF), 0);
    EXPECT_EQ(BWList_DelOne(TYPE_WHITELIST, 0), 0);
    EXPECT_EQ(BWList_DelOne(2, 0), 0);
    // The list reads 3, 2, 1, newest first, so index 1 is room "2", and "3" and "1" close up
    // around it.
    EXPECT_EQ(BWList_DelOne(TYPE_BLACKLIST, 1), 1);
    EXPECT_EQ(Rooms(TYPE_BLACKLIST), (std::vector<std::string>{"3", "1"}));
    EXPECT_EQ(File(TYPE_BLACKLIST), Head(2) + Entry(0, "3") + Entry(0, "1"));
    // Indexes shift after a deletion: 1 now means room "1", and 0 is then the last one left, "3".
    ASSERT_EQ(BWList_DelOne(TYPE_BLACKLIST, 1), 1);
    ASSERT_EQ(BWList_DelOne(TYPE_BLACKLIST, 0), 1);
    // No deleted room stays behind in the file.
    EXPECT_EQ(File(TYPE_BLACKLIST), kEmptyFile);
}

TEST_F(BWStore, ReadingAnEntryChecksKindIndexAndBuffer) {
    ASSERT_EQ(BWListInit(), 1);
    Add(TYPE_WHITELIST, {"42"});
    // A known text shows that a refused read leaves the buffer alone. Callers must check the
    // result, since the buffer may still hold an earlier room.
    char buffer[10] = "untouched";
    EXPECT_EQ(GetBWDepartmentNO(TYPE_WHITELIST, 1, buffer), 0);
    EXPECT_EQ(GetBWDepartmentNO(TYPE_BLACKLIST, 0, buffer), 0);
    EXPECT_EQ(GetBWDepartmentNO(2, 0, buffer), 0);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(GetBWDepartmentNO(TYPE_WHITELIST, 0, nullptr), 0);
    EXPECT_EQ(GetBWDepartmentNO(TYPE_WHITELIST, 0, buffer), 1);
    EXPECT_STREQ(buffer, "42");
}

TEST_F(BWStore, EmptyingOneOrBothListsWritesEmptyFiles) {
    ASSERT_EQ(BWListInit(), 1);
    Add(TYPE_BLACKLIST, {"1", "2"});
    Add(TYPE_WHITELIST, {"3"});
    EXPECT_EQ(BWList_DelAll(TYPE_WHITELIST), 1);
    EXPECT_EQ(File(TYPE_WHITELIST), kEmptyFile);
    EXPECT_EQ(BWListGetTotal(TYPE_BLACKLIST), 2);
    EXPECT_EQ(BWList_DelAll(2), 0);
    // Fills the white list again so that clearing both has entries to remove from each.
    Add(TYPE_WHITELIST, {"3"});
    EXPECT_EQ(BWList_ClearBoth(), 1);
    EXPECT_EQ(File(TYPE_WHITELIST), kEmptyFile);
    EXPECT_EQ(File(TYPE_BLACKLIST), kEmptyFile);
    EXPECT_EQ(BWListGetTotal(TYPE_BLACKLIST) + BWListGetTotal(TYPE_WHITELIST), 0);
}

TEST_F(BWStore, ListsComeBackAfterDeInitAndInit) {
    ASSERT_EQ(BWListInit(), 1);
    Add(TYPE_BLACKLIST, {"7", "101"});
    Add(TYPE_WHITELIST, {"5"});
    const std::string black = File(TYPE_BLACKLIST);
    BWListDeInit();
    EXPECT_EQ(BWListGetTotal(TYPE_BLACKLIST), 0);
    EXPECT_EQ(BWListAllowCallIn("8"), 1);  // a forgotten white list refuses nobody
    // Without an initialised store, adds and saves are refused. Otherwise the empty lists in
    // memory would replace the rooms still on disk.
    EXPECT_EQ(BWList_AddOne(TYPE_BLACKLIST, "9"), 0);
    EXPECT_EQ(BWListSave2File(TYPE_BLACKLIST), 0);
    EXPECT_EQ(File(TYPE_BLACKLIST), black);

    ASSERT_EQ(BWListInit(), 1);
    // The file keeps the newest-first order, so "101", added last, is again first after the
    // restart.
    EXPECT_EQ(Rooms(TYPE_BLACKLIST), (std::vector<std::string>{"101", "7"}));
    EXPECT_EQ(Rooms(TYPE_WHITELIST), (std::vector<std::string>{"5"}));
    EXPECT_EQ(BWListAllowCallIn("5"), 1);
    EXPECT_EQ(BWListAllowCallIn("8"), 0);
    // Loading an intact file leaves its bytes as they were.
    EXPECT_EQ(File(TYPE_BLACKLIST), black);
}

TEST_F(BWStore, PlacedWhiteListTakesEffect) {
    Place(TYPE_WHITELIST, Head(2) + Entry(1, "12") + Entry(1, "34"));
    ASSERT_EQ(BWListInit(), 1);
    EXPECT_EQ(BWListAllowCallIn("34"), 1);
    EXPECT_EQ(BWListAllowCallIn("56"), 0);
    // No black list file was placed, so the start made an empty one beside the loaded white list.
    EXPECT_EQ(File(TYPE_BLACKLIST), kEmptyFile);
}

TEST_F(BWStore, DamagedFileLoadsWhatIsIntactIsKeptAsideAndRewritten) {
    // The count claims 33 entries, above the limit of 32, while only one is there.
    const std::string flippedCount = Head(33) + Entry(0, "7");
    // The third entry keeps 9 of its 16 bytes: the 4 of its kind and 5 of its room field. Its "7"
    // could still be read, but an entry that is not whole is not taken.
    const std::string cutShort = Head(3) + Entry(1, "5") + Entry(1, "6") + Entry(1, "7").substr(0, 9);
    Place(TYPE_BLACKLIST, flippedCount);
    Place(TYPE_WHITELIST, cutShort);
    ASSERT_EQ(BWListInit(), 1);
    EXPECT_EQ(Rooms(TYPE_BLACKLIST), (std::vector<std::string>{"7"}));
    EXPECT_EQ(Rooms(TYPE_WHITELIST), (std::vector<std::string>{"5", "6"}));
    // A room that the cut entry would have zero-filled to "" never passes as room 0.
    EXPECT_EQ(BWListAllowCallIn("0"), 0);
    // A copy stays for a technician, and the file holds what was intact.
    EXPECT_EQ(root_.read(FileOf(TYPE_BLACKLIST) + ".bad"), flippedCount);
    EXPECT_EQ(root_.read(FileOf(TYPE_WHITELIST) + ".bad"), cutShort);
    EXPECT_EQ(File(TYPE_BLACKLIST), Head(1) + Entry(0, "7"));
    EXPECT_EQ(File(TYPE_WHITELIST), Head(2) + Entry(1, "5") + Entry(1, "6"));
    // The add builds on the repaired list, so the count goes from 2 to 3 and the cut entry does
    // not return.
    ASSERT_EQ(BWList_AddOne(TYPE_WHITELIST, "8"), 1);
    EXPECT_EQ(File(TYPE_WHITELIST), Head(3) + Entry(1, "8") + Entry(1, "5") + Entry(1, "6"));
}

TEST_F(BWStore, SaveRewritesTheFileFromMemory) {
    ASSERT_EQ(BWListInit(), 1);
    Add(TYPE_BLACKLIST, {"7"});
    // Changes the file behind the store's back; the save below writes what memory holds and takes
    // nothing from these bytes.
    Place(TYPE_BLACKLIST, "garbage");
    EXPECT_EQ(BWListSave2File(TYPE_BLACKLIST), 1);
    EXPECT_EQ(File(TYPE_BLACKLIST), Head(1) + Entry(0, "7"));
    EXPECT_EQ(BWListSave2File(2), 0);
}

TEST_F(BWStore, UnwrittenChangeReportsFailureAndKeepsTheOldList) {
    ASSERT_EQ(BWListInit(), 1);
    Add(TYPE_BLACKLIST, {"7"});
    Add(TYPE_WHITELIST, {"5"});
    std::filesystem::remove(root_.path(FileOf(TYPE_BLACKLIST)));
    root_.write(FileOf(TYPE_BLACKLIST) + "/x", "");  // a folder cannot be replaced by a file
    // A change counts only once it is written. When the write fails, the call returns 0 and memory
    // keeps the old list, so room 7 stays refused and room 8 may still call.
    EXPECT_EQ(BWList_AddOne(TYPE_BLACKLIST, "8"), 0);
    EXPECT_EQ(BWList_DelOne(TYPE_BLACKLIST, 0), 0);
    EXPECT_EQ(BWListSave2File(TYPE_BLACKLIST), 0);
    // One list that cannot be written makes the result 0, but does not keep the other from being
    // emptied.
    EXPECT_EQ(BWList_ClearBoth(), 0);
    EXPECT_EQ(Rooms(TYPE_BLACKLIST), (std::vector<std::string>{"7"}));
    EXPECT_EQ(BWListAllowCallIn("7"), 0);
    EXPECT_EQ(BWListAllowCallIn("8"), 1);
    EXPECT_EQ(File(TYPE_WHITELIST), kEmptyFile);  // the white list was still emptied
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_.path(kFolder)))
        names.push_back(e.path().filename().string());
    // A directory iterator gives names in no fixed order, so they are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"blacklist.dat", "whitelist.dat"}));  // no temporary files
}

// Clear all data erases the flash with the lists' folder: both lists forget their rooms and stay
// in use, and the next change writes its list's file (and folder) anew.
TEST_F(BWStore, AfterTheFlashIsErasedBothListsHoldOnlyWhatIsAddedAfter) {
    ASSERT_EQ(BWListInit(), 1);
    Add(TYPE_BLACKLIST, {"7", "8"});
    Add(TYPE_WHITELIST, {"5"});
    std::filesystem::remove_all(root_.path("/usr/mnt/userdata"));  // the erase
    // Must follow the erase: memory still holds 8 and 7, and the next add writes the whole list
    // from memory, which would bring the erased rooms back.
    RecordStoresForget();
    EXPECT_EQ(Rooms(TYPE_BLACKLIST), std::vector<std::string>{});
    EXPECT_EQ(Rooms(TYPE_WHITELIST), std::vector<std::string>{});
    EXPECT_EQ(BWListAllowCallIn("7"), 1);
    Add(TYPE_BLACKLIST, {"9"});
    EXPECT_EQ(File(TYPE_BLACKLIST), Head(1) + Entry(0, "9"));
    // An add writes only its own list, so the white list has no file until it is changed itself.
    EXPECT_FALSE(std::filesystem::exists(root_.path(FileOf(TYPE_WHITELIST))));
}

// Lists the kernel would not let the store read for now (out of file handles or memory) are most
// likely intact: the store does not start with empty lists over them, and no change writes over
// them until a start reads them.
TEST_F(BWStore, ListsThatCannotBeReadForNowAreNeverWrittenOver) {
    const std::string black = Head(1) + Entry(0, "7");
    Place(TYPE_BLACKLIST, black);
    Place(TYPE_WHITELIST, kEmptyFile);
    // Out of file handles in the process, out of them in the whole system, and out of memory: each
    // passes with time and says nothing about the file's content.
    for (const int error : {EMFILE, ENFILE, ENOMEM}) {
        SCOPED_TRACE(error);
        {
            // The refusal lasts only for this block, so the checks after it can read the file
            // again.
            const RefusedReads refused(RefusedReads::At::Open, error);
            testing::internal::CaptureStdout();
            EXPECT_EQ(BWListInit(), 0);
            testing::internal::GetCapturedStdout();
        }
        // A start that failed leaves the store closed to changes, as if it had never been
        // initialised.
        EXPECT_EQ(BWList_AddOne(TYPE_BLACKLIST, "8"), 0);
        EXPECT_EQ(BWList_ClearBoth(), 0);
        EXPECT_EQ(File(TYPE_BLACKLIST), black);
        // No copy was set aside, so the unread file was not treated as damaged.
        EXPECT_FALSE(std::filesystem::exists(root_.path(FileOf(TYPE_BLACKLIST) + ".bad")));
    }
    // A failed start does not count as initialised, so the store can be started again without
    // BWListDeInit.
    ASSERT_EQ(BWListInit(), 1);
    EXPECT_EQ(Rooms(TYPE_BLACKLIST), std::vector<std::string>{"7"});
}

TEST_F(BWStore, WithoutItsFolderInitFailsAndEveryRoomMayCall) {
    // With a file of that name in the way, the lists' folder cannot be made.
    root_.write(kFolder, "a file where the folder belongs");
    EXPECT_EQ(BWListInit(), 0);
    EXPECT_EQ(BWListGetTotal(TYPE_BLACKLIST) + BWListGetTotal(TYPE_WHITELIST), 0);
    // With no lists loaded the rule falls back to letting everyone call, so a storage failure does
    // not block the rooms.
    EXPECT_EQ(BWListAllowCallIn("7"), 1);
    EXPECT_EQ(BWList_AddOne(TYPE_BLACKLIST, "8"), 0);
    EXPECT_EQ(BWList_ClearBoth(), 0);
    EXPECT_EQ(BWListSave2File(TYPE_WHITELIST), 0);
}

// What stands where a list file belongs and cannot be read as one is moved aside whole, and the
// list starts empty beside it; the other list loads as it was.
TEST_F(BWStore, AFolderWhereAListFileBelongsIsMovedAsideAndTheListStartsEmpty) {
    // Entries of kind 0 serve for both lists here. The file an entry stands in decides its list,
    // not the kind stored in it, so this also loads as a white list and stays unchanged.
    const std::string listed = Head(1) + Entry(0, "7");
    for (const int kind : {TYPE_BLACKLIST, TYPE_WHITELIST}) {
        SCOPED_TRACE(kind);
        // On the second pass this drops the lists of the first, so that BWListInit reads the newly
        // placed files instead of returning 0.
        BWListDeInit();
        std::filesystem::remove_all(root_.path(kFolder));
        const int other = kind == TYPE_BLACKLIST ? TYPE_WHITELIST : TYPE_BLACKLIST;
        // Writing a file below this path turns the list file's own name into a folder.
        root_.write(FileOf(kind) + "/x", "x");
        Place(other, listed);
        ASSERT_EQ(BWListInit(), 1);
        EXPECT_EQ(BWListGetTotal(kind), 0);
        EXPECT_EQ(Rooms(other), (std::vector<std::string>{"7"}));
        // The folder is moved with its content, so the file inside is found under the new name.
        EXPECT_EQ(root_.read(FileOf(kind) + ".bad/x"), "x");
        EXPECT_EQ(File(kind), kEmptyFile);
        EXPECT_EQ(File(other), listed);
    }
}

// A list file is its header and the entries its count names: whatever follows them was left by
// a longer list, and never becomes an entry, at this start or any later one.
TEST_F(BWStore, BytesBehindTheCountedEntriesAreLeftOversAndNeverEntries) {
    const std::string counted = Head(3) + Entry(0, "7") + Entry(0, "8") + Entry(0, "9");
    const std::string binaryEntry = Entry(0, "\x81\xFE\x07\x9C\x01");
    const std::string withLeftOver = counted + binaryEntry;
    // Grows past 32 MiB, far beyond the 516 bytes of a full list, though its header still counts
    // three entries.
    std::string grown = counted;
    while (grown.size() <= (32u << 20)) grown += binaryEntry;
    Place(TYPE_BLACKLIST, withLeftOver);
    Place(TYPE_WHITELIST, grown);
    // The second start reads what the first one left: the black list with its left-over, and the
    // white list already cut down to its counted entries.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        BWListDeInit();
        ASSERT_EQ(BWListInit(), 1);
        EXPECT_EQ(Rooms(TYPE_BLACKLIST), (std::vector<std::string>{"7", "8", "9"}));
        EXPECT_EQ(Rooms(TYPE_WHITELIST), (std::vector<std::string>{"7", "8", "9"}));
        // Left-overs within a full list's size are no damage; a file longer than any list is,
        // and holds the counted entries after it was kept aside.
        EXPECT_EQ(File(TYPE_BLACKLIST), withLeftOver);
        EXPECT_FALSE(std::filesystem::exists(root_.path(FileOf(TYPE_BLACKLIST) + ".bad")));
        EXPECT_EQ(File(TYPE_WHITELIST), counted);
        // The copy kept aside is limited to the first 516 bytes, the size of a full list, however
        // long the file was. The second start finds the white list whole and leaves this copy in
        // place.
        EXPECT_TRUE(root_.read(FileOf(TYPE_WHITELIST) + ".bad") == grown.substr(0, 4 + 32 * 16));
    }
    ASSERT_EQ(BWList_AddOne(TYPE_BLACKLIST, "6"), 1);
    // A change writes the file anew from memory: count 4, the new room first, then the three old
    // entries without their header. The left-over bytes are gone.
    EXPECT_EQ(File(TYPE_BLACKLIST), Head(4) + Entry(0, "6") + counted.substr(4));
}

}  // namespace

// The security dictionary and its file, and the security panel's information tables with the
// window groups and states built from them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "DictionaryCfg.h"
#include "home_model.h"
#include "record_files.h"
#include "temp_root.h"
#include "without_file_rights.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// The path as the unit knows it; root_.path() turns it into the place under the test's root. The
// tests index into the file by hand: 8 header bytes, then entries of 64 bytes with the id at 0,
// the second half of the pair at 4, the value at 8, the key at 24, the PIN at 44, the arm status
// at 52 and the arm mode at 56.
constexpr const char* kFile = "/usr/mnt/userdata/arm_sysinfo_list.dat";

// Builds the 8 header bytes, with the count low byte first in bytes 4 and 5: Header(256) puts 00
// 01 there. The lengths are passed explicitly because a plain literal would end at its first zero
// byte and lose the last one.
std::string Header(int count) {
    return std::string("HC\x05\xC0", 4) + static_cast<char>(count & 0xFF) + static_cast<char>(count >> 8) +
           std::string("\x08\x00", 2);
}

// Sixteen bytes counting up from `first`, so Key(0) and Key(1) differ at each position and a key
// that was not replaced shows.
Bytes Key(std::uint8_t first) {
    Bytes k(16);
    for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<std::uint8_t>(first + i);
    return k;
}

class Dictionary : public testing::Test {
protected:
    // googletest builds a new fixture for each test, so no dictionary file is carried over from
    // one test to the next.
    TempRoot root_;
};

TEST_F(Dictionary, FirstKeyWritesTheHeaderAndOneEntryWithoutThePin) {
    ASSERT_EQ(DictionaryCfgInit(), 1);
    ASSERT_NE(DictionaryCfgSetKey(7, 0x01020304, Key(0).data()), nullptr);
    std::string want = Header(1);
    // Both numbers are stored low byte first, so 0x01020304 becomes 04 03 02 01. The pieces add up
    // to one entry: 8 + 16 + 16 + 4 + 20 = 64 bytes.
    want += std::string("\x07\x00\x00\x00\x04\x03\x02\x01", 8) + std::string(16, '\0');
    for (int i = 0; i < 16; ++i) want += static_cast<char>(i);
    want += std::string("\x01\x00\x00\x00", 4) + std::string(20, '\0');
    EXPECT_EQ(root_.read(kFile), want);
    struct stat st {};
    ASSERT_EQ(stat(root_.path(kFile).c_str(), &st), 0);
    // The file holds the key in plain bytes, so only its owner may read it. The mask drops the
    // file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A stored request keeps its PIN in memory only, and a new key writes the file again.
    const std::uint8_t pin[6] = {'1', '2', '3', '4', '5', '6'};
    ASSERT_NE(DictionaryCfgSetArmRequest(7, 0x01020304, pin, 4, 29), nullptr);
    // Status 2 is the one under which DictionaryCfgGetArmPin hands the PIN out; with status 1 it
    // answers 0, as the arm request test below shows.
    DictionaryCfgSetArmStatus(7, 0x01020304, 2);
    ASSERT_NE(DictionaryCfgSetKey(7, 0x01020304, Key(1).data()), nullptr);
    const std::string file = root_.read(kFile);
    ASSERT_EQ(file.size(), 72u);
    // Offset 44 within the entry is the PIN: zero on the disk, while the lookup below still gets
    // it from memory.
    EXPECT_EQ(file.substr(8 + 44, 6), std::string(6, '\0'));
    EXPECT_EQ(file[8 + 52], 2);  // the status and the mode are kept
    EXPECT_EQ(file[8 + 56], 4);
    std::uint8_t got[6] = {};
    EXPECT_EQ(DictionaryCfgGetArmPin(7, 0x01020304, got), 1);
    EXPECT_EQ(std::memcmp(got, pin, 6), 0);
}

// Clear all data erases the flash with the file: the dictionary forgets its keys, and the next
// key is the only entry of a new file.
TEST_F(Dictionary, AfterTheFlashIsErasedTheNextKeyIsTheFilesOnlyEntry) {
    ASSERT_EQ(DictionaryCfgInit(), 1);
    ASSERT_NE(DictionaryCfgSetKey(7, 0x01020304, Key(0).data()), nullptr);
    std::filesystem::remove_all(root_.path("/usr/mnt/userdata"));  // the erase
    // Removing the folder does not touch what is held in memory, so the stores have to be told.
    // Without this step the old key would still be there to find, and the next save could write it
    // back.
    RecordStoresForget();
    std::uint8_t cipher[16] = {};
    EXPECT_EQ(DictionaryCfgGetKey(7, 0x01020304, cipher), 0);
    // Neither forgetting nor the failed lookup may create a file; only the next stored key does.
    EXPECT_FALSE(std::filesystem::exists(root_.path(kFile)));
    ASSERT_NE(DictionaryCfgSetKey(8, 5, Key(1).data()), nullptr);
    const std::string file = root_.read(kFile);
    ASSERT_EQ(file.size(), 72u);
    // The ninth byte is the low byte of the first entry's id: 8, the new key's, and not 7.
    EXPECT_EQ(file.substr(0, 9), Header(1) + "\x08");
    DictionaryCfgDeInit();
}

TEST_F(Dictionary, EntriesAreFoundByTheirPairAndTheTableStopsAt255) {
    ASSERT_EQ(DictionaryCfgInit(), 1);
    DICT_ENTRY* first = DictionaryCfgSetValue(-1, 5, 10);
    ASSERT_NE(first, nullptr);
    // The same pointer means the entry was updated in place: 0xFFFF read as 16 signed bits is -1,
    // so the count stays at 1 and the value becomes 11.
    EXPECT_EQ(DictionaryCfgSetValue(0xFFFF, 5, 11), first);  // the id compares as 16 signed bits
    EXPECT_EQ(DictionaryCfgGetCount(), 1);
    std::uint32_t value = 0;
    EXPECT_EQ(DictionaryCfgGetValue(-1, 5, &value), 1);
    EXPECT_EQ(value, 11u);
    std::uint8_t key[16] = {};
    EXPECT_EQ(DictionaryCfgGetKey(-1, 5, key), 0);  // no key arrived yet
    // With the entry for (-1, 5) already there, the 254 new pairs fill the table to exactly 255.
    // The pair (5, 5) shares its second half with that first entry and must still get its own, or
    // one place would stay free and the refusals below would fail.
    for (int i = 1; i < DICT_MAX_ENTRIES; ++i) ASSERT_NE(DictionaryCfgSetValue(i, i, 1), nullptr);
    EXPECT_EQ(DictionaryCfgSetValue(1000, 1000, 1), nullptr);
    EXPECT_EQ(DictionaryCfgSetKey(1000, 1000, Key(0).data()), nullptr);
    EXPECT_EQ(DictionaryCfgGetCount(), DICT_MAX_ENTRIES);
    EXPECT_EQ(DictionaryCfgSetArmStatus(2000, 1, 1), nullptr);  // only existing entries
    int out = 99;
    EXPECT_EQ(DictionaryCfgGetArmMode(2000, 1, &out), 0);
    // A failed lookup leaves the caller's variable as it was.
    EXPECT_EQ(out, 99);
}

TEST_F(Dictionary, ArmRequestIsConfirmedByARepeatedFlagZeroAndForgottenOnAChange) {
    ASSERT_EQ(DictionaryCfgInit(), 1);
    const std::uint8_t pin[6] = {'9', '9', '9', '9', '9', '9'};
    // The last argument is the flag and starts at 1. The third differs in each call of this test,
    // so a repeat is judged by the flag alone and not by that value.
    DictionaryCfgSetState(3, 4, 0x10, 1);
    ASSERT_NE(DictionaryCfgSetArmRequest(3, 4, pin, 2, 29), nullptr);
    DictionaryCfgSetArmStatus(3, 4, 1);
    std::uint8_t got[6] = {};
    EXPECT_EQ(DictionaryCfgGetArmPin(3, 4, got), 0);  // sent, not confirmed
    DictionaryCfgSetState(3, 4, 0x11, 0);             // the flag changed: the request is gone
    int status = -1;
    ASSERT_EQ(DictionaryCfgGetArmStatus(3, 4, &status), 1);
    EXPECT_EQ(status, 0);

    // The flag is now 0 from the call before, so the same steps end differently: another 0 is a
    // repeat, which raises the status from 1 to 2 and releases the PIN.
    DictionaryCfgSetArmRequest(3, 4, pin, 2, 29);
    DictionaryCfgSetArmStatus(3, 4, 1);
    DICT_ENTRY* e = DictionaryCfgSetState(3, 4, 0x12, 0);  // flag 0 again: confirmed
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->armStatus, 2u);
    EXPECT_EQ(e->repeat, 1u);
    EXPECT_EQ(DictionaryCfgGetArmPin(3, 4, got), 1);
    DictionaryCfgSetArmStatus(3, 4, 0);
    // `e` points into the live table, so this reads the entry after the status call and not an
    // earlier copy.
    EXPECT_EQ(std::memcmp(e->pin, "\0\0\0\0\0\0", 6), 0);  // wiped with the status
}

TEST_F(Dictionary, FileIsReadBackWithArmRequestsForgotten) {
    std::string file = Header(3);
    for (int i = 0; i < 3; ++i) {
        std::string e(64, '\0');
        e[0] = static_cast<char>(i + 1);
        e[4] = 9;
        // The values are 40, 41 and 42, so finding 42 under id 3 shows that the entries were read
        // at the right stride.
        e[8] = static_cast<char>(40 + i);
        e[44] = '1';  // a PIN left by an older program
        // Status 2 would make the PIN readable if it were taken from the file, so the checks below
        // fail unless loading clears it.
        e[52] = 2;
        file += e;
    }
    root_.write(kFile, file);
    ASSERT_EQ(DictionaryCfgInit(), 1);
    EXPECT_EQ(DictionaryCfgGetCount(), 3);
    std::uint32_t value = 0;
    EXPECT_EQ(DictionaryCfgGetValue(3, 9, &value), 1);
    EXPECT_EQ(value, 42u);
    int status = -1;
    EXPECT_EQ(DictionaryCfgGetArmStatus(1, 9, &status), 1);
    EXPECT_EQ(status, 0);
    std::uint8_t pin[6];
    EXPECT_EQ(DictionaryCfgGetArmPin(1, 9, pin), 0);
    EXPECT_EQ(root_.read(kFile), file);  // a good file is left as it is
}

TEST_F(Dictionary, DamagedFileIsKeptAsideAndStartedAfresh) {
    // Each case breaks one condition: the last one promises two entries, 128 bytes, and brings 74;
    // the one before counts 256 where the table ends at 255.
    const std::string cases[] = {
        "HC\x05",                                      // short header
        std::string("XY\x05\xC0\x00\x00\x08\x00", 8),  // foreign
        Header(256),                                   // count too large
        Header(2) + std::string(64 + 10, '\x01'),      // fewer bytes than the count needs
    };
    for (const std::string& bad : cases) {
        root_.write(kFile, bad);
        // Removes the copy left by the previous round, so that the comparison below can only match
        // this round's file.
        std::remove(root_.path(std::string(kFile) + ".bad").c_str());
        ASSERT_EQ(DictionaryCfgInit(), 1);
        EXPECT_EQ(DictionaryCfgGetCount(), 0);
        EXPECT_EQ(root_.read(std::string(kFile) + ".bad"), bad);
        const std::string fresh = root_.read(kFile);
        // A fresh file is written with its whole empty table, 8 + 64 * 255 = 16328 bytes, unlike
        // the 72 bytes that saving a single key leaves.
        ASSERT_EQ(fresh.size(), 8u + 64 * 255);
        EXPECT_EQ(fresh.substr(0, 8), Header(0));
    }
}

TEST_F(Dictionary, BytesBeyondTheTableAreKeptAsideWithinTheBoundAndTheFileRewritten) {
    std::string entry(64, '\0');
    entry[0] = 4;
    entry[4] = 9;
    entry[8] = 42;
    // The table's full size, 16320 bytes. With the header it gives the bound of 16328 that decides
    // between intact and not: the second case meets it exactly and the fourth is one byte over.
    const std::string table(64 * 255, '\0');
    struct Case {
        const char* what;
        std::string file;
        bool intact;
        int count;
    };
    const Case cases[] = {
        {"the counted entry", Header(1) + entry, true, 1},
        {"the whole table of an empty dictionary", Header(0) + table, true, 0},
        {"a stale entry behind it, never read", Header(1) + entry + entry, true, 1},
        {"a byte behind the table of an empty dictionary", Header(0) + table + "x", false, 0},
        {"a mebibyte appended", Header(1) + entry + std::string(1 << 20, 'x'), false, 1},
    };
    const std::string kept = std::string(kFile) + ".bad";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root_.write(kFile, c.file);
        std::remove(root_.path(kept).c_str());
        ASSERT_EQ(DictionaryCfgInit(), 1);
        EXPECT_EQ(DictionaryCfgGetCount(), c.count);
        if (c.intact) {
            EXPECT_TRUE(root_.read(kFile) == c.file);
            EXPECT_FALSE(std::filesystem::exists(root_.path(kept)));
            continue;
        }
        // Only the first 16328 bytes are kept aside, so the mebibyte does not fill the flash a
        // second time. Comparing inside EXPECT_TRUE keeps a mismatch from printing both files.
        EXPECT_TRUE(root_.read(kept) == c.file.substr(0, 8 + table.size())) << "within the bound";
        // The rewritten file drops the surplus: an empty dictionary gets its whole table again,
        // one with an entry just the header and that entry.
        EXPECT_TRUE(root_.read(kFile) == (c.count == 0 ? Header(0) + table : Header(1) + entry));
        std::uint32_t value = 0;
        // The count doubles as the expected answer: 1 where the entry survived, 0 where the
        // dictionary is empty.
        EXPECT_EQ(DictionaryCfgGetValue(4, 9, &value), c.count);
    }
}

// Run as on the unit, without the right to read past a file's mode: a dictionary that cannot be
// read is never taken for a missing one. It is moved aside whole, said once, and a new one starts
// beside it; where it cannot be moved either (no right to change its folder), it is left as it is
// and the dictionary lives in memory.
TEST_F(Dictionary, AFileThatCannotBeReadIsMovedAsideOrLeftAsItIsNeverWrittenOver) {
    const std::string file = Header(1) + std::string(64, '\x01');
    const std::string folder = root_.path("/usr/mnt/userdata");
    for (const bool movable : {true, false}) {
        SCOPED_TRACE(movable);
        std::filesystem::remove(root_.path(kFile + std::string(".bad")));
        root_.write(kFile, file);
        ASSERT_EQ(chmod(root_.path(kFile).c_str(), 0), 0);
        if (!movable) {
            // Moving or creating a file needs write permission on its folder, so mode 0555 rules
            // out both the .bad copy and a new dictionary.
            ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        }
        const ProgramResult run = RunWithoutFileRights([] {
            const int ready = DictionaryCfgInit();
            const bool kept = DictionaryCfgSetKey(7, 8, Key(0).data()) != nullptr;
            // Packs both results into the exit code: 3 is a successful init and a stored key, 1 is
            // an init that answered 0 while the key was still taken into memory.
            return ready * 2 + (kept ? 1 : 0);
        });
        // The folder gets its rights back before the checks, since a later round or the clean-up
        // could not remove files from it otherwise.
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
        EXPECT_EQ(run.exitCode, movable ? 3 : 1) << run.output;
        std::size_t lines = 0;
        // Counts lines and not mentions: after a hit the search resumes at the next line break,
        // and where there is none, find() starts from npos and ends the loop.
        for (auto at = run.output.find(DICT_FILE_NAME); at != std::string::npos;
             at = run.output.find(DICT_FILE_NAME, run.output.find('\n', at)))
            ++lines;
        EXPECT_EQ(lines, 1u) << run.output;
        const std::string unreadable = movable ? kFile + std::string(".bad") : kFile;
        // The file still has mode 0, wherever it ended up, and must be made readable before its
        // content can be compared. This also fails if it is not at the expected place.
        ASSERT_EQ(chmod(root_.path(unreadable).c_str(), 0600), 0);
        EXPECT_TRUE(root_.read(unreadable) == file) << "the file as it was";
        if (movable) {
            EXPECT_EQ(root_.read(kFile).size(), 72u) << "a new dictionary with the new key alone";
        }
    }
}

// ---- information tables ----

// A SecurityInfo payload: entry, type, item, digit character and text.
Bytes Info(int entry, int type, int item, char digit, const std::string& text) {
    Bytes p = {0xF9,
               0,
               0,
               1,
               6,
               0,
               static_cast<std::uint8_t>(entry),
               static_cast<std::uint8_t>(type),
               static_cast<std::uint8_t>(item)};
    // Types 1 to 3 carry two more bytes before the text, a zero and the digit character, so their
    // text starts at byte 11; for the others it starts at byte 9.
    if (type >= 1 && type <= 3) {
        p.push_back(0);
        p.push_back(static_cast<std::uint8_t>(digit));
    }
    p.insert(p.end(), text.begin(), text.end());
    return p;
}

int Store(const Bytes& p) {
    return StoreVORNAlarmEntry(p.data(), static_cast<int>(p.size()));
}

struct Window {
    int key = -1, state = -1;
    std::string name;
};

// Entry 0 of a group is the group itself. Members keep the number they were stored under, so the
// places between them can be empty: Hall, stored as entry 4, is Entry(0, 4).
Window Entry(int group, int entry) {
    Window w;
    char name[VORN_INFO_TEXT];
    EXPECT_EQ(GetVORNWindowEntry(group, entry, &w.key, &w.state, name), 1);
    w.name = name;
    return w;
}

class Tables : public testing::Test {
protected:
    void SetUp() override {
        // The tables are reached through free functions and outlive a fixture, so entries of an
        // earlier test have to go first.
        ResetHomeModel();
        // Groups "Upper" (item 3, order 2) and "Ground" (item 5, order 5); members of both and
        // one of an unknown group.
        for (const Bytes& p : {Info(1, 1, 3, '2', "Upper"), Info(2, 1, 5, '5', "Ground")})
            ASSERT_EQ(Store(p), 1);
        for (const Bytes& p : {Info(1, 2, 1, '5', "Kitchen"), Info(2, 2, 2, '3', "Bath"),
                               Info(3, 2, 4, '9', "Lost"), Info(4, 2, 7, '5', "Hall")})
            ASSERT_EQ(Store(p), 1);
        // The groups are put together from the stored entries, so this follows the last Store.
        BuildVORNWindowTables();
    }
    // A member's key is its group's item times 256, or'ed with its own item, plus 2: Kitchen is
    // 1280 + 1 + 2 = 1283 and Hall 1280 + 7 + 2 = 1289. The group's own key is 1280 + 1.
    static constexpr int kKitchen = (5 * 256 | 1) + 2;
    static constexpr int kHall = (5 * 256 | 7) + 2;
};

TEST_F(Tables, GroupsFollowTheirOrderDigitAndTakeTheirMembers) {
    const Window ground = Entry(0, 0);
    EXPECT_EQ(ground.name, "Ground");
    EXPECT_EQ(ground.key, 5 * 256 + 1);
    EXPECT_EQ(Entry(1, 0).name, "Upper");
    EXPECT_EQ(Entry(0, 1).key, kKitchen);
    EXPECT_EQ(Entry(0, 4).name, "Hall");
    // A member's digit names its group's item and not the group's order: Bath has '3', the item of
    // Upper, whose order digit is '2'.
    EXPECT_EQ(Entry(1, 2).name, "Bath");
    int group = -1, member = -1;
    EXPECT_EQ(FindVORNWindowEntry((4 * 256 | 4) + 2, &group, &member), 0);  // "Lost" is nowhere
    EXPECT_EQ(FindVORNWindowEntry(kHall, &group, &member), 1);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(member, 4);
    EXPECT_EQ(GetVORNWindowEntry(6, 0, nullptr, nullptr, nullptr), 0);
}

TEST_F(Tables, WindowStatesOpenTiltAndCloseTheirGroup) {
    // The group shows the largest state among its members: 50 from the tilted Hall, then 255 once
    // Kitchen opens, 50 again when it closes, and 0 after Hall closes too.
    EXPECT_EQ(SetVORNWindowState26(31, kHall, 50), 1);  // tilted
    EXPECT_EQ(Entry(0, 0).state, 50);
    EXPECT_EQ(SetVORNWindowState24(30, kKitchen, 1), 1);  // open
    EXPECT_EQ(Entry(0, 1).state, 255);
    EXPECT_EQ(Entry(0, 0).state, 255);
    EXPECT_EQ(SetVORNWindowState24(30, kKitchen, 0), 1);  // closed again: the tilted one shows
    EXPECT_EQ(Entry(0, 1).state, 0);
    EXPECT_EQ(Entry(0, 0).state, 50);
    EXPECT_EQ(SetVORNWindowState26(31, kHall, 0), 1);
    EXPECT_EQ(Entry(0, 0).state, 0);

    // After datapoint 26, datapoint 24 of that channel changes nothing; unknown keys, key 0 and
    // channels below 30 neither.
    EXPECT_EQ(SetVORNWindowState24(31, kHall, 1), 0);
    EXPECT_EQ(Entry(0, 4).state, 0);
    EXPECT_EQ(SetVORNWindowState24(32, 0x7777, 1), 0);
    EXPECT_EQ(SetVORNWindowState24(32, 0, 1), 0);
    EXPECT_EQ(SetVORNWindowState24(29, kHall, 1), 0);
    // Channels are bounded above as well: the key is Hall's, which channel 31 could set, so 94
    // itself is what gets refused.
    EXPECT_EQ(SetVORNWindowState26(94, kHall, 1), 0);
    for (int m = 0; m < VORN_WINDOW_MEMBERS; ++m) EXPECT_EQ(Entry(0, m).state, 0) << m;
}

TEST_F(Tables, EntriesOutsideTheirTableOrTooShortAreNotStored) {
    EXPECT_EQ(Store(Info(7, 1, 9, '0', "Seventh")), 0);  // table 1 holds 6
    // Entry numbers count from 1, so 0 is outside the table just as 65 is in the next line.
    EXPECT_EQ(Store(Info(0, 3, 9, '0', "Zero")), 0);
    EXPECT_EQ(Store(Info(65, 2, 9, '0', "Far")), 0);
    EXPECT_EQ(Store(Info(31, 7, 9, '0', "Far")), 0);  // table 7 holds 30
    EXPECT_EQ(Store(Info(1, 5, 9, '0', "Five")), 0);
    EXPECT_EQ(Store(Info(1, 8, 9, '0', "Eight")), 0);
    Bytes shortOne = Info(1, 3, 9, '0', "");
    // An empty text is 11 bytes for this type; without the last one the payload ends before its
    // digit.
    shortOne.pop_back();  // no digit character
    EXPECT_EQ(Store(shortOne), 0);
    EXPECT_EQ(StoreVORNAlarmEntry(nullptr, 20), 0);
}

TEST_F(Tables, ZonesAndMediaListsAnswerWithTheirTextsCutToTheField) {
    const std::string longText = std::string(49, 'a') + "\xC3\xA9" + "tail";  // é across the 50th byte
    ASSERT_EQ(Store(Info(1, 3, 4, 'B', longText)), 1);
    // The second text comes from the type 4 entry with the same entry number as the type 3 one,
    // while the zone is looked up by the item, here 4.
    ASSERT_EQ(Store(Info(1, 4, 0, 0, "Second")), 1);
    ASSERT_EQ(Store(Info(2, 3, 6, '1', "No second")), 1);
    int type = 0;
    char t1[VORN_INFO_TEXT] = "x", t2[VORN_INFO_TEXT] = "y";
    ASSERT_EQ(GetVORNZoneInfo(4, &type, t1, t2), 1);
    // The digit character counts on past 9 with letters: 'A' is 10 and 'B' is 11.
    EXPECT_EQ(type, 11);  // 'B'
    // A cut at 50 bytes would keep only the first half of the two-byte character, so the text
    // stops before it, at 49.
    EXPECT_EQ(std::string(t1), std::string(49, 'a'));
    EXPECT_STREQ(t2, "Second");
    EXPECT_EQ(GetVORNZoneInfo(6, &type, t1, t2), 0);  // its type-4 entry is empty
    EXPECT_EQ(GetVORNZoneInfo(33, &type, t1, t2), 0);
    EXPECT_EQ(GetVORNZoneInfo(9, &type, t1, t2), 0);

    ASSERT_EQ(Store(Info(1, 6, 2, 0, "Kitchen zone")), 1);
    ASSERT_EQ(Store(Info(2, 6, 8, 0, "Bad \xFF text")), 1);
    BuildVORNInfoList6();
    int n = 0;
    char name[VORN_INFO_TEXT];
    ASSERT_EQ(GetVORNInfoList6Entry(0, &n, name), 1);
    // The entry was stored with item 2 and is answered as 3, one higher.
    EXPECT_EQ(n, 3);
    EXPECT_STREQ(name, "Kitchen zone");
    ASSERT_EQ(GetVORNInfoList6Entry(1, &n, name), 1);
    EXPECT_STREQ(name, "Bad ");  // a malformed sequence ends the text
    EXPECT_EQ(GetVORNInfoList6Entry(32, &n, name), 0);
    // Table 7 holds entries 1 to 30, which are indices 0 to 29 here, so 30 is the first one past
    // its end.
    EXPECT_EQ(GetVORNInfoList7Entry(30, &n, name), 0);
}

}  // namespace

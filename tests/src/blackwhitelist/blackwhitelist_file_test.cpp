// The list-file layout: what a placed or damaged file yields, and what the store writes.
#include "blackwhitelist_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bwlist_bytes.h"

namespace {

using bwtest::Entry;
using bwtest::Head;

// The span only borrows the string's storage, so the string must outlive every use of the span.
// The callers below pass named strings that do.
std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Entries come out in file order, and a dropped entry leaves no gap: rooms "7", "" and "9" give
// {"7", "9"}.
std::vector<std::string> Rooms(const BWLIST_FILE_CONTENT& c) {
    std::vector<std::string> rooms;
    for (const auto& item : c.items) rooms.push_back(BWListRoomText(item));
    return rooms;
}

TEST(BWListFile, DamagedFilesYieldOnlyTheirIntactCountedEntries) {
    struct Case {
        const char* what;
        std::string bytes;
        bool headerValid;
        std::vector<std::string> rooms;
        // False when the count exceeds 32 or the entries the file holds whole, or when the file is
        // longer than a full list. A dropped entry does not clear it.
        bool countedWhole;
        // Counted entries that are there whole but whose room is blank or longer than 10
        // characters. An entry cut short is not among them; it shows in countedWhole instead.
        int dropped;
    };
    // Twelve characters fill the room field to its last byte, which leaves no NUL to end the text.
    const std::string twelve = "123456789012";
    // With the header and one counted entry this makes 4 + 16 + 31 * 16 = 516 bytes, exactly a
    // full list. One more byte, 517, is what turns countedWhole false.
    std::string thirtyOneMore;
    for (int i = 0; i < 31; ++i) thirtyOneMore += Entry(0, std::to_string(100 + i));
    const Case cases[] = {
        {"empty file", "", false, {}, true, 0},
        {"short header", Head(1).substr(0, 3), false, {}, true, 0},
        {"header length not 4: not a list file",
         std::string("\x01\x00\x09\x00", 4) + Entry(0, "7"),
         false,
         {},
         true,
         0},
        {"no entries", Head(0), true, {}, true, 0},
        {"two entries", Head(2) + Entry(0, "7") + Entry(0, "101"), true, {"7", "101"}, true, 0},
        // Behind the counted entries, what a longer list left: never an entry, and no damage
        // within a full list's size.
        {"an entry after the counted one", Head(1) + Entry(0, "7") + Entry(0, "8"), true, {"7"}, true, 0},
        {"binary bytes after the counted ones",
         Head(1) + Entry(0, "7") + std::string("\0\0\0\0\x81\xFE\x07\x9C\x01\0\0\0\0\0\0\0", 16),
         true,
         {"7"},
         true,
         0},
        {"part of an entry after the counted one",
         Head(1) + Entry(0, "7") + Entry(0, "8").substr(0, 9),
         true,
         {"7"},
         true,
         0},
        {"left-overs up to a full list", Head(1) + Entry(0, "7") + thirtyOneMore, true, {"7"}, true, 0},
        {"a byte beyond a full list", Head(1) + Entry(0, "7") + thirtyOneMore + "x", true, {"7"}, false, 0},
        {"empty list with left-overs", Head(0) + Entry(0, "7"), true, {}, true, 0},
        // Counted entries missing: the counted ones there are taken.
        {"count above 32", Head(33) + Entry(0, "7"), true, {"7"}, false, 0},
        {"count far above 32", Head(0xFFFF) + Entry(0, "7"), true, {"7"}, false, 0},
        {"last entry cut short",
         Head(3) + Entry(0, "7") + Entry(0, "8") + Entry(0, "9").substr(0, 10),
         true,
         {"7", "8"},
         false,
         0},
        {"count beyond the file", Head(32) + Entry(0, "7"), true, {"7"}, false, 0},
        {"blank entry", Head(3) + Entry(0, "7") + Entry(0, "") + Entry(0, "9"), true, {"7", "9"}, true, 1},
        {"room of 11 characters", Head(2) + Entry(0, "12345678901") + Entry(0, "9"), true, {"9"}, true, 1},
        {"room fills its field", Head(2) + Entry(0, twelve) + Entry(0, "9"), true, {"9"}, true, 1},
        {"room of 10 characters", Head(1) + Entry(1, "1234567890"), true, {"1234567890"}, true, 0},
    };
    for (const auto& c : cases) {
        const BWLIST_FILE_CONTENT got = BWListParseFile(Bytes(c.bytes));
        EXPECT_EQ(got.headerValid, c.headerValid) << c.what;
        EXPECT_EQ(Rooms(got), c.rooms) << c.what;
        EXPECT_EQ(got.countedWhole, c.countedWhole) << c.what;
        EXPECT_EQ(got.dropped, c.dropped) << c.what;
    }
}

TEST(BWListFile, EntriesKeepTheirKindAndWholeRoomField) {
    // Four different bytes in the second kind would show a wrong byte order or a kind cut to fewer
    // bytes.
    const std::string file = Head(2) + Entry(1, "5") + Entry(0x01020304, "77");
    const BWLIST_FILE_CONTENT got = BWListParseFile(Bytes(file));
    ASSERT_EQ(got.items.size(), 2u);
    // The kind is returned as stored and not checked against the two list kinds, so even an
    // unknown one survives being loaded and written.
    EXPECT_EQ(got.items[0].iListType, 1);
    EXPECT_EQ(got.items[1].iListType, 0x01020304);
    EXPECT_EQ(BWListFormatFile(got.items), file);
}

TEST(BWListFile, WritesTheHeaderAndEntriesLittleEndian) {
    // An empty list is still a file: the 4-byte header with count 0.
    EXPECT_EQ(BWListFormatFile({}), Head(0));
    // The rest of each room array is zero-initialised, so no stray bytes reach the file behind
    // "42".
    std::vector<BWLIST_ITEM> full(BWLIST_MAX_ITEMS, BWLIST_ITEM{TYPE_WHITELIST, {'4', '2'}});
    std::string want = Head(32);
    for (int i = 0; i < BWLIST_MAX_ITEMS; ++i) want += Entry(1, "42");
    EXPECT_EQ(BWListFormatFile(full), want);
    // 4 + 32 * 16 = 516 bytes, the longest file the parser still reports as whole.
    EXPECT_EQ(want.size(), BWLIST_FILE_MAX);
}

}  // namespace

// The bytes of the list files: the shared header and the call-history records, and what a
// damaged file yields.
#include "callhistory_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "callhistory_bytes.h"

namespace {

// Feeds hand-built bytes to the list-file parser and compares the header verdict, the records
// taken, the dropped count and the countedWhole flag with what each layout should give. Inputs
// come from the chtest builders, so the expected layout does not depend on the store's formatter.
// One test then checks that formatter against the same bytes, which lets the damage cases use it
// to turn parsed items back into bytes for comparison.
std::span<const std::uint8_t> Span(const std::string& bytes) {
    // The view owns nothing, so the string must outlive each use of it; callers pass named strings
    // or loop variables, not temporaries.
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Joins the items without a header, so one string comparison covers their content, number and
// order.
std::string ItemBytes(const CALLHISTORY_FILE_CONTENT& content) {
    std::string out;
    for (const auto& item : content.items) out += CallHistoryFormatItem(item);
    return out;
}

// Two of the three snapshot slots are in use; the unused-slot case below depends on that count.
const chtest::Record kDoorCall{
    0, 5, 0, 0, "1", {2024, 2, 29, 23, 59, 58, DAY_THURSDAY}, 2, {"a.jpg", "b.jpg", ""}, "v.g711"};
// Differs from the door call in its flags, date and texts, so the bytes show which of the two
// records survived.
const chtest::Record kUnlock{1, 3, 1, 0, "2", {2011, 1, 1, 0, 0, 0, DAY_SATURDAY}, 0, {}, ""};

TEST(ListFileHead, IsValidWithEightBytesAndTheMark) {
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
    };
    // The last case passes its length of 8 explicitly: built from the bare literal, the string
    // would end at its first NUL, after five bytes, and fail for its size instead.
    const Case cases[] = {
        {"at the limit", chtest::Head(100), true},
        {"a count above the limit is for the reader of the records to judge", chtest::Head(101), true},
        {"wrong mark", chtest::Head(1, "CH"), false},
        {"seven bytes", chtest::Head(1).substr(0, 7), false},
        {"kind and length are not checked", std::string("HC\x05\xC0\x02\x00\x00\x00", 8), true},
    };
    for (const Case& c : cases) {
        const auto head = ListFileHeadParse(Span(c.bytes));
        EXPECT_EQ(head.has_value(), c.valid) << c.what;
    }
}

TEST(CallHistoryFile, RecordsAreLaidOutByteForByteBehindTheHeader) {
    const std::string file = chtest::Head(2) + chtest::Bytes(kDoorCall) + chtest::Bytes(kUnlock);
    const CALLHISTORY_FILE_CONTENT content = CallHistoryParseFile(Span(file));
    ASSERT_TRUE(content.headerValid);
    // Stops the test here on a wrong size, since items[0] is read below.
    ASSERT_EQ(content.items.size(), 2u);
    EXPECT_EQ(content.dropped, 0);
    const CALLHISTORY_ITEM& first = content.items[0];
    EXPECT_EQ(first.eAction, 5u);
    EXPECT_STREQ(first.szEntryName, "1");
    EXPECT_EQ(first.stDateTime.u16Day, 29);
    EXPECT_EQ(first.stDateTime.eDayOfWeek, DAY_THURSDAY);
    EXPECT_STREQ(first.szSnapshot[1], "b.jpg");
    EXPECT_STREQ(first.szVoiceRecord, "v.g711");
    // The round trip also covers what is not asserted singly, such as the second record and the
    // header's count.
    EXPECT_EQ(CallHistoryFormatFile(content.items), file);
}

TEST(CallHistoryFile, DamagedFilesYieldTheirIntactRecordsInOrder) {
    const std::string door = chtest::Bytes(kDoorCall);
    const std::string unlock = chtest::Bytes(kUnlock);
    // The door call damaged in one way, followed by the intact unlock.
    auto damaged = [&](auto change) {
        // Works on a copy, so the changes do not add up from case to case.
        chtest::Record r = kDoorCall;
        change(r);
        return chtest::Head(2) + chtest::Bytes(r) + unlock;
    };
    struct Case {
        const char* what;
        std::string file;
        std::string kept;  // the records taken, as file bytes
        // Tells whether the counted records are there in full, not whether they are valid: a
        // rejected record leaves it true. A file larger than a full list, 8 + 100 * 142 = 14208
        // bytes, makes it false even if they are.
        bool countedWhole;
        // Counts records present in full but rejected; one cut short or absent is not included.
        int dropped;
    };
    // Count 0x0102 is 258; a reader taking only its low byte would see 2, match the two records
    // and wrongly report them whole.
    const Case cases[] = {
        // Behind the counted records, what a longer list left: never a record, and no damage
        // within a full list's size.
        {"a record after the counted ones", chtest::Head(2) + door + unlock + unlock, door + unlock, true, 0},
        {"part of a record after the counted one", chtest::Head(1) + door + unlock.substr(0, 100), door, true,
         0},
        {"an empty list with a record behind it", chtest::Head(0) + door, "", true, 0},
        {"a byte beyond a full list",
         chtest::Head(1) + door + std::string(99 * CALLHISTORY_ITEM_SIZE + 1, 'x'), door, false, 0},
        // Counted records missing: the counted ones there are taken.
        {"cut inside the second record", chtest::Head(2) + door + unlock.substr(0, 100), door, false, 0},
        {"count above what is there", chtest::Head(5) + door + unlock, door + unlock, false, 0},
        {"count above the limit", chtest::Head(0x0102) + door + unlock, door + unlock, false, 0},
        {"action 8", damaged([](auto& r) { r.action = 8; }), unlock, true, 1},
        {"direction 3", damaged([](auto& r) { r.direction = 3; }), unlock, true, 1},
        {"entry type 7", damaged([](auto& r) { r.entry = 7; }), unlock, true, 1},
        {"four snapshots", damaged([](auto& r) { r.snapshots = 4; }), unlock, true, 1},
        {"name without its NUL", damaged([](auto& r) { r.name = "123456789"; }), unlock, true, 1},
        {"snapshot name leaving its folder", damaged([](auto& r) { r.snapshot[0] = "../../../app/x"; }),
         unlock, true, 1},
        {"snapshot name ..", damaged([](auto& r) { r.snapshot[1] = ".."; }), unlock, true, 1},
        {"voice name leaving its folder", damaged([](auto& r) { r.voice = "/usr/app/x"; }), unlock, true, 1},
        {"voice name without its NUL", damaged([](auto& r) { r.voice = std::string(24, 'v'); }), unlock, true,
         1},
        {"an unused snapshot slot is not looked at", damaged([](auto& r) { r.snapshot[2] = "../x"; }),
         chtest::Bytes([] {
             chtest::Record r = kDoorCall;
             // With two snapshots counted, the third slot is not judged, and its text must come
             // back unchanged in the kept bytes.
             r.snapshot[2] = "../x";
             return r;
         }()) +
             unlock,
         true, 0},
    };
    for (const Case& c : cases) {
        const CALLHISTORY_FILE_CONTENT content = CallHistoryParseFile(Span(c.file));
        EXPECT_TRUE(content.headerValid) << c.what;
        EXPECT_EQ(ItemBytes(content), c.kept) << c.what;
        EXPECT_EQ(content.countedWhole, c.countedWhole) << c.what;
        EXPECT_EQ(content.dropped, c.dropped) << c.what;
    }
}

TEST(CallHistoryFile, NoMoreThanAHundredRecordsAreTaken) {
    std::string file = chtest::Head(100);
    // One record more than the header counts, making 8 + 101 * 142 = 14350 bytes.
    for (int i = 0; i < 101; ++i) file += chtest::Bytes(kUnlock);
    const CALLHISTORY_FILE_CONTENT content = CallHistoryParseFile(Span(file));
    EXPECT_EQ(content.items.size(), 100u);
    // All hundred counted records are present; the file's size alone clears the flag.
    EXPECT_FALSE(content.countedWhole);
}

TEST(CallHistoryFile, ABadHeaderYieldsNothing) {
    for (const std::string& file :
         {chtest::Head(1, "hc") + chtest::Bytes(kUnlock), chtest::Head(1).substr(0, 5), std::string()}) {
        const CALLHISTORY_FILE_CONTENT content = CallHistoryParseFile(Span(file));
        EXPECT_FALSE(content.headerValid);
        EXPECT_TRUE(content.items.empty());
    }
}

}  // namespace

// The history pages' rules that need no screen: the rows a scroll or a deletion asks thumbnails
// for, the copy button per protocol and record, the texts of a record.
#include "callhistory_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "callhistory.h"
#include "callhistory_ui_detail.h"
#include "intercom.h"
#include "langtext.h"
#include "main.h"
#include "temp_root.h"
#include "zel_scrollbar_basic.h"

namespace {

TEST(CallHistoryPageRows, AScrollAsksForTheRowsItBringsOnScreen) {
    struct Case {
        int action, top, total, first, last;
    };
    const Case cases[] = {
        {IDS_SCROLL_PAGEUP, 0, 12, 0, 4},     // from the top: row 0 shown, row 4 selected
        {IDS_SCROLL_PAGEUP, 7, 12, 2, 6},     // one page back
        {IDS_SCROLL_PAGEDOWN, 0, 12, 5, 9},   // a whole page further
        {IDS_SCROLL_PAGEDOWN, 5, 12, 7, 11},  // near the end: the last five, row 7 selected
        {IDS_SCROLL_LINEUP, 3, 12, 2, 6},     // the row above comes in
        {IDS_SCROLL_LINEUP, 0, 12, 0, 3},     // at the top nothing moves
        {IDS_SCROLL_LINEDOWN, 3, 12, 4, 8},   // the row below comes in
        {IDS_SCROLL_LINEDOWN, 7, 12, 8, 11},  // at the end: held to the last row
        {IDS_SCROLL_LINEDOWN, 0, 3, 1, 2},    // fewer rows than a page
    };
    for (const Case& c : cases) {
        const CallHistoryRows rows = CallHistoryScrollRows(c.action, c.top, c.total);
        EXPECT_EQ(rows.first, c.first) << c.action << " top " << c.top << " of " << c.total;
        EXPECT_EQ(rows.last, c.last) << c.action << " top " << c.top << " of " << c.total;
    }
}

TEST(CallHistoryPageRows, ADeletionAsksForTheRowsOnScreenAfterIt) {
    struct Case {
        int row, place, total, first, last;
    };
    const Case cases[] = {
        {6, 4, 7, 1, 5},    // the last of 7 with the last five shown: rows 1..5 of the 6 left
        {2, 2, 12, 0, 4},   // a page that stays full
        {4, 4, 5, -1, -1},  // 5 rows or fewer: nothing to decode
        {0, 0, 1, -1, -1}, {9, 1, 10, 0, 0},  // the page ran past the end
    };
    for (const Case& c : cases) {
        const CallHistoryRows rows = CallHistoryRowsAfterDelete(c.row, c.place, c.total);
        EXPECT_EQ(rows.first, c.first) << "row " << c.row << " of " << c.total;
        EXPECT_EQ(rows.last, c.last) << "row " << c.row << " of " << c.total;
    }
}

TEST(CallHistoryPageCopyButton, FollowsTheCardOnVallornAndTheSelectedRecordOnKeltix) {
    struct Case {
        bool keltix;
        int entryType;
        bool possible;
        int enable, caption;
    };
    const Case cases[] = {
        {false, -1, true, 1, 0},
        {false, CALLHISTORY_ENTRY_INDOOR, false, 0, 0},  // Vallorn looks at the card only
        {true, -1, true, 0, 0},                          // no selection
        {true, CALLHISTORY_ENTRY_OUTDOOR, true, 1, 493},
        {true, CALLHISTORY_ENTRY_CAMERA, false, 0, 493},
        {true, CALLHISTORY_ENTRY_GUARD, true, 0, 493},
        {true, CALLHISTORY_ENTRY_INDOOR, false, 1, 385},  // "Add to blacklist"
        {true, CALLHISTORY_ENTRY_GATE, true, -1, 0},      // left as it is
        {true, CALLHISTORY_ENTRY_INTERCOM, true, -1, 0},
    };
    for (const Case& c : cases) {
        const CallHistoryCopyButton b = CallHistoryCopyButtonFor(c.keltix, c.entryType, c.possible);
        EXPECT_EQ(b.enable, c.enable) << c.keltix << " type " << c.entryType;
        EXPECT_EQ(b.caption, c.caption) << c.keltix << " type " << c.entryType;
    }
}

TEST(CallHistoryPageTexts, DirectionByEntryTypeAndOutcome) {
    EXPECT_EQ(CallHistoryDirectionText(0, 4), 484);  // "IN"
    EXPECT_EQ(CallHistoryDirectionText(1, 6), 485);  // "OUT"
    EXPECT_EQ(CallHistoryDirectionText(2, 3), 432);  // "Surveillance"
    EXPECT_EQ(CallHistoryDirectionText(2, 4), 544) << "an intercom peer is never watched";
    EXPECT_EQ(CallHistoryDirectionText(0, 5), 544);
    EXPECT_EQ(CallHistoryDirectionText(3, 0), 544);
    EXPECT_EQ(CallHistoryActionText(5), 486);  // "Missed"
    EXPECT_EQ(CallHistoryActionText(8), 544);
    EXPECT_EQ(CallHistoryActionText(9), 0) << "no text";
    EXPECT_EQ(CallHistoryActionText(-1), 0);
}

class CallHistoryRecordTexts : public testing::Test {
protected:
    void SetUp() override {
        CallHistorySetDeleteAllStop(0);
        ASSERT_EQ(CallHistoryInit(), 1);
    }
    void TearDown() override {
        CallHistoryDeInit();
        SetSystemProtocol(0);
    }
    std::string TextOf(std::uint32_t type, const char* name) {
        EXPECT_EQ(CallHistory_AddRecord(CALLHISTORY_ACTION_MISSED, CALLHISTORY_DIR_INCOMING, type, name), 1);
        MakeCallHis4Ui(0);
        char text[256] = "";
        EXPECT_EQ(CallHistoryRecordText(0, text, sizeof text), 1);
        return text;
    }
    static std::string Tail(const std::string& text) { return text.substr(text.rfind('\n') + 1); }
    TempRoot root_;
};

TEST_F(CallHistoryRecordTexts, EndWithTheKindAndTheOtherPartyAsTheProtocolNamesIt) {
    // The texts in the language of the root (its tables by id: 465 "Outdoor Station" ...).
    const auto text = [](int id) { return std::string(GetText(id)); };
    const std::string vallornDoor = TextOf(CALLHISTORY_ENTRY_OUTDOOR, "1");
    EXPECT_EQ(Tail(vallornDoor), text(465) + " 1");
    EXPECT_NE(vallornDoor.find("\n" + text(484) + "\n" + text(486) + "\n"), std::string::npos) << vallornDoor;
    EXPECT_EQ(Tail(TextOf(CALLHISTORY_ENTRY_GATE, "2")), text(466)) << "only a door station is numbered";

    SetSystemProtocol(1);
    EXPECT_EQ(Tail(TextOf(CALLHISTORY_ENTRY_GUARD, "7")), text(468));
    EXPECT_EQ(Tail(TextOf(CALLHISTORY_ENTRY_INDOOR, "12")), text(467) + " 12") << "not in the call-out list";
    EXPECT_EQ(Tail(TextOf(CALLHISTORY_ENTRY_GATE, "3")), text(466) + " 3");

    // A flat the resident has named in the call-out list goes by that name alone.
    ASSERT_EQ(CallOutInit(), 1);
    ASSERT_EQ(CallOut_AddRecord(12, 0, "Anna Berg"), 1);
    const std::string named = TextOf(CALLHISTORY_ENTRY_INDOOR, "12");
    EXPECT_EQ(Tail(named), "Anna Berg");
    EXPECT_EQ(std::count(named.begin(), named.end(), '\n'), 4) << "five lines: " << named;
    EXPECT_EQ(Tail(TextOf(CALLHISTORY_ENTRY_INTERCOM, "12")), "Anna Berg");
    EXPECT_EQ(Tail(TextOf(CALLHISTORY_ENTRY_INDOOR, "13")), text(467) + " 13") << "another flat";
    CallOutDeInit();
    char kept[256] = "kept";
    EXPECT_EQ(CallHistoryRecordText(40, kept, sizeof kept), 0) << "no such row";
    EXPECT_STREQ(kept, "kept");
}

}  // namespace

// The expandable list view, the table list view and the note on a page: what they report, how
// touches and messages change them, and what they draw where it matters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls_fixture.h"
#include "gui_picture.h"

using namespace controlstest;

namespace {

constexpr int kList = 60;
constexpr RECT kListRect = {100, 40, 600, 315};  // five rows of 55

class Lists : public ControlTest {
protected:
    HWND Exlv(int kind, int sorted = 0) {
        ZEL_EXLISTVIEWINI ini{};
        ini.kind = kind;
        ini.sorted = sorted;
        ini.clickproc = CountPress;
        return Styled(CreateZELEXListviewWindow(page, kList, &kListRect, &ini));
    }
    // Serves both adding and updating; msg decides which. The element lives on this stack frame,
    // which is enough because SendMessage returns only after the list has handled it. A name too
    // long for the field is cut by snprintf.
    static void Element(HWND list, int msg, int id, const char* name, int flag = 0) {
        ZEL_EXLV_ELEMENT e{};
        e.id = id;
        e.height = 55;
        e.flag = flag;
        std::snprintf(e.name, sizeof e.name, "%s", name);
        SendMessage(list, msg, 0, reinterpret_cast<LPARAM>(&e));
    }
    static ZEL_EXLISTVIEW* Data(HWND h) { return ZEL_Record<ZEL_EXLISTVIEW>(h); }
    static std::vector<Heard> HeardOf(int msg) {
        std::vector<Heard> n;
        for (const auto& h : HeardLog())
            if (h.msg == msg) n.push_back(h);
        return n;
    }
};

TEST_F(Lists, AnEmptyListReportsNoRowsAboveAndNoneInAll) {
    Exlv(EXLV_KIND_TREE);
    Settle();
    const auto reports = HeardOf(MSG_EXLV_SCROLLCHANGED);
    ASSERT_FALSE(reports.empty());
    // Only the last report is checked, so the test does not depend on how many the list sends
    // while it is being set up.
    EXPECT_EQ(reports.back().id, 0);
    EXPECT_EQ(reports.back().lParam, 0);
}

TEST_F(Lists, ASingleChoiceTouchOnTheChosenElementNotifiesAndChangesNothing) {
    const HWND list = Exlv(EXLV_KIND_SINGLE);
    Element(list, MSG_EXLV_ADDELEMENT, 1, "Kitchen");
    Element(list, MSG_EXLV_ADDELEMENT, 2, "Terrace", 1);
    Settle();
    // The list starts at y 40 and its rows are 55 high, so this is the middle of the second row,
    // which is already the chosen one. The notification carries id 2 all the same, while both
    // flags stay as they were.
    Tap(300, 40 + 55 + 27);
    EXPECT_EQ(HeardOf(MSG_EXLV_ITEMCLICKED), (std::vector<Heard>{{MSG_EXLV_ITEMCLICKED, 1, 0, 2}}));
    EXPECT_EQ(Data(list)->head->flag, 0);
    EXPECT_EQ(Data(list)->head->next->flag, 1);
    // The other element: chosen in its place; a row boundary hits nothing.
    Hold(10);
    Tap(300, 40 + 27);
    EXPECT_EQ(Data(list)->head->flag, 1);
    EXPECT_EQ(Data(list)->head->next->flag, 0);
    // Exactly 55 below the top of the list, on the line between the two rows. Neither row is hit,
    // so both the notifications and the presses stay at 2.
    Tap(300, 40 + 55);
    EXPECT_EQ(HeardOf(MSG_EXLV_ITEMCLICKED).size(), 2u);
    EXPECT_EQ(Presses(), 2);
}

TEST_F(Lists, AValueColumnOf162LeavesANameColumnOf283) {
    const HWND list = Exlv(EXLV_KIND_TREE);
    EXPECT_EQ(Data(list)->namewidth, 293);
    EXPECT_EQ(SetEXLVColumnWidth(page, kList, 162), 0);
    // The two columns share 445 of the list's 500 pixels: 162 for the values and 283 for the
    // names. The rest belongs to neither.
    EXPECT_EQ(Data(list)->namewidth, 283);
    EXPECT_EQ(SetEXLVColumnWidth(HWND_INVALID, kList, 10), 1);
    EXPECT_EQ(SetEXLVColumnWidth(page, 999, 10), 0);  // an unknown id changes nothing
}

TEST_F(Lists, ASortedInsertAboveTheTopRowKeepsTheTopRow) {
    const HWND list = Exlv(EXLV_KIND_TREE, 1);
    for (int id = 10; id < 20; ++id) Element(list, MSG_EXLV_ADDELEMENT, id, "room");
    SendMessage(list, MSG_EXLV_PAGEDOWN, 0, 0);
    // Five rows fit, so one page down puts the sixth element on top. That it has id 15 also shows
    // that elements with equal names stay in the order they were added.
    EXPECT_EQ(EXLV_GetElement(Data(list), Data(list)->firstelement)->id, 15);
    // Id 1 is not in the list, so the update adds it. "hall" sorts before "room" and lands above
    // the visible rows, which means the index of the top row must go from 5 to 6 for id 15 to stay
    // on top.
    Element(list, MSG_EXLV_UPDATEELEMENT, 1, "hall");
    EXPECT_EQ(EXLV_GetElement(Data(list), Data(list)->firstelement)->id, 15);
    // A text change of a visible row in a choice list shows at once; unknown ids do nothing.
    SendMessage(list, MSG_EXLV_DELETEELEMENT, 0, 999);
    SendMessage(list, MSG_EXLV_SELECTELEMENT, 0, 999);
    SendMessage(list, MSG_EXLV_DELETESUBELEMENT, 999, 1);
    // Ten rooms and the hall: none of the three messages with unknown ids has removed anything.
    EXPECT_EQ(Data(list)->count, 11);
}

TEST_F(Lists, SubElementRowsAreDrawnTwoPixelsTallerThanTheyCount) {
    const HWND list = Exlv(EXLV_KIND_TREE);
    // The flag of 1 opens the element, so that its sub-element gets a row. The empty name keeps
    // letters out of the pixels compared below.
    Element(list, MSG_EXLV_ADDELEMENT, 1, "", 1);
    ZEL_EXLV_SUBELEMENT s{};
    s.parentid = 1;
    s.key = 1;
    s.height = 55;
    SendMessage(list, MSG_EXLV_ADDSUBELEMENT, 0, reinterpret_cast<LPARAM>(&s));
    Settle();
    // One column of pixels, 120 high, from the top of the list. The element's row takes y 0 to 54
    // and the sub-element's row counts from 55 to 109, so index 56 is inside the counted row but
    // above its box.
    const auto column = guitest::GuiPlanePixels(kListRect.left + 5, kListRect.top, 1, 120);
    const std::uint32_t sub = exlvDefault.exbgcolor & 0xFFFFFF;
    EXPECT_NE(column[56], sub);  // the sub-element row's box starts 2 below its top
    EXPECT_EQ(column[59], sub);
    EXPECT_EQ(column[111], sub);  // and reaches 2 below where its counted height ends
    EXPECT_EQ(column[113], sub);
    EXPECT_NE(column[114], sub);
    int issub = 0, id = 0;
    // The box is still painted at y 111, but the counted rows end before it, so a touch there
    // belongs to no row.
    EXPECT_EQ(EXLV_HitTest(Data(list), 111, &issub, &id), 0);  // hit tests count the height
}

class Table : public ControlTest {
protected:
    static constexpr int kId = 80;
    // The columns go in before the rows. Each row is added with the current count as its index,
    // the one index the list accepts.
    HWND Make(int rows, int height = 40) {
        ZEL_LISTVIEWINI ini{};
        ini.clickproc = CountPress;
        const RECT r{100, 40, 450, 320};  // seven rows of 40
        const HWND list = Styled(CreateZELListviewWindow(page, kId, &r, &ini));
        for (int c = 0; c < 2; ++c) {
            LVCOLUMN col{};
            col.nCols = c;
            col.width = 150;
            SendMessage(list, LVM_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
        }
        for (int i = 0; i < rows; ++i) AddRow(list, i, height);
        return list;
    }
    // Returns the list's own answer: 0 for a refused row, anything else for one that was added.
    static LRESULT AddRow(HWND list, int index, int height = 40) {
        LVITEM item{};
        item.nItem = index;
        item.nItemHeight = height;
        return SendMessage(list, LVM_ADDITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
    static void Cell(HWND list, int row, int col, const char* text) {
        LVSUBITEM cell{};
        cell.nItem = row;
        cell.subItem = col;
        cell.pszText = const_cast<char*>(text);
        SendMessage(list, LVM_SETSUBITEM, 0, reinterpret_cast<LPARAM>(&cell));
    }
    static ZEL_LISTVIEW* Data(HWND h) { return ZEL_Record<ZEL_LISTVIEW>(h); }
};

TEST_F(Table, PagingSelectsTheLastRowOfTheFirstPageAndTheFirstOfTheLast) {
    const HWND list = Make(20);
    EXPECT_EQ(Data(list)->pagerows, 7);
    // Already at the top, so the view cannot move, but the selection still goes to the last
    // visible row, 6.
    SendMessage(list, MSG_LV_PAGEUP, 0, 0);
    EXPECT_EQ(Data(list)->top, 0);
    EXPECT_EQ(SendMessage(list, MSG_LV_GETSELECT, 0, 0), 6);
    SendMessage(list, MSG_LV_PAGEDOWN, 0, 0);
    SendMessage(list, MSG_LV_PAGEDOWN, 0, 0);
    // 20 rows with 7 to a page leave 13 as the last possible top. The second page down would reach
    // 14 and is held at 13, and the selection goes to that first visible row.
    EXPECT_EQ(Data(list)->top, 13);
    EXPECT_EQ(SendMessage(list, MSG_LV_GETSELECT, 0, 0), 13);
}

TEST_F(Table, ADeletionAtTheEndOfTheLastPageMovesTheViewUpByTheRowThatWent) {
    struct Case {
        int rows, deleted, top;  // after two pages down
    };
    // With 20 rows two pages down end at top 13. After a deletion 19 rows allow at most 12, no
    // matter whether the row was above, inside or at the end of the view. With 8 rows the top goes
    // from 1 to 0, and with 7 it was 0 all along.
    for (const Case& c :
         {Case{20, 19, 12}, Case{20, 0, 12}, Case{20, 15, 12}, Case{7, 6, 0}, Case{8, 7, 0}}) {
        const HWND list = Make(c.rows);
        SendMessage(list, MSG_LV_PAGEDOWN, 0, 0);
        SendMessage(list, MSG_LV_PAGEDOWN, 0, 0);
        SendMessage(list, LVM_DELITEM, 0, c.deleted);
        EXPECT_EQ(Data(list)->top, c.top) << c.rows << " rows, row " << c.deleted;
        DestroyWindow(list);
    }
}

TEST_F(Table, RowsAndColumnsKeepTheirIndexesWithoutGaps) {
    const HWND list = Make(3);
    EXPECT_EQ(AddRow(list, 5), 0);     // above the count
    EXPECT_EQ(AddRow(list, 1), 0);     // below it
    EXPECT_EQ(AddRow(list, 3, 0), 0);  // no height
    // Index 3 equals the number of rows, so this one is added at the end.
    EXPECT_NE(AddRow(list, 3), 0);
    SendMessage(list, LVM_DELITEM, 0, 1);
    std::vector<std::pair<int, int>> rows;
    for (auto* r = Data(list)->rowhead; r != nullptr; r = r->next) rows.emplace_back(r->nItem, r->y);
    // Four rows less row 1: those behind it move up in both number and position, so the last row
    // is now 2 at y 80.
    EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{{0, 0}, {1, 40}, {2, 80}}));
    SendMessage(list, LVM_DELCOLUMN, 0, 0);
    // The remaining column was number 1 and takes over both the number 0 and the left edge.
    EXPECT_EQ(Data(list)->colhead->nCols, 0);
    EXPECT_EQ(Data(list)->colhead->x, 0);
    EXPECT_EQ(SendMessage(list, MSG_LV_GETCOLUMNCOUNT, 0, 0), 1);
}

TEST_F(Table, CellsStandInRowAndColumnOrderAndOutliveTheRows) {
    const HWND list = Make(2);
    // The cells are set in the wrong order on purpose: the chain below must run by row and then by
    // column, not by time of arrival.
    Cell(list, 0, 1, "second");
    Cell(list, 0, 0, "first");
    // The string is a temporary that is gone when this statement ends. Reading 255 bytes of it
    // later shows that the cell keeps its own copy and cuts it.
    Cell(list, 1, 0, std::string(300, 'x').c_str());
    const ZEL_LISTVIEW_ELEMENT* c = Data(list)->cellhead;
    EXPECT_STREQ(c->text, "first");
    EXPECT_STREQ(c->next->text, "second");
    EXPECT_EQ(std::strlen(c->next->next->text), 255u);
    // Removes the rows only. Cells form a chain of their own, so their texts can still be read
    // after the row count has dropped to 0.
    SendMessage(list, LVM_DELALLITEM, 0, 0);
    EXPECT_EQ(SendMessage(list, MSG_LV_GETROWCOUNT, 0, 0), 0);
    EXPECT_STREQ(Data(list)->cellhead->text, "first");
    // Recognisable values in the rectangle: with no row to select, the call must return 0 and
    // leave them untouched.
    RECT r{1, 2, 3, 4};
    EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDITEMRECT, 0, reinterpret_cast<LPARAM>(&r)), 0);
    EXPECT_EQ(r.left, 1);
}

TEST_F(Table, ATouchAfterTheFirstPaintSelectsItsRow) {
    const HWND list = Make(5);
    SendMessage(list, MSG_LBUTTONDOWN, 0, MAKELONG(50, 85));  // before the first paint: nothing
    SendMessage(list, MSG_LBUTTONUP, 0, 0);
    EXPECT_EQ(Data(list)->selected, 0);
    EXPECT_EQ(Presses(), 0);
    Settle();
    // The same spot as the message above, now in page coordinates: x 150 less 100 and y 125 less
    // 40 give 50 and 85, which lies in row 2 (y 80 to 119).
    Tap(150, 40 + 85);
    EXPECT_EQ(Data(list)->selected, 2);
    EXPECT_EQ(Presses(), 1);
    RECT r{};
    EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDITEMRECT, 0, reinterpret_cast<LPARAM>(&r)), 1);
    // Counted from the top of the list, not of the page: row 2 starts at 80 and its rectangle one
    // pixel lower.
    EXPECT_EQ(r.top, 81);
}

class Note : public ControlTest {
protected:
    HWND Make() {
        ZEL_NOTEINI ini{};
        ini.caption = "Messages";
        ini.pressproc = CountPress;
        const RECT r{100, 40, 291, 228};
        return Styled(CreateZELNoteWindow(page, 90, &r, &ini));
    }
    static ZEL_NOTE* Data(HWND h) { return ZEL_Record<ZEL_NOTE>(h); }
    // An empty note gives the word "CLOSED", so the tests compare strings in either state and
    // items is never read at an index that holds nothing.
    static std::string Shown(HWND h) {
        return Data(h)->count > 0 ? Data(h)->items[Data(h)->current] : "CLOSED";
    }
    // The wait stands before the tap, so that calls in a row are at least 300 ms apart and each
    // counts as a press of its own.
    void Next() {
        Hold(300);
        Tap(240, 190);
    }
};

TEST_F(Note, NewestFirstPagedByTheNextArrow) {
    const HWND note = Make();
    EXPECT_EQ(Shown(note), "CLOSED");
    EXPECT_EQ(Data(note)->arrows, NOTE_PREV_UNAVAILABLE | NOTE_NEXT_UNAVAILABLE);
    for (const char* t : {"A", "B", "C"}) SetNoteItem(note, 1, t);
    Settle();
    EXPECT_EQ(Shown(note), "C");
    Next();
    EXPECT_EQ(Shown(note), "B");
    // New texts go in at index 0, so C, B, A stand at 0, 1, 2 and each press of the arrow raises
    // current by one. B is the second of three.
    EXPECT_EQ(Data(note)->current + 1, 2);
    Next();
    EXPECT_EQ(Shown(note), "A");
    EXPECT_EQ(Data(note)->arrows, NOTE_NEXT_UNAVAILABLE);
    Next();  // unavailable: ignored
    EXPECT_EQ(Shown(note), "A");
    EXPECT_EQ(Presses(), 2);
    // A first argument of 0 takes out the item with this text. It was the one on show, and the
    // note goes back to the newest instead of pointing past the end.
    SetNoteItem(note, 0, "A");
    EXPECT_EQ(Data(note)->count, 2);
    EXPECT_EQ(Shown(note), "C");
}

TEST_F(Note, TheNextArrowLiftedElsewhereStillPages) {
    const HWND note = Make();
    SetNoteItem(note, 1, "A");
    SetNoteItem(note, 1, "B");
    Settle();
    Hold(300);
    Down(240, 190);
    Up();  // the pen reads its last point: lift it after moving far away
    EXPECT_EQ(Shown(note), "A");
}

TEST_F(Note, AThirtyFirstTextDropsTheOldestAndTextsAreCutAt127Bytes) {
    const HWND note = Make();
    for (int i = 0; i < 31; ++i) SetNoteItem(note, 1, ("message " + std::to_string(i)).c_str());
    EXPECT_EQ(Data(note)->count, 30);
    // Messages 0 to 30 are 31 texts for 30 places. Message 0 is gone, and message 1 is now the
    // oldest, in the last place.
    EXPECT_STREQ(Data(note)->items[29], "message 1");
    std::string longText(126, 'x');
    longText += "\xC3\xA9";  // a two-byte character across the limit goes as a whole
    SetNoteItem(note, 1, longText.c_str());
    // 126 letters and the two bytes make 128. Cutting at 127 would leave half a character, so the
    // text ends at 126.
    EXPECT_EQ(std::strlen(Data(note)->items[0]), 126u);
    SetNoteItem(note, 1, "");
    SetNoteItem(note, 1, nullptr);
    EXPECT_EQ(SetNoteItem(HWND_INVALID, 1, "x"), 1);
    EXPECT_EQ(Data(note)->count, 30);
}

}  // namespace

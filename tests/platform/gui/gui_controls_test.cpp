// The built-in controls: their look in each state, and what they do with their messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui_fixture.h"
#include "gui_picture.h"
#include "pf_display.h"

using namespace guitest;

namespace {
// One notification as a control sent it: the control's id and the code.
struct Note {
    LRESULT id;
    int code;
};
// Points at the running test's notes. The notification callback is a plain function that is handed
// no test object, so it finds them through this global, which is null between tests.
std::vector<Note>* g_notes = nullptr;

void Record(HWND, LRESULT id, int code, DWORD) {
    if (g_notes != nullptr) g_notes->push_back({id, code});
}

// The page adds no behaviour of its own, so what a test sees comes from the controls and the
// default handling.
LRESULT PageProc(HWND h, int msg, WPARAM w, LPARAM l) {
    return DefaultMainWinProc(h, msg, w, l);
}

// A page of 800 x 420 at the screen's origin with a font for its controls. Because of that origin,
// a control's rectangle on the page is also its place on the screen, which the pixel checks and
// pen positions rely on.
class GuiControls : public testing::Test {
protected:
    void SetUp() override {
        // Set before any window exists and cleared only after the page is closed, so Record has a
        // valid vector the whole time.
        g_notes = &notes;
        page = MakeMain(PageProc, {0, 0, 800, 420});
        ASSERT_NE(page, HWND_INVALID);
        font = CreateLogFont("ttf", "qor14", "UTF-8", 'd', 'r', 'n', 'c', 'n', 'n', 18, 0);
    }
    void TearDown() override {
        // The page goes first, so its controls no longer use the font when it is destroyed.
        Close(page);
        DestroyLogFont(font);
        g_notes = nullptr;
    }
    // Creates a visible child of the page. r holds edges, not a size: {240, 10, 360, 60} becomes a
    // window 120 wide and 50 high.
    HWND Make(const char* cls, const char* text, DWORD style, DWORD ex, int id, RECT r, DWORD add = 0) {
        const HWND h = CreateWindowEx(cls, text, WS_CHILD | WS_VISIBLE | style, ex, id, r.left, r.top,
                                      r.right - r.left, r.bottom - r.top, page, add);
        // Font and callback are attached only once the window exists, so notifications sent during
        // its creation are not in notes.
        if (h != HWND_INVALID) {
            SetWindowFont(h, font);
            SetNotificationCallback(h, Record);
        }
        return h;
    }
    // Works off the page's waiting messages; a test calls it between posting a message and looking
    // at the effect.
    void Settle() {
        Drain(page, [](const MSG&) { return true; });
    }
    // The codes alone, in the order they arrived, for comparing a whole sequence at once.
    std::vector<int> Codes() const {
        std::vector<int> c;
        for (const Note& n : notes) c.push_back(n.code);
        return c;
    }
    HWND page = 0;
    PLOGFONT font = nullptr;
    std::vector<Note> notes;
};

// Inserts a row at index and returns its handle, which keeps naming the row when others are
// inserted or deleted. The record lives on this stack frame, which is enough because SendMessage
// returns only after the message is handled.
LRESULT AddRow(HWND lv, int index, int height = 64) {
    LVITEM item{index, height, 0, 0};
    return SendMessage(lv, LVM_ADDITEM, 0, reinterpret_cast<LPARAM>(&item));
}

// Names the row by its handle in wParam and the column in the record. The cast is needed because
// the record's text field is a plain char*, the same one that CellText uses to receive text.
void SetCell(HWND lv, LRESULT row, int col, const char* text, DWORD flags = 0, const BITMAP* bmp = nullptr) {
    LVSUBITEM s{flags, 0, col, const_cast<char*>(text), 0, -1, reinterpret_cast<DWORD>(bmp)};
    SendMessage(lv, LVM_SETSUBITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&s));
}

// The buffer starts zeroed, so a refused request reads as an empty string and not as leftover
// bytes.
std::string CellText(HWND lv, LRESULT row, int col) {
    char buf[64] = {};
    LVSUBITEM s{0, 0, col, buf, sizeof buf, 0, 0};
    SendMessage(lv, LVM_GETSUBITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&s));
    return buf;
}

// Adds the columns from left to right, numbered from 0, and returns the list so that the call can
// wrap Make.
HWND ListWithColumns(HWND lv, std::initializer_list<int> widths) {
    int i = 0;
    for (int w : widths) {
        LVCOLUMN c{i++, w, const_cast<char*>("Name"), 0, 0, nullptr, 8};
        SendMessage(lv, LVM_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&c));
    }
    return lv;
}
}  // namespace

TEST_F(GuiControls, EachKindInItsStatesMatchesItsPicture) {
    const DWORD white = MakeRGBA(255, 255, 255, 255);
    HWND label = Make("static", "Indoor Station Address", 0x1010, WS_EX_TRANSPARENT, 1, {11, 10, 227, 39});
    SetWindowElementAttr(label, WE_FGC_WINDOW, 0xffffff);
    HWND wrapped = Make("static", "Please add the intercom list in setting menu.", SS_CENTER,
                        WS_EX_TRANSPARENT, 2, {10, 50, 200, 130});
    SetWindowElementAttr(wrapped, WE_FGC_WINDOW, 0xffffff);
    Make("button", "Back", 0, 0, 3, {240, 10, 360, 60});
    HWND pressed = Make("button", "Save", 0, 0, 4, {240, 70, 360, 120});
    SetWindowElementAttr(pressed, WE_BGC_HIGHLIGHT_ITEM, 0x85543a);
    // No release follows, so the button is still held down when the picture is taken.
    SendMessage(pressed, MSG_LBUTTONDOWN, 0, MAKE_POS_LPARAM(5, 5));
    Make("button", "Off", WS_DISABLED, 0, 5, {240, 130, 360, 180});
    HWND checked = Make("button", "Monitor", BS_AUTOCHECKBOX | BS_CHECKED, 0, 6, {380, 10, 560, 50});
    SetWindowElementAttr(checked, WE_BGC_WINDOW, 0x632403);
    Make("button", "Record", BS_AUTOCHECKBOX, 0, 7, {380, 60, 560, 100});
    HWND edit = Make("sledit", "Room 12", 0x100, 0, 8, {380, 110, 560, 150});
    SetWindowElementAttr(edit, WE_BGC_WINDOW, 0xff5c1f0b);
    SetWindowElementAttr(edit, WE_FGC_WINDOW, white);
    // Of the two single-line edits only this one has the focus, so the picture holds both looks.
    SetFocusChild(edit);
    HWND pin = Make("sledit", "1234", ES_PASSWORD | ES_CENTER, 0, 9, {380, 160, 560, 200});
    SetWindowElementAttr(pin, WE_BGC_WINDOW, 0xff32160e);
    SetWindowElementAttr(pin, WE_FGC_WINDOW, white);
    HWND ml = Make("mledit", "Line one\nLine two\n第三行", 0x2100, 0, 10, {580, 10, 790, 110});
    SetWindowElementAttr(ml, WE_FGC_WINDOW, 0xffffff);
    SetWindowElementAttr(ml, WE_BGC_WINDOW, 0xff32160e);
    HWND lv = Make("listview", "", 1, 0, 11, {10, 200, 600, 410});
    SetWindowElementAttr(lv, WE_BGC_WINDOW, MakeRGBA(11, 31, 92, 255));
    SetWindowElementAttr(lv, WE_BGC_SELECTED_ITEM, MakeRGBA(58, 84, 133, 255));
    ListWithColumns(lv, {353, 100, 80});
    // Without a header the rows start at the top of the list.
    SendMessage(lv, LVM_SETHEADHEIGHT, 0, 0);
    // Held while the rows and cells are filled in and lifted again below, before the page is
    // painted; the two calls belong together.
    SendMessage(lv, MSG_FREEZECTRL, 1, 0);
    const char* names[] = {"Front door", "Garage", "Garden", "Side gate"};
    // Four rows of 64 need 256 pixels and the list is 210 high, so the last row is cut at its
    // foot.
    for (int i = 0; i < 4; ++i) {
        const LRESULT row = AddRow(lv, i);
        SetCell(lv, row, 0, names[i]);
        SetCell(lv, row, 1, ("00" + std::to_string(i + 1)).c_str());
    }
    SendMessage(lv, MSG_FREEZECTRL, 0, 0);
    SendMessage(lv, LVM_SELECTITEM, 1, 0);
    HWND lb = Make("listbox", "", 0, 0, 12, {620, 130, 790, 300});
    SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("English"));
    SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Deutsch"));
    SendMessage(lb, LB_SETCURSEL, 1, 0);
    HWND combo = Make("combobox", "", 0x140B, 0, 13, {620, 310, 790, 410});
    for (const char* s : {"External Intercom", "Internal Intercom"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    // Painting and the waiting messages have to be finished before the pixels are read.
    UpdateWindow(page, TRUE);
    Settle();
    ExpectPicture(GUI_REF_DIR "/controls", GuiPlanePixels(0, 0, 800, 420), 800, 420, 24, 600);
}

TEST_F(GuiControls, ListViewRowOperationsKeepOrderSelectionAndCells) {
    // At 321 pixels high and without a header, the list has room for five rows of 64.
    const HWND lv = ListWithColumns(Make("listview", "", 0, 0, 20, {0, 0, 589, 321}), {200, 333});
    SendMessage(lv, LVM_SETHEADHEIGHT, 0, 0);
    std::vector<LRESULT> rows;
    for (int i = 0; i < 8; ++i) {
        rows.push_back(AddRow(lv, i));
        SetCell(lv, rows.back(), 0, ("row" + std::to_string(i)).c_str());
    }
    // A message and the state expected after it. The steps share one list and each starts from
    // what the one before left, so their order matters.
    struct Step {
        const char* what;
        int msg;
        // The row's index, used when l is 0; otherwise l names the row by its handle and this is
        // not the row meant.
        WPARAM w;
        LPARAM l;
        LRESULT result;
        int count;
        int selected;  // index, -1 none
        int rectTop;   // LVM_GETSELECTEDITEMRECT top, -1 when it answers 0
    };
    // The tops are 1 + 64 * (selected row - first row in view). Choosing row 6 makes row 2 the
    // first of five, so its top is 1 + 4 * 64 = 257. Showing row 0 leaves the selection alone, and
    // row 6 is then reported at 385, below the view. Deleting row 0 moves the selection from index
    // 2 to 1, so its top becomes 65.
    const Step steps[] = {
        {"select row 0", LVM_SELECTITEM, 0, 0, 0, 8, 0, 1},
        {"choose row 6 scrolls it in", LVM_CHOOSEITEM, 6, 0, 0, 8, 6, 1 + 4 * 64},
        {"show row 0 scrolls back", LVM_SHOWITEM, 0, 0, 0, 8, 6, 1 + 6 * 64},
        {"select by handle", LVM_SELECTITEM, 0, static_cast<LPARAM>(rows[2]), 0, 8, 2, 1 + 2 * 64},
        {"choose beyond the rows is refused", LVM_CHOOSEITEM, 8, 0, -1, 8, 2, 1 + 2 * 64},
        {"delete a row above the selection", LVM_DELITEM, 0, static_cast<LPARAM>(rows[0]), 0, 7, 1, 1 + 64},
        {"delete the selected row", LVM_DELITEM, 1, 0, 0, 6, -1, -1},
        {"delete an unknown handle", LVM_DELITEM, 0, 0x7FFFFFFF, -1, 6, -1, -1},
        {"delete all", LVM_DELALLITEM, 0, 0, 0, 0, -1, -1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(SendMessage(lv, s.msg, s.w, s.l), s.result) << s.what;
        EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), s.count) << s.what;
        EXPECT_EQ(SendMessage(lv, LVM_GETSELECTEDINDEX, 0, 0), s.selected) << s.what;
        RECT r{};
        // Answers 0 when no row is selected; r then says nothing and only the -1 is compared.
        const LRESULT has = SendMessage(lv, LVM_GETSELECTEDITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
        EXPECT_EQ(has ? r.top : -1, s.rectTop) << s.what;
        if (has) {
            EXPECT_EQ(r.bottom - r.top, 64) << s.what;
        }
    }
}

// Five 64-pixel rows fit: after a deletion the view shows as many rows as are left to show, the
// first row in view moving up only as far as that needs.
TEST_F(GuiControls, ADeletionLeavesTheViewFullOfRows) {
    struct Case {
        int rows;
        int shownLast;  // the row chosen before, which scrolls the view to it
        int deleted;
        int first;  // the first row in view afterwards
    };
    // Take {7, 6, 3, 1}: choosing row 6 of seven puts row 2 first. Six rows remain after the
    // deletion, and five of them fill the view only if the first is row 1 or above, so it moves up
    // by one. In {7, 3, 6, 0} row 3 was in view from the start, so nothing had scrolled.
    const Case cases[] = {
        {1, 0, 0, 0}, {5, 4, 4, 0}, {5, 0, 2, 0}, {6, 5, 5, 0}, {6, 5, 0, 0}, {6, 5, 3, 0}, {6, 0, 5, 0},
        {7, 6, 6, 1}, {7, 6, 3, 1}, {7, 6, 1, 1}, {7, 3, 6, 0}, {8, 7, 7, 2}, {8, 7, 2, 2}, {9, 8, 0, 3},
    };
    for (const Case& c : cases) {
        // A new list for each case, so no scroll position carries over from the last one.
        const HWND lv = ListWithColumns(Make("listview", "", 0, 0, 23, {0, 0, 589, 323}), {589});
        SendMessage(lv, LVM_SETHEADHEIGHT, 0, 0);
        std::vector<LRESULT> rows;
        for (int i = 0; i < c.rows; ++i) rows.push_back(AddRow(lv, i));
        SendMessage(lv, LVM_CHOOSEITEM, static_cast<WPARAM>(c.shownLast), 0);
        // Deletes by handle, which names the same row wherever the view is scrolled.
        SendMessage(lv, LVM_DELITEM, 0, static_cast<LPARAM>(rows[static_cast<std::size_t>(c.deleted)]));
        const std::string label = std::to_string(c.rows) + " rows, row " + std::to_string(c.deleted);
        ASSERT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), c.rows - 1) << label;
        // After the only row is deleted there is none left to select and measure.
        if (c.rows > 1) {
            // The first row's place, above the view when it is scrolled: 1 - 64 per row above.
            SendMessage(lv, LVM_SELECTITEM, 0, 0);
            RECT r{};
            ASSERT_EQ(SendMessage(lv, LVM_GETSELECTEDITEMRECT, 0, reinterpret_cast<LPARAM>(&r)), 1) << label;
            // Selecting, unlike choosing, does not scroll, so the rectangle still shows the view
            // the deletion left. With row 2 first, row 0 lies at 1 - 128 = -127.
            EXPECT_EQ(r.top, 1 - 64 * c.first) << label;
        }
        DestroyWindow(lv);
    }
}

TEST_F(GuiControls, ListViewCellsFollowTheirRowsAndColumns) {
    const HWND lv = ListWithColumns(Make("listview", "", 0, 0, 21, {0, 0, 400, 200}), {100, 100});
    const LRESULT a = AddRow(lv, 0), b = AddRow(lv, 1);
    SetCell(lv, a, 0, "a0");
    SetCell(lv, a, 1, "a1");
    SetCell(lv, b, 0, "b0");
    const LRESULT first = AddRow(lv, 0);  // inserted before both
    SetCell(lv, first, 1, "new");
    EXPECT_EQ(SendMessage(lv, LVM_GETSELECTEDITEM, 0, 0), 0) << "nothing selected yet";
    // The handle still finds its row although the insertion moved it from index 0 to 1.
    EXPECT_EQ(CellText(lv, a, 1), "a1");
    // Handle 0 names the row by the record's index.
    LVSUBITEM byIndex{0, 0, 1, nullptr, 0, 0, 0};
    char buf[16] = {};
    byIndex.pszText = buf;
    byIndex.nTextMax = sizeof buf;
    // With wParam 0 the record's row 0 decides, and that is now the row inserted in front, not a.
    SendMessage(lv, LVM_GETSUBITEMTEXT, 0, reinterpret_cast<LPARAM>(&byIndex));
    EXPECT_STREQ(buf, "new");
    // A column inserted in front moves the cells right; deleting it moves them back.
    LVCOLUMN front{0, 50, nullptr, 0, 0, nullptr, 0};
    // Goes in at index 0, so the cell "a1" moves from column 1 to column 2.
    SendMessage(lv, LVM_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&front));
    EXPECT_EQ(SendMessage(lv, LVM_GETCOLUMNCOUNT, 0, 0), 3);
    EXPECT_EQ(CellText(lv, a, 2), "a1");
    EXPECT_EQ(SendMessage(lv, LVM_DELCOLUMN, 0, 0), 0);
    EXPECT_EQ(CellText(lv, a, 1), "a1");
    LVSUBITEM text{0, 0, 0, const_cast<char*>("renamed"), 0, 0, 0};
    SendMessage(lv, LVM_SETSUBITEMTEXT, static_cast<WPARAM>(b), reinterpret_cast<LPARAM>(&text));
    EXPECT_EQ(CellText(lv, b, 0), "renamed");
    // The list has columns 0 and 1 again at this point, so 5 is out of range.
    LVSUBITEM bad{0, 0, 5, const_cast<char*>("x"), 0, 0, 0};
    EXPECT_EQ(SendMessage(lv, LVM_SETSUBITEM, static_cast<WPARAM>(b), reinterpret_cast<LPARAM>(&bad)), -1)
        << "a column that does not exist";
    EXPECT_EQ(SendMessage(lv, LVM_SETSUBITEM, static_cast<WPARAM>(b), 0), -1) << "no record";
}

TEST_F(GuiControls, ListViewClickSelectsTheRowAndTellsTheParent) {
    const HWND lv = ListWithColumns(Make("listview", "", 0, 0, 22, {0, 0, 400, 300}), {400});
    SendMessage(lv, LVM_SETHEADHEIGHT, 0, 0);
    for (int i = 0; i < 3; ++i) AddRow(lv, i);
    // One pixel of border, the 64 of row 0 and ten more make y = 75, which lies in row 1.
    SendMessage(lv, MSG_LBUTTONDOWN, 0, MAKE_POS_LPARAM(10, 1 + 64 + 10));
    EXPECT_EQ(SendMessage(lv, LVM_GETSELECTEDINDEX, 0, 0), 1);
    // The parent hears of the new selection before it hears of the click.
    EXPECT_EQ(Codes(), (std::vector<int>{LVN_SELCHANGE, LVN_ITEMCLK}));
}

TEST_F(GuiControls, SingleLineEditTypesLettersWithinItsLimit) {
    const HWND e = Make("sledit", "", 0, 0, 30, {0, 0, 200, 40});
    // The limit counts characters: "aä12" is four of them although it takes five bytes.
    SendMessage(e, EM_LIMITTEXT, 4, 0);
    SendMessage(e, MSG_CHAR, 'a', 0);
    SendMessage(e, MSG_CHAR, 0xA4C3, 0);  // "ä" as two UTF-8 bytes, first in the low byte
    SendMessage(e, MSG_CHAR, 0x0A, 0);    // a control character types nothing
    SendMessage(e, MSG_CHAR, '1', 0);
    SendMessage(e, MSG_CHAR, '2', 0);
    SendMessage(e, MSG_CHAR, '3', 0);  // beyond the limit
    char buf[32];
    GetWindowText(e, buf, sizeof buf);
    // The literal is split because a hex escape takes every hex digit after it; written together,
    // \xA4 would swallow the 12.
    EXPECT_STREQ(buf,
                 "a\xC3\xA4"
                 "12");
    // Four letters typed give four changes. The control character reports nothing, and the '3'
    // that no longer fits gives EN_MAXTEXT and no change.
    EXPECT_EQ(Codes(), (std::vector<int>{EN_CHANGE, EN_CHANGE, EN_CHANGE, EN_CHANGE, EN_MAXTEXT}));
    int line = -1, pos = -1;
    // Both parameters carry the addresses of the ints to fill, not values.
    SendMessage(e, EM_GETCARETPOS, reinterpret_cast<WPARAM>(&line), reinterpret_cast<LPARAM>(&pos));
    EXPECT_EQ(pos, 4) << "characters, not bytes";
    // Position 2 is behind the "ä", which is byte 3 of the text.
    SendMessage(e, EM_SETCARETPOS, 0, 2);
    SendMessage(e, MSG_KEYDOWN, SCANCODE_BACKSPACE, 0);  // removes the whole two-byte letter
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "a12");
    SendMessage(e, EM_LIMITTEXT, 0, 0);
    SendMessage(e, MSG_CHAR, 'x', 0);
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "a12") << "limit 0 takes no more letters";
    SetWindowText(e, "0123456789");
    EXPECT_EQ(GetWindowTextLength(e), 0) << "a set text is cut to the limit too";
}

TEST_F(GuiControls, PasswordEditKeepsTheDigitsButNeverDrawsThem) {
    const HWND e = Make("sledit", "", ES_PASSWORD, 0, 31, {0, 0, 200, 40});
    SetWindowElementAttr(e, WE_FGC_WINDOW, 0xffffff);
    SetWindowElementAttr(e, WE_BGC_WINDOW, 0xff32160e);
    for (char c : std::string("4711")) SendMessage(e, MSG_CHAR, static_cast<WPARAM>(c), 0);
    char buf[8];
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "4711");
    UpdateWindow(page, TRUE);
    // What shows is four marks, the same as a typed "****" shows.
    const auto secret = GuiPlanePixels(0, 0, 200, 40);
    // Without the style the edit draws its text as it is, so the four stars below are real
    // characters. Equal pixels then mean that the password's picture depends on its length and not
    // on its digits.
    ExcludeWindowStyle(e, ES_PASSWORD);
    SetWindowText(e, "****");
    UpdateWindow(page, TRUE);
    EXPECT_EQ(GuiPlanePixels(0, 0, 200, 40), secret);
    // Compares with a flat area of the first pixel's colour; two empty pictures would have passed
    // the check above as well.
    EXPECT_NE(secret, std::vector<std::uint32_t>(secret.size(), secret[0])) << "something was drawn";
}

TEST_F(GuiControls, MultiLineEditMovesItsCaretByLineAndPosition) {
    const HWND e = Make("mledit", "first\nsecond line\nthird", 0, 0, 32, {0, 0, 300, 60});
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
    int line = -1, pos = -1;
    SendMessage(e, EM_GETLINECARETPOS, reinterpret_cast<WPARAM>(&line), reinterpret_cast<LPARAM>(&pos));
    EXPECT_EQ(line, 2);
    EXPECT_EQ(pos, 5);
    // "second line" has 11 characters, so position 99 becomes 11.
    SendMessage(e, EM_SETLINECARETPOS, 1, 99);  // clamped to the line's end
    SendMessage(e, EM_GETLINECARETPOS, reinterpret_cast<WPARAM>(&line), reinterpret_cast<LPARAM>(&pos));
    EXPECT_EQ(line, 1);
    EXPECT_EQ(pos, 11);
    SendMessage(e, MSG_KEYDOWN, SCANCODE_ENTER, 0);
    SendMessage(e, MSG_CHAR, 'x', 0);
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 4);
    char buf[64];
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "first\nsecond line\nx\nthird");
    // The caret goes up from position 1 of the "x" line and keeps that position in the longer line
    // above.
    SendMessage(e, MSG_KEYDOWN, SCANCODE_CURSORBLOCKUP, 0);
    SendMessage(e, EM_GETLINECARETPOS, reinterpret_cast<WPARAM>(&line), reinterpret_cast<LPARAM>(&pos));
    EXPECT_EQ(line, 1);
    EXPECT_EQ(pos, 1);
}

// A text longer than the field scrolls under the finger and by its scroll bar (WS_VSCROLL): a drag
// on the text moves it with the finger, a drag of the thumb moves the view along the text, a tap
// on the track beside the thumb turns a page. The caret, moved, is brought back into view.
TEST_F(GuiControls, MultiLineEditScrollsByTheFingerAndByItsScrollBar) {
    std::string text;  // 38 lines of 60 characters: the field holds them all
    // "line ", two digits, 52 dots and the line break make 60 characters. Counting from 10 keeps
    // the number at two digits, 10 to 47.
    for (int i = 0; i < 38; ++i) text += "line " + std::to_string(i + 10) + std::string(52, '.') + "\n";
    // A line break at the very end would count as a 39th, empty line.
    text.pop_back();
    constexpr RECT kField{6, 42, 589, 363};
    const HWND e = Make("mledit", text.c_str(), WS_VSCROLL, 0, 33, kField);
    EXPECT_EQ(GetWindowTextLength(e), static_cast<int>(text.size()));
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 38);
    SendMessage(e, EM_SETCARETPOS, 0, 0);
    const HDC dc = GetClientDC(e);
    const int lh = GetFontHeight(dc);
    ReleaseDC(dc);
    // The 2 is the border, one pixel above and one below. If a line were 20 high, the 319 pixels
    // inside would show 15 lines and the last possible top line would be 23.
    const int visible = (kField.bottom - kField.top - 2) / lh, last = 38 - visible;
    // The top line in view, from where the caret of line 0 stands.
    const auto top = [&] {
        POINT p{};
        GetCaretPos(e, &p);
        return (2 - p.y) / lh;
    };
    // The pen on the field's own points: pressed there, then (held by the field) on the screen.
    const auto press = [&](int x, int y) { SendMessage(e, MSG_LBUTTONDOWN, 0, MAKE_POS_LPARAM(x, y)); };
    const auto move = [&](int x, int y) {
        SendMessage(e, MSG_MOUSEMOVE, 0, MAKE_POS_LPARAM(kField.left + x, kField.top + y));
    };
    // Lifts at the screen's corner, outside the field, and the drag must end there too.
    const auto lift = [&] { SendMessage(e, MSG_LBUTTONUP, 0, 0); };
    // The field is 583 wide, so this is x = 575, the middle of the bar.
    const int bar = kField.right - kField.left - 8;   // a point of the scroll bar, 16 wide
    const int foot = kField.bottom - kField.top - 5;  // the foot of its track
    struct Step {
        const char* what;
        std::function<void()> pen;
        int top;
    };
    const Step steps[] = {
        {"the text dragged up by five lines",
         [&] { press(100, 200), move(100, 200 - 5 * lh - lh / 2), lift(); }, 5},
        {"and down by two", [&] { press(100, 100), move(100, 100 + 2 * lh), lift(); }, 3},
        {"dragged far beyond its end", [&] { press(100, 300), move(100, -2000), lift(); }, last},
        {"the thumb dragged from the foot to the top", [&] { press(bar, foot), move(bar, -1000), lift(); },
         0},
        {"a tap on the track below the thumb", [&] { press(bar, foot), lift(); }, visible},
        {"a tap on the track above the thumb", [&] { press(bar, 5), lift(); }, 0},
        {"the thumb dragged from the top to the foot", [&] { press(bar, 5), move(bar, 1000), lift(); }, last},
        {"a tap on the text", [&] { press(100, 100), lift(); }, last},
    };
    for (const Step& s : steps) {
        s.pen();
        EXPECT_EQ(top(), s.top) << s.what;
        EXPECT_EQ(GetCapture(), 0u) << s.what << ": the lift lets the pen go";
    }
    UpdateWindow(page, TRUE);
    // A pixel inside the bar and ten above the field's bottom edge. The view is at its end here,
    // so the thumb has to cover it in the foreground colour.
    const gal_pixel thumb = GuiPlanePixels(kField.left + bar, kField.bottom - 10, 1, 1)[0];
    EXPECT_EQ(thumb, GetWindowElementPixel(e, WE_FGC_WINDOW) & 0xFFFFFF) << "the thumb at the foot";
    SendMessage(e, MSG_KEYDOWN, SCANCODE_CURSORBLOCKDOWN, 0);  // the caret moves to line 1
    EXPECT_EQ(top(), 0) << "the moved caret is brought back into view";
}

TEST_F(GuiControls, ButtonClicksOnlyWhenReleasedOnItself) {
    // Asks for the push and release notifications besides the click; the check box below goes
    // without them.
    const HWND b = Make("button", "OK", BS_NOTIFY, 0, 40, {100, 100, 200, 150});
    const HWND c = Make("button", "Box", BS_AUTOCHECKBOX, 0, 41, {300, 100, 400, 150});
    SendMessage(b, MSG_LBUTTONDOWN, 0, MAKE_POS_LPARAM(5, 5));
    SendMessage(b, MSG_LBUTTONUP, 0, MAKE_POS_LPARAM(150, 120));  // screen: on the button
    SendMessage(b, MSG_LBUTTONDOWN, 0, MAKE_POS_LPARAM(5, 5));
    // The press took the capture, so this release still reaches the button although it lies
    // outside 100 to 200.
    SendMessage(b, MSG_LBUTTONUP, 0, MAKE_POS_LPARAM(500, 300));  // released elsewhere
    // A release on the button gives BN_UNPUSHED and then the click; one elsewhere gives
    // BN_UNHILITE and no click.
    EXPECT_EQ(Codes(), (std::vector<int>{BN_PUSHED, BN_UNPUSHED, BN_CLICKED, BN_PUSHED, BN_UNHILITE}));
    EXPECT_EQ(GetCapture(), HWND_NULL);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessage(c, MSG_LBUTTONDOWN, 0, MAKE_POS_LPARAM(5, 5));
    SendMessage(c, MSG_LBUTTONUP, 0, MAKE_POS_LPARAM(350, 120));
    // The box changes its own check mark on a click; the page does nothing for it.
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(GuiControls, ElementAttributesKeepValuesAndSetTheBackground) {
    const HWND s = Make("static", "x", 0, 0, 50, {0, 0, 10, 10});
    // The call returns the value it replaces, and here the old and the new colour are the same.
    EXPECT_EQ(SetWindowElementAttr(s, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 255)), MakeRGBA(14, 22, 50, 255))
        << "the class background was the old value";
    EXPECT_EQ(GetWindowBkColor(s) & 0xFFFFFF, 0x0E1632u);
    // Red is in the lowest byte of such a value: 7E red, 98 green, B3 blue. A screen pixel has red
    // on top, hence 0x7E98B3 below.
    SetWindowElementAttr(s, WE_FGC_WINDOW, 0xFFB3987E);
    EXPECT_EQ(GetWindowElementAttr(s, WE_FGC_WINDOW), 0xFFB3987Eu);
    EXPECT_EQ(GetWindowElementPixel(s, WE_FGC_WINDOW) & 0xFFFFFF, 0x7E98B3u) << "RGBA becomes a screen pixel";
    EXPECT_EQ(SetWindowElementAttr(s, 0x4000, 1), static_cast<DWORD>(-1)) << "no such element";
    EXPECT_EQ(GetWindowElementAttr(HWND_INVALID, WE_FGC_WINDOW), static_cast<DWORD>(-1));
    EXPECT_TRUE(SetWindowElementRenderer(s, "skin", nullptr));
    EXPECT_FALSE(SetWindowElementRenderer(s, "nonesuch", nullptr));
}

namespace {
// Presses heard so far. The keypad's callbacks are plain functions without a context argument, so
// their results are kept in globals.
int g_tones = 0;
// Starts at -1, which is neither shown (1) nor hidden (0), so a keypad that reported nothing would
// be noticed.
int g_status = -1;
int Tone() {
    return ++g_tones;
}
int Status(int shown) {
    return g_status = shown;
}
// The screen position of the key in row r, column c of the keypad.
LPARAM KeyAt(int r, int c) {
    // The keypad is a grid of ten columns and four rows, and the point lies five pixels inside the
    // key's upper left corner. It counts from the keypad's own corner, not the screen's.
    return MAKE_POS_LPARAM(c * (SOFTKEYPAD_WIDTH / 10) + 5, r * (SOFTKEYPAD_HEIGHT / 4) + 5);
}
}  // namespace

TEST_F(GuiControls, SoftKeypadTypesIntoTheFocusedEdit) {
    const HWND e = Make("sledit", "", 0, 0, 60, {10, 10, 300, 50});
    // The keypad is given no target window; its letters go to the page's focused child, so the
    // focus is set first.
    SetFocusChild(e);
    setPlayAudioCallback(Tone);
    const HWND pad = mgiCreateSoftKeypadEx(Status, 0, 170, 0, 0, 1);
    ASSERT_NE(pad, HWND_INVALID);
    initSoftKeypad(1);
    MoveWindow(pad, 0, 170, SOFTKEYPAD_WIDTH, SOFTKEYPAD_HEIGHT, TRUE);
    ShowWindow(pad, SW_SHOW);
    Settle();
    EXPECT_EQ(g_status, 1) << "the keypad told that it shows";
    ExpectPicture(GUI_REF_DIR "/softkeypad", GuiPlanePixels(0, 170, SOFTKEYPAD_WIDTH, SOFTKEYPAD_HEIGHT),
                  SOFTKEYPAD_WIDTH, SOFTKEYPAD_HEIGHT, 24, 300);
    // Counts only the presses from here on.
    g_tones = 0;
    // The seven presses leave q, then A by way of shift, then 7 after the change to the digits,
    // which backspace removes again, and 9. Shift, the change of layout and backspace type no
    // letter but sound all the same. Each key acts on the press, without a release.
    SendMessage(pad, MSG_LBUTTONDOWN, 0, KeyAt(0, 0));  // q
    SendMessage(pad, MSG_LBUTTONDOWN, 0, KeyAt(2, 0));  // shift
    SendMessage(pad, MSG_LBUTTONDOWN, 0, KeyAt(1, 0));  // A
    SendMessage(pad, MSG_LBUTTONDOWN, 0, KeyAt(3, 0));  // to the digits
    SendMessage(pad, MSG_LBUTTONDOWN, 0, KeyAt(0, 6));  // 7
    SendMessage(pad, MSG_LBUTTONDOWN, 0, KeyAt(1, 9));  // backspace
    SendMessage(pad, MSG_LBUTTONDOWN, 0, KeyAt(0, 8));  // 9
    Settle();
    char buf[16];
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "qA9");
    EXPECT_EQ(g_tones, 7) << "every press sounds";
    mgiEnableSoftKeypad(FALSE);
    SendMessage(pad, MSG_LBUTTONDOWN, 0, KeyAt(0, 0));
    Settle();
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "qA9") << "a disabled keypad types nothing";
    // The switch takes no window handle, so it is set back and not left off for a keypad made
    // later.
    mgiEnableSoftKeypad(TRUE);
    ShowWindow(pad, SW_HIDE);
    // The posted message with 0 is what brings the hidden state to Status, once Settle has let it
    // through.
    PostMessage(pad, MSG_SHOWWINDOW, 0, 0);
    Settle();
    EXPECT_EQ(g_status, 0);
    Close(pad);
    // Cleared after the keypad is closed, so no press can still come to it.
    setPlayAudioCallback(nullptr);
}

TEST_F(GuiControls, AMemoryDcComposedOffScreenLandsInTheWindowInOneCopy) {
    // The tiles' way: draw into a memory DC with alpha off, copy the band below the top line.
    const HWND tile = Make("static", "", 0, 0, 70, {100, 100, 291, 190});
    // The tile has to be painted before the copy, since the rows left out are expected to show its
    // background.
    Settle();
    const HDC client = GetClientDC(tile);
    const HDC mem = CreateCompatibleDCEx(client, 191, 90);
    ASSERT_NE(mem, HDC_INVALID);
    SetMemDCAlpha(mem, 0, 0);
    SetBrushColor(mem, RGB2Pixel(mem, 200, 0, 0));
    FillBox(mem, 0, 0, 191, 90);
    SetPenColor(mem, 0xFFFFFFFF);
    SetPenWidth(mem, 3);
    // The pen is three wide, but the line runs along row 0 and stays within the rows the copy
    // leaves out.
    LineEx(mem, 0, 0, 191, 0);
    // Copies from row 3 down: 87 rows, which with the three left out make the tile's 90.
    BitBlt(mem, 0, 3, 191, 87, client, 0, 3, 0);
    DeleteMemDC(mem);
    ReleaseDC(client);
    auto gui = PF_GuiPlane();
    EXPECT_EQ(gui[(100 + 1) * PF_SCREEN_WIDTH + 150] & 0xFFFFFF, 0x0E1632u)
        << "the top band kept what it showed";
    // Row 103 of the screen is the first one copied; 0xC8 is the brush's red of 200.
    EXPECT_EQ(gui[(100 + 3) * PF_SCREEN_WIDTH + 150] & 0xFFFFFF, 0xC80000u);
    // The last row and last column of the tile, which covers 100 to 290 across, so the copy is
    // checked to its far corner.
    EXPECT_EQ(gui[(100 + 89) * PF_SCREEN_WIDTH + 290] & 0xFFFFFF, 0xC80000u);
    EXPECT_EQ(gui[(100 + 90) * PF_SCREEN_WIDTH + 150] & 0xFFFFFF, 0x0E1632u) << "nothing below the tile";
    EXPECT_EQ(CreateCompatibleDCEx(client, 0, 90), HDC_INVALID) << "no DC of no size";
}

TEST_F(GuiControls, ComboBoxShowsTheChoiceOfItsList) {
    const HWND combo = Make("combobox", "", 0x140B, 0, 80, {0, 0, 200, 150});
    // The answer is the index of the new entry.
    EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one")), 0);
    EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two")), 1);
    EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, 0), CB_ERR) << "no text";
    HWND edit = HWND_INVALID, list = HWND_INVALID;
    // The combo box is made of an edit and a list; their handles come back through the two
    // addresses.
    SendMessage(combo, CB_GETCHILDREN, reinterpret_cast<WPARAM>(&edit), reinterpret_cast<LPARAM>(&list));
    ASSERT_NE(edit, HWND_INVALID);
    ASSERT_NE(list, HWND_INVALID);
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    char buf[16];
    GetWindowText(edit, buf, sizeof buf);
    EXPECT_STREQ(buf, "two");
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 5, 0), CB_ERR);
    // A click on the first row of the list chooses it and tells the combo box's parent.
    SendMessage(list, MSG_LBUTTONDOWN, 0, MAKE_POS_LPARAM(5, 5));
    GetWindowText(edit, buf, sizeof buf);
    EXPECT_STREQ(buf, "one");
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    // back() needs an entry, so the test stops here if nothing was notified.
    ASSERT_FALSE(notes.empty());
    // The click went to the inner list, but the page hears of it under the combo box's own id.
    EXPECT_EQ(notes.back().id, 80);
    EXPECT_EQ(notes.back().code, CBN_SELCHANGE);
}

TEST_F(GuiControls, ADestroyedFontLeavesItsWindowsTheSystemFont) {
    PLOGFONT big = CreateLogFont("ttf", "qor14", "UTF-8", 'd', 'r', 'n', 'c', 'n', 'n', 40, 0);
    const HWND s = Make("static", "A", 0, 0, 90, {0, 0, 100, 60});
    SetWindowFont(s, big);
    EXPECT_EQ(GetWindowFont(s), big);
    // The window still holds this font. Destroying it has to move the window to the system font,
    // or the next paint would use freed memory.
    DestroyLogFont(big);
    EXPECT_EQ(GetWindowFont(s), GetSystemFont(0));
    UpdateWindow(page, TRUE);  // paints with the system font, not the freed one
    // Neither null nor the system font may be freed here; both calls have to do nothing.
    DestroyLogFont(nullptr);
    DestroyLogFont(GetSystemFont(0));
    EXPECT_GT(GetSystemFont(0)->height, 0) << "the system font stays";
}

// The standard control factory: each creation function's style, extended style, colours and font,
// and the refusals that create nothing.
#include "ctrlfactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gui_element.h"
#include "gui_fixture.h"
#include "gui_font.h"
#include "pagelayout.h"
#include "temp_root.h"
#include "uiservices.h"
#include "zel_button_basic.h"

namespace {

// Each table entry creates its control under this id, so one GetDlgItem call can tell whether the
// control is there. Tests that put several controls on a page add an offset to it.
constexpr int kId = 30;
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kBitmap = 0x1234;

using Creator = std::function<HWND(HWND parent, const RECT* rc)>;

// One row for both table tests. The style is compared whole, but the extended style only through
// the WS_EX_TRANSPARENT bit, so exStyle is either that bit or 0. Attributes not listed in attrs
// are not checked. States of one control differ by single bits: the check box goes from 0x08000003
// to 0x08004003 when on and to 0x0C000003 when disabled.
struct Case {
    std::string name;
    Creator create;
    DWORD style;
    DWORD exStyle;
    std::vector<std::pair<int, DWORD>> attrs;
    int fontSize;  // 0: the factory sets no font
};

// Built on the first call and kept, since the style test and the refusal test walk the same rows.
// A creation function added here is therefore tested for its looks and for its refusals at once.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"button",
         [](HWND p, const RECT* r) { return CreateButtonCtrl(p, r, kId, "OK", 0); },
         WS_CHILD | WS_VISIBLE,
         WS_EX_TRANSPARENT,
         {},
         0},
        {"disabled button",
         [](HWND p, const RECT* r) { return CreateButtonCtrl(p, r, kId, "OK", 1); },
         0x4C000000,
         WS_EX_TRANSPARENT,
         {},
         0},
        {"static",
         [](HWND p, const RECT* r) { return CreateStaticCtrl(p, r, kId, "Text"); },
         0x48001010,
         WS_EX_TRANSPARENT,
         {{WE_FGC_WINDOW, kWhite}},
         18},
        {"static right",
         [](HWND p, const RECT* r) { return CreateStaticCtrlB(p, r, kId, "Text"); },
         0x48001030,
         WS_EX_TRANSPARENT,
         {{WE_FGC_WINDOW, kWhite}},
         18},
        {"static centred",
         [](HWND p, const RECT* r) { return CreateStaticCtrlC(p, r, kId, "Text"); },
         0x48001020,
         WS_EX_TRANSPARENT,
         {{WE_FGC_WINDOW, kWhite}},
         18},
        {"edit",
         [](HWND p, const RECT* r) { return CreateSLEditCtrl(p, r, kId, "12"); },
         0x48000100,
         0,
         {{WE_BGC_WINDOW, 0xFF5C1F0B}, {WE_BGC_DESKTOP, 0xFF85543A}},
         0},
        {"dark edit",
         [](HWND p, const RECT* r) { return CreateSLEditCtrlB(p, r, kId, "12"); },
         0x08010021,
         0,
         {{WE_BGC_WINDOW, 0xFF32160E}, {WE_FGC_WINDOW, kWhite}},
         0},
        {"multi-line edit",
         [](HWND p, const RECT* r) { return CreateMLEditCtrl(p, r, kId, "a\nb"); },
         0x48002100,
         0,
         {{WE_FGC_WINDOW, kWhite}},
         0},
        {"dark multi-line edit",
         [](HWND p, const RECT* r) { return CreateMLEditCtrlDark(p, r, kId, "a\nb"); },
         0x48082100,
         0,
         {{WE_BGC_WINDOW, 0xFF32160E}, {WE_FGC_WINDOW, kWhite}},
         0},
        {"list view",
         [](HWND p, const RECT* r) { return CreateListViewCtrl(p, r, kId, ""); },
         0x48000001,
         WS_EX_TRANSPARENT,
         {{WE_BGC_SELECTED_ITEM, 0xFF85543A}},
         0},
        {"push button",
         [](HWND p, const RECT* r) { return CreatePushButtonCtrl(p, r, kId, "OK", 0, 0); },
         0x48004080,
         0,
         {},
         0},
        {"list box",
         [](HWND p, const RECT* r) { return CreateListBoxCtrl(p, r, kId, "", 0); },
         0x08085002,
         0,
         {{WE_BGC_WINDOW, 0x632403}, {WE_BGC_SELECTED_ITEM, 0x85543A}, {WE_FGC_SELECTED_LOSTFOCUS, kWhite}},
         0},
        {"check box off",
         [](HWND p, const RECT* r) { return CreateCheckButtonCtrl(p, r, kId, "On", 0); },
         0x08000003,
         0,
         {{WE_BGC_WINDOW, 0x632403}, {WE_FGC_HIGHLIGHT_ITEM, kWhite}},
         0},
        {"check box on",
         [](HWND p, const RECT* r) { return CreateCheckButtonCtrl(p, r, kId, "On", 1); },
         0x08004003,
         0,
         {{WE_BGC_WINDOW, 0x632403}, {WE_FGC_HIGHLIGHT_ITEM, kWhite}},
         0},
        {"check box disabled",
         [](HWND p, const RECT* r) { return CreateCheckButtonCtrl(p, r, kId, "On", 2); },
         0x0C000003,
         0,
         {{WE_BGC_WINDOW, 0x632403}, {WE_FGC_HIGHLIGHT_ITEM, kWhite}},
         0},
        {"bitmap static",
         [](HWND p, const RECT* r) { return CreateBitmapStaticCtrl(p, r, kId, "", kBitmap); },
         0x48001A09,
         WS_EX_TRANSPARENT,
         {},
         0},
    };
    return cases;
}

class ControlFactory : public testing::Test {
protected:
    void SetUp() override {
        // Set before InitGUI, so that the GUI finds it when it starts; the last argument 1
        // replaces a value inherited from the shell.
        setenv("VALLORN_GUI", "headless", 1);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a GUI
        // that did not start. TearDown runs even then.
        ASSERT_EQ(InitGUI(0, nullptr), 0);
        InitFont();
        RegisterZELButtonControl();
        page_ = guitest::MakeMain(DefaultMainWinProc, {0, 0, 800, 480});
        ASSERT_NE(page_, HWND_INVALID);
    }
    // Undoes SetUp in reverse: the page and its controls go while their button class and fonts
    // still exist, and the GUI they all rest on ends last.
    void TearDown() override {
        guitest::Close(page_);
        UnregisterZELButtonControl();
        DeInitFont();
        TerminateGUI(0);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the root outlives the
    // whole GUI session of its test.
    TempRoot root_;
    HWND page_ = HWND_INVALID;
};

TEST_F(ControlFactory, EachControlHasItsStyleColoursAndFont) {
    const RECT rc{10, 20, 210, 80};
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const HWND h = c.create(page_, &rc);
        ASSERT_NE(h, HWND_INVALID);
        EXPECT_EQ(GetParent(h), page_);
        EXPECT_EQ(GetDlgItem(page_, kId), h);
        EXPECT_EQ(GetWindowStyle(h), c.style);
        // Masked, so that other extended bits do not matter; a row with 0 still demands that the
        // transparent bit is absent.
        EXPECT_EQ(GetWindowExStyle(h) & WS_EX_TRANSPARENT, c.exStyle);
        RECT placed{};
        GetWindowRect(h, &placed);
        EXPECT_EQ(placed.left, rc.left);
        EXPECT_EQ(placed.bottom, rc.bottom);
        for (auto [attr, value] : c.attrs)
            EXPECT_EQ(GetWindowElementAttr(h, attr), value) << std::hex << attr;
        // With 0 in the table the font is left unexamined, whatever the control shows.
        if (c.fontSize != 0) {
            ASSERT_NE(GetWindowFont(h), nullptr);
            EXPECT_EQ(GetWindowFont(h)->size, c.fontSize);
        }
        // Frees kId for the next row. With the old control still there, GetDlgItem could answer it
        // in place of the new one.
        DestroyWindow(h);
    }
}

// Where each label of the page lies when the page first paints.
struct FirstPaint {
    // Shared by all pages using Proc, because a window procedure is a plain function with no
    // object to write its findings to. A test has to clear it before it makes the next page.
    static std::map<HWND, RECT>& Seen() {
        static std::map<HWND, RECT> seen;
        return seen;
    }
    // Notes the children's rectangles before the default procedure handles the paint, so what is
    // kept is the layout the page had on entering its first paint. The map no longer being empty
    // is what stops later paints from overwriting it.
    static LRESULT Proc(HWND h, int msg, WPARAM w, LPARAM l) {
        if (msg == MSG_PAINT && Seen().empty())
            for (HWND c = GetNextChild(h, 0); c != 0 && c != HWND_INVALID; c = GetNextChild(h, c)) {
                RECT r{};
                GetWindowRect(c, &r);
                Seen()[c] = r;
            }
        return DefaultMainWinProc(h, msg, w, l);
    }
};

RECT RectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

// The page is built, then shown and painted as a page's loop would.
void ShowPage(HWND page) {
    // Marks the whole page as needing paint, so that Drain has a paint to handle even when nothing
    // changed since the last call.
    InvalidateRect(page, nullptr, TRUE);
    guitest::Drain(page, [](const MSG&) { return true; });
}

// The same label is tried on five pages, and what surrounds it decides where the second line goes.
// A button ending at 6 leaves 42 px above the label's top of 48, which is enough; one ending at 40
// leaves 8, which is not. With a further button starting at 80, just 10 px remain below the
// label's bottom of 70, so it keeps its box.
TEST_F(ControlFactory, ALabelLackingALineTakesFreeRoomAboveOrElseBelowAndNeverWhatElseIsThere) {
    const RECT rc{6, 48, 106, 70};  // one line high; the text takes two even at the smallest size
    // The rectangle comes by value, so a braced list can be passed and still have an address for
    // the factory. Buttons sharing kId + 1 do no harm, as none is looked up by id.
    const auto button = [](HWND page, RECT r) { CreateButtonCtrl(page, &r, kId + 1, "OK", 0); };
    enum Goes { kUp, kDown, kStays };
    // Hides the outer Case within this test. Here furnish adds the neighbours and goes is the edge
    // expected to move: kUp keeps the bottom, kDown keeps the top, kStays keeps both.
    struct Case {
        const char* name;
        std::function<void(HWND page)> furnish;
        Goes goes;
    };
    const Case cases[] = {
        {"a blank page", [](HWND) {}, kUp},
        {"a button above, far enough", [&](HWND p) { button(p, {0, 0, 200, 6}); }, kUp},
        // Made after the label: the layout waits for the whole page.
        {"a button above, too near", [&](HWND p) { button(p, {0, 10, 200, 40}); }, kDown},
        {"the title bar above", [](HWND p) { DeclareTitleBar(p); }, kDown},
        {"buttons above and below",
         [&](HWND p) {
             button(p, {0, 10, 200, 40});
             button(p, {0, 80, 200, 120});
         },
         kStays},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before the page is made: Proc records into an empty map only, so leftovers
        // of the previous case would keep this page from being recorded.
        FirstPaint::Seen().clear();
        const HWND page = guitest::MakeMain(FirstPaint::Proc, {0, 0, 800, 480});
        const HWND label = CreateStaticCtrl(page, &rc, kId, "Screen saver on");
        c.furnish(page);
        ShowPage(page);
        const RECT placed = RectOf(label);
        switch (c.goes) {
            case kUp:
                EXPECT_EQ(placed.bottom, rc.bottom);
                EXPECT_LT(placed.top, rc.top);
                break;
            case kDown:
                EXPECT_EQ(placed.top, rc.top);
                EXPECT_GT(placed.bottom, rc.bottom);
                break;
            case kStays:
                EXPECT_EQ(placed.top, rc.top);
                EXPECT_EQ(placed.bottom, rc.bottom);
                break;
        }
        EXPECT_GE(placed.top, c.goes == kDown ? 34 : 0) << "a label never leaves its page nor enters the bar";
        // Checked before the lookup below, since operator[] on a missing label would insert an
        // all-zero rectangle and blur the cause of the failure.
        ASSERT_TRUE(FirstPaint::Seen().contains(label));
        // In the kUp cases a label laid out during or after the paint would have been recorded
        // with its old top of 48, while the final top is smaller.
        EXPECT_EQ(FirstPaint::Seen()[label].top, placed.top) << "laid out before the page first paints";
        // Painting again moves nothing.
        ShowPage(page);
        EXPECT_EQ(RectOf(label).top, placed.top);
        guitest::Close(page);
    }
}

// The caption goes from short to long and back. The last step proves that the layout starts again
// from the rectangle given at creation: started from the grown box or the 16 px font, the label
// would keep its second line or its smaller text.
TEST_F(ControlFactory, ANewCaptionIsLaidOutAnew) {
    const RECT rc{6, 48, 106, 70};
    const HWND label = CreateStaticCtrl(page_, &rc, kId, "Volume");
    ShowPage(page_);
    EXPECT_EQ(RectOf(label).top, rc.top);
    EXPECT_EQ(GetWindowFont(label)->size, 18);
    SetWindowText(label, "Screen saver on");
    ShowPage(page_);
    EXPECT_LT(RectOf(label).top, rc.top) << "the longer caption takes a second line";
    EXPECT_EQ(GetWindowFont(label)->size, 16);
    SetWindowText(label, "Volume");
    ShowPage(page_);
    EXPECT_EQ(RectOf(label).top, rc.top) << "and gives it back";
    EXPECT_EQ(GetWindowFont(label)->size, 18);
}

// A control shown or hidden after the page was laid out: the label beside it keeps the gap from
// it while it shows, and has the room back once it is hidden.
TEST_F(ControlFactory, AControlShownOrHiddenLaterLaysTheLabelsBesideItOutAgain) {
    const char* volume = "Ring Tone Volume:";
    const HDC hdc = GetClientDC(page_);
    // The text is measured in the page font at run time, so the boxes below fit it to the pixel
    // whatever the font's glyph widths are.
    SelectFont(hdc, GetFont(FONT_PAGE));
    SIZE size{};
    GetTextExtent(hdc, volume, -1, &size);
    ReleaseDC(hdc);
    const int tight = static_cast<int>(size.cx) + 2;
    // The button starts 1 px after the label's box, which is itself 2 px wider than the text. For
    // a text 150 px wide, the box runs from 300 to 452, the button starts at 453 and the text ends
    // at 450, 3 px before it. From top to bottom the button spans more than the label, so the two
    // lie side by side.
    const RECT rc{300, 220, 300 + tight, 249}, beside{300 + tight + 1, 210, 400 + tight, 260};
    const HWND label = CreateStaticCtrl(page_, &rc, kId, volume);
    const HWND button = CreateButtonCtrl(page_, &beside, kId + 1, "OK", 0);
    // Hidden before the first layout, so the label is first laid out as if it had no neighbour.
    ShowWindow(button, SW_HIDE);
    ShowPage(page_);
    EXPECT_EQ(GetWindowFont(label)->size, 18) << "nothing beside it";
    ShowWindow(button, SW_SHOW);
    ShowPage(page_);
    EXPECT_EQ(GetWindowFont(label)->size, 16);
    EXPECT_LE(RectOf(label).right, beside.left - 8) << "a gap before the button shown";
    ShowWindow(button, SW_HIDE);
    ShowPage(page_);
    EXPECT_EQ(GetWindowFont(label)->size, 18) << "the room back";
}

TEST_F(ControlFactory, LabelsOfARowOrAColumnShareOneSizeAndKeepAGapFromTheControlBeside) {
    // Width of a text in one of the program's fonts; the length -1 measures up to the terminating
    // zero. The font is an index for GetFont, not a size: the test uses 2 for 16 px and FONT_PAGE
    // for 18 px.
    const auto width = [&](const char* text, int font) {
        const HDC hdc = GetClientDC(page_);
        SelectFont(hdc, GetFont(font));
        SIZE size{};
        GetTextExtent(hdc, text, -1, &size);
        ReleaseDC(hdc);
        return static_cast<int>(size.cx);
    };
    const char* longText = "Ring Tone Default Door";
    const char* volume = "Ring Tone Volume:";
    const int fitsSmall = width(longText, 2) + 1;  // one line only in the 16 px font
    const int tight = width(volume, FONT_PAGE) + 2;
    struct Label {
        const char* name;
        RECT rc;
        const char* text;
        int size;
    };
    // The positions make the groups. The row labels share the top 40, the column labels the left
    // edge 20, and the long label of the row starts at 10 so that it does not join the column. The
    // label named alone shares neither edge with another, which is why it keeps 18.
    const Label labels[] = {
        // A row: the second label would fit the page font, yet takes its neighbour's size.
        {"row, long", {10, 40, 10 + fitsSmall, 69}, longText, 16},
        {"row, short", {400, 40, 600, 69}, "Apartment", 16},
        // A column, likewise.
        {"column, long", {20, 100, 20 + fitsSmall, 129}, longText, 16},
        {"column, short", {20, 160, 220, 189}, "Volume", 16},
        // Its box holds it in the page font, but its text would end 3 px from the button, which
        // the page makes after it.
        {"beside a button", {300, 220, 300 + tight, 249}, volume, 16},
        {"alone", {450, 300, 750, 329}, "Volume", 18},
    };
    const RECT button{300 + tight + 1, 210, 400 + tight, 260};
    // Filled in the order of the table, so made[i] belongs to labels[i]. The ids run from kId + 1
    // upwards, well below the button's kId + 100.
    std::vector<HWND> made;
    for (const Label& l : labels)
        made.push_back(CreateStaticCtrl(page_, &l.rc, kId + 1 + static_cast<int>(made.size()), l.text));
    CreateButtonCtrl(page_, &button, kId + 100, "OK", 0);
    ShowPage(page_);
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(labels[i].name);
        EXPECT_EQ(GetWindowFont(made[i])->size, labels[i].size);
        const RECT placed = RectOf(made[i]);
        EXPECT_EQ(placed.bottom, labels[i].rc.bottom);
        // The text has to end within the placed box and within the original one, so a label cannot
        // pass by having been widened.
        EXPECT_LE(placed.left + width(labels[i].text, labels[i].size == 18 ? FONT_PAGE : 2),
                  std::min<int>(placed.right, labels[i].rc.right));
    }
    // Index 4 is the row named "beside a button"; a label inserted before it in the table shifts
    // this index.
    EXPECT_LE(RectOf(made[4]).right, button.left - GetFont(FONT_PAGE)->size)
        << "the label's box ends an em before the button: texts nearer read as one";
}

TEST_F(ControlFactory, TheBitmapStaticKeepsItsBitmapAsAdditionalData) {
    const RECT rc{0, 0, 50, 50};
    const HWND h = CreateBitmapStaticCtrl(page_, &rc, kId, "", kBitmap);
    ASSERT_NE(h, HWND_INVALID);
    EXPECT_EQ(GetWindowAdditionalData(h), kBitmap);
}

// Each call has one thing wrong and the rest good, so a refusal can be put down to that one thing.
// The turned-over rectangle is -90 wide and -40 high, which a test for zero alone would let
// through.
TEST_F(ControlFactory, NoParentNoRectangleOrAnEmptyOneCreatesNothing) {
    const RECT good{10, 10, 100, 50};
    const std::pair<const char*, RECT> empty[] = {
        {"no width", {10, 10, 10, 50}}, {"no height", {10, 10, 100, 10}}, {"turned over", {100, 50, 10, 10}}};
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.create(HWND_INVALID, &good), HWND_INVALID);
        EXPECT_EQ(c.create(page_, nullptr), HWND_INVALID);
        for (const auto& [what, rc] : empty) EXPECT_EQ(c.create(page_, &rc), HWND_INVALID) << what;
        // Catches a creation function that answers HWND_INVALID but has left a child on the page
        // all the same.
        EXPECT_EQ(GetDlgItem(page_, kId), 0u);
    }
}

}  // namespace

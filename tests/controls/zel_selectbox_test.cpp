// The select box: its geometry, opening and choosing through the touch device, closing by
// itself on the virtual clock, its messages and enabling.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "gui_picture.h"
#include "winlist.h"

using namespace controlstest;

namespace {

constexpr int kSelectBoxId = 40;
constexpr RECT kDown = {100, 236, 400, 296};  // three items below: open to 476
constexpr RECT kUp = {400, 376, 700, 436};    // three items above: open from 196

class SelectBox : public ControlTest {
protected:
    HWND Make(RECT r, int dropup, int cursel = 0, std::vector<int> items = {178, 179, 427}, DWORD extra = 0) {
        ZEL_SELECTBOXINI ini = {.style = WS_CHILD | WS_VISIBLE | extra,
                                .cursel = cursel,
                                .dropup = dropup,
                                .pressproc = CountPress};
        for (std::size_t i = 0; i < items.size(); ++i) ini.textids[i] = items[i];
        return Styled(CreateSelectBoxButtonWindow(page, kSelectBoxId, &r, &ini));
    }
    static ZEL_SELECTBOX* Data(HWND h) { return ZEL_Record<ZEL_SELECTBOX>(h); }
    static RECT Where(HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        return r;
    }
    static int Middle(const RECT& r) { return (r.left + r.right) / 2; }
    void Open(HWND box) {
        const RECT r = Where(box);
        Tap(Middle(r), (r.top + r.bottom) / 2);
        ASSERT_EQ(Data(box)->mode, SB_MODE_OPEN);
    }
    std::vector<Heard> Changes() const { return HeardLog(); }
};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST_F(SelectBox, ADownwardBoxOpensBelowAndRowsFollowThePen) {
    const HWND box = Make(kDown, 0);
    EXPECT_EQ(Data(box)->count, 3);
    Open(box);
    EXPECT_TRUE(Same(Where(box), {100, 236, 400, 476}));
    EXPECT_EQ(Data(box)->hover, 1);
    struct Case {
        int y;  // client y of the open box
        int row;
    };
    for (const Case& c :
         {Case{0, 0}, {1, 0}, {60, 0}, {61, 1}, {120, 1}, {121, 2}, {180, 2}, {181, 3}, {240, 3}})
        EXPECT_EQ(GetSBItemFromPoint(Data(box), c.y), c.row) << c.y;
}

TEST_F(SelectBox, AnUpwardBoxOpensAboveWithTheCurrentItemHighlighted) {
    const HWND box = Make(kUp, 1, 1);
    Open(box);
    EXPECT_TRUE(Same(Where(box), {400, 196, 700, 436}));
    EXPECT_EQ(Data(box)->hover, -2);
    struct Case {
        int y;
        int row;
    };
    // From the top: item 2, item 1, item 0, the box row.
    for (const Case& c : {Case{0, -3}, {1, -3}, {59, -3}, {60, -3}, {61, -2}, {180, -1}, {181, 0}, {240, 0}})
        EXPECT_EQ(GetSBItemFromPoint(Data(box), c.y), c.row) << c.y;
    // A press on the top row, lifted anywhere, takes item 2.
    Down(500, 210);
    Up();
    EXPECT_EQ(GetSBCurSelect(page, kSelectBoxId), 2);
    EXPECT_TRUE(Same(Where(box), kUp));
}

TEST_F(SelectBox, APressedItemLiftedOutsideIsTakenAndBothNotificationsFollowInOrder) {
    const HWND box = Make(kDown, 0);
    Open(box);
    Down(250, 440);  // item 2
    Move(700, 100);
    Up();
    EXPECT_EQ(GetSBCurSelect(page, kSelectBoxId), 2);
    EXPECT_EQ(Data(box)->mode, SB_MODE_CLOSED);
    EXPECT_TRUE(Same(Where(box), kDown));
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(Changes(),
              (std::vector<Heard>{{MSG_COMMAND, kSelectBoxId, ZELSBN_SELCHANGED, static_cast<LPARAM>(box)},
                                  {MSG_SB_CURSELCHANGED, kSelectBoxId, 0, 0}}));
    EXPECT_EQ(Presses(), 2);
}

// The open list paints over the controls made after the box; closed, the box goes back to its
// place among them (their paint and walking order) and what the list covered is drawn again.
TEST_F(SelectBox, AnOpenListLiesOverLaterControlsAndClosedGoesBackUnderThem) {
    struct Case {
        RECT box;
        int dropup;
        RECT later;   // a control made after the box, under its list
        POINT item1;  // a point of item 1's row above its text, on that control
    };
    const Case cases[] = {
        {kDown, 0, {120, 310, 380, 450}, {150, 359}},
        {kUp, 1, {420, 200, 680, 370}, {450, 259}},
    };
    for (const Case& c : cases) {
        const HWND box = Make(c.box, c.dropup);
        const HWND later =
            Styled(CreateWindowEx("button", "Later", WS_CHILD | WS_VISIBLE, 0, 41, c.later.left, c.later.top,
                                  c.later.right - c.later.left, c.later.bottom - c.later.top, page, 0));
        const auto covered = [&] {
            return guitest::GuiPlanePixels(c.later.left, c.later.top, c.later.right - c.later.left,
                                           c.later.bottom - c.later.top);
        };
        Settle();
        const std::vector<HWND> closedOrder = guitest::ChildrenOf(page);
        const auto before = covered();
        Open(box);
        EXPECT_EQ(guitest::ChildrenOf(page).back(), box) << "open: on top of its siblings";
        EXPECT_EQ(guitest::GuiPlanePixels(c.item1.x, c.item1.y, 1, 1)[0],
                  Data(box)->look.menubgcolor & 0xFFFFFF)
            << "item 1's row shows over the later control";
        Tap(c.item1.x, c.item1.y);
        EXPECT_EQ(GetSBCurSelect(page, kSelectBoxId), 1);
        EXPECT_EQ(guitest::ChildrenOf(page), closedOrder) << "closed: back in its place";
        EXPECT_TRUE(covered() == before) << "the later control is drawn again";
        DestroyWindow(later);
        DestroyWindow(box);
        Settle();
    }
}

// A list that its own way would leave the page moves just enough to lie whole on it, keeping its
// order: every row shows and is chosen by a tap on it.
TEST_F(SelectBox, AListThatWouldLeaveThePageMovesOntoItAndEveryRowIsChosen) {
    struct Case {
        RECT box;
        int dropup;
        RECT open;  // where the list lies
    };
    const std::vector<int> items = {178, 179, 427, 160, 161, 162};  // six rows of 60 below a box of 60
    const Case cases[] = {
        {{100, 200, 400, 260}, 0, {100, 60, 400, 480}},
        {{100, 100, 400, 160}, 1, {100, 0, 400, 420}},
        {{100, 0, 400, 60}, 0, {100, 0, 400, 420}},  // fits its own way: stays
    };
    for (const Case& c : cases) {
        for (int item = 0; item < static_cast<int>(items.size()); ++item) {
            const HWND box = Make(c.box, c.dropup, item == 0 ? 1 : 0, items);
            Open(box);
            EXPECT_TRUE(Same(Where(box), c.open)) << c.box.top << " item " << item;
            // Item k's row: below the box row downwards, above it upwards.
            const int row = c.dropup ? static_cast<int>(items.size()) - 1 - item : item + 1;
            Tap(250, c.open.top + row * 60 + 30);
            EXPECT_EQ(GetSBCurSelect(page, kSelectBoxId), item) << c.box.top << " item " << item;
            EXPECT_TRUE(Same(Where(box), c.box)) << "closed: back in its place";
            DestroyWindow(box);
        }
    }
}

TEST_F(SelectBox, ReleasingOnTheBoxRowKeepsTheChoiceSilently) {
    const HWND box = Make(kDown, 0, 1);
    Open(box);
    Tap(250, 260);
    EXPECT_EQ(Data(box)->mode, SB_MODE_CLOSED);
    EXPECT_EQ(GetSBCurSelect(page, kSelectBoxId), 1);
    EXPECT_TRUE(Changes().empty());
}

TEST_F(SelectBox, APressAndReleaseOutsideTheClosedBoxOpensNothing) {
    const HWND box = Make(kDown, 0);
    Down(250, 266);
    EXPECT_EQ(GetCapture(), box);
    Move(700, 100);
    Up();
    EXPECT_EQ(Data(box)->mode, SB_MODE_CLOSED);
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(SelectBox, TheListClosesItselfAfterFiveSeconds) {
    struct Case {
        bool pressItem;
        int cursel;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
        const HWND box = Make(kDown, 0);
        HeardLog().clear();
        Open(box);
        if (c.pressItem) Down(250, 380);  // item 1, pen kept down
        Hold(4990);
        EXPECT_EQ(Data(box)->mode, SB_MODE_OPEN);
        Hold(10);
        EXPECT_EQ(Data(box)->mode, SB_MODE_CLOSED);
        EXPECT_TRUE(Same(Where(box), kDown));
        EXPECT_EQ(GetSBCurSelect(page, kSelectBoxId), c.cursel);
        EXPECT_EQ(Changes().size(), c.pressItem ? 2u : 0u);
        if (c.pressItem) Up();
        DestroyWindow(box);
    }
}

TEST_F(SelectBox, MessagesHoldTheirArgumentsToTheItems) {
    const HWND box = Make(kDown, 0, 5, {178, 179, 0, 427});
    EXPECT_EQ(Data(box)->count, 2) << "the first 0 ends the list";
    EXPECT_EQ(Data(box)->cursel, 0) << "a creation index not below the count";
    struct Case {
        int msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
    };
    const Case cases[] = {
        {MSG_SB_SETCURSEL, 0, 1, 0},
        {MSG_SB_SETCURSEL, 0, 9, 1},
        {MSG_SB_GETCURSEL, 0, 0, 0},
        {MSG_SB_SETCURSEL, 0, 1, 0},
        {MSG_SB_SETCURSEL, 0, -1, 1},
        {MSG_SB_SETTEXTID, 1, 0, -1},
        {MSG_SB_SETTEXTID, 7, 177, -1},
        {MSG_SB_SETTEXTID, static_cast<WPARAM>(-1), 177, -1},
        {MSG_SB_SETTEXTID, 2, 177, 0},
        {MSG_SB_GETTEXTID, 2, 0, 177},
        {MSG_SB_GETTEXTID, 7, 0, -1},
        {MSG_SB_SETCOUNT, 12, 0, 7},
        {MSG_SB_SETCOUNT, static_cast<WPARAM>(-2), 0, 0},
        {MSG_SB_SETCOUNT, 3, 0, 3},
        // A count below the selection pulls the selection into it.
        {MSG_SB_SETCURSEL, 0, 2, 0},
        {MSG_SB_SETCOUNT, 2, 0, 2},
        {MSG_SB_GETCURSEL, 0, 0, 1},
        {MSG_SB_SETCOUNT, 3, 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(box, c.msg, c.wParam, c.lParam), c.result)
            << c.msg << " " << static_cast<long>(c.wParam) << " " << c.lParam;
    EXPECT_EQ(Data(box)->openrc.bottom, 296 + 3 * 60);
    EXPECT_TRUE(Changes().empty()) << "setting the index tells nobody";
}

TEST_F(SelectBox, ADisabledBoxIgnoresThePenAndDisablingAnOpenOneClosesItQuietly) {
    const HWND box = Make(kDown, 0, 0, {178, 179, 427}, WS_DISABLED);
    EXPECT_EQ(Data(box)->mode, SB_MODE_DISABLED);
    // Enabled by the message alone, as a page may send it.
    EXPECT_EQ(SendMessage(box, MSG_ENABLE, 1, 0), 0);
    EXPECT_EQ(Data(box)->mode, SB_MODE_CLOSED);
    Open(box);
    Down(250, 380);
    EXPECT_EQ(SendMessage(box, MSG_ENABLE, 0, 0), 0);
    EXPECT_EQ(Data(box)->mode, SB_MODE_DISABLED);
    EXPECT_TRUE(Same(Where(box), kDown));
    Up();
    EXPECT_EQ(GetSBCurSelect(page, kSelectBoxId), 0);
    EXPECT_TRUE(Changes().empty());
    EXPECT_EQ(GetCapture(), 0u);
    // Disabled: its own pen handling refuses, whatever reaches it.
    SendMessage(box, MSG_LBUTTONDOWN, 0, MAKE_POS_LPARAM(10, 10));
    SendMessage(box, MSG_LBUTTONUP, 0, MAKE_POS_LPARAM(10, 10));
    EXPECT_EQ(Data(box)->mode, SB_MODE_DISABLED);
    EXPECT_EQ(SendMessage(box, MSG_ENABLE, 0, 0), 0) << "already disabled";
}

TEST_F(SelectBox, SettersAndGettersOfABadDialogOrAMissingItem) {
    Make(kDown, 0, 1);
    EXPECT_EQ(SetSBCurSelect(HWND_INVALID, kSelectBoxId, 0), 1);
    EXPECT_EQ(GetSBCurSelect(0, kSelectBoxId), -1);
    EXPECT_EQ(GetSBCurSelect(page, 99), -1);
    EXPECT_EQ(GetSBTextID(page, 99, 0), -1);
    EXPECT_EQ(SetSBPaintProc(page, kSelectBoxId, nullptr), 1);
    EXPECT_EQ(SetSBCurSelect(page, kSelectBoxId, 2), 0);
    EXPECT_EQ(GetSBCurSelect(page, kSelectBoxId), 2);
    EXPECT_EQ(SetSBTextID(page, kSelectBoxId, 0, 160), 0);
    EXPECT_EQ(GetSBTextID(page, kSelectBoxId, 0), 160);
    EXPECT_EQ(SetSBCount(page, kSelectBoxId, -3), 0);
    EXPECT_EQ(SendMessage(GetDlgItem(page, kSelectBoxId), MSG_SB_SETCOUNT, 2, 0), 2);
    const RECT r{0, 0, 10, 10};
    const ZEL_SELECTBOXINI ini{};
    EXPECT_EQ(CreateSelectBoxButtonWindow(HWND_INVALID, 1, &r, &ini), HWND_INVALID);
    EXPECT_EQ(CreateSelectBoxButtonWindow(page, 1, nullptr, &ini), HWND_INVALID);
    EXPECT_EQ(CreateSelectBoxButtonWindow(page, 1, &r, nullptr), HWND_INVALID);
}

// Every kind that holds the pen while pressed lets go of it when disabled under the pen, so that
// the page takes touches again before the control is enabled.
namespace {
class HeldControls : public ControlTest {};
}  // namespace

TEST_F(HeldControls, DisablingAControlUnderThePenLetsGoOfTheCapture) {
    constexpr RECT kPlace = {100, 100, 400, 160};
    struct Case {
        const char* kind;
        HWND (*make)(HWND page, const RECT& r);
    };
    const Case cases[] = {
        {"select box",
         [](HWND page, const RECT& r) {
             ZEL_SELECTBOXINI ini = {.style = WS_CHILD | WS_VISIBLE, .textids = {178, 179}};
             return CreateSelectBoxButtonWindow(page, kSelectBoxId, &r, &ini);
         }},
        {"push button",
         [](HWND page, const RECT& r) {
             const ZEL_BUTTONINI ini = {.caption = "OK", .style = WS_CHILD | WS_VISIBLE, .textformat = 37};
             return CreateZELButtonWindow(page, kSelectBoxId, &r, &ini);
         }},
        {"table list view",
         [](HWND page, const RECT& r) {
             ZEL_LISTVIEWINI ini{};
             return CreateZELListviewWindow(page, kSelectBoxId, &r, &ini);
         }},
        {"expandable list view",
         [](HWND page, const RECT& r) {
             const ZEL_EXLISTVIEWINI ini{};
             return CreateZELEXListviewWindow(page, kSelectBoxId, &r, &ini);
         }},
    };
    for (const Case& c : cases) {
        const HWND control = c.make(page, kPlace);
        ASSERT_NE(control, HWND_INVALID) << c.kind;
        Hold(1000);
        Down(250, 130);
        ASSERT_EQ(GetCapture(), control) << c.kind << " took no capture";
        EnableWindow(control, FALSE);
        EXPECT_EQ(GetCapture(), 0u) << c.kind;
        EXPECT_EQ(CLGetWindowCount(), 0) << c.kind;
        // The lift reaches no window; a tap on the page shows that the page takes the pen again.
        ASSERT_TRUE(guitest::PenUp(Root().path("/dev/input/event0")));
        Hold(1000);
        Tap(600, 300);
        EXPECT_EQ(GetCapture(), 0u) << c.kind << " after the release";
        DestroyWindow(control);
    }
}

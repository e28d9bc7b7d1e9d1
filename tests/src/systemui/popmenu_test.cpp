// The status bar's pop-up menu: where each menu opens, what a press and a release on it run,
// when it closes and what it tells the status bar, and its pictures. A recording window stands
// in for the status bar.
#include "popmenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "gui_picture.h"
#include "langtable.h"
#include "shell_gui_fixture.h"
#include "statusbar.h"
#include "systemConfig.h"
#include "winlist.h"

using namespace std::chrono_literals;

namespace {

// One recorded message with both parameters; memberwise equality lets tests compare the bar's
// whole record, order included.
struct Heard {
    int msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Heard&) const = default;
};
// A window procedure is a plain function without access to the fixture, so the record is a static
// that both can reach. It outlives each test, which is why SetUp clears it.
std::vector<Heard>& BarHeard() {
    static std::vector<Heard> heard;
    return heard;
}

LRESULT RecordingBar(HWND h, int msg, WPARAM w, LPARAM l) {
    // Only these three messages are kept; paint and timer traffic would otherwise upset the
    // comparisons of the whole record. Each message is still passed on to the default handling.
    if (msg == MSG_STPOPMENU_CLOSE || msg == MSG_LBUTTONDOWN || msg == MSG_STMUTE_SET)
        BarHeard().push_back({msg, w, l});
    return DefaultMainWinProc(h, msg, w, l);
}

// Open sets the protocol, prepares the menu and shows it; Press and Lift post touches and let them
// be handled; BarHeard and Requested then tell what came of them.
class PopMenu : public ShellGui {
protected:
    void SetUp() override {
        ShellGui::SetUp();
        bar_ = guitest::MakeMain(RecordingBar, {0, STBAR_TOP, STBAR_WIDTH, STBAR_TOP + STBAR_HEIGHT});
        SetSTBarWnd(bar_);
        BarHeard().clear();
    }
    void TearDown() override {
        // A test may end with its menu still open. It is closed first, while the menu's data and
        // the bar it reports to are still there.
        if (const HWND m = WLFindWindowByID(IDW_STPOPMENU)) guitest::Close(m);
        DeInitSTPopMenu();
        SetSTBarWnd(HWND_INVALID);
        guitest::Close(bar_);
        ShellGui::TearDown();
    }
    HWND Open(int pos, bool keltix = false) {
        // The protocol comes before the rest because it decides the rows: the message menu has one
        // under Vallorn and two under Keltix. The result is 0 when no menu opened.
        SetSystemProtocol(keltix ? 1 : 0);
        InitSTPopMenu();
        STPopMenu(HWND_DESKTOP, 0, pos);
        Pump();
        return WLFindWindowByID(IDW_STPOPMENU);
    }
    void Pump() const {
        guitest::Drain(bar_, [](const MSG&) { return false; });
    }
    // A touch as the menu gets it while it holds the pointer: screen coordinates.
    void Press(HWND menu, int x, int y) const {
        // Posted, not sent, so the touch goes through the message queue; it takes effect only in
        // the Pump that follows.
        PostMessage(menu, MSG_LBUTTONDOWN, 0, MAKE_POS_LPARAM(x, y));
        Pump();
    }
    void Lift(HWND menu, int x, int y) const {
        PostMessage(menu, MSG_LBUTTONUP, 0, MAKE_POS_LPARAM(x, y));
        Pump();
    }
    // Picks the close notices out of the record, for tests in which other messages may also have
    // arrived.
    static std::vector<Heard> Closes() {
        std::vector<Heard> c;
        for (const Heard& h : BarHeard())
            if (h.msg == MSG_STPOPMENU_CLOSE) c.push_back(h);
        return c;
    }

    HWND bar_ = HWND_INVALID;
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(PopMenu, EachMenuOpensAboveItsIconWithOneRowPerEntry) {
    struct Case {
        int icon;
        bool keltix;
        RECT want;
    };
    // Menus are 254 wide and end at 418, with 60 per row: one row starts at 358, two at 298. Icons
    // without rows give an empty rectangle.
    const Case cases[] = {
        {ST_ICON_DATE, false, {0, 358, 254, 418}},
        {ST_ICON_TIME, false, {147, 358, 401, 418}},
        {ST_ICON_MESSAGE, false, {313, 358, 567, 418}},
        {ST_ICON_MESSAGE, true, {313, 298, 567, 418}},
        {ST_ICON_MUTE, false, {374, 298, 628, 418}},
        {ST_ICON_UNLOCK, false, {435, 358, 689, 418}},
        {ST_ICON_INFO, false, {0, 0, 0, 0}},
        {ST_ICON_CLEAN, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SetSystemProtocol(c.keltix ? 1 : 0);
        const RECT r = GetSTPopMenuRect(c.icon);
        EXPECT_TRUE(SameRect(r, c.want)) << c.icon << (c.keltix ? " Keltix " : " Vallorn ") << r.left << ","
                                         << r.top << "," << r.right << "," << r.bottom;
    }
}

// Position 99 falls back to the date menu, whereas a valid icon without rows opens nothing. While
// open the menu is the top window, and closing it must give that place up.
TEST_F(PopMenu, APositionOutsideTheIconsOpensTheDateMenuAndAnIconWithoutRowsNone) {
    const HWND menu = Open(99);
    ASSERT_NE(menu, 0u);
    EXPECT_EQ(GetSTPopMenuIndex(), ST_ICON_DATE);
    EXPECT_EQ(GetPopMenuWnd(), menu);
    EXPECT_EQ(CLGetTopWindow(), menu) << "every touch goes to the menu";
    RECT r{};
    GetWindowRect(menu, &r);
    EXPECT_TRUE(SameRect(r, {0, 358, 254, 418}));
    guitest::Close(menu);
    Pump();
    EXPECT_EQ(WLFindWindowByID(IDW_STPOPMENU), 0u);
    EXPECT_EQ(CLGetTopWindow(), 0u);
    EXPECT_EQ(Open(ST_ICON_INFO), 0u);
}

TEST_F(PopMenu, ARowRunsWhenPressedAndReleasedOnTheMenu) {
    HWND menu = Open(ST_ICON_DATE);
    // Pressed at 390 and released at 400: the points may differ as long as both lie in the row,
    // here 358 to 418.
    Press(menu, 100, 390);
    Lift(menu, 100, 400);
    const auto r = Requested();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->function, WINFUNC_TIMESETTING);
    EXPECT_EQ(r->winid, IDW_TIMESETTING);
    EXPECT_EQ(r->wintype, TYPE_FUNCWIN);
    EXPECT_EQ(r->pos, ST_ICON_DATE);
    EXPECT_EQ(WLFindWindowByID(IDW_STPOPMENU), 0u);
    // The 1 marks a close by touch; a close after the waiting time reports 0.
    EXPECT_EQ(Closes(), (std::vector<Heard>{{MSG_STPOPMENU_CLOSE, 1, ST_ICON_DATE}}));

    // Keltix's second message row, the voice messages; only the menu closes while they are open.
    for (const bool open : {false, true}) {
        const HWND voice = guitest::MakeMain(DefaultMainWinProc);
        // Entering the window in the list is what makes the voice messages count as open. The
        // touch at y 400 is in the second row, as that menu starts at 298.
        if (open) WLCreateNewWindow(voice, IDW_VOICEMESSAGE, TYPE_FUNCWIN);
        menu = Open(ST_ICON_MESSAGE, true);
        Press(menu, 400, 400);
        Lift(menu, 400, 400);
        const auto v = Requested();
        EXPECT_EQ(v.has_value(), !open);
        if (v) {
            EXPECT_EQ(v->function, WINFUNC_VOICEMESSAGE);
            EXPECT_EQ(v->winid, IDW_VOICEMESSAGE);
            EXPECT_EQ(v->pos, ST_ICON_MESSAGE);
        }
        EXPECT_EQ(WLFindWindowByID(IDW_STPOPMENU), 0u);
        // Taken off the list before the window is closed, so the list does not keep a handle to a
        // window that is gone.
        if (open) WLDeleteWindow(voice, IDW_VOICEMESSAGE, TYPE_FUNCWIN);
        guitest::Close(voice);
    }
}

TEST_F(PopMenu, UnmuteRunsAtOnceWithoutAWindowRequest) {
    const HWND menu = Open(ST_ICON_MUTE);
    // The first of the two rows runs from 298 to 358, so y 320 selects it.
    Press(menu, 400, 320);
    Lift(menu, 400, 320);
    EXPECT_EQ(Requested(), std::nullopt);
    // The mute message with value 0 must be the first thing the bar hears, ahead of the close
    // notice.
    EXPECT_EQ(BarHeard().front(), (Heard{MSG_STMUTE_SET, 0, 0}));
    EXPECT_EQ(WLFindWindowByID(IDW_STPOPMENU), 0u);
}

TEST_F(PopMenu, ReleasesAndPressesThatSelectNoRowOnlyCloseTheMenu) {
    struct Case {
        const char* what;
        POINT press, lift;
    };
    // The date menu covers y 358 to 418 with the lower edge excluded, so a touch at 418 selects
    // nothing. Comparing the whole record also shows that the bar got one close notice and nothing
    // else.
    const Case cases[] = {
        {"pressed a row, lifted outside", {100, 390}, {600, 200}},
        {"the bottom edge is no row", {100, 418}, {100, 418}},
        {"pressed above the menu", {100, 200}, {100, 200}},
    };
    for (const Case& c : cases) {
        BarHeard().clear();
        const HWND menu = Open(ST_ICON_DATE);
        Press(menu, c.press.x, c.press.y);
        Lift(menu, c.lift.x, c.lift.y);
        EXPECT_EQ(Requested(), std::nullopt) << c.what;
        EXPECT_EQ(WLFindWindowByID(IDW_STPOPMENU), 0u) << c.what;
        EXPECT_EQ(BarHeard(), (std::vector<Heard>{{MSG_STPOPMENU_CLOSE, 1, ST_ICON_DATE}})) << c.what;
    }
}

// The menu holds the pointer, so a press on the bar reaches the menu first and is handed on with
// its coordinates unchanged. At x 460 it hits the menu's own icon and the menu stays until the
// release.
TEST_F(PopMenu, APressOnTheStatusBarReachesItAndOnlyTheMenusOwnIconKeepsItOpen) {
    HWND menu = Open(ST_ICON_UNLOCK);
    Press(menu, 460, 450);
    EXPECT_EQ(WLFindWindowByID(IDW_STPOPMENU), menu) << "its own icon";
    EXPECT_EQ(BarHeard(), (std::vector<Heard>{{MSG_LBUTTONDOWN, 0, MAKE_POS_LPARAM(460, 450)}}));
    Lift(menu, 460, 450);
    EXPECT_EQ(WLFindWindowByID(IDW_STPOPMENU), 0u) << "a release off the menu closes it";

    BarHeard().clear();
    menu = Open(ST_ICON_UNLOCK);
    Press(menu, 50, 450);
    EXPECT_EQ(WLFindWindowByID(IDW_STPOPMENU), 0u);
    // The order matters: the bar receives the press first and the close notice after it.
    EXPECT_EQ(BarHeard(), (std::vector<Heard>{{MSG_LBUTTONDOWN, 0, MAKE_POS_LPARAM(50, 450)},
                                              {MSG_STPOPMENU_CLOSE, 1, ST_ICON_UNLOCK}}));
}

TEST_F(PopMenu, AnUntouchedMenuClosesAfterFiveSecondsAndAPressedRowStartsTheTimeAnew) {
    HWND menu = Open(ST_ICON_DATE);
    // 4990 and 10 add up to exactly 5000 ms, so the limit is checked from both sides. Each Pump is
    // needed for a timer that has come due to be handled.
    guitest::Advance(4990);
    Pump();
    EXPECT_EQ(WLFindWindowByID(IDW_STPOPMENU), menu);
    guitest::Advance(10);
    Pump();
    EXPECT_EQ(WLFindWindowByID(IDW_STPOPMENU), 0u);
    EXPECT_EQ(Closes(), (std::vector<Heard>{{MSG_STPOPMENU_CLOSE, 0, ST_ICON_DATE}}));

    menu = Open(ST_ICON_DATE);
    guitest::Advance(4000);
    Pump();
    Press(menu, 100, 390);
    // By now 8000 ms have passed since opening but only 4000 since the press, so the menu must
    // still be there. TearDown closes it.
    guitest::Advance(4000);
    Pump();
    EXPECT_EQ(WLFindWindowByID(IDW_STPOPMENU), menu);
}

// In English and in the languages with the longest texts, no row's text nor count reaches into
// the row's picture: no pixel there has the text's white.
TEST_F(PopMenu, NoRowTextReachesItsPicture) {
    struct Menu {
        int icon;
        std::vector<int> rowsWithPicture;
    };
    const Menu menus[] = {
        {ST_ICON_DATE, {0}}, {ST_ICON_TIME, {0}}, {ST_ICON_MESSAGE, {0, 1}}, {ST_ICON_MUTE, {1}}};
    // Gives the message rows counts of one and two digits, so that the numbers take up room beside
    // the text.
    const int counts[ST_MESSAGE_CATEGORIES] = {7, 0, 0, 12, 0, 0};
    constexpr int kPicture = 96;
    // English, German, Greek and Finnish by their places in each protocol's list.
    const std::pair<bool, int> languages[] = {{false, 1},  {false, 12}, {false, 13},
                                              {false, 10}, {true, 0},   {true, 10}};
    for (const auto& [keltix, position] : languages)
        for (const Menu& m : menus) {
            SCOPED_TRACE("language " + std::to_string(position) + (keltix ? " Keltix" : " Vallorn") +
                         " icon " + std::to_string(m.icon));
            SetSystemProtocol(keltix ? 1 : 0);
            // Set after the protocol, because a position refers to that protocol's own language
            // list.
            ASSERT_EQ(SetLanguageStatusNoSave(position), 1);
            const HWND menu = Open(m.icon, keltix);
            ASSERT_NE(menu, 0u);
            SetSTPopMenuMsgNum(counts);
            // The counts are set on a menu already drawn, so it has to be repainted before its
            // pixels are read.
            InvalidateRect(menu, nullptr, TRUE);
            Pump();
            const RECT r = GetSTPopMenuRect(m.icon);
            for (const int row : m.rowsWithPicture) {
                // For the Vallorn message menu, row 1 would start at 358 + 60 = 418, which is the
                // menu's end, so it is skipped.
                if (r.top + STPOPMENU_ROW_HEIGHT * row >= r.bottom) continue;  // no voice row under Vallorn
                const auto px = guitest::GuiPlanePixels(
                    r.right - kPicture, r.top + STPOPMENU_ROW_HEIGHT * row, kPicture, STPOPMENU_ROW_HEIGHT);
                // The mask drops the top byte, so only the colour itself is compared with white.
                EXPECT_EQ(std::count_if(px.begin(), px.end(),
                                        [](std::uint32_t p) { return (p & 0xFFFFFF) == 0xFFFFFF; }),
                          0)
                    << "row " << row;
            }
            // Closed in each round, so the next Open starts without a menu on the screen.
            guitest::Close(menu);
            Pump();
        }
    SetSystemProtocol(0);
    ASSERT_EQ(SetLanguageStatusNoSave(LANG_SLOT_ENGLISH), 1);
}

TEST_F(PopMenu, PicturesOfTheDateUnlockAndMessageMenus) {
    struct Case {
        const char* name;
        int icon;
        bool keltix;
        bool pressFirstRow;
    };
    const Case cases[] = {
        {"menu_date", ST_ICON_DATE, false, false},
        {"menu_unlock", ST_ICON_UNLOCK, false, false},
        {"menu_message_vallorn", ST_ICON_MESSAGE, false, false},
        {"menu_message_keltix", ST_ICON_MESSAGE, true, true},
    };
    const int counts[ST_MESSAGE_CATEGORIES] = {0, 0, 0, 12, 0, 0};
    for (const Case& c : cases) {
        const HWND menu = Open(c.icon, c.keltix);
        SetSTPopMenuMsgNum(counts);
        InvalidateRect(menu, nullptr, TRUE);
        Pump();
        const RECT r = GetSTPopMenuRect(c.icon);
        // Pressed 30 below the top, halfway down the first row, and not released, so the picture
        // shows the row in its pressed state.
        if (c.pressFirstRow) Press(menu, r.left + 100, r.top + 30);
        // The area is the menu's own rectangle, 254 by 60 for one row and 254 by 120 for two, so
        // the reference pictures differ in height.
        guitest::ExpectPicture(std::string(STATUSBAR_REF_DIR) + "/" + c.name,
                               guitest::GuiPlanePixels(r.left, r.top, r.right - r.left, r.bottom - r.top),
                               r.right - r.left, r.bottom - r.top, 8, 120);
        guitest::Close(menu);
        Pump();
    }
}

}  // namespace

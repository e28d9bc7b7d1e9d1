// The scroll bar through the touch device on the virtual clock: statuses, moves and the parent's
// notifications, the thumb's geometry, the press interval, and a bar without pictures.
#include <gtest/gtest.h>

#include "controls_fixture.h"

using namespace controlstest;

namespace {

constexpr int kScrollBarId = 70;
constexpr RECT kBar = {100, 40, 160, 360};  // 60 x 320
// The centres of the buttons on the screen (page up, line up, line down, page down).
constexpr int kX = 138;
constexpr int kPageUpY = 70, kLineDownY = 270, kPageDownY = 330;

class ScrollBar : public ControlTest {
protected:
    HWND Make(int total, int current, RECT r = kBar) {
        ZEL_SCROLLBARINI ini{};
        ini.total_item = total;
        ini.page_item = 5;
        ini.cur_item = current;
        ini.pressproc = CountPress;
        const HWND h = CreateZELScrollBarWindow(page, kScrollBarId, &r, &ini);
        Settle();
        return h;
    }
    static ZEL_SCROLLBAR* Data(HWND h) { return ZEL_Record<ZEL_SCROLLBAR>(h); }
    // A tap well after the last one.
    void Press(int y) {
        Hold(200);
        Tap(kX, y);
    }
    std::vector<Heard> Notified() const {
        std::vector<Heard> n;
        for (const Heard& h : HeardLog())
            if (h.msg == MSG_SCROLL_NOTIFY) n.push_back(h);
        return n;
    }
};

TEST_F(ScrollBar, AllItemsFittingShowNoThumbAndIgnorePresses) {
    const HWND bar = Make(3, 0);
    EXPECT_EQ(Data(bar)->status, SCB_STATUS_NOSCROLL);
    EXPECT_EQ(ZEL_ScrollThumb(Data(bar)).height, 0);
    for (int y : {kPageUpY, kLineDownY, kPageDownY}) Press(y);
    EXPECT_EQ(Presses(), 0);
    EXPECT_TRUE(Notified().empty());
    EXPECT_EQ(Data(bar)->cur_item, 0);
}

TEST_F(ScrollBar, AReleasedButtonMovesThePositionAndTellsTheParent) {
    const HWND bar = Make(20, 0);
    EXPECT_EQ(Data(bar)->status, SCB_STATUS_TOP);
    Press(kLineDownY);
    EXPECT_EQ(Data(bar)->cur_item, 1);
    EXPECT_EQ(Data(bar)->status, SCB_STATUS_NORMAL);
    EXPECT_EQ(Notified(), (std::vector<Heard>{{MSG_SCROLL_NOTIFY, IDS_SCROLL_LINEDOWN, 0, kScrollBarId}}));
    SendMessage(bar, MSG_SCROLL_CHANGENUM, 13, -1);
    Press(kPageDownY);
    EXPECT_EQ(Data(bar)->cur_item, 15);
    EXPECT_EQ(Data(bar)->status, SCB_STATUS_BOTTOM);
    Press(kPageDownY);  // unavailable now
    EXPECT_EQ(Notified().size(), 2u);
    EXPECT_EQ(Presses(), 2);
    // A total below the page resets the position.
    SendMessage(bar, MSG_SCROLL_CHANGENUM, static_cast<WPARAM>(-1), 4);
    EXPECT_EQ(Data(bar)->cur_item, 0);
    EXPECT_EQ(Data(bar)->status, SCB_STATUS_NOSCROLL);
}

TEST_F(ScrollBar, AHundredItemsGiveAFortyPixelThumbMovingEvenly) {
    const HWND bar = Make(100, 0);
    ZEL_SCROLLBAR* scb = Data(bar);
    const float step = (292.0f - 40.0f) / 95.0f;
    for (int item : {0, 1, 7, 50, 94, 95}) {
        scb->cur_item = item;
        const ZEL_SCBTHUMB t = ZEL_ScrollThumb(scb);
        EXPECT_EQ(t.height, 40) << item;
        const int top =
            item == 95 ? 320 - 14 - 40 : static_cast<int>(static_cast<float>(item) * step + 14.0f);
        EXPECT_EQ(t.top, top) << item;
    }
}

TEST_F(ScrollBar, PressesCloserThan120MsAreIgnored) {
    const HWND bar = Make(20, 0);
    Press(kLineDownY);
    Hold(119);
    Tap(kX, kLineDownY);
    EXPECT_EQ(Data(bar)->cur_item, 1);
    Hold(120);
    Tap(kX, kLineDownY);
    EXPECT_EQ(Data(bar)->cur_item, 2);
    EXPECT_EQ(Presses(), 2);
}

TEST_F(ScrollBar, APressLiftedOutsideTheBarCallsBackOnceAndStillMoves) {
    const HWND bar = Make(20, 0);
    for (int n = 1; n <= 3; ++n) {
        Hold(200);
        Down(kX, kLineDownY);
        EXPECT_EQ(GetCapture(), bar) << "the pressed bar hears the release wherever it happens";
        Move(400, 420);
        Up();
        EXPECT_EQ(Presses(), n);
        EXPECT_EQ(Data(bar)->cur_item, n);
        EXPECT_EQ(GetCapture(), 0u);
    }
    // A press too soon after the last release is ignored, lifted outside or not.
    Hold(50);
    Down(kX, kLineDownY);
    Move(400, 420);
    Up();
    EXPECT_EQ(Presses(), 3);
    EXPECT_EQ(Data(bar)->cur_item, 3);
    EXPECT_EQ(Notified().size(), 3u);
}

TEST_F(ScrollBar, TheCurrentItemBecomesTheLastVisibleOne) {
    EXPECT_EQ(Data(Make(20, 7))->cur_item, 3);
}

TEST_F(ScrollBar, ABarWithoutPicturesKeepsItsPositionAndNotifications) {
    {
        SkinFile skin("[SCROLLBAR]\n");
        ZEL_ScrollBar_UIInit(0);
    }
    // Without pictures each button is an 8-pixel area: a tap in its middle.
    const HWND bar = Make(20, 0);
    ZEL_SCROLLBAR* scb = Data(bar);
    const RECT down = scb->buttons[SCB_LINEDOWN];
    Hold(200);
    Tap(kBar.left + (down.left + down.right) / 2, kBar.top + (down.top + down.bottom) / 2);
    EXPECT_EQ(scb->cur_item, 1);
    EXPECT_EQ(Notified().size(), 1u);
    SendMessage(bar, MSG_SCB_SETTHUMBBITMAP, 1, 0);
    SendMessage(bar, MSG_SCROLL_CHANGENUM, 30, 200);
    Settle();
    EXPECT_EQ(scb->cur_item, 30);
    ZEL_ScrollBar_UIInit(0);
}

}  // namespace

// The push button: presses through the touch device on the virtual clock (debounce, press
// callback, click, long press), enabling, its bitmaps' ownership and its setters.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "gui_picture.h"

using namespace controlstest;

namespace {

constexpr int kId = 7;
constexpr RECT kRect = {100, 100, 300, 160};
constexpr int kInsideX = 200, kInsideY = 130;
constexpr int kOutsideX = 500, kOutsideY = 300;

class Button : public ControlTest {
protected:
    HWND Make(DWORD style = WS_CHILD | WS_VISIBLE, int id = kId, RECT r = kRect) {
        const ZEL_BUTTONINI ini = {
            .textid = 177, .caption = "OK", .style = style, .textformat = 37, .pressproc = CountPress};
        return Styled(CreateZELButtonWindow(page, id, &r, &ini));
    }
    static ZEL_BUTTON* Data(HWND h) { return ZEL_Record<ZEL_BUTTON>(h); }
    // The pixel of the GUI plane at a point of the page.
    static std::uint32_t At(int x, int y) { return guitest::GuiPlanePixels(x, y, 1, 1)[0]; }
};

}  // namespace

TEST_F(Button, APressIsTakenOnly300MsAfterThePreviousPenEventAndAnIgnoredOneRestartsTheWait) {
    struct Case {
        std::vector<int> gaps;  // ms from the previous tap's lift to the next tap
        int presses;            // of all taps, the first included
    };
    const Case cases[] = {
        {{300}, 2}, {{299}, 1}, {{299, 299}, 1}, {{299, 300}, 2}, {{1000, 300, 299}, 3},
    };
    for (const Case& c : cases) {
        const HWND b = Make();
        Presses() = 0;
        HeardLog().clear();
        Hold(1000);
        Tap(kInsideX, kInsideY);
        for (int gap : c.gaps) {
            Hold(gap);
            Tap(kInsideX, kInsideY);
        }
        EXPECT_EQ(Presses(), c.presses) << testing::PrintToString(c.gaps);
        EXPECT_EQ(Codes(kId), std::vector<int>(static_cast<std::size_t>(c.presses), ZELBN_CLICKED))
            << testing::PrintToString(c.gaps);
        DestroyWindow(b);
    }
}

TEST_F(Button, APressReleasedOutsideCallsThePressCallbackButClicksNot) {
    const HWND b = Make();
    Down(kInsideX, kInsideY);
    EXPECT_EQ(Presses(), 1);
    EXPECT_EQ(Data(b)->push.state, ZELBST_PRESSED);
    EXPECT_EQ(GetCapture(), b) << "the pressed button hears the release wherever it happens";
    Move(kOutsideX, kOutsideY);
    Up();
    EXPECT_EQ(Presses(), 1);
    EXPECT_TRUE(Codes(kId).empty());
    EXPECT_EQ(Data(b)->push.state, ZELBST_NORMAL);
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(Button, ALongPressIsReportedAfterItsDelayAndItsReleaseClicksNot) {
    struct Case {
        int seconds;  // SetBTLongPressTime; 0 keeps 1 s
        int holdMs;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {0, 990, {ZELBN_CLICKED}},  {0, 1000, {ZELBN_LONGPRESS}}, {3, 2000, {ZELBN_CLICKED}},
        {3, 2990, {ZELBN_CLICKED}}, {3, 3000, {ZELBN_LONGPRESS}}, {3, 9000, {ZELBN_LONGPRESS}},
    };
    for (const Case& c : cases) {
        const HWND b = Make();
        HeardLog().clear();
        EXPECT_EQ(SetBTLongPress(page, kId, 1), 0);
        EXPECT_EQ(SetBTLongPressTime(page, kId, c.seconds), 0);
        Hold(1000);
        Down(kInsideX, kInsideY);
        Hold(c.holdMs);
        EXPECT_EQ(Data(b)->push.state, ZELBST_PRESSED) << "drawn pressed until the pen is lifted";
        Up();
        EXPECT_EQ(Codes(kId), c.codes) << c.seconds << " s, held " << c.holdMs << " ms";
        // The same hold taken by a busy thread only with its release: timed from the press.
        HeardLog().clear();
        Hold(1000);
        HeldWhileBusy(kInsideX, kInsideY, c.holdMs);
        EXPECT_EQ(Codes(kId), c.codes) << c.seconds << " s, held " << c.holdMs << " ms, thread busy";
        DestroyWindow(b);
    }
}

TEST_F(Button, WithoutLongPressEveryReleaseInsideClicks) {
    Make();
    Hold(1000);
    Down(kInsideX, kInsideY);
    Hold(5000);
    Up();
    EXPECT_EQ(Codes(kId), std::vector<int>{ZELBN_CLICKED});
}

TEST_F(Button, DisablingAHeldButtonStopsItsLongPressAndLetsGoOfThePen) {
    const HWND b = Make();
    SetBTLongPress(page, kId, 1);
    Hold(1000);
    Down(kInsideX, kInsideY);
    SendMessage(b, MSG_ENABLE, 0, 0);
    Hold(2000);
    // The lift reaches no window: the disabled button let the capture go.
    ASSERT_TRUE(guitest::PenUp(Root().path("/dev/input/event0")));
    Hold(100);
    EXPECT_TRUE(Codes(kId).empty());
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(Data(b)->push.state, ZELBST_DISABLED);
}

TEST_F(Button, ADisabledButtonIgnoresPressesUntilEnabled) {
    const HWND b = Make(WS_CHILD | WS_VISIBLE | WS_DISABLED);
    EXPECT_EQ(Data(b)->push.state, ZELBST_DISABLED);
    Hold(1000);
    // The pen on a disabled button reaches nothing; a tap on the page after it shows it was read.
    ASSERT_TRUE(guitest::PenDown(Root().path("/dev/input/event0"), kInsideX, kInsideY));
    ASSERT_TRUE(guitest::PenUp(Root().path("/dev/input/event0")));
    Tap(kOutsideX, kOutsideY);
    EXPECT_EQ(Presses(), 0);
    EXPECT_TRUE(Codes(kId).empty());
    // Sent straight, as pages do, not through EnableWindow.
    SendMessage(b, MSG_ENABLE, 1, 0);
    EXPECT_EQ(Data(b)->push.state, ZELBST_NORMAL);
    Hold(1000);
    Tap(kInsideX, kInsideY);
    EXPECT_EQ(Codes(kId), std::vector<int>{ZELBN_CLICKED});
}

TEST_F(Button, LosingTheFocusWhilePressedLetsGoWithoutAClick) {
    const HWND b = Make();
    Hold(1000);
    Down(kInsideX, kInsideY);
    SendMessage(b, MSG_KILLFOCUS, 0, 0);
    EXPECT_EQ(Data(b)->push.state, ZELBST_NORMAL);
    EXPECT_EQ(GetCapture(), 0u);
    Up();
    EXPECT_TRUE(Codes(kId).empty());
}

TEST_F(Button, SkinBitmapsSurviveCallerBitmapsAndADestroyedNeighbour) {
    ASSERT_NE(buttonDefault.bgbmp.bmp, nullptr) << "the shipped skin has a background picture";
    const HWND keep = Make(WS_CHILD | WS_VISIBLE, 1, {100, 100, 300, 160});
    const HWND gone = Make(WS_CHILD | WS_VISIBLE, 2, {100, 200, 300, 260});
    Settle();
    const auto before = guitest::GuiPlanePixels(100, 100, 200, 60);

    BITMAP bk{}, fg{};
    ASSERT_EQ(LoadBitmapFromFile(HDC_SCREEN, &bk, "./res/control/style0/selectbox/sb_bgbmpfile.png"),
              ERR_BMP_OK);
    ASSERT_EQ(LoadBitmapFromFile(HDC_SCREEN, &fg, "./res/control/style0/selectbox/sb_downbmpfile.png"),
              ERR_BMP_OK);
    // A private picture first, which the caller's bitmaps then replace.
    EXPECT_EQ(SetBTBKPicture(page, 2, "./res/control/style0/button/bt_bgbmpfiledis.png"), 0);
    EXPECT_TRUE(Data(gone)->ui.bgbmp.owned);
    EXPECT_EQ(SetBTBitmap(page, 2, &bk, &fg), 0);
    EXPECT_EQ(SetBTBitmapDisable(page, 2, &bk, nullptr), 0);
    EXPECT_EQ(Data(gone)->ui.bgbmp.bmp, &bk);
    EXPECT_FALSE(Data(gone)->ui.bgbmp.owned);
    EXPECT_EQ(Data(gone)->topline, 0);
    DestroyWindow(gone);
    Settle();

    // The caller's bitmaps are intact and still the caller's to release.
    EXPECT_EQ(bk.bmWidth, 300u);
    EXPECT_NE(GetPixelInBitmap(&fg, 16, 20), 0u);
    UnloadBitmap(&bk);
    UnloadBitmap(&fg);
    // The neighbour still draws the shared skin picture.
    InvalidateRect(keep, nullptr, TRUE);
    Settle();
    EXPECT_EQ(guitest::GuiPlanePixels(100, 100, 200, 60), before);
}

TEST_F(Button, PrivatePicturesAreReloadedInPlaceAndABrokenOneDrawsNothing) {
    const HWND b = Make();
    SetBTBKPicture(page, kId, "./res/control/style0/button/bt_bgbmpfiledis.png");
    BITMAP* const record = Data(b)->ui.bgbmp.bmp;
    SetBTBKPicture(page, kId, "./res/control/style0/button/bt_bgbmpfile.png");
    EXPECT_EQ(Data(b)->ui.bgbmp.bmp, record) << "a private bitmap's record is reused";
    EXPECT_STREQ(Data(b)->ui.bgbmp.file, "./res/control/style0/button/bt_bgbmpfile.png");
    EXPECT_EQ(Data(b)->topline, 1);

    // A file that does not load leaves an empty private bitmap: the page shows through.
    Root().write("/usr/app/broken.png", "\x89PNG not really");
    SetBTBKPicture(page, kId, "./broken.png");
    EXPECT_EQ(Data(b)->ui.bgbmp.bmp->bmWidth, 0u);
    Settle();
    EXPECT_EQ(At(150, 150), 0x0E1632u);
    // A name longer than the slot is refused: cut, it would name another file.
    std::string longName = "./" + std::string(253, 'a') + "é.png";
    SetBTFGPicture(page, kId, longName.c_str());
    EXPECT_STREQ(Data(b)->ui.fgbmp.file, "");
    EXPECT_EQ(Data(b)->ui.fgbmp.owned, 0);
    DestroyWindow(b);
}

TEST_F(Button, SetBTBKPictureBlankShowsThePageAndDropsTheTopLine) {
    const HWND b = Make();
    EXPECT_EQ(SetBTBKPictureBlank(page, kId, nullptr), 0);
    EXPECT_EQ(Data(b)->topline, 0);
    EXPECT_STREQ(Data(b)->ui.bgbmp.file, "./res/control/blank.png");
    Settle();
    EXPECT_EQ(At(110, 100), 0x0E1632u);
    EXPECT_EQ(At(110, 140), 0x0E1632u);
}

TEST_F(Button, SettersAnswerOneForABadDialogAndSendOnlyToAnItemThatExists) {
    const HWND b = Make();
    for (HWND bad : {HWND(0), HWND_INVALID}) {
        EXPECT_EQ(SetBTTextColor(bad, kId, 0xFF0000), 1);
        EXPECT_EQ(SetBTLongPress(bad, kId, 1), 1);
        EXPECT_EQ(GetBTTextID(bad, kId), 0);
    }
    EXPECT_EQ(SetBTTextColor(page, 99, 0xFF0000), 0);
    EXPECT_EQ(SetBTPaintProc(page, kId, nullptr), 1);
    EXPECT_EQ(GetBTTextID(page, kId), 177);
    EXPECT_EQ(GetBTTextID(page, 99), 0);
    EXPECT_EQ(SetBTTextColor(page, kId, 0x123456), 0);
    EXPECT_EQ(SetBTBKColor(page, kId, 0x654321), 0);
    EXPECT_EQ(SetBTFunLineColor(page, kId, 0xABCDEF), 0);
    EXPECT_EQ(Data(b)->ui.textcolor, 0x123456u);
    EXPECT_EQ(Data(b)->ui.bgcolor, 0x654321u);
    EXPECT_EQ(Data(b)->ui.linecolor, 0xABCDEFu);
    EXPECT_EQ(SendMessage(b, MSG_GETDLGCODE, 0, 0), 0x200);
    EXPECT_EQ(SendMessage(b, MSG_BT_SETLONGPRESSTIME, 0, 0), 0);
    EXPECT_EQ(Data(b)->push.longpressticks, 100);
}

TEST_F(Button, CreateRefusesABadParentOrAMissingRecordOrRectangle) {
    const ZEL_BUTTONINI ini = {.caption = "x", .style = WS_CHILD | WS_VISIBLE};
    EXPECT_EQ(CreateZELButtonWindow(0, 1, &kRect, &ini), HWND_INVALID);
    EXPECT_EQ(CreateZELButtonWindow(HWND_INVALID, 1, &kRect, &ini), HWND_INVALID);
    EXPECT_EQ(CreateZELButtonWindow(page, 1, nullptr, &ini), HWND_INVALID);
    EXPECT_EQ(CreateZELButtonWindow(page, 1, &kRect, nullptr), HWND_INVALID);
    EXPECT_EQ(GetDlgItem(page, 1), 0u);
}

// A caption whose longest word fits the button only at 16 px, in a button of the 20 px font and
// in one of the 16 px font: both draw it alike, whole words on two lines.
TEST_F(Button, ACaptionStepsDownToKeepItsWordsWholeRatherThanCutOne) {
    const char* caption = "Tastenbeleuchtung an";
    const PLOGFONT small = PageFont(16);
    const int word = TextWidth(small, "Tastenbeleuchtung");
    const int w = word + 2 + 2 * TEXT_MARGIN;
    const RECT big{100, 100, 100 + w, 160}, reference{100, 200, 100 + w, 260};
    const ZEL_BUTTONINI ini = {.caption = caption, .style = WS_CHILD | WS_VISIBLE, .textformat = 37};
    Styled(CreateZELButtonWindow(page, 1, &big, &ini));
    SetWindowFont(CreateZELButtonWindow(page, 2, &reference, &ini), small);
    Settle();
    EXPECT_TRUE(guitest::GuiPlanePixels(big.left, big.top, w, 60) ==
                guitest::GuiPlanePixels(reference.left, reference.top, w, 60));
    DestroyAllControls(page);
    DestroyLogFont(small);
}

// A caption as wide as its button keeps TEXT_MARGIN from both sides: nothing is drawn there
// that the button without a caption does not draw.
TEST_F(Button, ACaptionKeepsItsMarginFromTheSides) {
    const char* caption = "Record a New Message";
    const int w = TextWidth(font, caption) + 4;
    const RECT captioned{100, 100, 100 + w, 160}, bare{100, 200, 100 + w, 260};
    ZEL_BUTTONINI ini = {.caption = caption, .style = WS_CHILD | WS_VISIBLE, .textformat = 37};
    Styled(CreateZELButtonWindow(page, 1, &captioned, &ini));
    ini.caption = "";
    Styled(CreateZELButtonWindow(page, 2, &bare, &ini));
    Settle();
    const auto with = guitest::GuiPlanePixels(captioned.left, captioned.top, w, 60);
    const auto without = guitest::GuiPlanePixels(bare.left, bare.top, w, 60);
    for (int y = 0; y < 60; ++y) {
        for (const int x : {0, 1, 2, 3, 4, 5, w - 6, w - 5, w - 4, w - 3, w - 2, w - 1}) {
            const auto at = static_cast<std::size_t>(y * w + x);
            ASSERT_EQ(with[at], without[at]) << x << "," << y;
        }
    }
    DestroyAllControls(page);
}

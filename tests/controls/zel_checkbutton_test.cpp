// The check box and the radio button: taps through the touch device, groups, enabling and the
// setters' results.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "gui_picture.h"

using namespace controlstest;

namespace {

class Choice : public ControlTest {
protected:
    HWND Check(int id, RECT r, int state, int enabled = 1) {
        const ZEL_CHECKBUTTONINI ini = {
            .state = state, .enabled = enabled, .textid = 163, .pressproc = CountPress};
        return Styled(CreateCheckButtonWindow(page, id, &r, &ini));
    }
    HWND Radio(int id, RECT r, int state, const char* group, std::vector<int> siblings, int enabled = 1) {
        ZEL_RADIOBUTTONINI ini = {.state = state, .enabled = enabled, .textid = 178, .group = group};
        for (std::size_t i = 0; i < siblings.size(); ++i) ini.siblings[i] = siblings[i];
        return Styled(CreateRadioButtonWindow(page, id, &r, &ini));
    }
    // The MSG_COMMAND notifications heard: (id, state).
    std::vector<std::pair<int, LPARAM>> Commands() const {
        std::vector<std::pair<int, LPARAM>> out;
        for (const Heard& h : HeardLog())
            if (h.msg == MSG_COMMAND) out.emplace_back(h.id, h.lParam);
        return out;
    }
};

using CommandList = std::vector<std::pair<int, LPARAM>>;

}  // namespace

TEST_F(Choice, ACheckBoxTogglesOnThePenDownAndTellsItsParentTheNewState) {
    Check(5, {100, 100, 400, 150}, 0);
    Down(200, 120);
    EXPECT_EQ(GetCBCheckStatus(page, 5), 1) << "before the pen is lifted";
    EXPECT_EQ(Commands(), (CommandList{{5, 1}}));
    Up();
    // No debounce: a tap right after toggles again.
    Tap(200, 120);
    EXPECT_EQ(GetCBCheckStatus(page, 5), 0);
    EXPECT_EQ(Commands(), (CommandList{{5, 1}, {5, 0}}));
    EXPECT_EQ(Presses(), 2);
    EXPECT_EQ(GetCapture(), 0u) << "the check box takes no capture";
}

TEST_F(Choice, ADisabledCheckBoxIgnoresTapsYetShowsTheStateItIsGiven) {
    const HWND c = Check(5, {100, 100, 400, 150}, 0, 0);
    Tap(200, 120);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(SetCBCheckStatus(page, 5, 1), 1);
    EXPECT_EQ(GetCBCheckStatus(page, 5), 1);
    Settle();
    EXPECT_EQ(ZEL_Record<CHECKBUTTONDATA_DETAIL>(c)->icon, GetCBDefaultBitmap(3));
    // Setting the same state again neither notifies nor repaints.
    EXPECT_EQ(SetCBCheckStatus(page, 5, 1), 1);
    MSG m{};
    EXPECT_FALSE(PeekMessage(&m, page, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(Commands().empty());
    // Disabling a checked check box keeps it checked.
    SendMessage(c, MSG_ENABLE, 1, 0);
    SendMessage(c, MSG_ENABLE, 0, 0);
    EXPECT_EQ(GetCBCheckStatus(page, 5), 1);
}

TEST_F(Choice, ARadioTapUnchecksItsGroupSilentlyAndPassesOverOthers) {
    // 11, 12 and 13 list each other; 13 is of another group, 14 is a check box, 15 does not exist.
    Radio(11, {100, 50, 400, 100}, 0, "day", {12, 13, 14, 15, 11});
    Radio(12, {100, 110, 400, 160}, 1, "day", {11, 13});
    Radio(13, {100, 170, 400, 220}, 1, "night", {11, 12});
    Check(14, {100, 230, 400, 280}, 1);
    Tap(200, 70);
    EXPECT_EQ(GetRBCheckStatus(page, 11), 1);
    EXPECT_EQ(GetRBCheckStatus(page, 12), 0);
    EXPECT_EQ(GetRBCheckStatus(page, 13), 1);
    EXPECT_EQ(GetCBCheckStatus(page, 14), 1);
    EXPECT_EQ(Commands(), (CommandList{{11, 1}})) << "only the tapped button tells, whatever the list holds";
    // A tap on a checked radio button does nothing.
    Tap(200, 70);
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(Choice, DisablingARadioButtonUnchecksIt) {
    const HWND r = Radio(11, {100, 50, 400, 100}, 1, nullptr, {});
    SendMessage(r, MSG_ENABLE, 0, 0);
    EXPECT_EQ(GetRBCheckStatus(page, 11), 0);
    Tap(200, 70);
    EXPECT_EQ(GetRBCheckStatus(page, 11), 0);
    SendMessage(r, MSG_ENABLE, 1, 0);
    Tap(200, 70);
    EXPECT_EQ(GetRBCheckStatus(page, 11), 1);
}

TEST_F(Choice, TheGroupNameIsTheControlsOwn) {
    std::string group = "day";
    Radio(11, {100, 50, 400, 100}, 0, group.c_str(), {12});
    Radio(12, {100, 110, 400, 160}, 1, "day", {11});
    group = "gone";  // the caller's string may change once the button exists
    Tap(200, 70);
    EXPECT_EQ(GetRBCheckStatus(page, 12), 0);
}

TEST_F(Choice, SettersAnswerOneOnlyWhenTheMessageWasSent) {
    const HWND c = Check(5, {100, 100, 400, 150}, 0);
    auto* data = ZEL_Record<CHECKBUTTONDATA_DETAIL>(c);
    for (HWND bad : {HWND(0), HWND_INVALID}) {
        EXPECT_EQ(SetCBCheckStatus(bad, 5, 1), 0);
        EXPECT_EQ(SetCBTextColor(bad, 5, 0xFF0000), 0);
        EXPECT_EQ(GetCBCheckStatus(bad, 5), 0);
    }
    EXPECT_EQ(SetCBCheckStatus(page, 6, 1), 0);
    EXPECT_EQ(SetCBPaintProc(page, 5, nullptr), 0);
    EXPECT_EQ(SetCBBKPicture(page, 5, nullptr), 0);
    EXPECT_EQ(SetCBBKPicture(page, 5, ""), 0);
    const gal_pixel text = data->textcolor;
    EXPECT_EQ(SetCBTextColor(page, 5, 0), 1);
    EXPECT_EQ(data->textcolor, text) << "0 cannot be set";
    EXPECT_EQ(SetCBTextColor(page, 5, 0x102030), 1);
    EXPECT_EQ(SetCBBKColorDisable(page, 5, 0x405060), 1);
    EXPECT_EQ(data->textcolor, 0x102030u);
    EXPECT_EQ(data->bgcolordis, 0x405060u);
    EXPECT_EQ(SetCBBKPictureDisable(page, 5, "./res/control/style0/checkbutton/cb_bgbmpfile.png"), 1);
    EXPECT_TRUE(data->bgbmpdis.owned);
}

TEST_F(Choice, TheSkinIconsAreOfferedByKind) {
    EXPECT_EQ(GetCBDefaultBitmap(0), checkbuttonDefault.icons[ZEL_ICON_ENABLED_UNCHECKED].bmp);
    EXPECT_EQ(GetCBDefaultBitmap(1), checkbuttonDefault.icons[ZEL_ICON_ENABLED_CHECKED].bmp);
    EXPECT_EQ(GetCBDefaultBitmap(2), checkbuttonDefault.icons[ZEL_ICON_DISABLED_UNCHECKED].bmp);
    EXPECT_EQ(GetCBDefaultBitmap(3), checkbuttonDefault.icons[ZEL_ICON_DISABLED_CHECKED].bmp);
    for (int kind = 0; kind < 4; ++kind) EXPECT_NE(GetCBDefaultBitmap(kind), nullptr) << kind;
    EXPECT_EQ(GetCBDefaultBitmap(4), nullptr);
    EXPECT_EQ(GetCBDefaultBitmap(-1), nullptr);
    EXPECT_EQ(GetRBSelBitmap(), radiobuttonDefault.icons[ZEL_ICON_ENABLED_CHECKED].bmp);
    EXPECT_NE(GetRBUnselBitmap(), nullptr);
}

TEST_F(Choice, CreateRefusesABadParentOrAMissingRecord) {
    const RECT r{0, 0, 100, 40};
    const ZEL_CHECKBUTTONINI check{};
    const ZEL_RADIOBUTTONINI radio{};
    EXPECT_EQ(CreateCheckButtonWindow(HWND_INVALID, 1, &r, &check), HWND_INVALID);
    EXPECT_EQ(CreateCheckButtonWindow(page, 1, &r, nullptr), HWND_INVALID);
    EXPECT_EQ(CreateRadioButtonWindow(0, 1, &r, &radio), HWND_INVALID);
    EXPECT_EQ(CreateRadioButtonWindow(page, 1, nullptr, &radio), HWND_INVALID);
}

// A caption whose longest word fits beside the icon only at 16 px, in a check box of the 20 px
// font and in one of the 16 px font: both draw it alike, starting after the icon with whole words.
TEST_F(Choice, ACheckBoxCaptionStepsDownToKeepItsWordsWholeRatherThanCutOne) {
    const char* caption = "Tastenbeleuchtung an";
    const PLOGFONT small = PageFont(16);
    const int word = TextWidth(small, "Tastenbeleuchtung");
    // The narrowest box whose room after the icon holds the word at 16 px.
    const int icon = static_cast<int>(GetCBDefaultBitmap(0)->bmWidth);
    const int gap = checkbuttonDefault.icontextdis;
    int w = 100;
    while (w - ((w / 3 - icon) / 2 + icon) - gap - TEXT_MARGIN < word) ++w;
    const RECT big{100, 100, 100 + w, 150}, reference{100, 200, 100 + w, 250};
    const HWND a = Check(5, big, 0), b = Check(6, reference, 0);
    SetWindowFont(b, small);
    for (const HWND h : {a, b}) SendMessage(h, MSG_SETTEXT, 0, reinterpret_cast<LPARAM>(caption));
    Settle();
    EXPECT_TRUE(guitest::GuiPlanePixels(big.left, big.top, w, 50) ==
                guitest::GuiPlanePixels(reference.left, reference.top, w, 50));
    DestroyAllControls(page);
    DestroyLogFont(small);
}

// A caption as wide as the room after the icon keeps TEXT_MARGIN from the right side:
// nothing is drawn there that the check box without a caption does not draw.
TEST_F(Choice, ACheckBoxCaptionKeepsItsMarginFromTheRightSide) {
    const char* caption = "Key Illumination";
    const int captionWidth = TextWidth(font, caption);
    // The box whose caption, beside the icon's column, would end 2 px from its right side.
    int right = 100;
    while (right - right / 3 - checkbuttonDefault.icontextdis < captionWidth + 2) ++right;
    const RECT captioned{100, 100, 100 + right, 150}, bare{100, 200, 100 + right, 250};
    const HWND a = Check(5, captioned, 0), b = Check(6, bare, 0);
    SendMessage(a, MSG_SETTEXT, 0, reinterpret_cast<LPARAM>(caption));
    SendMessage(b, MSG_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    Settle();
    const int width = right, h = 50;
    const auto with = guitest::GuiPlanePixels(captioned.left, captioned.top, width, h);
    const auto without = guitest::GuiPlanePixels(bare.left, bare.top, width, h);
    for (int y = 0; y < h; ++y)
        for (int x = width - TEXT_MARGIN; x < width; ++x)
            ASSERT_EQ(with[static_cast<std::size_t>(y * width + x)],
                      without[static_cast<std::size_t>(y * width + x)])
                << x << "," << y;
    DestroyAllControls(page);
}

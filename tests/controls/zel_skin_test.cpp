// Skins from "default.cfg": every kind in each look with the shipped skin and with colours
// alone, and a damaged file that still gives the defaults and the colour looks.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "gui_picture.h"

using namespace controlstest;

namespace {

// Lays out controls on the fixture's page, lets them paint and compares pixels read back from the
// graphics plane with reference pictures or single expected colours. A skin travels from its file
// through LoadSkins, or through one kind's own init, into shared default records such as
// buttonDefault; the tests read those records directly or look at what the controls draw. The
// order is therefore write the file, load it, create the controls, settle, read pixels. The plain
// tests at the end check the out-of-memory message and a point-in-rectangle rule without using the
// page.
constexpr RECT kScene = {0, 0, 640, 440};
// Scene passes this id in place of each real text id when it is asked for no texts; the "_shapes"
// picture relies on no glyphs being drawn for it.
constexpr int kEmptyText = 175;

class Skin : public ControlTest {
protected:
    HWND Button(int id, RECT r, const char* caption, DWORD extra = 0) {
        const ZEL_BUTTONINI ini = {
            .caption = caption, .style = WS_CHILD | WS_VISIBLE | extra, .textformat = 37};
        return Styled(CreateZELButtonWindow(page, id, &r, &ini));
    }
    // One control of each kind in each look at rest, and a pressed button; without texts, the
    // scene holds only shapes and pictures.
    void Scene(bool texts = true) {
        const auto text = [&](const char* t) { return texts ? t : ""; };
        const auto id = [&](int textid) { return texts ? textid : kEmptyText; };
        Button(1, {20, 20, 200, 80}, text("OK"));
        const HWND pressed = Button(2, {220, 20, 400, 80}, text("Save"));
        Button(3, {420, 20, 600, 80}, text("Off"), WS_DISABLED);
        Button(4, {20, 100, 240, 160}, text("Release the second lock of the door"));
        const ZEL_CHECKBUTTONINI on = {.state = 1, .enabled = 1, .textid = id(163)};
        const ZEL_CHECKBUTTONINI off = {.state = 0, .enabled = 0, .textid = id(165)};
        const ZEL_RADIOBUTTONINI radioOn = {.state = 1, .enabled = 1, .textid = id(178)};
        const ZEL_RADIOBUTTONINI radioOff = {.state = 0, .enabled = 0, .textid = id(179)};
        const RECT c1{20, 180, 300, 220}, c2{20, 230, 300, 270}, r1{320, 180, 600, 220},
            r2{320, 230, 600, 270};
        Styled(CreateCheckButtonWindow(page, 5, &c1, &on));
        Styled(CreateCheckButtonWindow(page, 6, &c2, &off));
        Styled(CreateRadioButtonWindow(page, 7, &r1, &radioOn));
        Styled(CreateRadioButtonWindow(page, 8, &r2, &radioOff));
        const ZEL_SELECTBOXINI down = {.style = WS_CHILD | WS_VISIBLE, .textids = {id(178), id(179)}};
        const ZEL_SELECTBOXINI dis = {
            .style = WS_CHILD | WS_VISIBLE | WS_DISABLED, .dropup = 1, .textids = {id(160)}};
        const RECT s1{20, 290, 300, 340}, s2{320, 290, 600, 340};
        Styled(CreateSelectBoxButtonWindow(page, 9, &s1, &down));
        Styled(CreateSelectBoxButtonWindow(page, 10, &s2, &dis));
        // Without texts in plain mode: no time label either.
        ZEL_PROGRESSBARINI bar = {
            .kind = 1, .unit = texts ? 0 : 1, .min = 0, .max = 60000, .pos = 30000, .textid = id(429)};
        const RECT p{20, 360, 600, 430};
        // Position 30000 in 0..60000 is the middle, so the picture holds both the covered and the
        // open part of the bar.
        Styled(CreateZELProgressBarWindow(page, 11, &p, &bar));
        // Sent last and without a matching release, so button 2 is still down when the picture is
        // taken. The point is relative to the button, not to the page.
        SendMessage(pressed, MSG_LBUTTONDOWN, 0, MAKE_POS_LPARAM(5, 5));
        Settle();
    }
    // The scene without texts, exactly, then with its texts, within a tolerance for anti-aliased
    // glyphs; the page keeps the second.
    void ExpectScenes(const std::string& name) {
        const std::string ref = std::string(CONTROLS_REF_DIR) + "/" + name;
        Scene(false);
        // Right and bottom serve as the picture's width and height, which holds because kScene
        // starts at 0, 0; Shot takes the differences. Moving the scene off the origin would make
        // the two disagree.
        guitest::ExpectPicture(ref + "_shapes", Shot(), kScene.right, kScene.bottom);
        // The second scene reuses ids 1 to 11, so the first set has to go before it. Button 2 was
        // left pressed, so any capture it took is released by hand, and the page is erased so that
        // nothing of the first scene shows through.
        DestroyAllControls(page);
        ReleaseCapture();
        InvalidateRect(page, nullptr, TRUE);
        Settle();
        Scene(true);
        guitest::ExpectPicture(ref, Shot(), kScene.right, kScene.bottom, 24, 400);
    }
    static std::vector<std::uint32_t> Shot() {
        return guitest::GuiPlanePixels(kScene.left, kScene.top, kScene.right - kScene.left,
                                       kScene.bottom - kScene.top);
    }
    static std::uint32_t At(int x, int y) { return guitest::GuiPlanePixels(x, y, 1, 1)[0]; }
    // Right and bottom are exclusive. The match is exact: one pixel of the pure colour is enough,
    // and the blended edge pixels of a glyph do not count.
    static bool Shows(RECT r, std::uint32_t colour) {
        const auto px = guitest::GuiPlanePixels(r.left, r.top, r.right - r.left, r.bottom - r.top);
        return std::find(px.begin(), px.end(), colour) != px.end();
    }
};

}  // namespace

TEST_F(Skin, TheShippedSkinDrawsEveryKindInEachLookAsItsPictureShows) {
    ExpectScenes("shipped_skin");
}

TEST_F(Skin, WithoutPicturesEveryKindDrawsItsDefaultColours) {
    const SkinFile colours("");
    LoadSkins(0);
    ExpectScenes("colour_skin");
    // Normal, pressed and disabled button: fill, top line, caption.
    EXPECT_EQ(At(30, 70), 0x091A4Eu);
    // Button 1 covers y 20 to 80, so row 20 is its top line and row 70 its fill. The other two
    // buttons are probed at the same offsets, 10 pixels in from their left edges.
    EXPECT_EQ(At(30, 20), 0x032463u);
    EXPECT_EQ(At(230, 70), 0x3A5485u);
    EXPECT_EQ(At(230, 20), 0x3A5485u) << "no top line while pressed";
    EXPECT_EQ(At(430, 70), 0x0C183Du);
    EXPECT_EQ(At(430, 20), 0x021E5Bu);
    // Starting at row 21 leaves the top line out, so a match has to come from below it.
    EXPECT_TRUE(Shows({20, 21, 200, 80}, 0xFFFFFF));
    EXPECT_TRUE(Shows({220, 21, 400, 80}, 0xFFFFFF));
    EXPECT_TRUE(Shows({420, 21, 600, 80}, 0x7E98B3));
    // Check box, select box and progress bar fills.
    EXPECT_EQ(At(25, 185), 0x0E1632u);
    EXPECT_EQ(At(25, 235), 0x0C183Du);
    EXPECT_EQ(At(25, 300), 0x091A4Eu);
    EXPECT_EQ(At(325, 300), 0x0C183Du);
    EXPECT_EQ(At(300, 362), 0x0E1632u);
}

TEST_F(Skin, ADamagedSkinFileGivesEachKeysOwnDefaultAndTheColourLooks) {
    const std::string tooLong(400, 'x');
    // Nearly each line is bad in its own way. The good values of bt_bgcolor0 and bt_textcolordis0
    // stand among them to show that a bad line does not spoil its neighbours.
    const SkinFile damaged(
        "[BUTTON]\n"
        "bt_bgcolor0=0x112233\n"
        "bt_linecolor0=garbage\n"
        "bt_textcolor0=12abc\n"
        "bt_bgcolordis0=0x1FFFFFFFF\n"
        "bt_linecolordis0=-5\n"
        "bt_textcolordis0=  0x445566 \n"
        "bt_bgbmpfile0=./broken.png\n"
        "bt_bgbmpfiledis0=./missing.png\n"
        "bt_fgbmpfile0=./res\n"
        "bt_fgbmpfiledis0=" +
        tooLong +
        "\n"
        "[CHECKBUTTON]\n"
        "cb_iconandtextdis0=99999\n"
        "cb_enableselfile0=./broken.png\n"
        "[SELECTBOX]\n"
        "sb_bgcolor0=\n"
        "sb_bgbmpfile0=\n");
    // The eight bytes are the PNG signature, so the file looks like a picture at its start and
    // fails only when its contents are decoded.
    Root().write("/usr/app/broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "truncated");
    LoadSkins(0);
    EXPECT_EQ(buttonDefault.bgcolor, 0x112233u);
    EXPECT_EQ(buttonDefault.bgcolorhighlight, 0x3A5485u) << "a missing key after a present one";
    EXPECT_EQ(buttonDefault.linecolor, 0x032463u);
    // "12abc" is refused as a whole: neither its leading 12 nor a hexadecimal reading 0x12abc is
    // taken.
    EXPECT_EQ(buttonDefault.textcolor, 0xFFFFFFu);
    // 0x1FFFFFFFF needs 33 bits; the default is used, not the low 32 bits.
    EXPECT_EQ(buttonDefault.bgcolordis, 0x0C183Du);
    EXPECT_EQ(buttonDefault.linecolordis, 0x021E5Bu);
    EXPECT_EQ(buttonDefault.textcolordis, 0x445566u);
    for (const ZEL_SKINPICTURE* p :
         {&buttonDefault.bgbmp, &buttonDefault.bgbmpdis, &buttonDefault.fgbmp, &buttonDefault.fgbmpdis,
          &checkbuttonDefault.icons[ZEL_ICON_ENABLED_CHECKED], &selectboxDefault.normal.bgbmp})
        EXPECT_EQ(p->bmp, nullptr) << p->file;
    // 99999 is replaced by the default 8, not clamped to the nearest allowed value.
    EXPECT_EQ(checkbuttonDefault.icontextdis, 8);
    EXPECT_EQ(selectboxDefault.normal.bgcolor, 0x091A4Eu);
    // The button draws in colours.
    Button(1, {20, 20, 200, 80}, "");
    Settle();
    EXPECT_EQ(At(30, 70), 0x112233u);
}

TEST_F(Skin, AStyleOutsideTheDigitsReadsStyleZero) {
    const SkinFile styles("[BUTTON]\nbt_bgcolor0=0x000102\nbt_bgcolor2=0x000302\n");
    struct Case {
        int style;
        gal_pixel colour;
    };
    // Style 12 falls back to style 0 and is not cut to one of its digits. Style 1 is a proper
    // digit whose key is absent, so it gets the built-in 0x091A4E and not style 0's 0x000102.
    for (const Case& c : {Case{2, 0x000302}, {12, 0x000102}, {-1, 0x000102}, {1, 0x091A4E}}) {
        ZEL_Button_UIInit(c.style);
        EXPECT_EQ(buttonDefault.bgcolor, c.colour) << c.style;
    }
}

TEST_F(Skin, EveryStyleOfTheShippedSkinFindsItsPictures) {
    for (int style : {0, 1, 2}) {
        LoadSkins(style);
        for (const ZEL_SKINPICTURE* p :
             {&buttonDefault.bgbmp, &checkbuttonDefault.icons[0], &radiobuttonDefault.icons[3],
              &selectboxDefault.disabled.upbmp, &pbDefault.normal.fullbmp})
            EXPECT_NE(p->bmp, nullptr) << style << " " << p->file;
    }
    // The second call finds everything already released and must do no harm, which requires the
    // first to clear the pointers it frees.
    UnloadSkins();
    UnloadSkins();
    EXPECT_EQ(buttonDefault.bgbmp.bmp, nullptr);
    EXPECT_EQ(buttonDefault.bgbmp.file[0], '\0');
}

TEST(ControlFramework, ExhaustedMemoryStopsTheProgramNamingTheSourceLineAndFunction) {
    // This style runs the test program anew for the child instead of relying on a bare fork, which
    // matters once threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ZEL_OutOfMemory(ZEL_Here()), "zel_skin_test:[0-9]+: .*TestBody.*Assertion");
}

// The scroll bar's buttons, the note's arrows and the spin box's buttons and fields take a touch
// only strictly inside their rectangle.
TEST(ControlFramework, APointOnARectanglesEdgeIsNotStrictlyInside) {
    constexpr RECT r = {10, 20, 70, 80};
    struct Case {
        int x, y;
        bool inside;
    };
    // With x from 10 to 70 and y from 20 to 80, 11, 21 and 69, 79 are the outermost points inside.
    // PtInRect differs: it counts the left and top edges as inside.
    const Case cases[] = {{40, 50, true},  {11, 21, true},  {69, 79, true},  {10, 50, false},
                          {70, 50, false}, {40, 20, false}, {40, 80, false}, {10, 20, false},
                          {9, 50, false},  {40, 81, false}};
    for (const Case& c : cases) EXPECT_EQ(ZEL_StrictlyInside(r, c.x, c.y), c.inside) << c.x << ", " << c.y;
}

// The tile frame through the light tile: presses on the virtual clock, device feedback,
// enabling, private pictures, creation checks, skins and their release; then the light tile's
// own behaviour (icons, commands, forced state, the automatic off, the glow) and its looks.
#include <gtest/gtest.h>

#include "gui_picture.h"
#include "osa_mem.h"
#include "tile_kit.h"
#include "zel_partbmp.h"

using namespace controlstest;

namespace {

// TileCalls() and Presses() pile up until a test empties them, so a test that compares a whole
// list after earlier touches clears it first. The tile's own record is read straight through L,
// which shows stored state even where nothing was drawn.
class LightTile : public TileTest {
protected:
    static ZEL_LIGHT* L(HWND h) { return Data<ZEL_LIGHT>(h); }
    // Keeps only the value of each call, in calling order. The channel is dropped here, so a test
    // that cares about it reads TileCalls itself.
    static std::vector<int> Commands() {
        std::vector<int> out;
        for (const TileCall& c : TileCalls()) out.push_back(c.value);
        return out;
    }
    // A picture file of one colour in the root.
    static std::string Plain(const std::string& name, std::uint32_t colour, int w = 8, int h = 8) {
        const std::string path = Root().path("/tmp/" + name);
        guitest::WriteFile(
            path, PF_EncodePng(std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, colour), w, h));
        return path;
    }
};

// A plain global, because the paint callback is a bare function pointer that can capture nothing.
// The test sets it to zero after the repaints it does not want to count.
int g_painted = 0;
void CountPaint(HWND, HDC, void*) {
    ++g_painted;
}

}  // namespace

TEST_F(LightTile, APressIsTakenOnly300MsAfterThePreviousPenEventAndARefusedOneMovesTheReference) {
    struct Case {
        std::vector<int> gaps;  // ms from the previous tap's lift to the next tap
        int taken;              // of all taps, the first included
    };
    // In {250, 250} the third tap comes 500 ms after the one that was taken and is still refused:
    // the refused second tap became the new reference, only 250 ms back. In {1000, 300, 299} the
    // first three taps count and 299 falls one short, which gives 3 of 4.
    const Case cases[] = {{{300}, 2}, {{250}, 1}, {{250, 250}, 1}, {{250, 300}, 2}, {{1000, 300, 299}, 3}};
    for (const Case& c : cases) {
        const HWND h = Light();
        Presses() = 0;
        // Keeps the first tap clear of the last pen event of the case before, so that it is taken
        // in each case and the count starts from 1.
        Hold(1000);
        Touch(kTileCell, 0);
        for (int gap : c.gaps) {
            Hold(gap);
            Touch(kTileCell, 0);
        }
        EXPECT_EQ(Presses(), c.taken) << testing::PrintToString(c.gaps);
        DestroyWindow(h);
    }
}

TEST_F(LightTile, AMarkedValueConfirmsTheTileAndUnmarkedOnesAreDroppedFromThenOn) {
    struct Case {
        std::vector<std::pair<int, int>> values;  // on, feedback mark
        int on;
    };
    const Case cases[] = {
        {{{1, 0}, {0, 0}}, 0},          // unconfirmed: every value applies
        {{{1, 1}, {0, 0}}, 1},          // marked, then unmarked: dropped
        {{{1, 1}, {0, 1}}, 0},          // marked values go on applying
        {{{0, 0}, {1, 1}, {0, 0}}, 1},  // the first mark confirms
    };
    for (const Case& c : cases) {
        const HWND h = Light();
        // The call returns 0 for a dropped value too. The result tells that the handle was usable,
        // not that the value was applied, so the outcome is read from the record.
        for (auto [on, mark] : c.values) EXPECT_EQ(SetLTOnOff(h, on, mark), 0);
        EXPECT_EQ(L(h)->on, c.on) << testing::PrintToString(c.values);
        DestroyWindow(h);
    }
    // Both kinds of bad handle, 0 and HWND_INVALID, are refused with 1 instead of being sent on.
    EXPECT_EQ(SetLTOnOff(0, 1, 0), 1);
    EXPECT_EQ(SetLTOnOff(HWND_INVALID, 1, 0), 1);
    EXPECT_EQ(SetLTForceState(0, 1, 0), 1);
}

TEST_F(LightTile, EnableTwoDisablesAndAnEnabledTileIgnoresEnableOne) {
    const HWND h = Light();
    SendMessage(h, MSG_ENABLE, 1, 0);
    EXPECT_EQ(L(h)->tile.status, ZELBST_NORMAL);
    // The parameter is not a plain truth value: 2 is nonzero and disables all the same.
    SendMessage(h, MSG_ENABLE, 2, 0);
    EXPECT_EQ(L(h)->tile.status, ZELBST_DISABLED);
    EXPECT_FALSE(IsWindowEnabled(h)) << "the pen no longer reaches it";
    // From the disabled state 1 does enable. The touch proves it, since a tile the pen cannot
    // reach would send nothing, and the tile is off, so the command is on.
    SendMessage(h, MSG_ENABLE, 1, 0);
    Touches(1);
    EXPECT_EQ(Commands(), std::vector<int>{ZEL_LIGHT_ON});
}

TEST_F(LightTile, ADisableWhileTheFingerIsDownLetsGoOfThePenWithoutACommand) {
    const HWND h = Light();
    Down(100, 80);
    EXPECT_EQ(GetCapture(), h);
    // Zero disables just as 2 does. It arrives between the press and the lift, while the tile
    // still holds the capture taken by the press.
    SendMessage(h, MSG_ENABLE, 0, 0);
    // The lift reaches no window: the disabled tile let the capture go.
    ASSERT_TRUE(guitest::PenUp(Root().path("/dev/input/event0")));
    Settle();
    EXPECT_EQ(GetCapture(), 0u) << "the tile holds no capture that would freeze every touch";
    EXPECT_TRUE(TileCalls().empty());
    EXPECT_TRUE(Codes(kTileId).empty());
}

TEST_F(LightTile, APaintCallbackOfZeroKeepsTheOneSetAndStillRepaints) {
    const HWND h = Light();
    // The helper refuses a null callback with 1. That is why the message is sent directly further
    // down: it is the way to bring a zero to the tile itself.
    EXPECT_EQ(SetLTPaintProc(page, kTileId, nullptr), 1);
    EXPECT_EQ(SetLTPaintProc(page, kTileId, CountPaint), 0);
    Settle();
    // Set to zero after Settle, because installing the callback already led to a paint of its own.
    // What is counted from here belongs to the second message alone.
    g_painted = 0;
    SendMessage(h, MSG_BT_SETPAINTPROC, 0, 0);
    Settle();
    EXPECT_EQ(g_painted, 1);
    EXPECT_EQ(L(h)->tile.paintproc, CountPaint);
}

TEST_F(LightTile, ASecondPrivatePictureReusesTheTilesOwnBitmapAndLeavesTheSkinsAlone) {
    const HWND h = Light();
    // The skin's bitmap is shared through lightDefault. Loading a private picture into it would
    // change the look of other light tiles, so its width is noted here and compared again after
    // both loads.
    BITMAP* skin = lightDefault.tile.bgbmp.bmp;
    ASSERT_NE(skin, nullptr) << "the shipped skin has a background";
    const int skinWidth = static_cast<int>(skin->bmWidth);
    EXPECT_EQ(SetLTBKPicture(page, kTileId, Plain("a.png", 0xFF0000).c_str()), 0);
    BITMAP* own = L(h)->tile.bgbmp.bmp;
    EXPECT_NE(own, skin);
    EXPECT_EQ(SetLTBKPicture(page, kTileId, Plain("b.png", 0x00FF00, 4, 4).c_str()), 0);
    // The same BITMAP address with a width of 4 instead of 8 shows that the second file was loaded
    // into the tile's own bitmap and no second one was taken.
    EXPECT_EQ(L(h)->tile.bgbmp.bmp, own);
    EXPECT_EQ(own->bmWidth, 4u);
    EXPECT_EQ(static_cast<int>(skin->bmWidth), skinWidth);
    // A path longer than the tile keeps is refused, not cut into another file's name.
    const std::string tooLong = "/tmp/" + std::string(300, 'x') + ".png";
    SendMessage(h, MSG_BT_SETBKPICTURE, 0, reinterpret_cast<LPARAM>(tooLong.c_str()));
    EXPECT_EQ(L(h)->tile.bgbmp.bmp, own);
    // Still the 4 pixels of b.png: the refused path left the earlier picture in place and did not
    // clear it.
    EXPECT_EQ(own->bmWidth, 4u);
}

TEST_F(LightTile, CreationNeedsAParentAndARecordAndCutsTheCaption) {
    const ZEL_LIGHTINI ini{.caption = "x"};
    EXPECT_EQ(CreateZELLightWindow(0, kTileId, &kTileCell, &ini), HWND_INVALID);
    EXPECT_EQ(CreateZELLightWindow(HWND_INVALID, kTileId, &kTileCell, &ini), HWND_INVALID);
    EXPECT_EQ(CreateZELLightWindow(page, kTileId, &kTileCell, nullptr), HWND_INVALID);
    // 255 bytes and a two-byte letter that does not fit: the letter goes whole.
    const std::string caption = std::string(255, 'a') + "\xC3\xA9";
    const HWND h = Light([&](ZEL_LIGHTINI& i) { i.caption = caption.c_str(); });
    EXPECT_EQ(std::string(GetWindowCaption(h)), std::string(255, 'a'));
}

TEST_F(LightTile, SkinsWithoutTheSectionGiveTheDefaultsAndStyleTwelveReadsStyleZero) {
    {
        // The braces end each SkinFile before the last LoadTileSkins(0). lightDefault and
        // sceneDefault are global, so without that last load the values read here would stay in
        // force for the tests that follow.
        SkinFile none("[BUTTON]\n");
        LoadTileSkins(0);
        const ZEL_TILESKIN& s = lightDefault.tile;
        EXPECT_EQ(s.bgcolor, 0x091A4Eu);
        EXPECT_EQ(s.bgcolorhighlight, 0x3A5485u);
        EXPECT_EQ(s.bgcolordis, 0x0C183Du);
        EXPECT_EQ(s.linecolor, 0xDEE816u);
        EXPECT_EQ(s.labelon, 0xF5F5F5u);
        EXPECT_EQ(s.labeloff, 0x697D96u);
        EXPECT_EQ(s.labeldis, 0x020204u);
        EXPECT_EQ(s.linehigh, 3);
        EXPECT_EQ(s.captionhigh, 29);
        EXPECT_EQ(s.bgbmp.bmp, nullptr);
        EXPECT_EQ(lightDefault.act[0].bmp, nullptr);
        EXPECT_NE(lightDefault.blocked.bmp, nullptr) << "the blocked icon comes from its fixed file";
        EXPECT_EQ(sceneDefault.tile.bgcolor, 0x091A4Eu);
    }
    {
        SkinFile broken(
            "[LIGHT]\nlt_bgcolor0=0x123456\nlt_bgcolor2=0x654321\nlt_linehigh0=abc\nlt_label_font0=-4\n");
        // Style 12 has no entries of its own and takes the keys ending in 0, so the background is
        // 0x123456. The key ending in 2 is there to catch a reader that looks only at the last
        // digit of 12.
        LoadTileSkins(12);
        EXPECT_EQ(lightDefault.tile.bgcolor, 0x123456u);
        // Values that make no sense fall back one by one: "abc" is no number and gives a line
        // height of 3, the font size of -4 gives 18, while the good colour beside them is kept.
        EXPECT_EQ(lightDefault.tile.linehigh, 3);
        EXPECT_EQ(lightDefault.tile.labelsize, 18);
    }
    LoadTileSkins(0);
}

TEST_F(LightTile, TilesAndSkinsGiveBackEveryBlockTheyTook) {
    int total = 0, before = 0, free = 0, after = 0;
    // The skins hold blocks themselves, so they are released before the first reading. Otherwise
    // the final release would free more than the test took and the two figures could not match.
    UnloadTileSkins();
    ASSERT_EQ(GetMemInfo(&total, &before, &free), 1);
    LoadTileSkins(0);
    const HWND h =
        Light([](ZEL_LIGHTINI& i) { i.bkpicture = "./res/control/style0/light/lt_bgbmpfile.png"; });
    // Gives the tile a foreground picture as well, so that destroying it has two private pictures
    // to return besides its record.
    SetLTFGPicture(page, kTileId, "./res/control/style0/light/lt_fgbmpfile.png");
    const HWND s = Scene({}, {205, 34, 396, 124}, kTileId + 1);
    DestroyWindow(h);
    DestroyWindow(s);
    UnloadTileSkins();
    UnloadTileSkins();  // a second release finds nothing
    ASSERT_EQ(GetMemInfo(&total, &after, &free), 1);
    EXPECT_EQ(after, before);
    // Puts the skins back, since they are shared by the whole test program and not owned by this
    // test.
    LoadTileSkins(0);
}

TEST_F(LightTile, AStripGivesOneColourKeyedCellPerSquare) {
    // Five squares of 40 by 40 stacked in one picture, each in its own grey: y / 40 + 1 times
    // 0x101010, so square 0 is 0x101010 and square 4 is 0x505050. The colour alone tells which
    // square was cut out.
    std::vector<std::uint32_t> strip(40 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 40; ++x)
            strip[static_cast<std::size_t>(y * 40 + x)] = 0x101010u * static_cast<std::uint32_t>(y / 40 + 1);
    const std::string file = Root().path("/tmp/strip.png");
    guitest::WriteFile(file, PF_EncodePng(strip, 40, 200));
    // The first and the last square, the two ends of the valid range. 5 and -1 further down lie
    // just outside it and must fail.
    for (int cell : {0, 4}) {
        BITMAP bmp{};
        ASSERT_EQ(LoadPartBMPFromFile(&bmp, cell, file.c_str()), 0) << cell;
        EXPECT_EQ(bmp.bmWidth, 40u);
        EXPECT_EQ(bmp.bmHeight, 40u);
        EXPECT_TRUE(bmp.bmType & BMP_TYPE_COLORKEY);
        // The key is taken from the square itself, not from the top of the strip: for cell 4 it is
        // 0x505050. The mask leaves out the top byte, which is no part of the colour.
        EXPECT_EQ(bmp.bmColorKey & 0xFFFFFF, 0x101010u * static_cast<std::uint32_t>(cell + 1));
        UnloadBitmap(&bmp);
    }
    for (int cell : {5, -1}) {
        BITMAP bmp{};
        EXPECT_EQ(LoadPartBMPFromFile(&bmp, cell, file.c_str()), 1) << cell;
    }
}

TEST_F(LightTile, TheIconComesFromTheFunctionIdOrTheKind) {
    struct Case {
        int funcId, kind, icon;
    };
    // With function id 1 the kind picks the icon: 0, 4 or 10. Id 999 gives the same icons as id 1
    // for kinds 0 and 1, so there the kind decides, while ids such as 10 and 328 have an icon of
    // their own.
    const Case cases[] = {{1, 0, 0},    {1, 1, 4},   {1, 2, 10},  {10, 0, 1},     {17, 2, 12},
                          {328, 0, 13}, {999, 0, 0}, {999, 1, 4}, {0x10014, 0, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(ZEL_LightIcon(c.funcId, c.kind), c.icon) << c.funcId << " " << c.kind;
}

TEST_F(LightTile, TouchesWithoutAStatusAlternateTheCommandUntilAStatusAnswers) {
    const HWND h = Light();
    Touches(3);
    // No status has come in, so the tile still counts as off. The second command is off only
    // because the tile remembers the last one it sent and turns it round.
    EXPECT_EQ(Commands(), (std::vector<int>{ZEL_LIGHT_ON, ZEL_LIGHT_OFF, ZEL_LIGHT_ON}));
    EXPECT_EQ(Codes(kTileId), (std::vector<int>{ZELBN_CLICKED, ZELBN_CLICKED, ZELBN_CLICKED}));
    TileCalls().clear();
    SetLTOnOff(h, 1, 0);
    Touches(2);
    EXPECT_EQ(Commands(), (std::vector<int>{ZEL_LIGHT_OFF, ZEL_LIGHT_ON}));
    EXPECT_EQ(TileCalls().front().channel, 3);
}

TEST_F(LightTile, AnEqualOnValueOfAnotherNumberRedrawsAndForgetsTheLastCommand) {
    const HWND h = Light();
    SetLTOnOff(h, 1, 0);
    Touches(1);  // off sent
    ASSERT_EQ(L(h)->lastcommand, ZEL_LIGHT_OFF);
    // 7 means on and is stored as 1, but the incoming number is compared before that. 7 differs
    // from the stored 1, so it counts as news: the tile redraws and lastcommand goes back to 0.
    SetLTOnOff(h, 7, 0);
    EXPECT_EQ(L(h)->on, 1);
    EXPECT_EQ(L(h)->lastcommand, 0);
    SetLTOnOff(h, 1, 0);  // the same number: nothing
    TileCalls().clear();
    Touches(1);
    // With lastcommand forgotten, the command follows from the state: the tile is on, so it sends
    // off. Had the earlier off still been remembered, the touch would have turned it round and
    // sent on.
    EXPECT_EQ(Commands(), std::vector<int>{ZEL_LIGHT_OFF});
}

TEST_F(LightTile, AReleaseOutsideSendsTheCommandButNoClick) {
    Light();
    // The lift lands outside the tile. The command depends on the press alone, the click
    // notification on where the pen is lifted, and the capture has to go in both cases.
    Touch(kTileCell, 100, true);
    EXPECT_EQ(Commands(), std::vector<int>{ZEL_LIGHT_ON});
    EXPECT_TRUE(Codes(kTileId).empty());
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(LightTile, AForcedTileIgnoresTouchesAndKeepsValuesUndrawnUntilReleased) {
    const HWND h = Light();
    Settle();
    const auto off = Picture();
    SetLTForceState(h, 1, 0);
    Settle();
    const auto forced = Picture();
    EXPECT_NE(forced, off) << "the blocked icon";
    Touches(2);
    EXPECT_TRUE(TileCalls().empty());
    EXPECT_EQ(Presses(), 0);
    SetLTOnOff(h, 1, 0);
    Settle();
    EXPECT_EQ(L(h)->on, 1);
    // The value is already in the record, yet the screen must be the same to the pixel. The forced
    // look covers the change until the force is taken away.
    EXPECT_EQ(Picture(), forced);
    SetLTForceState(h, 0, 0);
    Settle();
    // This third picture has to differ from both earlier ones: from the forced look because the
    // force is gone, and from the first because the value that came in meanwhile now shows.
    EXPECT_NE(Picture(), forced);
    EXPECT_NE(Picture(), off) << "on now";
}

TEST_F(LightTile, AForcedStateWhileTheFingerIsDownEndsThePressWithoutCommand) {
    const HWND h = Light();
    Down(100, 80);
    SetLTForceState(h, 1, 0);
    // The lift comes after the force has already ended the press, so it must find nothing left to
    // finish: no command, no click, no capture.
    Up();
    EXPECT_TRUE(TileCalls().empty());
    EXPECT_TRUE(Codes(kTileId).empty());
    EXPECT_EQ(L(h)->tile.status, ZELBST_NORMAL);
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(LightTile, TheAutoOffIconShowsOnAtTheReleaseAndOffFiveSecondsLaterUnlessConfirmed) {
    struct Case {
        int confirmed;  // a marked value before the touch
        int onAfter;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}}) {
        const HWND h = Light([](ZEL_LIGHTINI& i) { i.funcId = 17; });
        // An off value with the mark confirms the tile without switching it on, so the touch still
        // sends on and only the automatic off is affected.
        if (c.confirmed) SetLTOnOff(h, 0, 1);
        // Also drops the command recorded in the pass before, which would otherwise stand in front
        // of this one.
        TileCalls().clear();
        Touch();
        EXPECT_EQ(L(h)->on, 1);
        EXPECT_EQ(Commands(), std::vector<int>{ZEL_LIGHT_ON});
        // 4900 and then 200 more make 5100 ms, so the two checks stand on either side of the five
        // seconds.
        Hold(4900);
        EXPECT_EQ(L(h)->on, 1);
        Hold(200);
        EXPECT_EQ(L(h)->on, c.onAfter) << c.confirmed;
        DestroyWindow(h);
        // Lets the 300 ms between pen events go by before the next pass touches its tile.
        Hold(400);
    }
}

TEST_F(LightTile, TheGlowSitsBehindAnIconThatIsOn) {
    const std::string red = Plain("glow.png", 0xFF0000);
    const HWND h = Light([&](ZEL_LIGHTINI& i) { i.fgpicture = red.c_str(); });
    Settle();
    const int x0 = kTileCell.left, y0 = kTileCell.top;
    EXPECT_NE(At(x0 + 50, y0 + 20), 0xFF0000u) << "off: no glow";
    SetLTOnOff(h, 1, 0);
    Settle();
    // The first two points are opposite corners of the glow: x 47 to 142 and y 11 to 83, an area
    // of 96 by 73 that the 8 by 8 picture fills. The points of the next loop lie one pixel outside
    // on the left, right, top and bottom.
    for (auto [x, y] : {std::pair{47, 11}, {142, 83}, {50, 20}})
        EXPECT_EQ(At(x0 + x, y0 + y), 0xFF0000u) << x << "," << y;
    for (auto [x, y] : {std::pair{46, 20}, {143, 20}, {50, 10}, {50, 84}})
        EXPECT_NE(At(x0 + x, y0 + y), 0xFF0000u) << x << "," << y;
}

TEST_F(LightTile, LooksWithTheShippedSkinAndWithColoursAlone) {
    ForEachSkin([&](bool shipped) {
        const auto& cells = kRow;
        const HWND off = Light({}, cells[0], 1);
        const HWND on = Light([](ZEL_LIGHTINI& i) { i.caption = "Kitchen"; }, cells[1], 2);
        Light(
            [](ZEL_LIGHTINI& i) {
                i.style = WS_VISIBLE | WS_DISABLED;
                i.caption = "Garage";
            },
            cells[2], 3);
        const HWND forced = Light(
            [](ZEL_LIGHTINI& i) {
                i.caption = "Stairs";
                i.funcId = 13;
            },
            cells[3], 4);
        (void)off;
        const RECT pushed = {6, 132, 197, 222};
        Light([](ZEL_LIGHTINI& i) { i.caption = "Porch"; }, pushed, 5);
        SetLTOnOff(on, 1, 0);
        SetLTForceState(forced, 1, 0);
        // The point lies in the "Porch" tile, x 6 to 197 and y 132 to 222. The pen stays down
        // while the picture is compared, so the pushed look is part of it.
        Down(100, 170);
        guitest::ExpectPicture(Ref(shipped ? "light_looks" : "light_looks_colours"),
                               guitest::GuiPlanePixels(0, 30, 800, 200), 800, 200, 24, 300);
        Up();
        // The next skin presses again, and a press within 300 ms of this lift would be refused and
        // the tile drawn unpushed.
        Hold(400);
    });
}

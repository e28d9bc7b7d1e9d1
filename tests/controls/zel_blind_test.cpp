// The blind tile: moves, steps and stops by zone and direction, the position levels and icon
// sets, the posted statuses in their order, the feedback rule and what repeats draw.
#include <gtest/gtest.h>

#include "zones_kit.h"

using namespace controlstest;

namespace {

// Shows whether a tile redrew without comparing pictures: a test settles pending paints, calls
// Smear, triggers a change and then asks Smeared.
class BlindTile : public ZoneTileTest {
protected:
    static ZEL_BLIND* B(HWND h) { return Data<ZEL_BLIND>(h); }
    // Paints the tile's client area one colour, as nothing of the tile would.
    static void Smear(HWND h) {
        // Draws straight on the window, outside its paint message, so the colour stays until the
        // tile paints over it.
        const HDC dc = GetClientDC(h);
        SetBrushColor(dc, RGB2Pixel(dc, 0x12, 0x34, 0x56));
        FillBox(dc, 0, 0, 191, 90);
        ReleaseDC(dc);
    }
    // Samples a single point inside the filled area, so a redraw that leaves this point alone goes
    // unnoticed.
    static bool Smeared() { return At(kTileCell.left + 95, kTileCell.top + 60) == 0x123456u; }
};

}  // namespace

TEST_F(BlindTile, CommandsByZoneHoldAndDirection) {
    struct Case {
        int direction, zone, ms;
        std::vector<Sent> sent;
    };
    const Case cases[] = {
        {1, 0, 1200, {{'m', 2, 0, 0}}},  // a held side moves; its release sends nothing more
        {1, 2, 1200, {{'m', 2, 2, 0}}},
        {1, 0, 100, {{'p', 2, 0, 0}}},
        {1, 2, 100, {{'p', 2, 2, 0}}},
        {1, 1, 100, {}},  // a standing blind has nothing to stop
        {0, 1, 100, {{'t', 2, 0, 0}}},
        {2, 1, 100, {{'t', 2, 2, 0}}},
        {5, 1, 100, {{'t', 2, 5, 0}}},
        {0, 0, 1500, {{'p', 2, 0, 0}}},  // the side of the running direction only steps
        {2, 2, 1500, {{'p', 2, 2, 0}}},
        {0, 2, 1200, {{'m', 2, 2, 0}}},  // the other side turns it round
    };
    for (const bool busy : {false, true})
        for (const Case& c : cases) {
            const HWND h = Blind();
            SetBLDirection(h, c.direction);
            Settle();
            // Cleared only after the direction has settled, so the comparison sees what the press
            // alone sends.
            SentLog().clear();
            Zone(c.zone, c.ms, busy);
            EXPECT_EQ(SentLog(), c.sent)
                << c.direction << " zone " << c.zone << " held " << c.ms << (busy ? ", thread busy" : "");
            DestroyWindow(h);
        }
}

TEST_F(BlindTile, PositionLevelsAndIconSets) {
    struct Level {
        int position, level;
    };
    // The values sit on both sides of each threshold: 32 gives level 1 and 33 level 2, 98 gives 3
    // and 99 gives 4. Positions outside 0 to 100 take the end levels.
    for (const Level& c : {Level{-4, 0},
                           {0, 0},
                           {1, 1},
                           {32, 1},
                           {33, 2},
                           {65, 2},
                           {66, 3},
                           {98, 3},
                           {99, 4},
                           {100, 4},
                           {150, 4}})
        EXPECT_EQ(ZEL_BlindLevel(c.position), c.level) << c.position;
    struct Set {
        int funcId, set;
    };
    // Only 14, 261, 262 and 263 pick a set of their own here; 264, just past that run, falls back
    // to set 0 like the other ids.
    for (const Set& c : {Set{3, 0}, {14, 1}, {261, 2}, {262, 3}, {263, 4}, {0, 0}, {24, 0}, {264, 0}})
        EXPECT_EQ(ZEL_BlindIconSet(c.funcId), c.set) << c.funcId;
    const HWND h = Blind([](ZEL_BLINDINI& i) { i.funcId = 262; });
    // The level is the first index and the icon set the second; 262 selects set 3. Equal pointers
    // mean the tile uses the skin's bitmap itself.
    EXPECT_EQ(B(h)->levels[2], blindDefault.levels[2][3].bmp);
    EXPECT_EQ(B(h)->up, blindDefault.up[3].bmp);
}

TEST_F(BlindTile, AStopIsDrawnAtThePositionPostedBeforeIt) {
    const HWND h = Blind();
    SetBLDirection(h, 0);
    Settle();
    // Smeared only after settling, or the paint still due from creation and the direction change
    // would wipe the colour.
    Smear(h);
    // The position goes first because direction 1 stops the blind: by the time the stop is
    // handled, 80 is already stored and can be drawn.
    SetBLValue(h, 80);
    SetBLDirection(h, 1);
    EXPECT_TRUE(Smeared()) << "posted: nothing yet";
    Settle();
    EXPECT_FALSE(Smeared());
    EXPECT_EQ(GetBLValue(h), 80);
    // Positions while the blind moves or is forced are stored, not drawn.
    SetBLDirection(h, 2);
    Settle();
    Smear(h);
    SetBLValue(h, 140);
    Settle();
    EXPECT_TRUE(Smeared());
    // 140 is above the range and is kept as 100.
    EXPECT_EQ(GetBLValue(h), 100);
    // The page is no blind tile, and the getter answers 0 for it.
    EXPECT_EQ(GetBLValue(page), 0);
}

TEST_F(BlindTile, RepeatedForcedOrErrorStatesDrawNothing) {
    const HWND h = Blind();
    Settle();
    // Both setters share one signature. Called through a pointer they have no default arguments,
    // so the mark is passed explicitly.
    for (auto set : {SetBLForceState, SetBLError}) {
        set(h, 1, 0);
        Smear(h);
        set(h, 1, 0);
        EXPECT_TRUE(Smeared());
        set(h, 0, 0);
        // Redrawn without a Settle, so these setters paint before they return. That gives the
        // check above its meaning: an intact smear there is no paint still waiting.
        EXPECT_FALSE(Smeared());
    }
}

TEST_F(BlindTile, AMarkedValueOfAnyStatusConfirmsAllFour) {
    const HWND h = Blind();
    // Once a value marked 1 has arrived, the three unmarked ones below are dropped, and the blind
    // keeps its initial position 0, direction 1 and unforced state.
    SetBLError(h, 1, 1);
    SetBLValue(h, 50, 0);
    SetBLDirection(h, 2, 0);
    SetBLForceState(h, 1, 0);
    Settle();
    EXPECT_EQ(B(h)->pos, 0);
    EXPECT_EQ(B(h)->direction, 1);
    EXPECT_EQ(B(h)->tile.forced, 0);
    SetBLValue(h, 50, 1);
    Settle();
    EXPECT_EQ(B(h)->pos, 50);
}

TEST_F(BlindTile, AForcedOrDisabledBlindRefusesTouchesAndEndsAPressItRefuses) {
    const HWND h = Blind();
    SetBLForceState(h, 1);
    Zone(0);
    EXPECT_TRUE(SentLog().empty());
    SetBLForceState(h, 0);
    Down(kTileCell.left + 32, kTileCell.top + 60);
    // Forced while the pen is down, so the press began on a willing tile and only its release is
    // refused.
    SetBLForceState(h, 1);
    Up();
    Hold(400);
    SetBLForceState(h, 0);
    Zone(2);
    // The log is not cleared in this test, so the single step also proves that the forced tap and
    // the interrupted press sent nothing.
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'p', 2, 2, 0}})) << "the refused release left no press behind";
}

TEST_F(BlindTile, Looks) {
    ForEachSkin([&](bool shipped) {
        // Loaded before the tiles are created, since they take their bitmaps from the skin record.
        LoadZoneSkins(0);
        const HWND closed = Blind({}, kRow[0], 1);
        const HWND half = Blind([](ZEL_BLINDINI& i) { i.caption = "Kitchen"; }, kRow[1], 2);
        const HWND down = Blind([](ZEL_BLINDINI& i) { i.caption = "Bedroom"; }, kRow[2], 3);
        const HWND forced = Blind([](ZEL_BLINDINI& i) { i.caption = "Terrace"; }, kRow[3], 4);
        const HWND fault = Blind([](ZEL_BLINDINI& i) { i.caption = "Office"; }, {6, 132, 197, 222}, 5);
        const HWND up = Blind([](ZEL_BLINDINI& i) { i.caption = "Awning"; }, {205, 132, 396, 222}, 6);
        (void)closed;
        SetBLValue(half, 50);
        SetBLDirection(down, 0);
        SetBLForceState(forced, 1);
        SetBLError(fault, 1);
        SetBLDirection(up, 2);
        Settle();
        // The point lies in the tile showing the error, and the pen stays down while the picture
        // is taken.
        Down(20, 190);
        Settle();
        guitest::ExpectPicture(Ref(shipped ? "blind_looks" : "blind_looks_colours"),
                               guitest::GuiPlanePixels(0, 30, 800, 200), 800, 200, 24, 300);
        // Lifted before the next skin's pass, which would otherwise start with a held pen.
        Up();
        Hold(400);
    });
    LoadZoneSkins(0);
}

TEST_F(BlindTile, DialogItemSettersReachOnlyTheirTile) {
    const HWND h = Blind();
    ExpectItemSetters(page, h,
                      {PaintProcSetter(SetBLPaintProc), LongPressSetter(SetBLLongPress),
                       ColourSetter("background colour", SetBLBKColor, &ZEL_TILE::bgcolor),
                       ColourSetter("line colour", SetBLFunLineColor, &ZEL_TILE::linecolor),
                       PictureSetter("background", SetBLBKPicture, &ZEL_TILE::bgbmp),
                       PictureSetter("disabled background", SetBLBKPictureDisable, &ZEL_TILE::bgbmpdis)});
    // The caption colour comes from the skin alone.
    const gal_pixel before = B(h)->tile.valueon;
    // The result 0 does not mean the colour was taken: the field stays as it was.
    EXPECT_EQ(SetBLTextColor(page, kTileId, kSetColour), 0);
    EXPECT_EQ(B(h)->tile.valueon, before);
    EXPECT_EQ(SetBLPaintProc(page, kTileId, nullptr), 1);
}

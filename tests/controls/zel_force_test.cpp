// The forced-operation tile: its kinds, the command codes by option word and forced state, the
// local flip without keep-state, the forced values, and the output, position and direction that
// apply whatever the forced state's mark.
#include <gtest/gtest.h>

#include "zones_kit.h"

using namespace controlstest;

namespace {

// Checks a forced-operation tile by the commands a touch sends and by the fields of its record.
// The function id gives the kind, while the option word and the forced state together give the
// command code. A touch normally leaves the forced state alone until SetFOForceState reports it;
// with keepstate 0 the tile flips the state itself. Output is tried on a tile of kind 0, position
// and direction on one of kind 1, and each setter must leave the other tile unchanged.
class ForceTile : public ZoneTileTest {
protected:
    static ZEL_FORCE* F(HWND h) { return Data<ZEL_FORCE>(h); }
};

}  // namespace

TEST_F(ForceTile, KindsAndCommandCodes) {
    struct Kind {
        int funcId, kind;
    };
    // Ids 22, 24, 261, 262 and 263 give kinds 0 to 4, and the others tried give 0: 23 lies between
    // two known ids, and 0x108 is 264, one past the last.
    for (const Kind& c : {Kind{22, 0}, {24, 1}, {261, 2}, {262, 3}, {263, 4}, {0, 0}, {23, 0}, {0x108, 0}})
        EXPECT_EQ(ZEL_ForceKind(c.funcId), c.kind) << c.funcId;
    struct Case {
        int funcId, subId, forced, code;
    };
    // Unforced, option word 2 gives code 11, while 0, 1 and 3 give 12. Forced, 2 gives code 2 and
    // 0 gives 1. The kind does not alter the code in these rows; it travels as the last field of
    // the command.
    const Case cases[] = {
        {22, 0, 1, 1}, {22, 2, 1, 2},  {22, 0, 0, 12},  {22, 2, 0, 11}, {22, 1, 0, 12},
        {24, 0, 1, 1}, {24, 2, 0, 11}, {263, 3, 0, 12}, {262, 2, 1, 2},
    };
    for (const Case& c : cases) {
        const HWND h = Force([&](ZEL_FORCEINI& i) {
            i.funcId = c.funcId;
            i.subId = c.subId;
            i.forced = c.forced;
        });
        SentLog().clear();
        Touches(1);
        EXPECT_EQ(SentLog(), (std::vector<Sent>{{'o', 8, c.code, ZEL_ForceKind(c.funcId)}}))
            << c.funcId << " " << c.subId << " " << c.forced;
        EXPECT_EQ(F(h)->forced, c.forced) << "it waits for the device";
        DestroyWindow(h);
    }
}

TEST_F(ForceTile, WithoutKeepStateEachTouchFlipsTheForcedState) {
    Force([](ZEL_FORCEINI& i) { i.keepstate = 0; });
    // The tile starts unforced: the first touch sends 12 and flips it to forced, the second sends
    // 1 and flips it back, and the third sends 12 again. Without the flips all three would send
    // 12.
    Touches(3);
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'o', 8, 12, 0}, {'o', 8, 1, 0}, {'o', 8, 12, 0}}));
}

TEST_F(ForceTile, AReleaseOutsideStillCommandsButNotifiesNothing) {
    Force();
    Touch(kTileCell, 100, true);
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'o', 8, 12, 0}}));
    EXPECT_TRUE(Codes(kTileId).empty());
    Hold(400);
    Touch();
    // The first touch added nothing to the list, so the single click in it belongs to the second
    // touch.
    EXPECT_EQ(Codes(kTileId), std::vector<int>{ZELBN_CLICKED});
}

TEST_F(ForceTile, ForcedValuesOneToEightForceOthersLeaveTheStateButRedraw) {
    const HWND h = Force();
    struct Case {
        int value, forced;
    };
    // The state carries over from row to row: 3 forces, 9 and -1 leave it forced, 0 ends it, and 8
    // forces it again. Moving a row changes the state it starts from.
    for (const Case& c : {Case{3, 1}, {9, 1}, {-1, 1}, {0, 0}, {8, 1}, {1, 1}, {200, 1}}) {
        SetFOForceState(h, c.value);
        EXPECT_EQ(F(h)->forced, c.forced) << c.value;
    }
}

TEST_F(ForceTile, OutputPositionAndDirectionApplyAfterAMarkedForcedStateAndOnlyToTheirKinds) {
    const HWND sw = Force();
    const HWND bl = Force([](ZEL_FORCEINI& i) { i.funcId = 24; }, kRow[1], kTileId + 1);
    SetFOForceState(sw, 1, 1);
    SetFOForceState(bl, 1, 1);
    SetFOOnOff(sw, 1);
    SetFOValue(bl, 140);
    SetFODirection(bl, 2);
    EXPECT_EQ(F(sw)->on, 1);
    EXPECT_EQ(GetFOValue(bl), 140) << "stored as it comes: level 4";
    EXPECT_EQ(F(bl)->direction, 2);
    // Each setter now goes to the other kind of tile, whose fields must keep the values they had.
    SetFOOnOff(bl, 1);
    SetFOValue(sw, 50);
    SetFODirection(sw, 0);
    EXPECT_EQ(F(bl)->on, 0);
    EXPECT_EQ(F(sw)->pos, 100) << "a switch keeps its position";
    EXPECT_EQ(F(sw)->direction, 1);
    SetFOForceState(sw, 0, 0);
    EXPECT_EQ(F(sw)->forced, 1) << "an unmarked forced state is dropped";
    EXPECT_EQ(GetFOValue(0), 0);
    EXPECT_EQ(SetFOAngle(bl, 20), 0);
    EXPECT_EQ(SetFOOnOff(HWND_INVALID, 1), 1);
}

TEST_F(ForceTile, Looks) {
    ForEachSkin([&](bool shipped) {
        LoadZoneSkins(0);
        const HWND on = Force({}, kRow[0], 1);
        const HWND forcedOn = Force([](ZEL_FORCEINI& i) { i.caption = "Heater"; }, kRow[1], 2);
        const HWND blind = Force(
            [](ZEL_FORCEINI& i) {
                i.caption = "Shutter";
                i.funcId = 24;
                i.subId = 1;
            },
            kRow[2], 3);
        const HWND forcedBlind = Force(
            [](ZEL_FORCEINI& i) {
                i.caption = "Awning";
                i.funcId = 261;
                i.subId = 1;
            },
            kRow[3], 4);
        const HWND moving = Force(
            [](ZEL_FORCEINI& i) {
                i.caption = "Gate";
                i.funcId = 262;
            },
            {6, 132, 197, 222}, 5);
        Force(
            [](ZEL_FORCEINI& i) {
                i.caption = "Valve";
                i.style = WS_VISIBLE | WS_DISABLED;
            },
            {205, 132, 396, 222}, 6);
        Force([](ZEL_FORCEINI& i) { i.caption = "Light"; }, {404, 132, 595, 222}, 7);
        SetFOOnOff(on, 1);
        SetFOOnOff(forcedOn, 1);
        SetFOForceState(forcedOn, 1);
        SetFOValue(blind, 50);
        SetFOForceState(forcedBlind, 1);
        SetFODirection(moving, 0);
        Settle();
        // The pen is held on the tile captioned Light while the picture is taken and lifted
        // afterwards.
        Down(500, 170);
        Settle();
        guitest::ExpectPicture(Ref(shipped ? "force_looks" : "force_looks_colours"),
                               guitest::GuiPlanePixels(0, 30, 800, 200), 800, 200, 24, 300);
        Up();
        Hold(400);
    });
    LoadZoneSkins(0);
}

namespace {
// Does nothing: the setter test recognises it by its address in the tile's record.
void QuietForce(int, int, int) {}
}  // namespace

TEST_F(ForceTile, DialogItemSettersReachOnlyTheirTileAndTheForcedStateReadsBack) {
    const HWND h = Force();
    ExpectItemSetters(page, h,
                      {PaintProcSetter(SetFOPaintProc),
                       ColourSetter("text colour", SetFOTextColor, &ZEL_TILE::valueon),
                       ColourSetter("background colour", SetFOBKColor, &ZEL_TILE::bgcolor),
                       ColourSetter("line colour", SetFOFunLineColor, &ZEL_TILE::linecolor),
                       PictureSetter("background", SetFOBKPicture, &ZEL_TILE::bgbmp),
                       PictureSetter("disabled background", SetFOBKPictureDisable, &ZEL_TILE::bgbmpdis),
                       {"command callback", [](HWND d, int id) { return SetFOOnOffProc(d, id, QuietForce); },
                        [h](const ZEL_TILE&) { return F(h)->commandproc == QuietForce; }}});
    EXPECT_EQ(SetFOOnOffProc(page, kTileId, nullptr), 0);
    EXPECT_EQ(F(h)->commandproc, QuietForce) << "a null command callback keeps the one set";

    EXPECT_EQ(GetFOForceState(page, kTileId), 0);
    SetFOForceState(h, 2);  // any forced state shows as forced
    struct Case {
        HWND dlg;
        int id, state;
    };
    // An unknown id, a zero dialog and an invalid one each read 0, so an answer of 0 does not tell
    // an unforced tile from one that is not there.
    for (const Case& c : {Case{page, kTileId, 1}, Case{page, kTileId + 99, 0}, Case{0, kTileId, 0},
                          Case{HWND_INVALID, kTileId, 0}})
        EXPECT_EQ(GetFOForceState(c.dlg, c.id), c.state) << c.dlg << " id " << c.id;
}

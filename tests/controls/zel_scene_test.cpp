// The scene tile on the virtual clock: a short touch plays and lights it for 5 s, a held one
// fills the bar and saves one step after it is full, a release before then cancels; the
// play-only option, the switch-off message and the looks.
#include <gtest/gtest.h>

#include "gui_picture.h"
#include "tile_kit.h"

using namespace controlstest;

namespace {

constexpr std::uint32_t kSaveBar = 0x3A5485;
constexpr int kBarProbeX = kTileCell.left + 15, kBarProbeY = kTileCell.top + 60;  // beyond one step of 11 px

class SceneTile : public TileTest {
protected:
    static ZEL_SCENE* S(HWND h) { return Data<ZEL_SCENE>(h); }
    // A copy of the log: to empty it, a test has to clear TileCalls() itself.
    static std::vector<TileCall> Sent() { return TileCalls(); }
};

}  // namespace

TEST_F(SceneTile, AShortTouchPlaysLightsTheTileAndTellsTheParentThenGoesDarkFiveSecondsLater) {
    const HWND h = Scene([](ZEL_SCENEINI& i) { i.channel = 2; });
    Touch(kTileCell, 500);
    EXPECT_EQ(Sent(), (std::vector<TileCall>{{'p', 2, 7}}));
    EXPECT_EQ(Codes(kTileId), std::vector<int>{2}) << "the code is the channel";
    EXPECT_EQ(S(h)->on, 1);
    EXPECT_EQ(Presses(), 1);
    Hold(4900);
    EXPECT_EQ(S(h)->on, 1);
    Hold(200);
    EXPECT_EQ(S(h)->on, 0);
}

TEST_F(SceneTile, AHeldTouchReleasedBeforeTheSaveSendsNothing) {
    // Both times lie between the bar's first step at 1000 ms and the save at 4400 ms, so neither a
    // play nor a save may come out.
    for (int ms : {2000, 4300}) {
        const HWND h = Scene();
        TileCalls().clear();
        HeardLog().clear();
        Touch(kTileCell, ms);
        EXPECT_TRUE(Sent().empty()) << ms;
        EXPECT_TRUE(Codes(kTileId).empty()) << ms;
        EXPECT_EQ(S(h)->progress, 0) << ms;
        EXPECT_EQ(S(h)->on, 0) << ms;
        EXPECT_EQ(GetCapture(), 0u);
        DestroyWindow(h);
        Hold(400);
    }
}

TEST_F(SceneTile, FiveSecondsHeldFillTheBarSaveAt4400MsAndLightAt5600Ms) {
    // A number above 0x7F, which must reach the callback as 0x87 and not turn negative on the way.
    const HWND h = Scene([](ZEL_SCENEINI& i) { i.sceneno = 0x87; });
    Down(100, 80);
    Hold(990);
    EXPECT_EQ(S(h)->progress, 0);
    Hold(10);
    EXPECT_EQ(S(h)->progress, 1);
    EXPECT_EQ(At(kTileCell.left + 5, kBarProbeY), kSaveBar);
    // The first step covers 11 px: the probe at 5 px is filled, this one at 15 px waits for the
    // second step, 200 ms later.
    EXPECT_NE(At(kBarProbeX, kBarProbeY), kSaveBar);
    Hold(200);
    EXPECT_EQ(At(kBarProbeX, kBarProbeY), kSaveBar) << "one step of w / 17 more";
    // The bar grows every 200 ms from 1000 ms on: the 17th step fills it at 1000 + 16 * 200 = 4200
    // ms, and the 18th, at 4400 ms, saves.
    Hold(3190);  // 4390 ms
    EXPECT_TRUE(Sent().empty());
    Hold(10);
    EXPECT_EQ(Sent(), (std::vector<TileCall>{{'s', 0, 0x87}}));
    Hold(600);  // 5000 ms: the lift only ends the press
    Up();
    EXPECT_EQ(S(h)->on, 0);
    EXPECT_TRUE(Codes(kTileId).empty());
    Hold(590);
    EXPECT_TRUE(Codes(kTileId).empty());
    Hold(10);  // 5600 ms
    EXPECT_EQ(S(h)->on, 1);
    EXPECT_EQ(Codes(kTileId), std::vector<int>{0});
    EXPECT_EQ(Sent().size(), 1u) << "a save plays nothing";
    Hold(5000);
    EXPECT_EQ(S(h)->on, 0);
}

// Held while the tile's thread was busy, which takes the press only with the release: the hold
// counts from when the pen went down, and ends as it would have on time.
TEST_F(SceneTile, AHoldTakenLateEndsAsItWouldHaveOnTime) {
    struct Case {
        int ms;
        std::vector<TileCall> sent;
    };
    // The same limits as on time: 500 ms plays, 2000 and 4300 ms cancel, 4500 ms is past the save
    // at 4400.
    const Case cases[] = {{500, {{'p', 0, 7}}}, {2000, {}}, {4300, {}}, {4500, {{'s', 0, 7}}}};
    for (const Case& c : cases) {
        const HWND h = Scene();
        TileCalls().clear();
        HeldWhileBusy(100, 80, c.ms);
        EXPECT_EQ(Sent(), c.sent) << c.ms;
        // Lets a saved tile run its sequence out to 5600 ms before it is destroyed.
        Hold(6000);
        DestroyWindow(h);
    }
}

TEST_F(SceneTile, ATouchWhileTheSaveRunsOnIsRefusedAndTakesNoCapture) {
    const HWND h = Scene();
    Touch(kTileCell, 4500);
    ASSERT_GE(S(h)->progress, 18) << "saved, the sequence runs on";
    // Now at 4800 ms, before the sequence ends at 5600 ms, so the next touch falls into it.
    Hold(300);
    Down(100, 80);
    EXPECT_NE(GetCapture(), h);
    EXPECT_EQ(S(h)->tile.status, ZELBST_NORMAL);
    Up();
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(SceneTile, APlayOnlySceneDrawsNoBarAndPlaysOnALongTouch) {
    const HWND h = Scene([](ZEL_SCENEINI& i) { i.option = ZEL_SCENE_PLAYONLY; });
    // Longer than the whole save sequence of 5600 ms: a scene without this option would have
    // saved.
    Touch(kTileCell, 6000);
    EXPECT_EQ(S(h)->progress, 0);
    EXPECT_EQ(Sent(), (std::vector<TileCall>{{'p', 0, 7}}));
}

TEST_F(SceneTile, SwitchingOffCancelsASaveAndTheLaterReleasePlays) {
    const HWND h = Scene();
    // Lit first, so that switching off later is a real change of state.
    SetSCOnOff(h, 1);
    Down(100, 80);
    Hold(1500);
    ASSERT_GT(S(h)->progress, 0);
    SetSCOnOff(h, 1);  // the same state: the save goes on
    EXPECT_GT(S(h)->progress, 0);
    SetSCOnOff(h, 0);
    EXPECT_EQ(S(h)->progress, 0);
    EXPECT_EQ(S(h)->tile.status, ZELBST_PRESSED);
    // The press outlived the cancelled save. With progress back at 0 the release plays like a
    // short touch, although the pen was down past the first second.
    Up();
    EXPECT_EQ(Sent(), (std::vector<TileCall>{{'p', 0, 7}}));
    EXPECT_EQ(SetSCOnOff(0, 0), 1);
}

TEST_F(SceneTile, APlayReleasedOutsidePlaysButTellsNoOne) {
    const HWND h = Scene();
    Touch(kTileCell, 100, true);
    EXPECT_EQ(Sent(), (std::vector<TileCall>{{'p', 0, 7}}));
    EXPECT_EQ(S(h)->on, 1);
    EXPECT_TRUE(Codes(kTileId).empty());
}

TEST_F(SceneTile, TheIconComesFromTheFunctionId) {
    struct Case {
        int funcId, icon;
    };
    // 13 falls back to icon 0. 0x1003C gives the icon of 60 because its low 16 bits, 0x003C, are
    // what counts.
    for (const Case& c : {Case{12, 0}, {60, 1}, {254, 15}, {318, 30}, {13, 0}, {0x1003C, 1}})
        EXPECT_EQ(ZEL_SceneIcon(c.funcId), c.icon) << c.funcId;
}

TEST_F(SceneTile, LooksWithTheShippedSkinAndWithColoursAlone) {
    ForEachSkin([&](bool shipped) {
        const auto& cells = kRow;
        Scene({}, cells[0], 1);
        const HWND on = Scene(
            [](ZEL_SCENEINI& i) {
                i.caption = "Morning";
                i.funcId = 60;
            },
            cells[1], 2);
        Scene(
            [](ZEL_SCENEINI& i) {
                i.style = WS_VISIBLE | WS_DISABLED;
                i.caption = "Away";
            },
            cells[2], 3);
        Scene(
            [](ZEL_SCENEINI& i) {
                i.caption = "Party";
                i.funcId = 64;
            },
            cells[3], 4);
        SetSCOnOff(on, 1);
        // The picture has to be taken before 5600 ms, when the tile lights up instead.
        Touch(cells[3], 4500);  // saved: the save-done picture
        const std::string name = shipped ? "scene_looks" : "scene_looks_colours";
        guitest::ExpectPicture(Ref(name), guitest::GuiPlanePixels(0, 30, 800, 100), 800, 100, 24, 300);
        // 4500 + 1500 ms is past the end of the sequence, so the fourth tile is done with its save
        // before the next tiles are made.
        Hold(1500);
        const RECT pushed = {6, 132, 197, 222}, saving = {205, 132, 396, 222};
        Scene(
            [](ZEL_SCENEINI& i) {
                i.caption = "Night";
                i.funcId = 61;
            },
            pushed, 5);
        Scene(
            [](ZEL_SCENEINI& i) {
                i.caption = "Cinema";
                i.funcId = 65;
            },
            saving, 6);
        // This point lies in the sixth tile. After 2000 ms its bar has 1 + 1000 / 200 = 6 of 17
        // steps.
        Down(300, 170);
        Hold(2000);  // the bar a third full
        guitest::ExpectPicture(Ref(name + "_held"), guitest::GuiPlanePixels(0, 128, 800, 100), 800, 100, 24,
                               300);
        // Lifted before 4400 ms, so this tile saves nothing.
        Up();
        Hold(400);
    });
}

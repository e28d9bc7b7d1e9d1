// The fan-coil tile: steps, moves and their stop, the switch alternation, the quick second touch
// of a stopped fan, levels that apply whatever the forced state's mark, the animation's frames
// and a move stopped when the tile loses the pen or goes away.
#include <gtest/gtest.h>

#include "zones_kit.h"

using namespace controlstest;

namespace {

class FanTile : public ZoneTileTest {
protected:
    static ZEL_FAN* F(HWND h) { return Data<ZEL_FAN>(h); }
};

}  // namespace

TEST_F(FanTile, StepsMovesAndStops) {
    struct Case {
        int level, zone, ms;
        std::vector<Sent> sent;
    };
    const Case cases[] = {
        {50, 0, 100, {{'f', 5, 7, 0}}},
        {50, 2, 100, {{'f', 5, 15, 0}}},
        {50, 0, 1200, {{'f', 5, 1, 0}, {'f', 5, 0, 0}}},
        {50, 2, 1200, {{'f', 5, 9, 0}, {'f', 5, 0, 0}}},
        {100, 0, 1200, {{'f', 5, 1, 0}, {'f', 5, 0, 0}}},
        {100, 2, 1200, {}},  // refused at the maximum
        {0, 2, 100, {{'f', 5, 15, 0}}},
        {0, 0, 100, {}},  // refused at the minimum
    };
    for (const Case& c : cases) {
        const HWND h = Fan();
        SetFANValue(h, c.level);
        SentLog().clear();
        Zone(c.zone, c.ms);
        EXPECT_EQ(SentLog(), c.sent) << c.level << " zone " << c.zone << " held " << c.ms;
        DestroyWindow(h);
    }
}

TEST_F(FanTile, TheSwitchAlternatesUntilALevelReport) {
    const HWND h = Fan();
    Zone(1);
    Zone(1);
    Zone(1);
    SetFANValue(h, 0);
    Zone(1);
    SetFANValue(h, 40);
    Zone(1);
    EXPECT_EQ(
        SentLog(),
        (std::vector<Sent>{{'s', 5, 2, 0}, {'s', 5, 1, 0}, {'s', 5, 2, 0}, {'s', 5, 2, 0}, {'s', 5, 1, 0}}));
}

TEST_F(FanTile, AQuickSecondTouchOfAStoppedFansSwitchAsksForOffAtOnce) {
    const HWND h = Fan();
    TouchAt(95, 60);
    Hold(100);
    TouchAt(95, 60);
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'s', 5, 2, 0}, {'s', 5, 1, 0}}));
    (void)h;
}

TEST_F(FanTile, LevelsApplyAfterAMarkedForcedStateAndAForcedFanStillTakesTouches) {
    const HWND h = Fan();
    SetFANForceState(h, 1, 1);
    SetFANValue(h, 60);
    EXPECT_EQ(F(h)->level, 60);
    SetFANForceState(h, 0, 0);
    EXPECT_EQ(F(h)->tile.forced, 1) << "an unmarked forced state is dropped after a marked one";
    SetFANValue(h, 140);
    EXPECT_EQ(F(h)->level, 100);
    SentLog().clear();
    Zone(0);
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'f', 5, 7, 0}}));
    EXPECT_EQ(GetFANValue(h), 100);
    EXPECT_EQ(SetFANValue(0, 1), 1);
}

TEST_F(FanTile, TheFanTurnsFasterTheHigherTheLevel) {
    struct Case {
        int level;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {20, {2, 2, 2, 1, 1, 1, 0, 0, 0, 2}},
        {33, {2, 2, 2, 1, 1, 1, 0, 0, 0, 2}},
        {50, {2, 2, 1, 1, 0, 0, 2}},
        {67, {2, 1, 0, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        const HWND h = Fan([&](ZEL_FANINI& i) { i.pos = c.level; });
        Hold(200);  // the first tick picks the speed
        std::vector<int> frames;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            Hold(200);
            frames.push_back(F(h)->frame);
        }
        EXPECT_EQ(frames, c.frames) << c.level;
        DestroyWindow(h);
    }
}

TEST_F(FanTile, AMoveIsStoppedWhenTheTileLosesThePenOrGoesAwayAndTheFanKeepsTurning) {
    for (bool destroy : {false, true}) {
        const HWND h = Fan([](ZEL_FANINI& i) { i.pos = 50; });
        SentLog().clear();
        Down(kTileCell.left + 32, kTileCell.top + 60);
        Hold(1100);
        if (destroy)
            DestroyWindow(h);
        else
            SendMessage(h, MSG_KILLFOCUS, 0, 0);
        EXPECT_EQ(SentLog(), (std::vector<Sent>{{'f', 5, 1, 0}, {'f', 5, 0, 0}})) << destroy;
        Up();
        Hold(400);
        if (destroy) continue;
        EXPECT_TRUE(IsTimerInstalled(h, TIMER_FAN_ANIMATION));
        DestroyWindow(h);
    }
}

TEST_F(FanTile, Looks) {
    ForEachSkin([&](bool shipped) {
        LoadZoneSkins(0);
        Fan({}, kRow[0], 1);
        const HWND slow = Fan([](ZEL_FANINI& i) { i.caption = "Bedroom"; }, kRow[1], 2);
        Fan(
            [](ZEL_FANINI& i) {
                i.caption = "Office";
                i.style = WS_VISIBLE | WS_DISABLED;
            },
            kRow[2], 3);
        const HWND forced = Fan([](ZEL_FANINI& i) { i.caption = "Attic"; }, kRow[3], 4);
        const HWND full = Fan([](ZEL_FANINI& i) { i.caption = "Hall"; }, {6, 132, 197, 222}, 5);
        SetFANValue(slow, 45);
        SetFANForceState(forced, 1);
        SetFANValue(full, 100);
        Settle();
        Down(101, 190);
        Settle();
        guitest::ExpectPicture(Ref(shipped ? "fan_looks" : "fan_looks_colours"),
                               guitest::GuiPlanePixels(0, 30, 800, 200), 800, 200, 24, 300);
        Up();
        Hold(400);
    });
    LoadZoneSkins(0);
}

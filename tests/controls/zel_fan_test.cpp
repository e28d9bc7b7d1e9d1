// The fan-coil tile: steps, moves and their stop, the switch alternation, the quick second touch
// of a stopped fan, levels that apply whatever the forced state's mark, the animation's frames
// and a move stopped when the tile loses the pen or goes away.
#include <gtest/gtest.h>

#include <functional>

#include "zones_kit.h"

using namespace controlstest;

namespace {

// Checks a fan tile from the outside: a test creates it, reports levels with SetFANValue, touches
// its zones and compares the commands it sent with a list. Zone 0 lowers the level, zone 1
// switches and zone 2 raises it. A touch asks for a change but leaves the stored level alone until
// a report comes, so several tests report a level and clear the log before the touches they judge.
// F reaches the tile's own record for what commands do not show, such as the animation frame, the
// limits and the forced state.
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
    // A short touch sends one step, 7 on the left and 15 on the right. A hold of 1200 ms sends a
    // move, 1 or 9, and then 0 to stop it. Level 100 refuses zone 2 and level 0 refuses zone 0, so
    // those logs stay empty.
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
    for (const bool busy : {false, true})
        for (const Case& c : cases) {
            const HWND h = Fan();
            SetFANValue(h, c.level);
            SentLog().clear();
            Zone(c.zone, c.ms, busy);
            EXPECT_EQ(SentLog(), c.sent)
                << c.level << " zone " << c.zone << " held " << c.ms << (busy ? ", thread busy" : "");
            DestroyWindow(h);
        }
}

TEST_F(FanTile, TheSwitchAlternatesUntilALevelReport) {
    const HWND h = Fan();
    Zone(1);
    Zone(1);
    Zone(1);
    // The third touch sent 2, so the next in turn would be 1. The report of 0 makes it 2 again,
    // and after the later report of 40 the touch sends 1.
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
    // No level report arrives in these 100 ms, so the second touch has to go by the command the
    // first one sent.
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
    // The step command just sent has not changed the level; that takes a new report.
    EXPECT_EQ(GetFANValue(h), 100);
    EXPECT_EQ(SetFANValue(0, 1), 1);
}

TEST_F(FanTile, TheFanTurnsFasterTheHigherTheLevel) {
    struct Case {
        int level;
        std::vector<int> frames;
    };
    // With a reading every 200 ms, a frame lasts three readings at 20 and 33, two at 50 and one at
    // 67. Frames count down and wrap from 0 to 2, and each list is long enough to include that
    // wrap.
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

// The frames change on the screen only while the fan turns unforced and some of it shows: at no
// other time does its timer wake the page.
TEST_F(FanTile, TheAnimationRunsOnlyWhileATurningFanShows) {
    const HWND h = Fan();
    // One step opens the cover and the next closes it, so the steps must run in the order listed.
    HWND cover = 0;
    struct Step {
        const char* what;
        std::function<void()> act;
        bool animated;
    };
    const Step steps[] = {
        {"standing", [] {}, false},
        {"turning", [&] { SetFANValue(h, 50); }, true},
        {"forced", [&] { SetFANForceState(h, 1, 1); }, false},
        {"free again", [&] { SetFANForceState(h, 0, 1); }, true},
        {"under a page",
         [&] {
             cover = guitest::MakeMain(DefaultMainWinProc, {0, 0, 800, 480});
         },
         false},
        {"shown again", [&] { guitest::Close(cover); }, true},
        {"stopped", [&] { SetFANValue(h, 0); }, false},
    };
    for (const Step& s : steps) {
        s.act();
        // The timer is looked at 400 ms after the step, so it need not start or stop at once.
        Hold(400);
        EXPECT_EQ(IsTimerInstalled(h, TIMER_FAN_ANIMATION) == TRUE, s.animated) << s.what;
    }
}

TEST_F(FanTile, AMoveIsStoppedWhenTheTileLosesThePenOrGoesAwayAndTheFanKeepsTurning) {
    for (bool destroy : {false, true}) {
        const HWND h = Fan([](ZEL_FANINI& i) { i.pos = 50; });
        SentLog().clear();
        Down(kTileCell.left + 32, kTileCell.top + 60);
        // After 1100 ms the hold has become a move, so there is something to stop; a touch of 100
        // ms would send a single step instead.
        Hold(1100);
        if (destroy)
            DestroyWindow(h);
        else
            SendMessage(h, MSG_KILLFOCUS, 0, 0);
        // Checked before Up, so the stop must come from the lost focus or the destroyed window and
        // not from the pen's release.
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
        // The pen rests on the tile captioned Hall, at level 100, so the picture holds a touched
        // tile among untouched ones.
        Down(101, 190);
        Settle();
        guitest::ExpectPicture(Ref(shipped ? "fan_looks" : "fan_looks_colours"),
                               guitest::GuiPlanePixels(0, 30, 800, 200), 800, 200, 24, 300);
        Up();
        Hold(400);
    });
    LoadZoneSkins(0);
}

namespace {
// Does nothing: its address is what the setter test looks for in the tile's record.
void QuietFan(int, int) {}
}  // namespace

TEST_F(FanTile, DialogItemSettersReachOnlyTheirTile) {
    const HWND h = Fan();
    ExpectItemSetters(page, h,
                      {PaintProcSetter(SetFANPaintProc),
                       LongPressSetter(SetFANLongPress),
                       ColourSetter("text colour", SetFANTextColor, &ZEL_TILE::valueon),
                       ColourSetter("background colour", SetFANBKColor, &ZEL_TILE::bgcolor),
                       ColourSetter("line colour", SetFANFunLineColor, &ZEL_TILE::linecolor),
                       PictureSetter("background", SetFANBKPicture, &ZEL_TILE::bgbmp),
                       PictureSetter("disabled background", SetFANBKPictureDisable, &ZEL_TILE::bgbmpdis),
                       {"switch callback", [](HWND d, int id) { return SetFANValueProc(d, id, QuietFan); },
                        [h](const ZEL_TILE&) { return F(h)->valueproc == QuietFan; }},
                       {"step", [](HWND d, int id) { return SetFANStep(d, id, 5); },
                        [h](const ZEL_TILE&) { return F(h)->step == 5; }},
                       {"range", [](HWND d, int id) { return SetFANRange(d, id, 10, 90); },
                        [h](const ZEL_TILE&) { return F(h)->minimum == 10 && F(h)->maximum == 90; }}});
    EXPECT_EQ(SetFANPaintProc(page, kTileId, nullptr), 1);
}

TEST_F(FanTile, ARangeBringsTheLevelIntoItAndSetsTheLimits) {
    struct Case {
        int level, minimum, maximum;
        int storedMin, storedMax, shown, limit;
    };
    // A level outside the range moves to the nearer end and marks that limit: 10 in 20..80 becomes
    // 20, at the minimum. With both ends at 40 the level is at the two limits at once.
    const Case cases[] = {
        {50, 20, 80, 20, 80, 50, 0},
        {10, 20, 80, 20, 80, 20, ZEL_AT_MINIMUM},
        {90, 20, 80, 20, 80, 80, ZEL_AT_MAXIMUM},
        {40, 40, 40, 40, 40, 40, ZEL_AT_MINIMUM | ZEL_AT_MAXIMUM},
        {50, -5, 80, 0, 80, 50, 0},               // a negative minimum goes as 0
        {50, 60, 30, 60, 8, 60, ZEL_AT_MINIMUM},  // a maximum below the minimum goes as 8
    };
    for (const Case& c : cases) {
        const HWND h = Fan();
        // The level goes in before the range because setting the range is what moves it; a level
        // reported afterwards stays where it is.
        SetFANValue(h, c.level);
        EXPECT_EQ(SetFANRange(page, kTileId, c.minimum, c.maximum), 0);
        const ZEL_FAN* f = F(h);
        EXPECT_EQ(f->minimum, c.storedMin) << c.level << " in " << c.minimum << ".." << c.maximum;
        EXPECT_EQ(f->maximum, c.storedMax) << c.level << " in " << c.minimum << ".." << c.maximum;
        EXPECT_EQ(f->level, c.shown) << c.level << " in " << c.minimum << ".." << c.maximum;
        EXPECT_EQ(f->limit, c.limit) << c.level << " in " << c.minimum << ".." << c.maximum;
        DestroyWindow(h);
    }
    EXPECT_EQ(SetFANRange(HWND_INVALID, kTileId, 0, 50), 1);
    EXPECT_EQ(SetFANRange(0, kTileId, 0, 50), 1);
}

TEST_F(FanTile, TheRangesEndsRefuseTheirZonesAndALevelReportIsNotMoved) {
    const HWND h = Fan();
    SetFANRange(page, kTileId, 20, 80);
    // 90 is over the range's maximum of 80 and is kept, but it counts as being at the maximum. The
    // cut at 100 applies to reports whatever the range.
    SetFANValue(h, 90);
    EXPECT_EQ(F(h)->level, 90) << "a report is shown as it comes";
    EXPECT_EQ(F(h)->limit, ZEL_AT_MAXIMUM);
    SentLog().clear();
    Zone(2, 1200);
    Zone(0, 100);
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'f', 5, 7, 0}}))
        << "the right zone is refused above the maximum";

    SetFANValue(h, 70);
    SentLog().clear();
    Zone(2, 1200);
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'f', 5, 9, 0}, {'f', 5, 0, 0}}));

    // With both ends at 70 the level is at the minimum and the maximum together, and then the
    // switch zone is refused as well as the two step zones.
    SetFANRange(page, kTileId, 70, 70);
    SentLog().clear();
    for (int zone : {0, 1, 2}) Zone(zone);
    EXPECT_TRUE(SentLog().empty()) << "a range of one level refuses every zone";
}

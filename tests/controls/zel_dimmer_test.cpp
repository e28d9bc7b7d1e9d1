// The dimmer tile: its zones and strict hit test, clicks and runs with their stops, the switch
// alternation, the refusals at the limits and while forced, the glow curve, the deferred redraw of
// an on/off report, and a run stopped when the tile loses the pen or goes away.
#include <gtest/gtest.h>

#include "zones_kit.h"

using namespace controlstest;

namespace {

// Fixture for the dimmer tile. D gives the tile's record behind its window, so tests can check
// stored state next to the commands collected in SentLog.
class DimmerTile : public ZoneTileTest {
protected:
    static ZEL_DIMMER* D(HWND h) { return Data<ZEL_DIMMER>(h); }
};

}  // namespace

TEST_F(DimmerTile, ZonesFromAThirdOfTheWidthAndAStrictHitTest) {
    const HWND h = Dimmer();
    const ZEL_ZONES& z = D(h)->zones;
    const std::vector<std::vector<int>> zones = {{0, 32, 63, 90}, {64, 32, 127, 90}, {128, 32, 191, 90}};
    // Each button is 40 wide and centred across its zone: (63 - 40) / 2 = 11, so the left edges
    // are 11, 64 + 11 = 75 and 128 + 11 = 139.
    const std::vector<std::vector<int>> buttons = {{11, 36, 51, 76}, {75, 36, 115, 76}, {139, 36, 179, 76}};
    for (int i = 0; i < ZEL_ZONE_COUNT; ++i) {
        const RECT& r = z.zone[i];
        const RECT& b = z.button[i];
        EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), zones[static_cast<std::size_t>(i)]);
        EXPECT_EQ(std::vector<int>({b.left, b.top, b.right, b.bottom}), buttons[static_cast<std::size_t>(i)]);
    }
    struct Case {
        int x, y, zone;
    };
    // A point on a zone's edge belongs to no zone. With zone 0 ending at 63 and zone 1 starting at
    // 64, both of those miss and 65 is the first hit in zone 1. The same holds for the top edge at
    // 32, while (190, 89) is the last point inside zone 2.
    for (const Case& c : {Case{32, 60, 0},
                          {63, 60, -1},
                          {64, 60, -1},
                          {65, 60, 1},
                          {100, 32, -1},
                          {100, 31, -1},
                          {127, 60, -1},
                          {128, 60, -1},
                          {129, 60, 2},
                          {190, 89, 2},
                          {0, 60, -1}})
        EXPECT_EQ(ZEL_ZoneAt(D(h)->tile, z, MAKELONG(c.x, c.y)), c.zone) << c.x << "," << c.y;
    // pressed holds the zone number plus one, with 0 for none, so 3 means zone 2. The point (5, 5)
    // lies above all the zones and would otherwise give -1.
    D(h)->tile.pressed = 3;
    EXPECT_EQ(ZEL_ZoneAt(D(h)->tile, z, MAKELONG(5, 5)), 2) << "the pressed zone wins";
    D(h)->tile.pressed = 0;
}

TEST_F(DimmerTile, ClicksStepRunsStartAfterASecondAndTheReleaseStopsThem) {
    struct Case {
        int zone, ms;
        std::vector<Sent> sent;
    };
    // A short press on a side sends one command ending in 3, and 990 ms still counts as short.
    // Held for 1200 ms, the side sends a start ending in 100 and, on release, a stop whose code is
    // one higher: 5 then 6 on the left, 3 then 4 on the right.
    const Case cases[] = {
        {0, 100, {{'d', 1, 5, 3}}},
        {2, 100, {{'d', 1, 3, 3}}},
        {0, 990, {{'d', 1, 5, 3}}},
        {0, 1200, {{'d', 1, 5, 100}, {'d', 1, 6, 3}}},
        {2, 1200, {{'d', 1, 3, 100}, {'d', 1, 4, 3}}},
        {1, 1500, {{'s', 1, 1, 0}}},  // the middle zone never runs
    };
    // The whole table runs twice, with the thread idle and busy, and must give the same commands
    // both times: a late-running thread may not turn a click into a run or lose a stop.
    for (const bool busy : {false, true})
        for (const Case& c : cases) {
            // A fresh tile for each case, so no brightness, alternation or half-finished press
            // carries over. The log is shared by all tiles and is cleared after the setup.
            const HWND h = Dimmer();
            SetDMValue(h, 50);
            SentLog().clear();
            Zone(c.zone, c.ms, busy);
            EXPECT_EQ(SentLog(), c.sent) << c.zone << " held " << c.ms << (busy ? ", thread busy" : "");
            EXPECT_EQ(D(h)->value, 50) << "the tile moves only with the device";
            DestroyWindow(h);
        }
    // Long press off: a held side steps once.
    const HWND h = Dimmer();
    SetDMValue(h, 50);
    SendMessage(h, MSG_BT_SETLONGPRESS, 0, 0);
    SentLog().clear();
    Zone(2, 1500);
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'d', 1, 3, 3}}));
}

// Follows which switch command is due next. A new tile sends 2 first and then alternates with each
// press of the middle zone, without waiting for the device to answer.
TEST_F(DimmerTile, TheSwitchAlternatesUntilAnOnOffReportAndABrightnessReportDoesNotResetIt) {
    const HWND h = Dimmer();
    for (int i = 0; i < 3; ++i) Zone(1);
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'s', 1, 2, 0}, {'s', 1, 1, 0}, {'s', 1, 2, 0}}));
    SentLog().clear();
    SetDMValue(h, 0);  // a brightness report keeps the alternation
    Zone(1);
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'s', 1, 1, 0}}));
    SentLog().clear();
    // The last command sent was 1, so plain alternation would send 2 next. The 1 that follows
    // shows that the change to on restarted the sequence.
    SetDMOnOff(h, 1);  // on: 100 %, the alternation starts again from what is shown
    Zone(1);
    Zone(1);
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'s', 1, 1, 0}, {'s', 1, 2, 0}}));
    SentLog().clear();
    SetDMOnOff(h, 1);  // unchanged: on while on keeps the alternation
    Zone(1);
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'s', 1, 1, 0}}));
}

// An on report shows 100 but does not close the right zone, unlike a brightness report of 100,
// which the next test expects to be refused. The long hold sends no start ending in 100, yet its
// release still sends the stop.
TEST_F(DimmerTile, AfterAnOnReportTheRightZoneStillStepsButStartsNoRun) {
    const HWND h = Dimmer();
    SetDMOnOff(h, 1);
    EXPECT_EQ(D(h)->value, 100);
    Zone(2);
    Zone(2, 1200);
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'d', 1, 3, 3}, {'d', 1, 4, 3}}));
    EXPECT_EQ(D(h)->limit, ZEL_AT_MAXIMUM) << "the end of the run reads the limit again";
}

TEST_F(DimmerTile, PressesAtTheirLimitOrWhileForcedAreRefusedWhole) {
    struct Case {
        int value, forced, zone;
    };
    // At 0 the left zone is refused and at 100 the right one. While the tile is forced, all three
    // zones are refused even at 50, where neither limit applies.
    for (const Case& c : {Case{0, 0, 0}, {100, 0, 2}, {50, 1, 0}, {50, 1, 1}, {50, 1, 2}}) {
        const HWND h = Dimmer();
        SetDMValue(h, c.value);
        SetDMForceState(h, c.forced);
        Settle();
        Presses() = 0;
        SentLog().clear();
        const auto before = Picture();
        // The offsets 32, 95 and 158 fall well inside zones 0, 1 and 2, so a refusal cannot come
        // from hitting an edge.
        Down(kTileCell.left + 32 + 63 * c.zone, kTileCell.top + 60);
        Settle();
        EXPECT_EQ(Picture(), before) << "no highlight";
        EXPECT_EQ(GetCapture(), 0u);
        // Longer than the second after which a run starts, so the empty log also shows that a
        // refused press begins no run while it is held.
        Hold(1200);
        Up();
        Hold(400);
        EXPECT_EQ(Presses(), 0) << "no tone";
        EXPECT_TRUE(SentLog().empty()) << c.value << " " << c.zone;
        DestroyWindow(h);
    }
}

TEST_F(DimmerTile, AStateThatRefusesTheReleaseEndsThePressWithoutACommand) {
    const HWND h = Dimmer();
    SetDMValue(h, 50);
    Down(kTileCell.left + 32, kTileCell.top + 60);
    // The brightness drops to the left zone's limit while that zone is held, so the press was
    // accepted but its release is not. pressed must still return to 0, because the hit test
    // answers with the pressed zone for as long as it is set.
    SetDMValue(h, 0);
    Up();
    Hold(400);
    EXPECT_TRUE(SentLog().empty());
    EXPECT_EQ(D(h)->tile.pressed, 0);
    SetDMValue(h, 50);
    Zone(0);
    EXPECT_EQ(SentLog(), (std::vector<Sent>{{'d', 1, 5, 3}})) << "the next press is taken";
}

TEST_F(DimmerTile, ARunIsStoppedWhenTheTileLosesThePenOrGoesAway) {
    for (bool destroy : {false, true}) {
        const HWND h = Dimmer();
        SetDMValue(h, 50);
        SentLog().clear();
        Down(kTileCell.left + 158, kTileCell.top + 60);
        // Past the one-second mark, so a run is under way. The device goes on changing until it
        // gets the stop, so the tile has to send it on focus loss and on destruction, before the
        // pen is lifted.
        Hold(1100);
        if (destroy)
            DestroyWindow(h);
        else
            SendMessage(h, MSG_KILLFOCUS, 0, 0);
        EXPECT_EQ(SentLog(), (std::vector<Sent>{{'d', 1, 3, 100}, {'d', 1, 4, 3}})) << destroy;
        Up();
        Hold(400);
        if (!destroy) DestroyWindow(h);
    }
    // Without a run, focus loss sends nothing.
    const HWND h = Dimmer();
    SetDMValue(h, 50);
    SentLog().clear();
    // No hold here, so the press has not become a run. Focus loss drops it, and the later release
    // must not count as a click either.
    Down(kTileCell.left + 32, kTileCell.top + 60);
    SendMessage(h, MSG_KILLFOCUS, 0, 0);
    Up();
    EXPECT_TRUE(SentLog().empty());
}

TEST_F(DimmerTile, TheGlowFollowsTheBrightnessCurve) {
    struct Case {
        int value, alpha;
    };
    // The expected values from 10 up fit 51 + 204 * value / 100 rounded down: 10 gives 71, 50
    // gives 153, 99 gives 252. Below 10 the glow falls off much faster, by about 7 a step, so that
    // it reaches 0 with the brightness. Negative input counts as 0.
    for (const Case& c :
         {Case{-3, 0}, {0, 0}, {1, 5}, {5, 35}, {9, 63}, {10, 71}, {50, 153}, {99, 252}, {100, 255}})
        EXPECT_EQ(ZEL_DimmerGlowAlpha(c.value), c.alpha) << c.value;
}

TEST_F(DimmerTile, StatusesClampShareTheFeedbackFlagAndWaitWhileForced) {
    // The starting position goes through the same clamping as later reports: 140 becomes 100, just
    // as 130 does below and as -5 becomes 0.
    const HWND h = Dimmer([](ZEL_DIMMERINI& i) { i.pos = 140; });
    EXPECT_EQ(D(h)->value, 100);
    SetDMValue(h, -5);
    EXPECT_EQ(D(h)->value, 0);
    SetDMValue(h, 130);
    EXPECT_EQ(D(h)->value, 100);
    SetDMForceState(h, 1, 1);  // marked: unmarked values are dropped from now on
    SetDMValue(h, 20);
    SetDMOnOff(h, 0);
    EXPECT_EQ(D(h)->value, 100);
    // The trailing 1 marks this value like the force call above, so it is accepted although the
    // tile is still forced. The two unmarked reports before it left the value at 100.
    SetDMValue(h, 20, 1);
    EXPECT_EQ(D(h)->value, 20) << "stored while forced";
    // With a null or invalid handle the setters return 1 and do nothing else visible here.
    // GetDMValue on a window that is not a dimmer returns 0, which a caller cannot tell from a
    // dimmer at 0.
    EXPECT_EQ(SetDMValue(0, 1), 1);
    EXPECT_EQ(SetDMOnOff(HWND_INVALID, 1), 1);
    EXPECT_EQ(GetDMValue(h), 20);
    EXPECT_EQ(GetDMValue(page), 0);
}

TEST_F(DimmerTile, AnOnOffReportIsDrawnAfter150MsUnlessABrightnessComesFirst) {
    const HWND h = Dimmer();
    Settle();
    SetDMOnOff(h, 1);
    EXPECT_TRUE(IsTimerInstalled(h, TIMER_DIMMER_REDRAW));
    SetDMValue(h, 45);
    EXPECT_FALSE(IsTimerInstalled(h, TIMER_DIMMER_REDRAW)) << "the brightness replaces the 100 %";
    const auto shown = Picture();
    // The off report changes the state at once but leaves the old picture standing. After 100 ms
    // it must be unchanged, and after 200 ms the 150 ms timer has fired and the tile looks
    // different.
    SetDMOnOff(h, 0);
    Hold(100);
    EXPECT_EQ(Picture(), shown) << "not yet drawn";
    Hold(100);
    EXPECT_NE(Picture(), shown);
}

TEST_F(DimmerTile, Looks) {
    ForEachSkin([&](bool shipped) {
        // The tiles' skins are loaded again in each round so that they come from the skin
        // currently in force. The call after the loop restores them for the tests that follow.
        LoadZoneSkins(0);
        const HWND off = Dimmer({}, kRow[0], 1);
        const HWND half = Dimmer([](ZEL_DIMMERINI& i) { i.caption = "Dining"; }, kRow[1], 2);
        Dimmer(
            [](ZEL_DIMMERINI& i) {
                i.caption = "Hall";
                i.style = WS_VISIBLE | WS_DISABLED;
                i.funcId = ZEL_DIMMER_GROUP;
            },
            kRow[2], 3);
        const HWND forced = Dimmer([](ZEL_DIMMERINI& i) { i.caption = "Stairs"; }, kRow[3], 4);
        const HWND full = Dimmer([](ZEL_DIMMERINI& i) { i.caption = "Study"; }, {6, 132, 197, 222}, 5);
        (void)off;
        SetDMValue(half, 45);
        SetDMValue(forced, 70);
        SetDMForceState(forced, 1);
        SetDMValue(full, 100);
        Settle();
        // The pen goes down in the left zone of the "Study" tile, at (14, 58) inside it. At 100
        // that zone still accepts a press, so the picture includes a highlighted zone; the right
        // one would be refused.
        Down(20, 190);
        Settle();
        guitest::ExpectPicture(Ref(shipped ? "dimmer_looks" : "dimmer_looks_colours"),
                               guitest::GuiPlanePixels(0, 30, 800, 200), 800, 200, 24, 300);
        // The pen is lifted after the picture is taken, so no press is left over when the next
        // skin's round starts.
        Up();
        Hold(400);
    });
    LoadZoneSkins(0);
}

namespace {
// Does nothing when called; the test needs a function whose address it can compare with the one
// stored in the tile.
void QuietDimmerStep(int, int, int) {}
}  // namespace

TEST_F(DimmerTile, DialogItemSettersReachOnlyTheirTile) {
    const HWND h = Dimmer();
    // Each entry pairs a setter with a check of the field it should change. The step callback is
    // kept in the dimmer's own record and not in the common tile part, so its check ignores the
    // tile it is given and reads D(h).
    ExpectItemSetters(
        page, h,
        {PaintProcSetter(SetDMPaintProc),
         LongPressSetter(SetDMLongPress),
         ColourSetter("text colour", SetDMTextColor, &ZEL_TILE::valueon),
         ColourSetter("background colour", SetDMBKColor, &ZEL_TILE::bgcolor),
         ColourSetter("line colour", SetDMFunLineColor, &ZEL_TILE::linecolor),
         PictureSetter("background", SetDMBKPicture, &ZEL_TILE::bgbmp),
         PictureSetter("glow", SetDMFGPicture, &ZEL_TILE::fgbmp),
         PictureSetter("disabled background", SetDMBKPictureDisable, &ZEL_TILE::bgbmpdis),
         PictureSetter("disabled glow", SetDMFGPictureDisable, &ZEL_TILE::fgbmpdis),
         {"step callback", [](HWND d, int id) { return SetDMValueProc(d, id, QuietDimmerStep); },
          [h](const ZEL_TILE&) { return D(h)->stepproc == QuietDimmerStep; }}});
    // Null is handled differently by the two callbacks: the paint setter returns 1 for it, while
    // the step setter returns 0 and changes nothing.
    EXPECT_EQ(SetDMPaintProc(page, kTileId, nullptr), 1);
    EXPECT_EQ(SetDMValueProc(page, kTileId, nullptr), 0);
    EXPECT_EQ(D(h)->stepproc, QuietDimmerStep) << "a null step callback keeps the one set";
}

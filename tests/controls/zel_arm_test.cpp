// The alarm-arming tile and its PIN dialog: the layouts by the offered modes, the carousel, the
// panel's reports, requests with the held PIN and through the dialog, the countdowns and the
// status hold on the layer's clock, the alerts, and the looks.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "DictionaryCfg.h"
#include "alertstore.h"
#include "gui_picture.h"
#include "osa_Time.h"
#include "tile_kit.h"
#include "vorn_pincode.h"
#include "winlist.h"
#include "zel_arm_basic.h"

using namespace controlstest;

namespace {

// Private message that makes the driver window run the script waiting in ArmScript().
constexpr int MSG_ARM_SCRIPT = MSG_USER + 2;
constexpr int kDictId = 7, kDictKey = 0x01020304;
// All four bytes differ, so a request that passed the value on with its bytes swapped would fail
// the comparison.
constexpr std::uint32_t kValue = 0x11223344;

// One slot only: a script set before the last one has run replaces it.
std::function<void()>& ArmScript() {
    static std::function<void()> script;
    return script;
}
LRESULT ArmDriverProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg == MSG_ARM_SCRIPT) {
        // The script is moved out of the slot before it runs because it may itself call Then(),
        // which assigns a new script to the slot; run in place, it would be overwritten while
        // executing.
        const std::function<void()> script = std::move(ArmScript());
        if (script) script();
        return 0;
    }
    return DefaultMainWinProc(h, msg, w, l);
}

// What the command callback was given.
struct ArmCall {
    int channel;
    std::string pin;
    std::uint32_t value;
    // Not the tile's mode bit but its position: the tests expect 0 for mode 1, 2 for mode 4 and 3
    // for mode 8.
    int mode;
    std::array<std::uint8_t, 16> key;
};
std::vector<ArmCall>& ArmCalls() {
    static std::vector<ArmCall> calls;
    return calls;
}
void RecordArm(int channel, const char* pin, std::uint32_t value, int mode, const std::uint8_t* key) {
    // The PIN is taken as exactly six characters, so it needs no terminator, but six bytes must be
    // readable. PIN and key are copied, so the log holds no pointer into the tile or the dialog.
    ArmCall c{channel, std::string(pin, 6), value, mode, {}};
    std::copy_n(key, 16, c.key.begin());
    ArmCalls().push_back(c);
}

// The bytes 0 to 15 in order, so a shifted or shortened key shows in a comparison.
std::array<std::uint8_t, 16> Key0F() {
    std::array<std::uint8_t, 16> key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i);
    return key;
}

// Adds to the tile fixture the arming tile's class and skin, the dictionary that holds the panel's
// entries, an empty alert store, and a driver window through which a test acts while a modal
// dialog blocks it.
class ArmTile : public TileTest {
protected:
    void SetUp() override {
        TileTest::SetUp();
        ZEL_Arm_UIInit(0);
        RegisterZELArmControl();
        ASSERT_EQ(DictionaryCfgInit(), 1);
        // A window of its own, so that the script message reaches ArmDriverProc and not the page's
        // procedure.
        driver = guitest::MakeMain(ArmDriverProc, {0, 0, 1, 1});
        ArmCalls().clear();
        // Tests count alerts from zero. One pass deletes at most one alert of each type, so the
        // passes repeat until the total is zero.
        while (ALERT_GetTotal() > 0)
            for (int type = 0; type < ALERT_TYPES; ++type) ALERT_DelLastInfo(type);
    }
    void TearDown() override {
        guitest::Close(driver);
        // The tiles go while their window class, skin and dictionary still exist; the base class
        // tears down the rest afterwards.
        DestroyAllControls(page);
        UnregisterZELArmControl();
        ZEL_Arm_UIDeInit();
        DictionaryCfgDeInit();
        TileTest::TearDown();
    }
    // Bits 0 to 2 of `armModes` offer the modes 2, 4 and 8; disarm, mode 1, is there regardless.
    // The tile takes the dictionary key from the member, so a test that changes `dictKey` first
    // gets a tile on another entry.
    HWND Arm(int armModes, int sendEnable = 1, RECT rc = kTileCell, int id = kTileId) {
        const ZEL_ARMINI ini{.channel = 10,
                             .caption = "Alarm",
                             .style = WS_VISIBLE,
                             .armModes = armModes,
                             .dictId = kDictId,
                             .dictKey = dictKey,
                             .sendEnable = sendEnable,
                             .toneproc = CountPress,
                             .armproc = RecordArm};
        return CreateZELArmWindow(page, id, &rc, &ini);
    }
    static ZEL_ARM* A(HWND h) { return Data<ZEL_ARM>(h); }
    // Only the first `modecount` entries of the record's array belong to the carousel; the rest
    // are left out.
    static std::vector<int> Modes(HWND h) {
        return {A(h)->modes.begin(), A(h)->modes.begin() + A(h)->modecount};
    }
    // The panel's entry: its value and cipher key arrived; `confirmed` a request of `mode` it
    // confirmed, with PIN 123456.
    void PanelEntry(bool key = true, int mode = 0) const {
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_NE(DictionaryCfgSetValue(kDictId, dictKey, kValue), nullptr);
        if (key) {
            ASSERT_NE(DictionaryCfgSetKey(kDictId, dictKey, Key0F().data()), nullptr);
        }
        if (mode == 0) return;
        const std::uint8_t pin[] = {'1', '2', '3', '4', '5', '6'};
        // The request is recorded first and then marked as confirmed with status 2. The tests meet
        // two other values: 1 after a request was sent and 0 once the hold has ended.
        DictionaryCfgSetArmRequest(kDictId, dictKey, pin, mode, 10);
        DictionaryCfgSetArmStatus(kDictId, dictKey, 2);
    }
    // A touch of zone 0 (left), 1 (middle) or 2 (right) of the cell; 3 the whole tile.
    void TouchZone(int zone, const RECT& rc = kTileCell) {
        // For the default cell, 6 to 197 across, the zones are touched at x = 36, 101 and 167.
        // Zone 3 lands on the same point as zone 1; the tile's current layout decides what a touch
        // there means.
        const int x = zone == 0 ? rc.left + 30 : zone == 2 ? rc.right - 30 : (rc.left + rc.right) / 2;
        Down(x, rc.top + 60);
        Hold(50);
        Up();
        // Keeps the next touch clear of the debounce. These 400 ms also count toward the
        // carousel's three seconds.
        Hold(400);
    }
    // The script runs inside the next modal dialog's loop.
    void Then(std::function<void()> script) {
        // The message is posted, not sent, so this returns at once and the script waits in the
        // queue until the dialog's loop takes it. It must therefore be called before the call that
        // opens the dialog.
        ArmScript() = std::move(script);
        PostMessage(driver, MSG_ARM_SCRIPT, 0, 0);
    }
    // A touch of the zone whose release opens a dialog: the script is posted once the release
    // was taken from the queue, so that it runs inside the dialog's loop.
    void TouchZoneOpening(int zone, std::function<void()> script, const RECT& rc = kTileCell) {
        const int x = zone == 0 ? rc.left + 30 : zone == 2 ? rc.right - 30 : (rc.left + rc.right) / 2;
        Down(x, rc.top + 60);
        Hold(50);
        // Up() is not used because it dispatches the release itself and would come back only after
        // the dialog had closed, leaving no moment to post the script. The device path is spelled
        // out since the base fixture's helper for it is private.
        ASSERT_TRUE(guitest::PenUp(Root().path("/dev/input/event0")));
        MSG m = guitest::WaitFor(page, [](const MSG& x) { return x.message == MSG_LBUTTONUP; });
        ASSERT_EQ(m.message, MSG_LBUTTONUP);
        Then(std::move(script));
        // Blocks until the dialog ends, so the script has to close it. This also keeps locals that
        // the script captures by reference alive while it runs.
        DispatchMessage(&m);
        Settle();
        Hold(400);
    }
    static HWND PinDialog() { return WLFindWindowByID(IDW_NPINCODE); }
    // A key of the PIN dialog by its character, at its place on the screen.
    void PinKey(char c, int ms = 50) {
        // Places relative to the dialog's top-left corner, which is at (255, 8) on the screen. Key
        // 1 is centred at (47, 128) in the dialog and so is pressed at (302, 136). D deletes, X
        // cancels and K is OK; a character missing from the table presses nothing.
        static constexpr std::pair<char, RECT> kAt[] = {
            {'1', {0, 98, 95, 158}},   {'2', {97, 98, 192, 158}},  {'3', {194, 98, 289, 158}},
            {'4', {0, 160, 95, 220}},  {'5', {97, 160, 192, 220}}, {'6', {194, 160, 289, 220}},
            {'7', {0, 222, 95, 282}},  {'8', {97, 222, 192, 282}}, {'9', {194, 222, 289, 282}},
            {'#', {0, 284, 95, 344}},  {'0', {97, 284, 192, 344}}, {'*', {194, 284, 289, 344}},
            {'D', {219, 37, 289, 96}}, {'X', {0, 346, 146, 406}},  {'K', {148, 346, 289, 406}},
        };
        for (const auto& [key, rc] : kAt) {
            if (key != c) continue;
            Down(255 + (rc.left + rc.right) / 2, 8 + (rc.top + rc.bottom) / 2);
            Hold(ms);
            Up();
            Hold(400);
        }
    }
    void PinKeys(const std::string& keys) {
        for (char c : keys) PinKey(c);
    }
    static std::string Typed() {
        char text[16] = {};
        GetWindowText(GetDlgItem(PinDialog(), IDC_NPIN_EDIT), text, sizeof text);
        return text;
    }
    HWND driver = 0;
    // Read by both Arm() and PanelEntry(), which keeps a tile and its panel entry on the same key.
    int dictKey = kDictKey;
};

}  // namespace

TEST_F(ArmTile, TheOfferedModesGiveTheLayout) {
    struct Case {
        int armModes;
        int layout;
        std::vector<int> modes;  // the carousel's
        int right;               // the two buttons' right one
    };
    // Each offered bit stands for the mode of twice its value: 3 is bits 1 and 2, giving modes 2
    // and 4 after disarm. Exactly one offered mode makes two buttons; none or several make the
    // face. The carousel list is not compared for the button layout.
    const Case cases[] = {
        {0, ZEL_ARM_FACE, {1}, 0},       {8, ZEL_ARM_FACE, {1}, 0},  // only bits above bit 2
        {1, ZEL_ARM_BUTTONS, {1}, 2},    {2, ZEL_ARM_BUTTONS, {1}, 4},       {4, ZEL_ARM_BUTTONS, {1}, 8},
        {3, ZEL_ARM_FACE, {1, 2, 4}, 0}, {7, ZEL_ARM_FACE, {1, 2, 4, 8}, 0}, {6, ZEL_ARM_FACE, {1, 4, 8}, 0},
    };
    for (const Case& c : cases) {
        const HWND h = Arm(c.armModes);
        EXPECT_EQ(A(h)->armtype, c.layout) << c.armModes;
        EXPECT_EQ(A(h)->armmode, ZEL_ARM_DISARM);
        if (c.layout == ZEL_ARM_BUTTONS) {
            EXPECT_EQ(A(h)->leftmode, ZEL_ARM_DISARM);
            EXPECT_EQ(A(h)->rightmode, c.right);
        } else {
            EXPECT_EQ(Modes(h), c.modes) << c.armModes;
        }
        TouchZone(3);
        // A touch opens the carousel only on a face that has something besides disarm to choose.
        EXPECT_EQ(A(h)->armtype, c.layout == ZEL_ARM_FACE && c.modes.size() > 1 ? ZEL_ARM_OPEN : c.layout)
            << "disarm alone opens nothing";
        DestroyWindow(h);
    }
    // Without a window the getters answer 0, while SetARMState answers 1.
    EXPECT_EQ(GetARMDictId(0), 0);
    EXPECT_EQ(GetARMDictKey(HWND_INVALID), 0);
    EXPECT_EQ(SetARMState(0, 1, 0), 1);
}

TEST_F(ArmTile, TheCarouselWrapsAndCommitsTheBrowsedModeThreeSecondsAfterTheLastRelease) {
    const HWND h = Arm(3, 0);  // the tile only shows what is chosen
    TouchZone(3);
    ASSERT_EQ(A(h)->armtype, ZEL_ARM_OPEN);
    // The list is {1, 2, 4} and starts at index 0. Right goes to 1 and 2 and wraps to 0; left
    // wraps back to 2 and ends on 1, which is mode 2, away.
    const std::pair<int, int> steps[] = {{2, 1}, {2, 2}, {2, 0}, {0, 2}, {0, 1}};
    for (auto [zone, index] : steps) {
        TouchZone(zone);
        EXPECT_EQ(A(h)->modeindex, index);
    }
    Hold(2500);  // 2.9 s after the last release
    EXPECT_EQ(A(h)->armtype, ZEL_ARM_OPEN);
    Hold(200);
    EXPECT_EQ(A(h)->armtype, ZEL_ARM_FACE);
    EXPECT_EQ(A(h)->armmode, ZEL_ARM_AWAY);
    // The middle commits at once.
    TouchZone(3);
    // The carousel opens on away, index 1, so one step right is index 2, mode 4, home.
    TouchZone(2);
    TouchZone(1);
    EXPECT_EQ(A(h)->armtype, ZEL_ARM_FACE);
    EXPECT_EQ(A(h)->armmode, ZEL_ARM_HOME);
}

TEST_F(ArmTile, MixedAndForeignReportsJoinTheListOrTakeTheRightButtonUntilAnotherModeComes) {
    const HWND carousel = Arm(3);
    // Bits 2 and 4 together are no single mode, so 255 joins the list as a fourth entry, at index
    // 3.
    SetARMState(carousel, 0x06, 0);
    EXPECT_EQ(A(carousel)->armmode, ZEL_ARM_MIXED);
    EXPECT_EQ(Modes(carousel), (std::vector<int>{1, 2, 4, 255}));
    EXPECT_EQ(A(carousel)->modeindex, 3);
    SetARMState(carousel, 0x08, 0);  // a mode not offered
    EXPECT_EQ(Modes(carousel), (std::vector<int>{1, 2, 4, 8}));
    // An offered mode is in force again, so the extra entry goes and the list is back to the three
    // it was made with.
    SetARMState(carousel, 0x02, 0);
    EXPECT_EQ(Modes(carousel), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(A(carousel)->modeindex, 1);
    SetARMState(carousel, 0x00, 0);
    EXPECT_EQ(A(carousel)->armmode, ZEL_ARM_DISARM);

    const HWND buttons = Arm(1, 1, kRow[1], kTileId + 1);
    // The tile offers mode 2 only. Reports 4 and 0x0C put 4 and 255 on the right button for as
    // long as they are in force; 2 and also the final 1, disarm, bring the offered mode back.
    for (auto [bits, right] : {std::pair{0x04, 4}, {0x0C, 255}, {0x02, 2}, {0x04, 4}, {0x01, 2}}) {
        SetARMState(buttons, bits, 0);
        EXPECT_EQ(A(buttons)->rightmode, right) << bits;
    }
    // The button of the mode in force takes no press.
    Presses() = 0;
    // The last report left disarm in force, so the left button is the one that must stay silent.
    TouchZone(0, kRow[1]);
    EXPECT_EQ(Presses(), 0);
}

TEST_F(ArmTile, DuringTheHoldAChangeBetweenArmModesGoesWithoutPinAndDisarmAskedForItOpensTheDialog) {
    PanelEntry(true, ZEL_ARM_AWAY);
    const HWND h = Arm(3);
    SetARMState(h, 0x02, 0);
    // With a confirmed request in the dictionary and the hold running, the next arm request can
    // use the recorded PIN 123456 instead of asking for it.
    SetARMStatusHold(h, 1, 0);
    TouchZone(3);
    TouchZone(2);  // home
    TouchZone(1);
    ASSERT_EQ(ArmCalls().size(), 1u);
    EXPECT_EQ(ArmCalls()[0].pin, "123456");
    EXPECT_EQ(ArmCalls()[0].value, kValue);
    EXPECT_EQ(ArmCalls()[0].mode, 2);
    EXPECT_EQ(ArmCalls()[0].key, Key0F());
    int mode = 0;
    ASSERT_EQ(DictionaryCfgGetArmMode(kDictId, kDictKey, &mode), 1);
    EXPECT_EQ(mode, ZEL_ARM_HOME) << "the request is recorded";

    // Disarm asks for the PIN even while the hold runs.
    bool opened = false;
    TouchZone(3);
    // The list still stands on home, index 2, after the request, so two steps left pass 1 and
    // reach 0.
    TouchZone(0);
    TouchZone(0);  // disarm
    TouchZoneOpening(1, [&] {
        Settle();
        opened = PinDialog() != 0;
        PinKey('X');
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(ArmCalls().size(), 1u);
    EXPECT_EQ(A(h)->modeindex, 1) << "the list shows the mode in force again";

    // The hold ends after 30 s with the request's status 0: the PIN is no longer held.
    Hold(30000);
    // Starts at -1, so the 0 expected below must really have been read from the dictionary.
    int status = -1;
    ASSERT_EQ(DictionaryCfgGetArmStatus(kDictId, kDictKey, &status), 1);
    EXPECT_EQ(status, 0);
}

TEST_F(ArmTile, WithoutTheCipherKeyAChoiceRaisesTheMissingKeyAlert) {
    PanelEntry(false);
    Arm(1);
    // The plain touch is enough here: the choice ends in the alert, and no dialog loop starts that
    // a script would have to close.
    TouchZone(2);
    ASSERT_EQ(ALERT_GetCount(1), 1);
    ALERT_INFO info{};
    ASSERT_EQ(ALERT_GetInfo(1, 0, &info), 1);
    EXPECT_STREQ(info.name, "MISSINGKEY");
    EXPECT_EQ(PinDialog(), 0u);
}

TEST_F(ArmTile, CountdownsShowTheirTimeAndLabelAndRunOnTheLayersClock) {
    struct Case {
        int arming, refusal, code;
        const char* time;
        int label;
    };
    // 125 s reads 2:05, and 4000 s, which would be 66:40, is shown as 60:00. The refusal's code
    // picks its label, 565 for 1 and 566 for 2; code 0 shows no countdown.
    const Case cases[] = {
        {125, 0, 0, "2:05", 567}, {4000, 0, 0, "60:00", 567},
        {0, 30, 2, "0:30", 566},  {0, 30, 1, "0:30", 565},
        {0, 30, 0, "", 0},        {125, 30, 1, "0:30", 565},  // a refusal stops arming
    };
    for (const Case& c : cases) {
        const HWND h = Arm(1);
        SetARMCountdown(h, c.arming, 0);
        // Set after arming in every case, so the last row checks that a refusal replaces a running
        // arming countdown, and the first that a refusal of 0 s leaves it alone.
        SetARMPanelCountdown(h, c.refusal, c.code);
        char time[20] = {};
        EXPECT_EQ(ZEL_ArmCountdown(A(h), time), c.label);
        if (c.label != 0) {
            EXPECT_STREQ(time, c.time);
        }
        DestroyWindow(h);
    }
    // A step of the wall clock neither ends nor stretches a countdown.
    const HWND h = Arm(1);
    SetARMCountdown(h, 125, 0);
    Hold(5000);
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    // One hour ahead, then one hour behind, both counted from the same reading; adding 23 modulo
    // 24 steps back without going negative at midnight.
    for (int hour : {(now.u16Hour + 1) % 24, (now.u16Hour + 23) % 24}) {
        DATE_TIME_S moved = now;
        moved.u16Hour = static_cast<std::uint16_t>(hour);
        ASSERT_EQ(SetSystemDateTime(&moved), 1);
        Hold(1000);
    }
    char time[20] = {};
    EXPECT_EQ(ZEL_ArmCountdown(A(h), time), 567);
    // 125 s less the 5 s before the clock steps and 1 s after each of the two leaves 118 s.
    EXPECT_STREQ(time, "1:58");
    Hold(118000);
    EXPECT_EQ(ZEL_ArmCountdown(A(h), time), 0) << "over after its 125 s";
}

// The tile's tick only moves countdowns: it runs only while one does.
TEST_F(ArmTile, TheTickRunsOnlyWhileACountdownRuns) {
    const HWND h = Arm(1);
    struct Step {
        const char* what;
        std::function<void()> act;
        int holdMs;
        bool ticking;
    };
    // The steps share one tile and build on each other: arming for 3 s still ticks after the first
    // second and is over after three more. The last step shows that a reported state ends a 60 s
    // countdown early.
    const Step steps[] = {
        {"nothing to count", [] {}, 1000, false},
        {"arming", [&] { SetARMCountdown(h, 3, 0); }, 1000, true},
        {"arming over", [] {}, 3000, false},
        {"a refusal", [&] { SetARMPanelCountdown(h, 2, 1); }, 1000, true},
        {"refusal over", [] {}, 2000, false},
        {"the status hold", [&] { SetARMStatusHold(h, 1, 0); }, 1000, true},
        {"hold over", [] {}, static_cast<int>(ZEL_ARM_HOLD_MS), false},
        {"arming stopped by a state",
         [&] {
             SetARMCountdown(h, 60, 0);
             SetARMState(h, 0x02, 0);
         },
         1000, false},
    };
    for (const Step& s : steps) {
        s.act();
        Hold(s.holdMs);
        EXPECT_EQ(IsTimerInstalled(h, TIMER_ARM_TICK) == TRUE, s.ticking) << s.what;
    }
}

TEST_F(ArmTile, ARefusalCountdownBlocksPressesAndAPressDuringArmingAsksForDisarm) {
    PanelEntry(true);
    const HWND h = Arm(3);
    SetARMPanelCountdown(h, 10, 1);
    Presses() = 0;
    TouchZone(3);
    EXPECT_EQ(Presses(), 0);
    EXPECT_EQ(A(h)->armtype, ZEL_ARM_FACE);
    EXPECT_EQ(A(h)->pressed, 0);
    // Lets the refusal run out first, since it would also block the press that follows.
    Hold(10000);
    SetARMCountdown(h, 60, 0);
    // Used only as a flag: 1 when the dialog was found open.
    int mode = 0;
    TouchZoneOpening(2, [&] {  // any zone
        Settle();
        mode = PinDialog() != 0 ? 1 : 0;
        PinKey('X');
    });
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(A(h)->armtype, ZEL_ARM_FACE) << "the carousel stayed closed";
    EXPECT_EQ(GetCapture(), 0u) << "every release ends its press";
}

TEST_F(ArmTile, StatesAndFaultsRaiseTheirOwnAlerts) {
    const HWND h = Arm(1);
    SetARMState(h, 0x12, 0);  // away, intrusion
    // Each cause has its own alert type: 3 for the intrusion, 2 for faults, and 1 for the missing
    // key in the test above.
    ASSERT_EQ(ALERT_GetCount(3), 1);
    SetARMError(h, 0x200000, 0);
    ASSERT_EQ(ALERT_GetCount(2), 1);
    ALERT_INFO info{};
    ASSERT_EQ(ALERT_GetInfo(2, 0, &info), 1);
    EXPECT_STREQ(info.text, "BATTERY MESSAGE");
    EXPECT_STREQ(info.name, "Alarm");
    EXPECT_EQ(ALERT_GetCount(3), 1) << "the intrusion is not raised again";
    SetARMError(h, 0x20000, 0);
    // Index 0 now reads the later fault, no longer the battery message.
    ASSERT_EQ(ALERT_GetInfo(2, 0, &info), 1);
    EXPECT_STREQ(info.text, "POWER MISSING MESSAGE");
}

TEST_F(ArmTile, ThePinDialogTakesSixDigitsAndSendsTheRequest) {
    PanelEntry(true);
    const HWND h = Arm(7);
    SetARMState(h, 0x08, 0);
    struct Seen {
        std::string afterThree, afterDelete, afterSix, afterSeventh;
        // The starting values are the opposite of what is expected, so the test fails if the
        // script never runs.
        bool okBefore = true, okAfter = false, keysAfter = true;
        int second = -1;
    } seen;
    Then([&] {
        Settle();
        PinKeys("123");
        seen.afterThree = Typed();
        PinKeys("*#");
        PinKey('D');
        seen.afterDelete = Typed();
        // Read while the field is empty: OK must stay disabled until six digits are in.
        seen.okBefore = IsWindowEnabled(GetDlgItem(PinDialog(), IDC_NPIN_OK));
        PinKeys("12345");
        PinKey('0', 1500);  // a long press types one 0
        seen.afterSix = Typed();
        PinKey('7');
        seen.afterSeventh = Typed();
        seen.okAfter = IsWindowEnabled(GetDlgItem(PinDialog(), IDC_NPIN_OK));
        seen.keysAfter = IsWindowEnabled(GetDlgItem(PinDialog(), 11252));
        // Called from inside the first dialog's loop; it must return at once, or the K press below
        // would never be reached.
        seen.second = NPinCodeDialog(page, A(h), 1);
        PinKey('K');
    });
    // Blocks until the script presses K, so everything checked below has already happened.
    EXPECT_EQ(NPinCodeDialog(page, A(h), 8), 0);
    EXPECT_EQ(seen.afterThree, "123");
    EXPECT_EQ(seen.afterDelete, "");
    EXPECT_FALSE(seen.okBefore);
    EXPECT_EQ(seen.afterSix, "123450");
    EXPECT_EQ(seen.afterSeventh, "123450");
    EXPECT_TRUE(seen.okAfter);
    EXPECT_FALSE(seen.keysAfter);
    EXPECT_EQ(seen.second, 0) << "a second dialog does not open";
    ASSERT_EQ(ArmCalls().size(), 1u);
    EXPECT_EQ(ArmCalls()[0].channel, 10);
    EXPECT_EQ(ArmCalls()[0].pin, "123450");
    EXPECT_EQ(ArmCalls()[0].mode, 3) << "mode 8";
    int status = 0, mode = 0;
    DictionaryCfgGetArmStatus(kDictId, kDictKey, &status);
    DictionaryCfgGetArmMode(kDictId, kDictKey, &mode);
    EXPECT_EQ(status, 1) << "sent";
    EXPECT_EQ(mode, 8);
    EXPECT_EQ(A(h)->modeindex, 3) << "the tile points at its mode again";
    EXPECT_EQ(PinDialog(), 0u);
}

TEST_F(ArmTile, ThePinDialogSendsNothingWithoutAValueOrAKeyAndClosesEitherWay) {
    struct Case {
        bool value, key;
        int recordedMode;  // 0: nothing recorded
    };
    // The middle case tells the two checks apart: with a value but no cipher key the request is
    // recorded in the dictionary, yet the callback is not called. Without a value neither happens.
    const Case cases[] = {{false, false, 0}, {true, false, 1}, {true, true, 1}};
    for (const Case& c : cases) {
        // Raised before the entry and the tile are made, so that nothing recorded in an earlier
        // case can be read in this one.
        ++dictKey;  // an entry of its own
        if (c.value) PanelEntry(c.key);
        ArmCalls().clear();
        const HWND h = Arm(1);
        Then([&] {
            Settle();
            PinKeys("123456");
            PinKey('K');
        });
        // The result is 0 in all three cases, so whether a request went out shows only in the
        // dictionary and the recorded calls.
        EXPECT_EQ(NPinCodeDialog(page, A(h), 1), 0);
        EXPECT_EQ(PinDialog(), 0u);
        int mode = 0;
        DictionaryCfgGetArmMode(kDictId, dictKey, &mode);
        EXPECT_EQ(mode, c.recordedMode);
        EXPECT_EQ(ArmCalls().size(), c.key ? 1u : 0u);
        if (c.key) {
            EXPECT_EQ(ArmCalls()[0].mode, 0) << "mode 1";
        }
        DestroyWindow(h);
    }
}

TEST_F(ArmTile, LooksMatchTheReference) {
    const HWND face = Arm(3, 1, kRow[0], 1);
    const HWND buttons = Arm(2, 1, kRow[1], 2);
    const HWND open = Arm(7, 1, kRow[2], 3);
    const HWND mixed = Arm(3, 1, kRow[3], 4);
    SetARMState(buttons, 0x04, 0);
    SetARMState(mixed, 0x06, 0);
    // Opens the carousel and steps it to away. The picture is taken within three seconds of this
    // release, before the carousel would close by itself.
    TouchZone(3, kRow[2]);
    TouchZone(2, kRow[2]);
    const HWND arming = Arm(1, 1, {6, 132, 197, 222}, 5);
    const HWND refused = Arm(1, 1, {205, 132, 396, 222}, 6);
    SetARMCountdown(arming, 125, 0);
    SetARMPanelCountdown(refused, 30, 2);
    (void)face;
    (void)open;
    Settle();
    // The strip from y = 30 to 230 holds both rows of tiles, which span 34 to 222.
    guitest::ExpectPicture(Ref("arm_looks"), guitest::GuiPlanePixels(0, 30, 800, 200), 800, 200, 24, 300);
}

TEST_F(ArmTile, ThePinDialogWithThreeDigitsMatchesTheReference) {
    PanelEntry(true);
    const HWND h = Arm(1);
    Then([&] {
        Settle();
        PinKeys("123");
        // Paints the third digit before the pixels are read; the picture has to be taken in the
        // script because the dialog exists only while its loop runs.
        Settle();
        guitest::ExpectPicture(Ref("arm_pin_three_digits"), guitest::GuiPlanePixels(255, 8, 289, 406), 289,
                               406, 24, 300);
        PinKey('X');
    });
    NPinCodeDialog(page, A(h), 2);
}

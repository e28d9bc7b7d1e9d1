// The split-unit tile and its dialog: the unit's reports kept for the dialog, the status read
// after a function report, the on/off touches, and the dialog's buttons as the commands they
// queue and the pictures and enabling that follow the unit's answers.
#include <gtest/gtest.h>

#include "dialog_tiles_kit.h"
#include "vorn_float16.h"
#include "vorn_vrx_dialog.h"
#include "zel_button_basic.h"

using namespace controlstest;

namespace {

using VRXBytes = SimHomeModule::Bytes;

// Sends unit reports to a split-unit tile and checks what the tile stores, what its dialog shows
// and which commands touches put in the queue. A test creates the tile, reports functions and
// status, lets the messages settle, and then taps the tile or works inside an open dialog. The
// status word carries the mode in its low three bits, the fan level in bits 3 and 4, on in bit 5,
// swing in bit 6 and a lock on operation in bit 9. Reading the queue also empties it, so a bare
// Queued() call discards earlier commands before the step under test.
class VRXTile : public DialogTileTest {
protected:
    static ZEL_VRX* V(HWND h) { return Data<ZEL_VRX>(h); }
    // The screen centre of a dialog item.
    static std::pair<int, int> At(HWND dlg, int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(dlg, id), &r);
        // The item's rectangle is relative to the dialog, whose top left corner is at 170,115 on
        // the screen, the same origin the picture test uses.
        return {170 + (r.left + r.right) / 2, 115 + (r.top + r.bottom) / 2};
    }
    // The tile and its dialog share one press time: a tap waits 300 ms after the last.
    void Press(HWND dlg, int id) {
        const auto [x, y] = At(dlg, id);
        // 400 ms clears the 300 ms gate; without it the second of two presses in a row would be
        // dropped.
        Hold(400);
        Tap(x, y);
    }
    static const ZEL_BUTTON* Button(HWND dlg, int id) { return ZEL_Record<ZEL_BUTTON>(GetDlgItem(dlg, id)); }
    static bool Enabled(HWND dlg, int id) { return Button(dlg, id)->push.state != ZELBST_DISABLED; }
    // Gives the bitmap's address, so tests compare which picture object is in use, not its pixels.
    static const BITMAP* Picture(HWND dlg, int id) { return Button(dlg, id)->ui.fgbmp.bmp; }
    void Report(HWND h, int functions, int status) {
        SetVRXFunctions(h, functions);
        SetVRXStatus(h, status);
        Settle();
    }
};

}  // namespace

TEST_F(VRXTile, ReportsAreKeptAndAFunctionReportAlwaysReadsTheStatusOnce) {
    StandIn(IDW_VRX);
    const HWND h = VRX();
    Queued(true);
    SetVRXDisplayTemp(h, 0, EncodeFloat16(23.5F));
    SetVRXSetPoint(h, 0, EncodeFloat16(21.0F));
    // 0x38 is 0x20 for on plus 0x18 for fan level 3, which are the values checked below.
    SetVRXStatus(h, 0x38);
    Settle();
    EXPECT_FLOAT_EQ(V(h)->displaytemp, 23.5F);
    EXPECT_FLOAT_EQ(V(h)->setpoint, 21.0F);
    EXPECT_EQ(V(h)->on, 1);
    EXPECT_EQ(V(h)->fanlevel, 3);
    EXPECT_EQ(V(h)->prevstatus, 263);  // the open dialog takes the status word itself
    SetVRXFunctions(h, 0x16);
    Settle();
    EXPECT_EQ(V(h)->functions, 0x16);
    // The queue was emptied before the reports, so this also shows that the temperature and status
    // reports ask for nothing; only the function report queues a read.
    EXPECT_EQ(Queued(true), (std::vector<VRXBytes>{{0x11, 3, 0x31}}));
    const std::vector<int> told = [] {
        std::vector<int> out;
        for (const Told& t : ToldLog()) out.push_back(t.msg);
        return out;
    }();
    // Display temperature and set point were both reported, yet a single temperature message is
    // expected, and the messages keep the order of the reports.
    EXPECT_EQ(told, (std::vector<int>{MSG_VRX_TEMPCHANGED, MSG_VRX_STATUSCHANGED, MSG_VRX_FUNCTIONSCHANGED}));
    // Without a dialog the last shown word is the status itself, and a function report still reads.
    WLDeleteWindow(standIn, IDW_VRX, TYPE_POPWIN);
    SetVRXStatus(h, 0x2A);
    SetVRXFunctions(h, 0x1F);
    Settle();
    EXPECT_EQ(V(h)->prevstatus, 0x2A);
    EXPECT_EQ(Queued(true), (std::vector<VRXBytes>{{0x11, 3, 0x31}}));
    EXPECT_EQ(SetVRXStatus(HWND_INVALID, 1), 1);
}

TEST_F(VRXTile, TouchesAlternateBeforeAStatusAndAntifreezeRefusesThem) {
    const HWND h = VRX();
    SetVRXStatus(h, 0x20);
    Settle();
    // No status arrives between the taps, so each one must send the opposite of the previous
    // command instead of repeating off.
    for (int i = 0; i < 3; ++i) {
        Tap(kCommandX, kCommandY);
        Hold(400);
    }
    EXPECT_EQ(Values('c'), (std::vector<int>{ZEL_VRX_OFF, ZEL_VRX_ON, ZEL_VRX_OFF}));
    SetVRXStatus(h, 0x00);
    Settle();
    TileCalls().clear();
    Tap(kCommandX, kCommandY);
    Hold(400);
    EXPECT_EQ(Values('c'), (std::vector<int>{ZEL_VRX_ON}));
    // 0x220 sets bit 9 along with on. The tile then sends no command for a tap, and the dialog key
    // neither counts as a press nor opens the dialog.
    SetVRXStatus(h, 0x220);
    Settle();
    TileCalls().clear();
    Presses() = 0;
    Tap(kCommandX, kCommandY);
    Hold(400);
    Tap(kDialogKeyX, kDialogKeyY);
    EXPECT_TRUE(TileCalls().empty());
    EXPECT_EQ(Presses(), 0);
    EXPECT_EQ(WLFindWindowByID(IDW_VRX), 0);
}

TEST_F(VRXTile, ModeButtonsStandFromTheLeftForTheOfferedFunctions) {
    struct Case {
        int functions;
        std::vector<int> shown;  // of 11272..11277
    };
    // Bit n of the functions offers mode n + 1, so 0x16, with bits 1, 2 and 4, offers modes 2, 3
    // and 5. They fill the first three buttons without gaps, which means a button's position is
    // not its mode number. 0x40 shows only the last button, swing.
    const Case cases[] = {
        {0x16, {1, 1, 1, 0, 0, 0}},
        {0x40, {0, 0, 0, 0, 0, 1}},
        {0x3F, {1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const HWND h = VRX();
        // Status 0x21 is on with mode 1. The unit has to be on, since the mode keys are disabled
        // while it is off and the presses below would send nothing.
        Report(h, c.functions, 0x21);
        InDialog(IDW_VRX, [&] {
            const HWND dlg = WLFindWindowByID(IDW_VRX);
            std::vector<int> shown;
            // The loop relies on the ids running without a gap from the first mode button to
            // swing.
            for (int id = IDC_VRX_MODE1; id <= IDC_VRX_SWING; ++id)
                shown.push_back(IsWindowVisible(GetDlgItem(dlg, id)) ? 1 : 0);
            EXPECT_EQ(shown, c.shown) << c.functions;
            if (c.functions == 0x16) {
                // Modes 2, 3 and 5: the first key sends mode 2, the third mode 5.
                Queued();
                Press(dlg, IDC_VRX_MODE1);
                Press(dlg, IDC_VRX_MODE1 + 2);
                EXPECT_EQ(Queued(), (std::vector<VRXBytes>{{3, 158, 2}, {3, 158, 5}}));
            }
        });
        DestroyWindow(h);
    }
}

TEST_F(VRXTile, TheDialogShowsTheReportedModeFanSwingAndEnabling) {
    const HWND h = VRX();
    Report(h, 0x1F, 0x2A);  // mode 2, fan 1, on, swing off
    InDialog(IDW_VRX, [&] {
        const HWND dlg = WLFindWindowByID(IDW_VRX);
        // With 0x1F all five modes are offered, so here button position and mode agree: mode 2 is
        // index 1. The current mode carries its picture from the foc table and the others theirs
        // from the dis table.
        EXPECT_EQ(Picture(dlg, IDC_VRX_MODE1 + 1), &s_vrx_button_foc[1]);
        EXPECT_EQ(Picture(dlg, IDC_VRX_MODE1), &s_vrx_button_dis[0]);
        EXPECT_TRUE(Enabled(dlg, IDC_VRX_FANMINUS));
        EXPECT_TRUE(Enabled(dlg, IDC_VRX_FANPLUS));
        EXPECT_NE(std::string(Button(dlg, IDC_VRX_SWING)->ui.fgbmp.file).find("swing-closed"),
                  std::string::npos);
        // Mode 3, fan 3, swing on: the marks move, fan plus goes off.
        SetVRXStatus(h, 0x20 | 0x18 | 0x40 | 3);
        Settle();
        // The old mark has to be cleared as well as the new one set, because the dialog stays open
        // across the status change.
        EXPECT_EQ(Picture(dlg, IDC_VRX_MODE1 + 1), &s_vrx_button_dis[1]);
        EXPECT_EQ(Picture(dlg, IDC_VRX_MODE1 + 2), &s_vrx_button_foc[2]);
        EXPECT_TRUE(Enabled(dlg, IDC_VRX_FANMINUS));
        EXPECT_FALSE(Enabled(dlg, IDC_VRX_FANPLUS));
        EXPECT_NE(std::string(Button(dlg, IDC_VRX_SWING)->ui.fgbmp.file).find("swing-open"),
                  std::string::npos);
        // Fan plus is off at 3, minus sends 2.
        Queued();
        Press(dlg, IDC_VRX_FANMINUS);
        EXPECT_EQ(Queued().size(), 1u);
        // The unit off: every key but on/off and OK goes off.
        SetVRXStatus(h, 0x03);
        Settle();
        for (int id : {IDC_VRX_MODE1, IDC_VRX_SWING, IDC_VRX_SPMINUS, IDC_VRX_SPPLUS, IDC_VRX_FANMINUS,
                       IDC_VRX_FANPLUS})
            EXPECT_FALSE(Enabled(dlg, id)) << id;
        EXPECT_TRUE(Enabled(dlg, IDC_VRX_ONOFF));
        EXPECT_TRUE(Enabled(dlg, IDC_VRX_OK));
        // Another channel's notification changes nothing.
        V(h)->unitstatus = 0x22;
        // The tile's status was written directly, so no notification went out for it. Had the
        // dialog accepted this one for channel 4, it would have found the unit on and enabled the
        // mode key.
        SendMessage(dlg, MSG_VRX_STATUSCHANGED, 0, 4);
        EXPECT_FALSE(Enabled(dlg, IDC_VRX_MODE1));
    });
}

TEST_F(VRXTile, OnOffFromTheDialogAlternatesUntilAStatusAndBit9ClosesIt) {
    const HWND h = VRX();
    Report(h, 0x1F, 0x21);
    InDialog(IDW_VRX, [&] {
        const HWND dlg = WLFindWindowByID(IDW_VRX);
        Queued();
        for (int i = 0; i < 3; ++i) Press(dlg, IDC_VRX_ONOFF);
        // The last byte is the wanted state: off first because the unit was reported on, then
        // alternating with no status in between.
        EXPECT_EQ(Queued(), (std::vector<VRXBytes>{{3, 140, 0}, {3, 140, 1}, {3, 140, 0}}));
        // 0x221 is the earlier on and mode 1 status with bit 9 added.
        SetVRXStatus(h, 0x221);
        Settle();
        EXPECT_EQ(V(h)->prevstatus, 0x221);  // taken as it closes
    });
    // Closing the dialog must leave the tile itself alive.
    EXPECT_TRUE(IsWindow(h));
}

TEST_F(VRXTile, FanKeysAtTheEndsOfTheLevels) {
    struct Case {
        int status;
        int key;
        int sent;  // -1: the key is off
    };
    // Levels run from 0 to 3. 0x20 is on at level 0, so plus sends 1 and minus is off; 0x38 is on
    // at level 3, so minus sends 2 and plus is off.
    const Case cases[] = {{0x20, IDC_VRX_FANPLUS, 1},
                          {0x20, IDC_VRX_FANMINUS, -1},
                          {0x38, IDC_VRX_FANMINUS, 2},
                          {0x38, IDC_VRX_FANPLUS, -1}};
    for (const Case& c : cases) {
        const HWND h = VRX();
        Report(h, 0x1F, c.status);
        InDialog(IDW_VRX, [&] {
            const HWND dlg = WLFindWindowByID(IDW_VRX);
            EXPECT_EQ(Enabled(dlg, c.key), c.sent >= 0);
            Queued();
            // Disabled keys are pressed too, to show that they queue nothing and do not merely
            // look disabled.
            Press(dlg, c.key);
            const auto sent = Queued();
            if (c.sent < 0) {
                EXPECT_TRUE(sent.empty());
            } else {
                // A failed ASSERT leaves only this lambda, so the tile is still destroyed
                // afterwards.
                ASSERT_EQ(sent.size(), 1u);
                EXPECT_EQ(sent[0][2], c.sent);
            }
        });
        DestroyWindow(h);
    }
}

TEST_F(VRXTile, SetPointTapsAreDroppedWithin300MsAndAHeldKeyRepeatsEachSecond) {
    const HWND h = VRX();
    Report(h, 0x1F, 0x21);
    SetVRXSetPoint(h, 0, EncodeFloat16(30.0F));
    Settle();
    InDialog(IDW_VRX, [&] {
        const HWND dlg = WLFindWindowByID(IDW_VRX);
        const auto [x, y] = At(dlg, IDC_VRX_SPPLUS);
        Queued();
        Hold(400);
        Tap(x, y);
        // 200 ms is inside the 300 ms gate, so the second tap is dropped and one command remains.
        Hold(200);
        Tap(x, y);
        Hold(400);
        const auto taps = Queued();
        ASSERT_EQ(taps.size(), 1u);
        const std::uint16_t code = EncodeFloat16(31.0F);
        // The set point is sent as its 16-bit code with the high byte first in the last two bytes,
        // and one tap raises 30 to 31 degrees.
        EXPECT_EQ(taps[0].back() | taps[0][taps[0].size() - 2] << 8, code);
        Down(x, y);
        // Releasing at 2.5 s falls midway between the second repeat and a third, so small timing
        // differences do not alter the count.
        Hold(2500);
        Up();
        Hold(100);
        EXPECT_EQ(Queued().size(), 3u);  // at 1 s, at 2 s and the click
    });
}

TEST(VRXTemperature, FahrenheitRoundsHalfAwayFromZeroCelsiusAsPrinted) {
    struct Case {
        float celsius;
        bool fahrenheit;
        const char* text;
    };
    // 22.5 gives 72.5 and so 73, -17.5 gives 0.5 and so 1, and -20.5 gives -4.9 and so -5. The
    // literals are split before F and C because both are hex digits and would otherwise be read as
    // part of the \xB0 escape.
    for (const Case& c : {Case{21.0F, true,
                               "70\xC2\xB0"
                               "F"},
                          {22.5F, true,
                           "73\xC2\xB0"
                           "F"},
                          {-17.5F, true,
                           "1\xC2\xB0"
                           "F"},
                          {-20.5F, true,
                           "-5\xC2\xB0"
                           "F"},
                          {21.0F, false,
                           "21\xC2\xB0"
                           "C"}}) {
        char text[16];
        VRXTemperatureText(text, c.celsius, c.fahrenheit);
        EXPECT_STREQ(text, c.text) << c.celsius;
    }
}

TEST_F(VRXTile, TheSplitUnitDialogLooks) {
    const HWND h = VRX();
    // 0x7F sets every function bit used in these tests, and 0x2A is on with mode 2 and fan level
    // 1.
    Report(h, 0x7F, 0x2A);
    InDialog(IDW_VRX, [&] {
        Hold(100);
        guitest::ExpectPicture(Ref("split_unit_dialog"), guitest::GuiPlanePixels(170, 115, 459, 250), 459,
                               250, 8, 300);
    });
}

// tests/src/VORN/dialog_tiles_kit.h — what the tests of the tiles with a dialog share (colour
// light, media zone, split unit): the tiles' classes, skins and the desktop's pictures loaded,
// the link's send queue to read the commands from, the tiles made from the factory's records
// with recording callbacks, a script run inside a dialog's modal loop, and a stand-in window
// under a dialog's id that counts what the tiles tell it.
#pragma once
#include <unistd.h>

#include <functional>
#include <utility>
#include <vector>

#include "desktop.h"
#include "sim_home_module.h"
#include "tile_kit.h"
#include "uart0.h"
#include "udp_listener.h"
#include "winlist.h"
#include "zel_hue_basic.h"
#include "zel_slider_basic.h"
#include "zel_sonos_basic.h"
#include "zel_vrx_basic.h"

namespace controlstest {

constexpr int MSG_RUN_DIALOG_SCRIPT = MSG_USER + 7;
// The dialog key of the tile in the first cell, on the screen.
constexpr int kDialogKeyX = 6 + 170, kDialogKeyY = 34 + 56;
constexpr int kCommandX = 6 + 70, kCommandY = 34 + 56;

inline std::function<void()>& DialogScript() {
    static std::function<void()> script;
    return script;
}
inline LRESULT DialogDriverProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg == MSG_RUN_DIALOG_SCRIPT) {
        const std::function<void()> script = std::move(DialogScript());
        if (script) script();
        return 0;
    }
    return DefaultMainWinProc(h, msg, w, l);
}

// What a stand-in dialog window was told, in order.
struct Told {
    int msg;
    WPARAM wParam;
    LPARAM lParam;
};
inline std::vector<Told>& ToldLog() {
    static std::vector<Told> log;
    return log;
}
inline LRESULT StandInProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg >= 3600) ToldLog().push_back({msg, w, l});
    return DefaultMainWinProc(h, msg, w, l);
}

class DialogTileTest : public TileTest {
protected:
    void SetUp() override {
        TileTest::SetUp();
        chdir(Root().path("/usr/app").c_str());
        UsePrivatePorts();
        ASSERT_EQ(InitUart0Socket(), 0);
        ZEL_Hue_UIInit(0);
        ZEL_Sonos_UIInit(0);
        ZEL_VRX_UIInit(0);
        ZEL_Slider_UIInit(0);
        RegisterZELHueControl();
        RegisterZELSonosControl();
        RegisterZELVRXControl();
        RegisterZELSliderControl();
        LoadDesktopBitmaps();
        driver = guitest::MakeMain(DialogDriverProc, {0, 0, 1, 1});
        ToldLog().clear();
    }
    void TearDown() override {
        if (standIn != 0) {
            WLDeleteWindow(standIn, standInId, TYPE_POPWIN);
            guitest::Close(standIn);
        }
        guitest::Close(driver);
        DestroyAllControls(page);
        UnloadDesktopBitmaps();
        UnregisterZELSliderControl();
        UnregisterZELVRXControl();
        UnregisterZELSonosControl();
        UnregisterZELHueControl();
        ZEL_Slider_UIDeInit();
        ZEL_VRX_UIDeInit();
        ZEL_Sonos_UIDeInit();
        ZEL_Hue_UIDeInit();
        CloseUart0Socket();
        TileTest::TearDown();
    }
    HWND Hue(const std::function<void(ZEL_HUEINI&)>& change = {}, RECT rc = kTileCell) {
        ZEL_HUEINI ini{.funcId = 1,
                       .hueKind = 0,
                       .channel = 6,
                       .caption = "Lounge",
                       .style = WS_VISIBLE,
                       .colourtemp = 127,
                       .notoggle = 1,
                       .toneproc = CountPress,
                       .onoffproc = RecordCommand};
        if (change) change(ini);
        return CreateZELHueWindow(page, kTileId, &rc, &ini);
    }
    HWND Sonos(const std::function<void(ZEL_SONOSINI&)>& change = {}, RECT rc = kTileCell) {
        ZEL_SONOSINI ini{.channel = 11,
                         .caption = "Kitchen",
                         .style = WS_VISIBLE,
                         .zone = 2,
                         .noToggle = 1,
                         .toneProc = CountPress,
                         .playStatusProc = RecordPlay,
                         .modeProc = RecordMode,
                         .muteProc = RecordMute,
                         .volumeProc = RecordVolume,
                         .groupProc = RecordGroup,
                         .favoriteProc = RecordFavorite};
        if (change) change(ini);
        return CreateZELSonosWindow(page, kTileId, &rc, &ini);
    }
    HWND VRX(const std::function<void(ZEL_VRXINI&)>& change = {}, RECT rc = kTileCell) {
        ZEL_VRXINI ini{.funcId = 1,
                       .channel = 3,
                       .caption = "Bedroom",
                       .style = WS_VISIBLE,
                       .reserved2 = 21.0F,
                       .kept = 1,
                       .toneproc = CountPress,
                       .onoffproc = RecordCommand};
        if (change) change(ini);
        return CreateZELVRXWindow(page, kTileId, &rc, &ini);
    }
    // Taps the tile's dialog key and runs the script inside the dialog, which it closes after.
    // The script is posted only once the lift is in hand, so that the lift opens the dialog and
    // the dialog's loop runs the script.
    void InDialog(int winid, const std::function<void()>& script) {
        bool ran = false;
        Down(kDialogKeyX, kDialogKeyY);
        ASSERT_TRUE(guitest::PenUp(Root().path("/dev/input/event0")));
        MSG up = guitest::WaitFor(page, [](const MSG& m) { return m.message == MSG_LBUTTONUP; });
        ASSERT_EQ(up.message, MSG_LBUTTONUP);
        DialogScript() = [&] {
            Settle();
            ran = WLFindWindowByID(winid) != 0;
            if (ran) script();
            const HWND dlg = WLFindWindowByID(winid);
            if (dlg != 0) SendNotifyMessage(dlg, MSG_CLOSE, 0, 0);
        };
        PostMessage(driver, MSG_RUN_DIALOG_SCRIPT, 0, 0);
        DispatchMessage(&up);
        Settle();
        EXPECT_TRUE(ran) << "no dialog " << winid;
        EXPECT_EQ(WLFindWindowByID(winid), 0);
        Hold(400);
    }
    // A window standing in for the dialog with the id, which logs what it is told.
    void StandIn(int winid) {
        standIn = guitest::MakeMain(StandInProc, {0, 0, 1, 1});
        standInId = winid;
        WLCreateNewWindow(standIn, winid, TYPE_POPWIN);
    }
    static std::vector<Told> TellsOf(int msg) {
        std::vector<Told> out;
        for (const Told& t : ToldLog())
            if (t.msg == msg) out.push_back(t);
        return out;
    }
    // The write commands queued so far: channel, function code, data; reads as 0x11, channel, point.
    static std::vector<SimHomeModule::Bytes> Queued(bool reads = false) {
        std::vector<SimHomeModule::Bytes> out;
        std::uint8_t buf[VORN_CMD_PACKET_LEN];
        while (ReceiveUart0QueuePacket(buf, 20) == static_cast<int>(VORN_CMD_PACKET_LEN)) {
            const int n = buf[1] << 8 | buf[2];
            if (n < 3) continue;
            if (buf[3] == 0x10) out.emplace_back(buf + 4, buf + 3 + n);
            if (reads && buf[3] == 0x11) out.emplace_back(buf + 3, buf + 3 + n);
        }
        return out;
    }
    static void RecordMode(int channel, int v) { TileCalls().push_back({'m', channel, v}); }
    static void RecordMute(int channel, int v) { TileCalls().push_back({'u', channel, v}); }
    static void RecordVolume(int channel, int v) { TileCalls().push_back({'v', channel, v}); }
    static void RecordGroup(int channel, std::uint32_t v) {
        TileCalls().push_back({'g', channel, static_cast<int>(v)});
    }
    static void RecordFavorite(int channel, int v) { TileCalls().push_back({'f', channel, v}); }
    static std::vector<int> Values(char what) {
        std::vector<int> out;
        for (const TileCall& c : TileCalls())
            if (c.what == what) out.push_back(c.value);
        return out;
    }

    HWND driver = 0;
    HWND standIn = 0;
    int standInId = 0;
};

}  // namespace controlstest

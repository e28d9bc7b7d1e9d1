// Random channel statuses through the receive task's dispatcher to the page of tiles the home
// sample downloads (one channel of every kind), each handed on as the desktop hands it on:
// whatever a status says, no tile, page or alert reads or writes outside its buffers. The alert
// dialog is a stand-in that only hears its updates, so an alert opens no modal window.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "DictionaryCfg.h"
#include "alertInfo.h"
#include "desktop.h"
#include "gui_fixture.h"
#include "home_sample_model.h"
#include "main.h"
#include "minigui.h"
#include "onCfgFile.h"
#include "temp_root.h"
#include "uart0.h"
#include "udp_listener.h"
#include "vorn_desktop.h"
#include "vorn_frame.h"
#include "vorn_thread.h"
#include "winlist.h"

namespace {

// What the desktop does with a channel status, on a page that holds only the tiles.
LRESULT TilePageProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_VORN_CHANNEL_STATUS) {
        UpdateVORN_ControlStatus(static_cast<int>(wParam >> 16), static_cast<int>(wParam & 0xFFFF), lParam);
        return 0;
    }
    return DefaultMainWinProc(hwnd, message, wParam, lParam);
}

HWND g_page = HWND_INVALID;
HWND g_alert = HWND_INVALID;

void Drain(HWND queue) {
    MSG m{};
    while (PeekMessage(&m, queue, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    UsePrivatePorts();
    static const auto root = std::make_unique<TempRoot>();
    if (chdir(root->path("/usr/app").c_str()) != 0) return 0;
    setenv("VALLORN_GUI", "headless", 1);
    if (InitGUI(0, nullptr) != 0) return 0;
    std::atexit([] { TerminateGUI(0); });  // its input thread ends before its state goes
    CfgInit();
    UIInit();
    DictionaryCfgInit();
    if (InitUart0Socket() != 0) return 0;  // where the tiles queue their commands
    RegisterVORNTileControls();
    StoreHomeSampleModel();
    g_page = guitest::MakeMain(TilePageProc, {0, 0, 800, 480});
    CreateVORN_AllControls(g_page);
    SetDesktopWnd(g_page);
    g_alert = guitest::MakeMain(DefaultMainWinProc, {0, 0, 1, 1});
    WLCreateNewWindow(g_alert, IDW_ALERT, TYPE_POPWIN);
    SetVORNCfgState(VORN_CFG_RUNNING);
    return 0;
}

// Input: statuses as (length byte, then header, channel, interface datapoint and data).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto now = VornClock::time_point{} + std::chrono::hours(1);
    for (std::size_t at = 0; at < size;) {
        const std::size_t want = data[at++];
        const std::size_t n = std::min(want, size - at);
        std::vector<std::uint8_t> packet(VORN_RECV_PACKET_LEN, 0);
        packet[0] = VORN_FRAME_CHANNEL;
        packet[1] = static_cast<std::uint8_t>(n >> 8);
        packet[2] = static_cast<std::uint8_t>(n & 0xFF);
        std::copy_n(data + at, n, packet.begin() + 3);
        VORNDispatch(packet, now);
        Drain(g_page);
        Drain(g_alert);
        at += n;
    }
    // Emptied, so that the command queue never fills over a long run.
    std::uint8_t queued[VORN_CMD_PACKET_LEN];
    while (ReceiveUart0QueuePacket(queued, 0) >= 0) {
    }
    return 0;
}

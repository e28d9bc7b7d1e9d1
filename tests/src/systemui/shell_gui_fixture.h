// tests/src/systemui/shell_gui_fixture.h — what the status-bar and menu tests share: a device
// root with its settings, the windowing layer on the virtual clock with the station's fonts, and
// the window requests that reach the phone thread's port.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "bus_msg.h"
#include "gui_fixture.h"
#include "main.h"
#include "newwin.h"
#include "onCfgFile.h"
#include "temp_root.h"
#include "udp_listener.h"
#include "uiservices.h"

class ShellGui : public testing::Test {
protected:
    void SetUp() override {
        setenv("VALLORN_GUI", "headless", 1);
        ASSERT_EQ(InitGUI(0, nullptr), 0);
        GUI_SetClock(guitest::FakeNow);
        CfgInit();
        InitFont();
    }
    void TearDown() override {
        DeInitFont();
        GUI_SetClock(nullptr);
        TerminateGUI(0);
        SetSystemProtocol(0);
    }
    // Handles what this thread's queue holds now.
    static void Pump(HWND queue) {
        guitest::Drain(queue, [](const MSG&) { return false; });
    }
    // The window request that reached the phone port, if any came in time.
    std::optional<NEWWIN_SENDDATA> Requested(
        std::chrono::milliseconds wait = std::chrono::milliseconds(300)) const {
        // Where the request lies in the phone thread's datagram differs by protocol.
        const std::size_t at = IsKeltixProtocol() ? 12 : 10;
        const auto got = phone_.receive(wait);
        if (!got || got->size() < at + NEWWIN_SENDDATA_LEN) return std::nullopt;
        return ParseNewWinRequest(std::span(*got).subspan(at));
    }

    TempRoot root_;
    UdpListener phone_{(UsePrivatePorts(), UDP_PORT_PHONE)};
};

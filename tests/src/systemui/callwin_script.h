// tests/src/systemui/callwin_script.h — a call window in this process, on the layer's virtual
// clock: the acts a table plays on it inside its own modal loop (keys, call events, commands,
// seconds) and the commands it sends to the call thread, read off that thread's port.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "VallornProtocolAnalyse.h"
#include "callnotify.h"
#include "callstate.h"
#include "callwin_common.h"
#include "desktop_link.h"
#include "gui_fixture.h"
#include "main.h"
#include "miscellan.h"
#include "modal_script.h"
#include "phonecall.h"
#include "phonewin.h"
#include "shell_gui_fixture.h"
#include "statusbar.h"
#include "udp_listener.h"
#include "uiservices.h"
#include "zel_spinbutton_basic.h"

namespace callwinscript {

enum class Do { KeyUp, KeyDown, Event, Command, Seconds, UntilForcedTalk, CameraArrow };
struct Act {
    Do what;
    int value;
    LPARAM lParam = 0;
};
inline Act Up(int key) {
    return {Do::KeyUp, key};
}
inline Act Down(int key) {
    return {Do::KeyDown, key};
}
inline Act Event(int code, LPARAM lParam = 0) {
    return {Do::Event, code, lParam};
}
inline Act Click(int control) {
    return {Do::Command, control};
}
inline Act Seconds(int n) {
    return {Do::Seconds, n};
}

// A command to the call thread as "order data..." in decimal.
inline std::string Describe(const std::vector<std::uint8_t>& datagram, bool keltix) {
    int order = 0;
    std::vector<std::uint8_t> data;
    if (keltix) {
        CALL_MSG_EX_S m{};
        std::memcpy(&m, datagram.data(), std::min(datagram.size(), sizeof m));
        order = m.order;
        data.assign(m.data.begin(), m.data.begin() + m.len);
    } else {
        CALL_MSG_S m{};
        std::memcpy(&m, datagram.data(), std::min(datagram.size(), sizeof m));
        order = m.order;
        data.assign(m.data.begin(), m.data.begin() + m.len);
    }
    std::string text = std::to_string(order);
    for (const std::uint8_t b : data) text += " " + std::to_string(b);
    return text;
}

inline const std::string kHookOff = std::to_string(CALL_CMD_HOOKOFF);
inline const std::string kHangUp = std::to_string(CALL_CMD_HANGUP);
inline const std::string kUnlock = std::to_string(CALL_CMD_UNLOCK) + " 0";
inline const std::string kUnlock2 = std::to_string(CALL_CMD_UNLOCK2);

// The windowing layer and the station's settings and fonts (ShellGui), the spin boxes, the
// OSA timers and a status bar on a host window; the call thread's port is the test's.
class CallWindowScript : public ShellGui {
protected:
    void SetUp() override {
        ShellGui::SetUp();
        UIPreInit();
        RegisterZELSpinButtonControl();
        OSA_InitTimer();
        host_ = guitest::MakeMain(DefaultMainWinProc);
        bar_ = CreateSTBarWnd(host_);
    }
    void TearDown() override {
        OSA_DeinitTimer();
        guitest::Close(bar_);
        guitest::Close(host_);
        UnregisterZELSpinButtonControl();
        UIDeInit();
        ShellGui::TearDown();
        sg_stCallState = {};
        SetCallCameraMode(0);
    }

    // Opens the window (`open` returns when it has ended); inside its loop plays the acts on it,
    // then `look`s at it, which ends it.
    void PlayInWindow(const std::function<void()>& open, const std::vector<Act>& acts,
                      const std::function<void(HWND)>& look) {
        modaltest::ModalScript script;
        script.Then([&] {
            const auto window = static_cast<HWND>(GetPhoneWindow());
            ASSERT_NE(window, 0u);
            for (const Act& a : acts) Play(window, a);
            look(window);
        });
        open();
        EXPECT_EQ(GetPhoneUiState(), PHONE_UI_NONE) << "closed";
        EXPECT_EQ(GetPhoneWindow(), 0u);
    }

    // Plays keys, events, commands and seconds; the other acts are the window's own.
    void Play(HWND window, const Act& a) {
        switch (a.what) {
            case Do::KeyUp:
                SendMessage(window, MSG_KEYUP, static_cast<WPARAM>(a.value), 0);
                break;
            case Do::KeyDown:
                SendMessage(window, MSG_KEYDOWN, static_cast<WPARAM>(a.value), 0);
                break;
            case Do::Event:
                SendMessage(window, MSG_COMMOND_CMD, static_cast<WPARAM>(a.value), a.lParam);
                break;
            case Do::Command:
                SendMessage(window, MSG_COMMAND, static_cast<WPARAM>(a.value), 0);
                break;
            case Do::Seconds:
                for (int i = 0; i < a.value; ++i) Tick(window, 1000);
                break;
            default:
                PlayOwn(window, a);
                break;
        }
    }
    virtual void PlayOwn(HWND, const Act&) {}

    static void Tick(HWND window, std::uint64_t ms) {
        guitest::Advance(ms);
        guitest::Drain(window, [](const MSG&) { return false; });
    }
    // The commands sent so far; those on the loopback port arrive as they are sent.
    std::vector<std::string> Commands(bool keltix, std::chrono::milliseconds wait) {
        std::vector<std::string> out;
        for (const auto& d : held_) out.push_back(Describe(d, keltix));
        held_.clear();
        while (const auto d = call_.receive(wait)) out.push_back(Describe(*d, keltix));
        return out;
    }
    // The seconds, up to `most`, until the window hangs up by itself; -1 when it does not.
    int SecondsToHangUp(HWND window, bool keltix, int most) {
        for (int second = 1; second <= most; ++second) {
            Tick(window, 1000);
            for (const std::string& c : Commands(keltix, std::chrono::milliseconds(1)))
                if (c.starts_with(kHangUp)) return second;
        }
        return -1;
    }

    UdpListener call_{UDP_PORT_CALL};  // on the private ports ShellGui took
    std::vector<std::vector<std::uint8_t>> held_;
    HWND host_ = HWND_INVALID;
    HWND bar_ = HWND_INVALID;
};

}  // namespace callwinscript

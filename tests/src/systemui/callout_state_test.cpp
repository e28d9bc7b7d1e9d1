// The call-out window in this process, on the layer's virtual clock: its phase, its countdowns
// and the commands it sends to the call thread, by the call events and station keys it is
// given while it calls the guard unit. Each case is played inside the window's modal loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "callwin_script.h"
#include "phonewin.h"
#include "systemConfig.h"

using namespace std::chrono_literals;
using namespace callwinscript;

namespace {

class CallOutWindowState : public CallWindowScript {
protected:
    void SetUp() override {
        CallWindowScript::SetUp();
        SetSystemProtocol(1);  // only the Keltix call logic makes the call
    }

    // What the window did with the acts, then with the countdown left to itself.
    struct Outcome {
        int state = -1;                     // phone UI state after the acts
        bool open = false;                  // the window still shown
        std::vector<std::string> commands;  // sent from its start to the end of the acts
        int secondsToHangUp = -1;           // afterwards, while open; -1: none within 130 s
        int ringerMuted = 0, microphone = 0;
    };
    Outcome Run(const std::vector<Act>& acts) {
        Outcome o;
        PlayInWindow([&] { CallOutWindow(host_, kGuardUnit, 0); }, acts,
                     [&](HWND window) {
                         o.state = GetPhoneUiState();
                         o.open = IsWindowVisible(window) != 0;
                         o.commands = Commands(true, 30ms);
                         o.ringerMuted = GetSTMuteStatus() > 0 ? 1 : 0;
                         o.microphone = GetSTMicStatus();
                         if (!o.open) return;
                         o.secondsToHangUp = SecondsToHangUp(window, true, 130);
                         SendMessage(window, MSG_COMMOND_CMD, CALLWND_CLOSE, 0);
                     });
        SetSTMute(0);
        SetSTMic(0);
        return o;
    }

    static constexpr int kGuardUnit = 2;
};

TEST_F(CallOutWindowState, PhaseCommandsCountdownAndMutesByEventAndKey) {
    // The guard unit called: its kind and number, high byte first.
    const std::string call =
        std::to_string(CALL_CMD_INTERCOM_EX) + " 0 " + std::to_string(PEER_GUARD) + " 0 255";
    struct Case {
        const char* name;
        std::vector<Act> acts;
        int state;
        bool open;
        std::vector<std::string> commands;
        int secondsToHangUp;
        int ringerMuted = 0, microphone = 0;
    };
    const Act ringing = Event(CALLWND_CALLOUT_RESULT, 0);
    const Act answered = Event(CALLWND_CALLOUT_TALK);
    const Act mute = Up(KEY_HARDMUTE);
    const Case cases[] = {
        {"calling", {}, PHONE_UI_CALLOUT_CALLING, true, {call}, -1},
        // Until the call logic answers, the talk key and a talk event change nothing.
        {"talk key while calling", {Up(KEY_TALK)}, PHONE_UI_CALLOUT_CALLING, true, {call}, -1},
        {"talk before the result", {answered}, PHONE_UI_CALLOUT_CALLING, true, {call}, -1},
        {"ringing runs out", {ringing}, PHONE_UI_CALLOUT_RING, true, {call}, 30},
        {"answered", {ringing, Seconds(10), answered}, PHONE_UI_CALLOUT_TALK, true, {call}, 120},
        {"talk runs out", {ringing, answered, Seconds(100)}, PHONE_UI_CALLOUT_TALK, true, {call}, 20},
        {"hung up while ringing", {ringing, Up(KEY_TALK)}, PHONE_UI_CALLOUT_RING, false, {call, kHangUp}, -1},
        {"hung up in the talk",
         {ringing, answered, Up(KEY_TALK)},
         PHONE_UI_CALLOUT_TALK,
         false,
         {call, kHangUp},
         -1},
        {"unlock while calling", {Up(KEY_UNLOCK)}, PHONE_UI_CALLOUT_CALLING, true, {call, kUnlock}, -1},
        {"unlock while ringing",
         {ringing, Seconds(5), Up(KEY_UNLOCK)},
         PHONE_UI_CALLOUT_RING,
         true,
         {call, kUnlock},
         25},
        {"second lock in the talk",
         {ringing, answered, Up(KEY_OPENLIGHT)},
         PHONE_UI_CALLOUT_TALK,
         true,
         {call, kUnlock2},
         120},
        {"snapshot and settings keys",
         {ringing, Up(KEY_SNAPSHOT), Up(KEY_SETTINGS)},
         PHONE_UI_CALLOUT_RING,
         true,
         {call},
         30},
        // The mute key mutes the ringer until the talk, then the microphone; the countdown runs on.
        {"mute while calling", {mute}, PHONE_UI_CALLOUT_CALLING, true, {call}, -1, 1, 0},
        {"mute while ringing", {ringing, Seconds(5), mute}, PHONE_UI_CALLOUT_RING, true, {call}, 25, 1, 0},
        {"mute twice while ringing", {ringing, mute, mute}, PHONE_UI_CALLOUT_RING, true, {call}, 30, 0, 0},
        {"mute in the talk", {ringing, answered, mute}, PHONE_UI_CALLOUT_TALK, true, {call}, 120, 0, 1},
        {"mute twice in the talk",
         {ringing, answered, mute, mute},
         PHONE_UI_CALLOUT_TALK,
         true,
         {call},
         120,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = Run(c.acts);
        EXPECT_EQ(o.state, c.state);
        EXPECT_EQ(o.open, c.open);
        EXPECT_EQ(o.commands, c.commands);
        EXPECT_EQ(o.secondsToHangUp, c.secondsToHangUp);
        EXPECT_EQ(o.ringerMuted, c.ringerMuted);
        EXPECT_EQ(o.microphone, c.microphone);
    }
}

}  // namespace

// The incoming-call window in this process, on the layer's virtual clock: its phase, its
// countdowns and the commands it sends to the call thread, by the call events and station keys
// it is given. The window runs in its own modal loop; each case is played inside that loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "callwin_script.h"
#include "newwin.h"
#include "onCfgFile.h"
#include "systemConfig.h"
#include "wait_bound.h"

using namespace std::chrono_literals;
using namespace callwinscript;

namespace {

// A tap on the camera selector's previous (0) or next (1) arrow.
Act Camera(int button) {
    // Only describes the tap; PlayOwn turns the button number into a place on the selector.
    return {Do::CameraArrow, button};
}

// A case sets the call record with Caller, then Run opens the window, plays the acts and reads the
// result while the window is still open. What the window takes up on opening, such as the camera
// shown or the camera mode, has to be set before Run, and the camera index after Caller, which
// puts it back to 1 under Keltix.
class CallInWindowState : public CallWindowScript {
protected:
    // The caller's kind and number in the call record, as the call logic leaves them.
    void Caller(bool keltix, int kind, int number, int cameras = 1) {
        // The two protocols keep the caller differently. Keltix has a byte each for kind and
        // number after a leading 0; Vallorn puts the kind in the upper four bits of the first
        // byte, so kind 1 becomes 0x10. The camera count is used under Keltix alone.
        SetSystemProtocol(keltix ? 1 : 0);
        if (keltix) {
            sg_stCallState.PeerAddr2 = {0, static_cast<std::uint8_t>(kind),
                                        static_cast<std::uint8_t>(number)};
            SetCallVideoNum(cameras);
            // Cameras count from 1 here, though the camera command counts from 0: going from
            // camera 1 to 2 sends "6 1".
            SetCallVideoIdx(1);
        } else {
            sg_stCallState.PeerAddr = {static_cast<std::uint8_t>(kind << 4),
                                       static_cast<std::uint8_t>(number)};
        }
    }

    // What the window did with the acts, then with the countdown left to itself.
    struct Outcome {
        int state = -1;                     // phone UI state after the acts
        std::vector<std::string> commands;  // sent during the acts
        int secondsToHangUp = -1;           // afterwards; -1: none within 130 s
        std::string title;
        std::string volumeLabel;
        bool volumeEnabled = false;
    };
    // Opens the window with the given acts and gathers the outcome from inside its modal loop. The
    // order of reading matters: phase, commands and texts come first, because measuring the
    // countdown lets the time run and the window may then hang up by itself.
    Outcome Run(const std::vector<Act>& acts) {
        Outcome o;
        const bool keltix = IsKeltixProtocol() != 0;
        PlayInWindow([&] { CallInWindow(host_, 1, 1); }, acts,
                     [&](HWND window) {
                         o.state = GetPhoneUiState();
                         // Taken before the countdown is run down, so the hang-up that ends it is
                         // not counted among the commands of the acts.
                         o.commands = Commands(keltix, 30ms);
                         o.title = GetCallerText();
                         // Zero-filled and read one byte short of its size, so the text ends
                         // inside the array whatever its length.
                         char label[64] = {};
                         GetWindowText(GetDlgItem(window, IDC_CALL_VOLUME_LABEL), label, sizeof label - 1);
                         o.volumeLabel = label;
                         o.volumeEnabled = IsWindowEnabled(GetDlgItem(window, IDC_CALL_VOLUME)) != 0;
                         // 130 s is more than the longest countdown expected, 120 s, so -1 means
                         // that no hang-up was coming, as after the user has already hung up.
                         o.secondsToHangUp = SecondsToHangUp(window, keltix, 130);
                         // Closes the window so that its modal loop ends and PlayInWindow can
                         // return.
                         SendMessage(window, MSG_COMMOND_CMD, CALLWND_CLOSE, 0);
                     });
        return o;
    }

    // Plays the two acts that need more than a key or an event: the tap on a selector arrow and
    // the wait for a held talk key. Other acts are left alone here.
    void PlayOwn(HWND window, const Act& a) override {
        switch (a.what) {
            case Do::CameraArrow: {
                const HWND spin = GetDlgItem(window, IDC_CALL_CAMERA);
                // A place inside the selector, not on the screen: 162 across hits the next arrow,
                // 29 the previous one, both 29 down.
                const LPARAM at = MAKELONG(a.value == 1 ? 162 : 29, 29);
                SendMessage(spin, MSG_LBUTTONDOWN, 0, at);
                SendMessage(spin, MSG_LBUTTONUP, 0, at);
                Tick(window, 500);  // apart from the next tap
                break;
            }
            case Do::UntilForcedTalk: {
                // The hold timer runs on real time: wait for one more command than were sent so far.
                while (const auto d = call_.receive(30ms)) held_.push_back(*d);
                const std::size_t before = held_.size();
                // Longer than the three-second hold, and still an end: a flat's talk sends nothing
                // on a held key, and the loop would otherwise never finish.
                const auto end = DeadlineAfter(4s);
                while (held_.size() == before && std::chrono::steady_clock::now() < end)
                    if (const auto d = call_.receive(100ms)) held_.push_back(*d);
                break;
            }
            default:
                break;
        }
    }
};

TEST_F(CallInWindowState, PhaseCommandsAndCountdownByEventAndKey) {
    struct Case {
        const char* name;
        bool keltix;
        int kind;
        std::vector<Act> acts;
        int state;
        std::vector<std::string> commands;
        // What is left after the acts, not the full length: 30 s of ringing with 18 s gone leave
        // 12. -1 means that no hang-up follows.
        int secondsToHangUp;
    };
    // Ringing starts at 30 s and a talk at 120 s. Opening a door for an outdoor station cuts the
    // rest to 5 s but never lengthens it: 12 becomes 5, 4 stays 4, and 100 in the talk becomes 5.
    // For a flat the unlock is sent and the countdown runs on. Answering during the absence
    // message starts a fresh 120 s, even after 60 s of it; answering during the recording keeps
    // the running count, so 20 s gone leave 100.
    const Case cases[] = {
        {"ringing alone", true, PEER_OUTDOOR, {}, PHONE_UI_CALLIN_RING, {}, 30},
        {"answered", true, PEER_OUTDOOR, {Up(KEY_TALK)}, PHONE_UI_CALLIN_TALK, {kHookOff}, 120},
        {"answered then hung up",
         true,
         PEER_OUTDOOR,
         {Up(KEY_TALK), Up(KEY_TALK)},
         PHONE_UI_CALLIN_TALK,
         {kHookOff, kHangUp},
         -1},
        // The door opened with 12 s of ringing left cuts the ring to 5 s; with 4 s left it runs on.
        {"unlock, 12 s left",
         true,
         PEER_OUTDOOR,
         {Seconds(18), Up(KEY_UNLOCK)},
         PHONE_UI_CALLIN_RING,
         {kUnlock},
         5},
        {"unlock, 4 s left",
         true,
         PEER_OUTDOOR,
         {Seconds(26), Up(KEY_UNLOCK)},
         PHONE_UI_CALLIN_RING,
         {kUnlock},
         4},
        {"unlock from a flat, 12 s left",
         true,
         PEER_INDOOR,
         {Seconds(18), Up(KEY_UNLOCK)},
         PHONE_UI_CALLIN_RING,
         {kUnlock},
         12},
        {"unlock in the talk, 100 s left",
         true,
         PEER_OUTDOOR,
         {Up(KEY_TALK), Seconds(20), Up(KEY_UNLOCK)},
         PHONE_UI_CALLIN_TALK,
         {kHookOff, kUnlock},
         5},
        {"second lock, 12 s left",
         true,
         PEER_OUTDOOR,
         {Seconds(18), Up(KEY_OPENLIGHT)},
         PHONE_UI_CALLIN_RING,
         {kUnlock2},
         5},
        {"second lock from a flat",
         true,
         PEER_INDOOR,
         {Seconds(18), Up(KEY_OPENLIGHT)},
         PHONE_UI_CALLIN_RING,
         {},
         12},
        {"light under Vallorn",
         false,
         PEER_OUTDOOR,
         {Seconds(18), Up(KEY_OPENLIGHT)},
         PHONE_UI_CALLIN_RING,
         {std::to_string(CALL_CMD_LIGHT) + " 0"},
         12},
        {"ringer muted, 12 s left",
         true,
         PEER_OUTDOOR,
         {Seconds(18), Up(KEY_HARDMUTE)},
         PHONE_UI_CALLIN_RING,
         {},
         5},
        {"ringer muted and unmuted",
         true,
         PEER_OUTDOOR,
         {Up(KEY_HARDMUTE), Up(KEY_HARDMUTE)},
         PHONE_UI_CALLIN_RING,
         {},
         5},
        {"microphone muted in the talk",
         true,
         PEER_OUTDOOR,
         {Up(KEY_TALK), Seconds(20), Up(KEY_HARDMUTE)},
         PHONE_UI_CALLIN_TALK,
         {kHookOff},
         100},
        {"snapshot and settings keys",
         true,
         PEER_OUTDOOR,
         {Seconds(18), Up(KEY_SNAPSHOT), Up(KEY_SETTINGS)},
         PHONE_UI_CALLIN_RING,
         {},
         12},
        // A new caller matters only while ringing; a hand-over not answered (0) changes nothing.
        {"new caller while ringing",
         true,
         PEER_OUTDOOR,
         {Seconds(18), Event(CALLWND_NEW_CALLER, 4)},
         PHONE_UI_CALLIN_RING,
         {},
         30},
        {"new caller in the talk",
         true,
         PEER_OUTDOOR,
         {Up(KEY_TALK), Seconds(100), Event(CALLWND_NEW_CALLER, 4)},
         PHONE_UI_CALLIN_TALK,
         {kHookOff},
         20},
        {"ringing 0 in the talk",
         true,
         PEER_OUTDOOR,
         {Up(KEY_TALK), Seconds(100), Event(CALLWND_RINGING, 0)},
         PHONE_UI_CALLIN_TALK,
         {kHookOff},
         20},
        {"ringing 0 while ringing",
         true,
         PEER_OUTDOOR,
         {Seconds(18), Event(CALLWND_RINGING, 0)},
         PHONE_UI_CALLIN_RING,
         {},
         12},
        {"ringing 1 in the talk",
         true,
         PEER_OUTDOOR,
         {Up(KEY_TALK), Seconds(100), Event(CALLWND_RINGING, 1)},
         PHONE_UI_CALLIN_RING,
         {kHookOff},
         30},
        {"talk restarted",
         true,
         PEER_OUTDOOR,
         {Up(KEY_TALK), Seconds(100), Event(CALLWND_TALK_RESTART)},
         PHONE_UI_CALLIN_TALK,
         {kHookOff},
         120},
        // Absence: the message plays on the talk countdown; the talk key takes the call over.
        {"absence message",
         true,
         PEER_OUTDOOR,
         {Seconds(10), Event(CALLWND_LEAVEMSG_PLAY)},
         PHONE_UI_LEAVEMSG_PLAY,
         {},
         120},
        {"absence message answered",
         true,
         PEER_OUTDOOR,
         {Event(CALLWND_LEAVEMSG_PLAY), Seconds(60), Up(KEY_TALK)},
         PHONE_UI_CALLIN_TALK,
         {kHookOff},
         120},
        {"absence message, keys without effect",
         true,
         PEER_OUTDOOR,
         {Event(CALLWND_LEAVEMSG_PLAY), Up(KEY_UNLOCK), Up(KEY_HARDMUTE), Up(KEY_OPENLIGHT)},
         PHONE_UI_LEAVEMSG_PLAY,
         {},
         120},
        {"recording before the message",
         true,
         PEER_OUTDOOR,
         {Event(CALLWND_LEAVEMSG_RECORD)},
         PHONE_UI_CALLIN_RING,
         {},
         30},
        {"absence message in the talk",
         true,
         PEER_OUTDOOR,
         {Up(KEY_TALK), Event(CALLWND_LEAVEMSG_PLAY)},
         PHONE_UI_CALLIN_TALK,
         {kHookOff},
         120},
        {"recording answered",
         true,
         PEER_OUTDOOR,
         {Event(CALLWND_LEAVEMSG_PLAY), Seconds(20), Event(CALLWND_LEAVEMSG_RECORD), Up(KEY_TALK)},
         PHONE_UI_CALLIN_TALK,
         {kHookOff},
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, since protocol and kind differ between them and the window reads
        // the caller from the call record.
        Caller(c.keltix, c.kind, 1);
        const Outcome o = Run(c.acts);
        EXPECT_EQ(o.state, c.state);
        EXPECT_EQ(o.commands, c.commands);
        EXPECT_EQ(o.secondsToHangUp, c.secondsToHangUp);
    }
}

TEST_F(CallInWindowState, UnmutingTheRingerLeavesTheCountdown) {
    Caller(true, PEER_OUTDOOR, 1);
    // With the mute already on, the key's first press unmutes, so the 12 s left of 30 must stay
    // instead of dropping to 5.
    SetSTMute(5);  // muted before the call came
    EXPECT_EQ(Run({Seconds(18), Up(KEY_HARDMUTE)}).secondsToHangUp, 12);
    EXPECT_EQ(GetSTMuteStatus(), 0);
    // Relies on the run before it, which left the ringer unmuted: the same key now mutes, and the
    // 12 s left are cut to 5.
    EXPECT_EQ(Run({Seconds(18), Up(KEY_HARDMUTE)}).secondsToHangUp, 5) << "muted again";
    EXPECT_GT(GetSTMuteStatus(), 0);
    // The mute outlives the window, as the check above shows, so it is cleared for the tests that
    // follow.
    SetSTMute(0);
}

TEST_F(CallInWindowState, ANewCallerWhileRingingRetitlesTheWindowButNotInTheTalk) {
    Caller(true, PEER_OUTDOOR, 1);
    EXPECT_EQ(Run({Event(CALLWND_NEW_CALLER, 4)}).title, "Outdoor Station 04");
    // Caller is not called again, yet the window opens on station 01: the 4 came with the event of
    // the first run and did not stay in the call record.
    EXPECT_EQ(Run({Up(KEY_TALK), Event(CALLWND_NEW_CALLER, 4)}).title, "Outdoor Station 01");
}

TEST_F(CallInWindowState, TheVolumeLabelFollowsThePhase) {
    Caller(true, PEER_OUTDOOR, 1);
    EXPECT_EQ(Run({}).volumeLabel, "Ring Tone Volume:");
    EXPECT_EQ(Run({Up(KEY_TALK)}).volumeLabel, "Voice Volume:");
    // A ringing event with 0 leaves the talk and its label alone; with 1 the window goes back to
    // ringing, and the label with it.
    EXPECT_EQ(Run({Up(KEY_TALK), Event(CALLWND_RINGING, 0)}).volumeLabel, "Voice Volume:");
    EXPECT_EQ(Run({Up(KEY_TALK), Event(CALLWND_RINGING, 1)}).volumeLabel, "Ring Tone Volume:");
}

// A full-screen door picture takes the selectors away, whether it came before the window was made
// (its notice then went elsewhere) or after.
TEST_F(CallInWindowState, TheDoorPictureIsTakenUpWhenItCameBeforeTheWindow) {
    struct Case {
        const char* name;
        int shownBefore;
        std::vector<Act> acts;
        bool volumeEnabled;
    };
    // The last case has no acts at all, so the window can learn of the picture only from the state
    // set before it opened.
    const Case cases[] = {
        {"no picture", 0, {}, true},
        {"picture after the window", 0, {Event(CALLWND_VIDEO_ON, 0)}, false},
        {"picture before the window", 1, {}, false},
    };
    Caller(true, PEER_OUTDOOR, 1);
    // On for all three cases, so the one without a picture shows that the setting alone does not
    // disable the volume selector.
    SetAutoFullscreenStatus(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before Run, since the window looks at it while being made; setting 0 also
        // clears what an earlier case left.
        SetCallVideoShown(c.shownBefore);
        EXPECT_EQ(Run(c.acts).volumeEnabled, c.volumeEnabled);
    }
    // Both values are shared by the whole process and would take the selectors away in later
    // tests.
    SetCallVideoShown(0);
    SetAutoFullscreenStatus(0);
}

TEST_F(CallInWindowState, TheTalkKeyHeldThreeSecondsHoldsTheTalkInsteadOfHangingUp) {
    struct Case {
        const char* name;
        int kind;
        std::vector<Act> acts;
        std::vector<std::string> commands;
    };
    // The two commands of a held talk: 1 when the hold begins, 0 when the key is let go.
    const std::string on = std::to_string(CALL_CMD_CAMERA) + " 5 1";
    const std::string off = std::to_string(CALL_CMD_CAMERA) + " 5 0";
    const Act held{Do::UntilForcedTalk, 0};
    // The first release answers the call. A press held long enough sends the on command, and its
    // release then sends off where a short press would hang up. A second press without a release
    // must not start a second hold, and once the hold is over the next release hangs up as usual.
    // For a flat the wait runs out with no command, and the release hangs up.
    const Case cases[] = {
        {"released at once", PEER_OUTDOOR, {Up(KEY_TALK), Down(KEY_TALK), Up(KEY_TALK)}, {kHookOff, kHangUp}},
        {"held", PEER_OUTDOOR, {Up(KEY_TALK), Down(KEY_TALK), held, Up(KEY_TALK)}, {kHookOff, on, off}},
        {"held twice",
         PEER_OUTDOOR,
         {Up(KEY_TALK), Down(KEY_TALK), Down(KEY_TALK), held, Up(KEY_TALK)},
         {kHookOff, on, off}},
        {"held, released twice",
         PEER_OUTDOOR,
         {Up(KEY_TALK), Down(KEY_TALK), held, Up(KEY_TALK), Up(KEY_TALK)},
         {kHookOff, on, off, kHangUp}},
        // A flat's talk is never held.
        {"held from a flat",
         PEER_INDOOR,
         {Up(KEY_TALK), Down(KEY_TALK), held, Up(KEY_TALK)},
         {kHookOff, kHangUp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Caller(true, c.kind, 1);
        EXPECT_EQ(Run(c.acts).commands, c.commands);
    }
}

TEST_F(CallInWindowState, TheCameraSelectorAsksForAnotherCameraOnlyWhenThereIsOne) {
    struct Case {
        const char* name;
        int cameras, shown;
        std::vector<Act> acts;
        std::vector<std::string> commands;
    };
    const std::string camera = std::to_string(CALL_CMD_CAMERA);
    // The selector stops at both ends and does not wrap, so a tap before the first or past the
    // last camera sends nothing. The second number is the camera asked for, counted from 0: back
    // from camera 2 sends 0. After 20 s of talk the command carries 100 in place of 120.
    const Case cases[] = {
        {"one camera", 1, 1, {Camera(1), Camera(0)}, {}},
        {"the next of two", 2, 1, {Camera(1)}, {camera + " 6 1 120 21"}},
        {"before the first", 2, 1, {Camera(0)}, {}},
        {"past the last", 2, 2, {Camera(1)}, {}},
        {"back from the last", 2, 2, {Camera(0)}, {camera + " 6 0 120 21"}},
        {"in the talk", 3, 1, {Up(KEY_TALK), Seconds(20), Camera(1)}, {kHookOff, camera + " 6 1 100 21"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Caller(true, PEER_OUTDOOR, 1, c.cameras);
        // After Caller, which has just put the index back to 1.
        SetCallVideoIdx(c.shown);
        EXPECT_EQ(Run(c.acts).commands, c.commands);
    }
}

TEST_F(CallInWindowState, CameraControlButtonsSendTheirDirectionAndView) {
    struct Case {
        int cameraMode, control;
        std::string command;
    };
    const std::string camera = std::to_string(CALL_CMD_CAMERA);
    // Case is spelled out because a loop over a bare braced list needs elements of one known type.
    // Up, down, left and right send 1 to 4 in that order. The view button sends the mode that is
    // not in use: 1 from mode 2, and 2 from mode 1.
    for (const Case& c : {
             Case{2, IDC_CAMERA_UP, camera + " 10 1 0 0"},
             Case{2, IDC_CAMERA_DOWN, camera + " 10 2 0 0"},
             Case{2, IDC_CAMERA_LEFT, camera + " 10 3 0 0"},
             Case{2, IDC_CAMERA_RIGHT, camera + " 10 4 0 0"},
             Case{2, IDC_CAMERA_VIEW, camera + " 9 1 0 0"},
             Case{1, IDC_CAMERA_VIEW, camera + " 9 2 0 0"},
         }) {
        SCOPED_TRACE(c.control);
        Caller(false, PEER_OUTDOOR, 1);
        SetCallCameraMode(c.cameraMode);
        EXPECT_EQ(Run({Click(c.control)}).commands, std::vector<std::string>{c.command});
    }
    Caller(false, PEER_OUTDOOR, 1);
    // In this mode the camera buttons do send commands, so an empty list is due to the control
    // clicked, not to the mode.
    SetCallCameraMode(2);
    EXPECT_TRUE(Run({Click(IDC_CALL_VOLUME)}).commands.empty()) << "not a camera button";
}

}  // namespace

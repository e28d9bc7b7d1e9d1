// The board driver module: the requests each operation sends to the simulated chips.
#include "driverinterface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "board_ioctl.h"
#include "board_trace.h"
#include "held_pause.h"
#include "sim_chip.h"
#include "temp_root.h"

namespace {

using namespace std::chrono_literals;
using Trace = std::vector<BoardRequest>;

// Builds the request a trace should hold for the codec. Leaving arg out stands for a request sent
// without an argument, which is different from one with the argument 0.
BoardRequest Cx(unsigned long request, std::optional<std::int64_t> arg = std::nullopt) {
    return {"cx20707", request, arg};
}
BoardRequest M(unsigned long request, std::int64_t arg) {
    return {"misc_control", request, arg};
}
BoardRequest Fm(unsigned long request, std::optional<std::int64_t> arg = std::nullopt) {
    return {"fm2010", request, arg};
}
// The backlight tests expect one request type from this chip, so just the duty varies.
BoardRequest Pwm(std::int64_t duty) {
    return {"davinci_pwm0", PWM_IOC_SET_DUTY, duty};
}

// On the codec board Audio_Control sends this before the steps of a mode it knows, even when the
// mode is a repeat and nothing follows. A mode it does not know is refused without it.
const BoardRequest kStateCheck = Cx(CX20707_IOC_STATE);

// Appends the parts in the order given, so a test can put an expected trace together from a state
// check, a resume and a mode sequence.
Trace Join(std::initializer_list<Trace> parts) {
    Trace all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The mode sequences as the board expects them.
const Trace kCxIdle = {Cx(CX20707_IOC_GAIN, 0x80), M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_1, 1),
                       Cx(CX20707_IOC_GAIN, 27),   Cx(CX20707_IOC_OUTPUT, 0),   Cx(CX20707_IOC_INPUT, 0)};
// The output goes to 0 before the switches move and to 2 after them. The closing MODE 0x400 is
// what the settling test looks for to tell where this change ends.
const Trace kCxLocalSound = {Cx(CX20707_IOC_OUTPUT, 0), M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_1, 1),
                             Cx(CX20707_IOC_OUTPUT, 2), Cx(CX20707_IOC_MODE, 0x400)};
// Modes 2 and 7 share these steps, but changing from one to the other still sends them again,
// because the mode number is compared and not its sequence.
const Trace kCxTalk = {Cx(CX20707_IOC_MODE, 0x404), Cx(CX20707_IOC_OUTPUT, 0), M(MISC_IOC_AUDIO_SWITCH, 0),
                       M(MISC_IOC_AUDIO_1, 0),      Cx(CX20707_IOC_INPUT, 1),  Cx(CX20707_IOC_OUTPUT, 2)};
// Goes ahead of the steps of the next mode after mode 10, which suspends the codec.
const Trace kCxResume = {Cx(CX20707_IOC_RESUME), Cx(CX20707_IOC_MODE, 0x404)};
// Expected at start-up on this board and for modes 0 and 8.
const Trace kFmIdle = {M(MISC_IOC_AUDIO_SWITCH, 0), M(MISC_IOC_AUDIO_LEVEL, 0), M(MISC_IOC_AUDIO_1, 1)};
// Shared by modes 5 and 7 on this board.
const Trace kFm5 = {M(MISC_IOC_AUDIO_2, 1), M(MISC_IOC_AUDIO_SWITCH, 0), M(MISC_IOC_AUDIO_LEVEL, 0),
                    M(MISC_IOC_AUDIO_1, 0)};

// These are the arguments handed to TempRoot: none gives a root with the CX20707 codec, "--fm2010"
// one with the other chip. The cases carry the same lists, and OnEachBoard compares them to pick
// its own.
const std::vector<std::string> kCxBoard = {};
const std::vector<std::string> kFmBoard = {"--fm2010"};

// Runs each case on a root of its board variant (one root per variant), with the audio module
// started afresh before each.
template <class Case, class Run>
void OnEachBoard(std::span<const Case> cases, Run run) {
    // The outer loop runs over the boards and skips cases of the other one, so cases can be listed
    // in any order while a root is built just twice.
    for (const auto& variant : {kCxBoard, kFmBoard}) {
        TempRoot root(variant);
        for (const Case& c : cases) {
            if (c.board != variant) continue;
            // Both settings can outlast a case. The gain must be 27 because kCxIdle contains it,
            // and the restart makes idle the remembered mode, which is why a case with no earlier
            // modes that asks for mode 0 expects just the state check.
            SetIdleCodecGain(27);
            InitAudioDevice();
            run(c, root);
        }
    }
}

// A root of the board variant with the audio module started on it.
struct Board {
    // The root is a member and so is built before the constructor body runs; InitAudioDevice then
    // finds the devices of this root.
    explicit Board(const std::vector<std::string>& variant) : root(variant) { InitAudioDevice(); }
    TempRoot root;
};

// Without its node a device cannot be opened. That is a different failure from a request the chip
// refuses, which tests bring about through the files under sim/.
void RemoveNode(const TempRoot& root, const char* node) {
    ASSERT_EQ(unlink(root.path(node).c_str()), 0);
}
// Puts an empty file back in place of the node, which is enough for the device to open again.
void RestoreNode(const TempRoot& root, const char* node) {
    root.write(node, "");
}

}  // namespace

// Each case brings the module into a known mode, asks for one more and compares the complete list
// of requests. Missing, extra or reordered requests all fail, since the order in which switches
// and codec are set is part of what is checked.
TEST(AudioControl, EveryModeSendsItsSequenceOnBothBoards) {
    struct Case {
        std::vector<std::string> board;
        std::vector<int> before;  // modes applied after start-up
        int mode;
        int result;
        Trace want;
    };
    // Puts the state check in front of the steps, so that the rows below list just what the mode
    // itself sends.
    const auto cx = [](std::initializer_list<Trace> steps) { return Join({{kStateCheck}, Join(steps)}); };
    // The modes in the second field decide how much is sent. With {10, 9} before mode 0, 10
    // suspends the codec and 9 is refused without changing the remembered mode, so 0 still has to
    // resume the codec and then run the idle steps. With {10, 0} before mode 1 the resume has
    // already happened, and just the local sound steps follow.
    const Case cases[] = {
        // CX20707: every request first asks whether the codec runs.
        {kCxBoard, {1}, 0, 0, cx({kCxIdle})},
        {kCxBoard, {}, 0, 0, {kStateCheck}},  // a repeat touches nothing
        {kCxBoard, {}, 1, 0, cx({kCxLocalSound})},
        {kCxBoard, {1}, 1, 0, {kStateCheck}},
        {kCxBoard, {}, 2, 0, cx({kCxTalk})},
        {kCxBoard,
         {},
         3,
         0,
         cx({{Cx(CX20707_IOC_OUTPUT, 0), M(MISC_IOC_AUDIO_SWITCH, 0), M(MISC_IOC_AUDIO_1, 0),
              Cx(CX20707_IOC_OUTPUT, 2), Cx(CX20707_IOC_INPUT, 1)}})},
        {kCxBoard,
         {},
         4,
         0,
         cx({{M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_1, 1), Cx(CX20707_IOC_INPUT, 1)}})},
        {kCxBoard,
         {},
         5,
         0,
         cx({{Cx(CX20707_IOC_OUTPUT, 0), M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_1, 0),
              Cx(CX20707_IOC_INPUT, 0), Cx(CX20707_IOC_OUTPUT, 1)}})},
        {kCxBoard,
         {},
         6,
         0,
         cx({{M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_1, 1), Cx(CX20707_IOC_INPUT, 1),
              Cx(CX20707_IOC_OUTPUT, 2)}})},
        {kCxBoard, {}, 7, 0, cx({kCxTalk})},
        {kCxBoard, {2}, 7, 0, cx({kCxTalk})},  // same steps, another mode: sent again
        {kCxBoard,
         {},
         8,
         0,
         cx({{Cx(CX20707_IOC_OUTPUT, 0), M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_1, 1),
              Cx(CX20707_IOC_OUTPUT, 2)}})},
        {kCxBoard, {}, 10, 0, cx({{Cx(CX20707_IOC_SUSPEND)}})},
        {kCxBoard, {10}, 0, 0, cx({kCxResume, kCxIdle})},
        {kCxBoard, {10}, 1, 0, cx({kCxResume, kCxLocalSound})},
        {kCxBoard, {10}, 10, 0, {kStateCheck}},
        {kCxBoard, {10, 0}, 1, 0, cx({kCxLocalSound})},  // resumed once only
        {kCxBoard, {}, 11, 0, cx({{Cx(CX20707_IOC_PLAYBACK, 0x2020)}})},
        {kCxBoard, {}, 12, 0, cx({{Cx(CX20707_IOC_PLAYBACK, 0x2000)}})},
        {kCxBoard, {}, 13, 0, cx({{Cx(CX20707_IOC_MODE, 0x404)}})},
        {kCxBoard, {}, 14, 0, cx({{Cx(CX20707_IOC_MODE, 0x400)}})},
        {kCxBoard,
         {},
         17,
         0,
         cx({{M(MISC_IOC_AUDIO_SWITCH, 0), M(MISC_IOC_AUDIO_1, 0), Cx(CX20707_IOC_OUTPUT, 0),
              Cx(CX20707_IOC_INPUT, 1)}})},
        {kCxBoard,
         {},
         18,
         0,
         cx({{M(MISC_IOC_AUDIO_SWITCH, 0), M(MISC_IOC_AUDIO_1, 0), Cx(CX20707_IOC_INPUT, 0),
              Cx(CX20707_IOC_OUTPUT, 2)}})},
        {kCxBoard,
         {},
         19,
         0,
         cx({{M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_1, 0), Cx(CX20707_IOC_INPUT, 0),
              Cx(CX20707_IOC_OUTPUT, 1)}})},
        {kCxBoard,
         {},
         20,
         0,
         cx({{M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_BUS_AUDIO, 1), Cx(CX20707_IOC_BUS_TEST_A)}})},
        {kCxBoard,
         {},
         21,
         0,
         cx({{M(MISC_IOC_AUDIO_SWITCH, 0), M(MISC_IOC_BUS_AUDIO, 1), Cx(CX20707_IOC_BUS_TEST_C)}})},
        {kCxBoard,
         {},
         22,
         0,
         cx({{M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_BUS_AUDIO, 1), Cx(CX20707_IOC_BUS_TEST_B)}})},
        {kCxBoard,
         {},
         23,
         0,
         cx({{M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_BUS_AUDIO, 0), Cx(CX20707_IOC_BUS_TEST_A)}})},
        {kCxBoard,
         {},
         24,
         0,
         cx({{M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_BUS_AUDIO, 0), Cx(CX20707_IOC_BUS_TEST_C)}})},
        {kCxBoard, {}, 25, 0, cx({{Cx(CX20707_IOC_BUS_TEST_D)}})},
        {kCxBoard, {}, 255, 0, cx({{Cx(CX20707_IOC_RESET)}})},
        // Modes the codec board does not know send nothing and are not remembered.
        {kCxBoard, {}, 9, -1, {}},
        {kCxBoard, {}, 15, -1, {}},
        {kCxBoard, {}, 16, -1, {}},
        {kCxBoard, {}, -1, -1, {}},
        {kCxBoard, {1, 9}, 1, 0, {kStateCheck}},
        {kCxBoard, {10, 9}, 0, 0, cx({kCxResume, kCxIdle})},
        // FM2010: misc-control switches only, every request in full.
        {kFmBoard, {}, 0, 0, kFmIdle},
        {kFmBoard, {0}, 0, 0, kFmIdle},
        {kFmBoard, {}, 1, 0, {M(MISC_IOC_AUDIO_2, 0)}},
        {kFmBoard, {}, 2, 0, {M(MISC_IOC_AUDIO_2, 0), M(MISC_IOC_AUDIO_SWITCH, 0), M(MISC_IOC_AUDIO_1, 0)}},
        {kFmBoard,
         {},
         3,
         0,
         {M(MISC_IOC_AUDIO_2, 1), M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_LEVEL, 0),
          M(MISC_IOC_AUDIO_1, 0)}},
        {kFmBoard,
         {},
         4,
         0,
         {M(MISC_IOC_AUDIO_2, 1), M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_LEVEL, 1),
          M(MISC_IOC_AUDIO_1, 1)}},
        {kFmBoard, {}, 5, 0, kFm5},
        {kFmBoard,
         {},
         6,
         0,
         {M(MISC_IOC_AUDIO_2, 0), M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_LEVEL, 0),
          M(MISC_IOC_AUDIO_1, 1)}},
        {kFmBoard, {}, 7, 0, kFm5},
        {kFmBoard, {}, 8, 0, kFmIdle},
        {kFmBoard, {}, 9, 0, {M(MISC_IOC_AUDIO_1, 0)}},
        {kFmBoard, {}, 10, 0, {}},
        {kFmBoard, {}, 11, -1, {}},
        {kFmBoard, {}, 12, -1, {}},
        {kFmBoard, {}, 13, -1, {}},
        {kFmBoard, {}, 255, -1, {}},
    };
    OnEachBoard<Case>(cases, [](const Case& c, const TempRoot& root) {
        for (int m : c.before) Audio_Control(m);
        // Opened after the earlier modes have run, so their requests are not in the trace.
        BoardTrace trace(root);
        const std::string what = testing::PrintToString(c.board) + " after " +
                                 testing::PrintToString(c.before) + " mode " + std::to_string(c.mode);
        EXPECT_EQ(Audio_Control(c.mode), c.result) << what;
        EXPECT_EQ(trace.Take(), c.want) << what;
    });
}

// Start-up has to find out which chip is there and then send the idle steps in full, even though
// idle may already be the remembered mode in this process.
TEST(AudioControl, StartUpDetectsTheBoardAndReallyAppliesIdle) {
    struct Case {
        std::vector<std::string> board;
        int flag;
        Trace want;
    };
    const Case cases[] = {
        {kCxBoard, 1, Join({{kStateCheck}, kCxIdle})},
        {kFmBoard, 0, kFmIdle},
    };
    for (const auto& c : cases) {
        TempRoot root(c.board);
        BoardTrace trace(root);
        testing::internal::CaptureStdout();
        // Captured apart from standard output, because looking for a codec that is not on the
        // board must not print an open error.
        testing::internal::CaptureStderr();
        EXPECT_EQ(InitAudioDevice(), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        // The flag is 1 for the CX20707 and 0 for the FM2010, and also selects the banner expected
        // below.
        EXPECT_EQ(GetAudioDeviceFlag(), c.flag);
        EXPECT_EQ(trace.Take(), c.want) << testing::PrintToString(c.board);
        EXPECT_EQ(out, c.flag == 1 ? "\n========== CX20707 ================= \n"
                                   : "\n========== FM2010  ================= \n");
        EXPECT_EQ(err, "") << "the board without an echo canceller is no error";
    }
}

TEST(AudioControl, AModeWhoseDeviceDidNotOpenIsSentAgainOnTheNextRequest) {
    // Mode 1 needs both devices, so losing either of them must make it fail.
    for (const char* node : {"/dev/misc_control", "/dev/cx20707"}) {
        Board board(kCxBoard);
        RemoveNode(board.root, node);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Audio_Control(1), -1) << node;
        const std::string err = testing::internal::GetCapturedStderr();
        // Adding 5 skips "/dev/", so "/dev/cx20707" becomes "cx20707". The text is searched for
        // and not compared whole, as one request may report the failure more than once.
        EXPECT_NE(err.find("Unable to " + std::string(node + 5) + " device\n"), std::string::npos) << err;
        RestoreNode(board.root, node);
        BoardTrace trace(board.root);
        // Asks for the same mode again. Had the failed request been remembered, this would count
        // as a repeat and send the state check alone, leaving the switches where the failure left
        // them.
        EXPECT_EQ(Audio_Control(1), 0);
        EXPECT_EQ(trace.Take(), Join({{kStateCheck}, kCxLocalSound})) << node;
    }
}

TEST(AudioControl, ACodecThatDoesNotRunIsResetFirst) {
    Board board(kCxBoard);
    // The simulated codec now answers the state check with "not running", which calls for a reset
    // before the mode steps.
    board.root.write("sim/cx20707", "running 0\n");
    BoardTrace trace(board.root);
    EXPECT_EQ(Audio_Control(1), 0);
    EXPECT_EQ(trace.Take(), Join({{kStateCheck, Cx(CX20707_IOC_RESET)}, kCxLocalSound}));
    EXPECT_EQ(Audio_Control(0), 0);  // running again: no second reset
    EXPECT_EQ(trace.Take(), Join({{kStateCheck}, kCxIdle}));
}

TEST(AudioControl, IdleWritesTheGainLastSet) {
    Board board(kCxBoard);
    // Leaves idle first: start-up already applied it, and a repeat would send no gain at all.
    Audio_Control(1);
    SetIdleCodecGain(25);
    BoardTrace trace(board.root);
    EXPECT_EQ(Audio_Control(0), 0);
    const Trace got = trace.Take();
    // One state check and the six idle steps make 7. Index 0 is the check, 1 the gain 0x80, 2 and
    // 3 the switches, and 4 the gain under test.
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[4], Cx(CX20707_IOC_GAIN, 25));
    // Puts back 27, the value in kCxIdle; the start-up test expects it without setting it.
    SetIdleCodecGain(27);
}

// A mode change lets the codec settle with no lock held (the newer codec 200 ms after its switch
// to local sound; that pause is held here until the test lets it go). A request of another
// thread to another device made meanwhile (the key lights the GUI sets) goes through at once; a
// request to the audio chips waits until the change asked before it has ended, so that the
// codec takes its commands in the order they were given. Either way the request reaches the
// board: the chip keeps what it asked for.
TEST(AudioControl, ARequestMadeWhileTheCodecSettlesCrossesTheChangeOnlyOnAnotherDevice) {
    // One request made while the change is paused, with the trace entry that identifies it and
    // whether it has to wait. The key and value at the end show that the chip took the request and
    // did not just see it.
    struct Case {
        const char* what;
        int (*request)();
        BoardRequest sent;
        bool waits;
        const char* key;  // where the chip keeps what the request asked for
        std::int64_t kept;
    };
    const Case cases[] = {
        {"key lights", [] { return SetLedOn(4); }, M(MISC_IOC_KEY_LIGHTS, 0x77), false, "key_lights", 7},
        {"play mark", [] { return SetCodecPlayOff(); }, Cx(CX20707_IOC_PLAY, 0x80), true, "play", 0x80},
        {"talk volume", [] { return SetCodecTalkVolume(9); }, Cx(CX20707_IOC_PLAY, 0x04), true, "play", 0x04},
        {"microphone", [] { return MicCtrlOn(); }, Cx(CX20707_IOC_MIC, 1), true, "mic", 1},
        {"talk mode", [] { return Audio_Control(2); }, Cx(CX20707_IOC_MODE, 0x404), true, "mode", 0x404},
    };
    // The final step of local sound. The pause falls before it, so a request that crosses the
    // change shows up ahead of it in the trace, and one that waits shows up behind it.
    const BoardRequest last = Cx(CX20707_IOC_MODE, 0x400);
    Board board(kCxBoard);
    // The 200 ms pause held below belongs to the newer codec, so the simulated one has to report
    // version 1 first.
    ASSERT_EQ(GetCx20707Version(), 1);
    for (const Case& c : cases) {
        // Back to idle before each case, so that mode 1 is a real change and not a repeat without
        // a pause. It runs before the trace is opened and stays out of it.
        Audio_Control(0);
        BoardTrace trace(board.root);
        // Has to be armed before the change is asked for, or the change could run past its pause
        // unheld.
        heldpause::Arm(200ms);
        Audio_ControlLater(1);
        // The request may start only once the change is known to be inside its pause; otherwise
        // the order seen would depend on thread timing.
        ASSERT_TRUE(heldpause::AwaitHeld()) << c.what;
        // Runs on its own thread because a request to the audio chips blocks until the pause is
        // released, which this thread does further down.
        std::thread requester([&c] { EXPECT_EQ(c.request(), 0) << c.what; });
        // One that goes through comes at once; one that waits is given the time to cross.
        Trace seen;
        // Take hands over just what is new, so the pieces are collected in seen. For a request
        // that should cross, 5 s is an upper bound that ends as soon as it appears. For one that
        // should wait, the 300 ms normally run out, and that time is its chance to cross wrongly.
        WaitFor(
            [&] {
                const Trace more = trace.Take();
                seen.insert(seen.end(), more.begin(), more.end());
                return std::find(seen.begin(), seen.end(), c.sent) != seen.end();
            },
            c.waits ? 300ms : 5s);
        // Must come before the join: a waiting request cannot return while the pause is held, so
        // joining first would hang.
        heldpause::Release();
        requester.join();
        // The change was handed over to run later, so the requester's end does not prove that it
        // has finished. Reading the rest of the trace after it has settled makes sure its last
        // step is included.
        ASSERT_TRUE(WaitFor([] { return Audio_ModesSettled() != 0; }, 5s));
        const Trace rest = trace.Take();
        seen.insert(seen.end(), rest.begin(), rest.end());
        const auto changed = std::find(seen.begin(), seen.end(), last);
        ASSERT_NE(changed, seen.end()) << testing::PrintToString(seen);
        const auto sent = std::find(seen.begin(), seen.end(), c.sent);
        ASSERT_NE(sent, seen.end()) << c.what << ": " << testing::PrintToString(seen);
        // Compares positions in the trace. Key lights sent during the pause stand before MODE
        // 0x400, so the comparison is false, as waits is; a microphone request stands after it,
        // and both are true.
        EXPECT_EQ(sent > changed, c.waits) << c.what << ": " << testing::PrintToString(seen);
        EXPECT_EQ(SimChipValue(c.sent.chip, c.key), c.kept) << c.what;
    }
}

TEST(AudioChips, DirectOperationsSendTheirOneRequest) {
    // The same operation can appear once for each board, with a different chip, result or message.
    // An empty err is checked too: the operation must then print nothing.
    struct Case {
        std::vector<std::string> board;
        const char* name;
        std::function<int()> op;
        int result;
        Trace want;
        std::string err = "";
    };
    const std::string noCodec = "Unable to cx20707 device\n";
    // Out-of-range values are treated differently. The codec board refuses talk volumes 10 and -1
    // and sends nothing, while the FM2010 board limits them, so 10 is sent as 9 and -3 as 0. The
    // FM2010 gain has values of its own for 0, 1 and 2, and the other numbers tried, -1 included,
    // get 1024.
    const Case cases[] = {
        {kCxBoard, "MicCtrlOn", MicCtrlOn, 0, {Cx(CX20707_IOC_MIC, 1)}},
        {kCxBoard, "MicCtrlOff", MicCtrlOff, 0, {Cx(CX20707_IOC_MIC, 0)}},
        {kFmBoard, "MicCtrlOn", MicCtrlOn, 0, {Fm(FM2010_IOC_MIC_ON)}},
        {kFmBoard, "MicCtrlOff", MicCtrlOff, 0, {Fm(FM2010_IOC_MIC_OFF)}},
        {kCxBoard, "volume 0", [] { return SetCodecTalkVolume(0); }, 0, {Cx(CX20707_IOC_PLAY, 0xF1)}},
        {kCxBoard, "volume 2", [] { return SetCodecTalkVolume(2); }, 0, {Cx(CX20707_IOC_PLAY, 0xF6)}},
        {kCxBoard, "volume 3", [] { return SetCodecTalkVolume(3); }, 0, {Cx(CX20707_IOC_PLAY, 0xFB)}},
        {kCxBoard, "volume 4", [] { return SetCodecTalkVolume(4); }, 0, {Cx(CX20707_IOC_PLAY, 0x00)}},
        {kCxBoard, "volume 9", [] { return SetCodecTalkVolume(9); }, 0, {Cx(CX20707_IOC_PLAY, 0x04)}},
        {kCxBoard, "volume 10", [] { return SetCodecTalkVolume(10); }, -1, {}},
        {kCxBoard, "volume -1", [] { return SetCodecTalkVolume(-1); }, -1, {}},
        {kFmBoard, "volume 5", [] { return SetCodecTalkVolume(5); }, 0, {M(MISC_IOC_AUDIO_LEVEL, 5)}},
        {kFmBoard, "volume 10", [] { return SetCodecTalkVolume(10); }, 0, {M(MISC_IOC_AUDIO_LEVEL, 9)}},
        {kFmBoard, "volume -3", [] { return SetCodecTalkVolume(-3); }, 0, {M(MISC_IOC_AUDIO_LEVEL, 0)}},
        {kCxBoard, "fixed volume", SetCodecTalkVolumeFixed, 0, {Cx(CX20707_IOC_PLAY, 0xF9)}},
        {kFmBoard, "fixed volume", SetCodecTalkVolumeFixed, 0, {}},
        {kCxBoard, "play on", SetCodecPlayOn, 0, {Cx(CX20707_IOC_PLAY, 0x81)}},
        {kCxBoard, "play off", SetCodecPlayOff, 0, {Cx(CX20707_IOC_PLAY, 0x80)}},
        {kFmBoard, "play on", SetCodecPlayOn, -1, {}, noCodec},
        {kFmBoard, "play off", SetCodecPlayOff, -1, {}, noCodec},
        {kCxBoard, "protocol", [] { return SetCx20707Protocol(2); }, 0, {Cx(CX20707_IOC_PROTOCOL, 2)}},
        {kFmBoard, "protocol", [] { return SetCx20707Protocol(1); }, 0, {}},
        {kCxBoard, "state", GetCx20707State, 1, {Cx(CX20707_IOC_STATE)}},
        {kFmBoard, "state", GetCx20707State, -1, {}, noCodec},
        {kCxBoard, "version", GetCx20707Version, 1, {Cx(CX20707_IOC_VERSION)}},
        {kCxBoard, "reset", ResetCx20707, 0, {Cx(CX20707_IOC_RESET)}},
        {kCxBoard, "test reset", Cx20707TestReset, 0, {Cx(CX20707_IOC_TEST_RESET)}},
        {kFmBoard, "bypass on", FM2010BypassOn, 0, {Fm(FM2010_IOC_BYPASS, 1)}},
        {kFmBoard, "bypass off", FM2010BypassOff, 0, {Fm(FM2010_IOC_BYPASS, 0)}},
        {kCxBoard, "bypass on", FM2010BypassOn, -1, {}, "Unable to fm2010 device\n"},
        {kFmBoard, "gain 0", [] { return SetFM2010Gain(0); }, 0, {Fm(FM2010_IOC_GAIN, 256)}},
        {kFmBoard, "gain 1", [] { return SetFM2010Gain(1); }, 0, {Fm(FM2010_IOC_GAIN, 512)}},
        {kFmBoard, "gain 2", [] { return SetFM2010Gain(2); }, 0, {Fm(FM2010_IOC_GAIN, 640)}},
        {kFmBoard, "gain 3", [] { return SetFM2010Gain(3); }, 0, {Fm(FM2010_IOC_GAIN, 1024)}},
        {kFmBoard, "gain 4", [] { return SetFM2010Gain(4); }, 0, {Fm(FM2010_IOC_GAIN, 1024)}},
        {kFmBoard, "gain -1", [] { return SetFM2010Gain(-1); }, 0, {Fm(FM2010_IOC_GAIN, 1024)}},
    };
    OnEachBoard<Case>(cases, [](const Case& c, const TempRoot& root) {
        BoardTrace trace(root);
        // Captures the operation alone, so that messages from the start-up of the board are not
        // taken for its own.
        testing::internal::CaptureStderr();
        const int result = c.op();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string what = std::string(c.name) + " on " + testing::PrintToString(c.board);
        EXPECT_EQ(result, c.result) << what;
        EXPECT_EQ(trace.Take(), c.want) << what;
        EXPECT_EQ(err, c.err) << what;
    });
}

// A failed read gives -1, which keeps it apart from version 0, a real answer of the chip. The
// second write replaces the forced failure, so the version is asked for anew and not served from
// the earlier error.
TEST(AudioChips, ACodecVersionThatCannotBeReadIsKeptAsMinusOne) {
    Board board(kCxBoard);
    board.root.write("sim/cx20707", "fail_0xbd27 1\n");
    EXPECT_EQ(GetCx20707Version(), -1);
    board.root.write("sim/cx20707", "version 0\n");
    EXPECT_EQ(GetCx20707Version(), 0);
}

TEST(BusSwitches, OnlyAChangedStateReachesTheDriver) {
    struct Case {
        const char* name;
        int (*op)(int);
        unsigned long request;
        const char* key;
    };
    const Case cases[] = {
        {"video", VallornSwitchVideo, MISC_IOC_BUS_VIDEO, "bus_video"},
        {"audio", VallornSwitchAudio, MISC_IOC_BUS_AUDIO, "bus_audio"},
    };
    for (const auto& c : cases) {
        TempRoot root;
        // Brings the switch to 0 whatever an earlier test left in it. The result is not checked,
        // since this may or may not be a change.
        c.op(0);
        BoardTrace trace(root);
        EXPECT_EQ(c.op(5), 1) << c.name;  // any non-zero value switches on and is remembered raw
        EXPECT_EQ(c.op(1), 1) << c.name;
        EXPECT_EQ(c.op(1), 0) << c.name;
        EXPECT_EQ(c.op(0), 1) << c.name;
        EXPECT_EQ(c.op(0), 0) << c.name;
        // Five calls, three requests. 5 is sent as 1 but remembered as 5, so the following 1
        // counts as a change and is sent too; the second 1 is a repeat; 0 is sent once and its
        // repeat is not.
        EXPECT_EQ(trace.Take(), (Trace{M(c.request, 1), M(c.request, 1), M(c.request, 0)})) << c.name;
        EXPECT_EQ(SimChipValue("misc_control", c.key), 0);

        RemoveNode(root, "/dev/misc_control");
        EXPECT_EQ(c.op(3), 0) << c.name;  // no device: not remembered either
        RestoreNode(root, "/dev/misc_control");
        // The same value as in the failed call. It gets through because that call left the
        // remembered state at 0, so the driver and the module still agree.
        EXPECT_EQ(c.op(3), 1) << c.name;
        EXPECT_EQ(trace.Take(), (Trace{M(c.request, 1)})) << c.name;
    }
}

// In a new process no state is known yet, so even a request for 0 has to be sent: the driver may
// hold something else. The threadsafe style starts the test program again for the child, which
// would otherwise inherit the switch states set by earlier tests.
TEST(BusSwitches, TheFirstRequestAfterStartUpAlwaysReachesTheDriver) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the switches never set
    const auto firstRequests = [] {
        bool ok = false;
        {
            // The inner block ends before std::exit, which does not run the destructors of local
            // objects; the root would otherwise be left behind.
            TempRoot root;
            BoardTrace trace(root);
            // The first 0 on each switch must be sent and the second video 0 must not, so exactly
            // two requests are expected. The result leaves the child as its exit code, because the
            // parent does not see the child's own checks.
            ok = VallornSwitchVideo(0) == 1 && VallornSwitchAudio(0) == 1 && VallornSwitchVideo(0) == 0 &&
                 trace.Take() == Trace{M(MISC_IOC_BUS_VIDEO, 0), M(MISC_IOC_BUS_AUDIO, 0)};
        }
        std::exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(firstRequests(), testing::ExitedWithCode(0), "");
}

TEST(MiscControl, OutputsAndKeyLightsSendTheirPattern) {
    struct Case {
        int (*op)(int);
        int n;
        int result;
        Trace want;
    };
    // In the key light patterns the upper digit picks the lights and the lower digit gives their
    // new state: 0x22 switches on the light with value 2, and 0x50 switches off those with values
    // 4 and 1. Numbers 8 and 9 exist just for switching off.
    const Case cases[] = {
        {SetLedOn, 1, 0, {M(MISC_IOC_OUTPUT_1, 1)}},
        {SetLedOn, 2, 0, {M(MISC_IOC_OUTPUT_2, 1)}},
        {SetLedOn, 3, 0, {M(MISC_IOC_OUTPUT_3, 1)}},
        {SetLedOn, 4, 0, {M(MISC_IOC_KEY_LIGHTS, 0x77)}},
        {SetLedOn, 5, 0, {M(MISC_IOC_KEY_LIGHTS, 0x11)}},
        {SetLedOn, 6, 0, {M(MISC_IOC_KEY_LIGHTS, 0x22)}},
        {SetLedOn, 7, 0, {M(MISC_IOC_KEY_LIGHTS, 0x44)}},
        {SetLedOn, 8, -1, {}},
        {SetLedOn, 9, -1, {}},
        {SetLedOn, 0, -1, {}},
        {SetLedOff, 1, 0, {M(MISC_IOC_OUTPUT_1, 0)}},
        {SetLedOff, 2, 0, {M(MISC_IOC_OUTPUT_2, 0)}},
        {SetLedOff, 3, 0, {M(MISC_IOC_OUTPUT_3, 0)}},
        {SetLedOff, 4, 0, {M(MISC_IOC_KEY_LIGHTS, 0x70)}},
        {SetLedOff, 5, 0, {M(MISC_IOC_KEY_LIGHTS, 0x10)}},
        {SetLedOff, 6, 0, {M(MISC_IOC_KEY_LIGHTS, 0x50)}},
        {SetLedOff, 7, 0, {M(MISC_IOC_KEY_LIGHTS, 0x30)}},
        {SetLedOff, 8, 0, {M(MISC_IOC_KEY_LIGHTS, 0x20)}},
        {SetLedOff, 9, 0, {M(MISC_IOC_KEY_LIGHTS, 0x40)}},
        {SetLedOff, 10, -1, {}},
        {SetLedOff, -1, -1, {}},
    };
    TempRoot root;
    BoardTrace trace(root);
    for (const auto& c : cases) {
        const std::string what =
            std::string(c.op == SetLedOn ? "SetLedOn " : "SetLedOff ") + std::to_string(c.n);
        EXPECT_EQ(c.op(c.n), c.result) << what;
        // Take also empties the trace, so the cases can share one root without seeing each other's
        // requests.
        EXPECT_EQ(trace.Take(), c.want) << what;
    }
    SetLedOn(4);
    SetLedOff(6);
    // 0x77 sets the value to 7; 0x50 then clears 4 and 1, which leaves 2. A light that the pattern
    // does not pick keeps its state.
    EXPECT_EQ(SimChipValue("misc_control", "key_lights"), 2);  // only light 1 stays on

    RemoveNode(root, "/dev/misc_control");
    testing::internal::CaptureStderr();
    EXPECT_EQ(SetLedOn(1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to misc_control device\n");
}

TEST(MiscControl, VideoInputAndFlags) {
    TempRoot root;
    BoardTrace trace(root);
    EXPECT_EQ(VideoIn_Open(), 0);
    EXPECT_EQ(VideoIn_Close(), 0);
    EXPECT_EQ(SetTouchCalibFlag(1), 0);
    EXPECT_EQ(SetMiscProtocol(1), 0);
    // This call returns 1 for success and 0 for failure, unlike the others here with 0 and -1. The
    // argument is not passed on as it is: 1 is sent as 1, but 5 is sent as 0.
    EXPECT_EQ(SetAudioSwitchTest(1), 1);
    EXPECT_EQ(SetAudioSwitchTest(5), 1);
    EXPECT_EQ(trace.Take(),
              (Trace{M(MISC_IOC_VIDEO_IN, 1), M(MISC_IOC_VIDEO_IN, 0), M(MISC_IOC_TOUCH_CALIB, 1),
                     M(MISC_IOC_PROTOCOL, 1), M(MISC_IOC_AUDIO_SWITCH, 1), M(MISC_IOC_AUDIO_SWITCH, 0)}));

    // Makes the chip refuse the touch calibration request while the device itself still opens.
    root.write("sim/misc_control", "fail_0xaf23 1\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(SetTouchCalibFlag(0), 0);  // a refused request is reported, not returned
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ioctl to misc_control failed.\n");

    // Now the device cannot be opened, and that does reach the caller, unlike the refusal above.
    RemoveNode(root, "/dev/misc_control");
    testing::internal::CaptureStderr();
    EXPECT_EQ(VideoIn_Open(), -1);
    EXPECT_EQ(SetTouchCalibFlag(0), -1);
    EXPECT_EQ(SetMiscProtocol(0), -1);
    EXPECT_EQ(SetAudioSwitchTest(1), 0);
    // Four calls fail but just three messages are expected, so one of the four has to fail without
    // printing.
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "Unable to misc_control device\nUnable to misc_control device\nUnable to misc_control device\n");
}

TEST(MiscControl, TheCallVideoFlagIsSentOnlyWhenItChangesAndWasAccepted) {
    TempRoot root;
    // Sets a known value before the trace starts. Its result is not checked, because the flag may
    // already be 1 from an earlier test.
    SetCallVideoFlag(1);
    BoardTrace trace(root);
    // A repeat gives -1 without sending anything. The refused request further down gives -1 as
    // well, so the return value alone does not tell the two apart.
    EXPECT_EQ(SetCallVideoFlag(1), -1);
    EXPECT_EQ(SetCallVideoFlag(0), 0);
    EXPECT_EQ(trace.Take(), (Trace{M(MISC_IOC_CALL_VIDEO, 0)}));

    root.write("sim/misc_control", "fail_0xaf25 1\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(SetCallVideoFlag(1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ioctl to misc_control failed.\n");
    root.write("sim/misc_control", "");
    EXPECT_EQ(SetCallVideoFlag(1), 0);  // the refused value was not remembered
    // Both attempts are in the trace: the refused request did reach the chip, and the second was
    // sent since the remembered value was still 0.
    EXPECT_EQ(trace.Take(), (Trace{M(MISC_IOC_CALL_VIDEO, 1), M(MISC_IOC_CALL_VIDEO, 1)}));
}

TEST(Backlight, BrightnessRampsThroughEveryLevelBetween) {
    TempRoot root;
    // Fixes the starting level, because a ramp begins at the level last set.
    ASSERT_EQ(SetLcdBrightness(8), 1);
    BoardTrace trace(root);
    EXPECT_EQ(SetLcdBrightness(5), 1);
    // From level 8 to 5 the duties are 1140, 900, 720 and 540. The current level is sent again
    // first, so a change of three levels makes four requests.
    EXPECT_EQ(trace.Take(), (Trace{Pwm(1140), Pwm(900), Pwm(720), Pwm(540)}));
    EXPECT_EQ(SetLcdBrightness(5), 1);
    // A ramp to the present level shrinks to one request, which still writes the duty again.
    EXPECT_EQ(trace.Take(), (Trace{Pwm(540)}));
    EXPECT_EQ(SetLcdBrightness(9), 0);
    EXPECT_EQ(SetLcdBrightness(0), 0);
    EXPECT_EQ(SetLcdBrightness(-2), 0);
    // Refused levels send nothing, and they leave the remembered level at 5: the ramp to 7 below
    // starts from 540.
    EXPECT_EQ(trace.Take(), Trace{});
    EXPECT_EQ(SetLcdBrightness(7), 1);
    EXPECT_EQ(trace.Take(), (Trace{Pwm(540), Pwm(720), Pwm(900)}));

    RemoveNode(root, "/dev/davinci_pwm0");
    // Level 1 is valid, so this 0 comes from the missing device and not from the range check.
    EXPECT_EQ(SetLcdBrightness(1), 0);
    RestoreNode(root, "/dev/davinci_pwm0");
    EXPECT_EQ(SetLcdBrightness(6), 1);  // still from 7: the refused level was not taken
    EXPECT_EQ(trace.Take(), (Trace{Pwm(900), Pwm(720)}));
    EXPECT_EQ(SimChipValue("davinci_pwm0", "duty"), 720);
}

TEST(Backlight, SwitchingRunsThePowerSequenceAroundTheRamp) {
    TempRoot root;
    // Sets the level that switching on has to return to. The light is then switched off before the
    // trace starts, so that switching on is a real change.
    ASSERT_EQ(SetLcdBrightness(3), 1);
    EnableLcdBcakLightVallorn(0);
    BoardTrace trace(root);
    EXPECT_EQ(EnableLcdBcakLightVallorn(1), 1);
    EXPECT_EQ(GetLcdBackLightState(), 1);
    // The first power output comes on, then the lowest duty is set, then the second output
    // follows, and the ramp climbs from level 1 to the stored level 3: 90, 180, 270. Switching off
    // below runs the other way and takes the power away after the ramp, second output first.
    EXPECT_EQ(trace.Take(), (Trace{M(MISC_IOC_LCD_POWER_1, 1), Pwm(90), M(MISC_IOC_LCD_POWER_2, 1), Pwm(90),
                                   Pwm(180), Pwm(270)}));
    // Already on: the result is 0 and nothing is sent, so the panel does not go through its power
    // sequence again.
    EXPECT_EQ(EnableLcdBcakLightVallorn(1), 0);
    EXPECT_EQ(trace.Take(), Trace{});
    EXPECT_EQ(EnableLcdBcakLightVallorn(0), 1);
    EXPECT_EQ(GetLcdBackLightState(), 0);
    EXPECT_EQ(trace.Take(),
              (Trace{Pwm(270), Pwm(180), Pwm(90), M(MISC_IOC_LCD_POWER_2, 0), M(MISC_IOC_LCD_POWER_1, 0)}));

    RemoveNode(root, "/dev/davinci_pwm0");
    EXPECT_EQ(EnableLcdBcakLightVallorn(1), 0);
    EXPECT_EQ(GetLcdBackLightState(), 0);
    // The empty trace shows that the power outputs are left alone when the brightness device
    // cannot be opened, so the panel is not powered without a duty set.
    EXPECT_EQ(trace.Take(), Trace{});
}

// A fade waits a step between two levels and never after its last: a level set to the one it
// is takes no time, and the switching waits a step more only inside its power sequence.
TEST(Backlight, AFadeWaitsBetweenItsLevelsAndNotAfterTheLast) {
    TempRoot root;
    // Off at first, so that the first case really switches on, with level 5 stored as the target
    // of its fade.
    EnableLcdBcakLightVallorn(0);
    ASSERT_EQ(SetLcdBrightness(5), 1);
    struct Case {
        const char* name;
        std::function<void()> act;
        int steps;
    };
    // The cases build on each other, so their order matters. Switching on climbs from 1 to 5,
    // which is 4 waits, plus 1 in the power sequence, making 5. Going from 5 to 2 takes 3.
    // Switching off from 2 fades to 1 in 1 wait, plus 1 in the power sequence, making 2.
    const Case cases[] = {
        {"switched on at level 5", [] { EnableLcdBcakLightVallorn(1); }, 5},
        {"the level it is", [] { SetLcdBrightness(5); }, 0},
        {"three levels down", [] { SetLcdBrightness(2); }, 3},
        {"switched off from level 2", [] { EnableLcdBcakLightVallorn(0); }, 2},
    };
    for (const Case& c : cases) {
        // Starts a new count for each case and counts just the 50 ms pauses, the length of one
        // step.
        heldpause::Count(50ms);
        c.act();
        EXPECT_EQ(heldpause::Counted(), c.steps) << c.name;
    }
    // Moves the counting away from the 50 ms step, so that it does not go on into later tests.
    heldpause::Count(0ms);
}

TEST(Backlight, TestSwitchesBothOutputsAndSetsTheTestDutyWhenOff) {
    TempRoot root;
    BoardTrace trace(root);
    EXPECT_EQ(LcdBackLightTest(1), 1);
    EXPECT_EQ(LcdBackLightTest(0), 1);
    // Switching on sends no duty; the test duty of 750 follows the two outputs when they go off.
    // Both outputs are switched in the same order each time, unlike the normal switching, which
    // reverses it.
    EXPECT_EQ(trace.Take(), (Trace{M(MISC_IOC_LCD_POWER_1, 1), M(MISC_IOC_LCD_POWER_2, 1),
                                   M(MISC_IOC_LCD_POWER_1, 0), M(MISC_IOC_LCD_POWER_2, 0), Pwm(750)}));
    RemoveNode(root, "/dev/davinci_pwm0");
    EXPECT_EQ(LcdBackLightTest(0), 0);
    // The result is 0 for the missing brightness device, yet both outputs have been switched by
    // then. A caller cannot read 0 as "nothing happened".
    EXPECT_EQ(trace.Take(), (Trace{M(MISC_IOC_LCD_POWER_1, 0), M(MISC_IOC_LCD_POWER_2, 0)}));
}

// The record is written through the mounted path, and afterwards both that path and the partition
// folder behind it are checked. In the simulated root a mounted volume is a symbolic link to its
// partition folder.
TEST(UserFlash, FormattingLeavesTheUserPartitionMountedAndEmpty) {
    TempRoot root;
    root.write("/usr/mnt/userdata/call_history_list.dat", "records");
    FormatUserFlash();
    EXPECT_FALSE(std::filesystem::exists(root.path("/usr/mnt/userdata/call_history_list.dat")));
    EXPECT_TRUE(std::filesystem::is_symlink(root.path("/usr/mnt")));  // mounted again
    // Looks at the partition itself: a volume that was just unmounted would hide the file from the
    // mounted path but still hold it here.
    EXPECT_TRUE(std::filesystem::is_empty(root.path("sim/mtd/mtd6")));
}

// The call-state record and its accessors.
#include "callstate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "callnotify.h"
#include "protocol.h"

namespace {

// The call windows name two of the codes their own way; both names are the same code.
static_assert(CALLWND_MONITOR_RESULT_EX == 5 && CALLWND_MONITOR_STATE == 5);
static_assert(CALLWND_CALLOUT_TALK == 9 && CALLWND_CALLOUT_ANSWERED == 9);

class CallState : public testing::Test {
protected:
    void TearDown() override {
        *CallStateVars() = {};
        SetSystemProtocol(0);
    }
};

TEST_F(CallState, IdleZeroesTheFrameIdAndNoOtherStateDoes) {
    sg_stCallState.FrameId = 42;
    SetCallState(CALL_RINGING);
    EXPECT_EQ(sg_stCallState.FrameId, 42);
    EXPECT_EQ(GetCallState(), CALL_RINGING);
    SetCallState(CALL_IDLE);
    EXPECT_EQ(sg_stCallState.FrameId, 0);
}

TEST_F(CallState, VallornCameraChoiceSurvivesClearingTheRecord) {
    SetSystemProtocol(0);
    SetCallVideoIdx(3);
    SetCallVideoNum(5);
    sg_stCallState = {};
    EXPECT_EQ(GetCallVideoIdx(), 3);
    EXPECT_EQ(GetCallVideoNum(), 5);
    EXPECT_EQ(sg_stCallState.VideoIdx, 0);

    SetSystemProtocol(1);  // Keltix reads the record itself
    EXPECT_EQ(GetCallVideoIdx(), 0);
    ResetCallVideoInfo();
    SetSystemProtocol(0);
    EXPECT_EQ(GetCallVideoIdx(), 0);
    EXPECT_EQ(GetCallVideoNum(), 0);
}

TEST_F(CallState, CallerAddressByProtocol) {
    sg_stCallState.PeerAddr = {0x2A, 0x03};
    sg_stCallState.PeerAddr2 = {0x00, 0x05, 0x07};
    EXPECT_EQ(GetCallerAddrType(), 2);
    EXPECT_EQ(GetCallerAddrNum(), 3);
    SetSystemProtocol(1);
    EXPECT_EQ(GetCallerAddrType(), 5);
    EXPECT_EQ(GetCallerAddrNum(), 7);
}

TEST_F(CallState, CameraModeKeepsTheLowByteAndSnapshotsStartEnabled) {
    SetCallCameraMode(0x1F3);
    EXPECT_EQ(GetCallCameraMode(), 0xF3);
    EXPECT_EQ(GetEnableSnapshot(), 1);
}

// A second caller rings in while the window still reads the first's: the call thread clears the
// record and writes the new caller's address and camera values as the GUI thread reads them
// (a race the thread sanitizer reports, unless every value the window reads is atomic).
TEST_F(CallState, TheWindowReadsTheCallerWhileTheCallThreadWritesTheNext) {
    std::atomic<bool> done{false};
    std::thread callThread([&] {
        for (std::uint8_t n = 1; n <= 200; ++n) {
            sg_stCallState = CALL_STATE_S{};
            sg_stCallState.PeerAddr = {0x10, n};
            sg_stCallState.PeerAddr2 = {0x00, 0x02, n};
            sg_stCallState.VideoMode = n & 1;
            SetCallCameraMode(n);
            SetCallCameraInfoFlag(n & 1);
            SetMonitorCameraIdx(n);
            SetIntercomCallType(n & 3);
        }
        done = true;
    });
    // Every value read is one the call thread wrote (or the cleared record's 0).
    bool inRange = true;
    while (!done && inRange) {
        SetSystemProtocol(0);
        inRange = GetCallerAddrType() <= 1 && GetCallerAddrNum() <= 200;
        SetSystemProtocol(1);
        inRange = inRange && GetCallerAddrType() <= 2 && GetCallerAddrNum() <= 200;
        inRange = inRange && GetCallVideoMode() <= 1 && GetCallCameraMode() <= 200 &&
                  GetCallCameraInfoFlag() <= 1 && GetMonitorCameraIdx() <= 200 && GetIntercomCallType() <= 3;
    }
    callThread.join();
    EXPECT_TRUE(inRange);
    SetSystemProtocol(0);
    EXPECT_EQ(GetCallerAddrNum(), 200) << "the last caller";
    EXPECT_EQ(GetCallCameraMode(), 200);
}

}  // namespace

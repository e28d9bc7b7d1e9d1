// The call-state record and its accessors.
#include "callstate.h"

#include <gtest/gtest.h>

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

}  // namespace

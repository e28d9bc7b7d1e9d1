// src/Logic/callstate.cpp
#include "callstate.h"

#include <atomic>

#include "protocol.h"
#include "resend_array.h"

// Keeps the state of the single call in one static object, zeroed at first use except
// enableSnapshot, which starts at 1. The sg_ and s_ macros of the header reach into this object,
// so the accessors here and code using the macros work on the same values. SetCallState is the one
// accessor with a side effect on other modules, as it also drops pending orders. The camera
// getters choose between the record and its mirrors by the active protocol.
CALL_STATE_VARS* CallStateVars() {
    static CALL_STATE_VARS v{};
    return &v;
}

namespace {

CALL_STATE_S& rec() {
    return sg_stCallState;
}

}  // namespace

// The former state is read first because orders are dropped only on the step out of a call. Going
// from CALL_PREHOOKON to CALL_HANGUP_SENT drops them; the following step to CALL_IDLE does not, so
// the hang-up itself can still be retried.
void SetCallState(int state) {
    const int was = rec().State;
    rec().State = state;
    if (state == CALL_IDLE) rec().FrameId = 0;
    const bool inCall = was != CALL_IDLE && was != CALL_HANGUP_SENT;
    if (inCall && (state == CALL_IDLE || state == CALL_HANGUP_SENT)) DropCallOrders();
}

int GetCallState() {
    return rec().State;
}

// Under Vallorn a first byte of 0x21 gives type 2; under Keltix the type is a whole byte.
int GetCallerAddrType() {
    return IsKeltixProtocol() ? rec().PeerAddr2[1] : rec().PeerAddr[0] >> 4;
}

int GetCallerAddrNum() {
    return IsKeltixProtocol() ? rec().PeerAddr2[2] : rec().PeerAddr[1];
}

std::uint32_t GetCallRecordTag() {
    return rec().RecordTag;
}

// Read by a call window as it is made, right after it registers, and set by the call thread
// right before it looks for that window: both in one order, so that one of them always sees the
// other and the picture is taken up once.
int GetCallVideoShown() {
    // The default sequentially consistent order is needed here and in the setter; a weaker one
    // would let both threads miss each other.
    return std::atomic_ref<std::int32_t>(CallStateVars()->videoShown).load();
}

void SetCallVideoShown(int flag) {
    std::atomic_ref<std::int32_t>(CallStateVars()->videoShown).store(flag);
}

int GetCallVideoMode() {
    return rec().VideoMode;
}

int GetCallVideoModeEx() {
    return GetCallVideoMode();
}

void SetCallCameraMode(int mode) {
    rec().CameraMode = static_cast<std::uint8_t>(mode);
}

int GetCallCameraMode() {
    return rec().CameraMode;
}

// Clears record and mirrors alike, so it holds for either protocol.
void ResetCallVideoInfo() {
    rec().VideoIdx = 0;
    rec().VideoNum = 0;
    sg_iCallVideoNum = 0;
    sg_iCallVideoIdx = 0;
}

int GetCallVideoNum() {
    return IsKeltixProtocol() ? rec().VideoNum : sg_iCallVideoNum;
}

// Under Vallorn the getter reads the mirror, so a count written only to the record would not be
// seen there. The index below follows the same rule.
void SetCallVideoNum(int n) {
    rec().VideoNum = n;
    if (!IsKeltixProtocol()) sg_iCallVideoNum = n;
}

int GetCallVideoIdx() {
    return IsKeltixProtocol() ? rec().VideoIdx : sg_iCallVideoIdx;
}

void SetCallVideoIdx(int i) {
    rec().VideoIdx = i;
    if (!IsKeltixProtocol()) sg_iCallVideoIdx = i;
}

int GetEnableSnapshot() {
    return sg_iEnableSnapshot;
}

void SetEnableSnapshot(int on) {
    sg_iEnableSnapshot = on;
}

void SetMonitorCameraIdx(int i) {
    CallStateVars()->monitorCameraIdx = i;
}

int GetMonitorCameraIdx() {
    return CallStateVars()->monitorCameraIdx;
}

void SetCurOSIndex(int station) {
    CallStateVars()->curOSIndex = station;
}

int GetCurOSIndex() {
    return CallStateVars()->curOSIndex;
}

void SetCallCameraInfoFlag(int on) {
    CallStateVars()->cameraInfoFlag = on;
}

int GetCallCameraInfoFlag() {
    return CallStateVars()->cameraInfoFlag;
}

// A plain integer, unlike the station index and camera flag above, so both accessors belong on one
// thread.
void SetCurCameraSlot(int n) {
    CallStateVars()->curCameraSlot = n;
}

int GetCurCameraSlot() {
    return CallStateVars()->curCameraSlot;
}

void SetIntercomCallType(int type) {
    CallStateVars()->intercomCallType = type;
}

int GetIntercomCallType() {
    return CallStateVars()->intercomCallType;
}

int GetTargetAddrFlag() {
    return CallStateVars()->targetAddrFlag;
}

void EnableTargetAddr() {
    CallStateVars()->targetAddrFlag = 1;
}

void DisableTargetAddr() {
    CallStateVars()->targetAddrFlag = 0;
}

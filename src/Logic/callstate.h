// src/Logic/callstate.h — the record of the one call in progress and its accessors.
//
// The call thread writes the record; the GUI thread reads it and writes only the camera-selection
// values. Every value the GUI thread reads or writes is atomic: a second caller rings in while the
// window still reads the first's.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

// Call states, one numbering for both protocols.
enum CALL_STATE_E : int {
    CALL_IDLE = 0,
    CALL_REQUESTED = 1,
    CALL_RINGING = 3,
    CALL_HOOKOFF_SENT = 5,
    CALL_MONITOR_REQ = 7,
    CALL_MONITOR_START_SENT = 8,
    CALL_MONITOR_VIEW = 9,
    CALL_MONITOR_NEXT = 10,
    CALL_MONITOR_ACKED = 11,
    CALL_MONITORING = 12,
    CALL_MONITOR_SWITCH = 13,
    CALL_PREHOOKON = 14,
    CALL_HANGUP_SENT = 15,
    CALL_CALLOUT_SENT = 17,
    CALL_CALLOUT_RINGING = 18,
    CALL_AUTOHOOKOFF_SENT = 20,
    CALL_LEAVEMSG_PLAYING = 21,
    CALL_RECORD_REQ = 22,
    CALL_RECORDING = 23,
};

// A value that the call thread and the GUI thread both write: each access is atomic, and the
// record holding it is still cleared by assignment.
template <typename T>
class CrossThread {
public:
    constexpr CrossThread(T value = T{}) noexcept : value_(value) {}
    CrossThread(const CrossThread& other) noexcept : value_(other) {}
    CrossThread& operator=(const CrossThread& other) noexcept { return *this = static_cast<T>(other); }
    CrossThread& operator=(T value) noexcept {
        value_.store(value);
        return *this;
    }
    operator T() const noexcept { return value_.load(); }
    T operator++() noexcept { return ++value_; }
    T operator--() noexcept { return --value_; }

private:
    std::atomic<T> value_;
};

// An address that the call thread writes whole and the GUI thread reads: each byte is atomic, so a
// reader may see a byte of the next caller's beside one of the last, never a torn byte; the
// window is told of the new caller after the address is written.
template <std::size_t N>
class CrossThreadBytes {
public:
    using Bytes = std::array<std::uint8_t, N>;
    constexpr CrossThreadBytes() noexcept = default;
    CrossThreadBytes(const Bytes& value) noexcept { *this = value; }
    CrossThreadBytes(const CrossThreadBytes& other) noexcept { *this = other.Get(); }
    CrossThreadBytes& operator=(const CrossThreadBytes& other) noexcept { return *this = other.Get(); }
    CrossThreadBytes& operator=(const Bytes& value) noexcept {
        for (std::size_t i = 0; i < N; ++i) bytes_[i].store(value[i]);
        return *this;
    }
    Bytes Get() const noexcept {
        Bytes value{};
        for (std::size_t i = 0; i < N; ++i) value[i] = bytes_[i].load();
        return value;
    }
    operator Bytes() const noexcept { return Get(); }
    std::uint8_t operator[](std::size_t i) const noexcept { return bytes_[i].load(); }
    friend bool operator==(const CrossThreadBytes& a, const Bytes& b) noexcept { return a.Get() == b; }

private:
    std::array<std::atomic<std::uint8_t>, N> bytes_{};
};

struct CALL_STATE_S {
    CrossThreadBytes<2> PeerAddr;          // Vallorn: type/sub-type byte, number
    std::array<std::uint8_t, 2> AuxAddr;   // Vallorn: second address (orders 6 and 140)
    std::array<std::uint8_t, 3> OwnAddr2;  // Keltix: our side's address in the call
    CrossThreadBytes<3> PeerAddr2;         // Keltix: [1] type, [2] number
    CrossThread<std::int32_t> VideoNum;
    CrossThread<std::int32_t> VideoIdx;  // 1-based, 0 none
    std::int32_t FrameId;
    std::array<std::uint8_t, 256> CallData;
    std::int32_t timer_id;
    std::int32_t AutoHookOffTimer;
    std::int32_t TransferTimer;
    std::int32_t State;
    std::int32_t RingChannel;
    std::int32_t SecondChannel;
    std::int32_t SecondCallTimer;
    std::int32_t SecondCallValue;
    std::int32_t AutoUnlockTimer;
    std::int32_t AutoSnapTimer;
    CrossThread<std::uint8_t> CameraMode;
    CrossThread<std::uint8_t> VideoMode;
    std::uint8_t VideoFlag;
    std::uint8_t NewStyleCall;
    std::int32_t RecordLeft;
    // The record of the caller shown in the call history (a tag of the store), 0 while the call
    // has none; the GUI thread reads it for the visitor's message.
    CrossThread<std::uint32_t> RecordTag;
};

struct SNAP_STATE {
    std::int32_t lead;
    std::int32_t auto_times;
    std::int32_t busy;
    std::int32_t freezeTimer;
    std::int32_t autoDue;  // an automatic snapshot fell due while another was under way
    std::int32_t keyDue;   // the snapshot key was released while another snapshot was under way
};

// The call's state beside the record; the record is cleared at call start, these are not
// (except s_stSnapState, cleared with it).
struct CALL_STATE_VARS {
    CALL_STATE_S callState;
    SNAP_STATE snapState;
    CrossThread<std::int32_t> callVideoNum;  // Vallorn mirrors of VideoNum / VideoIdx
    CrossThread<std::int32_t> callVideoIdx;
    std::int32_t videoShown;
    std::int32_t enableSnapshot = 1;
    CrossThread<std::int32_t> monitorCameraIdx;
    CrossThread<std::int32_t> curOSIndex;  // 1..10, the station whose cameras the call uses
    CrossThread<std::int32_t> cameraInfoFlag;
    std::int32_t curCameraSlot;
    CrossThread<std::int32_t> intercomCallType;
    std::int32_t targetAddrFlag;
    std::array<std::uint8_t, 2> target;
    CrossThread<std::int32_t> recvNewCall;
};

CALL_STATE_VARS* CallStateVars();
#define sg_stCallState (CallStateVars()->callState)
#define s_stSnapState (CallStateVars()->snapState)
#define sg_iCallVideoNum (CallStateVars()->callVideoNum)
#define sg_iCallVideoIdx (CallStateVars()->callVideoIdx)
#define sg_iEnableSnapshot (CallStateVars()->enableSnapshot)
#define s_bRecvNewCall (CallStateVars()->recvNewCall)

// CALL_IDLE also zeroes FrameId; a call that ends (hang-up sent, or idle again) drops its
// pending orders but the hang-up.
void SetCallState(int state);
int GetCallState();
int GetCallerAddrType();  // Keltix: PeerAddr2[1]; Vallorn: high nibble of PeerAddr[0]
int GetCallerAddrNum();   // Keltix: PeerAddr2[2]; Vallorn: PeerAddr[1]
int GetCallVideoShown();
void SetCallVideoShown(int flag);
int GetCallVideoMode();
int GetCallVideoModeEx();
void SetCallCameraMode(int mode);  // low 8 bits
int GetCallCameraMode();
void ResetCallVideoInfo();  // VideoIdx, VideoNum and both mirrors 0
int GetCallVideoNum();      // Keltix: VideoNum; Vallorn: the mirror
void SetCallVideoNum(int n);
int GetCallVideoIdx();
void SetCallVideoIdx(int i);
int GetEnableSnapshot();
void SetEnableSnapshot(int on);
void SetMonitorCameraIdx(int i);
int GetMonitorCameraIdx();
void SetCurOSIndex(int station);
int GetCurOSIndex();
void SetCallCameraInfoFlag(int on);
int GetCallCameraInfoFlag();
void SetCurCameraSlot(int n);
int GetCurCameraSlot();
std::uint32_t GetCallRecordTag();  // the tag of the call-history record of the caller shown
void SetIntercomCallType(int type);
int GetIntercomCallType();
int GetTargetAddrFlag();
void EnableTargetAddr();
void DisableTargetAddr();

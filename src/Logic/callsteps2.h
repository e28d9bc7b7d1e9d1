// src/Logic/callsteps2.h — the steps the handlers of the Keltix call share: address tests on a
// received message, timer blocks, the teardown of a call, the record updates, the start of
// talk. Call thread only.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>

#include "bus_msg.h"

// Bus device types of the Keltix address byte 1.
enum KELTIX_DEVICE_E : std::uint8_t {
    KELTIX_INDOOR = 0x01,
    KELTIX_OUTDOOR = 0x02,
    KELTIX_SECOND_CALL_UNIT = 0x03,
    KELTIX_LOCK = 0x04,
    KELTIX_GUARD = 0x11,
    KELTIX_ACTUATOR = 0x12,
    KELTIX_CAMERA = 0x20,
};

// Call operations of order 1 (data[2]) and of its acknowledgement 129 (data[1]).
enum CALL_OPER_E : std::uint8_t {
    CALL_OPER_CALL = 1,
    CALL_OPER_MONITOR = 2,
    CALL_OPER_ANSWER = 3,
    CALL_OPER_CAMERA = 6,
    CALL_OPER_INFO = 0x80,
    CALL_OPER_CALL_EX = 0x81,
    CALL_OPER_HANGUP_EX = 0x82,
    CALL_OPER_ANSWER_EX = 0x83,
    CALL_OPER_TALK_EX = 0x84,
};

constexpr std::uint8_t A2_CMD_CALL_ACK = 129;
// Door calls answer with kind 0x15 in data[1]; talk grants 120 s.
constexpr std::uint8_t KELTIX_DOOR_KIND = 0x15;
constexpr std::uint8_t KELTIX_TALK_SECONDS = 120;

// One row of a handler table: the order, operation, command or sub-order it takes.
struct HandlerEx {
    int key;
    void (*handle)(const CALL_MSG_EX_S& m);
};
// Runs the row of the key, when the table has one.
void DispatchEx(std::span<const HandlerEx> table, int key, const CALL_MSG_EX_S& m);

// Address tests against the station's own address (g_strLocalInfo.LocalAddr2).
bool ToUsEx(const CALL_MSG_EX_S& m);
bool FromUsEx(const CALL_MSG_EX_S& m);
bool IsBroadcastEx(const std::uint8_t* addr);
bool IsMasterStation();
bool CallStateIn(std::initializer_list<int> states);
bool HasCallPicture();          // VideoMode 0
std::uint8_t CallCameraByte();  // VideoNum * 16 + VideoIdx, modulo 256

// Sends an order built from the bytes given (uart_send_msg_ex).
int SendOrderEx(int order, std::initializer_list<std::uint8_t> data);

// Disarms every timer of the call: the call limit, auto-unlock, auto-snapshot, transfer,
// auto-answer and the key guard.
void KillCallTimersEx();
// Call limit (timer_id) re-armed with the given ticks.
void ArmCallLimitEx(int ticks);
void StopRingToneEx();  // RingChannel stopped and -1
void UnfreezeEx();      // ends a frozen snapshot picture
// Idle again: every call timer off, call state idle, system state 1.
void EnterIdleEx();
// The call is over for this station: timers, pause, media, window, freeze, idle; busy shows
// the busy icon (the call was taken elsewhere).
void TeardownEx(bool busy);
// The call ends without a bus exchange: window closed, media off, idle.
void DropCallEx();
// The call's frame id and addresses from a received message (frameId false: addresses only).
void TakeAddrEx(const CALL_MSG_EX_S& m, bool frameId);
// Picture, video flag and cameras from the flags byte and a camera byte.
void TakeCallInfoEx(std::uint8_t flags, std::uint8_t camera);
// Talk audio: audio switch on, pause, talk path, play mark.
void StartTalkAudioEx();
// The talk starts: audio, state CALL_PREHOOKON, talk-volume timer, factory audio, 123 s.
void StartTalkEx();
// Shows the live picture in the window (full screen when asked) with the picture levels.
void ShowCallVideoEx(bool fullScreen);

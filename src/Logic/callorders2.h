// src/Logic/callorders2.h — the Keltix order builder and the small order functions around it:
// door-open password, mute state, forced talk, SOS, actuators, camera count and stepping, the
// call-in filter of the master station, and the door-status light.
#pragma once
#include <cstdint>

#include "bus_msg.h"

// Outdoor stations whose door reports are kept (numbers 1..9).
constexpr int DOOR_STATUS_SLOTS = 9;

// Builds the order (addresses, frame id, data as its table row gives), files it for retries
// when it waits for an answer, and posts it to the UART send thread. The SendMsgToUartThr
// result; 0 when the order builds nothing.
int uart_send_msg_ex(int order, const std::uint8_t* data, int length);

// Order 15 twice, 200 ms apart: the password's digits packed two per byte (at most 8); 1, or
// 0 for a password holding anything but digits (nothing is sent).
int SendDoorPwdCmdEx(const char* password, int length, int enable);
int ClearDoorPwdCmdEx();                   // order 15 {2, 0} twice; 1
int SendMuteStateCmdEx(int value);         // order 17 {value} to the flat; 1
int SendForceTalkCmdEx(int on);            // order 8 {on}; 1
int SendSosCmdEx();                        // order 38 {2, 0} to all guard units; 1
int SendRelayCmdEx(int actuator);          // order 23 to actuator n; 0 (nothing sent) for n 0, else 1
int QueryStationCameraNumEx(int station);  // order 35 {4}; the answer 163 carries the count
int SendIndoorNumIntraCmd(int number);     // INTRA_CMD_SET_INDOOR_NUM; the SendIntraCmd result

// The call-in filter: 0 when the master refuses the calling indoor station, else 1.
int IsCallerAllowedEx(std::uint32_t srcaddr);
// 1 when the call's camera can step forward (next non-zero) or back.
int IsCallVideoSwitchable(int next);
// Steps the call's camera: 0 sent, 1 fewer than two cameras, 2 already the last, 3 already
// the first.
int StepCallCameraEx(int b1, int b3, int forward);

// Door status: a report (order 38) of an outdoor station, and the light that blinks while a
// door stands open (at most 10 hours).
void SetDoorStatusEx(const CALL_MSG_EX_S* msg);
void UpdateDoorLedBlink();
void StartDoorLedBlink();
void StopDoorLedBlink();
void ClearDoorStatus();

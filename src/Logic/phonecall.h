// src/Logic/phonecall.h — the two entry points into the call control from other threads: the
// user's call commands, and the early sight of a hang-up on the bus.
#pragma once
#include <cstdint>

// User call commands (the order byte of the message posted to the call thread).
enum CALL_CMD_E : int {
    CALL_CMD_LIGHT = 225,
    CALL_CMD_UNLOCK = 226,  // lock: 0 default, 1 the caller's, n >= 2 lock n - 1
    CALL_CMD_HOOKOFF = 227,
    CALL_CMD_HANGUP = 228,
    CALL_CMD_TRANSFER = 229,
    CALL_CMD_MONITOR_EX = 230,
    CALL_CMD_MONITOR = 231,  // station; 10 the flat's own camera unit
    CALL_CMD_FULLSCREEN = 232,
    CALL_CMD_INTERCOM_EX = 235,
    CALL_CMD_UNLOCK2 = 236,
    CALL_CMD_DOORBELL = 237,
    CALL_CMD_CAMERA = 238,  // low byte the sub-command, higher bytes its values
};

// Posts the command with its parameter to the call thread in the running protocol's layout;
// 0 sent, -1 failed. hwnd is not used.
int phone_call(std::uintptr_t hwnd, int cmd, int param);

// Runs on the UART receive thread for every intact frame: raises sg_iRecvHookOnFlag when the
// frame is a hang-up (order 2, data 1) to, from or across this station.
void CheckHookOnFrame(const std::uint8_t* frame);

// src/Logic/callcmd2.h — what the Keltix call machine does with the input of the station
// itself: the user's call commands (phone_call) and the private sub-orders of the phone
// thread, the timers and the media layer. Call thread only.
#pragma once
#include "bus_msg.h"

// Orders from this one up are user commands.
constexpr int CALL_CMD_FIRST_EX = 225;

void DealUserCallCmdEx(const CALL_MSG_EX_S* msg);  // commands 226..238; others are ignored
void DoPrivateCommand(const CALL_MSG_EX_S* msg);   // order CMD_PRIVATE

// src/Logic/calloper2.h — the call operations of the Keltix bus (order 1 and its
// acknowledgement 129) and the ring start of an incoming call. Call thread only.
#pragma once
#include "bus_msg.h"

void DoA2CmdCallOper(const CALL_MSG_EX_S* msg);     // order 1
void DoA2CmdCallAckOper(const CALL_MSG_EX_S* msg);  // order 129
// Starts the ringing of the call the record describes, or hands the ringing to a second
// caller; arms the automatic functions of a door call.
void DoCallInFunEx();

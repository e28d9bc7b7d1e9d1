// src/Logic/CallMsg.h — the Vallorn call state machine of the call thread.
#pragma once
#include "bus_msg.h"

// Runs the machine once for a message received on the call port.
void DealCallMsgFun(CALL_MSG_S* msg);

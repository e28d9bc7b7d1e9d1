// src/Logic/callmsg2.h — the Keltix call state machine of the call thread.
#pragma once
#include "bus_msg.h"

// Runs the machine once for a message received on the call port: a bus order, a private
// sub-order or a user command.
void DealCallMsgFunEx(CALL_MSG_EX_S* msg);

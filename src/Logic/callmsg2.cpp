// src/Logic/callmsg2.cpp
#include "callmsg2.h"

// The state machine comes with the call control; until then the call thread drops messages.
void DealCallMsgFunEx(CALL_MSG_EX_S*) {}

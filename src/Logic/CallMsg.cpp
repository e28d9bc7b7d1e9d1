// src/Logic/CallMsg.cpp
#include "CallMsg.h"

// The state machine comes with the call control; until then the call thread drops messages.
void DealCallMsgFun(CALL_MSG_S*) {}

// src/Logic/callmsg2.cpp
#include "callmsg2.h"

#include <cstdio>

// The state machine comes with the call control; until then the call thread drops messages,
// showing each so that a tester can follow what reached it.
void DealCallMsgFunEx(CALL_MSG_EX_S* msg) {
    if (msg == nullptr) return;
    std::printf("[call] order=%u sub=%u dropped\n", msg->order,
                msg->order == CMD_PRIVATE ? msg->data[0] : 0u);
    std::fflush(stdout);
}

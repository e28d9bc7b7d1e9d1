// src/Logic/CallMsg.cpp
#include "CallMsg.h"

#include <cstdio>

// The state machine comes with the call control; until then the call thread drops messages,
// showing each so that a tester can follow what reached it.
void DealCallMsgFun(CALL_MSG_S* msg) {
    if (msg == nullptr) return;
    std::printf("[call] order=%u sub=%u dropped\n", msg->order,
                msg->order == CMD_PRIVATE ? msg->data[0] : 0u);
    std::fflush(stdout);
}

// The order builder comes with the Vallorn orders; until then no order builds anything.
int uart_send_msg(int, int) {
    return 0;
}

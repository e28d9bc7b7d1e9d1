// src/Logic/CallMsg.h — the Vallorn call state machine of the call thread.
#pragma once
#include "bus_msg.h"

// Runs the machine once for a message received on the call port.
void DealCallMsgFun(CALL_MSG_S* msg);

// Builds the Vallorn order with its parameter and posts it to the UART send thread; the
// SendMsgToUartThr result, or 0 when the order builds nothing.
int uart_send_msg(int order, int param);

// The ring start of a call order to us or of the master's acknowledgement to the flat.
void StartCallRinging();

// src/testmode/testmode.h — the test-mode flags and counters that the call control asks, and
// the PCBA fixture's command handlers.
#pragma once
#include "bus_msg.h"

int GetPcbaTestState();             // 1 while a PCBA test fixture holds the station in test mode
void EnterPcbaTestMode();           // sets that flag
void ExitPcbaTestMode();            // clears that flag
int GetAutoTestState();             // 1 while the auto test runs
int isAutoPhoneTestRunning();       // 1 while the automatic phone test runs
int getPhoneTestCallerNum();        // the caller number drawn for the automatic phone test
void countPhoneTestAck(int order);  // counts an acknowledged order for the automatic phone test
// A fixture command (order 0x31) addressed to the station or its group; 0 handled, -1 refused.
int DealRdw18PcbaTest(const CALL_MSG_S* msg);
int DealRdw18PcbaTestEx(const CALL_MSG_EX_S* msg);

// src/testmode/pcbatest.h — the factory and test-mode state that the call control reads, and
// the PCBA fixture's command handlers.
#pragma once
#include "bus_msg.h"

// 1 while a PCBA test fixture holds the station in test mode, else 0.
int GetPcbaTestState();
// Sets / clears the test-mode flag.
void EnterPcbaTestMode();
void ExitPcbaTestMode();
// Handle a fixture command (order 0x31) addressed to the station or its group; 0 handled, -1
// refused.
int DealRdw18PcbaTest(const CALL_MSG_S* msg);
int DealRdw18PcbaTestEx(const CALL_MSG_EX_S* msg);

// 1 while the auto test runs / while the automatic phone test runs, else 0.
int GetAutoTestState();
int isAutoPhoneTestRunning();
// The caller number drawn for the automatic phone test.
int getPhoneTestCallerNum();
// Counts an acknowledged order of the automatic phone test.
void countPhoneTestAck(int order);

// src/testmode/testmode.h — the test-mode flags and counters that the call control asks.
#pragma once

int GetPcbaTestState();             // 1 while a PCBA test fixture holds the station in test mode
void ExitPcbaTestMode();            // clears that flag
int GetAutoTestState();             // 1 while the auto test runs
int isAutoPhoneTestRunning();       // 1 while the automatic phone test runs
int getPhoneTestCallerNum();        // the caller number drawn for the automatic phone test
void countPhoneTestAck(int order);  // counts an acknowledged order for the automatic phone test

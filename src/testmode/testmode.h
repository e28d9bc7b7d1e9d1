// src/testmode/testmode.h — the test-mode flags and counters that the call control asks, and
// the PCBA fixture's command handlers.
#pragma once
#include "bus_msg.h"
#include "minigui.h"

int GetPcbaTestState();    // 1 while a PCBA test fixture holds the station in test mode
void EnterPcbaTestMode();  // sets that flag
void ExitPcbaTestMode();   // clears that flag
int GetAutoTestState();    // 1 while the auto test runs
void startAutoPhoneTest(WPARAM parameters);
void stopAutoPhoneTest();
void countPhoneTestTime(int phoneUiState);  // one second of the automatic phone test
void autoPhoneTestTick();
void FCT2Test(HWND host, int mode);  // the FCT2 factory-test dialog unless it is open
void DealMonkeyTest(int run);        // 0 stops the key and touch monkeys
// 1 while the test-mode menu or the FCT2 dialog is open: keys then go to the active window.
int GetTestModeState();
void SetTestModeState(int open);
// 1 while the fixture asks for the station's keys; the last key it was given (1..6, 0 other).
int GetPcbaKeyReportState();
void SetPcbaKeyReportState(int on);
void PcbaTestSetKeyValue(int key);
int PcbaTestGetKeyValue();
// The last raw touch point kept for the fixture.
void PcbaTestSetTouchPos(int x, int y);
void PcbaTestGetTouchPos(int* x, int* y);
int isAutoPhoneTestRunning();       // 1 while the automatic phone test runs
int getPhoneTestCallerNum();        // the caller number drawn for the automatic phone test
void countPhoneTestAck(int order);  // counts an acknowledged order for the automatic phone test
// A fixture command (order 0x31) addressed to the station or its group; 0 handled, -1 refused.
int DealRdw18PcbaTest(const CALL_MSG_S* msg);
int DealRdw18PcbaTestEx(const CALL_MSG_EX_S* msg);

// src/testmode/testmode.h — the test-mode flags and counters that the call control asks, the
// engineering test-mode menu (window 193) with its service actions, and the PCBA fixture's
// command handlers.
#pragma once
#include <cstdint>
#include <string>

#include "bus_msg.h"
#include "minigui.h"

struct PHONE_TEST_INIT_PARAM;

// The factory tests' colour-bar picture (600 x 300): FCT2 shows it, the fixture copies it.
inline constexpr const char* kTestColourBarPicture = "/usr/app/res/test/colorbar.jpg";

int GetPcbaTestState();    // 1 while a PCBA test fixture holds the station in test mode
void EnterPcbaTestMode();  // forbids the screensaver, then sets that flag
// Leaves that test mode: stops the fixture's running test and the key report, returns to the
// user's touch calibration, allows the screensaver and clears the flag.
void ExitPcbaTestMode();
void ClearPcbaTestState();  // the flag alone, for the leave path
int GetAutoTestState();     // 1 while an auto test runs
// The automatic phone test (GUI thread): a null start changes nothing; a stop writes no results.
void startAutoPhoneTest(const PHONE_TEST_INIT_PARAM* parameters);
void stopAutoPhoneTest();
void countPhoneTestTime(int phoneUiState);  // one second of the automatic phone test
void autoPhoneTestTick();                   // one step, right after the second was counted
void FCT2Test(HWND host, int mode);         // the FCT2 factory-test dialog unless it is open
void AutoTest(HWND host);                   // the automatic test page
// 1 starts the key and touch monkeys in the background, 0 stops them: 1 when both programs were
// there, 0 otherwise (a missing "test/" folder is then made).
int DealMonkeyTest(int start);
void StopStartedMonkeys();  // the shut-down ends the monkeys this station started
// Once a second while the flag is up: when a started monkey has ended, however it ended, the
// other is stopped and the flag falls unless the phone test runs. GUI thread.
void AutoTestWatchMonkeys();
// Switches the touch panel to the factory calibration ("./ts_param.old", factory != 0) or the
// user's ("./ts_param"): 0; -1 (nothing changed) for a missing file or a value outside 1..4095.
// Any thread.
int SelectTouchCalibrationSet(int factory);
// 1 while the test-mode menu or the FCT2 dialog is open: keys then go to the active window.
// Each opener enters and exits once, so a dialog closing inside the menu leaves the flag set.
int GetTestModeState();
void EnterTestModeState();
void ExitTestModeState();  // never below 0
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

constexpr int MSG_FORMAT_DONE = 1100;  // the clear-data worker has ended; to its window

// Clears the user data: formats the user flash, deletes the settings, the boot count and the
// first-boot mark, closes the please-wait pop-up and then notifies `notify` (0: nobody). 0.
int __StartFormatSpace(HWND notify);
// Starts writing the current brand's boot logos on a worker thread: 1 when started; 0 while a
// flash runs, when one of the four images is missing or the thread could not be made.
int FlashLogo();
// Writes the current brand's boot logos, the drivers' logo files, and wipes the settings and the
// user flash. Checks the staged files first and stops at the first failing command; on failure
// the previous brand is written back. Closes the "Updating" box (window 247) in either case.
// 0 when everything ran, else -1.
int __UpdateLogoFunc(int previousBrand);
// One tick of the light test: switches home-automation channel 0 on and off in turn.
void __VORNTestFunc(int unused);
// The notice after clearing the data: text 84 and the free space in units of 1 024 000 bytes.
std::string FormatDoneNotice(std::uint32_t freeBytes);
// Joins the clear-data and logo workers; the shut-down calls it.
void JoinTestModeWorkers();

// The test mode's window, opened by request (RequestNewWindow).
int TestMode(HWND hosting, int wparam, int pos);

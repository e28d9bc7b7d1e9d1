// src/testmode/testmode.cpp
//
// The test modes themselves come with the factory and test menus; until then no test runs and
// nothing is counted.
#include "testmode.h"

int GetPcbaTestState() { return 0; }
void ExitPcbaTestMode() {}
int GetAutoTestState() { return 0; }
int isAutoPhoneTestRunning() { return 0; }
int getPhoneTestCallerNum() { return 0; }
void countPhoneTestAck(int) {}

// src/testmode/testmode.cpp
//
// The test modes themselves come with the factory and test menus; until then only the test-mode
// flag is kept, fixture commands are refused, no other test runs and nothing is counted.
#include "testmode.h"

#include <atomic>

#include "newwin.h"

namespace {

std::atomic<int>& pcbaTestState() {
    static std::atomic<int> flag{0};
    return flag;
}

}  // namespace

int GetPcbaTestState() {
    return pcbaTestState();
}
void EnterPcbaTestMode() {
    pcbaTestState() = 1;
}
void ExitPcbaTestMode() {
    pcbaTestState() = 0;
}
int GetAutoTestState() {
    return 0;
}
int isAutoPhoneTestRunning() {
    return 0;
}
int getPhoneTestCallerNum() {
    return 0;
}
void countPhoneTestAck(int) {}
int DealRdw18PcbaTest(const CALL_MSG_S*) {
    return -1;
}
int DealRdw18PcbaTestEx(const CALL_MSG_EX_S*) {
    return -1;
}

int TestMode(HWND, int, int) {
    return 0;
}

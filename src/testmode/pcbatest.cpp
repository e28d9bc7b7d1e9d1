// src/testmode/pcbatest.cpp — the test-mode flag. The fixture's command set, the auto test and
// the automatic phone test are not there yet: fixture commands are refused and neither test
// ever runs.
#include "pcbatest.h"

#include <atomic>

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

int DealRdw18PcbaTest(const CALL_MSG_S*) {
    return -1;
}

int DealRdw18PcbaTestEx(const CALL_MSG_EX_S*) {
    return -1;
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

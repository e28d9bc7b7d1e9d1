// src/testmode/testmode.cpp
//
// The test modes themselves come with the factory and test menus; until then only the test-mode
// and fixture flags and the fixture's last key and touch point are kept, fixture commands are
// refused, no other test runs and nothing is counted.
#include "testmode.h"

#include <atomic>

#include "newwin.h"

namespace {

// Written by the GUI thread and the bus threads, read by the input engine: single words.
struct TestFlags {
    std::atomic<int> pcba{0};
    std::atomic<int> testMode{0};
    std::atomic<int> keyReport{0};
    std::atomic<int> key{0};
    std::atomic<int> touchX{0};
    std::atomic<int> touchY{0};
};

TestFlags& flags() {
    static TestFlags f;
    return f;
}

std::atomic<int>& pcbaTestState() {
    return flags().pcba;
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
int GetTestModeState() {
    return flags().testMode;
}
void SetTestModeState(int open) {
    flags().testMode = open != 0 ? 1 : 0;
}
int GetPcbaKeyReportState() {
    return flags().keyReport;
}
void SetPcbaKeyReportState(int on) {
    flags().keyReport = on != 0 ? 1 : 0;
}
void PcbaTestSetKeyValue(int key) {
    constexpr int kFirstKey = 130, kLastKey = 135;
    flags().key = key >= kFirstKey && key <= kLastKey ? key - kFirstKey + 1 : 0;
}
int PcbaTestGetKeyValue() {
    return flags().key;
}
void PcbaTestSetTouchPos(int x, int y) {
    flags().touchX = x;
    flags().touchY = y;
}
void PcbaTestGetTouchPos(int* x, int* y) {
    *x = flags().touchX;
    *y = flags().touchY;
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

void startAutoPhoneTest(WPARAM) {}
void stopAutoPhoneTest() {}
void countPhoneTestTime(int) {}
void autoPhoneTestTick() {}
void FCT2Test(HWND, int) {}
void DealMonkeyTest(int) {}

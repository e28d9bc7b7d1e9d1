// src/testmode/replytests.cpp — the UART and doorbell tests: each waits 3 s for its answer
// (MSG_TESTPAGE_REPLY). Nothing on this board answers yet, so both end with their failure text.
#include "ctrlfactory.h"
#include "langtext.h"
#include "testpages.h"

namespace {

constexpr int TIMER_UART = 105, TIMER_DOORBELL = 100;
// Timer ticks here are 10 ms, so 300 of them make the 3 s wait.
constexpr int kAnswerTicks = 300;
constexpr int IDC_DOORBELL_REFRESH = 9521;
constexpr int kTextRefresh = 522;

enum UartResult : int { kUartTesting = -1, kUartWorks = 1, kUartFailed = 3 };
// The values from kBellOff to kBellNoAnswer index the text table in PaintDoorbell. A reply carries
// only 0 to 2; kBellNoAnswer is set by the timeout.
enum DoorbellResult : int { kBellWaiting = -1, kBellOff = 0, kBellOn = 1, kBellError = 2, kBellNoAnswer = 3 };

// The result lives outside the page window, so EndUart has to put it back to testing, or the next
// opening would begin with the old verdict.
int& uartResult() {
    static int r = kUartTesting;
    return r;
}
int& doorbellResult() {
    static int r = kBellWaiting;
    return r;
}

void PaintUart(HWND, HDC hdc) {
    constexpr int kWorks = 45, kAbnormal = 46, kTesting = 47;
    const int r = uartResult();
    TestPageDrawResult(hdc, r == kUartWorks ? kWorks : r == 2 || r == kUartFailed ? kAbnormal : kTesting);
}

// Looks the text up by result: off gives 60, on 59, error 61 and no answer 58. The waiting value
// -1 lies outside the table and gets 62.
void PaintDoorbell(HWND, HDC hdc) {
    constexpr int kText[] = {60, 59, 61, 58};
    const int r = doorbellResult();
    TestPageDrawResult(hdc, r >= kBellOff && r <= kBellNoAnswer ? kText[r] : 62);
}

void EndUart(HWND page) {
    uartResult() = kUartTesting;
    if (IsTimerInstalled(page, TIMER_UART)) KillTimer(page, TIMER_UART);
}

// Besides stopping a running wait, this resets the static result for the next opening.
void EndDoorbell(HWND page) {
    doorbellResult() = kBellWaiting;
    if (IsTimerInstalled(page, TIMER_DOORBELL)) KillTimer(page, TIMER_DOORBELL);
}

constexpr TESTPAGE kUartPage{16, {-1, -1, -1}, true, true, true, true, PaintUart, EndUart};
constexpr TESTPAGE kDoorbellPage{20, {57, -1, -1}, true, true, false, true, PaintDoorbell, EndDoorbell};

// The wait starts with the page and ends by whichever comes first, the timer or the reply. Both
// paths store a result, stop the timer and repaint.
LRESULT UartProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            SetTimer(page, TIMER_UART, kAnswerTicks);
            break;
        case MSG_TIMER:
            if (wParam == TIMER_UART) {
                uartResult() = kUartFailed;
                // The timer would otherwise fire again every 3 s, so one expiry ends it.
                KillTimer(page, TIMER_UART);
                InvalidateRect(page, nullptr, TRUE);
            }
            return 0;
        case MSG_TESTPAGE_REPLY:
            // The reply alone counts as success; its parameters are not looked at. One that
            // arrives after the timeout still replaces the failure.
            uartResult() = kUartWorks;
            KillTimer(page, TIMER_UART);
            InvalidateRect(page, nullptr, TRUE);
            return 0;
        default:
            break;
    }
    return TestPageProc(page, message, wParam, lParam, kUartPage);
}

// Refresh stays disabled while a query is pending; ShowDoorbell enables it again on either
// outcome.
void QueryDoorbell(HWND page) {
    EnableWindow(GetDlgItem(page, IDC_DOORBELL_REFRESH), FALSE);
    SetTimer(page, TIMER_DOORBELL, kAnswerTicks);
}

// The single end of a query, for an answer and for the timeout alike, so that the button, timer
// and screen change together.
void ShowDoorbell(HWND page, int result) {
    doorbellResult() = result;
    EnableWindow(GetDlgItem(page, IDC_DOORBELL_REFRESH), TRUE);
    KillTimer(page, TIMER_DOORBELL);
    InvalidateRect(page, nullptr, TRUE);
}

LRESULT DoorbellProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            CreateButtonCtrl(page, &TESTPAGE_REFRESH_RECT, IDC_DOORBELL_REFRESH, GetText(kTextRefresh), 1);
            // Must follow the creation of the Refresh button, which it disables.
            QueryDoorbell(page);
            break;
        case MSG_TIMER:
            if (wParam == TIMER_DOORBELL) ShowDoorbell(page, kBellNoAnswer);
            return 0;
        case MSG_TESTPAGE_REPLY:
            // Values outside 0 to 2 are ignored and the wait goes on, so a reply cannot pose as
            // the timeout result 3.
            if (lParam >= kBellOff && lParam <= kBellError) ShowDoorbell(page, static_cast<int>(lParam));
            return 0;
        case MSG_COMMAND:
            // A running timer means a query is still open, and a second one is not started on top
            // of it.
            if (wParam == IDC_DOORBELL_REFRESH && !IsTimerInstalled(page, TIMER_DOORBELL)) {
                doorbellResult() = kBellWaiting;
                InvalidateRect(page, nullptr, TRUE);
                QueryDoorbell(page);
            }
            return 0;
        default:
            break;
    }
    return TestPageProc(page, message, wParam, lParam, kDoorbellPage);
}

}  // namespace

int UartTest(HWND host) {
    return TestPageRun(host, UartProc, 0);
}
int DoorbellTest(HWND host) {
    return TestPageRun(host, DoorbellProc, 0);
}

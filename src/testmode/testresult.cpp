// src/testmode/testresult.cpp — the results file and page.
#include "testresult.h"

#include <locale.h>

#include <cstdlib>
#include <ctime>

#include "etcfile.h"
#include "langtext.h"
#include "miscellan.h"
#include "osa_file.h"
#include "testpages.h"
#include "testphone.h"
#include "uiservices.h"

namespace {

// Reads six integers from the results file and paints them as two blocks, incoming calls above
// outgoing ones. One key table serves both creating and reading the file, so a key and its record
// field stay paired. The page procedure creates the file on MSG_CREATE, before the first paint,
// and every MSG_PAINT reads it again into one lasting record. Messages it does not finish itself
// go on to TestPageProc.
enum ResultText : int {
    kTextCallIn = 101,
    kTextCallOut = 102,
    kTextTestCount = 106,
    kTextFailCount = 148,
    kTextTestTime = 149,
};

struct ResultKey {
    const char* section;
    const char* key;
    int TEST_RESULT_S::*field;
};
// In the order a new file receives them.
constexpr ResultKey kFileKeys[] = {
    {"callout", "testtime", &TEST_RESULT_S::callout_testtime},
    {"callout", "testcount", &TEST_RESULT_S::callout_testcount},
    {"callout", "okcount", &TEST_RESULT_S::callout_okcount},
    {"callin", "testtime", &TEST_RESULT_S::callin_testtime},
    {"callin", "testcount", &TEST_RESULT_S::callin_testcount},
    {"callin", "okcount", &TEST_RESULT_S::callin_okcount},
};

// The record outlives the page. A key that cannot be read at one paint therefore shows the value
// of an earlier one, or 0 if it was never read.
TEST_RESULT_S& shown() {
    static TEST_RESULT_S rec{};
    return rec;
}

// A call direction's results in three lines: its name; its test time; its test and fail counts.
// Each label and value has a box of its own, wide enough for the longest translation and for
// the date and time.
constexpr int kLineH = 40;
constexpr int kLabelLeft = 100, kValueLeft = 320, kFailLabelLeft = 420, kFailValueLeft = 640, kRight = 760;

void DrawInBox(HDC hdc, const char* text, int left, int top, int right) {
    RECT box{left, top, right, top + kLineH};
    DrawText(hdc, text, -1, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

// `top` is the title's line, and the other two follow 40 pixels apart: 70 gives 70, 110 and 150.
// Failures are not stored but derived: 10 tests with 8 ok show 2.
void DrawRow(HDC hdc, int top, int title, int time, int count, int ok) {
    DrawInBox(hdc, GetText(title), kLabelLeft, top, kRight);
    const int timeTop = top + kLineH, countTop = timeTop + kLineH;
    DrawInBox(hdc, GetText(kTextTestTime), kLabelLeft, timeTop, kValueLeft);
    DrawInBox(hdc, FormatTestTime(time).c_str(), kValueLeft, timeTop, kRight);
    DrawInBox(hdc, GetText(kTextTestCount), kLabelLeft, countTop, kValueLeft);
    DrawInBox(hdc, std::to_string(count).c_str(), kValueLeft, countTop, kFailLabelLeft);
    DrawInBox(hdc, GetText(kTextFailCount), kFailLabelLeft, countTop, kFailValueLeft);
    DrawInBox(hdc, std::to_string(count - ok).c_str(), kFailValueLeft, countTop, kRight);
}

constexpr TESTPAGE kResultPage{-1, {-1, -1, -1}, false, false, false, true, nullptr, nullptr};
constexpr int kTextMenuTitle = 0;

LRESULT TestResultProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            CreateTestResultCfg();
            break;
        case MSG_KEYDOWN:
            if (wParam == KEY_SETTINGS) SendNotifyMessage(page, MSG_CLOSE, 0, 0);
            // Returning here keeps every key from TestPageProc; the settings key alone closes the
            // page.
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(page);
            SetBkMode(hdc, BM_TRANSPARENT);
            DrawTestResult(hdc, &shown());
            DrawTitleBar(hdc, GetText(kTextMenuTitle));
            EndPaint(page, hdc);
            return 0;
        }
        default:
            break;
    }
    return TestPageProc(page, message, wParam, lParam, kResultPage);
}

}  // namespace

void CreateTestResultCfg() {
    // An existing file is left as it is, even if some of its keys are absent.
    if (OSA_FileIsExist(TEST_RESULT_FILE) == 1) return;
    for (const ResultKey& k : kFileKeys) SetValueToEtcFile(TEST_RESULT_FILE, k.section, k.key, "");
}

void ReadTestResult(TEST_RESULT_S* rec) {
    for (const ResultKey& k : kFileKeys) {
        char text[32] = "";
        // An empty value that reads as ETC_OK becomes 0 through atoi, while a failed read skips
        // the assignment and keeps the old number.
        if (GetValueFromEtcFile(TEST_RESULT_FILE, k.section, k.key, text, sizeof text) == ETC_OK)
            rec->*k.field = std::atoi(text);
    }
}

void DrawTestResult(HDC hdc, TEST_RESULT_S* rec) {
    ReadTestResult(rec);
    SelectFont(hdc, GetFont(FONT_PAGE));
    SetTextColor(hdc, PIXEL_lightwhite);
    DrawRow(hdc, 70, kTextCallIn, rec->callin_testtime, rec->callin_testcount, rec->callin_okcount);
    // Three lines and one blank line further down: 70 + 4 * 40 = 230.
    DrawRow(hdc, 70 + 4 * kLineH, kTextCallOut, rec->callout_testtime, rec->callout_testcount,
            rec->callout_okcount);
}

std::string FormatTestTime(int seconds) {
    const std::time_t t = seconds;
    std::tm tm{};
    if (gmtime_r(&t, &tm) == nullptr) return "";
    char text[64] = "";
    // The locale object is made on the first call and reused, so the process locale cannot change
    // the format. 0 seconds gives "01/01/70 00:00:00 1970".
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    strftime_l(text, sizeof text, "%x %X %Y", &tm, c);
    return text;
}

void TestResult(HWND host) {
    TestPageRun(host, TestResultProc, 0);
}

// src/testmode/testresult.h — the automatic phone test's results file "./result.cfg" and the page
// that shows it. Sections "callout" and "callin", each with keys "testtime" (start of the test,
// seconds since 1970), "testcount" and "okcount"; an empty value reads 0. GUI thread.
#pragma once
#include <string>

#include "minigui.h"

struct TEST_RESULT_S {
    int callin_testtime;
    int callin_testcount;
    int callin_okcount;
    int callout_testtime;
    int callout_testcount;
    int callout_okcount;
};

// Creates the file with the six keys empty, in their order, unless it exists.
void CreateTestResultCfg();
// Reads the file into rec; a key that cannot be read leaves its value as it was.
void ReadTestResult(TEST_RESULT_S* rec);
// Reads the file into rec and draws the two rows.
void DrawTestResult(HDC hdc, TEST_RESULT_S* rec);
// A test time as the page shows it: the unit's clock, zone-free, "%x %X %Y" in the C locale.
std::string FormatTestTime(int seconds);
// The results page over `host`; returns when it has closed.
void TestResult(HWND host);

// src/testmode/rtctest.cpp — the RTC test: two readings 2 s apart must differ by 2 s or more.
// The clock's time is shown every second.
#include <fcntl.h>
#include <linux/rtc.h>

#include <ctime>

#include "ctrlfactory.h"
#include "langtext.h"
#include "pf_dev.h"
#include "testpages.h"

namespace {

constexpr int TIMER_RTC_MEASURE = 100, TIMER_RTC_CLOCK = 101;
constexpr int IDC_RTC_REFRESH = 9528;
constexpr int kTextRefresh = 522;
constexpr RECT kTimeRect{200, 300, 400, 350};

struct RtcPage {
    // Seconds from RtcSeconds, with -1 for no reading yet or a failed one.
    long start = -1, end = -1;
    char time[64] = "";
};

RtcPage& rtc() {
    static RtcPage p;
    return p;
}

}  // namespace

// Clears the output first, then tries the two device names in turn. On failure it reports the
// reason and returns false with the output still zeroed. The fields can be copied unchanged
// because rtc_time counts like std::tm: months from 0 and years from 1900.
bool ReadRtc(std::tm* tm) {
    *tm = std::tm{};
    int fd = PF_DevOpen("/dev/rtc", O_RDONLY);
    if (fd < 0) fd = PF_DevOpen("/dev/misc/rtc", O_RDONLY);
    if (fd < 0) {
        TestPageReport("Could not access RTC");
        return false;
    }
    rtc_time t{};
    const bool read = PF_DevIoctl(fd, RTC_RD_TIME, &t) == 0;
    if (!read) TestPageReport("Could not read time from RTC");
    // The device is closed before the result is examined, so a failed read does not leak the
    // descriptor.
    PF_DevClose(fd);
    if (!read) return false;
    tm->tm_sec = t.tm_sec;
    tm->tm_min = t.tm_min;
    tm->tm_hour = t.tm_hour;
    tm->tm_mday = t.tm_mday;
    tm->tm_mon = t.tm_mon;
    tm->tm_year = t.tm_year;
    // Lets mktime work out for itself whether daylight saving time applies.
    tm->tm_isdst = -1;
    return true;
}

namespace {

// The value is used only for differences between two readings, so taking the clock as local time
// does no harm to the measurement. A failed read gives -1.
long RtcSeconds() {
    std::tm tm{};
    if (!ReadRtc(&tm)) return -1;
    return static_cast<long>(std::mktime(&tm));
}

void PaintRtc(HWND, HDC hdc) {
    constexpr int kNormal = 69, kAbnormal = 68, kTesting = 70;
    TextOut(hdc, kTimeRect.left, kTimeRect.top, rtc().time);
    const RtcPage& r = rtc();
    // Start 100 and end 102 is normal; 100 and 100 is a clock that stands still, so abnormal.
    // Anything else shows testing, including an end that is older than a new start, as after
    // Refresh, and a failed reading on either side.
    TestPageDrawResult(hdc, r.end - r.start >= 2 && r.start != -1 ? kNormal
                            : r.end == r.start && r.start != -1   ? kAbnormal
                                                                  : kTesting);
}

constexpr TESTPAGE kRtcPage{21, {71, -1, -1}, true, true, false, true, PaintRtc, nullptr};

LRESULT RtcProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            CreateButtonCtrl(page, &TESTPAGE_REFRESH_RECT, IDC_RTC_REFRESH, GetText(kTextRefresh), 0);
            // The first measurement takes the same path as a press of Refresh, posted so that it
            // runs after creation has finished.
            PostMessage(page, MSG_COMMAND, IDC_RTC_REFRESH, 0);
            // 100 ticks of 10 ms give the one-second update.
            SetTimer(page, TIMER_RTC_CLOCK, 100);
            break;
        case MSG_COMMAND:
            if (wParam == IDC_RTC_REFRESH) {
                // Disabled until the second reading, so a press cannot move the start in the
                // middle of a measurement.
                EnableWindow(GetDlgItem(page, IDC_RTC_REFRESH), FALSE);
                InvalidateRect(page, nullptr, TRUE);
                rtc().start = RtcSeconds();
                // The second reading follows 200 ticks later, that is after 2 s, and the timer is
                // stopped there because it is meant to fire once.
                SetTimer(page, TIMER_RTC_MEASURE, 200);
            }
            return 0;
        case MSG_TIMER:
            if (wParam == TIMER_RTC_MEASURE) {
                EnableWindow(GetDlgItem(page, IDC_RTC_REFRESH), TRUE);
                KillTimer(page, TIMER_RTC_MEASURE);
                rtc().end = RtcSeconds();
                InvalidateRect(page, nullptr, TRUE);
            } else if (wParam == TIMER_RTC_CLOCK) {
                std::tm tm{};
                // If the read fails, the last time shown stays on the screen.
                if (ReadRtc(&tm)) std::strftime(rtc().time, sizeof rtc().time, "%x %X %Y", &tm);
                // Repaints just the time, not the whole page, every second.
                InvalidateRect(page, &kTimeRect, TRUE);
            }
            return 0;
        default:
            break;
    }
    return TestPageProc(page, message, wParam, lParam, kRtcPage);
}

}  // namespace

int RtcTest(HWND host) {
    return TestPageRun(host, RtcProc, 0);
}

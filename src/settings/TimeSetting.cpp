// src/settings/TimeSetting.cpp — the "DATE AND TIME" page: the clock in two spin boxes, the time
// and date formats the limits offer, the summer-time and time-synchronisation switches; and this
// year's summer-time change dates.
#include "TimeSetting.h"

#include <array>
#include <chrono>

#include "ctrlfactory.h"
#include "langtext.h"
#include "newwin.h"
#include "settingpage.h"
#include "statusbar.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"
#include "timelist_interface.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_checkbutton_basic.h"
#include "zel_selectbox_basic.h"
#include "zel_spinbutton_basic.h"

namespace {

enum : int {
    IDC_TIME_LABEL = 9180,
    IDC_TIME_SPIN = 9181,
    IDC_DATE_LABEL = 9182,
    IDC_DATE_SPIN = 9183,
    IDC_TIMEFORMAT_LABEL = 9184,
    IDC_TIMEFORMAT_SELECT = 9185,
    IDC_DATEFORMAT_LABEL = 9186,
    IDC_DATEFORMAT_SELECT = 9187,
    IDC_TIMESETTING_BACK = 9188,
    IDC_TIMESETTING_OK = 9189,
    IDC_SUMMERTIME = 9194,
    IDC_TIMESYNC = 9195,
};
enum : int {
    kTextTitle = 222,
    kTextDateFormat = 223,
    kTextTimeFormat = 224,
    kTextDate = 229,
    kTextTime = 230,
    kTextSummerTime = 234,
    kTextTimeSync = 235,
};

// Text ids by format number; 0 where a number has no format.
constexpr std::array<int, 6> kTimeFormats{231, 233, 232, 0, 0, 0};
// The index is the format number and not the select box position; GetDateIndex translates between
// the two.
constexpr std::array<int, 6> kDateFormats{225, 226, 228, 227, 0, 0};
constexpr int kDateMonthDayYearDashed = 3;  // ordered as the slashed month-day-year
constexpr int kFirstYear = 2010, kLastYear = 2037;
constexpr std::uint32_t kHourSeconds = 3600;

constexpr SETTINGPAGE kPage{IDW_TIMESETTING, kTextTitle, IDC_TIMESETTING_BACK, IDC_TIMESETTING_OK, nullptr};

void PressTone() {
    PlayTouchScreenTone();
}

// A format number the table has a text for, else 0 (as the date and time texts take it).
int KnownFormat(const std::array<int, 6>& table, int number) {
    // The range is tested before the table is read. In the time table, number 2 is kept because it
    // has text 232, while 3 has no text and becomes 0.
    return number >= 0 && number < static_cast<int>(table.size()) &&
                   table[static_cast<std::size_t>(number)] != 0
               ? number
               : 0;
}

// The select box's positions: the formats the limits offer, as many as the box holds.
int OfferedCount(int count) {
    return count < 0 ? 0 : count < ZEL_SB_ITEMS ? count : ZEL_SB_ITEMS;
}

// Each position keeps its place even when its format is unknown; it then shows the text of format
// 0. This matters because OnOk stores the position itself, so skipping an entry would shift the
// meaning of those after it.
void CreateFormatSelect(HWND page, int id, const RECT& rc, const std::array<int, 6>& table, int count,
                        int (*indexOf)(unsigned)) {
    ZEL_SELECTBOXINI ini;
    ini.style = WS_CHILD | WS_VISIBLE;
    ini.dropup = 1;
    ini.pressproc = PressTone;
    for (int i = 0; i < OfferedCount(count); ++i)
        ini.textids[i] =
            table[static_cast<std::size_t>(KnownFormat(table, indexOf(static_cast<unsigned>(i))))];
    CreateSelectBoxButtonWindow(page, id, &rc, &ini);
}

void CreateSwitch(HWND page, int id, const RECT& rc, int text) {
    ZEL_CHECKBUTTONINI ini;
    ini.enabled = 1;
    ini.textid = text;
    ini.pressproc = PressTone;
    const HWND box = CreateCheckButtonWindow(page, id, &rc, &ini);
    SetWindowElementAttr(box, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 0xFF));
}

// Only builds the controls. OnInitDialog fills in the clock, the formats and the switches
// afterwards.
void CreateControls(HWND page) {
    struct Label {
        int id;
        RECT rc;
        int text;
    };
    constexpr Label kLabels[] = {{IDC_TIME_LABEL, {11, 42, 197, 71}, kTextTime},
                                 {IDC_DATE_LABEL, {210, 42, 396, 71}, kTextDate},
                                 {IDC_TIMEFORMAT_LABEL, {11, 227, 197, 256}, kTextTimeFormat},
                                 {IDC_DATEFORMAT_LABEL, {210, 227, 396, 256}, kTextDateFormat}};
    for (const Label& l : kLabels) CreateStaticCtrl(page, &l.rc, l.id, GetText(l.text));
    ZEL_SPINBUTTONINI time;
    time.layout = 1;
    time.kind = SPB_KIND_TIMESEC;
    time.max = 100;  // the fields step themselves; a flat range would block both buttons
    // A starting value only; OnInitDialog replaces it with the system clock.
    time.datetime = {kFirstYear, 1, 1, 0, 0, 0, DAY_MONDAY};
    time.pressproc = PressTone;
    const RECT timeRect{6, 72, 197, 222}, dateRect{205, 72, 396, 222};
    CreateZELSpinButtonWindow(page, IDC_TIME_SPIN, &timeRect, &time);
    // The date box starts as a copy of the time box's settings, including layout and tone, and
    // then gets its own kind and a range of years from 2010 to 2037. Later changes to the time
    // settings must come after this copy if they are not meant for both.
    ZEL_SPINBUTTONINI date = time;
    date.kind = SPB_KIND_DATE;
    date.min = kFirstYear;
    date.max = kLastYear;
    CreateZELSpinButtonWindow(page, IDC_DATE_SPIN, &dateRect, &date);
    CreateFormatSelect(page, IDC_TIMEFORMAT_SELECT, {6, 256, 197, 316}, kTimeFormats, GetTimeFormatCount(),
                       GetTimeIndex);
    CreateFormatSelect(page, IDC_DATEFORMAT_SELECT, {205, 256, 396, 316}, kDateFormats, GetDateFormatCount(),
                       GetDateIndex);
    CreateSwitch(page, IDC_SUMMERTIME, {404, 72, 595, 131}, kTextSummerTime);
    CreateSwitch(page, IDC_TIMESYNC, {404, 162, 595, 221}, kTextTimeSync);
}

// The date spin box orders its fields as the date format at that select position writes them.
void OrderDateFields(HWND page, int position) {
    // The stored position is turned into a format number first. Number 3 differs from number 1
    // only in its separator, so the spin box is given 1 for both.
    int number = KnownFormat(kDateFormats, GetDateIndex(static_cast<unsigned>(position)));
    if (number == kDateMonthDayYearDashed) number = 1;
    SetSPBDataFormat(page, IDC_DATE_SPIN, number);
}

void OnInitDialog(HWND page) {
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    // Both boxes get the whole record though each shows only its part; Shown joins the two parts
    // again.
    SetSPBTime(page, IDC_TIME_SPIN, &now);
    SetSPBTime(page, IDC_DATE_SPIN, &now);
    // The boxes take the stored positions as they are, while OrderDateFields does its own
    // translation to a format number.
    SetSBCurSelect(page, IDC_TIMEFORMAT_SELECT, GetTimeFormatVal());
    SetSBCurSelect(page, IDC_DATEFORMAT_SELECT, GetDateFormatVal());
    OrderDateFields(page, GetDateFormatVal());
    // Any nonzero stored status counts as on and is passed as 1.
    SetCBCheckStatus(page, IDC_SUMMERTIME, GetSummerTimeStatus() != 0 ? 1 : 0);
    SetCBCheckStatus(page, IDC_TIMESYNC, GetTimeSyncStatus() != 0 ? 1 : 0);
}

// A new date format reorders the date fields at once, but nothing is stored until OK. Changes of
// the time format need no reordering and are ignored.
void TimeSettingSelectNotifyProc(HWND box, LRESULT id, int code, DWORD) {
    if (code != ZELSBN_SELCHANGED || id != IDC_DATEFORMAT_SELECT) return;
    const HWND page = GetParent(box);
    const int position = GetSBCurSelect(page, IDC_DATEFORMAT_SELECT);
    // A position outside the offered formats, such as a negative one for no selection, leaves the
    // field order alone.
    if (position >= 0 && position < GetDateFormatCount()) OrderDateFields(page, position);
}

// The date and time the two spin boxes show.
DATE_TIME_S Shown(HWND page) {
    // The record starts zeroed, so if a box returns no time its fields stay 0. The weekday is not
    // taken from either box.
    DATE_TIME_S shown{};
    if (const DATE_TIME_S* t = GetSPBTime(page, IDC_TIME_SPIN)) {
        shown.u16Hour = t->u16Hour;
        shown.u16Minute = t->u16Minute;
        shown.u16Second = t->u16Second;
    }
    if (const DATE_TIME_S* d = GetSPBTime(page, IDC_DATE_SPIN)) {
        shown.u16Year = d->u16Year;
        shown.u16Month = d->u16Month;
        shown.u16Day = d->u16Day;
    }
    return shown;
}

// Inside this year's summer time the shown clock moves an hour with the switch; nothing is
// stored before OK.
void OnSummerTimeSwitch(HWND page, int on) {
    DATE_TIME_S shown = Shown(page);
    DATE_TIME_S start{}, end{};
    // Both change dates follow the year of the system clock. If the boxes show another year, the
    // shown time lies outside the period and the switch does not move it.
    GetSummerTimeChangeDate(&start, 0);
    GetSummerTimeChangeDate(&end, 1);
    // Both ends count as inside. In 2024 the period runs from 31 March 02:00 to 27 October 03:00,
    // so switching on at 1 July 12:00 shows 13:00, while a time in December stays as it is.
    if (TCDateTimeCmp(&shown, &start) < 0 || TCDateTimeCmp(&shown, &end) > 0) return;
    const std::uint32_t seconds = TimeVal2Sec(&shown);
    // Going through seconds carries the hour across midnight: 30 June 23:30 plus an hour is 1 July
    // 00:30. That is why both boxes are set again below. If the conversion fails, they keep what
    // they showed.
    if (Sec2TimeVal(on != 0 ? seconds + kHourSeconds : seconds - kHourSeconds, &shown) != 1) return;
    SetSPBTime(page, IDC_TIME_SPIN, &shown);
    SetSPBTime(page, IDC_DATE_SPIN, &shown);
}

// Takes everything from the controls, so it has to run while they exist; closing is therefore the
// last step. The formats and the clock are stored before the status bar and the lists are told to
// update, so these find the new values.
void OnOk(HWND page) {
    SetTimeFormatVal(GetSBCurSelect(page, IDC_TIMEFORMAT_SELECT));
    SetDateFormatVal(GetSBCurSelect(page, IDC_DATEFORMAT_SELECT));
    const DATE_TIME_S shown = Shown(page);
    SetSystemDateTime(&shown);
    SetSummerTimeStatus(GetCBCheckStatus(page, IDC_SUMMERTIME));
    SetSummerTimeTriggerStatus(0);
    SetTimeSyncStatus(GetCBCheckStatus(page, IDC_TIMESYNC));
    UpdateSTDateTime();
    TCNotifyUpdate(TCUpdateList());
    SendNotifyMessage(page, MSG_CLOSE, 0, 0);
}

LRESULT TimeSettingProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            CreateControls(page);
            SettingPageCreate(page, kPage);
            return 0;
        case MSG_INITDIALOG:
            OnInitDialog(page);
            // Registered after the stored positions have been set, so the callback deals with
            // later changes only; OnInitDialog has already ordered the date fields itself.
            SetNotificationCallback(GetDlgItem(page, IDC_DATEFORMAT_SELECT), TimeSettingSelectNotifyProc);
            return 0;
        case MSG_COMMAND:
            // The page is ready once the tap that opened it can no longer reach OK.
            if (wParam == IDC_TIMESETTING_OK && !IsTimerInstalled(page, TIMER_KEYTONE_RESUME)) OnOk(page);
            // lParam carries the new state of the switch: nonzero moves the shown clock forward,
            // zero moves it back.
            if (wParam == IDC_SUMMERTIME) OnSummerTimeSwitch(page, static_cast<int>(lParam));
            break;
        default:
            break;
    }
    // Messages that were not answered above, Back among them, end up in the shared page code,
    // which knows the buttons from kPage.
    return SettingPageProc(page, message, wParam, lParam, kPage);
}

}  // namespace

int TimeSetting(HWND parent, int, int) {
    return SettingPageRun(parent, TimeSettingProc, 0);
}

int GetSummerTimeChangeDate(DATE_TIME_S* out, int which) {
    using namespace std::chrono;
    constexpr unsigned kMarch = 3, kOctober = 10;
    constexpr std::uint16_t kSpringHour = 2, kAutumnHour = 3;
    // Tested before anything else, because the record is cleared further down even when no date is
    // found.
    if (out == nullptr) return 0;
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    // The calendar type names the last Sunday of the month, and the conversion to days below turns
    // it into a date. For 2025 this gives 30 March and 26 October.
    const year_month_weekday_last last{year{now.u16Year}, month{which == 0 ? kMarch : kOctober},
                                       weekday_last{Sunday}};
    *out = DATE_TIME_S{};
    // For a year the calendar cannot represent, the caller gets the cleared record and 0.
    if (!last.ok()) return 0;
    const year_month_day day{sys_days{last}};
    out->u16Year = now.u16Year;
    out->u16Month = static_cast<std::uint16_t>(static_cast<unsigned>(day.month()));
    out->u16Day = static_cast<std::uint16_t>(static_cast<unsigned>(day.day()));
    // Minute and second keep the 0 from the cleared record, so the change falls on the full hour.
    out->u16Hour = which == 0 ? kSpringHour : kAutumnHour;
    out->eDayOfWeek = DAY_SUNDAY;
    return 1;
}

// The stored value is a position in the limits' list; this returns the format number behind it.
// Callers that choose a layout need the number, since the same position can mean another format
// under other limits.
int GetTimeFormatKind() {
    return KnownFormat(kTimeFormats, GetTimeIndex(static_cast<unsigned>(GetTimeFormatVal())));
}

// Translates like GetTimeFormatKind. Unlike OrderDateFields it keeps 3 apart from 1, because the
// separator matters when a date is written.
int GetDateFormatKind() {
    return KnownFormat(kDateFormats, GetDateIndex(static_cast<unsigned>(GetDateFormatVal())));
}

// src/autounlock/autounlock_ui.cpp
#include "autounlock_ui.h"

#include <array>
#include <cstdio>

#include "autounlock_interface.h"
#include "ctrlfactory.h"
#include "langtext.h"
#include "newwin.h"
#include "onCfgFile.h"
#include "protocol.h"
#include "settingpage.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_checkbutton_basic.h"
#include "zel_selectbox_basic.h"
#include "zel_spinbutton_basic.h"

namespace {

// Builds and runs the settings page for automatic unlocking: a switch, two time periods and a
// notice band. Opening the page copies the schedule into the controls and disables what does not
// apply. Edits reach the stored schedule only on OK, when the controls are read back, checked and
// handed on to the switch, the schedule file and the records. Both periods are numbered alike
// throughout: index i in the control table and in the schedule is bit i in the mask of ticked
// periods. On a slave the schedule controls are not created, and OK just closes the page.
enum : int {
    kTextSwitch = 280,
    kTextStart = 389,
    kTextTime1 = 390,
    kTextEnd = 391,
    kTextTime2 = 392,
    kTextOn = 393,
    kTextRepeat = 394,
    kTextOnce = 395,
    kTextEveryday = 396,
    kTextWeekdays = 397,
    kTextNoLeaveHome = 398,
    kTextNoAutoSnapshot = 399,
    kTextTitle = 410,
};
// These ids follow IDC_AUTOUNLOCK_BACK (10700) directly, so an id added after it in the header
// would collide with the labels.
enum : int {
    IDC_AUTOUNLOCK_LABEL_START1 = 10701,
    IDC_AUTOUNLOCK_LABEL_END1,
    IDC_AUTOUNLOCK_LABEL_REPEAT1,
    IDC_AUTOUNLOCK_LABEL_START2,
    IDC_AUTOUNLOCK_LABEL_END2,
    IDC_AUTOUNLOCK_LABEL_REPEAT2,
};

// RepaintNotice fills this band and DrawNotice centres its text in it. It begins to the right of
// the switch, whose box ends at x 227, so the fill does not paint over the switch.
constexpr RECT kNoticeRect{235, 42, 794, 101};

// What differs between the two periods' controls.
struct PeriodControls {
    int on, start, end, repeat;
    RECT onRect, startRect, endRect, repeatRect;
};
// Entry i belongs to AUTOUNLOCK_CFG::period[i] and to bit i of the enabled mask, so the two
// entries must keep their order.
constexpr std::array<PeriodControls, 2> kPeriods{{
    {IDC_AUTOUNLOCK_ON1,
     IDC_AUTOUNLOCK_START1,
     IDC_AUTOUNLOCK_END1,
     IDC_AUTOUNLOCK_REPEAT1,
     {106, 342, 297, 401},
     {104, 130, 296, 190},
     {104, 200, 296, 260},
     {104, 270, 296, 330}},
    {IDC_AUTOUNLOCK_ON2,
     IDC_AUTOUNLOCK_START2,
     IDC_AUTOUNLOCK_END2,
     IDC_AUTOUNLOCK_REPEAT2,
     {404, 342, 595, 401},
     {408, 130, 600, 190},
     {408, 200, 600, 260},
     {408, 270, 600, 330}},
}};

struct Label {
    int id;
    RECT rc;
    int first, second;  // texts on two lines; second 0: one line
};
constexpr std::array<Label, 6> kLabels{{
    {IDC_AUTOUNLOCK_LABEL_START1, {10, 135, 102, 185}, kTextStart, kTextTime1},
    {IDC_AUTOUNLOCK_LABEL_END1, {10, 205, 102, 255}, kTextEnd, kTextTime1},
    {IDC_AUTOUNLOCK_LABEL_REPEAT1, {10, 280, 102, 330}, kTextRepeat, 0},
    {IDC_AUTOUNLOCK_LABEL_START2, {314, 135, 406, 185}, kTextStart, kTextTime2},
    {IDC_AUTOUNLOCK_LABEL_END2, {314, 205, 406, 255}, kTextEnd, kTextTime2},
    {IDC_AUTOUNLOCK_LABEL_REPEAT2, {314, 280, 406, 330}, kTextRepeat, 0},
}};

void PressTone() {
    PlayTouchScreenTone();
}

void Enable(HWND page, int id, bool on) {
    EnableWindow(GetDlgItem(page, id), on ? TRUE : FALSE);
}

void CreatePeriodControls(HWND page, const PeriodControls& p) {
    ZEL_CHECKBUTTONINI box;
    box.enabled = 1;
    box.textid = kTextOn;
    box.pressproc = PressTone;
    CreateCheckButtonWindow(page, p.on, &p.onRect, &box);
    ZEL_SPINBUTTONINI spin;
    spin.kind = SPB_KIND_TIME;
    spin.min = 1;
    spin.max = 10;
    spin.pos = 2;
    spin.step = 1;
    // The date is only a filler: ShowSchedule sets the time shown, and ScheduleShown reads back no
    // more than hour and minute.
    spin.datetime = {2011, 10, 11, 0, 0, 0, DAY_MONDAY};
    spin.pressproc = PressTone;
    CreateZELSpinButtonWindow(page, p.start, &p.startRect, &spin);
    CreateZELSpinButtonWindow(page, p.end, &p.endRect, &spin);
    ZEL_SELECTBOXINI select;
    select.style = WS_CHILD | WS_VISIBLE;
    select.dropup = 1;
    // The selected index is stored as the period's repeat, so the order has to match
    // AUTOUNLOCK_ONCE 0, AUTOUNLOCK_EVERYDAY 1 and AUTOUNLOCK_WORKDAYS 2.
    select.textids[0] = kTextOnce;
    select.textids[1] = kTextEveryday;
    select.textids[2] = kTextWeekdays;
    select.pressproc = PressTone;
    CreateSelectBoxButtonWindow(page, p.repeat, &p.repeatRect, &select);
}

void CreateScheduleControls(HWND page) {
    ZEL_CHECKBUTTONINI sw;
    sw.enabled = 1;
    sw.textid = kTextSwitch;
    sw.pressproc = PressTone;
    const RECT swRect{6, 42, 227, 101};
    CreateCheckButtonWindow(page, IDC_AUTOUNLOCK_SWITCH, &swRect, &sw);
    for (const PeriodControls& p : kPeriods) CreatePeriodControls(page, p);
    for (const Label& l : kLabels) {
        char text[128];
        if (l.second != 0)
            std::snprintf(text, sizeof text, "%s\n%s", GetText(l.first), GetText(l.second));
        else
            std::snprintf(text, sizeof text, "%s", GetText(l.first));
        CreateStaticCtrl(page, &l.rc, l.id, text);
    }
}

DATE_TIME_S TimeOf(int hour, int minute) {
    DATE_TIME_S t{};
    t.u16Hour = static_cast<std::uint16_t>(hour);
    t.u16Minute = static_cast<std::uint16_t>(minute);
    return t;
}

void ShowSchedule(HWND page, const AUTOUNLOCK_CFG& cfg) {
    for (std::size_t i = 0; i < kPeriods.size(); ++i) {
        const AUTOUNLOCK_PERIOD& p = cfg.period[i];
        const DATE_TIME_S start = TimeOf(p.startHour, p.startMinute), end = TimeOf(p.endHour, p.endMinute);
        SetSPBTime(page, kPeriods[i].start, &start);
        SetSPBTime(page, kPeriods[i].end, &end);
        SetSBCurSelect(page, kPeriods[i].repeat, p.repeat);
    }
    // This also enables the controls of the ticked periods, so with the switch off OnInitDialog
    // has to disable them again afterwards.
    AutoUnlockShowPeriodBoxes(page, cfg.enabled);
}

// The periods ticked: 1 the first, 2 the second, 3 both, 0 none.
int TickedPeriods(HWND page) {
    return (GetCBCheckStatus(page, IDC_AUTOUNLOCK_ON1) != 0 ? 1 : 0) |
           (GetCBCheckStatus(page, IDC_AUTOUNLOCK_ON2) != 0 ? 2 : 0);
}

// Starts from a zeroed schedule, so a spin button that returns no time leaves 00:00 in that field.
AUTOUNLOCK_CFG ScheduleShown(HWND page) {
    AUTOUNLOCK_CFG cfg{};
    for (std::size_t i = 0; i < kPeriods.size(); ++i) {
        AUTOUNLOCK_PERIOD& p = cfg.period[i];
        if (const DATE_TIME_S* t = GetSPBTime(page, kPeriods[i].start)) {
            p.startHour = static_cast<std::int16_t>(t->u16Hour);
            p.startMinute = static_cast<std::int16_t>(t->u16Minute);
        }
        if (const DATE_TIME_S* t = GetSPBTime(page, kPeriods[i].end)) {
            p.endHour = static_cast<std::int16_t>(t->u16Hour);
            p.endMinute = static_cast<std::int16_t>(t->u16Minute);
        }
        p.repeat = GetSBCurSelect(page, kPeriods[i].repeat);
    }
    cfg.enabled = TickedPeriods(page);
    return cfg;
}

// The ticks themselves stay, which lets OnSwitch bring back the same periods when the switch is
// turned on again.
void DisableSchedule(HWND page) {
    AutoUnlockEnableTimeSelect(page, 0);
    AutoUnlockEnablePeriods(page, 0);
}

void OnInitDialog(HWND page) {
    if (SettingPageIsSlave() != 0) return;
    ShowSchedule(page, *AutoUnlockReadCfg());
    const int on = GetAutoDoorUnlockStatus() != 0 ? 1 : 0;
    SetCBCheckStatus(page, IDC_AUTOUNLOCK_SWITCH, on);
    if (on == 0) {
        // With the custom version flag set, a page opened with auto unlock off does not let the
        // user turn it on.
        if (GetCustomVersionFlag() != 0) Enable(page, IDC_AUTOUNLOCK_SWITCH, false);
        DisableSchedule(page);
    }
    // Comes last to override the state set above: with the engineer setting at 0 the switch shows
    // off and locked, even while auto unlock is on.
    if (GetEngineerAutoUnlockStatus() == 0) {
        SetCBCheckStatus(page, IDC_AUTOUNLOCK_SWITCH, 0);
        Enable(page, IDC_AUTOUNLOCK_SWITCH, false);
        DisableSchedule(page);
    }
}

void DrawNotice(HWND page, HDC hdc) {
    if (SettingPageIsSlave() != 0) {
        SettingPageDrawSlaveNotice(hdc);
        return;
    }
    // The tick is read, not the stored setting, so the notice follows the switch before OK is
    // pressed.
    if (GetCBCheckStatus(page, IDC_AUTOUNLOCK_SWITCH) == 0) return;
    char text[256];
    if (IsKeltixProtocol())
        std::snprintf(text, sizeof text, "%s\n%s", GetText(kTextNoLeaveHome), GetText(kTextNoAutoSnapshot));
    else
        std::snprintf(text, sizeof text, "%s", GetText(kTextNoAutoSnapshot));
    // It reads on one row with the switch's caption beside it: in the switch's font.
    SelectFont(hdc, GetWindowFont(GetDlgItem(page, IDC_AUTOUNLOCK_SWITCH)));
    SetTextColor(hdc, PIXEL_lightwhite);
    SetBkMode(hdc, BM_TRANSPARENT);
    RECT rc = kNoticeRect;
    // DT_CALCRECT writes the measured size into its rectangle, so a copy is measured and the band
    // keeps its width and bottom.
    RECT measured = rc;
    const int height = DrawText(hdc, text, -1, &measured, DT_WORDBREAK | DT_CALCRECT);
    // Half the spare height goes above the text: in this band of 59, a text 39 high starts at 42 +
    // 10 = 52.
    rc.top += (rc.bottom - rc.top - height) / 2;
    DrawText(hdc, text, -1, &rc, DT_WORDBREAK);
}

// The notice's band drawn again at once, in the page colour and with the notice while switched on.
void RepaintNotice(HWND page) {
    const HDC hdc = GetClientDC(page);
    SetBrushColor(hdc, RGB2Pixel(hdc, 14, 22, 50));
    // The fill removes the old text; with the switch off DrawNotice draws nothing and would leave
    // it standing. FillBox takes a width and a height, here 559 by 59.
    FillBox(hdc, kNoticeRect.left, kNoticeRect.top, kNoticeRect.right - kNoticeRect.left,
            kNoticeRect.bottom - kNoticeRect.top);
    DrawNotice(page, hdc);
    ReleaseDC(hdc);
}

constexpr SETTINGPAGE kPage{IDW_AUTOUNLOCK, kTextTitle, IDC_AUTOUNLOCK_BACK, IDC_AUTOUNLOCK_OK, DrawNotice};

void OnSwitch(HWND page, int on) {
    if (on != 0) {
        AutoUnlockEnableTimeSelect(page, 1);
        // Only the ticked periods get their time and repeat controls back, not both.
        AutoUnlockEnablePeriods(page, TickedPeriods(page));
    } else {
        DisableSchedule(page);
    }
    RepaintNotice(page);
}

// One period stays ticked: unticking the last one ticks it again.
void OnPeriodBox(HWND page, std::size_t period, int on) {
    // The other index is 1 - period, so `period` must be 0 or 1.
    const PeriodControls& other = kPeriods[1 - period];
    if (on == 0 && GetCBCheckStatus(page, other.on) == 0) {
        SetCBCheckStatus(page, kPeriods[period].on, 1);
        return;
    }
    AutoUnlockEnablePeriods(page, TickedPeriods(page));
}

// Times that fail the check block only switching on. Switching off goes ahead, and the page then
// closes without saving those times.
void AutoUnlockOnOk(HWND page) {
    const int on = GetCBCheckStatus(page, IDC_AUTOUNLOCK_SWITCH) != 0 ? 1 : 0;
    const AUTOUNLOCK_CFG cfg = ScheduleShown(page);
    AutoUnlockSetPeriodSelect(cfg.enabled);
    const bool valid = AutoUnlockCheckTimes(cfg, cfg.enabled);
    if (on != 0 && !valid) {
        // The last argument tells the popup the reason: 1 when no period is ticked, 0 when the
        // times themselves fail.
        RequestNewWindow(WINFUNC_POPWIN_TIMEERROR, 0, TYPE_POPWIN, IDW_POPWIN_TIMEERROR,
                         cfg.enabled == 0 ? 1 : 0);
        return;
    }
    AutoUnlockSwitch(on, true);
    if (valid) {
        // Saved before the rebuild, because the records are made from the stored schedule;
        // AutoUnlockRebuild is not given `cfg`.
        AutoUnlockSaveCfg(cfg);
        AutoUnlockRebuild(on, true);
    }
    // The message is queued, so the page closes after this handler has returned and not in the
    // middle of it.
    SendNotifyMessage(page, MSG_CLOSE, 0, 0);
}

// Deals with what is special to this page and leaves the rest to SettingPageProc. Commands of the
// switch and the period boxes go on to it after their own handling, while OK ends here.
LRESULT AutoUnlockWndProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            SettingPageCreate(page, kPage);
            if (SettingPageIsSlave() == 0) CreateScheduleControls(page);
            return 0;
        case MSG_INITDIALOG:
            OnInitDialog(page);
            return 0;
        case MSG_COMMAND: {
            // The whole of wParam is taken as the control's id and lParam as its new tick state.
            const auto id = static_cast<int>(wParam);
            const auto state = static_cast<int>(lParam);
            if (id == IDC_AUTOUNLOCK_OK) {
                if (SettingPageIsSlave() != 0)
                    SendNotifyMessage(page, MSG_CLOSE, 0, 0);
                else
                    AutoUnlockOnOk(page);
                return 0;
            }
            if (id == IDC_AUTOUNLOCK_SWITCH) OnSwitch(page, state);
            if (id == IDC_AUTOUNLOCK_ON1) OnPeriodBox(page, 0, state);
            if (id == IDC_AUTOUNLOCK_ON2) OnPeriodBox(page, 1, state);
            break;
        }
        default:
            break;
    }
    return SettingPageProc(page, message, wParam, lParam, kPage);
}

}  // namespace

int AutoUnlockSetting(HWND hosting, int, int) {
    return SettingPageRun(hosting, AutoUnlockWndProc, 0);
}

void AutoUnlockEnableTimeSelect(HWND page, int enable) {
    // Touches the check boxes alone. Times and repeats are left to AutoUnlockEnablePeriods, which
    // is why switching on or off calls both.
    for (const PeriodControls& p : kPeriods) Enable(page, p.on, enable != 0);
}

void AutoUnlockEnablePeriods(HWND page, int value) {
    if (value < 0 || value > 3) return;
    for (std::size_t i = 0; i < kPeriods.size(); ++i) {
        // Value 2 has only bit 1 set, so index 0 is disabled and index 1 enabled; 3 enables both
        // and 0 neither.
        const bool on = (value & (1 << i)) != 0;
        for (const int id : {kPeriods[i].start, kPeriods[i].end, kPeriods[i].repeat}) Enable(page, id, on);
    }
}

void AutoUnlockShowPeriodBoxes(HWND page, int enabled) {
    for (std::size_t i = 0; i < kPeriods.size(); ++i)
        SetCBCheckStatus(page, kPeriods[i].on, (enabled & (1 << i)) != 0 ? 1 : 0);
    AutoUnlockEnablePeriods(page, enabled);
}

void AutoUnlockShowSwitchedOff(HWND page) {
    // The tick has to go before the repaint, because DrawNotice looks at it and would otherwise
    // draw the notice again.
    SetCBCheckStatus(page, IDC_AUTOUNLOCK_SWITCH, 0);
    DisableSchedule(page);
    RepaintNotice(page);
}

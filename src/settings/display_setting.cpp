// src/settings/display_setting.cpp
//
// The select boxes' positions are the stored settings; the limits list says which table entry
// each position shows. In fair mode a delay list offers "Never" one position past its entries,
// unless one of them already is "Never".
#include "display_setting.h"

#include <algorithm>
#include <array>

#include "ctrlfactory.h"
#include "driverinterface.h"
#include "langtext.h"
#include "miscellan.h"
#include "popwin.h"
#include "screensaver.h"
#include "settingpage.h"
#include "settings.h"
#include "settings_texts.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_checkbutton_basic.h"
#include "zel_selectbox_basic.h"
#include "zel_spinbutton_basic.h"

namespace {

enum : int {
    kTextFail = 171,
    kTextTitle = 186,
    kTextBrightness = 203,
    kTextStartAfter = 213,
    kTextOffAfter = 214,
    kTextSelectSaver = 215,
    kTextFullscreen = 218,
    kTextCalibration = 219,
    kTextEnableSaver = 221,
    kTextNoPicture = 520,
};
// The place of text 212 in both delay tables. ListOf uses it to see whether the limits already
// offer "Never" and to add it, so the two tables must keep that text at the same index.
constexpr int kNeverEntry = 3;
constexpr int kBacklightTop = 8;
constexpr int kNoPictureResult = 2;
constexpr int kErrorKind = 6, kOneButton = 2, kShortTimeout = 1;

// A 0 marks an entry without a text, and ListOf ends the list there.
constexpr std::array<int, 6> kStartTexts{205, 207, 208, 212, 0, 0};
constexpr std::array<int, 6> kOffTexts{209, 210, 211, 212, 0, 0};
constexpr std::array<int, 4> kKindTexts{216, 217, 0, 0};

// Outlives the page, so both members are set anew at each opening: the brightness in MSG_CREATE,
// before the spin box is built from it, and the ready mark in ShowStored.
struct PageState {
    int brightness = 0;  // shown on the backlight, stored on OK
    int ready = 0;       // 0 until the opening tap's tone is over: OK does nothing before
};
PageState& state() {
    static PageState s;
    return s;
}

// The items of one select box: position i shows the table's text for the limits' entry i.
template <std::size_t N>
ZEL_SELECTBOXINI ListOf(const std::array<int, N>& texts, int count, int (*entry)(unsigned int),
                        bool withNever) {
    ZEL_SELECTBOXINI ini;
    ini.style = WS_CHILD | WS_VISIBLE;
    ini.pressproc = SettingPagePressTone;
    int n = 0;
    bool hasNever = false;
    // The count is limited to what the box can hold; a zero or negative count adds no entries.
    for (int i = 0; i < std::min(count, ZEL_SB_ITEMS); ++i) {
        const int e = entry(static_cast<unsigned int>(i));
        // The list ends at the first entry without a text instead of skipping it. Positions are
        // what gets stored, so leaving one out would make every later position stand for the wrong
        // setting.
        if (e < 0 || e >= static_cast<int>(N) || texts[static_cast<std::size_t>(e)] == 0) break;
        hasNever = hasNever || e == kNeverEntry;
        ini.textids[n++] = texts[static_cast<std::size_t>(e)];
    }
    // With entries 0, 1 and 2 in fair mode, "Never" is added at position 3. With entries 0 and 3
    // it is already there and nothing is added, and a full box gets no extra position.
    if (withNever && !hasNever && n < ZEL_SB_ITEMS) ini.textids[n] = texts[kNeverEntry];
    return ini;
}

void Enable(HWND page, int id, bool on) {
    EnableWindow(GetDlgItem(page, id), on ? TRUE : FALSE);
}

// The kind of saver needs a mounted card as well as the switch; the two delays depend on the
// switch alone.
void EnableSaverControls(HWND page, int on) {
    Enable(page, IDC_DISPLAY_START, on != 0);
    Enable(page, IDC_DISPLAY_OFF, on != 0);
    Enable(page, IDC_DISPLAY_KIND, on != 0 && IsSDCardMounted() != 0);
}

int Selected(HWND page, int id) {
    return static_cast<int>(SendDlgItemMessage(page, id, MSG_SB_GETCURSEL, 0, 0));
}

void Select(HWND page, int id, int position) {
    SendDlgItemMessage(page, id, MSG_SB_SETCURSEL, 0, position);
}

// The new level goes to the backlight at once and is remembered in the page state. DisplayOnOk
// stores it from there, and MSG_DESTROY drops it if OK was not reached.
void ChangeBrightness(HWND, ZEL_SPINBUTTON* spin, int) {
    state().brightness = spin->pos;
    SetLcdBrightness(static_cast<std::int16_t>(spin->pos));
}

void CreateControls(HWND page) {
    const RECT calibration{603, 42, 794, 102};
    CreateButtonCtrl(page, &calibration, IDC_DISPLAY_CALIBRATION, GetText(kTextCalibration), 0);
    struct Label {
        int id;
        RECT rc;
        int text;
    };
    const Label labels[] = {
        {IDC_DISPLAY_BRIGHTNESS_LABEL, {11, 49, 197, 78}, kTextBrightness},
        {IDC_DISPLAY_START_LABEL, {205, 49, 403, 78}, kTextStartAfter},
        {IDC_DISPLAY_KIND_LABEL, {205, 140, 396, 169}, kTextSelectSaver},
        {IDC_DISPLAY_OFF_LABEL, {409, 49, 602, 78}, kTextOffAfter},
    };
    for (const Label& l : labels) CreateStaticCtrl(page, &l.rc, l.id, GetText(l.text));

    ZEL_SPINBUTTONINI spin;
    spin.min = GetBrightnessMinVal();
    spin.max = DisplayTopBrightness();
    // Taken from the page state, so MSG_CREATE must have read the stored brightness before calling
    // this function.
    spin.pos = state().brightness;
    spin.step = 1;
    spin.stopAtEnds = 1;
    spin.pressproc = SettingPagePressTone;
    spin.buttonupproc = ChangeBrightness;
    const RECT spinRect{6, 79, 197, 138};
    CreateZELSpinButtonWindow(page, IDC_DISPLAY_BRIGHTNESS, &spinRect, &spin);

    SettingPageCreateCheckBox(page, IDC_DISPLAY_SAVER, {6, 170, 197, 229}, kTextEnableSaver);
    SettingPageCreateCheckBox(page, IDC_DISPLAY_FULLSCREEN, {404, 170, 595, 229}, kTextFullscreen);

    // Fair mode can add "Never" to the two delay lists; the list of saver kinds never gets it.
    const bool fair = GetFairMode() != 0;
    ZEL_SELECTBOXINI start = ListOf(kStartTexts, GetScreenSaverStartTimeCount(), GetStartTimeIndex, fair);
    ZEL_SELECTBOXINI off = ListOf(kOffTexts, GetScreenSaverEndTimeCount(), GetEndTimeIndex, fair);
    ZEL_SELECTBOXINI kind = ListOf(kKindTexts, GetScreenSaverMethodCount(), GetMethodIndex, false);
    const RECT startRect{205, 79, 396, 139}, offRect{404, 79, 595, 139}, kindRect{205, 170, 396, 230};
    CreateSelectBoxButtonWindow(page, IDC_DISPLAY_START, &startRect, &start);
    CreateSelectBoxButtonWindow(page, IDC_DISPLAY_OFF, &offRect, &off);
    CreateSelectBoxButtonWindow(page, IDC_DISPLAY_KIND, &kindRect, &kind);
}

void ShowStored(HWND page) {
    Select(page, IDC_DISPLAY_START, GetScreensaverTimeIndex());
    Select(page, IDC_DISPLAY_OFF, GetShutdownTimeIndex());
    // Without a card, a stored kind other than 0 is set back to 0 before it is shown. This changes
    // the setting when the page opens, without waiting for OK.
    if (IsSDCardMounted() == 0 && GetScreensaverMethod() != 0) SetScreensaverMethod(0);
    Select(page, IDC_DISPLAY_KIND, GetScreensaverMethod());
    const int saver = GetScreensaverStatus() != 0 ? 1 : 0;
    SetCBCheckStatus(page, IDC_DISPLAY_SAVER, saver);
    // The switch state decides which boxes can be used, so a page opened with the saver off shows
    // them disabled.
    EnableSaverControls(page, saver);
    SetCBCheckStatus(page, IDC_DISPLAY_FULLSCREEN, GetAutoFullscreenStatus() != 0 ? 1 : 0);
    // Still 1 from an earlier opening otherwise, which would let the opening tap reach OK.
    state().ready = 0;
}

// Follows a card that comes or goes while the page is open. Any status other than removed is taken
// as a card being present.
void OnCardStatus(HWND page, WPARAM status) {
    if (status != SDCARD_REMOVED) {
        // The switch is read from the page and not from the settings, because the user may have
        // changed it without pressing OK.
        if (GetCBCheckStatus(page, IDC_DISPLAY_SAVER) != 0) Enable(page, IDC_DISPLAY_KIND, true);
        return;
    }
    Select(page, IDC_DISPLAY_KIND, 0);
    // Stored at once, so the setting does not keep a kind that needs the card even if the page is
    // left by Back.
    SetScreensaverMethod(0);
    Enable(page, IDC_DISPLAY_KIND, false);
}

// Stores all settings first and then starts the screen saver, which gets no arguments and so has
// to find them stored. The page closes only if that succeeds.
void DisplayOnOk(HWND page) {
    if (state().ready == 0) return;
    SetScreensaverTimeIndex(Selected(page, IDC_DISPLAY_START));
    SetShutdownTimeIndex(Selected(page, IDC_DISPLAY_OFF));
    SetScreensaverMethod(Selected(page, IDC_DISPLAY_KIND));
    SetScreensaverStatus(GetCBCheckStatus(page, IDC_DISPLAY_SAVER) != 0 ? 1 : 0);
    SetAutoFullscreenStatus(GetCBCheckStatus(page, IDC_DISPLAY_FULLSCREEN) != 0 ? 1 : 0);
    SetBrightnessVal(state().brightness);
    const int result = ScreenSaver_UI_Initialize();
    if (result == 0) {
        SendNotifyMessage(page, MSG_CLOSE, 0, 0);
        return;
    }
    // Only the missing picture has a message of its own. After any failure the page stays open
    // with kind 0 selected and stored, while the other settings keep their new values.
    if (result == kNoPictureResult)
        MessageBoxEx(page, GetText(kTextFail), GetText(kTextNoPicture), kErrorKind, kOneButton, kShortTimeout,
                     0);
    Select(page, IDC_DISPLAY_KIND, 0);
    SetScreensaverMethod(0);
}

constexpr SETTINGPAGE kPage{IDW_DISPLAYSETTING, kTextTitle, IDC_DISPLAY_BACK, IDC_DISPLAY_OK, nullptr};

LRESULT DisplaySettingProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            // Must come before CreateControls, which starts the spin box from this value.
            state().brightness = GetBrightnessVal();
            SettingPageCreate(page, kPage);
            CreateControls(page);
            return 0;
        case MSG_INITDIALOG:
            ShowStored(page);
            return 0;
        case MSG_TIMER:
            // The message still goes on to the shared page code after the mark is set.
            if (wParam == TIMER_KEYTONE_RESUME) state().ready = 1;
            break;
        case MSG_SDCARD_STATUS:
            OnCardStatus(page, wParam);
            return 0;
        case MSG_COMMAND: {
            const auto id = static_cast<int>(wParam);
            if (id == IDC_DISPLAY_OK) DisplayOnOk(page);
            if (id == IDC_DISPLAY_CALIBRATION) TouchCalibration(page);
            // The boxes follow the switch as it is tapped; the switch itself is stored on OK.
            if (id == IDC_DISPLAY_SAVER) EnableSaverControls(page, static_cast<int>(lParam));
            break;
        }
        // With 5 stored and 7 shown, leaving by Back returns the backlight to 5. After OK the
        // stored value is already 7, so the same steps change nothing.
        case MSG_DESTROY:
            // An unsaved brightness goes back to the stored one.
            state().brightness = GetBrightnessVal();
            SetLcdBrightness(static_cast<std::int16_t>(state().brightness));
            break;
        default:
            break;
    }
    return SettingPageProc(page, message, wParam, lParam, kPage);
}

}  // namespace

int DisplayTopBrightness() {
    // A configured maximum of 10 gives 8, and one of 6 stays 6.
    return std::min(GetBrightnessMaxVal(), kBacklightTop);
}

int DisplaySetting(HWND host, int, int) {
    return SettingPageRun(host, DisplaySettingProc, 0);
}

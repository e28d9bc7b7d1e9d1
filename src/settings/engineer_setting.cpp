// src/settings/engineer_setting.cpp — the engineer page: seven switches that allow or forbid
// functions to the resident, and a camera view of the installer's choosing. A custom version's
// marker forbids manual snapshots, auto unlock and snapshot copies once, at the first opening.
#include <array>
#include <cstring>

#include "callstate.h"
#include "ctrlfactory.h"
#include "langtext.h"
#include "newwin.h"
#include "onCfgFile.h"
#include "phone.h"
#include "settingpage.h"
#include "settings_texts.h"
#include "statusbar.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_checkbutton_basic.h"

namespace {

enum : int {
    IDC_ENGINEER_BACK = 10850,
    IDC_ENGINEER_OK = 10851,
    IDC_ENGINEER_SURVEILLANCE = 10852,
    IDC_ENGINEER_AUTOUNLOCK = 10855,
    IDC_ENGINEER_CAMERA_VIEW = 10859,
};
constexpr int kTextTitle = 161;
constexpr int kManualCallCameraMode = 5;
constexpr RECT kCameraViewRect{603, 72, 794, 131};

struct Switch {
    int text;
    RECT rect;
    int (*get)();
    int (*set)(int);
};
// In the page's order; the boxes' ids follow one another from IDC_ENGINEER_SURVEILLANCE.
constexpr std::array<Switch, 7> kSwitches{{
    {162, {6, 72, 197, 131}, GetEngineerSurveillanceStatus, SetEngineerSurveillanceStatus},
    {163, {6, 162, 197, 221}, GetEngineerAutoSnapshotStatus, SetEngineerAutoSnapshotStatus},
    {164, {6, 252, 197, 311}, GetEngineerManualSnapshotStatus, SetEngineerManualSnapshotStatus},
    {165, {6, 342, 197, 401}, GetEngineerAutoUnlockStatus, SetEngineerAutoUnlockStatus},
    {166, {205, 72, 396, 131}, GetEngineerCopySnapshotStatus, SetEngineerCopySnapshotStatus},
    {167, {205, 162, 396, 221}, GetEngineerDelHistoryStatus, SetEngineerDelHistoryStatus},
    {168, {205, 252, 396, 311}, GetEngineerEditCameraStatus, SetEngineerEditCameraStatus},
}};

int BoxId(std::size_t index) {
    return IDC_ENGINEER_SURVEILLANCE + static_cast<int>(index);
}

// The title is the page's own, not under "SYSTEM SETTINGS": the frame's paint is not used.
constexpr SETTINGPAGE kPage{IDW_ENGINEERSETTING, kTextTitle, IDC_ENGINEER_BACK, IDC_ENGINEER_OK, nullptr};

void CreateControls(HWND page) {
    for (std::size_t i = 0; i < kSwitches.size(); ++i) {
        ZEL_CHECKBUTTONINI box{};
        box.state = 0;
        box.enabled = 1;
        box.textid = kSwitches[i].text;
        CreateCheckButtonWindow(page, BoxId(i), &kSwitches[i].rect, &box);
    }
    CreateButtonCtrl(page, &kCameraViewRect, IDC_ENGINEER_CAMERA_VIEW, "Customized camera view", 0);
}

// A custom version leaves these three functions to the installer: off once, at the first
// opening after the marker was written.
void ApplyCustomVersion() {
    if (GetCustomVersionFlag() == 0) return;
    SetEngineerManualSnapshotStatus(0);
    SetEngineerAutoUnlockStatus(0);
    SetEngineerCopySnapshotStatus(0);
    DeleteCustomVersionFile();
    SetCustomVersionFlag(0);
}

void ShowSwitches(HWND page) {
    for (std::size_t i = 0; i < kSwitches.size(); ++i)
        SetCBCheckStatus(page, BoxId(i), kSwitches[i].get() != 0 ? 1 : 0);
}

void SaveSwitches(HWND page) {
    for (std::size_t i = 0; i < kSwitches.size(); ++i)
        kSwitches[i].set(GetCBCheckStatus(page, BoxId(i)) != 0 ? 1 : 0);
    if (GetCBCheckStatus(page, IDC_ENGINEER_AUTOUNLOCK) == 0) {
        SetAutoDoorUnlockStatus(0);
        SetSTUnlock(0);  // a timed auto unlock running now ends at once
    }
}

// The protocol's manual-call window in its camera-mode form on the default outdoor station, which
// it monitors as that window does; the desktop closes this page for it, unsaved. Refused while
// surveillance is stored off.
void OpenCameraView() {
    SetMonitorCameraIdx(0);
    RequestManualCallWindow(GetDefaultOSAddr() & 0xFF, kManualCallCameraMode);
}

void PaintTitle(HWND page) {
    const HDC hdc = BeginPaint(page);
    SetBkMode(hdc, BM_TRANSPARENT);
    char* title = GetTitleBuffer();
    std::strncpy(title, GetText(kTextTitle), TITLE_BUFFER_SIZE - 1);
    DrawTitleBar(hdc, title);
    EndPaint(page, hdc);
}

LRESULT EngineerSettingProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            CreateControls(page);
            SettingPageCreate(page, kPage);
            return 0;
        case MSG_INITDIALOG:
            ApplyCustomVersion();
            ShowSwitches(page);
            return 1;
        case MSG_PAINT:
            PaintTitle(page);
            return 0;
        case MSG_COMMAND:
            if (static_cast<int>(wParam) == IDC_ENGINEER_OK) {
                SaveSwitches(page);
                SendNotifyMessage(page, MSG_CLOSE, 0, 0);
                return 0;
            }
            if (static_cast<int>(wParam) == IDC_ENGINEER_CAMERA_VIEW) {
                OpenCameraView();
                return 0;
            }
            break;
        default:
            break;
    }
    return SettingPageProc(page, message, wParam, lParam, kPage);
}

}  // namespace

int EngineerSetting(HWND hosting, int, int) {
    return SettingPageRun(hosting, EngineerSettingProc, 0, FULL_SCREEN_HEIGHT);
}

// src/settings/settingpage.cpp
#include "settingpage.h"

#include <cstdio>

#include "ctrlfactory.h"
#include "langtext.h"
#include "listview.h"
#include "phone.h"
#include "settings_texts.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_checkbutton_basic.h"

namespace {

constexpr RECT kBackRect{603, 267, 794, 327};
constexpr RECT kOkRect{603, 342, 794, 402};
constexpr RECT kSlaveNoticeRect{6, 162, 595, 221};
constexpr int kTextSlaveOnly = 411;

}  // namespace

// The result is the value the page's procedure gives to EndDialog; a rejected host also yields 0,
// the same value SettingPageProc ends with, so a caller can't tell the two apart.
int SettingPageRun(HWND host, WNDPROC proc, LPARAM param, int height) {
    if (host == 0 || host == HWND_INVALID) return 0;
    return RunPageDialog(host, proc, param, height);
}

// A page calls this from its own MSG_CREATE, because SettingPageProc doesn't answer that message.
// The window-list entry made here is taken out by SettingPageProc at MSG_DESTROY, so both calls
// need the same def.windowId.
void SettingPageCreate(HWND page, const SETTINGPAGE& def) {
    CreateButtonCtrl(page, &kBackRect, def.backId, GetText(kTextBack), 0);
    CreateButtonCtrl(page, &kOkRect, def.okId, GetText(kTextOk), 0);
    SetWindowElementAttr(page, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 0xFF));
    DeclareTitleBar(page);
    WLCreateNewWindow(page, def.windowId, TYPE_FUNCWIN);
    // The tap that opened the page must not sound again on the control now under the finger.
    SuspendKeyTone(page);
}

void SettingPageDrawTitle(HDC hdc, int title, int subtitle) {
    // snprintf cuts the title at TITLE_BUFFER_SIZE, so a long translation is shortened rather than
    // written past the buffer's end.
    char* text = GetTitleBuffer();
    if (subtitle != 0)
        std::snprintf(text, TITLE_BUFFER_SIZE, "%s > %s > %s", GetText(kTextSystemSettings), GetText(title),
                      GetText(subtitle));
    else
        std::snprintf(text, TITLE_BUFFER_SIZE, "%s > %s", GetText(kTextSystemSettings), GetText(title));
    DrawTitleBar(hdc, text);
}

void SettingPageDrawSlaveNotice(HDC hdc) {
    SelectFont(hdc, GetFont(FONT_PAGE));
    // Some languages need two lines for it.
    ZEL_DrawPushCaption(hdc, GetText(kTextSlaveOnly), kSlaveNoticeRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                        PIXEL_lightwhite);
}

void SettingPagePressTone() {
    PlayTouchScreenTone();
}

HWND SettingPageCreateCheckBox(HWND page, int id, const RECT& rc, int text) {
    ZEL_CHECKBUTTONINI ini;
    ini.enabled = 1;
    ini.textid = text;
    ini.pressproc = SettingPagePressTone;
    return CreateCheckButtonWindow(page, id, &rc, &ini);
}

// Any nonzero flag becomes 1, and the flag is read afresh on each call.
int SettingPageIsSlave() {
    return g_strLocalInfo.IsSlaveFlag != 0 ? 1 : 0;
}

// A page's procedure answers its own messages first, MSG_CREATE and the OK command among them, and
// hands the rest on with the def it was created with.
LRESULT SettingPageProc(HWND page, int message, WPARAM wParam, LPARAM lParam, const SETTINGPAGE& def) {
    switch (message) {
        case MSG_ERASEBKGND:
            PageEraseBackground(page, wParam, lParam);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(page);
            SetBkMode(hdc, BM_TRANSPARENT);
            SettingPageDrawTitle(hdc, def.title);
            // The page draws on the context already opened here, with the transparent background
            // mode set, so its callback must not call BeginPaint or EndPaint itself.
            if (def.paint != nullptr) def.paint(page, hdc);
            EndPaint(page, hdc);
            return 0;
        }
        case MSG_TIMER:
            if (wParam == TIMER_KEYTONE_RESUME) ResumeKeyTone(page);
            return 0;
        case MSG_COMMAND:
            // The close is queued rather than carried out here, so the default procedure below
            // still handles the command on a living window.
            if (static_cast<int>(wParam) == def.backId) SendNotifyMessage(page, MSG_CLOSE, 0, 0);
            return DefaultDialogProc(page, message, wParam, lParam);
        case MSG_CLOSE:
            // A page that has to report something other than 0 must answer MSG_CLOSE itself.
            EndDialog(page, 0);
            return 0;
        case MSG_DESTROY:
            // The page can be closed before TIMER_KEYTONE_RESUME has fired; without this call the
            // tone held off in SettingPageCreate would miss its resume.
            ResumeKeyTone(page);
            WLDeleteWindow(page, def.windowId, TYPE_FUNCWIN);
            return 0;
        default:
            return DefaultDialogProc(page, message, wParam, lParam);
    }
}

// src/VORN/src/alertInfo.cpp — the alarm dialog: the alerts of the home-automation system, one
// page at a time, alarms first, then warnings, general alerts and notices, newest first; OK
// acknowledges the alert shown.
#include "alertInfo.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "alertstore.h"
#include "bidi.h"
#include "ctrlfactory.h"
#include "desktop.h"
#include "langtext.h"
#include "newwin.h"
#include "osa_Time.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_button_basic.h"

namespace {

// Screen coordinates; the other rectangles count from the dialog's own corner. 650 - 150 and 385 -
// 95 must stay equal to kWidth and kHeight, because Frame fills exactly that area.
constexpr RECT kAlertRect = {150, 95, 650, 385};
constexpr DWORD kAlertExStyle = 0x4000;
constexpr int kWidth = 500, kHeight = 290, kBarHeight = 24;
constexpr RECT kOkRect = {0, 244, 500, 290};
constexpr RECT kTitleRect = {20, 0, 435, 23}, kWideTitleRect = {20, 0, 480, 23};
constexpr RECT kTimeRect = {280, 0, 480, 23}, kCountRect = {435, 0, 480, 23};
constexpr RECT kMissingKeyRect = {190, 53, 460, 244}, kNoticeRect = {190, 108, 460, 244};
constexpr int kMessageLeft = 190, kMessageRight = 460, kMessageBottom = 244;
constexpr int kIconX = 40, kIconY = 63, kIconSide = 100;
constexpr UINT kTitleFormat = DT_SINGLELINE | DT_VCENTER;
constexpr UINT kRightFormat = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;
constexpr UINT kMessageFormat = DT_WORDBREAK | DT_VCENTER | DT_CENTER;
// In bytes, without the terminator; the buffers that cut to it are one byte longer.
constexpr std::size_t kShownText = 48;  // of a title or message taken from an alert
constexpr int kTextOk = 177, kTextAlarm = 557, kTextWarning = 169;
constexpr int kTextIntrusion = 558, kTextSafety = 559, kTextZoneWarning = 560, kTextBattery = 561,
              kTextPower = 562, kTextMissingKey = 563, kTextMissingKeyTitle = 564;
// The numbers are the type arguments of the alert store and say nothing about rank; kOrder alone
// decides which type goes first.
constexpr int kAlarm = 3, kWarning = 2, kGeneral = 0, kNotice = 1;
constexpr std::array<int, 4> kOrder = {kAlarm, kWarning, kGeneral, kNotice};
constexpr gal_pixel kAlarmPage = 0x650000, kOtherPage = 0x283A51;
constexpr gal_pixel kRedBar = 0xBE0000, kGreenBar = 0x52C834;
constexpr gal_pixel kLineShadow = 0x071C29, kLineLight = 0x074F5E6F;

// The page of a type: colours, icon and where its message is centred.
struct Page {
    // Filled by position in PageOf, so the order of the fields matters. top is where a message of
    // under 50 bytes starts. limit is the upward shift at which MessageTop stops subtracting and
    // uses 23; with top - limit = 22, a smaller shift cannot end above 23, just below the bar.
    gal_pixel page, bar;
    bool alarmLines;
    const BITMAP* icon;
    int top, limit;
};

// Any type other than the first three gets the notice page. Its top and limit stay 0 because
// DrawNoticePage places its message in fixed rectangles.
Page PageOf(int type) {
    switch (type) {
        case kAlarm:
            return {kAlarmPage, kRedBar, true, &s_alarmIconBitmap, 103, 81};
        case kWarning:
            return {kOtherPage, kRedBar, false, &s_warmIconBitmap, 103, 81};
        case kGeneral:
            return {kOtherPage, kRedBar, false, &s_warmIconBitmap, 133, 111};
        default:
            return {kOtherPage, kGreenBar, false, &s_infoIconBitmap, 0, 0};
    }
}

// The type whose newest alert is shown: the first of alarms, warnings, general alerts and notices
// that holds one; -1 when none does.
int ShownType() {
    for (int type : kOrder)
        if (ALERT_GetCount(type) > 0) return type;
    // 0 is a real type (kGeneral), so callers must test for a negative result, not for zero.
    return -1;
}

// rc is taken by value because DrawTextBidi gets a pointer to it; this way the constant rectangles
// can be passed directly.
void Text(HDC hdc, const char* text, RECT rc, UINT format) {
    if (text == nullptr || text[0] == '\0') return;
    DrawTextBidi(hdc, text, -1, &rc, format);
}

// Must run before any text of the page: it paints over the whole dialog and leaves the transparent
// background mode and the text colour that the later Text calls rely on.
void Frame(HDC hdc, const Page& p) {
    SetBrushColor(hdc, p.page);
    FillBox(hdc, 0, 0, kWidth, kHeight);
    SetBrushColor(hdc, p.bar);
    FillBox(hdc, 0, 0, kWidth, kBarHeight);
    gal_pixel shadow = kLineShadow, light = kLineLight;
    if (p.alarmLines) {
        // The alarm page's line colours are given as RGB and turned into pixel values for this
        // device context; the other pages use the ready pixel constants.
        const std::array<RGB, 2> rgb = {{{82, 4, 4, 0}, {68, 20, 20, 0}}};
        std::array<gal_pixel, 2> pixels{};
        RGB2Pixels(hdc, rgb.data(), pixels.data(), 2);
        shadow = pixels[0];
        light = pixels[1];
    }
    ZEL_DrawHLine(hdc, 244, kWidth, shadow);
    ZEL_DrawHLine(hdc, 245, kWidth, light);
    FillBoxWithBitmap(hdc, kIconX, kIconY, kIconSide, kIconSide, p.icon);
    SetBkMode(hdc, BM_TRANSPARENT);
    SetTextColor(hdc, PIXEL_lightwhite);
}

int MessageTop(const Page& p, int length) {
    // The division comes first, so the text moves up in steps of whole 50 bytes. On the alarm page
    // 120 bytes give 2 * 45 / 2 = 45 and a top of 58; 200 bytes give 90, which reaches the limit
    // of 81, so the top is 23.
    const int h = length / 50 * 45 / 2;
    return h >= p.limit ? 23 : p.top - h;
}

void Message(HDC hdc, const Page& p, const char* message) {
    const int y = MessageTop(p, static_cast<int>(std::strlen(message)));
    Text(hdc, message, {kMessageLeft, y, kMessageRight, kMessageBottom}, kMessageFormat);
}

void Time(HDC hdc, const ALERT_INFO& a) {
    DATE_TIME_S dt{};
    if (Sec2TimeVal(a.time, &dt) != 1) return;  // an alert without a time shows no date
    char date[DATE_TEXT_SIZE] = {}, time[TIME_TEXT_SIZE] = {};
    FormatDateTime(&dt, date, time);
    char both[DATE_TEXT_SIZE + TIME_TEXT_SIZE + 1];
    std::snprintf(both, sizeof both, "%s %s", date, time);
    Text(hdc, both, kTimeRect, kRightFormat);
}

// A text of the language with the zone's name in its place.
void ZoneText(char* out, std::size_t size, int id, const char* zone) {
    // The language's text is itself the format string, so its conversions have to match this
    // single string argument. A result longer than the buffer is cut.
    std::snprintf(out, size, GetText(id), zone);
}

// The title, with "(n)" of the further alerts of the pair of general alerts and notices.
void CountedTitle(HDC hdc, const char* title, int pending) {
    // pending includes the alert on show: 1 gives the title the wide rectangle and no number, 3
    // gives "(2)". With a number the title ends at 435, where the count's rectangle begins.
    char shown[kShownText + 1];
    ZEL_CopyText(shown, sizeof shown, title);
    if (pending < 2) {
        Text(hdc, shown, kWideTitleRect, kTitleFormat);
        return;
    }
    Text(hdc, shown, kTitleRect, kTitleFormat);
    char count[16];
    std::snprintf(count, sizeof count, "(%d)", pending - 1);
    Text(hdc, count, kCountRect, kRightFormat);
}

void DrawAlarmPage(HDC hdc, const ALERT_INFO& a, const Page& p) {
    Text(hdc, GetText(kTextAlarm), kTitleRect, kTitleFormat);
    Time(hdc, a);
    char message[2 * ALERT_TEXT_MAX + 256];
    // The alert's text serves as a keyword here and must match exactly; any other text is shown as
    // it came, behind the name and a colon.
    if (std::strcmp(a.text, "SAFETY MESSAGE") == 0)
        ZoneText(message, sizeof message, kTextSafety, a.name);
    else if (std::strcmp(a.text, "INTRUSION MESSAGE") == 0)
        ZoneText(message, sizeof message, kTextIntrusion, a.name);
    else
        std::snprintf(message, sizeof message, "%s:%s", a.name, a.text);
    Message(hdc, p, message);
}

void DrawWarningPage(HDC hdc, const ALERT_INFO& a, const Page& p) {
    struct Kind {
        const char* keyword;
        int text;
    };
    static constexpr Kind kKinds[] = {{"BATTERY MESSAGE", kTextBattery},
                                      {"POWER MISSING MESSAGE", kTextPower},
                                      {"WARNING MESSAGE", kTextZoneWarning}};
    Text(hdc, GetText(kTextWarning), kTitleRect, kTitleFormat);
    Time(hdc, a);
    // The keywords differ, so at most one message is drawn. A text that equals none of them leaves
    // the page with its title and time only.
    for (const Kind& k : kKinds) {
        if (std::strcmp(a.text, k.keyword) != 0) continue;
        char message[ALERT_TEXT_MAX + 256];
        ZoneText(message, sizeof message, k.text, a.name);
        Message(hdc, p, message);
    }
}

void DrawGeneralPage(HDC hdc, const ALERT_INFO& a, const Page& p) {
    // Notices are counted too, since they come up once the general alerts are acknowledged: two
    // general alerts and one notice show "(2)". The message is cut below 50 bytes, so MessageTop
    // always leaves it at 133.
    CountedTitle(hdc, a.name, ALERT_GetCount(kGeneral) + ALERT_GetCount(kNotice));
    char message[kShownText + 1];
    ZEL_CopyText(message, sizeof message, a.text);
    Message(hdc, p, message);
}

void DrawNoticePage(HDC hdc, const ALERT_INFO& a) {
    const bool missingKey = std::strcmp(a.name, "MISSINGKEY") == 0;
    const char* title = "";
    const char* message = "";
    // With flag 0 the alert's own name and text are shown, even for a missing key. With another
    // flag only the missing key has texts, taken from the language; other names leave title and
    // message empty.
    if (a.flag == 0) {
        title = a.name;
        message = a.text;
    } else if (missingKey) {
        title = GetText(kTextMissingKeyTitle);
        message = GetText(kTextMissingKey);
    }
    CountedTitle(hdc, title, ALERT_GetCount(kNotice));
    char shown[kShownText + 1];
    ZEL_CopyText(shown, sizeof shown, message);
    // The missing key's own text is the language's, shown whole.
    Text(hdc, a.flag != 0 && missingKey ? message : shown, missingKey ? kMissingKeyRect : kNoticeRect,
         kMessageFormat);
}

void Paint(HWND dlg, HDC hdc) {
    // Posted rather than sent, so that the close is handled after this paint has reached its
    // EndPaint. It also closes the dialog when the store was emptied by something other than the
    // OK button.
    if (ALERT_GetTotal() < 1) PostMessage(dlg, MSG_CLOSE, 0, 0);
    const int type = ShownType();
    ALERT_INFO a{};
    // Nothing is drawn when no type holds an alert or the entry cannot be fetched; a is then not
    // used.
    if (type < 0 || ALERT_GetInfo(type, 0, &a) != 1) return;
    const Page p = PageOf(type);
    Frame(hdc, p);
    switch (type) {
        case kAlarm:
            DrawAlarmPage(hdc, a, p);
            return;
        case kWarning:
            DrawWarningPage(hdc, a, p);
            return;
        case kGeneral:
            DrawGeneralPage(hdc, a, p);
            return;
        default:
            DrawNoticePage(hdc, a);
            return;
    }
}

void Acknowledge(HWND dlg) {
    if (const int type = ShownType(); type >= 0) ALERT_DelFirstInfo(type);
    // The whole dialog is redrawn, because the next alert may be of another type with other
    // colours and icon. The dialog stays open until the last alert is gone.
    InvalidateRect(dlg, nullptr, FALSE);
    if (ALERT_GetTotal() == 0) SendMessage(dlg, MSG_CLOSE, 0, 0);
}

void Create(HWND dlg) {
    // Both registrations are undone in MSG_DESTROY, in reverse order; a change to one side needs
    // the same change on the other.
    WLCreateNewWindow(dlg, IDW_ALERT, TYPE_POPWIN);
    CLAddWindow(dlg, IDW_ALERT, CL_TYPE_WINDOW);
    CreateButtonCtrl(dlg, &kOkRect, IDC_ALERT_OK, GetText(kTextOk), 0);
    SetBTBKPicture(dlg, IDC_ALERT_OK, "./res/control/blank.png");
    SetBTFunLineColor(dlg, IDC_ALERT_OK, PIXEL_transparent);
}

LRESULT AlertDialogProc(HWND dlg, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_CREATE:
            Create(dlg);
            return 0;
        case MSG_LBUTTONDOWN:
        case MSG_LBUTTONUP: {
            const std::array<HWND, 1> ok = {GetDlgItem(dlg, IDC_ALERT_OK)};
            ZEL_ForwardPen(dlg, msg, lParam, ok, ok);
            return 0;
        }
        // Skips the default erase; Frame fills the full area on each page drawn, so clearing it
        // first would only add flicker.
        case MSG_ERASEBKGND:
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(dlg);
            Paint(dlg, hdc);
            EndPaint(dlg, hdc);
            return 0;
        }
        case MSG_COMMAND:
            // The low word is the control's id. The notification code in the high word is not
            // looked at, so each notification the button sends acknowledges an alert.
            if ((wParam & 0xFFFF) == IDC_ALERT_OK) Acknowledge(dlg);
            return 0;
        case MSG_ALERT_UPDATE: {
            static constexpr RECT kTime = kTimeRect;
            // lParam 1 redraws everything, any other value just the time's rectangle. Paint runs
            // in full either way, and the invalid region clips what reaches the screen.
            InvalidateRect(dlg, lParam == 1 ? nullptr : &kTime, FALSE);
            return 0;
        }
        case MSG_DESTROY:
            CLDeleteWindow(dlg);
            WLDeleteWindow(dlg, IDW_ALERT, TYPE_POPWIN);
            return 0;
        case MSG_CLOSE:
            EndDialog(dlg, 0);
            return 0;
        default:
            return DefaultDialogProc(dlg, msg, wParam, lParam);
    }
}

}  // namespace

// Gives the position the alarm, warning and general pages use, without a dialog: type 3 with 120
// bytes returns 58. For a notice the limit of 0 makes it 23 at any length.
int ALERT_MessageTop(int type, int length) {
    return MessageTop(PageOf(type), length);
}

// Modal: the call returns only after MSG_CLOSE has ended the dialog, so the template can live on
// the stack. The two unnamed arguments are ignored, and the host is then redrawn with its
// background erased.
int AlertDialog(HWND host, int, int) {
    DLGTEMPLATE t = ZEL_DialogTemplate(kAlertRect, nullptr);
    t.dwExStyle = kAlertExStyle;
    const int result =
        DialogBoxIndirectParamEx(&t, host, AlertDialogProc, 0, nullptr, nullptr, nullptr, nullptr);
    InvalidateRect(host, nullptr, TRUE);
    return result;
}

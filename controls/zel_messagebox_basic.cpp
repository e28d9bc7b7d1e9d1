// controls/zel_messagebox_basic.cpp
#include "zel_messagebox_basic.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "bidi.h"
#include "winlist.h"
#include "zel_button_basic.h"
#include "zel_progressbar_basic.h"
#include "zel_provided.h"

// Runs a modal notice box whose look is chosen by `kind`, and its children and time-out by
// `buttons`. ZELMessageBox blocks until the dialog ends: Init lays out the record, enters the box
// in the window lists and makes the children, MSG_INITDIALOG starts the timers and the play
// callback, and Release winds this up. Buttons, time-out and countdown meet in MSG_CLOSE, whose
// wParam becomes the result: 0 for Cancel, 1 for OK, 2 for the end of a countdown, and for a
// time-out its set's value. Boxes borrow fonts and pictures from msbDefault, so the skin must be
// loaded before one opens and stay loaded meanwhile.
ZEL_MESSAGEBOXDEFAULT msbDefault;

namespace {

constexpr int kKindAlarm = 0;
constexpr int kKindAlarmClock = 8;
constexpr int kKindTimer = 9;
constexpr int kKindLockScreen = 10;
constexpr int kClockTextBytes = 12;
constexpr int kCountdownW = 200;
constexpr int kCountdownH = 50;
constexpr int kMargin = 8;  // below the button row, and between the buttons of a pair
// SetTimer counts in ticks of 10 ms, so 100 make a second.
constexpr int kTicksPerSecond = 100;
// Stays in force only for a busy bar; StartTimers gives a timed bar its own range.
constexpr int kBarMax = 1000;
constexpr int kNoResult = -1;  // a time-out that closes nothing
constexpr UINT kOneLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// Which children a button set has, and what its time-out ends the box with.
struct BUTTONSET {
    bool ok, cancel, bar, raisedBar, busy;
    int timeout;
};
// Indexed by `buttons`. The time-out of set 2 ends like a press on OK, those of sets 3 to 6 like
// Cancel; set 0 has no result, so its box stays open after the time-out.
constexpr std::array<BUTTONSET, 10> kSets = {{
    {false, false, false, false, false, kNoResult},
    {false, false, false, false, false, 2},
    {true, false, false, false, false, 1},
    {true, false, false, false, false, 0},
    {true, true, false, false, false, 0},
    {true, true, false, false, false, 0},
    {true, true, false, false, false, 0},
    {false, false, true, false, false, 2},
    {false, false, true, false, true, 2},
    {true, false, true, true, true, 2},
}};
constexpr BUTTONSET kNoSet = {false, false, false, false, false, kNoResult};

const BUTTONSET& SetOf(const ZEL_MESSAGEBOX* box) {
    return box->buttons >= 0 && box->buttons < static_cast<int>(kSets.size())
               ? kSets[static_cast<std::size_t>(box->buttons)]
               : kNoSet;
}

// The icon rows follow the numbers of `kind`, which InitZELMessageBox uses as the index into
// `iconbmp`. The array size must equal the number of rows, or empty rows are left at the end.
const std::array<ZEL_SKINROW, 34> kSkin = {{
    {"bgbmp", &msbDefault.bgbmp, 0},
    {"alarmbmp", &msbDefault.iconbmp[0], 0},
    {"errorbmp", &msbDefault.iconbmp[1], 0},
    {"warningbmp", &msbDefault.iconbmp[2], 0},
    {"confirmbmp", &msbDefault.iconbmp[3], 0},
    {"normalbmp", &msbDefault.iconbmp[4], 0},
    {"successbmp", &msbDefault.iconbmp[5], 0},
    {"failbmp", &msbDefault.iconbmp[6], 0},
    {"callendarbmp", &msbDefault.iconbmp[7], 0},
    {"alarmclockbmp", &msbDefault.iconbmp[8], 0},
    {"timerbmp", &msbDefault.iconbmp[9], 0},
    {"lockscreenbmp", &msbDefault.iconbmp[10], 0},
    {"progressbmp", &msbDefault.iconbmp[11], 0},
    {"recordinfobmp", &msbDefault.iconbmp[12], 0},
    {"bgcolor_alarm", &msbDefault.bgcolor_alarm, 0x07EC001D},
    {"bgcolor", &msbDefault.bgcolor, 0x07032463},
    {"titlecolor_alarm", &msbDefault.titlecolor_alarm, 0x07032463},
    {"titlecolor_error", &msbDefault.titlecolor_error, 0x07EC001D},
    {"titlecolor_confirm", &msbDefault.titlecolor_confirm, 0x0799FF00},
    {"titlecolor", &msbDefault.titlecolor, 0x0799FF00},
    {"linecolor", &msbDefault.linecolor, 0x078292A3},
    {"textcolor", &msbDefault.textcolor, 0x07FFFFFF},
    {"smallFont", &msbDefault.smallSize, 18, true},
    {"bigFont", &msbDefault.bigSize, 40, true},
    {"titlehigh", &msbDefault.titlehigh, 16, true},
    {"captionhigh", &msbDefault.captionhigh, 32, true},
    {"iconX", &msbDefault.iconX, 15, true},
    {"iconY", &msbDefault.iconY, 68, true},
    {"contentX", &msbDefault.contentX, 85, true},
    {"contentY", &msbDefault.contentY, 68, true},
    {"contentW", &msbDefault.contentW, 346, true},
    {"contentH", &msbDefault.contentH, 124, true},
    {"buttonW", &msbDefault.buttonW, 191, true},
    {"buttonH", &msbDefault.buttonH, 60, true},
}};

gal_pixel TitleColour(const ZEL_MESSAGEBOX* box) {
    switch (box->kind) {
        case kKindAlarm:
            return box->titlecolor_alarm;
        case 1:
        case 2:
        case 6:
            return box->titlecolor_error;
        case 3:
            return box->titlecolor_confirm;
        default:
            return box->titlecolor;
    }
}

gal_pixel BodyColour(const ZEL_MESSAGEBOX* box) {
    return box->kind == kKindAlarm ? box->bgcolor_alarm : box->bgcolor;
}

// Measured from the box's bottom edge: height 300 with buttons 60 high gives 232 to 292. It reads
// `height`, so FitMessage must have settled that before the buttons are made.
RECT ButtonRow(const ZEL_MESSAGEBOX* box, int left) {
    const int top = box->height - kMargin - box->buttonH;
    return {left, top, left + box->buttonW, top + box->buttonH};
}

// The message's room ends ZEL_TEXT_GAP above the button row. A message that its room holds at no
// size, down to the smallest, grows the box downwards, within its host, by the lines it lacks:
// the buttons are made at the bottom that results.
void FitMessage(HWND hDlg, ZEL_MESSAGEBOX* box) {
    const BUTTONSET& set = SetOf(box);
    // Kinds from 8 on draw no text in the content area, and without buttons there is no row to
    // keep clear of.
    if (box->text == nullptr || box->kind >= kKindAlarmClock || !(set.ok || set.cancel)) return;
    RECT& room = box->contentrc;
    room.bottom = std::min(room.bottom, ButtonRow(box, 0).top - ZEL_TEXT_GAP);
    const int width = room.right - room.left;
    const HDC hdc = GetClientDC(hDlg);
    SelectFont(hdc, box->smallfont);
    int need = 0;
    {
        // The inner scope destroys the fitted font before the DC it was given is released.
        const ZEL_FittedFont fitted(hdc, box->text, width, room.bottom - room.top);
        RECT lines{0, 0, width, 0};
        need = DrawText(hdc, box->text, -1, &lines, DT_WORDBREAK | DT_CALCRECT);
    }
    ReleaseDC(hdc);
    RECT win{}, host{};
    GetWindowRect(hDlg, &win);
    if (need <= room.bottom - room.top || !GetWindowRect(GetHosting(hDlg), &host)) return;
    // Both rectangles are in screen coordinates. With 150 needed, 100 there and 30 left below the
    // box, it grows by 30; a box already at its host's bottom edge keeps its size.
    const int grow = std::min<int>(need - (room.bottom - room.top), host.bottom - win.bottom);
    if (grow <= 0) return;
    MoveWindow(hDlg, win.left, win.top, box->width, box->height + grow, FALSE);
    box->height += grow;
    box->rc.bottom = box->height;
    room.bottom += grow;
}

void CreateChildren(HWND hDlg, const ZEL_MESSAGEBOX* box) {
    const BUTTONSET& set = SetOf(box);
    if (set.cancel) {
        // The outer margins are equal and kMargin lies between the pair: at width 480 with buttons
        // 191 wide x is 45, so Cancel takes 45 to 236 and OK 244 to 435. In a pair OK has
        // `btntext2`, alone it has `btntext1`.
        const int x = (box->width - kMargin - 2 * box->buttonW) / 2;
        CreateZELDialogButton(hDlg, IDC_DIALOGWIN_BUTTON_CANCEL, ButtonRow(box, x), box->btntext1,
                              box->pressproc);
        CreateZELDialogButton(hDlg, IDC_DIALOGWIN_BUTTON_OK, ButtonRow(box, box->width - box->buttonW - x),
                              box->btntext2, box->pressproc);
    } else if (set.ok) {
        CreateZELDialogButton(hDlg, IDC_DIALOGWIN_BUTTON_OK, ButtonRow(box, (box->width - box->buttonW) / 2),
                              box->btntext1, box->pressproc);
    }
    if (set.bar) {
        const int iconH = box->iconbmp != nullptr ? static_cast<int>(box->iconbmp->bmHeight) : 0;
        // Directly below the icon, or from its middle in set 9, which has an OK button underneath
        // as well. `contentX` serves as the margin on both sides.
        const int top = box->iconY + (set.raisedBar ? iconH / 2 : iconH);
        const RECT rc = {box->contentX, top, box->width - box->contentX, top + box->buttonH};
        ZEL_PROGRESSBARINI ini = {.max = kBarMax, .step = 1, .pressproc = box->pressproc};
        CreateZELProgressBarWindow(hDlg, IDC_DIALOGWIN_PROGRESS, &rc, &ini);
    }
}

void StartTimers(HWND hDlg, const ZEL_MESSAGEBOX* box) {
    const BUTTONSET& set = SetOf(box);
    if (set.busy) SetPBAutoScroll(hDlg, IDC_DIALOGWIN_PROGRESS, 1);
    // A timed bar covers the box's own seconds: 5 seconds give a range of 0 to 5000. A busy bar
    // scrolls by itself and keeps the range it was created with.
    if (set.bar && !set.busy) SetPBRange(hDlg, IDC_DIALOGWIN_PROGRESS, 0, box->seconds * 1000);
    SetPBBKColor(hDlg, IDC_DIALOGWIN_PROGRESS, box->bgcolor);
    SetPBStatus(hDlg, IDC_DIALOGWIN_PROGRESS, MSG_PB_PLAY);
    // The countdown timer fires every second. The other one runs for the whole time, 500 ticks for
    // 5 seconds, and Handle kills it when it first fires.
    if (box->autoclose == ZEL_MSGBOX_COUNTDOWN)
        SetTimer(hDlg, TIMER_MSGBOX_COUNTDOWN, kTicksPerSecond);
    else if (box->autoclose != 0)
        SetTimer(hDlg, TIMER_MSGBOX_AUTOCLOSE, static_cast<unsigned>(box->seconds) * kTicksPerSecond);
}

void DrawCountdown(HDC hdc, const ZEL_MESSAGEBOX* box, RECT rc) {
    char text[16];
    // 125 seconds give 02'05; the minutes take more than two digits when they need them.
    std::snprintf(text, sizeof text, "%02d'%02d", box->seconds / 60, box->seconds % 60);
    SelectFont(hdc, box->bigfont);
    SetTextColor(hdc, box->textcolor);
    DrawText(hdc, text, -1, &rc, kOneLine);
}

void Paint(const ZEL_MESSAGEBOX* box, HDC hdc) {
    const int w = box->width, h = box->height;
    SetBkMode(hdc, BM_TRANSPARENT);
    SetBrushColor(hdc, TitleColour(box));
    FillBox(hdc, 0, 0, w, box->titlehigh);
    ZEL_FillBack(hdc, {0, box->titlehigh, w, h}, box->bgbmp, BodyColour(box));

    SelectFont(hdc, box->smallfont);
    SetTextColor(hdc, box->textcolor);
    const char* title = box->title != nullptr ? box->title : "";
    RECT caption = {box->iconX, box->titlehigh, w, box->titlehigh + box->captionhigh};
    DrawTextBidi(hdc, title, -1, &caption, DT_SINGLELINE | DT_BOTTOM);
    SIZE tw{};
    GetTextExtent(hdc, title, -1, &tw);
    // The line fills the caption to the right of the title: at width 480 with `iconX` 15, a title
    // 100 wide gets a line from 119 to 465. A title that reaches the right margin gets none.
    if (tw.cx < w - 2 * box->iconX) {
        const int y = box->titlehigh + box->captionhigh;
        SetPenColor(hdc, box->linecolor);
        MoveTo(hdc, box->iconX + tw.cx + 4, y);
        LineTo(hdc, w - box->iconX, y);
    }
    if (box->iconbmp != nullptr)
        FillBoxWithBitmap(hdc, box->iconX, box->iconY, static_cast<int>(box->iconbmp->bmWidth),
                          static_cast<int>(box->iconbmp->bmHeight), box->iconbmp);

    if (box->text != nullptr) {
        // These kinds show their text in the big font at the countdown's place, cut to
        // kClockTextBytes. Kinds 11 and 12 match none of the branches, so their text is not drawn.
        if (box->kind == kKindAlarmClock || box->kind == kKindTimer) {
            char clock[kClockTextBytes + 1];
            ZEL_CopyText(clock, sizeof clock, box->text);
            RECT rc = box->countdownrc;
            SelectFont(hdc, box->bigfont);
            DrawText(hdc, clock, -1, &rc, DT_CENTER | DT_VCENTER);
        } else if (box->kind == kKindLockScreen) {
            // The text takes the place of the button row, over the full width.
            RECT rc = {0, h - kMargin - box->buttonH, w, h - kMargin};
            DrawTextBidi(hdc, box->text, -1, &rc, kOneLine);
        } else if (box->kind < kKindAlarmClock) {
            RECT rc = box->contentrc;
            const ZEL_FittedFont fitted(hdc, box->text, rc.right - rc.left, rc.bottom - rc.top);
            DrawTextBidi(hdc, box->text, -1, &rc, DT_WORDBREAK);
        }
    }
    if (box->autoclose == ZEL_MSGBOX_COUNTDOWN) DrawCountdown(hdc, box, box->countdownrc);
}

// One second of the countdown: drawn off-screen and copied in one piece, so that it never flickers.
// The body is laid down whole first, as the paint does, so the count's area keeps the body's
// picture around the digits.
void CountdownStep(HWND hDlg, ZEL_MESSAGEBOX* box) {
    // Zero is shown for a full second: from 3 the ticks show 2, 1 and 0, and the fourth closes the
    // box. Setting 0 back keeps a late paint from showing -1.
    if (--box->seconds < 0) {
        box->seconds = 0;
        KillTimer(hDlg, TIMER_MSGBOX_COUNTDOWN);
        SendMessage(hDlg, MSG_CLOSE, 2, 0);
        return;
    }
    // As large as the whole box, so that the background picture falls in the same place as in
    // Paint. If the DC cannot be made, the second still counts and only its drawing is left out.
    const HDC mem = CreateCompatibleDCEx(HDC_SCREEN, box->width, box->height);
    if (mem == HDC_INVALID) return;
    ZEL_FillBack(mem, {0, box->titlehigh, box->width, box->height}, box->bgbmp, BodyColour(box));
    SetBkMode(mem, BM_TRANSPARENT);
    DrawCountdown(mem, box, box->countdownrc);
    const HDC hdc = GetClientDC(hDlg);
    BitBlt(mem, box->countdownrc.left, box->countdownrc.top, kCountdownW, kCountdownH, hdc,
           box->countdownrc.left, box->countdownrc.top, 0);
    ReleaseDC(hdc);
    DeleteMemDC(mem);
}

void Forward(HWND hDlg, int msg, LPARAM lParam) {
    // A pair is tried right (OK) first; the buttons test their release in screen coordinates.
    const std::array<HWND, 2> buttons = {GetDlgItem(hDlg, IDC_DIALOGWIN_BUTTON_OK),
                                         GetDlgItem(hDlg, IDC_DIALOGWIN_BUTTON_CANCEL)};
    ZEL_ForwardPen(hDlg, msg, lParam, buttons, buttons);
}

// The order matters: InitZELMessageBox may make the box taller, and CreateChildren places the
// buttons by that height.
void Init(HWND hDlg, ZEL_MESSAGEBOX* box, const ZEL_MESSAGEBOXINI& ini) {
    InitZELMessageBox(hDlg, box, &ini);
    WLCreateNewWindow(hDlg, box->winid, TYPE_POPWIN);
    CLAddWindow(hDlg, box->winid, CL_TYPE_WINDOW);
    CreateChildren(hDlg, box);
}

// Kills both timers without asking which one was started. The stop callback comes before the texts
// are freed, so it can still read the whole record; a negative `playresult`, from a play callback
// that was absent or failed, skips it.
void Release(HWND hDlg, ZEL_MESSAGEBOX* box) {
    WLDeleteWindow(hDlg, box->winid, TYPE_POPWIN);
    CLDeleteWindow(hDlg);
    KillTimer(hDlg, TIMER_MSGBOX_AUTOCLOSE);
    KillTimer(hDlg, TIMER_MSGBOX_COUNTDOWN);
    if (SetOf(box).bar && !SetOf(box).busy) SetPBStatus(hDlg, IDC_DIALOGWIN_PROGRESS, MSG_PB_STOP);
    if (box->playresult >= 0 && box->stopproc != nullptr) box->stopproc(hDlg);
    DeInitZELMessageBox(box);
}

LRESULT Handle(HWND hDlg, ZEL_MESSAGEBOX* box, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_INITDIALOG:
            StartTimers(hDlg, box);
            if (box->playproc != nullptr) box->playresult = box->playproc(hDlg);
            break;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hDlg);
            Paint(box, hdc);
            EndPaint(hDlg, hdc);
            return 0;
        }
        case MSG_TIMER:
            if (static_cast<int>(wParam) == TIMER_MSGBOX_AUTOCLOSE) {
                // Killed first, so the time-out comes once, also for the set that stays open.
                KillTimer(hDlg, TIMER_MSGBOX_AUTOCLOSE);
                const int result = SetOf(box).timeout;
                if (result != kNoResult) SendMessage(hDlg, MSG_CLOSE, static_cast<WPARAM>(result), 0);
                return 0;
            }
            if (static_cast<int>(wParam) == TIMER_MSGBOX_COUNTDOWN) {
                CountdownStep(hDlg, box);
                return 0;
            }
            break;
        case MSG_COMMAND:
            // The whole wParam is compared, so a notification with a non-zero code in its upper
            // half goes on to the default procedure.
            if (wParam == IDC_DIALOGWIN_BUTTON_CANCEL) {
                SendMessage(hDlg, MSG_CLOSE, 0, 0);
                return 0;
            }
            if (wParam == IDC_DIALOGWIN_BUTTON_OK) {
                SendMessage(hDlg, MSG_CLOSE, 1, 0);
                return 0;
            }
            break;
        case MSG_CLOSE:
            EndDialog(hDlg, static_cast<LRESULT>(wParam));
            return static_cast<LRESULT>(wParam);
        case MSG_LBUTTONDOWN:
        case MSG_LBUTTONUP:
            Forward(hDlg, msg, lParam);
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(hDlg, msg, wParam, lParam);
}

}  // namespace

// Fills the record from the creation data and the skin's present values. Title and text are
// copied, but the button texts are kept as bare pointers, so they must last until the children are
// made. Fonts and pictures remain msbDefault's.
void InitZELMessageBox(HWND hDlg, ZEL_MESSAGEBOX* box, const ZEL_MESSAGEBOXINI* ini) {
    RECT win{};
    GetWindowRect(hDlg, &win);
    box->width = win.right - win.left;
    box->height = win.bottom - win.top;
    box->rc = {0, 0, box->width, box->height};
    box->winid = ini->winid;
    box->title = ZEL_NewText(ini->title);
    box->text = ZEL_NewText(ini->text);
    box->kind = ini->kind;
    box->buttons = ini->buttons;
    box->autoclose = ini->autoclose;
    box->seconds = ini->seconds;
    box->btntext1 = ini->btntext1;
    box->btntext2 = ini->btntext2;
    // Below 0, so that Release calls no stop callback if the play callback never ran.
    box->playresult = -1;
    box->playprio = 0;
    const ZEL_MESSAGEBOXDEFAULT& s = msbDefault;
    box->smallfont = s.smallfont;
    box->bigfont = s.bigfont;
    box->bgbmp = s.bgbmp.bmp;
    box->iconbmp = box->kind >= 0 && box->kind < ZEL_MSGBOX_KINDS ? s.iconbmp[box->kind].bmp : nullptr;
    box->bgcolor_alarm = s.bgcolor_alarm;
    box->bgcolor = s.bgcolor;
    box->titlecolor_alarm = s.titlecolor_alarm;
    box->titlecolor_error = s.titlecolor_error;
    box->titlecolor_confirm = s.titlecolor_confirm;
    box->titlecolor = s.titlecolor;
    box->linecolor = s.linecolor;
    box->textcolor = s.textcolor;
    box->titlehigh = s.titlehigh;
    box->captionhigh = s.captionhigh;
    box->iconX = s.iconX;
    box->iconY = s.iconY;
    box->contentX = s.contentX;
    box->contentY = s.contentY;
    box->contentW = s.contentW;
    box->contentH = s.contentH;
    box->buttonW = s.buttonW;
    box->buttonH = s.buttonH;
    box->pressproc = ini->pressproc;
    box->playproc = ini->playproc;
    box->stopproc = ini->stopproc;
    const int iw = box->iconbmp != nullptr ? static_cast<int>(box->iconbmp->bmWidth) : 0;
    const int ih = box->iconbmp != nullptr ? static_cast<int>(box->iconbmp->bmHeight) : 0;
    box->iconrc = {box->iconX, box->iconY, box->iconX + iw, box->iconY + ih};
    box->contentrc = {box->contentX, box->contentY, box->contentX + box->contentW,
                      box->contentY + box->contentH};
    // Comes after `contentrc` and the button sizes, which it reads, and before the countdown's
    // place, which depends on the final height.
    FitMessage(hDlg, box);
    const int left = (box->width - kCountdownW) / 2;
    // Centres the count between caption and buttons, then 10 lower: with height 272 and the
    // default sizes 16, 32 and 60, the top is 58 + 114 / 2 = 115.
    const int top = box->titlehigh + box->captionhigh + 10 +
                    (box->height - box->titlehigh - box->captionhigh - box->buttonH - kCountdownH) / 2;
    box->countdownrc = {left, top, left + kCountdownW, top + kCountdownH};
}

void DeInitZELMessageBox(ZEL_MESSAGEBOX* box) {
    ZEL_FreeText(&box->title);
    ZEL_FreeText(&box->text);
}

LRESULT ZELMessageBoxProc(HWND hDlg, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_MESSAGEBOX, const ZEL_MESSAGEBOXINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Handle,
        .deflt = DefaultDialogProc,
    };
    return ZEL_RecordProc(kLife, hDlg, msg, wParam, lParam);
}

int ZELMessageBox(HWND hParentWnd, ZEL_MESSAGEBOXINI* pAddData) {
    // 0 is also what Cancel gives, so the caller cannot tell a refused call from a cancelled box.
    if (!ZEL_ValidDialog(hParentWnd) || pAddData == nullptr) return 0;
    DLGTEMPLATE t = ZEL_DialogTemplate(pAddData->rect, pAddData);
    ZEL_Neighbours().makeRoomForPopWindow();
    ZEL_Neighbours().calculatePopWinRect(&t);
    // Returns only once the dialog has ended, so the creation record may live on the caller's
    // stack.
    return DialogBoxIndirectParamEx(&t, hParentWnd, ZELMessageBoxProc, 0, nullptr, nullptr, nullptr, nullptr);
}

void ZEL_MessageBox_UIInit(int style) {
    // Unloading first lets a change of style load again without leaking the fonts and pictures
    // held so far. The fonts are made last, as their sizes come from the skin.
    ZEL_MessageBox_UIDeInit();
    ZEL_LoadSkin("MESSAGEBOX", "msb_", style, kSkin);
    msbDefault.smallfont = ZEL_CreateFont(msbDefault.smallSize);
    msbDefault.bigfont = ZEL_CreateFont(msbDefault.bigSize);
}

void ZEL_MessageBox_UIDeInit() {
    ZEL_UnloadSkin(kSkin);
    ZEL_ReleaseFont(&msbDefault.smallfont, nullptr);
    ZEL_ReleaseFont(&msbDefault.bigfont, nullptr);
}

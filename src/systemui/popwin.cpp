// src/systemui/popwin.cpp
//
// Every pop-up is a message box of the toolkit filled from a fixed recipe; the box itself keeps
// the window-list entry, the cascade and the 12-window rule. The pop-ups keep no state between
// calls.
#include "popwin.h"

#include <cstring>

#include "desktop.h"
#include "langtext.h"
#include "newwin.h"
#include "osa_Time.h"
#include "osa_dir.h"
#include "osa_file.h"
#include "screensaver.h"
#include "statusbar.h"
#include "systemui_neighbours.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_messagebox_basic.h"

namespace {

// Turns fixed recipes of text ids, kind, buttons and timeout into toolkit message boxes, and feeds
// alarms into the alert lists. The PopWin_ functions choose a Popup and pass it through ShowPopup
// to RunBox, which fills the toolkit's structure and returns the box's result; MessageBoxEx goes
// to RunBox directly with the caller's own texts. Functions whose box may already be open either
// return 0 or close the earlier one first. Alerts take another path: CheckAlertInfoCount makes
// room, the entry is pushed, and only then is the alert dialog updated or requested.
constexpr int kCascadeSteps = 5;
// With five steps the offsets are 0, 40, 80, 120 and 160 pixels, after which they start again at
// 0.
constexpr int kCascadePixels = 40;
// 446 by 244 pixels. Every box that RunBox opens starts from this rectangle.
constexpr RECT kBoxRect = {177, 27, 623, 271};

// Text ids of the English list.
enum TextId : int {
    // Means no text: Text() turns it into a null pointer instead of looking it up.
    kNoText = -1,
    kTxtUserSpaceFormat = 85,
    kTxtWarning = 169,
    kTxtNotice = 170,
    kTxtFail = 171,
    kTxtSuccess = 172,
    kTxtConfirmation = 174,
    kTxtCancel = 176,
    kTxtOk = 177,
    kTxtYes = 178,
    kTxtNo = 179,
    kTxtRestore = 301,
    kTxtSosSent = 304,
    kTxtFailed = 305,
    kTxtListFull = 337,
    kTxtMustSelectOne = 338,
    kTxtUpdating = 340,
    kTxtInvalidTime = 400,
    kTxtSelectPeriod = 401,
    kTxtSystemBusy = 443,
    kTxtCommInterrupted = 451,
    kTxtCallTaken = 460,
    kTxtDeleteAll = 479,
    kTxtLoadingPictures = 482,
    kTxtCleaningLock = 508,
    kTxtPressUnlock = 509,
    kTxtSdRemoved = 518,
    kTxtSdReadFailed = 519,
    kTxtNoSdCard = 532,
    kTxtCopyToSd = 539,
    kTxtCopyCompleted = 540,
    kTxtCopyNoMemory = 541,
    kTxtInsufficientMemory = 543,
    kTxtListNotSaved = 584,
    kTxtVersionMismatch = 554,
    kTxtSecondFirmwareOld = 555,
    kTxtFirstFirmwareOld = 556,
};

// Box kinds (icons), button sets and timer modes as the toolkit numbers them.
enum Kind : int {
    kKindAlarm = 0,
    kKindWarning = 2,
    kKindConfirm = 3,
    kKindNormal = 4,
    kKindSuccess = 5,
    kKindFail = 6,
    kKindCalendar = 7,
    kKindLockScreen = 10
};
enum Buttons : int {
    kSetNone = 0,
    kSetNoButton = 1,
    kSetOne = 2,
    kSetPair = 4,
    kSetNoYes = 5,
    kSetRunningBar = 8
};
enum TimerMode : int { kNoTimeOut = 0, kSilent = 1, kCountdown = ZEL_MSGBOX_COUNTDOWN };
constexpr int kAutoSeconds = -1;  // 30 s, 1 s while the auto test runs

// One recipe. The captions come last and default to none, so recipes without button texts can
// leave them out.
struct Popup {
    int winid;
    int title;
    int text;
    int kind;
    int buttons;
    int timer;
    int seconds;
    int caption1 = kNoText;
    int caption2 = kNoText;
};

const char* Text(int id) {
    return id == kNoText ? nullptr : GetText(id);
}

// Asked each time a box opens, so a change of the auto test's state counts from the next box on.
int AutoSeconds() {
    return SystemUiNeighbours().getAutoTestState() == 1 ? 1 : 30;
}

void PressTone() {
    PlayTouchScreenTone();
}

// The one place where the toolkit's structure is filled. kAutoSeconds is resolved here, so a
// recipe can be constant and still follow the auto test; any other number of seconds passes
// through unchanged.
int RunBox(HWND host, int winid, const char* title, const char* text, int kind, int buttons, int timer,
           int seconds, const char* caption1, const char* caption2, bool sounds) {
    ZEL_MESSAGEBOXINI ini{.winid = winid,
                          .title = title,
                          .text = text,
                          .kind = kind,
                          .buttons = buttons,
                          .autoclose = timer,
                          .btntext1 = caption1,
                          .btntext2 = caption2,
                          .seconds = seconds == kAutoSeconds ? AutoSeconds() : seconds,
                          .rect = kBoxRect,
                          .pressproc = PressTone,
                          .playproc = sounds ? MessageBoxPlayProc : nullptr,
                          .stopproc = sounds ? MessageBoxStopProc : nullptr};
    return ZELMessageBox(host, &ini);
}

// A named pop-up: it plays its kind's sound while open.
int ShowPopup(HWND host, const Popup& p, const char* text = nullptr) {
    return RunBox(host, p.winid, Text(p.title), text != nullptr ? text : Text(p.text), p.kind, p.buttons,
                  p.timer, p.seconds, Text(p.caption1), Text(p.caption2), true);
}

// The window list may answer with 0 or HWND_INVALID; both become 0 here, so callers need a single
// test.
HWND OpenWindow(int winid) {
    const HWND hwnd = WLFindWindowByID(winid);
    return hwnd == HWND_INVALID ? 0 : hwnd;
}

// An earlier box of the same id gives way to the new content.
void PostCloseOpen(int winid) {
    // Sent without waiting for the answer, so the old box may still be open when this returns.
    // PopWin_ResetFactory uses SendMessage where it has to wait.
    if (const HWND hwnd = OpenWindow(winid)) SendNotifyMessage(hwnd, MSG_CLOSE, 0, 0);
}

// The common recipe: one OK button and, by default, a timeout of kAutoSeconds. Callers that want
// the box to stay pass kNoTimeOut and 0.
Popup OkNotice(int winid, int title, int text, int kind, int timer = kSilent, int seconds = kAutoSeconds) {
    return {winid, title, text, kind, kSetOne, timer, seconds, kTxtOk};
}

// The empty box that an unknown state of a stateful notice shows.
Popup EmptyNotice(int winid) {
    // It has neither buttons nor a timeout, so it stays until the next call for the same id closes
    // it.
    return {winid, kTxtNotice, kNoText, kKindAlarm, kSetNone, kNoTimeOut, 0};
}

// States 2 and 4 show a running bar without a timeout; the box stays until a later state, such as
// 0 for a completed copy, replaces it through SnapCopyWindow.
Popup SnapCopyPopup(int state) {
    switch (state) {
        case 0:
            return OkNotice(IDW_SNAPCOPY, kTxtNotice, kTxtCopyCompleted, kKindNormal, kNoTimeOut, 0);
        case 1:
            return OkNotice(IDW_SNAPCOPY, kTxtNotice, kTxtCopyNoMemory, kKindNormal, kNoTimeOut, 0);
        case 2:
            return {IDW_SNAPCOPY, kTxtNotice, kTxtCopyToSd, kKindNormal, kSetRunningBar, kNoTimeOut, 0};
        case 3:
            return OkNotice(IDW_SNAPCOPY, kTxtNotice, kTxtNoSdCard, kKindNormal, kNoTimeOut, 0);
        case 4:
            return {IDW_SNAPCOPY, kTxtNotice, kTxtDeleteAll, kKindNormal, kSetRunningBar, kNoTimeOut, 0};
        default:
            return EmptyNotice(IDW_SNAPCOPY);
    }
}

// State 0 runs its bar without a timeout until another state takes over; states 1 and 2 are
// notices that close by themselves.
Popup CameraInfoPopup(int state) {
    switch (state) {
        case 0:
            return {
                IDW_POPWIN_CAMERAINFO, kTxtNotice, kTxtUpdating, kKindNormal, kSetRunningBar, kNoTimeOut, 0};
        case 1:
            return OkNotice(IDW_POPWIN_CAMERAINFO, kTxtNotice, kTxtListFull, kKindNormal);
        case 2:
            return OkNotice(IDW_POPWIN_CAMERAINFO, kTxtNotice, kTxtMustSelectOne, kKindNormal);
        default:
            return EmptyNotice(IDW_POPWIN_CAMERAINFO);
    }
}

// The alarm and warning dialog reads the lists again, or is asked for when it is not open.
void ShowAlertDialog(int type, int level) {
    // An open dialog gets the type and level by message. A request for a new one carries neither,
    // so the entry has to be in the lists before this is called.
    if (const HWND dialog = OpenWindow(IDW_ALERT)) {
        PostMessage(dialog, MSG_ALERT_UPDATE, static_cast<WPARAM>(type), level);
        return;
    }
    RequestNewWindow(WINFUNC_ALERT, 0, TYPE_POPWIN, IDW_ALERT, 255);
}

void WakeScreen() {
    SetScreenSleep(0);
    CloseScreenSaver();
}

// Asked after a type 2 alert was handled: the level is 2 while the type 3 list holds an entry,
// else 1.
int WarningLevel() {
    return SystemUiNeighbours().alertGetCount(3) > 0 ? 2 : 1;
}

}  // namespace

// 1 while another pop-up still fits below MAX_POPWINDOWS, 0 once the limit is reached.
int CheckPopwinCount() {
    return WLGetPopWindowCount() < MAX_POPWINDOWS ? 1 : 0;
}

// Moves the template right and down by the same amount, depending on the pop-ups already open:
// with 7 open, 7 % 5 * 40 = 80 pixels. Null changes nothing and gives 0.
int CalculatePopWinRect(DLGTEMPLATE* pDlgTemplate) {
    if (pDlgTemplate == nullptr) return 0;
    const int shift = WLGetPopWindowCount() % kCascadeSteps * kCascadePixels;
    pDlgTemplate->x += shift;
    pDlgTemplate->y += shift;
    return 1;
}

// Does nothing while there is room. At the limit it asks the first pop-up in the window list to
// close and does not wait, so the count may not have dropped yet on return.
void MakeRoomForPopWindow() {
    if (CheckPopwinCount()) return;
    const HWND oldest = WLFindFirstPopWindow();
    if (oldest != 0 && oldest != HWND_INVALID) SendNotifyMessage(oldest, MSG_CLOSE, 0, 0);
}

// The window with this id is taken off the count if it is open: a count of 1 that is this window
// gives 0, a count of 2 gives 1.
int PopWindowOpenBesides(int winid) {
    const int own = OpenWindow(winid) != 0 ? 1 : 0;
    return WLGetPopWindowCount() > own ? 1 : 0;
}

// The general box, for texts chosen by the caller. It plays no sound, and its button set and
// timeout mode go to the toolkit as given; the switches below only choose captions and seconds.
int MessageBoxEx(HWND hParentWnd, const char* title, const char* text, int kind, int buttons, int timeout,
                 int seconds) {
    // At most one of these boxes opens at a time, whichever of the two ids it has; 0 tells the
    // caller that nothing was shown. PopWin_DiskFullErrorBox shares the first id, so its box
    // blocks this one too.
    if (OpenWindow(IDW_POPWIN_PUBLIC) != 0 || OpenWindow(IDW_POPWIN_PUBLIC2) != 0) return 0;
    int caption1 = kNoText, caption2 = kNoText;
    switch (buttons) {
        case 1:
        case 2:
        case 7:
        case 8:
            caption1 = caption2 = kTxtOk;
            break;
        case 3:
        case 4:
        case 6:
            caption1 = kTxtCancel;
            caption2 = kTxtOk;
            break;
        case 5:
            caption1 = kTxtNo;
            caption2 = kTxtYes;
            break;
        default:
            break;
    }
    // Stays 30 for a timeout mode that the switch does not list.
    int wait = 30;
    switch (timeout) {
        case 0:
            wait = 0;
            break;
        case 1:
            wait = AutoSeconds();
            break;
        case 2:
            wait = 55;
            break;
        case 3:
            wait = 60;
            break;
        case 4:
            // The caller's own value. One equal to kAutoSeconds (-1) is still replaced in RunBox.
            wait = seconds;
            break;
        default:
            break;
    }
    // The calendar kind gets its own id, so it can be told apart in the window list.
    const int winid = kind == kKindCalendar ? IDW_POPWIN_PUBLIC2 : IDW_POPWIN_PUBLIC;
    return RunBox(hParentWnd, winid, title, text, kind, buttons, timeout, wait, Text(caption1),
                  Text(caption2), false);
}

// A nonzero wparam reports success and 0 a failure. While one such box is open, a further report
// is dropped rather than replacing it.
int PopWin_SOS(HWND hosting, int wparam, int) {
    if (OpenWindow(IDW_POPWIN_SOS) != 0) return 0;
    return ShowPopup(hosting, wparam != 0 ? OkNotice(IDW_POPWIN_SOS, kTxtSuccess, kTxtSosSent, kKindSuccess)
                                          : OkNotice(IDW_POPWIN_SOS, kTxtFail, kTxtFailed, kKindFail));
}

// wparam 2 means that the card could not be read; every other value shows the notice that it was
// removed.
int PopWin_SdcardOut(HWND hosting, int wparam, int) {
    PostCloseOpen(IDW_POPWIN_SDCARD);
    return ShowPopup(hosting, wparam == 2
                                  ? OkNotice(IDW_POPWIN_SDCARD, kTxtFail, kTxtSdReadFailed, kKindFail)
                                  : OkNotice(IDW_POPWIN_SDCARD, kTxtWarning, kTxtSdRemoved, kKindWarning));
}

int PopWin_CleanScreen(HWND hosting, int, int) {
    static constexpr Popup kLock = {IDW_POPWIN_CLEANSCREEN,
                                    kTxtCleaningLock,
                                    kTxtPressUnlock,
                                    kKindLockScreen,
                                    kSetNoButton,
                                    kCountdown,
                                    60,
                                    kTxtOk,
                                    kTxtOk};
    // The status bar and the screen saver are switched before the box and back after it. Both
    // settings have to be restored on every path, so the auto test's case skips only the box and
    // not the lines below.
    SetSTClean(1);
    SetScreenSaverEnable(0);
    const int result = SystemUiNeighbours().getAutoTestState() == 1 ? 0 : ShowPopup(hosting, kLock);
    SetScreenSaverEnable(1);
    SetSTClean(0);
    return result;
}

int PopWin_SystemBusy(HWND hosting, int, int) {
    if (OpenWindow(IDW_POPWIN_BUSY) != 0) return 0;
    return ShowPopup(hosting, OkNotice(IDW_POPWIN_BUSY, kTxtNotice, kTxtSystemBusy, kKindNormal));
}

// An unknown wparam still opens the box, but without title and text. There is no button, so the
// box relies on its 30 s timeout to close.
int PopWin_Please_Wait(HWND hosting, int wparam, int) {
    const int text = wparam == 0 ? kTxtLoadingPictures : wparam == 1 ? kTxtUserSpaceFormat : kNoText;
    return ShowPopup(hosting, {IDW_POPWIN_WAIT, text == kNoText ? kNoText : kTxtNotice, text, kKindNormal,
                               kSetNoButton, kSilent, 30});
}

int PopWin_PhoneErrorNotice(HWND hosting, int wparam, int) {
    const int text = wparam == 0 ? kTxtCallTaken : wparam == 1 ? kTxtCommInterrupted : kNoText;
    return ShowPopup(
        hosting, OkNotice(IDW_POPWIN_PHONEERROR, text == kNoText ? kNoText : kTxtNotice, text, kKindNormal));
}

int PopWin_DiskFullErrorBox(HWND hosting, int, int) {
    return ShowPopup(hosting, OkNotice(IDW_POPWIN_PUBLIC, kTxtNotice, kTxtInsufficientMemory, kKindNormal));
}

int PopWin_ListNotSavedBox(HWND hosting) {
    // A full flash is the one reason a list's save meets on a sound unit; else its file is unusable.
    if (!OSA_VolumeHasRoom(OSA_GetUserDir(), 0)) return PopWin_DiskFullErrorBox(hosting, 0, 0);
    return ShowPopup(hosting, OkNotice(IDW_POPWIN_PUBLIC, kTxtNotice, kTxtListNotSaved, kKindNormal));
}

int SnapCopyWindow(HWND hosting, int wparam, int) {
    PostCloseOpen(IDW_SNAPCOPY);
    return ShowPopup(hosting, SnapCopyPopup(wparam));
}

// Asks before it resets. An earlier question is closed with SendMessage, which returns only once
// the close was handled, so two questions do not stand side by side.
int PopWin_ResetFactory(HWND hosting, int, int) {
    if (const HWND open = OpenWindow(IDW_POPWIN_RESET)) SendMessage(open, MSG_CLOSE, 0, 0);
    const int result = ShowPopup(hosting, {IDW_POPWIN_RESET, kTxtConfirmation, kTxtRestore, kKindConfirm,
                                           kSetNoYes, kSilent, kAutoSeconds, kTxtNo, kTxtYes});
    // Only result 1 resets; any other result leaves the settings alone and is handed back to the
    // caller.
    if (result == 1) SystemUiNeighbours().resetFactoryDefault();
    return result;
}

// The question's text comes from the caller; null leaves the box without one, since the recipe has
// none. The result is only returned, so acting on it is up to the caller.
int PopWin_Update(HWND hosting, int, int, const char* text) {
    return ShowPopup(
        hosting,
        {IDW_POPWIN_UPDATE, kTxtConfirmation, kNoText, kKindConfirm, kSetPair, kSilent, 30, kTxtNo, kTxtYes},
        text);
}

// wparam 1 asks for a period to be selected; any other value reports an invalid time.
int PopWin_TimeError(HWND hosting, int wparam, int) {
    PostCloseOpen(IDW_POPWIN_TIMEERROR);
    return ShowPopup(hosting, OkNotice(IDW_POPWIN_TIMEERROR, kTxtFail,
                                       wparam == 1 ? kTxtSelectPeriod : kTxtInvalidTime, kKindFail));
}

int PopWin_Camera_Info(HWND hosting, int wparam, int) {
    PostCloseOpen(IDW_POPWIN_CAMERAINFO);
    return ShowPopup(hosting, CameraInfoPopup(wparam));
}

int PopWin_Version(HWND hosting, int, int) {
    const int state = GetVerMismatch();
    // Only states 1 and 2 name which firmware is too old; any other state opens nothing. The box
    // has no timeout, so it waits for its button.
    if (state != 1 && state != 2) return 0;
    return ShowPopup(hosting, {IDW_POPWIN_VERSION, kTxtVersionMismatch,
                               state == 1 ? kTxtFirstFirmwareOld : kTxtSecondFirmwareOld, kKindNormal,
                               kSetOne, kNoTimeOut, 0, kTxtYes});
}

// Types 1 and 0 share one limit, types 2 and 3 another. This is more than a test: a full pair may
// lose an entry here, so call it once and push the new entry when it returns 1.
int CheckAlertInfoCount(int type) {
    // Each pair gives up its lower type first; a pair full of its higher type refuses the lower.
    const bool firstPair = type == 0 || type == 1;
    const int lower = firstPair ? 1 : 2;
    const int higher = firstPair ? 0 : 3;
    if (SystemUiNeighbours().alertGetCount(lower) + SystemUiNeighbours().alertGetCount(higher) <
        MAX_ALERTS_PER_PAIR)
        return 1;
    // Example: a full pair with three entries of type 2 drops one of them, whether the new alert
    // is type 2 or type 3.
    if (SystemUiNeighbours().alertGetCount(lower) > 0) {
        SystemUiNeighbours().alertDelLastInfo(lower);
        return 1;
    }
    // The pair now holds only its higher type. A new type 2 is refused here, while a new type 3
    // takes the place of an old one.
    if (type == lower) return 0;
    SystemUiNeighbours().alertDelLastInfo(higher);
    return 1;
}

// Looks up a zone's type and texts and passes them on. Only the low byte of the number is used, so
// 0x105 asks for zone 5; any answer but 1 ends it without an alert.
void PopWin_AlertInfo(int, int zone, int) {
    int type = 0;
    char name[VORN_ZONE_TEXT_SIZE] = {};
    char text[VORN_ZONE_TEXT_SIZE] = {};
    if (SystemUiNeighbours().getVORNZoneInfo(zone & 0xFF, &type, name, text) != 1) return;
    PopWin_ZoneAlert(type, name, text);
}

// The screen wakes even when the name or text is missing; such an alert is then neither stored nor
// shown.
void PopWin_ZoneAlert(int type, const char* name, const char* text) {
    WakeScreen();
    if (name == nullptr || text == nullptr || name[0] == '\0' || text[0] == '\0') return;
    if (CheckAlertInfoCount(type) == 1)
        SystemUiNeighbours().alertPushInfo(type, name, text, GetCurTimeValSec(), 0);
    // Read after the push, so the new entry counts too. A type 1 alert is urgent while the type 0
    // list holds an entry; a type 0 alert alone stays at level 1.
    const bool urgent = SystemUiNeighbours().alertGetCount(3) > 0 ||
                        SystemUiNeighbours().alertGetCount(2) > 0 ||
                        (SystemUiNeighbours().alertGetCount(0) > 0 && type == 1);
    ShowAlertDialog(type, urgent ? 2 : 1);
}

// Maps an alarm kind to an alert type and a text, stores it and shows the dialog. Kinds 1 and 2
// become type 3, kind 3 type 2 and kind 4 type 1; the fault bits matter only for other kinds.
void PopWin_ArmAlert(HWND, int alarmKind, int faultBits, const char* name) {
    struct Alert {
        int type;
        const char* name;
        const char* text;
    };
    Alert alert{};
    switch (alarmKind) {
        case 1:
            alert = {3, name, "INTRUSION MESSAGE"};
            break;
        case 2:
            alert = {3, name, "SAFETY MESSAGE"};
            break;
        case 3:
            alert = {2, name, "WARNING MESSAGE"};
            break;
        case 4:
            alert = {1, "MISSINGKEY", "MISSINGKEY_CONTENT"};
            break;
        default:
            // The bits are compared as a whole value. When neither matches, the function returns
            // before the screen is woken or anything is stored.
            if (faultBits == 0x20000)
                alert = {2, name, "POWER MISSING MESSAGE"};
            else if (faultBits == 0x200000)
                alert = {2, name, "BATTERY MESSAGE"};
            else
                return;
            break;
    }
    // A refused entry skips only the push; the screen still wakes and the dialog still shows the
    // lists. The final 1 differs from the 0 that PopWin_ZoneAlert passes.
    if (CheckAlertInfoCount(alert.type) == 1)
        SystemUiNeighbours().alertPushInfo(alert.type, alert.name, alert.text, GetCurTimeValSec(), 1);
    WakeScreen();
    // Only type 2 asks WarningLevel: with a type 3 entry in the lists it gives 2, without one 1.
    // All other types pass 1.
    ShowAlertDialog(alert.type, alert.type == 2 ? WarningLevel() : 1);
}

// src/voicemessage/voicemessage_ui.cpp
//
// The page's rows always show the store, row k message k: after a recording the store may have
// reused a message's slot, and after a deletion the messages below move up, so every change
// makes the rows again from the store instead of patching single rows.
#include "voicemessage_ui.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "autounlock_interface.h"
#include "ctrlfactory.h"
#include "driverinterface.h"
#include "langtext.h"
#include "listview.h"
#include "mediainterface.h"
#include "osa_dir.h"
#include "osa_file.h"
#include "popwin.h"
#include "settingpage.h"
#include "settings_texts.h"
#include "statusbar.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "voicemessage.h"
#include "winlist.h"
#include "zel_button_basic.h"
#include "zel_progressbar_basic.h"
#include "zel_scrollbar_basic.h"
#include "zel_spinbutton_basic.h"

namespace {

enum : int {
    kTextNotice = 170,
    kTextTitle = 349,
    kTextDirection = 348,
    kTextRecordNew = 351,
    kTextSaveAbsence = 352,
    kTextListen = 353,
    kTextAbsence = 360,
    kTextRecordingMax = 361,
    kTextAbsenceActive = 363,
    kTextOpenAbsence = 364,
    kTextVolume = 365,
    kTextDeleteQuestion = 366,
    kTextDeleteMessage = 367,
    kTextDateTime = 475,
    kTextNoRoom = 543,
};
constexpr const char* kUnreadPicture = "./res/misc/unread.png";
constexpr const char* kRecordPicture = "./res/control/DES_AS_10_CF_record_def_BLU.png";
constexpr const char* kStopPicture = "./res/control/DES_AS_10_CF_stop_def_BLU.png";
constexpr const char* kStopDisabledPicture = "./res/control/DES_AS_10_CF_stop_dis_BLU.png";
constexpr const char* kPlayPicture = "./res/control/DES_AS_10_CF_play_def_BLU.png";
// The icon box is 32 by 32 pixels (197 - 165 and 164 - 132) and ends 8 pixels left of the progress
// bar, which starts at 205.
constexpr RECT kRecordIcon{165, 132, 197, 164};
constexpr RECT kProgressRect{205, 132, 595, 221};
// Starting, stopping and the check of GetPlayAudioPriority must all use this same value, since the
// listen dialog tells by it whether its own sound is still the one playing.
constexpr int kPlayPriority = 4;
constexpr int kShortestPlayMs = 100;
constexpr int kCodecRecordPath = 4;

// One instance serves the page and both dialogs, and it outlives their windows. Each window
// therefore resets its own part when it opens: InitPage the rows and bitmaps, the record dialog
// btRecordStatus, InitListenDialog the play fields.
struct PageState {
    std::array<int, VOICEMESSAGE_MAX> rows{};  // row k's list-view handle
    BITMAP unread{};
    BITMAP recordIcon{};
    int btRecordStatus = 0;  // record dialog: 1 while recording
    // One char longer than the field and zeroed before each recording, so a name that fills
    // VOICEMESSAGE_PATH_FIELD chars still ends in a zero.
    char recordPath[VOICEMESSAGE_PATH_FIELD + 1] = "";
    int btPlayStatus = 0;  // listen dialog: 1 while playing
    // Is -1 while nothing plays.
    int playChannel = -1;  // the channel the message plays on
    int playPosition = 0;
    // Taken from the message's iPlayTime, or 0 when there is no message, which keeps the play
    // button from doing anything.
    int playTimeMs = 0;
};
PageState& state() {
    static PageState s;
    return s;
}

void PressTone() {
    PlayTouchScreenTone();
}

HWND List(HWND page) {
    return GetDlgItem(page, IDC_VOICEME_LISTVIEW);
}

// ---- the page -----------------------------------------------------------------------------------

// Column 1: the source, or "[ Absence Message ]" for the absence message.
void MessageLabel(const VOICEMESSAGE_ITEM& rec, char* out, std::size_t size) {
    if (rec.bForOutdoor != 0) {
        std::snprintf(out, size, "[ %s ]", GetText(kTextAbsence));
        return;
    }
    char source[VOICEMESSAGE_PATH_FIELD];
    VMGetSourceText(rec.eSource, source);
    // Passed through "%s" so that a percent sign in the source text is not read as a format; text
    // longer than size is cut.
    std::snprintf(out, size, "%s", source);
}

// Fills one row from the store. ShowMessages uses it for the whole list; SaveForAbsence and Listen
// call it for a single row, which is enough there because changing a flag moves no message.
void ShowMessageRow(HWND list, int row) {
    auto& s = state();
    // Positions shift after a deletion, so the store is given the row's handle anew at each
    // redraw.
    VMSetItemByPos(row, s.rows[static_cast<std::size_t>(row)]);
    const VOICEMESSAGE_ITEM* rec = VMGetRecordByPos(row);
    if (rec == nullptr) return;
    // The picture's address lies in the static page state, so it stays valid after this function
    // returns. A read message gets no picture.
    ListViewSetCell(list, row, 0, "", rec->bRead == 0 ? &s.unread : nullptr);
    // The "[ %s ]" form adds four characters, so the 8 spare bytes hold them and the ending zero;
    // a longer label is cut by snprintf.
    char label[VOICEMESSAGE_PATH_FIELD + 8];
    MessageLabel(*rec, label, sizeof label);
    ListViewSetCell(list, row, 1, label, nullptr);
    // The record is reached through a const pointer, while the formatter is handed a non-const
    // address, so it works on a copy.
    DATE_TIME_S when = rec->stDateTime;
    char date[DATETIME_TEXT_SIZE] = "";
    FormatDateTimeNew(&when, date);
    ListViewSetCell(list, row, 2, date, nullptr);
}

// The buttons that act on the selected message are grey while there is none to act on.
void EnableMessageButtons(HWND page) {
    const BOOL any = VMGetTotal() > 0 ? TRUE : FALSE;
    EnableWindow(GetDlgItem(page, IDC_VOICEME_BT_LISTEN), any);
    EnableWindow(GetDlgItem(page, IDC_VOICEME_BT_DELETEONE), any);
    // On a slave this button is created disabled, and skipping it here keeps it that way even when
    // there are messages.
    if (SettingPageIsSlave() == 0) EnableWindow(GetDlgItem(page, IDC_VOICEME_BT_SETOUTDOOR), any);
}

void ShowMessages(HWND page) {
    const HWND list = List(page);
    // The lambda holds list by reference, so it may be used during this call but must not be kept
    // for later.
    ListViewSyncRows(list, state().rows.data(), VMGetTotal(), [&](int row) { ShowMessageRow(list, row); });
    EnableMessageButtons(page);
}

void ChooseRow(HWND page, int row) {
    ListViewChooseRow(List(page), GetDlgItem(page, IDC_VOICEME_SCROLLBAR), row);
}

// Called after each step here that can change the number of unread messages: a deletion, a first
// listening and a new recording.
void ShowNewTotal() {
    SetSTMessage(ST_MESSAGE_VOICE, VMGetNewTotal());
}

// The selected row's position, -1 for none.
int SelectedPosition(HWND page) {
    return ListViewSelectedRow(List(page), state().rows.data(), VOICEMESSAGE_MAX);
}

// Needs SettingPageCreate to have run. The listen button is the page's button at OK's place, named
// in kPage, so it gets its caption here and is missing from the table below.
void CreatePageControls(HWND page) {
    struct Button {
        int id;
        RECT rc;
        int text;
        int disabled;
    };
    // The buttons are 191 by 60 pixels with tops 75 apart (42, 117, 192), which leaves gaps of 15.
    const Button buttons[] = {
        {IDC_VOICEME_BT_CREATE, {603, 42, 794, 102}, kTextRecordNew, 0},
        {IDC_VOICEME_BT_SETOUTDOOR, {603, 117, 794, 177}, kTextSaveAbsence, SettingPageIsSlave()},
        {IDC_VOICEME_BT_DELETEONE, {603, 192, 794, 252}, kTextDeleteMessage, 0},
    };
    for (const Button& b : buttons) CreateButtonCtrl(page, &b.rc, b.id, GetText(b.text), b.disabled);
    SetWindowText(GetDlgItem(page, IDC_VOICEME_BT_LISTEN), GetText(kTextListen));
    CreateListPageList(page, IDC_VOICEME_LISTVIEW, IDC_VOICEME_SCROLLBAR, VMGetTotal());
}

// The order matters: the unread picture is loaded and the columns are set up before ShowMessages
// fills the rows, and the first row is selected once it exists.
void InitPage(HWND page) {
    auto& s = state();
    LoadBitmapFromFile(HDC_SCREEN, &s.unread, kUnreadPicture);
    LoadBitmapFromFile(HDC_SCREEN, &s.recordIcon, kRecordPicture);
    const HWND list = List(page);
    constexpr LISTVIEW_COLUMN kColumns[] = {{50, 0}, {273, 0}, {210, 0}};
    PrepareListPageList(list, kColumns, 3);
    // The state is static and may still hold handles from an earlier opening of the page, whose
    // list is gone.
    s.rows.fill(0);
    ShowMessages(page);
    if (VMGetTotal() > 0) ListViewSelectFirstRow(list);
}

// Expects pos to have a record, which DealVoiceMessageCmd has checked. The absence message cannot
// be deleted while absence is on; with absence off it can.
void DeleteSelected(HWND page, int pos) {
    VOICEMESSAGE_ITEM* rec = VMGetRecordByPos(pos);
    if (GetAbsenceStatus() != 0 && rec->bForOutdoor != 0) {
        MessageBoxEx(page, GetText(kTextWarning), GetText(kTextAbsenceActive), 2, 2, 0, 0);
        return;
    }
    // Answer 1 goes ahead; any other answer leaves the message in place.
    if (MessageBoxEx(page, GetText(kTextConfirm), GetText(kTextDeleteQuestion), 3, 4, 0, 0) != 1) return;
    // The record pointer must not be used after this call, as its slot no longer belongs to the
    // message.
    VMDel(rec);
    // The rows are made again before one is chosen, because the positions have changed. Of
    // messages 0 to 4, deleting 2 moves old message 3 to position 2, and that one is then
    // selected.
    ShowMessages(page);
    ChooseRow(page, pos);
    ShowNewTotal();
}

// Keeps at most one message marked for absence by clearing the old mark before setting the new
// one, and redraws just the two rows concerned. If absence is off, it then offers to turn it on.
void SaveForAbsence(HWND page, int pos) {
    const HWND list = List(page);
    int item = 0;
    const int old = VMFindForOutdoor(&item);
    if (old == pos) return;
    // A door call would play nothing to the visitor while it records them.
    if (RefuseGoneRecording(page, VMGetFilePathByPos(pos)) != 0) return;
    // A negative position means that no message was marked before.
    if (old >= 0) {
        VMSetForOutdoor(VMGetRecordByPos(old), 0);
        ShowMessageRow(list, old);
    }
    VMSetForOutdoor(VMGetRecordByPos(pos), 1);
    ShowMessageRow(list, pos);
    if (GetAbsenceStatus() != 0) return;
    if (MessageBoxEx(page, GetText(kTextConfirm), GetText(kTextOpenAbsence), 3, 5, 0, 0) == 1) {
        // Turning absence on also switches call transfer off and resets auto unlock; answering no
        // leaves both as they are.
        SetAbsenceStatus(1);
        SetCallTransferStatus(0);
        AutoUnlockResetDefault();  // auto unlock and absence exclude each other
    } else {
        SetAbsenceStatus(0);
    }
}

void Listen(HWND page, int pos) {
    // Refused here, not at play, so that no page offers a message there is nothing of.
    if (RefuseGoneRecording(page, VMGetFilePathByPos(pos)) != 0) return;
    VOICEMESSAGE_ITEM* rec = VMGetRecordByPos(pos);
    // The message is marked read before the dialog opens, whether or not it is then played. One
    // already read needs no new row or count.
    if (rec->bRead == 0) {
        VMSetRead(rec);
        ShowMessageRow(List(page), pos);
        ShowNewTotal();
    }
    ListenVoiceMessage(page, pos);
}

void DealVoiceMessageCmd(HWND page, WPARAM wParam) {
    const int id = LOWORD(wParam);
    // Recording needs no selected message, so it is handled before the selection is looked up;
    // otherwise it could not be used on an empty list.
    if (id == IDC_VOICEME_BT_CREATE) {
        if (VMHasRoomForRecording() != 0)
            CreateVoiceMessage(page);
        else
            MessageBoxEx(page, GetText(kTextNotice), GetText(kTextNoRoom), 4, 2, 1, 0);
        return;
    }
    const int pos = SelectedPosition(page);
    // DeleteSelected, SaveForAbsence and Listen use the record without a null check of their own
    // and rely on this one.
    if (pos < 0 || VMGetRecordByPos(pos) == nullptr) return;
    switch (id) {
        case IDC_VOICEME_BT_SETOUTDOOR:
            SaveForAbsence(page, pos);
            return;
        case IDC_VOICEME_BT_DELETEONE:
            DeleteSelected(page, pos);
            return;
        case IDC_VOICEME_BT_LISTEN:
            Listen(page, pos);
            return;
        default:
            return;
    }
}

void DrawPageHeader(HWND, HDC hdc) {
    constexpr int kHeadings[] = {kTextDirection, kTextDateTime};
    // The two headings are 273 pixels apart (329 - 56), the same as the second column's 273 in
    // InitPage, so the two must be changed together.
    constexpr int kXs[] = {56, 329};
    ListPageDrawHeader(hdc, kHeadings, kXs, 2);
}

constexpr SETTINGPAGE kPage{IDW_VOICEMESSAGE, kTextTitle, IDC_VOICEME_BT_RETURN, IDC_VOICEME_BT_LISTEN,
                            DrawPageHeader};

// Cases that break rather than return go on to SettingPageProc. MSG_COMMAND has to, since the
// return button has no case of its own here.
LRESULT VoiceMessageProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            SettingPageCreate(page, kPage);
            CreatePageControls(page);
            return 0;
        case MSG_INITDIALOG:
            InitPage(page);
            return 0;
        case MSG_ERASEBKGND:
            ListMenuEraseBackground(page, wParam, lParam);
            return 0;
        case MSG_COMMAND:
            DealVoiceMessageCmd(page, wParam);
            break;
        case MSG_SCROLL_NOTIFY:
            ListViewScrollFixedPage(List(page), static_cast<int>(wParam), state().rows.data());
            return 0;
        // Sent by VM_RecordStop once the new message is in the store.
        case MSG_VOICEMESSAGE_NEWMSG:
            ShowMessages(page);
            ChooseRow(page, 0);
            ShowNewTotal();
            return 0;
        case MSG_DESTROY:
            // The bitmaps live in static state, which no destructor cleans up when the page
            // closes, and the next InitPage loads them again.
            UnloadBitmap(&state().unread);
            UnloadBitmap(&state().recordIcon);
            break;
        default:
            break;
    }
    return SettingPageProc(page, message, wParam, lParam, kPage);
}

// ---- what both dialogs share --------------------------------------------------------------------

// The dialog's button at OK's place shows a picture instead of a caption.
void CreateDialogControls(HWND dlg, const SETTINGPAGE& def, const char* picture, int progressText) {
    SettingPageCreate(dlg, def);
    SetWindowText(GetDlgItem(dlg, def.okId), "");
    SetBTFGPicture(dlg, def.okId, picture);
    ZEL_PROGRESSBARINI bar;
    bar.kind = 2;
    // The record dialog keeps this maximum, so a full bar means the recording has reached its
    // limit. The listen dialog replaces it with the message's own play time.
    bar.max = VOICEMESSAGE_PLAYTIME_MAX;
    bar.step = 1;
    bar.textid = progressText;
    CreateZELProgressBarWindow(dlg, IDC_VOICEME_PROGRESS, &kProgressRect, &bar);
}

bool ProgressFinished(WPARAM wParam) {
    return LOWORD(wParam) == IDC_VOICEME_PROGRESS && HIWORD(wParam) == ZELPBN_FINISHED;
}

// ---- the record dialog --------------------------------------------------------------------------

void DrawRecordIcon(HDC hdc) {
    FillBoxWithBitmap(hdc, kRecordIcon.left, kRecordIcon.top, kRecordIcon.right - kRecordIcon.left,
                      kRecordIcon.bottom - kRecordIcon.top, &state().recordIcon);
}

// Paints straight to the window so that the change shows at once; DrawRecording puts the icon back
// on a later repaint.
void ShowRecordIcon(HWND dlg, bool recording) {
    const HDC hdc = GetClientDC(dlg);
    if (recording) {
        DrawRecordIcon(hdc);
    } else {
        // Erasing means painting the box over in one colour, which has to match the dialog's
        // background or a square would remain.
        SetBrushColor(hdc, RGB2Pixel(hdc, 14, 22, 50));
        FillBox(hdc, kRecordIcon.left, kRecordIcon.top, kRecordIcon.right - kRecordIcon.left,
                kRecordIcon.bottom - kRecordIcon.top);
    }
    ReleaseDC(hdc);
}

// The name made here must stay in recordPath until VM_RecordStop hands it to the store.
void VM_RecordStart(HWND dlg) {
    auto& s = state();
    SetBTFGPicture(dlg, IDC_VOICEME_BT_RECORD, kStopPicture);
    ShowRecordIcon(dlg, true);
    std::memset(s.recordPath, 0, sizeof s.recordPath);
    VMCreateNewFileName(s.recordPath);
    // The page goes on while the codec settles; the recording keeps its sound from then on.
    if (GetAudioDeviceFlag() != 0) Audio_ControlLater(kCodecRecordPath);
    MicCtrlOff();
    Audio_record_start(s.recordPath);
}

// Ends the recording, stores it and tells the page.
void VM_RecordStop(HWND dlg) {
    auto& s = state();
    // Cleared first, because the bar's finish notice and MSG_DESTROY both test this flag; a
    // recording that has been stopped is thus not stored a second time.
    s.btRecordStatus = 0;
    SetBTFGPicture(dlg, IDC_VOICEME_BT_RECORD, kRecordPicture);
    ShowRecordIcon(dlg, false);
    // Recording ends before the file is given to the store, and the page is told last, since it
    // fills its rows from the store.
    Audio_record_stop();
    VMAddRecord(VOICEMESSAGE_SOURCE_LOCAL, s.recordPath);
    SendMessage(GetHosting(dlg), MSG_VOICEMESSAGE_NEWMSG, 0, 0);
}

void EnableRecordButtons(HWND dlg, BOOL on) {
    EnableWindow(GetDlgItem(dlg, IDC_VOICEME_BT_RECORD), on);
    EnableWindow(GetDlgItem(dlg, IDC_VOICEME_BT_BACK), on);
}

void OnRecordButton(HWND dlg) {
    auto& s = state();
    if (s.btRecordStatus != 0) {
        VM_RecordStop(dlg);
        SetPBStatus(dlg, IDC_VOICEME_PROGRESS, MSG_PB_STOP);
        return;
    }
    // Asked again although the page asked before opening the dialog: several recordings can be
    // made in one visit, and each takes space.
    if (VMHasRoomForRecording() == 0) {
        MessageBoxEx(dlg, GetText(kTextError), GetText(kTextNoRoom), 1, 2, 1, 0);
        return;
    }
    s.btRecordStatus = 1;
    // The interval counts in ticks of 10 ms, so 100 makes the one second during which the buttons
    // stay off.
    SetTimer(dlg, TIMER_VOICEME_RECORD, 100);
    VM_RecordStart(dlg);
    SetPBStatus(dlg, IDC_VOICEME_PROGRESS, MSG_PB_PLAY);
    // A recording cannot be stopped or left during its first second.
    EnableRecordButtons(dlg, FALSE);
}

void DrawRecording(HWND, HDC hdc) {
    if (state().btRecordStatus != 0) DrawRecordIcon(hdc);
}

constexpr SETTINGPAGE kRecordDialog{IDW_VOICEMESSAGE_RECORD, kTextTitle, IDC_VOICEME_BT_BACK,
                                    IDC_VOICEME_BT_RECORD, DrawRecording};

// A recording can end in three ways: by the button, by the bar running full, or by the dialog
// closing. All three go through VM_RecordStop and keep the message.
LRESULT CreateVoiceMessageProc(HWND dlg, int message, WPARAM wParam, LPARAM lParam) {
    auto& s = state();
    switch (message) {
        case MSG_CREATE:
            s.btRecordStatus = 0;
            CreateDialogControls(dlg, kRecordDialog, kRecordPicture, kTextRecordingMax);
            // The button is disabled only during a recording's first second, when it shows the
            // stop picture, so its disabled look is that of stop.
            SetBTFGPictureDisable(dlg, IDC_VOICEME_BT_RECORD, kStopDisabledPicture);
            return 0;
        case MSG_COMMAND:
            // A high word of 0 is a plain click; other notifications from the button are passed
            // on.
            if (LOWORD(wParam) == IDC_VOICEME_BT_RECORD && HIWORD(wParam) == 0) {
                OnRecordButton(dlg);
                return 0;
            }
            if (ProgressFinished(wParam)) {
                if (s.btRecordStatus != 0) VM_RecordStop(dlg);
                return 0;
            }
            break;
        case MSG_TIMER:
            if (wParam == TIMER_VOICEME_RECORD) {
                // Killed at its first tick, as the timer would otherwise repeat.
                KillTimer(dlg, TIMER_VOICEME_RECORD);
                EnableRecordButtons(dlg, TRUE);
                return 0;
            }
            break;
        case MSG_DESTROY:
            if (s.btRecordStatus != 0) {
                // The timer is still installed if the dialog goes away within the recording's
                // first second.
                if (IsTimerInstalled(dlg, TIMER_VOICEME_RECORD)) KillTimer(dlg, TIMER_VOICEME_RECORD);
                VM_RecordStop(dlg);
            }
            break;
        default:
            break;
    }
    return SettingPageProc(dlg, message, wParam, lParam, kRecordDialog);
}

// ---- the listen dialog --------------------------------------------------------------------------

void VMSetVolumeProc(HWND, ZEL_SPINBUTTON* data, int) {
    SetAudioVolume(data->pos);  // the sound now playing only: the ring volume stays
}

// Resets the state and picture without touching the sound, so it also serves when playing has
// already ended by itself.
void ShowStopped(HWND dlg) {
    auto& s = state();
    s.btPlayStatus = 0;
    s.playChannel = -1;
    SetBTFGPicture(dlg, IDC_VOICEME_BT_PLAY, kPlayPicture);
}

void StopPlaying(HWND dlg) {
    // The channel has to be read before ShowStopped sets it to -1.
    play_audio_stop(state().playChannel, kPlayPriority);
    ShowStopped(dlg);
}

void OnPlayButton(HWND dlg) {
    auto& s = state();
    // This also covers a missing message, whose play time was set to 0.
    if (s.playTimeMs <= kShortestPlayMs) return;
    if (s.btPlayStatus != 0) {
        StopPlaying(dlg);
        SetPBStatus(dlg, IDC_VOICEME_PROGRESS, MSG_PB_STOP);
        return;
    }
    // Playing starts at the volume the spin button shows now, so a change made earlier in this
    // dialog carries over to the next play.
    const int channel = PlayRecording(dlg, VMGetFilePathByPos(s.playPosition), kPlayPriority,
                                      GetSPBPos(dlg, IDC_VOICEME_SPB_VOLUME));
    // On failure nothing has been changed yet, so the button still shows play and can be pressed
    // again.
    if (channel < 0) return;
    s.btPlayStatus = 1;
    s.playChannel = channel;
    SetPBStatus(dlg, IDC_VOICEME_PROGRESS, MSG_PB_PLAY);
    SetBTFGPicture(dlg, IDC_VOICEME_BT_PLAY, kStopPicture);
}

void CreateListenControls(HWND dlg, const SETTINGPAGE& def) {
    CreateDialogControls(dlg, def, kPlayPicture, 0);
    const RECT label{608, 42, 794, 71};
    CreateStaticCtrl(dlg, &label, IDC_VOICEME_ST_VOLUME, GetText(kTextVolume));
    ZEL_SPINBUTTONINI spin;
    spin.kind = SPB_KIND_DIGIT;
    spin.min = GetRingVolMin();
    spin.max = GetRingVolMax();
    // The ring volume is just the starting value, and the ring limits bound the range.
    spin.pos = GetRingVolume();
    spin.step = 1;
    spin.pressproc = PressTone;
    spin.buttonupproc = VMSetVolumeProc;
    const RECT volume{603, 72, 794, 131};
    CreateZELSpinButtonWindow(dlg, IDC_VOICEME_SPB_VOLUME, &volume, &spin);
}

void InitListenDialog(HWND dlg, int position) {
    auto& s = state();
    // A negative position is taken as the first message, so -1 becomes 0.
    s.playPosition = position < 0 ? 0 : position;
    s.btPlayStatus = 0;
    s.playChannel = -1;
    const VOICEMESSAGE_ITEM* rec = VMGetRecordByPos(s.playPosition);
    s.playTimeMs = rec != nullptr ? rec->iPlayTime : 0;
    if (rec == nullptr) return;
    char source[VOICEMESSAGE_PATH_FIELD];
    VMGetSourceText(rec->eSource, source);
    DATE_TIME_S when = rec->stDateTime;
    char date[DATETIME_TEXT_SIZE] = "";
    FormatDateTimeNew(&when, date);
    // Two texts that fill their buffers, the two spaces and one ending zero need
    // VOICEMESSAGE_PATH_FIELD + DATETIME_TEXT_SIZE + 1 bytes, one less than this.
    char text[VOICEMESSAGE_PATH_FIELD + DATETIME_TEXT_SIZE + 2];
    std::snprintf(text, sizeof text, "%s  %s", source, date);
    SetPBText(dlg, IDC_VOICEME_PROGRESS, text);
    SetPBRange(dlg, IDC_VOICEME_PROGRESS, 0, s.playTimeMs);
}

constexpr SETTINGPAGE kListenDialog{IDW_VOICEMESSAGE_LISTEN, kTextTitle, IDC_VOICEME_BT_BACK,
                                    IDC_VOICEME_BT_PLAY, nullptr};

LRESULT ListenVoiceMessageProc(HWND dlg, int message, WPARAM wParam, LPARAM lParam) {
    auto& s = state();
    switch (message) {
        case MSG_CREATE:
            CreateListenControls(dlg, kListenDialog);
            return 0;
        case MSG_INITDIALOG:
            // The position given to ListenVoiceMessage arrives here as lParam.
            InitListenDialog(dlg, static_cast<int>(lParam));
            return 0;
        case MSG_COMMAND:
            if (LOWORD(wParam) == IDC_VOICEME_BT_PLAY && HIWORD(wParam) == 0) {
                OnPlayButton(dlg);
                return 0;
            }
            if (ProgressFinished(wParam)) {
                // The bar runs from the press, the message only once the codec has settled: one
                // still playing ends by itself (MSG_STOPAUDIO_NOTIFY); one gone without a word
                // (never started) is stopped here.
                if (s.btPlayStatus != 0 && GetPlayAudioPriority() != kPlayPriority) StopPlaying(dlg);
                return 0;
            }
            break;
        case MSG_STOPAUDIO_NOTIFY:
            // After StopPlaying the flag is already 0, so a notice that follows the user's own
            // stop changes nothing.
            if (s.btPlayStatus != 0) {
                ShowStopped(dlg);
                SetPBStatus(dlg, IDC_VOICEME_PROGRESS, MSG_PB_STOP);
            }
            return 0;
        case MSG_DESTROY:
            // Without this the sound could go on after its dialog is gone.
            if (s.btPlayStatus != 0) StopPlaying(dlg);
            break;
        default:
            break;
    }
    return SettingPageProc(dlg, message, wParam, lParam, kListenDialog);
}

}  // namespace

int VoiceMessage(HWND host, int, int) {
    return SettingPageRun(host, VoiceMessageProc, 0);
}

int CreateVoiceMessage(HWND page) {
    return SettingPageRun(page, CreateVoiceMessageProc, 0);
}

int ListenVoiceMessage(HWND page, int position) {
    return SettingPageRun(page, ListenVoiceMessageProc, position);
}

// Returns 1 if the disk holding the user directory has VOICEMESSAGE_RECORD_ROOM free, else 0. A
// failed disk query counts as no room, so recording is then refused.
int VMHasRoomForRecording() {
    std::uint32_t total = 0, used = 0, free = 0;
    if (OSA_GetDiskInfo(OSA_GetUserDir(), &total, &used, &free) == 0) return 0;
    return OSA_DiskHasRoom(free, VOICEMESSAGE_RECORD_ROOM) ? 1 : 0;
}

// src/callhistory/callhistory_ui_detail.cpp — the record's detail page.
//
// Deleting asks the history page to delete its selected row, after showing the record that
// takes the deleted one's place; a short timer then brings the counter, the picture and the
// button up to date.
#include "callhistory_ui_detail.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bidi.h"
#include "callhistory.h"
#include "callhistory_decodecache.h"
#include "callhistory_ui.h"
#include "ctrlfactory.h"
#include "desktop.h"
#include "driverinterface.h"
#include "image.h"
#include "intercom.h"
#include "langtext.h"
#include "listview.h"
#include "mediainterface.h"
#include "osa_file.h"
#include "popwin.h"
#include "protocol.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "winlist.h"
#include "yuv2rgb.h"
#include "zel_button_basic.h"
#include "zel_progressbar_basic.h"
#include "zel_spinbutton_basic.h"

namespace {

// Shows one call record with its text, snapshots and voice recording. CallHistoryDetail keeps the
// caller's CALLHISTORY_DETAIL pointer, and the handlers read and change the current index and
// total through it. CallHistoryUpdateContent sets the text and the snapshot path, then
// CallHistoryUpdateBmp decodes and draws the picture, so the two run in that order. Spin presses,
// tab taps and deletions put the picture off to a short timer, so that a quick series of presses
// costs one decode. The `playing` flag and the channel have to change together whenever sound
// starts or ends.
enum : int {
    kTextCamera = 335,
    kTextConfirm = 174,
    kTextBack = 180,
    kTextOutdoorStation = 465,
    kTextGateStation = 466,
    kTextIndoorStation = 467,
    kTextGuardUnit = 468,
    kTextHistory = 473,
    kTextDetail = 477,
    kTextDeleteEntry = 478,
    kTextAskDeleteEntry = 481,
    // How long the recording has played: a duration, which a language may name otherwise than the
    // clock's time (text 230).
    kTextPlayingTime = 583,
};
constexpr int TIMER_CALLHISTORY_BTNDIR = 25068;
constexpr int TIMER_CALLHISTORY_GROUP = 25069;
constexpr int TIMER_CALLHISTROY_DEL = 25070;
// KillTimers goes through this list, so a new timer has to be added here to be stopped when the
// page is destroyed.
constexpr int kTimers[] = {TIMER_CALLHISTORY_BTNDIR, TIMER_CALLHISTORY_GROUP, TIMER_CALLHISTROY_DEL};
constexpr int kStepTicks = 30;
constexpr int kDeleteTicks = 5;
constexpr int JPEGDEC_THREE_QUARTERS = 6;
constexpr int AUDIO_PATH_PLAYBACK = 11;
constexpr int AUDIO_PATH_IDLE = 12;
constexpr int kVoicePriority = 4;
constexpr int kVoiceVolume = 4;
// The lower bound of the progress bar's range: a file that reports 0 still gives the bar 100 to
// run through.
constexpr int kShortestPlayback = 100;
constexpr const char* kPlayIcon = "./res/control/DES_AS_10_CF_play_def_BLU.png";
constexpr const char* kStopIcon = "./res/control/DES_AS_10_CF_stop_def_BLU.png";

constexpr int kPictureX = 6, kPictureY = 42, kPictureW = 480, kPictureH = 360;
// Spans the three tabs and the gaps between them, so that a change of tab repaints this strip and
// not the picture.
constexpr RECT kTabColumn{489, 192, 600, 402};

struct SnapTab {
    RECT rc;
    int selected;
};
constexpr int s_szSnapNumText[CALLHISTORY_SNAPSHOT_MAX] = {497, 498, 499};

// `detail` is borrowed from the caller and not freed here, while `picture` belongs to the page and
// is released by FreePicture. A channel of -1 means that no sound is held. The first tab starts as
// the selected one.
struct DetailState {
    CALLHISTORY_DETAIL* detail = nullptr;
    char title[600] = "";
    char snapshotPath[CALLHISTORY_PATH_LEN] = "";
    BITMAP picture{};
    int snapshotCount = 0;
    int snapshot = 0;
    int playing = 0;
    int channel = -1;
    std::array<SnapTab, CALLHISTORY_SNAPSHOT_MAX> tabs{
        {{{489, 192, 600, 252}, 1}, {{489, 267, 600, 327}, 0}, {{489, 342, 600, 402}, 0}}};
};
// The one instance survives the dialog, so values of the last page remain until CreatePage,
// CallHistoryUpdateContent and MSG_INITDIALOG set them again.
DetailState& state() {
    static DetailState s;
    return s;
}

// Gives 0 for a type without a case, which TextOf turns into an empty string instead of looking up
// a text.
int KindText(std::uint32_t type) {
    switch (type) {
        case CALLHISTORY_ENTRY_OUTDOOR:
            return kTextOutdoorStation;
        case CALLHISTORY_ENTRY_GATE:
            return kTextGateStation;
        case CALLHISTORY_ENTRY_GUARD:
            return kTextGuardUnit;
        case CALLHISTORY_ENTRY_INDOOR:
            return kTextIndoorStation;
        case CALLHISTORY_ENTRY_CAMERA:
            return kTextCamera;
        default:
            return 0;
    }
}

const char* TextOf(int id) {
    return id != 0 ? GetText(id) : "";
}

void FreePicture() {
    UnloadBitmap(&state().picture);
    // The empty struct matters: DrawPicture tests bmBits to choose the default picture, and a
    // later call must not find the released bits again.
    state().picture = BITMAP{};
}

// An empty file counts as missing, so it is not handed to the decoder.
bool FileHasBytes(const char* path) {
    return path != nullptr && path[0] != '\0' && OSA_FileIsExist(path) && OSA_FileGetSizeEx(path) > 0;
}

// Decodes the snapshot into the large picture; a snapshot that does not decode leaves it empty.
void DecodePicture(const char* path) {
    int width = 0, height = 0;
    const std::uint8_t* frame = JpegDec_start(path, &width, &height, JPEGDEC_THREE_QUARTERS);
    // The old picture goes even if decoding failed; otherwise the previous snapshot would stay on
    // screen under the new record. The sizes are used only with a valid frame.
    FreePicture();
    if (frame != nullptr)
        YUV422ToBitmap(frame, static_cast<short>(width), static_cast<short>(height), &state().picture);
}

void DrawPicture(HDC hdc) {
    BITMAP* shown = state().picture.bmBits != nullptr ? &state().picture : &g_CallHistoryLargeDefaultBmp;
    FillBoxWithBitmap(hdc, kPictureX, kPictureY, kPictureW, kPictureH, shown);
}

void ShowPlayControls(HWND page, bool show) {
    for (const int id : {IDC_HISTORYDETAIL_PLAY, IDC_HISTORYDETAIL_PROGRESS})
        ShowWindow(GetDlgItem(page, id), show ? SW_SHOW : SW_HIDE);
}

// May be called with nothing playing: the bar and the icon are reset, and the audio stop is
// skipped at channel -1.
void StopPlayback(HWND page) {
    auto& s = state();
    // Cleared before the sound is stopped, so that an end-of-sound message caused by the stop
    // finds 0 in OnSoundEnded and changes nothing.
    s.playing = 0;
    SendDlgItemMessage(page, IDC_HISTORYDETAIL_PROGRESS, MSG_PB_STOP, 0, 0);
    SetBTFGPicture(page, IDC_HISTORYDETAIL_PLAY, kPlayIcon);
    if (s.channel >= 0) play_audio_stop(s.channel, kVoicePriority);
    s.channel = -1;
}

void StartPlayback(HWND page) {
    auto& s = state();
    // A record without a voice recording has no path, and the press then does nothing.
    const char* path = CallHistoryQueryVoice(s.detail->index);
    if (path == nullptr || path[0] == '\0') return;
    const int time = CheckFilePlayTime(path);
    const int channel = PlayRecording(page, path, kVoicePriority, kVoiceVolume);
    if (channel < 0) return;  // refused (a call, no file): the audio path stays as it is
    // The page goes on while the codec settles; the recording starts once it has.
    Audio_ControlLater(AUDIO_PATH_PLAYBACK);
    s.channel = channel;
    SetBTFGPicture(page, IDC_HISTORYDETAIL_PLAY, kStopIcon);
    // The bar's range follows the file's playing time: a time of 1500 is used as it is, while 40
    // is raised to 100.
    SendDlgItemMessage(page, IDC_HISTORYDETAIL_PROGRESS, MSG_PB_SETRANGE, 0,
                       std::max(time, kShortestPlayback));
    SendDlgItemMessage(page, IDC_HISTORYDETAIL_PROGRESS, MSG_PB_PLAY, 0, 0);
    // Set only here, past the early returns, so a refused start leaves the page in its stopped
    // state.
    s.playing = 1;
}

void KillTimers(HWND page) {
    for (const int timer : kTimers)
        if (IsTimerInstalled(page, timer)) KillTimer(page, timer);
}

// Sets the others to 0 in the same pass, so that one tab at a time is selected.
void SelectTab(int tab) {
    for (int n = 0; n < CALLHISTORY_SNAPSHOT_MAX; ++n)
        state().tabs[static_cast<std::size_t>(n)].selected = n == tab;
}

// Mode 1, the list of intercom records, gets an empty title.
void BuildTitle() {
    auto& s = state();
    if (s.detail->iMode == 1)
        s.title[0] = '\0';
    else
        std::snprintf(s.title, sizeof s.title, "%s > %s", GetText(kTextHistory), GetText(kTextDetail));
}

void PaintTabs(HWND page, HDC hdc) {
    const auto& s = state();
    const gal_pixel normal = RGB2Pixel(hdc, 9, 26, 78);
    // The whole strip is filled first, because the tabs leave gaps, such as from y 252 to 267,
    // that would keep old pixels.
    SetBrushColor(hdc, normal);
    FillBox(hdc, kTabColumn.left, kTabColumn.top, kTabColumn.right - kTabColumn.left,
            kTabColumn.bottom - kTabColumn.top);
    // The tabs are buttons of a kind, read along each row with the buttons beside them: in their font.
    SelectFont(hdc, GetWindowFont(GetDlgItem(page, IDC_HISTORYDETAIL_BACK)));
    for (int n = 0; n < CALLHISTORY_SNAPSHOT_MAX; ++n) {
        const SnapTab& tab = s.tabs[static_cast<std::size_t>(n)];
        // A tab without a snapshot is drawn dim and is not highlighted even if marked selected;
        // with one snapshot, tabs 1 and 2 are dim. A negative count dims them all.
        const bool usable = n < s.snapshotCount;
        SetBrushColor(hdc, usable && tab.selected ? RGB2Pixel(hdc, 58, 84, 133) : normal);
        FillBox(hdc, tab.rc.left, tab.rc.top, tab.rc.right - tab.rc.left, tab.rc.bottom - tab.rc.top);
        SetTextColor(hdc, usable ? PIXEL_lightwhite : RGB2Pixel(hdc, 126, 152, 179));
        RECT rc = tab.rc;
        DrawText(hdc, GetText(s_szSnapNumText[n]), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

void PaintPage(HWND page) {
    const HDC hdc = BeginPaint(page);
    SetBkMode(hdc, BM_TRANSPARENT);
    DrawTitleBar(hdc, state().title);
    DrawPicture(hdc);
    PaintTabs(page, hdc);
    EndPaint(page, hdc);
}

void TapTab(HWND page, int x, int y) {
    auto& s = state();
    // Only tabs that have a snapshot react, and the count is cut to the size of the tab array.
    for (int n = 0; n < std::min(s.snapshotCount, CALLHISTORY_SNAPSHOT_MAX); ++n) {
        const RECT& rc = s.tabs[static_cast<std::size_t>(n)].rc;
        // The edges do not count as hits: for the first tab x has to be 490..599 and y 193..251,
        // and a tap at y 260 falls between two tabs.
        if (x <= rc.left || x >= rc.right || y <= rc.top || y >= rc.bottom) continue;
        if (s.tabs[static_cast<std::size_t>(n)].selected) return;
        SelectTab(n);
        // Restarting the wait means that only the tab tapped last is decoded; its number is read
        // from s.snapshot at the tick.
        KillTimers(page);
        SetTimer(page, TIMER_CALLHISTORY_BTNDIR, kStepTicks);
        s.snapshot = n;
        PlayTouchScreenTone();
        InvalidateRect(page, &kTabColumn, FALSE);
        return;
    }
}

// Each press restarts the timer, so the record is loaded once the presses have paused. The spin
// button counts from 1 and the index from 0: position 3 is index 2.
void OnSpin(HWND spin, ZEL_SPINBUTTON* data, int) {
    const HWND page = GetParent(spin);
    KillTimers(page);
    SetTimer(page, TIMER_CALLHISTORY_GROUP, kStepTicks);
    state().detail->index = static_cast<std::int16_t>(data->pos - 1);
}

void CreateControls(HWND page) {
    const CALLHISTORY_DETAIL& d = *state().detail;
    const RECT info{489, 42, 600, 192};
    CreateStaticCtrl(page, &info, IDC_HISTORYDETAIL_INFO, "");
    ZEL_SPINBUTTONINI spin;
    spin.kind = SPB_KIND_FRACTION;
    spin.min = 1;
    spin.max = d.totalNum;
    // The index counts from 0, the spin button from 1; OnSpin takes the 1 off again.
    spin.pos = d.index + 1;
    spin.step = 1;
    spin.pressproc = [] { PlayTouchScreenTone(); };
    spin.buttonupproc = OnSpin;
    const RECT spinRc{603, 42, 794, 102};
    CreateZELSpinButtonWindow(page, IDC_HISTORYDETAIL_SPIN, &spinRc, &spin);
    SetWindowText(GetDlgItem(page, IDC_HISTORYDETAIL_SPIN), "SPB_KIND_DIRECTION");
    SetSPBFont(page, IDC_HISTORYDETAIL_SPIN, 16, 0);
    ZEL_PROGRESSBARINI bar;
    bar.kind = 1;
    // Only a starting range; StartPlayback replaces it with the recording's own.
    bar.max = 1000;
    bar.step = 1;
    bar.textid = kTextPlayingTime;
    const RECT barRc{603, 117, 794, 177};
    CreateZELProgressBarWindow(page, IDC_HISTORYDETAIL_PROGRESS, &barRc, &bar);
    const RECT play{603, 192, 794, 252}, del{603, 267, 794, 327}, back{603, 342, 794, 402};
    CreateButtonCtrl(page, &play, IDC_HISTORYDETAIL_PLAY, "", 0);
    SetBTFGPicture(page, IDC_HISTORYDETAIL_PLAY, kPlayIcon);
    CreateButtonCtrl(page, &del, IDC_HISTORYDETAIL_DELETE, GetText(kTextDeleteEntry), 0);
    CreateButtonCtrl(page, &back, IDC_HISTORYDETAIL_BACK, GetText(kTextBack), 0);
}

void CreatePage(HWND page) {
    auto& s = state();
    WLCreateNewWindow(page, IDW_CALLHISTORY_DETAIL, TYPE_FUNCWIN);
    // Has to come before CreateControls, which derives the spin button's position from the index.
    s.detail->index = std::max<std::int16_t>(s.detail->index, 0);
    CreateControls(page);
    SelectTab(0);
    SetWindowElementAttr(page, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 255));
    if (GetEngineerDelHistoryStatus() == 0) EnableWindow(GetDlgItem(page, IDC_HISTORYDETAIL_DELETE), FALSE);
}

// The 1 stands for a question already answered. The message is sent, not posted, so the history
// page has dealt with it before the code here goes on.
void SendDeleteToList(CALLHISTORY_DETAIL& d) {
    SendMessage(d.hParent, MSG_COMMAND, IDC_CALLHISTORY_DELENTRY, 1);
}

// The history page deletes whichever row is selected in its list, so this has to come before
// SendDeleteToList.
void ChooseInList(const CALLHISTORY_DETAIL& d, int row) {
    SendDlgItemMessage(d.hParent, IDC_CALLHISTORY_LIST, LVM_CHOOSEITEM, static_cast<WPARAM>(row), 0);
}

// Shows the neighbouring record under its old number, deletes, and lets the index settle. With 5
// records, deleting index 0 shows record 1 and keeps index 0; deleting index 2 shows record 3 and
// keeps index 2, since record 3 moves down to 2; deleting index 4 shows record 3 and lowers the
// index to 3.
void DeleteShown(HWND page) {
    auto& d = *state().detail;
    if (d.totalNum <= 0 || d.index < 0) return;
    if (MessageBoxEx(page, GetText(kTextConfirm), GetText(kTextAskDeleteEntry), 3, 4, 0, 0) != 1) return;
    // The button stays off until AfterDelete runs, so that another deletion does not begin before
    // the counter and the picture have caught up.
    if (!IsTimerInstalled(page, TIMER_CALLHISTROY_DEL)) {
        EnableWindow(GetDlgItem(page, IDC_HISTORYDETAIL_DELETE), FALSE);
        SetTimer(page, TIMER_CALLHISTROY_DEL, kDeleteTicks);
    }
    const int i = d.index, n = d.totalNum;
    // The last record leaves nothing to show, so the page closes. A total of 0 also keeps
    // DestroyPage from reporting a row to an empty list.
    if (n == 1) {
        StopPlayback(page);
        d.totalNum = 0;
        d.index = 0;
        SendDeleteToList(d);
        SendMessage(page, MSG_CLOSE, 0, 0);
        return;
    }
    // The record that takes the deleted one's place is shown first.
    if (i == 0) {
        CallHistoryUpdateContent(page, 1);
        ChooseInList(d, 0);
    } else if (i == n - 1) {
        CallHistoryUpdateContent(page, i - 1);
        ChooseInList(d, i);
        // No record follows the last one, so the index steps back to the one now shown.
        --d.index;
    } else {
        CallHistoryUpdateContent(page, i + 1);
        ChooseInList(d, i);
    }
    SendDeleteToList(d);
    // Lowered only after the history page has handled the deletion; the tick that follows builds
    // the counter from it.
    --d.totalNum;
}

void AfterDelete(HWND page) {
    const auto& d = *state().detail;
    KillTimer(page, TIMER_CALLHISTROY_DEL);
    char counter[16];
    std::snprintf(counter, sizeof counter, "%d/%d", d.index + 1, d.totalNum);
    counter[8] = '\0';  // the caption holds 8 characters
    SetWindowText(GetDlgItem(page, IDC_HISTORYDETAIL_SPIN), counter);
    SetSPBPos(page, IDC_HISTORYDETAIL_SPIN, d.index + 1);
    SetSPBRange(page, IDC_HISTORYDETAIL_SPIN, 1, d.totalNum);
    InvalidateRect(GetDlgItem(page, IDC_HISTORYDETAIL_SPIN), nullptr, TRUE);
    // The path was stored before the deletion, when the rows still had their old numbers, and it
    // still belongs to the record now shown, so no new lookup is needed.
    CallHistoryUpdateBmp(page, state().snapshotPath);
    EnableWindow(GetDlgItem(page, IDC_HISTORYDETAIL_DELETE), TRUE);
}

void DealCommand(HWND page, WPARAM wParam) {
    auto& s = state();
    if (LOWORD(wParam) == IDC_HISTORYDETAIL_PROGRESS && HIWORD(wParam) == ZELPBN_FINISHED) {
        // The bar runs from the press, the recording only once the codec has settled: one still
        // playing ends the page's playing by itself (OnSoundEnded); one gone without a word
        // (never started) is stopped here.
        if (s.playing != 0 && GetPlayAudioPriority() != kVoicePriority) StopPlayback(page);
        return;
    }
    // Compared as a whole, so a notification with a nonzero code in its high word matches none of
    // these ids.
    switch (wParam) {
        case IDC_HISTORYDETAIL_BACK:
            // Marks a return by Back; DestroyPage reports the row to the history page only with
            // this mark.
            s.detail->bBack = 1;
            SendMessage(page, MSG_CLOSE, 0, 0);
            break;
        case IDC_HISTORYDETAIL_PLAY:
            if (s.playing != 0)
                StopPlayback(page);
            else
                StartPlayback(page);
            break;
        case IDC_HISTORYDETAIL_DELETE:
            DeleteShown(page);
            break;
        default:
            break;
    }
}

void OnTimer(HWND page, WPARAM timer) {
    auto& s = state();
    switch (timer) {
        case TIMER_CALLHISTORY_GROUP:
            KillTimer(page, timer);
            // Must run before the picture is updated, because it stores the path of the new
            // record's first snapshot.
            CallHistoryUpdateContent(page, s.detail->index);
            CallHistoryUpdateBmp(page, s.snapshotPath);
            break;
        case TIMER_CALLHISTROY_DEL:
            AfterDelete(page);
            break;
        case TIMER_CALLHISTORY_BTNDIR:
            KillTimer(page, timer);
            // Another snapshot of the same record: only the path and the picture change, so the
            // text and a running recording are left alone.
            CallHisGetSnapshotFile(s.detail->index, s.snapshot, s.snapshotPath);
            CallHistoryUpdateBmp(page, s.snapshotPath);
            break;
        default:
            break;
    }
}

// The end of a sound: the recording's, when one plays.
void OnSoundEnded(HWND page) {
    auto& s = state();
    // Sounds other than the recording also end with this message, and so does one that
    // StopPlayback has already dealt with.
    if (s.playing == 0) return;
    SetBTFGPicture(page, IDC_HISTORYDETAIL_PLAY, kPlayIcon);
    SendDlgItemMessage(page, IDC_HISTORYDETAIL_PROGRESS, MSG_PB_STOP, 0, 0);
    s.playing = 0;
    // The sound is already over, so the channel is only forgotten and not stopped, unlike in
    // StopPlayback.
    s.channel = -1;
    Audio_ControlLater(AUDIO_PATH_IDLE);
}

void DestroyPage(HWND page) {
    auto& s = state();
    FreePicture();
    StopPlayback(page);
    KillTimers(page);
    // Reported only after Back and while records remain. It is posted, so this window's teardown
    // does not wait for the list to select the row and request thumbnails.
    if (s.detail->bBack == 1 && s.detail->totalNum != 0)
        PostMessage(s.detail->hParent, MSG_CALLHISTORY_DETAIL, static_cast<WPARAM>(s.detail->index), 0);
    WLDeleteWindow(page, IDW_CALLHISTORY_DETAIL, TYPE_FUNCWIN);
}

}  // namespace

// Builds five lines: date, time, direction, outcome and caller. If either part of the record
// cannot be read it returns 0 and leaves `text` untouched, so the caller has to check the result
// before using the buffer.
int CallHistoryRecordText(int row, char* text, int size) {
    DATE_TIME_S when{};
    int action = 0, direction = 0, read = 0;
    std::uint32_t type = 0;
    char name[CALLHISTORY_NAME_FIELD] = "";
    if (CallHistoryGetMisc(row, &when, &action, &direction, &read) != 1 ||
        CallHistoryGetEntry(row, &type, name) != 1)
        return 0;
    char date[DATE_TEXT_SIZE] = "", time[TIME_TEXT_SIZE] = "";
    FormatDateTime(&when, date, time);
    const char* lines[] = {date, time, TextOf(CallHistoryDirectionText(direction, static_cast<int>(type))),
                           TextOf(CallHistoryActionText(action))};
    const char* kind = TextOf(KindText(type));
    const char* party = nullptr;  // null: the kind alone ends the text
    // Off Keltix only an outdoor station is followed by its name field; the other kinds stand
    // alone.
    if (IsKeltixProtocol() == 0) {
        if (type == CALLHISTORY_ENTRY_OUTDOOR) party = name;
    } else if (type == CALLHISTORY_ENTRY_INDOOR || type == CALLHISTORY_ENTRY_INTERCOM) {
        // On Keltix an indoor or intercom caller is looked up by its address. A stored name
        // replaces the kind altogether; without one, the kind is followed by the name field.
        const char* stored = CallOutGetNameByAddr(std::atoi(name), 0);
        if (stored != nullptr && stored[0] != '\0')
            kind = stored;
        else
            party = name;
    } else if (type != CALLHISTORY_ENTRY_GUARD) {
        party = name;
    }
    const std::string caller = party != nullptr ? JoinInReadingOrder({kind, " ", party}) : std::string(kind);
    // Cut to `size`, which includes the terminating null, so a long caller's name loses its end.
    std::snprintf(text, static_cast<std::size_t>(size), "%s\n%s\n%s\n%s\n%s", lines[0], lines[1], lines[2],
                  lines[3], caller.c_str());
    return 1;
}

void CallHistoryUpdateContent(HWND page, int row) {
    auto& s = state();
    row = std::max(row, 0);
    // The recording belongs to the record being left, so it must not play on under the new one.
    if (s.channel >= 0 || s.playing != 0) StopPlayback(page);
    s.snapshot = 0;
    BuildTitle();
    s.snapshotCount = CallHistoryGetSnapshotNum(row);
    // A negative count ends the update here: the text and the path stay as they were, and the tabs
    // are drawn dim at the next paint.
    if (s.snapshotCount < 0) return;
    CallHisGetSnapshotFile(row, 0, s.snapshotPath);
    char text[256];
    if (CallHistoryRecordText(row, text, sizeof text) != 1) return;
    SetWindowText(GetDlgItem(page, IDC_HISTORYDETAIL_INFO), text);
    const char* voice = CallHistoryQueryVoice(row);
    // A record without a voice recording hides both the play button and the progress bar.
    ShowPlayControls(page, voice != nullptr && voice[0] != '\0');
    SelectTab(0);
    InvalidateRect(page, &kTabColumn, FALSE);
}

// Draws straight to the window without waiting for a paint message; the picture stays in the
// state, so a later MSG_PAINT draws the same one. A missing or empty file leads to the default
// picture.
void CallHistoryUpdateBmp(HWND page, const char* path) {
    if (FileHasBytes(path))
        DecodePicture(path);
    else
        FreePicture();
    const HDC hdc = GetClientDC(page);
    DrawPicture(hdc);
    ReleaseDC(hdc);
}

LRESULT CallHistoryDetailProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    auto& s = state();
    switch (message) {
        case MSG_CREATE:
            DeclareTitleBar(page);
            CreatePage(page);
            break;
        case MSG_INITDIALOG:
            CallHistoryUpdateContent(page, s.detail->index);
            // Only decoded here and not drawn, since the picture is kept for MSG_PAINT to show.
            if (FileHasBytes(s.snapshotPath)) DecodePicture(s.snapshotPath);
            s.playing = 0;
            break;
        case MSG_ERASEBKGND:
            PageEraseBackground(page, wParam, lParam);
            return 0;
        case MSG_PAINT:
            PaintPage(page);
            return 0;
        case MSG_LBUTTONDOWN:
            TapTab(page, LOSWORD(lParam), HISWORD(lParam));
            break;
        case MSG_COMMAND:
            DealCommand(page, wParam);
            break;
        case MSG_TIMER:
            OnTimer(page, wParam);
            break;
        case MSG_STOPAUDIO_NOTIFY:
            OnSoundEnded(page);
            break;
        case MSG_CLOSE:
            EndDialog(page, 0);
            return 0;
        case MSG_DESTROY:
            DestroyPage(page);
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(page, message, wParam, lParam);
}

int CallHistoryDetail(HWND parent, CALLHISTORY_DETAIL* detail) {
    if (detail == nullptr) return 0;
    // Stored before the dialog runs, because MSG_CREATE already reads it. The struct has to stay
    // valid until DestroyPage has used it for the last time.
    state().detail = detail;
    return RunPageDialog(parent, CallHistoryDetailProc, reinterpret_cast<LPARAM>(detail));
}

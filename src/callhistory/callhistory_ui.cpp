// src/callhistory/callhistory_ui.cpp — the "HISTORY" page.
//
// Thumbnails come from the decoder thread: the page posts a request for the rows on screen and
// raises the shared counter, so that a newer request or a cancel stops the one in hand. The
// controls that change the list stay disabled until the decoder has served the first request,
// and Delete Entry from a deletion until the next one.
#include "callhistory_ui.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "SnapshotCopy.h"
#include "blackwhitelist.h"
#include "callhistory.h"
#include "callhistory_decodecache.h"
#include "callhistory_ui_detail.h"
#include "ctrlfactory.h"
#include "desktop.h"
#include "langtext.h"
#include "listview.h"
#include "miscellan.h"
#include "newwin.h"
#include "onCfgFile.h"
#include "osa.h"
#include "osa_thr.h"
#include "popwin.h"
#include "protocol.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_scrollbar_basic.h"

// Runs the list of call records as a dialog: CallHistory stores the mode and opens it, and
// CallHistoryProc hands each message to a helper. MSG_CREATE loads the records and builds the
// controls, MSG_INITDIALOG fills the list, and a timer then starts the decoder with its first
// request. Records are addressed by row number, so state().rows, the list's items and the record
// store have to shrink together. The selected row decides what details, deletion and the copy
// button act on. In mode 1 the decoder is not started, so the controls do not wait for it.
int g_CallHistoryTotal = 0;

namespace {

enum : int {
    kTextWarning = 169,
    kTextNotice = 170,
    kTextConfirm = 174,
    kTextBack = 180,
    kTextBlacklistAdded = 387,
    kTextBlacklistAddFailed = 388,
    kTextBlacklistFull = 384,
    kTextBlacklistExists = 383,
    kTextAddToBlacklist = 385,
    kTextAskBlacklist = 386,
    kTextSurveillance = 432,
    kTextHistory = 473,
    kTextLastActivity = 474,
    kTextDateTime = 475,
    kTextDetails = 476,
    kTextDeleteEntry = 478,
    kTextDeleteAll = 479,
    kTextAskDeleteAll = 480,
    kTextAskDeleteEntry = 481,
    kTextIn = 484,
    kTextOut = 485,
    kTextCopySnapshots = 493,
    kTextDirection = 495,
    kTextSnapshots = 496,
    kTextUnknown = 544,
};
// Indexed by an action from 0 to CALLHISTORY_ACTION_COUNT inclusive, hence the + 1. The 544 at
// both ends is the id of kTextUnknown.
constexpr int kActionTexts[CALLHISTORY_ACTION_COUNT + 1] = {544, 487, 488, 489, 490, 486, 491, 492, 544};

constexpr int TIMER_CALLHISTORY_SCROLL = 25050;
constexpr int TIMER_CALLHISTORY_UI1 = 25071;
constexpr int kDecoderStartTicks = 50;
constexpr int kScrollReportTicks = 20;
constexpr int kDeleteAllBox = 4;  // SnapCopyWindow's "Delete All" busy box
// The delete-all worker has ended: the page closes its busy box.
constexpr int MSG_CALLHISTORY_DELALL_DONE = MSG_USER + 0x346;

// The columns share the list's 533 pixels: a date and time, and the longest direction and last
// activity of every language, each on one line and an em clear of the next column's text.
constexpr LISTVIEW_COLUMN kColumns[] = {
    {105, kTextSnapshots}, {155, kTextDateTime}, {125, kTextDirection}, {148, kTextLastActivity}};
// In the same order as kColumns, so that heading n stands over column n.
constexpr int kHeadings[] = {kTextSnapshots, kTextDateTime, kTextDirection, kTextLastActivity};
// Each heading starts 6 pixels into its column: the columns begin at 0, 105, 260 and 385, which
// gives 6, 111, 266 and 391. A changed width in kColumns has to be carried over here.
constexpr int kHeadingX[] = {6, 111, 266, 391};

// The single instance outlives the dialog, so whatever an earlier opening left behind must be set
// again on the next one. deletingAll is atomic because the delete-all worker writes it on its own
// thread while the page reads it.
struct PageState {
    std::array<int, CALLHISTORY_MAX> rows{};  // the list's item handle of each row
    int mode = 0;
    int firstShown = 0;  // reported to the scroll bar after the detail page
    int copyCaption = kTextCopySnapshots;
    std::atomic<int> deletingAll{0};
};
PageState& state() {
    static PageState s;
    return s;
}

HWND List(HWND page) {
    return GetDlgItem(page, IDC_CALLHISTORY_LIST);
}

// EnableWindow is called only when the state really changes, so repeating a request leaves the
// control alone.
void Enable(HWND page, int id, bool enable) {
    const HWND control = GetDlgItem(page, id);
    if ((IsWindowEnabled(control) != FALSE) != enable) EnableWindow(control, enable ? TRUE : FALSE);
}

// Rule A: the controls that change or leave the list; the engineer switch keeps the deletions off.
void EnableListControls(HWND page, bool enable) {
    for (const int id : {IDC_CALLHISTORY_SCROLL, IDC_CALLHISTORY_DELENTRY, IDC_CALLHISTORY_DELALL,
                         IDC_CALLHISTORY_BACK, IDC_CALLHISTORY_DETAILS})
        Enable(page, id, enable);
    // Has to follow the loop, which has just set both delete buttons to `enable`; placed before
    // it, the switch would be overridden.
    if (GetEngineerDelHistoryStatus() == 0) {
        Enable(page, IDC_CALLHISTORY_DELENTRY, false);
        Enable(page, IDC_CALLHISTORY_DELALL, false);
    }
}

// Callers take a negative result as no selection. The lookup is given the stored handles, so rows
// must match the list's items whenever this is called.
int SelectedRow(HWND page) {
    return ListViewSelectedRow(List(page), state().rows.data(), g_CallHistoryTotal);
}

// Gives -1 both without a selection and for a record that cannot be read; CallHistoryCopyButtonFor
// turns that into a disabled button.
int SelectedEntryType(HWND page) {
    const int row = SelectedRow(page);
    std::uint32_t type = 0;
    char name[CALLHISTORY_NAME_FIELD] = "";
    if (row < 0 || CallHistoryGetEntry(row, &type, name) != 1) return -1;
    return static_cast<int>(type);
}

// Where the selected row is on the screen, 0..4.
int SelectedPlace(HWND page) {
    // The top edge of the selected item's rectangle gives the place. Callers subtract it from the
    // row to find the row at the top of the screen: row 7 at place 2 means that row 5 is on top.
    RECT rc{};
    SendMessage(List(page), LVM_GETSELECTEDITEMRECT, 0, reinterpret_cast<LPARAM>(&rc));
    return ListViewGetRowFromY(rc.top);
}

bool CopySwitchesOn() {
    return GetCustomVersionFlag() == 0 && GetEngineerCopySnapshotStatus() != 0;
}

bool CopyPossible(bool cardMounted) {
    return cardMounted && CallHistoryGetSnapshotTotal() >= 1 && CopySwitchesOn();
}

// A caption of 0 or an enable of -1 leaves that part as it is. The last caption is remembered so
// that the text is set only on a change; code that sets the caption elsewhere must update
// copyCaption too, or a later change may be skipped here.
void ApplyCopyButton(HWND page, CallHistoryCopyButton button) {
    const HWND copy = GetDlgItem(page, IDC_CALLHISTORY_COPY);
    if (button.caption != 0 && button.caption != state().copyCaption) {
        state().copyCaption = button.caption;
        SetWindowText(copy, GetText(button.caption));
    }
    if (button.enable >= 0) Enable(page, IDC_CALLHISTORY_COPY, button.enable == 1);
}

// Rule C: the copy button follows the card and, on Keltix, the selected record.
void UpdateCopyButton(HWND page) {
    // Off Keltix the record's type plays no part, so it is not read; the -1 passed instead is not
    // looked at, because CallHistoryCopyButtonFor returns before its switch.
    const bool keltix = IsKeltixProtocol() != 0;
    ApplyCopyButton(page, CallHistoryCopyButtonFor(keltix, keltix ? SelectedEntryType(page) : -1,
                                                   CopyPossible(IsSDCardMounted() != 0)));
}

// After a deletion: on Vallorn the button only goes off with the last snapshot.
void UpdateCopyButtonAfterDelete(HWND page) {
    // On Keltix the selection has moved to another record, whose type may call for another
    // caption, so the button is worked out anew.
    if (IsKeltixProtocol() != 0)
        UpdateCopyButton(page);
    else if (CallHistoryGetSnapshotTotal() == 0)
        Enable(page, IDC_CALLHISTORY_COPY, false);
}

// Rule D: a card inserted or removed while the page is open.
void OnSdCardStatus(HWND page, WPARAM status) {
    if (!CopySwitchesOn()) return;
    const bool keltix = IsKeltixProtocol() != 0;
    const int type = keltix ? SelectedEntryType(page) : -1;
    // For an indoor record the button adds to the black list, which needs no card.
    if (type == CALLHISTORY_ENTRY_INDOOR) return;
    // The card's state comes from the message, not from IsSDCardMounted; the switches were already
    // checked above.
    ApplyCopyButton(
        page, CallHistoryCopyButtonFor(keltix, type, status != 0 && CallHistoryGetSnapshotTotal() >= 1));
}

// The range is passed on unchanged, {-1, -1} included. Callers raise the quit counter first, so
// that the request in hand gives way to this one.
void RequestThumbnails(HWND page, CallHistoryRows rows) {
    const CallHistoryUiInfo info{List(page), rows.first, rows.last, 0};
    ImageDecReq(&info);
}

// The record is read in two parts, and a part that fails leaves its cells empty. The direction
// needs both parts, because its text depends on the entry type.
void SetRowCells(HWND list, int row) {
    DATE_TIME_S when{};
    int action = -1, direction = -1, read = 0;
    std::uint32_t type = 0;
    char name[CALLHISTORY_NAME_FIELD] = "";
    char date[DATETIME_TEXT_SIZE] = "";
    const bool misc = CallHistoryGetMisc(row, &when, &action, &direction, &read) == 1;
    const bool entry = CallHistoryGetEntry(row, &type, name) == 1;
    if (misc) FormatDateTimeNew(&when, date);
    const int directionText = misc && entry ? CallHistoryDirectionText(direction, static_cast<int>(type)) : 0;
    const int actionText = misc ? CallHistoryActionText(action) : 0;
    // Each row starts with the default picture; a decoded thumbnail can only come later, once the
    // decoder has been asked for the row.
    ListViewSetCell(list, row, 0, "", &s_CallHistoryDefaultBmp);
    ListViewSetCell(list, row, 1, date, nullptr);
    ListViewSetCell(list, row, 2, directionText != 0 ? GetText(directionText) : "", nullptr);
    ListViewSetCell(list, row, 3, actionText != 0 ? GetText(actionText) : "", nullptr);
}

void FillList(HWND page) {
    const HWND list = List(page);
    PrepareListPageList(list, kColumns, static_cast<int>(std::size(kColumns)));
    SetNotificationCallback(list, CallHistoryListViewNotifyProc);
    // The array outlives the page and may still hold handles of an earlier list, which mean
    // nothing in this one.
    state().rows.fill(0);
    ListViewSyncRows(list, state().rows.data(), g_CallHistoryTotal,
                     [list](int row) { SetRowCells(list, row); });
    if (g_CallHistoryTotal > 0) ListViewSelectFirstRow(list);
}

void CreatePageControls(HWND page) {
    CreateListPageList(page, IDC_CALLHISTORY_LIST, IDC_CALLHISTORY_SCROLL, g_CallHistoryTotal);
    struct Button {
        int id;
        RECT rc;
        int text;
        int disabled;
    };
    // The last field creates the button disabled. Copy is created enabled and gets its real state
    // from UpdateCopyButton in InitPage.
    const Button buttons[] = {{IDC_CALLHISTORY_DELENTRY, {603, 42, 794, 102}, kTextDeleteEntry, 1},
                              {IDC_CALLHISTORY_DELALL, {603, 117, 794, 177}, kTextDeleteAll, 1},
                              {IDC_CALLHISTORY_COPY, {603, 192, 794, 252}, kTextCopySnapshots, 0},
                              {IDC_CALLHISTORY_BACK, {603, 267, 794, 327}, kTextBack, 1},
                              {IDC_CALLHISTORY_DETAILS, {603, 342, 794, 402}, kTextDetails, 1}};
    for (const Button& b : buttons) CreateButtonCtrl(page, &b.rc, b.id, GetText(b.text), b.disabled);
    // The button has just been created with this caption. If the last opening ended on the
    // black-list caption 385, the remembered value would be wrong and ApplyCopyButton would not
    // set 385 when it is next needed.
    state().copyCaption = kTextCopySnapshots;
    // An empty list has no first thumbnail request to wait for, so its controls are usable at
    // once; otherwise they stay off until the decoder answers or the page finds it does without
    // one.
    EnableListControls(page, g_CallHistoryTotal == 0);
}

void InitPage(HWND page) {
    // The worker of an earlier opening may still be deleting; its busy box is shown again over the
    // new page.
    if (state().deletingAll != 0) SnapCopyWindow(page, kDeleteAllBox, 0);
    if (IsSnapshotCopying() != 0) {
        Enable(page, IDC_CALLHISTORY_DELALL, false);
        ShowSnapCopyProgress();
    }
    SetWindowElementAttr(page, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 255));
    FillList(page);
    // ClosePage leaves the counter at -1, so it has to be cleared before the decoder is started
    // again.
    SetQuitDecoding(0);
    if (g_CallHistoryTotal > 0) {
        // Only mode 0 starts the decoder. In mode 1 no first request would ever report back, so
        // the controls are enabled here.
        if (state().mode == 0)
            SetTimer(page, TIMER_CALLHISTORY_UI1, kDecoderStartTicks);
        else
            EnableListControls(page, true);
    }
    CallHistorySetAllRead();
    UpdateCopyButton(page);
}

void StartDecoder(HWND page) {
    // Makes the timer fire once, so that only one decoder thread is asked for.
    KillTimer(page, TIMER_CALLHISTORY_UI1);
    if (CreateImgDecThr() == 0) {
        EnableListControls(page, true);  // no thumbnails, but the page stays usable
        return;
    }
    RaiseQuitDecoding();
    OSA_SleepMs(10);
    // Asks for the first screen, cut to the rows that exist: 3 records give 0..2, 40 records give
    // 0..4.
    RequestThumbnails(page, {0, std::min(g_CallHistoryTotal - 1, LISTVIEW_PAGE_ROWS - 1)});
}

void Scroll(HWND page, int action) {
    const int selected = SelectedRow(page);
    if (g_CallHistoryTotal == 0 || selected < 0) return;
    // Taken before the list scrolls, because CallHistoryScrollRows works from the old top row: row
    // 7 selected at place 2 gives top 5.
    const int top = selected - SelectedPlace(page);
    RaiseQuitDecoding();
    ListViewScrollFixedPage(List(page), action, state().rows.data());
    RequestThumbnails(page, CallHistoryScrollRows(action, top, g_CallHistoryTotal));
    // Scrolling can leave another record selected, and on Keltix the button depends on its type.
    if (IsKeltixProtocol() != 0) UpdateCopyButton(page);
}

// The detail page was left with Back on `row`: the list shows that row with its thumbnails.
void ReturnFromDetail(HWND page, int row) {
    // The row has to be chosen first, because SelectedPlace below reads where the list has put it.
    // Row 12 at place 4, for example, gives rows 8..12.
    SendMessage(List(page), LVM_CHOOSEITEM, static_cast<WPARAM>(row), 0);
    if (IsKeltixProtocol() != 0) UpdateCopyButton(page);
    const int first = row - SelectedPlace(page);
    const int last = first + LISTVIEW_PAGE_ROWS - 1;
    if (first >= 0 && last >= 0) {
        RaiseQuitDecoding();
        RequestThumbnails(page, {first, last});
    }
    // The scroll bar gets this value from the timer's tick, which posts it together with the
    // total.
    state().firstShown = std::max(first, 0);
    SetTimer(page, TIMER_CALLHISTORY_SCROLL, kScrollReportTicks);
}

// Only a result of 1 counts as consent; however else the box ends, nothing is deleted.
bool Ask(HWND page, int text) {
    return MessageBoxEx(page, GetText(kTextConfirm), GetText(text), 3, 4, 0, 0) == 1;
}

// Empties the list at once and leaves the records themselves to a worker thread, with a busy box
// over the page meanwhile. An empty list returns before the question is asked.
void DeleteAll(HWND page) {
    const HWND list = List(page);
    if (SendMessage(list, LVM_GETITEMCOUNT, 0, 0) <= 0 || !Ask(page, kTextAskDeleteAll)) return;
    // The rows go before the decoder frees their pictures: no cell may show a freed picture.
    SendMessage(list, LVM_DELALLITEM, 0, 0);
    state().rows.fill(0);
    g_CallHistoryTotal = 0;
    if (state().mode == 0) {
        // Stops the decoding in hand before the decoder is asked to drop its pictures. In mode 1
        // there is no decoder to tell.
        SetQuitDecoding(-1);
        const CallHistoryUiInfo info{list, 0, 0, 0};
        ImageDecReqDelAll(&info);
    }
    // Must be cleared before the thread starts: the flag is left at 1 after each busy box, and a
    // new worker would otherwise stop early.
    CallHistorySetDeleteAllStop(0);
    OSA_ThrHndl worker = 0;
    // The mode travels inside the pointer itself, so the worker refers to nothing on this stack.
    void* mode = reinterpret_cast<void*>(static_cast<std::intptr_t>(state().mode));
    if (OSA_ThreadCreate(&worker, __DelAllItemFunc, mode) == 0) {
        SnapCopyWindow(page, kDeleteAllBox, 0);
        CallHistorySetDeleteAllStop(1);  // the box closed early: the worker stops at its next record
    }
    PostMessage(GetDlgItem(page, IDC_CALLHISTORY_SCROLL), MSG_SCROLL_CHANGENUM, static_cast<WPARAM>(-1), 0);
    UpdateCopyButtonAfterDelete(page);
}

// `asked` is true when the detail page has already confirmed the deletion and chosen the row. The
// button is then not switched off and no thumbnails are requested here, since ReturnFromDetail
// requests them when that page is left with Back.
void DeleteEntry(HWND page, bool asked) {
    const int row = SelectedRow(page);
    if (g_CallHistoryTotal <= 0 || row < 0) return;
    if (!asked && !Ask(page, kTextAskDeleteEntry)) return;
    // The page may have gone while the question was open.
    if (!IsWindow(page)) return;
    const bool decoding = state().mode == 0;
    if (!asked) {
        Enable(page, IDC_CALLHISTORY_DELENTRY, false);
        if (decoding) RaiseQuitDecoding();
    }
    auto& rows = state().rows;
    // Read before the shift below overwrites it; LVM_DELITEM needs the handle, not the row.
    const int handle = rows[static_cast<std::size_t>(row)];
    // Closes the gap so that index and row agree again: after deleting row 2, the handle of row 3
    // stands at index 2. The freed last slot becomes 0.
    std::copy(rows.begin() + row + 1, rows.end(), rows.begin() + row);
    rows.back() = 0;
    const int total = g_CallHistoryTotal;
    // Worked out before anything is removed, because the place and the total have to be those from
    // before the deletion.
    const CallHistoryRows decode = CallHistoryRowsAfterDelete(row, SelectedPlace(page), total);
    CallHistory_Del(row);
    MakeCallHis4Ui(state().mode);
    // Read after MakeCallHis4Ui has rebuilt the page's records, and capped at the size of the rows
    // array.
    g_CallHistoryTotal = std::min(CallHistoryGetTotal(), CALLHISTORY_MAX);
    const HWND list = List(page);
    SendMessage(list, LVM_DELITEM, 0, handle);
    // The record that followed takes over the selection, or the one before if the last was
    // deleted. Of 10 rows, deleting 0 selects 0, deleting 4 selects 4 and deleting 9 selects 8.
    const int next = row == 0 ? 0 : row == total - 1 ? row - 1 : row;
    SendMessage(list, LVM_CHOOSEITEM, static_cast<WPARAM>(next), 0);
    PostMessage(GetDlgItem(page, IDC_CALLHISTORY_SCROLL), MSG_SCROLL_CHANGENUM, static_cast<WPARAM>(-1),
                total - 1);
    if (decoding) {
        const CallHistoryUiInfo info{list, decode.first, decode.last, row};
        // Goes before the new request, because the rows in `decode` are numbered as they stand
        // after the deletion.
        ImageDecReqDel(&info);
        if (!asked) RequestThumbnails(page, decode);
    } else {
        // Without a decoder no MSG_IMAGEDECODE_FINISH would switch the button on again.
        Enable(page, IDC_CALLHISTORY_DELENTRY, true);
    }
    UpdateCopyButtonAfterDelete(page);
}

void ShowBox(HWND page, int title, int text, int kind) {
    MessageBoxEx(page, GetText(title), GetText(text), kind, 2, 1, 0);
}

// Rule E: the calling flat of the selected record onto the black list.
void AddToBlacklist(HWND page) {
    std::uint32_t type = 0;
    char room[CALLHISTORY_NAME_FIELD] = "";
    const int row = SelectedRow(page);
    if (row < 0 || CallHistoryGetEntry(row, &type, room) != 1) return;
    if (MessageBoxEx(page, GetText(kTextConfirm), GetText(kTextAskBlacklist), 3, 4, 0, 0) != 1) return;
    // A full list is reported before looking for a duplicate, so a flat already on a full list
    // gets the message that it is full.
    if (BWListGetTotal(TYPE_BLACKLIST) >= BWLIST_MAX_ITEMS)
        ShowBox(page, kTextWarning, kTextBlacklistFull, 4);
    else if (BWListIsExist(TYPE_BLACKLIST, room) != 0)
        ShowBox(page, kTextNotice, kTextBlacklistExists, 4);
    else if (BWList_AddOne(TYPE_BLACKLIST, room) == 1)
        ShowBox(page, kTextNotice, kTextBlacklistAdded, 5);
    else
        ShowBox(page, kTextWarning, kTextBlacklistAddFailed, 6);
}

void CopyOrBlacklist(HWND page) {
    // Off Keltix each record counts as an outdoor one, so the button can only mean copying there.
    const int type =
        IsKeltixProtocol() != 0 ? SelectedEntryType(page) : static_cast<int>(CALLHISTORY_ENTRY_OUTDOOR);
    if (type == CALLHISTORY_ENTRY_INDOOR)
        AddToBlacklist(page);
    else if ((type == CALLHISTORY_ENTRY_OUTDOOR || type == CALLHISTORY_ENTRY_CAMERA) &&
             CopyPossible(IsSDCardMounted() != 0))
        StartSnapshotCopy(reinterpret_cast<void*>(GetDesktopWnd()));
}

// The detail page keeps the address of this local struct and changes its index and total, so
// CallHistoryDetail must not return before that page has finished with it.
void OpenDetail(HWND page) {
    const int row = SelectedRow(page);
    if (SendMessage(List(page), LVM_GETITEMCOUNT, 0, 0) <= 0 || row < 0) return;
    CALLHISTORY_DETAIL detail{page, static_cast<std::int16_t>(row),
                              static_cast<std::int16_t>(CallHistoryGetTotal()), 0, state().mode};
    CallHistoryDetail(page, &detail);
}

// The decoder is told to quit and is stopped before CallHistoryClearUi runs, so the two do not
// overlap. The start timer may still be installed if the page closes before its first tick.
void ClosePage(HWND page) {
    SetQuitDecoding(-1);
    StopImgDecThr();
    CallHistoryClearUi();
    for (const int timer : {TIMER_CALLHISTORY_UI1, TIMER_CALLHISTORY_SCROLL})
        if (IsTimerInstalled(page, timer)) KillTimer(page, timer);
    WLDeleteWindow(page, IDW_CALLHISTORY, TYPE_FUNCWIN);
}

void PaintPage(HWND page) {
    const HDC hdc = BeginPaint(page);
    SetBkMode(hdc, BM_TRANSPARENT);
    DrawTitleBar(hdc, GetText(kTextHistory));
    ListPageDrawHeader(hdc, kHeadings, kHeadingX, static_cast<int>(std::size(kHeadings)));
    EndPaint(page, hdc);
}

}  // namespace

// Never gives 0: an unlisted pair falls through to kTextUnknown. Surveillance on an intercom
// record is such a pair, while the same direction on an outdoor record has its own text.
int CallHistoryDirectionText(int direction, int entryType) {
    const bool known = entryType >= 0 && entryType <= static_cast<int>(CALLHISTORY_ENTRY_CAMERA) &&
                       entryType != static_cast<int>(CALLHISTORY_ENTRY_UNUSED);
    if (known && direction == CALLHISTORY_DIR_INCOMING) return kTextIn;
    if (known && direction == CALLHISTORY_DIR_OUTGOING) return kTextOut;
    if (known && direction == CALLHISTORY_DIR_SURVEILLANCE &&
        entryType != static_cast<int>(CALLHISTORY_ENTRY_INTERCOM))
        return kTextSurveillance;
    return kTextUnknown;
}

// An action outside the table gives 0, which SetRowCells shows as an empty cell.
int CallHistoryActionText(int action) {
    return action >= 0 && action <= static_cast<int>(CALLHISTORY_ACTION_COUNT) ? kActionTexts[action] : 0;
}

// Predicts which rows are on the screen after the action. With 23 rows and row 10 on top, page up
// gives 5..9, page down 15..19, line up 9..13 and line down 11..15.
CallHistoryRows CallHistoryScrollRows(int action, int top, int total) {
    constexpr int P = LISTVIEW_PAGE_ROWS;
    switch (action) {
        case IDS_SCROLL_PAGEUP:
            // Near the start the page stops at the first row: from top 3 the rows are 0..4, not
            // -2..2.
            return top - P < 0 ? CallHistoryRows{0, P - 1} : CallHistoryRows{top - P, top - 1};
        case IDS_SCROLL_PAGEDOWN:
            // A full page must fit below, otherwise the last page is shown: with 23 rows, top 15
            // would reach row 24, so the rows are 18..22.
            return top + 2 * P - 1 < total ? CallHistoryRows{top + P, top + 2 * P - 1}
                                           : CallHistoryRows{total - P, total - 1};
        case IDS_SCROLL_LINEUP:
            return {std::max(top - 1, 0), std::min(top + P - 2, total - 1)};
        case IDS_SCROLL_LINEDOWN:
            return {std::max(top + 1, 0), std::min(top + P, total - 1)};
        default:
            return {-1, -1};
    }
}

// `total` still counts the deleted row, while the result is numbered without it. Of 10 rows,
// deleting row 4 at place 2 keeps 2..6, as the later records move up. Deleting row 8 at place 3
// had 5..9 on screen, and since row 9 no longer exists the window slides to 4..8. With five rows
// or fewer no new row comes into view, so nothing is requested.
CallHistoryRows CallHistoryRowsAfterDelete(int row, int place, int total) {
    const int first = row - place, last = first + LISTVIEW_PAGE_ROWS - 1;
    if (total < LISTVIEW_PAGE_ROWS + 1) return {-1, -1};
    if (last < total - 1) return {first, last};
    if (last == total - 1) return {first - 1, last - 1};
    return {0, 0};
}

CallHistoryCopyButton CallHistoryCopyButtonFor(bool keltix, int entryType, bool copyPossible) {
    const CallHistoryCopyButton copy{copyPossible ? 1 : 0, kTextCopySnapshots};
    // The caption stays as it is off Keltix, where it does not depend on the record.
    if (!keltix) return {copy.enable, 0};
    switch (entryType) {
        case -1:
            return {0, 0};
        case CALLHISTORY_ENTRY_OUTDOOR:
        case CALLHISTORY_ENTRY_CAMERA:
            return copy;
        case CALLHISTORY_ENTRY_GUARD:
            return {0, kTextCopySnapshots};
        case CALLHISTORY_ENTRY_INDOOR:
            return {1, kTextAddToBlacklist};
        default:
            // Entry types without a case leave both the state and the caption as they were last
            // set.
            return {-1, 0};
    }
}

void CallHistoryListViewNotifyProc(HWND list, LRESULT, int code, DWORD) {
    if (code == LVN_ITEMCLK) PlayTouchScreenTone();
    if (code == LVN_SELCHANGE && IsKeltixProtocol() != 0) UpdateCopyButton(GetParent(list));
}

void* __DelAllItemFunc(void* mode) {
    auto& s = state();
    s.deletingAll = 1;
    if (CallHistory_DelAll() == 1) MakeCallHis4Ui(static_cast<int>(reinterpret_cast<std::intptr_t>(mode)));
    // Cleared before the message is posted, so a page that handles it no longer finds the deletion
    // running.
    s.deletingAll = 0;
    // The page is looked up at the end rather than passed in, because it may have been closed or
    // opened anew since the worker started. Posting keeps the worker from waiting for the page.
    if (const HWND page = WLFindWindowByID(IDW_CALLHISTORY); page != 0 && page != HWND_INVALID)
        PostMessage(page, MSG_CALLHISTORY_DELALL_DONE, 0, 0);
    return nullptr;
}

void DealCallHistoryCmd(HWND page, int id, int lParam) {
    switch (id) {
        case IDC_CALLHISTORY_BACK:
            // Goes through MSG_CLOSE so that leaving by the button also stops the decoding.
            SendMessage(page, MSG_CLOSE, 0, 0);
            break;
        case IDC_CALLHISTORY_DELALL:
            DeleteAll(page);
            break;
        case IDC_CALLHISTORY_DELENTRY:
            DeleteEntry(page, lParam == 1);
            break;
        case IDC_CALLHISTORY_DETAILS:
            OpenDetail(page);
            break;
        case IDC_CALLHISTORY_COPY:
            CopyOrBlacklist(page);
            break;
        default:
            break;
    }
}

LRESULT CallHistoryProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            WLCreateNewWindow(page, IDW_CALLHISTORY, TYPE_FUNCWIN);
            // The records are loaded before the controls are created, because the scroll bar and
            // the controls' first state depend on the total.
            MakeCallHis4Ui(state().mode);
            g_CallHistoryTotal = std::min(CallHistoryGetTotal(), CALLHISTORY_MAX);
            CreatePageControls(page);
            break;
        case MSG_INITDIALOG:
            InitPage(page);
            break;
        case MSG_ERASEBKGND:
            ListMenuEraseBackground(page, wParam, lParam);
            return 0;
        case MSG_PAINT:
            PaintPage(page);
            return 0;
        case MSG_LBUTTONDOWN:
            BroadcastTitleCornerTap(LOSWORD(lParam), HISWORD(lParam));
            break;
        case MSG_COMMAND:
            DealCallHistoryCmd(page, static_cast<int>(wParam), static_cast<int>(lParam));
            break;
        case MSG_TIMER:
            if (wParam == TIMER_CALLHISTORY_UI1) {
                StartDecoder(page);
            } else if (wParam == TIMER_CALLHISTORY_SCROLL) {
                KillTimer(page, TIMER_CALLHISTORY_SCROLL);
                PostMessage(GetDlgItem(page, IDC_CALLHISTORY_SCROLL), MSG_SCROLL_CHANGENUM,
                            static_cast<WPARAM>(state().firstShown), g_CallHistoryTotal);
            }
            break;
        case MSG_SCROLL_NOTIFY:
            Scroll(page, static_cast<int>(wParam));
            return 0;
        case MSG_IMAGEDECODE_FINISH:
            EnableListControls(page, true);
            return 0;
        case MSG_CALLHISTORY_DETAIL:
            ReturnFromDetail(page, static_cast<int>(wParam));
            return 0;
        case MSG_CALLHISTORY_DELALL_DONE:
            CloseSnapCopyWindow();
            return 0;
        case MSG_SDCARD_STATUS:
            OnSdCardStatus(page, wParam);
            return 0;
        case MSG_CLOSE:
            // Already set here, so that the decoder can give up its work while the dialog is still
            // closing; ClosePage sets it again.
            SetQuitDecoding(-1);
            EndDialog(page, 0);
            return 0;
        case MSG_DESTROY:
            ClosePage(page);
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(page, message, wParam, lParam);
}

void CallHistoryUIInit() {
    LoadBitmapFromFile(HDC_SCREEN, &s_CallHistoryDefaultBmp, CALLHISTORY_DEFAULT_PICTURE);
    SetQuitDecoding(0);
    DCInit();
}

void CallHistoryUIDeInit() {
    // The thread is stopped before the cache is released, and the picture is cleared after
    // unloading so that no pointer to freed bits remains.
    StopImgDecThr();
    DCDeInit();
    UnloadBitmap(&s_CallHistoryDefaultBmp);
    s_CallHistoryDefaultBmp = BITMAP{};
}

int CallHistory(HWND host, int mode, int) {
    if (const HWND open = WLFindWindowByID(IDW_CALLHISTORY); open != 0 && open != HWND_INVALID) return 0;
    // Values other than 1 become 0. This must be stored before the dialog runs, since MSG_CREATE
    // already loads the records by it.
    state().mode = mode == 1 ? 1 : 0;
    return RunPageDialog(host, CallHistoryProc, mode);
}

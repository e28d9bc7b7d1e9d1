// platform/gui/gui_ctrl_combobox.cpp — "combobox": a read-only line showing the choice above a
// list box of the choices; the list messages go on to the list box.
#include <algorithm>
#include <string>

#include "gui_ctrl.h"

namespace gui {

namespace {
// Builds a combo box from two child windows, a read-only line on top and a list box below it, and
// keeps no record of its own: the items and the selection live in the list box. Item messages are
// translated by ComboToList and sent on with their parameters unchanged. ShowChoice then copies
// the selected text into the line after a change that can move the selection, and ComboNotify does
// the same for a press in the list. Only the press is passed on to the parent as CBN_SELCHANGE.
constexpr int kDefaultItemHeight = 24;
constexpr LRESULT kListId = 1;  // the children
constexpr LRESULT kEditId = 2;

// The combo box forwards its list messages to its list box child.
int ComboToList(int msg) {
    switch (msg) {
        case CB_ADDSTRING:
            return LB_ADDSTRING;
        case CB_DELETESTRING:
            return LB_DELETESTRING;
        case CB_GETCOUNT:
            return LB_GETCOUNT;
        case CB_GETCURSEL:
            return LB_GETCURSEL;
        case CB_SETCURSEL:
            return LB_SETCURSEL;
        case CB_GETLBTEXT:
            return LB_GETTEXT;
        case CB_RESETCONTENT:
            return LB_RESETCONTENT;
        case CB_SETITEMHEIGHT:
            return LB_SETITEMHEIGHT;
        default:
            // Zero tells ComboBoxControlProc that this is no list message, so it goes to
            // ControlDefault.
            return 0;
    }
}

// Shows the chosen text in the combo box's line.
void ShowChoice(HWND combo) {
    const HWND list = GetDlgItem(combo, kListId);
    const LRESULT k = SendMessage(list, LB_GETCURSEL, 0, 0);
    std::string text;
    // With nothing selected the index is -1 and the empty text clears the line.
    if (k >= 0) {
        // LB_GETTEXT copies without a length limit, so the string must have its full size first;
        // the closing null lands on the string's own terminator.
        text.resize(static_cast<std::size_t>(SendMessage(list, LB_GETTEXTLEN, k, 0)));
        SendMessage(list, LB_GETTEXT, k, reinterpret_cast<LPARAM>(text.data()));
    }
    SetWindowText(GetDlgItem(combo, kEditId), text.c_str());
}

void ComboNotify(HWND list, LRESULT, int code, DWORD) {
    const HWND combo = GetParent(list);
    // The list also sends LBN_CLICKED for a press on the row already chosen, which changes nothing
    // here.
    if (code != LBN_SELCHANGE) return;
    // The line is updated before the parent hears of the change, so its handler finds the new text
    // there.
    ShowChoice(combo);
    NotifyParentEx(combo, GetDlgCtrlID(combo), CBN_SELCHANGE, 0);
}

void LayoutCombo(HWND combo, int itemHeight) {
    const RECT rc = ClientRect(combo);
    MoveWindow(GetDlgItem(combo, kEditId), 0, 0, rc.right, itemHeight, TRUE);
    // The list gets what is left below the line, and no negative height: a combo box 20 high with
    // items of 24 gives it 0.
    MoveWindow(GetDlgItem(combo, kListId), 0, itemHeight, rc.right,
               std::max(0L, static_cast<long>(rc.bottom - itemHeight)), TRUE);
}
}  // namespace

LRESULT ComboBoxControlProc(HWND h, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_CREATE: {
            const RECT rc = ClientRect(h);
            const HWND edit = CreateWindowEx("sledit", "", WS_CHILD | WS_VISIBLE | ES_READONLY, WS_EX_NONE,
                                             kEditId, 0, 0, rc.right, kDefaultItemHeight, h, 0);
            const HWND list = CreateWindowEx("listbox", "", WS_CHILD | WS_VISIBLE, WS_EX_NONE, kListId, 0,
                                             kDefaultItemHeight, rc.right,
                                             std::max(0, rc.bottom - kDefaultItemHeight), h, 0);
            if (edit == HWND_INVALID || list == HWND_INVALID) return -1;
            SetNotificationCallback(list, ComboNotify);
            return 0;
        }
        case CB_GETCHILDREN:
            // Either pointer may be null when the caller wants just one child.
            if (auto* e = reinterpret_cast<HWND*>(wParam)) *e = GetDlgItem(h, kEditId);
            if (auto* l = reinterpret_cast<HWND*>(lParam)) *l = GetDlgItem(h, kListId);
            return 0;
        case MSG_FONTCHANGED:
            SetWindowFont(GetDlgItem(h, kEditId), GetWindowFont(h));
            SetWindowFont(GetDlgItem(h, kListId), GetWindowFont(h));
            return 0;
        default:
            break;
    }
    if (const int lbMsg = ComboToList(msg)) {
        const LRESULT r = SendMessage(GetDlgItem(h, kListId), lbMsg, wParam, lParam);
        // The line is as high as a list row, with the same minimum of 1 that the list box applies
        // to itself.
        if (msg == CB_SETITEMHEIGHT) LayoutCombo(h, std::max(1, static_cast<int>(lParam)));
        // Adding a string is not here because it appends and leaves the selection alone.
        if (msg == CB_SETCURSEL || msg == CB_RESETCONTENT || msg == CB_DELETESTRING) ShowChoice(h);
        return r;
    }
    return ControlDefault(h, msg, wParam, lParam);
}

}  // namespace gui

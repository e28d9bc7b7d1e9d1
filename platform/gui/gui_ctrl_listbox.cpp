// platform/gui/gui_ctrl_listbox.cpp — "listbox": a column of texts with one selected.
#include <algorithm>
#include <string>
#include <vector>

#include "gui_ctrl.h"

namespace gui {

namespace {
// Keeps a column of strings for each list box window, with one selected row and the index of the
// first visible row. WithRecord hands ListBoxMessage the window's record, and the messages read or
// change it and ask for a repaint where the view may differ. LB_SETCURSEL and a press both go
// through Select, which also scrolls the row into view. Only a press notifies the parent, so a
// program that sets the selection hears no echo of it.
constexpr int kDefaultItemHeight = 24;
constexpr int kPadding = 4;

// `selected` is -1 or an index into `items`, and `itemHeight` is at least 1 because Select and the
// press handling divide by it.
struct ListBox {
    std::vector<std::string> items;
    int selected = -1;
    int top = 0;
    int itemHeight = kDefaultItemHeight;
};
ControlStore<ListBox>& boxes() {
    static ControlStore<ListBox> s;
    return s;
}

void Paint(HWND h, const ListBox& lb) {
    const RECT rc = ClientRect(h);
    const HDC hdc = BeginPaint(h);
    SetBkMode(hdc, BM_TRANSPARENT);
    for (int k = lb.top; k < static_cast<int>(lb.items.size()); ++k) {
        const int y = (k - lb.top) * lb.itemHeight;
        // Rows follow downwards, so the first one below the client area ends the painting.
        if (y >= rc.bottom) break;
        const bool sel = k == lb.selected;
        if (sel) {
            SetBrushColor(hdc, ElementPixel(h, WE_BGC_SELECTED_ITEM));
            FillBox(hdc, 0, y, rc.right, lb.itemHeight);
        }
        SetTextColor(hdc, ElementPixel(h, sel ? WE_FGC_SELECTED_LOSTFOCUS : WE_FGC_WINDOW));
        RECT box{kPadding, y, rc.right - kPadding, y + lb.itemHeight};
        DrawText(hdc, lb.items[k].c_str(), -1, &box, DT_SINGLELINE | DT_VCENTER);
    }
    EndPaint(h, hdc);
}

void Select(HWND h, ListBox& lb, int k) {
    lb.selected = k;
    // Counts the rows that fit whole, taken as one when the window is lower than a row.
    const int rows = std::max(1, ClientRect(h).bottom / lb.itemHeight);
    // Scrolls no further than needed. With 5 visible rows and k = 9, `top` must lie in 5..9: from
    // 0 it moves to 5, and from 7 it stays.
    if (k >= 0) lb.top = std::clamp(lb.top, k - rows + 1, k);
    InvalidateRect(h, nullptr, TRUE);
}

LRESULT ListBoxMessage(HWND h, ListBox& lb, int msg, WPARAM wParam, LPARAM lParam) {
    // Taken before any change, so LB_ADDSTRING can return it as the new row's index, and
    // LB_DELETESTRING returns one less as the new count.
    const int count = static_cast<int>(lb.items.size());
    // The signed cast makes an index of -1 fail the test.
    const bool inRange = static_cast<long>(wParam) >= 0 && static_cast<long>(wParam) < count;
    switch (msg) {
        case MSG_PAINT:
            Paint(h, lb);
            return 0;
        case LB_ADDSTRING: {
            // With either of these styles lParam points to a LISTBOXITEMINFO, of which only the
            // string is used; otherwise it is the text itself.
            const bool record = (GetWindowStyle(h) & (LBS_CHECKBOX | LBS_USEICON)) != 0;
            const char* text =
                record ? (lParam == 0 ? nullptr : reinterpret_cast<const LISTBOXITEMINFO*>(lParam)->string)
                       : reinterpret_cast<const char*>(lParam);
            if (text == nullptr) return LB_ERR;
            lb.items.emplace_back(text);
            InvalidateRect(h, nullptr, TRUE);
            return count;
        }
        case LB_DELETESTRING:
            if (!inRange) return LB_ERR;
            lb.items.erase(lb.items.begin() + static_cast<long>(wParam));
            // Keeps the selection inside the shorter list: with the last of three rows selected it
            // becomes 1, and deleting the only row gives -1.
            if (lb.selected >= count - 1) lb.selected = count - 2;
            InvalidateRect(h, nullptr, TRUE);
            return count - 1;
        case LB_GETCOUNT:
            return count;
        case LB_GETCURSEL:
            return lb.selected;
        case LB_SETCURSEL:
            // An index of -1 is refused too, so this message cannot clear the selection.
            if (!inRange) return LB_ERR;
            Select(h, lb, static_cast<int>(wParam));
            return lb.selected;
        case LB_GETTEXT:
            if (!inRange || lParam == 0) return LB_ERR;
            // The caller's buffer must hold the whole text and its null, that is LB_GETTEXTLEN
            // plus one byte.
            std::copy(lb.items[wParam].begin(), lb.items[wParam].end(), reinterpret_cast<char*>(lParam));
            reinterpret_cast<char*>(lParam)[lb.items[wParam].size()] = '\0';
            return static_cast<LRESULT>(lb.items[wParam].size());
        case LB_GETTEXTLEN:
            return inRange ? static_cast<LRESULT>(lb.items[wParam].size()) : LB_ERR;
        case LB_RESETCONTENT:
            lb.items.clear();
            lb.selected = -1;
            lb.top = 0;
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case LB_SETITEMHEIGHT:
            lb.itemHeight = std::max(1, static_cast<int>(lParam));
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case MSG_LBUTTONDOWN: {
            // The pen's y is in the high word: with `top` 3 and rows of 24, y = 50 is row 3 + 2 =
            // 5.
            const int k = lb.top + HISWORD(lParam) / lb.itemHeight;
            if (k >= count) return 0;
            // Compared before Select overwrites the old index. A press on the selected row sends
            // only LBN_CLICKED.
            const bool changed = k != lb.selected;
            Select(h, lb, k);
            if (changed) NotifyParentEx(h, GetDlgCtrlID(h), LBN_SELCHANGE, 0);
            NotifyParentEx(h, GetDlgCtrlID(h), LBN_CLICKED, 0);
            return 0;
        }
        default:
            return ControlDefault(h, msg, wParam, lParam);
    }
}

}  // namespace

LRESULT ListBoxControlProc(HWND h, int msg, WPARAM wParam, LPARAM lParam) {
    return WithRecord(boxes(), h, msg, wParam, lParam, ListBoxMessage);
}

}  // namespace gui

// src/settings/listview.cpp
#include "listview.h"

#include <algorithm>

#include "uiservices.h"
#include "zel_scrollbar_basic.h"

namespace {

constexpr int kRowTops[LISTVIEW_PAGE_ROWS] = {1, 65, 129, 193, 257};
constexpr int kClick = 1;

void Select(HWND list, int count, int row) {
    SendMessage(list, LVM_SELECTITEM, static_cast<WPARAM>(std::clamp(row, 0, count - 1)), 0);
}

void Show(HWND list, int count, int row) {
    SendMessage(list, LVM_SHOWITEM, static_cast<WPARAM>(std::clamp(row, 0, count - 1)), 0);
}

}  // namespace

std::int16_t ListViewGetItemIndex(int count, const int* handles, int handle) {
    if (handles == nullptr) return -1;
    for (int n = 0; n < count; ++n)
        if (handles[n] == handle) return static_cast<std::int16_t>(n);
    return -1;
}

int ListViewGetRowFromY(int y) {
    for (int n = 0; n + 1 < LISTVIEW_PAGE_ROWS; ++n)
        if (y >= kRowTops[n] && y < kRowTops[n + 1]) return n;
    return LISTVIEW_PAGE_ROWS - 1;
}

void ListViewScrollFixedPage(HWND list, int action, const int* handles) {
    constexpr int P = LISTVIEW_PAGE_ROWS;
    const int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    if (count < 1) return;
    const auto selected = static_cast<int>(SendMessage(list, LVM_GETSELECTEDITEM, 0, 0));
    const int idx = ListViewGetItemIndex(count, handles, selected);
    if (idx < 0) return;
    RECT rc{};
    SendMessage(list, LVM_GETSELECTEDITEMRECT, 0, reinterpret_cast<LPARAM>(&rc));
    const int r = ListViewGetRowFromY(rc.top);
    const int top = idx - r;
    switch (action) {
        case IDS_SCROLL_PAGEUP:
            if (top - P < 0) {
                Show(list, count, 0);
                Select(list, count, P - 1);
            } else {
                Show(list, count, top - P);
                Select(list, count, top - 1);
            }
            break;
        case IDS_SCROLL_PAGEDOWN:
            if (top + 2 * P - 1 < count) {
                Select(list, count, top + P);
                Show(list, count, top + 2 * P - 1);
            } else {
                Select(list, count, count - P);
                Show(list, count, count - 1);
            }
            break;
        case IDS_SCROLL_LINEUP:
            if (r == 0) {
                Select(list, count, idx);
                if (idx > 0) Show(list, count, idx - 1);
            } else if (r == P - 1) {
                Select(list, count, idx - 1);
                if (idx - P >= 0) Show(list, count, idx - P);
            } else {
                Select(list, count, idx);
                if (top - 1 >= 0) Show(list, count, top - 1);
            }
            break;
        case IDS_SCROLL_LINEDOWN:
            if (r == 0) {
                Select(list, count, idx + 1);
                if (idx + P < count) Show(list, count, idx + P);
            } else {
                Select(list, count, idx);
                Show(list, count, top + P);
            }
            break;
        default:
            break;
    }
}

void ListViewNotifyProc(HWND, LRESULT, int code, DWORD) {
    if (code == kClick) PlayTouchScreenTone();
}

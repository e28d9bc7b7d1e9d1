// tests/controls/list_page_view.h — what a list page shows of its list view and scroll bar: the
// rows, the first row in view, the selected row and its place in the view, and the position the
// scroll bar holds.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "minigui.h"
#include "zel_control.h"
#include "zel_scrollbar_basic.h"

namespace controlstest {

struct ListPageView {
    int rows = 0;
    int selected = -1;
    int place = -1;  // the selected row's line in the view, 0 at the top
    int first = -1;  // the first row in view
    int barFirst = -1, barTotal = -1, barPage = 0;
    int Shown() const { return first < 0 ? 0 : std::min(rows - first, barPage); }
};

inline ListPageView ViewOf(HWND list, HWND scroll) {
    ListPageView v;
    v.rows = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    v.selected = static_cast<int>(SendMessage(list, LVM_GETSELECTEDINDEX, 0, 0));
    RECT r{};
    if (v.selected >= 0 && SendMessage(list, LVM_GETSELECTEDITEMRECT, 0, reinterpret_cast<LPARAM>(&r)) != 0 &&
        r.bottom > r.top) {
        const int height = r.bottom - r.top, top = r.top - 1;  // the rows start one pixel down
        v.place = top >= 0 ? top / height : -((-top + height - 1) / height);
        v.first = v.selected - v.place;
    }
    if (const auto* bar = ZEL_Record<ZEL_SCROLLBAR>(scroll)) {
        v.barFirst = bar->cur_item;
        v.barTotal = bar->total_item;
        v.barPage = bar->page_item;
    }
    return v;
}

// The deletions every list page is tried with, tapped on the page's list (five rows in view): the
// only row, the first, a middle one, the last, and the last and a middle one of a list paged down
// with its scroll bar.
struct ListDeletion {
    int rows;
    bool pagedDown;
    int place;  // the deleted row's line in the view
};
inline constexpr ListDeletion kListDeletions[] = {
    {1, false, 0}, {5, false, 0}, {5, false, 2}, {5, false, 4}, {6, false, 0}, {6, false, 3},
    {6, true, 4},  {6, true, 2},  {7, false, 0}, {7, false, 4}, {7, true, 4},  {7, true, 0},
};
// The list pages' list at (6, 82)-(539, 405) in 64-pixel rows from its top pixel, and the page
// down button at the foot of the scroll bar beside it.
inline POINT ListPageRow(int place) {
    return {300, 82 + 1 + 64 * place + 32};
}
constexpr POINT kListPagePageDown{567, 392};
// What the resident taps before deleting: the scroll bar's page down when the case asks for it,
// then the row; `tap` taps a screen point.
template <class Tap>
void TapRowToDelete(const ListDeletion& c, Tap tap) {
    if (c.pagedDown) tap(kListPagePageDown);
    tap(ListPageRow(c.place));
}

// After a deletion: the rows left, as many of them in view as there are to show (five at most),
// the selection in view and the scroll bar in step with the list.
inline void ExpectListAfterDeletion(const ListPageView& v, int rowsBefore, int selected,
                                    const std::string& label) {
    EXPECT_EQ(v.rows, rowsBefore - 1) << label;
    EXPECT_EQ(v.barTotal, v.rows) << label << ": the scroll bar counts the rows";
    if (v.rows == 0) return;
    EXPECT_EQ(v.selected, selected) << label;
    EXPECT_TRUE(v.place >= 0 && v.place < v.barPage)
        << label << ": the selected row in view, line " << v.place;
    EXPECT_EQ(v.Shown(), std::min(v.rows, v.barPage)) << label << ": rows in view from row " << v.first;
    EXPECT_EQ(v.barFirst, v.first) << label << ": the scroll bar's first row";
}

}  // namespace controlstest

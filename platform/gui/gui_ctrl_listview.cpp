// platform/gui/gui_ctrl_listview.cpp — "listview": rows of cells under columns, one selected row,
// scrolled by whole rows.
//
// Rows are known by handles that are never given out twice. The rows start one pixel below the
// heading row (none after LVM_SETHEADHEIGHT 0). While frozen (MSG_FREEZECTRL 1) changes do not
// repaint; unfreezing repaints once.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "gui_ctrl.h"
#include "gui_region.h"

namespace gui {

namespace {
// Keeps the columns, rows and cells of each list view window and answers its messages from that
// record. Message decodes the parameters, and RowOf turns a handle or an index into a row index,
// which holds only until rows are next added or removed. Cells belong to columns by position, so
// adding or deleting a column shifts the cells of the rows too. RowTop gives the row positions for
// painting, presses and scrolling alike, so these agree even when rows differ in height. Repaints
// are asked for through Refresh, which holds them back while the control is frozen.
constexpr int kDefaultRowHeight = 24;
constexpr int kDefaultHeadHeight = 24;
constexpr int kCellPadding = 4;

// The bitmap is not copied: it stays the caller's and must live as long as a cell points to it.
struct Cell {
    std::string text;
    gal_pixel color = 0xFFFFFFFF;
    const BITMAP* image = nullptr;
};
struct Row {
    HLVITEM handle = 0;
    int height = kDefaultRowHeight;
    DWORD data = 0;
    std::vector<Cell> cells;  // by column; short rows have empty cells
};
struct Column {
    int width = 0;
    std::string head;
    DWORD flags = 0;
};
// `selected` is -1 or a valid row index, so code that adds or removes rows has to adjust it.
struct ListView {
    std::vector<Column> columns;
    std::vector<Row> rows;
    int selected = -1;
    int top = 0;  // the first visible row
    int headHeight = kDefaultHeadHeight;
    bool frozen = false;
};
ControlStore<ListView>& lists() {
    static ControlStore<ListView> s;
    return s;
}

// Counting starts above 0 because RowOf reads 0 as "no handle given". The counter is shared by all
// list views, so a handle from one does not match a row in another.
HLVITEM NewHandle() {
    static std::atomic<HLVITEM> next{0x10000};
    return next++;
}

int Count(const ListView& lv) {
    return static_cast<int>(lv.rows.size());
}

// The index of a row named by handle (when not 0) or by index; -1 when there is none.
int RowOf(const ListView& lv, HLVITEM handle, long index) {
    // A handle that is not 0 decides alone: when no row has it, the index is not tried.
    if (handle != 0) {
        const auto it =
            std::find_if(lv.rows.begin(), lv.rows.end(), [&](const Row& r) { return r.handle == handle; });
        return it == lv.rows.end() ? -1 : static_cast<int>(it - lv.rows.begin());
    }
    return index >= 0 && index < Count(lv) ? static_cast<int>(index) : -1;
}

// Lengthens a short row with empty cells up to `column`. It does not check against the columns, so
// callers test the range first, and growing invalidates earlier references to the row's cells.
Cell& CellOf(Row& row, int column) {
    if (static_cast<int>(row.cells.size()) <= column) row.cells.resize(column + 1);
    return row.cells[column];
}

// The top of row k in client coordinates (rows above the view lie above the heading).
int RowTop(const ListView& lv, int k) {
    // At most one of the two loops runs. With a heading of 24, rows of 24 and `top` 2, row 4 is at
    // 25 + 48 = 73 and row 0 at 25 - 48 = -23.
    int y = lv.headHeight + 1;
    for (int i = lv.top; i < k; ++i) y += lv.rows[i].height;
    for (int i = k; i < lv.top; ++i) y -= lv.rows[i].height;
    return y;
}

void Refresh(HWND h, const ListView& lv) {
    if (!lv.frozen) InvalidateRect(h, nullptr, TRUE);
}

// Scrolls so that row k is seen whole (or at the top when it is taller than the view).
void Show(HWND h, ListView& lv, int k) {
    if (k < 0) return;
    const int bottom = ClientRect(h).bottom;
    // A row above the view becomes the top one; for a row below, rows leave at the top until it
    // fits. With a client height of 100, heading and rows of 24 and `top` 0, row 4 ends at 145,
    // then 121, then 97, so `top` becomes 2.
    if (k < lv.top) lv.top = k;
    while (lv.top < k && RowTop(lv, k) + lv.rows[k].height > bottom) ++lv.top;
}

// The last first row that keeps the view full: the rows from it to the end fit, the one before
// it would not.
int LastTop(HWND h, const ListView& lv) {
    // The space below the heading and its one-pixel gap. At a client height of 100 and a heading
    // of 24 it is 75, which holds three rows of 24, so ten rows give 7.
    const int room = ClientRect(h).bottom - (lv.headHeight + 1);
    int top = Count(lv);
    for (int used = 0; top > 0 && used + lv.rows[top - 1].height <= room;) used += lv.rows[--top].height;
    // When even the last row is too tall to fit, the loop leaves `top` at the count, and this
    // brings it back to the last row; an empty list gives 0.
    return std::min(top, std::max(0, Count(lv) - 1));
}

// The search starts at the first visible row, so a press on the heading, on the gap below it or
// under the last row finds -1.
int RowAt(const ListView& lv, int y) {
    for (int k = lv.top; k < Count(lv); ++k) {
        const int t = RowTop(lv, k);
        if (y >= t && y < t + lv.rows[k].height) return k;
    }
    return -1;
}

void Select(HWND h, ListView& lv, int k) {
    // Choosing the same row again neither repaints nor notifies, so callers that may also have
    // scrolled call Refresh themselves.
    if (k == lv.selected) return;
    lv.selected = k;
    Refresh(h, lv);
    // The parent is told whether a message, a key or a press moved the selection. Deleting rows
    // changes `selected` directly and does not send this.
    NotifyParentEx(h, GetDlgCtrlID(h), LVN_SELCHANGE, 0);
}

// `box` is a copy, so its left edge can move past the picture before the text is placed in what
// remains.
void DrawCell(HDC hdc, const Cell& c, RECT box, UINT align) {
    if (c.image != nullptr && c.image->bmWidth != 0) {
        const int bw = static_cast<int>(c.image->bmWidth), bh = static_cast<int>(c.image->bmHeight);
        // Centres the picture vertically: 16 high in a row of 24 leaves 4 pixels above it.
        FillBoxWithBitmap(hdc, box.left + kCellPadding, box.top + (box.bottom - box.top - bh) / 2, bw, bh,
                          c.image);
        box.left += kCellPadding + bw;
    }
    if (c.text.empty()) return;
    SetTextColor(hdc, c.color);
    box.left += kCellPadding;
    box.right -= kCellPadding;
    DrawText(hdc, c.text.c_str(), -1, &box, DT_SINGLELINE | DT_VCENTER | align);
}

// Centring wins when both flags are set, and with neither the text is at the left.
UINT AlignOf(DWORD colFlags) {
    return (colFlags & LVCF_CENTERALIGN) ? DT_CENTER : (colFlags & LVCF_RIGHTALIGN) ? DT_RIGHT : DT_LEFT;
}

void Paint(HWND h, const ListView& lv) {
    const RECT rc = ClientRect(h);
    const HDC hdc = BeginPaint(h);
    SetBkMode(hdc, BM_TRANSPARENT);
    if (lv.headHeight > 0) {
        SetBrushColor(hdc, ElementPixel(h, WE_BGC_THREED_BODY));
        FillBox(hdc, 0, 0, rc.right, lv.headHeight);
        SetTextColor(hdc, ElementPixel(h, WE_FGC_THREED_BODY));
        int x = 0;
        for (const Column& c : lv.columns) {
            RECT box{x + kCellPadding, 0, x + c.width - kCellPadding, lv.headHeight};
            DrawText(hdc, c.head.c_str(), -1, &box, DT_SINGLELINE | DT_VCENTER | AlignOf(c.flags));
            x += c.width;
        }
    }
    for (int k = lv.top; k < Count(lv); ++k) {
        const int y = RowTop(lv, k);
        if (y >= rc.bottom) break;
        const Row& row = lv.rows[k];
        // The bar is painted across the whole client width first, as the cells are drawn over it.
        if (k == lv.selected) {
            SetBrushColor(hdc, ElementPixel(h, WE_BGC_SELECTED_ITEM));
            FillBox(hdc, 0, y, rc.right, row.height);
        }
        int x = 0;
        for (std::size_t c = 0; c < lv.columns.size(); ++c) {
            // A short row has no cells for its last columns; x still advances by the column's
            // width.
            if (c < row.cells.size())
                DrawCell(hdc, row.cells[c], {x, y, x + lv.columns[c].width, y + row.height},
                         AlignOf(lv.columns[c].flags));
            x += lv.columns[c].width;
        }
    }
    EndPaint(h, hdc);
}

LRESULT AddItem(HWND h, ListView& lv, const LVITEM* item) {
    // Without an item an empty row of default height is appended.
    int at = item != nullptr ? item->nItem : Count(lv);
    // An index outside the list means the end as well.
    if (at < 0 || at > Count(lv)) at = Count(lv);
    Row row;
    row.handle = NewHandle();
    if (item != nullptr && item->nItemHeight > 0) row.height = item->nItemHeight;
    if (item != nullptr) row.data = item->itemData;
    lv.rows.insert(lv.rows.begin() + at, std::move(row));
    // The selection stays with its row: inserting at 1 while row 1 is selected makes it 2. A
    // selection of -1 is below any position and stays.
    if (lv.selected >= at) ++lv.selected;
    Refresh(h, lv);
    return static_cast<LRESULT>(lv.rows[at].handle);
}

LRESULT AddColumn(HWND h, ListView& lv, const LVCOLUMN* col) {
    if (col == nullptr) return -1;
    // A position that is too large adds the column at the right, a negative one at the left.
    const int at = std::clamp(col->nCols, 0, static_cast<int>(lv.columns.size()));
    lv.columns.insert(
        lv.columns.begin() + at,
        Column{std::max(0, col->width), col->pszHeadText == nullptr ? "" : col->pszHeadText, col->colFlags});
    // Rows that end before the new column need no cell, because missing cells count as empty.
    for (Row& r : lv.rows)
        if (static_cast<int>(r.cells.size()) > at) r.cells.insert(r.cells.begin() + at, Cell{});
    Refresh(h, lv);
    return 0;
}

LRESULT DeleteItem(HWND h, ListView& lv, int k) {
    if (k < 0) return -1;
    lv.rows.erase(lv.rows.begin() + k);
    // The order matters little but the cases do: deleting the selected row leaves none selected,
    // and -1 then fails the next test as k is not negative. Deleting row 2 while 5 is selected
    // gives 4.
    if (lv.selected == k) lv.selected = -1;
    if (lv.selected > k) --lv.selected;
    // With fewer rows the old `top` may lie past the end or leave empty space below, so it is
    // pulled back to LastTop.
    lv.top = std::clamp(lv.top, 0, LastTop(h, lv));
    Refresh(h, lv);
    return 0;
}

LRESULT DeleteColumn(HWND h, ListView& lv, long c) {
    if (c < 0 || c >= static_cast<long>(lv.columns.size())) return -1;
    lv.columns.erase(lv.columns.begin() + c);
    // Takes the same position out of the rows that reach it, so later cells stay under their own
    // columns.
    for (Row& r : lv.rows)
        if (static_cast<long>(r.cells.size()) > c) r.cells.erase(r.cells.begin() + c);
    Refresh(h, lv);
    return 0;
}

// LVM_SETSUBITEM (all) and LVM_SETSUBITEMTEXT (text only).
LRESULT SetSubItem(HWND h, ListView& lv, HLVITEM handle, const LVSUBITEM* sub, bool all) {
    if (sub == nullptr) return -1;
    const int k = RowOf(lv, handle, sub->nItem);
    // This check must come before CellOf, which would index with a negative column or add cells
    // for columns that do not exist.
    if (k < 0 || sub->subItem < 0 || sub->subItem >= static_cast<int>(lv.columns.size())) return -1;
    Cell& c = CellOf(lv.rows[k], sub->subItem);
    c.text = sub->pszText == nullptr ? "" : sub->pszText;
    // LVM_SETSUBITEMTEXT stops at the text and keeps the colour and picture. LVM_SETSUBITEM sets
    // all three, and without LVFLAG_BITMAP it removes the picture.
    if (all) {
        c.color = static_cast<gal_pixel>(sub->nTextColor);
        c.image = (sub->flags & LVFLAG_BITMAP) ? reinterpret_cast<const BITMAP*>(sub->image) : nullptr;
    }
    Refresh(h, lv);
    return 0;
}

LRESULT GetSubItemText(ListView& lv, HLVITEM handle, LVSUBITEM* sub) {
    if (sub == nullptr || sub->pszText == nullptr || sub->nTextMax <= 0) return -1;
    const int k = RowOf(lv, handle, sub->nItem);
    if (k < 0 || sub->subItem < 0 || sub->subItem >= static_cast<int>(lv.columns.size())) return -1;
    // Reading may lengthen a short row with empty cells, which is why the list is not const here.
    const std::string& t = CellOf(lv.rows[k], sub->subItem).text;
    // `nTextMax` counts the closing null: a value of 10 copies at most 9 bytes.
    const std::size_t n = std::min<std::size_t>(t.size(), sub->nTextMax - 1);
    t.copy(sub->pszText, n);
    sub->pszText[n] = '\0';
    return 0;
}

// The row need not be in view: scrolled out at the top, it gives a rectangle with a smaller or
// negative top. The answer is 0, with `r` untouched, when nothing is selected.
LRESULT SelectedRect(const ListView& lv, HWND h, RECT* r) {
    if (r == nullptr || lv.selected < 0 || lv.selected >= Count(lv)) return 0;
    const int top = RowTop(lv, lv.selected);
    *r = {0, top, ClientRect(h).right, top + lv.rows[lv.selected].height};
    return 1;
}

LRESULT Message(HWND h, ListView& lv, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_PAINT:
            Paint(h, lv);
            return 0;
        case LVM_ADDITEM:
            return AddItem(h, lv, reinterpret_cast<const LVITEM*>(lParam));
        case LVM_ADDCOLUMN:
            return AddColumn(h, lv, reinterpret_cast<const LVCOLUMN*>(lParam));
        case LVM_DELITEM:
            return DeleteItem(h, lv, RowOf(lv, static_cast<HLVITEM>(lParam), static_cast<long>(wParam)));
        case LVM_DELCOLUMN:
            return DeleteColumn(h, lv, static_cast<long>(wParam));
        case LVM_GETITEMCOUNT:
            return Count(lv);
        case LVM_GETCOLUMNCOUNT:
            return static_cast<LRESULT>(lv.columns.size());
        case LVM_GETSELECTEDITEM:
            // No row has handle 0, so 0 clearly means that nothing is selected.
            return lv.selected >= 0 ? static_cast<LRESULT>(lv.rows[lv.selected].handle) : 0;
        case LVM_GETSELECTEDINDEX:
            return lv.selected;
        case LVM_DELALLITEM:
            lv.rows.clear();
            lv.selected = -1;
            lv.top = 0;
            Refresh(h, lv);
            return 0;
        case LVM_SELECTITEM:
        case LVM_CHOOSEITEM: {
            // LVM_SELECTITEM takes a handle in lParam or else the index in wParam; LVM_CHOOSEITEM
            // goes by index alone and also scrolls to the row.
            const int k = RowOf(lv, msg == LVM_SELECTITEM ? static_cast<HLVITEM>(lParam) : 0,
                                static_cast<long>(wParam));
            if (k < 0) return -1;
            Select(h, lv, k);
            if (msg == LVM_CHOOSEITEM) Show(h, lv, k);
            // Needed because Select does nothing for the row already selected, although Show may
            // have moved the view.
            Refresh(h, lv);
            return 0;
        }
        case LVM_SHOWITEM: {
            const int k = RowOf(lv, static_cast<HLVITEM>(lParam), static_cast<long>(wParam));
            if (k < 0) return -1;
            Show(h, lv, k);
            Refresh(h, lv);
            return 0;
        }
        case LVM_SETSUBITEM:
        case LVM_SETSUBITEMTEXT:
            // The row's handle is in wParam; when it is 0, the `nItem` of the structure names the
            // row.
            return SetSubItem(h, lv, static_cast<HLVITEM>(wParam), reinterpret_cast<const LVSUBITEM*>(lParam),
                              msg == LVM_SETSUBITEM);
        case LVM_GETSUBITEMTEXT:
            return GetSubItemText(lv, static_cast<HLVITEM>(wParam), reinterpret_cast<LVSUBITEM*>(lParam));
        case LVM_SETHEADHEIGHT:
            lv.headHeight = std::max(0, static_cast<int>(wParam));
            Refresh(h, lv);
            return 0;
        case LVM_GETSELECTEDITEMRECT:
            return SelectedRect(lv, h, reinterpret_cast<RECT*>(lParam));
        case MSG_FREEZECTRL:
            lv.frozen = wParam != 0;
            // The flag is set first, so the call that freezes asks for no repaint and the one that
            // unfreezes does.
            Refresh(h, lv);
            return 0;
        case MSG_LBUTTONDOWN: {
            const int k = RowAt(lv, HISWORD(lParam));
            if (k < 0) return 0;
            Select(h, lv, k);
            // Sent for each press on a row, after LVN_SELCHANGE when the selection moved.
            NotifyParentEx(h, GetDlgCtrlID(h), LVN_ITEMCLK, 0);
            return 0;
        }
        case MSG_KEYDOWN: {
            const int step = wParam == SCANCODE_CURSORBLOCKDOWN ? 1
                             : wParam == SCANCODE_CURSORBLOCKUP ? -1
                                                                : 0;
            // An empty list must leave here, since the clamp below would get an upper bound of -1,
            // under its lower bound.
            if (step == 0 || Count(lv) == 0) return 0;
            // With nothing selected, both arrows choose row 0: down gives 0, and up gives -2,
            // which is raised to 0. At either end the selection stays.
            const int k = std::clamp(lv.selected + step, 0, Count(lv) - 1);
            Select(h, lv, k);
            Show(h, lv, k);
            Refresh(h, lv);
            return 0;
        }
        default:
            return ControlDefault(h, msg, wParam, lParam);
    }
}
}  // namespace

LRESULT ListViewControlProc(HWND h, int msg, WPARAM wParam, LPARAM lParam) {
    return WithRecord(lists(), h, msg, wParam, lParam, Message);
}

}  // namespace gui

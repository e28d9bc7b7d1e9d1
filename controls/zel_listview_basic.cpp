// controls/zel_listview_basic.cpp
//
// Row and column indexes stay without gaps: an addition must take the next index, and a removal
// renumbers the records after it (their cells stay where they are).
#include "zel_listview_basic.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "bidi.h"
#include "winlist.h"

// Keeps a table in linked chains of rows, columns and cells and draws the page that begins at row
// `top`. Message edits the chains and the scroll position, while a touch goes through Touch and
// SelectRow, which redraw two row strips instead of the whole window. Those strips are restored
// from a copy of the bare background made by the first paint, so a touch before it selects
// nothing. Each window copies the skin's values on creation, so the skin has to be loaded first.
// Rows and columns are added in index order; cells may come in any order.
ZEL_LISTVIEWSKIN lvDefault;

namespace {

constexpr ZEL_CONTROLCLASS kListClass = {
    .name = "zellistview",
    .proc = ZELListviewProc,
    .whiteBackground = false,
};
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER;

// Full key names: the disabled background colour is read under the spin box's prefix.
const std::array<ZEL_SKINROW, 8> kSkin = {{
    {"lv_bgbmpfile", &lvDefault.bgbmp, 0},
    {"lv_bgbmpfiledis", &lvDefault.bgbmpdis, 0},
    {"lv_bgcolor", &lvDefault.bgcolor, 0x7091A4E},
    {"lv_bgcolorhighlight", &lvDefault.bgcolorhighlight, 0x73A5485},
    {"lv_textcolor", &lvDefault.textcolor, 0x7FFFFFF},
    {"spb_bgcolordis", &lvDefault.bgcolordis, 0x70C183D},
    {"lv_bgcolorhighlightdis", &lvDefault.bgcolorhighlightdis, 0x73A5485},
    {"lv_textcolordis", &lvDefault.textcolordis, 0x77E98B3},
}};

// The window rectangle serves as the client area, as the window is created without a border style.
// The pictures taken from lvDefault stay the skin's, and Release does not free them.
void Init(HWND hwnd, ZEL_LISTVIEW* lv, ZEL_LISTVIEWINI& ini) {
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    lv->width = wr.right - wr.left;
    lv->height = wr.bottom - wr.top;
    lv->client = {0, 0, lv->width, lv->height};
    if (ini.kind < 0) ini.kind = 0;
    lv->kind = ini.kind;
    lv->enabled = 1;
    lv->active = 1;
    lv->clickproc = ini.clickproc;
    // Filled by position, so the values must follow the field order of ZEL_LISTVIEWUI. HDC_INVALID
    // marks that no background copy exists yet.
    lv->ui = {ini.first,
              HDC_INVALID,
              lvDefault.bgbmp.bmp,
              lvDefault.bgcolor,
              lvDefault.bgcolorhighlight,
              lvDefault.textcolor,
              lvDefault.bgbmpdis.bmp,
              lvDefault.bgcolordis,
              lvDefault.bgcolorhighlightdis,
              lvDefault.textcolordis};
}

template <class Node>
void FreeChain(Node*& head) {
    for (Node* n = head; n != nullptr;) {
        Node* next = n->next;
        ZEL_Free(n);
        n = next;
    }
    head = nullptr;
}

// CLDeleteWindow takes back the entry made by Touch when the window goes while the pen is still
// down.
void Release(HWND hwnd, ZEL_LISTVIEW* lv) {
    FreeChain(lv->rowhead);
    FreeChain(lv->colhead);
    FreeChain(lv->cellhead);
    if (lv->ui.s_hCopyDc != HDC_INVALID) DeleteMemDC(lv->ui.s_hCopyDc);
    CLDeleteWindow(hwnd);
}

template <class Node>
Node* Last(Node* n) {
    while (n != nullptr && n->next != nullptr) n = n->next;
    return n;
}

template <class Node>
void Append(Node*& head, Node* node) {
    Node* last = Last(head);
    node->prev = last;
    if (last != nullptr)
        last->next = node;
    else
        head = node;
}

ZEL_LISTVIEW_ROWH* RowAt(const ZEL_LISTVIEW* lv, int index) {
    for (ZEL_LISTVIEW_ROWH* r = lv->rowhead; r != nullptr; r = r->next)
        if (r->nItem == index) return r;
    return nullptr;
}

const ZEL_LISTVIEW_ELEMENT* CellAt(const ZEL_LISTVIEW* lv, int row, int col) {
    for (const ZEL_LISTVIEW_ELEMENT* c = lv->cellhead; c != nullptr; c = c->next)
        if (c->row == row && c->col == col) return c;
    return nullptr;
}

// A row must be the next one: with 3 rows the index has to be 3, else the result is null. Heights
// under 1 are refused because the page size is a division by the height. The list owns the record
// it returns.
ZEL_LISTVIEW_ROWH* AddRow(ZEL_LISTVIEW* lv, const LVITEM* item) {
    if (item == nullptr || item->nItem != lv->rowcount || item->nItemHeight < 1) return nullptr;
    auto* row = static_cast<ZEL_LISTVIEW_ROWH*>(ZEL_Alloc(sizeof(ZEL_LISTVIEW_ROWH), ZEL_Here()));
    row->nItem = item->nItem;
    row->height = item->nItemHeight;
    // Whole rows only: a window 200 high with rows of 30 shows 6. The row added last decides.
    lv->pagerows = lv->height / row->height;
    const ZEL_LISTVIEW_ROWH* last = Last(lv->rowhead);
    row->y = last != nullptr ? last->y + last->height : 0;
    Append(lv->rowhead, row);
    lv->rowcount = ZEL_ChainLength(lv->rowhead);
    return row;
}

// Refuses a wrong index like AddRow, but silently. After columns 100 and 80 wide a third starts at
// x 180.
void AddColumn(ZEL_LISTVIEW* lv, const LVCOLUMN* column) {
    if (column == nullptr || column->nCols != lv->colcount) return;
    auto* col = static_cast<ZEL_LISTVIEW_COLUMW*>(ZEL_Alloc(sizeof(ZEL_LISTVIEW_COLUMW), ZEL_Here()));
    col->nCols = column->nCols;
    col->width = column->width;
    const ZEL_LISTVIEW_COLUMW* last = Last(lv->colhead);
    col->x = last != nullptr ? last->x + last->width : 0;
    Append(lv->colhead, col);
    lv->colcount = ZEL_ChainLength(lv->colhead);
}

// Renumbers the rows behind before unlinking, while `row->next` still leads to them. Removing row
// 1 of three rows 30 high turns row 2 into row 1 and moves its y from 60 to 30.
void DeleteRow(ZEL_LISTVIEW* lv, int index) {
    ZEL_LISTVIEW_ROWH* row = index >= 0 && index < lv->rowcount ? RowAt(lv, index) : nullptr;
    if (row == nullptr) return;
    for (ZEL_LISTVIEW_ROWH* r = row->next; r != nullptr; r = r->next) {
        --r->nItem;
        r->y -= row->height;
    }
    ZEL_ChainUnlink(lv->rowhead, row);
    ZEL_Free(row);
    --lv->rowcount;
}

void DeleteColumn(ZEL_LISTVIEW* lv, int index) {
    ZEL_LISTVIEW_COLUMW* col = lv->colhead;
    while (col != nullptr && col->nCols != index) col = col->next;
    if (col == nullptr || index >= lv->colcount) return;
    for (ZEL_LISTVIEW_COLUMW* c = col->next; c != nullptr; c = c->next) {
        --c->nCols;
        c->x -= col->width;
    }
    ZEL_ChainUnlink(lv->colhead, col);
    ZEL_Free(col);
    --lv->colcount;
}

// Sets the cell's text, adding the cell at its place in (row, column) order.
void SetCell(ZEL_LISTVIEW* lv, const LVSUBITEM* item) {
    if (item == nullptr) return;
    ZEL_LISTVIEW_ELEMENT* after = nullptr;
    for (ZEL_LISTVIEW_ELEMENT* c = lv->cellhead; c != nullptr; c = c->next) {
        if (c->row == item->nItem && c->col == item->subItem) {
            ZEL_CopyText(c->text, sizeof c->text, item->pszText);
            return;
        }
        // The chain is sorted by row, then column, so the first larger pair ends the search.
        // Setting (0,2) among (0,1) and (1,0) stops at (1,0) with `after` on (0,1).
        if (std::tie(c->row, c->col) > std::tie(item->nItem, item->subItem)) break;
        after = c;
    }
    // Neither index is checked against the rows and columns present, so a text may be set ahead of
    // them; it is drawn once both exist.
    auto* cell = static_cast<ZEL_LISTVIEW_ELEMENT*>(ZEL_Alloc(sizeof(ZEL_LISTVIEW_ELEMENT), ZEL_Here()));
    cell->row = item->nItem;
    cell->col = item->subItem;
    ZEL_CopyText(cell->text, sizeof cell->text, item->pszText);
    cell->prev = after;
    cell->next = after != nullptr ? after->next : lv->cellhead;
    if (cell->next != nullptr) cell->next->prev = cell;
    if (after != nullptr)
        after->next = cell;
    else
        lv->cellhead = cell;
}

// Places the row by its distance from the first row shown, not by its stored y: row 7 with `top` 5
// and height 30 is drawn at 60. The texts are transparent, so the background must already be
// there. Their colour follows `active`, not `enabled`.
void DrawRowTexts(HDC hdc, const ZEL_LISTVIEW* lv, int i) {
    const ZEL_LISTVIEW_ROWH* row = RowAt(lv, i);
    if (row == nullptr) return;
    const int h = row->height, v = (i - lv->top) * h;
    SetBkMode(hdc, BM_TRANSPARENT);
    SetTextColor(hdc, lv->active ? lv->ui.textcolor : lv->ui.textcolordis);
    for (const ZEL_LISTVIEW_COLUMW* col = lv->colhead; col != nullptr; col = col->next)
        if (const ZEL_LISTVIEW_ELEMENT* cell = CellAt(lv, i, col->nCols); cell != nullptr) {
            RECT r{col->x + 2, v, col->x + col->width - 1, v + h - 1};
            DrawTextBidi(hdc, cell->text, -1, &r, kTextFormat);
        }
}

// An inactive list keeps its selection but shows no highlight. The fill leaves out the row's last
// pixel line, as does the strip SelectRow restores.
void DrawSelectBox(HDC hdc, const ZEL_LISTVIEW* lv, int i) {
    const ZEL_LISTVIEW_ROWH* row = RowAt(lv, i);
    if (row == nullptr || !lv->active) return;
    SetBrushColor(hdc, lv->enabled ? lv->ui.bgcolorhighlight : lv->ui.bgcolorhighlightdis);
    FillBox(hdc, 0, (i - lv->top) * row->height, lv->width, row->height - 1);
}

void DrawBackground(HDC hdc, ZEL_LISTVIEW* lv) {
    // Made once and kept until Release: the enabled look without any rows, from which SelectRow
    // restores a strip. If it cannot be made, this paint lays no background and the next one tries
    // again.
    if (lv->ui.s_hCopyDc == HDC_INVALID) {
        const HDC copy = CreateCompatibleDCEx(hdc, lv->width, lv->height);
        if (copy == HDC_INVALID) return;
        SetMemDCAlpha(copy, 0, 0);
        ZEL_FillBack(copy, lv->client, lv->ui.bgbmp, lv->ui.bgcolor);
        lv->ui.s_hCopyDc = copy;
    }
    if (lv->enabled)
        ZEL_FillBack(hdc, lv->client, lv->ui.bgbmp, lv->ui.bgcolor);
    else
        ZEL_FillBack(hdc, lv->client, lv->ui.bgbmpdis, lv->ui.bgcolordis);
}

void DrawList(HDC hdc, ZEL_LISTVIEW* lv) {
    DrawBackground(hdc, lv);
    for (int i = lv->top; i < lv->top + lv->pagerows && i < lv->rowcount; ++i) {
        // The highlight comes first, as it would otherwise cover the texts.
        if (i == lv->selected) DrawSelectBox(hdc, lv, i);
        DrawRowTexts(hdc, lv, i);
    }
}

// Moves the selection to the row, restoring the old row's strip from the copy of the background.
void SelectRow(HWND hwnd, ZEL_LISTVIEW* lv, int row) {
    if (row == lv->selected) return;
    const HDC hdc = GetClientDC(hwnd);
    if (const ZEL_LISTVIEW_ROWH* old = RowAt(lv, lv->selected); old != nullptr) {
        const int v = (lv->selected - lv->top) * old->height;
        // The copy holds the background alone, so the old row's texts have to be drawn again on
        // top of it.
        BitBlt(lv->ui.s_hCopyDc, 0, v, lv->width, old->height - 1, hdc, 0, v, 0);
        DrawRowTexts(hdc, lv, lv->selected);
    }
    lv->selected = row;
    DrawSelectBox(hdc, lv, row);
    DrawRowTexts(hdc, lv, row);
    ReleaseDC(hdc);
}

// Uses the first page of row records as a grid of window positions, which works because the rows
// have one height, and adds `top` afterwards. With height 30 and `top` 5, y 65 falls in the third
// record, so the result is 2 + 5 = 7. Below the last whole row it gives -1.
int RowAtY(const ZEL_LISTVIEW* lv, int y) {
    int i = 0;
    for (const ZEL_LISTVIEW_ROWH* r = lv->rowhead; r != nullptr && i < std::min(lv->rowcount, lv->pagerows);
         r = r->next, ++i)
        if (r->y <= y && y < r->y + r->height) return i + lv->top;
    return -1;
}

int ColumnAtX(const ZEL_LISTVIEW* lv, int x) {
    int j = 0;
    for (const ZEL_LISTVIEW_COLUMW* c = lv->colhead; c != nullptr; c = c->next, ++j)
        if (c->x <= x && x < c->x + c->width) return j;
    return -1;
}

// The capture entry is made even for a touch that hits nothing, and the pen-up takes it back. The
// click callback runs after the selection is set, also when the selected row is touched again.
void Touch(HWND hwnd, ZEL_LISTVIEW* lv, LPARAM pos) {
    CLAddWindow(hwnd, static_cast<int>(GetDlgCtrlID(hwnd)), ZEL_CONTROL_CAPTURE);
    const int row = RowAtY(lv, HISWORD(pos)), col = ColumnAtX(lv, LOSWORD(pos));
    if (row < 0 || col < 0 || lv->ui.s_hCopyDc == HDC_INVALID) return;
    // Becoming active changes the text colour of all rows, so the whole list is redrawn here
    // instead of two strips.
    if (!lv->active) {
        lv->active = 1;
        lv->selected = row;
        ZEL_Redraw(hwnd);
    } else {
        SelectRow(hwnd, lv, row);
    }
    if (lv->clickproc != nullptr) lv->clickproc();
}

// The first row shown for a row to be shown: fewer than a page left from it shows the last page.
int TopFor(const ZEL_LISTVIEW* lv, int row) {
    // With 20 rows and 6 to a page, row 3 gives 3, and row 17, with 3 rows left from it, gives 14.
    // With 4 rows in all the difference is -2, which the outer max turns into 0.
    return std::max(lv->rowcount - row < lv->pagerows ? lv->rowcount - lv->pagerows : row, 0);
}

LRESULT Message(HWND hwnd, ZEL_LISTVIEW* lv, int msg, WPARAM wParam, LPARAM lParam) {
    // Goes through the signed type, so that an index of -1 sent as wParam comes out as -1 and
    // fails the range checks below.
    const auto index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    switch (msg) {
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            // A paint procedure replaces DrawList entirely, background copy included; as long as
            // no copy exists, touches select nothing.
            if (lv->paintproc != nullptr)
                lv->paintproc(hwnd, hdc, lv);
            else
                DrawList(hdc, lv);
            EndPaint(hwnd, hdc);
            return 0;
        }
        case MSG_LBUTTONDOWN:
            Touch(hwnd, lv, lParam);
            return DefaultControlProc(hwnd, msg, wParam, lParam);
        case MSG_LBUTTONUP:
            CLDeleteWindow(hwnd);
            if (lv->ui.s_hCopyDc != HDC_INVALID && lv->buttonupproc != nullptr) lv->buttonupproc(hwnd);
            return DefaultControlProc(hwnd, msg, wParam, lParam);
        case MSG_ENABLE:
            if ((wParam == 1) == (lv->enabled == 1)) return 0;
            lv->enabled = wParam == 1 ? 1 : 0;
            ZEL_Redraw(hwnd);
            return DefaultControlProc(hwnd, msg, wParam, lParam);
        case MSG_LV_SETBKCOLOR:
            lv->ui.bgcolor = static_cast<gal_pixel>(lParam);
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_LV_SETPAINTPROC:
            lv->paintproc = reinterpret_cast<ZEL_LVPAINTPROC>(lParam);
            return 0;
        case MSG_LV_SETACTIVE:
            if (lParam != lv->active) {
                lv->active = static_cast<int>(lParam);
                ZEL_Redraw(hwnd);
            }
            return 0;
        case MSG_LV_GETACTIVE:
            return lv->active;
        case MSG_LV_SETBUTTONUPPROC:
            lv->buttonupproc = reinterpret_cast<ZEL_LVBUTTONUPPROC>(lParam);
            return 0;
        case MSG_LV_LINEUP:
            if (lv->top > 0) {
                // A selection on the page's last row would drop out of view, so it moves along:
                // `top` 5, 4 rows a page and selection 8 become 4 and 7.
                if (lv->selected == lv->top + lv->pagerows - 1) --lv->selected;
                --lv->top;
                ZEL_Redraw(hwnd);
            }
            return 0;
        case MSG_LV_LINEDOWN:
            if (lv->top < lv->rowcount - lv->pagerows) {
                if (lv->selected == lv->top) ++lv->selected;
                ++lv->top;
                ZEL_Redraw(hwnd);
            }
            return 0;
        case MSG_LV_PAGEUP:
            lv->top = lv->top < lv->pagerows ? 0 : lv->top - lv->pagerows;
            // The selection goes to the last row of the new page: `top` 10 with 4 rows a page
            // becomes 6, and the selection 9.
            lv->selected = lv->top + lv->pagerows - 1;
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_LV_PAGEDOWN:
            // Stops at the last full page: with 10 rows and 4 a page, `top` 4 becomes 6, not 8.
            // The outer max gives 0 when the rows do not fill a page.
            lv->top = std::max(std::min(lv->top + lv->pagerows, lv->rowcount - lv->pagerows), 0);
            lv->selected = lv->top;
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_LV_GETSELECT:
            return lv->selected;
        case LVM_ADDITEM:
            return reinterpret_cast<LRESULT>(AddRow(lv, reinterpret_cast<const LVITEM*>(lParam)));
        case LVM_ADDCOLUMN:
            AddColumn(lv, reinterpret_cast<const LVCOLUMN*>(lParam));
            return 0;
        case LVM_DELITEM:
            DeleteRow(lv, static_cast<int>(lParam));
            // The view stays full: a page scrolled to the end moves up over the row that went.
            lv->top = std::clamp(lv->top, 0, std::max(lv->rowcount - lv->pagerows, 0));
            ZEL_Redraw(hwnd);
            return 0;
        case LVM_DELCOLUMN:
            DeleteColumn(lv, static_cast<int>(lParam));
            return 0;
        case MSG_LV_GETROWCOUNT:
            return ZEL_ChainLength(lv->rowhead);
        case MSG_LV_GETCOLUMNCOUNT:
            return ZEL_ChainLength(lv->colhead);
        case MSG_LV_GETSELECTEDROW:
            return reinterpret_cast<LRESULT>(RowAt(lv, lv->selected));
        case LVM_DELALLITEM:
            // Columns and cell texts are kept. With the count at 0 the next row added must have
            // index 0; the sender has to ask for the redraw.
            FreeChain(lv->rowhead);
            lv->rowcount = 0;
            return 0;
        case MSG_LV_SELECTROW:
            lv->selected = index;
            ZEL_Redraw(hwnd);
            return 0;
        case LVM_SHOWITEM:
            // An index equal to the row count is let through and shows the last page.
            // MSG_LV_SELECTSHOWROW refuses it, as there is no such row to select.
            if (index < 0 || index > lv->rowcount) return DefaultControlProc(hwnd, msg, wParam, lParam);
            lv->top = TopFor(lv, index);
            ZEL_Redraw(hwnd);
            return 0;
        case LVM_SETSUBITEM:
            SetCell(lv, reinterpret_cast<const LVSUBITEM*>(lParam));
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_LV_SELECTSHOWROW:
            if (index < 0 || index >= lv->rowcount) return DefaultControlProc(hwnd, msg, wParam, lParam);
            lv->selected = index;
            lv->top = TopFor(lv, index);
            ZEL_Redraw(hwnd);
            return 0;
        case LVM_GETSELECTEDITEMRECT: {
            const ZEL_LISTVIEW_ROWH* row = RowAt(lv, lv->selected);
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (row == nullptr || r == nullptr) return 0;
            // One pixel below the row's own top: selection 7, `top` 5 and height 30 give 61 to 91.
            const int top = (lv->selected - lv->top) * row->height + 1;
            *r = {0, top, lv->width, top + row->height};
            return 1;
        }
        default:
            return DefaultControlProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

BOOL RegisterZELListviewControl() {
    return ZEL_RegisterClass(kListClass);
}

BOOL UnregisterZELListviewControl() {
    return ZEL_UnregisterClass(kListClass);
}

HWND CreateZELListviewWindow(HWND parent, int id, const RECT* rc, ZEL_LISTVIEWINI* pAddData) {
    return ZEL_CreateControl(kListClass, parent, id, rc, pAddData, "", WS_VISIBLE, WS_EX_NONE);
}

LRESULT ZELListviewProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_LISTVIEW, ZEL_LISTVIEWINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_Listview_UIInit(int style) {
    ZEL_LoadSkin("LISTVIEW", "", style, kSkin);
}

void ZEL_Listview_UIDeInit() {
    ZEL_UnloadSkin(kSkin);
}

int SetLVBKColor(HWND hDlg, int id, gal_pixel color) {
    return ZEL_SetItem(hDlg, id, MSG_LV_SETBKCOLOR, 0, static_cast<LPARAM>(color));
}

// Null is refused with 1, so this setter cannot bring back DrawList; sending MSG_LV_SETPAINTPROC
// with lParam 0 does.
int SetLVPaintProc(HWND hDlg, int id, ZEL_LVPAINTPROC proc) {
    if (proc == nullptr) return 1;
    return ZEL_SetItem(hDlg, id, MSG_LV_SETPAINTPROC, 0, reinterpret_cast<LPARAM>(proc));
}

int SetLVButtonUpProc(HWND hDlg, int id, ZEL_LVBUTTONUPPROC proc) {
    if (proc == nullptr) return 1;
    return ZEL_SetItem(hDlg, id, MSG_LV_SETBUTTONUPPROC, 0, reinterpret_cast<LPARAM>(proc));
}

// Turns the sense round: a true result of ZEL_SendItem becomes 0, the setters' value for success.
int SetLVActiveStatus(HWND hDlg, int id, int active) {
    return ZEL_SendItem(hDlg, id, MSG_LV_SETACTIVE, 0, active) ? 0 : 1;
}

int GetLVActiveStatus(HWND hDlg, int id) {
    if (!ZEL_ValidDialog(hDlg)) return 1;
    return static_cast<int>(ZEL_AskItem(hDlg, id, MSG_LV_GETACTIVE, 0, 0, 0));
}

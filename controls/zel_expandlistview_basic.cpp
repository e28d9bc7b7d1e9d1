// controls/zel_expandlistview_basic.cpp
#include "zel_expandlistview_basic.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "bidi.h"
#include "winlist.h"

// Shows a scrollable list of rows and turns touches and messages into changes of those rows.
// ZELEXListviewProc hands each window's record to Message, which changes the chains through the
// EXLV_ functions and then invalidates as little as it can. Painting walks down from the first
// visible row and afterwards reports the row counts to the parent, so a change that causes a paint
// needs no report of its own, while one outside the view calls Report. Colours are shared in
// exlvDefault until Init copies them, so the skin has to be loaded before a list is created.
ZEL_EXLISTVIEWSKIN exlvDefault;

namespace {

constexpr ZEL_CONTROLCLASS kExlvClass = {
    .name = "zelexlv",
    .proc = ZELEXListviewProc,
    .whiteBackground = false,
};
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER;
constexpr int kStateSide = 12;
constexpr int kMarkSide = 26;
constexpr int kSubExtra = 2;  // a sub-element row is drawn this much taller than it counts

const std::array<ZEL_SKINROW, 7> kSkin = {{
    {"bgcolor", &exlvDefault.bgcolor, 0xFFFFFFFF},
    {"exbgcolor", &exlvDefault.exbgcolor, 0x222C39},
    {"textcolor", &exlvDefault.textcolor, 0x98B6DB},
    {"extextcolor", &exlvDefault.extextcolor, 0xFFFFFF},
    {"linecolor", &exlvDefault.linecolor, 0x7DEE816},
    {"linelight_color", &exlvDefault.linelight_color, 0x74F5E6F},
    {"lineshadow_color", &exlvDefault.lineshadow_color, 0x7101C29},
}};

// Copies the skin colours into the record, so a skin loaded later leaves existing lists as they
// are.
void Init(HWND hwnd, ZEL_EXLISTVIEW* lv, const ZEL_EXLISTVIEWINI& ini) {
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    // GetWindowRect gives screen coordinates, so only the differences are used: edges at 40 and
    // 520 make a width of 480.
    lv->width = wr.right - wr.left;
    lv->height = wr.bottom - wr.top;
    lv->kind = ini.kind;
    lv->sorted = ini.sorted;
    lv->ownerselect = ini.ownerselect;
    lv->clickproc = ini.clickproc;
    lv->openbmp = ini.openbmp;
    lv->closebmp = ini.closebmp;
    lv->bgcolor = exlvDefault.bgcolor;
    lv->exbgcolor = exlvDefault.exbgcolor;
    lv->textcolor = exlvDefault.textcolor;
    lv->extextcolor = exlvDefault.extextcolor;
    lv->linecolor = exlvDefault.linecolor;
    lv->lineshadow_color = exlvDefault.lineshadow_color;
    lv->linelight_color = exlvDefault.linelight_color;
    lv->namewidth = ZEL_EXLV_NAMEWIDTH;
    lv->valuewidth = ZEL_EXLV_VALUEWIDTH;
}

// Frees the rows and takes back the CLAddWindow of Touch, because the window can go away before
// the button-up message that normally does this.
void Release(HWND hwnd, ZEL_EXLISTVIEW* lv) {
    EXLV_DeleteAllElements(lv);
    CLDeleteWindow(hwnd);
}

// Covers two pixel rows, the light line at y and the shadow line right below it.
void Separator(HDC hdc, const ZEL_EXLISTVIEW* lv, int y) {
    ZEL_DrawHLine(hdc, y, lv->width, lv->linelight_color);
    ZEL_DrawHLine(hdc, y + 1, lv->width, lv->lineshadow_color);
}

void Text(HDC hdc, const char* text, int left, int top, int right, int bottom) {
    RECT r{left, top, right, bottom};
    DrawTextBidi(hdc, text, -1, &r, kTextFormat);
}

void Picture(HDC hdc, int x, int y, int side, const BITMAP* bmp) {
    if (bmp != nullptr) FillBoxWithBitmap(hdc, x, y, side, side, bmp);
}

// Draws the row with its top at t; its bottom.
int DrawElementRow(HDC hdc, ZEL_EXLISTVIEW* lv, ZEL_EXLV_ELEMENT* el, int t) {
    const bool tree = lv->kind == EXLV_KIND_TREE;
    const int w = lv->width, h = el->height, b = t + h;
    // The first element of the whole list has no row above it to be parted from.
    if (el != lv->head) Separator(hdc, lv, t);
    // Painting changes state here: a tree element without sub-elements cannot stay open, so it
    // loses the open colour, and sub-elements added after this paint start out hidden.
    if (tree && el->subcount == 0) el->flag = 0;
    SetTextColor(hdc, el->flag == 1 ? lv->extextcolor : lv->textcolor);
    // A width and height of 0 make FillBoxWithBitmap use the picture's own size.
    if (el->iconbmp != nullptr) FillBoxWithBitmap(hdc, 0, t + h / 2, 0, 0, el->iconbmp);
    Text(hdc, el->name, 20, t, 20 + lv->namewidth, b);
    // The right-hand columns are measured from the right edge. With a width of 800 and a value
    // column of 162, the state picture covers x 567 to 579, the value text 587 to 749 and the
    // open/close mark 759 to 785.
    Picture(hdc, w - lv->valuewidth - 71, t + (h - kStateSide) / 2, kStateSide, el->statebmp);
    Text(hdc, el->text, w - lv->valuewidth - 51, t, w - 51, b);
    if (tree && el->subcount > 0)
        Picture(hdc, w - 41, t + (h - kMarkSide) / 2, kMarkSide, el->flag == 1 ? lv->openbmp : lv->closebmp);
    return b;
}

// Drawn 2 pixels taller than it counts.
int DrawSubRow(HDC hdc, const ZEL_EXLISTVIEW* lv, const ZEL_EXLV_ELEMENT* el, const ZEL_EXLV_SUBELEMENT* sub,
               int t) {
    // With t at 100 and both the element and the sub-element 50 high, b is 152, the fill runs from
    // 102 to 154 and the separator lies on 102 and 103.
    const int w = lv->width, b = t + sub->height + kSubExtra;
    SetBrushColor(hdc, lv->exbgcolor);
    FillBox(hdc, 0, t + kSubExtra, w, b - t);
    Separator(hdc, lv, b - el->height);
    SetTextColor(hdc, lv->textcolor);
    if (sub->iconbmp != nullptr) FillBoxWithBitmap(hdc, 20, t + (b - t) / 2, 0, 0, sub->iconbmp);
    Text(hdc, sub->name, 40, t, 40 + lv->namewidth, b);
    Picture(hdc, w - lv->valuewidth - 51, t + (b - t - kStateSide) / 2, kStateSide, sub->statebmp);
    Text(hdc, sub->text, w - lv->valuewidth - 31, t, w, b);
    return b;
}

// From the first visible row down to the window's bottom: a tree draws the open elements'
// sub-element rows below them, the choice lists element rows only.
void DrawRows(HDC hdc, ZEL_EXLISTVIEW* lv) {
    if (lv->kind != EXLV_KIND_TREE && lv->kind != EXLV_KIND_SINGLE && lv->kind != EXLV_KIND_MULTIPLE) return;
    SetBkMode(hdc, BM_TRANSPARENT);
    SetPenWidth(hdc, 1);
    const bool tree = lv->kind == EXLV_KIND_TREE;
    int t = 0;
    ZEL_EXLV_ELEMENT* el = EXLV_GetElement(lv, lv->firstelement);
    int firstsub = -1;  // the sub-element row the drawing starts at, if any
    // When the view starts inside an open group, the element row itself has scrolled off and is
    // not drawn. A firstsub of 2 also skips sub-elements 0 and 1.
    if (el != nullptr && tree && lv->firstissub) firstsub = lv->firstsub;
    // firstsub applies to the first element alone. Resetting it to -1 in the loop step, which the
    // continue below also reaches, draws the following groups from their own row on.
    for (; el != nullptr && t < lv->height; el = el->next, firstsub = -1) {
        if (firstsub < 0) t = DrawElementRow(hdc, lv, el, t);
        if (!tree || el->flag != 1) continue;
        int s = 0;
        // The height test looks at the row's top, so a row cut by the window's bottom is still
        // drawn.
        for (const ZEL_EXLV_SUBELEMENT* sub = el->subhead; sub != nullptr && t < lv->height;
             sub = sub->next, ++s)
            if (s >= firstsub) t = DrawSubRow(hdc, lv, el, sub, t);
    }
}

// The background is erased as well, because element rows draw transparent text without filling
// their own area and old text would otherwise show through.
void Invalidate(HWND hwnd, const ZEL_EXLISTVIEW* lv, int top, int bottom) {
    const RECT r{0, top, lv->width, bottom};
    InvalidateRect(hwnd, &r, TRUE);
}

// Goes through the window's own message, so counting and telling the parent happen in one place,
// and both are done when this returns.
void Report(HWND hwnd) {
    SendMessage(hwnd, MSG_EXLV_UPDATESCROLL, 0, 0);
}

// Clamps, then invalidates from t down, or the whole control when the first row moved.
void RedrawFrom(HWND hwnd, ZEL_EXLISTVIEW* lv, int t) {
    // The clamp must come first: when it moves the first row back, every visible row shifts and t,
    // measured before, no longer marks the start of the change.
    if (EXLV_ClampFirstRow(lv))
        Invalidate(hwnd, lv, t, lv->height);
    else
        ZEL_Redraw(hwnd);
}

void ClampAndRedraw(HWND hwnd, ZEL_EXLISTVIEW* lv) {
    EXLV_ClampFirstRow(lv);
    ZEL_Redraw(hwnd);
}

// The element's row, invalidated when visible (`height` tall).
void InvalidateElementRow(HWND hwnd, const ZEL_EXLISTVIEW* lv, int index, int height) {
    int top = 0;
    if (EXLV_GetRowTop(lv, 0, index, 0, &top)) Invalidate(hwnd, lv, top, top + height);
}

// Decides whether an update is worth doing. Only the two texts count, so a record that differs
// just in pictures, height or flag is dropped by the callers.
bool SameTexts(const char* name, const char* text, const char* recName, const char* recText) {
    return std::strcmp(name, recName) == 0 && std::strcmp(text, recText) == 0;
}

void Touch(HWND hwnd, ZEL_EXLISTVIEW* lv, LPARAM pos) {
    const int y = HISWORD(pos);
    // Registered for any touch, even one that hits no row; the button-up message removes it again.
    CLAddWindow(hwnd, static_cast<int>(GetDlgCtrlID(hwnd)), ZEL_CONTROL_CAPTURE);
    int issub = 0, id = 0, found = 0;
    if (!EXLV_HitTest(lv, y, &issub, &id)) return;
    ZEL_EXLV_ELEMENT* el = EXLV_FindElement(lv, id, &found);
    // Finds the row's top by rounding y down to a multiple of the row height: y 130 with height 50
    // gives 100. This relies on the visible rows above having the same height. A height of 0 would
    // divide by zero, hence the test.
    const int h = el->height, v = h > 0 ? y / h * h : 0;
    // The kind is not tested because Message accepts sub-elements only for trees, so having some
    // already means a group.
    if (!issub && el->subcount > 0) {
        el->flag = el->flag == 0 ? 1 : 0;
        // Opening or closing moves everything below the group, so the redraw reaches down to the
        // window's bottom.
        RedrawFrom(hwnd, lv, v);
    } else if (!issub) {
        // Touching the chosen row of a single choice changes nothing, so a touch can move the
        // choice but not empty it. The parent is still told.
        if (!lv->ownerselect && lv->kind == EXLV_KIND_SINGLE && el->flag == 0) {
            const int chosen = EXLV_CloseAll(lv);
            if (chosen >= 0) InvalidateElementRow(hwnd, lv, chosen, h);
            el->flag = 1;
            Invalidate(hwnd, lv, v, v + h);
        } else if (!lv->ownerselect && lv->kind == EXLV_KIND_MULTIPLE) {
            el->flag = el->flag == 0 ? 1 : 0;
            Invalidate(hwnd, lv, v, v + h);
        }
        // Sent after the flag has changed, so the parent sees the new state; with ownerselect it
        // sees the unchanged one. Nothing below reads el, so the handler may delete that element.
        SendMessage(GetParent(hwnd), MSG_EXLV_ITEMCLICKED, static_cast<WPARAM>(el->flag), el->id);
    }
    if (lv->clickproc != nullptr) lv->clickproc();
}

// Adds a new element or replaces one with the same id, then redraws no more than the change can
// affect. The old texts are compared before the store is called, since that call may overwrite
// them.
void UpdateElement(HWND hwnd, ZEL_EXLISTVIEW* lv, const ZEL_EXLV_ELEMENT* rec) {
    int existed = 0;
    const ZEL_EXLV_ELEMENT* old = EXLV_FindElement(lv, rec->id, &existed);
    if (existed && SameTexts(old->name, old->text, rec->name, rec->text)) return;
    if (!existed && lv->sorted == 1) {
        // Has to run before the insertion, while firstelement still points at the old top row.
        // With id 20 on top at index 3, a new id 15 goes in above it, and index 4 is then id 20
        // again.
        const ZEL_EXLV_ELEMENT* top = EXLV_GetElement(lv, lv->firstelement);
        if (top != nullptr && rec->id < top->id) ++lv->firstelement;  // the same row stays on top
    }
    ZEL_EXLV_ELEMENT* el = EXLV_AddElement(lv, rec);
    // An update with flag 0 to an existing element also empties its group.
    if (existed && rec->flag == 0) EXLV_ClearSubElements(lv, el);
    if (!EXLV_ClampFirstRow(lv)) {
        ZEL_Redraw(hwnd);
        return;
    }
    int found = 0, top = 0;
    const int index = EXLV_IndexOfElement(lv, el->id, &found);
    if (!EXLV_GetRowTop(lv, 0, index, 0, &top)) {
        // No paint follows for a row out of view, so the parent must be told of the new count
        // directly. A replaced row leaves the count of elements as it was.
        if (!existed) Report(hwnd);
        return;
    }
    // An existing row whose texts changed is redrawn in every kind, so the change shows at once.
    const bool rowOnly = existed && (lv->kind != EXLV_KIND_TREE || el->flag != 1);
    // A new row or an open group can shift what lies below, so the redraw goes to the bottom.
    // Otherwise a row at 100 with height 50 redraws just 100 to 150.
    Invalidate(hwnd, lv, top, rowOnly ? top + el->height : lv->height);
}

void DeleteElement(HWND hwnd, ZEL_EXLISTVIEW* lv, int id) {
    int found = 0, top = 0;
    ZEL_EXLV_ELEMENT* el = EXLV_FindElement(lv, id, &found);
    if (!found) return;
    // The row's place must be read before the deletion, as the id has no index afterwards.
    const int visible = EXLV_GetRowTop(lv, 0, EXLV_IndexOfElement(lv, id, &found), 0, &top);
    // The sub-elements go first, while el still points at a live element.
    EXLV_ClearSubElements(lv, el);
    if (!EXLV_DeleteElement(lv, id)) return;
    if (visible)
        RedrawFrom(hwnd, lv, top);
    else
        Report(hwnd);
}

void UpdateSubElement(HWND hwnd, ZEL_EXLISTVIEW* lv, const ZEL_EXLV_SUBELEMENT* rec) {
    int found = 0, existed = 0, top = 0;
    const ZEL_EXLV_ELEMENT* el = EXLV_FindElement(lv, rec->parentid, &found);
    if (!found) return;
    const ZEL_EXLV_SUBELEMENT* old = EXLV_FindSubElement(lv, rec->parentid, rec->key, &existed);
    if (existed && SameTexts(old->name, old->text, rec->name, rec->text)) return;
    EXLV_AddSubElement(lv, rec);
    // A closed group shows none of its sub-elements, so the record is stored and nothing is
    // redrawn.
    if (el->flag != 1) return;
    const int index = EXLV_IndexOfElement(lv, rec->parentid, &found);
    const int sub = EXLV_IndexOfSubElement(lv, rec->parentid, rec->key, &found);
    if (EXLV_GetRowTop(lv, 1, index, sub, &top))
        RedrawFrom(hwnd, lv, top);
    else if (!existed)
        Report(hwnd);
}

void DeleteSubElement(HWND hwnd, ZEL_EXLISTVIEW* lv, int id, int key) {
    int found = 0, top = 0;
    EXLV_FindElement(lv, id, &found);
    if (!found) return;
    const int index = EXLV_IndexOfElement(lv, id, &found);
    // From here found tells whether the sub-element exists, no longer whether its element does,
    // and sub is used as a row only when it does.
    const int sub = EXLV_IndexOfSubElement(lv, id, key, &found);
    const int visible = found && EXLV_GetRowTop(lv, 1, index, sub, &top);
    if (!EXLV_DeleteSubElement(lv, id, key)) return;
    if (visible)
        RedrawFrom(hwnd, lv, top);
    else
        Report(hwnd);
}

// Applies a choice made by the parent. It sends no MSG_EXLV_ITEMCLICKED, so the parent can use it
// while handling that very message without starting a loop.
void SelectElement(HWND hwnd, ZEL_EXLISTVIEW* lv, int id) {
    if (lv->kind == EXLV_KIND_TREE) {
        ClampAndRedraw(hwnd, lv);
        return;
    }
    int found = 0;
    ZEL_EXLV_ELEMENT* el = EXLV_FindElement(lv, id, &found);
    if (!found) return;
    const int index = EXLV_IndexOfElement(lv, id, &found);
    if (lv->kind == EXLV_KIND_SINGLE) {
        // The old choice is cleared and its row invalidated before the new flag is set; the other
        // way round CloseAll would wipe the new choice too.
        const int chosen = EXLV_CloseAll(lv);
        if (chosen >= 0) InvalidateElementRow(hwnd, lv, chosen, el->height);
        el->flag = 1;
    } else if (lv->kind == EXLV_KIND_MULTIPLE) {
        // Toggles rather than sets: the same id sent twice ends where it began.
        el->flag = el->flag == 0 ? 1 : 0;
    }
    InvalidateElementRow(hwnd, lv, index, el->height);
}

// Moves the first row without invalidating, so the change appears with the next paint. Near the
// end of the list the clamp moves the start back, and the chosen row then sits lower than the top.
void ShowOpenElement(ZEL_EXLISTVIEW* lv) {
    if (lv->kind != EXLV_KIND_SINGLE) return;
    int index = 0;
    for (const ZEL_EXLV_ELEMENT* el = lv->head; el != nullptr; el = el->next, ++index)
        if (el->flag == 1) {
            lv->firstelement = index;
            lv->firstissub = 0;
            lv->firstsub = 0;
            EXLV_ClampFirstRow(lv);
        }
}

// Reads lParam as a pointer to T. Nothing checks the type, so each message must be sent with the
// record it expects.
template <class T>
const T* Rec(LPARAM lParam) {
    return reinterpret_cast<const T*>(lParam);
}

LRESULT Message(HWND hwnd, ZEL_EXLISTVIEW* lv, int msg, WPARAM wParam, LPARAM lParam) {
    const bool tree = lv->kind == EXLV_KIND_TREE;
    switch (msg) {
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            // A custom procedure replaces the row drawing completely, yet the report below is
            // still sent.
            if (lv->paintproc != nullptr)
                lv->paintproc(hwnd, hdc, lv);
            else
                DrawRows(hdc, lv);
            Report(hwnd);
            EndPaint(hwnd, hdc);
            return 0;
        }
        case MSG_LBUTTONDOWN:
            Touch(hwnd, lv, lParam);
            return DefaultControlProc(hwnd, msg, wParam, lParam);
        case MSG_LBUTTONUP:
            CLDeleteWindow(hwnd);
            return DefaultControlProc(hwnd, msg, wParam, lParam);
        case MSG_EXLV_SETBKCOLOR:
            lv->bgcolor = static_cast<gal_pixel>(lParam);
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_EXLV_SETPAINTPROC:
            lv->paintproc = reinterpret_cast<ZEL_EXLVPAINTPROC>(lParam);
            return 0;
        case MSG_EXLV_ADDELEMENT:
            if (lParam != 0) EXLV_AddElement(lv, Rec<ZEL_EXLV_ELEMENT>(lParam));
            return 0;
        case MSG_EXLV_ADDSUBELEMENT:
            if (tree && lParam != 0) EXLV_AddSubElement(lv, Rec<ZEL_EXLV_SUBELEMENT>(lParam));
            return 0;
        case MSG_EXLV_LINEUP:
        case MSG_EXLV_LINEDOWN:
            if (EXLV_LineScroll(lv, msg == MSG_EXLV_LINEDOWN)) ClampAndRedraw(hwnd, lv);
            return 0;
        case MSG_EXLV_PAGEUP:
        case MSG_EXLV_PAGEDOWN:
            if (EXLV_PageScroll(lv, msg == MSG_EXLV_PAGEDOWN)) ClampAndRedraw(hwnd, lv);
            return 0;
        case MSG_EXLV_UPDATESCROLL:
            // Counts are narrowed to 16 bits, so values up to 32767 arrive unchanged.
            lv->totalrows = static_cast<std::int16_t>(EXLV_CountRows(lv));
            lv->rowsabove = static_cast<std::int16_t>(EXLV_CountRowsAbove(lv));
            SendMessage(GetParent(hwnd), MSG_EXLV_SCROLLCHANGED, static_cast<WPARAM>(lv->rowsabove),
                        lv->totalrows);
            return 0;
        case MSG_EXLV_CLEARSUBELEMENTS:
            if (!tree) return 0;
            // Clearing frees sub-elements only, so el stays valid for the step to the next one.
            for (ZEL_EXLV_ELEMENT* el = lv->head; el != nullptr; el = el->next) EXLV_ClearSubElements(lv, el);
            ClampAndRedraw(hwnd, lv);
            return 0;
        case MSG_EXLV_DELETEALL:
            EXLV_DeleteAllElements(lv);
            // The clamp is needed here because the first visible row may still point into the rows
            // just freed.
            ClampAndRedraw(hwnd, lv);
            return 0;
        case MSG_EXLV_UPDATEELEMENT:
            if (lParam != 0) UpdateElement(hwnd, lv, Rec<ZEL_EXLV_ELEMENT>(lParam));
            return 0;
        case MSG_EXLV_DELETEELEMENT:
            DeleteElement(hwnd, lv, static_cast<int>(lParam));
            return 0;
        case MSG_EXLV_UPDATESUBELEMENT:
            if (tree && lParam != 0) UpdateSubElement(hwnd, lv, Rec<ZEL_EXLV_SUBELEMENT>(lParam));
            return 0;
        case MSG_EXLV_DELETESUBELEMENT:
            if (tree) DeleteSubElement(hwnd, lv, static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case MSG_EXLV_SELECTELEMENT:
            SelectElement(hwnd, lv, static_cast<int>(lParam));
            return 0;
        case MSG_EXLV_SETCOLWIDTH:
            // The two columns share a fixed sum of 445: a value width of 200 leaves 245 for the
            // name. Nothing is invalidated, so the widths show with the next paint.
            lv->valuewidth = static_cast<int>(lParam);
            lv->namewidth = ZEL_EXLV_COLUMNS - lv->valuewidth;
            return 0;
        case MSG_EXLV_SHOWOPENELEMENT:
            ShowOpenElement(lv);
            return 0;
        default:
            return DefaultControlProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

BOOL RegisterZELEXListviewControl() {
    return ZEL_RegisterClass(kExlvClass);
}

BOOL UnregisterZELEXListviewControl() {
    return ZEL_UnregisterClass(kExlvClass);
}

HWND CreateZELEXListviewWindow(HWND parent, int id, const RECT* rc, const ZEL_EXLISTVIEWINI* pAddData) {
    return ZEL_CreateControl(kExlvClass, parent, id, rc, pAddData, "", WS_VISIBLE, WS_EX_NONE);
}

LRESULT ZELEXListviewProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_EXLISTVIEW, const ZEL_EXLISTVIEWINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_EXListview_UIInit(int style) {
    ZEL_LoadSkin("EXPANDEDLISTVIEW", "exlv_", style, kSkin);
}

// The skin holds plain colours, so there is nothing to release.
void ZEL_EXListview_UIDeInit() {}

int SetEXLVColumnWidth(HWND hDlg, int id, int width) {
    return ZEL_SetItem(hDlg, id, MSG_EXLV_SETCOLWIDTH, 0, width);
}

int SetEXLVBKColor(HWND hDlg, int id, gal_pixel color) {
    return ZEL_SetItem(hDlg, id, MSG_EXLV_SETBKCOLOR, 0, static_cast<LPARAM>(color));
}

int SetEXLVPaintProc(HWND hDlg, int id, ZEL_EXLVPAINTPROC proc) {
    // A null pointer is not sent on, so this setter cannot bring back the built-in drawing; the
    // message itself with lParam 0 does.
    if (proc == nullptr) return 1;
    return ZEL_SetItem(hDlg, id, MSG_EXLV_SETPAINTPROC, 0, reinterpret_cast<LPARAM>(proc));
}

int SetEXLVItemProc(HWND hDlg, int id, void* proc) {
    if (proc == nullptr) return 1;
    return ZEL_SetItem(hDlg, id, MSG_EXLV_SETITEMPROC, 0, reinterpret_cast<LPARAM>(proc));
}

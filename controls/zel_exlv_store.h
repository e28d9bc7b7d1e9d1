// controls/zel_exlv_store.h — the rows of the expandable list view: its chains of elements and
// sub-elements, their order, the first visible row and its limit, scrolling by a row and by a
// window, the counts reported to the scroll bar, row tops and the hit test. Nothing here draws or
// sends messages; the window (zel_expandlistview_basic) calls it inside its message handling.
#pragma once
#include "zel_control.h"

constexpr int ZEL_EXLV_TEXT_SIZE = 255;  // a text of at most 254 bytes and its terminator

constexpr int EXLV_KIND_TREE = 0;
constexpr int EXLV_KIND_SINGLE = 1;
constexpr int EXLV_KIND_MULTIPLE = 2;

struct ZEL_EXLV_SUBELEMENT {
    int parentid;  // the element it belongs to
    int key;       // its identity under that element, and its sort key
    int height;    // row height in pixels
    char name[ZEL_EXLV_TEXT_SIZE];
    char text[ZEL_EXLV_TEXT_SIZE];
    BITMAP* iconbmp;                   // optional, near the left edge
    BITMAP* statebmp;                  // optional 12 x 12 picture left of the value column
    ZEL_EXLV_SUBELEMENT *prev, *next;  // kept by the list
};

struct ZEL_EXLV_ELEMENT {
    int id;      // identity within the list, and its sort key
    int height;  // row height in pixels
    char name[ZEL_EXLV_TEXT_SIZE];
    char text[ZEL_EXLV_TEXT_SIZE];
    BITMAP* iconbmp;
    BITMAP* statebmp;
    int flag;                       // open (tree) or chosen (choice lists)
    int subcount;                   // kept by the list
    ZEL_EXLV_SUBELEMENT* subhead;   // kept by the list
    ZEL_EXLV_ELEMENT *prev, *next;  // kept by the list
};

struct ZEL_EXLISTVIEW;
using ZEL_EXLVPAINTPROC = void (*)(HWND hwnd, HDC hdc, ZEL_EXLISTVIEW* data);

// The list's per-window record; the store works on kind, height, sorted, count, head and the
// first visible row (firstelement, firstissub, firstsub).
struct ZEL_EXLISTVIEW {
    int kind;
    int width, height;
    int sorted, ownerselect;
    gal_pixel bgcolor, exbgcolor, textcolor, extextcolor, linecolor, lineshadow_color, linelight_color;
    int namewidth, valuewidth;
    BITMAP *openbmp, *closebmp;
    int count;
    int firstissub, firstelement, firstsub;
    int rowsabove, totalrows;  // the position last reported, as 16-bit values
    ZEL_EXLV_ELEMENT* head;
    ZEL_EXLVPAINTPROC paintproc;
    ZEL_PRESSPROC clickproc;
};

ZEL_EXLV_ELEMENT* EXLV_AddElement(ZEL_EXLISTVIEW* lv, const ZEL_EXLV_ELEMENT* rec);
// Null when no element has the record's parentid.
ZEL_EXLV_SUBELEMENT* EXLV_AddSubElement(ZEL_EXLISTVIEW* lv, const ZEL_EXLV_SUBELEMENT* rec);
int EXLV_DeleteElement(ZEL_EXLISTVIEW* lv, int id);
int EXLV_DeleteSubElement(ZEL_EXLISTVIEW* lv, int id, int key);
int EXLV_ClearSubElements(ZEL_EXLISTVIEW* lv, ZEL_EXLV_ELEMENT* element);
// Frees every element with its sub-elements; 1 when anything was freed.
int EXLV_DeleteAllElements(ZEL_EXLISTVIEW* lv);
int EXLV_CountElements(const ZEL_EXLISTVIEW* lv);
ZEL_EXLV_ELEMENT* EXLV_FindElement(const ZEL_EXLISTVIEW* lv, int id, int* found);
int EXLV_IndexOfElement(const ZEL_EXLISTVIEW* lv, int id, int* found);  // count when absent
ZEL_EXLV_ELEMENT* EXLV_GetElement(const ZEL_EXLISTVIEW* lv, int index);
ZEL_EXLV_SUBELEMENT* EXLV_FindSubElement(const ZEL_EXLISTVIEW* lv, int id, int key, int* found);
int EXLV_IndexOfSubElement(const ZEL_EXLISTVIEW* lv, int id, int key, int* found);
ZEL_EXLV_SUBELEMENT* EXLV_GetSubElement(const ZEL_EXLISTVIEW* lv, int id, int index);
// Clears every flag; the position of the last element changed, or -1.
int EXLV_CloseAll(ZEL_EXLISTVIEW* lv);
int EXLV_CountRows(const ZEL_EXLISTVIEW* lv);
int EXLV_CountRowsAbove(const ZEL_EXLISTVIEW* lv);
// The greatest first visible row: the last from which the rows to the end fill the window.
void EXLV_GetLastFirstRow(const ZEL_EXLISTVIEW* lv, int* element, int* issub, int* sub);
// 0 when the first visible row lay past the greatest and was moved back, else 1.
int EXLV_ClampFirstRow(ZEL_EXLISTVIEW* lv);
// 1 when the first visible row moved; the caller clamps.
int EXLV_LineScroll(ZEL_EXLISTVIEW* lv, int down);
// 1 when the caller shall clamp and redraw.
int EXLV_PageScroll(ZEL_EXLISTVIEW* lv, int down);
// 1 and the row's top when the row is visible, else 0 and *top = the window height.
int EXLV_GetRowTop(const ZEL_EXLISTVIEW* lv, int issub, int element, int sub, int* top);
// 1 with the element id of the row strictly around y (and whether it is a sub-element row).
int EXLV_HitTest(const ZEL_EXLISTVIEW* lv, int y, int* issub, int* id);

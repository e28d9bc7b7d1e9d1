// controls/zel_tile_areas.cpp
#include "zel_tile_areas.h"

#include "winlist.h"

namespace {

// The two lines fill the gap between the command area, which ends at 146, and the dialog area,
// which starts at 148; move them together with those rectangles.
constexpr int kDividerShadowX = 146, kDividerLightX = 147, kDividerTop = 2;

const RECT* AreaRect(int area) {
    if (area == ZEL_AREA_COMMAND) return &ZEL_TILE_COMMANDAREA;
    if (area == ZEL_AREA_DIALOG) return &ZEL_TILE_DIALOGAREA;
    return nullptr;
}

}  // namespace

void ZEL_TileDividerRows(std::vector<ZEL_SKINROW>* rows, gal_pixel* shadow, gal_pixel* light) {
    rows->push_back({"linelight_color", light, 0x31415A});
    rows->push_back({"lineshadow_color", shadow, 0x101C29});
}

// Must follow ZEL_TileInit, which would otherwise overwrite the value with its own inset.
void ZEL_TileAreasInit(ZEL_TILE* t) {
    t->captionrc.right = ZEL_TILE_AREACAPTIONRIGHT;
}

// Edges belong to no area, so x 146 to 148 gives ZEL_AREA_NONE.
int ZEL_TileAreaAt(LPARAM clientPos) {
    const int x = LOSWORD(clientPos), y = HISWORD(clientPos);
    if (ZEL_StrictlyInside(ZEL_TILE_COMMANDAREA, x, y)) return ZEL_AREA_COMMAND;
    if (ZEL_StrictlyInside(ZEL_TILE_DIALOGAREA, x, y)) return ZEL_AREA_DIALOG;
    return ZEL_AREA_NONE;
}

// A press between the areas is accepted too and is remembered as ZEL_AREA_NONE, so the caller must
// expect that value at the pen-up.
void ZEL_TileAreaPress(HWND hwnd, ZEL_TILE* t, int* area, LPARAM clientPos, bool refused) {
    const int at = ZEL_TileAreaAt(clientPos);
    if (ZEL_TilePress(hwnd, t, refused)) *area = at;
}

int ZEL_TileAreaLift(HWND hwnd, ZEL_TILE* t, int* area, LPARAM screenPos, bool* inside) {
    if (!ZEL_TileLift(hwnd, t, screenPos, inside)) return -1;
    const int pressed = *area;
    *area = ZEL_AREA_NONE;
    // For ZEL_AREA_NONE the rectangle is null, which repaints the whole tile.
    InvalidateRect(hwnd, AreaRect(pressed), FALSE);
    return pressed;
}

void ZEL_TileAreaHighlight(HDC hdc, const ZEL_TILE* t, int area) {
    const RECT* r = AreaRect(area);
    if (r == nullptr) return;
    SetBrushColor(hdc, t->pushcolor);
    // The command box covers x 0 to 145 and leaves the divider at 146 untouched.
    FillBox(hdc, r->left, r->top, r->right - r->left, r->bottom - r->top);
}

void ZEL_TileDividers(HDC hdc, const ZEL_TILE* t, gal_pixel shadow, gal_pixel light) {
    SetPenWidth(hdc, 1);
    SetPenColor(hdc, shadow);
    LineEx(hdc, kDividerShadowX, kDividerTop, kDividerShadowX, t->height);
    SetPenColor(hdc, light);
    LineEx(hdc, kDividerLightX, kDividerTop, kDividerLightX, t->height);
}

void ZEL_TilePicture(HDC hdc, const RECT& rc, const BITMAP* bmp) {
    if (bmp == nullptr) return;
    FillBoxWithBitmap(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, bmp);
}

// Looked up afresh on each call, so no handle of a closed dialog is kept.
HWND ZEL_TileDialog(int winid) {
    return WLFindWindowByID(winid);
}

bool ZEL_TileTellDialog(int winid, int msg, WPARAM wParam, LPARAM lParam) {
    const HWND dlg = ZEL_TileDialog(winid);
    if (dlg == 0) return false;
    // Does not wait for the dialog, so anything lParam points to must outlive this call.
    SendNotifyMessage(dlg, msg, wParam, lParam);
    return true;
}

// controls/zel_tilezones.cpp
#include "zel_tilezones.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bidi.h"
#include "cfgResource.h"
#include "winlist.h"
#include "zel_partbmp.h"

namespace {

constexpr int kButtonGap = 4;      // between the caption band and the buttons
constexpr int kButtonBottom = 14;  // from the buttons to the bottom edge
constexpr int kValueSize = 256;

}  // namespace

int ZEL_ClampPercent(int value) {
    return std::clamp(value, 0, 100);
}

// The result is a bit for ZEL_ZoneAtLimit and ZEL_ZoneButtons; values beyond the range count as
// the end they passed.
int ZEL_PercentLimit(int value) {
    if (value <= 0) return ZEL_AT_MINIMUM;
    return value >= 100 ? ZEL_AT_MAXIMUM : 0;
}

// Splits the part below the caption into three columns, each with a centred square button. At 191
// x 90 with a line of 3 and a caption of 29, third is 63, the button runs from 36 to 76 with side
// 40 and inset 11, and the middle button spans x 75 to 115.
void ZEL_ZonesInit(ZEL_ZONES* z, const ZEL_TILE& t, int holdTimer) {
    const int w = t.width, h = t.height, third = w / 3, band = t.linehigh + t.captionhigh;
    const int top = band + kButtonGap, bottom = h - kButtonBottom, side = bottom - top;
    const int inset = (third - side) / 2;
    const int lefts[ZEL_ZONE_COUNT] = {0, third + 1, w - third};
    const int rights[ZEL_ZONE_COUNT] = {third, 2 * third + 1, w};
    for (int i = 0; i < ZEL_ZONE_COUNT; ++i) {
        z->zone[i] = {lefts[i], band, rights[i], h};
        z->button[i] = {lefts[i] + inset, top, lefts[i] + inset + side, bottom};
    }
    z->holdtimer = holdTimer;
}

int ZEL_ZoneAt(const ZEL_TILE& t, const ZEL_ZONES& z, LPARAM clientPos) {
    // While a press is open its zone wins wherever the pen is now. pressed holds the zone plus
    // one, so that 0 can mean no press.
    if (t.pressed != 0) return t.pressed - 1;
    const int x = LOSWORD(clientPos), y = HISWORD(clientPos);
    for (int i = 0; i < ZEL_ZONE_COUNT; ++i)
        if (ZEL_StrictlyInside(z.zone[i], x, y)) return i;
    return ZEL_ZONE_NONE;
}

// Does no checking of its own: the caller must have ruled out disabled, forced and repeated
// presses and must pass a real zone. The status is not changed; pressed alone marks the push.
void ZEL_ZoneTake(HWND hwnd, ZEL_TILE* t, ZEL_ZONES* z, int zone, bool hold) {
    t->pressed = zone + 1;
    z->run = 0;
    CLAddWindow(hwnd, static_cast<int>(GetDlgCtrlID(hwnd)), ZEL_CONTROL_CAPTURE);
    if (hold) z->pressms = ZEL_HoldStart(hwnd, z->holdtimer, ZEL_ZONE_HOLD_TICKS);
    InvalidateRect(hwnd, nullptr, FALSE);
    if (t->toneproc != nullptr) t->toneproc();
}

// Killing the timer makes the hold fire once. A tick arriving after the press has ended finds
// pressed at 0 and reports no zone.
int ZEL_ZoneHeld(HWND hwnd, ZEL_TILE* t, ZEL_ZONES* z) {
    ZEL_TileKillTimer(hwnd, z->holdtimer);
    if (t->pressed == 0) return ZEL_ZONE_NONE;
    z->run = 1;
    return t->pressed - 1;
}

bool ZEL_ZoneHoldDue(HWND hwnd, const ZEL_ZONES& z) {
    return ZEL_HoldDue(hwnd, z.holdtimer, z.pressms, ZEL_ZONE_HOLD_TICKS);
}

// Zone and run are read before they are cleared, so the caller can tell a tap from a hold that
// already ran. Call it before ZEL_TileMessage handles MSG_KILLFOCUS, which clears pressed and
// would lose the zone.
int ZEL_ZoneEnd(HWND hwnd, ZEL_TILE* t, ZEL_ZONES* z, bool* ran) {
    ZEL_TileKillTimer(hwnd, z->holdtimer);
    CLDeleteWindow(hwnd);
    const int zone = t->pressed - 1;
    *ran = zone != ZEL_ZONE_NONE && z->run != 0;
    t->pressed = 0;
    z->run = 0;
    InvalidateRect(hwnd, nullptr, FALSE);
    return zone;
}

bool ZEL_ZoneAtLimit(int limit, int zone) {
    return (zone == ZEL_ZONE_LEFT && (limit & ZEL_AT_MINIMUM) != 0) ||
           (zone == ZEL_ZONE_RIGHT && (limit & ZEL_AT_MAXIMUM) != 0);
}

void ZEL_ZoneButtons(HDC hdc, const ZEL_TILE& t, const ZEL_ZONES& z, const ZEL_ZONEPICTURES& p, int limit,
                     const BITMAP* middle) {
    // A forced tile shows the blocked picture in the middle and no side buttons.
    if (t.forced != 0) {
        ZEL_ZoneButton(hdc, z, ZEL_ZONE_MIDDLE, p.blocked);
        return;
    }
    const bool disabled = t.status == ZELBST_DISABLED;
    ZEL_ZoneButton(hdc, z, ZEL_ZONE_LEFT, disabled || (limit & ZEL_AT_MINIMUM) != 0 ? p.leftdis : p.left);
    ZEL_ZoneButton(hdc, z, ZEL_ZONE_MIDDLE, disabled ? p.middis : middle);
    ZEL_ZoneButton(hdc, z, ZEL_ZONE_RIGHT, disabled || (limit & ZEL_AT_MAXIMUM) != 0 ? p.rightdis : p.right);
}

void ZEL_ZonePercentTexts(HDC hdc, HWND hwnd, const ZEL_TILE& t, const RECT& valuerc, int value) {
    // A forced tile keeps its caption in the inactive colour and shows no percentage; disabled
    // colours win over both.
    const bool disabled = t.status == ZELBST_DISABLED, forced = t.forced != 0, lit = !forced && value > 0;
    ZEL_TileTopLine(hdc, &t, disabled ? t.linecolordis : t.linecolor);
    ZEL_TileCaption(hdc, hwnd, &t, disabled ? t.captiondis : lit ? t.captionon : t.captionoff);
    if (forced) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", value);
    const gal_pixel colour = disabled ? t.valuedis : lit ? t.valueon : t.valueoff;
    ZEL_TileText(hdc, t.valuefont, colour, text, valuerc, static_cast<UINT>(t.textformat | DT_RIGHT));
}

void ZEL_ZoneHighlight(HDC hdc, const ZEL_TILE& t, const ZEL_ZONES& z) {
    if (t.pressed == 0) return;
    const RECT& r = z.zone[t.pressed - 1];
    SetBrushColor(hdc, t.pushcolor);
    FillBox(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// zone indexes the array unchecked, so ZEL_ZONE_NONE must not get here.
void ZEL_ZoneButton(HDC hdc, const ZEL_ZONES& z, int zone, const BITMAP* picture) {
    if (picture == nullptr) return;
    const RECT& r = z.button[zone];
    FillBoxWithBitmap(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, picture);
}

void ZEL_TileText(HDC hdc, PLOGFONT font, gal_pixel colour, const char* text, const RECT& rc, UINT format) {
    SetBkMode(hdc, BM_TRANSPARENT);
    if (font != nullptr) SelectFont(hdc, font);
    SetTextColor(hdc, colour);
    RECT r = rc;
    DrawTextBidi(hdc, text, -1, &r, format);
}

void ZEL_LoadSkinCell(BITMAP* cell, const char* section, const char* key, int style, int index) {
    // Frees the earlier picture on a reload, so the cell must be zeroed before its first load.
    ZEL_ReleaseSkinCell(cell);
    if (style < 0 || style > 9) style = 0;
    char file[kValueSize] = {};
    GetValueFromDefaultCfg(section, GetStyleKeyName(key, style), file, sizeof file);
    LoadPartBMPFromFile(cell, index, file);
}

void ZEL_ReleaseSkinCell(BITMAP* cell) {
    // A width above 0 marks a loaded cell; zeroing it afterwards makes ZEL_SkinCell return null
    // and a second release do nothing.
    if (cell->bmWidth > 0) UnloadBitmap(cell);
    *cell = BITMAP{};
}

BITMAP* ZEL_SkinCell(BITMAP& cell) {
    return cell.bmWidth > 0 ? &cell : nullptr;
}

// Has to run before the skin is loaded from the rows; a key without a row changes nothing.
void ZEL_SkinDefault(std::vector<ZEL_SKINROW>* rows, const char* key, std::int64_t def) {
    for (ZEL_SKINROW& row : *rows)
        if (std::strcmp(row.key, key) == 0) row.def = def;
}

int ZEL_BlindLevel(int position) {
    if (position <= 0) return 0;
    if (position > 99) return ZEL_BLIND_LEVELS - 1;
    // Whole division gives 1 to 32 level 1, 33 to 65 level 2, 66 to 98 level 3 and 99 level 4, so
    // the levels array needs at least five entries.
    return position / 33 + 1;
}

BITMAP* ZEL_BlindPicture(int direction, int position, BITMAP* up, BITMAP* down, BITMAP* const* levels) {
    switch (direction) {
        case ZEL_BLIND_UP:
            return up;
        case ZEL_BLIND_DOWN:
            return down;
        case ZEL_BLIND_STOPPED:
            return levels[ZEL_BlindLevel(position)];
        default:
            // An unknown direction gives no picture, and ZEL_ZoneButton then draws nothing.
            return nullptr;
    }
}

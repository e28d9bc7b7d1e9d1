// controls/zel_hue_basic.cpp
#include "zel_hue_basic.h"

#include <algorithm>
#include <cstdio>

#include "bidi.h"
#include "winlist.h"
#include "zel_light_basic.h"
#include "zel_partbmp.h"
#include "zel_provided.h"
#include "zel_tile_areas.h"

// Draws and runs a colour-lamp tile with two touch areas: one switches the lamp, the other opens
// its control dialog. Device reports pass from Message to the Set functions, which store them in
// the record and restart a short timer; when it expires, Redraw composes the tile once and tells
// the dialog. A touch ends in Lift, which calls the on/off callback or opens the dialog. The mode
// decides whether colour or colour-temperature reports are taken, so it has to be set before them.
// Tiles copy picture pointers from hueDefault when created, so ZEL_Hue_UIInit must run first.
ZEL_HUEDEFAULT hueDefault;

namespace {

constexpr ZEL_CONTROLCLASS kHueClass = {
    .name = "zelhue",
    .proc = ZELHueProc,
    .whiteBackground = false,
};
constexpr unsigned kHandled = ZEL_TILE_PAINTPROC | ZEL_TILE_LONGPRESS | ZEL_TILE_TEXTCOLOR |
                              ZEL_TILE_BKCOLOR | ZEL_TILE_BKPICTURE | ZEL_TILE_LINECOLOR |
                              ZEL_TILE_FGPICTURE | ZEL_TILE_BKPICTUREDIS | ZEL_TILE_FGPICTUREDIS;
// MiniGUI timer ticks are 10 ms, so 18 make the 180 ms that ScheduleRedraw waits.
constexpr unsigned kRedrawTicks = 18;
constexpr int kGlowWidth = 96, kGlowTop = 8, kGlowBottom = 6;
// 180 degrees times 64 is 11520.
constexpr int kArcStart = 0, kArcExtent = 11520;  // half an ellipse, in 1/64 degree
struct Arc {
    int x, y, w, h;
};
// Fixed pixel positions in the tile: a single lamp has one arc, a group has the two below.
constexpr Arc kArc = {86, 42, 18, 21};
constexpr Arc kGroupArcs[] = {{95, 48, 11, 16}, {83, 43, 15, 19}};
constexpr int kValueRight = 2;

// Warm to cold, one entry for every 16 steps of the colour temperature.
constexpr int kWhites[16] = {0xFFDC7D, 0xFFE18E, 0xFFE6A0, 0xFFEBB2, 0xFFF0C4, 0xFFF5D6, 0xFFFAE8, 0xFFFFFA,
                             0xFAFFFF, 0xE8FAFF, 0xD6F5FF, 0xC4F0FF, 0xB2EBFF, 0xA0E6FF, 0x8EE1FF, 0x7DDCFF};

// Built once and used for both loading and unloading. The key fgbmpfile appears twice, so the
// normal and the disabled foreground get the same file. The four mid and group entries run on,
// off, default, disabled, the order Init relies on.
const std::vector<ZEL_SKINROW>& Skin() {
    static const std::vector<ZEL_SKINROW> rows = [] {
        ZEL_HUEDEFAULT& d = hueDefault;
        std::vector<ZEL_SKINROW> r = {
            {"bgbmpfile", &d.tile.bgbmp, 0},          {"fgbmpfile", &d.tile.fgbmp, 0},
            {"fgbmpfile", &d.tile.fgbmpdis, 0},       {"bgbmpfiledis", &d.tile.bgbmpdis, 0},
            {"midbmpfile_act", &d.mid[0], 0},         {"midbmpfile_deact", &d.mid[1], 0},
            {"midbmpfile_def", &d.mid[2], 0},         {"midbmpfile_dis", &d.mid[3], 0},
            {"midbmpfile_group_act", &d.group[0], 0}, {"midbmpfile_group_deact", &d.group[1], 0},
            {"midbmpfile_group_def", &d.group[2], 0}, {"midbmpfile_group_dis", &d.group[3], 0},
            {"rightfile", &d.rightstrip, 0},          {"saveokbmpfile", &d.saveok, 0},
        };
        ZEL_TileStandardRows(&r, &d.tile, true);
        ZEL_TileDividerRows(&r, &d.lineshadow, &d.linelight);
        return r;
    }();
    return rows;
}

// Fills a new tile's record. The middle pictures are chosen once by funcId, so a tile stays a
// group or a single lamp for its lifetime.
void Init(HWND hwnd, ZEL_HUE* h, const ZEL_HUEINI& ini) {
    const ZEL_HUEDEFAULT& d = hueDefault;
    ZEL_TileInit(hwnd, &h->tile, d.tile,
                 {.channel = ini.channel,
                  .toneproc = ini.toneproc,
                  .bkpicture = ini.bkpicture,
                  .fgpicture = ini.fgpicture,
                  .captionInset = 0});
    ZEL_TileAreasInit(&h->tile);
    h->funcId = ini.funcId;
    h->hueKind = ini.hueKind;
    h->colour = ini.colour;
    h->hue = ini.hue;
    h->saturation = ini.saturation;
    h->brightness = ini.brightness;
    h->colourtemp = ini.colourtemp;
    // The starting mode follows the lamp's kind; MSG_HUE_SETMODE can change it later.
    h->mode = ini.hueKind == ZEL_HUE_WHITEKIND ? ZEL_HUE_WHITEMODE : ZEL_HUE_COLOURMODE;
    h->notoggle = ini.notoggle;
    h->onoffproc = ini.onoffproc;
    const auto& mid = ini.funcId == ZEL_HUE_GROUPFUNC ? d.group : d.mid;
    h->midon = mid[0].bmp;
    h->midoff = mid[1].bmp;
    h->middef = mid[2].bmp;
    h->middis = mid[3].bmp;
    // bmBits is null while no part has been cut from the strip; the tile then keeps null pointers
    // instead of the address of an empty bitmap.
    BITMAP* right = d.right.bmBits != nullptr ? &hueDefault.right : nullptr;
    h->righton = right;
    h->rightoff = right;
    h->lineshadow_color = d.lineshadow;
    h->linelight_color = d.linelight;
}

void Release(HWND hwnd, ZEL_HUE* h) {
    ZEL_TileFree(hwnd, &h->tile);
    // A redraw may still be pending when the tile goes, so its timer is ended too.
    ZEL_TileKillTimer(hwnd, TIMER_HUE_REDRAW);
}

void DrawGlow(HDC hdc, const ZEL_HUE* h) {
    const ZEL_TILE& t = h->tile;
    BITMAP* glow = t.fgbmp.bmp;
    if (glow == nullptr) return;
    // The glow level 0..100 is scaled to an alpha of 0..255: brightness 50 gives level 60 and
    // alpha 153.
    glow->bmAlpha = static_cast<Uint8>(ZEL_HueGlowLevel(h->brightness) * 255 / 100);
    glow->bmType |= BMP_TYPE_ALPHACHANNEL;
    if (h->brightness == 0) return;
    const int left = (t.width - kGlowWidth) / 2;
    FillBoxWithBitmap(hdc, left, t.linehigh + kGlowTop, kGlowWidth,
                      t.height - kGlowBottom - t.linehigh - kGlowTop, glow);
}

void DrawArcs(HDC hdc, const ZEL_HUE* h) {
    // A colour of 0 means there is none to show: the lamp was reported off, or the colour's value
    // byte was 0. The arcs are painted in arccolour, which does not darken with that byte.
    if (h->colour == 0) return;
    SetBrushColor(hdc, static_cast<gal_pixel>(h->arccolour));
    if (h->funcId != ZEL_HUE_GROUPFUNC) {
        FillArcEx(hdc, kArc.x, kArc.y, kArc.w, kArc.h, kArcStart, kArcExtent);
        return;
    }
    for (const Arc& a : kGroupArcs) FillArcEx(hdc, a.x, a.y, a.w, a.h, kArcStart, kArcExtent);
}

void DrawValue(HDC hdc, const ZEL_HUE* h) {
    const ZEL_TILE& t = h->tile;
    // Room for any int with the percent sign, so even a starting brightness that was never clamped
    // fits.
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", h->brightness);
    SetBkMode(hdc, BM_TRANSPARENT);
    if (t.valuefont != nullptr) SelectFont(hdc, t.valuefont);
    SetTextColor(hdc, h->brightness > 0 ? t.valueon : t.valueoff);
    // The box holds "100%" whole: above the dialog key, and further left when the font needs it.
    const int right = t.width - kValueRight;
    // Measures the widest usual text, not the current one, so the box keeps its place as the
    // number changes; DT_RIGHT holds the digits at the right edge.
    SIZE full{};
    GetTextExtent(hdc, "100%", -1, &full);
    const int left = std::min<int>(ZEL_TILE_DIALOGAREA.left, right - full.cx);
    RECT rc = {left, t.linehigh, right, t.linehigh + t.captionhigh - 1};
    DrawTextBidi(hdc, text, -1, &rc, static_cast<UINT>(t.textformat) | DT_RIGHT);
}

// The left area's layers: glow, arcs, the middle picture and the caption.
void DrawCommandArea(HDC hdc, HWND hwnd, const ZEL_HUE* h) {
    const ZEL_TILE& t = h->tile;
    const bool lit = h->brightness != 0;
    DrawGlow(hdc, h);
    DrawArcs(hdc, h);
    ZEL_TileIcon(hdc, &t, lit ? h->midon : h->midoff);
    ZEL_TileCaption(hdc, hwnd, &t, lit ? t.captionon : t.captionoff);
}

void DrawDialogArea(HDC hdc, const ZEL_HUE* h) {
    ZEL_TilePicture(hdc, ZEL_TILE_DIALOGKEY, h->brightness != 0 ? h->righton : h->rightoff);
    DrawValue(hdc, h);
}

// Paints from back to front: background, glow, arcs, pictures, lines, texts. A disabled tile
// leaves out glow, arcs and value and returns early.
void DrawLook(HDC hdc, HWND hwnd, const ZEL_HUE* h, int status) {
    const ZEL_TILE& t = h->tile;
    if (status == ZELBST_DISABLED) {
        ZEL_TileBack(hdc, &t, t.bgbmpdis.bmp, t.bgcolordis);
        ZEL_TileIcon(hdc, &t, h->middis);
        ZEL_TilePicture(hdc, ZEL_TILE_DIALOGKEY, h->rightoff);
        ZEL_TileTopLine(hdc, &t, t.linecolordis);
        ZEL_TileDividers(hdc, &t, h->lineshadow_color, h->linelight_color);
        ZEL_TileCaption(hdc, hwnd, &t, t.captiondis);
        return;
    }
    ZEL_TileBack(hdc, &t, t.bgbmp.bmp, t.bgcolor);
    DrawGlow(hdc, h);
    DrawArcs(hdc, h);
    ZEL_TileIcon(hdc, &t, h->brightness != 0 ? h->midon : h->midoff);
    ZEL_TilePicture(hdc, ZEL_TILE_DIALOGKEY, h->brightness != 0 ? h->righton : h->rightoff);
    ZEL_TileTopLine(hdc, &t, t.linecolor);
    ZEL_TileDividers(hdc, &t, h->lineshadow_color, h->linelight_color);
    ZEL_TileCaption(hdc, hwnd, &t, h->brightness != 0 ? t.captionon : t.captionoff);
    DrawValue(hdc, h);
    if (status != ZELBST_PRESSED) return;
    // The pressed area alone is highlighted, the rest keeps the normal look.
    ZEL_TileAreaHighlight(hdc, &t, h->zone);
    if (h->zone == ZEL_AREA_COMMAND) DrawCommandArea(hdc, hwnd, h);
    if (h->zone == ZEL_AREA_DIALOG) DrawDialogArea(hdc, h);
}

void Draw(HDC hdc, HWND hwnd, const void* record) {
    const auto* h = static_cast<const ZEL_HUE*>(record);
    DrawLook(hdc, hwnd, h, h->tile.status);
}

void DrawNormal(HDC hdc, HWND hwnd, const void* record) {
    DrawLook(hdc, hwnd, static_cast<const ZEL_HUE*>(record), ZELBST_NORMAL);
}

// Reports are drawn 180 ms after the last of a burst.
void ScheduleRedraw(HWND hwnd, ZEL_HUE* h) {
    // An unlit lamp has no colour. A colour reported while the brightness is 0 is therefore
    // cleared again here, and after switching on the arcs return only with the next colour or
    // colour-temperature report.
    if (h->brightness == 0) h->colour = 0;
    ZEL_TileKillTimer(hwnd, TIMER_HUE_REDRAW);
    SetTimerEx(hwnd, TIMER_HUE_REDRAW, kRedrawTicks, nullptr);
}

void Redraw(HWND hwnd, const ZEL_HUE* h) {
    // The timer would repeat, so it is ended first and each burst is drawn once.
    ZEL_TileKillTimer(hwnd, TIMER_HUE_REDRAW);
    ZEL_TileCompose(hwnd, &h->tile, h->tile.linehigh, DrawNormal, h);
    ZEL_TileTellDialog(IDW_HUE, MSG_HUE_STATECHANGED, 0, h->tile.channel);
}

// Applies a reported switch state; 1 is on, anything else off. Switching on from 0 shows 100.
void SetOnOff(HWND hwnd, ZEL_HUE* h, WPARAM on, LPARAM mark) {
    if (!ZEL_TileTakeStatus(&h->tile, mark)) return;
    const bool switchOn = on == 1;
    // A report that agrees with the tile changes nothing: a 1 at brightness 40 keeps the 40.
    // Values other than 0 and 1 do not take this exit; they set 0 and redraw.
    if (switchOn == (h->brightness > 0) && (switchOn || on == 0)) return;
    h->brightness = switchOn ? 100 : 0;
    ScheduleRedraw(hwnd, h);
    // The device has answered, so the next touch goes by the brightness alone.
    h->lastcommand = 0;
}

// The packed value holds the hue in the upper 16 bits, then a byte of saturation and a byte of
// value.
void SetColour(HWND hwnd, ZEL_HUE* h, WPARAM hsv, LPARAM mark) {
    const auto packed = static_cast<std::uint32_t>(hsv);
    // Setting the low byte to 255 gives the same hue and saturation at full value, for the arcs:
    // 0x0000FF80 becomes 0x0000FFFF, which is 0xFF0000.
    const int colour = HSVToRGBValue(packed), full = HSVToRGBValue(packed | 0xFF);
    // ZEL_TileTakeStatus stands first so that it sees the mark even when the mode then turns the
    // colour away.
    if (!ZEL_TileTakeStatus(&h->tile, mark) || h->mode != ZEL_HUE_COLOURMODE) return;
    h->colour = colour;
    h->arccolour = full;
    h->hue = static_cast<int>(packed >> 16);
    h->saturation = static_cast<unsigned char>(packed >> 8);
    ScheduleRedraw(hwnd, h);
}

// Takes the level in either mode, limited to 0..100: 130 is stored as 100, -5 as 0.
void SetValue(HWND hwnd, ZEL_HUE* h, WPARAM value, LPARAM mark) {
    const int percent = std::clamp(static_cast<int>(value), 0, 100);
    if (!ZEL_TileTakeStatus(&h->tile, mark)) return;
    h->brightness = percent;
    ScheduleRedraw(hwnd, h);
}

// The counterpart of SetColour for the white mode; a temperature of 40 gives the arcs entry 2 of
// kWhites, 0xFFE6A0.
void SetColourTemp(HWND hwnd, ZEL_HUE* h, WPARAM value, LPARAM mark) {
    if (!ZEL_TileTakeStatus(&h->tile, mark) || h->mode != ZEL_HUE_WHITEMODE) return;
    h->colourtemp = std::clamp(static_cast<int>(value), 0, 255);
    const int white = ZEL_HueWhite(h->colourtemp);
    h->colour = white << 8;
    h->arccolour = white;
    ScheduleRedraw(hwnd, h);
}

void Lift(HWND hwnd, ZEL_HUE* h, LPARAM pos) {
    bool inside = false;
    const int area = ZEL_TileAreaLift(hwnd, &h->tile, &h->zone, pos, &inside);
    if (area == ZEL_AREA_DIALOG) {
        // The dialog gets the tile's own record, not a copy. The switch command and the brightness
        // stay untouched.
        ZEL_Neighbours().hueControlDialog(hwnd, h, GetWindowCaption(hwnd));
        return;
    }
    if (area != ZEL_AREA_COMMAND) return;
    if (inside) ZEL_TileNotify(hwnd, ZELBN_CLICKED);
    if (h->onoffproc != nullptr) {
        int command = h->brightness > 0 ? ZEL_HUE_OFF : ZEL_HUE_ON;
        // A second touch before the device answered sends the opposite of the first.
        if (h->lastcommand != 0 && h->lastcommand == command) command = ZEL_HUE_OFF + ZEL_HUE_ON - command;
        h->lastcommand = command;
        h->onoffproc(h->tile.channel, command);
    }
    // Without notoggle the tile assumes the command worked. The former level is not kept: 40 goes
    // to 0, and the next touch makes it 100.
    if (h->notoggle == 0) h->brightness = h->brightness == 0 ? 100 : 0;
}

LRESULT Message(HWND hwnd, ZEL_HUE* h, int msg, WPARAM wParam, LPARAM lParam) {
    ZEL_TILE& t = h->tile;
    switch (msg) {
        case MSG_LBUTTONDOWN:
            ZEL_TileAreaPress(hwnd, &t, &h->zone, lParam, t.status != ZELBST_NORMAL);
            return 0;
        case MSG_LBUTTONUP:
            Lift(hwnd, h, lParam);
            return 0;
        case MSG_KILLFOCUS:
            // Forgets the pressed area, then goes on to ZEL_TileMessage, which still has to see
            // the loss of focus.
            h->zone = ZEL_AREA_NONE;
            break;
        case MSG_HUE_SETONOFF:
            SetOnOff(hwnd, h, wParam, lParam);
            return 0;
        case MSG_HUE_SETCOLOR:
            SetColour(hwnd, h, wParam, lParam);
            return 0;
        case MSG_HUE_SETVALUE:
            SetValue(hwnd, h, wParam, lParam);
            return 0;
        case MSG_HUE_SETCOLORTEMP:
            SetColourTemp(hwnd, h, wParam, lParam);
            return 0;
        case MSG_HUE_SETMODE:
            // Only stores the mode, without a redraw; its effect is on which of the later colour
            // reports are taken.
            if (ZEL_TileTakeStatus(&t, lParam)) h->mode = static_cast<int>(wParam);
            return 0;
        case MSG_LT_SETONOFFPROC:
            if (wParam != 0) h->onoffproc = reinterpret_cast<ZEL_HUEPROC>(wParam);
            return 0;
        case MSG_TIMER:
            if (static_cast<int>(wParam) == TIMER_HUE_REDRAW) Redraw(hwnd, h);
            return 0;
        default:
            break;
    }
    if (ZEL_TileMessage(hwnd, &t, kHandled, Draw, msg, wParam, lParam)) return 0;
    return DefaultControlProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Maps the brightness to the glow in two straight parts, so low levels are still visible: 1 gives
// 2, 9 gives 25, 10 gives 28, 50 gives 60 and 99 gives 99. The division drops fractions.
int ZEL_HueGlowLevel(int b) {
    if (b < 1) return 0;
    if (b <= 9) return 28 * b / 10;
    if (b <= 99) return (72 * b - 720) / 90 + 28;
    return 100;
}

int ZEL_HueWhite(int colourtemp) {
    // The clamp keeps the index within 0..15: 255 / 16 is 15, the coldest entry.
    return kWhites[std::clamp(colourtemp, 0, 255) / 16];
}

// Splits the colour circle into six sectors and blends between two corners within each; the result
// is 0xRRGGBB. With saturation 0 the hue is ignored and all three parts equal the value.
int HSVToRGBValue(std::uint32_t hsv) {
    const float h0 = static_cast<float>(hsv >> 16) / 65535.0F;
    const float s = static_cast<float>((hsv >> 8) & 0xFF) / 255.0F;
    const float v = static_cast<float>(hsv & 0xFF) / 255.0F;
    float r = v, g = v, b = v;
    if (((hsv >> 8) & 0xFF) != 0) {
        // Hue 0xFFFF is the full circle and wraps to 0. Otherwise h would be 6 and fall into the
        // default sector with f = 0, giving magenta instead of red.
        const float h = (h0 == 1.0F ? 0.0F : h0) * 6.0F;
        const int i = static_cast<int>(h);
        const float f = h - static_cast<float>(i);
        const float p = (1.0F - s) * v, q = (1.0F - s * f) * v, t = (1.0F - (1.0F - f) * s) * v;
        switch (i) {
            case 0:
                r = v, g = t, b = p;
                break;
            case 1:
                r = q, g = v, b = p;
                break;
            case 2:
                r = p, g = v, b = t;
                break;
            case 3:
                r = p, g = q, b = v;
                break;
            case 4:
                r = t, g = p, b = v;
                break;
            default:
                r = v, g = p, b = q;
                break;
        }
    }
    // Cuts off instead of rounding: 0.999 becomes 254, and only a full 1.0 reaches 255.
    const auto byte = [](float c) { return static_cast<int>(c * 255.0F); };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

BOOL RegisterZELHueControl() {
    return ZEL_RegisterClass(kHueClass);
}

BOOL UnregisterZELHueControl() {
    return ZEL_UnregisterClass(kHueClass);
}

HWND CreateZELHueWindow(HWND hParent, int id, const RECT* rc, const ZEL_HUEINI* pAddData) {
    return ZEL_TileCreate(kHueClass, hParent, id, rc, pAddData, pAddData ? pAddData->caption : nullptr,
                          pAddData ? pAddData->style : 0);
}

LRESULT ZELHueProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_HUE, const ZEL_HUEINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_Hue_UIInit(int style) {
    // Drops the part cut by an earlier call, so the skin can be loaded again. Clearing the bitmap
    // makes bmBits null, which is what Init tests.
    UnloadBitmap(&hueDefault.right);
    hueDefault.right = BITMAP{};
    ZEL_LoadSkin("HUE", "hue_", style, Skin());
    // The strip's file name comes from the skin row rightfile, so this has to follow ZEL_LoadSkin.
    LoadPartBMPFromFile(&hueDefault.right, 0, hueDefault.rightstrip.file);
    ZEL_TileLoadFonts(&hueDefault.tile);
}

void ZEL_Hue_UIDeInit() {
    ZEL_TileUnloadSkin(&hueDefault.tile, Skin());
    UnloadBitmap(&hueDefault.right);
    // Cleared so that a later ZEL_Hue_UIInit does not unload the same bits a second time.
    hueDefault.right = BITMAP{};
}

int SetHUEOnOff(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_HUE_SETONOFF, static_cast<WPARAM>(value), feedback);
}

int SetHUEValue(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_HUE_SETVALUE, static_cast<WPARAM>(value), feedback);
}

int SetHUEMode(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_HUE_SETMODE, static_cast<WPARAM>(value), feedback);
}

int SetHUEColor(HWND hTile, int value, int feedback) {
    // Hues from 0x8000 up make the int negative; going through uint32_t keeps the sign from
    // filling the upper half of a 64-bit WPARAM.
    return ZEL_TileSet(hTile, MSG_HUE_SETCOLOR, static_cast<WPARAM>(static_cast<std::uint32_t>(value)),
                       feedback);
}

int SetHUEColorTemp(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_HUE_SETCOLORTEMP, static_cast<WPARAM>(value), feedback);
}

// Uses the MSG_LT message for the callback; Message ignores a null one, so a callback can be
// replaced but not removed.
int SetHUEOnOffProc(HWND hDlg, int id, ZEL_HUEPROC proc) {
    return ZEL_SetItem(hDlg, id, MSG_LT_SETONOFFPROC, reinterpret_cast<WPARAM>(proc), 0);
}

// The stored brightness, which may be ahead of the picture while a redraw is pending, or be the
// value a touch assumed.
int GetHUEValue(HWND hDlg, int id) {
    const auto* h = ZEL_TileItem<const ZEL_HUE>(hDlg, id, ZELHueProc);
    return h != nullptr ? h->brightness : 0;
}

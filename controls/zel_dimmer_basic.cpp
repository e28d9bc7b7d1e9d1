// controls/zel_dimmer_basic.cpp
#include "zel_dimmer_basic.h"

#include <algorithm>

// Runs the dimmer tile: touches become switch and step callbacks, and reported states become the
// picture. ZEL_Dimmer_UIInit fills the shared skin in dimmerDefault, and Init copies picture
// pointers from it into the window's record, so the skin has to be loaded before a tile is created
// and has to outlive it. A touch goes from Press through Held to Lift, which send commands but
// leave the brightness as it is; the value changes when SetOnOff or SetValue takes a report. Draw
// then paints from the record alone.
ZEL_DIMMERDEFAULT dimmerDefault;

namespace {

constexpr ZEL_CONTROLCLASS kDimmerClass = {
    .name = "zeldimmer",
    .proc = ZELDimmerProc,
    .whiteBackground = false,
};
constexpr const char* kBlockedIcon = "./res/control/vorn/08_141_blocked_light_act.png";
// kValueLeft is the rightmost start of the value's box; Init moves the box further left when the
// text needs more room.
constexpr int kCaptionGap = 4, kValueLeft = 148, kValueInset = 2;
constexpr int kGlowWidth = 96, kGlowTop = 8, kGlowBottom = 6;
constexpr unsigned kRedrawTicks = 15;
// The shared tile messages that Message lets ZEL_TileMessage handle for a dimmer; the SetDM...
// setters for colours, pictures, long press and painting depend on their bit here.
constexpr unsigned kHandled = ZEL_TILE_PAINTPROC | ZEL_TILE_LONGPRESS | ZEL_TILE_TEXTCOLOR |
                              ZEL_TILE_BKCOLOR | ZEL_TILE_BKPICTURE | ZEL_TILE_LINECOLOR |
                              ZEL_TILE_FGPICTURE | ZEL_TILE_BKPICTUREDIS | ZEL_TILE_FGPICTUREDIS;

// One table serves both loading and unloading, so the two cannot drift apart. It is built on the
// first call and holds the addresses of dimmerDefault's fields. The key fgbmpfile appears twice
// because the enabled and the disabled glow are separate pictures loaded from the same entry.
const std::vector<ZEL_SKINROW>& Skin() {
    static const std::vector<ZEL_SKINROW> rows = [] {
        ZEL_DIMMERDEFAULT& d = dimmerDefault;
        std::vector<ZEL_SKINROW> r = {
            {"bgbmpfile", &d.tile.bgbmp, 0},
            {"fgbmpfile", &d.tile.fgbmp, 0},
            {"fgbmpfile", &d.tile.fgbmpdis, 0},
            {"bgbmpfiledis", &d.tile.bgbmpdis, 0},
            {"midbmpfile_act", &d.on, 0},
            {"midbmpfile_deact", &d.off, 0},
            {"midbmpfile_def", &d.def, 0},
            {"midbmpfile_group_act", &d.groupon, 0},
            {"midbmpfile_group_deact", &d.groupoff, 0},
            {"midbmpfile_group_def", &d.groupdef, 0},
        };
        ZEL_TileStandardRows(&r, &d.tile, true);
        return r;
    }();
    return rows;
}

// Measures in the window's own DC with the value's font; a null font leaves the DC's current one
// in use. The length -1 means the whole text up to its terminating zero.
int ValueWidth(HWND hwnd, PLOGFONT font, const char* text) {
    const HDC hdc = GetClientDC(hwnd);
    if (font != nullptr) SelectFont(hdc, font);
    SIZE size{};
    GetTextExtent(hdc, text, -1, &size);
    ReleaseDC(hdc);
    return size.cx;
}

// The curve in percent of full opacity.
int GlowCurve(int v) {
    if (v <= 0) return 0;
    // The steep part: 5 gives 14 and 9 gives 25, so low brightness is already visible.
    if (v < 10) return 28 * v / 10;
    // Starts at 28 for 10 and climbs evenly from there: 55 gives 28 + 3240 / 90 = 64, and 99 gives
    // 99.
    if (v < 100) return 28 + (72 * v - 720) / 90;
    return 100;
}

void Init(HWND hwnd, ZEL_DIMMER* d, const ZEL_DIMMERINI& ini) {
    ZEL_DIMMERDEFAULT& s = dimmerDefault;
    ZEL_TILE& t = d->tile;
    // The frame comes first, because the layout below reads the width, height, fonts and caption
    // box from it.
    ZEL_TileInit(hwnd, &t, s.tile,
                 {.channel = ini.channel,
                  .toneproc = ini.toneproc,
                  .bkpicture = ini.bkpicture,
                  .fgpicture = ini.fgpicture,
                  .captionInset = 0});
    t.longpress = 1;
    ZEL_ZonesInit(&d->zones, t, TIMER_DIMMER_HOLD);
    // The value's box holds "100%" whole; the caption, a name, gives way.
    const int valueRight = t.width - kValueInset;
    // With a width of 200 the right edge is 198. A text 40 wide would fit from 158, so the box
    // starts at 148; a text 60 wide pulls it left to 138, and the caption then ends at 134.
    const int valueLeft = std::min(kValueLeft, valueRight - ValueWidth(hwnd, t.valuefont, "100%"));
    d->valuerc = {valueLeft, t.linehigh, valueRight, t.captionrc.bottom};
    t.captionrc.right = valueLeft - kCaptionGap;
    const int glowLeft = (t.width - kGlowWidth) / 2;
    d->glowrc = {glowLeft, t.linehigh + kGlowTop, glowLeft + kGlowWidth, t.height - kGlowBottom};
    d->value = ZEL_ClampPercent(ini.pos);
    d->limit = ZEL_PercentLimit(d->value);
    const bool group = ini.funcId == ZEL_DIMMER_GROUP;
    // The choice between group and single pictures is made once here; Draw later knows nothing of
    // the function id.
    d->on = group ? s.groupon.bmp : s.on.bmp;
    d->off = group ? s.groupoff.bmp : s.off.bmp;
    d->middis = group ? s.groupdef.bmp : s.def.bmp;
    d->left = ZEL_SkinCell(s.left);
    d->right = ZEL_SkinCell(s.right);
    d->leftdis = ZEL_SkinCell(s.leftdis);
    d->rightdis = ZEL_SkinCell(s.rightdis);
    d->blocked = s.blocked.bmp;
    d->switchproc = ini.switchproc;
    d->stepproc = ini.stepproc;
}

// A tile without a step callback drops the command silently.
void Step(const ZEL_DIMMER* d, int action, int percent) {
    if (d->stepproc != nullptr) d->stepproc(d->tile.channel, action, percent);
}

// The stop of a run on the side that ran.
void StopRun(const ZEL_DIMMER* d, int zone) {
    // Anything but the left zone counts as up, which holds because Press does not let the middle
    // zone run.
    Step(d, zone == ZEL_ZONE_LEFT ? ZEL_DIMMER_DOWN_STOP : ZEL_DIMMER_UP_STOP, ZEL_DIMMER_CLICK);
}

// A run left running when the tile loses the pen or goes away is stopped first.
void EndPress(HWND hwnd, ZEL_DIMMER* d) {
    bool ran = false;
    // The zone and the run flag come out of ZEL_ZoneEnd, so the press is already over when the
    // stop is sent. Unlike Lift, this path sends no click.
    const int zone = ZEL_ZoneEnd(hwnd, &d->tile, &d->zones, &ran);
    if (ran) StopRun(d, zone);
}

void Release(HWND hwnd, ZEL_DIMMER* d) {
    // Comes before the tile is freed, while the record can still tell which side was running;
    // otherwise the light would go on dimming with no tile left to stop it.
    if (d->tile.pressed != 0) EndPress(hwnd, d);
    ZEL_TileFree(hwnd, &d->tile);
    ZEL_TileKillTimer(hwnd, TIMER_DIMMER_REDRAW);
}

void DrawGlow(HDC hdc, const ZEL_DIMMER* d, BITMAP* glow) {
    if (glow == nullptr) return;
    // Set anew at each drawing, because the alpha lives in the bitmap and not in the tile: a
    // picture from the shared skin may still carry the value of another dimmer.
    glow->bmAlpha = static_cast<Uint8>(ZEL_DimmerGlowAlpha(d->value));
    glow->bmType |= BMP_TYPE_ALPHACHANNEL;
    if (d->tile.forced != 0 || d->value == 0) return;
    const RECT& r = d->glowrc;
    FillBoxWithBitmap(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, glow);
}

// Painting order is stacking order: background, glow, pressed zone, buttons, texts. The record
// arrives untyped because the tile frame calls this as a general drawing callback.
void Draw(HDC hdc, HWND hwnd, const void* record) {
    const auto* d = static_cast<const ZEL_DIMMER*>(record);
    const ZEL_TILE& t = d->tile;
    const ZEL_ZONES& z = d->zones;
    const bool disabled = t.status == ZELBST_DISABLED;
    ZEL_TileBack(hdc, &t, disabled ? t.bgbmpdis.bmp : t.bgbmp.bmp, disabled ? t.bgcolordis : t.bgcolor);
    DrawGlow(hdc, d, disabled ? t.fgbmpdis.bmp : t.fgbmp.bmp);
    if (!disabled) ZEL_ZoneHighlight(hdc, t, z);
    // The limit decides, not the value; SetOnOff and SetValue keep the two in step, so the off
    // picture goes with brightness 0.
    const BITMAP* middle = (d->limit & ZEL_AT_MINIMUM) != 0 ? d->off : d->on;
    ZEL_ZoneButtons(hdc, t, z, {d->left, d->leftdis, d->right, d->rightdis, d->middis, d->blocked}, d->limit,
                    middle);
    ZEL_ZonePercentTexts(hdc, hwnd, t, d->valuerc, d->value);
}

// A status redraws at once, below the top line.
void Refresh(HWND hwnd, const ZEL_DIMMER* d) {
    ZEL_TileCompose(hwnd, &d->tile, d->tile.linehigh, Draw, d);
}

// Asked at the press and again at the release, since a report may change the state, the forcing or
// the limit in between.
bool Refused(const ZEL_DIMMER* d, int zone) {
    return d->tile.forced != 0 || d->tile.status == ZELBST_DISABLED || ZEL_ZoneAtLimit(d->limit, zone);
}

void Press(HWND hwnd, ZEL_DIMMER* d, LPARAM pos) {
    ZEL_TILE& t = d->tile;
    // A second press while one is still open is ignored, so the zone taken first stays the one
    // that Lift ends.
    if (!ZEL_TakePress(&t.touchms, ZEL_DEBOUNCE_MS) || t.pressed != 0) return;
    const int zone = ZEL_ZoneAt(t, d->zones, pos);
    if (zone == ZEL_ZONE_NONE || Refused(d, zone)) return;
    // The last argument allows the hold: the side zones get it unless long press is switched off,
    // the middle zone does not.
    ZEL_ZoneTake(hwnd, &t, &d->zones, zone, t.longpress != 0 && zone != ZEL_ZONE_MIDDLE);
}

// Reached from the hold timer and from Lift. At 0 there is nothing left to dim down and at 100
// nothing to dim up, so no run is sent there.
void Held(HWND hwnd, ZEL_DIMMER* d) {
    const int zone = ZEL_ZoneHeld(hwnd, &d->tile, &d->zones);
    if (zone == ZEL_ZONE_LEFT && d->value > 0) Step(d, ZEL_DIMMER_DOWN, ZEL_DIMMER_RUN);
    if (zone == ZEL_ZONE_RIGHT && d->value < 100) Step(d, ZEL_DIMMER_UP, ZEL_DIMMER_RUN);
}

// Before the device answers, touches of the middle zone alternate between on and off.
void Switch(ZEL_DIMMER* d) {
    int request = d->value == 0 ? 2 : 1;
    // With brightness 50 the first touch asks for 1. If no report arrives, the second finds 1
    // already sent and asks for 3 - 1 = 2, and the third asks for 1 again.
    if (d->lastswitch != 0 && d->lastswitch == request) request = 3 - request;
    d->lastswitch = request;
    if (d->switchproc != nullptr) d->switchproc(d->tile.channel, request);
}

void Lift(HWND hwnd, ZEL_DIMMER* d) {
    ZEL_TILE& t = d->tile;
    // Noted before the check below, so a release counts for the debounce even when its press was
    // not accepted.
    ZEL_NoteTouch(&t.touchms);
    if (t.pressed == 0) return;
    // The finger may lift after the hold time has passed but before the timer message is handled.
    // Such a touch is still treated as a hold, not as a click.
    if (ZEL_ZoneHoldDue(hwnd, d->zones)) Held(hwnd, d);
    bool ran = false;
    // The press is ended before any decision, so none of the returns below leaves the tile
    // pressed.
    const int zone = ZEL_ZoneEnd(hwnd, &t, &d->zones, &ran);
    if (ran) {
        // Replaces the open limit that an on report may have left with the one that belongs to the
        // value.
        d->limit = ZEL_PercentLimit(d->value);
        StopRun(d, zone);
        return;
    }
    // A press refused by a state that came while the finger was down ends without a command.
    if (Refused(d, zone)) return;
    if (zone == ZEL_ZONE_LEFT) Step(d, ZEL_DIMMER_DOWN, ZEL_DIMMER_CLICK);
    if (zone == ZEL_ZONE_RIGHT) Step(d, ZEL_DIMMER_UP, ZEL_DIMMER_CLICK);
    if (zone == ZEL_ZONE_MIDDLE) Switch(d);
}

void SetOnOff(HWND hwnd, ZEL_DIMMER* d, WPARAM wParam, LPARAM mark) {
    if (!ZEL_TileTakeStatus(&d->tile, mark)) return;
    const auto on = static_cast<int>(wParam);
    // A report that agrees with the tile changes nothing: at brightness 40, "on" keeps 40 instead
    // of jumping to 100.
    if ((d->value > 0 && on == 1) || (d->value == 0 && on == 0)) return;
    // Full on stays steppable upwards: the device's brightness comes next.
    d->value = on != 0 ? 100 : 0;
    d->limit = on != 0 ? 0 : ZEL_AT_MINIMUM;
    // A forced tile keeps the new value without drawing it; SetForced shows it when the forcing
    // changes.
    if (d->tile.forced != 0) return;
    // The 100 is only assumed, so drawing waits. If a brightness of 60 follows in time, SetValue
    // kills this timer and the tile goes straight to 60 without flashing full on.
    SetTimerEx(hwnd, TIMER_DIMMER_REDRAW, kRedrawTicks, nullptr);
    // The next touch of the middle zone starts from the reported state again.
    d->lastswitch = 0;
}

void SetValue(HWND hwnd, ZEL_DIMMER* d, WPARAM wParam, LPARAM mark) {
    if (!ZEL_TileTakeStatus(&d->tile, mark)) return;
    // The pending redraw of an on/off report is void now, as this value is drawn at once or held
    // back by the forcing.
    ZEL_TileKillTimer(hwnd, TIMER_DIMMER_REDRAW);
    d->value = ZEL_ClampPercent(static_cast<int>(wParam));
    d->limit = ZEL_PercentLimit(d->value);
    if (d->tile.forced == 0) Refresh(hwnd, d);
}

void SetForced(HWND hwnd, ZEL_DIMMER* d, WPARAM state, LPARAM mark) {
    // The mark is taken first, so a report that repeats the current state still passes through
    // ZEL_TileTakeStatus.
    if (!ZEL_TileTakeStatus(&d->tile, mark) || static_cast<int>(state) == d->tile.forced) return;
    d->tile.forced = static_cast<int>(state);
    Refresh(hwnd, d);
}

LRESULT Message(HWND hwnd, ZEL_DIMMER* d, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_LBUTTONDOWN:
            Press(hwnd, d, lParam);
            return 0;
        case MSG_LBUTTONUP:
            Lift(hwnd, d);
            return 0;
        case MSG_TIMER:
            if (static_cast<int>(wParam) == TIMER_DIMMER_HOLD) Held(hwnd, d);
            if (static_cast<int>(wParam) == TIMER_DIMMER_REDRAW) {
                // Window timers repeat, so the first tick ends this one.
                ZEL_TileKillTimer(hwnd, TIMER_DIMMER_REDRAW);
                Refresh(hwnd, d);
            }
            return 0;
        case MSG_KILLFOCUS:
            if (d->tile.pressed != 0) EndPress(hwnd, d);
            return 0;
        case MSG_ENABLE:
            // Disabling ends a running press; the break then lets the tile frame handle the same
            // message.
            if (wParam != 1 && d->tile.pressed != 0) EndPress(hwnd, d);
            break;
        case MSG_DM_SETONOFF:
            SetOnOff(hwnd, d, wParam, lParam);
            return 0;
        case MSG_DM_SETVALUE:
            SetValue(hwnd, d, wParam, lParam);
            return 0;
        case MSG_DM_SETVALUEPROC:
            if (wParam != 0) d->stepproc = reinterpret_cast<ZEL_DIMMERSTEPPROC>(wParam);
            return 0;
        case MSG_BT_SETFORCESTATE:
            SetForced(hwnd, d, wParam, lParam);
            return 0;
        default:
            break;
    }
    // What the dimmer does not consume goes to the tile frame first and to the default control
    // procedure last.
    if (ZEL_TileMessage(hwnd, &d->tile, kHandled, Draw, msg, wParam, lParam)) return 0;
    return DefaultControlProc(hwnd, msg, wParam, lParam);
}

}  // namespace

int ZEL_DimmerGlowAlpha(int value) {
    // Multiplying before dividing keeps the precision: 10 gives 28 * 255 / 100 = 71, and 100 gives
    // 255.
    return GlowCurve(value) * 255 / 100;
}

BOOL RegisterZELDimmerControl() {
    return ZEL_RegisterClass(kDimmerClass);
}

BOOL UnregisterZELDimmerControl() {
    return ZEL_UnregisterClass(kDimmerClass);
}

HWND CreateZELDimmerWindow(HWND hParent, int id, const RECT* rc, const ZEL_DIMMERINI* pAddData) {
    // Without a creation record the caption is null and the style 0.
    return ZEL_TileCreate(kDimmerClass, hParent, id, rc, pAddData, pAddData ? pAddData->caption : nullptr,
                          pAddData ? pAddData->style : 0);
}

LRESULT ZELDimmerProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    // Ties the record's life to the window: the shared procedure gets Init, Release and Message
    // from this table. ZELDimmerProc also serves GetDMValue as the mark of a dimmer window.
    static constexpr ZEL_RECORDLIFE<ZEL_DIMMER, const ZEL_DIMMERINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_Dimmer_UIInit(int style) {
    ZEL_DIMMERDEFAULT& d = dimmerDefault;
    ZEL_LoadSkin("DIMMER", "dm_", style, Skin());
    // Neither this icon nor the cells below are rows of Skin(), so ZEL_Dimmer_UIDeInit has to
    // release them one by one as well.
    ZEL_LoadSkinPicture(&d.blocked, kBlockedIcon);
    ZEL_LoadSkinCell(&d.left, "DIMMER", "dm_leftbmpfile", style, ZEL_CELL_ENABLED);
    ZEL_LoadSkinCell(&d.right, "DIMMER", "dm_rightbmpfile", style, ZEL_CELL_ENABLED);
    ZEL_LoadSkinCell(&d.leftdis, "DIMMER", "dm_leftbmpfiledis", style, ZEL_CELL_DISABLED);
    ZEL_LoadSkinCell(&d.rightdis, "DIMMER", "dm_rightbmpfiledis", style, ZEL_CELL_DISABLED);
    ZEL_TileLoadFonts(&d.tile);
}

// Tiles still open would keep pointers to released pictures, so they have to be destroyed before
// this.
void ZEL_Dimmer_UIDeInit() {
    ZEL_DIMMERDEFAULT& d = dimmerDefault;
    ZEL_TileUnloadSkin(&d.tile, Skin());
    ZEL_ReleaseSkinPicture(&d.blocked);
    for (BITMAP* cell : {&d.left, &d.right, &d.leftdis, &d.rightdis}) ZEL_ReleaseSkinCell(cell);
}

// The feedback mark travels as lParam to SetOnOff, where ZEL_TileTakeStatus decides whether the
// report counts.
int SetDMOnOff(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_DM_SETONOFF, static_cast<WPARAM>(value), feedback);
}

int SetDMValue(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_DM_SETVALUE, static_cast<WPARAM>(value), feedback);
}

int SetDMForceState(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_BT_SETFORCESTATE, static_cast<WPARAM>(value), feedback);
}

int GetDMValue(HWND hTile) {
    const auto* d = ZEL_RecordOfKind<const ZEL_DIMMER>(hTile, ZELDimmerProc);
    // After an on report this is the assumed 100 until a brightness arrives, even if the tile has
    // not drawn it yet.
    return d != nullptr ? d->value : 0;
}

int SetDMPaintProc(HWND hDlg, int id, ZEL_TILEPAINTPROC proc) {
    return ZEL_TileSetProc(hDlg, id, MSG_BT_SETPAINTPROC, proc);
}

int SetDMLongPress(HWND hDlg, int id, int flag) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETLONGPRESS, static_cast<WPARAM>(flag), 0);
}

int SetDMTextColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETTEXTCOLOR, colour, 0);
}

int SetDMBKColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKCOLOR, colour, 0);
}

int SetDMBKPicture(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTURE, 0, reinterpret_cast<LPARAM>(path));
}

int SetDMFunLineColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETLINECOLOR, colour, 0);
}

int SetDMFGPicture(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETFGPICTURE, 0, reinterpret_cast<LPARAM>(path));
}

int SetDMBKPictureDisable(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTUREDIS, 0, reinterpret_cast<LPARAM>(path));
}

int SetDMFGPictureDisable(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETFGPICTUREDIS, 0, reinterpret_cast<LPARAM>(path));
}

// A null callback is ignored by the tile, so this can replace a step callback but not remove one.
int SetDMValueProc(HWND hDlg, int id, ZEL_DIMMERSTEPPROC proc) {
    return ZEL_SetItem(hDlg, id, MSG_DM_SETVALUEPROC, reinterpret_cast<WPARAM>(proc), 0);
}

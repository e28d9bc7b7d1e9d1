// controls/zel_light_basic.cpp
#include "zel_light_basic.h"

#include <algorithm>
#include <iterator>

#include "zel_button_basic.h"

// Draws and drives a light tile: a touch switches the light, and status messages set what is
// shown. ZEL_Light_UIInit loads the shared skin into this record and Init hands its pictures to
// each window, so the skin must be loaded before a tile is created and stay loaded while one
// exists. Lift turns a touch into a command for onoffproc, while MSG_LT_SETONOFF and
// MSG_BT_SETFORCESTATE change the state and repaint through Refresh. The looks meet in DrawLook,
// which chooses pictures and colours by status, on state and forced state.
ZEL_LIGHTDEFAULT lightDefault;

namespace {

constexpr ZEL_CONTROLCLASS kLightClass = {
    .name = "zellight",
    .proc = ZELLightProc,
    .whiteBackground = false,
};
constexpr const char* kBlockedIcon = "./res/control/vorn/08_141_blocked_light_act.png";
constexpr int kCaptionInset = 4;
constexpr int kAutoOffIcon = 12;  // shows on at a touch and falls back to off unless confirmed
constexpr unsigned kAutoOffTicks = 500;
// The bottom value is taken off the height, not measured from the edge: with height 150 and the
// line at 10, the glow starts at 18 and is 126 high, ending at 144, 6 pixels above the tile's
// bottom.
constexpr int kGlowWidth = 96, kGlowTop = 8, kGlowBottom = 14;
// The optional tile messages this kind leaves to ZEL_TileMessage; a setter whose flag is missing
// here would not be covered.
constexpr unsigned kHandled = ZEL_TILE_PAINTPROC | ZEL_TILE_LONGPRESS | ZEL_TILE_TEXTCOLOR |
                              ZEL_TILE_BKCOLOR | ZEL_TILE_BKPICTURE | ZEL_TILE_LINECOLOR |
                              ZEL_TILE_FGPICTURE | ZEL_TILE_BKPICTUREDIS | ZEL_TILE_FGPICTUREDIS;

struct IconOf {
    int funcId, icon;
};
constexpr IconOf kIcons[] = {{1, 0},   {10, 1},  {11, 2},  {13, 3},   {21, 4},   {20, 5},  {102, 6},
                             {103, 7}, {104, 8}, {106, 9}, {114, 10}, {115, 11}, {17, 12}, {328, 13}};

// Takes icon indices, not function ids: 3, 4, 7 and 9 belong to functions 13, 21, 103 and 106, and
// 0 is the fallback icon.
bool GlowIcon(int icon) {
    return icon == 0 || icon == 3 || icon == 4 || icon == 7 || icon == 9;
}
bool DimLineIcon(int icon) {
    return icon == 5 || icon == 6 || icon == 8;
}

const std::vector<ZEL_SKINROW>& Skin() {
    // A deque does not move its strings as it grows, so pointers to their text stay valid; being
    // static, it lasts as long as the rows.
    static std::deque<std::string> names;
    // Built on the first call and then reused, so loading and unloading work through the same
    // rows.
    static const std::vector<ZEL_SKINROW> rows = [] {
        ZEL_LIGHTDEFAULT& d = lightDefault;
        std::vector<ZEL_SKINROW> r = {
            {"bgbmpfile", &d.tile.bgbmp, 0},
            {"fgbmpfile", &d.tile.fgbmp, 0},
            {"fgbmpfile", &d.tile.fgbmpdis, 0},
            {"bgbmpfiledis", &d.tile.bgbmpdis, 0},
        };
        ZEL_TileIconRows(&r, &names, ZEL_LIGHT_ICONS,
                         {{"midbmpfile_act_", d.act.data()},
                          {"midbmpfile_deact_", d.deact.data()},
                          {"midbmpfile_def_", d.def.data()},
                          {"midbmpfile_dis_", d.dis.data()}});
        ZEL_TileStandardRows(&r, &d.tile, true);
        return r;
    }();
    return rows;
}

void Init(HWND hwnd, ZEL_LIGHT* l, const ZEL_LIGHTINI& ini) {
    const ZEL_LIGHTDEFAULT& d = lightDefault;
    ZEL_TileInit(hwnd, &l->tile, d.tile,
                 {.channel = ini.channel,
                  .toneproc = ini.toneproc,
                  .bkpicture = ini.bkpicture,
                  .fgpicture = ini.fgpicture,
                  .captionInset = kCaptionInset});
    // This index later selects from the four icon arrays without a range check, so an icon added
    // to kIcons must stay below ZEL_LIGHT_ICONS.
    l->iconindex = ZEL_LightIcon(ini.funcId, ini.kind);
    l->kind = ini.kind;
    l->on = ini.on;
    l->statusdriven = ini.statusdriven;
    l->onoffproc = ini.onoffproc;
    // Icons 5, 6 and 8 start with the disabled tile's line colour even while enabled. This has to
    // follow ZEL_TileInit, which sets up the tile part.
    if (DimLineIcon(l->iconindex)) l->tile.linecolor = d.tile.linecolordis;
    ZEL_TileCopyIcons(l->act, d.act);
    ZEL_TileCopyIcons(l->deact, d.deact);
    ZEL_TileCopyIcons(l->def, d.def);
    ZEL_TileCopyIcons(l->dis, d.dis);
    l->blocked = d.blocked.bmp;
}

void Release(HWND hwnd, ZEL_LIGHT* l) {
    ZEL_TileFree(hwnd, &l->tile);
    ZEL_TileKillTimer(hwnd, TIMER_BUTTON_PUSH);
    ZEL_TileKillTimer(hwnd, TIMER_LIGHT_AUTOOFF);
}

// The glow behind an icon that is on; the picture is drawn opaque.
void DrawGlow(HDC hdc, const ZEL_LIGHT* l) {
    const ZEL_TILE& t = l->tile;
    BITMAP* glow = t.fgbmp.bmp;
    if (glow == nullptr) return;
    glow->bmAlpha = 255;
    glow->bmType |= BMP_TYPE_ALPHACHANNEL;
    // A forced tile shows the blocked icon, so it gets no glow even when the light is on.
    if (t.forced != 0 || l->on == 0 || !GlowIcon(l->iconindex)) return;
    FillBoxWithBitmap(hdc, (t.width - kGlowWidth) / 2, t.linehigh + kGlowTop, kGlowWidth,
                      t.height - t.linehigh - kGlowBottom, glow);
}

void DrawLook(HDC hdc, HWND hwnd, const ZEL_LIGHT* l, int status) {
    const ZEL_TILE& t = l->tile;
    const auto i = static_cast<std::size_t>(l->iconindex);
    // The disabled look comes first and ignores both the on state and the forced state.
    if (status == ZELBST_DISABLED) {
        ZEL_TileBack(hdc, &t, t.bgbmpdis.bmp, t.bgcolordis);
        ZEL_TileIcon(hdc, &t, l->dis[i]);
        ZEL_TileTopLine(hdc, &t, t.linecolordis);
        ZEL_TileCaption(hdc, hwnd, &t, t.captiondis);
        return;
    }
    if (status != ZELBST_NORMAL && status != ZELBST_PRESSED) return;
    // A forced tile takes the off caption colour whatever l->on says, matching its blocked icon.
    const bool forced = t.forced != 0, lit = l->on != 0 && !forced;
    if (status == ZELBST_PRESSED)
        ZEL_TileBack(hdc, &t, nullptr, t.pushcolor);
    else
        ZEL_TileBack(hdc, &t, t.bgbmp.bmp, t.bgcolor);
    // Drawn after the background and before the icon, so that it lies between the two.
    DrawGlow(hdc, l);
    ZEL_TileIcon(hdc, &t, forced ? l->blocked : l->on != 0 ? l->act[i] : l->deact[i]);
    ZEL_TileTopLine(hdc, &t, t.linecolor);
    ZEL_TileCaption(hdc, hwnd, &t, lit ? t.captionon : t.captionoff);
}

void Draw(HDC hdc, HWND hwnd, const void* record) {
    const auto* l = static_cast<const ZEL_LIGHT*>(record);
    DrawLook(hdc, hwnd, l, l->tile.status);
}

void DrawNormal(HDC hdc, HWND hwnd, const void* record) {
    DrawLook(hdc, hwnd, static_cast<const ZEL_LIGHT*>(record), ZELBST_NORMAL);
}

// A status redraws at once, below the top line, in the normal look.
void Refresh(HWND hwnd, const ZEL_LIGHT* l) {
    ZEL_TileCompose(hwnd, &l->tile, l->tile.linehigh, DrawNormal, l);
}

void Lift(HWND hwnd, ZEL_LIGHT* l, LPARAM pos) {
    bool inside = false;
    if (!ZEL_TileLift(hwnd, &l->tile, pos, &inside)) return;
    if (l->iconindex == kAutoOffIcon) {
        if (l->on == 0) l->on = 1;
        SetTimerEx(hwnd, TIMER_LIGHT_AUTOOFF, kAutoOffTicks, nullptr);
    }
    // This only marks the tile for painting; the paint comes later and so shows the state as the
    // lines below leave it.
    InvalidateRect(hwnd, nullptr, FALSE);
    if (inside) ZEL_TileNotify(hwnd, ZELBN_CLICKED);
    if (l->onoffproc != nullptr) {
        // Worked out before the state flips at the end. With the light off and no report yet, the
        // first touch sends on. A second finds l->on still 0 on a status-driven tile, computes on
        // again, sees it equal lastcommand and sends off instead.
        int command = l->on > 0 ? ZEL_LIGHT_OFF : ZEL_LIGHT_ON;
        // A second touch before the device answered sends the opposite of the first.
        if (l->lastcommand != 0 && l->lastcommand == command)
            command = ZEL_LIGHT_OFF + ZEL_LIGHT_ON - command;
        l->lastcommand = command;
        if (l->iconindex == kAutoOffIcon) command = ZEL_LIGHT_ON;
        l->onoffproc(l->tile.channel, command);
    }
    // Without status reports to rely on, the tile flips its own state; a status-driven one waits
    // for MSG_LT_SETONOFF.
    if (l->statusdriven == 0) l->on = l->on == 0;
}

void SetOnOff(HWND hwnd, ZEL_LIGHT* l, WPARAM on, LPARAM mark) {
    // A report is dropped when its mark is refused or when it repeats the stored state, which
    // spares a redraw.
    if (!ZEL_TileTakeStatus(&l->tile, mark) || static_cast<int>(on) == l->on) return;
    l->on = on != 0;
    if (l->tile.forced != 0) return;  // drawn when the forced state ends
    Refresh(hwnd, l);
    // The device has answered, so the next touch is again judged by the shown state alone.
    l->lastcommand = 0;
}

void SetForced(HWND hwnd, ZEL_LIGHT* l, WPARAM state, LPARAM mark) {
    if (!ZEL_TileTakeStatus(&l->tile, mark) || static_cast<int>(state) == l->tile.forced) return;
    l->tile.forced = static_cast<int>(state);
    // Also draws an on/off change that arrived while the tile was forced, since SetOnOff stored it
    // without drawing.
    Refresh(hwnd, l);
}

LRESULT Message(HWND hwnd, ZEL_LIGHT* l, int msg, WPARAM wParam, LPARAM lParam) {
    ZEL_TILE& t = l->tile;
    switch (msg) {
        case MSG_LBUTTONDOWN:
            ZEL_TilePress(hwnd, &t, t.status != ZELBST_NORMAL || t.forced != 0);
            return 0;
        case MSG_LBUTTONUP:
            Lift(hwnd, l, lParam);
            return 0;
        case MSG_LT_SETONOFF:
            SetOnOff(hwnd, l, wParam, lParam);
            return 0;
        case MSG_LT_SETONOFFPROC:
            // A null procedure is ignored, so a handler can be replaced but not removed.
            if (wParam != 0) l->onoffproc = reinterpret_cast<ZEL_LIGHTPROC>(wParam);
            return 0;
        case MSG_BT_SETFORCESTATE:
            SetForced(hwnd, l, wParam, lParam);
            return 0;
        case MSG_TIMER:
            if (static_cast<int>(wParam) == TIMER_LIGHT_AUTOOFF) {
                // The timer would otherwise fire again, so it is ended before the off status is
                // sent.
                ZEL_TileKillTimer(hwnd, TIMER_LIGHT_AUTOOFF);
                SendNotifyMessage(hwnd, MSG_LT_SETONOFF, 0, 0);
            }
            return 0;
        default:
            break;
    }
    // Reached by messages not answered above; those the tile frame does not take either go to the
    // default procedure.
    if (ZEL_TileMessage(hwnd, &t, kHandled, Draw, msg, wParam, lParam)) return 0;
    return DefaultControlProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// The table is searched by the low 16 bits of funcId, so 0x1000D is looked up as 13 and gives icon
// 3. Function 1 maps to 0 and is treated like an unknown one: the kind then decides, 4 for timed,
// 10 for entry, else 0.
int ZEL_LightIcon(int funcId, int kind) {
    const auto* it = std::find_if(std::begin(kIcons), std::end(kIcons),
                                  [funcId](const IconOf& i) { return i.funcId == (funcId & 0xFFFF); });
    if (it != std::end(kIcons) && it->icon != 0) return it->icon;
    return kind == ZEL_LIGHT_TIMED ? 4 : kind == ZEL_LIGHT_ENTRY ? 10 : 0;
}

BOOL RegisterZELLightControl() {
    return ZEL_RegisterClass(kLightClass);
}

BOOL UnregisterZELLightControl() {
    return ZEL_UnregisterClass(kLightClass);
}

HWND CreateZELLightWindow(HWND hParent, int id, const RECT* rc, const ZEL_LIGHTINI* pAddData) {
    // The creation record may be null here; the caption is then null and the style 0.
    return ZEL_TileCreate(kLightClass, hParent, id, rc, pAddData, pAddData ? pAddData->caption : nullptr,
                          pAddData ? pAddData->style : 0);
}

LRESULT ZELLightProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_LIGHT, const ZEL_LIGHTINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_Light_UIInit(int style) {
    ZEL_LoadSkin("LIGHT", "lt_", style, Skin());
    // The blocked icon has a fixed path and no row in Skin, so it is loaded here and released
    // separately in ZEL_Light_UIDeInit.
    ZEL_LoadSkinPicture(&lightDefault.blocked, kBlockedIcon);
    ZEL_TileLoadFonts(&lightDefault.tile);
}

void ZEL_Light_UIDeInit() {
    ZEL_TileUnloadSkin(&lightDefault.tile, Skin());
    ZEL_ReleaseSkinPicture(&lightDefault.blocked);
}

int SetLTOnOff(HWND hTile, int on, int feedback) {
    return ZEL_TileSet(hTile, MSG_LT_SETONOFF, static_cast<WPARAM>(on), feedback);
}

int SetLTForceState(HWND hTile, int state, int feedback) {
    // State 0 ends the forced state, and the tile then shows its stored on state again.
    return ZEL_TileSet(hTile, MSG_BT_SETFORCESTATE, static_cast<WPARAM>(state), feedback);
}

int SetLTOnOffProc(HWND hDlg, int id, ZEL_LIGHTPROC proc) {
    return ZEL_SetItem(hDlg, id, MSG_LT_SETONOFFPROC, reinterpret_cast<WPARAM>(proc), 0);
}

int GetLTOnOff(HWND hDlg, int id) {
    const auto* l = ZEL_TileItem<const ZEL_LIGHT>(hDlg, id, ZELLightProc);
    // 0 stands both for a light that is off and for a tile that was not found.
    return l != nullptr ? l->on : 0;
}

int SetLTPaintProc(HWND hDlg, int id, ZEL_TILEPAINTPROC proc) {
    return ZEL_TileSetProc(hDlg, id, MSG_BT_SETPAINTPROC, proc);
}

int SetLTLongPress(HWND hDlg, int id, int flag) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETLONGPRESS, static_cast<WPARAM>(flag), 0);
}

int SetLTTextColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETTEXTCOLOR, colour, 0);
}

int SetLTBKColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKCOLOR, colour, 0);
}

int SetLTFunLineColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETLINECOLOR, colour, 0);
}

int SetLTBKPicture(HWND hDlg, int id, const char* path) {
    // Picture setters pass the path in lParam and leave wParam 0, whereas the colour setters use
    // wParam.
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTURE, 0, reinterpret_cast<LPARAM>(path));
}

int SetLTFGPicture(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETFGPICTURE, 0, reinterpret_cast<LPARAM>(path));
}

int SetLTBKPictureDisable(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTUREDIS, 0, reinterpret_cast<LPARAM>(path));
}

int SetLTFGPictureDisable(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETFGPICTUREDIS, 0, reinterpret_cast<LPARAM>(path));
}

// controls/zel_force_basic.cpp
#include "zel_force_basic.h"

#include <algorithm>
#include <iterator>

// Draws and runs a tile that shows whether a channel is under forced operation and sends a start
// or end command when it is touched. Skin ties the file's skin keys to forceDefault; Init builds a
// tile's record from that and from the creation record. Messages reach Message through
// ZELForceProc: reports change the record and redraw through Refresh, while a release goes to
// Lift, which calls the command callback. DrawLook paints every look, with Middle choosing the
// picture. Middle reads forceDefault at each draw, so ZEL_Force_UIInit must come before the tiles
// and ZEL_Force_UIDeInit after them.
ZEL_FORCEDEFAULT forceDefault;

namespace {

constexpr ZEL_CONTROLCLASS kForceClass = {
    .name = "zelforce",
    .proc = ZELForceProc,
    .whiteBackground = false,
};
// The place in this table is the kind, and the kind indexes the switch pictures, so the order must
// match the skin's. The entries after the first are blinds, whose picture set is kind - 1: 262 is
// kind 3 and set 2.
constexpr int kKinds[ZEL_FORCE_KINDS] = {22, 24, 261, 262, 263};
constexpr int kSwitching = 0;
constexpr int kHighestForced = 8;  // forced values 1..8 force, others leave the state
constexpr int kCaptionInset = 4;
constexpr int kGlowWidth = 96, kGlowTop = 8, kGlowBottom = 6;
// The messages left to ZEL_TileMessage. Long press and the foreground pictures are absent here,
// and Message ends them itself.
constexpr unsigned kHandled = ZEL_TILE_PAINTPROC | ZEL_TILE_TEXTCOLOR | ZEL_TILE_BKCOLOR |
                              ZEL_TILE_BKPICTURE | ZEL_TILE_LINECOLOR | ZEL_TILE_BKPICTUREDIS;

// Builds the table once, on the first call, and returns the same rows for loading and unloading.
// The rows hold pointers into forceDefault, so they describe that one object.
const std::vector<ZEL_SKINROW>& Skin() {
    // A deque, because emplace_back leaves its existing elements where they are. The rows keep
    // c_str() pointers into these strings; a vector would move them as it grows and leave the
    // pointers dangling.
    static std::deque<std::string> names;
    static const std::vector<ZEL_SKINROW> rows = [] {
        ZEL_FORCEDEFAULT& d = forceDefault;
        ZEL_TILESKIN& s = d.tile;
        std::vector<ZEL_SKINROW> r = {
            {"bgbmpfile", &s.bgbmp, 0},
            {"bgbmpfiledis", &s.bgbmpdis, 0},
            {"fgbmpfile", &s.fgbmp, 0},
            {"fgbmpfiledis", &s.fgbmpdis, 0},
            {"bgcolor", &s.bgcolor, 0x091A4E},
            {"bgcolorhighforce", &s.bgcolorhighlight, 0x3A5485},
            {"light_linecolor", &d.switchline, 0xDEE816},
            {"blind_linecolor", &d.blindline, 0x3E8CCA},
            {"bgcolordis", &s.bgcolordis, 0x0C183D},
            {"bgcolorhighforcedis", &s.bgcolorhighlightdis, 0x3A5485},
            {"linecolordis", &s.linecolordis, 0x54708C},
            {"label_active_color", &s.labelon, 0xF5F5F5},
            {"label_deactive_color", &s.labeloff, 0x697D96},
            {"label_disable_color", &s.labeldis, 0x020204},
            {"value_active_color", &s.valueon, 0x697D96},
            {"value_deactive_color", &s.valueoff, 0x697D96},
            {"value_disable_color", &s.valuedis, 0x020204},
            {"label_font", &s.labelsize, 18},
            {"value_font", &s.valuesize, 16},
            {"linehigh", &s.linehigh, 3},
            {"captionhigh", &s.captionhigh, 29},
        };
        ZEL_TileIconRows(&r, &names, ZEL_FORCE_KINDS,
                         {{"midbmp_ON_act", d.onforced},
                          {"midbmp_ON_deact", d.on},
                          {"midbmp_OFF_act", d.offforced},
                          {"midbmp_OFF_deact", d.off}});
        // Position pictures by level then set: "midbmpfile" + level + set.
        for (int level = 0; level < ZEL_BLIND_LEVELS; ++level)
            ZEL_TileIconRows(
                &r, &names, ZEL_FORCE_BLINDSETS,
                {{names.emplace_back("midbmpfile" + std::to_string(level)).c_str(), d.levels[level]}});
        ZEL_TileIconRows(&r, &names, ZEL_FORCE_BLINDSETS,
                         {{"midbmpfile_up", d.upforced},
                          {"midbmpfile_down", d.downforced},
                          {"midbmpfile_up_un", d.up},
                          {"midbmpfile_down_un", d.down}});
        return r;
    }();
    return rows;
}

// Fills a new tile's record from the skin and the creation record. The forced state is taken as
// given, without a command being sent.
void Init(HWND hwnd, ZEL_FORCE* f, const ZEL_FORCEINI& ini) {
    const ZEL_FORCEDEFAULT& s = forceDefault;
    ZEL_TILE& t = f->tile;
    ZEL_TileInit(hwnd, &t, s.tile,
                 {.channel = ini.channel,
                  .toneproc = ini.toneproc,
                  .bkpicture = ini.bkpicture,
                  .fgpicture = nullptr,
                  .captionInset = kCaptionInset});
    f->kind = ZEL_ForceKind(ini.funcId);
    // The line colour depends on the kind, so it comes from the force skin's own two colours.
    t.linecolor = f->kind == kSwitching ? s.switchline : s.blindline;
    f->subId = ini.subId;
    f->forced = ini.forced;
    f->direction = ZEL_BLIND_STOPPED;
    // Until the first position report a blind counts as 0 for option word 1 and as 100 for any
    // other.
    f->pos = ini.subId == 1 ? 0 : 100;
    f->keepstate = ini.keepstate;
    // Centres the glow: a tile 136 wide gets it from x = 20 to 116. With a top line of 3 it starts
    // at y = 11, and it ends 6 above the bottom edge.
    const int glowLeft = (t.width - kGlowWidth) / 2;
    f->glowrc = {glowLeft, t.linehigh + kGlowTop, glowLeft + kGlowWidth, t.height - kGlowBottom};
    f->commandproc = ini.commandproc;
}

void Release(HWND hwnd, ZEL_FORCE* f) {
    ZEL_TileFree(hwnd, &f->tile);
}

// A switching channel that is on shows the glow behind its picture.
void DrawGlow(HDC hdc, const ZEL_FORCE* f) {
    BITMAP* glow = f->tile.fgbmp.bmp;
    if (glow == nullptr) return;
    glow->bmAlpha = 255;
    glow->bmType |= BMP_TYPE_ALPHACHANNEL;
    const RECT& r = f->glowrc;
    FillBoxWithBitmap(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, glow);
}

// The picture by the forced state, the output or the blind's movement; a disabled blind shows its
// position whatever it does.
BITMAP* Middle(HDC hdc, const ZEL_FORCE* f, bool disabled) {
    // For a switching channel this also paints the glow, so it must run before the picture it
    // returns is drawn.
    const ZEL_FORCEDEFAULT& s = forceDefault;
    const bool forced = f->forced != 0;
    const auto kind = static_cast<std::size_t>(f->kind);
    if (f->kind == kSwitching) {
        // Only an output of exactly 1 counts as on; any other value shows the off picture and no
        // glow.
        if (f->on != 1) return (forced ? s.offforced : s.off)[0].bmp;
        if (!disabled) DrawGlow(hdc, f);
        return (forced ? s.onforced : s.on)[0].bmp;
    }
    // A forced blind at rest shows the switch picture of its kind: on for the option word 1.
    if (forced && (disabled || f->direction == ZEL_BLIND_STOPPED))
        return (f->subId == 1 ? s.onforced : s.offforced)[kind].bmp;
    const std::size_t set = kind - 1;
    BITMAP* levels[ZEL_BLIND_LEVELS];
    for (std::size_t level = 0; level < ZEL_BLIND_LEVELS; ++level) levels[level] = s.levels[level][set].bmp;
    // A disabled blind that gets here is not forced, as the forced one has returned above. It is
    // treated as stopped, so its movement does not show.
    const int direction = disabled ? ZEL_BLIND_STOPPED : f->direction;
    return ZEL_BlindPicture(direction, f->pos, (forced ? s.upforced : s.up)[set].bmp,
                            (forced ? s.downforced : s.down)[set].bmp, levels);
}

void DrawLook(HDC hdc, HWND hwnd, const ZEL_FORCE* f, int status) {
    const ZEL_TILE& t = f->tile;
    const bool disabled = status == ZELBST_DISABLED;
    if (disabled)
        ZEL_TileBack(hdc, &t, t.bgbmpdis.bmp, t.bgcolordis);
    else if (status == ZELBST_PRESSED)
        ZEL_TileBack(hdc, &t, nullptr, t.pushcolor);
    else
        ZEL_TileBack(hdc, &t, t.bgbmp.bmp, t.bgcolor);
    // Middle is an argument here, so it finishes, glow included, before ZEL_TileIcon starts. That
    // puts the glow above the background and below the picture.
    ZEL_TileIcon(hdc, &t, Middle(hdc, f, disabled));
    ZEL_TileTopLine(hdc, &t, disabled ? t.linecolordis : t.linecolor);
    // Disabled goes before forced: a disabled tile's caption has the disabled colour even when the
    // channel is forced.
    ZEL_TileCaption(hdc, hwnd, &t, disabled ? t.captiondis : f->forced != 0 ? t.captionon : t.captionoff);
}

// The look for the tile's current status, given to ZEL_TileMessage; DrawNormal is its counterpart
// for Refresh.
void Draw(HDC hdc, HWND hwnd, const void* record) {
    const auto* f = static_cast<const ZEL_FORCE*>(record);
    DrawLook(hdc, hwnd, f, f->tile.status);
}

void DrawNormal(HDC hdc, HWND hwnd, const void* record) {
    DrawLook(hdc, hwnd, static_cast<const ZEL_FORCE*>(record), ZELBST_NORMAL);
}

void Refresh(HWND hwnd, const ZEL_FORCE* f) {
    ZEL_TileCompose(hwnd, &f->tile, f->tile.linehigh, DrawNormal, f);
}

// Handles the release. If ZEL_TileLift returns false nothing more happens; otherwise the command
// goes out, and the inside flag decides only whether ZELBN_CLICKED is sent too.
void Lift(HWND hwnd, ZEL_FORCE* f, LPARAM pos) {
    bool inside = false;
    if (!ZEL_TileLift(hwnd, &f->tile, pos, &inside)) return;
    InvalidateRect(hwnd, nullptr, FALSE);
    if (inside) ZEL_TileNotify(hwnd, ZELBN_CLICKED);
    // The code follows the state before this touch, so it is worked out ahead of the flip below. A
    // forced channel with option word 2 sends 2, with another word 1; one not forced sends 11 or
    // 12.
    const bool forced = f->forced > 0, option2 = f->subId == ZEL_FORCE_OPTION2;
    const int code = forced ? (option2 ? ZEL_FORCE_END_OPTION2 : ZEL_FORCE_END)
                            : (option2 ? ZEL_FORCE_START_OPTION2 : ZEL_FORCE_START);
    if (f->commandproc != nullptr) f->commandproc(f->tile.channel, code, f->kind);
    // Without keepstate the tile assumes the command worked and flips at once. With it, forced
    // stays as it is until MSG_BT_SETFORCESTATE reports the new state.
    if (f->keepstate == 0) f->forced = f->forced == 0 ? 1 : 0;
}

// Reduces a report to 0 or 1: a value of 5 stores 1. A 9 or a negative value keeps the stored
// state but still redraws. Nothing changes when ZEL_TileTakeStatus refuses the mark.
void SetForced(HWND hwnd, ZEL_FORCE* f, WPARAM wParam, LPARAM mark) {
    if (!ZEL_TileTakeStatus(&f->tile, mark)) return;
    const auto state = static_cast<int>(wParam);
    if (state == 0) f->forced = 0;
    if (state >= 1 && state <= kHighestForced) f->forced = 1;
    Refresh(hwnd, f);
}

// The output, position and direction come without a feedback mark of their own: they apply
// whatever the forced state's.
LRESULT Message(HWND hwnd, ZEL_FORCE* f, int msg, WPARAM wParam, LPARAM lParam) {
    const auto value = static_cast<int>(wParam);
    const bool blind = f->kind != kSwitching;
    switch (msg) {
        case MSG_LBUTTONDOWN:
            ZEL_TilePress(hwnd, &f->tile, f->tile.status != ZELBST_NORMAL);
            return 0;
        case MSG_LBUTTONUP:
            Lift(hwnd, f, lParam);
            return 0;
        case MSG_BT_SETFORCESTATE:
            SetForced(hwnd, f, wParam, lParam);
            return 0;
        case MSG_FO_SETONOFF:
            // Blinds have no output, and a repeated value would redraw the same picture.
            if (blind || value == f->on) return 0;
            f->on = value;
            Refresh(hwnd, f);
            return 0;
        case MSG_FO_SETVALUE:
            if (!blind) return 0;
            // Stored during a movement as well but drawn only at rest, so the stop that follows
            // shows the latest position.
            f->pos = value;
            if (f->direction == ZEL_BLIND_STOPPED) Refresh(hwnd, f);
            return 0;
        case MSG_FO_SETDIRECTION:
            if (!blind) return 0;
            f->direction = value;
            Refresh(hwnd, f);  // a stop shows the position, as a position while stopped does
            return 0;
        case MSG_FO_SETONOFFPROC:
            if (wParam != 0) f->commandproc = reinterpret_cast<ZEL_FORCEPROC>(wParam);
            return 0;
        // These end here, so neither ZEL_TileMessage nor DefaultControlProc gets them.
        case MSG_TIMER:
        case MSG_BT_SETLONGPRESS:
        case MSG_BT_SETFGPICTURE:
        case MSG_BT_SETFGPICTUREDIS:
            return 0;
        default:
            break;
    }
    if (ZEL_TileMessage(hwnd, &f->tile, kHandled, Draw, msg, wParam, lParam)) return 0;
    return DefaultControlProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Searches kKinds and returns the place found: 24 gives 1, 263 gives 4. An unknown id such as 23
// gives 0, the same as 22, and so is treated as a switching channel.
int ZEL_ForceKind(int funcId) {
    const auto* it = std::find(std::begin(kKinds), std::end(kKinds), funcId);
    return it != std::end(kKinds) ? static_cast<int>(it - std::begin(kKinds)) : kSwitching;
}

BOOL RegisterZELForceControl() {
    return ZEL_RegisterClass(kForceClass);
}

BOOL UnregisterZELForceControl() {
    return ZEL_UnregisterClass(kForceClass);
}

// A null pAddData is passed on as it is, with a null caption and style 0.
HWND CreateZELForceWindow(HWND hParent, int id, const RECT* rc, const ZEL_FORCEINI* pAddData) {
    return ZEL_TileCreate(kForceClass, hParent, id, rc, pAddData, pAddData ? pAddData->caption : nullptr,
                          pAddData ? pAddData->style : 0);
}

// The window procedure of the class. Its address also serves GetFOValue and GetFOForceState to
// name the kind of tile whose record they want.
LRESULT ZELForceProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_FORCE, const ZEL_FORCEINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_Force_UIInit(int style) {
    ZEL_LoadSkin("FORCE", "fo_", style, Skin());
    // The skin rows fill the label and value sizes, so the fonts are loaded after them.
    ZEL_TileLoadFonts(&forceDefault.tile);
}

void ZEL_Force_UIDeInit() {
    ZEL_TileUnloadSkin(&forceDefault.tile, Skin());
}

int SetFOOnOff(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_FO_SETONOFF, static_cast<WPARAM>(value), feedback);
}

int SetFODirection(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_FO_SETDIRECTION, static_cast<WPARAM>(value), feedback);
}

int SetFOValue(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_FO_SETVALUE, static_cast<WPARAM>(value), feedback);
}

// Message has no case for MSG_FO_SETANGLE, so the value goes on to the general handlers and no
// field of ZEL_FORCE changes.
int SetFOAngle(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_FO_SETANGLE, static_cast<WPARAM>(value), feedback);
}

// The one setter here whose feedback counts: SetForced hands the mark to ZEL_TileTakeStatus, which
// can refuse the report.
int SetFOForceState(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_BT_SETFORCESTATE, static_cast<WPARAM>(value), feedback);
}

// The position last stored, even if a movement has kept it from being drawn; before a report it is
// Init's 0 or 100.
int GetFOValue(HWND hTile) {
    const auto* f = ZEL_RecordOfKind<const ZEL_FORCE>(hTile, ZELForceProc);
    return f != nullptr ? f->pos : 0;
}

int SetFOPaintProc(HWND hDlg, int id, ZEL_TILEPAINTPROC proc) {
    return ZEL_TileSetProc(hDlg, id, MSG_BT_SETPAINTPROC, proc);
}

int SetFOTextColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETTEXTCOLOR, colour, 0);
}

int SetFOBKColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKCOLOR, colour, 0);
}

int SetFOBKPicture(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTURE, 0, reinterpret_cast<LPARAM>(path));
}

int SetFOFunLineColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETLINECOLOR, colour, 0);
}

int SetFOBKPictureDisable(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTUREDIS, 0, reinterpret_cast<LPARAM>(path));
}

int SetFOOnOffProc(HWND hDlg, int id, ZEL_FORCEPROC proc) {
    return ZEL_SetItem(hDlg, id, MSG_FO_SETONOFFPROC, reinterpret_cast<WPARAM>(proc), 0);
}

// Without keepstate this can be the state a touch assumed, before the device has reported it.
int GetFOForceState(HWND hDlg, int id) {
    const auto* f = ZEL_TileItem<const ZEL_FORCE>(hDlg, id, ZELForceProc);
    return f != nullptr ? f->forced : 0;
}

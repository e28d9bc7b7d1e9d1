// controls/zel_blind_basic.cpp
#include "zel_blind_basic.h"

#include <algorithm>
#include <iterator>

#include "pf_console.h"

// Runs a three-zone blind tile on top of the shared tile frame. This one skin record is filled by
// ZEL_Blind_UIInit, and Init copies picture pointers out of it into each window's record, so the
// skin has to be loaded before a tile is created and outlive it. Pen events pass through Message
// to Press, Held and Lift and end in a callback to the owner. The callbacks leave position and
// direction alone: those change when a status message reports them, and the tile is then redrawn
// from the record.
ZEL_BLINDDEFAULT blindDefault;

namespace {

constexpr ZEL_CONTROLCLASS kBlindClass = {
    .name = "zelblind",
    .proc = ZELBlindProc,
    .whiteBackground = false,
};
// The place in this list is the picture index in the skin arrays, so reordering it also changes
// which skin files an id gets. Keep it at ZEL_BLIND_SETS entries: a shorter list would be filled
// up with zeros, and a function id of 0 would then match one of them.
constexpr int kIconSets[ZEL_BLIND_SETS] = {3, 14, 261, 262, 263};
constexpr unsigned kHandled = ZEL_TILE_PAINTPROC | ZEL_TILE_LONGPRESS | ZEL_TILE_BKCOLOR |
                              ZEL_TILE_BKPICTURE | ZEL_TILE_LINECOLOR | ZEL_TILE_BKPICTUREDIS;

const std::vector<ZEL_SKINROW>& Skin() {
    // Holds the text of the built row names. A deque leaves its elements in place when it grows at
    // the end, so c_str() pointers handed out earlier stay valid; a vector could move the strings
    // and leave them dangling.
    static std::deque<std::string> names;
    // Built once, on the first call. The rows point into blindDefault, and the same list serves
    // both loading and unloading.
    static const std::vector<ZEL_SKINROW> rows = [] {
        ZEL_BLINDDEFAULT& d = blindDefault;
        std::vector<ZEL_SKINROW> r = {
            {"bgbmpfile", &d.tile.bgbmp, 0},
            {"bgbmpfiledis", &d.tile.bgbmpdis, 0},
        };
        // Position pictures by level then icon set: "midbmpfile" + level + set.
        for (int level = 0; level < ZEL_BLIND_LEVELS; ++level)
            ZEL_TileIconRows(
                &r, &names, ZEL_BLIND_SETS,
                {{names.emplace_back("midbmpfile" + std::to_string(level)).c_str(), d.levels[level]}});
        ZEL_TileIconRows(&r, &names, ZEL_BLIND_SETS,
                         {{"midbmpfile_up", d.up},
                          {"midbmpfile_down", d.down},
                          {"midbmpfile_force", d.forced},
                          {"midbmpfile_err", d.error}});
        ZEL_TileStandardRows(&r, &d.tile, false);
        ZEL_SkinDefault(&r, "linecolor", 0x3E8CCA);
        return r;
    }();
    return rows;
}

// The frame is set up first because ZEL_ZonesInit reads the finished tile. The initial position is
// stored as given, without the clamp that MSG_BL_SETVALUE applies, so the caller must keep it in
// 0..100.
void Init(HWND hwnd, ZEL_BLIND* b, const ZEL_BLINDINI& ini) {
    ZEL_BLINDDEFAULT& s = blindDefault;
    ZEL_TILE& t = b->tile;
    ZEL_TileInit(hwnd, &t, s.tile,
                 {.channel = ini.channel,
                  .toneproc = ini.toneproc,
                  .bkpicture = nullptr,
                  .fgpicture = nullptr,
                  .captionInset = 0});
    t.textformat = DT_SINGLELINE;
    // Holding is on from the start; with 0 here MayMove refuses and a side can only step.
    t.longpress = 1;
    ZEL_ZonesInit(&b->zones, t, TIMER_BLIND_HOLD);
    b->iconset = ZEL_BlindIconSet(ini.funcId);
    b->direction = ZEL_BLIND_STOPPED;
    b->pos = ini.pos;
    b->kept = ini.kept;
    // Selects the picture column for this window: function id 261 gives set 2, so level 4 comes
    // from s.levels[4][2]. The window borrows these bitmaps from the skin.
    const auto set = static_cast<std::size_t>(b->iconset);
    b->left = ZEL_SkinCell(s.left);
    b->right = ZEL_SkinCell(s.right);
    b->leftdis = ZEL_SkinCell(s.leftdis);
    b->rightdis = ZEL_SkinCell(s.rightdis);
    b->up = s.up[set].bmp;
    b->down = s.down[set].bmp;
    b->blocked = s.forced[set].bmp;
    b->fault = s.error[set].bmp;
    for (int level = 0; level < ZEL_BLIND_LEVELS; ++level) b->levels[level] = s.levels[level][set].bmp;
    b->moveproc = ini.moveproc;
    b->stopproc = ini.stopproc;
    b->stepproc = ini.stepproc;
}

// Stops the hold timer too, since the window can go while a side is still pressed. The picture
// pointers are not freed here because they belong to the skin.
void Release(HWND hwnd, ZEL_BLIND* b) {
    ZEL_TileFree(hwnd, &b->tile);
    ZEL_TileKillTimer(hwnd, TIMER_BLIND_HOLD);
}

// Paints from the record alone. Disabled chooses the background, line and caption colours ahead of
// forced; forced replaces all three buttons with the single blocked picture; an error takes the
// middle zone ahead of movement and position.
void Draw(HDC hdc, HWND hwnd, const void* record) {
    const auto* b = static_cast<const ZEL_BLIND*>(record);
    const ZEL_TILE& t = b->tile;
    const ZEL_ZONES& z = b->zones;
    const bool disabled = t.status == ZELBST_DISABLED, forced = t.forced != 0;
    ZEL_TileBack(hdc, &t, disabled ? t.bgbmpdis.bmp : t.bgbmp.bmp, disabled ? t.bgcolordis : t.bgcolor);
    // The pressed field holds zone + 1, with 0 for no press, hence the subtraction. A press on the
    // middle zone gets no highlight.
    if (!disabled && t.pressed - 1 != ZEL_ZONE_MIDDLE) ZEL_ZoneHighlight(hdc, t, z);
    if (forced) {
        ZEL_ZoneButton(hdc, z, ZEL_ZONE_MIDDLE, b->blocked);
    } else {
        ZEL_ZoneButton(hdc, z, ZEL_ZONE_LEFT, disabled ? b->leftdis : b->left);
        ZEL_ZoneButton(
            hdc, z, ZEL_ZONE_MIDDLE,
            b->error != 0 ? b->fault : ZEL_BlindPicture(b->direction, b->pos, b->up, b->down, b->levels));
        ZEL_ZoneButton(hdc, z, ZEL_ZONE_RIGHT, disabled ? b->rightdis : b->right);
    }
    ZEL_TileTopLine(hdc, &t, disabled ? t.linecolordis : t.linecolor);
    ZEL_TileCaption(hdc, hwnd, &t, disabled ? t.captiondis : forced ? t.captionoff : t.captionon);
}

void Refresh(HWND hwnd, const ZEL_BLIND* b) {
    ZEL_TileCompose(hwnd, &b->tile, b->tile.linehigh, Draw, b);
}

// A held side starts a move unless the blind already moves that way.
bool MayMove(const ZEL_BLIND* b, int zone) {
    if (b->tile.longpress == 0) return false;
    // Left means down, so it is allowed from rest or as a reversal. With the blind going up, a
    // hold on the left passes and sends down, while a hold on the right is refused and its release
    // counts as a step.
    if (zone == ZEL_ZONE_LEFT) return b->direction == ZEL_BLIND_STOPPED || b->direction == ZEL_BLIND_UP;
    if (zone == ZEL_ZONE_RIGHT) return b->direction == ZEL_BLIND_STOPPED || b->direction == ZEL_BLIND_DOWN;
    return false;
}

// The debounce comes first, then the states that refuse input. A second pen-down while a zone is
// still pressed is ignored, so one press is tracked at a time.
void Press(HWND hwnd, ZEL_BLIND* b, LPARAM pos) {
    ZEL_TILE& t = b->tile;
    if (!ZEL_TakePress(&t.touchms, ZEL_DEBOUNCE_MS)) return;
    if (t.status == ZELBST_DISABLED || t.forced != 0 || t.pressed != 0) return;
    const int zone = ZEL_ZoneAt(t, b->zones, pos);
    PF_Trace(" buttonindex=%d \n", zone);
    // The middle zone stops a movement: a standing blind has none.
    if (zone == ZEL_ZONE_NONE || (zone == ZEL_ZONE_MIDDLE && b->direction == ZEL_BLIND_STOPPED)) return;
    // Whether a hold may become a move is settled here, from the direction known at the press.
    ZEL_ZoneTake(hwnd, &t, &b->zones, zone, MayMove(b, zone));
}

// Reached from the timer and from Lift. The two-way choice of direction relies on MayMove refusing
// a hold on the middle zone.
void Held(HWND hwnd, ZEL_BLIND* b) {
    const int zone = ZEL_ZoneHeld(hwnd, &b->tile, &b->zones);
    if (zone == ZEL_ZONE_NONE || b->moveproc == nullptr) return;
    b->moveproc(b->tile.channel, zone == ZEL_ZONE_LEFT ? ZEL_BLIND_DOWN : ZEL_BLIND_UP);
}

void Lift(HWND hwnd, ZEL_BLIND* b) {
    ZEL_TILE& t = b->tile;
    // Noted even when no press is active, in the same field that Press debounces against.
    ZEL_NoteTouch(&t.touchms);
    if (t.pressed == 0) return;
    // The hold time may be over while its timer message is still waiting. Running the hold now
    // makes it a move instead of a step, and it has to happen before ZEL_ZoneEnd closes the press
    // and reports whether the hold ran.
    if (ZEL_ZoneHoldDue(hwnd, b->zones)) Held(hwnd, b);
    bool ran = false;
    const int zone = ZEL_ZoneEnd(hwnd, &t, &b->zones, &ran);
    // A press refused by a state that came while the finger was down ends without a command; a
    // held one has moved the blind already.
    if (ran || t.status == ZELBST_DISABLED || t.forced != 0) return;
    // A short click on a side passes the zone itself, unlike moveproc, which gets a direction. For
    // the middle zone the direction is tested again, because the blind may have reported a stop
    // since the press.
    if (zone != ZEL_ZONE_MIDDLE) {
        if (b->stepproc != nullptr) b->stepproc(t.channel, zone);
    } else if (b->direction != ZEL_BLIND_STOPPED && b->stopproc != nullptr) {
        b->stopproc(t.channel, b->direction);
    }
}

LRESULT Message(HWND hwnd, ZEL_BLIND* b, int msg, WPARAM wParam, LPARAM lParam) {
    ZEL_TILE& t = b->tile;
    const auto value = static_cast<int>(wParam);
    switch (msg) {
        case MSG_LBUTTONDOWN:
            Press(hwnd, b, lParam);
            return 0;
        case MSG_LBUTTONUP:
            Lift(hwnd, b);
            return 0;
        case MSG_TIMER:
            if (value == TIMER_BLIND_HOLD) Held(hwnd, b);
            return 0;
        case MSG_KILLFOCUS:
        case MSG_ENABLE: {
            // Losing the focus or being disabled ends a press without a command, so ran is not
            // looked at. Enabling leaves the press alone, and MSG_ENABLE goes on to the frame
            // below.
            bool ran = false;
            if (t.pressed != 0 && (msg == MSG_KILLFOCUS || wParam != 1))
                ZEL_ZoneEnd(hwnd, &t, &b->zones, &ran);
            if (msg == MSG_KILLFOCUS) return 0;
            break;
        }
        case MSG_BL_SETVALUE:
            if (!ZEL_TileTakeStatus(&t, lParam)) return 0;
            b->pos = ZEL_ClampPercent(value);
            // The position is visible only at rest and unforced. A value arriving during a
            // movement is just stored, and the later stop draws it.
            if (t.forced == 0 && b->direction == ZEL_BLIND_STOPPED) Refresh(hwnd, b);
            return 0;
        case MSG_BL_SETDIRECTION:
            if (!ZEL_TileTakeStatus(&t, lParam)) return 0;
            b->direction = value;
            // A stop shows the position as it stands once every status before it is applied, as a
            // position while stopped does.
            if (value != ZEL_BLIND_STOPPED || t.forced == 0) Refresh(hwnd, b);
            return 0;
        case MSG_BL_SETANGLE:
            return 0;
        case MSG_BL_SETERROR:
            // The feedback mark is taken before the values are compared, so an unchanged error
            // still counts as a received status.
            if (!ZEL_TileTakeStatus(&t, lParam) || value == b->error) return 0;
            b->error = value;
            Refresh(hwnd, b);
            return 0;
        case MSG_BT_SETFORCESTATE:
            if (!ZEL_TileTakeStatus(&t, lParam) || value == t.forced) return 0;
            t.forced = value;
            Refresh(hwnd, b);
            return 0;
        default:
            break;
    }
    if (ZEL_TileMessage(hwnd, &t, kHandled, Draw, msg, wParam, lParam)) return 0;
    return DefaultControlProc(hwnd, msg, wParam, lParam);
}

// Queues the status instead of sending it directly, so position and direction keep their order: a
// position posted before a stop is in the record when the stop is drawn. Error and forced state go
// through ZEL_TileSet and can overtake values still queued.
int Post(HWND hTile, int msg, int value, int feedback) {
    if (!ZEL_ValidDialog(hTile)) return 1;
    SendNotifyMessage(hTile, msg, static_cast<WPARAM>(value), feedback);
    return 0;
}

}  // namespace

int ZEL_BlindIconSet(int funcId) {
    const auto* it = std::find(std::begin(kIconSets), std::end(kIconSets), funcId);
    // An unknown id shares set 0 with id 3, so the result is a valid index for the skin arrays.
    return it != std::end(kIconSets) ? static_cast<int>(it - std::begin(kIconSets)) : 0;
}

BOOL RegisterZELBlindControl() {
    return ZEL_RegisterClass(kBlindClass);
}

BOOL UnregisterZELBlindControl() {
    return ZEL_UnregisterClass(kBlindClass);
}

HWND CreateZELBlindWindow(HWND hParent, int id, const RECT* rc, const ZEL_BLINDINI* pAddData) {
    return ZEL_TileCreate(kBlindClass, hParent, id, rc, pAddData, pAddData ? pAddData->caption : nullptr,
                          pAddData ? pAddData->style : 0);
}

LRESULT ZELBlindProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_BLIND, const ZEL_BLINDINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

// The four side buttons are bitmaps held by value and have no rows in Skin(), so they are loaded
// one by one here and released one by one in ZEL_Blind_UIDeInit.
void ZEL_Blind_UIInit(int style) {
    ZEL_BLINDDEFAULT& d = blindDefault;
    ZEL_LoadSkin("BLIND", "bl_", style, Skin());
    ZEL_LoadSkinCell(&d.left, "BLIND", "bl_leftbmpfile", style, ZEL_CELL_ENABLED);
    ZEL_LoadSkinCell(&d.right, "BLIND", "bl_rightbmpfile", style, ZEL_CELL_ENABLED);
    ZEL_LoadSkinCell(&d.leftdis, "BLIND", "bl_leftbmpfiledis", style, ZEL_CELL_DISABLED);
    ZEL_LoadSkinCell(&d.rightdis, "BLIND", "bl_rightbmpfiledis", style, ZEL_CELL_DISABLED);
    ZEL_TileLoadFonts(&d.tile);
}

// Call it after the blind tiles are gone, as their records still point to these pictures.
void ZEL_Blind_UIDeInit() {
    ZEL_BLINDDEFAULT& d = blindDefault;
    ZEL_TileUnloadSkin(&d.tile, Skin());
    for (BITMAP* cell : {&d.left, &d.right, &d.leftdis, &d.rightdis}) ZEL_ReleaseSkinCell(cell);
}

int SetBLDirection(HWND hTile, int value, int feedback) {
    return Post(hTile, MSG_BL_SETDIRECTION, value, feedback);
}

int SetBLValue(HWND hTile, int value, int feedback) {
    return Post(hTile, MSG_BL_SETVALUE, value, feedback);
}

int SetBLAngle(HWND hTile, int value, int feedback) {
    return Post(hTile, MSG_BL_SETANGLE, value, feedback);
}

int SetBLForceState(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_BT_SETFORCESTATE, static_cast<WPARAM>(value), feedback);
}

int SetBLError(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_BL_SETERROR, static_cast<WPARAM>(value), feedback);
}

int GetBLValue(HWND hTile) {
    // The window procedure identifies a blind tile. The 0 for a bad handle cannot be told from a
    // real position of 0.
    const auto* b = ZEL_RecordOfKind<const ZEL_BLIND>(hTile, ZELBlindProc);
    return b != nullptr ? b->pos : 0;
}

int SetBLPaintProc(HWND hDlg, int id, ZEL_TILEPAINTPROC proc) {
    return ZEL_TileSetProc(hDlg, id, MSG_BT_SETPAINTPROC, proc);
}

int SetBLLongPress(HWND hDlg, int id, int flag) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETLONGPRESS, static_cast<WPARAM>(flag), 0);
}

int SetBLTextColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETTEXTCOLOR, colour, 0);
}

int SetBLBKColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKCOLOR, colour, 0);
}

// The path travels as a bare pointer, so the string must stay valid until the message has been
// handled.
int SetBLBKPicture(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTURE, 0, reinterpret_cast<LPARAM>(path));
}

int SetBLFunLineColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETLINECOLOR, colour, 0);
}

int SetBLBKPictureDisable(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTUREDIS, 0, reinterpret_cast<LPARAM>(path));
}

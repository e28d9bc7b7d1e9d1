// controls/zel_fan_basic.cpp
#include "zel_fan_basic.h"

#include <algorithm>

// Runs a fan tile with a left, a middle and a right touch zone and a turning picture. Touches do
// not set the level: Press takes a zone, a long hold starts a move through Held, and Lift ends it
// with a stop or sends a single step or switch command. The level comes back through SetLevel,
// which renews the limit state used for drawing and for refusing touches. Left and right commands
// go to one procedure shared by all fans, switching to the tile's own. Tiles borrow their pictures
// from fanDefault, so the skin must be loaded before they are made and outlive them.
ZEL_FANDEFAULT fanDefault;

namespace {

constexpr ZEL_CONTROLCLASS kFanClass = {
    .name = "zelfan",
    .proc = ZELFanProc,
    .whiteBackground = false,
};
constexpr const char* kBlockedIcon = "./res/control/vorn/08_143_blocked_protect_act.png";
constexpr const char* kFrame2 = "./res/control/vorn/08_009_fan_act_02.png";
constexpr const char* kFrame1 = "./res/control/vorn/08_009_fan_act_03.png";
constexpr int kSlowTop = 33, kMiddleTop = 66;  // levels of the three speeds
// The set of common tile messages handed to ZEL_TileMessage; the fan's own messages are dealt with
// before that call.
constexpr unsigned kHandled = ZEL_TILE_PAINTPROC | ZEL_TILE_LONGPRESS | ZEL_TILE_TEXTCOLOR |
                              ZEL_TILE_BKCOLOR | ZEL_TILE_BKPICTURE | ZEL_TILE_LINECOLOR |
                              ZEL_TILE_BKPICTUREDIS;

// One procedure for all fan tiles, told apart by the channel passed to it. While it is null, step
// commands go nowhere.
ZEL_FANPROC g_stepProc = nullptr;

constexpr int kAtBothEnds = ZEL_AT_MINIMUM | ZEL_AT_MAXIMUM;

// The limit state of the level in the tile's range; `bring` moves a level outside it to the end.
int RangeLimit(ZEL_FAN* f, bool bring) {
    // Tested first, because a range of one value would otherwise report just the minimum. In a
    // range of 0 to 100, level 0 gives the minimum, 100 the maximum and 40 gives 0.
    if (f->level == f->minimum && f->level == f->maximum) return kAtBothEnds;
    if (f->level <= f->minimum) {
        if (bring) f->level = f->minimum;
        return ZEL_AT_MINIMUM;
    }
    if (f->level >= f->maximum) {
        if (bring) f->level = f->maximum;
        return ZEL_AT_MAXIMUM;
    }
    return 0;
}

// Built on the first call and kept, so loading and unloading work on the same rows, which point
// into fanDefault.
const std::vector<ZEL_SKINROW>& Skin() {
    static const std::vector<ZEL_SKINROW> rows = [] {
        ZEL_FANDEFAULT& d = fanDefault;
        std::vector<ZEL_SKINROW> r = {
            {"bgbmpfile", &d.tile.bgbmp, 0}, {"bgbmpfiledis", &d.tile.bgbmpdis, 0},
            {"midbmp_act", &d.run, 0},       {"midbmp_deact", &d.atminimum, 0},
            {"midbmp_def", &d.def, 0},       {"midbmp_dis", &d.dis, 0},
        };
        ZEL_TileStandardRows(&r, &d.tile, true);
        ZEL_SkinDefault(&r, "linecolor", 0x54708C);
        ZEL_SkinDefault(&r, "value_active_color", 0xF5F5F5);
        return r;
    }();
    return rows;
}

// The fan turns on the screen only while it runs unforced and some of the tile shows: its
// timer runs only then, and the paint that shows the tile again starts it anew. A tile being
// made is taken as shown.
void KeepTurning(HWND hwnd, const ZEL_FAN* f, bool made = false) {
    // The exposure test would fail for a window still being created, which is why Init passes
    // made.
    const bool turning = f->level > 0 && f->tile.forced == 0 && (made || GUI_IsWindowExposed(hwnd));
    ZEL_KeepTimer(hwnd, TIMER_FAN_ANIMATION, ZEL_FAN_FRAME_TICKS, turning);
}

void Init(HWND hwnd, ZEL_FAN* f, const ZEL_FANINI& ini) {
    ZEL_FANDEFAULT& s = fanDefault;
    ZEL_TILE& t = f->tile;
    ZEL_TileInit(hwnd, &t, s.tile,
                 {.channel = ini.channel,
                  .toneproc = ini.toneproc,
                  .bkpicture = ini.bkpicture,
                  .fgpicture = nullptr,
                  .captionInset = 0});
    t.longpress = 1;
    // Needs the tile set up by ZEL_TileInit, as the zones are laid out from it.
    ZEL_ZonesInit(&f->zones, t, TIMER_FAN_HOLD);
    f->valuerc = {0, t.linehigh, t.width, t.captionrc.bottom};
    f->maximum = 100;
    f->step = 1;
    // The maximum must be set before the limit is worked out: a starting position of 130 then
    // becomes level 100 at the maximum.
    f->level = ini.pos;
    f->limit = RangeLimit(f, true);
    f->mode = ini.mode;
    f->left = ZEL_SkinCell(s.left);
    f->right = ZEL_SkinCell(s.right);
    f->leftdis = ZEL_SkinCell(s.leftdis);
    f->rightdis = ZEL_SkinCell(s.rightdis);
    // These are bare pointers into the shared skin; the tile does not own them and Release leaves
    // them alone.
    f->atminimum = s.atminimum.bmp;
    f->middis = s.dis.bmp;
    f->blocked = s.blocked.bmp;
    f->frames[0] = s.run.bmp;
    f->frames[1] = s.frame1.bmp;
    f->frames[2] = s.frame2.bmp;
    f->valueproc = ini.valueproc;
    KeepTurning(hwnd, f, true);
}

void Step(const ZEL_FAN* f, int code) {
    if (g_stepProc != nullptr) g_stepProc(f->tile.channel, code);
}

void SwitchCommand(const ZEL_FAN* f, int command) {
    if (f->valueproc != nullptr) f->valueproc(f->tile.channel, command);
}

// A move left running when the tile loses the pen or goes away is stopped first.
void EndPress(HWND hwnd, ZEL_FAN* f) {
    // ran tells whether a held move had started. Only then is a stop owed; a press that had not
    // got that far ends without any command.
    bool ran = false;
    ZEL_ZoneEnd(hwnd, &f->tile, &f->zones, &ran);
    if (ran) Step(f, ZEL_FAN_STOP);
}

void Release(HWND hwnd, ZEL_FAN* f) {
    // Must come before the tile is freed, since ending the press still uses the tile and its
    // zones.
    if (f->tile.pressed != 0) EndPress(hwnd, f);
    ZEL_TileFree(hwnd, &f->tile);
    ZEL_TileKillTimer(hwnd, TIMER_FAN_ANIMATION);
}

void Draw(HDC hdc, HWND hwnd, const void* record) {
    const auto* f = static_cast<const ZEL_FAN*>(record);
    const ZEL_TILE& t = f->tile;
    const ZEL_ZONES& z = f->zones;
    const bool disabled = t.status == ZELBST_DISABLED;
    ZEL_TileBack(hdc, &t, disabled ? t.bgbmpdis.bmp : t.bgbmp.bmp, disabled ? t.bgcolordis : t.bgcolor);
    if (!disabled) ZEL_ZoneHighlight(hdc, t, z);
    // A frame beyond the pictures, for a few ticks after the speed rose, shows the running one.
    const int frame = f->frame < ZEL_FAN_FRAMES ? f->frame : 0;
    // A bit test, not a comparison, so a range of one value also shows the still picture.
    const BITMAP* middle = (f->limit & ZEL_AT_MINIMUM) != 0 ? f->atminimum : f->frames[frame];
    ZEL_ZoneButtons(hdc, t, z, {f->left, f->leftdis, f->right, f->rightdis, f->middis, f->blocked}, f->limit,
                    middle);
    ZEL_ZonePercentTexts(hdc, hwnd, t, f->valuerc, f->level);
}

void Refresh(HWND hwnd, const ZEL_FAN* f) {
    ZEL_TileCompose(hwnd, &f->tile, f->tile.linehigh, Draw, f);
}

// Press asks this before taking a zone and Lift asks again before sending, as the level may change
// in between. A range of one value refuses the middle zone as well.
bool Refused(const ZEL_FAN* f, int zone) {
    return f->tile.status == ZELBST_DISABLED || f->limit == kAtBothEnds || ZEL_ZoneAtLimit(f->limit, zone);
}

void Press(HWND hwnd, ZEL_FAN* f, LPARAM pos) {
    ZEL_TILE& t = f->tile;
    if (!ZEL_TakePress(&t.touchms, ZEL_DEBOUNCE_MS)) {
        // A quick second touch of a stopped fan's switch asks for off at once.
        if (f->level == 0 && ZEL_ZoneAt(t, f->zones, pos) == ZEL_ZONE_MIDDLE) SwitchCommand(f, ZEL_FAN_OFF);
        return;
    }
    // One press at a time: a further touch is ignored until the first has ended.
    if (t.pressed != 0) return;
    const int zone = ZEL_ZoneAt(t, f->zones, pos);
    if (zone == ZEL_ZONE_NONE || Refused(f, zone)) return;
    // Only the left and right zones can be held; the middle one acts on release alone.
    ZEL_ZoneTake(hwnd, &t, &f->zones, zone, t.longpress != 0 && zone != ZEL_ZONE_MIDDLE);
}

// Starts a continuous move once the hold time is over. It is reached from the hold timer, or from
// Lift when the finger goes up before the timer message has been handled.
void Held(HWND hwnd, ZEL_FAN* f) {
    const int zone = ZEL_ZoneHeld(hwnd, &f->tile, &f->zones);
    if (zone == ZEL_ZONE_LEFT && f->level > 0) Step(f, ZEL_FAN_LOWER);
    if (zone == ZEL_ZONE_RIGHT && f->level < f->maximum) Step(f, ZEL_FAN_RAISE);
}

// Before the device answers, touches of the middle zone alternate between on and off.
void Switch(ZEL_FAN* f) {
    // At level 0 the first touch sends on. If no level has arrived by the second, on would repeat,
    // and off + on - on turns it into off; the third sends on again. A lastswitch of 0 means
    // nothing is pending.
    int command = f->level != 0 ? ZEL_FAN_OFF : ZEL_FAN_ON;
    if (f->lastswitch != 0 && f->lastswitch == command) command = ZEL_FAN_OFF + ZEL_FAN_ON - command;
    f->lastswitch = command;
    SwitchCommand(f, command);
}

void Lift(HWND hwnd, ZEL_FAN* f) {
    ZEL_TILE& t = f->tile;
    // Noted even when no press is active, so the debounce time also counts from the moment a
    // finger leaves.
    ZEL_NoteTouch(&t.touchms);
    if (t.pressed == 0) return;
    // A hold that is due but whose timer message is still waiting is carried out now; otherwise
    // the long press would be taken for a short one.
    if (ZEL_ZoneHoldDue(hwnd, f->zones)) Held(hwnd, f);
    bool ran = false;
    const int zone = ZEL_ZoneEnd(hwnd, &t, &f->zones, &ran);
    if (ran) {
        // A held move ends with a stop alone, so no single step is added to it.
        f->limit = RangeLimit(f, true);
        Step(f, ZEL_FAN_STOP);
        return;
    }
    // A press refused by a level that came while the finger was down ends without a command.
    if (Refused(f, zone) || f->mode != 1) return;
    // Only mode 1 gets this far: in other modes a short touch sends nothing, while a held move
    // works in all of them.
    if (zone == ZEL_ZONE_LEFT && f->level > 0) Step(f, ZEL_FAN_STEP_DOWN);
    if (zone == ZEL_ZONE_MIDDLE) Switch(f);
    if (zone == ZEL_ZONE_RIGHT && f->level < f->maximum) Step(f, ZEL_FAN_STEP_UP);
}

void Animate(HWND hwnd, ZEL_FAN* f) {
    f->frame = 0;
    // The divisor is the number of ticks each picture stays: 3 up to level 33, 2 up to 66, then 1.
    const int divisor = f->level <= kSlowTop ? 3 : f->level <= kMiddleTop ? 2 : 1;
    if (f->countdown != 0) {
        --f->countdown;
        // In the slow speed the countdown runs from 9: 8, 7 and 6 give picture 2, then 5, 4 and 3
        // picture 1, then 2, 1 and 0 picture 0. If the level jumps to fast at countdown 8, the
        // next tick gives 7 / 1 = 7, the out-of-range frame that Draw replaces.
        f->frame = f->countdown / divisor;
    }
    if (f->countdown == 0) f->countdown = 3 * divisor;
    // Only the middle button changes between ticks, so the rest of the tile is left alone.
    if (f->level > 0 && f->tile.forced == 0) InvalidateRect(hwnd, &f->zones.button[ZEL_ZONE_MIDDLE], FALSE);
    KeepTurning(hwnd, f);
}

// Levels arrive without a feedback mark of their own: they apply whatever the forced state's.
void SetLevel(HWND hwnd, ZEL_FAN* f, WPARAM wParam) {
    f->level = ZEL_ClampPercent(static_cast<int>(wParam));
    // A reported level is kept even outside the tile's range: with 20 to 80, a level of 90 stays
    // 90 and counts as at the maximum.
    f->limit = RangeLimit(f, false);
    // A level has arrived, so the next touch of the middle zone goes by it and no longer by the
    // last command.
    f->lastswitch = 0;
    // While a forced state is on, the level is stored without redrawing the tile.
    if (f->tile.forced == 0) Refresh(hwnd, f);
    KeepTurning(hwnd, f);
}

void SetForced(HWND hwnd, ZEL_FAN* f, WPARAM state, LPARAM mark) {
    // The mark is offered to the tile first, so it is taken into account even when the state turns
    // out to be the same.
    if (!ZEL_TileTakeStatus(&f->tile, mark) || static_cast<int>(state) == f->tile.forced) return;
    f->tile.forced = static_cast<int>(state);
    Refresh(hwnd, f);
    f->lastswitch = 0;
    KeepTurning(hwnd, f);
}

void SetRange(HWND hwnd, ZEL_FAN* f, int minimum, int maximum) {
    f->minimum = minimum;
    f->maximum = maximum;
    // Unlike a reported level, a new range moves the level: level 50 in a range of 0 to 8 becomes
    // 8. The paint caused below also checks the animation timer again.
    f->limit = RangeLimit(f, true);
    const RECT band = {0, f->tile.linehigh, f->tile.width, f->tile.height};
    InvalidateRect(hwnd, &band, TRUE);
}

LRESULT Message(HWND hwnd, ZEL_FAN* f, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_PAINT:
            // This is what restarts the animation once a covered tile shows again; the drawing
            // itself follows in ZEL_TileMessage.
            KeepTurning(hwnd, f);
            break;
        case MSG_LBUTTONDOWN:
            Press(hwnd, f, lParam);
            return 0;
        case MSG_LBUTTONUP:
            Lift(hwnd, f);
            return 0;
        case MSG_TIMER:
            if (static_cast<int>(wParam) == TIMER_FAN_HOLD) Held(hwnd, f);
            if (static_cast<int>(wParam) == TIMER_FAN_ANIMATION) Animate(hwnd, f);
            return 0;
        case MSG_KILLFOCUS:
            if (f->tile.pressed != 0) EndPress(hwnd, f);
            return 0;
        case MSG_ENABLE:
            // Disabling ends a press in progress, so a held move is stopped. The message then goes
            // on to the common tile handling.
            if (wParam != 1 && f->tile.pressed != 0) EndPress(hwnd, f);
            break;
        case MSG_FAN_SETVALUE:
            SetLevel(hwnd, f, wParam);
            return 0;
        case MSG_FAN_SETVALUEPROC:
            // A null procedure is ignored, so a tile keeps the one it has.
            if (wParam != 0) f->valueproc = reinterpret_cast<ZEL_FANPROC>(wParam);
            return 0;
        case MSG_FAN_SETRANGE:
            SetRange(hwnd, f, static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case MSG_FAN_SETSTEP:
            f->step = static_cast<int>(wParam);
            return 0;
        case MSG_BT_SETFORCESTATE:
            SetForced(hwnd, f, wParam, lParam);
            return 0;
        default:
            break;
    }
    if (ZEL_TileMessage(hwnd, &f->tile, kHandled, Draw, msg, wParam, lParam)) return 0;
    return DefaultControlProc(hwnd, msg, wParam, lParam);
}

}  // namespace

BOOL RegisterZELFanControl() {
    return ZEL_RegisterClass(kFanClass);
}

BOOL UnregisterZELFanControl() {
    return ZEL_UnregisterClass(kFanClass);
}

HWND CreateZELFanWindow(HWND hParent, int id, const RECT* rc, const ZEL_FANINI* pAddData) {
    // Without creation data the tile gets no caption and style 0.
    return ZEL_TileCreate(kFanClass, hParent, id, rc, pAddData, pAddData ? pAddData->caption : nullptr,
                          pAddData ? pAddData->style : 0);
}

LRESULT ZELFanProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_FAN, const ZEL_FANINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_Fan_UIInit(int style) {
    ZEL_FANDEFAULT& d = fanDefault;
    ZEL_LoadSkin("FAN", "fan_", style, Skin());
    // These three pictures have fixed paths, so they are the same in every style, unlike the cells
    // below.
    ZEL_LoadSkinPicture(&d.blocked, kBlockedIcon);
    ZEL_LoadSkinPicture(&d.frame1, kFrame1);
    ZEL_LoadSkinPicture(&d.frame2, kFrame2);
    ZEL_LoadSkinCell(&d.left, "FAN", "fan_leftbmpfile", style, ZEL_CELL_ENABLED);
    ZEL_LoadSkinCell(&d.right, "FAN", "fan_rightbmpfile", style, ZEL_CELL_ENABLED);
    ZEL_LoadSkinCell(&d.leftdis, "FAN", "fan_leftbmpfiledis", style, ZEL_CELL_DISABLED);
    ZEL_LoadSkinCell(&d.rightdis, "FAN", "fan_rightbmpfiledis", style, ZEL_CELL_DISABLED);
    ZEL_TileLoadFonts(&d.tile);
}

// Call this after the fan windows are gone, because they still point at the pictures released
// here.
void ZEL_Fan_UIDeInit() {
    ZEL_FANDEFAULT& d = fanDefault;
    ZEL_TileUnloadSkin(&d.tile, Skin());
    for (ZEL_SKINPICTURE* p : {&d.blocked, &d.frame1, &d.frame2}) ZEL_ReleaseSkinPicture(p);
    for (BITMAP* cell : {&d.left, &d.right, &d.leftdis, &d.rightdis}) ZEL_ReleaseSkinCell(cell);
}

void ZEL_Fan_SetStepProc(ZEL_FANPROC proc) {
    g_stepProc = proc;
}

int SetFANValue(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_FAN_SETVALUE, static_cast<WPARAM>(value), feedback);
}

int SetFANForceState(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_BT_SETFORCESTATE, static_cast<WPARAM>(value), feedback);
}

int GetFANValue(HWND hTile) {
    // A handle that is not a fan gives 0, the same answer as a fan that stands still.
    const auto* f = ZEL_RecordOfKind<const ZEL_FAN>(hTile, ZELFanProc);
    return f != nullptr ? f->level : 0;
}

int SetFANPaintProc(HWND hDlg, int id, ZEL_TILEPAINTPROC proc) {
    return ZEL_TileSetProc(hDlg, id, MSG_BT_SETPAINTPROC, proc);
}

int SetFANLongPress(HWND hDlg, int id, int flag) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETLONGPRESS, static_cast<WPARAM>(flag), 0);
}

int SetFANTextColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETTEXTCOLOR, colour, 0);
}

int SetFANBKColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKCOLOR, colour, 0);
}

int SetFANBKPicture(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTURE, 0, reinterpret_cast<LPARAM>(path));
}

int SetFANFunLineColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETLINECOLOR, colour, 0);
}

int SetFANBKPictureDisable(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTUREDIS, 0, reinterpret_cast<LPARAM>(path));
}

int SetFANValueProc(HWND hDlg, int id, ZEL_FANPROC proc) {
    return ZEL_SetItem(hDlg, id, MSG_FAN_SETVALUEPROC, reinterpret_cast<WPARAM>(proc), 0);
}

// A negative minimum goes as 0, a maximum below the minimum as 8.
int SetFANRange(HWND hDlg, int id, int minimum, int maximum) {
    // Limits of 5 and 3 are sent as 5 and 8.
    const int top = maximum < minimum ? 8 : maximum;
    return ZEL_SetItem(hDlg, id, MSG_FAN_SETRANGE, static_cast<WPARAM>(std::max(minimum, 0)), top);
}

int SetFANStep(HWND hDlg, int id, int step) {
    return ZEL_SetItem(hDlg, id, MSG_FAN_SETSTEP, static_cast<WPARAM>(step), 0);
}

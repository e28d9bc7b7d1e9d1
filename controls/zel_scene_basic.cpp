// controls/zel_scene_basic.cpp
#include "zel_scene_basic.h"

#include <algorithm>
#include <iterator>

#include "winlist.h"

// Runs a touch tile that plays a scene on a short touch and saves it on a long one. A press notes
// its time and starts the hold timer; from there the record's progress counter decides what the
// timers draw and whether the lift plays, abandons or leaves a save running. Being lit is a
// separate state, set by playing, by a finished save or by a state message, and ended by the off
// timer. The skin has to be loaded before tiles are created, because each record copies its
// picture pointers at creation.
ZEL_SCENEDEFAULT sceneDefault;

namespace {

constexpr ZEL_CONTROLCLASS kSceneClass = {
    .name = "zelscene",
    .proc = ZELSceneProc,
    .whiteBackground = false,
};
// Ticks of 10 ms: a hold of 1 s, steps of 0.2 s, a lit time of 5 s. Progress starts at 1 after 100
// ticks, so the save command goes out at 100 + 17 * 20 = 440 ticks, 4.4 s after the press.
constexpr unsigned kDownTicks = 100, kSaveTicks = 20, kOffTicks = 500;
constexpr int kSaved = ZEL_SCENE_BARSTEPS + 1;  // the save command went out
// Steps 18 to 24 leave the confirmation picture up for 6 * 0.2 = 1.2 s before the tile returns to
// its normal look.
constexpr int kSaveEnd = 24;
constexpr unsigned kHandled =
    ZEL_TILE_PAINTPROC | ZEL_TILE_BKCOLOR | ZEL_TILE_BKPICTURE | ZEL_TILE_LINECOLOR | ZEL_TILE_BKPICTUREDIS;

// The position of a function id here is its index into the four icon arrays, so the order matters:
// id 62 sits at 3 and id 56 at 8. Inserting an id in the middle would shift the later ones to
// other pictures.
constexpr int kIcons[ZEL_SCENE_ICONS] = {12,  60,  61,  62,  63,  64,  65,  67,  56,  57,  58,
                                         59,  251, 252, 253, 254, 255, 256, 258, 259, 260, 309,
                                         310, 311, 312, 313, 314, 315, 316, 317, 318};

const std::vector<ZEL_SKINROW>& Skin() {
    // Static and declared before the rows, so the built names exist before the rows are filled and
    // live as long as they do. A deque leaves its strings in place when it grows at the end, which
    // a vector would not.
    static std::deque<std::string> names;
    // Built once, on the first call, so loading and unloading work through the same rows and the
    // same targets in sceneDefault.
    static const std::vector<ZEL_SKINROW> rows = [] {
        ZEL_SCENEDEFAULT& d = sceneDefault;
        std::vector<ZEL_SKINROW> r = {
            {"bgbmpfile", &d.tile.bgbmp, 0},
            {"bgbmpfiledis", &d.tile.bgbmpdis, 0},
        };
        ZEL_TileIconRows(&r, &names, ZEL_SCENE_ICONS,
                         {{"midbmpfile_act_", d.act.data()},
                          {"midbmpfile_deact_", d.deact.data()},
                          {"midbmpfile_def_", d.def.data()},
                          {"midbmpfile_dis_", d.dis.data()}});
        r.push_back({"saveokbmpfile", &d.saveok, 0});
        ZEL_TileStandardRows(&r, &d.tile, false);
        return r;
    }();
    return rows;
}

// Copies pointers, not pictures: the tile borrows the skin's bitmaps, and a skin loaded later does
// not reach tiles that exist already. N is deduced from both arrays, so a size mismatch fails to
// compile.
template <std::size_t N>
void CopyIcons(std::array<BITMAP*, N>& to, const std::array<ZEL_SKINPICTURE, N>& from) {
    std::transform(from.begin(), from.end(), to.begin(), [](const ZEL_SKINPICTURE& p) { return p.bmp; });
}

void Init(HWND hwnd, ZEL_SCENE* s, const ZEL_SCENEINI& ini) {
    const ZEL_SCENEDEFAULT& d = sceneDefault;
    ZEL_TileInit(hwnd, &s->tile, d.tile,
                 {.channel = ini.channel,
                  .toneproc = ini.toneproc,
                  .bkpicture = ini.bkpicture,
                  .fgpicture = nullptr,
                  .captionInset = 0});
    // ZEL_SceneIcon yields 0 to 30 for whatever id it gets, which is why the drawing code indexes
    // the icon arrays without a range check.
    s->iconindex = ZEL_SceneIcon(ini.funcId);
    s->sceneno = ini.sceneno;
    s->on = ini.on;
    s->option = ini.option;
    s->playproc = ini.playproc;
    s->saveproc = ini.saveproc;
    s->saveok = d.saveok.bmp;
    CopyIcons(s->act, d.act);
    CopyIcons(s->deact, d.deact);
    CopyIcons(s->def, d.def);
    CopyIcons(s->dis, d.dis);
}

void KillTimers(HWND hwnd) {
    for (int id : {TIMER_SCENE_DOWN, TIMER_SCENE_SAVE, TIMER_SCENE_OFF}) ZEL_TileKillTimer(hwnd, id);
}

void Release(HWND hwnd, ZEL_SCENE* s) {
    ZEL_TileFree(hwnd, &s->tile);
    KillTimers(hwnd);
}

// The normal look's layers, with what goes between the background and the icon.
void DrawNormalLook(HDC hdc, HWND hwnd, const ZEL_SCENE* s, const BITMAP* icon, int bar) {
    const ZEL_TILE& t = s->tile;
    ZEL_TileBack(hdc, &t, t.bgbmp.bmp, t.bgcolor);
    if (bar > 0) {
        SetBrushColor(hdc, t.pushcolor);
        // Multiplied before dividing, since bar / 17 alone would be 0 until the last step: a width
        // of 170 at step 5 gives 50 pixels, at step 17 the full 170.
        FillBox(hdc, t.bgrc.left, t.bgrc.top, t.width * bar / ZEL_SCENE_BARSTEPS, t.bgrc.bottom - t.bgrc.top);
    }
    ZEL_TileIcon(hdc, &t, icon);
    ZEL_TileTopLine(hdc, &t, t.linecolor);
    ZEL_TileCaption(hdc, hwnd, &t, s->on != 0 ? t.captionon : t.captionoff);
}

const BITMAP* StateIcon(const ZEL_SCENE* s) {
    const auto i = static_cast<std::size_t>(s->iconindex);
    return s->on != 0 ? s->act[i] : s->deact[i];
}

void Draw(HDC hdc, HWND hwnd, const void* record) {
    const auto* s = static_cast<const ZEL_SCENE*>(record);
    const ZEL_TILE& t = s->tile;
    switch (t.status) {
        case ZELBST_NORMAL:
            DrawNormalLook(hdc, hwnd, s, StateIcon(s), 0);
            return;
        case ZELBST_PRESSED:
            ZEL_TileBack(hdc, &t, nullptr, t.pushcolor);
            ZEL_TileIcon(hdc, &t, StateIcon(s));
            ZEL_TileTopLine(hdc, &t, t.linecolor);
            ZEL_TileCaption(hdc, hwnd, &t, s->on != 0 ? t.captionon : t.captionoff);
            return;
        case ZELBST_DISABLED:
            ZEL_TileBack(hdc, &t, t.bgbmpdis.bmp, t.bgcolordis);
            ZEL_TileIcon(hdc, &t, s->dis[static_cast<std::size_t>(s->iconindex)]);
            ZEL_TileTopLine(hdc, &t, t.linecolordis);
            ZEL_TileCaption(hdc, hwnd, &t, t.captiondis);
            return;
        default:
            return;
    }
}

// Draws on the normal background even while the pen is down, because the bar has the same colour
// as the pressed look's background and would not show on it.
void DrawProgress(HDC hdc, HWND hwnd, const void* record) {
    const auto* s = static_cast<const ZEL_SCENE*>(record);
    DrawNormalLook(hdc, hwnd, s, StateIcon(s), s->progress);
}

void DrawSaveOK(HDC hdc, HWND hwnd, const void* record) {
    const auto* s = static_cast<const ZEL_SCENE*>(record);
    DrawNormalLook(hdc, hwnd, s, s->saveok, 0);
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The off timer is stopped and started afresh, so playing a lit scene again gives it a full 5 s
// from now. `inside` decides only whether the parent is notified; the callback runs either way.
void Play(HWND hwnd, ZEL_SCENE* s, bool inside) {
    ZEL_TileKillTimer(hwnd, TIMER_SCENE_OFF);
    if (s->on == 0) s->on = 1;
    Redraw(hwnd);
    if (inside) ZEL_TileNotify(hwnd, s->tile.channel);
    if (s->playproc != nullptr) s->playproc(s->tile.channel, s->sceneno);
    SetTimerEx(hwnd, TIMER_SCENE_OFF, kOffTicks, nullptr);
}

// One step of a running save, called by the save timer and by Lift when it catches up. Steps up to
// 17 widen the bar, step 18 shows the confirmation and calls back, 19 to 23 only let time pass,
// and 24 ends the save. As progress grows by one at a time, the callback runs once per save.
void SaveStep(HWND hwnd, ZEL_SCENE* s) {
    ++s->progress;
    if (s->progress <= ZEL_SCENE_BARSTEPS) {
        ZEL_TileCompose(hwnd, &s->tile, 0, DrawProgress, s);
    } else if (s->progress == kSaved) {
        ZEL_TileCompose(hwnd, &s->tile, 0, DrawSaveOK, s);
        if (s->saveproc != nullptr) s->saveproc(s->tile.channel, s->sceneno);
    } else if (s->progress >= kSaveEnd) {
        ZEL_TileKillTimer(hwnd, TIMER_SCENE_SAVE);
        // A finished save leaves the tile lit as if the scene had been played, with the same 5 s
        // off timer, but the play callback is not called. The parent is notified here, six steps
        // after the save callback.
        s->on = 1;
        s->progress = 0;
        s->tile.status = ZELBST_NORMAL;
        s->tile.pressed = 0;
        Redraw(hwnd);
        CLDeleteWindow(hwnd);
        ZEL_TileNotify(hwnd, s->tile.channel);
        SetTimerEx(hwnd, TIMER_SCENE_OFF, kOffTicks, nullptr);
    }
}

void Timer(HWND hwnd, ZEL_SCENE* s, int id) {
    // Stopped whichever timer fired: the off timer thus acts once, and the lit time left from an
    // earlier play cannot end in the middle of a save.
    ZEL_TileKillTimer(hwnd, TIMER_SCENE_OFF);
    switch (id) {
        case TIMER_SCENE_DOWN:
            ZEL_TileKillTimer(hwnd, TIMER_SCENE_DOWN);
            SetTimerEx(hwnd, TIMER_SCENE_SAVE, kSaveTicks, nullptr);
            s->progress = 1;
            ZEL_TileCompose(hwnd, &s->tile, 0, DrawProgress, s);
            return;
        case TIMER_SCENE_SAVE:
            SaveStep(hwnd, s);
            return;
        case TIMER_SCENE_OFF:
            // Goes through the same message as an outside state change, so SetOnOff does the
            // clearing and the redraw in both cases.
            SendNotifyMessage(hwnd, MSG_SC_SETONOFF, 0, 0);
            return;
        default:
            return;
    }
}

// Ends a touch in one of three ways: a save that reached step 18 runs on, a save still filling its
// bar is dropped, and a touch that started no save plays the scene. A play-only scene goes
// straight to playing, however long it was held.
void Lift(HWND hwnd, ZEL_SCENE* s, LPARAM pos) {
    bool inside = false;
    if (!ZEL_TileLift(hwnd, &s->tile, pos, &inside)) return;
    if (s->option != ZEL_SCENE_PLAYONLY) {
        // What the pen's hold started and stepped while a busy thread had not timed it yet.
        if (ZEL_HoldDue(hwnd, TIMER_SCENE_DOWN, s->pressms, kDownTicks)) Timer(hwnd, s, TIMER_SCENE_DOWN);
        // Step p + 1 is due at 100 + 20 * p ticks. A touch of 1.45 s whose timers were not served
        // starts at step 1, passes 120 and 140 ticks to reach step 3, and stops at 160: the save
        // is dropped just as if the timers had run on time.
        while (s->progress > 0 && s->progress < kSaved &&
               ZEL_HeldFor(s->pressms, kDownTicks + static_cast<unsigned>(s->progress) * kSaveTicks))
            SaveStep(hwnd, s);
        ZEL_TileKillTimer(hwnd, TIMER_SCENE_DOWN);
        if (s->progress >= kSaved) return;  // the save runs on to its end
        if (s->progress > 0) {              // let go before the save: nothing is sent
            ZEL_TileKillTimer(hwnd, TIMER_SCENE_SAVE);
            s->progress = 0;
            Redraw(hwnd);
            return;
        }
    }
    Play(hwnd, s, inside);
}

// A report of the state the tile already has changes nothing, so it neither cuts short nor
// prolongs the lit time. A real change wins over a hold or save in progress and stops the timers
// of both.
void SetOnOff(HWND hwnd, ZEL_SCENE* s, WPARAM on) {
    if (static_cast<int>(on) == s->on) return;
    s->on = on != 0;
    ZEL_TileKillTimer(hwnd, TIMER_SCENE_DOWN);
    if (IsTimerInstalled(hwnd, TIMER_SCENE_SAVE)) {
        KillTimer(hwnd, TIMER_SCENE_SAVE);
        s->progress = 0;
    }
    ZEL_TileKillTimer(hwnd, TIMER_SCENE_OFF);
    Redraw(hwnd);
}

LRESULT Message(HWND hwnd, ZEL_SCENE* s, int msg, WPARAM wParam, LPARAM lParam) {
    ZEL_TILE& t = s->tile;
    const bool saving = s->option != ZEL_SCENE_PLAYONLY && s->progress > 0;
    switch (msg) {
        case MSG_LBUTTONDOWN:
            // A touch while a save runs on is refused and takes no capture.
            if (ZEL_TilePress(hwnd, &t, t.status != ZELBST_NORMAL || saving) &&
                s->option != ZEL_SCENE_PLAYONLY)
                s->pressms = ZEL_HoldStart(hwnd, TIMER_SCENE_DOWN, kDownTicks);
            return 0;
        case MSG_LBUTTONUP:
            Lift(hwnd, s, lParam);
            return 0;
        case MSG_SC_SETSAVEPROC:
            if (wParam != 0) s->saveproc = reinterpret_cast<ZEL_SCENEPROC>(wParam);
            return 0;
        case MSG_SC_SETONOFFPROC:
            if (wParam != 0) s->playproc = reinterpret_cast<ZEL_SCENEPROC>(wParam);
            return 0;
        case MSG_SC_SETONOFF:
            SetOnOff(hwnd, s, wParam);
            return 0;
        case MSG_TIMER:
            Timer(hwnd, s, static_cast<int>(wParam));
            return 0;
        case MSG_KILLFOCUS:
            // Losing the focus during a press drops the hold and a running save. It breaks out
            // instead of returning, so the tile frame gets the message too.
            if (t.status == ZELBST_PRESSED) {
                KillTimers(hwnd);
                s->progress = 0;
            }
            break;
        default:
            break;
    }
    if (ZEL_TileMessage(hwnd, &t, kHandled, Draw, msg, wParam, lParam)) return 0;
    return DefaultControlProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Only the low 16 bits count: 0x1003E is looked up as 62 and gives 3. An unknown id gets index 0,
// the same icon as id 12.
int ZEL_SceneIcon(int funcId) {
    const auto* it = std::find(std::begin(kIcons), std::end(kIcons), funcId & 0xFFFF);
    return it == std::end(kIcons) ? 0 : static_cast<int>(it - std::begin(kIcons));
}

BOOL RegisterZELSceneControl() {
    return ZEL_RegisterClass(kSceneClass);
}

BOOL UnregisterZELSceneControl() {
    return ZEL_UnregisterClass(kSceneClass);
}

HWND CreateZELSceneWindow(HWND hParent, int id, const RECT* rc, const ZEL_SCENEINI* pAddData) {
    return ZEL_TileCreate(kSceneClass, hParent, id, rc, pAddData, pAddData ? pAddData->caption : nullptr,
                          pAddData ? pAddData->style : 0);
}

LRESULT ZELSceneProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_SCENE, const ZEL_SCENEINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

// The fonts come second because they are loaded for the tile skin that the rows have just filled.
void ZEL_Scene_UIInit(int style) {
    ZEL_LoadSkin("SCENE", "sc_", style, Skin());
    ZEL_TileLoadFonts(&sceneDefault.tile);
}

void ZEL_Scene_UIDeInit() {
    ZEL_TileUnloadSkin(&sceneDefault.tile, Skin());
}

int SetSCOnOff(HWND hTile, int on, int) {
    return ZEL_TileSet(hTile, MSG_SC_SETONOFF, static_cast<WPARAM>(on), 0);
}

// A null callback is ignored by the tile, so a callback can be replaced but not removed this way.
int SetSCOnOffProc(HWND hDlg, int id, ZEL_SCENEPROC proc) {
    return ZEL_SetItem(hDlg, id, MSG_SC_SETONOFFPROC, reinterpret_cast<WPARAM>(proc), 0);
}

int SetSCSaveProc(HWND hDlg, int id, ZEL_SCENEPROC proc) {
    return ZEL_SetItem(hDlg, id, MSG_SC_SETSAVEPROC, reinterpret_cast<WPARAM>(proc), 0);
}

// A result of 0 can mean a dark tile or no such tile; the caller cannot tell them apart.
int GetSCOnOff(HWND hDlg, int id) {
    const auto* s = ZEL_TileItem<const ZEL_SCENE>(hDlg, id, ZELSceneProc);
    return s != nullptr ? s->on : 0;
}

int SetSCPaintProc(HWND hDlg, int id, ZEL_TILEPAINTPROC proc) {
    return ZEL_TileSetProc(hDlg, id, MSG_BT_SETPAINTPROC, proc);
}

int SetSCLongPress(HWND hDlg, int id, int flag) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETLONGPRESS, static_cast<WPARAM>(flag), 0);
}

int SetSCBKColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKCOLOR, colour, 0);
}

int SetSCFunLineColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETLINECOLOR, colour, 0);
}

int SetSCBKPicture(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTURE, 0, reinterpret_cast<LPARAM>(path));
}

int SetSCBKPictureDisable(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTUREDIS, 0, reinterpret_cast<LPARAM>(path));
}

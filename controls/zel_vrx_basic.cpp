// controls/zel_vrx_basic.cpp
#include "zel_vrx_basic.h"

#include "vorn_float16.h"
#include "winlist.h"
#include "zel_partbmp.h"
#include "zel_provided.h"
#include "zel_tile_areas.h"

// Draws and runs a split-unit tile whose left area sends on/off requests and whose right area
// opens the unit's dialog. ZEL_VRX_UIInit has to run before a tile is created, because Init copies
// picture pointers and colours out of the shared vrxDefault into the window's record. Unit reports
// enter through the setters, travel as messages to Message and are kept in the record, which the
// dialog uses too. A touch goes the other way: Message takes the press, Lift resolves it, and the
// callback gets the request from ZEL_VRXNextRequest.
ZEL_VRXDEFAULT vrxDefault;

namespace {

constexpr ZEL_CONTROLCLASS kVRXClass = {
    .name = "zelvrx",
    .proc = ZELVRXProc,
    .whiteBackground = false,
};
constexpr int kReadState = 1;  // read-request class of a channel's state
constexpr int kOffCell = 0, kOnCell = 1;
constexpr float kStartTemperature = 21.0F;

// Built on the first call and bound to fields of vrxDefault, so loading and unloading go through
// the same rows. The cut cells are not in it; ReleaseCells looks after them.
const std::vector<ZEL_SKINROW>& Skin() {
    static const std::vector<ZEL_SKINROW> rows = [] {
        ZEL_VRXDEFAULT& d = vrxDefault;
        std::vector<ZEL_SKINROW> r = {
            {"bgbmpfile", &d.tile.bgbmp, 0}, {"bgbmpfiledis", &d.tile.bgbmpdis, 0},
            {"midbmpfile_act", &d.midon, 0}, {"midbmpfile_deact", &d.midoff, 0},
            {"rightfile", &d.rightstrip, 0}, {"antifreezefile", &d.antifreezestrip, 0},
        };
        ZEL_TileStandardRows(&r, &d.tile, false);
        ZEL_TileDividerRows(&r, &d.lineshadow, &d.linelight);
        return r;
    }();
    return rows;
}

// Turns a cell without pixels into null. The pointer is to the shared cell itself, not to a copy.
BITMAP* Loaded(BITMAP* bmp) {
    return bmp->bmBits != nullptr ? bmp : nullptr;
}

void ReleaseCells() {
    for (BITMAP* bmp : {&vrxDefault.righton, &vrxDefault.rightoff, &vrxDefault.antifreeze}) {
        UnloadBitmap(bmp);
        *bmp = BITMAP{};
    }
}

void Init(HWND hwnd, ZEL_VRX* v, const ZEL_VRXINI& ini) {
    ZEL_VRXDEFAULT& d = vrxDefault;
    ZEL_TileInit(hwnd, &v->tile, d.tile,
                 {.channel = ini.channel,
                  .toneproc = ini.toneproc,
                  .bkpicture = ini.bkpicture,
                  .fgpicture = nullptr,
                  .captionInset = 0});
    ZEL_TileAreasInit(&v->tile);
    v->funcId = ini.funcId;
    v->reserved = ini.reserved;
    v->on = ini.on;
    v->kept = ini.kept;
    v->prevstatus = ZEL_VRX_NOSTATUS;
    // The on bit (0x20) is clear in this start value, while on holds what the creator passed; the
    // two agree from the first SetStatus.
    v->unitstatus = 1;
    v->displaytemp = kStartTemperature;
    v->midon = d.midon.bmp;
    v->midoff = d.midoff.bmp;
    v->antifreeze = Loaded(&d.antifreeze);
    v->righton = Loaded(&d.righton);
    v->rightoff = Loaded(&d.rightoff);
    v->lineshadow_color = d.lineshadow;
    v->linelight_color = d.linelight;
    v->onoffproc = ini.onoffproc;
}

const BITMAP* Middle(const ZEL_VRX* v) {
    return v->on != 0 ? v->midon : v->midoff;
}

const BITMAP* Key(const ZEL_VRX* v) {
    return v->on != 0 ? v->righton : v->rightoff;
}

// The status is a parameter so that DrawNormal can paint the normal look whatever state the tile
// is in. The disabled look takes the off key regardless of on and has no middle picture.
void DrawLook(HDC hdc, HWND hwnd, const ZEL_VRX* v, int status) {
    const ZEL_TILE& t = v->tile;
    if (status == ZELBST_DISABLED) {
        ZEL_TileBack(hdc, &t, t.bgbmpdis.bmp, t.bgcolordis);
        ZEL_TilePicture(hdc, ZEL_TILE_DIALOGKEY, v->rightoff);
        ZEL_TileTopLine(hdc, &t, t.linecolordis);
        ZEL_TileDividers(hdc, &t, v->lineshadow_color, v->linelight_color);
        ZEL_TileCaption(hdc, hwnd, &t, t.captiondis);
        return;
    }
    const gal_pixel caption = v->on != 0 ? t.captionon : t.captionoff;
    ZEL_TileBack(hdc, &t, t.bgbmp.bmp, t.bgcolor);
    if ((v->unitstatus & ZEL_VRX_ANTIFREEZE) != 0) {
        ZEL_TileIcon(hdc, &t, v->antifreeze);
    } else {
        ZEL_TileIcon(hdc, &t, Middle(v));
        ZEL_TilePicture(hdc, ZEL_TILE_DIALOGKEY, Key(v));
        ZEL_TileDividers(hdc, &t, v->lineshadow_color, v->linelight_color);
    }
    ZEL_TileTopLine(hdc, &t, t.linecolor);
    ZEL_TileCaption(hdc, hwnd, &t, caption);
    if (status != ZELBST_PRESSED) return;
    // The pressed area alone is highlighted, the rest keeps the normal look.
    ZEL_TileAreaHighlight(hdc, &t, v->zone);
    // The highlight goes over the finished tile, so what stands in the pressed area is drawn again
    // on top of it.
    if (v->zone == ZEL_AREA_COMMAND) {
        ZEL_TileIcon(hdc, &t, Middle(v));
        ZEL_TileCaption(hdc, hwnd, &t, caption);
    }
    if (v->zone == ZEL_AREA_DIALOG) ZEL_TilePicture(hdc, ZEL_TILE_DIALOGKEY, Key(v));
}

void Draw(HDC hdc, HWND hwnd, const void* record) {
    const auto* v = static_cast<const ZEL_VRX*>(record);
    DrawLook(hdc, hwnd, v, v->tile.status);
}

void DrawNormal(HDC hdc, HWND hwnd, const void* record) {
    DrawLook(hdc, hwnd, static_cast<const ZEL_VRX*>(record), ZELBST_NORMAL);
}

// The word 0x2D, for example, has mode 5, fan bits 0x08, which give fan level 1, and the on bit
// 0x20. Clearing lastonoff ends the wait for an answer, so the next touch asks for the opposite of
// the reported state. prevstatus is written here when ZEL_TileTellDialog returns false; otherwise
// it is left to the dialog.
void SetStatus(HWND hwnd, ZEL_VRX* v, WPARAM bits) {
    v->unitstatus = static_cast<int>(bits);
    v->on = (v->unitstatus & ZEL_VRX_ONBIT) != 0;
    v->lastonoff = 0;
    v->fanlevel = (v->unitstatus & ZEL_VRX_FANBITS) >> ZEL_VRX_FANSHIFT;
    ZEL_TileCompose(hwnd, &v->tile, v->tile.linehigh, DrawNormal, v);
    if (!ZEL_TileTellDialog(IDW_VRX, MSG_VRX_STATUSCHANGED, 0, v->tile.channel))
        v->prevstatus = v->unitstatus;
}

void SetFunctions(ZEL_VRX* v, WPARAM mask) {
    v->functions = static_cast<int>(mask);
    // The unit's status word again, so that the dialog marks its mode on the new buttons.
    ZEL_Neighbours().sendVORNReadRequest(kReadState, v->tile.channel, ZEL_VRX_STATUSPOINT);
    if (ZEL_TileDialog(IDW_VRX) == 0) return;
    v->prevstatus = ZEL_VRX_NOSTATUS;
    ZEL_TileTellDialog(IDW_VRX, MSG_VRX_FUNCTIONSCHANGED, 0, v->tile.channel);
}

// The dialog gets the tile's own record, so both work on the same state. For the command area,
// inside decides just the click notification; the callback runs wherever the pen was lifted. on is
// not changed here, it follows the unit's status word.
void Lift(HWND hwnd, ZEL_VRX* v, LPARAM pos) {
    bool inside = false;
    const int area = ZEL_TileAreaLift(hwnd, &v->tile, &v->zone, pos, &inside);
    if (area == ZEL_AREA_DIALOG) {
        ZEL_Neighbours().vrxControlDialog(hwnd, v, GetWindowCaption(hwnd));
        return;
    }
    if (area != ZEL_AREA_COMMAND) return;
    if (inside) ZEL_TileNotify(hwnd, ZELBN_CLICKED);
    if (v->onoffproc != nullptr) v->onoffproc(v->tile.channel, ZEL_VRXNextRequest(v));
}

LRESULT Message(HWND hwnd, ZEL_VRX* v, int msg, WPARAM wParam, LPARAM lParam) {
    ZEL_TILE& t = v->tile;
    switch (msg) {
        case MSG_LBUTTONDOWN:
            // The condition holds for a tile already pressed or disabled and for a unit in
            // antifreeze, which shows no key either.
            ZEL_TileAreaPress(hwnd, &t, &v->zone, lParam,
                              t.status != ZELBST_NORMAL || (v->unitstatus & ZEL_VRX_ANTIFREEZE) != 0);
            return 0;
        case MSG_LBUTTONUP:
            Lift(hwnd, v, lParam);
            return 0;
        case MSG_KILLFOCUS:
            v->zone = ZEL_AREA_NONE;
            break;
        case MSG_VRX_SETDISPLAYTEMP:
            v->displaytemp = DecodeFloat16(static_cast<std::uint16_t>(lParam & 0xFFFF));
            ZEL_TileTellDialog(IDW_VRX, MSG_VRX_TEMPCHANGED, 0, t.channel);
            return 0;
        case MSG_VRX_SETSETPOINT:
            v->setpoint = DecodeFloat16(static_cast<std::uint16_t>(lParam & 0xFFFF));
            return 0;
        case MSG_VRX_SETFUNCTIONS:
            SetFunctions(v, wParam);
            return 0;
        case MSG_VRX_SETSTATUS:
            SetStatus(hwnd, v, wParam);
            return 0;
        case MSG_VRX_SETONOFF:
            // The value in wParam is not read: an accepted mark merely ends the wait for an
            // answer.
            if (ZEL_TileTakeStatus(&t, lParam)) v->lastonoff = 0;
            return 0;
        case MSG_VRX_SETONOFFPROC:
            if (wParam != 0) v->onoffproc = reinterpret_cast<ZEL_VRXPROC>(wParam);
            return 0;
        case MSG_TIMER:
            return 0;
        case MSG_SETTEXT:
            return DefaultControlProc(hwnd, msg, wParam, lParam);
        default:
            break;
    }
    if (ZEL_TileMessage(hwnd, &t, ZEL_TILE_LONGPRESS, Draw, msg, wParam, lParam)) return 0;
    return DefaultControlProc(hwnd, msg, wParam, lParam);
}

// The unit's reports are posted: the tile takes them after the dispatcher's call.
int Post(HWND hTile, int msg, int wParam, int lParam) {
    if (!ZEL_ValidDialog(hTile)) return 1;
    SendNotifyMessage(hTile, msg, static_cast<WPARAM>(wParam), lParam);
    return 0;
}

}  // namespace

// For a unit that is on and does not answer, touches alternate: the first gives 1 (off), the
// second finds lastonoff 1 and gives 1 + 2 - 1 = 2 (on), the third finds 2 and gives 1 again. The
// call changes lastonoff, so make it once per request.
int ZEL_VRXNextRequest(ZEL_VRX* vrx) {
    int request = vrx->on != 0 ? ZEL_VRX_OFF : ZEL_VRX_ON;
    // A second touch before the unit answered asks for the opposite of the first.
    if (vrx->lastonoff != 0 && vrx->lastonoff == request) request = ZEL_VRX_OFF + ZEL_VRX_ON - request;
    vrx->lastonoff = request;
    return request;
}

BOOL RegisterZELVRXControl() {
    return ZEL_RegisterClass(kVRXClass);
}

BOOL UnregisterZELVRXControl() {
    return ZEL_UnregisterClass(kVRXClass);
}

HWND CreateZELVRXWindow(HWND hParent, int id, const RECT* rc, const ZEL_VRXINI* pAddData) {
    return ZEL_TileCreate(kVRXClass, hParent, id, rc, pAddData, pAddData ? pAddData->caption : nullptr,
                          pAddData ? pAddData->style : 0);
}

LRESULT ZELVRXProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    // Release frees the frame's part alone, since the pictures belong to vrxDefault and serve
    // other tiles too.
    static constexpr ZEL_RECORDLIFE<ZEL_VRX, const ZEL_VRXINI> kLife = {
        .init = Init,
        .release = [](HWND h, ZEL_VRX* v) { ZEL_TileFree(h, &v->tile); },
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

// The strips' file names come from the skin, so ZEL_LoadSkin has to precede the cell cuts.
// Releasing the old cells first allows a reload without leaking them.
void ZEL_VRX_UIInit(int style) {
    ReleaseCells();
    ZEL_LoadSkin("VRX", "vrx_", style, Skin());
    LoadPartBMPFromFile(&vrxDefault.righton, kOnCell, vrxDefault.rightstrip.file);
    LoadPartBMPFromFile(&vrxDefault.rightoff, kOffCell, vrxDefault.rightstrip.file);
    LoadPartBMPFromFile(&vrxDefault.antifreeze, 0, vrxDefault.antifreezestrip.file);
    ZEL_TileLoadFonts(&vrxDefault.tile);
}

// Records hold plain pointers to these pictures, so no tile may paint after this.
void ZEL_VRX_UIDeInit() {
    ZEL_TileUnloadSkin(&vrxDefault.tile, Skin());
    ReleaseCells();
}

int SetVRXDisplayTemp(HWND hTile, int w, int value) {
    return Post(hTile, MSG_VRX_SETDISPLAYTEMP, w, value);
}

int SetVRXSetPoint(HWND hTile, int w, int value) {
    return Post(hTile, MSG_VRX_SETSETPOINT, w, value);
}

int SetVRXFunctions(HWND hTile, int mask, int unused) {
    return Post(hTile, MSG_VRX_SETFUNCTIONS, mask, unused);
}

int SetVRXStatus(HWND hTile, int bits, int unused) {
    return Post(hTile, MSG_VRX_SETSTATUS, bits, unused);
}

int SetVRXOnOff(HWND hTile, int w, int mark) {
    return ZEL_TileSet(hTile, MSG_VRX_SETONOFF, static_cast<WPARAM>(w), mark);
}

int SetVRXOnOffProc(HWND hDlg, int id, ZEL_VRXPROC proc) {
    return ZEL_SetItem(hDlg, id, MSG_VRX_SETONOFFPROC, reinterpret_cast<WPARAM>(proc), 0);
}

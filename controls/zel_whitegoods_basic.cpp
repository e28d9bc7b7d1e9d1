// controls/zel_whitegoods_basic.cpp
#include "zel_whitegoods_basic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "bidi.h"
#include "osa_Time.h"
#include "vorn_float16.h"
#include "zel_provided.h"

// Draws an appliance tile: an icon picked from the reported state, and a text line that turns
// between caption, message text, remaining time and temperatures. The setters send messages to
// Message, which stores the values in the window's record; error, on/off and state repaint at
// once, while texts, times and temperatures wait for the line's next turn. One timer turns the
// line through RotateWGLine and FillLine, the other counts the remaining seconds down in
// CountDown. ZEL_WhiteGoods_UIInit has to come before the first tile, because Init copies the
// skin's picture pointers into the record.
ZEL_WHITEGOODSDEFAULT whitegoodsDefault;

namespace {

constexpr ZEL_CONTROLCLASS kWhiteGoodsClass = {
    .name = "zelwhitegoods",
    .proc = ZELWhiteGoodsProc,
    .whiteBackground = false,
};
constexpr const char* kInfoIcon = "./res/control/vorn/13_003_info_act_s.png";
constexpr const char* kWarningIcon = "./res/control/vorn/13_002_warning_act_s.png";
constexpr const char* kBlockedIcon = "./res/control/vorn/08_141_blocked_light_act.png";
constexpr int kCaptionInset = 2;
constexpr gal_pixel kLineColour = 0xA0A0A0;  // whatever the skin says
// 100 ticks are one second: the line turns every 5 s and the countdown steps once a second.
constexpr unsigned kTextTicks = 500, kCountdownTicks = 100;
constexpr int kWarningBits = 0x100000, kInfoBits = 32, kInfoState = 128;
constexpr int kDaySeconds = 86400;
constexpr int kDoorlessIcons[] = {6, 9};  // appliances that report no door
constexpr int kTimedStates[] = {2, 5, 6, 10};
constexpr unsigned kHandled = ZEL_TILE_PAINTPROC | ZEL_TILE_LONGPRESS | ZEL_TILE_TEXTCOLOR |
                              ZEL_TILE_BKCOLOR | ZEL_TILE_BKPICTURE | ZEL_TILE_LINECOLOR |
                              ZEL_TILE_FGPICTURE | ZEL_TILE_BKPICTUREDIS | ZEL_TILE_FGPICTUREDIS;
// A code's position is the index into the icon arrays and the number used in kDoorlessIcons, where
// 6 and 9 mean codes 245 and 238. Reordering this list would shift both.
constexpr int kFunctionCodes[ZEL_WG_ICONS] = {241, 237, 247, 243, 242, 244, 245, 246, 239, 238};

template <class T, std::size_t N>
bool Among(const T (&list)[N], T value) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

const std::vector<ZEL_SKINROW>& Skin() {
    // A deque keeps its elements in place as it grows at the end, so rows can go on pointing at
    // key names generated into it. It is static because the rows outlive the call.
    static std::deque<std::string> names;
    static const std::vector<ZEL_SKINROW> rows = [] {
        ZEL_WHITEGOODSDEFAULT& d = whitegoodsDefault;
        std::vector<ZEL_SKINROW> r = {
            {"bgbmpfile", &d.tile.bgbmp, 0},
            {"fgbmpfile", &d.tile.fgbmp, 0},
            {"bgbmpfiledis", &d.tile.bgbmpdis, 0},
            {"fgbmpfile", &d.tile.fgbmpdis, 0},
        };
        ZEL_TileIconRows(&r, &names, ZEL_WG_ICONS,
                         {{"midbmpfile_act_", d.act.data()},
                          {"midbmpfile_deact_", d.deact.data()},
                          {"midbmpfile_def_", d.def.data()},
                          {"midbmpfile_dis_", d.dis.data()},
                          {"midbmpfile_open_", d.open.data()}});
        ZEL_TileStandardRows(&r, &d.tile, true);
        return r;
    }();
    return rows;
}

// The countdown's timer runs only while there is time left to count.
void KeepCounting(HWND hwnd, const ZEL_WHITEGOODS* wg) {
    ZEL_KeepTimer(hwnd, TIMER_WG_COUNTDOWN, kCountdownTicks, wg->remaining > 0);
}

// The line turns on the screen only while some of the tile shows: its timer runs only then,
// and the paint that shows the tile again starts it anew. A tile being made is taken as shown.
void KeepTurning(HWND hwnd, bool made = false) {
    ZEL_KeepTimer(hwnd, TIMER_WG_TEXT, kTextTicks, made || GUI_IsWindowExposed(hwnd));
}

void Init(HWND hwnd, ZEL_WHITEGOODS* wg, const ZEL_WHITEGOODSINI& ini) {
    const ZEL_WHITEGOODSDEFAULT& d = whitegoodsDefault;
    ZEL_TileInit(hwnd, &wg->tile, d.tile,
                 {.channel = ini.channel,
                  .toneproc = ini.toneProc,
                  .bkpicture = ini.bgbmpfile,
                  .fgpicture = ini.fgbmpfile,
                  .captionInset = kCaptionInset});
    wg->iconindex = GetWGIconIndex(ini.funcId);
    wg->on = ini.on != 0;
    wg->noToggle = ini.noToggle;
    wg->lineIndex = ZEL_WG_LINE_TEMPERATURE;  // the first turn shows the caption
    wg->commandProc = ini.commandProc;
    ZEL_TileCopyIcons(wg->act, d.act);
    ZEL_TileCopyIcons(wg->deact, d.deact);
    ZEL_TileCopyIcons(wg->def, d.def);
    ZEL_TileCopyIcons(wg->dis, d.dis);
    ZEL_TileCopyIcons(wg->open, d.open);
    wg->info = d.info.bmp;
    wg->warning = d.warning.bmp;
    wg->blocked = d.blocked.bmp;
    KeepTurning(hwnd, true);
    KeepCounting(hwnd, wg);
}

void Release(HWND hwnd, ZEL_WHITEGOODS* wg) {
    ZEL_TileFree(hwnd, &wg->tile);
    ZEL_TileKillTimer(hwnd, TIMER_WG_TEXT);
    ZEL_TileKillTimer(hwnd, TIMER_WG_COUNTDOWN);
}

// The icon of the state and whether the text is in the active colour.
struct Look {
    const BITMAP* icon;
    bool active;
};
// The order is the priority: warning, notice, open door, on, off. An appliance that is on with its
// door open shows the open picture. An error word of 0x100020 equals neither constant, so door and
// on decide unless the state code is 128.
Look StateLook(const ZEL_WHITEGOODS* wg) {
    const auto i = static_cast<std::size_t>(wg->iconindex);
    // Only the exact words count: both bits together are neither a warning nor a notice.
    if (wg->errorBits == kWarningBits) return {wg->warning, true};
    if (wg->stateCode == kInfoState || wg->errorBits == kInfoBits) return {wg->info, true};
    if (wg->doorOpen != 0) return {wg->open[i], true};
    if (wg->on != 0) return {wg->act[i], true};
    return {wg->deact[i], false};
}

// While no turn has filled the line, the window caption stands in; with no caption either, nothing
// is drawn.
void DrawText(HDC hdc, HWND hwnd, const ZEL_WHITEGOODS* wg, gal_pixel colour) {
    const char* text = wg->line[0] != '\0' ? wg->line : GetWindowCaption(hwnd);
    if (text == nullptr || text[0] == '\0') return;
    SetBkMode(hdc, BM_TRANSPARENT);
    if (wg->tile.valuefont != nullptr) SelectFont(hdc, wg->tile.valuefont);
    SetTextColor(hdc, colour);
    RECT rc = wg->tile.captionrc;
    DrawTextBidi(hdc, text, -1, &rc, static_cast<UINT>(wg->tile.textformat));
}

// The disabled look ignores the reported state but still shows the line. The pressed look swaps
// the background picture for the push colour and keeps the icon and text colour of StateLook.
void DrawLook(HDC hdc, HWND hwnd, const ZEL_WHITEGOODS* wg, int status) {
    const ZEL_TILE& t = wg->tile;
    if (status == ZELBST_DISABLED) {
        ZEL_TileBack(hdc, &t, t.bgbmpdis.bmp, t.bgcolordis);
        ZEL_TileIcon(hdc, &t, wg->dis[static_cast<std::size_t>(wg->iconindex)]);
        ZEL_TileTopLine(hdc, &t, t.linecolordis);
        DrawText(hdc, hwnd, wg, t.valuedis);
        return;
    }
    if (status == ZELBST_PRESSED)
        ZEL_TileBack(hdc, &t, nullptr, t.pushcolor);
    else
        ZEL_TileBack(hdc, &t, t.bgbmp.bmp, t.bgcolor);
    const Look look = StateLook(wg);
    ZEL_TileIcon(hdc, &t, look.icon);
    ZEL_TileTopLine(hdc, &t, t.linecolor);
    DrawText(hdc, hwnd, wg, look.active ? t.valueon : t.valueoff);
}

void Draw(HDC hdc, HWND hwnd, const void* record) {
    const auto* wg = static_cast<const ZEL_WHITEGOODS*>(record);
    DrawLook(hdc, hwnd, wg, wg->tile.status);
}

void DrawNormal(HDC hdc, HWND hwnd, const void* record) {
    DrawLook(hdc, hwnd, static_cast<const ZEL_WHITEGOODS*>(record), ZELBST_NORMAL);
}

// A status redraws at once, below the top line, in the normal look.
void Refresh(HWND hwnd, const ZEL_WHITEGOODS* wg) {
    ZEL_TileCompose(hwnd, &wg->tile, wg->tile.linehigh, DrawNormal, wg);
}

void InvalidateLine(HWND hwnd, const ZEL_WHITEGOODS* wg) {
    InvalidateRect(hwnd, &wg->tile.captionrc, FALSE);
}

// 5025 s gives 5025 / 3600 = 1, 83 % 60 = 23 and 5025 % 60 = 45, so 01:23:45. Hours are not
// wrapped at 24.
void FormatTime(char* line, int seconds) {
    std::snprintf(line, ZEL_WG_LINE, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// One temperature of the line in the display unit: Fahrenheit rounded, Celsius cut toward zero.
int Shown(float celsius, bool fahrenheit) {
    // 21.5 °C becomes 70.7 and shows as 71 °F; in Celsius it shows as 21, and -3.7 as -3.
    if (fahrenheit) return static_cast<int>(std::lround(celsius * 9.0f / 5.0f + 32.0f));
    return static_cast<int>(celsius);
}

// Presence has its own flag, so a reading of 0 degrees is shown too. With 4 and -18 °C the line
// reads 4°C/-18°C↕; with one reading the slash is left out.
void FormatTemperatures(char* line, const ZEL_WHITEGOODS* wg) {
    const bool fahrenheit = ZEL_Neighbours().isVORNTempFahrenheit() != 0;
    const char* unit = fahrenheit ? "°F" : "°C";
    char first[ZEL_WG_LINE] = {}, second[ZEL_WG_LINE] = {};
    if (wg->hasTemp1 != 0) std::snprintf(first, sizeof first, "%d%s", Shown(wg->temp1, fahrenheit), unit);
    if (wg->hasTemp2 != 0) std::snprintf(second, sizeof second, "%d%s↕", Shown(wg->temp2, fahrenheit), unit);
    const char* between = first[0] != '\0' && second[0] != '\0' ? "/" : "";
    std::snprintf(line, ZEL_WG_LINE, "%s%s%s", first, between, second);
}

// Expects the caller to have emptied line: a kind with nothing to show leaves it empty, which
// tells RotateWGLine to try the next one. An empty text or caption is passed over in the same way.
void FillLine(HWND hwnd, ZEL_WHITEGOODS* wg) {
    switch (wg->lineIndex) {
        case ZEL_WG_LINE_TEXT:
            ZEL_CopyText(wg->line, sizeof wg->line, wg->text);
            return;
        case ZEL_WG_LINE_TIME:
            if (!Among(kTimedStates, wg->stateCode) || wg->remaining <= 0) return;
            FormatTime(wg->line, wg->remaining);
            // Five one-second steps cover the 5 s until the next turn, during which CountDown
            // rewrites the shown time.
            wg->holdCount = 5;
            return;
        case ZEL_WG_LINE_TEMPERATURE:
            if (wg->hasTemp1 != 0 || wg->hasTemp2 != 0) FormatTemperatures(wg->line, wg);
            return;
        default:
            ZEL_CopyText(wg->line, sizeof wg->line, GetWindowCaption(hwnd));
            return;
    }
}

// The value packs the end as hour << 16 | minute << 8 | second. At 23:00:00 (82800 s) an end of
// 0x011E00, which is 01:30:00 or 5400 s, gives -77400, and a day added makes 9000 s, 2:30:00 left.
// The clock is read just here; afterwards CountDown keeps the time by timer steps. An end equal to
// now gives 0 and no countdown.
void SetEndTime(ZEL_WHITEGOODS* wg, WPARAM hms) {
    if (static_cast<int>(hms) == ZEL_WG_NO_ENDTIME) {
        wg->remaining = 0;
        return;
    }
    const auto end = static_cast<int>((hms >> 16 & 0x1F) * 3600 + (hms >> 8 & 0x3F) * 60 + (hms & 0x3F));
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    const int remaining = end - (now.u16Hour * 3600 + now.u16Minute * 60 + now.u16Second);
    // An end earlier than now lies on the next day.
    wg->remaining = remaining < 0 ? remaining + kDaySeconds : remaining;
}

// The no-value mark is tested on the whole word before the low 16 bits are decoded, or it would be
// taken for a reading.
void SetTemperature(float* temp, int* present, WPARAM value) {
    *present = static_cast<int>(value) != ZEL_WG_NO_TEMPERATURE;
    *temp = *present != 0 ? DecodeFloat16(static_cast<std::uint16_t>(value & 0xFFFF)) : 0.0f;
}

// remaining drops whichever line is showing, while holdCount limits how many steps rewrite the
// line. With the time line up, 3661 s left and holdCount 5, a step leaves 3660 and 4 and shows
// 01:01:00.
void CountDown(HWND hwnd, ZEL_WHITEGOODS* wg) {
    if (wg->remaining <= 0) {
        wg->remaining = 0;
        return;
    }
    --wg->remaining;
    if (wg->holdCount <= 0) return;
    --wg->holdCount;
    if (wg->lineIndex != ZEL_WG_LINE_TIME) return;
    FormatTime(wg->line, wg->remaining);
    InvalidateLine(hwnd, wg);
}

// The command is the same for on and off and is sent wherever the pen lifts; inside decides just
// the click notification. Unless noToggle is set, on flips here without waiting for a report, and
// a later MSG_WG_SETONOFF overrides it.
void Lift(HWND hwnd, ZEL_WHITEGOODS* wg, LPARAM pos) {
    bool inside = false;
    if (!ZEL_TileLift(hwnd, &wg->tile, pos, &inside)) return;
    InvalidateRect(hwnd, nullptr, FALSE);
    if (inside) ZEL_TileNotify(hwnd, ZELBN_CLICKED);
    if (wg->commandProc != nullptr) wg->commandProc(wg->tile.channel, ZEL_WG_COMMAND);
    if (wg->noToggle == 0) wg->on = wg->on == 0;
}

LRESULT Message(HWND hwnd, ZEL_WHITEGOODS* wg, int msg, WPARAM wParam, LPARAM lParam) {
    ZEL_TILE& t = wg->tile;
    switch (msg) {
        case MSG_PAINT:
            KeepTurning(hwnd);
            break;
        case MSG_LBUTTONDOWN:
            ZEL_TilePress(hwnd, &t, t.status != ZELBST_NORMAL);
            return 0;
        case MSG_LBUTTONUP:
            Lift(hwnd, wg, lParam);
            return 0;
        case MSG_WG_SETERROR:
            wg->errorBits = static_cast<int>(wParam);
            Refresh(hwnd, wg);
            return 0;
        case MSG_WG_SETONOFF:
            wg->on = wParam != 0;
            Refresh(hwnd, wg);
            return 0;
        case MSG_WG_SETSTATE:
            wg->stateCode = static_cast<int>(wParam);
            Refresh(hwnd, wg);
            return 0;
        case MSG_WG_SETCOMMANDPROC:
            if (wParam != 0) wg->commandProc = reinterpret_cast<ZEL_WGPROC>(wParam);
            return 0;
        case MSG_WG_SETOPEN:
            // A door report for an appliance listed as doorless is dropped before it can select
            // the open icon.
            if (!Among(kDoorlessIcons, wg->iconindex)) wg->doorOpen = static_cast<int>(wParam);
            return 0;
        case MSG_WG_SETTEXT:
            // The text is copied and appears when the line next turns to it. Null keeps the old
            // text; an empty one makes the turn pass over it.
            if (wParam != 0) ZEL_CopyText(wg->text, sizeof wg->text, reinterpret_cast<const char*>(wParam));
            return 0;
        case MSG_WG_SETENDTIME:
            SetEndTime(wg, wParam);
            KeepCounting(hwnd, wg);
            return 0;
        case MSG_WG_SETTEMPERATURE1:
            SetTemperature(&wg->temp1, &wg->hasTemp1, wParam);
            return 0;
        case MSG_WG_SETTEMPERATURE2:
            SetTemperature(&wg->temp2, &wg->hasTemp2, wParam);
            return 0;
        case MSG_TIMER:
            if (static_cast<int>(wParam) == TIMER_WG_TEXT) {
                RotateWGLine(hwnd, wg);
                InvalidateLine(hwnd, wg);
                KeepTurning(hwnd);
            } else if (static_cast<int>(wParam) == TIMER_WG_COUNTDOWN) {
                // Counting first lets KeepCounting see the 0 and stop the timer in the same step.
                CountDown(hwnd, wg);
                KeepCounting(hwnd, wg);
            }
            return 0;
        default:
            break;
    }
    if (ZEL_TileMessage(hwnd, &t, kHandled, Draw, msg, wParam, lParam)) return 0;
    return DefaultControlProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Shares StateLook with the painting, but leaves out the disabled look, whose icon DrawLook picks
// itself.
const BITMAP* GetWGStateIcon(const ZEL_WHITEGOODS* wg) {
    return StateLook(wg).icon;
}

// The code 243 gives 3; a code not listed gives 0, the same as 241, so the result is a valid icon
// index.
int GetWGIconIndex(int funcId) {
    const auto* it = std::find(std::begin(kFunctionCodes), std::end(kFunctionCodes), funcId);
    return it != std::end(kFunctionCodes) ? static_cast<int>(it - std::begin(kFunctionCodes)) : 0;
}

// Stops at the first kind that fills the line. The limit of four steps ends the search when none
// has anything to show, and line then stays empty.
void RotateWGLine(HWND hwnd, ZEL_WHITEGOODS* wg) {
    wg->line[0] = '\0';
    for (int step = 0; step < 4 && wg->line[0] == '\0'; ++step) {
        wg->lineIndex = wg->lineIndex == ZEL_WG_LINE_CAPTION ? ZEL_WG_LINE_TEXT : wg->lineIndex + 1;
        FillLine(hwnd, wg);
    }
}

BOOL RegisterZELWhiteGoodsControl() {
    return ZEL_RegisterClass(kWhiteGoodsClass);
}

BOOL UnregisterZELWhiteGoodsControl() {
    return ZEL_UnregisterClass(kWhiteGoodsClass);
}

HWND CreateZELWhiteGoodsWindow(HWND hParent, int id, const RECT* rc, const ZEL_WHITEGOODSINI* pAddData) {
    return ZEL_TileCreate(kWhiteGoodsClass, hParent, id, rc, pAddData, pAddData ? pAddData->caption : nullptr,
                          pAddData ? pAddData->style : 0);
}

LRESULT ZELWhiteGoodsProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_WHITEGOODS, const ZEL_WHITEGOODSINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_WhiteGoods_UIInit(int style) {
    ZEL_WHITEGOODSDEFAULT& d = whitegoodsDefault;
    ZEL_LoadSkin("WIGHT_GOODS", "wg_", style, Skin());
    // Set after the skin is read, as the skin's own line colour would replace it otherwise.
    d.tile.linecolor = kLineColour;
    ZEL_LoadSkinPicture(&d.info, kInfoIcon);
    ZEL_LoadSkinPicture(&d.warning, kWarningIcon);
    ZEL_LoadSkinPicture(&d.blocked, kBlockedIcon);
    ZEL_TileLoadFonts(&d.tile);
}

void ZEL_WhiteGoods_UIDeInit() {
    ZEL_WHITEGOODSDEFAULT& d = whitegoodsDefault;
    ZEL_TileUnloadSkin(&d.tile, Skin());
    // These three come from fixed files outside the Skin table, so they are released separately.
    for (ZEL_SKINPICTURE* p : {&d.info, &d.warning, &d.blocked}) ZEL_ReleaseSkinPicture(p);
}

int SetWGOnOff(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_WG_SETONOFF, static_cast<WPARAM>(value), feedback);
}

int SetWGState(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_WG_SETSTATE, static_cast<WPARAM>(value), feedback);
}

// The value is packed as SetEndTime reads it; ZEL_WG_NO_ENDTIME clears the countdown.
int SetWGEndTime(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_WG_SETENDTIME, static_cast<WPARAM>(value), feedback);
}

int SetWGOpen(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_WG_SETOPEN, static_cast<WPARAM>(value), feedback);
}

// The value carries a two-byte float in its low 16 bits; ZEL_WG_NO_TEMPERATURE withdraws the
// reading.
int SetWGTemperature1(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_WG_SETTEMPERATURE1, static_cast<WPARAM>(value), feedback);
}

int SetWGTemperature2(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_WG_SETTEMPERATURE2, static_cast<WPARAM>(value), feedback);
}

int SetWGError(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_WG_SETERROR, static_cast<WPARAM>(value), feedback);
}

// The pointer itself travels in the message, so the text must stay valid until the tile has copied
// it.
int SetWGText(HWND hTile, const char* text, int feedback) {
    return ZEL_TileSet(hTile, MSG_WG_SETTEXT, reinterpret_cast<WPARAM>(text), feedback);
}

int SetWGCommandProc(HWND hDlg, int id, ZEL_WGPROC proc) {
    return ZEL_SetItem(hDlg, id, MSG_WG_SETCOMMANDPROC, reinterpret_cast<WPARAM>(proc), 0);
}

// A result of 0 means off, but also that no such tile was found. It may reflect the tile's own
// flip after a touch rather than a report.
int GetWGOnOff(HWND hDlg, int id) {
    const auto* wg = ZEL_TileItem<const ZEL_WHITEGOODS>(hDlg, id, ZELWhiteGoodsProc);
    return wg != nullptr ? wg->on : 0;
}

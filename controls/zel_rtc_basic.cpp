// controls/zel_rtc_basic.cpp
#include "zel_rtc_basic.h"

#include <algorithm>
#include <cstdio>

#include "winlist.h"
#include "zel_tilezones.h"

// Draws a room-temperature tile and turns touches on its four keys into requests. Press marks a
// key, Lift ends the press and Act carries it out: the step between normal and fan mode is made
// inside the tile, while other mode changes, set points and fan levels go out through callbacks.
// The shown values change when the setters' messages come back through Message. The key states
// follow from the mode, so UpdateStatus must run after the mode changes and before the redraw.
// Timers lock the keys after an arrow, close the fan view and repeat a held minus or plus.
ZEL_RTCDEFAULT rtcDefault;

namespace {

constexpr ZEL_CONTROLCLASS kRtcClass = {
    .name = "zelrtc",
    .proc = ZELRtcProc,
    .whiteBackground = false,
};
constexpr std::uint64_t kDebounceMs = 120;
constexpr unsigned kLockoutTicks = 50, kFanViewTicks = 500, kRepeatDelayTicks = 100, kRepeatTicks = 50;
constexpr int kCaptionInset = 4, kFanCaptionRight = 125;
// The 40-pixel icon sits centred above the value: both areas have their middle at x 95, and the
// icon ends at y 84, where kValueText begins. The value ends at 128, where the keys start.
constexpr RECT kModeArea = {65, 40, 125, 100}, kModeIcon = {75, 44, 115, 84}, kSmallFan = {127, 5, 153, 31};
constexpr RECT kValueText = {36, 84, 155, 128};
constexpr int kSeparatorX = 94, kKeysTop = 128;
constexpr unsigned kHandled =
    ZEL_TILE_PAINTPROC | ZEL_TILE_TEXTCOLOR | ZEL_TILE_BKCOLOR | ZEL_TILE_BKPICTURE | ZEL_TILE_LINECOLOR;
// The degree sign as its two UTF-8 bytes. The literal is split because C and F are hex digits:
// written together, they would be read as part of the escape.
constexpr const char* kCelsius =
    "\xC2\xB0"
    "C";
constexpr const char* kFahrenheit =
    "\xC2\xB0"
    "F";

// Both members are null until ZEL_RTC_SetServices runs, so each use tests its pointer first and
// falls back to 0 degrees or to Celsius.
ZEL_RTCSERVICES g_services{};

// The keys' pictures and touch zones, in key order.
struct KeyPlace {
    RECT picture, zone;
};
// An arrow's touch zone is its picture widened by 10 pixels on each side: 10..36 becomes 0..46.
// Minus ends at x 94 and plus starts at 96, so a highlight covers neither of the separator lines
// at 94 and 95. The plus zone alone follows the size of the tile.
KeyPlace Place(const ZEL_RTC& r, int key) {
    const int w = r.tile.width, h = r.tile.height;
    switch (key) {
        case RTC_KEY_LEFT:
            return {{10, 71, 36, 97}, {0, 61, 46, 107}};
        case RTC_KEY_RIGHT:
            return {{155, 71, 181, 97}, {145, 61, 191, 107}};
        case RTC_KEY_MINUS:
            return {{27, 134, 67, 174}, {0, kKeysTop, kSeparatorX, 187}};
        default:
            return {{123, 134, 163, 174}, {96, kKeysTop, w - 1, h - 1}};
    }
}

const std::vector<ZEL_SKINROW>& Skin() {
    // Built once, on first use. The rows point into rtcDefault, so loading and unloading work on
    // the same fields.
    static const std::vector<ZEL_SKINROW> rows = [] {
        ZEL_RTCDEFAULT& d = rtcDefault;
        ZEL_TILESKIN& s = d.tile;
        return std::vector<ZEL_SKINROW>{
            {"bgbmpfile", &s.bgbmp, 0},
            {"fanfile_act", &d.fanon, 0},
            {"fanfile_deact", &d.fanoff, 0},
            {"smallfanfile", &d.smallfan, 0},
            {"bgcolor", &s.bgcolor, 0x091A4E},
            {"bgcolorhilight", &s.bgcolorhighlight, 0x3A5485},
            {"linecolor", &s.linecolor, 0xD26022},
            {"lineshadow_color", &d.shadowcolor, 0x020204},
            {"linelight_color", &d.lightcolor, 0x697D94},
            {"label_color", &s.labelon, 0xF5F5F5},
            {"value_color", &s.valueon, 0xF5F5F5},
            {"smallfan_color", &d.smallcolor, 0xF5F5F5},
            {"label_font", &s.labelsize, 18},
            {"value_font", &s.valuesize, 24},
            {"smallfan_font", &d.smallsize, 16},
            {"linehigh", &s.linehigh, 3},
            {"captionhigh", &s.captionhigh, 29},
            {"bottomhigh", &d.bottomhigh, 60},
        };
    }();
    return rows;
}

// The strips of the skin: whole pictures in cell 0, keys in cell 1 (enabled) and 0 (disabled).
struct Cell {
    BITMAP* bmp;
    const char* key;
    int index;
};
// Start-up and shutdown both walk this list, so a picture added here is loaded and released
// without further code. A key strip appears twice, once for each of its cells.
std::vector<Cell> Cells() {
    ZEL_RTCDEFAULT& d = rtcDefault;
    return {
        {&d.off, "rtc_offfile", 0},
        {&d.eco, "rtc_ecofile", 0},
        {&d.normal, "rtc_normalfile", 0},
        {&d.heating, "rtc_heatingfile", 0},
        {&d.cooling, "rtc_coolingfile", 0},
        {&d.antifreeze, "rtc_antifreezefile", 0},
        {&d.dewpoint, "rtc_dewpointfile", 0},
        {&d.condense, "rtc_condensefile", 0},
        {&d.left, "rtc_leftfile", ZEL_CELL_ENABLED},
        {&d.leftdis, "rtc_leftfile", ZEL_CELL_DISABLED},
        {&d.right, "rtc_rightfile", ZEL_CELL_ENABLED},
        {&d.rightdis, "rtc_rightfile", ZEL_CELL_DISABLED},
        {&d.minus, "rtc_minusfile", ZEL_CELL_ENABLED},
        {&d.minusdis, "rtc_minusfile", ZEL_CELL_DISABLED},
        {&d.plus, "rtc_plusfile", ZEL_CELL_ENABLED},
        {&d.plusdis, "rtc_plusfile", ZEL_CELL_DISABLED},
    };
}

// Must agree with PreviousMode and NextMode: an arrow is disabled where they have no further mode
// to offer, such as right in normal mode without a fan.
int ArrowStatus(const ZEL_RTC* r) {
    switch (r->mode) {
        case RTC_MODE_OFF:
            return RTC_LEFT_DISABLED;
        case RTC_MODE_NORMAL:
            return r->fanoption != 0 ? RTC_KEYS_ENABLED : RTC_RIGHT_DISABLED;
        case RTC_MODE_FAN:
            return RTC_RIGHT_DISABLED;
        case RTC_MODE_PROTECT:
            return RTC_KEYS_HIDDEN;
        default:
            return RTC_KEYS_ENABLED;
    }
}

int StepStatus(const ZEL_RTC* r) {
    switch (r->mode) {
        case RTC_MODE_OFF:
        case RTC_MODE_ECO:
        case RTC_MODE_PROTECT:
            return RTC_BOTH_DISABLED;
        case RTC_MODE_NORMAL:
        case RTC_MODE_FAN:
            return RTC_KEYS_ENABLED;
        default:
            // RTC_MODE_ON has no key state of its own, so the last one stays until a real mode
            // follows.
            return r->mpstatus;
    }
}

void UpdateStatus(ZEL_RTC* r) {
    r->lrstatus = ArrowStatus(r);
    r->mpstatus = StepStatus(r);
}

void Init(HWND hwnd, ZEL_RTC* r, const ZEL_RTCINI& ini) {
    ZEL_TileInit(hwnd, &r->tile, rtcDefault.tile,
                 {.channel = ini.channel,
                  .toneproc = ini.toneproc,
                  .bkpicture = nullptr,
                  .fgpicture = nullptr,
                  .captionInset = kCaptionInset});
    // Set after ZEL_TileInit, which prepares the whole tile part, so that this value is the one
    // that stays.
    r->tile.textformat = DT_SINGLELINE;
    r->mode = ini.mode;
    r->protection = ini.protection;
    r->fanoption = ini.fanoption;
    r->fanmin = ini.fanmin;
    r->fanmax = ini.fanmax;
    r->fanstep = ini.fanstep;
    r->fannow = ini.fannow;
    r->fanselected = ini.fanselected;
    r->fanmanual = ini.fanmanual;
    r->setpoint = ini.setpoint;
    r->setpointmin = ini.setpointmin;
    r->setpointmax = ini.setpointmax;
    r->setpointstep = ini.setpointstep;
    r->displaytemp = ini.displaytemp;
    r->setpointdefault = ini.setpointdefault;
    r->heatcool = ini.heatcool;
    // At creation the arrows of the normal mode are both shown, whatever the fan option.
    r->lrstatus = r->mode == RTC_MODE_OFF   ? RTC_LEFT_DISABLED
                  : r->mode == RTC_MODE_FAN ? RTC_RIGHT_DISABLED
                                            : RTC_KEYS_ENABLED;
    r->mpstatus =
        r->mode == RTC_MODE_NORMAL || r->mode == RTC_MODE_FAN ? RTC_KEYS_ENABLED : RTC_BOTH_DISABLED;
    r->modeproc = ini.modeproc;
    r->setpointproc = ini.setpointproc;
    r->fanproc = ini.fanproc;
}

// Release stops every timer in this list; a new timer of the tile belongs here too, or it would
// outlive the record it works on.
constexpr int kTimers[] = {TIMER_RTC_LOCKOUT, TIMER_RTC_FANVIEW, TIMER_RTC_REPEAT_DELAY, TIMER_RTC_REPEAT};

void Release(HWND hwnd, ZEL_RTC* r) {
    ZEL_TileFree(hwnd, &r->tile);
    for (int timer : kTimers) ZEL_TileKillTimer(hwnd, timer);
}

float Decode(LPARAM code) {
    // Only the low 16 bits carry the value. A code that arrives as a negative int, such as -1, is
    // cut to 0xFFFF before decoding.
    return g_services.decode != nullptr ? g_services.decode(static_cast<std::uint16_t>(code & 0xFFFF)) : 0.0F;
}

void Picture(HDC hdc, const RECT& r, const BITMAP* bmp) {
    // Covers both a null picture, as OfIndication gives for an unknown indication, and a bitmap
    // without content.
    if (bmp == nullptr || bmp->bmWidth == 0) return;
    FillBoxWithBitmap(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, bmp);
}

void Highlight(HDC hdc, const ZEL_RTC& r, int key) {
    const RECT& z = Place(r, key).zone;
    SetBrushColor(hdc, r.tile.pushcolor);
    FillBox(hdc, z.left, z.top, z.right - z.left, z.bottom - z.top);
}

// Minus counts as a left key and plus as a right one, so the same status values serve both pairs.
bool KeyDisabled(int status, int key) {
    const bool left = key == RTC_KEY_LEFT || key == RTC_KEY_MINUS;
    return (status & (left ? RTC_LEFT_DISABLED : RTC_RIGHT_DISABLED)) != 0;
}

const BITMAP* KeyPicture(const ZEL_RTC* r, int key) {
    ZEL_RTCDEFAULT& d = rtcDefault;
    // The key order matters here and in Press, Refused and Act: the two arrows come first, then
    // minus and plus.
    const bool arrow = key <= RTC_KEY_RIGHT;
    const bool disabled = KeyDisabled(arrow ? r->lrstatus : r->mpstatus, key);
    switch (key) {
        case RTC_KEY_LEFT:
            return disabled ? &d.leftdis : &d.left;
        case RTC_KEY_RIGHT:
            return disabled ? &d.rightdis : &d.right;
        case RTC_KEY_MINUS:
            return disabled ? &d.minusdis : &d.minus;
        default:
            return disabled ? &d.plusdis : &d.plus;
    }
}

const BITMAP* OfIndication(int indication, const BITMAP* a, const BITMAP* b, const BITMAP* c) {
    const BITMAP* pictures[] = {a, b, c};
    // An indication outside 0..2 gives no picture, which Picture then skips, so a value from a
    // message cannot index past the array.
    return indication >= 0 && indication <= 2 ? pictures[indication] : nullptr;
}

void Temperature(const ZEL_RTC* r, char (&text)[ZEL_RTC_TEXT]) {
    // The unit is asked for at each drawing, so a changed setting shows with the next redraw.
    const bool fahrenheit = g_services.fahrenheit != nullptr && g_services.fahrenheit() != 0;
    ZEL_RtcTemperatureText(r->displaytemp, fahrenheit, text);
}

// What the mode shows in the middle of the tile.
void DrawMode(HDC hdc, const ZEL_RTC* r, RECT* caption) {
    ZEL_RTCDEFAULT& d = rtcDefault;
    const ZEL_TILE& t = r->tile;
    char text[ZEL_RTC_TEXT];
    const bool fan = r->fanoption > 0;
    const UINT centred = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
    switch (r->mode) {
        case RTC_MODE_OFF:
            Picture(hdc, kModeArea, &d.off);
            return;
        case RTC_MODE_ECO:
            Picture(hdc, kModeArea, &d.eco);
            return;
        case RTC_MODE_NORMAL:
            if (fan) caption->right = kFanCaptionRight;
            Picture(hdc, kModeIcon, OfIndication(r->heatcool, &d.normal, &d.heating, &d.cooling));
            Temperature(r, text);
            ZEL_TileText(hdc, t.valuefont, t.valueon, text, kValueText, centred);
            if (!fan) return;
            Picture(hdc, kSmallFan, d.smallfan.bmp);
            // An automatic fan shows no level. A manual one at level 2 of 3 reads "2/3".
            if (r->fanmanual == 0)
                std::snprintf(text, sizeof text, "auto");
            else
                std::snprintf(text, sizeof text, "%d/%d", r->fannow, r->fanmax);
            ZEL_TileText(hdc, d.smallfont, d.smallcolor, text, {155, t.linehigh, 190, 24},
                         DT_SINGLELINE | DT_LEFT | DT_BOTTOM);
            return;
        case RTC_MODE_FAN:
            if (fan) caption->right = kFanCaptionRight;
            Picture(hdc, kModeIcon, d.fanon.bmp);
            if (r->fanmanual == 0)
                std::snprintf(text, sizeof text, "auto");
            else if (r->fannow == 0)
                std::snprintf(text, sizeof text, "off");
            else
                std::snprintf(text, sizeof text, "%d", r->fannow);
            ZEL_TileText(hdc, t.valuefont, t.valueon, text, kValueText, centred);
            // The buffer is used again for the temperature, so the fan level has to be drawn
            // before this.
            Temperature(r, text);
            ZEL_TileText(hdc, d.smallfont, d.smallcolor, text, {120, t.linehigh, 186, 24},
                         DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
            return;
        case RTC_MODE_PROTECT:
            Picture(hdc, kModeIcon, OfIndication(r->protection, &d.antifreeze, &d.dewpoint, &d.condense));
            return;
        default:
            return;
    }
}

void Draw(HDC hdc, HWND hwnd, const void* record) {
    const auto* r = static_cast<const ZEL_RTC*>(record);
    const ZEL_RTCDEFAULT& d = rtcDefault;
    const ZEL_TILE& t = r->tile;
    ZEL_TileBack(hdc, &t, t.bgbmp.bmp, t.bgcolor);
    ZEL_TileTopLine(hdc, &t, t.linecolor);
    SetPenWidth(hdc, 1);
    ZEL_DrawLine(hdc, kSeparatorX, kKeysTop, kSeparatorX, t.height, d.shadowcolor);
    ZEL_DrawLine(hdc, kSeparatorX + 1, kKeysTop, kSeparatorX + 1, t.height, d.lightcolor);
    // The highlights come after the background and before the key pictures, so a pressed key's
    // picture stays visible on top. The sums undo the offsets with which Press stores the key.
    if (r->arrowpressed != 0) Highlight(hdc, *r, r->arrowpressed - 1);
    if (r->mppressed != 0) Highlight(hdc, *r, r->mppressed + 1);
    if (r->lrstatus != RTC_KEYS_HIDDEN)
        for (int key : {RTC_KEY_LEFT, RTC_KEY_RIGHT})
            Picture(hdc, Place(*r, key).picture, KeyPicture(r, key));
    for (int key : {RTC_KEY_MINUS, RTC_KEY_PLUS}) Picture(hdc, Place(*r, key).picture, KeyPicture(r, key));
    // A copy, because DrawMode may shorten it. The tile keeps the full width for modes without the
    // small fan text.
    RECT caption = t.captionrc;
    DrawMode(hdc, r, &caption);
    const char* text = GetWindowCaption(hwnd);
    if (text != nullptr && text[0] != '\0')
        ZEL_TileText(hdc, t.captionfont, t.captionon, text, caption, DT_SINGLELINE);
}

void Refresh(HWND hwnd, const ZEL_RTC* r) {
    ZEL_TileCompose(hwnd, &r->tile, r->tile.linehigh, Draw, r);
}

int KeyAt(const ZEL_RTC* r, LPARAM pos) {
    if (r->arrowpressed != 0) return r->arrowpressed - 1;
    if (r->mppressed != 0) return r->mppressed + 1;
    const int x = LOSWORD(pos), y = HISWORD(pos);
    // The arrow zones end at y 107 and the lower keys start at 128, so a touch lies in at most one
    // zone.
    for (int key = RTC_KEY_LEFT; key <= RTC_KEY_PLUS; ++key)
        if (ZEL_StrictlyInside(Place(*r, key).zone, x, y)) return key;
    return RTC_KEY_NONE;
}

// The press test compares whole words: hidden arrows come only with the protection mode, which
// takes no touches.
bool Refused(const ZEL_RTC* r, int key) {
    const bool arrow = key <= RTC_KEY_RIGHT;
    const int status = arrow ? r->lrstatus : r->mpstatus;
    const bool left = key == RTC_KEY_LEFT || key == RTC_KEY_MINUS;
    return status == RTC_BOTH_DISABLED || (status == RTC_LEFT_DISABLED && left) ||
           (status == RTC_RIGHT_DISABLED && !left);
}

void Press(HWND hwnd, ZEL_RTC* r, LPARAM pos) {
    ZEL_TILE& t = r->tile;
    // The order of the tests matters: the debounce comes first, and the fan view timer is stopped
    // before the key is looked up. Even a touch beside the keys thus holds the fan view open until
    // Lift starts the time anew.
    if (!ZEL_TakePress(&t.touchms, kDebounceMs)) return;
    if (IsTimerInstalled(hwnd, TIMER_RTC_LOCKOUT) || r->mode > RTC_MODE_FAN) return;
    ZEL_TileKillTimer(hwnd, TIMER_RTC_FANVIEW);
    if (r->arrowpressed != 0 || r->mppressed != 0) return;
    const int key = KeyAt(r, pos);
    if (key == RTC_KEY_NONE || Refused(r, key)) return;
    // Zero means no key in both fields, so the key is stored with an offset: arrows as key + 1,
    // minus and plus as key - 1. Minus is then 1, which the repeat timer tests for.
    if (key <= RTC_KEY_RIGHT)
        r->arrowpressed = key + 1;
    else
        r->mppressed = key - 1;
    const RECT zone = Place(*r, key).zone;
    InvalidateRect(hwnd, &zone, FALSE);
    CLAddWindow(hwnd, static_cast<int>(GetDlgCtrlID(hwnd)), ZEL_CONTROL_CAPTURE);
    // Minus and plus alone repeat. An arrow acts once, on the lift.
    if (key >= RTC_KEY_MINUS) SetTimerEx(hwnd, TIMER_RTC_REPEAT_DELAY, kRepeatDelayTicks, nullptr);
    if (t.toneproc != nullptr) t.toneproc();
}

// Ends a press without an action; the key pressed, or RTC_KEY_NONE.
int EndPress(HWND hwnd, ZEL_RTC* r) {
    // The key has to be read before the two fields are cleared below. Lift acts on the returned
    // key; the loss of focus ignores it, which cancels the press.
    const int key = r->arrowpressed != 0 ? r->arrowpressed - 1
                    : r->mppressed != 0  ? r->mppressed + 1
                                         : RTC_KEY_NONE;
    CLDeleteWindow(hwnd);
    ZEL_TileKillTimer(hwnd, TIMER_RTC_REPEAT);
    ZEL_TileKillTimer(hwnd, TIMER_RTC_REPEAT_DELAY);
    r->arrowpressed = r->mppressed = 0;
    InvalidateRect(hwnd, nullptr, FALSE);
    return key;
}

// Switches between normal and fan mode inside the tile, without calling modeproc. The old timer is
// stopped first, so entering the fan view starts a full display time, and leaving it leaves no
// timer behind.
void SetFanView(HWND hwnd, ZEL_RTC* r, int mode) {
    r->mode = mode;
    UpdateStatus(r);
    Refresh(hwnd, r);
    ZEL_TileKillTimer(hwnd, TIMER_RTC_FANVIEW);
    if (mode == RTC_MODE_FAN) SetTimerEx(hwnd, TIMER_RTC_FANVIEW, kFanViewTicks, nullptr);
}

int PreviousMode(const ZEL_RTC* r) {
    switch (r->mode) {
        case RTC_MODE_NORMAL:
            return RTC_MODE_ECO;
        case RTC_MODE_FAN:
            return RTC_MODE_NORMAL;
        case RTC_MODE_ECO:
            return RTC_MODE_OFF;
        default:
            return r->mode;
    }
}

// The modes run off, eco, normal, fan; PreviousMode walks the same row back. At the end of the
// row, and in a mode outside it, the current mode is returned.
int NextMode(const ZEL_RTC* r) {
    switch (r->mode) {
        case RTC_MODE_OFF:
            return RTC_MODE_ECO;
        case RTC_MODE_ECO:
            return RTC_MODE_NORMAL;
        case RTC_MODE_NORMAL:
            return r->fanoption != 0 ? RTC_MODE_FAN : RTC_MODE_NORMAL;
        default:
            return r->mode;
    }
}

void SendSetPoint(const ZEL_RTC* r, bool minus) {
    if (r->setpointproc == nullptr) return;
    // The tile's own set point stays as it is until MSG_RTC_SETSETPOINT brings a new one. With
    // 21.0 and a step of 0.5, plus asks for 21.5, and each repeat asks for 21.5 again until that
    // answer arrives.
    r->setpointproc(r->tile.channel, minus ? r->setpoint - r->setpointstep : r->setpoint + r->setpointstep);
}

// The fan level the minus or plus key picks; an automatic fan goes to the maximum or to 1.
int FanPick(const ZEL_RTC* r, bool minus) {
    if (minus) {
        if (r->fanmanual == 0 || r->fannow == r->fanmin) return r->fanmax;
        return r->fannow - r->fanstep;
    }
    if (r->fanmanual == 0) return 1;
    if (r->fannow == r->fanmax) return r->fanmin;
    return r->fannow + r->fanstep;
}

void Act(HWND hwnd, ZEL_RTC* r, int key) {
    if (key <= RTC_KEY_RIGHT) {
        const int old = r->mode, next = key == RTC_KEY_LEFT ? PreviousMode(r) : NextMode(r);
        // Normal and fan are two views of the same running state, so this step stays local. Any
        // other step is a request: the mode shown changes when SetRTCMode answers.
        if (old == RTC_MODE_NORMAL && next == RTC_MODE_FAN)
            SetFanView(hwnd, r, RTC_MODE_FAN);
        else if (old == RTC_MODE_FAN && next == RTC_MODE_NORMAL)
            SetFanView(hwnd, r, RTC_MODE_NORMAL);
        else if (r->modeproc != nullptr)
            r->modeproc(r->tile.channel, next, old);
        // Started for local steps and requests alike. Until it runs out, Press takes no new key
        // and Lift carries out no action.
        SetTimerEx(hwnd, TIMER_RTC_LOCKOUT, kLockoutTicks, nullptr);
        return;
    }
    const bool minus = key == RTC_KEY_MINUS;
    if (r->mode == RTC_MODE_NORMAL) SendSetPoint(r, minus);
    if (r->mode == RTC_MODE_FAN) {
        // The pick is remembered in fanselected, but the drawn level is fannow, which waits for
        // MSG_RTC_SETFANNOW.
        r->fanselected = FanPick(r, minus);
        if (r->fanproc != nullptr) r->fanproc(r->tile.channel, r->fanselected, 1);
    }
}

void Lift(HWND hwnd, ZEL_RTC* r) {
    ZEL_NoteTouch(&r->tile.touchms);
    // A press the lockout or the protection mode refuses ends without an action.
    const bool refused = IsTimerInstalled(hwnd, TIMER_RTC_LOCKOUT) || r->mode > RTC_MODE_FAN;
    // Starts the fan view's time anew after every accepted touch, including one that hit no key,
    // because Press had stopped the timer.
    if (!refused && r->mode == RTC_MODE_FAN) {
        ZEL_TileKillTimer(hwnd, TIMER_RTC_FANVIEW);
        SetTimerEx(hwnd, TIMER_RTC_FANVIEW, kFanViewTicks, nullptr);
    }
    if (r->arrowpressed == 0 && r->mppressed == 0) return;
    // The press is ended before the action, so the callbacks run with the pressed fields already
    // cleared. The position of the lift is not looked at: a finger that slid off the key still
    // triggers it.
    const int key = EndPress(hwnd, r);
    if (!refused) Act(hwnd, r, key);
}

void Timer(HWND hwnd, ZEL_RTC* r, int id) {
    switch (id) {
        case TIMER_RTC_LOCKOUT:
            ZEL_TileKillTimer(hwnd, id);
            return;
        case TIMER_RTC_FANVIEW:
            SetFanView(hwnd, r, RTC_MODE_NORMAL);
            return;
        case TIMER_RTC_REPEAT_DELAY:
            // The timer would keep firing, so it is stopped by hand after its first tick; the
            // shorter repeat interval takes over.
            ZEL_TileKillTimer(hwnd, id);
            SetTimerEx(hwnd, TIMER_RTC_REPEAT, kRepeatTicks, nullptr);
            return;
        case TIMER_RTC_REPEAT:
            // Holding a key repeats set points in normal mode. In fan mode nothing is sent until
            // the lift, which changes the level by one step.
            if (r->mode == RTC_MODE_NORMAL) SendSetPoint(r, r->mppressed == 1);
            return;
        default:
            return;
    }
}

void SetMode(HWND hwnd, ZEL_RTC* r, int mode, int value) {
    if (mode < 0 || mode > RTC_MODE_PROTECT) return;
    // This is the way out of the off mode, since the test below drops every other change while
    // off. It neither redraws nor updates the keys; the mode message that follows does both. From
    // off to normal the order is therefore RTC_MODE_ON, then RTC_MODE_NORMAL.
    if (mode == RTC_MODE_ON) {
        r->mode = RTC_MODE_ON;
        return;
    }
    if (r->mode == RTC_MODE_OFF) return;
    switch (mode) {
        case RTC_MODE_OFF:
        case RTC_MODE_ECO:
            r->mode = mode;
            break;
        case RTC_MODE_NORMAL:
            // A repeated message with the same mode and value ends here, which saves a redraw.
            if (r->mode == mode && r->heatcool == value) return;
            r->mode = mode;
            r->heatcool = value;
            break;
        case RTC_MODE_FAN: {
            // Held within the fan's limits: with 1 to 3, a value of 5 becomes 3 and 0 becomes 1.
            // The comparison below uses the limited level, so 5 after 3 counts as no change.
            const int level = std::min(std::max(value, r->fanmin), r->fanmax);
            if (r->mode == mode && r->fanselected == level) return;
            r->mode = mode;
            r->fanselected = level;
            break;
        }
        case RTC_MODE_PROTECT:
            if (r->mode == mode && r->protection == value) return;
            r->mode = mode;
            r->protection = value;
            break;
        default:
            break;
    }
    UpdateStatus(r);
    Refresh(hwnd, r);
}

bool ShowsFan(const ZEL_RTC* r) {
    return r->mode == RTC_MODE_NORMAL || r->mode == RTC_MODE_FAN;
}

LRESULT Message(HWND hwnd, ZEL_RTC* r, int msg, WPARAM wParam, LPARAM lParam) {
    const auto value = static_cast<int>(wParam);
    switch (msg) {
        case MSG_LBUTTONDOWN:
            Press(hwnd, r, lParam);
            return 0;
        case MSG_LBUTTONUP:
            Lift(hwnd, r);
            return 0;
        case MSG_TIMER:
            Timer(hwnd, r, value);
            return 0;
        case MSG_KILLFOCUS:
            // Without a key held there is nothing to cancel, and the running timers are left
            // alone.
            if (r->arrowpressed == 0 && r->mppressed == 0) return 0;
            EndPress(hwnd, r);
            ZEL_TileKillTimer(hwnd, TIMER_RTC_LOCKOUT);
            // The fan view still closes by itself.
            ZEL_TileKillTimer(hwnd, TIMER_RTC_FANVIEW);
            if (r->mode == RTC_MODE_FAN) SetTimerEx(hwnd, TIMER_RTC_FANVIEW, kFanViewTicks, nullptr);
            return 0;
        case MSG_RTC_SETMODE:
            SetMode(hwnd, r, value, static_cast<int>(lParam));
            return 0;
        case MSG_RTC_SETFANNOW:
            // While off, fan levels, the manual flag and set points are dropped, so they have to
            // be sent again after the tile is switched on. The displayed temperature is still
            // taken.
            if (r->mode == RTC_MODE_OFF) return 0;
            r->fannow = std::min(std::max(value, r->fanmin), r->fanmax);
            r->mpstatus = StepStatus(r);
            if (ShowsFan(r)) Refresh(hwnd, r);
            return 0;
        case MSG_RTC_SETFANMANUAL:
            if (r->mode == RTC_MODE_OFF) return 0;
            r->fanmanual = value;
            if (ShowsFan(r)) Refresh(hwnd, r);
            return 0;
        case MSG_RTC_SETDISPLAYTEMP:
            r->displaytemp = Decode(lParam);
            // In the other modes the value is stored without a redraw; it appears when normal or
            // fan mode is next drawn.
            if (ShowsFan(r)) Refresh(hwnd, r);
            return 0;
        case MSG_RTC_SETSETPOINT:
            // No redraw follows, because the tile does not draw the set point; it is the base for
            // the next minus or plus.
            if (r->mode != RTC_MODE_OFF) r->setpoint = Decode(lParam);
            return 0;
        case MSG_RTC_SETMODEPROC:
            // Zero is ignored, so a callback can be replaced but not removed by message.
            if (wParam != 0) r->modeproc = reinterpret_cast<ZEL_RTCMODEPROC>(wParam);
            return 0;
        case MSG_RTC_SETTEMPPROC:
            if (wParam != 0) r->setpointproc = reinterpret_cast<ZEL_RTCSETPOINTPROC>(wParam);
            return 0;
        case MSG_RTC_SETFANPROC:
            if (wParam != 0) r->fanproc = reinterpret_cast<ZEL_RTCFANPROC>(wParam);
            return 0;
        // These two go straight to the default procedure, so the shared tile code does not act on
        // them.
        case MSG_BT_SETFORCESTATE:
        case MSG_BT_SETLONGPRESS:
            return DefaultControlProc(hwnd, msg, wParam, lParam);
        default:
            break;
    }
    if (ZEL_TileMessage(hwnd, &r->tile, kHandled, Draw, msg, wParam, lParam)) return 0;
    return DefaultControlProc(hwnd, msg, wParam, lParam);
}

// The result tells whether the handle was usable, not whether the tile took the value: the message
// is sent without waiting, and the tile may still ignore it, for example while off.
int Post(HWND hTile, int msg, WPARAM wParam, LPARAM lParam) {
    if (!ZEL_ValidDialog(hTile)) return 1;
    SendNotifyMessage(hTile, msg, wParam, lParam);
    return 0;
}

template <class Proc>
int SetProc(HWND hTile, int msg, Proc proc) {
    // Refuses null with 1, in line with the message handler, which ignores a zero callback.
    if (proc == nullptr) return 1;
    return ZEL_TileSet(hTile, msg, reinterpret_cast<WPARAM>(proc), 0);
}

}  // namespace

void ZEL_RtcTemperatureText(float celsius, bool fahrenheit, char (&text)[ZEL_RTC_TEXT]) {
    if (!fahrenheit) {
        std::snprintf(text, sizeof text, "%2.1f%s", static_cast<double>(celsius), kCelsius);
        return;
    }
    const float f = celsius * 9.0F / 5.0F + 32.0F;
    // The cast cuts towards zero, so half a degree is added away from zero first: 21.5 Celsius is
    // 70.7, becomes 71.2 and shows 71; -20.5 Celsius is -4.9, becomes -5.4 and shows -5.
    const int whole = static_cast<int>(f >= 0.0F ? f + 0.5F : f - 0.5F);
    std::snprintf(text, sizeof text, "%d%s", whole, kFahrenheit);
}

void ZEL_RTC_SetServices(const ZEL_RTCSERVICES& services) {
    g_services = services;
}

BOOL RegisterZELRtcControl() {
    return ZEL_RegisterClass(kRtcClass);
}

BOOL UnregisterZELRtcControl() {
    return ZEL_UnregisterClass(kRtcClass);
}

HWND CreateZELRtcWindow(HWND hParent, int id, const RECT* rc, const ZEL_RTCINI* pAddData) {
    return ZEL_TileCreate(kRtcClass, hParent, id, rc, pAddData, pAddData ? pAddData->caption : nullptr, 0);
}

LRESULT ZELRtcProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    // Ties the record's life to the window: Init fills it from the creation record, Message works
    // on it, and Release stops its timers.
    static constexpr ZEL_RECORDLIFE<ZEL_RTC, const ZEL_RTCINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_RTC_UIInit(int style) {
    ZEL_RTCDEFAULT& d = rtcDefault;
    // The skin has to be loaded before the fonts, because their sizes come from its rows.
    ZEL_LoadSkin("RTC", "rtc_", style, Skin());
    for (const Cell& c : Cells()) ZEL_LoadSkinCell(c.bmp, "RTC", c.key, style, c.index);
    ZEL_TileLoadFonts(&d.tile);
    // Frees the font of an earlier call, so the skin can be loaded again with another style. A
    // size of 0 or less leaves no small font.
    if (d.smallfont != nullptr) DestroyLogFont(d.smallfont);
    d.smallfont = d.smallsize > 0 ? ZEL_CreateFont(d.smallsize) : nullptr;
}

void ZEL_RTC_UIDeInit() {
    ZEL_RTCDEFAULT& d = rtcDefault;
    ZEL_TileUnloadSkin(&d.tile, Skin());
    for (const Cell& c : Cells()) ZEL_ReleaseSkinCell(c.bmp);
    if (d.smallfont != nullptr) DestroyLogFont(d.smallfont);
    // Cleared so that a later ZEL_RTC_UIInit does not destroy the same font a second time.
    d.smallfont = nullptr;
}

// This setter and the next four share one signature of a handle and two ints, with a filler
// argument where a message needs one value.
int SetRTCMode(HWND hTile, int mode, int value) {
    return Post(hTile, MSG_RTC_SETMODE, static_cast<WPARAM>(mode), value);
}

int SetRTCFanNow(HWND hTile, int level, int unused) {
    return Post(hTile, MSG_RTC_SETFANNOW, static_cast<WPARAM>(level), unused);
}

int SetRTCFanManual(HWND hTile, int manual, int) {
    return Post(hTile, MSG_RTC_SETFANMANUAL, static_cast<WPARAM>(manual), 0);
}

int SetRTCDisplayTemp(HWND hTile, int unused, int code) {
    // The encoded temperature travels in lParam, where the handler decodes it; the first int is
    // not read there.
    return Post(hTile, MSG_RTC_SETDISPLAYTEMP, static_cast<WPARAM>(unused), code);
}

int SetRTCSetPoint(HWND hTile, int unused, int code) {
    return Post(hTile, MSG_RTC_SETSETPOINT, static_cast<WPARAM>(unused), code);
}

int SetRTCModeProc(HWND hTile, ZEL_RTCMODEPROC proc) {
    return SetProc(hTile, MSG_RTC_SETMODEPROC, proc);
}

int SetRTCTempProc(HWND hTile, ZEL_RTCSETPOINTPROC proc) {
    return SetProc(hTile, MSG_RTC_SETTEMPPROC, proc);
}

int SetRTCFanProc(HWND hTile, ZEL_RTCFANPROC proc) {
    return SetProc(hTile, MSG_RTC_SETFANPROC, proc);
}

int SetRTCBKPicture(HWND hDlg, int id, const char* path) {
    // Unlike the setters above, which take the tile's own handle, this one and the next three find
    // the tile by dialog and id.
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTURE, 0, reinterpret_cast<LPARAM>(path));
}

int SetRTCBKColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKCOLOR, colour, 0);
}

int SetRTCFunLineColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETLINECOLOR, colour, 0);
}

int SetRTCPaintProc(HWND hDlg, int id, ZEL_TILEPAINTPROC proc) {
    return ZEL_TileSetProc(hDlg, id, MSG_BT_SETPAINTPROC, proc);
}

int GetRtcHeatCoolState(const ZEL_RTC* r) {
    return r->heatcool;
}

int CompareRtcTemp(float a, float b) {
    // Compares whole tenths with the rest cut off, so differences too small to matter count as
    // equal: 21.48 and 21.41 both give 214 and the result 0, while 21.55 gives 215 and ranks above
    // them.
    const int tenthsA = static_cast<int>(a * 10), tenthsB = static_cast<int>(b * 10);
    return tenthsA < tenthsB ? -1 : tenthsA > tenthsB ? 1 : 0;
}

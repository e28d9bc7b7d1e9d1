// controls/zel_slider_basic.cpp
#include "zel_slider_basic.h"

#include <algorithm>
#include <array>

// Implements a touch slider whose handle sets an integer within a range. Presses and moves are
// turned into a value kept in pending; ApplyPending makes it the current value, calls the owner's
// callback and redraws the handle. It runs on the press, from a repeat timer while the pen stays
// down, and on the release. Init fills the per-window record from the creation record and from
// this shared skin, so ZEL_Slider_UIInit has to run before a slider is created. The setters near
// the end only send messages, which Message applies to that record.
ZEL_SLIDERDEFAULT sliderDefault;

namespace {

constexpr ZEL_CONTROLCLASS kSliderClass = {
    .name = "zelslider",
    .proc = ZELSliderProc,
    .whiteBackground = false,
};
constexpr const char* kBarFile = "./res/control/vorn/05_024_border_slider_def.png";
constexpr const char* kHandleFile = "./res/control/vorn/05_022_dimmer_handle_foc.png";
// Timer intervals count ticks of 10 ms: these 20 are 200 ms and the 10 below are 100 ms.
constexpr int kDelayTicks = 20;
constexpr int kRepeatTicks = 10;
constexpr int kBarInset = 13;  // the bar's top and bottom margins

ZEL_SLIDERDEFAULT& skin() {
    return sliderDefault;
}

// The rows point into sliderDefault itself, so the font sizes read in ZEL_Slider_UIInit are the
// fields named in the last two rows. Keep the array size equal to the number of rows.
const std::array<ZEL_SKINROW, 21> kSkin = {{
    {"leftDIRbmpfile", &sliderDefault.leftDIR, 0},
    {"rightDIRbmpfile", &sliderDefault.rightDIR, 0},
    {"leftbmpfile", &sliderDefault.left, 0},
    {"rightbmpfile", &sliderDefault.right, 0},
    {"bgbmpfiledis", &sliderDefault.bgdis, 0},
    {"leftDIRbmpfiledis", &sliderDefault.leftDIRdis, 0},
    {"rightDIRbmpfiledis", &sliderDefault.rightDIRdis, 0},
    {"leftbmpfiledis", &sliderDefault.leftdis, 0},
    {"rightbmpfiledis", &sliderDefault.rightdis, 0},
    {"bgcolor", &sliderDefault.bgcolor, 0x091A4E},
    {"bgcolorhighlight", &sliderDefault.bgcolorhighlight, 0x3A5485},
    {"linecolor", &sliderDefault.linecolor, 0x032463},
    {"textlinecolor", &sliderDefault.textlinecolor, 0x405985},
    {"textcolor", &sliderDefault.textcolor, 0xFFFFFF},
    {"bgcolordis", &sliderDefault.bgcolordis, 0x0C183D},
    {"bgcolorhighlightdis", &sliderDefault.bgcolorhighlightdis, 0x3A5485},
    {"linecolordis", &sliderDefault.linecolordis, 0x021E5B},
    {"textlinecolordis", &sliderDefault.textlinecolordis, 0x405985},
    {"textcolordis", &sliderDefault.textcolordis, 0x7E98B3},
    {"smallFont", &sliderDefault.smallSize, 18, true},
    {"bigFont", &sliderDefault.bigSize, 34, true},
}};

// Both ends are made non-negative before they are compared, and pos comes after them because
// std::clamp needs min not above max. With min 150 and max -5, max becomes 100, then 150 > 100
// resets the range to 0..100.
void Correct(ZEL_SLIDERINI& ini) {
    ini.kind = std::max(ini.kind, 0);
    ini.min = std::max(ini.min, 0);
    if (ini.max < 0) ini.max = 100;
    if (ini.min > ini.max) {
        ini.min = 0;
        ini.max = 100;
    }
    ini.pos = std::clamp(ini.pos, ini.min, ini.max);
    // Computed in 64 bits, since max - min + 1 would overflow an int for 0..INT_MAX. In 0..10 a
    // step of 10 is kept and 11 becomes 1.
    if (ini.step < 1 || static_cast<long long>(ini.step) >= static_cast<long long>(ini.max) - ini.min + 1)
        ini.step = 1;
}

// The flat case is tested first because a value equal to both ends would also pass the test for
// the minimum. Other values are pulled into the range: 120 in 0..100 becomes 100 with state ATMAX.
// ApplyPending does not call this, so a touch leaves state as it was.
void Classify(ZEL_SLIDER* sl) {
    if (sl->value == sl->min && sl->value == sl->max) {
        sl->state = SLD_STATE_FLAT;
    } else if (sl->value <= sl->min) {
        sl->value = sl->min;
        sl->state = SLD_STATE_ATMIN;
    } else if (sl->value >= sl->max) {
        sl->value = sl->max;
        sl->state = SLD_STATE_ATMAX;
    } else {
        sl->state = SLD_STATE_BETWEEN;
    }
}

// The handle's travel; none on an empty range or a slider no wider than the handle.
int Travel(const ZEL_SLIDER* sl) {
    // A width of 243 gives 200 pixels. ValueAt and HandleRect both test for 0 before they divide,
    // by the travel or by the range.
    return sl->max > sl->min ? std::max(sl->width - ZEL_SLIDER_HANDLE_W, 0) : 0;
}

int ValueAt(const ZEL_SLIDER* sl, int x) {
    const int travel = Travel(sl);
    if (travel == 0 || x <= ZEL_SLIDER_MARGIN) return sl->min;
    if (x >= sl->width - ZEL_SLIDER_MARGIN) return sl->max;
    // The product is 64-bit so that a wide range cannot overflow. With width 243 and range 0..100,
    // x = 121 gives 100 * 100 / 200 = 50. The last x that gets here, 221, gives 200 * 100 / 200 =
    // 100, so the result stays within the range.
    return sl->min +
           static_cast<int>(static_cast<long long>(x - ZEL_SLIDER_MARGIN) * (sl->max - sl->min) / travel);
}

RECT HandleRect(const ZEL_SLIDER* sl) {
    const int travel = Travel(sl);
    // The inverse of ValueAt: value 50 in 0..100 on a width of 243 puts the handle at 100..143,
    // and the maximum at 200..243, flush with the right edge. A non-zero travel implies max > min,
    // so the division has a non-zero divisor.
    const int left =
        travel == 0
            ? 0
            : static_cast<int>(static_cast<long long>(sl->value - sl->min) * travel / (sl->max - sl->min));
    return {left, 0, left + ZEL_SLIDER_HANDLE_W, ZEL_SLIDER_HANDLE_H};
}

// paintproc and lastPress are not set here, so the record has to arrive zeroed. The handle is
// placed last because HandleRect needs the width, the range and the value.
void Init(HWND hwnd, ZEL_SLIDER* sl, ZEL_SLIDERINI& ini) {
    GetClientRect(hwnd, &sl->client);
    sl->width = sl->client.right;
    sl->height = sl->client.bottom;
    sl->bar = {ZEL_SLIDER_MARGIN, kBarInset, sl->width - ZEL_SLIDER_MARGIN, sl->height - kBarInset};
    Correct(ini);
    sl->kind = ini.kind;
    sl->min = ini.min;
    sl->max = ini.max;
    sl->value = sl->pending = ini.pos;
    sl->step = ini.step;
    sl->state = SLD_STATE_BETWEEN;
    // With another kind the state stays BETWEEN until a SETRANGE or SETVALUE message classifies
    // the value.
    if (sl->kind == 0) Classify(sl);
    sl->text = ZEL_NewText(ini.text);
    sl->pressproc = ini.pressproc;
    sl->valueproc = ini.valueproc;
    sl->layout = ini.layout;
    const ZEL_SLIDERDEFAULT& s = skin();
    sl->smallSize = s.smallSize;
    sl->bigSize = s.bigSize;
    sl->smallFont = s.smallFont;
    sl->bigFont = s.bigFont;
    ZEL_SlotSet(&sl->bg, s.bgbmp.bmp);
    // Without a fill picture DrawFillAndHandle draws the handle alone.
    ZEL_SlotSet(&sl->fg, nullptr);
    sl->handlebmp = s.handlebmp.bmp;
    sl->bkcolor = s.bgcolor;
    sl->bkcolorhighlight = s.bgcolorhighlight;
    sl->linecolor = s.linecolor;
    sl->textlinecolor = s.textlinecolor;
    sl->textcolor = s.textcolor;
    sl->bkcolordis = s.bgcolordis;
    sl->bkcolorhighlightdis = s.bgcolorhighlightdis;
    sl->linecolordis = s.linecolordis;
    sl->textlinecolordis = s.textlinecolordis;
    sl->textcolordis = s.textcolordis;
    sl->handle = HandleRect(sl);
}

void Release(HWND hwnd, ZEL_SLIDER* sl) {
    KillTimer(hwnd, TIMER_SLIDER_DELAY);
    KillTimer(hwnd, TIMER_SLIDER_REPEAT);
    ZEL_SlotRelease(&sl->bg);
    ZEL_SlotRelease(&sl->fg);
    ZEL_FreeText(&sl->text);
    // The fonts start out as the skin's own, shared by all sliders; passing the skin's font lets
    // the call tell a shared one from a private one.
    ZEL_ReleaseFont(&sl->smallFont, skin().smallFont);
    ZEL_ReleaseFont(&sl->bigFont, skin().bigFont);
}

// With a picture only the bar's rectangle is painted and the area around it is left to the
// window's erased background; without one the colour covers the whole client area.
void Background(HDC hdc, const ZEL_SLIDER* sl) {
    if (sl->bg.bmp != nullptr)
        ZEL_FillBack(hdc, sl->bar, sl->bg.bmp, 0);
    else
        ZEL_FillBack(hdc, sl->client, nullptr, sl->bkcolor);
}

// Copies image columns [from, from + n) stretched to `width` at bar left + x.
void Columns(HDC mem, int from, int n, int h, HDC hdc, int x, int width, const ZEL_SLIDER* sl) {
    // Short fills give a negative middle width, for example 7 - 8 = -1, and that piece is simply
    // left out.
    if (n <= 0 || width <= 0) return;
    StretchBlt(mem, from, 0, n, h, hdc, sl->bar.left + x, sl->bar.top, width, h, 0);
}

// The filled part up to the handle and the handle itself; false when the memory DC failed.
void DrawFillAndHandle(HDC hdc, ZEL_SLIDER* sl) {
    // The rectangle is stored because ApplyPending later needs to know where the handle was last
    // drawn.
    sl->handle = HandleRect(sl);
    if (sl->fg.bmp != nullptr) {
        // 42 is both margins together, so w is the width of the bar.
        const int w = sl->width - 42, h = sl->bar.bottom - sl->bar.top;
        // This equals handle.left + 2: at the minimum 2 pixels are filled, and the end of the fill
        // lies hidden under the handle.
        const int fill = sl->handle.right - sl->bar.left - 20;
        if (fill > 0 && w > 0 && h > 0) {
            const HDC mem = CreateCompatibleDCEx(hdc, w, h);
            if (mem == HDC_INVALID) return;
            // The bar's background goes in first, so that whatever the fill picture leaves
            // uncovered looks like the bar when the columns are copied over.
            ZEL_FillBack(mem, {0, 0, w, h}, sl->bg.bmp, sl->bkcolor);
            // Near the right end the picture is drawn at full bar width and its own end is used.
            // Width 243 at the maximum gives w = 201 and fill = 202: the left cap covers 0..4,
            // columns 4 and 5 are stretched over 4..198, and the 3 end columns cover 198..201,
            // exactly to the bar's end.
            if (fill > w - 4) {
                FillBoxWithBitmap(mem, 0, 0, w, h, sl->fg.bmp);
                Columns(mem, 0, 4, h, hdc, 0, 4, sl);
                Columns(mem, 4, 2, h, hdc, 4, fill - 8, sl);
                Columns(mem, w - 4, 3, h, hdc, fill - 4, 3, sl);
            } else {
                FillBoxWithBitmap(mem, 0, 0, w - 21, h, sl->fg.bmp);
                // From 7 pixels on, the fill is a left cap of 4, a stretched middle and a right
                // cap of 4 ending at fill. Below that the caps do not fit, and the picture's first
                // columns are copied unstretched.
                if (fill > 6) {
                    Columns(mem, 0, 4, h, hdc, 0, 4, sl);
                    Columns(mem, 4, 2, h, hdc, 4, fill - 8, sl);
                    Columns(mem, w - 25, 4, h, hdc, fill - 4, 4, sl);
                } else {
                    Columns(mem, 0, fill, h, hdc, 0, fill, sl);
                }
            }
            DeleteMemDC(mem);
        }
    }
    if (sl->handlebmp != nullptr)
        FillBoxWithBitmap(hdc, sl->handle.left, sl->handle.top, ZEL_SLIDER_HANDLE_W, ZEL_SLIDER_HANDLE_H,
                          sl->handlebmp);
}

void ApplyPending(HWND hwnd, ZEL_SLIDER* sl) {
    if (sl->value < sl->min || sl->value > sl->max) {
        sl->value = std::clamp(sl->value, sl->min, sl->max);
        return;
    }
    // SETRANGE can change the range after the touch was noted, so pending is clamped again here.
    sl->value = std::clamp(sl->pending, sl->min, sl->max);
    // The callback runs before the new handle position is computed, so a value it writes into the
    // record is the one drawn. A press and a release call it even when the value is unchanged.
    if (sl->valueproc != nullptr) sl->valueproc(hwnd, sl, 0);
    const RECT old = sl->handle;
    const RECT now = HandleRect(sl);
    RECT dirty = old;
    // Moving left, the fill shrinks, so everything from the new handle to the old one's right edge
    // needs repainting: from 100 to 60 that is 60..143. Moving right, the grown fill is drawn over
    // the old place and the old handle's rectangle is enough.
    if (sl->fg.bmp != nullptr && now.left < old.left) dirty = {now.left, old.top, old.right, old.bottom};
    InvalidateRect(hwnd, &dirty, TRUE);
    // Drawn at once, not left to the paint message: after a move to the right the new handle
    // reaches beyond the invalidated rectangle.
    const HDC hdc = GetClientDC(hwnd);
    DrawFillAndHandle(hdc, sl);
    ReleaseDC(hdc);
}

void Paint(HWND hwnd, ZEL_SLIDER* sl) {
    const HDC hdc = BeginPaint(hwnd);
    // A paint procedure replaces the background, the fill and the handle, so it has to draw all it
    // wants seen. The default drawing shows no text.
    if (sl->paintproc != nullptr) {
        sl->paintproc(hwnd, hdc, sl);
    } else {
        Background(hdc, sl);
        DrawFillAndHandle(hdc, sl);
    }
    EndPaint(hwnd, hdc);
}

// The delay timer is removed when the repeat timer starts, so within one hold the repeat timer's
// presence tells which of the two to stop.
void StopTimers(HWND hwnd) {
    if (IsTimerInstalled(hwnd, TIMER_SLIDER_REPEAT))
        KillTimer(hwnd, TIMER_SLIDER_REPEAT);
    else
        KillTimer(hwnd, TIMER_SLIDER_DELAY);
}

LRESULT Message(HWND hwnd, ZEL_SLIDER* sl, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_PAINT:
            Paint(hwnd, sl);
            return 0;
        case MSG_LBUTTONDOWN:
            // Releases are noted in lastPress too, so a press that bounces right after a release
            // is dropped as well.
            if (ZEL_TakePress(&sl->lastPress, ZEL_SLIDER_DEBOUNCE_MS)) {
                sl->pending = ValueAt(sl, LOSWORD(lParam));
                if (sl->state != SLD_STATE_FLAT) {
                    if (sl->pressproc != nullptr) sl->pressproc();
                    ApplyPending(hwnd, sl);
                    if (!IsTimerInstalled(hwnd, TIMER_SLIDER_DELAY))
                        SetTimer(hwnd, TIMER_SLIDER_DELAY, kDelayTicks);
                }
            } else {
                sl->pending = sl->value;  // an ignored press changes nothing, nor does its release
            }
            return DefaultControlProc(hwnd, msg, wParam, lParam);
        case MSG_MOUSEMOVE:
            // Only the point is noted; the repeat timer or the release applies it, which limits
            // callbacks and redraws during a fast drag.
            sl->pending = ValueAt(sl, LOSWORD(lParam));
            return DefaultControlProc(hwnd, msg, wParam, lParam);
        case MSG_LBUTTONUP:
            // The release keeps the value of the last point pressed or dragged to: the station's
            // input engine reports the release where the pen went down.
            ZEL_NoteTouch(&sl->lastPress);
            StopTimers(hwnd);
            if (sl->state != SLD_STATE_FLAT) ApplyPending(hwnd, sl);
            return DefaultControlProc(hwnd, msg, wParam, lParam);
        case MSG_TIMER:
            // The press was applied at once, so following starts with a pause: the first repeat
            // tick comes about 300 ms after the press. A shorter drag takes effect on release.
            if (static_cast<int>(wParam) == TIMER_SLIDER_DELAY) {
                KillTimer(hwnd, TIMER_SLIDER_DELAY);
                SetTimer(hwnd, TIMER_SLIDER_REPEAT, kRepeatTicks);
            } else if (static_cast<int>(wParam) == TIMER_SLIDER_REPEAT && sl->pending != sl->value) {
                ApplyPending(hwnd, sl);
            }
            return 0;
        case MSG_KILLFOCUS:
            // Sent as a notify message, so the value callback runs later and not inside the focus
            // change.
            if (IsTimerInstalled(hwnd, TIMER_SLIDER_REPEAT)) SendNotifyMessage(hwnd, MSG_SLD_STOP, 0, 0);
            return 0;
        case MSG_SLD_SETRANGE:
            sl->min = static_cast<int>(wParam);
            sl->max = static_cast<int>(lParam);
            // Brings the value into the new range without a callback: 80 becomes 50 when 0..100
            // shrinks to 0..50.
            Classify(sl);
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_SLD_SETSTEP:
            sl->step = static_cast<int>(wParam);
            return 0;
        case MSG_SLD_SETVALUE:
            // pending is left alone, so while the pen is held the next repeat tick puts the
            // touched value back.
            sl->value = static_cast<int>(wParam);
            Classify(sl);
            if (IsWindowVisible(hwnd)) ZEL_Redraw(hwnd);
            return 0;
        case MSG_SLD_SETTEXT:
            // The old copy is freed first, so the new text must not point into it.
            ZEL_FreeText(&sl->text);
            sl->text = ZEL_NewText(reinterpret_cast<const char*>(lParam));
            return 0;
        case MSG_SLD_SETBKCOLOR:
            sl->bkcolor = static_cast<gal_pixel>(lParam);
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_SLD_SETPAINTPROC:
            sl->paintproc = reinterpret_cast<ZEL_SLIDERPAINTPROC>(lParam);
            return 0;
        case MSG_SLD_SETVALUEPROC:
            sl->valueproc = reinterpret_cast<ZEL_SLIDERVALUEPROC>(lParam);
            return 0;
        case MSG_SLD_GETVALUE:
            return sl->value;
        case MSG_SLD_STOP:
            ApplyPending(hwnd, sl);
            KillTimer(hwnd, TIMER_SLIDER_DELAY);
            KillTimer(hwnd, TIMER_SLIDER_REPEAT);
            return 0;
        case MSG_SLD_SETFONT:
            ZEL_ResizeFont(&sl->smallFont, &sl->smallSize, static_cast<int>(wParam), skin().smallFont);
            ZEL_ResizeFont(&sl->bigFont, &sl->bigSize, static_cast<int>(lParam), skin().bigFont);
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_SLD_SETBKPICTURE:
            ZEL_SlotLoad(&sl->bg, reinterpret_cast<const char*>(lParam));
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_SLD_SETFGPICTURE:
            ZEL_SlotLoad(&sl->fg, reinterpret_cast<const char*>(lParam));
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_SLD_SETBITMAP:
            // The slider keeps using the caller's bitmaps, so they have to outlive it or be
            // replaced first. A null bar falls back to the background colour, a null fill removes
            // the filled part.
            ZEL_SlotSet(&sl->bg, reinterpret_cast<BITMAP*>(wParam));
            ZEL_SlotSet(&sl->fg, reinterpret_cast<BITMAP*>(lParam));
            ZEL_Redraw(hwnd);
            return 0;
        default:
            return DefaultControlProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

BOOL RegisterZELSliderControl() {
    return ZEL_RegisterClass(kSliderClass);
}

BOOL UnregisterZELSliderControl() {
    return ZEL_UnregisterClass(kSliderClass);
}

// The record must be writable, since Init corrects it; a caller reusing it finds the corrected
// values.
HWND CreateZELSliderWindow(HWND parent, int id, const RECT* rc, ZEL_SLIDERINI* ini) {
    return ZEL_CreateControl(kSliderClass, parent, id, rc, ini, "", WS_VISIBLE, WS_EX_NONE);
}

LRESULT ZELSliderProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_SLIDER, ZEL_SLIDERINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_Slider_UIInit(int style) {
    // Releases the previous style's pictures and fonts, so this can be called again to change
    // style. On the first call the global is still zeroed.
    ZEL_Slider_UIDeInit();
    ZEL_LoadSkin("SLIDER", "slider_", style, kSkin);
    ZEL_SLIDERDEFAULT& s = skin();
    ZEL_LoadSkinPicture(&s.bgbmp, kBarFile);
    ZEL_LoadSkinPicture(&s.handlebmp, kHandleFile);
    // The fonts come after ZEL_LoadSkin because that call fills in their sizes.
    s.smallFont = ZEL_CreateFont(s.smallSize);
    s.bigFont = ZEL_CreateFont(s.bigSize);
}

// Sliders hold copies of the skin's bitmap and font pointers, so destroy them before calling this.
void ZEL_Slider_UIDeInit() {
    ZEL_SLIDERDEFAULT& s = skin();
    ZEL_UnloadSkin(kSkin);
    ZEL_ReleaseSkinPicture(&s.bgbmp);
    ZEL_ReleaseSkinPicture(&s.handlebmp);
    ZEL_ReleaseFont(&s.smallFont, nullptr);
    ZEL_ReleaseFont(&s.bigFont, nullptr);
}

int GetSLDValue(HWND hDlg, int id) {
    return static_cast<int>(ZEL_AskItem(hDlg, id, MSG_SLD_GETVALUE, 0, 0, -1));
}

int SetSLDBKColor(HWND hDlg, int id, gal_pixel color) {
    return ZEL_SetItem(hDlg, id, MSG_SLD_SETBKCOLOR, 0, static_cast<LPARAM>(color));
}

int SetSLDBitmap(HWND hDlg, int id, BITMAP* bar, BITMAP* fill) {
    return ZEL_SetItem(hDlg, id, MSG_SLD_SETBITMAP, reinterpret_cast<WPARAM>(bar),
                       reinterpret_cast<LPARAM>(fill));
}

int SetSLDBKPicture(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_SLD_SETBKPICTURE, 0, reinterpret_cast<LPARAM>(path));
}

int SetSLDFGPicture(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_SLD_SETFGPICTURE, 0, reinterpret_cast<LPARAM>(path));
}

int SetSLDFont(HWND hDlg, int id, int small, int big) {
    return ZEL_SetItem(hDlg, id, MSG_SLD_SETFONT, static_cast<WPARAM>(small), big);
}

int SetSLDRange(HWND hDlg, int id, int min, int max) {
    return ZEL_SetItem(hDlg, id, MSG_SLD_SETRANGE, static_cast<WPARAM>(min < 0 ? 0 : min),
                       max < min ? 100 : max);
}

int SetSLDStep(HWND hDlg, int id, int step) {
    return ZEL_SetItem(hDlg, id, MSG_SLD_SETSTEP, static_cast<WPARAM>(step), 0);
}

// The value callback is not run, so an owner can call this from its own callback without being
// called back in turn.
int SetSLDValue(HWND hDlg, int id, int value) {
    return ZEL_SetItem(hDlg, id, MSG_SLD_SETVALUE, static_cast<WPARAM>(value), 0);
}

int SetSLDText(HWND hDlg, int id, const char* text) {
    return ZEL_SetItem(hDlg, id, MSG_SLD_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

int SetSLDPaintProc(HWND hDlg, int id, ZEL_SLIDERPAINTPROC proc) {
    return ZEL_SetItemProc(hDlg, id, MSG_SLD_SETPAINTPROC, proc);
}

// A null callback is refused, so through this function a callback can be replaced but not removed.
int SetSLDValueProc(HWND hDlg, int id, ZEL_SLIDERVALUEPROC proc) {
    return ZEL_SetItemProc(hDlg, id, MSG_SLD_SETVALUEPROC, proc);
}

// Because the message is posted, GetSLDValue called right afterwards may still return the old
// value.
int StopSLDMove(HWND hDlg, int id, int ignored) {
    return ZEL_PostItem(hDlg, id, MSG_SLD_STOP, static_cast<WPARAM>(ignored));
}

// controls/zel_spinbutton_basic.cpp
#include "zel_spinbutton_basic.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>

#include "bidi.h"
#include "winlist.h"

// Runs a spin button: two buttons step either a bounded number or the selected field of a date or
// time. Messages reach Message through ZELSpinButtonProc, with Init filling a ZEL_SPINBUTTON
// record for each control and Release clearing it up. A press highlights a button and starts a
// timer; the lift then makes one step, or ends the repeat if that timer has already turned into
// one. The record's state decides which buttons block and which images they show, so it has to be
// refreshed whenever position, range or stopping changes. Colours, images and fonts come from the
// shared spbDefault, which ZEL_SpinButton_UIInit must fill before controls are created, because
// Init copies from it.
ZEL_SPINBUTTONDEFAULT spbDefault;

namespace {

constexpr ZEL_CONTROLCLASS kSpinClass = {
    .name = "zelspinbutton",
    .proc = ZELSpinButtonProc,
    .whiteBackground = false,
};
// A button held for kDownTicks starts to repeat, and then steps once every kRepeatTicks.
constexpr int kDownTicks = 100;
constexpr int kRepeatTicks = 20;
// Buttons are squares as high as the control, but never larger than this; Layout centres them in a
// taller control.
constexpr int kMaxSquare = 60;
constexpr int kFieldMargin = 4;  // between the fields and the control's edges
// The year bounds stand in when a date control is given no positive range. kLastYear also shortens
// January in GetDaysOfMonth.
constexpr int kFirstYear = 2010;
constexpr int kLastYear = 2038;
constexpr UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

ZEL_SPINBUTTONDEFAULT& skin() {
    return spbDefault;
}

// Each row ties a skin key to the member of spbDefault it fills and to a default value. The same
// table serves loading and unloading, so a new skin member needs a row here and the array size
// raised with it.
const std::array<ZEL_SKINROW, 22> kSkin = {{
    {"spb_bgbmpfile", &spbDefault.bg, 0},
    {"spb_leftbmpfile", &spbDefault.left, 0},
    {"spb_rightbmpfile", &spbDefault.right, 0},
    {"spb_leftDIRbmpfile", &spbDefault.leftDIR, 0},
    {"spb_rightDIRbmpfile", &spbDefault.rightDIR, 0},
    {"spb_bgbmpfiledis", &spbDefault.bgdis, 0},
    {"spb_leftbmpfiledis", &spbDefault.leftdis, 0},
    {"spb_rightbmpfiledis", &spbDefault.rightdis, 0},
    {"spb_leftDIRbmpfiledis", &spbDefault.leftDIRdis, 0},
    {"spb_rightDIRbmpfiledis", &spbDefault.rightDIRdis, 0},
    {"spb_bgcolor", &spbDefault.bgcolor, 0x091A4E},
    {"spb_bgcolorhighlight", &spbDefault.bgcolorhighlight, 0x3A5485},
    {"spb_linecolor", &spbDefault.linecolor, 0x032463},
    {"spb_textlinecolor", &spbDefault.textlinecolor, 0x405985},
    {"spb_textcolor", &spbDefault.textcolor, 0xFFFFFF},
    {"spb_bgcolordis", &spbDefault.bgcolordis, 0x0C183D},
    {"spb_bgcolorhighlightdis", &spbDefault.bgcolorhighlightdis, 0x3A5485},
    {"spb_linecolordis", &spbDefault.linecolordis, 0x021E5B},
    {"spb_textlinecolordis", &spbDefault.textlinecolordis, 0x405985},
    // The shipped skin names the disabled text colour so.
    {"pb_textcolordis", &spbDefault.textcolordis, 0x7E98B3},
    {"spb_smallFont", &spbDefault.smallSize, 18, true},
    {"spb_bigFont", &spbDefault.bigSize, 34, true},
}};

// ---- date and time fields ----------------------------------------------------------------------

enum class Part { kYear, kMonth, kDay, kHour, kMinute, kSecond };

// Describes one order of fields. All positions are measured from the template and not from the
// live value, so fields stay put while digits change. In "00:00'00" the seconds begin after the
// width of "00:00'", the third entry of before.
struct FieldLayout {
    int count;
    std::array<Part, ZEL_SPB_FIELDS> parts;
    std::array<const char*, 2> separators;
    const char* templ;
    std::array<const char*, ZEL_SPB_FIELDS> before;  // the template's text before each field
};

constexpr FieldLayout kTimeSec = {
    3, {Part::kHour, Part::kMinute, Part::kSecond}, {":", "'"}, "00:00'00", {"", "00:", "00:00'"}};
// Only the first two parts count here; kSecond merely fills the array and is not reached, since
// loops stop at count.
constexpr FieldLayout kTime = {
    2, {Part::kHour, Part::kMinute, Part::kSecond}, {":", ""}, "00:00", {"", "00:", ""}};
// Indexed by the record's format: 0 is year first, 1 month first, 2 day first.
// MSG_SPB_SETDATAFORMAT checks against the size of this array, so an added order is accepted
// without further change there.
constexpr std::array<FieldLayout, 3> kDates = {{
    {3, {Part::kYear, Part::kMonth, Part::kDay}, {"/", "/"}, "0000/00/00", {"", "0000/", "0000/00/"}},
    {3, {Part::kMonth, Part::kDay, Part::kYear}, {"/", "/"}, "00/00/0000", {"", "00/", "00/00/"}},
    {3, {Part::kDay, Part::kMonth, Part::kYear}, {"/", "/"}, "00/00/0000", {"", "00/", "00/00/"}},
}};

// Relies on the kinds with fields having neighbouring values between SPB_KIND_TIMESEC and
// SPB_KIND_TIME; a kind inserted between them would be treated as one with fields.
bool HasFields(int kind) {
    return kind >= SPB_KIND_TIMESEC && kind <= SPB_KIND_TIME;
}

// Any kind that is not a time falls through to the date orders, so callers test HasFields first.
// The format must already be a valid index.
const FieldLayout& FieldsOf(const ZEL_SPINBUTTON* sp) {
    if (sp->kind == SPB_KIND_TIMESEC) return kTimeSec;
    if (sp->kind == SPB_KIND_TIME) return kTime;
    return kDates[static_cast<std::size_t>(sp->format)];
}

// Hands out a reference into the record, which lets StepField change the value in place whatever
// part is selected.
std::uint16_t& ValueOf(DATE_TIME_S& dt, Part p) {
    switch (p) {
        case Part::kYear:
            return dt.u16Year;
        case Part::kMonth:
            return dt.u16Month;
        case Part::kDay:
            return dt.u16Day;
        case Part::kHour:
            return dt.u16Hour;
        case Part::kMinute:
            return dt.u16Minute;
        default:
            return dt.u16Second;
    }
}

// A value one up or down, on 16 bits as the record holds it.
std::uint16_t Stepped(std::uint16_t v, int button) {
    // Stepping down from 0 gives 65535, not -1. StepField counts on this: its checks for too large
    // a value also catch the step below zero.
    return static_cast<std::uint16_t>(button == 0 ? v - 1 : v + 1);
}

// Pulls the day down into the month; true when it had to move.
bool PullDay(DATE_TIME_S& dt) {
    // Needed after each change of month or year: 31 March stepped to April becomes the 30th, and
    // 29 February 2024 stepped to 2025 becomes the 28th.
    const int days = GetDaysOfMonth(dt.u16Year, dt.u16Month);
    if (dt.u16Day <= days) return false;
    dt.u16Day = static_cast<std::uint16_t>(days);
    return true;
}

// Steps the selected field; the day's field index when the day was pulled into the month, else -1.
int StepField(ZEL_SPINBUTTON* sp, int button) {
    // Works in two stages: the raw value moves by one, then the case for its part wraps it. The
    // caller redraws the stepped field itself and uses the returned index to redraw the day as
    // well.
    const FieldLayout& f = FieldsOf(sp);
    if (sp->field < 0 || sp->field >= f.count) return -1;
    DATE_TIME_S& dt = sp->datetime;
    const Part part = f.parts[static_cast<std::size_t>(sp->field)];
    std::uint16_t& v = ValueOf(dt, part);
    v = Stepped(v, button);
    bool pulled = false;
    switch (part) {
        case Part::kHour:
            // 23 up gives 24 and wraps to 0; 0 down gives 65535 and becomes 23. Minutes and
            // seconds do the same around 60, and no carry goes to the neighbouring field.
            if (v == 24) v = 0;
            if (v > 24) v = 23;
            break;
        case Part::kMinute:
        case Part::kSecond:
            if (v == 60) v = 0;
            if (v > 60) v = 59;
            break;
        case Part::kMonth:
            if (v < 1) v = 12;
            if (v > 12) v = 1;
            // The pull must follow the wrap, because GetDaysOfMonth needs a month from 1 to 12.
            pulled = PullDay(dt);
            break;
        case Part::kDay: {
            // The month's length is read before wrapping, so 1 down lands on the month's last day
            // and that day up lands on 1.
            const int days = GetDaysOfMonth(dt.u16Year, dt.u16Month);
            if (v < 1) v = static_cast<std::uint16_t>(days);
            if (v > days) v = 1;
            break;
        }
        case Part::kYear:
            // Years wrap within the control's range: with 2010 to 2038, 2010 down becomes 2038.
            // The month's length may differ in the new year, hence the pull that follows.
            if (v < sp->min) v = static_cast<std::uint16_t>(sp->max);
            if (v > sp->max) v = static_cast<std::uint16_t>(sp->min);
            pulled = PullDay(dt);
            break;
    }
    if (!pulled) return -1;
    // The day's place depends on the date order: index 2 with the year first, 1 with the month
    // first, 0 with the day first.
    for (int i = 0; i < f.count; ++i)
        if (f.parts[static_cast<std::size_t>(i)] == Part::kDay) return i;
    return -1;
}

void FieldText(const ZEL_SPINBUTTON* sp, int i, char* out, std::size_t size) {
    const Part part = FieldsOf(sp).parts[static_cast<std::size_t>(i)];
    // A copy is taken because ValueOf wants a record it may change, while this one is const.
    DATE_TIME_S dt = sp->datetime;
    std::snprintf(out, size, part == Part::kYear ? "%04d" : "%02d", ValueOf(dt, part));
}

int TextWidth(HDC hdc, const char* text) {
    SIZE size{};
    GetTextExtent(hdc, text, -1, &size);
    return size.cx;
}

// Fields the big font draws wider than the value area would run outside the control: that font
// shrinks until the template fits.
void FitBigFont(HDC hdc, ZEL_SPINBUTTON* sp, const char* templ) {
    // The margin is kept on both sides, so a value area 200 wide leaves 192 for the template.
    const int room = sp->valueRect.right - sp->valueRect.left - 2 * kFieldMargin;
    // Stays selected on return, also when nothing shrinks: LayoutFields measures with whatever
    // font is left in the device context.
    SelectFont(hdc, sp->bigFont);
    // Only the stacked layout shrinks its font, and never below the small size, so the loop ends
    // even when the template still does not fit.
    while (sp->layout != 0 && sp->bigSize > sp->smallSize && TextWidth(hdc, templ) > room) {
        const PLOGFONT smaller = ZEL_CreateFont(sp->bigSize - 1);
        // Without a smaller font the current one stays selected and owned, and the fields are laid
        // out with it.
        if (smaller == nullptr) return;
        // The new font is selected before the old one is released, so the device context does not
        // hold a released font. The skin's font is passed along because sp->bigFont may still be
        // that shared one, copied in Init.
        SelectFont(hdc, smaller);
        ZEL_ReleaseFont(&sp->bigFont, skin().bigFont);
        sp->bigFont = smaller;
        --sp->bigSize;
    }
}

// Turns the value area into one rectangle for each field. It has to run again whenever the value
// area, the date order or the big font changes, since drawing and hit testing both read fieldRect.
void LayoutFields(HWND hwnd, ZEL_SPINBUTTON* sp) {
    const FieldLayout& f = FieldsOf(sp);
    const HDC hdc = GetClientDC(hwnd);
    FitBigFont(hdc, sp, f.templ);
    const RECT& v = sp->valueRect;
    const int fh = GetFontHeight(hdc);
    // Centres the whole template: in a value area from 0 to 200, a template 120 wide starts at 40.
    const int x0 = v.left + (v.right - v.left - TextWidth(hdc, f.templ)) / 2;
    const int y0 = v.top + (v.bottom - v.top - fh) / 2;
    for (int i = 0; i < ZEL_SPB_FIELDS; ++i) {
        RECT& r = sp->fieldRect[i];
        if (i >= f.count) {
            // An emptied rectangle leaves no trace of a third field that this kind does not have.
            r = {};
            continue;
        }
        const char* sample = f.parts[static_cast<std::size_t>(i)] == Part::kYear ? "0000" : "00";
        r.left = x0 + TextWidth(hdc, f.before[static_cast<std::size_t>(i)]);
        r.right = r.left + TextWidth(hdc, sample);
        // Two extra pixels above and below the text leave room for the marker lines, which run
        // along the top and bottom of this rectangle.
        r.top = y0 - 2;
        r.bottom = y0 + fh + 2;
    }
    ReleaseDC(hdc);
}

// ---- the control --------------------------------------------------------------------------------

bool NumericKind(int kind) {
    return kind == SPB_KIND_DIGIT || kind == SPB_KIND_TEXT || kind == SPB_KIND_FRACTION;
}

// Brings the creation data into a state the rest relies on. The order matters: first the bounds,
// then the position inside them, then the step measured against them.
void Correct(ZEL_SPINBUTTONINI& ini) {
    ini.kind = std::max(ini.kind, 0);
    if (ini.kind == SPB_KIND_DATE) {
        if (ini.min <= 0) ini.min = kFirstYear;
        if (ini.max <= 0) ini.max = kLastYear;
    } else {
        ini.min = std::max(ini.min, 0);
        if (ini.max < 0) ini.max = 100;
    }
    // A numeric range may be empty (a station without cameras): nothing to step to.
    if (ini.min > ini.max && !NumericKind(ini.kind)) {
        ini.min = 0;
        ini.max = 100;
    }
    // std::clamp is undefined when the lower bound exceeds the upper, so an empty range is handled
    // apart and parks the position at min.
    ini.pos = ini.min > ini.max ? ini.min : std::clamp(ini.pos, ini.min, ini.max);
    // A step wider than the range falls back to 1, as 20 does in a range from 0 to 10. The
    // subtraction is done in 64 bits so that extreme bounds cannot overflow.
    if (ini.step < 1 || static_cast<long long>(ini.step) > static_cast<long long>(ini.max) - ini.min)
        ini.step = 1;
}

// An empty range blocks both buttons, as a flat one does.
bool EmptyRange(const ZEL_SPINBUTTON* sp) {
    return sp->min > sp->max;
}

// Also corrects the position, not just the state: in a range from 0 to 10, position 12 becomes 10
// and the state ATMAX. The empty range is tested first and leaves the position alone, since there
// is no valid value to pull it to.
void Classify(ZEL_SPINBUTTON* sp) {
    if (EmptyRange(sp) || (sp->pos == sp->min && sp->pos == sp->max)) {
        sp->state = SPB_STATE_FLAT;
    } else if (sp->pos <= sp->min) {
        sp->pos = sp->min;
        sp->state = SPB_STATE_ATMIN;
    } else if (sp->pos >= sp->max) {
        sp->pos = sp->max;
        sp->state = SPB_STATE_ATMAX;
    } else {
        sp->state = SPB_STATE_BETWEEN;
    }
}

// Asks for exactly 1, while StepNumber stops at the ends for any value but 0. Kinds with fields
// are left out because their fields wrap on their own and do not move pos.
bool ClassifiesAfterStep(const ZEL_SPINBUTTON* sp) {
    return sp->stopAtEnds == 1 && NumericKind(sp->kind);
}

// With no classification only a flat or empty range blocks.
void FlatOrBetween(ZEL_SPINBUTTON* sp) {
    sp->state =
        EmptyRange(sp) || (sp->pos == sp->min && sp->pos == sp->max) ? SPB_STATE_FLAT : SPB_STATE_BETWEEN;
}

// Unclassified: nothing blocks but an empty range.
void Unblocked(ZEL_SPINBUTTON* sp) {
    sp->state = EmptyRange(sp) ? SPB_STATE_FLAT : SPB_STATE_BETWEEN;
}

// Button 0 steps down and button 1 steps up, so each is blocked by its own end and both by a flat
// range.
bool Blocks(int state, int button) {
    if (state == SPB_STATE_FLAT) return true;
    return button == 0 ? state == SPB_STATE_ATMIN : state == SPB_STATE_ATMAX;
}

// One numeric step; false when it stood at the end it stops at (nothing else then happens).
bool StepNumber(ZEL_SPINBUTTON* sp, int button) {
    // Widened so that adding the step to a position near the largest int cannot overflow before
    // the result is cut to the range.
    const long long pos = sp->pos, step = sp->step;
    if (button == 0) {
        if (sp->stopAtEnds != 0 && pos <= sp->min) {
            sp->pos = sp->min;
            return false;
        }
        // Without stops the value wraps only from the end itself, so a step never leaves the range.
        sp->pos = sp->stopAtEnds == 0 && pos <= sp->min
                      ? sp->max
                      : static_cast<int>(std::max(pos - step, static_cast<long long>(sp->min)));
    } else {
        if (sp->stopAtEnds != 0 && pos >= sp->max) {
            sp->pos = sp->max;
            return false;
        }
        // In a range from 0 to 10 with step 3, 9 up is cut to 10 and not wrapped. The next step
        // up, now from the end itself, goes to 0 without stops and is refused with them.
        sp->pos = sp->stopAtEnds == 0 && pos >= sp->max
                      ? sp->min
                      : static_cast<int>(std::min(pos + step, static_cast<long long>(sp->max)));
    }
    return true;
}

// Computes all rectangles once, from the size, layout and images that Init has stored. Layout 0
// puts the value between the buttons; any other puts it above them.
void Layout(HWND hwnd, ZEL_SPINBUTTON* sp) {
    const int w = sp->width, h = sp->height;
    const int s = std::min(h, kMaxSquare);
    // At a height of 100 the square is 60 and starts at 20; at a height of 40 it is 40 and starts
    // at 0.
    const int off = h > kMaxSquare ? (h - kMaxSquare) / 2 : 0;
    if (sp->layout == 0) {
        sp->valueRect = {s, 0, w - s, h};
        sp->buttonRect[0] = {0, off, s, off + s};
        sp->buttonRect[1] = {w - s, off, w, off + s};
    } else {
        sp->valueRect = {0, 0, w, h - s};
        sp->buttonRect[0] = {0, h - s, s, h};
        sp->buttonRect[1] = {w - s, h - s, w, h};
    }
    for (int b = 0; b < 2; ++b) {
        // The normal image alone sets the rectangle, and the disabled image is drawn into the same
        // one. Without a normal image the rectangle is empty and DrawImage draws neither.
        const BITMAP* img = sp->btnbmp[b];
        if (img == nullptr) {
            sp->imageRect[b] = {};
            continue;
        }
        // Centres a small image and cuts a large one to the square: in a square of 60, a size of
        // 40 runs from 10 to 50, and a size of 80 fills 0 to 60.
        const auto place = [s](int size, int origin, int* lo, int* hi) {
            *lo = origin + (size > s ? 0 : (s - size) / 2);
            *hi = size > s ? origin + s : *lo + size;
        };
        RECT& r = sp->imageRect[b];
        place(static_cast<int>(img->bmWidth), b == 0 ? 0 : w - s, &r.left, &r.right);
        place(static_cast<int>(img->bmHeight), sp->buttonRect[b].top, &r.top, &r.bottom);
    }
    // Comes last because the fields are centred in the valueRect set above.
    if (HasFields(sp->kind)) LayoutFields(hwnd, sp);
}

// Correct has to run before anything is copied, and Layout after kind, fonts and images are in
// place, since it reads them all.
void Init(HWND hwnd, ZEL_SPINBUTTON* sp, ZEL_SPINBUTTONINI& ini) {
    GetClientRect(hwnd, &sp->client);
    sp->width = sp->client.right;
    sp->height = sp->client.bottom;
    Correct(ini);
    sp->stopAtEnds = ini.stopAtEnds;
    sp->kind = ini.kind;
    sp->min = ini.min;
    sp->max = ini.max;
    sp->pos = ini.pos;
    sp->step = ini.step;
    sp->datetime = ini.datetime;
    sp->layout = ini.layout;
    // The record owns this text: MSG_SPB_SETTEXT frees it before replacing it, and Release frees
    // the last one.
    sp->text = ZEL_NewText(ini.text);
    sp->pressproc = ini.pressproc;
    sp->buttonupproc = ini.buttonupproc;
    // A stopping control of a numeric kind starts with its end button already blocked. Kinds with
    // fields stay unblocked, as their fields wrap.
    if (sp->stopAtEnds == 1) {
        Unblocked(sp);
        if (NumericKind(sp->kind)) Classify(sp);
    } else {
        FlatOrBetween(sp);
    }
    const ZEL_SPINBUTTONDEFAULT& s = skin();
    sp->smallSize = s.smallSize;
    sp->bigSize = s.bigSize;
    // Fonts and images are shared with the skin at first. A control gets fonts of its own only by
    // shrinking or MSG_SPB_SETFONT, which is why each release names the skin's font too.
    sp->smallFont = s.smallFont;
    sp->bigFont = s.bigFont;
    sp->bgbmp = s.bg.bmp;
    sp->bgbmpdis = s.bgdis.bmp;
    // A fraction uses the DIR pair of images; the choice is made here once and the drawing code
    // need not know the kind.
    const bool fraction = sp->kind == SPB_KIND_FRACTION;
    sp->btnbmp[0] = fraction ? s.leftDIR.bmp : s.left.bmp;
    sp->btnbmp[1] = fraction ? s.rightDIR.bmp : s.right.bmp;
    sp->btnbmpdis[0] = fraction ? s.leftDIRdis.bmp : s.leftdis.bmp;
    sp->btnbmpdis[1] = fraction ? s.rightDIRdis.bmp : s.rightdis.bmp;
    sp->bgcolor = s.bgcolor;
    sp->bgcolorhighlight = s.bgcolorhighlight;
    sp->linecolor = s.linecolor;
    sp->textlinecolor = s.textlinecolor;
    sp->textcolor = s.textcolor;
    sp->bgcolordis = s.bgcolordis;
    sp->bgcolorhighlightdis = s.bgcolorhighlightdis;
    sp->linecolordis = s.linecolordis;
    sp->textlinecolordis = s.textlinecolordis;
    sp->textcolordis = s.textcolordis;
    Layout(hwnd, sp);
}

// Timers go first, so that none is left running for a record on its way out.
void Release(HWND hwnd, ZEL_SPINBUTTON* sp) {
    KillTimer(hwnd, TIMER_SPINBUTTON_DOWN);
    KillTimer(hwnd, TIMER_SPINBUTTON_REPEAT);
    ZEL_FreeText(&sp->text);
    ZEL_ReleaseFont(&sp->smallFont, skin().smallFont);
    ZEL_ReleaseFont(&sp->bigFont, skin().bigFont);
    CLDeleteWindow(hwnd);
}

// ---- drawing --------------------------------------------------------------------------------------

// The enabled background under the rectangle, as the whole client area has it.
void RestoreBack(HDC hdc, const ZEL_SPINBUTTON* sp, const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Nothing to restore in a rectangle without area, such as one that was emptied in the layout.
    if (w <= 0 || h <= 0) return;
    if (sp->bgbmp != nullptr) {
        // The bitmap is scaled to the whole control and the part starting at the rectangle's own
        // corner is taken. Scaling it to the small rectangle instead would leave a visible patch.
        FillBoxWithBitmapPart(hdc, r.left, r.top, w, h, sp->width, sp->height, sp->bgbmp, r.left, r.top);
        return;
    }
    ZEL_FillBack(hdc, r, nullptr, sp->bgcolor);
}

void DrawImage(HDC hdc, const RECT& r, const BITMAP* bmp) {
    if (bmp == nullptr || r.right <= r.left) return;
    FillBoxWithBitmap(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, bmp);
}

// Button 0 shows its normal image while it can step down, button 1 while it can step up.
bool ShowsNormal(int state, int button) {
    // The exact opposite of Blocks over the four states: at ATMAX button 0 is normal and button 1
    // is not.
    return state == SPB_STATE_BETWEEN || state == (button == 0 ? SPB_STATE_ATMAX : SPB_STATE_ATMIN);
}

// Draws straight to the client area after a press or step, without a full repaint. The caller
// passes the state from before the step, because sp->state may already hold the new one.
void DrawButton(HWND hwnd, const ZEL_SPINBUTTON* sp, int b, int oldState) {
    const HDC hdc = GetClientDC(hwnd);
    if (sp->pressed != 0)
        ZEL_FillBack(hdc, sp->buttonRect[b], nullptr, sp->bgcolorhighlight);
    else
        RestoreBack(hdc, sp, sp->buttonRect[b]);
    DrawImage(hdc, sp->imageRect[b], ShowsNormal(sp->state, b) ? sp->btnbmp[b] : sp->btnbmpdis[b]);
    // A step away from an end frees the opposite button, which then has to lose its disabled
    // image. Stepping down from 10 in a range from 0 to 10 turns ATMAX into BETWEEN, so button 1
    // is redrawn as well.
    for (int other = 0; other < 2; ++other) {
        const int blockedBefore = other == 0 ? SPB_STATE_ATMIN : SPB_STATE_ATMAX;
        if (oldState == blockedBefore && ShowsNormal(sp->state, other)) {
            RestoreBack(hdc, sp, sp->buttonRect[other]);
            DrawImage(hdc, sp->imageRect[other], sp->btnbmp[other]);
        }
    }
    ReleaseDC(hdc);
}

// Restoring a button or the value area that begins at the top edge paints over this line, so it is
// drawn again after each click or repeat.
void TopLine(HWND hwnd, const ZEL_SPINBUTTON* sp) {
    const HDC hdc = GetClientDC(hwnd);
    ZEL_DrawTopLine(hdc, sp->width, sp->linecolor);
    ReleaseDC(hdc);
}

// The background mode is transparent so that text leaves the bitmap beneath it visible. The font
// follows the layout: big when stacked, small when in a row.
void TextLook(HDC hdc, const ZEL_SPINBUTTON* sp) {
    SetBkMode(hdc, BM_TRANSPARENT);
    SetTextColor(hdc, sp->disabled ? sp->textcolordis : sp->textcolor);
    SelectFont(hdc, sp->layout != 0 ? sp->bigFont : sp->smallFont);
}

// The value of a numeric kind; false when nothing is shown (a fraction without caption).
bool ValueText(HWND hwnd, const ZEL_SPINBUTTON* sp, char* out, std::size_t size) {
    switch (sp->kind) {
        case SPB_KIND_DIGIT:
            std::snprintf(out, size, "%d", sp->pos);
            return true;
        case SPB_KIND_TEXT:
            std::snprintf(out, size, "%s", sp->text != nullptr ? sp->text : "");
            return true;
        case SPB_KIND_FRACTION: {
            const char* caption = GetWindowCaption(hwnd);
            if (caption == nullptr || caption[0] == '\0') return false;
            // Shows position and upper bound, for instance "3/8". The caption only switches the
            // display on; its words are not used.
            std::snprintf(out, size, "%d/%d", sp->pos, sp->max);
            return true;
        }
        default:
            return false;
    }
}

void DrawValue(HWND hwnd, HDC hdc, const ZEL_SPINBUTTON* sp, std::size_t size) {
    char text[32];
    // The size limits how much text is shown: 20 keeps 19 characters and the terminator. The
    // minimum keeps the write inside the local buffer whatever the caller asks for.
    if (!ValueText(hwnd, sp, text, std::min(size, sizeof text))) return;
    TextLook(hdc, sp);
    RECT r = sp->valueRect;
    DrawTextBidi(hdc, text, -1, &r, kCentred);
}

void DrawMarker(HDC hdc, const ZEL_SPINBUTTON* sp, int f) {
    // Accepts an index outside the fields, such as -1, and then draws nothing.
    if (f < 0 || f >= FieldsOf(sp).count) return;
    const RECT& r = sp->fieldRect[f];
    SetPenColor(hdc, sp->textlinecolor);
    MoveTo(hdc, r.left, r.top);
    LineTo(hdc, r.right, r.top);
    MoveTo(hdc, r.left, r.bottom);
    LineTo(hdc, r.right, r.bottom);
}

void DrawField(HDC hdc, const ZEL_SPINBUTTON* sp, int i, RECT r) {
    char text[8];
    FieldText(sp, i, text, sizeof text);
    DrawTextBidi(hdc, text, -1, &r, kCentred);
}

void DrawFields(HDC hdc, const ZEL_SPINBUTTON* sp) {
    const FieldLayout& f = FieldsOf(sp);
    TextLook(hdc, sp);
    for (int i = 0; i < f.count; ++i) DrawField(hdc, sp, i, sp->fieldRect[i]);
    for (int i = 0; i + 1 < f.count; ++i) {
        // A separator is centred in the gap between two neighbouring fields, so n fields take n -
        // 1 separators.
        RECT r = {sp->fieldRect[i].right, sp->fieldRect[0].top, sp->fieldRect[i + 1].left,
                  sp->fieldRect[0].bottom};
        DrawTextBidi(hdc, f.separators[static_cast<std::size_t>(i)], -1, &r, kCentred);
    }
    DrawMarker(hdc, sp, sp->field);
}

// After a step: the field's text anew, the marker lines around it left standing.
void RedrawField(HWND hwnd, const ZEL_SPINBUTTON* sp, int i) {
    // Step passes -1 when no day was pulled, and this check makes that call harmless.
    if (i < 0 || i >= FieldsOf(sp).count) return;
    const HDC hdc = GetClientDC(hwnd);
    RECT inner = sp->fieldRect[i];
    ++inner.top;
    --inner.bottom;
    RestoreBack(hdc, sp, inner);
    TextLook(hdc, sp);
    // Centred in what was restored, as in the whole field: on the background, not over it.
    DrawField(hdc, sp, i, inner);
    ReleaseDC(hdc);
}

void MoveMarker(HWND hwnd, ZEL_SPINBUTTON* sp, int f) {
    const HDC hdc = GetClientDC(hwnd);
    if (sp->field >= 0 && sp->field < FieldsOf(sp).count) {
        const RECT& old = sp->fieldRect[sp->field];
        // The old lines are wiped while sp->field still names the old field. Each strip is one
        // pixel high and reaches past the right edge, to cover the end point given to LineTo.
        RestoreBack(hdc, sp, {old.left, old.top, old.right + 1, old.top + 1});
        RestoreBack(hdc, sp, {old.left, old.bottom, old.right + 1, old.bottom + 1});
    }
    sp->field = f;
    DrawMarker(hdc, sp, f);
    ReleaseDC(hdc);
}

void RedrawValue(HWND hwnd, const ZEL_SPINBUTTON* sp) {
    char probe[32];
    // Asked beforehand so that the background is left alone when there would be no value to draw
    // on it.
    if (!ValueText(hwnd, sp, probe, sizeof probe)) return;
    const HDC hdc = GetClientDC(hwnd);
    RestoreBack(hdc, sp, sp->valueRect);
    DrawValue(hwnd, hdc, sp, 30);
    ReleaseDC(hdc);
}

void Paint(HWND hwnd, ZEL_SPINBUTTON* sp) {
    const HDC hdc = BeginPaint(hwnd);
    // A custom painter replaces all drawing below, yet BeginPaint and EndPaint stay here, so it
    // must not call them itself.
    if (sp->paintproc != nullptr) {
        sp->paintproc(hwnd, hdc, sp);
        EndPaint(hwnd, hdc);
        return;
    }
    if (!sp->disabled) {
        ZEL_FillBack(hdc, sp->client, sp->bgbmp, sp->bgcolor);
        ZEL_DrawTopLine(hdc, sp->width, sp->linecolor);
        // pressed holds the button's index plus one, with 0 for none, hence the subtraction.
        if (sp->pressed != 0)
            ZEL_FillBack(hdc, sp->buttonRect[sp->pressed - 1], nullptr, sp->bgcolorhighlight);
        for (int b = 0; b < 2; ++b)
            DrawImage(hdc, sp->imageRect[b], Blocks(sp->state, b) ? sp->btnbmpdis[b] : sp->btnbmp[b]);
    } else {
        ZEL_FillBack(hdc, sp->client, sp->bgbmpdis, sp->bgcolordis);
        ZEL_DrawTopLine(hdc, sp->width, sp->linecolordis);
        for (int b = 0; b < 2; ++b) DrawImage(hdc, sp->imageRect[b], sp->btnbmpdis[b]);
    }
    if (HasFields(sp->kind))
        DrawFields(hdc, sp);
    else
        DrawValue(hwnd, hdc, sp, 20);
    EndPaint(hwnd, hdc);
}

// ---- stepping -----------------------------------------------------------------------------------

void CallBack(HWND hwnd, ZEL_SPINBUTTON* sp, int b) {
    if (sp->buttonupproc != nullptr) sp->buttonupproc(hwnd, sp, b);
}

// One step of the held or clicked button: false when a stopping end left nothing to do.
bool Step(HWND hwnd, ZEL_SPINBUTTON* sp, int b, bool classify) {
    // Kinds with fields touch at most two fields and report no stopping end, since each field
    // wraps.
    if (HasFields(sp->kind)) {
        const int pulledDay = StepField(sp, b);
        RedrawField(hwnd, sp, sp->field);
        RedrawField(hwnd, sp, pulledDay);
        return true;
    }
    if (!StepNumber(sp, b)) return false;
    // Repeated steps pass classify as false: the state stays as it was during the hold, and
    // EndRepeat settles it once at the end.
    if (classify && ClassifiesAfterStep(sp)) Classify(sp);
    // The callback runs before the redraw, so a text it sets is the one drawn; MSG_SPB_SETTEXT
    // does not redraw by itself.
    CallBack(hwnd, sp, b);
    RedrawValue(hwnd, sp);
    return true;
}

void Click(HWND hwnd, ZEL_SPINBUTTON* sp, int b) {
    // The old state is kept for DrawButton, and pressed is cleared before drawing so that the
    // button appears without its highlight.
    const int old = sp->state;
    const bool held = sp->pressed != 0;
    sp->pressed = 0;
    if (!Step(hwnd, sp, b, true)) {
        // A released button never stays drawn held, even at a stopping end.
        if (held) DrawButton(hwnd, sp, b, old);
        return;
    }
    DrawButton(hwnd, sp, b, old);
    TopLine(hwnd, sp);
}

// Catches up on what repeating left out. Held from 8 to 10 in a range that ends at 10, the state
// is still BETWEEN here; Classify makes it ATMAX, and the button is drawn disabled.
void EndRepeat(HWND hwnd, ZEL_SPINBUTTON* sp, int b) {
    const int old = sp->state;
    sp->pressed = 0;
    if (ClassifiesAfterStep(sp)) Classify(sp);
    DrawButton(hwnd, sp, b, old);
    TopLine(hwnd, sp);
    CallBack(hwnd, sp, b);
}

void StopTimers(HWND hwnd) {
    KillTimer(hwnd, TIMER_SPINBUTTON_DOWN);
    KillTimer(hwnd, TIMER_SPINBUTTON_REPEAT);
}

void Press(HWND hwnd, ZEL_SPINBUTTON* sp, LPARAM lParam) {
    if (!ZEL_TakePress(&sp->lastTouch, ZEL_DEBOUNCE_MS)) return;
    const int x = LOSWORD(lParam), y = HISWORD(lParam);
    // While a button is held, b starts from that button and the search is skipped, so a second
    // press anywhere ends at the check below. With none held it starts at -1.
    int b = sp->pressed - 1;
    for (int i = 0; b < 0 && i < 2; ++i)
        if (ZEL_StrictlyInside(sp->buttonRect[i], x, y)) b = i;
    if (b >= 0) {
        if (Blocks(sp->state, b) || sp->pressed == b + 1) return;
        sp->pressed = b + 1;
        // Current state serves as the old one too, so the opposite button is not redrawn.
        DrawButton(hwnd, sp, b, sp->state);
        // Held buttons are entered here and taken out by CLDeleteWindow in Lift, or when the
        // control is disabled.
        CLAddWindow(hwnd, static_cast<int>(GetDlgCtrlID(hwnd)), ZEL_CONTROL_CAPTURE);
        if (sp->pressproc != nullptr) sp->pressproc();
        // Starts the first of two timers; when it fires, Message swaps it for the repeating one.
        if (!IsTimerInstalled(hwnd, TIMER_SPINBUTTON_DOWN)) SetTimer(hwnd, TIMER_SPINBUTTON_DOWN, kDownTicks);
        return;
    }
    if (!HasFields(sp->kind)) return;
    for (int f = 0; f < FieldsOf(sp).count; ++f) {
        if (!ZEL_StrictlyInside(sp->fieldRect[f], x, y)) continue;
        // Pressing the field already selected leaves the marker alone but still calls pressproc.
        if (f != sp->field) MoveMarker(hwnd, sp, f);
        if (sp->pressproc != nullptr) sp->pressproc();
        return;
    }
}

void Lift(HWND hwnd, ZEL_SPINBUTTON* sp) {
    // Noted before the check for a held button, so that lifts which end no press count as well.
    ZEL_NoteTouch(&sp->lastTouch);
    if (sp->pressed == 0) return;
    const int b = sp->pressed - 1;
    CLDeleteWindow(hwnd);
    // The running repeat timer is the sign that steps were already made during the hold. Clicking
    // here as well would add one step too many.
    if (IsTimerInstalled(hwnd, TIMER_SPINBUTTON_REPEAT)) {
        KillTimer(hwnd, TIMER_SPINBUTTON_REPEAT);
        EndRepeat(hwnd, sp, b);
        return;
    }
    KillTimer(hwnd, TIMER_SPINBUTTON_DOWN);
    // A hold shorter than the first timer becomes a plain click. The state is asked again because
    // a message such as MSG_SPB_SETRANGE may have changed it since the press.
    if (!Blocks(sp->state, b)) {
        Click(hwnd, sp, b);
        return;
    }
    // The button became blocked while held: it is let go all the same.
    sp->pressed = 0;
    DrawButton(hwnd, sp, b, sp->state);
}

LRESULT Message(HWND hwnd, ZEL_SPINBUTTON* sp, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_PAINT:
            Paint(hwnd, sp);
            return 0;
        case MSG_LBUTTONDOWN:
            Press(hwnd, sp, lParam);
            return DefaultControlProc(hwnd, msg, wParam, lParam);
        case MSG_LBUTTONUP:
            Lift(hwnd, sp);
            return DefaultControlProc(hwnd, msg, wParam, lParam);
        case MSG_TIMER:
            if (static_cast<int>(wParam) == TIMER_SPINBUTTON_DOWN) {
                // The first timer fires once: it is replaced here by the faster repeating one,
                // whose ticks step only while a button is held.
                KillTimer(hwnd, TIMER_SPINBUTTON_DOWN);
                SetTimer(hwnd, TIMER_SPINBUTTON_REPEAT, kRepeatTicks);
            } else if (static_cast<int>(wParam) == TIMER_SPINBUTTON_REPEAT && sp->pressed != 0) {
                Step(hwnd, sp, sp->pressed - 1, false);
            }
            return 0;
        case MSG_KILLFOCUS:
            if (IsTimerInstalled(hwnd, TIMER_SPINBUTTON_REPEAT)) {
                CLDeleteWindow(hwnd);
                // The repeat ends through these messages: MSG_SPB_CLICKBTN makes Click clear
                // pressed and then stops the timers. A blocked button does neither there, so one
                // is sent for each button.
                SendNotifyMessage(hwnd, MSG_SPB_CLICKBTN, 0, 0);
                SendNotifyMessage(hwnd, MSG_SPB_CLICKBTN, 1, 0);
            }
            return 0;
        case MSG_ENABLE: {
            const bool enable = wParam == 1;
            // Repeating the current setting changes nothing and causes no redraw.
            if (enable == (sp->disabled == 0)) return 0;
            if (enable) {
                sp->disabled = 0;
            } else {
                // Disabling drops a hold in progress; with pressed at 0, the lift that follows
                // makes no step.
                StopTimers(hwnd);
                sp->pressed = 0;
                sp->disabled = 1;
                CLDeleteWindow(hwnd);
            }
            ZEL_KeepEnabledStyle(hwnd, enable);
            ZEL_Redraw(hwnd);
            return DefaultControlProc(hwnd, msg, wParam, lParam);
        }
        case MSG_SPB_SETRANGE:
            sp->min = static_cast<int>(wParam);
            sp->max = static_cast<int>(lParam);
            // With stops, the position is pulled into the new range: 50 becomes 10 when the range
            // turns to 0 to 10. Without them only the state is set anew and the position stays as
            // it was.
            if (sp->stopAtEnds != 0)
                Classify(sp);
            else
                FlatOrBetween(sp);
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_SPB_SETSTEP: {
            // A negative step counts as its size: a step never walks the value out of its range.
            const long long step = static_cast<int>(wParam);
            // Computed in 64 bits, because the size of the smallest int does not fit an int; it is
            // cut to INT_MAX.
            sp->step = static_cast<int>(std::min<long long>(step < 0 ? -step : step, INT_MAX));
            return 0;
        }
        case MSG_SPB_SETPOS:
            sp->pos = static_cast<int>(wParam);
            // Classify also clamps, so a stopping control never keeps a position beyond its ends,
            // provided its range is not empty.
            if (sp->stopAtEnds != 0)
                Classify(sp);
            else
                Unblocked(sp);
            if (IsWindowVisible(hwnd)) ZEL_Redraw(hwnd);
            return 0;
        case MSG_SPB_SETTEXT:
            ZEL_FreeText(&sp->text);
            sp->text = ZEL_NewText(reinterpret_cast<const char*>(lParam));
            return 0;
        case MSG_SPB_SETBKCOLOR:
            sp->bgcolor = static_cast<gal_pixel>(lParam);
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_SPB_SETDATAFORMAT:
            // This check keeps format a valid index, which FieldsOf uses without testing.
            if (lParam < 0 || lParam >= static_cast<LPARAM>(kDates.size())) return 0;
            sp->format = static_cast<int>(lParam);
            // Year and two-digit fields change places, so their rectangles must be measured anew
            // before the redraw.
            if (HasFields(sp->kind)) LayoutFields(hwnd, sp);
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_SPB_SETPAINTPROC:
            sp->paintproc = reinterpret_cast<ZEL_SPINBUTTONPAINTPROC>(lParam);
            return 0;
        case MSG_SPB_SETBUTTONUPPROC:
            sp->buttonupproc = reinterpret_cast<ZEL_SPINBUTTONUPPROC>(lParam);
            return 0;
        case MSG_SPB_GETPOS:
            return sp->pos;
        case MSG_SPB_GETTIME:
            // Gives the address of the control's own record, not a copy: it follows later steps
            // and is valid only as long as the control.
            return reinterpret_cast<LRESULT>(&sp->datetime);
        case MSG_SPB_SETTIME: {
            const auto* src = reinterpret_cast<const unsigned char*>(lParam);
            if (src == nullptr) return 0;
            // Six 16-bit fields copied bytewise: the source need not be aligned.
            std::memcpy(&sp->datetime, src, 6 * sizeof(std::uint16_t));
            ZEL_Redraw(hwnd);
            return 0;
        }
        case MSG_SPB_CLICKBTN: {
            // Read as a signed value so that a negative index is seen as such and dropped.
            const auto b = static_cast<std::intptr_t>(wParam);
            if (b < 0 || b > 1) return 0;
            if (Blocks(sp->state, static_cast<int>(b))) return DefaultControlProc(hwnd, msg, wParam, lParam);
            Click(hwnd, sp, static_cast<int>(b));
            // A click from outside may arrive during a hold; stopping the timers keeps the button
            // from repeating after Click has cleared pressed.
            StopTimers(hwnd);
            return 0;
        }
        case MSG_SPB_SETLOOP:
            // Mind the sense of the value: anything but 0 stops at the ends, and 0 lets the number
            // wrap.
            sp->stopAtEnds = static_cast<int>(wParam);
            // The ends are not classified here, so at 10 in a range from 0 to 10 the up button
            // looks free. StepNumber still refuses the step if stopping is on.
            Unblocked(sp);
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_SPB_SETFONT:
            ZEL_ResizeFont(&sp->smallFont, &sp->smallSize, static_cast<int>(wParam), skin().smallFont);
            ZEL_ResizeFont(&sp->bigFont, &sp->bigSize, static_cast<int>(lParam), skin().bigFont);
            // The new big font may be too wide for the fields; laying them out again shrinks it in
            // the stacked layout and measures the rectangles afresh.
            if (HasFields(sp->kind)) LayoutFields(hwnd, sp);
            ZEL_Redraw(hwnd);
            return 0;
        default:
            return DefaultControlProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

// January of kLastYear has a single day here, so a date moved into that month is pulled to the
// 1st. Leap years follow the Gregorian rule: 2000 and 2024 give 29 for February, 1900 gives 28.
// Months outside 1 to 12 count as 31 days.
int GetDaysOfMonth(int year, int month) {
    if (year == kLastYear && month == 1) return 1;
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 29 : 28;
        default:
            return 31;
    }
}

BOOL RegisterZELSpinButtonControl() {
    return ZEL_RegisterClass(kSpinClass);
}

BOOL UnregisterZELSpinButtonControl() {
    return ZEL_UnregisterClass(kSpinClass);
}

// The class must be registered first. pAddData carries the starting values that Init corrects and
// copies into the record.
HWND CreateZELSpinButtonWindow(HWND parent, int id, const RECT* rc, ZEL_SPINBUTTONINI* pAddData) {
    return ZEL_CreateControl(kSpinClass, parent, id, rc, pAddData, "", WS_VISIBLE, WS_EX_NONE);
}

// Creation, destruction and everything between go through ZEL_RecordProc, which is given Init,
// Release and Message to work with.
LRESULT ZELSpinButtonProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_SPINBUTTON, ZEL_SPINBUTTONINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

// Can be called again to change the style: the previous images and fonts are released first. On
// the first call spbDefault is still zero, being a global. Fonts come after the skin because their
// sizes are read from it, with 18 and 34 as defaults.
void ZEL_SpinButton_UIInit(int style) {
    ZEL_SpinButton_UIDeInit();
    ZEL_LoadSkin("SPINBUTTON", "", style, kSkin);
    spbDefault.smallFont = ZEL_CreateFont(spbDefault.smallSize);
    spbDefault.bigFont = ZEL_CreateFont(spbDefault.bigSize);
}

// Passes nullptr where the controls pass the skin's font, since these are the skin's own.
void ZEL_SpinButton_UIDeInit() {
    ZEL_UnloadSkin(kSkin);
    ZEL_ReleaseFont(&spbDefault.smallFont, nullptr);
    ZEL_ReleaseFont(&spbDefault.bigFont, nullptr);
}

int GetSPBPos(HWND hDlg, int id) {
    return static_cast<int>(ZEL_AskItem(hDlg, id, MSG_SPB_GETPOS, 0, 0, -1));
}

// The result points into the control's record, so a change made through it is not redrawn;
// SetSPBTime stores and redraws.
DATE_TIME_S* GetSPBTime(HWND hDlg, int id) {
    return reinterpret_cast<DATE_TIME_S*>(ZEL_AskItem(hDlg, id, MSG_SPB_GETTIME, 0, 0, 0));
}

int SetSPBTime(HWND hDlg, int id, const DATE_TIME_S* time) {
    return ZEL_SetItem(hDlg, id, MSG_SPB_SETTIME, 0, reinterpret_cast<LPARAM>(time));
}

int SetSPBBKColor(HWND hDlg, int id, gal_pixel color) {
    return ZEL_SetItem(hDlg, id, MSG_SPB_SETBKCOLOR, 0, static_cast<LPARAM>(color));
}

int SetSPBFont(HWND hDlg, int id, int small, int big) {
    return ZEL_SetItem(hDlg, id, MSG_SPB_SETFONT, static_cast<WPARAM>(small), big);
}

// Adjusts the bounds before sending: -5 to 20 becomes 0 to 20, and 5 to 3 becomes 5 to 100. The
// message itself takes bounds as they are.
int SetSPBRange(HWND hDlg, int id, int min, int max) {
    return ZEL_SetItem(hDlg, id, MSG_SPB_SETRANGE, static_cast<WPARAM>(min < 0 ? 0 : min),
                       max < min ? 100 : max);
}

// The sign is dropped by the handler, so -5 steps by 5; direction comes from the button alone.
int SetSPBStep(HWND hDlg, int id, int step) {
    return ZEL_SetItem(hDlg, id, MSG_SPB_SETSTEP, static_cast<WPARAM>(step), 0);
}

int SetSPBPos(HWND hDlg, int id, int pos) {
    return ZEL_SetItem(hDlg, id, MSG_SPB_SETPOS, static_cast<WPARAM>(pos), 0);
}

// Takes 0, 1 or 2, in the order of kDates; the handler ignores anything else.
int SetSPBDataFormat(HWND hDlg, int id, int format) {
    return ZEL_SetItem(hDlg, id, MSG_SPB_SETDATAFORMAT, 0, format);
}

// Does not redraw: the new text shows at the next paint, or at once when set from the button
// callback during a step.
int SetSPBText(HWND hDlg, int id, const char* text) {
    return ZEL_SetItem(hDlg, id, MSG_SPB_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// A null proc brings back the built-in drawing.
int SetSPBPaintProc(HWND hDlg, int id, ZEL_SPINBUTTONPAINTPROC proc) {
    return ZEL_SetItemProc(hDlg, id, MSG_SPB_SETPAINTPROC, proc);
}

int SetSPBButtonUpProc(HWND hDlg, int id, ZEL_SPINBUTTONUPPROC proc) {
    return ZEL_SetItemProc(hDlg, id, MSG_SPB_SETBUTTONUPPROC, proc);
}

// Index 0 steps down and 1 up. It goes through ZEL_PostItem, unlike the setters around it, so do
// not count on the position having changed on return.
int SetSPBClickBtn(HWND hDlg, int id, int index) {
    return ZEL_PostItem(hDlg, id, MSG_SPB_CLICKBTN, static_cast<WPARAM>(index));
}

// Despite the name, a flag of 0 turns wrapping on and any other value makes the number stop at its
// ends.
int SetSPBLoop(HWND hDlg, int id, int flag) {
    return ZEL_SetItem(hDlg, id, MSG_SPB_SETLOOP, static_cast<WPARAM>(flag), 0);
}

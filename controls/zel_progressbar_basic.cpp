// controls/zel_progressbar_basic.cpp
#include "zel_progressbar_basic.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>

#include "bidi.h"
#include "langtext.h"
#include "osa_Time.h"

// Draws a progress bar that can be stepped by its owner, run by a timer as a clock, or show a
// moving block in busy mode. The creation record is repaired, then turned by Init into fixed
// geometry and two looks copied from the shared skin, so the skin must be loaded before a bar is
// created. Messages change the position, and the drawing turns it into a fill width through
// RawFill. A full paint goes through DrawBar, while steps and ticks paint only the part of the
// track that changed. The SetPB functions wrap the messages for a control addressed by dialog and
// id.
ZEL_PROGRESSBARDEFAULT pbDefault;

namespace {

constexpr ZEL_CONTROLCLASS kProgressClass = {
    .name = "zelprogress",
    .proc = ZELProgressBarProc,
    .whiteBackground = false,
};
constexpr int kMargin = 8;
constexpr int kLabelMargin = 94;  // kind 2: the min and max labels' columns; also the time label's width
constexpr int kCapWidth = 15;     // without a left-cap picture
constexpr int kCapHeight = 20;
constexpr int kTrackHeight = 14;  // without an empty-track picture
constexpr int kBlock = 60;        // busy mode
constexpr int kSweepSteps = 20;
// Time positions are shown divided by 1000, so one tick adds 0.10 to the label.
constexpr int kTimeStep = 100;
constexpr int kSmallestCaptionFont = 12;
constexpr UINT kLeft = DT_VCENTER | DT_SINGLELINE;
constexpr UINT kRight = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;

const std::array<ZEL_SKINROW, 20> kSkin = {{
    {"bgbmpfile", &pbDefault.normal.bgbmp, 0},
    {"leftbmpfile", &pbDefault.normal.leftbmp, 0},
    {"rightbmpfile", &pbDefault.normal.rightbmp, 0},
    {"middlebmpfile", &pbDefault.normal.middlebmp, 0},
    {"emptybmpfile", &pbDefault.normal.emptybmp, 0},
    {"fullbmpfile", &pbDefault.normal.fullbmp, 0},
    {"bgcolor", &pbDefault.normal.bgcolor, 0x0E1632},
    {"emptycolor", &pbDefault.normal.emptycolor, 0x8292A3},
    {"fullcolor", &pbDefault.normal.fullcolor, 0xFFFFFF},
    {"textcolor", &pbDefault.normal.textcolor, 0xFFFFFF},
    {"bgbmpfiledis", &pbDefault.disabled.bgbmp, 0},
    {"leftbmpfiledis", &pbDefault.disabled.leftbmp, 0},
    {"rightbmpfiledis", &pbDefault.disabled.rightbmp, 0},
    {"middlebmpfiledis", &pbDefault.disabled.middlebmp, 0},
    {"emptybmpfiledis", &pbDefault.disabled.emptybmp, 0},
    {"fullbmpfiledis", &pbDefault.disabled.fullbmp, 0},
    {"bgcolordis", &pbDefault.disabled.bgcolor, 0x091A4E},
    {"emptycolordis", &pbDefault.disabled.emptycolor, 0x243970},
    {"fullcolordis", &pbDefault.disabled.fullcolor, 0x5D7BA1},
    {"textcolordis", &pbDefault.disabled.textcolor, 0x7E98B3},
}};

// The values are listed in the member order of ZEL_PROGRESSLOOK, so a change to that order has to
// be made here too. Pictures are taken over as pointers into the skin.
ZEL_PROGRESSLOOK LookFrom(const ZEL_PROGRESSSKIN& s) {
    return {s.bgbmp.bmp,   s.leftbmp.bmp, s.rightbmp.bmp, s.middlebmp.bmp, s.emptybmp.bmp,
            s.fullbmp.bmp, s.bgcolor,     s.emptycolor,   s.fullcolor,     s.textcolor};
}

// Goes through the signed type of pointer size, so a negative int that was cast to WPARAM comes
// back negative.
int IntArg(WPARAM v) {
    return static_cast<int>(static_cast<std::intptr_t>(v));
}

// A position moved by a step, held within int.
int Advanced(int pos, int step) {
    // The sum is formed in long long, as an int sum could overflow: INT_MAX plus 100 stays
    // INT_MAX.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(pos) + step, INT_MIN, INT_MAX));
}

// Brings the creation values into a usable state, in an order where each check relies on the ones
// before: the range first, then the position inside it, then the step. A range of 200 to 150
// becomes 0 to 100, a position of 150 then becomes 0, and a step of 100 is as long as the range
// and becomes 1.
void Repair(ZEL_PROGRESSBARINI& ini) {
    ini.kind = std::max(ini.kind, 0);
    ini.unit = std::max(ini.unit, 0);
    ini.min = std::max(ini.min, 0);
    if (ini.max < 1) ini.max = 100;
    if (ini.min >= ini.max) {
        ini.min = 0;
        ini.max = 100;
    }
    if (ini.pos < ini.min || ini.pos > ini.max) ini.pos = ini.min;
    if (ini.step < 1 || static_cast<long long>(ini.step) >= static_cast<long long>(ini.max) - ini.min)
        ini.step = 1;
}

// Unit 0 makes the bar a clock: its step is fixed, its labels appear, and it obeys play, pause and
// stop.
bool TimeMode(const ZEL_PROGRESSBAR* pb) {
    return pb->unit == 0;
}

bool HasBands(const ZEL_PROGRESSBAR* pb) {
    return pb->kind == 1 || pb->kind == 2;
}

const ZEL_PROGRESSLOOK& LookOf(const ZEL_PROGRESSBAR* pb) {
    return pb->disabled ? pb->lookdis : pb->look;
}

// The old caption is freed before the new one is read, so text must not point into it.
void SetCaption(ZEL_PROGRESSBAR* pb, const char* text) {
    ZEL_FreeText(&pb->text);
    pb->text = ZEL_NewText(text);
}

void Init(HWND hwnd, ZEL_PROGRESSBAR* pb, const ZEL_PROGRESSBARINI& ini) {
    pb->kind = ini.kind;
    pb->unit = ini.unit;
    pb->min = ini.min;
    pb->max = ini.max;
    pb->pos = ini.pos;
    // A time bar ignores the step from the creation record, since its ticks are of fixed length.
    pb->step = ini.unit == 0 ? kTimeStep : ini.step;
    pb->status = PROGRESS_STATUS_STOP;
    pb->textid = ini.textid;
    pb->text = ZEL_NewText(ini.text);
    // Any negative value means that no timer runs; StopTimer and the pause logic test for this.
    pb->hTimerHandle = -1;
    pb->look = LookFrom(pbDefault.normal);
    pb->lookdis = LookFrom(pbDefault.disabled);
    pb->pressproc = ini.pressproc;
    GetClientRect(hwnd, &pb->rc);
    pb->width = pb->rc.right;
    pb->height = pb->rc.bottom;
    pb->margin = pb->kind == 2 ? kLabelMargin : kMargin;
    const BITMAP* left = pb->look.leftbmp;
    // The sizes come from the normal look alone. The disabled look is drawn with the same
    // geometry, so enabling or disabling moves nothing.
    pb->capwidth = left != nullptr ? static_cast<int>(left->bmWidth) : kCapWidth;
    pb->capheight = left != nullptr ? static_cast<int>(left->bmHeight) : kCapHeight;
    const BITMAP* empty = pb->look.emptybmp;
    pb->trackheight = empty != nullptr ? static_cast<int>(empty->bmHeight) : kTrackHeight;
    // A bar 300 wide without a cap picture has a track of 300 - 2 * (8 + 15) = 254, or 300 - 2 *
    // (94 + 15) = 82 for kind 2. A bar too narrow for its caps gets a track of 0, not a negative
    // one.
    pb->trackwidth = std::max(pb->width - 2 * (pb->margin + pb->capwidth), 0);
    if (HasBands(pb)) {
        // The caption takes the upper third and the bar the rest: at height 60 they are rows 0 to
        // 20 and 20 to 60.
        pb->textband = {0, 0, pb->width, pb->height / 3};
        pb->barband = {0, pb->height / 3, pb->width, pb->height};
    } else {
        pb->textband = {};
        pb->barband = pb->rc;
    }
}

// The fill width of a value, truncated toward zero, not yet held to the track.
int RawFill(const ZEL_PROGRESSBAR* pb, int v) {
    // An empty range would divide by zero. Rounding in MSG_PB_SETRANGE can produce one: 120 to 180
    // becomes 100 to 100 on a time bar.
    if (pb->max == pb->min) return 0;
    // The differences are taken in double because they could overflow an int. With a track of 254
    // and a range of 0 to 100, position 33 gives 83.82 and so a width of 83.
    const float share = static_cast<float>(static_cast<double>(v) - pb->min) /
                        static_cast<float>(static_cast<double>(pb->max) - pb->min);
    const float width = share * static_cast<float>(pb->trackwidth);
    // Converting a float outside the range of int is undefined, hence the clamp before the cast.
    // Half the range also leaves BusyTick room to subtract the block length.
    return static_cast<int>(
        std::clamp(width, static_cast<float>(INT_MIN / 2), static_cast<float>(INT_MAX / 2)));
}

int HeldToTrack(const ZEL_PROGRESSBAR* pb, int w) {
    return std::clamp(w, 0, pb->trackwidth);
}

int TrackLeft(const ZEL_PROGRESSBAR* pb) {
    return pb->margin + pb->capwidth;
}

// Works within the bar's own band: a cap 20 high in a band from 20 to 60 starts at 20 + (40 - 20)
// / 2 = 30.
int Centred(const ZEL_PROGRESSBAR* pb, int h) {
    return pb->barband.top + (pb->barband.bottom - pb->barband.top - h) / 2;
}

// A picture stretched over the box, or the colour.
void Paint(HDC hdc, int x, int y, int w, int h, const BITMAP* bmp, gal_pixel colour) {
    if (w <= 0 || h <= 0) return;
    ZEL_FillBack(hdc, {x, y, x + w, y + h}, bmp, colour);
}

// The track from fill width a to b (held to the track) with the fill or the empty look.
void PaintTrack(HDC hdc, const ZEL_PROGRESSBAR* pb, int a, int b, bool full) {
    const ZEL_PROGRESSLOOK& look = LookOf(pb);
    const int x0 = TrackLeft(pb) + HeldToTrack(pb, a), x1 = TrackLeft(pb) + HeldToTrack(pb, b);
    Paint(hdc, x0, Centred(pb, pb->trackheight), x1 - x0, pb->trackheight,
          full ? look.fullbmp : look.emptybmp, full ? look.fullcolor : look.emptycolor);
}

void DrawLabel(HDC hdc, const ZEL_PROGRESSBAR* pb, int value, RECT r, UINT format) {
    char text[10];
    // 12500 gives "12.50". The buffer holds nine characters, and snprintf cuts off what goes
    // beyond them.
    std::snprintf(text, sizeof text, "%.2f", value / 1000.0);
    SetBkMode(hdc, BM_TRANSPARENT);
    SetTextColor(hdc, LookOf(pb).textcolor);
    DrawTextBidi(hdc, text, -1, &r, format);
}

int TextWidth(HDC hdc, const char* text) {
    SIZE size{};
    GetTextExtent(hdc, text, -1, &size);
    return size.cx;
}

// The caption keeps left of the time label's column, which each tick paints over; one too long
// for that room steps down a pixel size at a time.
void DrawCaption(HDC hdc, const ZEL_PROGRESSBAR* pb) {
    // A text id takes precedence over the stored caption and is looked up at each draw.
    const char* caption = pb->textid != 0 ? GetText(pb->textid) : pb->text;
    if (caption == nullptr) return;
    RECT box = pb->textband;
    if (TimeMode(pb)) box.right -= kLabelMargin;
    const PLOGFONT own = GetCurFont(hdc);
    PLOGFONT smaller = nullptr;
    // The current font is measured before the first smaller one is made. From size 16 the loop
    // tries 15, 14, 13 and 12; a caption still too long at 12 is drawn at that size. Without a
    // current font the loop does not run at all.
    for (int size = own != nullptr ? own->size - 1 : 0;
         size >= kSmallestCaptionFont && TextWidth(hdc, caption) > box.right - box.left; --size) {
        const PLOGFONT next = ZEL_CreateFont(size);
        if (next == nullptr) break;
        // The new font is selected before the previous one is released, so the DC does not keep
        // using a released font. The same order holds after the drawing, where the original font
        // goes back first.
        SelectFont(hdc, next);
        ZEL_ReleaseFont(&smaller, nullptr);
        smaller = next;
    }
    DrawTextBidi(hdc, caption, -1, &box, kLeft);
    SelectFont(hdc, own);
    ZEL_ReleaseFont(&smaller, nullptr);
}

// Paints from back to front: background, caps and middle picture, the empty track over them, then
// the texts and the fill. A kind outside 0 to 2 shows only its background.
void DrawBar(HDC hdc, const ZEL_PROGRESSBAR* pb) {
    const ZEL_PROGRESSLOOK& look = LookOf(pb);
    ZEL_FillBack(hdc, pb->rc, look.bgbmp, look.bgcolor);
    if (pb->kind < 0 || pb->kind > 2) return;
    const int left = TrackLeft(pb), right = pb->width - left;
    const int capTop = Centred(pb, pb->capheight);
    if (look.leftbmp != nullptr)
        FillBoxWithBitmap(hdc, pb->margin, capTop, pb->capwidth, pb->capheight, look.leftbmp);
    if (look.middlebmp != nullptr) Paint(hdc, left, capTop, right - left, pb->capheight, look.middlebmp, 0);
    PaintTrack(hdc, pb, 0, pb->trackwidth, false);
    if (look.rightbmp != nullptr) Paint(hdc, right, capTop, pb->capwidth, pb->capheight, look.rightbmp, 0);
    if (HasBands(pb)) {
        SetBkMode(hdc, BM_TRANSPARENT);
        SetTextColor(hdc, look.textcolor);
        DrawCaption(hdc, pb);
    }
    const RECT& bar = pb->barband;
    if (pb->kind == 2 && TimeMode(pb)) {
        DrawLabel(hdc, pb, pb->max, {bar.right - pb->margin, bar.top, bar.right, bar.bottom}, kRight);
        DrawLabel(hdc, pb, pb->min, {bar.left, bar.top, bar.left + pb->margin, bar.bottom}, kLeft);
    }
    // In busy mode the position is the head of a moving block and not a fill from the left, so the
    // track stays empty here and the next tick draws its part.
    if (!pb->autoscroll) PaintTrack(hdc, pb, 0, RawFill(pb, pb->pos), true);
    if (HasBands(pb) && TimeMode(pb)) DrawLabel(hdc, pb, pb->pos, pb->textband, kRight);
}

// Only what the last step added: the new segment and the time label.
void DrawStep(HWND hwnd, const ZEL_PROGRESSBAR* pb) {
    const HDC hdc = GetClientDC(hwnd);
    PaintTrack(hdc, pb, RawFill(pb, Advanced(pb->pos, -pb->step)), RawFill(pb, pb->pos), true);
    if (HasBands(pb) && TimeMode(pb)) {
        const RECT& t = pb->textband;
        const RECT label{t.right - kLabelMargin, t.top, t.right, t.bottom};
        const ZEL_PROGRESSLOOK& look = LookOf(pb);
        // The label is drawn transparently, so the old digits have to be wiped first. The picture
        // is scaled to the whole bar and only the label's part of it is taken, which makes it join
        // the background that DrawBar painted.
        if (look.bgbmp != nullptr)
            FillBoxWithBitmapPart(hdc, label.left, label.top, label.right - label.left,
                                  label.bottom - label.top, pb->width, pb->height, look.bgbmp, label.left,
                                  label.top);
        else
            ZEL_FillBack(hdc, label, nullptr, look.bgcolor);
        DrawLabel(hdc, pb, pb->pos, label, kRight);
    }
    ReleaseDC(hdc);
}

// Moves the block by painting its new front full and its old end empty. On a track of 254 with
// range 0 to 100 a tick adds 5: from 50 to 55 the head goes from 127 to 139 and the tail from 67
// to 79, so only those two strips are painted.
void BusyTick(HWND hwnd, ZEL_PROGRESSBAR* pb) {
    const auto tail = [](int head) { return head < kBlock ? 0 : head - kBlock; };
    const int head0 = RawFill(pb, pb->pos), tail0 = tail(head0);
    pb->pos = Advanced(pb->pos, (pb->max - pb->min) / kSweepSteps);
    const int head1 = RawFill(pb, pb->pos), tail1 = tail(head1);
    const HDC hdc = GetClientDC(hwnd);
    PaintTrack(hdc, pb, head0, head1, true);
    PaintTrack(hdc, pb, tail0, tail1, false);
    ReleaseDC(hdc);
    // The sweep starts again only when the tail has left the track, so the block slides out
    // completely. In the example above that is at position 125, beyond max, with head 317 and tail
    // 257; this is why RawFill does not limit its result to the track.
    if (HeldToTrack(pb, tail1) >= pb->trackwidth) pb->pos = pb->min;
}

// Only passes the tick on as a message; the position and the drawing are handled in Tick when the
// bar receives it.
void OnTimerTick(int bar) {
    SendNotifyMessage(static_cast<HWND>(bar), MSG_TIMER, 0, 0);
}

void StopTimer(ZEL_PROGRESSBAR* pb) {
    if (pb->hTimerHandle >= 0) OSA_KillTimer(pb->hTimerHandle);
    pb->hTimerHandle = -1;
}

// The timer's argument is the bar's handle: one that does not fit an int starts no timer.
void StartTimer(HWND hwnd, ZEL_PROGRESSBAR* pb) {
    if (hwnd > static_cast<HWND>(INT_MAX)) return;
    pb->hTimerHandle = OSA_SetTimer(ZEL_PB_TICK_MS, 1, OnTimerTick, static_cast<int>(hwnd), 1);
}

// Leaves the status alone: callers that mean to change it do so themselves.
void Reset(ZEL_PROGRESSBAR* pb) {
    pb->pos = pb->min;
    StopTimer(pb);
}

void Tick(HWND hwnd, ZEL_PROGRESSBAR* pb) {
    if (pb->autoscroll) {
        BusyTick(hwnd, pb);
        return;
    }
    pb->pos = Advanced(pb->pos, pb->step);
    if (pb->status == PROGRESS_STATUS_STOP) return;
    // The bar ends on the tick after the one that reaches max, so the full bar is still drawn.
    // With a range of 0 to 1000, the tenth tick after play shows 1.00 and the eleventh stops the
    // timer and notifies the parent.
    if (pb->pos > pb->max) {
        pb->pos = pb->max;
        pb->status = PROGRESS_STATUS_STOP;
        StopTimer(pb);
        NotifyParentEx(hwnd, GetDlgCtrlID(hwnd), ZELPBN_FINISHED, 0);
        return;
    }
    DrawStep(hwnd, pb);
}

void TimeControl(HWND hwnd, ZEL_PROGRESSBAR* pb, int msg) {
    if (!TimeMode(pb)) return;
    switch (msg) {
        case MSG_PB_PLAY:
            if (pb->status == PROGRESS_STATUS_START) return;
            pb->status = PROGRESS_STATUS_START;
            // Besides going back to min, this kills a timer that may still run after a pause was
            // resumed; StartTimer would otherwise overwrite its handle and nothing could stop it.
            Reset(pb);
            ZEL_Redraw(hwnd);
            StartTimer(hwnd, pb);
            return;
        case MSG_PB_PAUSE:
            pb->status = PROGRESS_STATUS_PAUSE;
            // Whether a timer runs decides here, not the status: one pause message halts the bar,
            // the next lets it go on from the same position.
            if (pb->hTimerHandle >= 0)
                StopTimer(pb);
            else
                StartTimer(hwnd, pb);
            return;
        default:  // MSG_PB_STOP, the one message left
            pb->status = PROGRESS_STATUS_STOP;
            Reset(pb);
            // Tick moves the position before it looks at the status, so a tick still waiting in
            // the queue would shift the bar away from min again.
            ThrowAwayMessages(hwnd);
            ZEL_Redraw(hwnd);
            return;
    }
}

LRESULT Message(HWND hwnd, ZEL_PROGRESSBAR* pb, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            DrawBar(hdc, pb);
            EndPaint(hwnd, hdc);
            return 0;
        }
        case MSG_TIMER:
            Tick(hwnd, pb);
            return 0;
        case MSG_PB_SETRANGE:
            pb->min = IntArg(wParam);
            pb->max = static_cast<int>(lParam);
            // Time ranges are cut down to whole ticks, so 1250 becomes 1200. Nothing is redrawn
            // here; the new range shows with the next drawing.
            if (TimeMode(pb)) {
                pb->step = kTimeStep;
                pb->min = pb->min / kTimeStep * kTimeStep;
                pb->max = pb->max / kTimeStep * kTimeStep;
            }
            return 0;
        case MSG_PB_SETSTEP:
            pb->step = IntArg(wParam);
            return 0;
        case MSG_PB_SETPOS: {
            // Only a move of one step forward can be drawn as that step alone.
            const bool oneStep = IntArg(wParam) == Advanced(pb->pos, pb->step);
            pb->pos = IntArg(wParam);
            if (oneStep)
                DrawStep(hwnd, pb);
            else
                ZEL_Redraw(hwnd);
            return 0;
        }
        case MSG_PB_STEPIT:
            pb->pos = Advanced(pb->pos, pb->step);
            // A step beyond max starts the bar over and takes the first step from min: at position
            // 90 with step 30 and range 0 to 100, 120 is too far and the bar goes to 30.
            if (pb->pos > pb->max) {
                Reset(pb);
                ZEL_Redraw(hwnd);
                pb->pos = Advanced(pb->pos, pb->step);
            }
            DrawStep(hwnd, pb);
            return 0;
        case MSG_PB_AUTOSCROLL:
            // Each message flips the mode and starts from min with the timer stopped.
            pb->autoscroll = !pb->autoscroll;
            Reset(pb);
            if (pb->autoscroll) {
                const HDC hdc = GetClientDC(hwnd);
                PaintTrack(hdc, pb, 0, pb->trackwidth, false);
                ReleaseDC(hdc);
            } else {
                ZEL_Redraw(hwnd);
            }
            return 0;
        case MSG_PB_PLAY:
        case MSG_PB_PAUSE:
        case MSG_PB_STOP:
            TimeControl(hwnd, pb, msg);
            return 0;
        case MSG_PB_SETTEXT:
            SetCaption(pb, reinterpret_cast<const char*>(lParam));
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_PB_SETBKCOLOR:
            // Changes the normal look only; a disabled bar keeps its own background colour.
            pb->look.bgcolor = static_cast<gal_pixel>(lParam);
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_ENABLE:
            // The look is switched here, and the message still goes on to the default handler for
            // the window's own enabled state.
            pb->disabled = wParam == 0;
            ZEL_Redraw(hwnd);
            return DefaultControlProc(hwnd, msg, wParam, lParam);
        default:
            return DefaultControlProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

BOOL RegisterZELProgressBarControl() {
    return ZEL_RegisterClass(kProgressClass);
}

BOOL UnregisterZELProgressBarControl() {
    return ZEL_UnregisterClass(kProgressClass);
}

HWND CreateZELProgressBarWindow(HWND parent, int id, const RECT* rc, ZEL_PROGRESSBARINI* pAddData) {
    return ZEL_CreateControl(kProgressClass, parent, id, rc, pAddData, "", WS_VISIBLE, WS_EX_NONE);
}

LRESULT ZELProgressBarProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_PROGRESSBAR, ZEL_PROGRESSBARINI> kLife = {
        .init =
            [](HWND h, ZEL_PROGRESSBAR* pb, ZEL_PROGRESSBARINI& ini) {
                // Has to come before Init, which takes the range, position and step over
                // unchecked.
                Repair(ini);
                Init(h, pb, ini);
            },
        .release =
            [](HWND, ZEL_PROGRESSBAR* pb) {
                // A timer left running would go on sending ticks to a window that is gone.
                StopTimer(pb);
                SetCaption(pb, nullptr);
            },
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

// Bars copy their colours and picture pointers at creation, so loading another style does not
// recolour those that already exist.
void ZEL_ProgressBar_UIInit(int style) {
    ZEL_LoadSkin("PROGRESSBAR", "pb_", style, kSkin);
}

void ZEL_ProgressBar_UIDeInit() {
    ZEL_UnloadSkin(kSkin);
}

int SetPBRange(HWND hDlg, int id, int min, int max) {
    // A max not above min is replaced by 100: a call with 50 and 20 sends the range 50 to 100.
    return ZEL_SetItem(hDlg, id, MSG_PB_SETRANGE, static_cast<WPARAM>(min < 0 ? 0 : min),
                       max > min ? max : 100);
}

int SetPBStep(HWND hDlg, int id, int step) {
    return ZEL_SetItem(hDlg, id, MSG_PB_SETSTEP, static_cast<WPARAM>(step), 0);
}

int SetPBPos(HWND hDlg, int id, int pos) {
    return ZEL_SetItem(hDlg, id, MSG_PB_SETPOS, static_cast<WPARAM>(pos), 0);
}

int SetPBStepIt(HWND hDlg, int id) {
    return ZEL_SetItem(hDlg, id, MSG_PB_STEPIT, 0, 0);
}

int SetPBStatus(HWND hDlg, int id, int message) {
    // Any other message is not sent; the result then only tells whether the dialog handle is
    // valid, 0 for yes and 1 for no.
    if (message != MSG_PB_PLAY && message != MSG_PB_PAUSE && message != MSG_PB_STOP)
        return ZEL_ValidDialog(hDlg) ? 0 : 1;
    return ZEL_SetItem(hDlg, id, message, 0, 0);
}

int SetPBAutoScroll(HWND hDlg, int id, int value) {
    return ZEL_SetItem(hDlg, id, MSG_PB_AUTOSCROLL, 0, value);
}

int SetPBText(HWND hDlg, int id, const char* text) {
    return ZEL_SetItem(hDlg, id, MSG_PB_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

int SetPBBKColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_PB_SETBKCOLOR, 0, static_cast<LPARAM>(colour));
}

// controls/zel_scrollbar_basic.cpp
//
// A picture the geometry needs that is missing counts as 0 x 0 and draws nothing; the bar keeps
// its position, statuses and notifications whatever it can draw.
#include "zel_scrollbar_basic.h"

#include <algorithm>
#include <array>

#include "winlist.h"

// Runs a vertical scroll bar with two or four buttons and a thumb that shows the position but is
// not dragged. The position is the index of the first visible row; together with the total and the
// page size it gives a status, which decides which buttons work and how they look. A press only
// marks a button; the lift moves the position, redraws what changed and notifies the parent. The
// owner sets position and total by message. Each bar copies its look from the shared skin at
// creation, so the skin has to be loaded first.
ZEL_SCROLLBARDEFAULT scbDefault;

namespace {

constexpr ZEL_CONTROLCLASS kScrollClass = {
    .name = "zelscrollbar",
    .proc = ZELScrollBarProc,
    .whiteBackground = false,
};
constexpr int kMinThumb = 40;
constexpr int kInset = 4;  // a button's picture lies this far inside its touch area
// Indexed by button number, so the order must match the SCB_ button indices, as must the picture
// list in LookFrom.
constexpr int kActions[SCB_BUTTONS] = {IDS_SCROLL_PAGEUP, IDS_SCROLL_LINEUP, IDS_SCROLL_LINEDOWN,
                                       IDS_SCROLL_PAGEDOWN};

// One set of eleven picture rows. Adjacent string literals join, so with "dis" the first key
// becomes "bgbmpfiledis" and the same list serves both looks.
#define SCB_SKIN_PICTURES(look, dis)                                                                        \
    {"bgbmpfile" dis, &scbDefault.look.bg, 0}, {"pageupbmpfile" dis, &scbDefault.look.pageup, 0},           \
        {"lineupbmpfile" dis, &scbDefault.look.lineup, 0},                                                  \
        {"linedownbmpfile" dis, &scbDefault.look.linedown, 0},                                              \
        {"pagedownbmpfile" dis, &scbDefault.look.pagedown, 0},                                              \
        {"topframebmpfile" dis, &scbDefault.look.topframe, 0}, {"topbmpfile" dis, &scbDefault.look.top, 0}, \
        {"middleframebmpfile" dis, &scbDefault.look.middleframe, 0},                                        \
        {"middlebmpfile" dis, &scbDefault.look.middle, 0},                                                  \
        {"bottomframebmpfile" dis, &scbDefault.look.bottomframe, 0}, {                                      \
        "bottombmpfile" dis, &scbDefault.look.bottom, 0                                                     \
    }

// 2 * 11 picture rows and 8 others make 30. Adding a row means raising the size; a size too large
// would leave empty rows at the end.
const std::array<ZEL_SKINROW, 30> kSkin = {{
    SCB_SKIN_PICTURES(normal, ""),
    SCB_SKIN_PICTURES(disabled, "dis"),
    {"linecolor", &scbDefault.normal.linecolor, 0x405985},
    {"linecolordis", &scbDefault.disabled.linecolor, 0x405985},
    {"buttoncolor", &scbDefault.normal.buttoncolor, 0x3A5485},
    {"buttoncolordis", &scbDefault.disabled.buttoncolor, 0x3A5485},
    {"distance", &scbDefault.distance, 8},
    {"rowhigh", &scbDefault.rowhigh, 60},
    {"linemargin", &scbDefault.linemargin, 14},
    {"barmargin", &scbDefault.barmargin, 3},
}};
#undef SCB_SKIN_PICTURES

// Filled by position, so the order must follow the members of ZEL_SCROLLBARLOOK. Only pointers are
// copied: replacing a picture in one bar leaves the skin and the other bars as they are.
ZEL_SCROLLBARLOOK LookFrom(const ZEL_SCROLLBARSKIN& s) {
    return {s.bg.bmp,          {s.pageup.bmp, s.lineup.bmp, s.linedown.bmp, s.pagedown.bmp},
            s.topframe.bmp,    s.top.bmp,
            s.middleframe.bmp, s.middle.bmp,
            s.bottomframe.bmp, s.bottom.bmp,
            s.linecolor,       s.buttoncolor};
}

int Width(const BITMAP* b) {
    return b != nullptr ? static_cast<int>(b->bmWidth) : 0;
}
int Height(const BITMAP* b) {
    return b != nullptr ? static_cast<int>(b->bmHeight) : 0;
}

// Later tests override earlier ones, so "nothing to scroll" wins: with 3 rows on a page of 5,
// position 0 is first classed as top, then as no-scroll. The bottom is tested by equality, so the
// position must already be clamped to total - page.
int StatusOf(const ZEL_SCROLLBAR* scb) {
    int status = SCB_STATUS_NORMAL;
    if (scb->cur_item <= 0) status = SCB_STATUS_TOP;
    if (scb->cur_item == scb->total_item - scb->page_item) status = SCB_STATUS_BOTTOM;
    if (scb->page_item >= scb->total_item) status = SCB_STATUS_NOSCROLL;
    return status;
}

bool Unavailable(int status, int button) {
    if (status == SCB_STATUS_NOSCROLL) return true;
    const bool up = button == SCB_PAGEUP || button == SCB_LINEUP;
    return up ? status == SCB_STATUS_TOP : status == SCB_STATUS_BOTTOM;
}

bool Shown(const ZEL_SCROLLBAR* scb, int button) {
    return !scb->twobutton || button == SCB_LINEUP || button == SCB_LINEDOWN;
}

// Centres the group made of half the thumb, the gap and a button. With width 100, thumb 20, gap 8
// and button 40, x0 is (100 - 58) / 2 = 21, so the picture spans 39 to 79 and the touch area 35 to
// 83. The page-up picture gives the size for every button, even when only the line buttons are
// shown.
void PlaceButtons(ZEL_SCROLLBAR* scb) {
    const ZEL_SCROLLBARLOOK& look = scb->look;
    const int mw = Width(look.middle), pw = Width(look.buttons[SCB_PAGEUP]),
              ph = Height(look.buttons[SCB_PAGEUP]);
    const int d = scb->distance, r = scb->rowhigh, h = scb->height;
    const int x0 = (scb->width - (mw / 2 + d + pw)) / 2;
    const int y0 = (r - ph) / 2;
    const int left = mw / 2 + x0 + d - kInset, right = left + pw + 2 * kInset;
    const auto at = [&](int top, int bottom) { return RECT{left, top, right, bottom}; };
    if (scb->twobutton) {
        // Empty boxes: no touch can lie strictly inside them, so Press needs no test for the
        // two-button form.
        scb->buttons[SCB_PAGEUP] = scb->buttons[SCB_PAGEDOWN] = RECT{0, 0, 0, 0};
        scb->buttons[SCB_LINEUP] = at(y0 - kInset, y0 + ph + kInset);
        scb->buttons[SCB_LINEDOWN] = at(h - y0 - ph - kInset, h - y0 + 2 * kInset);
        return;
    }
    // With rows of 60 and a picture 40 high, y0 is 10: page-up takes 6 to 54 and line-up 62 to
    // 110. The lower pair is measured from the bottom edge.
    scb->buttons[SCB_PAGEUP] = at(y0 - kInset, y0 + ph + kInset);
    const int lineup = y0 + r - 2 * kInset;
    scb->buttons[SCB_LINEUP] = at(lineup, lineup + ph + 2 * kInset);
    const int linedown = h - 2 * r + y0 - kInset;
    scb->buttons[SCB_LINEDOWN] = at(linedown, linedown + ph + 2 * kInset);
    scb->buttons[SCB_PAGEDOWN] = at(h - y0 - ph - kInset, h - y0 + kInset);
}

void Init(HWND hwnd, ZEL_SCROLLBAR* scb, const ZEL_SCROLLBARINI& ini) {
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    scb->width = wr.right - wr.left;
    scb->height = wr.bottom - wr.top;
    // 0 is a valid button index, so "none" has to be -1.
    scb->pressedbutton = -1;
    scb->enabled = 1;
    scb->total_item = ini.total_item;
    scb->page_item = ini.page_item;
    scb->twobutton = ini.twobutton;
    // The creation record names an item to be visible, not the first row. It becomes the last row
    // of the page: item 7 on a page of 5 gives position 3, showing rows 3 to 7, while items 0 to 4
    // give 0.
    scb->cur_item = ini.cur_item < ini.page_item ? 0 : ini.cur_item - ini.page_item + 1;
    if (scb->page_item >= scb->total_item)
        scb->status = SCB_STATUS_NOSCROLL;
    else if (scb->cur_item < 1)
        scb->status = SCB_STATUS_TOP;
    else if (scb->cur_item >= scb->total_item - scb->page_item)
        scb->status = SCB_STATUS_BOTTOM;
    else
        scb->status = SCB_STATUS_NORMAL;
    scb->pressproc = ini.pressproc;
    scb->look = LookFrom(scbDefault.normal);
    scb->lookdis = LookFrom(scbDefault.disabled);
    scb->distance = scbDefault.distance;
    scb->rowhigh = scbDefault.rowhigh;
    scb->linemargin = scbDefault.linemargin;
    scb->barmargin = scbDefault.barmargin;
    // Comes last, as it needs the size, the look, the distances and the two-button flag set above.
    // Nothing here places the buttons again later.
    PlaceButtons(scb);
}

// The background over a box, as the full paint left it there.
void Restore(HDC hdc, const ZEL_SCROLLBAR* scb, int x, int y, int w, int h) {
    FillBoxWithBitmapPart(hdc, x, y, w, h, scb->width, scb->height, scb->look.bg, x, y);
}

// Reads the bar's current status, so that has to be up to date before the call. An unavailable
// button gets its disabled picture and no press colour, even when `pressed` is set.
void DrawButton(HDC hdc, const ZEL_SCROLLBAR* scb, int i, bool pressed) {
    const RECT& r = scb->buttons[i];
    const int w = r.right - r.left, h = r.bottom - r.top;
    const bool unavailable = Unavailable(scb->status, i);
    if (pressed && !unavailable) {
        SetBrushColor(hdc, scb->look.buttoncolor);
        FillBox(hdc, r.left, r.top, w, h);
    } else {
        Restore(hdc, scb, r.left, r.top, w, h);
    }
    const BITMAP* picture = unavailable ? scb->lookdis.buttons[i] : scb->look.buttons[i];
    // A missing page-up picture leaves a touch area of just the insets, 8 x 8, with no room for a
    // picture inside.
    if (picture != nullptr && w > 2 * kInset && h > 2 * kInset)
        FillBoxWithBitmap(hdc, r.left + kInset, r.top + kInset, w - 2 * kInset, h - 2 * kInset, picture);
}

// The centre line of track and thumb. It is derived from the line-up button because that one is
// placed in both the two-button and the four-button form.
int TrackX(const ZEL_SCROLLBAR* scb) {
    return scb->buttons[SCB_LINEUP].left - scb->distance;
}

// A thumb piece: the piece, then its frame over it.
void Piece(HDC hdc, int x, int y, int w, int h, const BITMAP* piece, const BITMAP* frame) {
    if (h <= 0) return;
    if (piece != nullptr) FillBoxWithBitmap(hdc, x, y, w, h, piece);
    if (frame != nullptr) FillBoxWithBitmap(hdc, x, y, w, h, frame);
}

void DrawThumb(HDC hdc, const ZEL_SCROLLBAR* scb, bool restore) {
    const ZEL_SCROLLBARLOOK& look = scb->look;
    const int mfw = Width(look.middleframe), mfh = Height(look.middleframe), tph = Height(look.top);
    const int xt = TrackX(scb), x = xt - mfw / 2;
    const int h = scb->height, lm = scb->linemargin, bm = scb->barmargin;
    // Clears the whole strip rather than the old thumb's box, as the previous position is not
    // kept. The strip is as wide as the thumb's middle frame, and the line is drawn again below.
    if (restore && mfw > 0) Restore(hdc, scb, x, 0, mfw, h);
    SetPenWidth(hdc, 1);
    const ZEL_SCBTHUMB thumb = ZEL_ScrollThumb(scb);
    if (thumb.height == 0) {
        ZEL_DrawLine(hdc, xt, lm, xt, h - lm, look.linecolor);
        return;
    }
    const int top = thumb.top, bottom = top + thumb.height;
    // The line stops barmargin short of the thumb on both sides. The clamp keeps it from running
    // backwards at the ends: with margins 14 and 3 and the thumb at 14, max(11, 14) gives a line
    // of no length.
    ZEL_DrawLine(hdc, xt, lm, xt, std::max(top - bm, lm), look.linecolor);
    ZEL_DrawLine(hdc, xt, std::min(bottom + bm, h - lm), xt, h - lm, look.linecolor);
    Piece(hdc, x, top, mfw, tph, look.top, look.topframe);
    Piece(hdc, x, bottom - tph, mfw, tph, look.bottom, look.bottomframe);
    // Also guards the divisions by mfh below.
    if (mfh <= 0) return;  // no body tile to repeat
    // A thumb of 100 with caps of 10 and a tile of 30 has a body of 80: two full tiles, then one
    // squeezed to 20, which ends where the bottom cap starts. If the caps leave no body, n and
    // rest are zero or negative and nothing is drawn.
    const int body = thumb.height - 2 * tph, n = body / mfh, rest = body % mfh;
    for (int i = 0; i < n; ++i) Piece(hdc, x, top + tph + i * mfh, mfw, mfh, look.middle, look.middleframe);
    if (rest > 0) Piece(hdc, x, top + tph + n * mfh, mfw, rest, look.middle, look.middleframe);
}

void DrawScrollBar(HDC hdc, const ZEL_SCROLLBAR* scb) {
    FillBoxWithBitmap(hdc, 0, 0, scb->width, scb->height, scb->look.bg);
    for (int i = 0; i < SCB_BUTTONS; ++i)
        if (Shown(scb, i)) DrawButton(hdc, scb, i, false);
    DrawThumb(hdc, scb, true);
}

// Moves by the button's action (-1: none), re-classifies, and redraws the buttons whose look changed.
void Refresh(HWND hwnd, ZEL_SCROLLBAR* scb, int button) {
    const int t = scb->total_item, p = scb->page_item;
    switch (button) {
        case SCB_PAGEUP:
            scb->cur_item = std::max(scb->cur_item - p, 0);
            break;
        case SCB_LINEUP:
            scb->cur_item = std::max(scb->cur_item - 1, 0);
            break;
        case SCB_LINEDOWN:
            scb->cur_item = std::min(scb->cur_item + 1, t - p);
            break;
        case SCB_PAGEDOWN:
            scb->cur_item = std::min(scb->cur_item + p, t - p);
            break;
        default:
            break;
    }
    // Kept to compare with the new status. Going from top to normal, for example, redraws only the
    // up buttons, since the down buttons were available before and still are.
    const int old = scb->status;
    scb->status = StatusOf(scb);
    if (scb->status == old) return;
    const HDC hdc = GetClientDC(hwnd);
    for (int i = 0; i < SCB_BUTTONS; ++i)
        if (Shown(scb, i) && Unavailable(old, i) != Unavailable(scb->status, i))
            DrawButton(hdc, scb, i, false);
    ReleaseDC(hdc);
}

void RedrawThumb(HWND hwnd, const ZEL_SCROLLBAR* scb) {
    const HDC hdc = GetClientDC(hwnd);
    DrawThumb(hdc, scb, true);
    ReleaseDC(hdc);
}

// Marks the touched button, colours it and calls the press callback, but does not scroll; that
// waits for Release. On an unavailable button `pressed` stays unset, so there is no callback and
// no capture.
void Press(HWND hwnd, ZEL_SCROLLBAR* scb, LPARAM pos) {
    if (!ZEL_TakePress(&scb->touchms, ZEL_SCB_DEBOUNCE_MS)) return;
    const int x = LOSWORD(pos), y = HISWORD(pos);
    for (int i = 0; i < SCB_BUTTONS; ++i) {
        if (!ZEL_StrictlyInside(scb->buttons[i], x, y)) continue;
        scb->pressedbutton = i;
        if (Unavailable(scb->status, i)) return;
        scb->pressed = 1;
        const HDC hdc = GetClientDC(hwnd);
        DrawButton(hdc, scb, i, true);
        ReleaseDC(hdc);
        if (scb->pressproc != nullptr) scb->pressproc();
        CLAddWindow(hwnd, static_cast<int>(GetDlgCtrlID(hwnd)), ZEL_CONTROL_CAPTURE);
        return;
    }
}

// Handles the pen's lift, not the end of the record. Where the pen goes up is not examined, so
// sliding off a button does not cancel its action.
LRESULT Release(HWND hwnd, ZEL_SCROLLBAR* scb, WPARAM wParam, LPARAM lParam) {
    ZEL_NoteTouch(&scb->touchms);
    if (!scb->pressed) return DefaultControlProc(hwnd, MSG_LBUTTONUP, wParam, lParam);
    const int i = scb->pressedbutton;
    if (i < 0) return 0;
    CLDeleteWindow(hwnd);
    scb->pressedbutton = -1;
    if (Unavailable(scb->status, i)) return 0;
    scb->pressed = 0;
    const HDC hdc = GetClientDC(hwnd);
    // Drawn with the old status to take away the press colour. Refresh then draws the button again
    // if the move made it unavailable.
    DrawButton(hdc, scb, i, false);
    ReleaseDC(hdc);
    Refresh(hwnd, scb, i);
    RedrawThumb(hwnd, scb);
    // Sent last, when the position has already moved. The parent learns the action and the
    // control's id but not the new position, so it has to apply the same step to its own list.
    SendNotifyMessage(GetParent(hwnd), MSG_SCROLL_NOTIFY, static_cast<WPARAM>(kActions[i]),
                      GetDlgCtrlID(hwnd));
    return 0;
}

LRESULT Message(HWND hwnd, ZEL_SCROLLBAR* scb, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            DrawScrollBar(hdc, scb);
            EndPaint(hwnd, hdc);
            return 0;
        }
        case MSG_LBUTTONDOWN:
            Press(hwnd, scb, lParam);
            return 0;
        case MSG_LBUTTONUP:
            return Release(hwnd, scb, wParam, lParam);
        case MSG_SCROLL_CHANGENUM: {
            // A negative value leaves the position, or in lParam the total, as it is. Unlike the
            // item in the creation record, this is the first visible row itself.
            const auto cur = static_cast<int>(static_cast<std::intptr_t>(wParam));
            if (cur >= 0) scb->cur_item = cur;
            if (lParam >= 0) scb->total_item = static_cast<int>(lParam);
            const int d = scb->total_item - scb->page_item;
            // Clamped before Refresh, because StatusOf recognises the bottom only by equality.
            // With 12 rows and a page of 5, a position of 9 becomes 7.
            if (d <= 0) scb->cur_item = 0;
            if (d > 0 && scb->cur_item > d) scb->cur_item = d;
            Refresh(hwnd, scb, -1);
            RedrawThumb(hwnd, scb);
            return 0;
        }
        case MSG_SCB_SETBKBITMAP:
            // The pointer itself is stored, so the caller's bitmap must stay alive as long as the
            // bar draws with it.
            scb->look.bg = reinterpret_cast<BITMAP*>(lParam);
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_SCB_SETTHUMBBITMAP: {
            auto* piece = reinterpret_cast<BITMAP*>(lParam);
            // Only the piece changes; its frame stays the skin's. The top piece's height is used
            // for both caps, and the buttons are not moved to suit a middle piece of another
            // width.
            if (wParam == 0)
                scb->look.top = piece;
            else if (wParam == 1)
                scb->look.middle = piece;
            else
                scb->look.bottom = piece;
            ZEL_Redraw(hwnd);
            return 0;
        }
        default:
            return DefaultControlProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

// With height 428 and margins of 14 the track is 400. For 100 rows and a page of 25 that is 4
// pixels a row, so the thumb is 100 high, and position 30 puts its top at 30 * 4 + 14 = 134.
ZEL_SCBTHUMB ZEL_ScrollThumb(const ZEL_SCROLLBAR* scb) {
    const int t = scb->total_item, p = scb->page_item, c = scb->cur_item;
    const int h = scb->height, lm = scb->linemargin;
    // Height 0 tells DrawThumb to draw the line alone. The early return also keeps t - p above
    // zero for the division below.
    if (p >= t) return {lm, 0};
    const float track = static_cast<float>(h - 2 * lm);
    float ratio = track / static_cast<float>(t);
    auto th = static_cast<int>(static_cast<float>(p) * ratio);
    if (th < kMinThumb) {
        th = kMinThumb;
        // A thumb enlarged to 40 has less way to go, so the scale is recomputed over the t - p
        // possible moves. For 1000 rows and a page of 20 on a track of 400, the thumb would be 8;
        // it becomes 40 and moves 360 pixels over 980 steps.
        ratio = (track - kMinThumb) / static_cast<float>(t - p);
    }
    int top = 0;
    // The two ends are set exactly instead of through the float scale, whose truncation could
    // leave the thumb a pixel short of the bottom.
    if (c <= 0)
        top = lm;
    else if (c >= t - p)
        top = h - lm - th;
    else
        top = static_cast<int>(static_cast<float>(c) * ratio + static_cast<float>(lm));
    return {top, th};
}

BOOL RegisterZELScrollBar() {
    return ZEL_RegisterClass(kScrollClass);
}

BOOL UnregisterZELScrollBar() {
    return ZEL_UnregisterClass(kScrollClass);
}

HWND CreateZELScrollBarWindow(HWND parent, int id, const RECT* rc, const ZEL_SCROLLBARINI* ini) {
    return ZEL_CreateControl(kScrollClass, parent, id, rc, ini, "", WS_VISIBLE, WS_EX_NONE);
}

LRESULT ZELScrollBarProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    // A bar starts no timers and borrows its pictures, so the end of its record only has to take
    // the window off the capture list, in case it goes while a button is held.
    static constexpr ZEL_RECORDLIFE<ZEL_SCROLLBAR, const ZEL_SCROLLBARINI> kLife = {
        .init = Init,
        .release = [](HWND h, ZEL_SCROLLBAR*) { CLDeleteWindow(h); },
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_ScrollBar_UIInit(int style) {
    ZEL_LoadSkin("SCROLLBAR", "scb_", style, kSkin);
}

void ZEL_ScrollBar_UIDeInit() {
    ZEL_UnloadSkin(kSkin);
}

int SetSCBBKBitmap(HWND hDlg, int id, BITMAP* bk) {
    return ZEL_SetItem(hDlg, id, MSG_SCB_SETBKBITMAP, 0, reinterpret_cast<LPARAM>(bk));
}

int SetSCBThumbBitmap(HWND hDlg, int id, BITMAP* top, BITMAP* middle, BITMAP* bottom) {
    // Checked here because the results of the first two calls are dropped. The three pieces are
    // replaced together, and a null one removes that piece instead of keeping the old one.
    if (!ZEL_ValidDialog(hDlg)) return 1;
    ZEL_SetItem(hDlg, id, MSG_SCB_SETTHUMBBITMAP, 0, reinterpret_cast<LPARAM>(top));
    ZEL_SetItem(hDlg, id, MSG_SCB_SETTHUMBBITMAP, 1, reinterpret_cast<LPARAM>(middle));
    return ZEL_SetItem(hDlg, id, MSG_SCB_SETTHUMBBITMAP, 2, reinterpret_cast<LPARAM>(bottom));
}

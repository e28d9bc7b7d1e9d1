// controls/zel_tile.cpp
#include "zel_tile.h"

#include "bidi.h"
#include "winlist.h"

namespace {

constexpr int kCaptionLeft = 4;
constexpr int kIconGap = 4;      // between the caption and the icon
constexpr int kIconBottom = 14;  // from the icon to the bottom edge
constexpr int kMsgNoKeyboard = 80;

// FALSE asks for no background erase before the paint; the composed picture covers the whole tile,
// and a paint callback has to cover it as well.
void Invalidate(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Clearing the pointer makes a second call do nothing, which repeated loading and unloading of a
// skin counts on.
void DestroyFont(PLOGFONT* font) {
    if (*font != nullptr) DestroyLogFont(*font);
    *font = nullptr;
}

// A private picture from a message's path; a path longer than the slot holds is refused.
void LoadPrivate(HWND hwnd, ZEL_BMPSLOT* slot, LPARAM path) {
    ZEL_SlotLoad(slot, reinterpret_cast<const char*>(path));
    Invalidate(hwnd);
}

// Draws every layer into a memory DC of the tile's full size and copies the result in one blit, so
// half-drawn layers do not show on the window. Drawing starts from row 0 whatever fromRow is; with
// a height of 90 and fromRow 32 only rows 32 to 89 are copied.
void Compose(HDC target, HWND hwnd, const ZEL_TILE* t, int fromRow, ZEL_TILEDRAW draw, const void* record) {
    const HDC mem = CreateCompatibleDCEx(target, t->width, t->height);
    // Without a memory DC nothing is drawn and the window keeps the pixels it has.
    if (mem == HDC_INVALID) return;
    SetMemDCAlpha(mem, 0, 0);
    draw(mem, hwnd, record);
    BitBlt(mem, 0, fromRow, t->width, t->height - fromRow, target, 0, fromRow, 0);
    DeleteMemDC(mem);
}

// Returns true only when the status changes, so the caller runs the default handling once per
// change. Disabling during a press leaves t->pressed set: ZEL_TileLift still has to take the tile
// out of the capture list, and it then keeps the disabled status.
bool Enable(HWND hwnd, ZEL_TILE* t, WPARAM wParam) {
    const bool enable = wParam == 1;
    if ((enable && t->status == ZELBST_NORMAL) || (wParam == 0 && t->status == ZELBST_DISABLED)) return false;
    t->status = enable ? ZELBST_NORMAL : ZELBST_DISABLED;
    ZEL_KeepEnabledStyle(hwnd, enable);
    Invalidate(hwnd);
    return true;
}

}  // namespace

// Each row holds the address of a skin field, so the skin must stay in place for as long as the
// rows are used. The rows are appended, and a kind that wants another default can change it
// afterwards with ZEL_SkinDefault.
void ZEL_TileStandardRows(std::vector<ZEL_SKINROW>* rows, ZEL_TILESKIN* skin, bool values) {
    rows->insert(rows->end(), {
                                  {"bgcolor", &skin->bgcolor, 0x091A4E},
                                  {"bgcolorhighlight", &skin->bgcolorhighlight, 0x3A5485},
                                  {"linecolor", &skin->linecolor, 0xDEE816},
                                  {"bgcolordis", &skin->bgcolordis, 0x0C183D},
                                  {"bgcolorhighlightdis", &skin->bgcolorhighlightdis, 0x3A5485},
                                  {"linecolordis", &skin->linecolordis, 0x54708C},
                                  {"label_active_color", &skin->labelon, 0xF5F5F5},
                                  {"label_deactive_color", &skin->labeloff, 0x697D96},
                                  {"label_disable_color", &skin->labeldis, 0x020204},
                                  {"label_font", &skin->labelsize, 18},
                                  {"linehigh", &skin->linehigh, 3},
                                  {"captionhigh", &skin->captionhigh, 29},
                              });
    if (!values) return;
    rows->insert(rows->end(), {
                                  {"value_active_color", &skin->valueon, 0x697D96},
                                  {"value_deactive_color", &skin->valueoff, 0x697D96},
                                  {"value_disable_color", &skin->valuedis, 0x020204},
                                  {"value_font", &skin->valuesize, 16},
                              });
}

// Two families "a" and "b" with a count of 2 give the rows a0, b0, a1, b1. Every family's picture
// array must hold at least count entries.
void ZEL_TileIconRows(std::vector<ZEL_SKINROW>* rows, std::deque<std::string>* names, int count,
                      std::initializer_list<ZEL_TILEICONFAMILY> families) {
    for (int i = 0; i < count; ++i) {
        for (const auto& [family, pictures] : families) {
            // The row keeps only the pointer to this text. A deque does not move its elements when
            // it grows at the end, so earlier keys stay valid; a vector could move short strings
            // and leave them dangling. The names must live as long as the rows.
            names->push_back(family + std::to_string(i));
            rows->push_back({names->back().c_str(), &pictures[i], 0});
        }
    }
}

HWND ZEL_TileCreate(const ZEL_CONTROLCLASS& cls, HWND parent, int id, const RECT* rc, const void* record,
                    const char* caption, DWORD style) {
    // One byte more than ZEL_TILE_CAPTION, for the terminating zero.
    char text[ZEL_TILE_CAPTION + 1];
    ZEL_CopyText(text, sizeof text, caption);
    return ZEL_CreateControl(cls, parent, id, rc, record, text, style | WS_VISIBLE, WS_EX_NONE);
}

// Tiles copy these font pointers in ZEL_TileInit and do not own them, so the skin's fonts must
// outlive every tile that still paints with them. A size of 0 or less leaves the pointer null, and
// the text painters then keep the font already in the DC.
void ZEL_TileLoadFonts(ZEL_TILESKIN* skin) {
    DestroyFont(&skin->captionfont);
    DestroyFont(&skin->valuefont);
    if (skin->labelsize > 0) skin->captionfont = ZEL_CreateFont(skin->labelsize);
    if (skin->valuesize > 0) skin->valuefont = ZEL_CreateFont(skin->valuesize);
}

void ZEL_TileUnloadSkin(ZEL_TILESKIN* skin, std::span<const ZEL_SKINROW> rows) {
    ZEL_UnloadSkin(rows);
    DestroyFont(&skin->captionfont);
    DestroyFont(&skin->valuefont);
}

// Copies everything the tile needs out of the skin and the start values, so later colour and
// picture messages change this tile alone. The window must already have its final size, because
// the layout is worked out here once from its rectangle.
void ZEL_TileInit(HWND hwnd, ZEL_TILE* t, const ZEL_TILESKIN& skin, const ZEL_TILESTART& start) {
    t->channel = start.channel;
    t->style = GetWindowStyle(hwnd);
    // A tile created disabled starts in that status without a MSG_ENABLE.
    t->status = (t->style & WS_DISABLED) != 0 ? ZELBST_DISABLED : ZELBST_NORMAL;
    t->textformat = ZEL_TILE_CAPTIONFORMAT;
    t->linehigh = skin.linehigh;
    t->captionhigh = skin.captionhigh;
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    t->width = wr.right - wr.left;
    t->height = wr.bottom - wr.top;
    t->bgrc = {0, 0, t->width, t->height};
    t->captionrc = {kCaptionLeft, t->linehigh, t->width - start.captionInset,
                    t->linehigh + t->captionhigh - 1};
    // The icon is a square filling the height left below the caption, centred across the width. A
    // 191 x 90 tile with a line of 3 and a caption of 29 gets top 36, bottom 76, side 40 and left
    // 75, so the icon spans 75 to 115.
    const int top = t->linehigh + t->captionhigh + kIconGap, bottom = t->height - kIconBottom;
    const int side = bottom - top, left = (t->width - side) / 2;
    t->iconrc = {left, top, left + side, bottom};
    // A private picture is loaded into the slot, while the skin's bitmap is only lent to it; the
    // slot keeps the two apart so that ZEL_TileFree frees private ones only.
    if (start.bkpicture != nullptr)
        ZEL_SlotLoad(&t->bgbmp, start.bkpicture);
    else
        ZEL_SlotSet(&t->bgbmp, skin.bgbmp.bmp);
    if (start.fgpicture != nullptr)
        ZEL_SlotLoad(&t->fgbmp, start.fgpicture);
    else
        ZEL_SlotSet(&t->fgbmp, skin.fgbmp.bmp);
    ZEL_SlotSet(&t->bgbmpdis, skin.bgbmpdis.bmp);
    ZEL_SlotSet(&t->fgbmpdis, skin.fgbmpdis.bmp);
    t->bgcolor = skin.bgcolor;
    t->pushcolor = skin.bgcolorhighlight;
    t->linecolor = skin.linecolor;
    t->bgcolordis = skin.bgcolordis;
    t->pushcolordis = skin.bgcolorhighlightdis;
    t->linecolordis = skin.linecolordis;
    t->captionon = skin.labelon;
    t->captionoff = skin.labeloff;
    t->captiondis = skin.labeldis;
    t->valueon = skin.valueon;
    t->valueoff = skin.valueoff;
    t->valuedis = skin.valuedis;
    t->captionfont = skin.captionfont;
    t->valuefont = skin.valuefont;
    t->toneproc = start.toneproc;
}

// Leaving the capture list here covers a tile destroyed in the middle of a press.
void ZEL_TileFree(HWND hwnd, ZEL_TILE* t) {
    for (ZEL_BMPSLOT* slot : {&t->bgbmp, &t->fgbmp, &t->bgbmpdis, &t->fgbmpdis}) ZEL_SlotRelease(slot);
    CLDeleteWindow(hwnd);
}

// The first marked value sets feedback for the rest of the tile's life. From then on the device's
// reports rule: a sequence of marks 0, 1, 0 is taken, taken, dropped.
bool ZEL_TileTakeStatus(ZEL_TILE* t, LPARAM mark) {
    const bool marked = static_cast<int>(mark) >= 1;
    if (t->feedback != 0 && !marked) return false;
    if (marked) t->feedback = 1;
    return true;
}

// A false result leaves the message to the kind's own procedure. That also holds for a common
// control message whose bit is not in handled, so a kind has to set the bit to get the shared
// behaviour.
bool ZEL_TileMessage(HWND hwnd, ZEL_TILE* t, unsigned handled, ZEL_TILEDRAW draw, int msg, WPARAM wParam,
                     LPARAM lParam) {
    const auto handles = [handled](unsigned bit) { return (handled & bit) != 0; };
    switch (msg) {
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            // The callback draws straight onto the window's DC; only the standard look is composed
            // off screen. In both cases t is passed as the record, so a kind whose painter reads
            // more fields must keep ZEL_TILE at the very start of its own struct.
            if (t->paintproc != nullptr)
                t->paintproc(hwnd, hdc, t);
            else
                Compose(hdc, hwnd, t, 0, draw, t);
            EndPaint(hwnd, hdc);
            return true;
        }
        case MSG_KILLFOCUS:
            // A disabled status must survive the loss of focus, so only a pushed tile goes back to
            // normal. Clearing pressed below makes the pen-up that follows end nothing in
            // ZEL_TileLift.
            if (t->status == ZELBST_PRESSED) {
                t->status = ZELBST_NORMAL;
                Invalidate(hwnd);
            }
            t->pressed = 0;
            CLDeleteWindow(hwnd);
            return true;
        case MSG_KEYDOWN:
        case MSG_KEYUP:
        case MSG_SETFOCUS:
        case kMsgNoKeyboard:
            return true;
        case MSG_FONTCHANGED:
            UpdateWindow(hwnd, TRUE);
            return true;
        case MSG_SETTEXT:
            SetWindowCaption(hwnd, reinterpret_cast<const char*>(lParam));
            Invalidate(hwnd);
            return true;
        case MSG_ENABLE:
            // The default handling runs only for a real change; a repeated enable or disable ends
            // here.
            if (Enable(hwnd, t, wParam)) DefaultControlProc(hwnd, msg, wParam, lParam);
            return true;
        case MSG_BT_SETPAINTPROC:
            if (!handles(ZEL_TILE_PAINTPROC)) return false;
            // A null callback keeps the present one; the message then only repaints.
            if (wParam != 0) t->paintproc = reinterpret_cast<ZEL_TILEPAINTPROC>(wParam);
            Invalidate(hwnd);
            return true;
        case MSG_BT_SETLONGPRESS:
            if (!handles(ZEL_TILE_LONGPRESS)) return false;
            t->longpress = wParam != 0;
            return true;
        case MSG_BT_SETTEXTCOLOR:
            if (!handles(ZEL_TILE_TEXTCOLOR)) return false;
            // Changes the active value colour only; the inactive and disabled ones stay as the
            // skin gave them.
            t->valueon = static_cast<gal_pixel>(wParam);
            Invalidate(hwnd);
            return true;
        case MSG_BT_SETBKCOLOR:
            if (!handles(ZEL_TILE_BKCOLOR)) return false;
            t->bgcolor = static_cast<gal_pixel>(wParam);
            Invalidate(hwnd);
            return true;
        case MSG_BT_SETLINECOLOR:
            if (!handles(ZEL_TILE_LINECOLOR)) return false;
            t->linecolor = static_cast<gal_pixel>(wParam);
            Invalidate(hwnd);
            return true;
        case MSG_BT_SETBKPICTURE:
            if (!handles(ZEL_TILE_BKPICTURE)) return false;
            LoadPrivate(hwnd, &t->bgbmp, lParam);
            return true;
        case MSG_BT_SETFGPICTURE:
            if (!handles(ZEL_TILE_FGPICTURE)) return false;
            LoadPrivate(hwnd, &t->fgbmp, lParam);
            return true;
        case MSG_BT_SETBKPICTUREDIS:
            if (!handles(ZEL_TILE_BKPICTUREDIS)) return false;
            LoadPrivate(hwnd, &t->bgbmpdis, lParam);
            return true;
        case MSG_BT_SETFGPICTUREDIS:
            if (!handles(ZEL_TILE_FGPICTUREDIS)) return false;
            LoadPrivate(hwnd, &t->fgbmpdis, lParam);
            return true;
        default:
            return false;
    }
}

// The capture entry and the pressed flag are set together, and ZEL_TileLift or MSG_KILLFOCUS
// undoes both. The tone callback comes last and finds the tile already pushed.
bool ZEL_TilePress(HWND hwnd, ZEL_TILE* t, bool refused) {
    // ZEL_TakePress must stand first: it then sees a refused pen-down too, which also counts for
    // the time between pen events.
    if (!ZEL_TakePress(&t->touchms, ZEL_DEBOUNCE_MS) || refused) return false;
    CLAddWindow(hwnd, static_cast<int>(GetDlgCtrlID(hwnd)), ZEL_CONTROL_CAPTURE);
    t->pressed = 1;
    t->status = ZELBST_PRESSED;
    Invalidate(hwnd);
    if (t->toneproc != nullptr) t->toneproc();
    return true;
}

// The pen event is noted even when no press is open. inside is written only when the result is
// true, so the caller must not read it otherwise.
bool ZEL_TileLift(HWND hwnd, ZEL_TILE* t, LPARAM screenPos, bool* inside) {
    ZEL_NoteTouch(&t->touchms);
    if (t->pressed == 0) return false;
    t->pressed = 0;
    CLDeleteWindow(hwnd);
    // The tile may have been disabled or forced since the pen came down. The press then ends
    // without an action: a forced tile returns to normal, a disabled one stays disabled.
    const bool taken = t->status == ZELBST_PRESSED && t->forced == 0;
    if (t->status == ZELBST_PRESSED) t->status = ZELBST_NORMAL;
    if (!taken) {
        Invalidate(hwnd);
        return false;
    }
    *inside = ZEL_InsideClient(hwnd, screenPos);
    return true;
}

void ZEL_TileNotify(HWND hwnd, int code) {
    NotifyParentEx(hwnd, static_cast<int>(GetDlgCtrlID(hwnd)), code, 0);
}

// For repaints outside MSG_PAINT. It does not look at paintproc, so a kind that allows a paint
// callback has to check for one before calling this.
void ZEL_TileCompose(HWND hwnd, const ZEL_TILE* t, int fromRow, ZEL_TILEDRAW draw, const void* record) {
    const HDC client = GetClientDC(hwnd);
    Compose(client, hwnd, t, fromRow, draw, record);
    ReleaseDC(client);
}

void ZEL_TileBack(HDC hdc, const ZEL_TILE* t, const BITMAP* bmp, gal_pixel colour) {
    ZEL_FillBack(hdc, t->bgrc, bmp, colour);
}

void ZEL_TileIcon(HDC hdc, const ZEL_TILE* t, const BITMAP* icon) {
    // A missing skin picture simply leaves this layer out.
    if (icon == nullptr) return;
    const RECT& r = t->iconrc;
    FillBoxWithBitmap(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, icon);
}

void ZEL_TileTopLine(HDC hdc, const ZEL_TILE* t, gal_pixel colour) {
    SetPenWidth(hdc, static_cast<unsigned>(t->linehigh));
    SetPenColor(hdc, colour);
    LineEx(hdc, 0, 0, t->width, 0);
}

void ZEL_TileCaption(HDC hdc, HWND hwnd, const ZEL_TILE* t, gal_pixel colour) {
    const char* caption = GetWindowCaption(hwnd);
    if (caption == nullptr || caption[0] == '\0') return;
    SetBkMode(hdc, BM_TRANSPARENT);
    if (t->captionfont != nullptr) SelectFont(hdc, t->captionfont);
    SetTextColor(hdc, colour);
    // The text call takes a changeable rectangle, so it gets a copy and the tile's layout stays as
    // it was.
    RECT rc = t->captionrc;
    DrawTextBidi(hdc, caption, -1, &rc, static_cast<UINT>(t->textformat));
}

int ZEL_TileSet(HWND tile, int msg, WPARAM value, LPARAM feedback) {
    if (!ZEL_ValidDialog(tile)) return 1;
    SendMessage(tile, msg, value, feedback);
    return 0;
}

void ZEL_TileKillTimer(HWND hwnd, int id) {
    if (IsTimerInstalled(hwnd, id)) KillTimer(hwnd, id);
}

// controls/zel_selectbox_basic.cpp
#include "zel_selectbox_basic.h"

#include <algorithm>
#include <array>

#include "bidi.h"
#include "langtext.h"
#include "winlist.h"

// Draws a one-row box and runs its pop-up list by resizing one child window between closedrc and
// openrc. A press on the closed box highlights it and the release inside it opens the list; while
// it is open, presses move hover and the next release or the timer goes through Close, which turns
// hover into cursel and tells the parent. Row codes tie drawing, hit testing and choice together:
// RowOfItem, ItemOfRow, Position and GetSBItemFromPoint have to agree on them. The looks are
// copied from selectboxDefault when a box is created, so the skin has to be loaded before that.
ZEL_SELECTBOXDEFAULT selectboxDefault;

namespace {

constexpr ZEL_CONTROLCLASS kSelectClass = {
    .name = "zelselectbox",
    .proc = SelectBoxButtonProc,
    .whiteBackground = false,
};
constexpr int kTextFormat = DT_SINGLELINE | DT_VCENTER;
constexpr int kTextLeft = 10;
// The arrow is 32 wide and starts 42 from the right edge, which leaves 10 free beside it, as much
// as kTextLeft leaves on the other side.
constexpr int kArrowColumn = 42;  // from the right edge: the arrow, and the end of the text
constexpr int kArrowSide = 32;

// Keys ending in "dis" fill the disabled look. The 20 has to follow the number of rows: an extra
// row does not compile, but a missing one leaves an empty row with null pointers at the end.
const std::array<ZEL_SKINROW, 20> kSkin = {{
    {"upbmpfile", &selectboxDefault.normal.upbmp, 0},
    {"downbmpfile", &selectboxDefault.normal.downbmp, 0},
    {"bgbmpfile", &selectboxDefault.normal.bgbmp, 0},
    {"fgbmpfile", &selectboxDefault.normal.fgbmp, 0},
    {"upbmpfiledis", &selectboxDefault.disabled.upbmp, 0},
    {"downbmpfiledis", &selectboxDefault.disabled.downbmp, 0},
    {"bgbmpfiledis", &selectboxDefault.disabled.bgbmp, 0},
    {"fgbmpfiledis", &selectboxDefault.disabled.fgbmp, 0},
    {"bgcolor", &selectboxDefault.normal.bgcolor, 0x091A4E},
    {"bgcolorhighlight", &selectboxDefault.normal.bgcolorhighlight, 0x3A5485},
    {"menubgcolor", &selectboxDefault.normal.menubgcolor, 0x032463},
    {"linecolor", &selectboxDefault.normal.linecolor, 0x032463},
    {"textcolor", &selectboxDefault.normal.textcolor, 0xFFFFFF},
    {"seplinecolor", &selectboxDefault.normal.seplinecolor, 0x8292A3},
    {"bgcolordis", &selectboxDefault.disabled.bgcolor, 0x0C183D},
    {"bgcolorhighlightdis", &selectboxDefault.disabled.bgcolorhighlight, 0x3A5485},
    {"menubgcolordis", &selectboxDefault.disabled.menubgcolor, 0x032463},
    {"linecolordis", &selectboxDefault.disabled.linecolor, 0x021E5B},
    {"textcolordis", &selectboxDefault.disabled.textcolor, 0x7E98B3},
    {"seplinecolordis", &selectboxDefault.disabled.seplinecolor, 0xFFFFFF},
}};

// The values are matched by position, so their order has to stay that of the fields in
// ZEL_SELECTBOXLOOK; swapping two colours would still compile. The bitmaps are passed on as
// pointers, not copied.
ZEL_SELECTBOXLOOK LookFrom(const ZEL_SELECTBOXSKIN& s) {
    return {s.upbmp.bmp,        s.downbmp.bmp, s.bgbmp.bmp, s.fgbmp.bmp, s.bgcolor,
            s.bgcolorhighlight, s.menubgcolor, s.linecolor, s.textcolor, s.seplinecolor};
}

// The box row keeps its place and the items are added on one side. With a closed box at 100 to 140
// and 3 items, the result is 100 to 260 downwards and -20 to 140 upwards; FitInParent deals with
// the part outside the page.
RECT OpenRect(const ZEL_SELECTBOX* sb) {
    RECT r = sb->closedrc;
    const int items = sb->count * sb->rowheight;
    if (sb->dropup)
        r.top -= items;
    else
        r.bottom += items;
    return r;
}

void Init(HWND hwnd, ZEL_SELECTBOX* sb, const ZEL_SELECTBOXINI& ini) {
    GetWindowRect(hwnd, &sb->closedrc);
    sb->width = sb->closedrc.right - sb->closedrc.left;
    sb->rowheight = sb->closedrc.bottom - sb->closedrc.top;
    // Counts up from the record's own count, so that has to be 0 on entry. Stops at the first text
    // id of 0 or after ZEL_SB_ITEMS entries.
    while (sb->count < ZEL_SB_ITEMS && ini.textids[sb->count] != 0) {
        sb->textids[sb->count] = ini.textids[sb->count];
        ++sb->count;
    }
    sb->style = static_cast<int>(ini.style);
    sb->mode = (ini.style & WS_DISABLED) ? SB_MODE_DISABLED : SB_MODE_CLOSED;
    sb->cursel = ini.cursel >= 0 && ini.cursel < sb->count ? ini.cursel : 0;
    sb->hover = 0;
    sb->dropup = ini.dropup != 0;
    // OpenRect reads closedrc, count, rowheight and dropup, so these have to be set by now.
    sb->openrc = OpenRect(sb);
    sb->textformat = kTextFormat;
    sb->look = LookFrom(selectboxDefault.normal);
    sb->lookdis = LookFrom(selectboxDefault.disabled);
    sb->paintproc = nullptr;
    sb->pressproc = ini.pressproc;
}

const ZEL_SELECTBOXLOOK& LookOf(const ZEL_SELECTBOX* sb) {
    return sb->mode == SB_MODE_DISABLED ? sb->lookdis : sb->look;
}

int RowOfItem(const ZEL_SELECTBOX* sb, int item) {
    return sb->dropup ? -(item + 1) : item + 1;
}

// The inverse of RowOfItem, except that row 0 stands for the current choice. This is how a tap on
// the box row of an open list closes it without a change. Upwards, item 2 is row -3, and -(-3) - 1
// gives 2 again.
int ItemOfRow(const ZEL_SELECTBOX* sb, int row) {
    if (row == 0) return sb->cursel;
    return sb->dropup ? -row - 1 : row - 1;
}

// Where the row lies, counted in rows from the window's top.
int Position(const ZEL_SELECTBOX* sb, int row) {
    // An open upward list has its box row at the bottom: with 3 items, row 0 lies at position 3,
    // item 0 (row -1) at 2 and item 2 (row -3) at 0. Closed, the window holds just the box row, at
    // position 0.
    if (!sb->dropup) return row;
    return sb->mode == SB_MODE_OPEN ? sb->count + row : 0;
}

const char* ItemText(const ZEL_SELECTBOX* sb, int item) {
    return item >= 0 && item < ZEL_SB_ITEMS ? GetText(sb->textids[item]) : "";
}

void Fill(HDC hdc, const RECT& r, gal_pixel colour) {
    ZEL_FillBack(hdc, r, nullptr, colour);
}

void DrawRow(HDC hdc, const ZEL_SELECTBOX* sb, int row, bool highlighted) {
    const ZEL_SELECTBOXLOOK& look = LookOf(sb);
    const int h = sb->rowheight, w = sb->width, p = Position(sb, row);
    // The band starts one pixel below the row's top, which leaves that pixel to the horizontal
    // lines. With a height of 40, position 2 fills 81 to 120 and its line lies at 80.
    const RECT band{0, p * h + 1, w, (p + 1) * h};
    // A highlighted row always takes the enabled highlight.
    if (highlighted)
        Fill(hdc, band, sb->look.bgcolorhighlight);
    else if (row != 0)
        Fill(hdc, band, look.menubgcolor);
    else
        ZEL_FillBack(hdc, band, look.bgbmp, look.bgcolor);
    SetBkMode(hdc, BM_TRANSPARENT);
    SetTextColor(hdc, look.textcolor);
    RECT text{kTextLeft, band.top, w - kArrowColumn, band.bottom};
    const char* item = ItemText(sb, ItemOfRow(sb, row));
    const auto format = static_cast<UINT>(sb->textformat);
    SIZE size{};
    GetTextExtent(hdc, item, -1, &size);
    // An item too long for one line takes the lines the row holds, whole words each.
    if ((format & DT_SINGLELINE) && size.cx > text.right - text.left)
        ZEL_DrawWrapped(hdc, item, text, format, text.bottom - text.top, true);
    else
        DrawTextBidi(hdc, item, -1, &text, format);
    const BITMAP* arrow = sb->dropup ? look.upbmp : look.downbmp;
    if (row == 0 && arrow != nullptr)
        FillBoxWithBitmap(hdc, w - kArrowColumn, p * h + (h - kArrowSide) / 2, kArrowSide, kArrowSide, arrow);
}

void DrawSelectBox(HDC hdc, const ZEL_SELECTBOX* sb) {
    const ZEL_SELECTBOXLOOK& look = LookOf(sb);
    const int w = sb->width, h = sb->rowheight;
    if (sb->mode != SB_MODE_OPEN) {
        ZEL_DrawHLine(hdc, 0, w, look.linecolor);
        DrawRow(hdc, sb, 0, false);
        return;
    }
    // Order matters here: the background goes under the rows, and the separators go over both. The
    // line in linecolor comes last because it replaces the separator at the top of the box row,
    // which is at count * h when the list opens upwards.
    Fill(hdc, {0, 0, w, (sb->count + 1) * h}, look.menubgcolor);
    DrawRow(hdc, sb, 0, false);
    for (int k = 0; k < sb->count; ++k) DrawRow(hdc, sb, RowOfItem(sb, k), k == sb->cursel);
    for (int i = 0; i <= sb->count; ++i) ZEL_DrawHLine(hdc, i * h, w, look.seplinecolor);
    ZEL_DrawHLine(hdc, sb->dropup ? sb->count * h : 0, w, look.linecolor);
}

// The pen in the parent's coordinates: the capture holder hears screen positions, others their own.
POINT ParentPoint(HWND hwnd, LPARAM pos) {
    int x = LOSWORD(pos), y = HISWORD(pos);
    // With the capture, the position is converted from the screen to the parent's client area;
    // without it, the window's own offset in the parent is added. Both results can be compared
    // with closedrc and openrc.
    if (GetCapture() == hwnd) {
        ScreenToClient(GetParent(hwnd), &x, &y);
        return {x, y};
    }
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    return {x + wr.left, y + wr.top};
}

// The right and bottom edges count as inside, so a y equal to the full height can reach
// GetSBItemFromPoint, which has to cope with it.
bool InsideWithEdges(const RECT& r, POINT p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

void PlaceAt(HWND hwnd, const RECT& r) {
    MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// The open rectangle moved, as little as it takes, into the parent's client area: a box near the
// page's edge shows every row instead of rows cut off by the page.
RECT FitInParent(HWND hwnd, RECT r) {
    RECT page{};
    if (!GetClientRect(GetParent(hwnd), &page)) return r;
    int shift = 0;
    // The shift is limited by the room on the other side, so a list too tall for the page stops at
    // the page's edge. On a page of 0 to 320, a list at 200 to 360 moves by -40 to 160 to 320; on
    // a page of 0 to 240, one at 30 to 280 moves by just -30.
    if (r.bottom > page.bottom)
        shift = -std::min(r.bottom - page.bottom, std::max(r.top - page.top, 0));
    else if (r.top < page.top)
        shift = std::min(page.top - r.top, std::max(page.bottom - r.bottom, 0));
    r.top += shift;
    r.bottom += shift;
    return r;
}

void Open(HWND hwnd, ZEL_SELECTBOX* sb) {
    // Starts on the current choice, so a list that closes without another press, by the timer for
    // instance, changes nothing.
    sb->hover = RowOfItem(sb, sb->cursel);
    sb->mode = SB_MODE_OPEN;
    sb->openrc = FitInParent(hwnd, OpenRect(sb));
    // The list lies over the controls made after the box: it paints and takes the pen above them.
    sb->closedplace = SetChildZOrder(hwnd, -1);
    PlaceAt(hwnd, sb->openrc);
    // Presses in the list do not restart this timer; the time runs from the opening.
    SetTimer(hwnd, TIMER_SELECTBOX_CLOSE, ZEL_SB_CLOSE_TICKS);
}

// Closes the list; with `take`, the row last pressed becomes the choice and the parent hears of a change.
void Close(HWND hwnd, ZEL_SELECTBOX* sb, bool take) {
    // Read before cursel changes, because row 0 resolves to the current choice.
    const int pressed = ItemOfRow(sb, sb->hover);
    sb->mode = SB_MODE_CLOSED;
    PlaceAt(hwnd, sb->closedrc);
    if (sb->closedplace >= 0) SetChildZOrder(hwnd, sb->closedplace);
    CLDeleteWindow(hwnd);
    KillTimer(hwnd, TIMER_SELECTBOX_CLOSE);
    // The window is already back in its closed place here, and cursel is stored before the parent
    // is told, so a parent that asks for the selection in its handler gets the new one.
    if (!take || pressed == sb->cursel || pressed < 0 || pressed >= sb->count) return;
    sb->cursel = pressed;
    const LRESULT id = GetDlgCtrlID(hwnd);
    NotifyParentEx(hwnd, id, ZELSBN_SELCHANGED, 0);
    SendNotifyMessage(GetParent(hwnd), MSG_SB_CURSELCHANGED, static_cast<WPARAM>(id), 0);
}

void Press(HWND hwnd, ZEL_SELECTBOX* sb, LPARAM pos) {
    const HDC hdc = GetClientDC(hwnd);
    if (sb->mode == SB_MODE_CLOSED) {
        // The press just shows the highlight; Release decides whether the list opens. The entry
        // made by CLAddWindow stays while the list is open and is removed in Close.
        DrawRow(hdc, sb, 0, true);
        CLAddWindow(hwnd, static_cast<int>(GetDlgCtrlID(hwnd)), ZEL_CONTROL_CAPTURE);
    } else if (const POINT p = ParentPoint(hwnd, pos); InsideWithEdges(sb->openrc, p)) {
        // The y is taken relative to openrc, not closedrc, since the open window may start above
        // the box. A press outside openrc leaves hover as it was.
        const int row = GetSBItemFromPoint(sb, p.y - sb->openrc.top);
        if (row != sb->hover) {
            DrawRow(hdc, sb, sb->hover, false);
            DrawRow(hdc, sb, row, true);
            sb->hover = row;
        }
    }
    ReleaseDC(hdc);
    if (sb->pressproc != nullptr) sb->pressproc();
}

// An open list closes on a release wherever the pen is, taking the row last pressed, and the
// position is not read. On a closed box, a release outside cancels the press, and the redraw
// removes the highlight drawn by Press.
void Release(HWND hwnd, ZEL_SELECTBOX* sb, LPARAM pos) {
    if (sb->mode == SB_MODE_OPEN) {
        Close(hwnd, sb, true);
    } else if (InsideWithEdges(sb->closedrc, ParentPoint(hwnd, pos))) {
        Open(hwnd, sb);
    } else {
        CLDeleteWindow(hwnd);
        ZEL_Redraw(hwnd);
    }
}

LRESULT Enable(HWND hwnd, ZEL_SELECTBOX* sb, WPARAM wParam, LPARAM lParam) {
    const bool enable = wParam != 0;
    if (enable == (sb->mode != SB_MODE_DISABLED)) return 0;
    // Closing without taking drops a row that was pressed but not yet released. It has to come
    // before the mode is set, because Close leaves SB_MODE_CLOSED behind.
    if (sb->mode == SB_MODE_OPEN) Close(hwnd, sb, false);
    sb->mode = enable ? SB_MODE_CLOSED : SB_MODE_DISABLED;
    ZEL_KeepEnabledStyle(hwnd, enable);
    ZEL_Redraw(hwnd);
    return DefaultControlProc(hwnd, MSG_ENABLE, wParam, lParam);
}

LRESULT Message(HWND hwnd, ZEL_SELECTBOX* sb, int msg, WPARAM wParam, LPARAM lParam) {
    const auto item = static_cast<std::intptr_t>(wParam);
    // Checked against the capacity, not count, so a text can be set for an item before
    // MSG_SB_SETCOUNT makes it visible.
    const bool validItem = item >= 0 && item < ZEL_SB_ITEMS;
    switch (msg) {
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            if (sb->paintproc != nullptr)
                sb->paintproc(hwnd, hdc, sb);
            else
                DrawSelectBox(hdc, sb);
            EndPaint(hwnd, hdc);
            return 0;
        }
        case MSG_LBUTTONDOWN:
            if (sb->mode != SB_MODE_DISABLED) Press(hwnd, sb, lParam);
            return 0;
        case MSG_LBUTTONUP:
            if (sb->mode != SB_MODE_DISABLED)
                Release(hwnd, sb, lParam);
            else
                CLDeleteWindow(hwnd);
            return 0;
        case MSG_TIMER:
            if (wParam != TIMER_SELECTBOX_CLOSE) return 0;
            KillTimer(hwnd, TIMER_SELECTBOX_CLOSE);
            // Takes the same path as a lifted pen, so a pressed row is chosen on timeout too. The
            // position of 0 does no harm because Release ignores it while the list is open.
            SendMessage(hwnd, MSG_LBUTTONUP, 1, 0);
            return 0;
        case MSG_ENABLE:
            return Enable(hwnd, sb, wParam, lParam);
        case MSG_SB_SETCURSEL: {
            const int old = sb->cursel;
            sb->cursel = lParam >= 0 && lParam < sb->count ? static_cast<int>(lParam) : 0;
            // hover follows the new selection; otherwise an open list would put the row pressed
            // earlier back when it closes. The parent is not told of a change made this way.
            sb->hover = RowOfItem(sb, sb->cursel);
            ZEL_Redraw(hwnd);
            return old;
        }
        case MSG_SB_GETCURSEL:
            return sb->cursel;
        case MSG_SB_SETTEXTID:
            if (!validItem || lParam == 0) return -1;
            sb->textids[item] = static_cast<int>(lParam);
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_SB_GETTEXTID:
            return validItem ? sb->textids[item] : -1;
        case MSG_SB_SETCOUNT:
            sb->count = static_cast<int>(std::clamp<std::intptr_t>(item, 0, ZEL_SB_ITEMS));
            // The inner max keeps the upper bound at 0 for an empty list, as std::clamp needs a
            // range that is not reversed. Going from 5 items to 3 with item 4 selected selects
            // item 2.
            sb->cursel = std::clamp(sb->cursel, 0, std::max(sb->count - 1, 0));
            sb->openrc = OpenRect(sb);
            ZEL_Redraw(hwnd);
            return sb->count;
        case MSG_SB_SETPAINTPROC:
            // A null callback keeps the present one, so the built-in drawing cannot be restored by
            // this message.
            if (wParam != 0) sb->paintproc = reinterpret_cast<ZEL_SELECTBOXPAINTPROC>(wParam);
            ZEL_Redraw(hwnd);
            return 0;
        default:
            return DefaultControlProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int GetSBItemFromPoint(const ZEL_SELECTBOX* sb, int y) {
    const int h = sb->rowheight;
    if (h <= 0) return 0;
    // Subtracting 1 matches the bands of DrawRow: with a height of 40, y 1 to 40 is the box row
    // and 41 to 80 is item 0.
    if (!sb->dropup) return std::clamp(y >= 1 ? (y - 1) / h : 0, 0, sb->count);
    const int openHeight = sb->openrc.bottom - sb->openrc.top;
    // Counted from the bottom. With 3 items of height 40 the list is 160 high: y 121 to 160 gives
    // 0, y 81 to 120 gives -1, and y 1 to 40 gives -3. At y 0 the division gives 4, which the
    // added 1 brings back to -3.
    return std::clamp(-((openHeight - y) / h) + (y == 0 ? 1 : 0), -sb->count, 0);
}

BOOL RegisterSelectboxButtonControl() {
    return ZEL_RegisterClass(kSelectClass);
}

BOOL UnregisterSelectboxButtonControl() {
    return ZEL_UnregisterClass(kSelectClass);
}

HWND CreateSelectBoxButtonWindow(HWND parent, int id, const RECT* rc, const ZEL_SELECTBOXINI* ini) {
    // The style is read here, before ZEL_CreateControl gets the record, so a null record has to be
    // caught in this expression.
    return ZEL_CreateControl(kSelectClass, parent, id, rc, ini, kSelectClass.name, ini ? ini->style : 0,
                             WS_EX_NONE);
}

LRESULT SelectBoxButtonProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_SELECTBOX, const ZEL_SELECTBOXINI> kLife = {
        .init = Init,
        .release =
            [](HWND h, ZEL_SELECTBOX*) {
                // A window can be destroyed while its list is open, so the timer from Open and the
                // entry from Press are removed here as well.
                KillTimer(h, TIMER_SELECTBOX_CLOSE);
                CLDeleteWindow(h);
            },
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_Selectbox_UIInit(int style) {
    ZEL_LoadSkin("SELECTBOX", "sb_", style, kSkin);
}

void ZEL_Selectbox_UIDeInit() {
    ZEL_UnloadSkin(kSkin);
}

int SetSBCurSelect(HWND hDlg, int id, int index) {
    return ZEL_SetItem(hDlg, id, MSG_SB_SETCURSEL, 0, index);
}

int GetSBCurSelect(HWND hDlg, int id) {
    return static_cast<int>(ZEL_AskItem(hDlg, id, MSG_SB_GETCURSEL, 0, 0, -1));
}

int SetSBTextID(HWND hDlg, int id, int index, int textid) {
    return ZEL_SetItem(hDlg, id, MSG_SB_SETTEXTID, static_cast<WPARAM>(index), textid);
}

int SetSBCount(HWND hDlg, int id, int count) {
    // A negative count stays negative through the cast, since the handler turns wParam back into a
    // signed value, and is then held to 0.
    return ZEL_SetItem(hDlg, id, MSG_SB_SETCOUNT, static_cast<WPARAM>(count), 0);
}

int GetSBTextID(HWND hDlg, int id, int index) {
    return static_cast<int>(ZEL_AskItem(hDlg, id, MSG_SB_GETTEXTID, static_cast<WPARAM>(index), 0, -1));
}

int SetSBPaintProc(HWND hDlg, int id, ZEL_SELECTBOXPAINTPROC proc) {
    if (proc == nullptr) return 1;
    return ZEL_SetItem(hDlg, id, MSG_SB_SETPAINTPROC, reinterpret_cast<WPARAM>(proc), 0);
}

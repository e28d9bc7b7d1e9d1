// controls/zel_button_basic.cpp
#include "zel_button_basic.h"

#include <array>

// Implements a push button window class whose look comes from one shared skin, buttonDefault.
// ZEL_Button_UIInit fills the skin and Init copies its colours and bitmap pointers into each
// window's record, so the skin must be loaded before a button is created and must outlive the
// buttons that borrow its bitmaps. Message offers a message to OwnMessage first, then to the
// shared press handling, then to the default procedure. The SetBT functions touch no record
// themselves: they send a message to the dialog item, whose handler updates the record.
ZEL_BUTTONDEFAULT buttonDefault;

namespace {

constexpr ZEL_CONTROLCLASS kButtonClass = {
    .name = "zelbutton",
    .proc = ZELButtonProc,
    .whiteBackground = false,
};
constexpr const char* kBlankPicture = "./res/control/blank.png";
// Sent as wParam of MSG_BT_SETBKPICTURE; any other value there switches the top line on.
constexpr WPARAM kTopLineOff = 1;

// Each row ties a key, completed by the prefix to for example bt_bgcolor, to a field of
// buttonDefault and a fallback number. Loading and unloading use the same table, so a picture
// added here is also freed.
const std::array<ZEL_SKINROW, 11> kSkin = {{
    {"bgbmpfile", &buttonDefault.bgbmp, 0},
    {"fgbmpfile", &buttonDefault.fgbmp, 0},
    {"bgbmpfiledis", &buttonDefault.bgbmpdis, 0},
    {"fgbmpfiledis", &buttonDefault.fgbmpdis, 0},
    {"bgcolor", &buttonDefault.bgcolor, 0x091A4E},
    {"bgcolorhighlight", &buttonDefault.bgcolorhighlight, 0x3A5485},
    {"linecolor", &buttonDefault.linecolor, 0x032463},
    {"textcolor", &buttonDefault.textcolor, 0xFFFFFF},
    {"bgcolordis", &buttonDefault.bgcolordis, 0x0C183D},
    {"linecolordis", &buttonDefault.linecolordis, 0x021E5B},
    {"textcolordis", &buttonDefault.textcolordis, 0x7E98B3},
}};

// Expects a zeroed record: the slot calls read the owned flag before writing, and paintproc is not
// set here, so it must already be null.
void Init(HWND hwnd, ZEL_BUTTON* b, const ZEL_BUTTONINI& ini) {
    const ZEL_BUTTONDEFAULT& d = buttonDefault;
    b->textid = ini.textid;
    ZEL_PushInit(&b->push, GetWindowStyle(hwnd), ini.pressproc);
    b->topline = 1;
    b->textformat = ini.textformat;
    ZEL_BUTTONUI& ui = b->ui;
    // A named file gives the slot a bitmap of its own, while the other branch borrows the skin's
    // pointer. A path too long for the slot loads nothing and leaves it empty, so the button falls
    // back to its background colour.
    if (ini.bgbmpfile != nullptr)
        ZEL_SlotLoad(&ui.bgbmp, ini.bgbmpfile);
    else
        ZEL_SlotSet(&ui.bgbmp, d.bgbmp.bmp);
    if (ini.fgbmpfile != nullptr)
        ZEL_SlotLoad(&ui.fgbmp, ini.fgbmpfile);
    else
        ZEL_SlotSet(&ui.fgbmp, d.fgbmp.bmp);
    ZEL_SlotSet(&ui.bgbmpdis, d.bgbmpdis.bmp);
    ZEL_SlotSet(&ui.fgbmpdis, d.fgbmpdis.bmp);
    ui.bgcolor = d.bgcolor;
    ui.bgcolorhighlight = d.bgcolorhighlight;
    ui.linecolor = d.linecolor;
    ui.textcolor = d.textcolor;
    ui.bgcolordis = d.bgcolordis;
    ui.linecolordis = d.linecolordis;
    ui.textcolordis = d.textcolordis;
    GetClientRect(hwnd, &b->rc);
}

// Frees the bitmaps the slots own and merely forgets the borrowed ones, then drops the timer and
// capture that a press may have left active.
void Release(HWND hwnd, ZEL_BUTTON* b) {
    for (ZEL_BMPSLOT* slot : {&b->ui.bgbmp, &b->ui.fgbmp, &b->ui.bgbmpdis, &b->ui.fgbmpdis})
        ZEL_SlotRelease(slot);
    ZEL_PushDestroy(hwnd, TIMER_BUTTON_PUSH);
}

// What one paint needs, already chosen for the current state. A null bg means that bgcolor is
// painted, a null icon that none is drawn.
struct Look {
    const BITMAP* bg;
    gal_pixel bgcolor;
    const BITMAP* icon;
    bool line;
    gal_pixel linecolor;
    gal_pixel textcolor;
};

Look LookOf(const ZEL_BUTTON* b) {
    const ZEL_BUTTONUI& ui = b->ui;
    const bool line = b->topline != 0;
    switch (b->push.state) {
        case ZELBST_PRESSED:
            // The background picture is left out on purpose: ZEL_FillBack prefers a picture to a
            // colour, so it would hide the highlight. With line false, the 0 for linecolor is not
            // used.
            return {nullptr, ui.bgcolorhighlight, ui.fgbmp.bmp, false, 0, ui.textcolor};
        case ZELBST_DISABLED:
            return {ui.bgbmpdis.bmp, ui.bgcolordis, ui.fgbmpdis.bmp, line, ui.linecolordis, ui.textcolordis};
        default:
            return {ui.bgbmp.bmp, ui.bgcolor, ui.fgbmp.bmp, line, ui.linecolor, ui.textcolor};
    }
}

// Paints from back to front; the caption comes last so that neither the icon nor the line covers
// it.
void Draw(HWND hwnd, HDC hdc, const ZEL_BUTTON* b) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    const Look look = LookOf(b);
    ZEL_FillBack(hdc, rc, look.bg, look.bgcolor);
    ZEL_DrawIcon(hdc, rc.right, rc.bottom, look.icon);
    if (look.line) ZEL_DrawTopLine(hdc, rc.right, look.linecolor);
    ZEL_DrawPushCaption(hdc, GetWindowCaption(hwnd), rc, static_cast<UINT>(b->textformat), look.textcolor);
}

// The button's own messages; false for those the press handling or the default procedure takes.
bool OwnMessage(HWND hwnd, ZEL_BUTTON* b, int msg, WPARAM wParam, LPARAM lParam) {
    ZEL_BUTTONUI& ui = b->ui;
    // Picture messages carry the file name in lParam, because wParam of MSG_BT_SETBKPICTURE holds
    // the top-line choice.
    const auto file = reinterpret_cast<const char*>(lParam);
    switch (msg) {
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            // A custom callback replaces the whole drawing, but still runs between BeginPaint and
            // EndPaint. This case returns instead of breaking, since the redraw below would
            // invalidate the window again after each paint.
            if (b->paintproc != nullptr)
                b->paintproc(hwnd, hdc, b);
            else
                Draw(hwnd, hdc, b);
            EndPaint(hwnd, hdc);
            return true;
        }
        case MSG_BT_SETBITMAPDIS:
        case MSG_BT_SETBITMAP: {
            const bool dis = msg == MSG_BT_SETBITMAPDIS;
            // One flag serves the normal and the disabled look, so setting the pictures of either
            // state removes the line from both.
            b->topline = 0;
            // The slots borrow these bitmaps and will not free them; a bitmap loaded earlier from
            // a file is released first. Null clears the slot.
            ZEL_SlotSet(dis ? &ui.bgbmpdis : &ui.bgbmp, reinterpret_cast<BITMAP*>(wParam));
            ZEL_SlotSet(dis ? &ui.fgbmpdis : &ui.fgbmp, reinterpret_cast<BITMAP*>(lParam));
            break;
        }
        case MSG_BT_SETPAINTPROC:
            // A zero keeps the current callback, so this message cannot bring back the built-in
            // drawing.
            if (wParam != 0) b->paintproc = reinterpret_cast<ZEL_BUTTONPAINTPROC>(wParam);
            break;
        case MSG_BT_SETLONGPRESS:
            // The timer is started at pen-down, so switching this on during a hold starts none.
            // Nothing visible changes, hence no redraw.
            b->push.longpress = wParam != 0;
            return true;
        case MSG_BT_SETLONGPRESSTIME:
            b->push.longpressticks = ZEL_LongPressTicks(wParam);
            return true;
        case MSG_BT_SETTEXTCOLOR:
            ui.textcolor = static_cast<gal_pixel>(wParam);
            break;
        case MSG_BT_SETBKCOLOR:
            ui.bgcolor = static_cast<gal_pixel>(wParam);
            break;
        case MSG_BT_SETLINECOLOR:
            ui.linecolor = static_cast<gal_pixel>(wParam);
            break;
        case MSG_BT_SETBKPICTURE:
            // wParam 0 gives topline 1 and kTopLineOff gives 0. The flag changes even when the
            // file is null or too long and the old picture therefore stays.
            b->topline = wParam != kTopLineOff;
            ZEL_SlotLoad(&ui.bgbmp, file);
            break;
        case MSG_BT_SETFGPICTURE:
            // This icon also serves the pressed state; the disabled state has its own.
            ZEL_SlotLoad(&ui.fgbmp, file);
            break;
        case MSG_BT_SETBKPICTUREDIS:
            ZEL_SlotLoad(&ui.bgbmpdis, file);
            break;
        case MSG_BT_SETFGPICTUREDIS:
            ZEL_SlotLoad(&ui.fgbmpdis, file);
            break;
        default:
            return false;
    }
    ZEL_Redraw(hwnd);
    return true;
}

// OwnMessage answers with 0, whereas the press handling supplies its own result, such as the
// dialog code.
LRESULT Message(HWND hwnd, ZEL_BUTTON* b, int msg, WPARAM wParam, LPARAM lParam) {
    if (OwnMessage(hwnd, b, msg, wParam, lParam)) return 0;
    LRESULT result = 0;
    if (ZEL_PushMessage(hwnd, &b->push, TIMER_BUTTON_PUSH, msg, wParam, lParam, &result)) return result;
    return DefaultControlProc(hwnd, msg, wParam, lParam);
}

}  // namespace

BOOL RegisterZELButtonControl() {
    return ZEL_RegisterClass(kButtonClass);
}

BOOL UnregisterZELButtonControl() {
    return ZEL_UnregisterClass(kButtonClass);
}

// The null tests are needed because these arguments are evaluated before ZEL_CreateControl gets to
// refuse a null record.
HWND CreateZELButtonWindow(HWND parent, int id, const RECT* rc, const ZEL_BUTTONINI* pAddData) {
    return ZEL_CreateControl(kButtonClass, parent, id, rc, pAddData, pAddData ? pAddData->caption : nullptr,
                             pAddData ? pAddData->style : 0, WS_EX_NONE);
}

LRESULT ZELButtonProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_BUTTON, const ZEL_BUTTONINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

// Buttons that already exist keep the colours they copied at creation. A style outside 0 to 9 is
// taken as 0.
void ZEL_Button_UIInit(int style) {
    ZEL_LoadSkin("BUTTON", "bt_", style, kSkin);
}

// Call it after the buttons are gone, since their slots may still point at the skin's bitmaps.
void ZEL_Button_UIDeInit() {
    ZEL_UnloadSkin(kSkin);
}

// Reads the record directly instead of sending a message; a bad dialog handle becomes item 0
// before the lookup.
int GetBTTextID(HWND hDlg, int id) {
    const HWND item = ZEL_ValidDialog(hDlg) ? GetDlgItem(hDlg, id) : 0;
    const auto* b = ZEL_RecordOfKind<const ZEL_BUTTON>(item, ZELButtonProc);
    return b != nullptr ? b->textid : 0;
}

int SetBTTextColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETTEXTCOLOR, colour, 0);
}

int SetBTBKColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKCOLOR, colour, 0);
}

int SetBTBitmap(HWND hDlg, int id, BITMAP* bk, BITMAP* fg) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBITMAP, reinterpret_cast<WPARAM>(bk),
                       reinterpret_cast<LPARAM>(fg));
}

int SetBTBitmapDisable(HWND hDlg, int id, BITMAP* bk, BITMAP* fg) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBITMAPDIS, reinterpret_cast<WPARAM>(bk),
                       reinterpret_cast<LPARAM>(fg));
}

int SetBTBKPicture(HWND hDlg, int id, const char* file) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTURE, 0, reinterpret_cast<LPARAM>(file));
}

// The file argument is ignored and kBlankPicture is sent with the flag that removes the line.
int SetBTBKPictureBlank(HWND hDlg, int id, const char*) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTURE, kTopLineOff, reinterpret_cast<LPARAM>(kBlankPicture));
}

int SetBTFGPicture(HWND hDlg, int id, const char* file) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETFGPICTURE, 0, reinterpret_cast<LPARAM>(file));
}

int SetBTBKPictureDisable(HWND hDlg, int id, const char* file) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTUREDIS, 0, reinterpret_cast<LPARAM>(file));
}

int SetBTFGPictureDisable(HWND hDlg, int id, const char* file) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETFGPICTUREDIS, 0, reinterpret_cast<LPARAM>(file));
}

int SetBTFunLineColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETLINECOLOR, colour, 0);
}

int SetBTPaintProc(HWND hDlg, int id, ZEL_BUTTONPAINTPROC proc) {
    // The handler would ignore a null callback, but the caller would still get 0; refusing it here
    // reports it.
    if (proc == nullptr) return 1;
    return ZEL_SetItem(hDlg, id, MSG_BT_SETPAINTPROC, reinterpret_cast<WPARAM>(proc), 0);
}

int SetBTLongPress(HWND hDlg, int id, int on) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETLONGPRESS, static_cast<WPARAM>(on != 0), 0);
}

// Negative seconds become 0, which selects the default time. Cast unchanged to the unsigned
// WPARAM, -5 would be a huge number and end up as the longest hold allowed.
int SetBTLongPressTime(HWND hDlg, int id, int seconds) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETLONGPRESSTIME, static_cast<WPARAM>(seconds > 0 ? seconds : 0), 0);
}

// The record may live on the stack because it is needed only until creation returns. textid stays
// 0, so GetBTTextID gives 0 for these buttons.
HWND CreateZELDialogButton(HWND dlg, int id, const RECT& rc, const char* caption, ZEL_PRESSPROC pressproc) {
    const ZEL_BUTTONINI ini = {.caption = caption,
                               .style = WS_CHILD | WS_VISIBLE,
                               .textformat = DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                               .pressproc = pressproc};
    return CreateZELButtonWindow(dlg, id, &rc, &ini);
}

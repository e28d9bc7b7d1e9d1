// controls/zel_checkbutton_basic.cpp
#include "zel_checkbutton_basic.h"

#include <algorithm>
#include <array>

#include "bidi.h"
#include "langtext.h"

// Implements a check box and the ZEL_Choice functions that a second kind of control can share. A
// kind supplies its own skin and a ZEL_CHOICEKIND, so the shared code never refers to
// checkbuttonDefault; CheckButtonProc passes that skin in. A pen-down flips the state in Message
// and goes through ZEL_ChoiceTapped to the callback and the parent, while painting, enabling and
// the setters' messages end in ZEL_ChoiceMessage. The skin must be loaded before a control is
// created and stay loaded while controls use it, because their records borrow its bitmaps.
ZEL_CHOICEDEFAULT checkbuttonDefault;

namespace {

constexpr ZEL_CONTROLCLASS kCheckClass = {
    .name = "checkbutton",
    .proc = CheckButtonProc,
    .whiteBackground = true,
};
// Disabling a check box keeps its check mark, and its message numbers are the base ones, so
// ZEL_ChoiceMessage shifts them by zero.
constexpr ZEL_CHOICEKIND kCheckKind = {
    .msgGetCheck = MSG_CB_GETCHECK,
    .uncheckWhenDisabled = false,
    .centreWrapped = true,
};
constexpr UINT kOneLine = DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE;

// Builds the rows for whichever skin is passed in, so two kinds can use the same keys with
// separate storage. The rows point into d, which must outlive them.
std::array<ZEL_SKINROW, 11> SkinRows(ZEL_CHOICEDEFAULT& d) {
    return {{
        {"bgbmpfile", &d.bgbmp, 0},
        {"bgcolor", &d.bgcolor, 0x0E1632},
        {"textcolor", &d.textcolor, 0xFFFFFF},
        {"bgbmpfiledis", &d.bgbmpdis, 0},
        {"bgcolordis", &d.bgcolordis, 0x0C183D},
        {"textcolordis", &d.textcolordis, 0x7E98B3},
        {"enableselfile", &d.icons[ZEL_ICON_ENABLED_CHECKED], 0},
        {"enableunselfile", &d.icons[ZEL_ICON_ENABLED_UNCHECKED], 0},
        {"disableselfile", &d.icons[ZEL_ICON_DISABLED_CHECKED], 0},
        {"disableunselfile", &d.icons[ZEL_ICON_DISABLED_UNCHECKED], 0},
        {"iconandtextdis", &d.icontextdis, 8},
    }};
}

// May return null when the skin has no picture for that state; Draw then leaves the icon out.
BITMAP* CurrentIcon(const CHECKBUTTONDATA_DETAIL* c) {
    if (c->enabled) return c->icons[c->state ? ZEL_ICON_ENABLED_CHECKED : ZEL_ICON_ENABLED_UNCHECKED];
    return c->icons[c->state ? ZEL_ICON_DISABLED_CHECKED : ZEL_ICON_DISABLED_UNCHECKED];
}

// Lays the control out as an icon cell in the left third and a caption in the rest, measured
// afresh from the client area at each paint.
void Draw(HWND hwnd, HDC hdc, CHECKBUTTONDATA_DETAIL* c, const ZEL_CHOICEKIND& kind) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    const int w = rc.right, h = rc.bottom;
    c->icon = CurrentIcon(c);
    if (c->enabled)
        ZEL_FillBack(hdc, rc, c->bgbmp.bmp, c->bgcolor);
    else
        ZEL_FillBack(hdc, rc, c->bgbmpdis.bmp, c->bgcolordis);
    // With w = 300 the cell is 100 wide, and an icon 40 wide is drawn from x = 30 to 70.
    const int cell = w / 3;
    int iconRight = cell;
    if (c->icon != nullptr) {
        const int iw = static_cast<int>(c->icon->bmWidth), ih = static_cast<int>(c->icon->bmHeight);
        FillBoxWithBitmap(hdc, (cell - iw) >> 1, (h - ih) >> 1, iw, ih, c->icon);
        // The cap matters for an icon wider than the cell: 120 in a cell of 100 starts at -10 and
        // ends at 110, but the caption may start no further right than from 100.
        iconRight = std::min(cell, ((cell - iw) >> 1) + iw);
    }
    const char* caption = GetWindowCaption(hwnd);
    SetBkMode(hdc, BM_TRANSPARENT);
    SetTextColor(hdc, c->enabled ? c->textcolor : c->textcolordis);
    SIZE size{};
    GetTextExtent(hdc, caption, -1, &size);
    // With a cell of 100 and a gap of 8 the caption starts at 108, whatever the width of the icon.
    int left = cell + c->icontextdis;
    const int right = w - TEXT_MARGIN;
    // A caption that would need a third line or cut a word beside the icon's column starts
    // right after the icon.
    if (ZEL_WrappedHeight(hdc, caption, right - left) > 2 * size.cy) left = iconRight + c->icontextdis;
    // Uses the left edge just chosen, so a caption moved next to the icon may now fit on one line
    // after all.
    if (right - left < size.cx) {
        // size.cy was measured in the font selected before any shrinking, so the limit is two
        // lines of the normal size. The font is reduced until the text fits it or the smallest
        // size is reached.
        ZEL_DrawWrapped(hdc, caption, {left, 0, right, h}, DT_LEFT, 2 * size.cy, kind.centreWrapped);
    } else {
        RECT r{left, 0, w, h};
        DrawTextBidi(hdc, caption, -1, &r, kOneLine);
    }
}

// A colour message: 0 cannot be set.
void SetColour(gal_pixel* field, WPARAM colour) {
    if (colour != 0) *field = static_cast<gal_pixel>(colour);
}

LRESULT Message(HWND hwnd, CHECKBUTTONDATA_DETAIL* c, int msg, WPARAM wParam, LPARAM lParam) {
    if (msg == MSG_LBUTTONDOWN) {
        // A disabled box swallows the tap without passing it to the default procedure.
        if (!c->enabled) return 0;
        // Relies on state being exactly 0 or 1, which ZEL_ChoiceInit and MSG_CB_SETCHECK ensure by
        // storing the result of a comparison with 0.
        c->state = 1 - c->state;
        ZEL_ChoiceTapped(hwnd, c);
        return DefaultControlProc(hwnd, msg, wParam, lParam);
    }
    LRESULT result = 0;
    if (ZEL_ChoiceMessage(hwnd, c, kCheckKind, msg, wParam, lParam, &result)) return result;
    return DefaultControlProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Needs a zeroed record, because ZEL_SlotSet first releases what the slot seems to own. state and
// enabled are reduced to 0 or 1 here, and later comparisons and the toggle depend on that.
void ZEL_ChoiceInit(HWND hwnd, CHECKBUTTONDATA_DETAIL* c, const ZEL_CHECKBUTTONINI& ini,
                    const ZEL_CHOICEDEFAULT& skin) {
    c->state = ini.state != 0;
    c->enabled = ini.enabled != 0;
    c->textid = ini.textid;
    c->pressproc = ini.pressproc;
    c->paintproc = nullptr;
    GetClientRect(hwnd, &c->rc);
    c->icontextdis = skin.icontextdis;
    ZEL_SlotSet(&c->bgbmp, skin.bgbmp.bmp);
    ZEL_SlotSet(&c->bgbmpdis, skin.bgbmpdis.bmp);
    c->bgcolor = skin.bgcolor;
    c->textcolor = skin.textcolor;
    c->bgcolordis = skin.bgcolordis;
    c->textcolordis = skin.textcolordis;
    // Plain borrowed pointers rather than slots: ZEL_ChoiceRelease leaves them alone and unloading
    // the skin frees them.
    for (int i = 0; i < ZEL_ICONS; ++i) c->icons[i] = skin.icons[i].bmp;
    // Set by Draw, so it stays null as long as a custom callback does the painting.
    c->icon = nullptr;
}

void ZEL_ChoiceRelease(CHECKBUTTONDATA_DETAIL* c) {
    ZEL_SlotRelease(&c->bgbmp);
    ZEL_SlotRelease(&c->bgbmpdis);
}

// Returns true when the message is dealt with and *result holds the answer; on false the caller
// must pass the message on.
bool ZEL_ChoiceMessage(HWND hwnd, CHECKBUTTONDATA_DETAIL* c, const ZEL_CHOICEKIND& kind, int msg,
                       WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    switch (msg) {
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            if (c->paintproc != nullptr)
                c->paintproc(hwnd, hdc, c);
            else
                Draw(hwnd, hdc, c, kind);
            EndPaint(hwnd, hdc);
            return true;
        }
        case MSG_ENABLE:
            // Repeating the current state neither redraws nor reaches the default procedure.
            if (c->enabled == (wParam != 0)) return true;
            c->enabled = wParam != 0;
            if (!c->enabled && kind.uncheckWhenDisabled) c->state = 0;
            ZEL_Redraw(hwnd);
            *result = DefaultControlProc(hwnd, msg, wParam, lParam);
            return true;
        case MSG_SETTEXT:
            ZEL_SetCaption(hwnd, lParam);
            return true;
        default:
            break;
    }
    // The kind's nine messages, told by their place after its first.
    const auto file = reinterpret_cast<const char*>(wParam);
    // Maps a kind's numbers onto the check box's. If a kind began at 4000, its message 4004 would
    // become 3228 + 4 = 3232, MSG_CB_SETBKCOLOR. Each kind must therefore keep its nine messages
    // consecutive and in this order.
    switch (msg - kind.msgGetCheck + MSG_CB_GETCHECK) {
        case MSG_CB_GETCHECK:
            *result = c->state;
            return true;
        case MSG_CB_SETCHECK:
            // An unchanged state returns early and spares a redraw.
            if (c->state == (wParam != 0)) return true;
            c->state = wParam != 0;
            break;
        case MSG_CB_SETPAINTPROC:
            if (wParam != 0) c->paintproc = reinterpret_cast<ZEL_CHECKPAINTPROC>(wParam);
            break;
        case MSG_CB_SETTEXTCOLOR:
            SetColour(&c->textcolor, wParam);
            break;
        case MSG_CB_SETBKCOLOR:
            SetColour(&c->bgcolor, wParam);
            break;
        case MSG_CB_SETBKPICTURE:
            // A null or overlong path leaves the current picture in place.
            ZEL_SlotLoad(&c->bgbmp, file);
            break;
        case MSG_CB_SETTEXTCOLORDIS:
            SetColour(&c->textcolordis, wParam);
            break;
        case MSG_CB_SETBKCOLORDIS:
            SetColour(&c->bgcolordis, wParam);
            break;
        case MSG_CB_SETBKPICTUREDIS:
            ZEL_SlotLoad(&c->bgbmpdis, file);
            break;
        default:
            return false;
    }
    ZEL_Redraw(hwnd);
    return true;
}

// The redraw merely invalidates the window, so painting follows later. state is read again after
// the callback: if that sends MSG_CB_SETCHECK, the parent hears the corrected value. For the same
// reason the callback must not destroy the control.
void ZEL_ChoiceTapped(HWND hwnd, CHECKBUTTONDATA_DETAIL* c) {
    ZEL_Redraw(hwnd);
    if (c->pressproc != nullptr) c->pressproc();
    SendNotifyMessage(GetParent(hwnd), MSG_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), c->state);
}

void ZEL_ChoiceLoadSkin(ZEL_CHOICEDEFAULT* skin, const char* section, const char* prefix, int style) {
    ZEL_LoadSkin(section, prefix, style, SkinRows(*skin));
}

void ZEL_ChoiceUnloadSkin(ZEL_CHOICEDEFAULT* skin) {
    ZEL_UnloadSkin(SkinRows(*skin));
}

int ZEL_ChoiceSetPicture(HWND hDlg, int id, int msg, const char* file) {
    // An empty name is stopped here, since ZEL_SlotLoad refuses only null and overlong ones and
    // would drop the old picture.
    if (file == nullptr || file[0] == '\0') return 0;
    // The message is sent synchronously, so the caller's string need not outlive the call.
    return ZEL_SendItem(hDlg, id, msg, reinterpret_cast<WPARAM>(file), 0);
}

int ZEL_ChoiceSetPaintProc(HWND hDlg, int id, int msg, ZEL_CHECKPAINTPROC proc) {
    if (proc == nullptr) return 0;
    return ZEL_SendItem(hDlg, id, msg, reinterpret_cast<WPARAM>(proc), 0);
}

BOOL RegisterCheckButtonControl() {
    return ZEL_RegisterClass(kCheckClass);
}

BOOL UnregisterCheckButtonControl() {
    return ZEL_UnregisterClass(kCheckClass);
}

// The caption is looked up once, at creation; a later change of text has to arrive as MSG_SETTEXT.
HWND CreateCheckButtonWindow(HWND parent, int id, const RECT* rc, const ZEL_CHECKBUTTONINI* pAddData) {
    return ZEL_CreateControl(kCheckClass, parent, id, rc, pAddData,
                             pAddData ? GetText(pAddData->textid) : nullptr, WS_VISIBLE, WS_EX_NONE);
}

LRESULT CheckButtonProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    // Binds the shared set-up to the check box's own skin; this is where the kind's skin is
    // chosen.
    static constexpr ZEL_RECORDLIFE<CHECKBUTTONDATA_DETAIL, const ZEL_CHECKBUTTONINI> kLife = {
        .init = [](HWND h, CHECKBUTTONDATA_DETAIL* c,
                   const ZEL_CHECKBUTTONINI& ini) { ZEL_ChoiceInit(h, c, ini, checkbuttonDefault); },
        .release = [](HWND, CHECKBUTTONDATA_DETAIL* c) { ZEL_ChoiceRelease(c); },
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_CheckButton_UIInit(int style) {
    ZEL_ChoiceLoadSkin(&checkbuttonDefault, "CHECKBUTTON", "cb_", style);
}

// Controls must be gone by now, as their icons and borrowed backgrounds point into this skin.
void ZEL_CheckButton_UIDeInit() {
    ZEL_ChoiceUnloadSkin(&checkbuttonDefault);
}

BITMAP* GetCBDefaultBitmap(int kind) {
    // Callers count unchecked first while the skin stores checked first, so kinds 0, 1, 2, 3
    // become indexes 1, 0, 3, 2. The bitmap returned still belongs to the skin.
    constexpr int kIcons[] = {ZEL_ICON_ENABLED_UNCHECKED, ZEL_ICON_ENABLED_CHECKED,
                              ZEL_ICON_DISABLED_UNCHECKED, ZEL_ICON_DISABLED_CHECKED};
    if (kind < 0 || kind >= ZEL_ICONS) return nullptr;
    return checkbuttonDefault.icons[kIcons[kind]].bmp;
}

// A missing item and an unchecked box both give 0.
int GetCBCheckStatus(HWND hDlg, int id) {
    return static_cast<int>(ZEL_AskItem(hDlg, id, MSG_CB_GETCHECK, 0, 0, 0));
}

int SetCBCheckStatus(HWND hDlg, int id, int state) {
    // Any nonzero state, negative ones included, counts as checked in the handler.
    return ZEL_SendItem(hDlg, id, MSG_CB_SETCHECK, static_cast<WPARAM>(state), 0);
}

int SetCBPaintProc(HWND hDlg, int id, ZEL_CHECKPAINTPROC proc) {
    return ZEL_ChoiceSetPaintProc(hDlg, id, MSG_CB_SETPAINTPROC, proc);
}

int SetCBTextColor(HWND hDlg, int id, gal_pixel colour) {
    // Colour 0 is ignored by the handler, yet the call still returns 1 because the message was
    // sent.
    return ZEL_SendItem(hDlg, id, MSG_CB_SETTEXTCOLOR, colour, 0);
}

int SetCBBKColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SendItem(hDlg, id, MSG_CB_SETBKCOLOR, colour, 0);
}

int SetCBBKPicture(HWND hDlg, int id, const char* file) {
    return ZEL_ChoiceSetPicture(hDlg, id, MSG_CB_SETBKPICTURE, file);
}

int SetCBTextColorDisable(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SendItem(hDlg, id, MSG_CB_SETTEXTCOLORDIS, colour, 0);
}

int SetCBBKColorDisable(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SendItem(hDlg, id, MSG_CB_SETBKCOLORDIS, colour, 0);
}

int SetCBBKPictureDisable(HWND hDlg, int id, const char* file) {
    return ZEL_ChoiceSetPicture(hDlg, id, MSG_CB_SETBKPICTUREDIS, file);
}

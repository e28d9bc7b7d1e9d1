// controls/zel_pincode_basic.cpp
#include "zel_pincode_basic.h"

#include <algorithm>
#include <array>

#include "gui_controls.h"
#include "gui_element.h"
#include "winlist.h"
#include "zel_button_basic.h"
#include "zel_softkeyboard_basic.h"

// Runs a modal PIN dialog whose digits live in a hidden edit while the window paints only icons
// for them. ZEL_PINCODE_UIInit fills the shared skin, which has to happen before a dialog opens,
// because Init copies the skin values and picture pointers into the window's own record. Keys from
// the soft keyboard go to the edit, and the dialog then repaints the row from the edit's text
// length. OK passes the text to the caller's okproc, and MSG_CLOSE ends the dialog with its wParam
// as the result.
ZEL_PINCODEDEFAULT pinDefault;

namespace {

constexpr int kContentFont = 4;
constexpr DWORD kTitleStyle = WS_CHILD | WS_VISIBLE | SS_VCENTER | SS_LEFT;
constexpr DWORD kEditStyle = WS_VISIBLE | WS_TABSTOP | ES_CENTER | ES_PASSWORD;

// The one buffer OK reads the edit into; valid for the callback until the next OK.
char g_pinText[ZEL_PINCODE_TEXT_SIZE];

// The rows point straight at the fields of pinDefault, so loading and unloading work on the same
// set through this one table.
const std::array<ZEL_SKINROW, 12> kSkin = {{
    {"sbcolor", &pinDefault.sbcolor, 0x0E1632},
    {"titlecolor", &pinDefault.titlecolor, 0x0E1632},
    {"contentcolor", &pinDefault.contentcolor, 0x0E1632},
    {"iconbgcolor", &pinDefault.iconbgcolor, 0x0E1632},
    {"bgcolor", &pinDefault.bgcolor, 0x0E1632},
    {"iconbgbmp", &pinDefault.iconbgbmp, 0},
    {"bgbmp", &pinDefault.bgbmp, 0},
    {"actpwdicon", &pinDefault.actpwdicon, 0},
    {"defpwdicon", &pinDefault.defpwdicon, 0},
    {"sbheight", &pinDefault.sbheight, 20},
    {"icondistance", &pinDefault.icondistance, 5},
    {"maxpasswordnum", &pinDefault.maxpasswordnum, 6},
}};

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

HWND Child(HWND hDlg, int id, const char* cls, DWORD style, DWORD exStyle, const RECT& rc) {
    return CreateWindowEx(cls, "", style, exStyle, id, rc.left, rc.top, Width(rc), Height(rc), hDlg, 0);
}

// The masked positions: typed ones with the entered-digit icon, free ones with the other.
void DrawPositions(HWND hDlg, const ZEL_PINCODE* pin, HDC hdc) {
    const int len = GetWindowTextLength(GetDlgItem(hDlg, IDC_PINCODE_EDIT));
    if (len < 0) return;
    const RECT& area = pin->ini.pwdrect;
    // The background goes down first on each call, so the icon of a digit that was deleted
    // disappears.
    ZEL_FillBack(hdc, area, pin->iconbgbmp, pin->iconbgcolor);
    const BITMAP* act = pin->actpwdicon;
    if (act == nullptr) return;  // its size sizes the row
    const int iw = static_cast<int>(act->bmWidth), ih = static_cast<int>(act->bmHeight);
    const int n = pin->maxpasswordnum, g = pin->icondistance;
    const int x0 = ZEL_PinRowLeft(area, n, iw, g);
    const int y = area.top + (Height(area) - ih) / 2;
    // A row wider than the area would run over its neighbours without this clip; the null
    // rectangle after the loop lifts it again for whoever draws next on this DC.
    SelectClipRect(hdc, &area);
    for (int i = 0; i < n; ++i) {
        const BITMAP* icon = i < len ? act : pin->defpwdicon;
        // Both icons are drawn at the size of the entered-digit icon, so the row keeps its spacing
        // whatever the size of the other picture. A missing free icon just leaves a gap.
        if (icon != nullptr) FillBoxWithBitmap(hdc, x0 + i * (iw + g), y, iw, ih, icon);
    }
    SelectClipRect(hdc, nullptr);
}

void Paint(HWND hDlg, const ZEL_PINCODE* pin, HDC hdc) {
    const RECT& d = pin->ini.dlgrect;
    ZEL_FillBack(hdc, {0, 0, Width(d), Height(d)}, pin->bgbmp, pin->bgcolor);
    SetBkMode(hdc, BM_TRANSPARENT);
    SetBrushColor(hdc, pin->sbcolor);
    FillBox(hdc, 0, 0, Width(d), pin->sbheight);
    // A caller that gave the text no room shows none: its caption says it.
    const RECT& area = pin->ini.contentrect;
    // The callback is asked anew at each paint, so it must be able to answer repeatedly while the
    // dialog is open.
    const char* content = pin->ini.getcontent != nullptr && Width(area) > 0 && Height(area) > 0
                              ? pin->ini.getcontent(pin->ini.mode, pin->ini.param)
                              : nullptr;
    if (content != nullptr && content[0] != '\0') {
        if (pin->ini.getfont != nullptr) {
            const PLOGFONT font = pin->ini.getfont(kContentFont);
            if (font != nullptr) SelectFont(hdc, font);
        }
        SetTextColor(hdc, pin->contentcolor);
        RECT rc = area;
        // This has to be a named local: it lives to the end of the block and so outlasts the
        // drawing call below.
        const ZEL_FittedFont fitted(hdc, content, Width(area), Height(area));
        DrawTextEx2(hdc, content, -1, &rc, 0, DT_WORDBREAK, nullptr);
    }
    DrawPositions(hDlg, pin, hdc);
}

// Copies the creation record and the skin into the window's record, then creates the edit, the
// caption and the buttons. The copy is shallow: strings and callbacks in it still belong to the
// caller.
void Init(HWND hDlg, ZEL_PINCODE* pin, const ZEL_PINCODEINI& ini) {
    pin->ini = ini;
    const ZEL_PINCODEDEFAULT& s = pinDefault;
    pin->sbcolor = s.sbcolor;
    pin->sbheight = s.sbheight;
    pin->titlecolor = s.titlecolor;
    pin->contentcolor = s.contentcolor;
    pin->iconbgcolor = s.iconbgcolor;
    pin->iconbgbmp = s.iconbgbmp.bmp;
    pin->bgcolor = s.bgcolor;
    pin->bgbmp = s.bgbmp.bmp;
    pin->actpwdicon = s.actpwdicon.bmp;
    pin->defpwdicon = s.defpwdicon.bmp;
    pin->icondistance = s.icondistance;
    // Keeps the typed text and its terminator inside g_pinText: a skin value of 40 becomes 31, and
    // 0 becomes 1.
    pin->maxpasswordnum = std::clamp(s.maxpasswordnum, 1, ZEL_PINCODE_TEXT_SIZE - 1);

    Child(hDlg, IDC_PINCODE_TITLE, "static", kTitleStyle, WS_EX_TRANSPARENT, ini.titlerect);
    const HWND edit = Child(hDlg, IDC_PINCODE_EDIT, "sledit", kEditStyle, 0, ini.editrect);
    ExcludeWindowStyle(edit, WS_VISIBLE);  // it only stores the digits
    CreateZELDialogButton(hDlg, IDC_PINCODE_CANCEL, ini.cancelrect, ini.canceltext, ini.pressproc);
    CreateZELDialogButton(hDlg, IDC_PINCODE_OK, ini.okrect, ini.oktext, ini.pressproc);
    SetFocusChild(edit);
    WLCreateNewWindow(hDlg, IDW_PINCODE, TYPE_POPWIN);
    CLAddWindow(hDlg, IDW_PINCODE, CL_TYPE_WINDOW);
}

// Undoes the two window list entries that Init made at its end.
void Release(HWND hDlg, ZEL_PINCODE*) {
    WLDeleteWindow(hDlg, IDW_PINCODE, TYPE_POPWIN);
    CLDeleteWindow(hDlg);
}

// Finishes what Init began: the keypad needs the handle of the edit as its target, so the edit
// must exist by now.
void InitDialog(HWND hDlg, const ZEL_PINCODE* pin) {
    const HWND edit = GetDlgItem(hDlg, IDC_PINCODE_EDIT);
    const ZEL_SOFTKEYBOARDINI kb = {.target = edit,
                                    .longpress = pin->ini.kblongpress,
                                    .key12 = pin->ini.kbkey12,
                                    .pressproc = pin->ini.pressproc};
    CreateZELSoftkeyboardWindow(hDlg, IDC_PINCODE_KEYBOARD, &pin->ini.kbrect, &kb);
    const HWND title = GetDlgItem(hDlg, IDC_PINCODE_TITLE);
    const char* text =
        pin->ini.gettitle != nullptr ? pin->ini.gettitle(pin->ini.mode, pin->ini.param) : nullptr;
    if (text != nullptr && text[0] != '\0') SetWindowText(title, text);
    SetWindowElementAttr(title, WE_FGC_WINDOW, pin->titlecolor);
    // The edit accepts as many characters as the row has positions, so each typed digit has an
    // icon.
    SendMessage(edit, EM_LIMITTEXT, static_cast<WPARAM>(pin->maxpasswordnum), 0);
    SetSKBBKPicture(hDlg, IDC_PINCODE_KEYBOARD, ZEL_PINCODE_KEYPAD_BG);
}

void Ok(HWND hDlg, const ZEL_PINCODE* pin) {
    // Emptied first, so that a failed read hands over an empty text and not the one from the
    // previous OK.
    g_pinText[0] = '\0';
    GetWindowText(GetDlgItem(hDlg, IDC_PINCODE_EDIT), g_pinText, sizeof g_pinText);
    if (pin->ini.okproc != nullptr) pin->ini.okproc(hDlg, g_pinText, IDC_PINCODE_EDIT);
}

void Forward(HWND hDlg, int msg, LPARAM lParam) {
    // OK and CANCEL must stay in front: first(2) below marks exactly these two for screen
    // coordinates.
    const std::array<HWND, 3> children = {GetDlgItem(hDlg, IDC_PINCODE_OK),
                                          GetDlgItem(hDlg, IDC_PINCODE_CANCEL),
                                          GetDlgItem(hDlg, IDC_PINCODE_KEYBOARD)};
    // The buttons test their release in screen coordinates, the keypad in its own.
    ZEL_ForwardPen(hDlg, msg, lParam, children, std::span(children).first(2));
}

LRESULT Handle(HWND hDlg, ZEL_PINCODE* pin, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_INITDIALOG:
            InitDialog(hDlg, pin);
            break;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hDlg);
            Paint(hDlg, pin, hdc);
            EndPaint(hDlg, hdc);
            return 0;
        }
        // A typed key changes only the row of positions, so that alone is redrawn and the rest of
        // the dialog does not flicker.
        case MSG_SKB_KEYTYPED: {
            const HDC hdc = GetClientDC(hDlg);
            DrawPositions(hDlg, pin, hdc);
            ReleaseDC(hdc);
            return 0;
        }
        case MSG_COMMAND:
            // CANCEL closes with wParam 0, which becomes the result of ZELPinCodeBox. An okproc
            // that sends MSG_CLOSE with wParam 5 makes it return 5. OK itself closes nothing.
            if (wParam == IDC_PINCODE_CANCEL)
                SendMessage(hDlg, MSG_CLOSE, 0, 0);
            else if (wParam == IDC_PINCODE_OK)
                Ok(hDlg, pin);
            break;
        case MSG_CLOSE:
            EndDialog(hDlg, static_cast<LRESULT>(wParam));
            return 0;
        case MSG_LBUTTONDOWN:
        case MSG_LBUTTONUP:
            Forward(hDlg, msg, lParam);
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(hDlg, msg, wParam, lParam);
}

}  // namespace

// Six positions 30 wide with gaps of 5 take 6 * 30 + 5 * 5 = 205; in an area 300 wide the first
// stands (300 - 205) / 2 = 47 from the left. In an area 200 wide the difference is negative and
// max holds the offset at 0.
int ZEL_PinRowLeft(const RECT& area, int n, int w, int g) {
    const int row = n * w + (n - 1) * g;
    return area.left + std::max(0, (Width(area) - row) / 2);
}

LRESULT PinCodeEntryProc(HWND hDlg, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_PINCODE, const ZEL_PINCODEINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Handle,
        .deflt = DefaultDialogProc,
    };
    return ZEL_RecordProc(kLife, hDlg, msg, wParam, lParam);
}

int ZELPinCodeBox(HWND hParent, ZEL_PINCODEINI* pAddData) {
    if (!ZEL_ValidDialog(hParent) || pAddData == nullptr) return -1;
    // The template can live on the stack because the call below returns only once the dialog has
    // ended.
    DLGTEMPLATE t = ZEL_DialogTemplate(pAddData->dlgrect, pAddData);
    return DialogBoxIndirectParamEx(&t, hParent, PinCodeEntryProc, reinterpret_cast<LPARAM>(pAddData),
                                    nullptr, nullptr, nullptr, nullptr);
}

void ZEL_PINCODE_UIInit(int style) {
    ZEL_LoadSkin("PINCODE", "pin_", style, kSkin);
}

void ZEL_PINCODE_UIDeInit() {
    ZEL_UnloadSkin(kSkin);
}

// src/intercom/editname.cpp
#include "editname.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "ctrlfactory.h"
#include "desktop.h"
#include "langtext.h"
#include "listview.h"
#include "popwin.h"
#include "settings_texts.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_control.h"
#include "zel_scrollbar_basic.h"
#include "zel_softkeyboard_basic_ex.h"

namespace {

// Runs a full-page name editor and hands the result to the window that opened it. EditIndoorName
// stores the starting text and length limit in the static editor state and runs the dialog, whose
// creation and initialisation read them back. Typing and the scroll bar meet in the caret: a text
// change tells the bar which line is at the top, and the bar's buttons move the caret to scroll
// the field. Save cleans the text and sends it to the host, Back sends 0, and both then close the
// page.
enum : int {
    IDC_EDITNAME_PROMPT = 10400,
    IDC_EDITNAME_SAVE = 10402,
    IDC_EDITNAME_BACK = 10403,
    IDC_EDITNAME_EDIT = 10404,
    IDC_EDITNAME_SCROLL = 10405,
    IDC_EDITNAME_KEYBOARD = 10030,
};
constexpr int kTextTitle = 341;
constexpr int kTextSave = 342;
constexpr int kTextPrompt = 343;
constexpr int kNameFont = 4;
constexpr int kCameraLimit = 24, kEntryLimit = 14;
constexpr int kVisibleLines = 5;
// Tops of the visible rows inside the field; a caret below the last lies on no row.
constexpr std::array<int, 7> kRowTops{0, 25, 51, 77, 103, 129, 155};
constexpr int kNoRow = 6;

// One state serves every opening, which allows for one editor at a time. initial points at the
// caller's string rather than a copy; fieldProc holds the field's own procedure once
// PictureMlEditBox has replaced it.
struct EditorState {
    const char* initial = "";
    int limit = kEntryLimit;
    WNDPROC fieldProc = nullptr;
};
EditorState& editor() {
    static EditorState s;
    return s;
}

// The visible row the caret lies on.
int CaretRow(HWND field) {
    POINT caret{};
    GetCaretPos(field, &caret);
    // A caret at y 60 lies between the tops 51 and 77, which is row 2. Five rows end at 129, just
    // inside the field's height of 130, so the tops must follow any change to the field or its
    // font.
    for (int k = 0; k + 1 < static_cast<int>(kRowTops.size()); ++k)
        if (caret.y >= kRowTops[k] && caret.y < kRowTops[k + 1]) return k;
    return kNoRow;
}

void CaretLinePos(HWND field, int* line, int* pos) {
    SendMessage(field, EM_GETLINECARETPOS, reinterpret_cast<WPARAM>(line), reinterpret_cast<LPARAM>(pos));
}

void MoveCaret(HWND field, int line, int pos) {
    SendMessage(field, EM_SETLINECARETPOS, static_cast<WPARAM>(line), pos);
}

// The scroll bar's line buttons move the view of the field by one line.
void ScrollNameField(HWND field, int action) {
    // The view moves by placing the caret on the line just outside it, which makes the field
    // scroll, and then putting the caret back on a visible line.
    const int r = CaretRow(field);
    int line = 0, pos = 0;
    CaretLinePos(field, &line, &pos);
    if (action == IDS_SCROLL_LINEUP) {
        if (r == 0) {
            if (line > 0) {
                MoveCaret(field, line - 1, pos);
                MoveCaret(field, line, pos);
            }
        } else if (r == kVisibleLines - 1) {
            if (line - kVisibleLines >= 0) {
                MoveCaret(field, line - kVisibleLines, pos);
                MoveCaret(field, line - 1, pos);
            }
        } else if (line - r - 1 >= 0) {
            MoveCaret(field, line - r - 1, pos);
            MoveCaret(field, line, pos);
        }
    } else if (action == IDS_SCROLL_LINEDOWN) {
        const auto count = static_cast<int>(SendMessage(field, EM_GETLINECOUNT, 0, 0));
        if (r == 0) {
            // On the top row the caret's line is the one that scrolls out, so the caret moves down
            // with the view.
            if (line + kVisibleLines < count) MoveCaret(field, line + kVisibleLines, pos);
            MoveCaret(field, line + 1, pos);
        } else {
            MoveCaret(field, line + kVisibleLines - r, pos);
            MoveCaret(field, line, pos);
        }
    } else {
        return;
    }
    ShowCaretEx(field);
}

void EditName_MLEDITNotify(HWND field, LRESULT id, int code, DWORD) {
    if (id != IDC_EDITNAME_EDIT || (code != EN_CLICKED && code != EN_CHANGE)) return;
    const auto count = static_cast<int>(SendMessage(field, EM_GETLINECOUNT, 0, 0));
    if (code != EN_CHANGE) return;
    const int r = CaretRow(field);
    int line = 0, pos = 0;
    CaretLinePos(field, &line, &pos);
    if (line - r >= 0)
        SendMessage(GetDlgItem(GetParent(field), IDC_EDITNAME_SCROLL), MSG_SCROLL_CHANGENUM,
                    static_cast<WPARAM>(line - r), count);
}

// The field shows the page body's picture behind its text.
LRESULT PictureMlEditBox(HWND field, int message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_ERASEBKGND) {
        // Without a device context in wParam the field gets its own, and that one alone is
        // released below.
        const HDC hdc = wParam != 0 ? static_cast<HDC>(wParam) : GetClientDC(field);
        RECT rc{};
        GetClientRect(field, &rc);
        FillBoxWithBitmap(hdc, 0, 0, rc.right, rc.bottom, &s_bmp_edit_bk);
        if (wParam == 0) ReleaseDC(hdc);
        return 0;
    }
    return editor().fieldProc(field, message, wParam, lParam);
}

void CreateEditNameControls(HWND dlg) {
    const RECT prompt{603, 42, 794, 102}, back{603, 267, 794, 327}, save{603, 342, 794, 402};
    CreateStaticCtrl(dlg, &prompt, IDC_EDITNAME_PROMPT, GetText(kTextPrompt));
    CreateButtonCtrl(dlg, &back, IDC_EDITNAME_BACK, GetText(kTextBack), 0);
    CreateButtonCtrl(dlg, &save, IDC_EDITNAME_SAVE, GetText(kTextSave), 0);
    const RECT edit{6, 42, 539, 172};
    const HWND field = CreateMLEditCtrl(dlg, &edit, IDC_EDITNAME_EDIT, "");
    editor().fieldProc = SetWindowCallbackProc(field, PictureMlEditBox);
    SendMessage(field, EM_LIMITTEXT, static_cast<WPARAM>(editor().limit), 0);
    SetNotificationCallback(field, EditName_MLEDITNotify);
    SetWindowFont(field, GetFont(kNameFont));
    ZEL_SCROLLBARINI ini;
    ini.page_item = kVisibleLines;
    ini.twobutton = 1;
    ini.pressproc = [] { PlayTouchScreenTone(); };
    const RECT scroll{539, 42, 595, 172};
    CreateZELScrollBarWindow(dlg, IDC_EDITNAME_SCROLL, &scroll, &ini);
    SetFocusChild(field);
}

void DealEditIndoorNameCmd(HWND dlg, WPARAM id) {
    const HWND host = GetHosting(dlg);
    if (id == IDC_EDITNAME_SAVE) {
        std::array<char, EDITNAME_MAX_BYTES + 1> typed{};
        GetWindowText(GetDlgItem(dlg, IDC_EDITNAME_EDIT), typed.data(), static_cast<int>(typed.size()));
        // An empty name is refused with a message and the editor stays open.
        if (typed[0] == '\0') {
            MessageBoxEx(dlg, GetText(kTextError), GetText(kTextPrompt), 1, 2, 1, 0);
            return;
        }
        std::array<char, EDITNAME_MAX_BYTES + 1> name{};
        CopyEntryName(name.data(), name.size(), typed.data());
        // The buffer is local, which works because SendMessage returns after the host has handled
        // the message; a queued message would leave the host a dead pointer.
        SendMessage(host, MSG_EDITNAME_RESULT, reinterpret_cast<WPARAM>(name.data()), 0);
        SendMessage(dlg, MSG_CLOSE, 0, 0);
    } else if (id == IDC_EDITNAME_BACK) {
        SendMessage(host, MSG_EDITNAME_RESULT, 0, 0);
        SendMessage(dlg, MSG_CLOSE, 0, 0);
    }
}

LRESULT EditIndoorNameProc(HWND dlg, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            WLCreateNewWindow(dlg, IDW_EDITNAME, TYPE_FUNCWIN);
            DeclareTitleBar(dlg);
            CreateEditNameControls(dlg);
            break;
        case MSG_INITDIALOG: {
            SetWindowElementAttr(dlg, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 0xFF));
            ZEL_SOFTKEYBOARDINI_EX keyboard;
            keyboard.target = GetDlgItem(dlg, IDC_EDITNAME_EDIT);
            keyboard.pressproc = [] { PlayTouchScreenTone(); };
            const RECT rc{0, 175, 598, 403};
            CreateZELSoftkeyboardWindow_Ex(dlg, IDC_EDITNAME_KEYBOARD, &rc, &keyboard);
            const HWND field = GetDlgItem(dlg, IDC_EDITNAME_EDIT);
            SetWindowText(field, editor().initial);
            SendNotifyMessage(field, EM_SETCARETPOS, 0, static_cast<LPARAM>(std::strlen(editor().initial)));
            ShowCaretEx(field);
            break;
        }
        case MSG_ERASEBKGND:
            PageEraseBackground(dlg, wParam, lParam);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(dlg);
            DrawTitleBar(hdc, GetText(kTextTitle));
            EndPaint(dlg, hdc);
            return 0;
        }
        case MSG_COMMAND:
            DealEditIndoorNameCmd(dlg, wParam);
            break;
        case MSG_SCROLL_NOTIFY:
            ScrollNameField(GetDlgItem(dlg, IDC_EDITNAME_EDIT), static_cast<int>(wParam));
            break;
        case MSG_CLOSE:
            EndDialog(dlg, 0);
            return 0;
        case MSG_DESTROY:
            WLDeleteWindow(dlg, IDW_EDITNAME, TYPE_FUNCWIN);
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(dlg, message, wParam, lParam);
}

}  // namespace

void EditIndoorName_strcpy(char* dst, const char* src) {
    if (dst == nullptr || src == nullptr) return;
    std::size_t i = 0;
    // Each byte is read before the same position is written, so dst and src may be the same
    // buffer, as in CopyEntryName. A CR LF pair becomes two blanks, and the length stays the same.
    for (; src[i] != '\0'; ++i) dst[i] = src[i] == '\r' || src[i] == '\n' ? ' ' : src[i];
    dst[i] = '\0';
}

void CopyEntryName(char* dst, std::size_t size, const char* src) {
    if (dst == nullptr || size == 0) return;
    // A 200-byte buffer is filled up to 143 bytes and the terminator, a 20-byte one up to 19. A
    // null source gives an empty name.
    ZEL_CopyText(dst, std::min(size, EDITNAME_MAX_BYTES + 1), src != nullptr ? src : "");
    EditIndoorName_strcpy(dst, dst);
}

// Both values must be set before the dialog runs, as its MSG_CREATE applies the limit and its
// MSG_INITDIALOG reads the text; the caller's string has to stay valid until then.
void EditIndoorName(HWND owner, const char* name, int kind) {
    editor().initial = name != nullptr ? name : "";
    editor().limit = kind == EDITNAME_KIND_CAMERA ? kCameraLimit : kEntryLimit;
    RunPageDialog(owner, EditIndoorNameProc, 0);
}

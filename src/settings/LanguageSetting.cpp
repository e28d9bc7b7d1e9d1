// src/settings/LanguageSetting.cpp — the "LANGUAGE" page: the languages the limits offer, a tap
// previews one in memory, OK stores it and has the desktop and the status bar re-text; any other
// way out leaves the language the page opened with. The language icon marks the current
// language here and the Language row of the settings menu.
#include <array>
#include <string_view>

#include "ctrlfactory.h"
#include "desktop.h"
#include "langtext.h"
#include "listview.h"
#include "newwin.h"
#include "popwin.h"
#include "screensaver.h"
#include "settingpage.h"
#include "settings.h"
#include "settings_texts.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_scrollbar_basic.h"

namespace {

enum : int {
    IDC_LANGUAGE_BACK = 9066,
    IDC_LANGUAGE_OK = 9067,
    IDC_LANGUAGE_LIST = 9068,
    IDC_LANGUAGE_SCROLL = 9069,
};
enum : int {
    kTextNotice = 170,
    kTextTitle = 189,
    kTextLanguages = 197,
    kTextResetDone = 299,
    kTextFirstLanguage = 237,
};
// Bounds the row handles, the offered count and the name texts alike: language numbers 0 to 36 use
// text ids 237 to 273. Raising it needs matching texts after 273.
constexpr int kLanguages = 37;
constexpr int TIMER_LANGUAGE_GREET = 25079;
constexpr unsigned kGreetTicks = 5;
constexpr const char* kIconFile = "./res/control/DES_EU_7_LV_language_BLU.png";
constexpr int kBoxNotice = 5, kButtonsOne = 2, kTimeOut30s = 1;

// State of the one language page, shared by its window procedure, the list callback and the icon
// functions. The icon has its own load and unload calls and does not depend on the page being
// open.
struct LanguagePage {
    bool open = false;
    // How the page was opened. LanguageSetting sets it before the dialog runs, because the
    // buttons, the greeting and the way OK ends the page depend on it.
    int type = 0;
    int old = 0;        // the language when the page opened
    bool kept = false;  // OK ended the page: the language stays as it now is
    // Row handles in list order; the place of a handle here is the language position that gets
    // stored.
    std::array<int, kLanguages> rows{};
    BITMAP icon{};
};
LanguagePage& language() {
    static LanguagePage p;
    return p;
}

// After a factory reset and at the first start a language must be chosen: no Back, and an OK
// that reads the same in every language.
bool MustChoose(int type) {
    return type == LANGUAGE_AFTER_RESET || type == LANGUAGE_FIRST_START || type == LANGUAGE_ASKED;
}

// Keeps the count within the handle array: a negative count becomes 0 and a count of 40 becomes
// 37.
int LanguageCount() {
    const int count = GetLanguageCount();
    return count < 0 ? 0 : count < kLanguages ? count : kLanguages;
}

// A row is a position in the limits' list, not a language number, so it is translated first. If
// row 2 stands for language 4, the name is text 241. A number outside the table falls back to text
// 237.
const char* LanguageName(int row) {
    const int index = GetLanguageIndex(static_cast<unsigned>(row));
    return GetText(kTextFirstLanguage + (index >= 0 && index < kLanguages ? index : 0));
}

void DrawHeading(HWND, HDC hdc) {
    constexpr int kHeading[] = {kTextLanguages};
    constexpr int kX[] = {11};
    ListPageDrawHeader(hdc, kHeading, kX, 1);
}

constexpr SETTINGPAGE kPage{IDW_LANGUAGESETTING, kTextTitle, IDC_LANGUAGE_BACK, IDC_LANGUAGE_OK, DrawHeading};

int SelectedLanguage(HWND page) {
    return ListViewSelectedRow(GetDlgItem(page, IDC_LANGUAGE_LIST), language().rows.data(), LanguageCount());
}

// Sets the caption only when it differs, so tapping the same language again does not touch the
// buttons. A caption too long for the buffer can never match and is set each time.
void Recaption(HWND button, const char* caption) {
    char shown[64] = "";
    GetWindowText(button, shown, sizeof shown);
    if (std::string_view(shown) != caption) SetWindowText(button, caption);
}

// The language is switched in memory before the captions are fetched, since GetText has to answer
// in the new language. With no row selected, both language and captions stay as they are.
void LanguageSettingPreview(HWND page) {
    const int row = SelectedLanguage(page);
    if (row < 0) return;
    SetLanguageStatusNoSave(row);
    Recaption(GetDlgItem(page, IDC_LANGUAGE_OK), GetText(kTextOk));
    Recaption(GetDlgItem(page, IDC_LANGUAGE_BACK), GetText(kTextBack));
}

// The callback is given the list and not the page, so the page is reached as the list's parent.
// Notifications other than an item click are ignored.
void LanguageListViewNotifyProc(HWND list, LRESULT, int code, DWORD) {
    if (code != LVN_ITEMCLK) return;
    PlayTouchScreenTone();
    LanguageSettingPreview(GetParent(list));
}

// Both messages are queued rather than waited for. The status bar is left out when the page ends
// at the first start.
void TellLanguageChanged(bool bar) {
    SendNotifyMessage(GetDesktopWnd(), MSG_LANGUAGE_CHANGED, 0, 0);
    if (bar) SendNotifyMessage(GetSTBarWnd(), MSG_LANGUAGE_CHANGED, 0, 0);
}

// Ends the page with the selected row. The kept mark has to be set before anything closes the
// window, because MSG_DESTROY otherwise puts the opening language back.
void LanguageSettingOnSelectApp(HWND page, int row) {
    auto& p = language();
    if (row < 0) return;
    // Choosing the opening language again stores nothing. After a reset the desktop's child
    // windows are still closed and the texts renewed; for other types just this page closes.
    if (row == p.old) {
        p.kept = true;
        if (p.type == LANGUAGE_AFTER_RESET) {
            Close_AllChildWindow(GetDesktopWnd());
            TellLanguageChanged(true);
        } else {
            SendNotifyMessage(page, MSG_CLOSE, 0, 0);
        }
        return;
    }
    SetLanguageStatus(row);
    p.kept = true;
    // At the first start this page alone is closed and only the desktop is told. In the other
    // cases all child windows of the desktop are closed before the desktop and status bar re-text.
    if (p.type == LANGUAGE_FIRST_START) {
        SendNotifyMessage(page, MSG_CLOSE, 0, 0);
        TellLanguageChanged(false);
        return;
    }
    Close_AllChildWindow(GetDesktopWnd());
    TellLanguageChanged(true);
}

void FillLanguages(HWND page) {
    auto& p = language();
    const HWND list = GetDlgItem(page, IDC_LANGUAGE_LIST);
    // The wide column holds the name and the narrow one just the icon, so neither needs a heading
    // text here; DrawHeading supplies the heading.
    constexpr LISTVIEW_COLUMN kColumns[] = {{483, 0}, {50, 0}};
    PrepareListPageList(list, kColumns, 2);
    SetNotificationCallback(list, LanguageListViewNotifyProc);
    ListViewSyncRows(list, p.rows.data(), LanguageCount(), [&](int row) {
        ListViewSetCell(list, row, 0, LanguageName(row), nullptr);
        // The icon follows the language the page opened with, not the preview, so it stays on its
        // row while other rows are tapped. Without a loaded icon the cell has no picture.
        ListViewSetCell(list, row, 1, "", row == p.old ? GetLanguageSettingBmp() : nullptr);
    });
    // The opening language starts out selected, so OK without a tap takes the path that stores
    // nothing.
    ListViewChooseRow(list, GetDlgItem(page, IDC_LANGUAGE_SCROLL), p.old);
}

void OnInitDialog(HWND page) {
    auto& p = language();
    // Read before the list is filled, because both the icon and the first selection depend on it.
    p.old = GetLanguageStatus();
    p.kept = false;
    CreateListPageList(page, IDC_LANGUAGE_LIST, IDC_LANGUAGE_SCROLL, LanguageCount());
    FillLanguages(page);
    // At the first start the page covers the whole 800 by 480 screen and the screen saver is held
    // off until MSG_DESTROY enables it again.
    if (p.type == LANGUAGE_FIRST_START) {
        SetScreenSaverEnable(0);
        MoveWindow(page, 0, 0, 800, 480, TRUE);
    }
    const HWND back = GetDlgItem(page, IDC_LANGUAGE_BACK);
    const RECT ok{603, 342, 794, 402};
    // Back already exists from MSG_CREATE, so here it is disabled and hidden. A type that is
    // neither a forced choice nor the menu gets no OK button and keeps Back.
    if (MustChoose(p.type)) {
        EnableWindow(back, FALSE);
        ShowWindow(back, SW_HIDE);
        CreateButtonCtrl(page, &ok, IDC_LANGUAGE_OK, "OK", 0);
    } else if (p.type == LANGUAGE_FROM_MENU) {
        CreateButtonCtrl(page, &ok, IDC_LANGUAGE_OK, GetText(kTextOk), 0);
    }
    // The notice comes from a timer and not from here, so that MSG_INITDIALOG can finish before a
    // message box takes over.
    if (p.type == LANGUAGE_AFTER_RESET) SetTimer(page, TIMER_LANGUAGE_GREET, kGreetTicks);
}

LRESULT LanguageSettingProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    auto& p = language();
    switch (message) {
        case MSG_CREATE: {
            const RECT back{603, 267, 794, 327};
            CreateButtonCtrl(page, &back, IDC_LANGUAGE_BACK, GetText(kTextBack), 0);
            SetWindowElementAttr(page, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 0xFF));
            WLCreateNewWindow(page, IDW_LANGUAGESETTING, TYPE_FUNCWIN);
            return 0;
        }
        case MSG_INITDIALOG:
            OnInitDialog(page);
            return 0;
        case MSG_TIMER:
            // The timer is removed before the box opens, so it cannot tick again behind it. A tick
            // already waiting fails the installed test and does not open a second box.
            if (wParam == TIMER_LANGUAGE_GREET && IsTimerInstalled(page, TIMER_LANGUAGE_GREET)) {
                KillTimer(page, TIMER_LANGUAGE_GREET);
                MessageBoxEx(page, GetText(kTextNotice), GetText(kTextResetDone), kBoxNotice, kButtonsOne,
                             kTimeOut30s, 0);
            }
            return 0;
        case MSG_COMMAND:
            if (wParam == IDC_LANGUAGE_OK) LanguageSettingOnSelectApp(page, SelectedLanguage(page));
            break;
        case MSG_SCROLL_NOTIFY:
            ListViewScrollFixedPage(GetDlgItem(page, IDC_LANGUAGE_LIST), static_cast<int>(wParam),
                                    p.rows.data());
            // Scrolling previews the selected row just as a tap does, so the language in memory
            // keeps up with the list.
            LanguageSettingPreview(page);
            return 0;
        case MSG_ERASEBKGND:
            ListPageEraseBackground(page, wParam, lParam);
            return 0;
        // Opened with language position 4 and previewing 7, Back restores 4 in memory, while OK on
        // 7 has set the kept mark and 7 stays.
        case MSG_DESTROY:
            // Back, a call window or the settings key: the preview goes, the page's language stays.
            if (!p.kept) SetLanguageStatusNoSave(p.old);
            // The page may close before the greeting timer has fired, so it is removed here too.
            KillTimer(page, TIMER_LANGUAGE_GREET);
            SetScreenSaverEnable(1);
            break;
        default:
            break;
    }
    return SettingPageProc(page, message, wParam, lParam, kPage);
}

}  // namespace

// The page runs modally, so the open mark is held until it has closed. A second request in that
// time returns at once and cannot overwrite the shared type.
void LanguageSetting(HWND parent, int type, int) {
    auto& p = language();
    if (p.open) return;
    p.open = true;
    p.type = type;
    RunPageDialog(parent, LanguageSettingProc, type);
    p.open = false;
}

void LoadLanguageSettingBmp() {
    auto& p = language();
    // A null bmBits means not loaded, so repeated calls load the file once.
    if (p.icon.bmBits == nullptr) LoadBitmapFromFile(HDC_SCREEN, &p.icon, kIconFile);
}

void UnloadLanguageSettingBmp() {
    auto& p = language();
    UnloadBitmap(&p.icon);
    // Clearing the record makes GetLanguageSettingBmp return null from here on and lets a later
    // load run again.
    p.icon = BITMAP{};
}

// The pointer leads into the shared state and must not be used after UnloadLanguageSettingBmp.
const BITMAP* GetLanguageSettingBmp() {
    const auto& p = language();
    return p.icon.bmBits != nullptr ? &p.icon : nullptr;
}

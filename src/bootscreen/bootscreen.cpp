// src/bootscreen/bootscreen.cpp
#include "bootscreen.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "appver.h"
#include "ctrlfactory.h"
#include "desktop.h"
#include "desktop_link.h"
#include "langtext.h"
#include "miscellan.h"
#include "osa_file.h"
#include "pagelayout.h"
#include "pf_atomic_file.h"
#include "pf_root.h"
#include "phone.h"
#include "uiservices.h"
#include "watchdog.h"
#include "zel_progressbar_basic.h"

namespace {

constexpr const char* kLogoTypeFile = "./.__logo";
constexpr int kLogoTypeBytes = 3;
constexpr int kSecondBrand = 1;

// A logo picture and the screen position of its top left corner; the brand number, 0 or 1, is the
// index into kBrands.
struct Brand {
    const char* logo;
    int x, y;
};
constexpr Brand kBrands[] = {
    {"./res/uiscreen/skin_Bootscreen_Logo.png", 320, 100},
    {"./res/uiscreen/DES_EU_7_WM_191_QOR_org_BLU.png", 310, 30},
};

constexpr int kTimerStartBar = 25086, kStartBarTicks = 20;
constexpr int kTimerEverySecond = 25085, kSecondTicks = 100;
constexpr DWORD kBackground = 0x32160E;  // red 14, green 22, blue 50
// The same colour as kBackground in separate channels, for the progress bar. Both must change
// together or the bar stands out from the page.
constexpr int kBackgroundRed = 14, kBackgroundGreen = 22, kBackgroundBlue = 50;

constexpr int IDC_START_TEXT = 9300, IDC_PROGRESS = 9822, IDC_TITLE = 9301;
constexpr int TEXT_SYSTEM_STARTUP = 524, TEXT_SYSTEM_INFORMATION = 525;
// The inset is (50 - 22) / 2 = 14 pixels, which centres a 22-pixel text line in a 50-pixel row.
constexpr int kLogoGap = 22, kRowGap = 22, kRowHeight = 50, kTextInset = (kRowHeight - kRowGap) / 2;
constexpr int kLabelLeft = 150, kLabelRight = 550, kValueLeft = 300, kValueRight = 700;

// The information rows, top to bottom: label id, its text, value id.
struct InfoRow {
    int labelId, textId, valueId;
};
constexpr InfoRow kRows[] = {{9303, 526, 9307}, {9304, 527, 9308}, {9305, 528, 9309}, {9310, 529, 9311}};
constexpr int IDC_ADDRESS = 9311;

// Shared between the boot thread and the threads that start, close or query the screen. The
// atomics are read without the lock; guard covers starting and joining the thread.
struct BootState {
    std::atomic<HWND> window{HWND_INVALID};
    std::atomic<int> logoType{-1};  // -1 until read
    std::atomic<bool> closing{false};
    // Owned by the boot thread while it runs.
    BITMAP logo{};
    int brand = 0;
    std::string swVer, hwVer;
    int bootCount = 0;
    std::mutex guard;
    std::thread thread;
};

BootState& boot() {
    static BootState s;
    return s;
}

int LogoTop() {
    return kBrands[boot().brand].y;
}

RECT Rect(int left, int top, int right, int bottom) {
    return {left, top, right, bottom};
}

// Selects the page font before measuring, so the width is that of the text in this font; the
// length -1 stands for the whole string.
int PageTextWidth(HWND hwnd, const char* text) {
    const HDC hdc = GetClientDC(hwnd);
    SelectFont(hdc, GetFont(FONT_PAGE));
    SIZE size{};
    GetTextExtent(hdc, text, -1, &size);
    ReleaseDC(hdc);
    return size.cx;
}

void CreateControls(HWND hwnd) {
    auto& b = boot();
    // Everything below hangs on the logo's height. If the first brand's picture did not load, the
    // height is 0 and y0 = 100 + 0 + 22 = 122: the bar then starts at 159, the title at 198 and
    // the first row at 230.
    const int y0 = LogoTop() + static_cast<int>(b.logo.bmHeight) + kLogoGap;
    RECT rc = Rect(335, y0, 735, y0 + kRowGap);
    CreateStaticCtrl(hwnd, &rc, IDC_START_TEXT, GetText(TEXT_SYSTEM_STARTUP));
    ZEL_PROGRESSBARINI bar;
    bar.max = 100;
    bar.step = 1;
    // The bar's control is the bar itself, clear of the texts above and below it.
    rc = Rect(285, y0 + 37, 515, y0 + 57);
    CreateZELProgressBarWindow(hwnd, IDC_PROGRESS, &rc, &bar);
    SetPBAutoScroll(hwnd, IDC_PROGRESS, 1);
    SetPBBKColor(hwnd, IDC_PROGRESS,
                 RGB2Pixel(HDC_SCREEN, kBackgroundRed, kBackgroundGreen, kBackgroundBlue));
    // The title and each row's texts sit where a 50-pixel-high label would centre them, but the
    // controls take only a text line's height (and a label only its text's width): a control
    // reaching over the bar or a sibling would hide what lies under it.
    int textTop = y0 + 62 + kTextInset;
    rc = Rect(kLabelLeft, textTop, kLabelRight, textTop + kRowGap);
    CreateStaticCtrl(hwnd, &rc, IDC_TITLE, GetText(TEXT_SYSTEM_INFORMATION));

    const std::string count = std::to_string(b.bootCount);
    // One value for each entry of kRows, in the same order. The last is blank because
    // MSG_INITDIALOG fills in the address once the query has returned.
    const char* values[] = {b.swVer.c_str(), b.hwVer.c_str(), count.c_str(), ""};
    textTop = y0 + 94 + kTextInset;
    for (std::size_t i = 0; i < std::size(kRows); ++i, textTop += kRowGap) {
        const char* label = GetText(kRows[i].textId);
        // The label ends one pixel behind its text, but never beyond kLabelRight.
        const int labelRight = std::min(kLabelRight, kLabelLeft + PageTextWidth(hwnd, label) + 1);
        rc = Rect(kLabelLeft, textTop, labelRight, textTop + kRowGap);
        CreateStaticCtrl(hwnd, &rc, kRows[i].labelId, label);
        // Values line up at 300 unless a long label reaches further; then the value starts behind
        // that label and its gap, with the right edge still at 700.
        rc = Rect(std::max(kValueLeft, labelRight + LabelBesideGap()), textTop, kValueRight,
                  textTop + kRowGap);
        CreateStaticCtrlB(hwnd, &rc, kRows[i].valueId, values[i]);
    }
    SetWindowElementAttr(hwnd, WE_BGC_WINDOW, kBackground);
}

// The background, then the logo at its place in its own size.
void EraseWithLogo(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // The default erase paints the background over the area, so it must come before the logo.
    DefaultMainWinProc(hwnd, MSG_ERASEBKGND, wParam, lParam);
    const auto& b = boot();
    if (b.logo.bmBits == nullptr) return;
    // Without a context in wParam one is fetched here, and only that one is released at the end; a
    // context passed in stays the sender's.
    const HDC hdc = wParam != 0 ? static_cast<HDC>(wParam) : GetClientDC(hwnd);
    if (const auto* clip = reinterpret_cast<const RECT*>(lParam); clip != nullptr)
        ClipRectIntersect(hdc, clip);
    const Brand& brand = kBrands[b.brand];
    FillBoxWithBitmap(hdc, brand.x, brand.y, 0, 0, &b.logo);
    if (wParam == 0) ReleaseDC(hdc);
}

LRESULT BootScreenWinProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam) {
    auto& b = boot();
    switch (message) {
        case MSG_CREATE:
            // Publishes the handle so that CloseBootScreen can post to the window from another
            // thread.
            b.window = hwnd;
            // While the capture lasts, pointer input goes to this window and not to the desktop
            // behind it. MSG_DESTROY gives it up.
            SetCapture(hwnd);
            CreateControls(hwnd);
            return 0;
        case MSG_INITDIALOG: {
            // The bus side may take up to 600 ms to answer.
            const std::string address = std::to_string(QueryIndoorStationNum());
            SetWindowText(GetDlgItem(hwnd, IDC_ADDRESS), address.c_str());
            SetTimer(hwnd, kTimerStartBar, kStartBarTicks);
            SetTimer(hwnd, kTimerEverySecond, kSecondTicks);
            return 1;
        }
        case MSG_TIMER:
            // Runs once: it starts the bar's movement and then removes its own timer.
            if (wParam == kTimerStartBar) {
                SetPBStatus(hwnd, IDC_PROGRESS, MSG_PB_PLAY);
                KillTimer(hwnd, kTimerStartBar);
            } else if (wParam == kTimerEverySecond) {
                // While the screen is up, this timer both feeds the watchdog and asks whether the
                // desktop is ready. The window closes at the first tick that finds it so.
                FeedWatchDog();
                if (IsDesktopReady() != 0) SendMessage(hwnd, MSG_CLOSE, 0, 0);
            }
            return 0;
        case MSG_ERASEBKGND:
            EraseWithLogo(hwnd, wParam, lParam);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            SetBkMode(hdc, BM_TRANSPARENT);
            EndPaint(hwnd, hdc);
            return 0;
        }
        case MSG_CLOSE:
            // Ends the GetMessage loop in BootScreenThrFunc; without it the thread would not
            // finish and CloseBootScreen would wait in its join.
            PostQuitMessage(hwnd);
            DestroyMainWindow(hwnd);
            // Only now, with the pointer released: from this line on, taps reach the desktop.
            DesktopNotify(MSG_BOOTSCREEN_CLOSED, 0, 0);
            return 0;
        case MSG_DESTROY:
            // From here on CloseBootScreen finds no window to post to and only joins the thread.
            b.window = HWND_INVALID;
            if (IsTimerInstalled(hwnd, kTimerEverySecond)) KillTimer(hwnd, kTimerEverySecond);
            DestroyAllControls(hwnd);
            UnloadBitmap(&b.logo);
            // Clearing the structure leaves bmBits null, which is what EraseWithLogo tests before
            // it draws.
            b.logo = {};
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        default:
            return DefaultMainWinProc(hwnd, message, wParam, lParam);
    }
}

// Body of the boot thread. The brand, logo, progress bar class and texts must all be ready before
// the window is made, because MSG_CREATE already lays out the controls from them. The thread then
// runs the window's message loop until MSG_CLOSE ends it.
void BootScreenThrFunc() {
    auto& b = boot();
    b.brand = QueryLogoType() == kSecondBrand ? 1 : 0;
    // A picture that fails to load leaves an empty bitmap, and the screen comes up with the
    // background alone.
    if (LoadBitmapFromFile(HDC_SCREEN, &b.logo, kBrands[b.brand].logo) != ERR_BMP_OK) b.logo = {};
    RegisterZELProgressBarControl();
    b.swVer = GetSwVer();
    b.hwVer = GetHwVer();
    b.bootCount = QueryAppBootCount();

    DLGTEMPLATE dialog{};
    dialog.dwStyle = WS_VISIBLE;
    dialog.w = 800;
    dialog.h = 480;
    dialog.caption = "";
    const HWND hwnd = CreateMainWindowIndirectParamEx(&dialog, HWND_DESKTOP, BootScreenWinProc, 0, nullptr,
                                                      nullptr, nullptr, nullptr);
    // With no window there is no MSG_DESTROY to free the logo, so it is released here.
    if (hwnd == HWND_INVALID) {
        UnloadBitmap(&b.logo);
        return;
    }
    // A shut-down that came while the window was being made found no window to close.
    if (b.closing) PostMessage(hwnd, MSG_CLOSE, 0, 0);
    MSG msg{};
    while (GetMessage(&msg, hwnd)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    MainWindowThreadCleanup(hwnd);
}

}  // namespace

int BootScreen() {
    auto& b = boot();
    std::lock_guard lock(b.guard);
    // A finished thread stays joinable until CloseBootScreen has joined it, so a second start
    // returns 0 even after the screen itself has gone.
    if (b.thread.joinable()) return 0;
    try {
        b.thread = std::thread(BootScreenThrFunc);
    } catch (const std::system_error&) {
        return 0;
    }
    return 1;
}

HWND GetBootScreenWnd() {
    return boot().window;
}

// Closes the screen and waits for its thread, holding guard throughout, so a BootScreen call
// meanwhile waits too. It must not run on the boot thread, since a thread cannot join itself.
void CloseBootScreen() {
    auto& b = boot();
    std::lock_guard lock(b.guard);
    if (!b.thread.joinable()) return;
    // Set before the handle is read, while the boot thread publishes the handle before it reads
    // this flag. Whichever way the two interleave, at least one side sees the other and posts
    // MSG_CLOSE.
    b.closing = true;
    if (const HWND hwnd = b.window; hwnd != HWND_INVALID) PostMessage(hwnd, MSG_CLOSE, 0, 0);
    b.thread.join();
    // Reset after the join; otherwise the next BootScreen would close its window as soon as it was
    // made.
    b.closing = false;
}

// Returns 0 or 1, from memory once the answer is known. Otherwise the stored word decides, and a
// missing or empty file is given the first brand's word.
int QueryLogoType() {
    auto& b = boot();
    if (const int cached = b.logoType; cached == 0 || cached == 1) return cached;
    std::string word;
    switch (PF_ReadStoredFile(PF_Path(kLogoTypeFile), kLogoTypeBytes, word)) {
        case PF_StoredRead::Unreadable:
            // The brand is the factory's: the file is left for it, and this run shows the first.
            std::printf("%s cannot be read: the first brand is shown, the file left as it is\n",
                        kLogoTypeFile);
            // Remembered, so later queries in this run return 0 without trying the file again.
            b.logoType = 0;
            return 0;
        case PF_StoredRead::Unavailable:
            // Said by the read; the file is likely intact and is read again at the next query.
            return 0;
        case PF_StoredRead::Read:
            if (!word.empty()) {
                const auto lower = [&](std::size_t i) {
                    return std::tolower(static_cast<unsigned char>(word[i]));
                };
                // The size is compared first, so the three letters are looked at only when they
                // exist. Case does not matter: "QOR" gives 1, while "zel" or any other non-empty
                // word gives 0.
                const bool second = word.size() == std::size_t{kLogoTypeBytes} && lower(0) == 'q' &&
                                    lower(1) == 'o' && lower(2) == 'r';
                b.logoType = second ? 1 : 0;
                return b.logoType;
            }
            break;
        case PF_StoredRead::Missing:
            break;
    }
    // Reached for a missing or an empty file. The answer is not kept in logoType here, so the next
    // query reads the file again.
    const int fd = OSA_FileOpen(kLogoTypeFile, OSA_FILE_OPEN_ALWAYS, OSA_FILE_WRITE);
    if (fd < 0) return 0;
    OSA_FileWrite(fd, "zel", kLogoTypeBytes);
    OSA_FileSync(fd);
    OSA_FileClose(fd);
    return 0;
}

// Stores the second brand for 1 and the first for any other value. A file that cannot be opened
// gives -1 and leaves the remembered type alone; otherwise the result is that of closing the file.
// A boot screen already showing keeps its logo, as its thread asks for the brand once at the
// start.
int SetLogoType(int type) {
    const int fd = OSA_FileOpen(kLogoTypeFile, OSA_FILE_OPEN_ALWAYS, OSA_FILE_WRITE);
    if (fd < 0) return -1;
    OSA_FileWrite(fd, type == kSecondBrand ? "qor" : "zel", kLogoTypeBytes);
    OSA_FileSync(fd);
    boot().logoType = type == kSecondBrand ? 1 : 0;
    return OSA_FileClose(fd);
}

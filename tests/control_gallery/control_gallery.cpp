// tests/control_gallery/control_gallery.cpp — a test program showing every control kind in each of
// its looks, page by page, with the skins of "default.cfg" (never part of the station). A row of
// push buttons along the bottom turns the pages; under the SDL back end the mouse works the
// controls. Options: --style N (the colour style the skins are loaded for, 0 by default).
//
// Prints "gallery page N" once a page is painted, one line per notification it hears and per tap
// on the page between its controls, and "gallery drawn" once what these changed is painted.
#include "control_gallery.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "minigui.h"
#include "onCfgFile.h"
#include "osa_Time.h"
#include "zel_button_basic.h"
#include "zel_checkbutton_basic.h"
#include "zel_messagebox_basic.h"
#include "zel_pincode_basic.h"
#include "zel_progressbar_basic.h"
#include "zel_radiobutton_basic.h"
#include "zel_selectbox_basic.h"
#include "zel_slider_basic.h"
#include "zel_softkeyboard_basic.h"
#include "zel_softkeyboard_basic_ex.h"
#include "zel_spinbutton_basic.h"

namespace {

// Keeps one 800 by 480 window whose lower edge holds fixed page buttons, while the controls above
// are destroyed and rebuilt at each page change. After main has set up the GUI, settings, skins,
// font and window, ShowPage calls a builder from kPages, and the builders here pass what they
// create through GalleryPlace so that the next ShowPage can destroy it. Notifications return
// through GalleryProc to Command, which turns the page, hands over to a dialog or prints a line.
// Window, font, page number and current controls sit in one shared Gallery object reached through
// gallery().
constexpr gal_pixel kPageColour = 0x000E1632;
constexpr int kFontSize = 20;
// Both timers are one-shot, because GalleryProc kills whichever fired before it prints. The id
// alone decides between the page line and the drawn line, so the two must differ.
constexpr LRESULT TIMER_GALLERY_SHOWN = 1;
constexpr LRESULT TIMER_GALLERY_DRAWN = 2;
// Twenty pages take the ids 900 to 919. A page's own control must stay out of that range, or
// Command would take its click for a page turn.
constexpr int IDC_PAGE_FIRST = 900;  // the page buttons
constexpr int IDC_RUN = 100;
constexpr int IDC_TIMEBAR = 101;

// The font must be set before any control is made and main before any builder runs, since both are
// read at creation. The page buttons are deliberately absent from controls, so they outlive a page
// change.
struct Gallery {
    HWND main = 0;
    PLOGFONT font = nullptr;
    int page = 0;
    std::vector<HWND> controls;  // those of the page shown
};
Gallery& gallery() {
    static Gallery g;
    return g;
}

HWND Place(HWND h) {
    return GalleryPlace(h);
}

// The rectangle is relative to the main window, the parent. The extra style is added to child and
// visible, so a caller passes just what differs, such as WS_DISABLED.
HWND Button(int id, RECT r, const char* caption, DWORD extraStyle = 0) {
    const ZEL_BUTTONINI ini = {
        .caption = caption, .style = WS_CHILD | WS_VISIBLE | extraStyle, .textformat = 37};
    return Place(CreateZELButtonWindow(gallery().main, id, &r, &ini));
}

HWND Check(int id, RECT r, int textid, int state, int enabled) {
    const ZEL_CHECKBUTTONINI ini = {.state = state, .enabled = enabled, .textid = textid};
    return Place(CreateCheckButtonWindow(gallery().main, id, &r, &ini));
}

HWND Radio(int id, RECT r, int textid, int state, int enabled) {
    ZEL_RADIOBUTTONINI ini = {.state = state, .enabled = enabled, .textid = textid, .group = "answer"};
    const int group[] = {20, 21, 22};
    // The ids match the first three radio buttons of ChoicesPage, so renumbering those means
    // changing this list too. The copy writes three ints and needs at least that much room in
    // siblings.
    std::memcpy(ini.siblings, group, sizeof group);
    return Place(CreateRadioButtonWindow(gallery().main, id, &r, &ini));
}

HWND Select(int id, RECT r, std::vector<int> items, int cursel, int dropup, DWORD extraStyle = 0) {
    ZEL_SELECTBOXINI ini = {.style = WS_CHILD | WS_VISIBLE | extraStyle, .cursel = cursel, .dropup = dropup};
    // Items past ZEL_SB_ITEMS are dropped rather than written beyond the array, and with fewer
    // items the remaining entries keep their initial value.
    for (std::size_t i = 0; i < items.size() && i < ZEL_SB_ITEMS; ++i) ini.textids[i] = items[i];
    return Place(CreateSelectBoxButtonWindow(gallery().main, id, &r, &ini));
}

HWND Progress(int id, RECT r, ZEL_PROGRESSBARINI ini) {
    return Place(CreateZELProgressBarWindow(gallery().main, id, &r, &ini));
}

// Opens the list as a tap on the box would, and leaves it open, without the capture or its
// closing timer, so that the page stands still.
void ShowOpen(HWND box) {
    // The release carries the box's centre in screen coordinates: a box at 40,40 to 340,100 gives
    // 190,70, which ClientToScreen then shifts by the main window's origin. The timer can be
    // killed only after the release, once the tap has been handled.
    RECT r{};
    GetWindowRect(box, &r);
    int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    ClientToScreen(gallery().main, &x, &y);
    SendMessage(box, MSG_LBUTTONDOWN, 0, 0);
    SendMessage(box, MSG_LBUTTONUP, 0, MAKE_POS_LPARAM(x, y));
    KillTimer(box, TIMER_SELECTBOX_CLOSE);
}

void ButtonsPage() {
    Button(10, {40, 40, 240, 100}, "OK");
    Button(11, {280, 40, 480, 100}, "Cancel", WS_DISABLED);
    Button(12, {520, 40, 720, 100}, "Release the second lock of the door");
    const HWND blank = Button(13, {40, 150, 240, 210}, "Blank");
    SendMessage(blank, MSG_BT_SETBKPICTURE, 1, reinterpret_cast<LPARAM>("./res/control/blank.png"));
    const HWND colours = Button(14, {280, 150, 480, 210}, "Colours");
    SendMessage(colours, MSG_BT_SETBITMAP, 0, 0);
    const HWND hold = Button(15, {520, 150, 720, 210}, "Hold 3 s");
    // The long press is switched on first and its time given separately; the 3 has to agree with
    // the caption.
    SendMessage(hold, MSG_BT_SETLONGPRESS, 1, 0);
    SendMessage(hold, MSG_BT_SETLONGPRESSTIME, 3, 0);
    const HWND off = Button(16, {40, 260, 240, 320}, "Off", WS_DISABLED);
    SendMessage(off, MSG_BT_SETBITMAPDIS, 0, 0);
}

void ChoicesPage() {
    // The first four boxes run through each pairing of state and enabled: 1/1, 0/1, 1/0 and 0/0.
    // The fifth repeats the first pairing in a rectangle 80 high instead of 50.
    Check(30, {40, 30, 380, 80}, 163, 1, 1);
    Check(31, {40, 90, 380, 140}, 165, 0, 1);
    Check(32, {40, 150, 380, 200}, 424, 1, 0);
    Check(33, {40, 210, 380, 260}, 427, 0, 0);
    Check(34, {40, 280, 380, 360}, 430, 1, 1);
    Radio(20, {420, 30, 760, 80}, 178, 1, 1);
    Radio(21, {420, 90, 760, 140}, 179, 0, 1);
    Radio(22, {420, 150, 760, 200}, 427, 0, 1);
    Radio(23, {420, 210, 760, 260}, 159, 1, 0);
    Radio(24, {420, 280, 760, 360}, 431, 0, 1);
}

void SelectPage() {
    Select(40, {40, 40, 340, 100}, {178, 179, 427}, 0, 0);
    Select(41, {40, 300, 340, 360}, {163, 165}, 1, 0, WS_DISABLED);
    // This box is set to open upward: it ends at 360 and the page buttons start at 412, which
    // leaves just 52 pixels below it.
    Select(42, {420, 300, 720, 360}, {159, 160}, 1, 1);
}

void OpenListsPage() {
    const HWND down = Select(43, {40, 40, 340, 100}, {178, 179, 427}, 1, 0);
    const HWND up = Select(44, {420, 300, 720, 360}, {159, 160, 427}, 2, 1);
    ShowOpen(down);
    ShowOpen(up);
    // Needed after both lists are opened, since a capture left behind would keep sending the mouse
    // to a list box and the page buttons would not get their clicks.
    ReleaseCapture();
}

void ProgressPage() {
    Progress(50, {40, 30, 760, 70}, {.kind = 0, .unit = 1, .min = 0, .max = 100, .pos = 40, .step = 1});
    Progress(51, {40, 90, 760, 180},
             {.kind = 1, .unit = 0, .min = 0, .max = 60000, .pos = 15000, .textid = 429});
    // Run starts this bar through its id, so it must keep IDC_TIMEBAR. It begins at 45000 of
    // 60000, three quarters along, while the bar above begins at a quarter.
    Progress(IDC_TIMEBAR, {40, 200, 760, 290},
             {.kind = 2, .unit = 0, .min = 0, .max = 60000, .pos = 45000, .textid = 428});
    Progress(52, {40, 310, 560, 390},
             {.kind = 1, .unit = 1, .min = 0, .max = 100, .pos = 70, .step = 5, .text = "Copying snapshots"});
    Button(IDC_RUN, {600, 320, 760, 380}, "Run");
}

struct Page {
    const char* title;
    void (*build)();
};
// The position in this table is the page number, the offset of the button's id and the number
// printed: "Bars" is entry 4, so button 904 shows it and "gallery page 4" follows. Inserting an
// entry in the middle renumbers those after it.
constexpr Page kPages[] = {
    {"Buttons", ButtonsPage},         {"Choices", ChoicesPage},
    {"Select", SelectPage},           {"Open", OpenListsPage},
    {"Bars", ProgressPage},           {"Scroll", GalleryScrollBarsPage},
    {"Tree", GalleryTreePage},        {"Pick", GalleryChoiceListsPage},
    {"Table", GalleryTablePage},      {"Notes", GalleryNotesPage},
    {"Slider", GallerySlidersPage},   {"Spin", GallerySpinPage},
    {"Dates", GalleryDatesPage},      {"Keypad", GalleryKeypadPage},
    {"Letters", GalleryKeyboardPage}, {"Dialogs", GalleryDialogsPage},
    {"Tiles", GalleryTilesPage},      {"Zones", GalleryZoneTilesPage},
    {"Arming", GallerySecurityPage},  {"Devices", GalleryDialogTilesPage},
};
constexpr int kPageCount = static_cast<int>(std::size(kPages));

void ShowPage(int page) {
    Gallery& g = gallery();
    // The old controls go first, so a page shown twice in a row can reuse its ids. The button
    // whose click led here is not in the list and so is not destroyed during its own notification.
    // The page number is not checked here; callers must keep it below kPageCount.
    for (HWND h : g.controls) DestroyWindow(h);
    g.controls.clear();
    g.page = page;
    kPages[page].build();
    InvalidateRect(g.main, nullptr, TRUE);
    // Timers come after paints: when it fires, the page is on the screen.
    SetTimer(g.main, TIMER_GALLERY_SHOWN, 1);
}

// Two rows of ten page buttons along the bottom.
void PageRow(HWND main) {
    // Columns are 80 apart and rows 34. Page 13 lands in column 3 of the second row, at left 241
    // and top 446, and the tenth column ends at 799, inside the window. A twenty-first page would
    // start a third row at 480, below the visible area.
    constexpr int perRow = 10, width = 78, gap = 2, height = 28, top = 412;
    for (int i = 0; i < kPageCount; ++i) {
        const int left = gap / 2 + (i % perRow) * (width + gap), y = top + (i / perRow) * (height + 6);
        const RECT r{left, y, left + width, y + height};
        const ZEL_BUTTONINI ini = {
            .caption = kPages[i].title, .style = WS_CHILD | WS_VISIBLE, .textformat = 37};
        SetWindowFont(CreateZELButtonWindow(main, IDC_PAGE_FIRST + i, &r, &ini), gallery().font);
    }
}

void Command(int id, int code, LPARAM value) {
    // Page turns and clicks that GalleryDialogCommand accepts return early and print no command
    // line. Run starts the bar and still falls through, so its click is printed like other
    // notifications.
    if (code == ZELBN_CLICKED && id >= IDC_PAGE_FIRST && id < IDC_PAGE_FIRST + kPageCount) {
        ShowPage(id - IDC_PAGE_FIRST);
        return;
    }
    if (code == ZELBN_CLICKED && GalleryDialogCommand(id)) return;
    if (code == ZELBN_CLICKED && id == IDC_RUN) SetPBStatus(gallery().main, IDC_TIMEBAR, MSG_PB_PLAY);
    std::printf("gallery command id=%d code=0x%x value=%ld\n", id, code, static_cast<long>(value));
    std::fflush(stdout);
}

LRESULT GalleryProc(HWND h, int msg, WPARAM w, LPARAM l) {
    switch (msg) {
        case MSG_COMMAND:
            Command(LOWORD(w), HIWORD(w), l);
            return 0;
        case MSG_SB_CURSELCHANGED:
            // The message brings the id of the box but the new item is not taken from it; the box
            // itself is asked.
            std::printf("gallery select id=%d item=%d\n", static_cast<int>(w),
                        GetSBCurSelect(h, static_cast<int>(w)));
            std::fflush(stdout);
            return 0;
        case MSG_TIMER:
            // Killed before printing, otherwise the timer would fire again and repeat its line.
            KillTimer(h, static_cast<LRESULT>(w));
            if (static_cast<LRESULT>(w) == TIMER_GALLERY_SHOWN)
                std::printf("gallery page %d\n", gallery().page);
            else
                std::printf("gallery drawn\n");
            std::fflush(stdout);
            return 0;
        case MSG_LBUTTONUP:
            GalleryPrint("gallery tap\n");
            return DefaultMainWinProc(h, msg, w, l);
        case MSG_CLOSE:
            DestroyMainWindow(h);
            // Makes GetMessage return zero, which ends the loop in main and lets the teardown
            // there run.
            PostQuitMessage(h);
            return 0;
        default:
            return DefaultMainWinProc(h, msg, w, l);
    }
}

// Skins are loaded before the control classes are registered, and both must be done before PageRow
// or a builder creates a window. The message box and PIN code need only their skins here.
void LoadSkins(int style) {
    GalleryLoadListSkins(style);
    GalleryLoadTileSkins(style);
    GalleryLoadZoneTileSkins(style);
    ZEL_Button_UIInit(style);
    ZEL_CheckButton_UIInit(style);
    Radio_Button_UIInit(style);
    ZEL_Selectbox_UIInit(style);
    ZEL_ProgressBar_UIInit(style);
    ZEL_Slider_UIInit(style);
    ZEL_SpinButton_UIInit(style);
    ZEL_Softkeyboard_UIInit(style);
    ZEL_Softkeyboard_UIInit_Ex(style);
    ZEL_MessageBox_UIInit(style);
    ZEL_PINCODE_UIInit(style);
    RegisterZELButtonControl();
    RegisterCheckButtonControl();
    RegisterRadioButtonControl();
    RegisterSelectboxButtonControl();
    RegisterZELProgressBarControl();
    RegisterZELSliderControl();
    RegisterZELSpinButtonControl();
    RegisterZELSoftkeyboardControl();
    RegisterZELSoftkeyboardControl_Ex();
}

// Exact reverse of LoadSkins: classes first, then the skins they draw with. A control added there
// needs its counterpart at the mirrored place here.
void UnloadSkins() {
    UnregisterZELSoftkeyboardControl_Ex();
    UnregisterZELSoftkeyboardControl();
    UnregisterZELSpinButtonControl();
    UnregisterZELSliderControl();
    UnregisterZELProgressBarControl();
    UnregisterSelectboxButtonControl();
    UnregisterRadioButtonControl();
    UnregisterCheckButtonControl();
    UnregisterZELButtonControl();
    ZEL_PINCODE_UIDeInit();
    ZEL_MessageBox_UIDeInit();
    ZEL_Softkeyboard_UIDeInit_Ex();
    ZEL_Softkeyboard_UIDeInit();
    ZEL_SpinButton_UIDeInit();
    ZEL_Slider_UIDeInit();
    ZEL_ProgressBar_UIDeInit();
    ZEL_Selectbox_UIDeInit();
    Radio_Button_UIDeInit();
    ZEL_CheckButton_UIDeInit();
    ZEL_Button_UIDeInit();
    GalleryUnloadZoneTileSkins();
    GalleryUnloadTileSkins();
    GalleryUnloadListSkins();
}

int StyleOption(int argc, const char* argv[]) {
    // Stopping one short of the end keeps argv[i + 1] valid, so a trailing --style without a value
    // gives 0. The first occurrence wins, and atoi turns text that is not a number into 0.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--style") == 0) return std::atoi(argv[i + 1]);
    return 0;
}

}  // namespace

HWND GalleryWindow() {
    return gallery().main;
}

HWND GalleryPlace(HWND control) {
    // A failed creation is neither given the font nor remembered, so ShowPage never destroys an
    // invalid handle. The handle is returned either way, so callers can go on to configure the
    // control.
    if (control != HWND_INVALID) {
        SetWindowFont(control, gallery().font);
        gallery().controls.push_back(control);
    }
    return control;
}

void GalleryPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    // Without the flush, output sent to a pipe would sit in the buffer and a waiting reader would
    // not see the line in time.
    std::fflush(stdout);
    // Timers come after paints: when it fires, what the line told of is on the screen.
    SetTimer(gallery().main, TIMER_GALLERY_DRAWN, 1);
}

int main(int argc, const char* argv[]) {
    if (InitGUI(argc, argv) != 0) return 1;
    CfgInit();  // the root's settings: the texts come in its language
    OSA_InitTimer();
    LoadSkins(StyleOption(argc, argv));
    Gallery& g = gallery();
    // Must precede PageRow and ShowPage, which hand this font to each control they make.
    g.font = CreateLogFont("ttf", "qor14", "UTF-8", 'd', 'r', 'n', 'c', 'n', 'n', kFontSize, 0);
    MAINWINCREATE ci{};
    ci.dwStyle = WS_VISIBLE;
    ci.spCaption = "control gallery";
    ci.hHosting = HWND_DESKTOP;
    ci.MainWindowProc = GalleryProc;
    ci.rx = 800;
    ci.by = 480;
    ci.iBkColor = kPageColour;
    g.main = CreateMainWindow(&ci);
    if (g.main == HWND_INVALID) return 1;
    PageRow(g.main);
    // Needs g.main already stored, because the builders take their parent window from it.
    ShowPage(0);
    MSG msg;
    while (GetMessage(&msg, g.main)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // Teardown runs from user to used: the window goes before the font and skins its controls draw
    // with, and the GUI itself last.
    MainWindowThreadCleanup(g.main);
    DestroyLogFont(g.font);
    UnloadSkins();
    OSA_DeinitTimer();
    TerminateGUI(0);
    return 0;
}

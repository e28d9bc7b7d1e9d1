// tests/control_gallery/control_gallery_lists.cpp — the gallery's pages of list controls: the
// scroll bar in its four statuses, the tree and the two choice lists each with a scroll bar
// beside it, the table list view with its selection shown and hidden, and notes with none, one
// and three messages.
#include <cstdio>
#include <cstring>

#include "control_gallery.h"
#include "zel_expandlistview_basic.h"
#include "zel_listview_basic.h"
#include "zel_note_basic.h"
#include "zel_scrollbar_basic.h"

namespace {

// Builds five pages of list-type controls on the gallery window from fixed sample data, and loads
// and frees what they draw with. The tree and choice pages go through List, which puts a list and
// a scroll bar on one panel; the two talk only through the panel, whose PanelProc passes their
// messages on. GalleryLoadListSkins has to run before a page is built, because it registers the
// window classes and fills the shared pictures that the lists and their rows point to.
// GalleryUnloadListSkins undoes this in reverse order.
constexpr int kRow = 55;
constexpr int kPageRows = 5;  // the scroll bars shown alone
constexpr int kBarWidth = 60;
constexpr int kBarGap = 10;
constexpr gal_pixel kPageColour = 0x000E1632;
// A panel holds a list and the scroll bar beside it, and wires them as a page of the station
// does: the list's position goes to the bar, the bar's actions to the list.
const char* const kPanelClass = "gallerylistpanel";
// Child ids inside a panel. Each panel has its own pair, so the same two numbers serve every panel
// and GetDlgItem on the panel finds the right child.
constexpr int IDC_LIST = 1;
constexpr int IDC_BAR = 2;

struct ListPictures {
    BITMAP open{}, close{}, state{};
};
// One set of pictures for the whole program, kept in a static because the lists and sub-rows are
// given pointers into it. The addresses stay the same from the first call on; the bitmaps hold an
// image only between loading and unloading the skins.
ListPictures& Pictures() {
    static ListPictures p;
    return p;
}

HWND Bar(int id, RECT r, int total, int current) {
    const ZEL_SCROLLBARINI ini = {.total_item = total, .page_item = kPageRows, .cur_item = current};
    return GalleryPlace(CreateZELScrollBarWindow(GalleryWindow(), id, &r, &ini));
}

// The scroll bar's actions as the list's scroll messages.
int ListMessageOf(int action) {
    switch (action) {
        case IDS_SCROLL_PAGEUP:
            return MSG_EXLV_PAGEUP;
        case IDS_SCROLL_PAGEDOWN:
            return MSG_EXLV_PAGEDOWN;
        case IDS_SCROLL_LINEUP:
            return MSG_EXLV_LINEUP;
        // Everything that is not one of the three actions above ends here, so an unknown action
        // also scrolls one line down.
        default:
            return MSG_EXLV_LINEDOWN;
    }
}

LRESULT PanelProc(HWND h, int msg, WPARAM w, LPARAM l) {
    switch (msg) {
        case MSG_EXLV_SCROLLCHANGED:
            // Both parameters go on untouched: the bar must read them in the same layout in which
            // the list sends them.
            SendMessage(GetDlgItem(h, IDC_BAR), MSG_SCROLL_CHANGENUM, w, l);
            return 0;
        case MSG_SCROLL_NOTIFY:
            // SendMessage returns only after the list has handled the scroll, so the line printed
            // next tells of a step already taken. The test waits for that line, for example
            // "panel=60 action=2" after a page-down on the tree.
            SendMessage(GetDlgItem(h, IDC_LIST), ListMessageOf(static_cast<int>(w)), 0, 0);
            GalleryPrint("gallery scroll panel=%d action=%d\n", static_cast<int>(GetDlgCtrlID(h)),
                         static_cast<int>(w));
            return 0;
        case MSG_EXLV_ITEMCLICKED:
            GalleryPrint("gallery item panel=%d flag=%d id=%d\n", static_cast<int>(GetDlgCtrlID(h)),
                         static_cast<int>(w), static_cast<int>(l));
            return 0;
        default:
            return DefaultControlProc(h, msg, w, l);
    }
}

// A list of the kind with its scroll bar at its right.
HWND List(int id, RECT r, int kind, int sorted) {
    // The panel carries the page's id, which the printed lines show; the list and the bar are its
    // children and get coordinates relative to it.
    const HWND panel = GalleryPlace(CreateWindowEx(kPanelClass, "", WS_VISIBLE, WS_EX_NONE, id, r.left, r.top,
                                                   r.right - r.left, r.bottom - r.top, GalleryWindow(), 0));
    const int w = r.right - r.left, h = r.bottom - r.top;
    const ZEL_EXLISTVIEWINI ini = {
        .kind = kind, .openbmp = &Pictures().open, .closebmp = &Pictures().close, .sorted = sorted};
    // The list gets what the bar and the gap leave over. On the tree page the panel is 660 wide,
    // so the list spans 0 to 590 and the bar 600 to 660.
    const RECT lr{0, 0, w - kBarWidth - kBarGap, h};
    const HWND list = CreateZELEXListviewWindow(panel, IDC_LIST, &lr, &ini);
    SetWindowFont(list, GetWindowFont(panel));
    // The bar pages by the rows the list shows, as the list does.
    const ZEL_SCROLLBARINI bar = {.page_item = h / kRow};
    const RECT br{w - kBarWidth, 0, w, h};
    CreateZELScrollBarWindow(panel, IDC_BAR, &br, &bar);
    return list;
}

// Adds a top-level row. Name and text are cut to the size of their fields, and the element lives
// on the stack, so its address is good only while SendMessage runs.
void Element(HWND list, int id, const char* name, const char* text, int flag = 0) {
    ZEL_EXLV_ELEMENT e{};
    e.id = id;
    e.height = kRow;
    std::snprintf(e.name, sizeof e.name, "%s", name);
    std::snprintf(e.text, sizeof e.text, "%s", text);
    e.flag = flag;
    SendMessage(list, MSG_EXLV_ADDELEMENT, 0, reinterpret_cast<LPARAM>(&e));
}

// Adds a row below the element whose id is `parent`; the tree page adds that element first.
void Sub(HWND list, int parent, int key, const char* name, const char* text, bool open) {
    ZEL_EXLV_SUBELEMENT s{};
    s.parentid = parent;
    s.key = key;
    s.height = kRow;
    std::snprintf(s.name, sizeof s.name, "%s", name);
    std::snprintf(s.text, sizeof s.text, "%s", text);
    // A null picture leaves the row without a state mark. "Open" here also covers a tilted window,
    // as Window 2 shows.
    s.statebmp = open ? &Pictures().state : nullptr;
    SendMessage(list, MSG_EXLV_ADDSUBELEMENT, 0, reinterpret_cast<LPARAM>(&s));
}

void Note(int id, RECT r, const char* caption, std::initializer_list<const char*> texts) {
    const ZEL_NOTEINI ini = {.caption = caption};
    const HWND note = GalleryPlace(CreateZELNoteWindow(GalleryWindow(), id, &r, &ini));
    // With an empty list the loop does nothing and the note keeps no message, which is the first
    // case on the notes page.
    for (const char* t : texts) SetNoteItem(note, 1, t);
}

void Column(HWND list, int index, int width) {
    LVCOLUMN c{};
    c.nCols = index;
    c.width = width;
    SendMessage(list, LVM_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&c));
}

HWND Table(int id, RECT r, int selected) {
    ZEL_LISTVIEWINI ini{};
    const HWND list = GalleryPlace(CreateZELListviewWindow(GalleryWindow(), id, &r, &ini));
    // The widths add up to 140 + 90 + 120 = 350, exactly the width of both tables on the page; a
    // change to one column needs a change to another or to the rectangles.
    Column(list, 0, 140);
    Column(list, 1, 90);
    Column(list, 2, 120);
    const char* const calls[][3] = {{"Door 1", "08:12", "answered"},  {"Door 2", "09:40", "missed"},
                                    {"Flat 14", "11:03", "answered"}, {"Guard", "12:30", "answered"},
                                    {"Door 1", "14:55", "missed"},    {"Flat 3", "17:21", "answered"},
                                    {"Door 2", "19:08", "answered"},  {"Door 1", "21:47", "missed"}};
    // Eight rows of 40 need 320 pixels while the tables are 280 high, so not all of them fit at
    // once.
    for (int row = 0; row < static_cast<int>(std::size(calls)); ++row) {
        LVITEM item{};
        item.nItem = row;
        item.nItemHeight = 40;
        // The row has to exist before its cells are filled, as each cell names it by nItem.
        SendMessage(list, LVM_ADDITEM, 0, reinterpret_cast<LPARAM>(&item));
        for (int col = 0; col < 3; ++col) {
            LVSUBITEM cell{};
            cell.nItem = row;
            cell.subItem = col;
            // pszText is not const, but the texts are string literals and must not be written to.
            cell.pszText = const_cast<char*>(calls[row][col]);
            SendMessage(list, LVM_SETSUBITEM, 0, reinterpret_cast<LPARAM>(&cell));
        }
    }
    // Comes last, since the selected row must already be in the list.
    SendMessage(list, MSG_LV_SELECTROW, static_cast<WPARAM>(selected), 0);
    return list;
}

}  // namespace

void GalleryScrollBarsPage() {
    Bar(70, {60, 40, 120, 370}, 20, 10);   // in the middle
    Bar(71, {220, 40, 280, 370}, 20, 0);   // at the top
    Bar(72, {380, 40, 440, 370}, 20, 19);  // on the last page
    Bar(73, {540, 40, 600, 370}, 3, 0);    // every item fits
    const ZEL_SCROLLBARINI two = {.total_item = 100, .page_item = kPageRows, .cur_item = 50, .twobutton = 1};
    const RECT r{700, 40, 760, 370};
    GalleryPlace(CreateZELScrollBarWindow(GalleryWindow(), 74, &r, &two));
}

void GalleryTreePage() {
    // With its sub-rows the tree has 5 + 6 = 11 rows, 605 pixels against a height of 330, which
    // gives the bar something to scroll.
    const HWND tree = List(60, {40, 40, 700, 370}, EXLV_KIND_TREE, 1);
    Element(tree, 1, "Living room", "2 open", 1);
    Sub(tree, 1, 253, "Window 2", "tilted", true);
    Sub(tree, 1, 254, "Window 1", "open", true);
    Element(tree, 2, "Kitchen", "closed");
    Sub(tree, 2, 254, "Window 3", "closed", false);
    Element(tree, 3, "Bedroom", "1 open", 1);
    Sub(tree, 3, 251, "Window 5", "closed", false);
    Sub(tree, 3, 252, "Window 4", "open", true);
    Element(tree, 4, "Hall", "no windows");
    Element(tree, 5, "Garage", "closed");
    Sub(tree, 5, 250, "Gate", "closed", false);
}

void GalleryChoiceListsPage() {
    const char* const zones[] = {"Kitchen", "Terrace", "Office", "Bath", "Cellar", "Attic", "Garden"};
    const HWND single = List(61, {20, 40, 390, 370}, EXLV_KIND_SINGLE, 0);
    const HWND multiple = List(62, {410, 40, 780, 370}, EXLV_KIND_MULTIPLE, 0);
    // Seven rows of 55 make 385 pixels, one row more than the 330 of the panel. The single list
    // flags one row, Office; the multiple list flags rows 0, 3 and 6, that is Kitchen, Bath and
    // Garden.
    for (int i = 0; i < static_cast<int>(std::size(zones)); ++i) {
        Element(single, i, zones[i], "", i == 2 ? 1 : 0);
        Element(multiple, i, zones[i], "", i % 3 == 0 ? 1 : 0);
    }
    // The call finds the list by parent and id, so it needs the panel and not the gallery window.
    SetEXLVColumnWidth(GetParent(single), IDC_LIST, 60);
    SetEXLVColumnWidth(GetParent(multiple), IDC_LIST, 60);
}

void GalleryTablePage() {
    // Both tables select the same row, index 2 ("Flat 14"), so that they differ only in the active
    // status switched off for the second.
    Table(80, {20, 40, 370, 320}, 2);
    Table(81, {410, 40, 760, 320}, 2);
    SetLVActiveStatus(GalleryWindow(), 81, 0);
}

void GalleryNotesPage() {
    Note(90, {40, 60, 231, 248}, "Messages", {});
    Note(91, {300, 60, 491, 248}, "Messages", {"Parcel at the desk"});
    Note(92, {560, 60, 751, 248}, "Messages", {"Boiler service Monday", "Lift closed", "Parcel at the desk"});
}

void GalleryLoadListSkins(int style) {
    ZEL_ScrollBar_UIInit(style);
    ZEL_EXListview_UIInit(style);
    ZEL_Listview_UIInit(style);
    ZEL_NOTE_UIInit(style);
    RegisterZELScrollBar();
    RegisterZELEXListviewControl();
    RegisterZELListviewControl();
    RegisterZELNoteControl();
    WNDCLASS panel{};
    panel.spClassName = kPanelClass;
    panel.dwStyle = WS_NONE;
    panel.dwExStyle = WS_EX_NONE;
    panel.hCursor = GetSystemCursor(IDC_ARROW);
    panel.iBkColor = kPageColour;
    panel.WinProc = PanelProc;
    RegisterWindowClass(&panel);
    ListPictures& p = Pictures();
    // These three pictures come from style0 whatever `style` is; the parameter reaches only the
    // controls' own skins.
    LoadBitmapFromFile(HDC_SCREEN, &p.open, "./res/control/style0/expandlistview/exlv_openbmp.png");
    LoadBitmapFromFile(HDC_SCREEN, &p.close, "./res/control/style0/expandlistview/exlv_closebmp.png");
    LoadBitmapFromFile(HDC_SCREEN, &p.state, "./res/control/style0/expandlistview/exlv_statebmp.png");
}

void GalleryUnloadListSkins() {
    ListPictures& p = Pictures();
    // The pictures go first and the skins last, each control class being unregistered before the
    // skin it draws with is released.
    UnloadBitmap(&p.open);
    UnloadBitmap(&p.close);
    UnloadBitmap(&p.state);
    UnregisterWindowClass(kPanelClass);
    UnregisterZELNoteControl();
    UnregisterZELListviewControl();
    UnregisterZELEXListviewControl();
    UnregisterZELScrollBar();
    ZEL_NOTE_UIDeInit();
    ZEL_Listview_UIDeInit();
    ZEL_EXListview_UIDeInit();
    ZEL_ScrollBar_UIDeInit();
}

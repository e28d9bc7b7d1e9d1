// src/VORN/src/vorn_pages.cpp
#include "vorn_pages.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <span>
#include <string>

#include "DictionaryCfg.h"
#include "bidi.h"
#include "ctrlfactory.h"
#include "desktop.h"
#include "langtext.h"
#include "newwin.h"
#include "pagelayout.h"
#include "statusbar.h"
#include "uiservices.h"
#include "vorn_values.h"
#include "winlist.h"
#include "zel_button_basic.h"
#include "zel_exlv_store.h"
#include "zel_expandlistview_basic.h"
#include "zel_scrollbar_basic.h"

namespace {

// Ties a static bitmap to the file it is read from. LoadVORNPagePictures walks a page's table of
// these and fills the bitmaps through the pointers, so the painting code can use the bitmaps
// directly.
struct Picture {
    BITMAP* bitmap;
    const char* file;
};

BITMAP s_tempBitmap_wea, s_rainBitmap_wea, s_windBitmap_wea, s_sunBitmap_wea, s_snowBitmap_wea;
BITMAP s_downBitmap_win, s_upBitmap_win, s_openBitmap_win, s_closeBitmap_win, s_tiltedBitmap_win;
BITMAP s_solar_power_production, s_solar_energy_today, s_consumed_power, s_consumed_energy_today;
BITMAP s_battery_emperty, s_battery_inter, s_battery_full, s_battery_health;

const Picture kWeatherPictures[] = {
    {&s_tempBitmap_wea, "./res/control/vorn/15_087_temperature_def.png"},
    {&s_rainBitmap_wea, "./res/control/vorn/15_084_rain_def.png"},
    {&s_windBitmap_wea, "./res/control/vorn/15_085_wind_def.png"},
    {&s_sunBitmap_wea, "./res/control/vorn/15_086_sun_def.png"},
    {&s_snowBitmap_wea, "./res/control/vorn/15_088_snow_def.png"},
};
const Picture kWindowPictures[] = {
    {&s_downBitmap_win, "./res/control/line_down_def.png"},
    {&s_upBitmap_win, "./res/control/line_up_def.png"},
    {&s_openBitmap_win, "./res/control/vorn/15_052_status_window-plane_act.png"},
    {&s_closeBitmap_win, "./res/control/vorn/15_052_status_window-line_deact.png"},
    {&s_tiltedBitmap_win, "./res/control/vorn/15_052_status_window-tilt_tilt.png"},
};
const Picture kEnergyPictures[] = {
    {&s_solar_power_production, "./res/control/vorn/15_120_solar_power_production.png"},
    {&s_solar_energy_today, "./res/control/vorn/15_121_solar_energy_today.png"},
    {&s_consumed_power, "./res/control/vorn/15_122_consumed_power.png"},
    {&s_consumed_energy_today, "./res/control/vorn/15_123_consumed_energy_today.png"},
    {&s_battery_emperty, "./res/control/vorn/15_126_battery_emperty.png"},
    {&s_battery_inter, "./res/control/vorn/15_127_battery_inter.png"},
    {&s_battery_full, "./res/control/vorn/15_128_battery_full.png"},
    {&s_battery_health, "./res/control/vorn/15_129_battery_health.png"},
};

// What differs between the three pages.
struct PageKind {
    // winid is the id under which the page is entered in the window list at creation and taken out
    // again at destruction; both calls must use the same one.
    int winid;
    // rc is the page's place on the screen, while titleRect and okRect count from the page's own
    // corner. For the weather page 605 - 195 = 410 and 365 - 115 = 250, which are the right and
    // bottom edges of its okRect.
    RECT rc;
    int titleId, titleText;
    RECT titleRect;
    int okId;
    RECT okRect;
    int band;  // the title band's height
    int statusIcon;
    std::span<const Picture> pictures;
    // Called from the shared MSG_PAINT after FramePaint has filled the page, so it must draw the
    // contents anew on each call and can't rely on earlier pixels.
    void (*paint)(HWND dlg, HDC hdc);  // over the frame
};
// Declared ahead because the table below takes their addresses, while their definitions need the
// fonts and rectangles further down.
void PaintWeather(HWND dlg, HDC hdc);
void PaintWindows(HWND dlg, HDC hdc);
void PaintEnergy(HWND dlg, HDC hdc);
// Indexed by the VORN_PAGE_ values, so the order must stay weather (0), windows (1), energy (2).
// g_open and g_loaded use the same index; a new page needs an entry here and a larger size in the
// three arrays.
const std::array<PageKind, 3> kPages = {{
    {IDW_WEATHER,
     {195, 115, 605, 365},
     11220,
     548,
     {20, 0, 390, 23},
     11221,
     {0, 204, 410, 250},
     23,
     ST_ICON_DOORBELL,
     kWeatherPictures,
     PaintWeather},
    {IDW_WINDOWSTATUS,
     {100, 67, 700, 413},
     11222,
     547,
     {20, 0, 580, 23},
     11223,
     {0, 300, 600, 346},
     24,
     ST_ICON_BUSY,
     kWindowPictures,
     PaintWindows},
    {IDW_ENERGY,
     {195, 115, 605, 365},
     11268,
     580,
     {4, 0, 406, 23},
     11269,
     {0, 204, 410, 250},
     23,
     ST_ICON_LIGHT,
     kEnergyPictures,
     PaintEnergy},
}};

constexpr gal_pixel kPageColour = 0x283A51, kBandColour = 0x7B8DA3;
constexpr gal_pixel kLineShadow = 0x071C29, kLineLight = 0x074F5E6F;
constexpr gal_pixel kValueColour = 0x98B7DC;
constexpr int kTextOk = 177;
constexpr UINT kValueFormat = DT_SINGLELINE | DT_VCENTER;

// Per page: open (only one instance), and its pictures loaded.
std::array<bool, 3> g_open{};
// Atomic because a hook on another thread may read it in RequestPictures while the GUI thread sets
// it. g_open is plain: it is touched in RunPage and in the dialog's MSG_DESTROY, both on the GUI
// thread.
std::array<std::atomic<bool>, 3> g_loaded{};

// The caller owns the font and gives it back through DestroyFont. The pages create theirs in
// MSG_INITDIALOG and release them in MSG_DESTROY.
PLOGFONT PageFont(int size) {
    return CreateLogFont("ttf", "qor14", "UTF-8", 'd', 'r', 'n', 'c', 'n', 'n', size, 0);
}

// Takes the address of the pointer so that it can be reset: a second call then does nothing, and
// the paint functions, which test for null, don't select a destroyed font.
void DestroyFont(PLOGFONT* font) {
    if (*font != nullptr) DestroyLogFont(*font);
    *font = nullptr;
}

// The page's pictures, on the GUI thread: with a desktop its queue loads them, else (a page
// run on its own) the caller, who is then the GUI thread.
void RequestPictures(int page) {
    // Merely saves a needless message once the pictures are there. Two threads may both get past
    // this test; the exchange in LoadVORNPagePictures decides who loads.
    if (g_loaded[static_cast<std::size_t>(page)].load()) return;
    // Posting returns at once, so a hook on another thread doesn't wait for the files to be read.
    if (const HWND desktop = GetDesktopWnd(); desktop != 0 && desktop != HWND_INVALID)
        PostMessage(desktop, MSG_VORN_LOAD_PICTURES, static_cast<WPARAM>(page), 0);
    else
        LoadVORNPagePictures(page);
}

// The first value of a kind shows its status-bar icon; the open page redraws what changed.
int Arrived(int page, HWND open, int msg, int datapoint) {
    const PageKind& k = kPages[static_cast<std::size_t>(page)];
    // The icon's presence flag doubles as the mark for the first value: while it is 0 this block
    // runs, afterwards values go straight to the page test below. It comes before that test so
    // that the icon appears even with the page closed.
    if (GetSTInfoPresent(k.statusIcon) == 0) {
        SetSTInfoPresent(k.statusIcon, 1);
        if (page == VORN_PAGE_WEATHER)
            SetSTDoorbell(0);
        else
            SetSTLight(0);
        // Asked for at the first value so that the pictures are normally in memory before the user
        // opens the page; RunPage loads them itself if they are not.
        RequestPictures(page);
    }
    // With no page open there is nothing to redraw. The value isn't lost: the page reads the
    // current values whenever it paints.
    if (open == 0 || open == HWND_INVALID) return 1;
    // Posted: the hook may run on the link's thread.
    SendNotifyMessage(open, msg, static_cast<WPARAM>(datapoint), 0);
    return 0;
}

// ---- the frame every page shares ----

void FrameCreate(HWND dlg, const PageKind& k) {
    // Under its band the page paints its pictures and values: the title stays on the band.
    DeclarePaintedRegion(dlg, {0, k.band, k.rc.right - k.rc.left, k.rc.bottom - k.rc.top});
    CreateStaticCtrl(dlg, &k.titleRect, k.titleId, GetText(k.titleText));
    CreateButtonCtrl(dlg, &k.okRect, k.okId, GetText(kTextOk), 0);
    SetBTBKPictureBlank(dlg, k.okId, nullptr);
    // Paired with WLDeleteWindow in FrameMessage's MSG_DESTROY, with the same id and type.
    WLCreateNewWindow(dlg, k.winid, TYPE_FUNCWIN);
}

void FramePaint(HDC hdc, const PageKind& k) {
    // The separator sits on the top edge of the OK button: for the weather page the dark line is
    // drawn at y = 204 and the light one at 205.
    const int w = k.rc.right - k.rc.left, h = k.rc.bottom - k.rc.top, line = k.okRect.top;
    // Stays set in the device context for the page's own paint function, so its text leaves the
    // fill behind it visible.
    SetBkMode(hdc, BM_TRANSPARENT);
    SetBrushColor(hdc, kPageColour);
    // The whole page is filled on each paint because MSG_ERASEBKGND is answered without erasing.
    // The band goes over this fill, so the order matters.
    FillBox(hdc, 0, 0, w, h);
    SetBrushColor(hdc, kBandColour);
    FillBox(hdc, 0, 0, w, k.band);
    ZEL_DrawHLine(hdc, line, w, kLineShadow);
    ZEL_DrawHLine(hdc, line + 1, w, kLineLight);
}

// What the frame answers; false for a message the page handles itself.
bool FrameMessage(HWND dlg, int page, int msg, WPARAM wParam, LRESULT* result) {
    const PageKind& k = kPages[static_cast<std::size_t>(page)];
    *result = 0;
    switch (msg) {
        case MSG_COMMAND:
            // The low word of wParam is the control's id. Commands of other controls return false
            // and reach the page's own switch.
            if (static_cast<int>(wParam & 0xFFFF) != k.okId) return false;
            // OK takes the same way out as a close request, so ending the dialog happens in one
            // place.
            SendMessage(dlg, MSG_CLOSE, 0, 0);
            return true;
        case MSG_CLOSE:
            EndDialog(dlg, 0);
            return true;
        // Reported as handled with nothing drawn: FramePaint covers the full page anyway, and
        // erasing first would only make it flicker.
        case MSG_ERASEBKGND:
            return true;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(dlg);
            FramePaint(hdc, k);
            k.paint(dlg, hdc);
            EndPaint(dlg, hdc);
            return true;
        }
        case MSG_DESTROY:
            // Lets RunPage open the page again. It is tied to the window's destruction, not to the
            // OK button, so it holds for other ways of closing too.
            g_open[static_cast<std::size_t>(page)] = false;
            WLDeleteWindow(dlg, k.winid, TYPE_FUNCWIN);
            return false;  // the page destroys its fonts
        default:
            return false;
    }
}

// Runs a page modally: it returns when MSG_CLOSE has ended the dialog, and at once with 0 if that
// page is already open.
int RunPage(HWND host, int page, WNDPROC proc) {
    auto& open = g_open[static_cast<std::size_t>(page)];
    if (open) return 0;
    // Set before the dialog exists, so that a second request arriving while the modal loop runs is
    // turned away.
    open = true;
    // Must come before the dialog, whose first paint and list rows use these bitmaps. It costs
    // nothing if the hook has already had them loaded.
    LoadVORNPagePictures(page);  // the window function runs on the GUI thread
    const PageKind& k = kPages[static_cast<std::size_t>(page)];
    DLGTEMPLATE t = ZEL_DialogTemplate(k.rc, nullptr);
    // The page wants no extended style, whatever the helper put in the template.
    t.dwExStyle = 0;
    return DialogBoxIndirectParamEx(&t, host, proc, 0, nullptr, nullptr, nullptr, nullptr);
}

// A value starts at its column: the pad a format puts before a short number is not drawn.
void Value(HDC hdc, const char* text, RECT rc) {
    if (text == nullptr) return;
    while (*text == ' ') ++text;
    // Text that is empty or all blanks draws nothing. Otherwise "  7.5" is drawn as "7.5" from
    // rc.left. The rectangle is a by-value copy, so the constant tables can be passed in and stay
    // untouched.
    if (text[0] != '\0') DrawTextEx2(hdc, text, -1, &rc, 0, kValueFormat, nullptr);
}

void Invalidate(HWND dlg, const RECT& rc) {
    InvalidateRect(dlg, &rc, FALSE);
}

// ---- weather ----

constexpr RECT kTemperatureText = {182, 51, 410, 91}, kRainRow = {142, 101, 410, 126},
               kRainText = {182, 101, 410, 126}, kWindText = {182, 126, 410, 151},
               kBrightnessText = {182, 151, 410, 176};
// Valid from MSG_INITDIALOG to MSG_DESTROY and null outside that span, when painting keeps
// whatever font the device context has.
PLOGFONT g_weatherBig = nullptr, g_weatherSmall = nullptr;

void PaintWeather(HWND, HDC hdc) {
    // The texts are fetched from the value getters during the paint, which is why an update
    // message carries just the datapoint and WeatherUpdate merely invalidates rectangles.
    FillBoxWithBitmap(hdc, 135, 51, 40, 40, &s_tempBitmap_wea);
    bool snow = false;
    // Has to run before the icon is drawn, since it also sets snow, which picks between the snow
    // and rain pictures.
    const int rain = GetVORNPrecipitationText(&snow);
    FillBoxWithBitmap(hdc, 142, 101, 25, 25, snow ? &s_snowBitmap_wea : &s_rainBitmap_wea);
    FillBoxWithBitmap(hdc, 142, 126, 25, 25, &s_windBitmap_wea);
    FillBoxWithBitmap(hdc, 142, 151, 25, 25, &s_sunBitmap_wea);
    SetTextColor(hdc, PIXEL_lightwhite);
    if (g_weatherBig != nullptr) SelectFont(hdc, g_weatherBig);
    Value(hdc, GetVORNTemperatureText(), kTemperatureText);
    SetTextColor(hdc, kValueColour);
    if (g_weatherSmall != nullptr) SelectFont(hdc, g_weatherSmall);
    // Id 0 means there is no text for the state; the icon stays and the text column is left blank.
    if (rain != 0) Value(hdc, GetText(rain), kRainText);
    Value(hdc, GetVORNWindText(), kWindText);
    Value(hdc, GetVORNBrightnessText(), kBrightnessText);
}

// Maps a datapoint to the rectangles that depend on it. These must cover what PaintWeather draws
// for that value, or old pixels stay on the screen.
void WeatherUpdate(HWND dlg, int datapoint) {
    switch (datapoint) {
        case 20:
            // The precipitation's icon and text follow the sign of the temperature.
            Invalidate(dlg, kTemperatureText);
            // The whole row from x = 142, icon included. If the temperature goes from 1.0 to -1.0
            // with state 1, the text id changes from 549 to 551 and the rain picture gives way to
            // the snow picture.
            Invalidate(dlg, kRainRow);
            return;
        case 21:
            // A new state changes the text but not the icon, which depends on the temperature
            // alone, so the area from x = 182 is enough.
            Invalidate(dlg, kRainText);
            return;
        case 22:
            Invalidate(dlg, kWindText);
            return;
        case 23:
            Invalidate(dlg, kBrightnessText);
            return;
        default:
            return;
    }
}

LRESULT WeatherInfoProc(HWND dlg, int msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // The frame gets each message first. MSG_DESTROY comes back as false although the frame has
    // done its part, so that the fonts can be released below.
    if (FrameMessage(dlg, VORN_PAGE_WEATHER, msg, wParam, &result)) return result;
    switch (msg) {
        case MSG_CREATE:
            FrameCreate(dlg, kPages[VORN_PAGE_WEATHER]);
            return 0;
        case MSG_INITDIALOG:
            g_weatherBig = PageFont(25);
            g_weatherSmall = PageFont(16);
            return 0;
        case MSG_WEATHER_UPDATE:
            WeatherUpdate(dlg, static_cast<int>(wParam));
            break;
        case MSG_DESTROY:
            DestroyFont(&g_weatherBig);
            DestroyFont(&g_weatherSmall);
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(dlg, msg, wParam, lParam);
}

// ---- energy ----

PLOGFONT g_energyFont = nullptr;
// Must match the box in which PaintEnergy draws the battery: 50 + 40 = 90 and 149 + 40 = 189.
constexpr RECT kBatteryIcon = {50, 149, 90, 189};

struct EnergyValue {
    int datapoint;
    RECT rc;
};
// A value takes the room up to the next column's icon, or to the page's edge.
constexpr int kLeftValues = 95, kLeftValuesEnd = 230, kRightValues = 280, kRightValuesEnd = 405;
// Used both for painting and for invalidating, so the two can't drift apart. The rows are 55
// pixels apart (39, 94, 149) and line up with the icons. Datapoints without an entry, such as 63
// and 64, redraw nothing.
constexpr EnergyValue kEnergyValues[] = {
    {61, {kLeftValues, 39, kLeftValuesEnd, 79}},   {62, {kRightValues, 39, kRightValuesEnd, 79}},
    {65, {kLeftValues, 94, kLeftValuesEnd, 134}},  {66, {kRightValues, 94, kRightValuesEnd, 134}},
    {67, {kLeftValues, 149, kLeftValuesEnd, 189}}, {68, {kRightValues, 149, kRightValuesEnd, 189}},
};

std::string EnergyText(int datapoint) {
    switch (datapoint) {
        case 61:
            return GetVORNSolarPowerText();
        case 62:
            return GetVORNSolarEnergyText();
        case 65:
            return GetVORNConsumedPowerText();
        case 66:
            return GetVORNConsumedEnergyText();
        case 67: {
            const int level = GetVORNBatteryLevel();
            // A negative level means there is no value yet and gives an empty string, which Value
            // doesn't draw. A level of 57 becomes "57%".
            return level < 0 ? std::string() : std::to_string(level) + "%";
        }
        // Of the datapoints in kEnergyValues only 68, the battery health, gets here.
        default:
            return GetVORNBatteryHealthText();
    }
}

void PaintEnergy(HWND, HDC hdc) {
    FillBoxWithBitmap(hdc, 50, 39, 40, 40, &s_solar_power_production);
    FillBoxWithBitmap(hdc, 235, 39, 40, 40, &s_solar_energy_today);
    FillBoxWithBitmap(hdc, 50, 94, 40, 40, &s_consumed_power);
    FillBoxWithBitmap(hdc, 235, 94, 40, 40, &s_consumed_energy_today);
    FillBoxWithBitmap(hdc, 50, 149, 40, 40, GetVORNBatteryIcon(GetVORNBatteryLevel()));
    FillBoxWithBitmap(hdc, 235, 149, 40, 40, &s_battery_health);
    SetTextColor(hdc, kValueColour);
    if (g_energyFont != nullptr) SelectFont(hdc, g_energyFont);
    // The temporary string lives until the end of the full call, so the pointer from c_str() is
    // good for as long as Value uses it.
    for (const EnergyValue& v : kEnergyValues) Value(hdc, EnergyText(v.datapoint).c_str(), v.rc);
}

void EnergyUpdate(HWND dlg, int datapoint) {
    for (const EnergyValue& v : kEnergyValues)
        if (v.datapoint == datapoint) Invalidate(dlg, v.rc);
    // The level decides the picture as well as the percentage, so the icon left of the text must
    // be redrawn too.
    if (datapoint == 67) Invalidate(dlg, kBatteryIcon);
}

LRESULT KestroInfoProc(HWND dlg, int msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (FrameMessage(dlg, VORN_PAGE_ENERGY, msg, wParam, &result)) return result;
    switch (msg) {
        case MSG_CREATE:
            FrameCreate(dlg, kPages[VORN_PAGE_ENERGY]);
            return 0;
        case MSG_INITDIALOG:
            g_energyFont = PageFont(18);
            return 0;
        case MSG_ENERGY_UPDATE:
            EnergyUpdate(dlg, static_cast<int>(wParam));
            break;
        case MSG_DESTROY:
            DestroyFont(&g_energyFont);
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(dlg, msg, wParam, lParam);
}

// ---- window states ----

constexpr int kScrollId = 9095, kListId = 9096;
// List and scroll bar meet at x = 544 and together take the page's 600 pixels. The list ends at
// 299, just above the separator line at 300.
constexpr RECT kScrollRect = {544, 23, 600, 300}, kListRect = {0, 24, 544, 299};
// The list is 299 - 24 = 275 pixels high, exactly five rows of 55. The scroll bar's page_item of 5
// depends on this.
constexpr int kRowHeight = 55;
constexpr int kTextClosed = 545, kTextOpen = 546, kTextTilted = 553;
// Member 0 describes the group itself; members 1 to 63 are its sensors.
constexpr int kMembers = 64;
ZEL_SCROLLBARINI g_windowScroll;

struct WindowEntry {
    int key, state;
    char name[VORN_INFO_TEXT];
};
// True only for a slot that was read successfully and has a key other than 0, so callers can treat
// a failed read and an unused slot alike.
bool ReadWindow(int group, int entry, WindowEntry* out) {
    *out = {};
    return GetVORNWindowEntry(group, entry, &out->key, &out->state, out->name) == 1 && out->key != 0;
}

// The text and picture of a window state: open, tilted or closed.
std::pair<int, BITMAP*> StateLook(int state) {
    if (state == VORN_WINDOW_OPEN) return {kTextOpen, &s_openBitmap_win};
    // Any state that is neither open nor 0 counts as tilted.
    if (state != 0) return {kTextTilted, &s_tiltedBitmap_win};
    return {kTextClosed, &s_closeBitmap_win};
}

ZEL_EXLV_ELEMENT GroupRow(int group, const WindowEntry& e, int flag) {
    ZEL_EXLV_ELEMENT row{};
    // The group number is the row's id, so UpdateSensor can address the row that FillWindows
    // added.
    row.id = group;
    row.height = kRowHeight;
    ZEL_CopyText(row.name, sizeof row.name, e.name);
    const auto [text, bmp] = StateLook(e.state);
    ZEL_CopyText(row.text, sizeof row.text, GetText(text));
    // Points at a static bitmap, so it stays valid after the row itself, a local of the caller, is
    // gone.
    row.statebmp = bmp;
    row.flag = flag;
    return row;
}

ZEL_EXLV_SUBELEMENT SensorRow(int group, int index, const WindowEntry& e) {
    ZEL_EXLV_SUBELEMENT row{};
    row.parentid = group;
    // Member 1 gets key 254, member 2 gets 253, and so on downwards. UpdateSensor's delete message
    // computes the same key; change both together.
    row.key = 255 - index;
    row.height = kRowHeight;
    ZEL_CopyText(row.name, sizeof row.name, e.name);
    const auto [text, bmp] = StateLook(e.state);
    ZEL_CopyText(row.text, sizeof row.text, GetText(text));
    row.statebmp = bmp;
    return row;
}

// Builds the list from the sensor table when the page opens: one row per group in use, and below
// it the sensors that are not closed. The list control must already exist, which MSG_CREATE sees
// to.
void FillWindows(HWND dlg) {
    const HWND list = GetDlgItem(dlg, kListId);
    for (int group = 0; group < VORN_WINDOW_GROUPS; ++group) {
        WindowEntry head{};
        if (!ReadWindow(group, 0, &head)) continue;
        ZEL_EXLV_ELEMENT row = GroupRow(group, head, 0);
        // Sent, not posted: the row is on this function's stack and must be read before the call
        // returns.
        SendMessage(list, MSG_EXLV_ADDELEMENT, 0, reinterpret_cast<LPARAM>(&row));
        // A closed group is shown without sensors.
        if (head.state == 0) continue;
        for (int index = 1; index < kMembers; ++index) {
            WindowEntry sensor{};
            // Unused or closed members are skipped without ending the loop, because later members
            // may still be open.
            if (!ReadWindow(group, index, &sensor) || sensor.state == 0) continue;
            ZEL_EXLV_SUBELEMENT sub = SensorRow(group, index, sensor);
            SendMessage(list, MSG_EXLV_ADDSUBELEMENT, 0, reinterpret_cast<LPARAM>(&sub));
        }
    }
}

// Handles a change of one member. The message carries just the group and the member; the states
// are read from the table again, so the row shows what the table holds now.
void UpdateSensor(HWND dlg, int group, int index) {
    const HWND list = GetDlgItem(dlg, kListId);
    WindowEntry head{};
    if (!ReadWindow(group, 0, &head)) return;
    ZEL_EXLV_ELEMENT row = GroupRow(group, head, head.state != 0 ? 1 : 0);
    // The group's row is refreshed even if the message is about a sensor, as the group's state and
    // text may have changed with it.
    SendMessage(list, MSG_EXLV_UPDATEELEMENT, 0, reinterpret_cast<LPARAM>(&row));
    // Member 0 is the group, whose row has just been dealt with, and sensors of a closed group get
    // no update.
    if (head.state == 0 || index == 0) return;
    WindowEntry sensor{};
    if (!ReadWindow(group, index, &sensor)) return;
    // A sensor that has closed leaves the list, in keeping with FillWindows, which doesn't add
    // closed ones.
    if (sensor.state == 0) {
        SendMessage(list, MSG_EXLV_DELETESUBELEMENT, static_cast<WPARAM>(group), 255 - index);
        return;
    }
    ZEL_EXLV_SUBELEMENT sub = SensorRow(group, index, sensor);
    SendMessage(list, MSG_EXLV_UPDATESUBELEMENT, 0, reinterpret_cast<LPARAM>(&sub));
}

void CreateWindowsList(HWND dlg) {
    // Starts with no items; the numbers come later, when the list reports them through
    // MSG_EXLV_SCROLLCHANGED.
    g_windowScroll = {.total_item = 0, .page_item = 5, .cur_item = 0, .twobutton = 0, .pressproc = [] {
                          PlayTouchScreenTone();
                      }};
    CreateZELScrollBarWindow(dlg, kScrollId, &kScrollRect, &g_windowScroll);
    SetSCBBKBitmap(dlg, kScrollId, &s_transparentBitmap);
    const ZEL_EXLISTVIEWINI ini{.kind = 0,
                                .openbmp = &s_upBitmap_win,
                                .closebmp = &s_downBitmap_win,
                                .sorted = 1,
                                .ownerselect = 0,
                                .clickproc = [] { PlayTouchScreenTone(); }};
    CreateZELEXListviewWindow(dlg, kListId, &kListRect, &ini);
}

// The list draws itself; its value column fits the widest state text.
void PaintWindows(HWND dlg, HDC hdc) {
    // Measured at paint time because it needs a device context, and from GetText so that it fits
    // the texts in use. If the widest is 80 pixels, the column becomes 105.
    int widest = 0;
    for (int text : {kTextOpen, kTextClosed, kTextTilted}) {
        SIZE size{};
        GetTextExtent(hdc, GetText(text), -1, &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    SetEXLVColumnWidth(dlg, kListId, widest + 25);
}

void Scroll(HWND dlg, int action) {
    // Slot 0 is a filler so that the scroll bar's actions 1 to 4 index the table directly. The
    // range test below ignores 0 and anything else.
    static constexpr int kActions[] = {0, MSG_EXLV_PAGEUP, MSG_EXLV_PAGEDOWN, MSG_EXLV_LINEUP,
                                       MSG_EXLV_LINEDOWN};
    if (action >= 1 && action <= 4) SendMessage(GetDlgItem(dlg, kListId), kActions[action], 0, 0);
}

LRESULT WindowInfoProc(HWND dlg, int msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (FrameMessage(dlg, VORN_PAGE_WINDOWS, msg, wParam, &result)) return result;
    switch (msg) {
        case MSG_CREATE:
            FrameCreate(dlg, kPages[VORN_PAGE_WINDOWS]);
            CreateWindowsList(dlg);
            return 0;
        case MSG_INITDIALOG:
            FillWindows(dlg);
            return 0;
        // The page links its two controls: the list's new figures are handed to the scroll bar
        // here, and the bar's actions go to the list through MSG_SCROLL_NOTIFY.
        case MSG_EXLV_SCROLLCHANGED:
            SendMessage(GetDlgItem(dlg, kScrollId), MSG_SCROLL_CHANGENUM,
                        static_cast<WPARAM>(LOSWORD(wParam)), LOSWORD(lParam));
            InvalidateRect(dlg, &kScrollRect, TRUE);
            return 0;
        case MSG_SCROLL_NOTIFY:
            Scroll(dlg, static_cast<int>(wParam));
            return 0;
        case MSG_WINSTATUS_CHANGED:
            // Group and member are one byte each, so higher bits are masked off.
            UpdateSensor(dlg, static_cast<int>(wParam & 0xFF), static_cast<int>(lParam & 0xFF));
            return 0;
        case MSG_DESTROY:
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(dlg, msg, wParam, lParam);
}

}  // namespace

int UpdateVORNWeatherPage(HWND page, int datapoint, int) {
    return Arrived(VORN_PAGE_WEATHER, page, MSG_WEATHER_UPDATE, datapoint);
}

int UpdateVORNEnergyPage(HWND page, int datapoint, int) {
    return Arrived(VORN_PAGE_ENERGY, page, MSG_ENERGY_UPDATE, datapoint);
}

// State 1 gives 551 below zero and 549 otherwise; state 0 gives 552 or 550; any other state gives
// 0. Exactly 0.0 degrees is not snow. The flag is written in each case, so snow must not be null.
int GetVORNPrecipitationText(bool* snow) {
    *snow = GetVORNWeatherTemperature() < 0.0f;
    const auto state = static_cast<std::uint16_t>(GetVORNWeatherRain());
    if (state == 0) return *snow ? 552 : 550;
    if (state == 1) return *snow ? 551 : 549;
    return 0;
}

const BITMAP* GetVORNBatteryIcon(int level) {
    // 0 to 9 is the empty picture, 10 to 90 the middle one, 91 and up the full one. -1 fails both
    // tests and so shows the middle one.
    if (level >= 0 && level <= 9) return &s_battery_emperty;
    return level > 90 ? &s_battery_full : &s_battery_inter;
}

void LoadWindowStatusBitmaps() {
    RequestPictures(VORN_PAGE_WINDOWS);
}

void LoadVORNPagePictures(int page) {
    // The number may arrive as a message parameter, so it is checked before it indexes the arrays.
    if (page < 0 || page >= static_cast<int>(kPages.size())) return;
    // Sets the flag and returns its old value in one step, so of several calls for a page just the
    // first one loads.
    if (g_loaded[static_cast<std::size_t>(page)].exchange(true)) return;
    for (const Picture& p : kPages[static_cast<std::size_t>(page)].pictures)
        LoadBitmapFromFile(HDC_SCREEN, p.bitmap, p.file);
}

int WeatherInfoWindow(HWND host, int, int) {
    return RunPage(host, VORN_PAGE_WEATHER, WeatherInfoProc);
}

int WindowInfoWindow(HWND host, int, int) {
    return RunPage(host, VORN_PAGE_WINDOWS, WindowInfoProc);
}

int KestroInfoWindow(HWND host, int, int) {
    return RunPage(host, VORN_PAGE_ENERGY, KestroInfoProc);
}

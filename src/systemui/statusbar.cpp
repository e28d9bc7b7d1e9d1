// src/systemui/statusbar.cpp
#include "statusbar.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <numeric>
#include <string>

#include "desktop.h"
#include "driverinterface.h"
#include "langtext.h"
#include "miscellan.h"
#include "newwin.h"
#include "osa_Time.h"
#include "phone.h"
#include "popmenu.h"
#include "protocol.h"
#include "systemConfig.h"
#include "systemui_neighbours.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_checkbutton_basic.h"

namespace {

// Indexes the colours of every StyleColour and, in DrawIcon's default case, the pictures of an
// icon. It must stay below kStyles, and a change also moves the message, unlock, card and cleaning
// icons to another picture slot.
constexpr int kColourStyle = 1;
constexpr int kStyles = 3;
// MiniGUI timers are given in ticks of 10 ms, so kShortShowTicks is 500 ticks or five seconds, and
// kBlinkTicks is 50 ticks or half a second.
constexpr int kTicksPerSecond = 100;
constexpr int kShortShowTicks = 5 * kTicksPerSecond;
constexpr int kBlinkTicks = kTicksPerSecond / 2;
// Ten steps of half a second, so a ring shows for about five seconds.
constexpr int kDoorbellSteps = 10;
constexpr int kDateFont = 4;
constexpr int kMuteFont = 2;  // "00:00" fits the 50 pixels beside the bell
// Right edge of the date and weekday texts, counted from the left of the date cell: 10 pixels
// short of its width of 146.
constexpr int kDateTextRight = 136;
constexpr int kWeekdayTextId = 501;  // Monday; Sunday is 507
constexpr int kMuteTextWidth = 50;
constexpr int kAutoUnlockPage = IDW_AUTOUNLOCK;
constexpr int kAutoUnlockSwitch = 9273;
constexpr int kDoorbellDeviceType = 30;
constexpr int kAutoUnlockDeviceType = 32;
constexpr int kSceneOn = 2;
constexpr int kCommandOff = 1;
constexpr int kLedUnlockOn = 7;
constexpr int kLedMuteOff = 8;
constexpr int kLedUnlockOff = 9;
constexpr int kSummerStart = 0;
constexpr int kSummerEnd = 1;
constexpr const char* kPictureDir = "./res/uiscreen/";

// One colour per style; the bar draws in style 1.
struct StyleColour {
    std::array<RGB, kStyles> rgb;
};
constexpr StyleColour kBackground{{{{0, 0, 0, 0}, {14, 22, 50, 0}, {219, 222, 225, 0}}}};
constexpr StyleColour kPressedBackground{{{{63, 63, 63, 0}, {3, 36, 99, 0}, {204, 209, 214, 0}}}};
constexpr StyleColour kText{{{{166, 166, 166, 0}, {162, 183, 204, 0}, {53, 70, 89, 0}}}};
constexpr StyleColour kSeparator{{{{102, 102, 102, 0}, {64, 89, 133, 0}, {70, 76, 91, 0}}}};

// How each icon looks and what a tap on it opens.
struct IconKind {
    int width;
    // A null name leaves its bitmap empty, and DrawPicture then shows only the cell's background.
    std::array<const char*, 3> pictures;  // by the information mode, the state or the style
    WINDOW_FUNC_ID window;                // what its tap opens; WINFUNC_NONE nothing
    int winid;
    bool menu;  // its tap opens its pop-up menu
    int visibility;
};
// Indexed by the ST_ICON_ numbers, so the order of the rows is also the order on the bar from left
// to right. A row moved or inserted here needs the same change in the widths of kIconX.
const std::array<IconKind, STBAR_ICONS> kIcons = {{
    {146, {}, WINFUNC_NONE, 0, true, ST_SHOWN},
    {104, {}, WINFUNC_NONE, 0, true, ST_SHOWN},
    {60,
     {"DES_EU_7_SB_info_def_BLU.png", "vorn.png", "des.png"},
     WINFUNC_SYSINFO,
     IDW_SYSINFO,
     false,
     ST_SHOWN},
    {60,
     {nullptr, "DES_EU_7_SB_message_def_BLU.png", nullptr},
     WINFUNC_CALLHISTORY,
     IDW_CALLHISTORY,
     true,
     ST_HIDDEN},
    {60,
     {nullptr, "DES_EU_7_SB_mute_doorbell_def_BLU.png", "DES_EU_7_SB_mute_hold_dis_BLU.png"},
     WINFUNC_NONE,
     0,
     true,
     ST_SHOWN},
    {60, {nullptr, "DES_EU_7_SB_unlock_def_BLU.png", nullptr}, WINFUNC_NONE, 0, true, ST_HIDDEN},
    {60,
     {"15_006_weatherstation_def.png", "DES_EU_7_SB_doorbell_dis_BLU.png", nullptr},
     WINFUNC_WEATHER,
     IDW_WEATHER,
     false,
     ST_SHOWN},
    {60,
     {"15_004_windowstatus_def.png", "DES_EU_7_SB_line_busy_dis_BLU.png", nullptr},
     WINFUNC_WINDOWSTATUS,
     IDW_WINDOWSTATUS,
     false,
     ST_SHOWN},
    {60, {nullptr, "DES_EU_7_SB_sd_card_dis_BLU.png", nullptr}, WINFUNC_NONE, 0, false, ST_HIDDEN},
    {60,
     {"15_120_solar.png", "DES_EU_7_SB_switch_light_dis_BLU.png", nullptr},
     WINFUNC_ENERGY,
     IDW_ENERGY,
     false,
     ST_SHOWN},
    {60,
     {nullptr, "DES_EU_7_SB_cleaning_lock_def_BLU.png", nullptr},
     WINFUNC_CLEANSCREEN,
     IDW_POPWIN_CLEANSCREEN,
     false,
     ST_SHOWN},
}};
constexpr const char* kKeltixLightPicture = "actuator.png";

// Left edges, each the sum of the widths before it plus one pixel a cell for the separator: 0,
// then 0 + 146 + 1 = 147, then 147 + 104 + 1 = 252, then steps of 61 up to 740. The widths repeat
// those of kIcons and must change together with them, or cells would overlap or leave gaps.
constexpr std::array<int, STBAR_ICONS> kIconX = [] {
    std::array<int, STBAR_ICONS> x{};
    const std::array<int, STBAR_ICONS> widths = {146, 104, 60, 60, 60, 60, 60, 60, 60, 60, 60};
    for (std::size_t i = 1; i < x.size(); ++i) x[i] = x[i - 1] + widths[i - 1] + 1;
    return x;
}();

struct Icon {
    std::array<BITMAP, 3> pictures{};
    int visibility = ST_SHOWN;
    int state = ST_STATE_NORMAL;
};

// What the getters read from other threads are atomics; the rest belongs to the GUI thread.
struct Bar {
    std::array<Icon, STBAR_ICONS> icons{};
    gal_pixel background = 0, pressedBackground = 0, text = 0, separator = 0;
    std::atomic<int> newMessage{0};
    // Whole minutes of mute left, as drawn; muteSeconds holds the same time in seconds and drives
    // it.
    std::atomic<int> mute{0};
    std::atomic<int> mic{0};
    // 0 is off, 1 the icon shown for five seconds, 3 the timed unlock that unlockSeconds counts
    // down. Blinking is no state of its own; it runs on a separate timer.
    std::atomic<int> unlock{0};
    std::atomic<int> doorbell{0};
    std::atomic<int> busy{0};
    std::atomic<int> sdcard{0};
    std::atomic<int> light{0};
    std::atomic<int> clean{0};
    std::atomic<int> unlockSeconds{0};
    std::atomic<int> muteSeconds{0};
    // Used only at the doorbell, busy and light places; the setter ignores other icons and the
    // getter answers 0 for them.
    std::array<std::atomic<int>, STBAR_ICONS> infoPresent{};
    DATE_TIME_S shown{};  // the date and time last drawn
    int doorbellStep = 0;
    // The icon the pen went down on, or -1; it carries the tap from OnPenDown to OnPenUp.
    int pressedIcon = -1;
    // 1 means that the next blink step shows the icon, 0 that it hides it.
    int messageBlinkPhase = 1;
    int unlockBlinkPhase = 1;
    // Set by the first paint and cleared when the window is destroyed, so a newly created bar
    // reports itself ready again.
    bool painted = false;
    std::array<int, ST_MESSAGE_CATEGORIES> messageCounts{};
};

Bar& bar() {
    static Bar b;
    return b;
}

bool Open(HWND w) {
    return w != 0 && w != HWND_INVALID;
}

// Before the window exists nobody waits: the answer is 0.
LRESULT SendToBar(int msg, WPARAM wParam, LPARAM lParam) {
    const HWND w = GetSTBarWnd();
    return Open(w) ? SendMessage(w, msg, wParam, lParam) : 0;
}

bool ValidIcon(int icon) {
    return icon >= 0 && icon < STBAR_ICONS;
}

Icon& IconAt(int icon) {
    return bar().icons[static_cast<std::size_t>(icon)];
}

gal_pixel StylePixel(const StyleColour& c) {
    const RGB& rgb = c.rgb[kColourStyle];
    return RGB2Pixel(HDC_SCREEN, rgb.r, rgb.g, rgb.b);
}

// The key lights follow the bar only while nobody sees the screen.
bool KeyLightsOnTheirOwn() {
    return GetKeyLightStatus() == 1 && IsScreenDark() != 0;
}

// ---- drawing -------------------------------------------------------------------------------------

void FillCell(HDC hdc, int icon, int width) {
    const Icon& i = IconAt(icon);
    SetBrushColor(hdc, i.state == ST_STATE_PRESSED ? bar().pressedBackground : bar().background);
    FillBox(hdc, GetSTIconX(icon), 0, width, STBAR_HEIGHT);
}

// The picture index must be 0 to 2, as it is not checked here; for the information icon it comes
// straight from GetStatusInfoMode(). The bitmap is fitted to the whole cell.
void DrawPicture(HDC hdc, int icon, int picture) {
    const BITMAP& bmp = IconAt(icon).pictures[static_cast<std::size_t>(picture)];
    if (bmp.bmBits != nullptr)
        FillBoxWithBitmap(hdc, GetSTIconX(icon), 0, GetSTIconWidth(icon), STBAR_HEIGHT, &bmp);
}

void PrepareText(HDC hdc, int font = kDateFont) {
    SelectFont(hdc, GetFont(font));
    SetTextColor(hdc, bar().text);
    SetBkMode(hdc, BM_TRANSPARENT);
}

// Draws from bar().shown and not from the clock, so whoever wants a new date on the bar must store
// it there first. The weekday sits at the top of the cell and the date at the bottom, both ending
// at the same right edge.
void DrawDate(HDC hdc) {
    const int x = GetSTIconX(ST_ICON_DATE);
    FillCell(hdc, ST_ICON_DATE, GetSTIconWidth(ST_ICON_DATE));
    PrepareText(hdc);
    std::array<char, DATE_TEXT_SIZE> date{};
    FormatDateTime(&bar().shown, date.data(), nullptr);
    RECT r{x, 0, x + kDateTextRight, 50};
    DrawText(hdc, date.data(), -1, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    RECT w{x, 0, x + kDateTextRight, 26};
    DrawText(hdc, GetText(kWeekdayTextId + static_cast<int>(bar().shown.eDayOfWeek)), -1, &w,
             DT_RIGHT | DT_SINGLELINE);
}

void DrawTime(HDC hdc) {
    const int x = GetSTIconX(ST_ICON_TIME);
    FillCell(hdc, ST_ICON_TIME, GetSTIconWidth(ST_ICON_TIME));
    PrepareText(hdc);
    std::array<char, TIME_TEXT_SIZE> time{};
    FormatDateTime(&bar().shown, nullptr, time.data());
    RECT r{x, 6, x + GetSTIconWidth(ST_ICON_TIME), 50};
    DrawText(hdc, time.data(), -1, &r, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
}

void DrawMute(HDC hdc) {
    constexpr int kPictureW = 24, kPictureH = 26, kInset = 4;
    FillCell(hdc, ST_ICON_MUTE, GetSTIconWidth(ST_ICON_MUTE));
    const int x = GetSTIconX(ST_ICON_MUTE);
    // Read once, so that hours and minutes come from the same value.
    const int minutes = bar().mute;
    // The microphone state hides the mute time: the count-down goes on, but its text appears only
    // once mic is 0 again.
    if (bar().mic != 0) {
        DrawPicture(hdc, ST_ICON_MUTE, 2);
    } else if (minutes >= 1) {
        const BITMAP& bell = IconAt(ST_ICON_MUTE).pictures[1];
        if (bell.bmBits != nullptr) FillBoxWithBitmap(hdc, x + kInset, 0, kPictureW, kPictureH, &bell);
        PrepareText(hdc, kMuteFont);
        std::array<char, 8> text{};
        // 90 minutes give "01:30". The remainder by 100 keeps the hours at two digits, so the text
        // always fits the buffer; 6000 minutes would read "00:00".
        std::snprintf(text.data(), text.size(), "%02d:%02d", minutes / 60 % 100, minutes % 60);
        RECT r{x + kInset, 0, x + kInset + kMuteTextWidth, 50};
        DrawText(hdc, text.data(), -1, &r, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
    }
}

// The doorbell, busy and light icons share their place with the home-automation pages.
void DrawShared(HDC hdc, int icon, const std::atomic<int>& own) {
    FillCell(hdc, icon, GetSTIconWidth(icon));
    if (own == 1)
        DrawPicture(hdc, icon, 1);
    else if (GetHomeAutomationStatus() != 0 && GetSTInfoPresent(icon) != 0)
        DrawPicture(hdc, icon, 0);
}

void DrawIcon(HDC hdc, int icon) {
    // Date and time are drawn whatever their visibility says. A hidden icon is still filled, which
    // wipes the picture it showed before.
    if (icon > ST_ICON_TIME && IconAt(icon).visibility != ST_SHOWN) {
        FillCell(hdc, icon, GetSTIconWidth(icon));
        return;
    }
    switch (icon) {
        case ST_ICON_DATE:
            DrawDate(hdc);
            return;
        case ST_ICON_TIME:
            DrawTime(hdc);
            return;
        case ST_ICON_INFO:
            FillCell(hdc, icon, GetSTIconWidth(icon));
            DrawPicture(hdc, icon, GetStatusInfoMode());
            return;
        case ST_ICON_MUTE:
            DrawMute(hdc);
            return;
        case ST_ICON_DOORBELL:
            DrawShared(hdc, icon, bar().doorbell);
            return;
        case ST_ICON_BUSY:
            DrawShared(hdc, icon, bar().busy);
            return;
        case ST_ICON_LIGHT:
            DrawShared(hdc, icon, bar().light);
            return;
        // Message, unlock, card and cleaning icons have their one picture in slot 1, which is the
        // value of kColourStyle.
        default:
            FillCell(hdc, icon, GetSTIconWidth(icon));
            DrawPicture(hdc, icon, kColourStyle);
            return;
    }
}

// Draws in the gaps that kIconX leaves, the first at x = 146. Only OnPaint needs this, because the
// cells never cover the lines.
void DrawSeparators(HDC hdc) {
    SetPenColor(hdc, bar().separator);
    for (int i = 1; i < STBAR_ICONS; ++i) {
        MoveTo(hdc, GetSTIconX(i) - 1, 0);
        LineTo(hdc, GetSTIconX(i) - 1, STBAR_HEIGHT);
    }
}

// Draws at once through a client DC, outside the paint cycle, so a state change shows without
// invalidating the window.
void Redraw(HWND hwnd, int icon) {
    const HDC hdc = GetClientDC(hwnd);
    DrawIcon(hdc, icon);
    ReleaseDC(hdc);
}

void ShowIcon(HWND hwnd, int icon, int visibility) {
    IconAt(icon).visibility = visibility;
    Redraw(hwnd, icon);
}

// ---- taps ----------------------------------------------------------------------------------------

int IconAtX(int x) {
    if (x < 0) return -1;
    for (int i = STBAR_ICONS - 1; i >= 0; --i)
        if (x >= GetSTIconX(i)) return i;
    return -1;
}

// Decides both the pressed look in OnPenDown and, for most of the conditional icons, the action in
// OnPenUp. Mute needs a minute left and an unmuted microphone, unlock the timed state 3, and the
// shared icons a present page that their own status does not cover.
bool CanAct(int icon) {
    const Bar& b = bar();
    const bool homeAutomation = GetHomeAutomationStatus() != 0;
    switch (icon) {
        case ST_ICON_MUTE:
            return b.mute >= 1 && b.mic != 1;
        case ST_ICON_UNLOCK:
            return b.unlock == 3;
        case ST_ICON_DOORBELL:
            return b.doorbell != 1 && homeAutomation && GetSTInfoPresent(icon) != 0;
        case ST_ICON_BUSY:
            return b.busy != 1 && homeAutomation && GetSTInfoPresent(icon) != 0;
        case ST_ICON_LIGHT:
            return b.light != 1 && homeAutomation && GetSTInfoPresent(icon) != 0;
        case ST_ICON_SDCARD:
            return false;
        default:
            return true;
    }
}

// Keeps a second window from being requested while one is signalled or being created, or while a
// pop-up window is open.
bool TapsRefused() {
    return GetSignalNewWin() != 0 || GetCreatingNewWin() != 0 || Open(WLFindLastPopWindow());
}

// The icon's page: closed when it is open, else requested.
void ExeProc(int icon) {
    const IconKind& k = kIcons[static_cast<std::size_t>(icon)];
    if (k.window == WINFUNC_NONE) return;
    if (const HWND open = WLFindWindowByID(k.winid); open != 0) {
        CloseWithHosted(open);
        return;
    }
    RequestNewWindow(k.window, icon, TYPE_FUNCWIN, k.winid, 0);
}

void PopProc(int icon) {
    if (kIcons[static_cast<std::size_t>(icon)].menu)
        RequestNewWindow(WINFUNC_STPOPMENU, icon, TYPE_POPMENU, IDW_STPOPMENU, 0);
    else
        ExeProc(icon);
}

// In desktop mode 1 with a non-zero information mode, a tap switches between modes 1 and 2 and
// tells the desktop to follow. Otherwise it opens the icon's page, as the icon has no menu.
void OnInfoTap(HWND hwnd) {
    if (GetDesktopEnvMode() == 1 && GetStatusInfoMode() != 0) {
        SetStatusInfoMode(GetStatusInfoMode() == 1 ? 2 : 1);
        PostMessage(GetDesktopWnd(), MSG_DESKTOP_SHOWMODE, static_cast<WPARAM>(GetStatusInfoMode()), 0);
        Redraw(hwnd, ST_ICON_INFO);
        return;
    }
    PopProc(ST_ICON_INFO);
}

LRESULT OnPenDown(HWND hwnd, int x) {
    Bar& b = bar();
    // Remembered even when the tap is refused or the icon cannot act, so OnPenUp has to check both
    // again.
    b.pressedIcon = IconAtX(x);
    if (b.pressedIcon < 0 || TapsRefused()) return 0;
    if (CanAct(b.pressedIcon)) {
        const HDC hdc = GetClientDC(hwnd);
        SetSTIconState(hdc, b.pressedIcon, ST_STATE_PRESSED);
        ReleaseDC(hdc);
        PlayTouchScreenTone();
    }
    return 1;
}

LRESULT OnPenUp(HWND hwnd) {
    Bar& b = bar();
    const int icon = b.pressedIcon;
    // Cleared before anything else, so a pen-up without a new pen-down does nothing. The tap
    // counts for the icon first touched, wherever the pen is lifted.
    b.pressedIcon = -1;
    if (icon < 0) return 0;
    const HDC hdc = GetClientDC(hwnd);
    // Comes before the refusal check; otherwise an icon would keep its pressed look when a window
    // opened while the pen was down.
    SetSTIconState(hdc, icon, ST_STATE_NORMAL);
    ReleaseDC(hdc);
    if (TapsRefused()) return 0;
    switch (icon) {
        case ST_ICON_INFO:
            OnInfoTap(hwnd);
            break;
        case ST_ICON_MESSAGE:
            // With new messages the tap opens the menu; without them it goes straight to the call
            // history page.
            if (b.newMessage == 1)
                PopProc(icon);
            else
                ExeProc(icon);
            break;
        case ST_ICON_MUTE:
        case ST_ICON_UNLOCK:
            if (CanAct(icon)) PopProc(icon);
            break;
        case ST_ICON_DOORBELL:
        case ST_ICON_BUSY:
        case ST_ICON_LIGHT:
            if (CanAct(icon)) ExeProc(icon);
            break;
        case ST_ICON_SDCARD:
            break;
        default:
            PopProc(icon);
            break;
    }
    return 1;
}

// ---- the icons' machines ---------------------------------------------------------------------------

void StartOrRestart(HWND hwnd, int id, unsigned ticks) {
    if (IsTimerInstalled(hwnd, id))
        ResetTimer(hwnd, id, ticks);
    else
        SetTimer(hwnd, id, ticks);
}

// Sets the minutes and restarts the seconds, so 5 gives 300 seconds. 0 ends the mute, and a
// negative value changes nothing and answers 0.
LRESULT OnMute(HWND hwnd, LPARAM minutes) {
    Bar& b = bar();
    if (minutes < 0) return 0;
    b.mute = static_cast<int>(minutes);
    b.muteSeconds = static_cast<int>(minutes) * 60;
    Redraw(hwnd, ST_ICON_MUTE);
    return b.mute;
}

void SetUnlockState(HWND hwnd, int state, int visibility) {
    bar().unlock = state;
    ShowIcon(hwnd, ST_ICON_UNLOCK, visibility);
}

// Leaves the timed unlock: icon hidden, count-down ended.
void EndTimedUnlock(HWND hwnd) {
    bar().unlockSeconds = 0;
    SetUnlockState(hwnd, 0, ST_HIDDEN);
    if (KeyLightsOnTheirOwn()) SetLedOff(kLedUnlockOff);
}

void StartTimedUnlock(HWND hwnd) {
    Bar& b = bar();
    const int minutes = GetUnlockTimeMinutes();
    if (minutes < 1) return;
    // The five-second timer of state 1 must go first; if it fired later, it would set the state to
    // 0 and hide the icon in the middle of the timed unlock.
    if (b.unlock == 1) KillTimer(hwnd, TIMER_STUNLOCK);
    b.unlockSeconds = minutes * 60;
    // In state 3 already, a repeated request only refills the count-down.
    if (b.unlock != 3) SetUnlockState(hwnd, 3, ST_SHOWN);
    if (KeyLightsOnTheirOwn()) SetLedOn(kLedUnlockOn);
}

// The blinking stopped: the icon settles by the state.
void SettleUnlockIcon(HWND hwnd) {
    Bar& b = bar();
    KillTimer(hwnd, TIMER_STUNLOCK_BLINK);
    const int minutes = GetUnlockTimeMinutes();
    if (b.unlock == 1) {
        if (!IsTimerInstalled(hwnd, TIMER_STUNLOCK)) SetTimer(hwnd, TIMER_STUNLOCK, kShortShowTicks);
    } else if (b.unlock == 3 && minutes >= 1) {
        b.unlockSeconds = minutes * 60;
        ShowIcon(hwnd, ST_ICON_UNLOCK, ST_SHOWN);
    } else {
        SetUnlockState(hwnd, 0, ST_HIDDEN);
    }
}

// The requests are 1 for the short show, 3 for the timed unlock, 0 for its end and 4 for blinking,
// where wParam 1 starts and 0 stops it. A timed unlock outranks the short show: 1 is ignored in
// state 3, and 0 has no effect in state 1. The answer is the state after the request.
LRESULT OnUnlock(HWND hwnd, WPARAM wParam, LPARAM state) {
    Bar& b = bar();
    switch (state) {
        case 1:
            if (b.unlock == 0) {
                SetTimer(hwnd, TIMER_STUNLOCK, kShortShowTicks);
                SetUnlockState(hwnd, 1, ST_SHOWN);
            } else if (b.unlock == 1) {
                ResetTimer(hwnd, TIMER_STUNLOCK, kShortShowTicks);
            }
            break;
        case 3:
            StartTimedUnlock(hwnd);
            break;
        case 0:
            if (b.unlock == 3) EndTimedUnlock(hwnd);
            break;
        case 4:
            if (wParam == 1 && !IsTimerInstalled(hwnd, TIMER_STUNLOCK_BLINK))
                SetTimer(hwnd, TIMER_STUNLOCK_BLINK, kBlinkTicks);
            else if (wParam == 0)
                SettleUnlockIcon(hwnd);
            break;
        default:
            break;
    }
    return b.unlock;
}

LRESULT OnMessage(HWND hwnd, WPARAM category, LPARAM count) {
    Bar& b = bar();
    // A category out of range, such as the 255 posted by OnInitDialog, stores nothing and only has
    // the present counts evaluated again. A negative category becomes a huge unsigned number and
    // is treated alike.
    if (category < ST_MESSAGE_CATEGORIES) b.messageCounts[category] = static_cast<int>(count);
    SetSTPopMenuMsgNum(b.messageCounts.data());
    // The icon follows the total: with counts of 2 and 1, clearing the first leaves 1 and the
    // blinking goes on. Only a total of 0 stops it.
    const int sum = std::accumulate(b.messageCounts.begin(), b.messageCounts.end(), 0);
    if (sum >= 1) {
        b.newMessage = 1;
        if (!IsTimerInstalled(hwnd, TIMER_STMESSAGE_BLINK))
            SetTimer(hwnd, TIMER_STMESSAGE_BLINK, kBlinkTicks);
    } else if (sum == 0) {
        b.newMessage = 0;
        KillTimer(hwnd, TIMER_STMESSAGE_BLINK);
        // The last blink may have hidden the icon, so it is shown again; without messages it stays
        // on the bar.
        ShowIcon(hwnd, ST_ICON_MESSAGE, ST_SHOWN);
    }
    return b.newMessage;
}

LRESULT OnDoorbell(HWND hwnd, LPARAM on) {
    Bar& b = bar();
    b.doorbell = static_cast<int>(on);
    if (on == 1) {
        ShowIcon(hwnd, ST_ICON_DOORBELL, ST_SHOWN);
        // A ring during a ring starts the ten steps over, so the icon blinks for the full time
        // after the latest one.
        b.doorbellStep = 0;
        StartOrRestart(hwnd, TIMER_STDOORBELL, kBlinkTicks);
        SystemUiNeighbours().sendOnOffSceneCommand(
            SystemUiNeighbours().findVORNChannelByType(kDoorbellDeviceType), kSceneOn);
    } else if (on == 0) {
        KillTimer(hwnd, TIMER_STDOORBELL);
        ShowIcon(hwnd, ST_ICON_DOORBELL, ST_SHOWN);
    }
    return b.doorbell;
}

LRESULT OnBusy(HWND hwnd, LPARAM on) {
    Bar& b = bar();
    // Stopped before every change, so a repeated 1 gets its full five seconds. The timer ends
    // through OnBusy(hwnd, 0), which stops it here as well.
    KillTimer(hwnd, TIMER_STBUSY);
    b.busy = static_cast<int>(on);
    ShowIcon(hwnd, ST_ICON_BUSY, ST_SHOWN);
    if (on == 1) SetTimer(hwnd, TIMER_STBUSY, kShortShowTicks);
    return b.busy;
}

LRESULT OnLight(HWND hwnd, LPARAM on) {
    Bar& b = bar();
    // The old value tells whether the timer is running, as only a status of 1 starts it.
    const int was = b.light;
    b.light = static_cast<int>(on);
    if (on == 1)
        StartOrRestart(hwnd, TIMER_STLIGHT, kShortShowTicks);
    else if (was == 1)
        KillTimer(hwnd, TIMER_STLIGHT);
    ShowIcon(hwnd, ST_ICON_LIGHT, ST_SHOWN);
    return b.light;
}

// Alternately shows and hides an icon; the phase lasts from one blinking to the next.
void Blink(HWND hwnd, int icon, int& phase) {
    ShowIcon(hwnd, icon, phase == 1 ? ST_SHOWN : ST_HIDDEN);
    phase = phase == 1 ? 0 : 1;
}

void OnDoorbellStep(HWND hwnd) {
    Bar& b = bar();
    // Steps 1, 3, 5, 7 and 9 hide the icon and the even ones show it; step 10 ends the ring.
    if (++b.doorbellStep >= kDoorbellSteps) {
        KillTimer(hwnd, TIMER_STDOORBELL);
        b.doorbellStep = 0;
        b.doorbell = 0;
        // The status is 0 by now, so this draws the home-automation picture or a blank cell. The
        // icon must be left visible, or DrawIcon would not draw the page's picture.
        ShowIcon(hwnd, ST_ICON_DOORBELL, ST_SHOWN);
        return;
    }
    ShowIcon(hwnd, ST_ICON_DOORBELL, b.doorbellStep % 2 == 1 ? ST_HIDDEN : ST_SHOWN);
}

// ---- the clock -------------------------------------------------------------------------------------

void RebuildTimeList() {
    SystemUiNeighbours().tcNotifyUpdate(SystemUiNeighbours().tcUpdateList());
}

bool SameMinute(const DATE_TIME_S& a, const DATE_TIME_S& b) {
    return a.u16Hour == b.u16Hour && a.u16Minute == b.u16Minute;
}

bool SameDay(const DATE_TIME_S& a, const DATE_TIME_S& b) {
    return a.u16Year == b.u16Year && a.u16Month == b.u16Month && a.u16Day == b.u16Day;
}

// Compares copies with hour and minute cleared, so the time of day does not make two moments of
// one day differ.
bool DayBefore(const DATE_TIME_S& a, const DATE_TIME_S& b) {
    DATE_TIME_S dayA = a, dayB = b;
    dayA.u16Hour = dayB.u16Hour = 0;
    dayA.u16Minute = dayB.u16Minute = 0;
    return SystemUiNeighbours().tcDateTimeCmp(&dayA, &dayB) < 0;
}

// The hour must lie within 0 to 23, because nothing is carried into the date. The time list is
// rebuilt after the clock is set, so that it works from the new time.
void ChangeHour(DATE_TIME_S now, int hour) {
    now.u16Hour = static_cast<std::uint16_t>(hour);
    SetSystemDateTime(&now);
    RebuildTimeList();
}

// The clock goes an hour on at the spring minute and back once at the autumn minute. Any day
// before the autumn change clears the autumn flag, so a spring minute the station missed does
// not keep the autumn change from happening.
void SummerTime(const DATE_TIME_S& now) {
    if (GetSummerTimeStatus() == 0) return;
    DATE_TIME_S start{}, end{};
    SystemUiNeighbours().getSummerTimeChangeDate(&start, kSummerStart);
    SystemUiNeighbours().getSummerTimeChangeDate(&end, kSummerEnd);
    // On the day of the change this is false, so the flag set at the change is still there when
    // the same minute comes round again an hour later.
    if (DayBefore(now, end) && GetSummerTimeTriggerStatus() != 0) SetSummerTimeTriggerStatus(0);
    if (SystemUiNeighbours().tcDateTimeCmp(&now, &start) == 0) {
        // With a start hour of 2 the clock jumps from 02:00 to 03:00. It has then left the start
        // minute, so no flag is needed in spring.
        ChangeHour(now, start.u16Hour + 1);
    } else if (SystemUiNeighbours().tcDateTimeCmp(&now, &end) == 0 && GetSummerTimeTriggerStatus() == 0) {
        // With an end hour of 3 the clock goes from 03:00 back to 02:00 and reaches 03:00 a second
        // time; without the flag it would be set back again and again.
        SetSummerTimeTriggerStatus(1);
        ChangeHour(now, end.u16Hour - 1);
    }
}

// Runs once per clock tick. After 5 minutes are set, the 60th tick leaves 240 seconds and the
// display drops to 4; at 0 seconds OnMute clears both values and the text.
void MuteCountDown(HWND hwnd) {
    Bar& b = bar();
    if (b.muteSeconds < 1) return;
    const int left = --b.muteSeconds;
    if (left % 60 != 0 || b.mute < 1) return;
    if (--b.mute > 0) {
        Redraw(hwnd, ST_ICON_MUTE);
        return;
    }
    OnMute(hwnd, 0);
    if (KeyLightsOnTheirOwn()) SetLedOff(kLedMuteOff);
}

void AutoUnlockCountDown(HWND hwnd) {
    Bar& b = bar();
    // While a period is selected the count-down stands still and keeps its remaining seconds.
    if (SystemUiNeighbours().autoUnlockGetPeriodSelect() != 0 || b.unlockSeconds < 1) return;
    if (--b.unlockSeconds > 0) return;
    OnUnlock(hwnd, 0, 0);
    if (const HWND page = WLFindWindowByID(kAutoUnlockPage); Open(page)) {
        SetCBCheckStatus(page, kAutoUnlockSwitch, 0);
        SystemUiNeighbours().autoUnlockEnableTimeSelect(page, 0);
    }
    // OnInitDialog reads this status; left set, it would start the timed unlock again with the
    // next bar.
    SetAutoDoorUnlockStatus(0);
    SystemUiNeighbours().sendOnOffCommand(SystemUiNeighbours().findVORNChannelByType(kAutoUnlockDeviceType),
                                          kCommandOff);
}

void OnClockTick(HWND hwnd) {
    Bar& b = bar();
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    const DATE_TIME_S before = b.shown;
    // Stored before the redraws, because DrawDate and DrawTime read it. The old value is kept
    // aside to see what changed.
    b.shown = now;
    if (!SameDay(now, before)) Redraw(hwnd, ST_ICON_DATE);
    if (!SameMinute(now, before)) {
        Redraw(hwnd, ST_ICON_TIME);
        // Runs once for each new minute shown, which is enough since the change dates are matched
        // to the minute.
        SummerTime(now);
    }
    // Both count-downs go by timer ticks and not by the clock, so setting the time or a
    // summer-time change does not shorten or lengthen them.
    MuteCountDown(hwnd);
    AutoUnlockCountDown(hwnd);
}

void OnTimer(HWND hwnd, int id) {
    Bar& b = bar();
    switch (id) {
        case TIMER_STBUSY:
            OnBusy(hwnd, 0);
            return;
        case TIMER_STUNLOCK:
            // A MiniGUI timer repeats until it is killed, and the short show must end only once.
            KillTimer(hwnd, id);
            SetUnlockState(hwnd, 0, ST_HIDDEN);
            return;
        case TIMER_STMESSAGE_BLINK:
            Blink(hwnd, ST_ICON_MESSAGE, b.messageBlinkPhase);
            return;
        case TIMER_STLIGHT:
            OnLight(hwnd, 0);
            return;
        case TIMER_STDOORBELL:
            OnDoorbellStep(hwnd);
            return;
        case TIMER_STCLOCK:
            OnClockTick(hwnd);
            return;
        case TIMER_STUNLOCK_BLINK:
            Blink(hwnd, ST_ICON_UNLOCK, b.unlockBlinkPhase);
            return;
        default:
            return;
    }
}

void OnInitDialog(HWND hwnd) {
    GetSystemDateTime(&bar().shown);
    SetTimer(hwnd, TIMER_STCLOCK, kTicksPerSecond);
    // Posted, so it is handled after the initialisation. A 3 resumes the timed unlock with a full
    // count-down; a 0 has no effect on a bar in state 0.
    PostMessage(hwnd, MSG_STUNLOCK_SET, 0, GetAutoDoorUnlockStatus() != 0 ? 3 : 0);
    LoadSTMessageCount(bar().messageCounts.data());
    // Must not be a valid category: the counts were just loaded, and this message is only to have
    // them summed and the blinking started.
    constexpr WPARAM kReevaluate = 255;
    PostMessage(hwnd, MSG_STMESSAGE_SET, kReevaluate, kReevaluate);
}

void OnPaint(HWND hwnd) {
    Bar& b = bar();
    if (!b.painted) {
        b.painted = true;
        // Calls are taken from idle on: the station is ready only once they are.
        SetSystemState(SYSTEM_IDLE);
        SetDesktopStatusBit(DESKTOP_STATUS_STBAR_PAINTED);
    }
    const HDC hdc = BeginPaint(hwnd);
    DrawSeparators(hdc);
    for (int i = 0; i < STBAR_ICONS; ++i) DrawIcon(hdc, i);
    EndPaint(hwnd, hdc);
}

// wParam is the DC to draw on, or 0 to fetch one here, and only a DC fetched here is released.
// lParam points to the part to clear; null clears the whole bar.
void OnEraseBackground(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const bool own = wParam == 0;
    const HDC hdc = own ? GetClientDC(hwnd) : static_cast<HDC>(wParam);
    SetBrushColor(hdc, bar().background);
    if (const auto* r = reinterpret_cast<const RECT*>(lParam))
        FillBox(hdc, r->left, r->top, r->right - r->left, r->bottom - r->top);
    else
        FillBox(hdc, 0, 0, STBAR_WIDTH, STBAR_HEIGHT);
    if (own) ReleaseDC(hdc);
}

}  // namespace

HWND CreateSTBarWnd(HWND hosting) {
    // Colours and pictures must be ready before the window exists, since its first messages
    // already draw with them.
    InitSTBar();
    InitSTPopMenu();
    DLGTEMPLATE t{};
    t.dwStyle = WS_VISIBLE;
    t.dwExStyle = WS_EX_NONE;
    t.x = 0;
    t.y = STBAR_TOP;
    t.w = STBAR_WIDTH;
    t.h = STBAR_HEIGHT;
    t.caption = "";
    // STBarProc stores the handle at MSG_CREATE, and that stored handle is the one returned.
    return CreateMainWindowIndirectParam(&t, hosting, STBarProc, 0) == HWND_INVALID ? HWND_INVALID
                                                                                    : GetSTBarWnd();
}

void InitSTBar() {
    Bar& b = bar();
    b.background = StylePixel(kBackground);
    b.pressedBackground = StylePixel(kPressedBackground);
    b.text = StylePixel(kText);
    b.separator = StylePixel(kSeparator);
    for (int i = 0; i < STBAR_ICONS; ++i) {
        const IconKind& k = kIcons[static_cast<std::size_t>(i)];
        Icon& icon = IconAt(i);
        for (std::size_t p = 0; p < k.pictures.size(); ++p) {
            // Frees what an earlier call loaded, so the bar can be initialised again without
            // leaking bitmaps. The cleared BITMAP keeps a failed load from leaving an old pointer
            // behind.
            UnloadBitmap(&icon.pictures[p]);
            icon.pictures[p] = BITMAP{};
            const char* name = k.pictures[p];
            if (i == ST_ICON_LIGHT && p == 1 && IsKeltixProtocol()) name = kKeltixLightPicture;
            if (name == nullptr) continue;
            const std::string file = std::string(kPictureDir) + name;
            LoadBitmapFromFile(HDC_SCREEN, &icon.pictures[p], file.c_str());
        }
        icon.visibility = k.visibility;
        icon.state = ST_STATE_NORMAL;
    }
    // Overrides the table's default, so a card already mounted at the start shows without waiting
    // for MSG_SDCARD_STATUS.
    IconAt(ST_ICON_SDCARD).visibility = IsSDCardMounted() ? ST_SHOWN : ST_HIDDEN;
}

void DeInitSTBar() {
    for (Icon& icon : bar().icons)
        for (BITMAP& bmp : icon.pictures) {
            UnloadBitmap(&bmp);
            // Cleared so that a later drawing finds no bits and a second unload has nothing left
            // to free.
            bmp = BITMAP{};
        }
}

// Answers -1 for an icon out of range, while the width is then 0.
int GetSTIconX(int icon) {
    return ValidIcon(icon) ? kIconX[static_cast<std::size_t>(icon)] : -1;
}

int GetSTIconWidth(int icon) {
    return ValidIcon(icon) ? kIcons[static_cast<std::size_t>(icon)].width : 0;
}

void ResetSTPressedIcons() {
    const HWND w = GetSTBarWnd();
    if (!Open(w)) return;
    const HDC hdc = GetClientDC(w);
    for (int i = 0; i < STBAR_ICONS; ++i)
        if (IconAt(i).state == ST_STATE_PRESSED) SetSTIconState(hdc, i, ST_STATE_NORMAL);
    ReleaseDC(hdc);
}

void SetSTIconState(HDC hdc, int icon, int state) {
    // Redraws only on a real change, so callers may reset an icon without checking whether it was
    // pressed.
    if (!ValidIcon(icon) || IconAt(icon).state == state) return;
    IconAt(icon).state = state;
    DrawIcon(hdc, icon);
}

// The status messages return their answer directly, as SendToBar hands it back to the caller;
// messages left with break also reach MiniGUI's default handling.
LRESULT STBarProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    Bar& b = bar();
    switch (msg) {
        case MSG_CREATE:
            b.pressedIcon = -1;
            SetSTBarWnd(hwnd);
            break;
        case MSG_INITDIALOG:
            OnInitDialog(hwnd);
            break;
        case MSG_STMUTE_SET:
            return OnMute(hwnd, lParam);
        case MSG_STMUTE_GET:
            return b.mute;
        case MSG_STUNLOCK_SET:
            return OnUnlock(hwnd, wParam, lParam);
        case MSG_STUNLOCK_GET:
            // Answers the seconds left and not the state; the state is read through
            // GetSTUnlockStatus.
            return b.unlockSeconds;
        case MSG_STMESSAGE_SET:
            return OnMessage(hwnd, wParam, lParam);
        case MSG_STMESSAGE_GET:
            return b.newMessage;
        case MSG_STDOORBELL_SET:
            return OnDoorbell(hwnd, lParam);
        case MSG_STDOORBELL_GET:
            return b.doorbell;
        case MSG_STBUSY_SET:
            return OnBusy(hwnd, lParam);
        case MSG_STBUSY_GET:
            return b.busy;
        case MSG_STCLEAN_GET:
            return b.clean;
        case MSG_STCLEAN_SET:
            b.clean = static_cast<int>(lParam);
            return b.clean;
        case MSG_STDATETIME_UPDATE:
            Redraw(hwnd, ST_ICON_DATE);
            Redraw(hwnd, ST_ICON_TIME);
            return 0;
        case MSG_STMIC_SET:
            // An unchanged state answers 0 and not the state, which SetSTMic passes on.
            if (b.mic == lParam) return 0;
            b.mic = static_cast<int>(lParam);
            Redraw(hwnd, ST_ICON_MUTE);
            return b.mic;
        case MSG_STMIC_GET:
            return b.mic;
        case MSG_STLIGHT_GET:
            return b.light;
        case MSG_STLIGHT_SET:
            return OnLight(hwnd, lParam);
        case MSG_STDOORBELL_REDRAW:
            ShowIcon(hwnd, ST_ICON_DOORBELL, ST_SHOWN);
            return b.doorbell;
        case MSG_STINFOMODE_SET:
            SetStatusInfoMode(static_cast<int>(lParam));
            Redraw(hwnd, ST_ICON_INFO);
            return 0;
        case MSG_STPOPMENU_CLOSE:
            SetPopMenuWnd(0);
            if (wParam == 1 && ValidIcon(static_cast<int>(lParam))) {
                const HDC hdc = GetClientDC(hwnd);
                SetSTIconState(hdc, static_cast<int>(lParam), ST_STATE_NORMAL);
                ReleaseDC(hdc);
            }
            return 0;
        case MSG_SDCARD_STATUS:
            b.sdcard = static_cast<int>(wParam);
            ShowIcon(hwnd, ST_ICON_SDCARD, wParam != 0 ? ST_SHOWN : ST_HIDDEN);
            return b.sdcard;
        case MSG_LANGUAGE_CHANGED:
            UpdateSTPopMenuText();
            UpdateSTDateTime();
            return 0;
        case MSG_ERASEBKGND:
            OnEraseBackground(hwnd, wParam, lParam);
            return 0;
        case MSG_PAINT:
            OnPaint(hwnd);
            return 0;
        case MSG_LBUTTONDOWN:
            // LOSWORD keeps the sign, so a position left of the bar arrives negative and IconAtX
            // turns it down.
            if (OnPenDown(hwnd, LOSWORD(lParam)) == 0) return 0;
            break;
        case MSG_LBUTTONUP:
            if (OnPenUp(hwnd) == 0) return 0;
            break;
        case MSG_TIMER:
            OnTimer(hwnd, static_cast<int>(wParam));
            break;
        case MSG_DESTROY:
            DeInitSTPopMenu();
            DeInitSTBar();
            // From here on Open() fails for the stored handle, so the setters answer 0 instead of
            // sending to a destroyed window.
            SetSTBarWnd(HWND_INVALID);
            b.painted = false;
            break;
        case MSG_CLOSE:
            DestroyMainWindow(hwnd);
            MainWindowThreadCleanup(hwnd);
            return 0;
        default:
            break;
    }
    return DefaultMainWinProc(hwnd, msg, wParam, lParam);
}

int UpdateSTDateTime() {
    SendToBar(MSG_STDATETIME_UPDATE, 0, 0);
    return 0;
}

int GetSTMessageStatus() {
    return static_cast<int>(SendToBar(MSG_STMESSAGE_GET, 0, 0));
}

void SetSTMessage(int category, int count) {
    const HWND w = GetSTBarWnd();
    // Does not wait for the bar, unlike the other setters. Without a window the count is dropped;
    // OnInitDialog loads the counts anew when a bar is created.
    if (Open(w)) SendNotifyMessage(w, MSG_STMESSAGE_SET, static_cast<WPARAM>(category), count);
}

// The array must hold ST_MESSAGE_CATEGORIES numbers. All are zeroed first, so categories without a
// source read 0; voice messages are counted only under the Keltix protocol.
void LoadSTMessageCount(int* counts) {
    if (counts == nullptr) return;
    std::fill(counts, counts + ST_MESSAGE_CATEGORIES, 0);
    counts[ST_MESSAGE_MISSED_CALLS] = SystemUiNeighbours().callHistoryMissCallTotal();
    counts[ST_MESSAGE_VOICE] = IsKeltixProtocol() ? SystemUiNeighbours().vmGetNewTotal() : 0;
}

// Reads the atomic directly, so it neither waits for the GUI thread nor needs the window; the
// other getters that read bar() work alike.
int GetSTMuteStatus() {
    return bar().mute;
}

int SetSTMute(int minutes) {
    return static_cast<int>(SendToBar(MSG_STMUTE_SET, 0, minutes));
}

int GetSTMicStatus() {
    return bar().mic;
}

int SetSTMic(int state) {
    return static_cast<int>(SendToBar(MSG_STMIC_SET, 0, state));
}

int GetSTUnlockTime() {
    return static_cast<int>(SendToBar(MSG_STUNLOCK_GET, 0, 0));
}

int GetSTUnlockStatus() {
    return bar().unlock;
}

int SetSTUnlock(int state) {
    // wParam is 0 here, so a state of 4 through this call stops the blinking; starting it takes
    // the message with wParam 1.
    return static_cast<int>(SendToBar(MSG_STUNLOCK_SET, 0, state));
}

int GetSTDoorbellStatus() {
    return bar().doorbell;
}

int SetSTDoorbell(int on) {
    return static_cast<int>(SendToBar(MSG_STDOORBELL_SET, 0, on));
}

int GetSTBusyStatus() {
    return bar().busy;
}

int SetSTBusy(int on) {
    return static_cast<int>(SendToBar(MSG_STBUSY_SET, 0, on));
}

int GetSTLightStatus() {
    return bar().light;
}

int SetSTLight(int on) {
    return static_cast<int>(SendToBar(MSG_STLIGHT_SET, 0, on));
}

int GetSTCleanStatus() {
    return bar().clean;
}

int SetSTClean(int on) {
    return static_cast<int>(SendToBar(MSG_STCLEAN_SET, 0, on));
}

// Only stores the mark. The icon changes with its next drawing, which the caller must bring about,
// for the doorbell with MSG_STDOORBELL_REDRAW.
void SetSTInfoPresent(int icon, int present) {
    if (icon == ST_ICON_DOORBELL || icon == ST_ICON_BUSY || icon == ST_ICON_LIGHT)
        bar().infoPresent[static_cast<std::size_t>(icon)] = present;
}

int GetSTInfoPresent(int icon) {
    return icon == ST_ICON_DOORBELL || icon == ST_ICON_BUSY || icon == ST_ICON_LIGHT
               ? bar().infoPresent[static_cast<std::size_t>(icon)].load()
               : 0;
}

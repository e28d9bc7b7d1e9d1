// src/systemui/desktop.cpp — the desktop window: creation, the start page, the window-open
// decision, the call, SD-card and home-automation events, and its timers.
#include "desktop.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "callstate.h"
#include "cameranum.h"
#include "desktop_link.h"
#include "driverinterface.h"
#include "gui_bitmap.h"
#include "gui_draw.h"
#include "langtext.h"
#include "mediainterface.h"
#include "miscellan.h"
#include "newwin.h"
#include "osa.h"
#include "osa_file.h"
#include "osa_handover.h"
#include "osa_retry.h"
#include "pf_console.h"
#include "pf_input.h"
#include "phone.h"
#include "popwin.h"
#include "protocol.h"
#include "record_files.h"
#include "rtc_common.h"
#include "screensaver.h"
#include "statusbar.h"
#include "systemConfig.h"
#include "systemui_neighbours.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_button_basic.h"
#include "zel_checkbutton_basic.h"
#include "zel_expandlistview_basic.h"
#include "zel_listview_basic.h"
#include "zel_note_basic.h"
#include "zel_progressbar_basic.h"
#include "zel_radiobutton_basic.h"
#include "zel_scrollbar_basic.h"
#include "zel_selectbox_basic.h"
#include "zel_slider_basic.h"
#include "zel_softkeyboard_basic.h"
#include "zel_softkeyboard_basic_ex.h"
#include "zel_spinbutton_basic.h"

// These bitmaps are shared with the pages that draw with them. LoadDesktopBitmaps fills them when
// the desktop is created and UnloadDesktopBitmaps empties them when it is destroyed, so they hold
// pictures just between those two points.
BITMAP g_bmp_background;
BITMAP s_bmp_edit_bk;
BITMAP s_bmp_edit_title_bk;
BITMAP g_CallHistoryLargeDefaultBmp;
BITMAP s_bmp_bg, s_transparentBitmap, s_topBitmap, s_middleBitmap, s_bottomBitmap, s_checkBitmap,
    s_uncheckBitmap;
BITMAP s_bgbmp_sonos, s_sonos_play, s_sonos_pause, s_sonos_stop, s_sonos_prev_foc, s_sonos_prev_def,
    s_sonos_next_foc, s_sonos_next_def, s_sonos_unmute_foc, s_sonos_mute_foc, s_sonos_shuffle_foc,
    s_sonos_shuffle_def, s_sonos_repeate_foc, s_sonos_repeate_def, s_sonos_repeateone_foc, s_sonos_ctrl_foc,
    s_sonos_ctrl_def, s_sonos_fav_foc, s_sonos_fav_def, s_sonos_group_foc, s_sonos_group_def,
    s_sonos_slider_bmp, s_sonos_slider_fmp;
// The three button arrays run in parallel: index n is the same button in its foc, dis and off
// picture. At index 5 the foc entry shows the swing-open picture, the other two the swing-closed
// one.
BITMAP s_bmp_vrx_bg, s_vrx_button_foc[6], s_vrx_button_dis[6], s_vrx_button_off[6], s_bmp_tempicon_act,
    s_bmp_tempicon_off, s_bmp_fanicon_act, s_bmp_fanicon_off, s_bmp_plus_act, s_bmp_plus_off, s_bmp_minus_act,
    s_bmp_minus_off;
BITMAP s_alarmIconBitmap, s_warmIconBitmap, s_infoIconBitmap;
BITMAP s_actpwdBitmap, s_defpwdBitmap, s_delActBitmap, s_delDefBitmap;

namespace {

constexpr int kDesktopWidth = 800;
constexpr int kDesktopHeight = 420;
// A second: the tick falls on the whole seconds where the clock's own tick wakes the loop.
constexpr int kInfoModeTicks = 100;
// Timer periods in this file count 10 ms ticks, so 500 is 5 seconds between two camera commands.
// The first delay, below, is drawn in seconds and multiplied by kTicksPerSecond.
constexpr int kCameraScanTicks = 500;
constexpr int kCameraScanFirstMaxSeconds = 300;
constexpr int kCloseRetryTicks = 30;
constexpr int kRebuildTicks = 200;
constexpr int kReadStatusTicks = 200;
constexpr int kRebuildRetryTicks = 10;  // after closing a tile's dialog
constexpr int kReadAlarmTicks = 500;
constexpr int kReadWindowTicks = 500;
constexpr int kDelayUpdateTicks = 60;
constexpr int kControlsRetryTicks = 500;
constexpr int kTicksPerSecond = 100;
constexpr int kScanStations = 4;
constexpr int kScanCameras = 4;
constexpr DWORD kStartPageLeftAlone = 1500;  // 10 ms ticks: the START page goes back to the tiles
constexpr int kIncomingCall = 1;
constexpr int kMonitorStoredAddress = 21;
constexpr int kStationCamerasKnown = 22;
constexpr int kListedCamerasMax = 17;  // a larger count is taken as 17
constexpr int kBootScreenChannelType = 32;
constexpr int kCallerSceneChannelType = 31;
constexpr int kBootScreenCloseMs = 10;
constexpr int kTitleStart = 302;
// The desktop's own: a page run by the desktop has come to the top.
constexpr int MSG_FOLLOW_TOP_WINDOW = 4074;
constexpr int kTitleHomeAutomation = 417;

// One row of the picture table: the global to fill and the file it comes from.
struct SharedBitmap {
    BITMAP* bitmap;
    const char* file;
};

// Loaded once here for every page that draws with them; a file that fails stays empty.
const SharedBitmap kSharedBitmaps[] = {
    {&g_bmp_background, "./res/background/DES_AS_7_WM_191_camera_BLU.png"},
    {&s_bmp_edit_bk, "./res/background/DES_EU_7_CF_586x360.png"},
    {&s_bmp_edit_title_bk, "./res/background/DES_EU_7_CF_586x40.png"},
    {&g_CallHistoryLargeDefaultBmp, "./res/background/camera.jpg"},
    {&s_bmp_bg, "./res/control/vorn/dialog_bg.bmp"},
    {&s_transparentBitmap, "./res/control/blank.png"},
    {&s_topBitmap, "./res/control/style0/scrollbar/scb_topbmpfile.png"},
    {&s_middleBitmap, "./res/control/style0/scrollbar/scb_middlebmpfile.png"},
    {&s_bottomBitmap, "./res/control/style0/scrollbar/scb_bottombmpfile.png"},
    {&s_checkBitmap, "./res/checkbutton/normalsel.png"},
    {&s_uncheckBitmap, "./res/checkbutton/normalunsel.png"},
    {&s_bgbmp_sonos, "./res/control/vorn/window_bg.bmp"},
    {&s_sonos_play, "./res/control/vorn/15_135_media_play_foc.png"},
    {&s_sonos_pause, "./res/control/vorn/15_136_media_pause_foc.png"},
    {&s_sonos_stop, "./res/control/vorn/15_137_media_stop_foc.png"},
    {&s_sonos_prev_foc, "./res/control/vorn/15_138_media_previous_foc.png"},
    {&s_sonos_prev_def, "./res/control/vorn/15_138_media_previous_def.png"},
    {&s_sonos_next_foc, "./res/control/vorn/15_139_media_next_foc.png"},
    {&s_sonos_next_def, "./res/control/vorn/15_139_media_next_def.png"},
    {&s_sonos_unmute_foc, "./res/control/vorn/15_140_media_speaker_foc.png"},
    {&s_sonos_mute_foc, "./res/control/vorn/15_141_media_speaker-off_foc.png"},
    {&s_sonos_shuffle_foc, "./res/control/vorn/15_143_media_shuffle_foc.png"},
    {&s_sonos_shuffle_def, "./res/control/vorn/15_143_media_shuffle_def.png"},
    {&s_sonos_repeate_foc, "./res/control/vorn/15_144_media_repeat-all_foc.png"},
    {&s_sonos_repeate_def, "./res/control/vorn/15_144_media_repeat-all_def.png"},
    {&s_sonos_repeateone_foc, "./res/control/vorn/15_145_media_repeat-one_foc.png"},
    {&s_sonos_ctrl_foc, "./res/control/vorn/15_148_media-control_foc.png"},
    {&s_sonos_ctrl_def, "./res/control/vorn/15_148_media-control_def.png"},
    {&s_sonos_fav_foc, "./res/control/vorn/15_149_favorite-playlist_foc.png"},
    {&s_sonos_fav_def, "./res/control/vorn/15_149_favorite-playlist_def.png"},
    {&s_sonos_group_foc, "./res/control/vorn/15_150_sonos_group-list_foc.png"},
    {&s_sonos_group_def, "./res/control/vorn/15_150_sonos_group-list_def.png"},
    {&s_sonos_slider_bmp, "./res/control/vorn/05_024_border_slider_blank2.png"},
    {&s_sonos_slider_fmp, "./res/control/vorn/05_024_border_slider_def.png"},
    {&s_bmp_vrx_bg, "./res/control/vorn/vrx_bg.bmp"},
    {&s_vrx_button_foc[0], "./res/control/vorn/08_006_radiator-plane_panel-foc.png"},
    {&s_vrx_button_dis[0], "./res/control/vorn/08_006_radiator-plane_panel-dis.png"},
    {&s_vrx_button_off[0], "./res/control/vorn/08_006_radiator-plane_panel-off.png"},
    {&s_vrx_button_foc[1], "./res/control/vorn/08_007_heating_panel-foc.png"},
    {&s_vrx_button_dis[1], "./res/control/vorn/08_007_heating_panel-dis.png"},
    {&s_vrx_button_off[1], "./res/control/vorn/08_007_heating_panel-off.png"},
    {&s_vrx_button_foc[2], "./res/control/vorn/08_008_cooling_panel-foc.png"},
    {&s_vrx_button_dis[2], "./res/control/vorn/08_008_cooling_panel-dis.png"},
    {&s_vrx_button_off[2], "./res/control/vorn/08_008_cooling_panel-off.png"},
    {&s_vrx_button_foc[3], "./res/control/vorn/08_009_fan_panel-foc.png"},
    {&s_vrx_button_dis[3], "./res/control/vorn/08_009_fan_panel-dis.png"},
    {&s_vrx_button_off[3], "./res/control/vorn/08_009_fan_panel-off.png"},
    {&s_vrx_button_foc[4], "./res/control/vorn/08_323_split_unit-dry-mode_panel-foc.png"},
    {&s_vrx_button_dis[4], "./res/control/vorn/08_323_split_unit-dry-mode_panel-dis.png"},
    {&s_vrx_button_off[4], "./res/control/vorn/08_323_split_unit-dry-mode_panel-off.png"},
    {&s_vrx_button_foc[5], "./res/control/vorn/08_323_split_unit-swing-open_panel-foc.png"},
    {&s_vrx_button_dis[5], "./res/control/vorn/08_323_split_unit-swing-closed_panel-foc.png"},
    {&s_vrx_button_off[5], "./res/control/vorn/08_323_split_unit-swing-closed_panel-off.png"},
    {&s_bmp_tempicon_act, "./res/control/vorn/08_033_rtc_icon_act.png"},
    {&s_bmp_tempicon_off, "./res/control/vorn/08_033_rtc_icon_off.png"},
    {&s_bmp_fanicon_act, "./res/control/vorn/08_009_fan_icon_act.png"},
    {&s_bmp_fanicon_off, "./res/control/vorn/08_009_fan_icon_off.png"},
    {&s_bmp_plus_act, "./res/control/vorn/DES_EU_7_CF_plus_def_BLU.png"},
    {&s_bmp_plus_off, "./res/control/vorn/DES_EU_7_CF_plus_off_BLU.png"},
    {&s_bmp_minus_act, "./res/control/vorn/DES_EU_7_CF_minus_def_BLU.png"},
    {&s_bmp_minus_off, "./res/control/vorn/DES_EU_7_CF_minus_off_BLU.png"},
    {&s_alarmIconBitmap, "./res/control/vorn/13_001_alarm_act.png"},
    {&s_warmIconBitmap, "./res/control/vorn/13_002_warning_act.png"},
    {&s_infoIconBitmap, "./res/control/vorn/13_003_info_act.png"},
    {&s_actpwdBitmap, "./res/control/pin_act.png"},
    {&s_defpwdBitmap, "./res/control/pin_def.png"},
    {&s_delActBitmap, "./res/control/vorn/15_050_delete_entry_foc.png"},
    {&s_delDefBitmap, "./res/control/vorn/15_050_delete_entry_dis.png"},
};

// The desktop's state, one object for the process. It is reached through desktop() and changed by
// the message handlers of the desktop's window, which hand work to one another through these
// fields.
struct Desktop {
    // Window id of the function page that is asked for or running, 0 for none. DecideNewWindow
    // sets it before the page opens, which is how a second request for the same page is recognised
    // and how a running page's end tells that another one is waiting.
    int functionId = 0;
    // 1 when the tiles (show mode 2) are chosen under Keltix, else 0. UpdateEnvMode derives it;
    // the info-mode tick depends on it.
    int envMode = 0;
    // The value the status bar draws its info icon from, kept within 0 to 2.
    int statusInfoMode = 0;
    HWND closeRetryWnd = 0;
    // Window id of the last MSG_CLOSE_WINDOW_ID request. The id is kept besides the handle because
    // the window may not exist yet, and the retry looks it up again.
    int closeRetryId = 0;
    int scanStation = 1;
    // Starts at 0 because OnCameraScan counts up before it sends, so that the first command goes
    // to camera 1.
    int scanCamera = 0;
    // The page on top at the previous check. FollowTopWindow compares it with the present one to
    // tell a change from a steady state.
    HWND lastTopFuncWnd = 0;
    DWORD startPageInUse = 0;  // when the START page was last in use, or not shown
    bool saverShown = false;   // the screen saver runs as the desktop's page
    // Pop-window requests (function id, packed request) that came while a dialog was open, oldest
    // first, one a window id: the newer request of a window stands for the older.
    std::vector<std::pair<WPARAM, LPARAM>> heldPopWindows;
};

Desktop& desktop() {
    static Desktop d;
    return d;
}

// A window request travels in one 32-bit message parameter, one byte a field, so ids and
// parameters above 255 do not fit.
struct NewWinRequest {
    int pos, wintype, winid, wparam;
};

// Splits the request from the highest byte down: 0x01020701 gives pos 1, wintype 2, winid 7 and
// wparam 1. Going through an unsigned value keeps a pos of 128 or more from turning negative.
NewWinRequest Unpack(LPARAM packed) {
    const auto v = static_cast<std::uint32_t>(packed);
    return {static_cast<int>((v >> 24) & 0xFF), static_cast<int>((v >> 16) & 0xFF),
            static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

// The lookups can yield 0 as well as HWND_INVALID for a missing window, so both are tested before
// a handle is used.
bool Open(HWND w) {
    return w != 0 && w != HWND_INVALID;
}

// Posts the close and returns before the window has handled it; callers that need the window gone
// must wait or use SendMessage.
void CloseWindow(HWND w) {
    if (Open(w)) SendNotifyMessage(w, MSG_CLOSE, 0, 0);
}

void NotifyStatusBar(int msg, WPARAM wParam, LPARAM lParam) {
    const HWND bar = GetSTBarWnd();
    if (Open(bar)) SendNotifyMessage(bar, msg, wParam, lParam);
}

// The newest function window, or the desktop when no page is open.
HWND TopFuncWindow(HWND desktopWnd) {
    const HWND top = WLFindTopFuncWindow();
    return Open(top) ? top : desktopWnd;
}

// Outside the home-automation environment the info-mode tick tells the bar nothing and never
// returns to the tiles: it runs only in that environment, from the page on top when it starts.
// Under the screen saver it has nothing to follow: it rests until the saver has gone.
void KeepInfoModeTick(HWND hwnd) {
    // Brings the timer in line with the state and does nothing when it already is, so it may be
    // called after any change of envMode or saverShown.
    Desktop& d = desktop();
    const bool wanted = d.envMode == 1 && !d.saverShown;
    const bool running = IsTimerInstalled(hwnd, TIMER_INFO_MODE);
    if (wanted && !running) {
        // Takes the page on top as the starting point, so that the first tick does not report a
        // change that happened before the timer ran.
        d.lastTopFuncWnd = TopFuncWindow(hwnd);
        SetTimer(hwnd, TIMER_INFO_MODE, kInfoModeTicks);
    }
    if (!wanted && running) KillTimer(hwnd, TIMER_INFO_MODE);
}

// The bar draws the info mode the desktop keeps: it is told to draw it anew.
void UpdateEnvMode() {
    Desktop& d = desktop();
    // Show mode 2 under Keltix gives envMode 1 and info mode 2; show mode 1, or any mode under
    // Vallorn, gives 0 and 0. The show mode must therefore be settled before this runs.
    d.envMode = GetDesktopShowMode() == 2 && IsKeltixProtocol() ? 1 : 0;
    d.statusInfoMode = d.envMode == 1 ? 2 : 0;
    NotifyStatusBar(MSG_STINFOMODE_SET, 0, d.statusInfoMode);
    // During the first layout, in MSG_CREATE, the desktop's handle has not been set yet by
    // OnInitDialog; that handler calls KeepInfoModeTick itself to make up for it.
    if (const HWND wnd = GetDesktopWnd(); wnd != 0) KeepInfoModeTick(wnd);
}

}  // namespace

// The handed-over functions must be in place before the desktop window is created, since OnCreate
// already calls through them.
void SystemUi_SetNeighbours(const SYSTEMUI_NEIGHBOURS& given) {
    HandedOver<SYSTEMUI_NEIGHBOURS>() = given;
}

const SYSTEMUI_NEIGHBOURS& SystemUiNeighbours() {
    return HandedOver<SYSTEMUI_NEIGHBOURS>();
}

// Splits the table into two lists for the loader. Entry i of one belongs to entry i of the other,
// so both must be filled in the same pass.
void LoadDesktopBitmaps() {
    std::vector<PBITMAP> bitmaps;
    std::vector<const char*> files;
    for (const auto& b : kSharedBitmaps) {
        bitmaps.push_back(b.bitmap);
        files.push_back(b.file);
    }
    LoadBitmapsFromFiles(bitmaps, files);
}

void UnloadDesktopBitmaps() {
    for (const auto& b : kSharedBitmaps) {
        // The structure is cleared after the release, so no global keeps a pointer to freed pixels
        // and the table can be loaded again.
        UnloadBitmap(b.bitmap);
        *b.bitmap = BITMAP{};
    }
}

int GetDesktopEnvMode() {
    return desktop().envMode;
}

int GetStatusInfoMode() {
    return desktop().statusInfoMode;
}

// Any value outside 0 to 2 becomes 0. This changes the kept value alone; the bar redraws when it
// is sent MSG_STINFOMODE_SET.
void SetStatusInfoMode(int mode) {
    desktop().statusInfoMode = mode >= 0 && mode <= 2 ? mode : 0;
}

namespace {

// The tiles need the home-automation configuration; the controls wait for it once, on a timer
// so that the GUI keeps running meanwhile.
void InitDesktopControls(HWND hwnd) {
    // State 2 is the one in which the configuration can be used. In any other state no control is
    // made now, neither tiles nor START buttons, and TIMER_CONTROLS_RETRY looks again after 5
    // seconds.
    if (SystemUiNeighbours().getVORNCfgState() != 2) {
        SetTimer(hwnd, TIMER_CONTROLS_RETRY, kControlsRetryTicks);
        return;
    }
    SystemUiNeighbours().createVORNAllControls(hwnd);
    CreateDesktopControl(hwnd);
}

// The order matters: the mode is decided, then shown, and then UpdateEnvMode derives the bar's
// info mode from the mode now in force.
void ApplyLayout(HWND hwnd) {
    DecideDesktopMode();
    ShowDesktopMode(hwnd, GetDesktopShowMode());
    UpdateEnvMode();
}

// Prepares what the controls rest on before making them: the shared pictures and the control
// classes come first, because a window of a class that is not registered cannot be created.
// OnDestroy undoes these steps.
void OnCreate(HWND hwnd) {
    // Enters the desktop in the window list as a function window; the matching WLDeleteWindow is
    // the last step of OnDestroy.
    WLCreateNewWindow(hwnd, IDW_DESKTOP, TYPE_FUNCWIN);
    LoadDesktopBitmaps();
    RegisterRadioButtonControl();
    RegisterZELButtonControl();
    RegisterSelectboxButtonControl();
    RegisterCheckButtonControl();
    RegisterZELSpinButtonControl();       // the call windows' selectors
    RegisterZELScrollBar();               // the list pages' scroll bars
    RegisterZELSoftkeyboardControl();     // the entry dialogs' keypad
    RegisterZELSoftkeyboardControl_Ex();  // the name editor's keyboard
    RegisterZELListviewControl();
    RegisterZELSliderControl();      // the tiles' dialogs
    RegisterZELEXListviewControl();  // the tiles' dialogs and the list pages
    SystemUiNeighbours().registerVORNTileControls();
    InitDesktopControls(hwnd);
    ApplyLayout(hwnd);
    PF_Trace("[start] desktop's pictures and controls made\n");
}

// Second half of the start, run once the window exists: it publishes the handle, turns the
// backlight on, offers the language page when a language reset is pending, marks the phone ready
// and starts the timers.
void OnInitDialog(HWND hwnd) {
    Desktop& d = desktop();
    SetDesktopWnd(hwnd);
    d.functionId = 0;
    SetBroadcastMainWin(hwnd);
    // A backlight that is already on counts as success, so a failing switch call does not cause
    // retries when the light burns.
    OSA_StartOrRetryLater("backlight", [] { return EnableLcdBcakLightVallorn(1) == 1 || GetLcdBackLightState() == 1; });
    PF_Trace("[start] backlight on\n");
    if (GetLanguageReset() != 0) {
        // The language page needs the screen: the boot screen goes before the desktop is ready.
        CloseWindow(SystemUiNeighbours().getBootScreenWnd());
        // CloseWindow does not wait for the boot screen to go; this short pause gives it time
        // before the language page is drawn.
        OSA_SleepMs(kBootScreenCloseMs);
        SystemUiNeighbours().languageSetting(hwnd, LANGUAGE_FIRST_START, 0);
    }
    SetFirstBoot();
    SetPhoneReadyFlag(1);
    SystemUiNeighbours().sendVORNSystemInfoRequest();
    ScreenSaver_UI_Initialize();
    KeepInfoModeTick(hwnd);
    // The camera scan runs under Vallorn alone. Its first delay is random, from 0 to 299 seconds:
    // a draw of 42 becomes 4200 ticks. OnCameraScan then sets its own shorter period.
    if (!IsKeltixProtocol())
        SetTimer(hwnd, TIMER_CAMERA_SCAN,
                 static_cast<unsigned>(std::rand() % kCameraScanFirstMaxSeconds) * kTicksPerSecond);
}

// Takes the desktop down in dependency order: the controls go first, because they use both the
// shared pictures and the registered classes that are released after them.
void OnDestroy(HWND hwnd) {
    PF_MarkInputTaken(false);
    Desktop& d = desktop();
    // Puts the scan back to its starting point, so a desktop created again in this process scans
    // from station 1, camera 1.
    d.scanStation = 1;
    d.scanCamera = 0;
    DestroyAllControls(hwnd);
    ABS_Media_DeInit();
    UnloadDesktopBitmaps();
    // The progress bar's and the note's classes were registered by their users; they go too.
    UnregisterRadioButtonControl();
    UnregisterZELButtonControl();
    UnregisterSelectboxButtonControl();
    UnregisterZELProgressBarControl();
    UnregisterCheckButtonControl();
    UnregisterZELSpinButtonControl();
    UnregisterZELScrollBar();
    UnregisterZELSoftkeyboardControl();
    UnregisterZELSoftkeyboardControl_Ex();
    UnregisterZELListviewControl();
    UnregisterZELNoteControl();
    UnregisterZELSliderControl();
    UnregisterZELEXListviewControl();
    SystemUiNeighbours().unregisterVORNTileControls();
    WLDeleteWindow(hwnd, IDW_DESKTOP, TYPE_FUNCWIN);
}

// Paints the whole background in the erase step; MSG_PAINT itself draws nothing. With the tiles
// shown just the title bar is added, otherwise also the panel and picture of the START page. The
// device context from BeginEraseDC must go back through EndEraseDC with the same wParam.
void DrawStartPage(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const HDC hdc = BeginEraseDC(hwnd, wParam, lParam);
    SetBrushColor(hdc, RGB2Pixel(HDC_SCREEN, 14, 22, 50));
    FillBox(hdc, 0, 0, kDesktopWidth, kDesktopHeight);
    if (GetDesktopShowMode() == 2) {
        DrawTitleBar(hdc, GetText(kTitleHomeAutomation));
    } else {
        DrawTitleBar(hdc, GetText(kTitleStart));
        SetBrushColor(hdc, RGB2Pixel(HDC_SCREEN, 63, 69, 91));
        FillBox(hdc, 6, 42, 480, 360);
        FillBoxWithBitmap(hdc, 151, 126, 191, 192, &g_bmp_background);
    }
    EndEraseDC(hdc, wParam);
}

void RefuseRequest(int winid) {
    // A manual call may have put the system into SYSTEM_PRE_CALL before its window was asked for.
    // When that window is refused, the state has to return to idle, or the system would go on
    // waiting for a call that has no window.
    if (winid == IDW_MANUALCALL && GetSystemState() == SYSTEM_PRE_CALL) SetSystemState(SYSTEM_IDLE);
}

// Works as a toggle: when a pop window is already open, the request closes it and opens nothing,
// so pressing the same bar button twice opens and closes the menu.
void OpenPopMenu(HWND hwnd, NEWWIN_FUNC function, const NewWinRequest& r) {
    if (GetCreatingNewWin() == 1) return;
    if (const HWND pop = WLFindLastPopWindow(); Open(pop)) {
        // Taken off the list before the close is posted, so a lookup made in between no longer
        // finds a window that is about to go.
        WLDeleteWindow(pop, WLFindLastPopWindowID(), TYPE_POPWIN);
        SendNotifyMessage(pop, MSG_CLOSE, 0, 0);
        return;
    }
    function(hwnd, r.wparam, r.pos);
}

// Picks the window the box is placed over. A pop menu goes first. The cleaning screen closes the
// pages and sits on the desktop itself; other boxes open over the newest page and leave it running
// beneath.
void OpenPopWindow(HWND hwnd, NEWWIN_FUNC function, const NewWinRequest& r) {
    CloseWindow(GetPopMenuWnd());
    if (r.winid == IDW_POPWIN_CLEANSCREEN) {
        Close_AllChildWindow(hwnd);
        function(hwnd, r.wparam, r.pos);
        return;
    }
    const HWND top = WLFindTopFuncWindow();
    function(Open(top) ? top : hwnd, r.wparam, r.pos);
}

// A box that comes while the resident has a dialog open (the PIN dialog, a question, another
// box) would cover it and take the taps meant for it: it waits until no pop window is open.
void HoldPopWindow(WPARAM function, LPARAM packed) {
    auto& held = desktop().heldPopWindows;
    const int winid = Unpack(packed).winid;
    // An older request for the same window is dropped and the new one joins the end: with A and B
    // held, a newer A leaves B, A.
    std::erase_if(held, [winid](const auto& h) { return Unpack(h.second).winid == winid; });
    held.emplace_back(function, packed);
}

// Single gate for window requests, whether from the phone side, from the desktop or from the held
// list. It wakes the screen, finds the window's function, turns away repeats and requests that may
// not disturb cleaning, and then opens by type. Pages are posted on to RunFunctionWindow; menus
// and boxes are run from here.
void DecideNewWindow(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const NewWinRequest r = Unpack(lParam);
    // The screen wakes before any check below, so even a request that is then refused ends the
    // screen saver.
    if (r.winid != IDW_SCREENSAVER) {
        SetScreenSleep(0);
        CloseScreenSaver();
    }
    const NEWWIN_FUNC function = WindowFunctionFor(static_cast<std::uint32_t>(wParam), r.winid, r.wintype);
    if (function == nullptr) return;
    // The page is already running or about to open. A second copy is not opened, and a manual
    // call's waiting state is undone.
    if (r.winid == desktop().functionId) {
        RefuseRequest(r.winid);
        return;
    }
    // While the screen is being cleaned, pages and menus are refused. A box ends the cleaning and
    // then opens; an incoming call skips this block and goes straight to its window.
    if (GetSTCleanStatus() != 0 && r.winid != IDW_CALLIN) {
        if (r.wintype != TYPE_POPWIN) {
            RefuseRequest(r.winid);
            return;
        }
        // Sent, not posted, so the cleaning window has handled its close before the new box is
        // opened.
        SendMessage(WLFindWindowByID(IDW_POPWIN_CLEANSCREEN), MSG_CLOSE, 0, 0);
        SetSTClean(0);
    }
    switch (r.wintype) {
        case TYPE_FUNCWIN:
            SetSignalNewWin(1);
            // The open pages are told to close, and the new page is started by a posted message.
            // The desktop handles it from its own queue instead of opening the page inside the
            // handler that is closing the others.
            Close_AllChildWindow(hwnd);
            CLDeleteAllWindow();
            // Set now and not when the page starts, so that a repeat arriving before the posted
            // message is handled is already turned away.
            desktop().functionId = r.winid;
            SendNotifyMessage(hwnd, MSG_DSK2DSK_NEWWIN, wParam, lParam);
            return;
        case TYPE_POPMENU:
            OpenPopMenu(hwnd, function, r);
            return;
        case TYPE_POPWIN:
            if (PopWindowOpenBesides(r.winid) != 0) {
                // The request is kept whole, function id and packed value, so that
                // OpenHeldPopWindows can put it through the same decision later.
                HoldPopWindow(wParam, lParam);
                return;
            }
            OpenPopWindow(hwnd, function, r);
            return;
        default:
            return;
    }
}

// Tells the bar's info icon whether the desktop came to the top or left it; true while it is on
// top.
bool FollowTopWindow(HWND hwnd) {
    // Sends on a change alone: coming to the top shows the icon for the present mode (2 for tiles,
    // 1 for the START page), leaving the top clears it with 0. While the same page stays on top
    // the bar hears nothing.
    Desktop& d = desktop();
    const HWND top = TopFuncWindow(hwnd);
    const bool onTop = top == hwnd;
    if (d.envMode == 1 && onTop && d.lastTopFuncWnd != hwnd && GetDesktopShowMode() != 0)
        NotifyStatusBar(MSG_STINFOMODE_SET, 0, GetDesktopShowMode() == 2 ? 2 : 1);
    if (d.envMode == 1 && !onTop && d.lastTopFuncWnd == hwnd) NotifyStatusBar(MSG_STINFOMODE_SET, 0, 0);
    // Stored after both comparisons; moved above them, it would hide every change.
    d.lastTopFuncWnd = top;
    return onTop;
}

void RunFunctionWindow(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // Runs one page from start to end. The page's function returns when the page has closed, so
    // the lines after the call are the clean-up and may execute much later than those before it.
    const NewWinRequest r = Unpack(lParam);
    const NEWWIN_FUNC function = WindowFunctionFor(static_cast<std::uint32_t>(wParam), r.winid, r.wintype);
    if (function == nullptr) return;
    // Set again because the page before this one puts the field to 0 when it ends, which can
    // happen after DecideNewWindow stored this id.
    desktop().functionId = r.winid;
    BeginCreatingNewWin(hwnd);
    // The bar's info icon changes with the page's first paint, not at the next info-mode tick:
    // the page's own loop handles the message once the page is on top.
    if (desktop().envMode == 1) PostMessage(hwnd, MSG_FOLLOW_TOP_WINDOW, 0, 0);
    const bool saver = r.winid == IDW_SCREENSAVER;
    if (saver) {
        // Set before the saver's function is called and cleared after it returns, so the info-mode
        // timer rests for just as long as the saver runs.
        desktop().saverShown = true;
        KeepInfoModeTick(hwnd);
    }
    function(hwnd, r.wparam, r.pos);
    if (saver) {
        desktop().saverShown = false;
        KeepInfoModeTick(hwnd);
    }
    // A page asked for while this one ran opens next: the icon stays as it is until then.
    const bool another = desktop().functionId != r.winid;
    // Cleared even when another page is waiting: that page's own posted message is still in the
    // queue and sets the field again when it is handled.
    desktop().functionId = 0;
    if (desktop().envMode == 1 && !another) FollowTopWindow(hwnd);
}

// The monitor list gains each camera of the station it lacks, in ascending address order.
void ListStationCameras(int station) {
    const int cameras = std::min(GetCallVideoNum(), kListedCamerasMax);
    for (int camera = 1; camera <= cameras; ++camera) {
        // An address holds the station in the upper byte and the camera in the lower: station 2,
        // camera 3 gives 0x0203, which is 515.
        const auto address = static_cast<std::uint32_t>(station << 8 | camera);
        // Read anew for every camera, because the insertion for the camera before may have made
        // the list longer.
        const auto total = static_cast<std::int16_t>(SystemUiNeighbours().monitorGetTotal());
        for (std::int16_t i = 0; i < total; ++i) {
            // The first entry with a larger address marks the place. With 0x0201 and 0x0301
            // listed, 0x0202 goes in before 0x0301. When no entry is larger, the loop inserts
            // nothing and the call after it appends the camera.
            if (static_cast<std::uint32_t>(SystemUiNeighbours().monitorGetAddr(i)) > address) {
                SystemUiNeighbours().monitorInsertRecord(i, address, 1, "");
                break;
            }
        }
        SystemUiNeighbours().monitorAddRecord(address, 1, "");  // refused when it is listed already
    }
}

// Handles three call events: an incoming call, a monitor address that was stored, and a station
// whose camera count is now known. Other codes are ignored.
void OnCallEvent(HWND hwnd, int code, LPARAM lParam) {
    if (code == kIncomingCall) {
        // Builds the packed window request with the event's value in the top byte: lParam 1 gives
        // 0x01020701, which Unpack reads as pos 1, wintype 2, winid 7 and wparam 1.
        const auto packed = (static_cast<std::uint32_t>(lParam) << 24) + 0x20701;
        SendMessage(hwnd, MSG_PHONE2DSK_NEWWIN, WINFUNC_CALLIN, static_cast<LPARAM>(packed));
        SystemUiNeighbours().sendOnOffSceneCommand(
            SystemUiNeighbours().findVORNChannelByTypeNth(kCallerSceneChannelType, static_cast<int>(lParam)),
            2);
        return;
    }
    if (code == kMonitorStoredAddress) {
        const int addr = GetMonitorListAddr();
        // Address 0 means that there is nothing to show, and a slave unit does not act on this
        // event.
        if (addr == 0 || g_strLocalInfo.IsSlaveFlag != 0) return;
        // With no phone window and an idle phone a new monitor call is asked for: address 0x0203
        // selects camera 3 and calls station 2. If the phone is in use, the window that is open
        // gets the event, under Keltix alone.
        if (SystemUiNeighbours().getPhoneWindow() == 0 && SystemUiNeighbours().getPhoneUiState() == 0) {
            SetMonitorCameraIdx(addr & 0xFF);
            RequestManualCallWindow((addr >> 8) & 0xFF, 4);
        } else if (IsKeltixProtocol()) {
            SendNotifyMessage(static_cast<HWND>(SystemUiNeighbours().getPhoneWindow()),
                              MSG_CALLWIN_EXTEND_TALK, kMonitorStoredAddress, 1);
        }
        return;
    }
    if (code == kStationCamerasKnown) ListStationCameras(static_cast<int>(lParam));
}

void ForwardToPages(int msg, WPARAM wParam, LPARAM lParam) {
    for (int id : {IDW_DISPLAYSETTING, IDW_CALLHISTORY, IDW_SETTINGS})
        if (const HWND w = WLFindWindowByID(id); Open(w)) SendNotifyMessage(w, msg, wParam, lParam);
}

// Follows the card through three cases: mounted, present but not mountable, and otherwise gone. It
// updates the status bar, the card box and the open pages, wakes the screen, and then lets the
// screen saver choose its source again.
void OnSdCard(HWND hwnd, WPARAM status) {
    // A running automatic test is ended when the card has gone.
    if (SystemUiNeighbours().getAutoTestState() && !IsSDCardInserted()) {
        SystemUiNeighbours().stopAutoPhoneTest();
        SystemUiNeighbours().dealMonkeyTest(0);
    }
    NotifyStatusBar(MSG_SDCARD_STATUS, status, 0);
    if (status == SDCARD_MOUNTED) {
        // The box about a missing or unreadable card has lost its reason once a card is mounted.
        CloseWindow(WLFindWindowByID(IDW_POPWIN_SDCARD));
        ForwardToPages(MSG_SDCARD_STATUS, status, 0);
        // A marker file on the card starts the touch calibration, but not during a call. The path
        // fits the mount point, so it can be tested just after mounting.
        if (OSA_FileIsExist("/vfat/ForceToDoTouchScreenAdjust") && GetSystemState() == SYSTEM_IDLE) {
            CloseScreenSaver();
            SystemUiNeighbours().touchCalibration(hwnd);
        }
    } else if (status == SDCARD_UNMOUNTABLE) {
        RequestNewWindow(WINFUNC_POPWIN_SDCARDOUT, 0, TYPE_POPWIN, IDW_POPWIN_SDCARD, 2);
        SetScreensaverMethod(0);
    } else {
        SystemUiNeighbours().closeSnapCopyWindow();
        // A box that is already on screen is left alone, so pulling a card that could not be
        // mounted does not stack a second one.
        if (!Open(WLFindWindowByID(IDW_POPWIN_SDCARD)))
            RequestNewWindow(WINFUNC_POPWIN_SDCARDOUT, 0, TYPE_POPWIN, IDW_POPWIN_SDCARD, 0);
        SetScreensaverMethod(0);
        ForwardToPages(MSG_SDCARD_STATUS, status, 0);
    }
    // Any card event wakes the screen, so that the resident sees the box or the changed icon.
    SetScreenSleep(0);
    CloseScreenSaver();
    if (ScreenSaver_UI_Initialize() == 2)
        RequestNewWindow(WINFUNC_POPWIN_SDCARDOUT, 0, TYPE_POPWIN, IDW_POPWIN_SDCARD, 2);
}

// One of the desktop's own controls: the START buttons or the tiles.
bool OwnControl(HWND hwnd, HWND w) {
    // Looks the id up among the desktop's children and compares handles, because a control of
    // another window may carry the same id. A null handle, such as a menu command brings, is not a
    // control.
    return w != 0 && GetDlgItem(hwnd, GetDlgCtrlID(w)) == w;
}

// Runs once a second in the home-automation environment. It keeps the bar's icon in step with the
// page on top and, when the START page has been left alone for 15 seconds, goes back to the tiles.
void OnInfoModeTick(HWND hwnd) {
    Desktop& d = desktop();
    const bool onTop = FollowTopWindow(hwnd);
    const bool startPage = onTop && d.envMode == 1 && GetDesktopShowMode() == 1;
    // A button under the finger must not vanish from under it.
    if (!startPage || OwnControl(hwnd, CLGetTopWindow())) {
        // The waiting time starts anew whenever the START page is hidden or one of its controls is
        // held. With the last use at tick 2000, the tiles return on the first timer tick at or
        // after 3500.
        d.startPageInUse = GetTickCount();
    } else if (GetTickCount() - d.startPageInUse >= kStartPageLeftAlone) {
        d.startPageInUse = GetTickCount();
        SetDesktopShowMode(2);
        ShowDesktopMode(hwnd, 2);
        NotifyStatusBar(MSG_STINFOMODE_SET, 0, 2);
    }
}

// Sends one camera command a call and steps through 1/1 to 1/4, then 2/1 and so on to 4/4, 16
// commands in all. The next call moves to station 5 and returns with the timer already killed,
// which ends the scan.
void OnCameraScan(HWND hwnd) {
    Desktop& d = desktop();
    // Killed and set again, because the first period was the random one and the following ones are
    // 5 seconds.
    KillTimer(hwnd, TIMER_CAMERA_SCAN);
    if (++d.scanCamera > kScanCameras) {
        d.scanCamera = 1;
        ++d.scanStation;
    }
    if (d.scanStation > kScanStations) return;
    SendSwitchCameraCmd(d.scanStation, d.scanCamera);
    SetTimer(hwnd, TIMER_CAMERA_SCAN, kCameraScanTicks);
}

void RebuildTiles(HWND hwnd) {
    // A tile's dialog runs its modal loop inside the tile's own pen handling: the tiles go only
    // once every dialog has closed, so the build waits for the next turn.
    bool open = false;
    // Every open dialog is asked to close in the same pass; the rebuild itself waits until a later
    // pass finds none of them.
    for (int id : {IDW_HUE, IDW_MEDIA, IDW_NPINCODE, IDW_VRX}) {
        const HWND dialog = WLFindWindowByID(id);
        if (dialog == 0) continue;
        open = true;
        SendMessage(dialog, MSG_CLOSE, 0, 0);
    }
    if (open) {
        // Even though the close was sent and handled, the dialog's modal loop still has to return
        // through the tile that opened it. After 100 ms this function runs again and checks
        // afresh.
        SetTimer(hwnd, TIMER_VORN_REBUILD, kRebuildRetryTicks);
        return;
    }
    // The old controls go before new ones are made, since both sets would use the same ids. The
    // mode is decided after that, because a new configuration can change what is to be shown.
    DestroyAllControls(hwnd);
    InitDesktopControls(hwnd);
    DecideDesktopMode();
    ShowDesktopMode(hwnd, GetDesktopShowMode());
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateEnvMode();
    // Starts a chain of one-shot timers: channel status after 2 seconds, alarms 5 seconds later,
    // window status another 5 seconds later. Each step starts the next, so the requests do not go
    // out together.
    SetTimer(hwnd, TIMER_VORN_READ_STATUS, kReadStatusTicks);
}

// One-shot timers are killed first; the desktop's periodic one is the info-mode timer.
bool OnTimer(HWND hwnd, LRESULT id) {
    const bool oneShot = id != TIMER_INFO_MODE && id != TIMER_CAMERA_SCAN;
    // The desktop's timer ids form one range, with two numbers in it that are not handled here. An
    // id outside the range, or one of those two, is left untouched, so its timer keeps running.
    const bool ours = id >= TIMER_CAMERA_SCAN && id <= TIMER_CONTROLS_RETRY && id != 25041 && id != 25045;
    if (!ours) return false;
    // Killed before the handler runs, not after it, so a handler that sets the same timer again,
    // as RebuildTiles does while a dialog is open, keeps its new timer.
    if (oneShot) KillTimer(hwnd, id);
    const bool homeAutomation = GetHomeAutomationStatus() == 1;
    switch (id) {
        case TIMER_CAMERA_SCAN:
            OnCameraScan(hwnd);
            break;
        case TIMER_INFO_MODE:
            OnInfoModeTick(hwnd);
            break;
        case TIMER_NEWWIN_GUARD:
            // OpenPopMenu refuses menus while the creating flag is 1; clearing both flags here
            // keeps a page that did not finish opening from blocking them for good.
            SetCreatingNewWin(0);
            SetSignalNewWin(0);
            break;
        case TIMER_CLOSE_RETRY:
            // The window may have opened meanwhile: look it up again.
            desktop().closeRetryWnd = WLFindWindowByID(desktop().closeRetryId);
            CloseWindow(desktop().closeRetryWnd);
            break;
        case TIMER_VORN_REBUILD:
            RebuildTiles(hwnd);
            break;
        case TIMER_VORN_READ_STATUS:
            // Tested at each step of the chain, so switching home automation off in the meantime
            // ends it.
            if (homeAutomation) {
                SystemUiNeighbours().readVORNAllChannelStatus();
                SetTimer(hwnd, TIMER_VORN_READ_ALARM, kReadAlarmTicks);
            }
            break;
        case TIMER_VORN_READ_ALARM:
            if (homeAutomation) {
                SystemUiNeighbours().requestVORNAlarmInfo(0);
                SetTimer(hwnd, TIMER_VORN_READ_WINDOW, kReadWindowTicks);
            }
            break;
        case TIMER_VORN_READ_WINDOW:
            if (homeAutomation) SystemUiNeighbours().readVORNWindowStatus();
            break;
        case TIMER_DELAY_UPDATE:
            RetextDesktopControls(hwnd);
            break;
        case TIMER_CONTROLS_RETRY:
            // If the configuration is still not ready, no further try is set here; a later
            // MSG_VORN_CFG_STATUS with 2 builds the controls through RebuildTiles.
            if (SystemUiNeighbours().getVORNCfgState() == 2) {
                SystemUiNeighbours().createVORNAllControls(hwnd);
                CreateDesktopControl(hwnd);
                ApplyLayout(hwnd);
            }
            break;
        default:
            break;
    }
    return true;
}

// Leaves one timer for the id, counting from this call. Repeated calls within the period push the
// expiry back instead of firing several times.
void StartOrRestart(HWND hwnd, LRESULT id, unsigned ticks) {
    if (IsTimerInstalled(hwnd, id))
        ResetTimer(hwnd, id, ticks);
    else
        SetTimer(hwnd, id, ticks);
}

}  // namespace

// Opens boxes that HoldPopWindow put aside, oldest first, as long as no pop window is open. It
// must be called after a dialog has gone from the window list, or the count still includes that
// dialog.
void OpenHeldPopWindows(HWND hwnd) {
    auto& held = desktop().heldPopWindows;
    // Each box runs its own loop: the next waits until it has closed.
    while (!held.empty() && WLGetPopWindowCount() == 0) {
        // Copied and removed before the box opens. The box's own loop can bring new requests that
        // change the list, which would leave a reference into it dangling.
        const auto [function, packed] = held.front();
        held.erase(held.begin());
        DecideNewWindow(hwnd, function, packed);
    }
}

void SetDesktopFunctionId(int id) {
    desktop().functionId = id;
}

// Message switch of the desktop window. Cases that return 0 are finished here; those that break go
// on to DefaultMainWinProc as well.
LRESULT DesktopProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            OnCreate(hwnd);
            break;
        case MSG_INITDIALOG:
            OnInitDialog(hwnd);
            break;
        case MSG_ERASEBKGND:
            DrawStartPage(hwnd, wParam, lParam);
            return 0;
        case MSG_PAINT:
            SetDesktopStatusBit(DESKTOP_STATUS_PAINTED);
            // The picture was drawn in the erase step; this empty begin and end pair marks the
            // area as painted, so that MSG_PAINT does not come again.
            EndPaint(hwnd, BeginPaint(hwnd));
            return 0;
        case MSG_KEYDOWN:
            // Key presses are swallowed; keys act on release, in MSG_KEYUP.
            return 0;
        case MSG_KEYUP:
            DealKeyUpCmd(hwnd, static_cast<int>(wParam), lParam);
            return 0;
        case MSG_COMMAND:
            // A control's command is the page in use: the return to the tiles counts from it, so
            // that the window it asks the phone thread for opens over the page it came from.
            if (OwnControl(hwnd, static_cast<HWND>(lParam))) desktop().startPageInUse = GetTickCount();
            DealDesktopCmd(hwnd, wParam, lParam);
            break;
        case MSG_TIMER:
            OnTimer(hwnd, static_cast<LRESULT>(wParam));
            break;
        case MSG_DESTROY:
            OnDestroy(hwnd);
            return 0;
        case MSG_BOOTSCREEN_CLOSED:
            // Taps and keys reach the pages from here on (a fresh root's language page included),
            // which a program writing into the input devices waits for.
            PF_MarkInputTaken(true);
            SystemUiNeighbours().sendOnOffCommand(
                SystemUiNeighbours().findVORNChannelByType(kBootScreenChannelType), 1);
            return 0;
        case MSG_SDCARD_STATUS:
            OnSdCard(hwnd, wParam);
            return 0;
        case MSG_SWRTC_TICK:
            // A result of 0 from the idle handler means that the tick has been dealt with and goes
            // no further.
            if (DesktopIdleTick(hwnd) == 0) return 0;
            break;
        case MSG_SWRTC_ALARM:
            SystemUiNeighbours().tcDealRTCAlarm();
            break;
        case MSG_FORGET_STORES:
            RecordStoresForget();
            return 0;
        case MSG_SOS_POPUP:
            RequestNewWindow(WINFUNC_POPWIN_SOS, 0, TYPE_POPWIN, IDW_POPWIN_SOS,
                             static_cast<int>(wParam & 0xFF));
            EnableWindow(GetDlgItem(hwnd, IDC_DESKTOP_SOS), TRUE);
            break;
        case MSG_OPEN_SETTINGS:
            // With the settings page open the function is called directly with the whole wParam.
            // Otherwise the request is packed, and a packed field has room for one byte alone,
            // hence the mask.
            if (const HWND settings = WLFindWindowByID(IDW_SETTINGS); Open(settings))
                SystemUiNeighbours().settings(settings, static_cast<int>(wParam), 0);
            else
                RequestNewWindow(WINFUNC_SETTINGS, 0, TYPE_FUNCWIN, IDW_SETTINGS,
                                 static_cast<int>(wParam & 0xFF));
            break;
        case MSG_PHONE_ERROR_POPUP:
            RequestNewWindow(WINFUNC_POPWIN_PHONEERROR, 0, TYPE_POPWIN, IDW_POPWIN_PHONEERROR, 1);
            return 0;
        case MSG_SPECKEY_RESTORE:
            RequestNewWindow(WINFUNC_POPWIN_RESETFACTORY, 0, TYPE_POPWIN, IDW_POPWIN_RESET, 0);
            break;
        case MSG_ENGINEER_MODE:
            if (SystemUiNeighbours().getPhoneUiState() == 0)
                SystemUiNeighbours().pinCodeEntry(hwnd, eTestMode, 0);
            break;
        case MSG_UPDATE_AVAILABLE:
            if (const HWND settings = WLFindWindowByID(IDW_SETTINGS); Open(settings))
                SendNotifyMessage(settings, MSG_UPDATE_AVAILABLE, 0, 0);
            break;
        case MSG_COMMOND_CMD:
            OnCallEvent(hwnd, static_cast<int>(wParam), lParam);
            return 0;
        case MSG_LANGUAGE_CHANGED:
            // A pending update is not pushed back: a burst of language messages leads to one
            // change of texts, 600 ms after the first.
            if (!IsTimerInstalled(hwnd, TIMER_DELAY_UPDATE))
                SetTimer(hwnd, TIMER_DELAY_UPDATE, kDelayUpdateTicks);
            break;
        case MSG_DSK2DSK_NEWWIN:
            RunFunctionWindow(hwnd, wParam, lParam);
            return 0;
        case MSG_PHONE2DSK_NEWWIN:
            DecideNewWindow(hwnd, wParam, lParam);
            return 0;
        case MSG_FOLLOW_TOP_WINDOW:
            FollowTopWindow(hwnd);
            return 0;
        case MSG_AUTOTEST_START:
            if (SystemUiNeighbours().getAutoTestState() == 1)
                SystemUiNeighbours().startAutoPhoneTest(
                    reinterpret_cast<const PHONE_TEST_INIT_PARAM*>(wParam));
            break;
        case MSG_AUTOTEST_STOP:
            if (SystemUiNeighbours().getAutoTestState() == 1) SystemUiNeighbours().stopAutoPhoneTest();
            break;
        case MSG_CLOSE_WINDOW_ID:
            // Closes a window by its id. When it is not open yet, one more try follows after 300
            // ms, which catches a window that was just being created; a new request in that time
            // replaces the waiting id.
            desktop().closeRetryId = static_cast<int>(wParam);
            desktop().closeRetryWnd = WLFindWindowByID(desktop().closeRetryId);
            if (Open(desktop().closeRetryWnd)) {
                SendMessage(desktop().closeRetryWnd, MSG_CLOSE, 0, 0);
            } else {
                StartOrRestart(hwnd, TIMER_CLOSE_RETRY, kCloseRetryTicks);
            }
            return 0;
        case MSG_FCT2_TEST:
            SystemUiNeighbours().fct2Test(hwnd, wParam == 2 ? 0 : 1);
            break;
        case MSG_TSCAL_START:
            SystemUiNeighbours().touchCalibration(hwnd);
            break;
        case MSG_DESKTOP_SHOWMODE:
            desktop().startPageInUse = GetTickCount();  // the switch is a use of the page
            SetDesktopShowMode(static_cast<int>(wParam));
            ShowDesktopMode(hwnd, GetDesktopShowMode());
            return 0;
        case MSG_DESKTOP_RELAYOUT:
            // A new layout also clears the doorbell, busy and light states shown in the status
            // bar.
            ApplyLayout(hwnd);
            SetSTDoorbell(0);
            SetSTBusy(0);
            SetSTLight(0);
            return 0;
        case MSG_VORN_VERSION_NOTICE:
            RequestNewWindow(WINFUNC_POPWIN_VERSION, 0, TYPE_POPWIN, IDW_POPWIN_VERSION, 0);
            break;
        case MSG_VORN_CFG_STATUS:
            if (GetHomeAutomationStatus() == 0) break;
            // Each report of state 2 restarts the 2 seconds, so several reports in a row cause one
            // rebuild after the last of them.
            if (wParam == 2) StartOrRestart(hwnd, TIMER_VORN_REBUILD, kRebuildTicks);
            return 0;
        case MSG_VORN_LOAD_PICTURES:
            SystemUiNeighbours().loadVORNPagePictures(static_cast<int>(wParam));
            return 0;
        case MSG_VORN_CHANNEL_STATUS:
            if (GetHomeAutomationStatus() == 0) break;
            // The upper 16 bits of wParam and the lower 16 are two separate arguments: 0x00050002
            // passes 5 and 2.
            SystemUiNeighbours().updateVORNControlStatus(static_cast<int>(wParam >> 16),
                                                         static_cast<int>(wParam & 0xFFFF), lParam);
            return 0;
        default:
            break;
    }
    return DefaultMainWinProc(hwnd, message, wParam, lParam);
}

// Creates the desktop, runs its message loop and cleans up. Returns -1 when the window cannot be
// made and 0 after the loop has ended.
int DesktopMainLoop() {
    DLGTEMPLATE dlg{};
    dlg.dwStyle = WS_VISIBLE;
    dlg.w = kDesktopWidth;
    dlg.h = kDesktopHeight;
    dlg.caption = "";
    const HWND hwnd = CreateMainWindowIndirectParam(&dlg, HWND_DESKTOP, DesktopProc, 0);
    if (hwnd == HWND_INVALID) return -1;
    // The status bar is made after the desktop, which it takes as its argument; code that notifies
    // the bar therefore has to allow for a bar that does not exist yet.
    CreateSTBarWnd(hwnd);
    PF_Trace("[start] status bar made\n");
    QueryIndoorStationNum();
    MSG msg{};
    while (GetMessage(&msg, hwnd)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // Its destruction ends the media layer, whose players may still run.
    DestroyMainWindow(hwnd);
    // Frees the thread's window resources, so it has to follow the destruction of the window.
    MainWindowThreadCleanup(hwnd);
    return 0;
}

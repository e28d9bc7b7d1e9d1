// src/public/newwin.h — window-open requests: every page, the status-bar menu and most pop
// windows are opened by asking the phone thread, which lets the request through or refuses
// it by the system state; the desktop then opens the window on the GUI thread.
//
// A request names its window function by an id of the registry below, never by address: an
// address in a datagram would let any sender make the GUI thread jump anywhere. The desktop
// maps the id back and checks that the function may open under that window id and kind.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "minigui.h"

constexpr int MSG_PHONE2DSK_NEWWIN = 4059;  // the phone thread's answer to the desktop

// A window function opens its window on the host, runs it modally and returns when it closed;
// its result is not used.
using NEWWIN_FUNC = int (*)(HWND hosting, int wparam, int pos);

// Window-function ids. 0 is no function: a refused request.
enum WINDOW_FUNC_ID : std::uint32_t {
    WINFUNC_NONE = 0,
    WINFUNC_MANUALCALL,
    WINFUNC_MANUALCALL2,
    WINFUNC_CALLOUT,
    WINFUNC_MONITORVIEW,
    WINFUNC_INTERCOM,
    WINFUNC_RELAYUI,
    WINFUNC_SCREENSAVER,
    WINFUNC_SETTINGS,
    WINFUNC_VOICEMESSAGE,
    WINFUNC_TESTMODE,
    WINFUNC_ENGINEERSETTING,
    WINFUNC_SYSINFO,
    WINFUNC_CALLHISTORY,
    WINFUNC_WEATHER,
    WINFUNC_WINDOWSTATUS,
    WINFUNC_ENERGY,
    WINFUNC_CLEANSCREEN,
    WINFUNC_STPOPMENU,
    WINFUNC_TIMESETTING,
    WINFUNC_VOLUMESETTING,
    WINFUNC_AUTOUNLOCK,
    WINFUNC_POPWIN_SOS,
    WINFUNC_POPWIN_SDCARDOUT,
    WINFUNC_POPWIN_SYSTEMBUSY,
    WINFUNC_POPWIN_PLEASEWAIT,
    WINFUNC_POPWIN_PHONEERROR,
    WINFUNC_SNAPCOPY,
    WINFUNC_POPWIN_RESETFACTORY,
    WINFUNC_POPWIN_TIMEERROR,
    WINFUNC_POPWIN_CAMERAINFO,
    WINFUNC_ALERT,
    WINFUNC_POPWIN_VERSION,
    WINFUNC_CALLIN,
    WINFUNC_COUNT
};

// The window functions, one per id in id order, handed over once at start-up before any thread
// runs (SetApplicationHooks): the subsystems that define them lie above this library. An id
// whose function was not handed over opens nothing: it is refused as an unknown one.
struct WINDOW_FUNCTIONS {
    NEWWIN_FUNC manualCall = nullptr;
    NEWWIN_FUNC manualCall2 = nullptr;
    NEWWIN_FUNC callOutWindow = nullptr;
    NEWWIN_FUNC monitorViewWindow = nullptr;
    NEWWIN_FUNC intercomWindow = nullptr;
    NEWWIN_FUNC relayUi = nullptr;
    NEWWIN_FUNC screenSaver = nullptr;
    NEWWIN_FUNC settings = nullptr;
    NEWWIN_FUNC voiceMessage = nullptr;
    NEWWIN_FUNC testMode = nullptr;
    NEWWIN_FUNC engineerSetting = nullptr;
    NEWWIN_FUNC systemInformation = nullptr;
    NEWWIN_FUNC callHistory = nullptr;
    NEWWIN_FUNC weatherInfoWindow = nullptr;
    NEWWIN_FUNC windowInfoWindow = nullptr;
    NEWWIN_FUNC kestroInfoWindow = nullptr;
    NEWWIN_FUNC popWinCleanScreen = nullptr;
    NEWWIN_FUNC stPopMenu = nullptr;
    NEWWIN_FUNC timeSetting = nullptr;
    NEWWIN_FUNC volumeSetting = nullptr;
    NEWWIN_FUNC autoUnlockSetting = nullptr;
    NEWWIN_FUNC popWinSos = nullptr;
    NEWWIN_FUNC popWinSdcardOut = nullptr;
    NEWWIN_FUNC popWinSystemBusy = nullptr;
    NEWWIN_FUNC popWinPleaseWait = nullptr;
    NEWWIN_FUNC popWinPhoneErrorNotice = nullptr;
    NEWWIN_FUNC snapCopyWindow = nullptr;
    NEWWIN_FUNC popWinResetFactory = nullptr;
    NEWWIN_FUNC popWinTimeError = nullptr;
    NEWWIN_FUNC popWinCameraInfo = nullptr;
    NEWWIN_FUNC alertDialog = nullptr;
    NEWWIN_FUNC popWinVersion = nullptr;
    NEWWIN_FUNC callInWindow = nullptr;
};
void SetWindowFunctions(const WINDOW_FUNCTIONS& functions);

// 1 for the id of a handed-over window function, else 0 (WINFUNC_NONE included).
int IsWindowFunctionId(std::uint32_t id);
// The function of a granted request when it may open under that window id and kind; null for
// an unknown id or a window id or kind the function is not registered for.
NEWWIN_FUNC WindowFunctionFor(std::uint32_t id, int winid, int wintype);

// The 8-byte request: pos, window kind, window id, parameter, function id (low byte first).
struct NEWWIN_SENDDATA {
    std::uint8_t pos;
    std::uint8_t wintype;
    std::uint8_t winid;
    std::uint8_t wparam;
    std::uint32_t function;
};
constexpr std::size_t NEWWIN_SENDDATA_LEN = 8;

std::array<std::uint8_t, NEWWIN_SENDDATA_LEN> SerializeNewWinRequest(const NEWWIN_SENDDATA& req);
// Nothing when fewer than 8 bytes are given.
std::optional<NEWWIN_SENDDATA> ParseNewWinRequest(std::span<const std::uint8_t> bytes);
// pos << 24 | wintype << 16 | winid << 8 | wparam: the answer's lParam.
std::uint32_t PackNewWinRequest(const NEWWIN_SENDDATA& req);

// Asks the phone thread to let the desktop open the window; pos, wintype, winid and wparam
// travel as their low bytes. 1 when the request was sent; 0 for an unknown or not handed-over
// function, a manual call while the engineer switch "surveillance" is off, or a failed send.
// Any thread.
int RequestNewWindow(WINDOW_FUNC_ID function, int pos, int wintype, int winid, int wparam);
// Asks for the manual-call window of the running protocol (ManualCall, or ManualCall2 under
// Keltix) of that type on the station; the RequestNewWindow result.
int RequestManualCallWindow(int station, int type);
// Sends the request to the phone thread; 1 when it went out whole, 0 for null or a failed send.
int Desktop2PhoneThread(const NEWWIN_SENDDATA* req);
// The phone thread's answer: MSG_PHONE2DSK_NEWWIN to the desktop, wParam the function id (0:
// refused), lParam the packed request. 1 when posted or while there is no desktop, else 0.
int PhoneThread2Desktop(std::uint32_t function, std::uint32_t packed);

// src/public/newwin.h — window-open requests: the request record and the registry of window
// functions a request may name.
//
// A request names its window function by a small id from this registry, never by address:
// addresses do not travel between threads as data. The desktop maps the id back to the function.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

// Window-function ids. 0 is no function (a refused request).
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
    WINFUNC_STATUSBAR_ICON,
    WINFUNC_STATUSBAR_POPMENU,
    WINFUNC_POPWIN_SOS,
    WINFUNC_POPWIN_SDCARDOUT,
    WINFUNC_POPWIN_SYSTEMBUSY,
    WINFUNC_POPWIN_PLEASEWAIT,
    WINFUNC_POPWIN_PHONEERROR,
    WINFUNC_SNAPCOPY,
    WINFUNC_POPWIN_RESETFACTORY,
    WINFUNC_POPWIN_TIMEERROR,
    WINFUNC_COUNT
};

// 1 for an id of a window function, else 0 (WINFUNC_NONE included).
int IsWindowFunctionId(std::uint32_t id);

// The 8-byte request: pos, window type, window id, parameter, function id (little-endian).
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
// pos << 24 | wintype << 16 | winid << 8 | wparam.
std::uint32_t PackNewWinRequest(const NEWWIN_SENDDATA& req);

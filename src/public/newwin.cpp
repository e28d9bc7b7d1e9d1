// src/public/newwin.cpp
#include "newwin.h"

#include <algorithm>

#include "desktop_link.h"
#include "main.h"
#include "phone_common.h"
#include "systemConfig.h"
#include "winlist.h"

namespace {

constexpr int KindBit(int wintype) {
    return 1 << wintype;
}
constexpr int kFunc = KindBit(TYPE_FUNCWIN);
constexpr int kPop = KindBit(TYPE_POPWIN);
constexpr int kMenu = KindBit(TYPE_POPMENU);

// One entry per id, in id order: the function and the window id and kinds it opens under.
struct WindowFunction {
    WINDOW_FUNC_ID id;
    NEWWIN_FUNC function;
    int winid;
    int kinds;
};

constexpr WindowFunction kRegistry[] = {
    {WINFUNC_NONE, nullptr, 0, 0},
    {WINFUNC_MANUALCALL, ManualCall, IDW_MANUALCALL, kFunc},
    {WINFUNC_MANUALCALL2, ManualCall2, IDW_MANUALCALL, kFunc},
    {WINFUNC_CALLOUT, CallOutWindow, IDW_CALLOUT, kFunc},
    {WINFUNC_MONITORVIEW, MonitorViewWindow, IDW_INTERCOM, kFunc},
    {WINFUNC_INTERCOM, IntercomWindow, IDW_INTERCOM, kFunc},
    {WINFUNC_RELAYUI, RelayUi, IDW_RELAYUI, kFunc},
    {WINFUNC_SCREENSAVER, ScreenSaver, IDW_SCREENSAVER, kFunc},
    {WINFUNC_SETTINGS, Settings, IDW_SETTINGS, kFunc},
    {WINFUNC_VOICEMESSAGE, VoiceMessage, IDW_VOICEMESSAGE, kFunc},
    {WINFUNC_TESTMODE, TestMode, IDW_TESTMODE, kFunc},
    {WINFUNC_ENGINEERSETTING, EngineerSetting, IDW_ENGINEERSETTING, kFunc},
    {WINFUNC_SYSINFO, SystemInformation, IDW_SYSINFO, kFunc},
    {WINFUNC_CALLHISTORY, CallHistory, IDW_CALLHISTORY, kFunc},
    {WINFUNC_WEATHER, WeatherInfoWindow, IDW_WEATHER, kFunc},
    {WINFUNC_WINDOWSTATUS, WindowInfoWindow, IDW_WINDOWSTATUS, kFunc},
    {WINFUNC_ENERGY, KestroInfoWindow, IDW_ENERGY, kFunc},
    {WINFUNC_CLEANSCREEN, PopWin_CleanScreen, IDW_POPWIN_CLEANSCREEN, kFunc},
    {WINFUNC_STPOPMENU, STPopMenu, IDW_STPOPMENU, kMenu},
    {WINFUNC_TIMESETTING, TimeSetting, IDW_TIMESETTING, kFunc},
    {WINFUNC_VOLUMESETTING, VolumeSetting, IDW_VOLUMESETTING, kFunc},
    {WINFUNC_AUTOUNLOCK, AutoUnlockSetting, IDW_AUTOUNLOCK, kFunc},
    {WINFUNC_POPWIN_SOS, PopWin_SOS, IDW_POPWIN_SOS, kPop},
    {WINFUNC_POPWIN_SDCARDOUT, PopWin_SdcardOut, IDW_POPWIN_SDCARD, kPop},
    {WINFUNC_POPWIN_SYSTEMBUSY, PopWin_SystemBusy, IDW_POPWIN_BUSY, kPop},
    {WINFUNC_POPWIN_PLEASEWAIT, PopWin_Please_Wait, IDW_POPWIN_WAIT, kPop},
    {WINFUNC_POPWIN_PHONEERROR, PopWin_PhoneErrorNotice, IDW_POPWIN_PHONEERROR, kPop},
    {WINFUNC_SNAPCOPY, SnapCopyWindow, IDW_SNAPCOPY, kPop},
    {WINFUNC_POPWIN_RESETFACTORY, PopWin_ResetFactory, IDW_POPWIN_RESET, kPop},
    {WINFUNC_POPWIN_TIMEERROR, PopWin_TimeError, IDW_POPWIN_TIMEERROR, kPop},
    {WINFUNC_POPWIN_CAMERAINFO, PopWin_Camera_Info, IDW_POPWIN_CAMERAINFO, kPop},
    {WINFUNC_ALERT, AlertDialog, IDW_ALERT, kPop},
    {WINFUNC_POPWIN_VERSION, PopWin_Version, IDW_POPWIN_VERSION, kPop},
    {WINFUNC_CALLIN, CallInWindow, IDW_CALLIN, kFunc},
};
static_assert(std::size(kRegistry) == WINFUNC_COUNT);
static_assert([] {
    for (std::uint32_t i = 0; i < WINFUNC_COUNT; ++i)
        if (kRegistry[i].id != i) return false;
    return true;
}());

std::uint8_t LowByte(int v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

}  // namespace

int IsWindowFunctionId(std::uint32_t id) {
    return id > WINFUNC_NONE && id < WINFUNC_COUNT ? 1 : 0;
}

std::uint32_t WindowFunctionId(NEWWIN_FUNC function) {
    if (function == nullptr) return WINFUNC_NONE;
    const auto it = std::find_if(std::begin(kRegistry), std::end(kRegistry),
                                 [function](const WindowFunction& f) { return f.function == function; });
    return it == std::end(kRegistry) ? WINFUNC_NONE : it->id;
}

NEWWIN_FUNC WindowFunctionFor(std::uint32_t id, int winid, int wintype) {
    if (!IsWindowFunctionId(id) || wintype < TYPE_POPMENU || wintype > TYPE_FUNCWIN) return nullptr;
    const WindowFunction& f = kRegistry[id];
    return f.winid == winid && (f.kinds & KindBit(wintype)) != 0 ? f.function : nullptr;
}

std::array<std::uint8_t, NEWWIN_SENDDATA_LEN> SerializeNewWinRequest(const NEWWIN_SENDDATA& req) {
    return {req.pos,
            req.wintype,
            req.winid,
            req.wparam,
            static_cast<std::uint8_t>(req.function),
            static_cast<std::uint8_t>(req.function >> 8),
            static_cast<std::uint8_t>(req.function >> 16),
            static_cast<std::uint8_t>(req.function >> 24)};
}

std::optional<NEWWIN_SENDDATA> ParseNewWinRequest(std::span<const std::uint8_t> b) {
    if (b.size() < NEWWIN_SENDDATA_LEN) return std::nullopt;
    const std::uint32_t function = b[4] | static_cast<std::uint32_t>(b[5]) << 8 |
                                   static_cast<std::uint32_t>(b[6]) << 16 |
                                   static_cast<std::uint32_t>(b[7]) << 24;
    return NEWWIN_SENDDATA{b[0], b[1], b[2], b[3], function};
}

std::uint32_t PackNewWinRequest(const NEWWIN_SENDDATA& req) {
    return static_cast<std::uint32_t>(req.pos) << 24 | static_cast<std::uint32_t>(req.wintype) << 16 |
           static_cast<std::uint32_t>(req.winid) << 8 | req.wparam;
}

int RequestNewWindow(NEWWIN_FUNC function, int pos, int wintype, int winid, int wparam) {
    // No manual call or camera watching while the installer has switched surveillance off.
    if (GetEngineerSurveillanceStatus() == 0 && (function == ManualCall || function == ManualCall2)) return 0;
    const std::uint32_t id = WindowFunctionId(function);
    if (id == WINFUNC_NONE) return 0;
    const NEWWIN_SENDDATA req{LowByte(pos), LowByte(wintype), LowByte(winid), LowByte(wparam), id};
    return Desktop2PhoneThread(&req);
}

int RequestManualCallWindow(int station, int type) {
    return RequestNewWindow(IsKeltixProtocol() ? ManualCall2 : ManualCall, station, TYPE_FUNCWIN,
                            IDW_MANUALCALL, type);
}

int Desktop2PhoneThread(const NEWWIN_SENDDATA* req) {
    if (req == nullptr) return 0;
    const auto bytes = SerializeNewWinRequest(*req);
    return SendDesktopMsgToPhoneThr(static_cast<int>(bytes.size()), bytes.data()) == 0 ? 1 : 0;
}

int PhoneThread2Desktop(std::uint32_t function, std::uint32_t packed) {
    return DesktopNotify(MSG_PHONE2DSK_NEWWIN, function, static_cast<LPARAM>(packed));
}

// src/public/newwin.cpp
#include "newwin.h"

#include <iterator>

#include "desktop_link.h"
#include "osa_handover.h"
#include "protocol.h"
#include "public_neighbours.h"
#include "systemConfig.h"
#include "winlist.h"

namespace {

// Gives each window kind a bit of its own, so one int can hold the set of kinds a function opens
// under. The kind must be a valid shift count; WindowFunctionFor checks its range before calling
// this.
constexpr int KindBit(int wintype) {
    return 1 << wintype;
}
constexpr int kFunc = KindBit(TYPE_FUNCWIN);
constexpr int kPop = KindBit(TYPE_POPWIN);
constexpr int kMenu = KindBit(TYPE_POPMENU);

// One entry per id, in id order: the handed-over function and the window id and kinds it opens
// under.
struct WindowFunction {
    // Repeats the entry's index. Lookups index the table directly, and this field lets the
    // compiler check that the two agree.
    WINDOW_FUNC_ID id;
    // A pointer to member, not the function itself, so the table can be constant while the
    // functions are handed over at run time. It is null only in the WINFUNC_NONE entry and must
    // not be applied there.
    NEWWIN_FUNC WINDOW_FUNCTIONS::*function;
    int winid;
    // A mask of KindBit values; 0 matches no kind.
    int kinds;
};

// A window id does not identify a function: both manual-call entries share IDW_MANUALCALL, and the
// monitor view shares IDW_INTERCOM with the intercom.
constexpr WindowFunction kRegistry[] = {
    {WINFUNC_NONE, nullptr, 0, 0},
    {WINFUNC_MANUALCALL, &WINDOW_FUNCTIONS::manualCall, IDW_MANUALCALL, kFunc},
    {WINFUNC_MANUALCALL2, &WINDOW_FUNCTIONS::manualCall2, IDW_MANUALCALL, kFunc},
    {WINFUNC_CALLOUT, &WINDOW_FUNCTIONS::callOutWindow, IDW_CALLOUT, kFunc},
    {WINFUNC_MONITORVIEW, &WINDOW_FUNCTIONS::monitorViewWindow, IDW_INTERCOM, kFunc},
    {WINFUNC_INTERCOM, &WINDOW_FUNCTIONS::intercomWindow, IDW_INTERCOM, kFunc},
    {WINFUNC_RELAYUI, &WINDOW_FUNCTIONS::relayUi, IDW_RELAYUI, kFunc},
    {WINFUNC_SCREENSAVER, &WINDOW_FUNCTIONS::screenSaver, IDW_SCREENSAVER, kFunc},
    {WINFUNC_SETTINGS, &WINDOW_FUNCTIONS::settings, IDW_SETTINGS, kFunc},
    {WINFUNC_VOICEMESSAGE, &WINDOW_FUNCTIONS::voiceMessage, IDW_VOICEMESSAGE, kFunc},
    {WINFUNC_TESTMODE, &WINDOW_FUNCTIONS::testMode, IDW_TESTMODE, kFunc},
    {WINFUNC_ENGINEERSETTING, &WINDOW_FUNCTIONS::engineerSetting, IDW_ENGINEERSETTING, kFunc},
    {WINFUNC_SYSINFO, &WINDOW_FUNCTIONS::systemInformation, IDW_SYSINFO, kFunc},
    {WINFUNC_CALLHISTORY, &WINDOW_FUNCTIONS::callHistory, IDW_CALLHISTORY, kFunc},
    {WINFUNC_WEATHER, &WINDOW_FUNCTIONS::weatherInfoWindow, IDW_WEATHER, kFunc},
    {WINFUNC_WINDOWSTATUS, &WINDOW_FUNCTIONS::windowInfoWindow, IDW_WINDOWSTATUS, kFunc},
    {WINFUNC_ENERGY, &WINDOW_FUNCTIONS::kestroInfoWindow, IDW_ENERGY, kFunc},
    {WINFUNC_CLEANSCREEN, &WINDOW_FUNCTIONS::popWinCleanScreen, IDW_POPWIN_CLEANSCREEN, kFunc},
    {WINFUNC_STPOPMENU, &WINDOW_FUNCTIONS::stPopMenu, IDW_STPOPMENU, kMenu},
    {WINFUNC_TIMESETTING, &WINDOW_FUNCTIONS::timeSetting, IDW_TIMESETTING, kFunc},
    {WINFUNC_VOLUMESETTING, &WINDOW_FUNCTIONS::volumeSetting, IDW_VOLUMESETTING, kFunc},
    {WINFUNC_AUTOUNLOCK, &WINDOW_FUNCTIONS::autoUnlockSetting, IDW_AUTOUNLOCK, kFunc},
    {WINFUNC_POPWIN_SOS, &WINDOW_FUNCTIONS::popWinSos, IDW_POPWIN_SOS, kPop},
    {WINFUNC_POPWIN_SDCARDOUT, &WINDOW_FUNCTIONS::popWinSdcardOut, IDW_POPWIN_SDCARD, kPop},
    {WINFUNC_POPWIN_SYSTEMBUSY, &WINDOW_FUNCTIONS::popWinSystemBusy, IDW_POPWIN_BUSY, kPop},
    {WINFUNC_POPWIN_PLEASEWAIT, &WINDOW_FUNCTIONS::popWinPleaseWait, IDW_POPWIN_WAIT, kPop},
    {WINFUNC_POPWIN_PHONEERROR, &WINDOW_FUNCTIONS::popWinPhoneErrorNotice, IDW_POPWIN_PHONEERROR, kPop},
    {WINFUNC_SNAPCOPY, &WINDOW_FUNCTIONS::snapCopyWindow, IDW_SNAPCOPY, kPop},
    {WINFUNC_POPWIN_RESETFACTORY, &WINDOW_FUNCTIONS::popWinResetFactory, IDW_POPWIN_RESET, kPop},
    {WINFUNC_POPWIN_TIMEERROR, &WINDOW_FUNCTIONS::popWinTimeError, IDW_POPWIN_TIMEERROR, kPop},
    {WINFUNC_POPWIN_CAMERAINFO, &WINDOW_FUNCTIONS::popWinCameraInfo, IDW_POPWIN_CAMERAINFO, kPop},
    {WINFUNC_ALERT, &WINDOW_FUNCTIONS::alertDialog, IDW_ALERT, kPop},
    {WINFUNC_POPWIN_VERSION, &WINDOW_FUNCTIONS::popWinVersion, IDW_POPWIN_VERSION, kPop},
    {WINFUNC_CALLIN, &WINDOW_FUNCTIONS::callInWindow, IDW_CALLIN, kFunc},
};
// An id added to the enum without an entry here stops the build, so an id below WINFUNC_COUNT
// always indexes inside the table.
static_assert(std::size(kRegistry) == WINFUNC_COUNT);
// Two swapped entries would pass the size check yet open the wrong window, so the order is checked
// too.
static_assert([] {
    for (std::uint32_t i = 0; i < WINFUNC_COUNT; ++i)
        if (kRegistry[i].id != i) return false;
    return true;
}());

// The handed-over function of a known id; null for any other id or one not handed over.
NEWWIN_FUNC FunctionOfId(std::uint32_t id) {
    // The lower bound excludes WINFUNC_NONE, whose null member pointer must not be applied; the
    // upper bound keeps the index inside the table.
    return id > WINFUNC_NONE && id < WINFUNC_COUNT ? HandedOver<WINDOW_FUNCTIONS>().*kRegistry[id].function
                                                   : nullptr;
}

// Keeps the low eight bits: 300 becomes 44 and -1 becomes 255.
std::uint8_t LowByte(int v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

}  // namespace

// Replaces the whole set without a lock: a member left null in a later call withdraws that
// function.
void SetWindowFunctions(const WINDOW_FUNCTIONS& functions) {
    HandedOver<WINDOW_FUNCTIONS>() = functions;
}

int IsWindowFunctionId(std::uint32_t id) {
    return FunctionOfId(id) != nullptr ? 1 : 0;
}

NEWWIN_FUNC WindowFunctionFor(std::uint32_t id, int winid, int wintype) {
    const NEWWIN_FUNC function = FunctionOfId(id);
    // This test comes before both the table index and the shift: a non-null function proves the id
    // is in range, and a kind taken from a request byte can be as large as 255, too far to shift
    // an int.
    if (function == nullptr || wintype < TYPE_POPMENU || wintype > TYPE_FUNCWIN) return nullptr;
    const WindowFunction& f = kRegistry[id];
    return f.winid == winid && (f.kinds & KindBit(wintype)) != 0 ? function : nullptr;
}

// Written byte by byte, so the layout depends on neither the processor's byte order nor struct
// padding: function 0x01020304 goes out as 04 03 02 01.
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

// Bytes after the eighth are ignored. The values are not judged here; WindowFunctionFor decides
// whether the id, window id and kind belong together.
std::optional<NEWWIN_SENDDATA> ParseNewWinRequest(std::span<const std::uint8_t> b) {
    if (b.size() < NEWWIN_SENDDATA_LEN) return std::nullopt;
    // Each byte is widened to unsigned before its shift; as a promoted int, a byte of 0x80 or more
    // shifted by 24 would reach the sign bit.
    const std::uint32_t function = b[4] | static_cast<std::uint32_t>(b[5]) << 8 |
                                   static_cast<std::uint32_t>(b[6]) << 16 |
                                   static_cast<std::uint32_t>(b[7]) << 24;
    return NEWWIN_SENDDATA{b[0], b[1], b[2], b[3], function};
}

// Leaves out the function id, which PhoneThread2Desktop carries separately. For example pos 1,
// wintype 2, winid 3 and wparam 4 give 0x01020304.
std::uint32_t PackNewWinRequest(const NEWWIN_SENDDATA& req) {
    return static_cast<std::uint32_t>(req.pos) << 24 | static_cast<std::uint32_t>(req.wintype) << 16 |
           static_cast<std::uint32_t>(req.winid) << 8 | req.wparam;
}

int RequestNewWindow(WINDOW_FUNC_ID function, int pos, int wintype, int winid, int wparam) {
    // No manual call or camera watching while the installer has switched surveillance off.
    if (GetEngineerSurveillanceStatus() == 0 &&
        (function == WINFUNC_MANUALCALL || function == WINFUNC_MANUALCALL2))
        return 0;
    // Refuses an unusable id before anything is sent. The window id and kind are not compared with
    // the registry here.
    if (IsWindowFunctionId(function) == 0) return 0;
    const NEWWIN_SENDDATA req{LowByte(pos), LowByte(wintype), LowByte(winid), LowByte(wparam), function};
    return Desktop2PhoneThread(&req);
}

// The station travels as the request's pos and the type as its wparam, so both are cut to their
// low bytes.
int RequestManualCallWindow(int station, int type) {
    return RequestNewWindow(IsKeltixProtocol() ? WINFUNC_MANUALCALL2 : WINFUNC_MANUALCALL, station,
                            TYPE_FUNCWIN, IDW_MANUALCALL, type);
}

int Desktop2PhoneThread(const NEWWIN_SENDDATA* req) {
    if (req == nullptr) return 0;
    const auto bytes = SerializeNewWinRequest(*req);
    const int sent =
        PublicNeighbours().sendDesktopMsgToPhoneThr(static_cast<int>(bytes.size()), bytes.data());
    // The send hook reports success as 0, the reverse of this function's result.
    return sent == 0 ? 1 : 0;
}

// Uses DesktopNotify, not the held variant: an answer that comes before the desktop runs is
// dropped, though the result is still 1.
int PhoneThread2Desktop(std::uint32_t function, std::uint32_t packed) {
    return DesktopNotify(MSG_PHONE2DSK_NEWWIN, function, static_cast<LPARAM>(packed));
}

// src/systemui/desktop_cmd.cpp — the desktop's keys and commands, the start-page layout, closing
// every hosted window, the picture-setting texts and the desktop's state words.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <vector>

#include "callorders2.h"
#include "callstate.h"
#include "ctrlfactory.h"
#include "desktop.h"
#include "driverinterface.h"
#include "langtext.h"
#include "mediainterface.h"
#include "miscellan.h"
#include "newwin.h"
#include "phone.h"
#include "phonecall.h"
#include "popmenu.h"
#include "protocol.h"
#include "screensaver.h"
#include "statusbar.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"
#include "systemui_neighbours.h"
#include "winlist.h"
#include "zel_button_basic.h"

namespace {

// Turns station keys and desktop control notifications into window requests, close messages and
// call commands. DealKeyUpCmd drops keys while the clean-screen popup is open, feeds the rest to
// the engineer sequence and only then runs the key's own handler; DealDesktopCmd sorts
// notifications by id and code. Several handlers offer the key to an open call window first and
// ask for a new window only when there is none. One static DesktopState holds what the accessors
// share. CreateDesktopControl must have made the buttons before ShowDesktopMode or
// RetextDesktopControls can reach them.
constexpr int kButtonX = 603;
constexpr int kButtonW = 191;
constexpr int kButtonH = 60;
// Inclusive, so range tests use <=: with N channels the ids run from the first to the first plus N
// - 1.
constexpr int kSceneTileLast = VORN_TILE_ID_FIRST + VORN_TILE_CHANNELS - 1;
constexpr int kCallGuardUnit = 2;
constexpr int kMuteMenu = 4;
constexpr int kSosLongPressSeconds = 3;
constexpr int kSosOrder = 1;
constexpr int kSwitchActuator = 2;
constexpr int kMonitorViewPos = 5;
// As a key's lParam under the Keltix protocol, this value makes MuteKey send the new mute state
// on, and makes LightKey stop before the custom action.
constexpr int kKeyFromCallLogic = 255;

struct DesktopButton {
    int id;
    int y;
    int textId;
};
// Creation, showing and texts all loop over this table, so a new row needs no other change for
// those three. The rows are 75 apart and the buttons 60 high, which leaves a gap of 15: the first
// ends at 102, the second starts at 117.
constexpr std::array<DesktopButton, 5> kButtons = {{
    {IDC_DESKTOP_SOS, 42, 303},
    {IDC_DESKTOP_SURVEILLANCE, 117, 307},
    {IDC_DESKTOP_INTERCOM, 192, 309},
    {IDC_DESKTOP_GUARD, 267, 308},
    {IDC_DESKTOP_ACTUATOR, 342, 325},
}};

// The state words other threads read (single words, no lock).
struct DesktopState {
    // Starts as HWND_INVALID, which CollectHosted never stores, so until a status bar is set
    // Close_AllChildWindow spares no window.
    std::atomic<HWND> stBar{HWND_INVALID};
    std::atomic<HWND> popMenu{0};
    std::atomic<int> verMismatch{0};
    std::atomic<int> signalNewWin{0};
    std::atomic<int> creatingNewWin{0};
    std::atomic<std::uint32_t> status{0};
    std::atomic<int> showMode{0};
    // Presses accepted so far, 0 to 5. An odd count means the second key is due, an even one the
    // first key.
    int keySequence = 0;
    bool mutedBeforeSequence = false;
    // One buffer for each setting, so both texts can be held at once; asking for the same text
    // again overwrites it.
    std::array<char, 20> saturationText{};
    std::array<char, 20> contrastText{};
};

DesktopState& state() {
    static DesktopState s;
    return s;
}

// Both 0 and HWND_INVALID count as no window, so the lists of hosted windows may end with either.
bool Open(HWND w) {
    return w != 0 && w != HWND_INVALID;
}

// Folds HWND_INVALID into 0, so callers can test the result directly in an if.
HWND FindOpen(int winid) {
    const HWND w = WLFindWindowByID(winid);
    return Open(w) ? w : 0;
}

// Collects every window hosted by hwnd: the direct ones first, then theirs, level by level.
void CollectHosted(HWND hwnd, std::vector<HWND>& list) {
    const std::size_t start = list.size();
    for (HWND w = GetFirstHosted(hwnd); Open(w); w = GetNextHosted(hwnd, w)) list.push_back(w);
    // The end is fixed before recursing, because the recursion appends to the same list and those
    // entries have already been expanded at their own level. Indexes are used since push_back may
    // move the storage. If the desktop hosts A and B, and A hosts C, the list becomes A, B, C.
    const std::size_t end = list.size();
    for (std::size_t i = start; i < end; ++i) CollectHosted(list[i], list);
}

// Closes every window hosted by hwnd but `keep`, the innermost first; how many.
int CloseHosted(HWND hwnd, HWND keep) {
    std::vector<HWND> hosted;
    // The whole tree is collected before the first close is sent, so closing cannot disturb the
    // walk. A host stands before everything it hosts, hence the reverse loop: A, B, C is closed as
    // C, B, A.
    CollectHosted(hwnd, hosted);
    int closed = 0;
    for (auto it = hosted.rbegin(); it != hosted.rend(); ++it) {
        // Only this one window is spared; windows it hosts are in the list too and are closed. The
        // result counts close messages sent.
        if (*it == keep) continue;
        SendNotifyMessage(*it, MSG_CLOSE, 0, 0);
        ++closed;
    }
    return closed;
}

void CloseIfOpen(int winid) {
    if (const HWND w = FindOpen(winid)) CloseWithHosted(w);
}

bool Busy() {
    return GetSTBusyStatus() == 1;
}

void RequestBusyPopup() {
    RequestNewWindow(WINFUNC_POPWIN_SYSTEMBUSY, 0, TYPE_POPWIN, IDW_POPWIN_BUSY, 0);
}

void RequestManualCall(int wparam) {
    SetMonitorCameraIdx(0);
    // Only the low byte of the address is passed on: 0x0103 becomes 3.
    RequestManualCallWindow(GetDefaultOSAddr() & 0xFF, wparam);
}

// A key the open call window takes; true when there was one.
bool ToCallWindow(int key) {
    const auto call = static_cast<HWND>(SystemUiNeighbours().getPhoneWindow());
    if (call == 0) return false;
    SendNotifyMessage(call, MSG_KEYUP, static_cast<WPARAM>(key), 1);
    return true;
}

void MuteKey(LPARAM lParam);

// The engineer sequence: first, second, first, second, first, second. True when this key
// completed it (its ordinary action then does not run). The earlier presses act as they come,
// as nothing tells yet that a sequence follows; completing it gives back the mute state they
// toggled, so that entering the PIN leaves the station as it was.
bool AdvanceKeySequence(int key, LPARAM lParam) {
    DesktopState& s = state();
    int& seq = s.keySequence;
    if (key == KEY_ENGINEER_FIRST) {
        // The mute state is noted at the start of a sequence, before DealKeyUpCmd runs this
        // press's ordinary action, which may change it.
        if (seq == 0) s.mutedBeforeSequence = GetSTMuteStatus() > 0;
        // The first key counts only on an even count. Pressed twice in a row it sets the count
        // back to 0, not 1, so the sequence must then begin with a further press.
        seq = seq % 2 == 0 ? seq + 1 : 0;
        return false;
    }
    if (key == KEY_ENGINEER_SECOND && seq % 2 == 1) {
        if (seq == 5) {
            seq = 0;
            // MuteKey flips the state, so it runs only when the state differs from the noted one:
            // an odd number of toggles needs one more, an even number none.
            if ((GetSTMuteStatus() > 0) != s.mutedBeforeSequence) MuteKey(lParam);
            CloseIfOpen(IDW_CALLHISTORY);
            BroadcastMsg2MainWin(MSG_ENGINEER_MODE, 0, 0);
            return true;
        }
        ++seq;
        return false;
    }
    // Any other key, or the second key out of turn, starts the count over, while its ordinary
    // action still runs.
    seq = 0;
    return false;
}

void TalkKey(int key) {
    // Nothing happens before a call is set up or over the reset popup. Otherwise an open call
    // window takes the key, then a busy station shows its popup, and only a free one starts a
    // call.
    if (GetSystemState() == SYSTEM_PRE_CALL || FindOpen(IDW_POPWIN_RESET)) return;
    if (ToCallWindow(key)) return;
    if (Busy())
        RequestBusyPopup();
    else
        RequestManualCall(1);
}

void UnlockKey(HWND hwnd) {
    if (GetSystemState() == SYSTEM_PRE_CALL) return;
    // With the clean-screen popup open the key only closes that popup and sends no unlock command.
    // DealKeyUpCmd lets this key through for that purpose.
    if (const HWND clean = FindOpen(IDW_POPWIN_CLEANSCREEN)) {
        SendNotifyMessage(clean, MSG_CLOSE, 0, 0);
    } else {
        phone_call(hwnd, CALL_CMD_UNLOCK, 0);
        SetSTUnlock(1);
    }
    CloseIfOpen(IDW_SYSINFO);
    CloseIfOpen(IDW_CALLHISTORY);
}

void MuteKey(LPARAM lParam) {
    if (GetSystemState() == SYSTEM_PRE_CALL) return;
    // Read before SetSTMute changes it, as everything below depends on the old state. The command
    // sent on carries the new one: 0 when it was muted, 1 when it was not.
    const bool muted = GetSTMuteStatus() > 0;
    if (IsKeltixProtocol() && lParam == kKeyFromCallLogic) SendMuteStateCmdEx(muted ? 0 : 1);
    // The volume is touched only while this priority is playing; in other cases the mute state
    // alone changes.
    const bool secondCall = GetPlayAudioPriority() == PLAY_PRIO_SECONDCALL;
    if (muted) {
        SetSTMute(0);
        if (secondCall) SetAudioVolume(GetRingVolume());
        if (FindOpen(IDW_STPOPMENU) && GetSTPopMenuIndex() == kMuteMenu) CloseIfOpen(IDW_STPOPMENU);
    } else {
        SetSTMute(GetMuteTimerMinutes());
        if (secondCall) SetAudioVolume(0);
    }
    CloseIfOpen(IDW_SYSINFO);
}

void LightKey(HWND hwnd, int key, LPARAM lParam) {
    if (GetSystemState() == SYSTEM_PRE_CALL) return;
    CloseIfOpen(IDW_SYSINFO);
    if (!IsKeltixProtocol()) {
        phone_call(hwnd, CALL_CMD_LIGHT, 0);
        SetSTLight(1);
        return;
    }
    CUSTOM_KEY_ACTION action{};
    // An action is looked up only for keys without the call-logic mark; a lookup that returns 0
    // ends the key here, with nothing sent.
    if (lParam == kKeyFromCallLogic || SystemUiNeighbours().getCustomKeyAction(&action) == 0) return;
    switch (action.kind) {
        case 0:
            if (!ToCallWindow(key)) {
                phone_call(hwnd, CALL_CMD_UNLOCK2, 0);
                SetSTUnlock(1);
            }
            return;
        case 1:
            RequestNewWindow(WINFUNC_CALLOUT, 0, TYPE_FUNCWIN, IDW_CALLOUT, kCallGuardUnit);
            return;
        case 2:  // the entry's own call type chooses the call
            RequestNewWindow(WINFUNC_CALLOUT, action.address & 0xFF, TYPE_FUNCWIN, IDW_CALLOUT,
                             action.calltype);
            return;
        case 3:
            SetSTLight(1);
            // The address takes bits 8 to 15 and the order the low byte: address 5 with order 2
            // gives 0x0502.
            phone_call(hwnd, CALL_CMD_CAMERA, ((action.address & 0xFF) << 8) | kSwitchActuator);
            return;
        default:
            return;
    }
}

void MonitorKey(int key) {
    if (GetSystemState() == SYSTEM_PRE_CALL || FindOpen(IDW_POPWIN_RESET)) return;
    // An open call window comes first, then the busy popup, then the monitor list; a direct call
    // is made only when none of these applies.
    if (ToCallWindow(key)) return;
    if (Busy())
        RequestBusyPopup();
    else if (GetMonitorListStatus())
        RequestNewWindow(WINFUNC_MONITORVIEW, kMonitorViewPos, TYPE_FUNCWIN, IDW_INTERCOM, 0);
    else
        RequestManualCall(2);
}

void SettingsKey() {
    // Outside the test mode the keys come here, never to the calibration's own window; the key
    // is how a resident leaves a calibration the panel cannot complete.
    if (const HWND calibration = FindOpen(IDW_TOUCHCALIBRATION)) {
        SendNotifyMessage(calibration, MSG_KEYDOWN, KEY_SETTINGS, 0);
        return;
    }
    // The PIN and reset windows block the key. Otherwise it toggles the settings page, and closing
    // it takes the windows it hosts along.
    if (FindOpen(IDW_PINCODE) || FindOpen(IDW_POPWIN_RESET)) return;
    if (FindOpen(IDW_SETTINGS))
        CloseIfOpen(IDW_SETTINGS);
    else
        RequestNewWindow(WINFUNC_SETTINGS, 0, TYPE_FUNCWIN, IDW_SETTINGS, 0);
}

// Sets the state it is given instead of toggling, changes the volume whatever is playing, and
// sends no mute command of its own, unlike MuteKey.
void MuteFromBus(LPARAM lParam) {
    constexpr int kMutedLight = 6, kUnmutedLight = 8;
    if (lParam != 0) {
        SetSTMute(GetMuteTimerMinutes());
        SetAudioVolume(0);
        // The light follows the mute status read back after SetSTMute, not the request itself.
        if (IsScreenDark() && GetKeyLightStatus() == 1 && GetSTMuteStatus() > 0) SetLedOn(kMutedLight);
    } else {
        SetSTMute(0);
        SetAudioVolume(GetRingVolume());
        if (IsScreenDark() && GetKeyLightStatus() == 1) SetLedOff(kUnmutedLight);
    }
}

const char* PercentText(std::array<char, 20>& buffer, int value, int maximum) {
    // Integer division drops the fraction: 50 of 255 gives 5000 / 255, shown as 19%. A maximum of
    // 0 or less gives 0% instead of a division by zero.
    std::snprintf(buffer.data(), buffer.size(), "%d%%", maximum > 0 ? value * 100 / maximum : 0);
    return buffer.data();
}

}  // namespace

HWND GetSTBarWnd() {
    return state().stBar;
}
void SetSTBarWnd(HWND hwnd) {
    state().stBar = hwnd;
}
HWND GetPopMenuWnd() {
    return state().popMenu;
}
void SetPopMenuWnd(HWND hwnd) {
    state().popMenu = hwnd;
}
int GetVerMismatch() {
    return state().verMismatch;
}
void SetVerMismatch(int v) {
    state().verMismatch = v;
}
int GetSignalNewWin() {
    return state().signalNewWin;
}
void SetSignalNewWin(int v) {
    state().signalNewWin = v;
}
int GetCreatingNewWin() {
    return state().creatingNewWin;
}
void SetCreatingNewWin(int v) {
    state().creatingNewWin = v;
}

void BeginCreatingNewWin(HWND hwnd) {
    constexpr int kGuardTicks = 60;
    state().creatingNewWin = 1;
    // A guard timer already running is left alone, so a second request does not push its end
    // further away.
    if (!IsTimerInstalled(hwnd, TIMER_NEWWIN_GUARD)) SetTimer(hwnd, TIMER_NEWWIN_GUARD, kGuardTicks);
}

int IsScreenDark() {
    return GetLcdBackLightState() == 0 || FindOpen(IDW_SCREENSAVER) != 0 ? 1 : 0;
}

int IsDesktopReady() {
    // Compares the whole word: both bits must be set and no other one.
    return state().status == (DESKTOP_STATUS_PAINTED | DESKTOP_STATUS_STBAR_PAINTED) ? 1 : 0;
}

void SetDesktopStatusBit(std::uint32_t bit) {
    // fetch_or returns the word as it was before, so setting a bit that is already there prints
    // nothing. With the desktop painted first, the line appears when the status bar's bit arrives.
    const std::uint32_t before = state().status.fetch_or(bit);
    if (before != (before | bit) && IsDesktopReady()) {
        std::printf("station ready\n");
        std::fflush(stdout);
    }
}

int GetDesktopShowMode() {
    return state().showMode;
}

void SetDesktopShowMode(int mode) {
    state().showMode = mode;
}

void DealKeyUpCmd(HWND hwnd, int key, LPARAM lParam) {
    if (FindOpen(IDW_POPWIN_CLEANSCREEN) && key != KEY_UNLOCK) return;
    // The codes from KEY_TALK to KEY_SETTINGS are taken as one range; whatever in it has no case
    // of its own below reaches SettingsKey.
    if (key < KEY_TALK || key > KEY_SETTINGS) return;
    if (AdvanceKeySequence(key, lParam)) return;
    switch (key) {
        case KEY_TALK:
            TalkKey(key);
            return;
        case KEY_UNLOCK:
            UnlockKey(hwnd);
            return;
        case KEY_HARDMUTE:
            MuteKey(lParam);
            return;
        case KEY_OPENLIGHT:
            LightKey(hwnd, key, lParam);
            return;
        case KEY_SNAPSHOT:
            MonitorKey(key);
            return;
        default:
            SettingsKey();
            return;
    }
}

void DealDesktopCmd(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // The low 16 bits are the control's id, the next 16 the notification code: 0x00020005 is id 5
    // with code 2.
    const int id = static_cast<int>(wParam & 0xFFFF);
    const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
    if (id >= VORN_TILE_ID_FIRST && id <= kSceneTileLast) {
        // Only a scene tile notifies with its own channel; a light's click (code 0) is no scene.
        if (code == id - VORN_TILE_ID_FIRST) SystemUiNeighbours().broadcastSceneControlOFF(code);
        return;
    }
    switch (id) {
        case IDC_DESKTOP_SOS:
            if (code != ZELBN_LONGPRESS) return;
            phone_call(hwnd, CALL_CMD_CAMERA, kSosOrder);
            // Stays disabled until the SOS answer, command 13, enables it again, so the button
            // cannot send another order in between.
            EnableWindow(GetDlgItem(hwnd, IDC_DESKTOP_SOS), FALSE);
            return;
        case IDC_DESKTOP_SURVEILLANCE:
            // The monitor list wins over an open call window here, while MonitorKey asks the call
            // window first.
            if (GetMonitorListStatus())
                RequestNewWindow(WINFUNC_MONITORVIEW, kMonitorViewPos, TYPE_FUNCWIN, IDW_INTERCOM, 0);
            else if (SystemUiNeighbours().getPhoneWindow() != 0)
                SendNotifyMessage(static_cast<HWND>(SystemUiNeighbours().getPhoneWindow()), MSG_KEYUP, wParam,
                                  1);
            else if (Busy())
                RequestBusyPopup();
            else
                RequestManualCall(2);
            return;
        case IDC_DESKTOP_INTERCOM:
            RequestNewWindow(WINFUNC_INTERCOM, kMonitorViewPos, TYPE_FUNCWIN, IDW_INTERCOM, 0);
            return;
        case IDC_DESKTOP_GUARD:
            RequestNewWindow(WINFUNC_CALLOUT, 0, TYPE_FUNCWIN, IDW_CALLOUT, kCallGuardUnit);
            return;
        case IDC_DESKTOP_ACTUATOR:
            RequestNewWindow(WINFUNC_RELAYUI, 0, TYPE_FUNCWIN, IDW_RELAYUI, 0);
            return;
        case 13:  // the SOS answer
            RequestNewWindow(WINFUNC_POPWIN_SOS, 0, TYPE_POPWIN, IDW_POPWIN_SOS, lParam > 0 ? 0 : 1);
            EnableWindow(GetDlgItem(hwnd, IDC_DESKTOP_SOS), TRUE);
            return;
        case 15:  // the mute state from the bus
            MuteFromBus(lParam);
            return;
        case 17:  // the local-address answer
            // An open setup page receives the answer itself; without one the status is stored
            // directly.
            if (const HWND setup = FindOpen(IDW_SETUP))
                SendNotifyMessage(setup, MSG_COMMAND, 17, lParam);
            else
                SetIndoorStationAddrStatus(static_cast<int>(lParam));
            return;
        case 18:  // the local address changed: the pages showing it open anew
            // A page open over them stays, as it shows the change itself (the setup page hides the
            // address a hardware number replaced); they close once it ends.
            for (const int winid : {IDW_SETTINGS, IDW_SYSINFO})
                if (const HWND w = FindOpen(winid)) SendNotifyMessage(w, MSG_CLOSE, 0, 0);
            return;
        default:
            return;
    }
}

// Mode 2 shows the tiles and needs home automation on plus at least one control; mode 1 shows the
// five buttons, mode 0 neither. The mode is only stored here and ShowDesktopMode applies it.
void DecideDesktopMode() {
    if (GetHomeAutomationStatus() == 1 && SystemUiNeighbours().getVORNControlCount() >= 1)
        state().showMode = 2;
    else
        state().showMode = IsKeltixProtocol() ? 1 : 0;
}

void ShowDesktopMode(HWND hwnd, int mode) {
    SystemUiNeighbours().showVORNAllControls(mode == 2 ? SW_SHOW : SW_HIDE);
    for (const auto& b : kButtons) ShowWindow(GetDlgItem(hwnd, b.id), mode == 1 ? SW_SHOW : SW_HIDE);
    UpdateWindow(hwnd, TRUE);
}

void CreateDesktopControl(HWND hwnd) {
    for (const auto& b : kButtons) {
        const RECT rc{kButtonX, b.y, kButtonX + kButtonW, b.y + kButtonH};
        // Made without text: RetextDesktopControls fills all of them at the end and can be called
        // again alone to replace the texts in place.
        CreateButtonCtrl(hwnd, &rc, b.id, "", 0);
    }
    SetBTBKPicture(hwnd, IDC_DESKTOP_SOS, "./res/control/DES_AS_10_CF_244x59_sos_BLU.png");
    SetBTFunLineColor(hwnd, IDC_DESKTOP_SOS, RGB2Pixel(HDC_SCREEN, 246, 50, 71));
    // DealDesktopCmd accepts only the long-press code from this button, so without this setting it
    // could not send its order.
    SetBTLongPress(hwnd, IDC_DESKTOP_SOS, 1);
    SetBTLongPressTime(hwnd, IDC_DESKTOP_SOS, kSosLongPressSeconds);
    RetextDesktopControls(hwnd);
}

void RetextDesktopControls(HWND hwnd) {
    for (const auto& b : kButtons) SetWindowText(GetDlgItem(hwnd, b.id), GetText(b.textId));
}

// A growing list: any number of hosted windows is closed, the innermost first.
// The pages open over the window close with it: their modal loops would otherwise hold its own
// close back until each of them had ended by itself.
void CloseWithHosted(HWND hwnd) {
    if (!Open(hwnd)) return;
    // No collected handle is 0, so this spares none.
    CloseHosted(hwnd, 0);
    SendNotifyMessage(hwnd, MSG_CLOSE, 0, 0);
}

int Close_AllChildWindow(HWND hwnd) {
    return Open(hwnd) ? CloseHosted(hwnd, GetSTBarWnd()) : 0;
}

const char* GetSaturationText() {
    return PercentText(state().saturationText, GetSaturationVal(), GetSaturationMaxVal());
}

const char* GetContrastText() {
    return PercentText(state().contrastText, GetContrastVal(), GetContrastMaxVal());
}

void BroadcastTitleCornerTap(int x, int y) {
    constexpr int kCornerRight = 49, kCornerBottom = 34;
    // Both edges are inclusive and coordinate 0 is outside: (49, 34) counts, (50, 10) does not.
    if (x >= 1 && x <= kCornerRight && y >= 1 && y <= kCornerBottom)
        BroadcastMessage(MSG_TITLE_CORNER_TAP, 0, 0);
}

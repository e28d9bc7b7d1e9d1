// src/systemui/desktop_tick.cpp — the desktop's once-a-second housekeeping: audio-path resets
// while the screen is dark, the watchdog, the key combinations, the automatic phone test and the
// monkeys' watch, the PCBA auto-answer, the idle count that starts the screen saver and darkens
// the screen, the pending alerts, and the start-up steps that are tried again on this thread.
#include "desktop.h"
#include "driverinterface.h"
#include "miscellan.h"
#include "newwin.h"
#include "osa.h"
#include "osa_Time.h"
#include "osa_retry.h"
#include "phone_common.h"
#include "popwin.h"
#include "protocol.h"
#include "screensaver.h"
#include "systemConfig.h"
#include "systemui_neighbours.h"
#include "watchdog.h"
#include "winlist.h"

namespace {

constexpr int kAudioResetTicks = 299;
constexpr int kWatchdogBitDesktop = 8;
constexpr int kAudioResetMode = 10;
constexpr int kAudioIdleMode = 0;
constexpr int kAudioReinitMode = 255;
constexpr int kIdleCodecGain = 25;
constexpr int kRinging = 1;
constexpr int kDarkWithoutSaver = 30;  // idle seconds to the dark screen while the saver is off

struct Tick {
    int audioResetTicks = 0;
};

Tick& tick() {
    static Tick t;
    return t;
}

bool ScreenDark() {
    return IsScreenSaverRunning() != 0 || GetLcdBackLightState() == 0;
}

// Asked for in turn with the other changes of the audio path; the GUI thread goes on while
// the codec settles.
void ResetAudioPath() {
    Audio_ControlLater(kAudioResetMode);
    Audio_ControlLater(kAudioIdleMode);
}

// 03:51:23 and 15:51:23.
bool DailyResetTime() {
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    return now.u16Hour % 12 == 3 && now.u16Minute == 51 && now.u16Second == 23;
}

void ReinitCodec() {
    OSA_SleepMs(1);
    Audio_Control(kAudioReinitMode);
    OSA_SleepMs(1);
    SetIdleCodecGain(kIdleCodecGain);
    SetCx20707Protocol(IsKeltixProtocol() ? 1 : 2);
}

void CountIdleTime(HWND hwnd) {
    if (GetScreenSaverEnable() == 0 || IsScreenSaverAllowed() == 0 || GetLcdBackLightState() == 0) return;
    CountIdleSecond();
    const bool saverOn = GetScreensaverStatus() != 0;
    const int start = GetScreenSaverStartSeconds();
    if (IsScreenSaverRunning() == 0 && saverOn) {
        if (start <= 0) {
            ResetIdleTick();
        } else if (GetIdleTick() >= static_cast<std::uint32_t>(start)) {
            // A refused request is asked again on the next tick.
            ResetAudioPath();
            RequestNewWindow(WINFUNC_SCREENSAVER, 0, TYPE_FUNCWIN, IDW_SCREENSAVER, 0);
        }
    }
    const int off = GetScreenSaverOffSeconds();
    if (IsScreenSaverRunning() != 0 && off < 0) {
        ResetIdleTick();
        return;
    }
    const int limit = saverOn ? off : kDarkWithoutSaver;
    if (limit < 0 || GetIdleTick() < static_cast<std::uint32_t>(limit)) return;
    ResetAudioPath();
    ResetIdleTick();
    SetScreenSleep(1);
    CloseScreenSaver();
    Close_AllChildWindow(hwnd);
    ShowPendingKeyLights();
}

// The alert dialog of stored alerts: over the desktop, once no page and no other dialog is open.
void ShowPendingAlerts(HWND hwnd) {
    if (SystemUiNeighbours().alertGetTotal() <= 0) return;
    const HWND dialog = WLFindWindowByID(IDW_ALERT);
    const bool open = dialog != 0 && dialog != HWND_INVALID;
    if (!open) {
        HWND top = WLFindTopFuncWindow();
        if (top == 0 || top == HWND_INVALID) top = hwnd;
        if (top != hwnd || PopWindowOpenBesides(IDW_ALERT) != 0) return;
    } else {
        const HWND captured = CLFindWindowByID(IDW_ALERT);
        if (captured != 0 && captured != HWND_INVALID) return;
        SendMessage(dialog, MSG_CLOSE, 0, 0);
    }
    SetDesktopFunctionId(0);
    SystemUiNeighbours().alertDialog(hwnd, 0, 0);
}

}  // namespace

int DesktopIdleTick(HWND hwnd) {
    Tick& t = tick();
    if (t.audioResetTicks > kAudioResetTicks) {
        if (ScreenDark()) {
            ResetAudioPath();
            CLDeleteAllWindow();
        }
        t.audioResetTicks = 0;
    }
    ++t.audioResetTicks;
    if (ScreenDark() && DailyResetTime()) ReinitCodec();
    FeedWatchDogEx(kWatchdogBitDesktop);
    OSA_RetryOnTick();
    if (DoSpecKeyRestore() != 0) return 1;
    DoEngineerMode();
    if (SystemUiNeighbours().getAutoTestState() == 1) SystemUiNeighbours().autoTestWatchMonkeys();
    if (SystemUiNeighbours().getAutoTestState() == 1 && SystemUiNeighbours().isAutoPhoneTestRunning() == 1) {
        SystemUiNeighbours().countPhoneTestTime(SystemUiNeighbours().getPhoneUiState());
        SystemUiNeighbours().autoPhoneTestTick();
    }
    if (SystemUiNeighbours().getPcbaTestState() == 1 && SystemUiNeighbours().getPhoneUiState() == kRinging)
        SendKeyMsgToPhoneThr(0, KEY_TALK);
    CountIdleTime(hwnd);
    OpenHeldPopWindows(hwnd);
    ShowPendingAlerts(hwnd);
    return 0;
}

// src/systemui/systemui_neighbours.h — what the desktop, the status bar, its menus, the pop-ups
// and the screen saver call in the libraries above them (the boot screen, the call windows, the
// records, the settings, the test mode and the home-automation link), handed over once at
// start-up, before any thread runs (SetApplicationHooks). Until then each does what its default
// says: a station with nothing above the system UI.
#pragma once
#include <cstdint>

#include "minigui.h"
#include "osa_Time.h"

struct PHONE_TEST_INIT_PARAM;

// What the programmable key does now, from its stored row and the current lists.
struct CUSTOM_KEY_ACTION {
    int kind;      // 0 second lock, 1 guard unit, 2 call-out entry, 3 switch actuator, 4 nothing
    int address;   // kinds 2 and 3: the entry's address; else 0
    int calltype;  // kind 2: the entry's call type; else not written
};

// Types of the language page: from the settings menu; after a factory reset (greets with
// "Reset Default success!"); at the first start (the whole screen, the saver off); asked for
// again through the settings menu. The last three have no Back.
constexpr int LANGUAGE_FROM_MENU = 0;
constexpr int LANGUAGE_AFTER_RESET = 2;
constexpr int LANGUAGE_FIRST_START = 3;
constexpr int LANGUAGE_ASKED = 4;
// PIN types of the hidden menus' dialog (ePinType): the menu an accepted code opens.
constexpr int eTestMode = 114;      // the test mode, window 193
constexpr int eEngineerMode = 115;  // the engineer page, window 196

struct SYSTEMUI_NEIGHBOURS {
    // ---- the boot screen
    HWND (*getBootScreenWnd)() = [] { return HWND{0}; };  // none shown: nothing to close

    // ---- the call windows
    // No key programmed: the light key does nothing under Keltix.
    int (*getCustomKeyAction)(CUSTOM_KEY_ACTION*) = [](CUSTOM_KEY_ACTION*) { return 0; };
    int (*getPhoneUiState)() = [] { return 0; };                            // no call window: idle
    std::uintptr_t (*getPhoneWindow)() = [] { return std::uintptr_t{0}; };  // no call window open
    // An empty monitor list that keeps nothing: a station's cameras are not listed.
    std::int32_t (*monitorGetAddr)(std::int16_t) = [](std::int16_t) { return std::int32_t{0}; };
    int (*monitorGetTotal)() = [] { return 0; };
    int (*monitorAddRecord)(std::uint32_t, std::int32_t, const char*) = [](std::uint32_t, std::int32_t,
                                                                           const char*) { return 0; };
    int (*monitorInsertRecord)(std::int16_t, std::uint32_t, std::int32_t, const char*) =
        [](std::int16_t, std::uint32_t, std::int32_t, const char*) { return 0; };

    // ---- the records
    int (*callHistoryMissCallTotal)() = [] { return 0; };              // no call history: no missed call
    int (*closeSnapCopyWindow)() = [] { return 0; };                   // no snapshot copy to close
    std::int16_t (*vmGetNewTotal)() = [] { return std::int16_t{0}; };  // no voice message

    // ---- the settings
    // No schedule page to update; no period ticked, so a timed unlock ends by its count-down.
    void (*autoUnlockEnableTimeSelect)(HWND, int) = [](HWND, int) {};
    int (*autoUnlockGetPeriodSelect)() = [] { return 0; };
    int (*doUnmute)(HWND, int, int) = [](HWND, int, int) { return 0; };  // the mute menu's row: nothing
    // No summer-time table: the dates stay as given and every time counts as later, so no
    // change of the clock falls due.
    int (*getSummerTimeChangeDate)(DATE_TIME_S*, int) = [](DATE_TIME_S*, int) { return 0; };
    int (*tcDateTimeCmp)(const DATE_TIME_S*, const DATE_TIME_S*) = [](const DATE_TIME_S*,
                                                                      const DATE_TIME_S*) { return 1; };
    // The pages: none opens (the PIN dialog answers Cancel, the reset resets nothing).
    void (*languageSetting)(HWND, int, int) = [](HWND, int, int) {};
    int (*pinCodeEntry)(HWND, int, int) = [](HWND, int, int) { return 0; };
    int (*resetFactoryDefault)() = [] { return 0; };
    int (*settings)(HWND, int, int) = [](HWND, int, int) { return 0; };  // the settings menu
    void (*touchCalibration)(HWND) = [](HWND) {};
    // No schedule: no alarm to deal with, no list to rebuild after a clock change.
    int (*tcDealRTCAlarm)() = [] { return 0; };
    int (*tcNotifyUpdate)(int) = [](int result) { return result; };
    int (*tcUpdateList)() = [] { return 0; };

    // ---- the test mode: none runs
    void (*autoTestWatchMonkeys)() = [] {};
    int (*dealMonkeyTest)(int) = [](int) { return 0; };
    void (*fct2Test)(HWND, int) = [](HWND, int) {};  // no factory-test dialog
    int (*getAutoTestState)() = [] { return 0; };
    int (*getPcbaTestState)() = [] { return 0; };
    int (*getTestModeState)() = [] { return 0; };
    void (*autoPhoneTestTick)() = [] {};
    void (*countPhoneTestTime)(int) = [](int) {};
    int (*isAutoPhoneTestRunning)() = [] { return 0; };
    void (*startAutoPhoneTest)(const PHONE_TEST_INIT_PARAM*) = [](const PHONE_TEST_INIT_PARAM*) {};
    void (*stopAutoPhoneTest)() = [] {};

    // ---- the home-automation link: no tiles, no channels, no alerts
    // The alert history keeps nothing, and its dialog opens nothing.
    void (*alertDelLastInfo)(int) = [](int) {};
    int (*alertGetCount)(int) = [](int) { return 0; };
    int (*alertGetTotal)() = [] { return 0; };
    void (*alertPushInfo)(int, const char*, const char*, std::uint32_t,
                          int) = [](int, const char*, const char*, std::uint32_t, int) {};
    int (*alertDialog)(HWND, int, int) = [](HWND, int, int) { return 0; };
    // Nothing to wait for: the configuration counts as running (2), with no tile made, so the
    // desktop makes its own buttons at once.
    int (*getVORNCfgState)() = [] { return 2; };
    int (*createVORNAllControls)(HWND) = [](HWND) { return 0; };
    int (*getVORNControlCount)() = [] { return 0; };
    void (*showVORNAllControls)(int) = [](int) {};
    int (*updateVORNControlStatus)(int, int, LPARAM) = [](int, int, LPARAM) { return 0; };
    void (*broadcastSceneControlOFF)(int) = [](int) {};
    void (*registerVORNTileControls)() = [] {};
    void (*unregisterVORNTileControls)() = [] {};
    // No channel of any type (-1), and commands to none go nowhere.
    int (*findVORNChannelByType)(int) = [](int) { return -1; };
    int (*findVORNChannelByTypeNth)(int, int) = [](int, int) { return -1; };
    void (*sendOnOffCommand)(int, int) = [](int, int) {};
    void (*sendOnOffSceneCommand)(int, int) = [](int, int) {};
    // No zone table: a zone's alert is dropped.
    int (*getVORNZoneInfo)(int, int*, char*, char*) = [](int, int*, char*, char*) { return 0; };
    // Nothing to ask the link or load for its pages.
    int (*sendVORNSystemInfoRequest)() = [] { return 0; };
    void (*readVORNAllChannelStatus)() = [] {};
    void (*readVORNWindowStatus)() = [] {};
    void (*requestVORNAlarmInfo)(int) = [](int) {};
    void (*loadVORNPagePictures)(int) = [](int) {};
};
void SystemUi_SetNeighbours(const SYSTEMUI_NEIGHBOURS& neighbours);
const SYSTEMUI_NEIGHBOURS& SystemUiNeighbours();

// src/main/startup.cpp — the application's start-up in its fixed order on the main thread, the
// desktop's loop, and the shut-down once that loop has ended.
#include <pthread.h>
#include <sched.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "DictionaryCfg.h"
#include "appver.h"
#include "autounlock_interface.h"
#include "blackwhitelist.h"
#include "bootscreen.h"
#include "buildstamp.h"
#include "bus_frame_log.h"
#include "callhistory.h"
#include "cameranum.h"
#include "desktop.h"
#include "driverinterface.h"
#include "intercom.h"
#include "main.h"
#include "mediainterface.h"
#include "minigui.h"
#include "miscellan.h"
#include "monitor.h"
#include "onCfgFile.h"
#include "osa.h"
#include "osa_Time.h"
#include "osa_dir.h"
#include "osa_file.h"
#include "osa_mem.h"
#include "osa_retry.h"
#include "osa_thr.h"
#include "pf_console.h"
#include "phone_common.h"
#include "relay.h"
#include "rtc_common.h"
#include "settings.h"
#include "swrtc.h"
#include "systemConfig.h"
#include "testmode.h"
#include "uart.h"
#include "uart0.h"
#include "uiservices.h"
#include "voicemessage.h"
#include "vorn_thread.h"
#include "watchdog.h"

namespace {

constexpr std::uint16_t kEarliestYear = 2011;
constexpr int kUartStack = 64 * 1024;
constexpr int kUartRxPriority = 50;
constexpr int kUartSndPriority = 49;
constexpr unsigned kHomeAutomationPauseMs = 3000;
constexpr int kKeyLightOutput = 4;
constexpr int kIdleCodecGain = 25;

// Kept for the shut-down: the two bus threads of the thread service, the phone and call threads.
struct BusThreads {
    OSA_ThrHndl uartRx{};
    pthread_t phone{};
    pthread_t call{};
    OSA_ThrHndl uartSnd{};
};

// The media and timer threads already run by then: ending through the static destructors
// would abort on them, so the process ends at once, its reason printed.
[[noreturn]] void StartFailed(const char* what) {
    std::perror(what);
    std::fflush(nullptr);
    std::_Exit(1);
}

void ReadProtocol(int argc, const char* argv[]) {
    if (argc >= 2) SetSystemProtocol(std::atoi(argv[1]));
    std::puts(IsKeltixProtocol() ? "\nThe current system protocol is Keltix."
                                 : "\nThe current system protocol is Vallorn.");
    std::fflush(stdout);
    std::fprintf(stderr, "\n Build at: %s %s \n", BuildDate(), BuildTime());
    std::printf("\n Build at: %s %s \n", BuildDate(), BuildTime());
    std::fflush(stdout);
}

void StartPlatform() {
    InitMemManage();
    ShowCursor(FALSE);
    SetDefaultSysDateTime(kEarliestYear);
    OSA_GetWorkDir();  // every relative path of the station starts here from now on
    OSA_GetUserDir();
    OSA_RemoveLeftOverTemporaries();
    OSA_GetVFAT();
    OSA_ThrHndl self{};
    if (OSA_GetSelfThrHandle(&self)) OSA_SetThrPri(&self, OSA_GetThrPri(&self) + 1);
    ABS_Media_Init();
    OSA_StartOrRetryLater("audio chip detection", [] { return InitAudioDevice() == 0; });
    ABS_Timer_Init();
    socket_init();
    std::printf("-----------------------------------------newprio=%d\n", sched_get_priority_max(SCHED_FIFO));
    std::fflush(stdout);
    OSA_StartOrRetryLater("watchdog", [] { return StartWatchDogEx(WATCHDOG_MASK_DEFAULT) == 1; });
    OSA_InitTimer();
    InitSWRtc(SWRtcCallBack, SWRtcAlarmCallBack);
}

void StartBusThreads(BusThreads& t) {
    if (OSA_thrCreate(&t.uartRx, StartUartRxMain, kUartRxPriority, kUartStack, nullptr) != 0)
        StartFailed("Create pthread error! (UART receive thread)");
    if (pthread_create(&t.phone, nullptr, StartRoomStateMain, nullptr) != 0)
        StartFailed("Create pthread error! (phone thread)");
    if (pthread_create(&t.call, nullptr, StartRoomCallMain, nullptr) != 0)
        StartFailed("Create call pthread error!");
    if (OSA_thrCreate(&t.uartSnd, StartUartSndMain, kUartSndPriority, kUartStack, nullptr) != 0)
        StartFailed("Create pthread error! (UART send thread)");
}

void StartHomeAutomation() {
    StartUart0();
    StartVORNRecvThread();
    OSA_StartOrRetryLater("arming dictionary", [] { return DictionaryCfgInit() == 1; });
    OSA_SleepMs(kHomeAutomationPauseMs);
}

// A missing system.cfg, or a first start, makes the desktop ask for the language first.
void CheckFirstBoot() {
    if (!OSA_FileIsExist("system.cfg") || IsFirstBoot()) SetLanguageReset(1);
}

// The board's lights as the settings have them.
bool ShowLightSettings() {
    const int lights = GetKeyLightStatus() == 1 ? SetLedOn(kKeyLightOutput) : SetLedOff(kKeyLightOutput);
    return SetLcdBrightness(static_cast<std::int16_t>(GetBrightnessVal())) == 1 && lights == 0;
}

void StartSettings() {
    // Nothing after this goes right without the settings: their language, their door-open code.
    OSA_StartOrWait("settings", CfgInit);
    OSA_StartOrRetryLater("key light and backlight level", ShowLightSettings);
}

// Each store that the system had no file handle or memory for is tried again (osa_retry.h).
void LoadStores() {
    InitMisce();
    OSA_StartOrRetryLater("call-out list", [] { return CallOutInit() == 1; });
    OSA_StartOrRetryLater("relay list", [] { return RelayInit() == 1; });
    OSA_StartOrRetryLater("monitor list", [] { return MonitorInit() == 1; });
    ClearCameraNum();
    OSA_StartOrRetryLater("camera counts", [] { return LoadCameraNumFile() != 1; });
    AutoUnlockTCRegister();
    TCInit();
    // The auto-unlock store is the GUI thread's.
    OSA_StartOrRetryOnTick("auto-unlock settings", [] { return AutoUnlockReadCfg() != nullptr; });
    OSA_StartOrRetryLater("black and white lists", [] { return BWListInit() == 1; });
    UIInit();
    // The Vallorn protocol has no voice messages.
    if (IsKeltixProtocol()) OSA_StartOrRetryLater("voice messages", [] { return VMInit() == 1; });
    CallHistoryUIInit();
    LoadLanguageSettingBmp();
}

// The codec's talk path and the misc-control switches for the bus protocol.
bool SetUpAudioForProtocol() {
    SetIdleCodecGain(kIdleCodecGain);
    const int codec = SetCx20707Protocol(IsKeltixProtocol() ? 1 : 2);
    return codec == 0 && SetMiscProtocol(IsKeltixProtocol() ? 1 : 0) == 0;
}

void ShutDown(BusThreads& t) {
    OSA_StopRetries();  // nothing is started any more under what ends now
    CloseBootScreen();
    JoinTestModeWorkers();
    StopStartedMonkeys();
    CallHistoryUIDeInit();
    UIDeInit();
    UnloadLanguageSettingBmp();
    CallOutDeInit();
    RelayDeInit();  // the monitor list stays open
    TCDeInit();
    BWListDeInit();
    DeInitSWRtc();
    OSA_DeinitTimer();
    // The phone and call threads end when their sockets close; nothing is cancelled.
    socket_stop();
    OSA_thrJoin(&t.phone);
    OSA_thrJoin(&t.call);
    StopBusLink();
    OSA_thrJoin(&t.uartRx);
    OSA_thrJoin(&t.uartSnd);
    AwaitBusFrameLogWritten();  // the link's last lines come before the shut-down's
    CloseWatchDog();
    socket_deinit();
    // The receive task answers the module through the link's queue: it ends before the queue's
    // socket closes, whose number could otherwise be another file's by its next send.
    WaitVORNRecvThread();
    DeInitUart0();
    DictionaryCfgDeInit();
    DeInitMisce();
    DeInitFont();
    DeInitMemManage();
}

}  // namespace

int MiniGUIMain(int argc, const char* argv[]) {
    ReadProtocol(argc, argv);
    StartPlatform();
    PF_Trace("[start] platform started\n");
    BusThreads threads;
    StartBusThreads(threads);
    AppVerInit();
    PF_Trace("[start] bus threads started, version read\n");
    StartHomeAutomation();
    PF_Trace("[start] home-automation link opened, its pause over\n");
    InitFont();
    UIPreInit();
    PF_Trace("[start] fonts and GUI prepared\n");
    CheckFirstBoot();
    StartSettings();
    PF_Trace("[start] settings read\n");
    // After the settings: the boot screen's texts are in the station's language from the start.
    BootScreen();
    PF_Trace("[start] boot screen shown\n");
    LoadStores();
    OSA_StartOrRetryLater("audio path for the protocol", SetUpAudioForProtocol);
    PF_Trace("[start] stores loaded\n");

    DesktopMainLoop();

    ShutDown(threads);
    std::printf("stopped\n");
    std::fflush(stdout);
    return 0;
}

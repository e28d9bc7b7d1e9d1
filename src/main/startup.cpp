// src/main/startup.cpp — the indoor-station application: start-up in the station's order, then
// waiting for SIGINT or SIGTERM, then shut-down in the reverse order.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "blackwhitelist.h"
#include "cameranum.h"
#include "driverinterface.h"
#include "main.h"
#include "mediainterface.h"
#include "onCfgFile.h"
#include "osa.h"
#include "osa_Time.h"
#include "osa_dir.h"
#include "osa_mem.h"
#include "osa_thr.h"
#include "pf_root.h"
#include "pf_screen_signal.h"
#include "phone.h"
#include "phone_common.h"
#include "rtc_common.h"
#include "swrtc.h"
#include "uart.h"
#include "voicemessage.h"
#include "watchdog.h"

namespace {

constexpr int kUartStack = 64 * 1024;
constexpr int kUartRxPriority = 50;
constexpr int kUartSndPriority = 49;
constexpr std::uint16_t kEarliestYear = 2011;

struct Threads {
    OSA_ThrHndl uartRx{};
    OSA_ThrHndl phone{};
    OSA_ThrHndl call{};
    OSA_ThrHndl uartSnd{};
};

[[noreturn]] void StartFailed(const char* what) {
    std::perror(what);
    std::exit(1);
}

void StartPlatform() {
    InitMemManage();
    SetDefaultSysDateTime(kEarliestYear);
    OSA_GetUserDir();  // made when missing
    OSA_ThrHndl self = pthread_self();
    OSA_SetThrPri(&self, OSA_GetThrPri(&self) + 1);
    ABS_Media_Init();  // a failed codec system only fails the later media calls
    InitAudioDevice();
    ABS_Timer_Init();
}

void StartServices() {
    if (socket_init() != 0) StartFailed("socket_init");
    StartWatchDogEx(WATCHDOG_MASK_DEFAULT);
    OSA_InitTimer();
    InitSWRtc(SWRtcCallBack, SWRtcAlarmCallBack);
}

void StartThreads(Threads& t) {
    if (OSA_thrCreate(&t.uartRx, StartUartRxMain, kUartRxPriority, kUartStack, nullptr) != 0)
        StartFailed("Create pthread error!");
    if (pthread_create(&t.phone, nullptr, StartRoomStateMain, nullptr) != 0)
        StartFailed("Create pthread error!");
    if (pthread_create(&t.call, nullptr, StartRoomCallMain, nullptr) != 0)
        StartFailed("Create call pthread error!");
    if (OSA_thrCreate(&t.uartSnd, StartUartSndMain, kUartSndPriority, kUartStack, nullptr) != 0)
        StartFailed("Create pthread error!");
}

void LoadStationData() {
    ClearCameraNum();
    LoadCameraNumFile();
    BWListInit();
    if (IsKeltixProtocol()) VMInit();  // the Vallorn protocol has no voice messages
}

// The talk path of the codec and the misc-control switches for the bus protocol.
void SetUpAudioForProtocol() {
    constexpr int kIdleCodecGain = 25;
    SetIdleCodecGain(kIdleCodecGain);
    SetCx20707Protocol(IsKeltixProtocol() ? 1 : 2);
    SetMiscProtocol(IsKeltixProtocol() ? 1 : 0);
}

void ShutDown(Threads& t) {
    BWListDeInit();
    DeInitSWRtc();
    OSA_DeinitTimer();
    CloseWatchDog();
    socket_stop();
    OSA_thrJoin(&t.phone);
    OSA_thrJoin(&t.call);
    StopBusLink();
    OSA_thrJoin(&t.uartRx);
    OSA_thrJoin(&t.uartSnd);
    socket_deinit();
    // No desktop yet, whose window's end would stop the media layer.
    ABS_Media_DeInit();
    DeInitMemManage();
}

}  // namespace

int main(int argc, char** argv) {
    PF_RequireRoot();
    PF_WriteScreenOnSignal();  // until the GUI answers the screenshot signal itself
    SetSystemProtocol(argc > 1 ? std::atoi(argv[1]) : 0);
    std::printf("\nThe current system protocol is %s.\n", IsKeltixProtocol() ? "Keltix" : "Vallorn");
    std::printf("Build time: %s %s\n", __DATE__, __TIME__);
    std::fflush(stdout);

    // Every thread inherits the blocked stop signals; only sigwait below takes them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    Threads threads;
    StartPlatform();
    CfgInit();
    StartServices();
    StartThreads(threads);
    LoadStationData();
    SetUpAudioForProtocol();

    // No desktop yet: the station is idle and its phone ready as soon as it has started.
    SetSystemState(SYSTEM_IDLE);
    SetPhoneReadyFlag(1);
    // The desktop asks for the own address at its start; without it, start-up does.
    QueryIndoorStationNum();
    std::printf("station ready\n");
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stop, &sig);
    std::printf("stopping on signal %d\n", sig);
    ShutDown(threads);
    std::printf("stopped\n");
    return 0;
}

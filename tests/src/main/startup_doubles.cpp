// tests/src/main/startup_doubles.cpp — recording stand-ins for every service the start-up calls.
// The threads' entries do nothing; the threads made with pthread_create are real and are joined.
#include "startup_doubles.h"

#include <pthread.h>

#include <cstdint>
#include <functional>
#include <string>

#include "DictionaryCfg.h"
#include "appver.h"
#include "autounlock_interface.h"
#include "blackwhitelist.h"
#include "bootscreen.h"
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

StartupWorld& World() {
    static StartupWorld w;
    return w;
}

namespace {
void Note(const std::string& call) {
    World().calls.push_back(call);
}
// Builds the text the tests compare literally: ShowCursor with show 0 becomes "ShowCursor(0)",
// without spaces. A long long holds each argument type passed here without changing its value.
void Note(const std::string& name, long long argument) {
    Note(name + "(" + std::to_string(argument) + ")");
}
}  // namespace

// Platform services.
void InitMemManage() {
    Note("InitMemManage");
}
int DeInitMemManage() {
    Note("DeInitMemManage");
    return 0;
}
int ShowCursor(BOOL show) {
    Note("ShowCursor", show);
    return 0;
}
void SetDefaultSysDateTime(std::uint16_t year) {
    Note("SetDefaultSysDateTime", year);
}
const char* OSA_GetWorkDir() {
    Note("OSA_GetWorkDir");
    return "/usr/app/";
}
const char* OSA_GetUserDir() {
    Note("OSA_GetUserDir");
    return "/usr/mnt/userdata/";
}
void OSA_RemoveLeftOverTemporaries() {
    Note("OSA_RemoveLeftOverTemporaries");
}
const char* OSA_GetVFAT() {
    Note("OSA_GetVFAT");
    return "/vfat";
}
int OSA_GetSelfThrHandle(OSA_ThrHndl* out) {
    *out = pthread_self();
    return 1;
}
// ExpectedSteps holds OSA_SetThrPri(21), one above this answer, so the two numbers have to change
// together.
int OSA_GetThrPri(OSA_ThrHndl*) {
    return 20;
}
int OSA_SetThrPri(OSA_ThrHndl*, int priority) {
    Note("OSA_SetThrPri", priority);
    return 1;
}
// Records the wait but does not sleep, so the start-up's 3000 ms pause costs the tests no time.
int OSA_SleepMs(unsigned int ms) {
    Note("OSA_SleepMs", ms);
    return 0;
}
// Each step is tried once, as when nothing refuses it.
bool OSA_StartOrRetryLater(const char*, std::function<bool()> start) {
    // Runs the step on the caller's thread and passes its result on. Only calls made inside the
    // step reach the list; the retry wrapper itself leaves no line.
    return start();
}
bool OSA_StartOrRetryOnTick(const char*, std::function<bool()> start) {
    return start();
}
bool OSA_StartOrWait(const char*, const std::function<bool()>& start, int) {
    return start();
}
void OSA_StopRetries() {
    Note("OSA_StopRetries");
}
int OSA_InitTimer() {
    Note("OSA_InitTimer");
    return 1;
}
void OSA_DeinitTimer() {
    Note("OSA_DeinitTimer");
}
int InitSWRtc(SWRTC_CALLBACK tick, SWRTC_CALLBACK alarm) {
    Note(tick == SWRtcCallBack && alarm == SWRtcAlarmCallBack ? "InitSWRtc(station callbacks)"
                                                              : "InitSWRtc(?)");
    return 0;
}
int DeInitSWRtc() {
    Note("DeInitSWRtc");
    return 0;
}
int SWRtcCallBack(int) {
    return 0;
}
int SWRtcAlarmCallBack(int) {
    return 0;
}
int StartWatchDogEx(int mask) {
    Note("StartWatchDogEx", mask);
    return 0;
}
int CloseWatchDog() {
    Note("CloseWatchDog");
    return 1;
}
int OSA_FileIsExist(const char* path) {
    Note(std::string("OSA_FileIsExist(") + path + ")");
    // One flag answers for every path, not just system.cfg; the path asked for shows only in the
    // list.
    return World().systemCfgExists ? 1 : 0;
}
int InitAudioDevice() {
    Note("InitAudioDevice");
    return 0;
}
void SetIdleCodecGain(int gain) {
    Note("SetIdleCodecGain", gain);
}
int SetCx20707Protocol(int code) {
    Note("SetCx20707Protocol", code);
    return 0;
}
int SetMiscProtocol(int code) {
    Note("SetMiscProtocol", code);
    return 0;
}
int SetLedOn(int n) {
    Note("SetLedOn", n);
    return 0;
}
int SetLedOff(int n) {
    Note("SetLedOff", n);
    return 0;
}
int SetLcdBrightness(std::int16_t level) {
    Note("SetLcdBrightness", level);
    return 1;
}

// The bus threads: the two of the thread service are recorded, not started.
void* StartUartRxMain(void*) {
    return nullptr;
}
void* StartUartSndMain(void*) {
    return nullptr;
}
void* StartRoomStateMain(void*) {
    return nullptr;
}
void* StartRoomCallMain(void*) {
    return nullptr;
}
int OSA_thrCreate(OSA_ThrHndl*, OSA_ThrEntryFunc entry, int priority, int stackSize, void*) {
    // Entries are told apart by address, so the list shows which thread was asked for, as in
    // "OSA_thrCreate(StartUartRxMain,50,65536)"; another entry shows as "?". The caller's handle
    // is not written, so one that was 0 stays 0.
    const char* name = entry == StartUartRxMain    ? "StartUartRxMain"
                       : entry == StartUartSndMain ? "StartUartSndMain"
                                                   : "?";
    Note(std::string("OSA_thrCreate(") + name + "," + std::to_string(priority) + "," +
         std::to_string(stackSize) + ")");
    return 0;
}
int OSA_thrJoin(OSA_ThrHndl* handle) {
    Note("OSA_thrJoin");
    // A handle of 0 is taken as no thread, since pthread_join needs a real one. Any other handle
    // is really joined, so that thread has ended when this returns.
    if (*handle != 0) pthread_join(*handle, nullptr);
    return 0;
}
void socket_init() {
    Note("socket_init");
}
void socket_stop() {
    Note("socket_stop");
}
void socket_deinit() {
    Note("socket_deinit");
}
void StopBusLink() {
    Note("StopBusLink");
}
void AwaitBusFrameLogWritten() {
    Note("AwaitBusFrameLogWritten");
}
void ClearCameraNum() {
    Note("ClearCameraNum");
}
int LoadCameraNumFile() {
    Note("LoadCameraNumFile");
    return 0;
}

// Media layer and configuration.
int ABS_Media_Init() {
    Note("ABS_Media_Init");
    return 0;
}
int ABS_Timer_Init() {
    Note("ABS_Timer_Init");
    return 0;
}
bool CfgInit() {
    Note("CfgInit");
    return true;
}
// Leaves no line: the tests see the answer through its effect, 1 giving SetLedOn(4) and 0 giving
// SetLedOff(4).
int GetKeyLightStatus() {
    return World().keyLight;
}
int GetBrightnessVal() {
    return World().brightness;
}

// The shell.
void InitFont() {
    Note("InitFont");
}
void DeInitFont() {
    Note("DeInitFont");
}
void UIPreInit() {
    Note("UIPreInit");
}
void UIInit() {
    Note("UIInit");
}
void UIDeInit() {
    Note("UIDeInit");
}
void CloseBootScreen() {
    Note("CloseBootScreen");
}
void JoinTestModeWorkers() {
    Note("JoinTestModeWorkers");
}
void StopStartedMonkeys() {
    Note("StopStartedMonkeys");
}
int BootScreen() {
    Note("BootScreen");
    return 0;
}
int IsFirstBoot() {
    Note("IsFirstBoot");
    // The line matters as much as the answer: the first-boot test expects no call at all when
    // system.cfg is missing.
    return World().firstBoot ? 1 : 0;
}
void SetLanguageReset(int flag) {
    Note("SetLanguageReset", flag);
}
int InitMisce() {
    Note("InitMisce");
    return 0;
}
void DeInitMisce() {
    Note("DeInitMisce");
}
// Returns at once, so a single MiniGUIMain call goes on to the shut-down and the tests get both
// halves in one list.
int DesktopMainLoop() {
    Note("DesktopMainLoop");
    return 0;
}

// The upper subsystems.
int AppVerInit() {
    Note("AppVerInit");
    return 0;
}
int StartUart0() {
    Note("StartUart0");
    return 0;
}
void DeInitUart0() {
    Note("DeInitUart0");
}
int StartVORNRecvThread() {
    Note("StartVORNRecvThread");
    return 0;
}
void WaitVORNRecvThread() {
    Note("WaitVORNRecvThread");
}
int DictionaryCfgInit() {
    Note("DictionaryCfgInit");
    return 0;
}
void DictionaryCfgDeInit() {
    Note("DictionaryCfgDeInit");
}
int CallOutInit() {
    Note("CallOutInit");
    return 1;
}
void CallOutDeInit() {
    Note("CallOutDeInit");
}
int RelayInit() {
    Note("RelayInit");
    return 1;
}
void RelayDeInit() {
    Note("RelayDeInit");
}
int MonitorInit() {
    Note("MonitorInit");
    return 1;
}
void AutoUnlockTCRegister() {
    Note("AutoUnlockTCRegister");
}
int TCInit() {
    Note("TCInit");
    return 0;
}
// Hands out no configuration; the start-up is expected to go on to BWListInit regardless.
AUTOUNLOCK_CFG* AutoUnlockReadCfg() {
    Note("AutoUnlockReadCfg");
    return nullptr;
}
int TCDeInit() {
    Note("TCDeInit");
    return 1;
}
int BWListInit() {
    Note("BWListInit");
    return 1;
}
void BWListDeInit() {
    Note("BWListDeInit");
}
int VMInit() {
    Note("VMInit");
    return 1;
}
void CallHistoryUIInit() {
    Note("CallHistoryUIInit");
}
void CallHistoryUIDeInit() {
    Note("CallHistoryUIDeInit");
}
void LoadLanguageSettingBmp() {
    Note("LoadLanguageSettingBmp");
}
// Expected after UIDeInit although the loading comes after UIInit, so these pictures are not
// released in strict reverse order.
void UnloadLanguageSettingBmp() {
    Note("UnloadLanguageSettingBmp");
}

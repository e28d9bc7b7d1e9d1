// src/main/layer_hooks.cpp
#include "desktop.h"
#include "main.h"
#include "mediainterface.h"
#include "miscellan.h"
#include "newwin.h"
#include "phone.h"
#include "phone_common.h"
#include "popwin.h"
#include "public_neighbours.h"
#include "rtc_common.h"
#include "uiservices.h"

void SetApplicationHooks() {
    Public_SetNeighbours({.getSystemState = GetSystemState,
                          .sendDesktopMsgToPhoneThr = SendDesktopMsgToPhoneThr,
                          .sendIntraCmd = SendIntraCmd,
                          .messageBoxEx = MessageBoxEx});
    SetWindowFunctions({.manualCall = ManualCall,
                        .manualCall2 = ManualCall2,
                        .callOutWindow = CallOutWindow,
                        .monitorViewWindow = MonitorViewWindow,
                        .intercomWindow = IntercomWindow,
                        .relayUi = RelayUi,
                        .screenSaver = ScreenSaver,
                        .settings = Settings,
                        .voiceMessage = VoiceMessage,
                        .testMode = TestMode,
                        .engineerSetting = EngineerSetting,
                        .systemInformation = SystemInformation,
                        .callHistory = CallHistory,
                        .weatherInfoWindow = WeatherInfoWindow,
                        .windowInfoWindow = WindowInfoWindow,
                        .kestroInfoWindow = KestroInfoWindow,
                        .popWinCleanScreen = PopWin_CleanScreen,
                        .stPopMenu = STPopMenu,
                        .timeSetting = TimeSetting,
                        .volumeSetting = VolumeSetting,
                        .autoUnlockSetting = AutoUnlockSetting,
                        .popWinSos = PopWin_SOS,
                        .popWinSdcardOut = PopWin_SdcardOut,
                        .popWinSystemBusy = PopWin_SystemBusy,
                        .popWinPleaseWait = PopWin_Please_Wait,
                        .popWinPhoneErrorNotice = PopWin_PhoneErrorNotice,
                        .snapCopyWindow = SnapCopyWindow,
                        .popWinResetFactory = PopWin_ResetFactory,
                        .popWinTimeError = PopWin_TimeError,
                        .popWinCameraInfo = PopWin_Camera_Info,
                        .alertDialog = AlertDialog,
                        .popWinVersion = PopWin_Version,
                        .callInWindow = CallInWindow});
}

void SetLowerLayerHooks() {
    SWRtcSetDesktop({.isReady = IsDesktopReady, .broadcast = BroadcastMsg2MainWin});
    ABS_Media_SetNeighbours({.stopAudioNotify = BroadcastStopAudioNotify,
                             .isSDCardInserted = IsSDCardInserted,
                             .speakerClosed = NotifyCallThrSpkBeenClosed,
                             .showVideo = NotifyCallThrShowVideo});
    SetApplicationHooks();
}

// src/main/layer_hooks.cpp
#include "blacklist_ui.h"
#include "callhistory.h"
#include "callwin_neighbours.h"
#include "custom_minigui.h"
#include "customkey.h"
#include "desktop.h"
#include "intercom.h"
#include "main.h"
#include "mediainterface.h"
#include "miscellan.h"
#include "monitor.h"
#include "phone_common.h"
#include "relay.h"
#include "rtc_common.h"
#include "settings_neighbours.h"
#include "testmode.h"
#include "testmode_neighbours.h"
#include "uiservices.h"
#include "voicemessage.h"
#include "voicemessage_ui.h"
#include "vorn_commands.h"
#include "vorn_devicemodel.h"
#include "vorn_thread.h"

void SetApplicationHooks() {
    Settings_SetNeighbours({.intercomSetting = IntercomSetting,
                            .relaySetting = RelaySetting,
                            .customKeySetting = CustomKeySetting,
                            .monitorSetting = MonitorSetting,
                            .monitorResetAllRecords = Monitor_ResetAllRecords,
                            .voiceMessage = VoiceMessage,
                            .blackListSetting = BlackListSetting,
                            .callHistorySetDeleteAllStop = CallHistorySetDeleteAllStop,
                            .makeCallHis4Ui = MakeCallHis4Ui,
                            .callHistoryDelAll = CallHistory_DelAll,
                            .vmGetForOutdoorPath = VMGetForOutdoorPath,
                            .setTouchCalibrationPoints = SetTouchCalibrationPoints,
                            .getAutoTestState = GetAutoTestState,
                            .findVORNChannelByType = FindVORNChannelByType,
                            .getVORNInterfaceSN = GetVORNInterfaceSN,
                            .getVORNInterfaceVersion = GetVORNInterfaceVersion,
                            .sendOnOffCommand = SendOnOffCommand});
    TestMode_SetNeighbours({.applyTouchCalibrationFile = ApplyTouchCalibrationFile,
                            .getVORNInterfaceSNCode = GetVORNInterfaceSNCode,
                            .getVORNInterfaceVersionHex = GetVORNInterfaceVersionHex,
                            .sendLightControlCommand = SendLightControlCommand});
    CallWin_SetNeighbours({.callHistoryNewTaggedVoiceRecord = CallHistoryNewTaggedVoiceRecord,
                           .callHistoryNotifySTBUi = CallHistoryNotifySTBUi});
}

void SetLowerLayerHooks() {
    SWRtcSetDesktop({.isReady = IsDesktopReady, .broadcast = BroadcastMsg2MainWin});
    ABS_Media_SetNeighbours({.stopAudioNotify = BroadcastStopAudioNotify,
                             .isSDCardInserted = IsSDCardInserted,
                             .speakerClosed = NotifyCallThrSpkBeenClosed,
                             .showVideo = NotifyCallThrShowVideo});
    SetApplicationHooks();
}

// src/main/layer_hooks.cpp
#include "appver.h"
#include "autounlock_interface.h"
#include "blackwhitelist.h"
#include "call_neighbours.h"
#include "callhistory.h"
#include "desktop.h"
#include "main.h"
#include "mediainterface.h"
#include "miscellan.h"
#include "phone_common.h"
#include "phonewin.h"
#include "rtc_common.h"
#include "screensaver.h"
#include "statusbar.h"
#include "testmode.h"
#include "uiservices.h"
#include "voicemessage.h"

void SetApplicationHooks() {
    Call_SetNeighbours({.getPhoneWindow = GetPhoneWindow,
                        .bwListAllowCallIn = BWListAllowCallIn,
                        .callHistoryDeInit = CallHistoryDeInit,
                        .callHistoryInit = CallHistoryInit,
                        .callHistoryNewTag = CallHistoryNewTag,
                        .callHistoryNewTaggedSnapshot = CallHistoryNewTaggedSnapshot,
                        .callHistoryAddRecord = CallHistory_AddRecord,
                        .callHistoryAddTaggedRecord = CallHistory_AddTaggedRecord,
                        .callHistoryModifyTaggedRecord = CallHistory_ModifyTaggedRecord,
                        .makeFilePath = MakeFilePath,
                        .vmGetForOutdoorPath = VMGetForOutdoorPath,
                        .isAutoUnlockActive = IsAutoUnlockActive,
                        .queryVerStub = QueryVerStub,
                        .closeScreenSaver = CloseScreenSaver,
                        .getSTBarWnd = GetSTBarWnd,
                        .getSTMicStatus = GetSTMicStatus,
                        .getSTMuteStatus = GetSTMuteStatus,
                        .getSTUnlockStatus = GetSTUnlockStatus,
                        .setSTBusy = SetSTBusy,
                        .setScreenSleep = SetScreenSleep,
                        .dealRdw18PcbaTest = DealRdw18PcbaTest,
                        .dealRdw18PcbaTestEx = DealRdw18PcbaTestEx,
                        .exitPcbaTestMode = ExitPcbaTestMode,
                        .getAutoTestState = GetAutoTestState,
                        .getPcbaTestState = GetPcbaTestState,
                        .countPhoneTestAck = countPhoneTestAck,
                        .getPhoneTestCallerNum = getPhoneTestCallerNum,
                        .isAutoPhoneTestRunning = isAutoPhoneTestRunning});
}

void SetLowerLayerHooks() {
    SWRtcSetDesktop({.isReady = IsDesktopReady, .broadcast = BroadcastMsg2MainWin});
    ABS_Media_SetNeighbours({.stopAudioNotify = BroadcastStopAudioNotify,
                             .isSDCardInserted = IsSDCardInserted,
                             .speakerClosed = NotifyCallThrSpkBeenClosed,
                             .showVideo = NotifyCallThrShowVideo});
    SetApplicationHooks();
}

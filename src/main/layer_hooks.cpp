// src/main/layer_hooks.cpp
#include "DictionaryCfg.h"
#include "desktop.h"
#include "main.h"
#include "mediainterface.h"
#include "miscellan.h"
#include "phone_common.h"
#include "popwin.h"
#include "rtc_common.h"
#include "uiservices.h"
#include "vorn_commands.h"
#include "vorn_hue_dialog.h"
#include "vorn_pincode.h"
#include "vorn_sonos_dialog.h"
#include "vorn_values.h"
#include "vorn_vrx_dialog.h"
#include "zel_provided.h"

void SetApplicationHooks() {
    ZEL_SetNeighbours({.dictionaryCfgGetKey = DictionaryCfgGetKey,
                       .dictionaryCfgGetArmPin = DictionaryCfgGetArmPin,
                       .dictionaryCfgGetArmMode = DictionaryCfgGetArmMode,
                       .dictionaryCfgGetValue = DictionaryCfgGetValue,
                       .dictionaryCfgSetArmRequest = DictionaryCfgSetArmRequest,
                       .dictionaryCfgSetArmStatus = DictionaryCfgSetArmStatus,
                       .nPinCodeDialog = NPinCodeDialog,
                       .sendVORNReadRequest = SendVORNReadRequest,
                       .isVORNTempFahrenheit = IsVORNTempFahrenheit,
                       .hueControlDialog = HueControlDialog,
                       .sonosControlDialog = SonosControlDialog,
                       .vrxControlDialog = VRXControlDialog,
                       .calculatePopWinRect = CalculatePopWinRect,
                       .makeRoomForPopWindow = MakeRoomForPopWindow,
                       .popWinArmAlert = PopWin_ArmAlert});
}

void SetLowerLayerHooks() {
    SWRtcSetDesktop({.isReady = IsDesktopReady, .broadcast = BroadcastMsg2MainWin});
    ABS_Media_SetNeighbours({.stopAudioNotify = BroadcastStopAudioNotify,
                             .isSDCardInserted = IsSDCardInserted,
                             .speakerClosed = NotifyCallThrSpkBeenClosed,
                             .showVideo = NotifyCallThrShowVideo});
    SetApplicationHooks();
}

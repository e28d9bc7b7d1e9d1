// src/main/layer_hooks.cpp
#include "desktop.h"
#include "main.h"
#include "mediainterface.h"
#include "miscellan.h"
#include "phone_common.h"
#include "rtc_common.h"
#include "uiservices.h"

void SetApplicationHooks() {}

void SetLowerLayerHooks() {
    SWRtcSetDesktop({.isReady = IsDesktopReady, .broadcast = BroadcastMsg2MainWin});
    ABS_Media_SetNeighbours({.stopAudioNotify = BroadcastStopAudioNotify,
                             .isSDCardInserted = IsSDCardInserted,
                             .speakerClosed = NotifyCallThrSpkBeenClosed,
                             .showVideo = NotifyCallThrShowVideo});
    SetApplicationHooks();
}

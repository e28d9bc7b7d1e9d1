// src/main/layer_hooks.cpp
#include "DictionaryCfg.h"
#include "SnapshotCopy.h"
#include "TimeSetting.h"
#include "alertInfo.h"
#include "alertstore.h"
#include "appver.h"
#include "autounlock_interface.h"
#include "autounlock_ui.h"
#include "blacklist_ui.h"
#include "blackwhitelist.h"
#include "bootscreen.h"
#include "call_neighbours.h"
#include "callhistory.h"
#include "callhistory_ui.h"
#include "callwin_neighbours.h"
#include "custom_minigui.h"
#include "customkey.h"
#include "desktop.h"
#include "intercom.h"
#include "langtext.h"
#include "main.h"
#include "mediainterface.h"
#include "miscellan.h"
#include "monitor.h"
#include "newwin.h"
#include "phone.h"
#include "phone_common.h"
#include "phonewin.h"
#include "popmenu.h"
#include "popwin.h"
#include "public_neighbours.h"
#include "relay.h"
#include "rtc_common.h"
#include "screensaver.h"
#include "settings.h"
#include "settings_neighbours.h"
#include "statusbar.h"
#include "systemui_neighbours.h"
#include "testmode.h"
#include "testmode_neighbours.h"
#include "text_breaks.h"
#include "timelist_interface.h"
#include "uart0.h"
#include "uiservices.h"
#include "voicemessage.h"
#include "voicemessage_ui.h"
#include "vorn_commands.h"
#include "vorn_desktop.h"
#include "vorn_devicemodel.h"
#include "vorn_hue_dialog.h"
#include "vorn_pages.h"
#include "vorn_pincode.h"
#include "vorn_sonos_dialog.h"
#include "vorn_thread.h"
#include "vorn_values.h"
#include "vorn_vrx_dialog.h"
#include "zel_provided.h"

// Fills the tables of function pointers through which the application's libraries reach code above
// them, so that a library need not include or link to its callers' headers. SetLowerLayerHooks
// does the same for the clock, the media, the input engine and the text breaking, then calls
// SetApplicationHooks. Functions are only named here, not called, so none of the stores, windows
// or threads behind them has to exist yet. main runs this before it starts its first thread;
// threads created later see the filled tables without a lock, which a later call would not ensure.
void SetApplicationHooks() {
    // The entries are designated initialisers, so they must keep the order in which the struct
    // declares its fields, and a field left out gets its default instead of a mention here. A set
    // hook does not mean loaded data: the arming dictionary behind the dictionaryCfg entries is
    // opened later, in StartHomeAutomation, and is tried again later if that fails.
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
    // The table is the same for both bus protocols, because ReadProtocol sets the protocol only
    // later, in MiniGUIMain. So vmGetNewTotal is handed over under Vallorn too, although
    // LoadStores runs VMInit only under Keltix. Several functions here also stand in other tables,
    // such as GetPhoneWindow and GetPcbaTestState in the call table and SendOnOffCommand in the
    // settings table; whoever replaces one must change it in both places, or the libraries will
    // work with different functions.
    SystemUi_SetNeighbours({.getBootScreenWnd = GetBootScreenWnd,
                            .getCustomKeyAction = GetCustomKeyAction,
                            .getPhoneUiState = GetPhoneUiState,
                            .getPhoneWindow = GetPhoneWindow,
                            .monitorGetAddr = MonitorGetAddr,
                            .monitorGetTotal = MonitorGetTotal,
                            .monitorAddRecord = Monitor_AddRecord,
                            .monitorInsertRecord = Monitor_InsertRecord,
                            .callHistoryMissCallTotal = CallHistoryMissCallTotal,
                            .closeSnapCopyWindow = CloseSnapCopyWindow,
                            .vmGetNewTotal = VMGetNewTotal,
                            .autoUnlockEnableTimeSelect = AutoUnlockEnableTimeSelect,
                            .autoUnlockGetPeriodSelect = AutoUnlockGetPeriodSelect,
                            .doUnmute = DoUnmute,
                            .getSummerTimeChangeDate = GetSummerTimeChangeDate,
                            .tcDateTimeCmp = TCDateTimeCmp,
                            .languageSetting = LanguageSetting,
                            .pinCodeEntry = PinCodeEntry,
                            .resetFactoryDefault = ResetFactoryDefault,
                            .settings = Settings,
                            .touchCalibration = TouchCalibration,
                            .tcDealRTCAlarm = TCDealRTCAlarm,
                            .tcNotifyUpdate = TCNotifyUpdate,
                            .tcUpdateList = TCUpdateList,
                            .autoTestWatchMonkeys = AutoTestWatchMonkeys,
                            .dealMonkeyTest = DealMonkeyTest,
                            .fct2Test = FCT2Test,
                            .getAutoTestState = GetAutoTestState,
                            .getPcbaTestState = GetPcbaTestState,
                            .getTestModeState = GetTestModeState,
                            .autoPhoneTestTick = autoPhoneTestTick,
                            .countPhoneTestTime = countPhoneTestTime,
                            .isAutoPhoneTestRunning = isAutoPhoneTestRunning,
                            .startAutoPhoneTest = startAutoPhoneTest,
                            .stopAutoPhoneTest = stopAutoPhoneTest,
                            .alertDelLastInfo = ALERT_DelLastInfo,
                            .alertGetCount = ALERT_GetCount,
                            .alertGetTotal = ALERT_GetTotal,
                            .alertPushInfo = ALERT_PushInfo,
                            .alertDialog = AlertDialog,
                            .getVORNCfgState = GetVORNCfgState,
                            .createVORNAllControls = CreateVORN_AllControls,
                            .getVORNControlCount = GetVORN_ControlCount,
                            .showVORNAllControls = ShowVORN_AllControls,
                            .updateVORNControlStatus = UpdateVORN_ControlStatus,
                            .broadcastSceneControlOFF = BroadcastSceneControlOFF,
                            .registerVORNTileControls = RegisterVORNTileControls,
                            .unregisterVORNTileControls = UnregisterVORNTileControls,
                            .findVORNChannelByType = FindVORNChannelByType,
                            .findVORNChannelByTypeNth = FindVORNChannelByTypeNth,
                            .sendOnOffCommand = SendOnOffCommand,
                            .sendOnOffSceneCommand = SendOnOffSceneCommand,
                            .getVORNZoneInfo = GetVORNZoneInfo,
                            .sendVORNSystemInfoRequest = SendVORNSystemInfoRequest,
                            .readVORNAllChannelStatus = ReadVORNAllChannelStatus,
                            .readVORNWindowStatus = ReadVORNWindowStatus,
                            .requestVORNAlarmInfo = RequestVORNAlarmInfo,
                            .loadVORNPagePictures = LoadVORNPagePictures});
    // The start-up calls only CallHistoryUIInit and CallHistoryUIDeInit itself; CallHistoryInit
    // and CallHistoryDeInit are handed over here. The entries for tags belong together: a tag made
    // by one is of use only to functions that work on the same history, so replace them as a
    // group. StartBusThreads creates the phone and call threads before LoadStores runs BWListInit,
    // so a filled bwListAllowCallIn does not show that the lists are loaded.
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
    // SendDesktopMsgToPhoneThr can be handed over although the phone thread is created only later,
    // in StartBusThreads, since nothing is sent here.
    Public_SetNeighbours({.getSystemState = GetSystemState,
                          .sendDesktopMsgToPhoneThr = SendDesktopMsgToPhoneThr,
                          .messageBoxEx = MessageBoxEx});
    // The wiring runs in both directions: Settings is itself an entry of the system UI and window
    // tables, while this table gives the settings code the pages and stores it reaches in turn.
    // Such a circle could not be built from plain one-way library dependencies.
    // SetTouchCalibrationPoints takes a bare pointer and no length, so a caller must pass an array
    // of five raw points; they count from the next accepted touch.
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
    // Test mode gets the calibration by file, where the settings code passes the points directly.
    // A file with a value of 0 or 4096 gives -1 and leaves the points in use unchanged, while 1
    // and 4095 are still accepted, so the caller has to look at the result. The SNCode and
    // VersionHex functions are not the ones in the settings table, whose names lack these endings;
    // the two pairs must not be swapped.
    TestMode_SetNeighbours({.applyTouchCalibrationFile = ApplyTouchCalibrationFile,
                            .getVORNInterfaceSNCode = GetVORNInterfaceSNCode,
                            .getVORNInterfaceVersionHex = GetVORNInterfaceVersionHex,
                            .sendLightControlCommand = SendLightControlCommand});
    // This is a table apart from the one for Call_SetNeighbours, though both lead to the call
    // history: the voice record's function goes here, the snapshot's there. A change to how
    // history records are tagged has to be checked against both.
    CallWin_SetNeighbours({.callHistoryNewTaggedVoiceRecord = CallHistoryNewTaggedVoiceRecord,
                           .callHistoryNotifySTBUi = CallHistoryNotifySTBUi});
    // Code that opens a page or pop-up through this table needs no header of the library that
    // draws it. Settings, VoiceMessage and AlertDialog are also handed out in tables above, so a
    // new version of one of these windows must be entered there as well, or which one opens will
    // depend on the caller.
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

// Has to run before InitGUI, which starts the input engine, and before MiniGUIMain, whose
// StartPlatform starts the media and the software clock that use these hooks. The argument decides
// only about the input engine; the other hooks are set for either value.
void SetLowerLayerHooks(InputEngine input) {
    // InitSWRtc runs in StartPlatform, well before BootScreen and DesktopMainLoop, so the clock
    // exists for a while without a desktop. The isReady entry gives it a way to ask before it
    // broadcasts.
    SWRtcSetDesktop({.isReady = IsDesktopReady, .broadcast = BroadcastMsg2MainWin});
    // ABS_Media_Init runs before StartBusThreads creates the call thread that speakerClosed and
    // showVideo are meant for, so these entries are in place before either side starts.
    ABS_Media_SetNeighbours({.stopAudioNotify = BroadcastStopAudioNotify,
                             .isSDCardInserted = IsSDCardInserted,
                             .speakerClosed = NotifyCallThrSpkBeenClosed,
                             .showVideo = NotifyCallThrShowVideo});
    // The two functions go in as a pair, since TermCustomInput closes the devices that
    // InitCustomInput opened. With InputEngine::GuiLayer nothing is registered and the GUI layer
    // keeps its own engine.
    if (input == InputEngine::Station) SetCustomInputEngine(InitCustomInput, TermCustomInput);
    // The pages' texts wrap and hyphenate in the language they are shown in.
    TB_SetLanguageSource(GetCurrentLanguageTag);
    // A test program that calls SetApplicationHooks alone gets the library tables but none of the
    // hooks set above: no desktop for the clock, no media neighbours, no station input engine and
    // no language source.
    SetApplicationHooks();
}

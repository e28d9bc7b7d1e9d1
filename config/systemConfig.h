// config/systemConfig.h — the user settings of "system.cfg" in memory: one getter and one
// setter per setting.
//
// Getters answer the value held in memory (0 before the first CfgInit). Setters change it and
// write the key into "system.cfg" at once. Three kinds:
// - switch: stores 1 for any non-zero argument, else 0; returns the write result;
// - bounded: an argument outside the range is refused with 0 and changes nothing; otherwise
//   it is stored and the write result returned;
// - replacing: a bad argument is replaced by a fixed value or the default; returns the write
//   result.
// When the write fails the new value stays in memory.
#pragma once
#include "osa_Time.h"

// Fills the settings from "system.cfg" loaded into the INI store; CfgInit only.
void InitSystemConfigInfo();

int GetRingVolume();
int SetRingVolume(int vol);  // bounded RingVolMin..RingVolMax
int GetTalkVolume();
int SetTalkVolume(int vol);  // bounded TalkVolMin..TalkVolMax
int GetSaturationVal();
int SetSaturationVal(int val);  // bounded SaturationMinVal..SaturationMaxVal
int GetContrastVal();
int SetContrastVal(int val);  // bounded ContrastMinVal..ContrastMaxVal
int GetMuteTimerMinutes();
int GetMuteTimer(DATE_TIME_S* dt);        // hour and minute of it; 1, or 0 for null
int SetMuteTimer(const DATE_TIME_S* dt);  // hour * 60 + minute; null: MuteTimeDefault
int GetBrightnessVal();
int SetBrightnessVal(int val);  // bounded BrightnessMinVal..BrightnessMaxVal
int GetScreensaverMethod();
int SetScreensaverMethod(int method);  // outside 0..count-1: the default method
int GetScreensaverTimeIndex();
// The two delay indexes: outside 0..count-1 the default index, except that in fair mode the
// position count ("never", one past the list) is taken too.
int SetScreensaverTimeIndex(int index);
int GetShutdownTimeIndex();
int SetShutdownTimeIndex(int index);
// Fair mode: the display page then offers "never" one place past the saver's delay lists, and the
// delay settings take that place. In memory only, off at start; the settings pages switch it.
int GetFairMode();         // 1 in fair mode
void SetFairMode(int on);  // non-zero switches fair mode on
int GetRingtoneRepeatStatus();
int SetRingtoneRepeatStatus(int on);
int GetTouchToneStatus();
int SetTouchToneStatus(int on);
int GetPressKeyToneStatus();
int SetPressKeyToneStatus(int on);
int GetAutoFullscreenStatus();
int SetAutoFullscreenStatus(int on);
int GetSummerTimeStatus();
int SetSummerTimeStatus(int on);
int GetSummerTimeTriggerStatus();
int SetSummerTimeTriggerStatus(int on);
int GetTimeSyncStatus();
int SetTimeSyncStatus(int on);
int GetAbsenceStatus();
int SetAbsenceStatus(int on);
int GetCallTransferStatus();
int SetCallTransferStatus(int on);
int GetCallTransferTimer();
int SetCallTransferTimer(int seconds);  // bounded 1..30
int GetDoorStatusCheckStatus();
int SetDoorStatusCheckStatus(int on);
int GetIndoorStationAddrStatus();
int SetIndoorStationAddrStatus(int on);
int GetAutoDoorUnlockStatus();  // 0 while the custom version or the engineer switch forbid it
int SetAutoDoorUnlockStatus(int on);
int GetAutosnapStatus();
int SetAutosnapStatus(int on);
int GetCaptureToneStatus();
int SetCaptureToneStatus(int on);
int GetOutDoorStationsStatus();
int SetOutDoorStationsStatus(int on);
const char* GetOutDoorUnlockPwd();         // the door-open code, at most 8 characters
int SetOutDoorUnlockPwd(const char* pwd);  // 3 to 8 characters, else refused with 0
int GetTimeFormatVal();
int SetTimeFormatVal(int format);  // negative: the default format
int GetDateFormatVal();
int SetDateFormatVal(int format);  // negative: the default format
int GetLanguageStatus();
int SetLanguageStatus(int pos);        // bounded 0..LanguageCount-1 (no upper bound for 0 languages)
int SetLanguageStatusNoSave(int pos);  // the same, in memory only; 1 or 0
int GetBuildRingToneVal();
int SetBuildRingToneVal(int tone);  // bounded 0..BuildToneCount-1
int GetPerimeterRingToneVal();
int SetPerimeterRingToneVal(int tone);  // bounded 0..PerimeterToneCount-1
int GetDoorkeeperRingToneVal();
int SetDoorkeeperRingToneVal(int tone);  // bounded 0..DoorKeeperToneCount-1
int GetIntercomRingToneVal();
int SetIntercomRingToneVal(int tone);  // bounded 0..IntercomToneCount-1
int GetOutercomRingToneVal();
int SetOutercomRingToneVal(int tone);  // bounded 0..OutercomToneCount-1
int GetSecondCallRingToneVal();
int SetSecondCallRingToneVal(int tone);  // bounded 0..ApartmentToneCount-1
int GetCallRingToneVal();
int SetCallRingToneVal(int tone);  // bounded 0..CallRingToneCount-1
int GetUnlockTimeMinutes();
int GetUnlockTime(DATE_TIME_S* dt);        // hour and minute of it; 1, or 0 for null
int SetUnlockTime(const DATE_TIME_S* dt);  // hour * 60 + minute; null: AutoUnlockTimeDefault
int GetOutDoorStationsIndex();
int SetOutDoorStationsIndex(int count);  // refused with 0 while OutDoorStationCount is 0
int GetColorStyle();
int SetColorStyle(int style);  // negative: 0
int GetCallTransferDeviceType();
int SetCallTransferDeviceType(int type);  // negative: 0
int GetCallTransferDeviceAddr();
int SetCallTransferDeviceAddr(int addr);  // negative: 1
int GetIndoorStationAddr();
int SetIndoorStationAddr(int addr);  // negative: 1
int GetCustomKeyIndex();
int SetCustomKeyIndex(int index);  // negative: 0
int GetReleaseLockStatus();
int SetReleaseLockStatus(int on);
int GetReleaseLockNum();
int SetReleaseLockNum(int num);  // outside 1..9: 1
int GetHomeAutomationStatus();
int SetHomeAutomationStatus(int on);
int GetKeyLightStatus();
int SetKeyLightStatus(int on);
int GetScreensaverStatus();
int SetScreensaverStatus(int on);
int GetMonitorListStatus();
int SetMonitorListStatus(int on);
int GetMonitorListAddr();
int SetMonitorListAddr(int addr);  // stored as given
int GetEngineerSurveillanceStatus();
int SetEngineerSurveillanceStatus(int on);
int GetEngineerAutoSnapshotStatus();
int SetEngineerAutoSnapshotStatus(int on);
int GetEngineerManualSnapshotStatus();
int SetEngineerManualSnapshotStatus(int on);
int GetEngineerAutoUnlockStatus();
int SetEngineerAutoUnlockStatus(int on);
int GetEngineerCopySnapshotStatus();
int SetEngineerCopySnapshotStatus(int on);
int GetEngineerDelHistoryStatus();
int SetEngineerDelHistoryStatus(int on);
int GetEngineerEditCameraStatus();
int SetEngineerEditCameraStatus(int on);

// MuteStatus/status lives only on the disk: read at each call (0 unless it holds 0 or 1).
int GetMuteStatus();
int SetMuteStatus(int on);  // 0 or 1 (anything else 0); the write result

// config/sysCfgLimits.h — the limits and defaults of the user settings, read from the limits
// file of the running bus protocol ("sys.cfg" Keltix, "sys_vorn.cfg" Vallorn).
//
// All values are 0 until the first CfgInit; afterwards each holds the file's value when it
// was inside its own range, else its built-in default (which was written back to the file).
#pragma once

// Fills the limits table from the limits file loaded into the INI store; CfgInit only.
void InitSysCfg();

// Scalars.
int GetRingVolMin();
int GetRingVolMax();
int GetRingVolDefault();
int GetTalkVolMin();
int GetTalkVolMax();
int GetTalkVolDefault();
int GetMuteTimeDefault();
int GetAutoUnlockTimeDefault();
int GetBrightnessMinVal();
int GetBrightnessMaxVal();
int GetBrightnessDefaultVal();
int GetSaturationMinVal();
int GetSaturationMaxVal();
int GetSaturationDefaultVal();
int GetContrastMinVal();
int GetContrastMaxVal();
int GetContrastDefaultVal();
int GetRingRepeatDefault();  // 1 Keltix, 0 Vallorn; never read from the file
int GetTouchVolSwitchOn();
int GetKeyPressVolSwitchOn();
int GetAutoFullSreenOn();
int GetSummerTimeSwitchOn();
int GetSysTimeSyncSwitchOn();
int GetAbsenceTipSwitchOn();
int GetCallTransferTimerDefault();
int GetAutoUnlockSwitchOn();
int GetAutoSnapSwitchOn();
int GetCaptureToneSwitchOn();
// The door-open code a station starts with (DOORENTRY/OutdoorUnlockPwdDefault, 3 to 8
// characters); "" before the first load.
const char* GetOutdoorUnlockPwdDefault();
// The access codes of the hidden menus (SERVICE/EngineerCode, SERVICE/TestModeCode: 1 to 31
// characters, no blank or control character); "" before the first load.
const char* GetEngineerCode();
const char* GetTestModeCode();
// The factory fixture's seed word (SERVICE/FactoryTestSeed, 0..65535; never shown) and the
// seconds without a fixture frame after which its test mode ends (FactoryTestIdleTimeout).
int GetFactoryTestSeed();
int GetFactoryTestIdleTimeout();

// Option lists: the count, the default position, and the entry at a position (entry 0 when
// the position is not below the count).
int GetDateFormatCount();
int GetDateFormatDefaultIndex();
int GetDateIndex(unsigned int pos);
int GetTimeFormatCount();
int GetTimeFormatDefaultIndex();
int GetTimeIndex(unsigned int pos);
int GetScreenSaverStartTimeCount();
int GetScreenSaverStartTimeDefaultIndex();
int GetStartTimeIndex(unsigned int pos);
int GetScreenSaverEndTimeCount();
int GetScreenSaverEndTimeDefaultIndex();
int GetEndTimeIndex(unsigned int pos);
int GetScreenSaverMethodCount();
int GetScreenSaverMethodDefaultIndex();
int GetMethodIndex(unsigned int pos);
int GetOutDoorStationCount();
int GetOutDoorStationDefaultIndex();
int GetOutDoorIndex(unsigned int pos);
int GetLanguageCount();
int GetLanguageDefaultIndex();
int GetLanguageIndex(unsigned int pos);
int GetBuildToneCount();
int GetBuildToneDefaultIndex();
int GetBuildIndex(unsigned int pos);
int GetPerimeterToneCount();
int GetPerimeterToneDefaultIndex();
int GetPerimeterIndex(unsigned int pos);
int GetDoorKeeperToneCount();
int GetDoorKeeperToneDefaultIndex();
int GetDoorKeepIndex(unsigned int pos);
int GetCallRingToneCount();
int GetCallRingToneDefaultIndex();
int GetCallRingIndex(unsigned int pos);
int GetApartmentToneCount();
int GetApartmentToneDefaultIndex();
int GetApartIndex(unsigned int pos);
int GetIntercomToneCount();
int GetIntercomToneDefaultIndex();
int GetIntercomIndex(unsigned int pos);
int GetOutercomToneCount();
int GetOutercomToneDefaultIndex();
int GetOutercomIndex(unsigned int pos);

// config/systemConfig.cpp
#include "systemConfig.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "inifile.h"
#include "onCfgFile.h"

namespace {

// The fields of the settings record in loading order, which is also the order in which a new
// "system.cfg" receives its keys (the door-open code is kept apart).
enum Field : int {
    // The enumerators index both kSettings and SYSTEM_CONFIG_INFO::fields, so a new field needs
    // its row at the same place in the table. InitSystemConfigInfo also hangs two extra steps on
    // bReleaseLockStatus and bKeyLightStatus, which makes the position of those two matter.
    bRingtoneRepeat,
    bTouchFeedback,
    bPressKeyFeedback,
    bAutomaticFullscreen,
    bSummerTime,
    bSummerTimeTriggered,
    bTimeSync,
    bAutoSnapshots,
    bCaptureTone,
    bAbsenceStatus,
    // Its row is NotLoaded, as is that of ui32AutoDoorUnlockedTime: each load sets the two to 0
    // and 600 without looking at the file.
    bAutoDoorUnlock,
    ui32TimeFormat,
    ui32DateFormat,
    ui32ScreensaverMethod,
    ui32ScreensaverStartIndex,
    ui32ScreensaverOffIndex,
    ui32MuteTimer,
    ui32AutoDoorUnlockedTime,
    ui32RingToneVol,
    ui32TalkToneVol,
    ui32Brightness,
    ui32SaturationVal,
    ui32ContrastVal,
    ui32Language,
    ui32RingToneBuilding,
    ui32RingTonePerimeter,
    ui32RingToneDoorkeeper,
    ui32RingToneIntercom,
    ui32RingToneOutercom,
    ui32RingToneCallRing,
    ui32RingToneApartment,
    ui32OutdoorStationsIndex,
    ui32ColorStyle,
    bCallTransferStatus,
    ui32CallTransferTimer,
    ui32CallTransferDeviceType,
    ui32CallTransferDeviceAddr,
    ui32CustomKeyIndex,
    bOutdoorStationsStatus,
    bDoorStatusCheckStatus,
    bIndoorStationAddrStatus,
    ui32IndoorStationAddr,
    bReleaseLockStatus,
    ui32ReleaseLockNum,
    bHomeAutomationStatus,
    bKeyLightStatus,
    bScreensaverStatus,
    bMonitorListStatus,
    ui32MonitorListAddr,
    bEngineerSurveillance,
    bEngineerAutoSnapshot,
    bEngineerManualSnapshot,
    bEngineerAutoUnlock,
    bEngineerCopySnapshot,
    bEngineerDelHistory,
    bEngineerEditCamera,
    kFieldCount
};

// A bound or default: a constant, or a limits value (plus an offset, for "count - 1").
struct Bound {
    // Null marks a constant. Otherwise the getter is called each time the bound is needed, so the
    // result follows the limits table as it stands at that moment.
    int (*limit)() = nullptr;
    // The constant itself when limit is null, else the offset added to the getter's result. With a
    // time format count of 2, LastOf gives 2 - 1 = 1.
    int value = 0;
    int operator()() const { return limit ? limit() + value : value; }
};
constexpr Bound Fixed(int v) {
    return {nullptr, v};
}
constexpr Bound Limit(int (*limit)(), int offset = 0) {
    return {limit, offset};
}
// The last position of a list. An empty list gives -1, which lies below the lower bound 0 and
// which InRange takes as "no upper bound".
constexpr Bound LastOf(int (*count)()) {
    return {count, -1};
}

// Tells LoadField how to fill a field: as a 0 or 1 switch, as a number within bounds, or from its
// default alone.
enum class Load { Switch, Range, NotLoaded };

struct SettingKey {
    const char* section;
    const char* key;
    Load load;
    // Switch and NotLoaded rows leave lo and hi at the constant 0, so the bounds mean something
    // for Range rows only.
    Bound def, lo, hi;
};

constexpr SettingKey Switch(const char* section, const char* key, Bound def) {
    return {section, key, Load::Switch, def, {}, {}};
}
// The default comes last here but first in the struct; the helper puts the three bounds in their
// places.
constexpr SettingKey Range(const char* section, const char* key, Bound lo, Bound hi, Bound def) {
    return {section, key, Load::Range, def, lo, hi};
}
// Takes a plain number instead of a Bound, so such a default cannot depend on the limits file.
constexpr SettingKey NotLoaded(const char* section, const char* key, int value) {
    return {section, key, Load::NotLoaded, Fixed(value), {}, {}};
}

// Rows must follow the order of Field, since nothing checks a row against its enumerator; a
// missing row would leave null key pointers at the end. The table holds getter addresses and calls
// none of them while it is built, so it may exist before the limits are loaded.
const std::array<SettingKey, kFieldCount> kSettings = {{
    Switch("VolumeSet", "RingtoneRepeat", Limit(GetRingRepeatDefault)),
    Switch("VolumeSet", "TouchFeedback", Limit(GetTouchVolSwitchOn)),
    Switch("VolumeSet", "ButtonFeedback", Limit(GetKeyPressVolSwitchOn)),
    Switch("DisplaySetting", "Fullscreen", Limit(GetAutoFullSreenOn)),
    Switch("TimeAndDate", "SummerTime", Limit(GetSummerTimeSwitchOn)),
    Switch("TimeAndDate", "SummerTimeTrigger", Fixed(0)),
    Switch("TimeAndDate", "TimeSync", Limit(GetSysTimeSyncSwitchOn)),
    Switch("AutosnapSetting", "switch", Limit(GetAutoSnapSwitchOn)),
    Switch("AutosnapSetting", "capturetone", Limit(GetCaptureToneSwitchOn)),
    Switch("AbsenceSetting", "switch", Limit(GetAbsenceTipSwitchOn)),
    NotLoaded("AutoDoorUnlock", "switch", 0),
    Range("TimeAndDate", "TimeFormat", Fixed(0), LastOf(GetTimeFormatCount),
          Limit(GetTimeFormatDefaultIndex)),
    Range("TimeAndDate", "DateFormat", Fixed(0), LastOf(GetDateFormatCount),
          Limit(GetDateFormatDefaultIndex)),
    Range("screensaver", "method", Fixed(0), LastOf(GetScreenSaverMethodCount),
          Limit(GetScreenSaverMethodDefaultIndex)),
    Range("screensaver", "screensavertime", Fixed(0), LastOf(GetScreenSaverStartTimeCount),
          Limit(GetScreenSaverStartTimeDefaultIndex)),
    Range("screensaver", "shutdowntime", Fixed(0), LastOf(GetScreenSaverEndTimeCount),
          Limit(GetScreenSaverEndTimeDefaultIndex)),
    Range("VolumeSet", "MuteTimer", Fixed(1), Fixed(1439), Limit(GetMuteTimeDefault)),
    NotLoaded("AutoDoorUnlock", "time", 600),
    Range("Volume", "RingVol", Limit(GetRingVolMin), Limit(GetRingVolMax), Limit(GetRingVolDefault)),
    Range("Volume", "TalkVol", Limit(GetTalkVolMin), Limit(GetTalkVolMax), Limit(GetTalkVolDefault)),
    Range("DisplaySetting", "Brightness", Limit(GetBrightnessMinVal), Limit(GetBrightnessMaxVal),
          Limit(GetBrightnessDefaultVal)),
    Range("DisplaySetting", "Saturation", Limit(GetSaturationMinVal), Limit(GetSaturationMaxVal),
          Limit(GetSaturationDefaultVal)),
    Range("DisplaySetting", "Contrast", Limit(GetContrastMinVal), Limit(GetContrastMaxVal),
          Limit(GetContrastDefaultVal)),
    Range("LanguageSetting", "switch", Fixed(0), LastOf(GetLanguageCount), Limit(GetLanguageDefaultIndex)),
    Range("RingSetting", "BuildRing", Fixed(0), LastOf(GetBuildToneCount), Limit(GetBuildToneDefaultIndex)),
    Range("RingSetting", "PerimeterRing", Fixed(0), LastOf(GetPerimeterToneCount),
          Limit(GetPerimeterToneDefaultIndex)),
    Range("RingSetting", "ManagerRing", Fixed(0), LastOf(GetDoorKeeperToneCount),
          Limit(GetDoorKeeperToneDefaultIndex)),
    Range("RingSetting", "IntercomRing", Fixed(0), LastOf(GetIntercomToneCount),
          Limit(GetIntercomToneDefaultIndex)),
    Range("RingSetting", "OutercomRing", Fixed(0), LastOf(GetOutercomToneCount),
          Limit(GetOutercomToneDefaultIndex)),
    Range("RingSetting", "CallRing", Fixed(0), LastOf(GetCallRingToneCount),
          Limit(GetCallRingToneDefaultIndex)),
    Range("RingSetting", "SecondcallRing", Fixed(0), LastOf(GetApartmentToneCount),
          Limit(GetApartmentToneDefaultIndex)),
    // It counts outdoor stations: 1..count, so that its default (the count) is valid.
    Range("OutdoorStations", "index", Fixed(1), Limit(GetOutDoorStationCount),
          Limit(GetOutDoorStationDefaultIndex)),
    Range("SystemUI", "ColorStyle", Fixed(0), Fixed(2), Fixed(0)),
    Switch("CallTransfer", "status", Fixed(0)),
    Range("CallTransfer", "CallTransferTimer", Fixed(1), Fixed(30), Fixed(5)),
    Range("CallTransfer", "DeviceType", Fixed(0), Fixed(1), Fixed(0)),
    Range("CallTransfer", "DeviceAddr", Fixed(1), Fixed(999), Fixed(1)),
    Range("CustomKey", "index", Fixed(0), Fixed(100), Fixed(0)),
    Switch("OutdoorStations", "status", Fixed(0)),
    Switch("DoorStatusCheckSetting", "switch", Fixed(1)),
    Switch("IndoorStationAddr", "status", Fixed(0)),
    Range("IndoorStationAddr", "addr", Fixed(1), Fixed(255), Fixed(1)),
    Switch("ReleaseLock", "status", Fixed(0)),
    Range("ReleaseLock", "num", Fixed(1), Fixed(9), Fixed(2)),
    Switch("HomeAutomation", "status", Fixed(1)),
    Switch("KeyLight", "status", Fixed(1)),
    Switch("screensaver", "switch", Fixed(1)),
    Switch("monitorlist", "switch", Fixed(0)),
    Range("monitorlist", "addr", Fixed(0), Fixed(4623), Fixed(0)),
    Switch("EngineerSettings", "surveillance", Fixed(1)),
    Switch("EngineerSettings", "autosnapshot", Fixed(1)),
    Switch("EngineerSettings", "manualsnapshot", Fixed(1)),
    Switch("EngineerSettings", "autounlock", Fixed(1)),
    Switch("EngineerSettings", "copysnapshot", Fixed(1)),
    Switch("EngineerSettings", "delhistory", Fixed(1)),
    Switch("EngineerSettings", "editcamera", Fixed(1)),
}};

constexpr const char* kPwdSection = "OutdoorStations";
constexpr const char* kPwdKey = "OutdoorUnlockPwd";
// The setter enforces both lengths. LoadPwd uses only the upper one and keeps a shorter code found
// in the file.
constexpr std::size_t kPwdMin = 3, kPwdMax = 8;

// Read from every thread without a lock: each number is one atomic word. The door-open code
// is read and changed on the GUI thread only.
struct SYSTEM_CONFIG_INFO {
    std::array<std::atomic<int>, kFieldCount> fields{};
    // Eight characters and the terminating zero. It is a plain array and not atomic, hence the
    // rule about the GUI thread.
    std::array<char, kPwdMax + 1> chOutDoorUnlockPwd{};
};
// Built on first use, so getters may run before InitSystemConfigInfo; they then return zeros and
// an empty code.
SYSTEM_CONFIG_INFO& g_stSystemConfigInfo() {
    static SYSTEM_CONFIG_INFO info;
    return info;
}

int Get(Field f) {
    return g_stSystemConfigInfo().fields[f].load(std::memory_order_relaxed);
}
void Store(Field f, int value) {
    g_stSystemConfigInfo().fields[f].store(value, std::memory_order_relaxed);
}

// Both ends count as inside. With an empty language list the bounds are 0 and -1, so the upper
// test is dropped and position 5 passes. Meant for Range rows: on other rows both bounds are 0 and
// just the value 0 would pass.
bool InRange(Field f, int value) {
    const SettingKey& s = kSettings[f];
    const int lo = s.lo(), hi = s.hi();
    return value >= lo && (hi < lo || value <= hi);
}

// Saves the number under the field's own key and returns what the settings file call reports; the
// value in memory is left to the caller.
int Write(Field f, int value) {
    // Twelve bytes hold the longest int, "-2147483648", with its 11 characters and the terminating
    // zero.
    char text[12];
    std::snprintf(text, sizeof text, "%d", value);
    return SetValueToSystemCfg(kSettings[f].section, kSettings[f].key, text);
}

// Any nonzero argument becomes 1, so memory and file hold only 0 or 1. The value in memory changes
// whatever the write then reports.
int SetSwitch(Field f, int on) {
    const int value = on != 0 ? 1 : 0;
    Store(f, value);
    return Write(f, value);
}

// The common end of the number setters. It checks nothing, so each caller applies its own rule
// first. The new value takes effect in memory even if the write fails; only the returned result
// tells.
int SetReplacing(Field f, int value) {
    const int written = Write(f, value);
    Store(f, value);
    return written;
}

// Bounded setters take the range the load accepts (no upper bound below the lower one, as for
// an empty language list); negative values never pass.
int SetBounded(Field f, int value) {
    // A refused value leaves memory and file as they were, and the caller sees 0.
    if (value < 0 || !InRange(f, value)) return 0;
    return SetReplacing(f, value);
}

// Unlike SetBounded it does not refuse: a bad value is replaced with the default and saved. With
// two screensaver methods, 1 is kept and 5 becomes the default method.
int SetInRangeOrDefault(Field f, int value) {
    return SetReplacing(f, value >= 0 && InRange(f, value) ? value : kSettings[f].def());
}

// A saver delay list offers "never" one place past its entries in fair mode.
int SetDelayIndex(Field f, int index) {
    // With 4 delays hi() is 3, so index 4 is the extra place. In fair mode it is stored as it is;
    // otherwise it falls through and becomes the default.
    if (GetFairMode() != 0 && index == kSettings[f].hi() + 1) return SetReplacing(f, index);
    return SetInRangeOrDefault(f, index);
}

// Turns a time of day into minutes since midnight: 7:30 gives 450 and 23:59 gives 1439. A null
// time stands for the default; the result is not checked against a range.
int Minutes(const DATE_TIME_S* dt, int def) {
    return dt ? dt->u16Hour * 60 + dt->u16Minute : def;
}

// The reverse of Minutes: 90 becomes hour 1 and minute 30. Other members of dt keep what they had,
// and on a result of 0 dt is not touched at all.
int SplitMinutes(Field f, DATE_TIME_S* dt) {
    const int minutes = Get(f);
    if (dt == nullptr || minutes < 0) return 0;
    dt->u16Hour = static_cast<std::uint16_t>(minutes / 60);
    dt->u16Minute = static_cast<std::uint16_t>(minutes % 60);
    return 1;
}

// Brings one field into memory. The bounds are evaluated during this call, so InitSysCfg has to
// run first; with an unfilled limits table the counts would be 0 and the last positions -1.
void LoadField(Field f) {
    const SettingKey& s = kSettings[f];
    switch (s.load) {
        case Load::Switch:
            Store(f, GetCfgSwitchValue(s.section, s.key, s.def()));
            break;
        case Load::Range:
            Store(f, GetCfgIntValue(s.section, s.key, s.lo(), s.hi(), s.def()));
            break;
        // The file is not consulted, so what the setters of these fields saved does not come back
        // with the next load.
        case Load::NotLoaded:
            Store(f, s.def());
            break;
    }
}

// A stored code is taken as it is (up to 8 characters); an empty one becomes the default.
void LoadPwd() {
    auto& pwd = g_stSystemConfigInfo().chOutDoorUnlockPwd;
    // Clearing first gives the test below a reliable empty string when the key yields nothing, and
    // removes an earlier code.
    pwd.fill('\0');
    // The bound passed is 8, one less than the array, which leaves a byte for the end.
    GetCfgValue(kPwdSection, kPwdKey, pwd.data(), static_cast<int>(kPwdMax));
    // One character is enough to keep the stored code; the minimum of 3 is not applied here.
    if (pwd[0] != '\0') return;
    const char* def = GetOutdoorUnlockPwdDefault();
    // The copy is cut at 8 characters so that the zero in the ninth byte survives. Before the
    // limits are loaded the default is "" and the code stays empty.
    std::memcpy(pwd.data(), def, std::min(std::strlen(def), kPwdMax));
    SetCfgValue(kPwdSection, kPwdKey, pwd.data());
}

}  // namespace

// Runs through the fields in enum order, with the door-open code and the custom version flag
// slotted in at fixed points. It needs the limits table filled and the settings file loaded in the
// INI store, because the load helpers read from there.
void InitSystemConfigInfo() {
    for (int f = 0; f < kFieldCount; ++f) {
        if (f == bReleaseLockStatus) LoadPwd();  // the code's key follows the station address
        // GetAutoDoorUnlockStatus depends on this flag, so its answer is settled only after this
        // step.
        if (f == bKeyLightStatus) SetCustomVersionFlag(IsCustomVersionFileExist());
        LoadField(static_cast<Field>(f));
    }
}

// Switch and bounded settings, one line each.
#define SWITCH_SETTING(getter, setter, field) \
    int getter() {                            \
        return Get(field);                    \
    }                                         \
    int setter(int on) {                      \
        return SetSwitch(field, on);          \
    }
// The setter refuses values outside the row's range, so a field used here needs a Range row in
// kSettings.
#define BOUNDED_SETTING(getter, setter, field) \
    int getter() {                             \
        return Get(field);                     \
    }                                          \
    int setter(int value) {                    \
        return SetBounded(field, value);       \
    }

// These setters accept any int and store 0 or 1. A field listed here needs no bounds in its row.
SWITCH_SETTING(GetRingtoneRepeatStatus, SetRingtoneRepeatStatus, bRingtoneRepeat)
SWITCH_SETTING(GetTouchToneStatus, SetTouchToneStatus, bTouchFeedback)
SWITCH_SETTING(GetPressKeyToneStatus, SetPressKeyToneStatus, bPressKeyFeedback)
SWITCH_SETTING(GetAutoFullscreenStatus, SetAutoFullscreenStatus, bAutomaticFullscreen)
SWITCH_SETTING(GetSummerTimeStatus, SetSummerTimeStatus, bSummerTime)
SWITCH_SETTING(GetSummerTimeTriggerStatus, SetSummerTimeTriggerStatus, bSummerTimeTriggered)
SWITCH_SETTING(GetTimeSyncStatus, SetTimeSyncStatus, bTimeSync)
SWITCH_SETTING(GetAbsenceStatus, SetAbsenceStatus, bAbsenceStatus)
SWITCH_SETTING(GetCallTransferStatus, SetCallTransferStatus, bCallTransferStatus)
SWITCH_SETTING(GetDoorStatusCheckStatus, SetDoorStatusCheckStatus, bDoorStatusCheckStatus)
SWITCH_SETTING(GetIndoorStationAddrStatus, SetIndoorStationAddrStatus, bIndoorStationAddrStatus)
SWITCH_SETTING(GetAutosnapStatus, SetAutosnapStatus, bAutoSnapshots)
SWITCH_SETTING(GetCaptureToneStatus, SetCaptureToneStatus, bCaptureTone)
SWITCH_SETTING(GetOutDoorStationsStatus, SetOutDoorStationsStatus, bOutdoorStationsStatus)
SWITCH_SETTING(GetReleaseLockStatus, SetReleaseLockStatus, bReleaseLockStatus)
SWITCH_SETTING(GetHomeAutomationStatus, SetHomeAutomationStatus, bHomeAutomationStatus)
SWITCH_SETTING(GetKeyLightStatus, SetKeyLightStatus, bKeyLightStatus)
SWITCH_SETTING(GetScreensaverStatus, SetScreensaverStatus, bScreensaverStatus)
SWITCH_SETTING(GetMonitorListStatus, SetMonitorListStatus, bMonitorListStatus)
SWITCH_SETTING(GetEngineerSurveillanceStatus, SetEngineerSurveillanceStatus, bEngineerSurveillance)
SWITCH_SETTING(GetEngineerAutoSnapshotStatus, SetEngineerAutoSnapshotStatus, bEngineerAutoSnapshot)
SWITCH_SETTING(GetEngineerManualSnapshotStatus, SetEngineerManualSnapshotStatus, bEngineerManualSnapshot)
SWITCH_SETTING(GetEngineerAutoUnlockStatus, SetEngineerAutoUnlockStatus, bEngineerAutoUnlock)
SWITCH_SETTING(GetEngineerCopySnapshotStatus, SetEngineerCopySnapshotStatus, bEngineerCopySnapshot)
SWITCH_SETTING(GetEngineerDelHistoryStatus, SetEngineerDelHistoryStatus, bEngineerDelHistory)
SWITCH_SETTING(GetEngineerEditCameraStatus, SetEngineerEditCameraStatus, bEngineerEditCamera)

BOUNDED_SETTING(GetRingVolume, SetRingVolume, ui32RingToneVol)
BOUNDED_SETTING(GetTalkVolume, SetTalkVolume, ui32TalkToneVol)
BOUNDED_SETTING(GetSaturationVal, SetSaturationVal, ui32SaturationVal)
BOUNDED_SETTING(GetContrastVal, SetContrastVal, ui32ContrastVal)
BOUNDED_SETTING(GetBrightnessVal, SetBrightnessVal, ui32Brightness)
BOUNDED_SETTING(GetCallTransferTimer, SetCallTransferTimer, ui32CallTransferTimer)
BOUNDED_SETTING(GetLanguageStatus, SetLanguageStatus, ui32Language)
BOUNDED_SETTING(GetBuildRingToneVal, SetBuildRingToneVal, ui32RingToneBuilding)
BOUNDED_SETTING(GetPerimeterRingToneVal, SetPerimeterRingToneVal, ui32RingTonePerimeter)
BOUNDED_SETTING(GetDoorkeeperRingToneVal, SetDoorkeeperRingToneVal, ui32RingToneDoorkeeper)
BOUNDED_SETTING(GetIntercomRingToneVal, SetIntercomRingToneVal, ui32RingToneIntercom)
BOUNDED_SETTING(GetOutercomRingToneVal, SetOutercomRingToneVal, ui32RingToneOutercom)
BOUNDED_SETTING(GetSecondCallRingToneVal, SetSecondCallRingToneVal, ui32RingToneApartment)
BOUNDED_SETTING(GetCallRingToneVal, SetCallRingToneVal, ui32RingToneCallRing)

#undef SWITCH_SETTING
#undef BOUNDED_SETTING

// clang-format off
int GetAutoDoorUnlockStatus() { return GetCustomVersionFlag() || Get(bEngineerAutoUnlock) == 0 ? 0 : Get(bAutoDoorUnlock); }
// The wish is stored even while the getter above reports 0 because of the custom version flag or
// the engineer setting. Once neither holds it back in the same run, the stored value shows.
int SetAutoDoorUnlockStatus(int on) { return SetSwitch(bAutoDoorUnlock, on); }
// Applies the same check as SetLanguageStatus but changes memory only, so the next load returns to
// the language in the file. The result is 1 when the position was taken and 0 when it was refused.
int SetLanguageStatusNoSave(int pos) {
    if (pos < 0 || !InRange(ui32Language, pos)) return 0;
    Store(ui32Language, pos);
    return 1;
}

// Replacing setters: each rule in its setter.
int GetMuteTimerMinutes() { return Get(ui32MuteTimer); }
int GetMuteTimer(DATE_TIME_S* dt) { return SplitMinutes(ui32MuteTimer, dt); }
// A null time sets the default mute time from the limits file.
int SetMuteTimer(const DATE_TIME_S* dt) { return SetReplacing(ui32MuteTimer, Minutes(dt, GetMuteTimeDefault())); }
int GetUnlockTimeMinutes() { return Get(ui32AutoDoorUnlockedTime); }
int GetUnlockTime(DATE_TIME_S* dt) { return SplitMinutes(ui32AutoDoorUnlockedTime, dt); }
// A null time takes the default from the limits file, which that file may set to something other
// than the 600 used at load.
int SetUnlockTime(const DATE_TIME_S* dt) { return SetReplacing(ui32AutoDoorUnlockedTime, Minutes(dt, GetAutoUnlockTimeDefault())); }
int GetScreensaverMethod() { return Get(ui32ScreensaverMethod); }
// An unknown method is replaced with the default, not refused.
int SetScreensaverMethod(int method) { return SetInRangeOrDefault(ui32ScreensaverMethod, method); }
int GetScreensaverTimeIndex() { return Get(ui32ScreensaverStartIndex); }
// Both delay indexes share SetDelayIndex, but each is measured against its own list, whose lengths
// may differ.
int SetScreensaverTimeIndex(int index) { return SetDelayIndex(ui32ScreensaverStartIndex, index); }
int GetShutdownTimeIndex() { return Get(ui32ScreensaverOffIndex); }
int SetShutdownTimeIndex(int index) { return SetDelayIndex(ui32ScreensaverOffIndex, index); }
int GetTimeFormatVal() { return Get(ui32TimeFormat); }
// Only a negative format is replaced, with the default of the limits file. The upper end is left
// to the caller and to the range check of the next load. SetDateFormatVal follows the same rule.
int SetTimeFormatVal(int format) { return SetReplacing(ui32TimeFormat, format < 0 ? GetTimeFormatDefaultIndex() : format); }
int GetDateFormatVal() { return Get(ui32DateFormat); }
int SetDateFormatVal(int format) { return SetReplacing(ui32DateFormat, format < 0 ? GetDateFormatDefaultIndex() : format); }
int GetColorStyle() { return Get(ui32ColorStyle); }
// The replacement for a negative value is a fixed number here and in the device type, address and
// custom key setters below. It equals the default of the field's row: 0 for style, type and key, 1
// for the two addresses.
int SetColorStyle(int style) { return SetReplacing(ui32ColorStyle, style < 0 ? 0 : style); }
int GetCallTransferDeviceType() { return Get(ui32CallTransferDeviceType); }
int SetCallTransferDeviceType(int type) { return SetReplacing(ui32CallTransferDeviceType, type < 0 ? 0 : type); }
int GetCallTransferDeviceAddr() { return Get(ui32CallTransferDeviceAddr); }
int SetCallTransferDeviceAddr(int addr) { return SetReplacing(ui32CallTransferDeviceAddr, addr < 0 ? 1 : addr); }
int GetIndoorStationAddr() { return Get(ui32IndoorStationAddr); }
int SetIndoorStationAddr(int addr) { return SetReplacing(ui32IndoorStationAddr, addr < 0 ? 1 : addr); }
int GetCustomKeyIndex() { return Get(ui32CustomKeyIndex); }
int SetCustomKeyIndex(int index) { return SetReplacing(ui32CustomKeyIndex, index < 0 ? 0 : index); }
int GetReleaseLockNum() { return Get(ui32ReleaseLockNum); }
// Numbers outside 1 to 9 become 1, so 12 is saved as 1. This differs from the load, whose default
// is 2.
int SetReleaseLockNum(int num) { return SetReplacing(ui32ReleaseLockNum, num >= 1 && num <= 9 ? num : 1); }
int GetMonitorListAddr() { return Get(ui32MonitorListAddr); }
// Stored as given, with no replacement value; the range 0 to 4623 is applied at load.
int SetMonitorListAddr(int addr) { return SetReplacing(ui32MonitorListAddr, addr); }
int GetOutDoorStationsIndex() { return Get(ui32OutdoorStationsIndex); }
// A station count of 0 means the limits have not been loaded yet, since a loaded count is at least
// 1. Nothing is stored or written then.
int SetOutDoorStationsIndex(int count) { return GetOutDoorStationCount() == 0 ? 0 : SetReplacing(ui32OutdoorStationsIndex, count); }
// clang-format on

const char* GetOutDoorUnlockPwd() {
    // The pointer leads into the record itself, so a later SetOutDoorUnlockPwd changes the text
    // behind it. Copy the code to keep it.
    return g_stSystemConfigInfo().chOutDoorUnlockPwd.data();
}

// Takes a code of 3 to 8 characters and looks at its length only. A null or badly sized code
// returns 0 and leaves the old one in force. The argument must not be the pointer from
// GetOutDoorUnlockPwd, because the record is cleared before the copy.
int SetOutDoorUnlockPwd(const char* pwd) {
    if (pwd == nullptr) return 0;
    const std::size_t n = std::strlen(pwd);
    if (n < kPwdMin || n > kPwdMax) return 0;
    auto& field = g_stSystemConfigInfo().chOutDoorUnlockPwd;
    // Without the clearing, "4321" set over "12345678" would read as "43215678".
    field.fill('\0');
    std::memcpy(field.data(), pwd, n);
    return SetValueToSystemCfg(kPwdSection, kPwdKey, field.data());
}

// The mute state has no field in the record: each call asks the settings file, so the answer does
// not depend on InitSystemConfigInfo.
int GetMuteStatus() {
    char text[12] = {};
    if (!GetValueFromSystemCfg("MuteStatus", "status", text, sizeof text)) return 0;
    const int value = std::atoi(text);
    // A missing key, text that is no number and values such as 2 all count as not muted.
    return value == 0 || value == 1 ? value : 0;
}

int SetMuteStatus(int on) {
    // Only exactly 1 mutes; 2 is saved as "0", whereas SetSwitch would turn it into 1.
    return SetValueToSystemCfg("MuteStatus", "status", on == 1 ? "1" : "0");
}

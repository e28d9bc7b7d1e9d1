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

// The fields of the settings record, in the record's order (the door-open code is kept apart).
enum Field : int {
    ui32RingToneVol,
    ui32TalkToneVol,
    ui32SaturationVal,
    ui32ContrastVal,
    ui32MuteTimer,
    ui32Brightness,
    ui32ScreensaverMethod,
    ui32ScreensaverStartIndex,
    ui32ScreensaverOffIndex,
    bRingtoneRepeat,
    bTouchFeedback,
    bPressKeyFeedback,
    bAutomaticFullscreen,
    bSummerTime,
    bSummerTimeTriggered,
    bTimeSync,
    bAbsenceStatus,
    bCallTransferStatus,
    ui32CallTransferTimer,
    bDoorStatusCheckStatus,
    bIndoorStationAddrStatus,
    bAutoDoorUnlock,
    bAutoSnapshots,
    bCaptureTone,
    bOutdoorStationsStatus,
    ui32TimeFormat,
    ui32DateFormat,
    ui32Language,
    ui32RingToneBuilding,
    ui32RingTonePerimeter,
    ui32RingToneDoorkeeper,
    ui32RingToneIntercom,
    ui32RingToneOutercom,
    ui32RingToneApartment,
    ui32RingToneCallRing,
    ui32AutoDoorUnlockedTime,
    ui32OutdoorStationsIndex,
    ui32ColorStyle,
    ui32CallTransferDeviceType,
    ui32CallTransferDeviceAddr,
    ui32IndoorStationAddr,
    ui32CustomKeyIndex,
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
    int (*limit)() = nullptr;
    int value = 0;
    int operator()() const { return limit ? limit() + value : value; }
};
constexpr Bound Fixed(int v) { return {nullptr, v}; }
constexpr Bound Limit(int (*limit)(), int offset = 0) { return {limit, offset}; }
constexpr Bound LastOf(int (*count)()) { return {count, -1}; }

enum class Load { Switch, Range, NotLoaded };

struct SettingSpec {
    const char* section;
    const char* key;
    Load load;
    Bound def, lo, hi;
};

constexpr SettingSpec Switch(const char* section, const char* key, Bound def) {
    return {section, key, Load::Switch, def, {}, {}};
}
constexpr SettingSpec Range(const char* section, const char* key, Bound lo, Bound hi, Bound def) {
    return {section, key, Load::Range, def, lo, hi};
}
constexpr SettingSpec NotLoaded(const char* section, const char* key, int value) {
    return {section, key, Load::NotLoaded, Fixed(value), {}, {}};
}

const std::array<SettingSpec, kFieldCount> kSettings = {{
    Range("Volume", "RingVol", Limit(GetRingVolMin), Limit(GetRingVolMax), Limit(GetRingVolDefault)),
    Range("Volume", "TalkVol", Limit(GetTalkVolMin), Limit(GetTalkVolMax), Limit(GetTalkVolDefault)),
    Range("DisplaySetting", "Saturation", Limit(GetSaturationMinVal), Limit(GetSaturationMaxVal),
          Limit(GetSaturationDefaultVal)),
    Range("DisplaySetting", "Contrast", Limit(GetContrastMinVal), Limit(GetContrastMaxVal),
          Limit(GetContrastDefaultVal)),
    Range("VolumeSet", "MuteTimer", Fixed(1), Fixed(1439), Limit(GetMuteTimeDefault)),
    Range("DisplaySetting", "Brightness", Limit(GetBrightnessMinVal), Limit(GetBrightnessMaxVal),
          Limit(GetBrightnessDefaultVal)),
    Range("screensaver", "method", Fixed(0), LastOf(GetScreenSaverMethodCount),
          Limit(GetScreenSaverMethodDefaultIndex)),
    Range("screensaver", "screensavertime", Fixed(0), LastOf(GetScreenSaverStartTimeCount),
          Limit(GetScreenSaverStartTimeDefaultIndex)),
    Range("screensaver", "shutdowntime", Fixed(0), LastOf(GetScreenSaverEndTimeCount),
          Limit(GetScreenSaverEndTimeDefaultIndex)),
    Switch("VolumeSet", "RingtoneRepeat", Limit(GetRingRepeatDefault)),
    Switch("VolumeSet", "TouchFeedback", Limit(GetTouchVolSwitchOn)),
    Switch("VolumeSet", "ButtonFeedback", Limit(GetKeyPressVolSwitchOn)),
    Switch("DisplaySetting", "Fullscreen", Limit(GetAutoFullSreenOn)),
    Switch("TimeAndDate", "SummerTime", Limit(GetSummerTimeSwitchOn)),
    Switch("TimeAndDate", "SummerTimeTrigger", Fixed(0)),
    Switch("TimeAndDate", "TimeSync", Limit(GetSysTimeSyncSwitchOn)),
    Switch("AbsenceSetting", "switch", Limit(GetAbsenceTipSwitchOn)),
    Switch("CallTransfer", "status", Fixed(0)),
    Range("CallTransfer", "CallTransferTimer", Fixed(1), Fixed(30), Fixed(5)),
    Switch("DoorStatusCheckSetting", "switch", Fixed(1)),
    Switch("IndoorStationAddr", "status", Fixed(0)),
    NotLoaded("AutoDoorUnlock", "switch", 0),
    Switch("AutosnapSetting", "switch", Limit(GetAutoSnapSwitchOn)),
    Switch("AutosnapSetting", "capturetone", Limit(GetCaptureToneSwitchOn)),
    Switch("OutdoorStations", "status", Fixed(0)),
    Range("TimeAndDate", "TimeFormat", Fixed(0), LastOf(GetTimeFormatCount), Limit(GetTimeFormatDefaultIndex)),
    Range("TimeAndDate", "DateFormat", Fixed(0), LastOf(GetDateFormatCount), Limit(GetDateFormatDefaultIndex)),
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
    Range("RingSetting", "SecondcallRing", Fixed(0), LastOf(GetApartmentToneCount),
          Limit(GetApartmentToneDefaultIndex)),
    Range("RingSetting", "CallRing", Fixed(0), LastOf(GetCallRingToneCount), Limit(GetCallRingToneDefaultIndex)),
    NotLoaded("AutoDoorUnlock", "time", 600),
    // It counts outdoor stations: 1..count, so that its default (the count) is valid.
    Range("OutdoorStations", "index", Fixed(1), Limit(GetOutDoorStationCount),
          Limit(GetOutDoorStationDefaultIndex)),
    Range("SystemUI", "ColorStyle", Fixed(0), Fixed(2), Fixed(0)),
    Range("CallTransfer", "DeviceType", Fixed(0), Fixed(1), Fixed(0)),
    Range("CallTransfer", "DeviceAddr", Fixed(1), Fixed(999), Fixed(1)),
    Range("IndoorStationAddr", "addr", Fixed(1), Fixed(255), Fixed(1)),
    Range("CustomKey", "index", Fixed(0), Fixed(100), Fixed(0)),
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

// Loading order, which is also the order in which a new "system.cfg" receives its keys.
constexpr int kStepPwd = kFieldCount;
constexpr int kStepCustomVersion = kFieldCount + 1;
constexpr int kLoadOrder[] = {
    bRingtoneRepeat, bTouchFeedback, bPressKeyFeedback, bAutomaticFullscreen, bSummerTime, bSummerTimeTriggered,
    bTimeSync, bAutoSnapshots, bCaptureTone, bAbsenceStatus, bAutoDoorUnlock, ui32TimeFormat, ui32DateFormat,
    ui32ScreensaverMethod, ui32ScreensaverStartIndex, ui32ScreensaverOffIndex, ui32MuteTimer,
    ui32AutoDoorUnlockedTime, ui32RingToneVol, ui32TalkToneVol, ui32Brightness, ui32SaturationVal, ui32ContrastVal,
    ui32Language, ui32RingToneBuilding, ui32RingTonePerimeter, ui32RingToneDoorkeeper, ui32RingToneIntercom,
    ui32RingToneOutercom, ui32RingToneCallRing, ui32RingToneApartment, ui32OutdoorStationsIndex, ui32ColorStyle,
    bCallTransferStatus, ui32CallTransferTimer, ui32CallTransferDeviceType, ui32CallTransferDeviceAddr,
    ui32CustomKeyIndex, bOutdoorStationsStatus, bDoorStatusCheckStatus, bIndoorStationAddrStatus,
    ui32IndoorStationAddr, kStepPwd, bReleaseLockStatus, ui32ReleaseLockNum, bHomeAutomationStatus,
    kStepCustomVersion, bKeyLightStatus, bScreensaverStatus, bMonitorListStatus, ui32MonitorListAddr,
    bEngineerSurveillance, bEngineerAutoSnapshot, bEngineerManualSnapshot, bEngineerAutoUnlock,
    bEngineerCopySnapshot, bEngineerDelHistory, bEngineerEditCamera,
};
static_assert(std::size(kLoadOrder) == kFieldCount + 2);

constexpr const char* kPwdSection = "OutdoorStations";
constexpr const char* kPwdKey = "OutdoorUnlockPwd";
constexpr std::size_t kPwdMin = 3, kPwdMax = 8;

// Read from every thread without a lock: each number is one atomic word. The door-open code
// is read and changed on the GUI thread only.
struct SYSTEM_CONFIG_INFO {
    std::array<std::atomic<int>, kFieldCount> fields{};
    std::array<char, kPwdMax + 1> chOutDoorUnlockPwd{};
};
SYSTEM_CONFIG_INFO& g_stSystemConfigInfo() {
    static SYSTEM_CONFIG_INFO info;
    return info;
}

int Get(Field f) { return g_stSystemConfigInfo().fields[f].load(std::memory_order_relaxed); }
void Store(Field f, int value) { g_stSystemConfigInfo().fields[f].store(value, std::memory_order_relaxed); }

bool InRange(Field f, int value) {
    const SettingSpec& s = kSettings[f];
    const int lo = s.lo(), hi = s.hi();
    return value >= lo && (hi < lo || value <= hi);
}

int Write(Field f, int value) {
    char text[12];
    std::snprintf(text, sizeof text, "%d", value);
    return SetValueToSystemCfg(kSettings[f].section, kSettings[f].key, text);
}

int SetSwitch(Field f, int on) {
    const int value = on != 0 ? 1 : 0;
    Store(f, value);
    return Write(f, value);
}

int SetReplacing(Field f, int value) {
    const int written = Write(f, value);
    Store(f, value);
    return written;
}

// Bounded setters take the range the load accepts; negative values never pass.
int SetBounded(Field f, int value) {
    const SettingSpec& s = kSettings[f];
    if (value < 0 || value < s.lo() || value > s.hi()) return 0;
    return SetReplacing(f, value);
}

int SetInRangeOrDefault(Field f, int value) {
    return SetReplacing(f, value >= 0 && InRange(f, value) ? value : kSettings[f].def());
}

int Minutes(const DATE_TIME_S* dt, int def) { return dt ? dt->u16Hour * 60 + dt->u16Minute : def; }

int SplitMinutes(Field f, DATE_TIME_S* dt) {
    const int minutes = Get(f);
    if (dt == nullptr || minutes < 0) return 0;
    dt->u16Hour = static_cast<std::uint16_t>(minutes / 60);
    dt->u16Minute = static_cast<std::uint16_t>(minutes % 60);
    return 1;
}

void LoadField(Field f) {
    const SettingSpec& s = kSettings[f];
    switch (s.load) {
        case Load::Switch:
            Store(f, GetCfgSwitchValue(s.section, s.key, s.def()));
            break;
        case Load::Range:
            Store(f, GetCfgIntValue(s.section, s.key, s.lo(), s.hi(), s.def()));
            break;
        case Load::NotLoaded:
            Store(f, s.def());
            break;
    }
}

// A stored code is taken as it is (up to 8 characters); an empty one becomes the default.
void LoadPwd() {
    auto& pwd = g_stSystemConfigInfo().chOutDoorUnlockPwd;
    pwd.fill('\0');
    GetCfgValue(kPwdSection, kPwdKey, pwd.data(), static_cast<int>(kPwdMax));
    if (pwd[0] != '\0') return;
    const char* def = GetOutdoorUnlockPwdDefault();
    std::memcpy(pwd.data(), def, std::min(std::strlen(def), kPwdMax));
    SetCfgValue(kPwdSection, kPwdKey, pwd.data());
}

}  // namespace

void InitSystemConfigInfo() {
    for (const int step : kLoadOrder) {
        if (step == kStepPwd)
            LoadPwd();
        else if (step == kStepCustomVersion)
            SetCustomVersionFlag(IsCustomVersionFileExist());
        else
            LoadField(static_cast<Field>(step));
    }
}

int GetRingVolume() { return Get(ui32RingToneVol); }
int SetRingVolume(int vol) { return SetBounded(ui32RingToneVol, vol); }
int GetTalkVolume() { return Get(ui32TalkToneVol); }
int SetTalkVolume(int vol) { return SetBounded(ui32TalkToneVol, vol); }
int GetSaturationVal() { return Get(ui32SaturationVal); }
int SetSaturationVal(int val) { return SetBounded(ui32SaturationVal, val); }
int GetContrastVal() { return Get(ui32ContrastVal); }
int SetContrastVal(int val) { return SetBounded(ui32ContrastVal, val); }
int GetMuteTimerMinutes() { return Get(ui32MuteTimer); }
int GetMuteTimer(DATE_TIME_S* dt) { return SplitMinutes(ui32MuteTimer, dt); }
int SetMuteTimer(const DATE_TIME_S* dt) { return SetReplacing(ui32MuteTimer, Minutes(dt, GetMuteTimeDefault())); }
int GetBrightnessVal() { return Get(ui32Brightness); }
int SetBrightnessVal(int val) { return SetBounded(ui32Brightness, val); }
int GetScreensaverMethod() { return Get(ui32ScreensaverMethod); }
int SetScreensaverMethod(int method) { return SetInRangeOrDefault(ui32ScreensaverMethod, method); }
int GetScreensaverTimeIndex() { return Get(ui32ScreensaverStartIndex); }
int SetScreensaverTimeIndex(int index) { return SetInRangeOrDefault(ui32ScreensaverStartIndex, index); }
int GetShutdownTimeIndex() { return Get(ui32ScreensaverOffIndex); }
int SetShutdownTimeIndex(int index) { return SetInRangeOrDefault(ui32ScreensaverOffIndex, index); }
int GetRingtoneRepeatStatus() { return Get(bRingtoneRepeat); }
int SetRingtoneRepeatStatus(int on) { return SetSwitch(bRingtoneRepeat, on); }
int GetTouchToneStatus() { return Get(bTouchFeedback); }
int SetTouchToneStatus(int on) { return SetSwitch(bTouchFeedback, on); }
int GetPressKeyToneStatus() { return Get(bPressKeyFeedback); }
int SetPressKeyToneStatus(int on) { return SetSwitch(bPressKeyFeedback, on); }
int GetAutoFullscreenStatus() { return Get(bAutomaticFullscreen); }
int SetAutoFullscreenStatus(int on) { return SetSwitch(bAutomaticFullscreen, on); }
int GetSummerTimeStatus() { return Get(bSummerTime); }
int SetSummerTimeStatus(int on) { return SetSwitch(bSummerTime, on); }
int GetSummerTimeTriggerStatus() { return Get(bSummerTimeTriggered); }
int SetSummerTimeTriggerStatus(int on) { return SetSwitch(bSummerTimeTriggered, on); }
int GetTimeSyncStatus() { return Get(bTimeSync); }
int SetTimeSyncStatus(int on) { return SetSwitch(bTimeSync, on); }
int GetAbsenceStatus() { return Get(bAbsenceStatus); }
int SetAbsenceStatus(int on) { return SetSwitch(bAbsenceStatus, on); }
int GetCallTransferStatus() { return Get(bCallTransferStatus); }
int SetCallTransferStatus(int on) { return SetSwitch(bCallTransferStatus, on); }
int GetCallTransferTimer() { return Get(ui32CallTransferTimer); }
int SetCallTransferTimer(int seconds) { return SetBounded(ui32CallTransferTimer, seconds); }
int GetDoorStatusCheckStatus() { return Get(bDoorStatusCheckStatus); }
int SetDoorStatusCheckStatus(int on) { return SetSwitch(bDoorStatusCheckStatus, on); }
int GetIndoorStationAddrStatus() { return Get(bIndoorStationAddrStatus); }
int SetIndoorStationAddrStatus(int on) { return SetSwitch(bIndoorStationAddrStatus, on); }
int GetAutoDoorUnlockStatus() {
    if (GetCustomVersionFlag() || Get(bEngineerAutoUnlock) == 0) return 0;
    return Get(bAutoDoorUnlock);
}
int SetAutoDoorUnlockStatus(int on) { return SetSwitch(bAutoDoorUnlock, on); }
int GetAutosnapStatus() { return Get(bAutoSnapshots); }
int SetAutosnapStatus(int on) { return SetSwitch(bAutoSnapshots, on); }
int GetCaptureToneStatus() { return Get(bCaptureTone); }
int SetCaptureToneStatus(int on) { return SetSwitch(bCaptureTone, on); }
int GetOutDoorStationsStatus() { return Get(bOutdoorStationsStatus); }
int SetOutDoorStationsStatus(int on) { return SetSwitch(bOutdoorStationsStatus, on); }
const char* GetOutDoorUnlockPwd() { return g_stSystemConfigInfo().chOutDoorUnlockPwd.data(); }
int SetOutDoorUnlockPwd(const char* pwd) {
    if (pwd == nullptr) return 0;
    const std::size_t n = std::strlen(pwd);
    if (n < kPwdMin || n > kPwdMax) return 0;
    auto& field = g_stSystemConfigInfo().chOutDoorUnlockPwd;
    field.fill('\0');
    std::memcpy(field.data(), pwd, n);
    return SetValueToSystemCfg(kPwdSection, kPwdKey, field.data());
}
int GetTimeFormatVal() { return Get(ui32TimeFormat); }
int SetTimeFormatVal(int format) {
    return SetReplacing(ui32TimeFormat, format < 0 ? GetTimeFormatDefaultIndex() : format);
}
int GetDateFormatVal() { return Get(ui32DateFormat); }
int SetDateFormatVal(int format) {
    return SetReplacing(ui32DateFormat, format < 0 ? GetDateFormatDefaultIndex() : format);
}
int GetLanguageStatus() { return Get(ui32Language); }
int SetLanguageStatus(int pos) { return SetBounded(ui32Language, pos); }
int SetLanguageStatusNoSave(int pos) {
    if (pos < 0 || pos > GetLanguageCount() - 1) return 0;
    Store(ui32Language, pos);
    return 1;
}
int GetBuildRingToneVal() { return Get(ui32RingToneBuilding); }
int SetBuildRingToneVal(int tone) { return SetBounded(ui32RingToneBuilding, tone); }
int GetPerimeterRingToneVal() { return Get(ui32RingTonePerimeter); }
int SetPerimeterRingToneVal(int tone) { return SetBounded(ui32RingTonePerimeter, tone); }
int GetDoorkeeperRingToneVal() { return Get(ui32RingToneDoorkeeper); }
int SetDoorkeeperRingToneVal(int tone) { return SetBounded(ui32RingToneDoorkeeper, tone); }
int GetIntercomRingToneVal() { return Get(ui32RingToneIntercom); }
int SetIntercomRingToneVal(int tone) { return SetBounded(ui32RingToneIntercom, tone); }
int GetOutercomRingToneVal() { return Get(ui32RingToneOutercom); }
int SetOutercomRingToneVal(int tone) { return SetBounded(ui32RingToneOutercom, tone); }
int GetSecondCallRingToneVal() { return Get(ui32RingToneApartment); }
int SetSecondCallRingToneVal(int tone) { return SetBounded(ui32RingToneApartment, tone); }
int GetCallRingToneVal() { return Get(ui32RingToneCallRing); }
int SetCallRingToneVal(int tone) { return SetBounded(ui32RingToneCallRing, tone); }
int GetUnlockTimeMinutes() { return Get(ui32AutoDoorUnlockedTime); }
int GetUnlockTime(DATE_TIME_S* dt) { return SplitMinutes(ui32AutoDoorUnlockedTime, dt); }
int SetUnlockTime(const DATE_TIME_S* dt) {
    return SetReplacing(ui32AutoDoorUnlockedTime, Minutes(dt, GetAutoUnlockTimeDefault()));
}
int GetOutDoorStationsIndex() { return Get(ui32OutdoorStationsIndex); }
int SetOutDoorStationsIndex(int count) {
    if (GetOutDoorStationCount() == 0) return 0;
    return SetReplacing(ui32OutdoorStationsIndex, count);
}
int GetColorStyle() { return Get(ui32ColorStyle); }
int SetColorStyle(int style) { return SetReplacing(ui32ColorStyle, style < 0 ? 0 : style); }
int GetCallTransferDeviceType() { return Get(ui32CallTransferDeviceType); }
int SetCallTransferDeviceType(int type) { return SetReplacing(ui32CallTransferDeviceType, type < 0 ? 0 : type); }
int GetCallTransferDeviceAddr() { return Get(ui32CallTransferDeviceAddr); }
int SetCallTransferDeviceAddr(int addr) { return SetReplacing(ui32CallTransferDeviceAddr, addr < 0 ? 1 : addr); }
int GetIndoorStationAddr() { return Get(ui32IndoorStationAddr); }
int SetIndoorStationAddr(int addr) { return SetReplacing(ui32IndoorStationAddr, addr < 0 ? 1 : addr); }
int GetCustomKeyIndex() { return Get(ui32CustomKeyIndex); }
int SetCustomKeyIndex(int index) { return SetReplacing(ui32CustomKeyIndex, index < 0 ? 0 : index); }
int GetReleaseLockStatus() { return Get(bReleaseLockStatus); }
int SetReleaseLockStatus(int on) { return SetSwitch(bReleaseLockStatus, on); }
int GetReleaseLockNum() { return Get(ui32ReleaseLockNum); }
int SetReleaseLockNum(int num) { return SetReplacing(ui32ReleaseLockNum, num >= 1 && num <= 9 ? num : 1); }
int GetHomeAutomationStatus() { return Get(bHomeAutomationStatus); }
int SetHomeAutomationStatus(int on) { return SetSwitch(bHomeAutomationStatus, on); }
int GetKeyLightStatus() { return Get(bKeyLightStatus); }
int SetKeyLightStatus(int on) { return SetSwitch(bKeyLightStatus, on); }
int GetScreensaverStatus() { return Get(bScreensaverStatus); }
int SetScreensaverStatus(int on) { return SetSwitch(bScreensaverStatus, on); }
int GetMonitorListStatus() { return Get(bMonitorListStatus); }
int SetMonitorListStatus(int on) { return SetSwitch(bMonitorListStatus, on); }
int GetMonitorListAddr() { return Get(ui32MonitorListAddr); }
int SetMonitorListAddr(int addr) { return SetReplacing(ui32MonitorListAddr, addr); }
int GetEngineerSurveillanceStatus() { return Get(bEngineerSurveillance); }
int SetEngineerSurveillanceStatus(int on) { return SetSwitch(bEngineerSurveillance, on); }
int GetEngineerAutoSnapshotStatus() { return Get(bEngineerAutoSnapshot); }
int SetEngineerAutoSnapshotStatus(int on) { return SetSwitch(bEngineerAutoSnapshot, on); }
int GetEngineerManualSnapshotStatus() { return Get(bEngineerManualSnapshot); }
int SetEngineerManualSnapshotStatus(int on) { return SetSwitch(bEngineerManualSnapshot, on); }
int GetEngineerAutoUnlockStatus() { return Get(bEngineerAutoUnlock); }
int SetEngineerAutoUnlockStatus(int on) { return SetSwitch(bEngineerAutoUnlock, on); }
int GetEngineerCopySnapshotStatus() { return Get(bEngineerCopySnapshot); }
int SetEngineerCopySnapshotStatus(int on) { return SetSwitch(bEngineerCopySnapshot, on); }
int GetEngineerDelHistoryStatus() { return Get(bEngineerDelHistory); }
int SetEngineerDelHistoryStatus(int on) { return SetSwitch(bEngineerDelHistory, on); }
int GetEngineerEditCameraStatus() { return Get(bEngineerEditCamera); }
int SetEngineerEditCameraStatus(int on) { return SetSwitch(bEngineerEditCamera, on); }

int GetMuteStatus() {
    char text[12] = {};
    if (!GetValueFromSystemCfg("MuteStatus", "status", text, sizeof text)) return 0;
    const int value = std::atoi(text);
    return value == 0 || value == 1 ? value : 0;
}

int SetMuteStatus(int on) {
    return SetValueToSystemCfg("MuteStatus", "status", on == 1 ? "1" : "0");
}

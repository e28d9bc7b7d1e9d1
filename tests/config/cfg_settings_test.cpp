// The setters of the user settings, kind by kind: every setter of a kind in one table.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "cfg_fixture.h"
#include "inifile.h"
#include "onCfgFile.h"

namespace {

// Reads a setting back by section and key instead of through its own getter, so a test can tell
// what was stored from what the record in memory says. The "<missing>" text keeps an absent key
// apart from an empty value.
std::string Stored(const char* section, const char* key) {
    char buf[32] = {};
    return GetValueFromSystemCfg(section, key, buf, sizeof buf) ? buf : "<missing>";
}

// Fixture for the setter tests. CfgInit runs after the base setup, so each test starts from loaded
// settings, and BreakTheFile lets a test see what a setter does to memory when its write fails.
class Setters : public CfgTest {
protected:
    void SetUp() override {
        CfgTest::SetUp();
        CfgInit();
    }
    // Writes fail from now on: the settings file is replaced by a folder.
    void BreakTheFile() {
        // The file has to go first, because a folder cannot be created over a regular file of the
        // same name. Nothing here undoes the change, so tests make their checks of stored values
        // before calling this.
        std::filesystem::remove(App("system.cfg"));
        std::filesystem::create_directory(App("system.cfg"));
    }
};

// Ties a setter and its getter to the section and key the value is stored under. The name serves
// only to identify the row in failure messages.
struct SwitchCase {
    const char* name;
    int (*set)(int);
    int (*get)();
    const char *section, *key;
};
// The stored key often differs from the setter's name, as with TouchTone and TouchFeedback, and
// "switch" or "status" recurs in many sections. Section and key must therefore be right together.
const SwitchCase kSwitches[] = {
    {"RingtoneRepeat", SetRingtoneRepeatStatus, GetRingtoneRepeatStatus, "VolumeSet", "RingtoneRepeat"},
    {"TouchTone", SetTouchToneStatus, GetTouchToneStatus, "VolumeSet", "TouchFeedback"},
    {"PressKeyTone", SetPressKeyToneStatus, GetPressKeyToneStatus, "VolumeSet", "ButtonFeedback"},
    {"AutoFullscreen", SetAutoFullscreenStatus, GetAutoFullscreenStatus, "DisplaySetting", "Fullscreen"},
    {"SummerTime", SetSummerTimeStatus, GetSummerTimeStatus, "TimeAndDate", "SummerTime"},
    {"SummerTimeTrigger", SetSummerTimeTriggerStatus, GetSummerTimeTriggerStatus, "TimeAndDate",
     "SummerTimeTrigger"},
    {"TimeSync", SetTimeSyncStatus, GetTimeSyncStatus, "TimeAndDate", "TimeSync"},
    {"Absence", SetAbsenceStatus, GetAbsenceStatus, "AbsenceSetting", "switch"},
    {"CallTransfer", SetCallTransferStatus, GetCallTransferStatus, "CallTransfer", "status"},
    {"DoorStatusCheck", SetDoorStatusCheckStatus, GetDoorStatusCheckStatus, "DoorStatusCheckSetting",
     "switch"},
    {"IndoorStationAddr", SetIndoorStationAddrStatus, GetIndoorStationAddrStatus, "IndoorStationAddr",
     "status"},
    {"AutoDoorUnlock", SetAutoDoorUnlockStatus, GetAutoDoorUnlockStatus, "AutoDoorUnlock", "switch"},
    {"Autosnap", SetAutosnapStatus, GetAutosnapStatus, "AutosnapSetting", "switch"},
    {"CaptureTone", SetCaptureToneStatus, GetCaptureToneStatus, "AutosnapSetting", "capturetone"},
    {"OutDoorStations", SetOutDoorStationsStatus, GetOutDoorStationsStatus, "OutdoorStations", "status"},
    {"ReleaseLock", SetReleaseLockStatus, GetReleaseLockStatus, "ReleaseLock", "status"},
    {"HomeAutomation", SetHomeAutomationStatus, GetHomeAutomationStatus, "HomeAutomation", "status"},
    {"KeyLight", SetKeyLightStatus, GetKeyLightStatus, "KeyLight", "status"},
    {"Screensaver", SetScreensaverStatus, GetScreensaverStatus, "screensaver", "switch"},
    {"MonitorList", SetMonitorListStatus, GetMonitorListStatus, "monitorlist", "switch"},
    {"Surveillance", SetEngineerSurveillanceStatus, GetEngineerSurveillanceStatus, "EngineerSettings",
     "surveillance"},
    {"AutoSnapshot", SetEngineerAutoSnapshotStatus, GetEngineerAutoSnapshotStatus, "EngineerSettings",
     "autosnapshot"},
    {"ManualSnapshot", SetEngineerManualSnapshotStatus, GetEngineerManualSnapshotStatus, "EngineerSettings",
     "manualsnapshot"},
    {"EngineerAutoUnlock", SetEngineerAutoUnlockStatus, GetEngineerAutoUnlockStatus, "EngineerSettings",
     "autounlock"},
    {"CopySnapshot", SetEngineerCopySnapshotStatus, GetEngineerCopySnapshotStatus, "EngineerSettings",
     "copysnapshot"},
    {"DelHistory", SetEngineerDelHistoryStatus, GetEngineerDelHistoryStatus, "EngineerSettings",
     "delhistory"},
    {"EditCamera", SetEngineerEditCameraStatus, GetEngineerEditCameraStatus, "EngineerSettings",
     "editcamera"},
};

struct BoundedCase {
    const char* name;
    int (*set)(int);
    int (*get)();
    // Both ends are inclusive: lo and hi themselves are accepted, lo - 1 and hi + 1 are refused.
    int lo, hi;  // the Vallorn defaults of the limits file
    const char *section, *key;
};
const BoundedCase kBounded[] = {
    {"RingVolume", SetRingVolume, GetRingVolume, 1, 5, "Volume", "RingVol"},
    {"TalkVolume", SetTalkVolume, GetTalkVolume, 1, 5, "Volume", "TalkVol"},
    {"Saturation", SetSaturationVal, GetSaturationVal, 1, 9, "DisplaySetting", "Saturation"},
    {"Contrast", SetContrastVal, GetContrastVal, 1, 10, "DisplaySetting", "Contrast"},
    {"Brightness", SetBrightnessVal, GetBrightnessVal, 1, 9, "DisplaySetting", "Brightness"},
    {"CallTransferTimer", SetCallTransferTimer, GetCallTransferTimer, 1, 30, "CallTransfer",
     "CallTransferTimer"},
    {"Language", SetLanguageStatus, GetLanguageStatus, 0, 36, "LanguageSetting", "switch"},
    {"BuildRing", SetBuildRingToneVal, GetBuildRingToneVal, 0, 5, "RingSetting", "BuildRing"},
    {"PerimeterRing", SetPerimeterRingToneVal, GetPerimeterRingToneVal, 0, 6, "RingSetting", "PerimeterRing"},
    {"ManagerRing", SetDoorkeeperRingToneVal, GetDoorkeeperRingToneVal, 0, 6, "RingSetting", "ManagerRing"},
    {"IntercomRing", SetIntercomRingToneVal, GetIntercomRingToneVal, 0, 5, "RingSetting", "IntercomRing"},
    {"OutercomRing", SetOutercomRingToneVal, GetOutercomRingToneVal, 0, 4, "RingSetting", "OutercomRing"},
    {"SecondcallRing", SetSecondCallRingToneVal, GetSecondCallRingToneVal, 0, 4, "RingSetting",
     "SecondcallRing"},
    {"CallRing", SetCallRingToneVal, GetCallRingToneVal, 0, 4, "RingSetting", "CallRing"},
};

// The argument given and the value expected in its place. The two are equal in rows where the
// setter must keep the argument.
struct ReplacingCase {
    const char* name;
    int (*set)(int);
    int (*get)();
    const char *section, *key;
    int arg, want;
};
// Rows for one setter sit on both sides of its rule. ReleaseLockNum keeps 9 but turns 0 and 10
// into 1, and ScreensaverTime keeps 3 but turns 4 into 0. Some setters replace only negative
// values, so TimeFormat keeps 7, and MonitorListAddr keeps even -5.
const ReplacingCase kReplacing[] = {
    {"ScreensaverMethod", SetScreensaverMethod, GetScreensaverMethod, "screensaver", "method", -1, 0},
    {"ScreensaverMethod", SetScreensaverMethod, GetScreensaverMethod, "screensaver", "method", 2, 0},
    {"ScreensaverMethod", SetScreensaverMethod, GetScreensaverMethod, "screensaver", "method", 1, 1},
    {"ScreensaverTime", SetScreensaverTimeIndex, GetScreensaverTimeIndex, "screensaver", "screensavertime",
     -1, 0},
    {"ScreensaverTime", SetScreensaverTimeIndex, GetScreensaverTimeIndex, "screensaver", "screensavertime", 4,
     0},
    {"ScreensaverTime", SetScreensaverTimeIndex, GetScreensaverTimeIndex, "screensaver", "screensavertime", 3,
     3},
    {"ScreensaverTime", SetScreensaverTimeIndex, GetScreensaverTimeIndex, "screensaver", "screensavertime",
     200, 0},
    {"ShutdownTime", SetShutdownTimeIndex, GetShutdownTimeIndex, "screensaver", "shutdowntime", 4, 0},
    {"ShutdownTime", SetShutdownTimeIndex, GetShutdownTimeIndex, "screensaver", "shutdowntime", 3, 3},
    {"TimeFormat", SetTimeFormatVal, GetTimeFormatVal, "TimeAndDate", "TimeFormat", -1, 0},
    {"TimeFormat", SetTimeFormatVal, GetTimeFormatVal, "TimeAndDate", "TimeFormat", 7, 7},
    {"DateFormat", SetDateFormatVal, GetDateFormatVal, "TimeAndDate", "DateFormat", -1, 0},
    {"DateFormat", SetDateFormatVal, GetDateFormatVal, "TimeAndDate", "DateFormat", 9, 9},
    {"ColorStyle", SetColorStyle, GetColorStyle, "SystemUI", "ColorStyle", -1, 0},
    {"ColorStyle", SetColorStyle, GetColorStyle, "SystemUI", "ColorStyle", 2, 2},
    {"DeviceType", SetCallTransferDeviceType, GetCallTransferDeviceType, "CallTransfer", "DeviceType", -1, 0},
    {"DeviceType", SetCallTransferDeviceType, GetCallTransferDeviceType, "CallTransfer", "DeviceType", 1, 1},
    {"DeviceAddr", SetCallTransferDeviceAddr, GetCallTransferDeviceAddr, "CallTransfer", "DeviceAddr", -1, 1},
    {"DeviceAddr", SetCallTransferDeviceAddr, GetCallTransferDeviceAddr, "CallTransfer", "DeviceAddr", 999,
     999},
    {"IndoorStationAddr", SetIndoorStationAddr, GetIndoorStationAddr, "IndoorStationAddr", "addr", -1, 1},
    {"IndoorStationAddr", SetIndoorStationAddr, GetIndoorStationAddr, "IndoorStationAddr", "addr", 200, 200},
    {"CustomKey", SetCustomKeyIndex, GetCustomKeyIndex, "CustomKey", "index", -1, 0},
    {"CustomKey", SetCustomKeyIndex, GetCustomKeyIndex, "CustomKey", "index", 150, 150},
    {"ReleaseLockNum", SetReleaseLockNum, GetReleaseLockNum, "ReleaseLock", "num", 0, 1},
    {"ReleaseLockNum", SetReleaseLockNum, GetReleaseLockNum, "ReleaseLock", "num", 10, 1},
    {"ReleaseLockNum", SetReleaseLockNum, GetReleaseLockNum, "ReleaseLock", "num", 9, 9},
    {"MonitorListAddr", SetMonitorListAddr, GetMonitorListAddr, "monitorlist", "addr", -5, -5},
    {"MonitorListAddr", SetMonitorListAddr, GetMonitorListAddr, "monitorlist", "addr", 4623, 4623},
    {"OutDoorStationsIndex", SetOutDoorStationsIndex, GetOutDoorStationsIndex, "OutdoorStations", "index", 5,
     5},
};

}  // namespace

TEST_F(Setters, SwitchSettersStoreZeroOrOneAndReportTheWrite) {
    for (const auto& c : kSwitches) {
        // Any nonzero argument, negative ones included, is stored as 1. The list ends with 1 so
        // that every switch is on when the file is broken, which makes the later change to 0
        // visible.
        for (const int arg : {7, -3, 0, 1}) {
            const int want = arg != 0 ? 1 : 0;
            EXPECT_EQ(c.set(arg), 1) << c.name << " " << arg;
            EXPECT_EQ(c.get(), want) << c.name << " " << arg;
            EXPECT_EQ(Stored(c.section, c.key), std::to_string(want)) << c.name << " " << arg;
        }
    }
    BreakTheFile();
    for (const auto& c : kSwitches) {
        // The result reports the write and not the change in memory: 0 comes back although the
        // getter already gives the new value.
        EXPECT_EQ(c.set(0), 0) << c.name;
        EXPECT_EQ(c.get(), 0) << c.name;  // the record changes all the same
    }
}

TEST_F(Setters, BoundedSettersRefuseOutsideTheirRange) {
    for (const auto& c : kBounded) {
        // The value and the whole file text are taken before the refused calls, so that neither a
        // changed record nor a stray write can go unnoticed.
        const int before = c.get();
        const std::string file = Read("system.cfg");
        // RingVolume with its range 1 to 5 is tried with 0 and 6, then with -1 and the two
        // extremes of int. Unlike the replacing setters, these leave the old value in place.
        for (const int arg : {c.lo - 1, c.hi + 1, -1, INT_MIN, INT_MAX}) {
            EXPECT_EQ(c.set(arg), 0) << c.name << " " << arg;
            EXPECT_EQ(c.get(), before) << c.name << " " << arg;
        }
        EXPECT_EQ(Read("system.cfg"), file) << c.name;
        // The upper bound comes last, so each record holds hi when the file is broken. Setting lo
        // afterwards is then a real change, for RingVolume from 5 to 1.
        for (const int arg : {c.lo, c.hi}) {
            EXPECT_EQ(c.set(arg), 1) << c.name << " " << arg;
            EXPECT_EQ(c.get(), arg) << c.name;
            EXPECT_EQ(Stored(c.section, c.key), std::to_string(arg)) << c.name;
        }
    }
    BreakTheFile();
    for (const auto& c : kBounded) {
        EXPECT_EQ(c.set(c.lo), 0) << c.name;  // the failed write is reported
        EXPECT_EQ(c.get(), c.lo) << c.name;
    }
}

TEST_F(Setters, ReplacingSettersSubstituteBadArguments) {
    for (const auto& c : kReplacing) {
        // A replaced argument is not an error: the setter returns 1 as long as the write succeeds,
        // so a caller learns of the substitution only by reading the value back.
        EXPECT_EQ(c.set(c.arg), 1) << c.name << " " << c.arg;
        EXPECT_EQ(c.get(), c.want) << c.name << " " << c.arg;
        EXPECT_EQ(Stored(c.section, c.key), std::to_string(c.want)) << c.name << " " << c.arg;
    }
    BreakTheFile();
    for (const auto& c : kReplacing) {
        // With the file broken the same rows return 0, yet the substitution still reaches memory:
        // ReleaseLockNum given 10 reads back as 1.
        EXPECT_EQ(c.set(c.arg), 0) << c.name << " " << c.arg;
        EXPECT_EQ(c.get(), c.want) << c.name << " " << c.arg;
    }
}

TEST_F(Setters, TimeSettersTakeHoursAndMinutes) {
    // Each time is stored as one count of minutes but set and read as hours and minutes. The def
    // field is the count that a null argument to the setter stores.
    struct Case {
        int (*set)(const DATE_TIME_S*);
        int (*minutes)();
        int (*split)(DATE_TIME_S*);
        const char *section, *key;
        int def;
    };
    const Case cases[] = {
        {SetMuteTimer, GetMuteTimerMinutes, GetMuteTimer, "VolumeSet", "MuteTimer", 30},
        {SetUnlockTime, GetUnlockTimeMinutes, GetUnlockTime, "AutoDoorUnlock", "time", 600},
    };
    for (const auto& c : cases) {
        DATE_TIME_S t{};
        t.u16Hour = 1;
        t.u16Minute = 30;
        EXPECT_EQ(c.set(&t), 1) << c.key;
        // 1 hour and 30 minutes become 1 * 60 + 30 = 90, and the split below turns 90 back into 1
        // and 30.
        EXPECT_EQ(c.minutes(), 90);
        EXPECT_EQ(Stored(c.section, c.key), "90");
        DATE_TIME_S out{};
        EXPECT_EQ(c.split(&out), 1);
        EXPECT_EQ(out.u16Hour, 1);
        EXPECT_EQ(out.u16Minute, 30);
        EXPECT_EQ(c.split(nullptr), 0);
        // Null is handled differently in the two directions. The reader refuses it with 0, while
        // the setter takes it as a request for the default, stores 30 or 600 minutes and returns
        // 1.
        EXPECT_EQ(c.set(nullptr), 1);
        EXPECT_EQ(c.minutes(), c.def) << c.key;
    }
    CfgInit();
    DATE_TIME_S out{};
    ASSERT_EQ(GetUnlockTime(&out), 1);  // 10:00 after any load
    EXPECT_EQ(out.u16Hour, 10);
    EXPECT_EQ(out.u16Minute, 0);
}

TEST_F(Setters, ValuesTheLoadWouldRejectAreReplacedAtTheNextLoad) {
    // The setters let through values that are out of range for the load, since they check less
    // than it does. Such a value counts until the next CfgInit.
    ASSERT_EQ(SetTimeFormatVal(7), 1);
    ASSERT_EQ(SetColorStyle(5), 1);
    ASSERT_EQ(SetIndoorStationAddr(300), 1);
    CfgInit();
    EXPECT_EQ(GetTimeFormatVal(), 0);
    EXPECT_EQ(GetColorStyle(), 0);
    EXPECT_EQ(GetIndoorStationAddr(), 1);
    // The load also corrects the file: the stored 7 has become 0, not just the value in memory.
    EXPECT_EQ(Stored("TimeAndDate", "TimeFormat"), "0");
}

TEST_F(Setters, DoorCodeTakesThreeToEightCharacters) {
    struct Case {
        const char* pwd;
        int want;
    };
    // Lengths 3 and 8 are accepted, 2 and 9 refused. The last code has five characters, so its
    // length is fine and it is refused for its content: the line break would split the entry in
    // the file.
    const Case cases[] = {{nullptr, 0},    {"", 0},          {"12", 0},    {"123", 1},
                          {"12345678", 1}, {"123456789", 0}, {"1\n[x]", 0}};
    // Starts from the loaded code and moves on only when a new one is accepted. The first three
    // refusals must leave the loaded code stored, and the last two must leave "12345678".
    std::string current = GetOutDoorUnlockPwd();
    for (const auto& c : cases) {
        const int got = SetOutDoorUnlockPwd(c.pwd);
        EXPECT_EQ(got, c.want) << (c.pwd ? c.pwd : "(null)");
        if (got) current = c.pwd;
        EXPECT_EQ(Stored("OutdoorStations", "OutdoorUnlockPwd"), current);
    }
    // Only the owner may read or write the file, which holds the door code.
    EXPECT_EQ(Mode("system.cfg"), 0600u);
}

TEST_F(Setters, LanguageWithoutSavingChangesMemoryOnly) {
    const std::string file = Read("system.cfg");
    // 37 is one past the highest language and -1 one below the lowest, the same range that the
    // saving setter keeps.
    EXPECT_EQ(SetLanguageStatusNoSave(37), 0);
    EXPECT_EQ(SetLanguageStatusNoSave(-1), 0);
    EXPECT_EQ(SetLanguageStatusNoSave(36), 1);
    EXPECT_EQ(GetLanguageStatus(), 36);
    EXPECT_EQ(Read("system.cfg"), file);
    // The load reads the untouched file again, so the unsaved 36 is lost and the language is 1.
    CfgInit();
    EXPECT_EQ(GetLanguageStatus(), 1);
}

TEST_F(Setters, MuteStatusLivesOnTheDisk) {
    EXPECT_EQ(GetMuteStatus(), 0);  // missing
    struct Case {
        int arg;
        const char* stored;
        int read;
    };
    // Only 1 counts as on. 5 is stored as 0 here, whereas the switch setters would turn it into 1.
    const Case cases[] = {{1, "1", 1}, {0, "0", 0}, {5, "0", 0}, {-1, "0", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(SetMuteStatus(c.arg), 1);
        EXPECT_EQ(Stored("MuteStatus", "status"), c.stored);
        EXPECT_EQ(GetMuteStatus(), c.read);
    }
    // These texts are written past the setter to test the reader alone. "10" begins with 1 and
    // still reads as 0, so looking at the first character would not be enough.
    for (const char* text : {"2", "10", "x"}) {
        ASSERT_EQ(SetValueToSystemCfg("MuteStatus", "status", text), 1);
        EXPECT_EQ(GetMuteStatus(), 0) << text;
    }
}

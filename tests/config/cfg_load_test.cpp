// Loading the limits file and "system.cfg": fresh files, validated reading, repairs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cfg_fixture.h"
#include "inifile.h"
#include "onCfgFile.h"
#include "refused_reads.h"
#include "without_file_rights.h"

namespace {

// The value of one key of a file's text, or "<missing>".
std::string ValueIn(const std::string& text, const std::string& section, const std::string& key) {
    // Parses the text into a table of its own, so a check sees what was written to disk and not
    // what the loader holds in memory.
    CONFIG_TABLE table;
    IniParse(table, text);
    const RECORD* r = IniFindRecord(IniFindSection(table, section), key);
    return r ? r->value : "<missing>";
}

// Tells a replaced file from an untouched one: a save that renames a new file over the old one
// changes the number even when the bytes are equal.
ino_t Inode(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_ino;
}

}  // namespace

// Runs the first start once for each protocol and compares both written files with their golden
// texts byte for byte, then spot-checks the values in memory.
TEST_F(CfgTest, FreshRootGetsTheDefaultFilesOfEachProtocol) {
    struct Case {
        int protocol;
        const char *limits, *otherLimits, *goldenSystem;
    };
    const Case cases[] = {{0, "sys_vorn.cfg", "sys.cfg", "system_vallorn.cfg"},
                          {1, "sys.cfg", "sys_vorn.cfg", "system_keltix.cfg"}};
    for (const auto& c : cases) {
        // Clears the files of the previous case and sets the protocol back to 0, so it has to come
        // before the line that selects the case's own protocol.
        SetUp();
        SetSystemProtocol(c.protocol);
        CfgInit();
        EXPECT_EQ(Read(c.limits), Golden(c.limits)) << c.limits;
        EXPECT_EQ(Read("system.cfg"), Golden(c.goldenSystem)) << c.goldenSystem;
        // Only the limits file of the selected protocol may be created.
        EXPECT_FALSE(std::filesystem::exists(App(c.otherLimits))) << c.otherLimits;
        EXPECT_EQ(Mode("system.cfg"), 0600u);
        EXPECT_STREQ(GetOutDoorUnlockPwd(), "90817263");
        EXPECT_EQ(GetOutDoorStationsIndex(), 9);
        EXPECT_EQ(GetUnlockTimeMinutes(), 600);
        // The repeat setting starts at 0 under protocol 0 and at 1 under protocol 1, so the
        // protocol number doubles as the expected value.
        EXPECT_EQ(GetRingtoneRepeatStatus(), c.protocol);
        EXPECT_EQ(GetRingRepeatDefault(), c.protocol);
    }
}

TEST_F(CfgTest, ACompleteFileIsNotRewritten) {
    CfgInit();
    // Taken after the first load has completed both files; the second load then has nothing to
    // repair and must leave them in place.
    const ino_t system = Inode(App("system.cfg")), limits = Inode(App("sys_vorn.cfg"));
    CfgInit();
    EXPECT_EQ(Inode(App("system.cfg")), system);
    EXPECT_EQ(Inode(App("sys_vorn.cfg")), limits);
}

// Works on the in-memory table alone, with no file involved. Leading digits decide the value, and
// accepted text stays as spelled: "4x" reads as 4 within 1 to 9 and remains "4x". A refused value
// is replaced in the table too: "0" lies below 1 to 5, so the reader returns 3 and stores "3".
TEST_F(CfgTest, ValidatedReadersAcceptOnlyTheirRangeAndPutBackTheDefault) {
    struct Case {
        const char* stored;  // null: no key
        // Selects the switch reader, which takes no range, so min and max are not used in those
        // rows.
        bool isSwitch;
        int min, max, def;
        int want;
        const char* after;  // the value the table holds afterwards
    };
    const Case cases[] = {
        {"abc", false, 1, 5, 3, 3, "3"},
        {"-1", false, 1, 5, 3, 3, "3"},
        {"0", false, 1, 5, 3, 3, "3"},
        {"123456789", false, 1, 1439, 30, 30, "30"},  // only 8 digits are read: still out of range
        {" 7", false, 1, 9, 5, 7, " 7"},
        {"4x", false, 1, 9, 5, 4, "4x"},
        {nullptr, false, 1, 9, 5, 5, "5"},
        {"", false, 1, 9, 5, 5, "5"},
        {"77", false, 0, -1, 1, 77, "77"},  // no upper bound
        {"1abc", true, 0, 1, 0, 1, "1abc"},
        {"10", true, 0, 1, 0, 0, "0"},
        {"2", true, 0, 1, 1, 1, "1"},
        {"0", true, 0, 1, 1, 0, "0"},
    };
    for (const auto& c : cases) {
        // A new table for each row, so a default put back by one row cannot be found by the next.
        ASSERT_EQ(CreateCfgTable(), 1);
        // A null row adds no record while "" adds an empty one; both must end with the default
        // stored.
        if (c.stored) AddCfgRecord("S", "k", c.stored);
        const int got =
            c.isSwitch ? GetCfgSwitchValue("S", "k", c.def) : GetCfgIntValue("S", "k", c.min, c.max, c.def);
        EXPECT_EQ(got, c.want) << (c.stored ? c.stored : "(none)");
        EXPECT_STREQ(FindCfgValue("S", "k"), c.after) << (c.stored ? c.stored : "(none)");
        FreeCfgTable();
    }
}

// Broken files: each is repaired key by key; what was valid stays as written.
TEST_F(CfgTest, BrokenFilesAreRepairedKeyByKey) {
    const std::string fresh = Golden("system_vallorn.cfg");
    struct Check {
        const char *section, *key, *value;
    };
    struct Case {
        const char* name;
        std::string system;
        std::vector<Check> file;
        // Null where the setting is text and has no int getter; want is then ignored and only the
        // file is checked.
        int (*getter)();
        int want;
    };
    // The truncated row cuts nine characters into "PerimeterRing=", which leaves the line
    // "Perimeter" with no equals sign: the real key must come back with its default and the
    // fragment must vanish. In the row with fixed values the file keeps 1 and 5 while the getter
    // still answers 600, so a correct file does not prove that a value was loaded.
    const Case cases[] = {
        {"bad number", "[Volume]\nRingVol=abc\n", {{"Volume", "RingVol", "3"}}, GetRingVolume, 3},
        {"negative", "[Volume]\nRingVol=-2\n", {{"Volume", "RingVol", "3"}}, GetRingVolume, 3},
        {"out of range",
         "[VolumeSet]\nMuteTimer=1440\n",
         {{"VolumeSet", "MuteTimer", "30"}},
         GetMuteTimerMinutes,
         30},
        {"leading blank kept",
         "[DisplaySetting]\nBrightness= 7\n",
         {{"DisplaySetting", "Brightness", " 7"}},
         GetBrightnessVal,
         7},
        {"switch with letters",
         "[VolumeSet]\nTouchFeedback=0abc\n",
         {{"VolumeSet", "TouchFeedback", "0abc"}},
         GetTouchToneStatus,
         0},
        {"switch of two digits",
         "[VolumeSet]\nTouchFeedback=10\n",
         {{"VolumeSet", "TouchFeedback", "1"}},
         GetTouchToneStatus,
         1},
        {"index equal to count",
         "[screensaver]\nscreensavertime=4\n",
         {{"screensaver", "screensavertime", "0"}},
         GetScreensaverTimeIndex,
         0},
        {"release lock 0", "[ReleaseLock]\nnum=0\n", {{"ReleaseLock", "num", "2"}}, GetReleaseLockNum, 2},
        {"outdoor count 0",
         "[OutdoorStations]\nindex=0\n",
         {{"OutdoorStations", "index", "9"}},
         GetOutDoorStationsIndex,
         9},
        {"outdoor count kept",
         "[OutdoorStations]\nindex=3\n",
         {{"OutdoorStations", "index", "3"}},
         GetOutDoorStationsIndex,
         3},
        {"fixed values are not loaded",
         "[AutoDoorUnlock]\nswitch=1\ntime=5\n",
         {{"AutoDoorUnlock", "switch", "1"}, {"AutoDoorUnlock", "time", "5"}},
         GetUnlockTimeMinutes,
         600},
        {"missing sections",
         "[EngineerSettings]\nautounlock=0\n",
         {{"EngineerSettings", "autounlock", "0"}},
         GetEngineerAutoUnlockStatus,
         0},
        {"garbage lines",
         "\x01\x02junk\n[Volume\nTalkVol=x4\n=5\n[[\n",
         {{"Volume", "TalkVol", "3"}},
         GetTalkVolume,
         3},
        {"two-character code kept",
         "[OutdoorStations]\nOutdoorUnlockPwd=12\n",
         {{"OutdoorStations", "OutdoorUnlockPwd", "12"}},
         nullptr,
         0},
        {"empty code",
         "[OutdoorStations]\nOutdoorUnlockPwd=\n",
         {{"OutdoorStations", "OutdoorUnlockPwd", "90817263"}},
         nullptr,
         0},
        {"truncated file: the fragment is dropped",
         fresh.substr(0, fresh.find("PerimeterRing=") + 9),
         {{"RingSetting", "BuildRing", "0"},
          {"RingSetting", "PerimeterRing", "0"},
          {"RingSetting", "Perimeter", "<missing>"}},
         GetPerimeterRingToneVal,
         0},
    };
    for (const auto& c : cases) {
        // The fixture prepares only the start of the test, so each row has to clear the files of
        // the row before it.
        SetUp();
        Write("system.cfg", c.system);
        CfgInit();
        const std::string repaired = Read("system.cfg");
        for (const auto& k : c.file) EXPECT_EQ(ValueIn(repaired, k.section, k.key), k.value) << c.name;
        if (c.getter) {
            EXPECT_EQ(c.getter(), c.want) << c.name;
        }
        // Every key of a fresh file is there, and the repaired file is stable.
        CONFIG_TABLE want;
        IniParse(want, fresh);
        // Only the presence of each key is compared, because the values under test may differ from
        // a fresh file.
        for (auto& s : want.sections)
            for (auto& r : s.records)
                EXPECT_NE(ValueIn(repaired, s.name, r.key), "<missing>") << c.name << r.key;
        // A second load of the repaired file must change nothing, or the unit would rewrite its
        // settings at every start.
        CfgInit();
        EXPECT_EQ(Read("system.cfg"), repaired) << c.name;
    }
}

// Follows one damaged file to its exact final text. The line before the first section, the comment
// and the carriage return disappear, " RingVol = 4" keeps the blank in front of its value, and
// TalkVol=9 is out of range and becomes 3.
TEST_F(CfgTest, GarbageIsDroppedFromARepairedFile) {
    Write("system.cfg", "junk before\n[Volume]\r\n RingVol = 4\n;c\nTalkVol=9\n");
    CfgInit();
    const std::string want = Golden("system_vallorn.cfg");
    // Volume comes first now, holding the valid spelling kept and the bad value replaced.
    const std::string head = "[Volume]\nRingVol= 4\nTalkVol=3\n";
    // The golden text without its own Volume lines is what the repair has to append after the
    // section already present, in the same order as in a fresh file.
    std::string rest = want;
    rest.erase(rest.find("[Volume]\nRingVol=3\nTalkVol=3\n"),
               std::string("[Volume]\nRingVol=3\nTalkVol=3\n").size());
    EXPECT_EQ(Read("system.cfg"), head + rest);
    EXPECT_EQ(GetRingVolume(), 4);
}

TEST_F(CfgTest, LimitsFileEdgeCases) {
    // Mixes values on both sides of their limits in one file, so the checks below show that a bad
    // key is replaced without disturbing its neighbours: DateIndex1=20 is kept, while
    // DateIndex2=21 falls back to its own position, 2.
    Write("sys_vorn.cfg",
          "[DATEFORMAT]\nDateFormatCount=9\nDateIndex1=20\nDateIndex2=21\n"
          "[TIMEFORMAT]\nTimeFormatCount=3\nTimeFormatDefaultIndex=2\nTimeIndex0=7\nTimeIndex1=300\n"
          "[DOORENTRY]\nOutDoorStationCount=3\nOutDoorStationDefaultIndex=0\n"
          "[LANGUAGE]\nLanguageCount=0\n"
          "[RINGVOLUM]\nRingRepeat=1\nRingVolMin=0\n"
          "[CONTRAST]\nContrastMaxVal=10\n");
    Write("system.cfg", "[LanguageSetting]\nswitch=50\n");
    CfgInit();
    const std::string limits = Read("sys_vorn.cfg");
    // The stored count of 9 is refused and 4 put back, so positions 0 to 3 are filled in and no
    // DateIndex4 is written.
    EXPECT_EQ(GetDateFormatCount(), 4);
    EXPECT_EQ(ValueIn(limits, "DATEFORMAT", "DateFormatCount"), "4");
    EXPECT_EQ(GetDateIndex(1), 20);
    EXPECT_EQ(GetDateIndex(2), 2);  // 21 is out of range
    EXPECT_EQ(ValueIn(limits, "DATEFORMAT", "DateIndex3"), "3");
    EXPECT_EQ(ValueIn(limits, "DATEFORMAT", "DateIndex4"), "<missing>");
    // A position past the end of the list answers with the entry at 0.
    EXPECT_EQ(GetDateIndex(4), GetDateIndex(0));
    EXPECT_EQ(GetTimeFormatCount(), 3);
    EXPECT_EQ(GetTimeFormatDefaultIndex(), 2);
    EXPECT_EQ(ValueIn(limits, "TIMEFORMAT", "TimeIndex2"), "2");
    EXPECT_EQ(GetTimeIndex(0), 7);
    // 300 is refused, and the default of an entry is its own position, here 1; the missing
    // TimeIndex2 was filled with 2 by the same rule.
    EXPECT_EQ(GetTimeIndex(1), 1);
    EXPECT_EQ(GetOutDoorStationCount(), 3);
    EXPECT_EQ(GetOutDoorStationDefaultIndex(), 9);  // 1..9, whatever the count
    EXPECT_EQ(ValueIn(limits, "DOORENTRY", "OutDoorStationDefaultIndex"), "9");
    EXPECT_EQ(GetLanguageCount(), 0);
    // With an empty list even position 0 lies past the end, and the answer is a plain 0.
    EXPECT_EQ(GetLanguageIndex(0), 0);
    EXPECT_EQ(GetLanguageStatus(), 50);  // an empty language list bounds nothing
    // ... neither for the setters, which take what the load takes.
    EXPECT_EQ(SetLanguageStatus(60), 1);
    EXPECT_EQ(ValueIn(Read("system.cfg"), "LanguageSetting", "switch"), "60");
    EXPECT_EQ(SetLanguageStatusNoSave(70), 1);
    EXPECT_EQ(GetLanguageStatus(), 70);
    // The lower bound holds even when the empty list gives no upper one.
    EXPECT_EQ(SetLanguageStatus(-1), 0);
    // The file says RingRepeat=1, yet the default under protocol 0 stays 0.
    EXPECT_EQ(GetRingRepeatDefault(), 0);
    EXPECT_EQ(GetRingVolMin(), 1);
    EXPECT_EQ(SetRingVolume(-1), 0);
}

// Under protocol 1 the language list is built in: the count and the index stored in the limits
// file must affect neither the getters nor the file. The limits file of the other protocol is
// there as a witness and must keep its exact bytes.
TEST_F(CfgTest, KeltixHasAFixedLanguageListAndNeverTouchesTheVallornFile) {
    Write("sys.cfg", "[LANGUAGE]\nLanguageCount=3\nLanguageIndex4=9\n");
    Write("sys_vorn.cfg", "[RINGVOLUM]\nRingVolMin=9\n");
    // SetUp has selected protocol 0, so the switch has to happen before the load picks a limits
    // file.
    SetSystemProtocol(1);
    CfgInit();
    EXPECT_EQ(GetLanguageCount(), 14);
    EXPECT_EQ(GetLanguageDefaultIndex(), 0);
    // The order is part of the expectation, since a position in this list is what callers pass in.
    const int want[] = {1, 7, 17, 11, 0, 32, 27, 29, 26, 6, 10, 33, 23, 30};
    for (unsigned int i = 0; i < 14; ++i) EXPECT_EQ(GetLanguageIndex(i), want[i]) << i;
    // One past the last position, 13, gives the first entry of the list, 1.
    EXPECT_EQ(GetLanguageIndex(14), 1);
    EXPECT_EQ(Read("sys_vorn.cfg"), "[RINGVOLUM]\nRingVolMin=9\n");
    EXPECT_EQ(ValueIn(Read("sys.cfg"), "LANGUAGE", "LanguageCount"), "3");  // neither read nor repaired
}

// A stored default code of two or of nine digits is refused, as is an empty one. This is stricter
// than the settings file, where a two-character code is kept as the user's own. Each row checks
// the getter, the repaired limits file and the code in use.
TEST_F(CfgTest, TheDefaultDoorCodeComesFromTheLimitsFile) {
    struct Case {
        const char* stored;
        const char* want;
    };
    const Case cases[] = {{"4321", "4321"}, {"12", "90817263"}, {"123456789", "90817263"}, {"", "90817263"}};
    for (const auto& c : cases) {
        SetUp();
        Write("sys_vorn.cfg", std::string("[DOORENTRY]\nOutdoorUnlockPwdDefault=") + c.stored + "\n");
        CfgInit();
        EXPECT_STREQ(GetOutdoorUnlockPwdDefault(), c.want) << c.stored;
        EXPECT_EQ(ValueIn(Read("sys_vorn.cfg"), "DOORENTRY", "OutdoorUnlockPwdDefault"), c.want);
        // No settings file exists at this point, so the code in use is filled in from the default
        // just validated.
        EXPECT_STREQ(GetOutDoorUnlockPwd(), c.want);
    }
}

// Puts the same stored texts through both code keys. Letters, digits and a hyphen pass, a blank or
// tab inside is refused, and the length limit lies between the row with 31 characters, which is
// kept, and the one with 32, which is not.
TEST_F(CfgTest, TheHiddenMenuCodesComeFromTheLimitsFileOrTheirDefaults) {
    struct Case {
        const char* stored;  // null: no key
        // Null where the stored text must be refused; the expected text is then the built-in code,
        // which differs between the two keys.
        const char* want;
    };
    const Case cases[] = {{"4711", "4711"},
                          {"A1b2-C3", "A1b2-C3"},
                          {"1234567890123456789012345678901", "1234567890123456789012345678901"},
                          {"12345678901234567890123456789012", nullptr},  // 32 characters
                          {"", nullptr},
                          {"47 11", nullptr},
                          {"47\t11", nullptr},
                          {nullptr, nullptr}};
    for (const bool engineer : {true, false}) {
        const char* key = engineer ? "EngineerCode" : "TestModeCode";
        const char* builtIn = engineer ? "583914" : "F29461";
        for (const auto& c : cases) {
            SetUp();
            // The null row writes the section header alone, so the load has to add the key to an
            // existing section.
            Write("sys_vorn.cfg", c.stored == nullptr
                                      ? std::string("[SERVICE]\n")
                                      : std::string("[SERVICE]\n") + key + "=" + c.stored + "\n");
            CfgInit();
            const char* want = c.want != nullptr ? c.want : builtIn;
            EXPECT_STREQ(engineer ? GetEngineerCode() : GetTestModeCode(), want)
                << key << " " << (c.stored != nullptr ? c.stored : "(no key)");
            // The default must also be written back, so the file always shows the code that is in
            // force.
            EXPECT_EQ(ValueIn(Read("sys_vorn.cfg"), "SERVICE", key), want) << key;
        }
    }
}

// The stored switch and the answer of its getter are separate things. The getter says 1 only while
// the switch is on, the custom version flag is clear and the engineer switch allows it; the steps
// below turn off one condition at a time.
TEST_F(CfgTest, CustomVersionMarkerForbidsTheAutomaticUnlock) {
    CfgInit();
    ASSERT_EQ(SetAutoDoorUnlockStatus(1), 1);
    EXPECT_EQ(GetAutoDoorUnlockStatus(), 1);
    EXPECT_EQ(IsCustomVersionFileExist(), 0);
    // Success is 0 here, unlike the setters and the delete call, which report 1.
    ASSERT_EQ(CreateCustomVersionFile(), 0);
    // The load finds the marker file and sets the flag that is checked next.
    CfgInit();
    EXPECT_EQ(GetCustomVersionFlag(), 1);
    // The setter still succeeds with the marker present; only the getter holds the value back.
    ASSERT_EQ(SetAutoDoorUnlockStatus(1), 1);
    EXPECT_EQ(GetAutoDoorUnlockStatus(), 0);
    // Clears the flag in memory while the file stays. The getter returns to 1 without another set,
    // which shows that the stored switch survived.
    SetCustomVersionFlag(0);
    EXPECT_EQ(GetAutoDoorUnlockStatus(), 1);
    ASSERT_EQ(SetEngineerAutoUnlockStatus(0), 1);
    EXPECT_EQ(GetAutoDoorUnlockStatus(), 0);
    EXPECT_EQ(DeleteCustomVersionFile(), 1);
    // The marker is already gone, so the second call has nothing to delete and reports 0.
    EXPECT_EQ(DeleteCustomVersionFile(), 0);
}

// Changes one setting first, so that finding the default volume again proves the values were
// rebuilt and not merely left alone.
TEST_F(CfgTest, FactoryResetRebuildsTheDefaults) {
    CfgInit();
    ASSERT_EQ(SetRingVolume(5), 1);
    EXPECT_EQ(DeleteSystemCfgFile(), 1);
    EXPECT_EQ(DeleteSystemCfgFile(), 0);
    // The reload finds no settings file and takes the path of a first start, so the result must
    // equal the golden text in full.
    CfgInit();
    EXPECT_EQ(GetRingVolume(), 3);
    EXPECT_EQ(Read("system.cfg"), Golden("system_vallorn.cfg"));
}

TEST_F(CfgTest, SystemCfgKeysAreReadAndWrittenOnTheDisk) {
    CfgInit();
    char buf[16] = "untouched";
    EXPECT_EQ(GetValueFromSystemCfg("Volume", "RingVol", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "3");
    struct Case {
        const char *section, *key, *value;
    };
    // Null and empty are tried for section, key and value in turn; the comparison after the loop
    // shows that no refused call touched the file.
    const Case refused[] = {{nullptr, "k", "v"}, {"", "k", "v"},      {"s", nullptr, "v"},
                            {"s", "", "v"},      {"s", "k", nullptr}, {"s", "k", ""}};
    const std::string before = Read("system.cfg");
    for (const auto& c : refused) EXPECT_EQ(SetValueToSystemCfg(c.section, c.key, c.value), 0);
    EXPECT_EQ(Read("system.cfg"), before);
    EXPECT_EQ(GetValueFromSystemCfg("Volume", "missing", buf, sizeof buf), 0);
    // A buffer of size 0 cannot hold even the terminator, so the read is refused although the key
    // exists.
    EXPECT_EQ(GetValueFromSystemCfg("Volume", "RingVol", buf, 0), 0);
    EXPECT_EQ(GetValueFromSystemCfg("", "RingVol", buf, sizeof buf), 0);
    // Section and key need not be known ones: both are created on demand.
    EXPECT_EQ(SetValueToSystemCfg("New", "key", "v"), 1);
    EXPECT_EQ(ValueIn(Read("system.cfg"), "New", "key"), "v");
}

// The content is already complete, so no repair forces a rewrite; the mode must be narrowed all
// the same.
TEST_F(CfgTest, AnOldReadableSettingsFileIsClosedToOthers) {
    Write("system.cfg", Golden("system_vallorn.cfg"));
    chmod(App("system.cfg").c_str(), 0644);
    CfgInit();
    EXPECT_EQ(Mode("system.cfg"), 0600u);
}

// A settings file that could not be read whole is kept aside before it is replaced, and what
// could be read of it stays.
TEST_F(CfgTest, DamagedSettingsFilesAreKeptAsideAndWhatTheyHoldStays) {
    const std::string settings = "[Volume]\nRingVol=5\n[OutdoorStations]\nOutdoorUnlockPwd=4321\n";
    // Comment lines of 103 bytes each, repeated until they exceed the size limit, so whatever
    // follows them lies beyond what is read.
    std::string padding;
    while (padding.size() <= INI_FILE_MAX) padding += "; " + std::string(100, '-') + "\n";
    std::string garbage;
    // Gives the same bytes on each run. 251 is prime and does not divide 7919, so the sequence
    // passes through all values from 0 to 250, line feeds, brackets and equals signs among them,
    // before it repeats.
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) % 251);
    struct Case {
        const char* what;
        std::string file;
        const char* code;
        int ringVolume;
        // Whether the original must be found under the .bad name afterwards; only the intact file
        // is not copied.
        bool keptAside;
    };
    // The lines a fresh file starts, "[section]" and "key=": damage never comes back as a setting.
    CfgInit();
    // The line feed in front lets the first line match like the others, since the search below
    // looks for a line start.
    const std::string fresh = "\n" + Read("system.cfg");
    // Collects the lines whose start does not occur in a fresh file. A line counts up to and
    // including its equals sign, so "TalkVol=1" is looked up as "TalkVol=" and a changed value is
    // not reported, while an invented key is.
    const auto foreign = [&fresh](const std::string& file) {
        std::string lines;
        std::istringstream in(file);
        for (std::string line; std::getline(in, line);) {
            const auto eq = line.find('=');
            const std::string start = eq == std::string::npos ? line : line.substr(0, eq + 1);
            if (fresh.find("\n" + start) == std::string::npos) lines += line + "\n";
        }
        return lines;
    };
    // The first two lines of the settings take 19 bytes, so substr(19) starts at the second
    // section. Cutting 12 bytes from the end leaves "OutdoorUnl", 3 leave half of the value, and 1
    // removes only the final line feed. Even that last value is dropped, because a line without
    // its end cannot be told from a shortened one. In the row with the broken section line,
    // RingVol belongs to no known section and falls back to 3.
    const Case cases[] = {
        {"intact", settings, "4321", 5, false},
        {"oversized", settings + padding + "[Volume]\nTalkVol=1\n", "4321", 5, true},
        {"binary garbage inside", "[Volume]\nRingVol=5\n" + garbage + "\n" + settings.substr(19), "4321", 5,
         true},
        {"binary garbage only", garbage, "90817263", 3, true},
        {"binary garbage appended", settings + "\xCA\xD9\xCEn\xB3=\xF1\x81\n\xB0\xB1\n", "4321", 5, true},
        {"cut inside a key", settings.substr(0, settings.size() - 12), "90817263", 5, true},
        {"cut inside a value", settings.substr(0, settings.size() - 3), "90817263", 5, true},
        {"cut after a value", settings.substr(0, settings.size() - 1), "90817263", 5, true},
        {"cut inside a section name", "[Volume]\nRingVol=5\n[Outdo", "90817263", 5, true},
        {"a section line without its ]", "[Volu\nRingVol=5\n" + settings.substr(19), "4321", 3, true},
    };
    for (const Case& c : cases) {
        SetUp();
        // SetUp does not clear this file, and one left by an earlier row would hide a missing
        // copy.
        std::filesystem::remove(App("system.cfg.bad"));
        Write("system.cfg", c.file);
        CfgInit();
        EXPECT_STREQ(GetOutDoorUnlockPwd(), c.code) << c.what;
        EXPECT_EQ(GetRingVolume(), c.ringVolume) << c.what;
        EXPECT_EQ(std::filesystem::exists(App("system.cfg.bad")), c.keptAside) << c.what;
        if (c.keptAside) {
            // The copy is capped at INI_KEPT_MAX; substr gives the whole text when the file is
            // shorter. Comparing inside EXPECT_TRUE keeps a mismatch from printing all those
            // bytes.
            EXPECT_TRUE(Read("system.cfg.bad") == c.file.substr(0, INI_KEPT_MAX)) << c.what;
            // The copy may hold the door code, so it needs the same narrow mode as the settings
            // file.
            EXPECT_EQ(Mode("system.cfg.bad"), 0600u) << c.what;
        }
        // Neither the padding nor the 4096 bytes of garbage fit under this size, so neither can
        // have been carried over.
        EXPECT_LT(Read("system.cfg").size(), 4096u) << c.what;
        EXPECT_EQ(foreign(Read("system.cfg")), "") << c.what;
        // This is the key fragment left by the row that is cut inside a key.
        EXPECT_EQ(ValueIn(Read("system.cfg"), "OutdoorStations", "OutdoorUnl"), "<missing>") << c.what;
        std::filesystem::remove(App("system.cfg.bad"));
    }
}

// Run as on the unit, without the right to read past a file's mode: settings that cannot be read
// are moved aside whole, said once, and the defaults start beside them; where they cannot be
// moved either (no right to change the folder), the file is left as it is, mode and bytes, and a
// setting changed later is not written over it.
TEST_F(CfgTest, SettingsThatCannotBeReadAreMovedAsideOrLeftAsTheyAreNeverWrittenOver) {
    const std::string settings = "[Volume]\nRingVol=5\n[OutdoorStations]\nOutdoorUnlockPwd=4321\n";
    CfgInit();  // the limits file, read before the settings
    for (const bool movable : {true, false}) {
        SCOPED_TRACE(movable);
        std::filesystem::remove(App("system.cfg.bad"));
        Write("system.cfg", settings);
        ASSERT_EQ(chmod(App("system.cfg").c_str(), 0), 0);
        if (!movable) {
            // Renaming or creating a file needs write permission on its folder, so this rules out
            // moving the settings aside.
            ASSERT_EQ(chmod(App("").c_str(), 0555), 0);
        }
        // The loading runs under the reduced rights and hands back its result as the exit code,
        // with its messages in the output.
        const ProgramResult run = RunWithoutFileRights([] {
            LoadSystemCfg();
            // Read before the setter runs, so the exit code shows the value the load chose and not
            // the 2 written afterwards.
            const int volume = GetRingVolume();
            SetRingVolume(2);
            return volume;
        });
        // Restored before the checks, as the cleanup and the next pass have to change the folder
        // again.
        ASSERT_EQ(chmod(App("").c_str(), 0755), 0);
        EXPECT_EQ(run.exitCode, 3) << "the default volume\n" << run.output;
        std::size_t lines = 0;
        std::istringstream out(run.output);
        // Counts the lines that report the unreadable settings. The blank after "/system.cfg"
        // keeps a path ending in ".bad" from matching.
        for (std::string line; std::getline(out, line);)
            lines += line.find("cannot be read") != std::string::npos &&
                     line.find("/system.cfg ") != std::string::npos;
        EXPECT_EQ(lines, 1u) << run.output;
        const std::string unreadable = movable ? "system.cfg.bad" : "system.cfg";
        if (!movable) {
            EXPECT_EQ(Mode(unreadable), 0u);
        }
        // Makes the file readable again so that its bytes can be compared; its mode has been
        // checked by now.
        ASSERT_EQ(chmod(App(unreadable).c_str(), 0600), 0);
        EXPECT_EQ(Read(unreadable), settings);
        if (movable) {
            // With the old file out of the way, the later change lands in a new settings file,
            // while the 5 stays in the one set aside.
            EXPECT_EQ(ValueIn(Read("system.cfg"), "Volume", "RingVol"), "2");
            EXPECT_EQ(Mode("system.cfg"), 0600u);
        }
    }
    std::filesystem::remove(App("system.cfg.bad"));
}

// Settings the kernel would not let the station read for now (out of file handles or memory) are
// most likely intact: the station runs on the defaults in memory and neither moves the file
// aside nor writes them over it; once the file can be read again, a setting changes it alone.
TEST_F(CfgTest, SettingsThatCannotBeReadForNowStayAsTheyAre) {
    const std::string settings = "[Volume]\nRingVol=5\n[OutdoorStations]\nOutdoorUnlockPwd=4321\n";
    CfgInit();
    for (const int error : {EMFILE, ENFILE, ENOMEM}) {
        SCOPED_TRACE(error);
        Write("system.cfg", settings);
        // Wider than the mode a load normally enforces, so the check after the block also shows
        // that the load did not touch the permissions.
        ASSERT_EQ(chmod(App("system.cfg").c_str(), 0644), 0);
        {
            // The refusal lasts as long as this object, so the block's closing brace makes the
            // file readable again.
            const RefusedReads refused(RefusedReads::At::Open, error);
            testing::internal::CaptureStdout();
            LoadSystemCfg();
            EXPECT_EQ(GetRingVolume(), 3) << "the default, in memory";
            // Returns 0 because saving would put defaults over settings that were not seen.
            EXPECT_EQ(SetRingVolume(2), 0);
            const std::string said = testing::internal::GetCapturedStdout();
            EXPECT_NE(said.find("system.cfg could not be read for now"), std::string::npos) << said;
        }
        EXPECT_EQ(Read("system.cfg"), settings);
        EXPECT_EQ(Mode("system.cfg"), 0644u);
        EXPECT_FALSE(std::filesystem::exists(App("system.cfg.bad")));
        // Memory still holds the defaults here, yet only the volume may change: the code checked
        // next must be the one from the file.
        EXPECT_EQ(SetRingVolume(2), 1);
        EXPECT_EQ(ValueIn(Read("system.cfg"), "OutdoorStations", "OutdoorUnlockPwd"), "4321");
        EXPECT_EQ(ValueIn(Read("system.cfg"), "Volume", "RingVol"), "2");
    }
}

TEST_F(CfgTest, ASettingWrittenIntoAnOversizedFileKeepsTheFileAside) {
    // Loads before the oversized file exists, so it is the setter, not the load, that meets it.
    CfgInit();
    std::string text = "[Volume]\nRingVol=4\n";
    while (text.size() <= INI_FILE_MAX) text += "; " + std::string(100, '-') + "\n";
    Write("system.cfg", text);
    char buf[8] = {};
    // Reading a key from an oversized file still works for the part within the limit.
    EXPECT_EQ(GetValueFromSystemCfg("Volume", "RingVol", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "4");
    EXPECT_EQ(SetRingVolume(2), 1);
    // The setter writes back the settings it read with one value changed. Unlike a load it adds no
    // missing defaults, so exactly one section and one key remain and the comment lines are gone.
    EXPECT_EQ(Read("system.cfg"), "[Volume]\nRingVol=2\n");
    EXPECT_TRUE(Read("system.cfg.bad") == text.substr(0, INI_KEPT_MAX));
    std::filesystem::remove(App("system.cfg.bad"));
}

// Tries each key at both ends of its range and one step outside: 0 and 65535 are kept for the
// seed, 1 and 86400 for the timeout, and the neighbours beyond them give the default.
TEST_F(CfgTest, TheFactoryFixtureKeysComeFromTheLimitsFileOrTheirDefaults) {
    struct Case {
        const char* key;
        const char* stored;  // null: no key
        int want;
    };
    const Case cases[] = {{"FactoryTestSeed", "0", 0},
                          {"FactoryTestSeed", "65535", 65535},
                          {"FactoryTestSeed", "65536", 23100},
                          {"FactoryTestSeed", "-1", 23100},
                          {"FactoryTestSeed", nullptr, 23100},
                          {"FactoryTestIdleTimeout", "1", 1},
                          {"FactoryTestIdleTimeout", "86400", 86400},
                          {"FactoryTestIdleTimeout", "0", 600},
                          {"FactoryTestIdleTimeout", "86401", 600},
                          {"FactoryTestIdleTimeout", nullptr, 600}};
    for (const auto& c : cases) {
        SetUp();
        // Without a stored value only the section header is written, which also tests adding the
        // key to it.
        Write("sys_vorn.cfg", std::string("[SERVICE]\n") +
                                  (c.stored != nullptr ? std::string(c.key) + "=" + c.stored + "\n" : ""));
        CfgInit();
        // Compared as a string_view, since == on two char pointers would compare addresses and not
        // text.
        const bool seed = std::string_view(c.key) == "FactoryTestSeed";
        EXPECT_EQ(seed ? GetFactoryTestSeed() : GetFactoryTestIdleTimeout(), c.want)
            << c.key << " " << (c.stored != nullptr ? c.stored : "(no key)");
        // The number in force must also stand in the file, whether it was accepted or put back.
        EXPECT_EQ(ValueIn(Read("sys_vorn.cfg"), "SERVICE", c.key), std::to_string(c.want)) << c.key;
    }
}

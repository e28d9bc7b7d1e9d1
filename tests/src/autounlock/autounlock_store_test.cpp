// The auto-unlock schedule and store in process on a test root's unit clock (Monday 2024-07-01):
// the records a schedule builds and the window flag, the time checks, the alarm handler, whether
// auto unlock applies, the two files with their damaged forms, and the home-automation status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "autounlock_interface.h"
#include "onCfgFile.h"
#include "record_files.h"
#include "schedule_clock.h"
#include "systemConfig.h"
#include "timelist_interface.h"

namespace autounlockstoretest {

using namespace scheduletest;

// The `enabled` value works as a bit mask: 1 turns on the first period, 2 the second, 3 both and 0
// neither. A period passed as {} is 00:00 to 00:00, which fails the time check if it is selected.
AUTOUNLOCK_CFG Schedule(AUTOUNLOCK_PERIOD one, AUTOUNLOCK_PERIOD two, int enabled) {
    AUTOUNLOCK_CFG cfg{};
    cfg.period[0] = one;
    cfg.period[1] = two;
    cfg.enabled = enabled;
    return cfg;
}
// The fields run start hour, start minute, end hour, end minute, repeat. Many expected values
// below depend on these times, such as the 17:00 end records and the hex bytes 09 and 11.
constexpr AUTOUNLOCK_PERIOD kNineToFive{9, 0, 17, 0, AUTOUNLOCK_ONCE};
// Works on a copy, so the shared constant keeps its once-only repeat.
AUTOUNLOCK_PERIOD Repeating(AUTOUNLOCK_PERIOD p, int repeat) {
    p.repeat = repeat;
    return p;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    // The unsigned type matters: 0xE8, the low byte of year 2024, would become a negative int
    // where char is signed and would print as FFFFFFE8, cut off by the small buffer.
    for (const unsigned char b : bytes) {
        // Room for a space, two digits and the terminating zero.
        char two[4];
        std::snprintf(two, sizeof two, out.empty() ? "%02X" : " %02X", b);
        out += two;
    }
    return out;
}

// The fixture's base class has already moved into the test root's application folder when SetUp
// runs, so the relative file names used here stay inside that root. The lists, flags and settings
// belong to the process and not to the fixture object, so they are put into a known state before
// each test.
class AutoUnlockStore : public ScheduleClock {
protected:
    void SetUp() override {
        CfgInit();
        SetEngineerAutoUnlockStatus(1);
        SetCustomVersionFlag(0);
        AutoUnlockTCRegister();
        // There are two lists to empty: the time list that raises alarms, and the auto-unlock
        // records that are saved to the file. Clearing only one would let switch points of an
        // earlier test show up in the totals.
        TCClearAll();
        AlarmDelAll();
        AutoUnlockSetActive(0);
        AutoUnlockSetPeriodSelect(1);
    }
    void TearDown() override {
        TCClearAll();
        AlarmDelAll();
    }
    // The schedule saved and built at that second, entered in the time list.
    void BuildAt(std::time_t second, const AUTOUNLOCK_CFG& cfg) {
        // The clock comes first because the rebuild measures against the current time: it decides
        // which switch points are already past and whether a window is open now.
        SetClock(second);
        AutoUnlockSaveCfg(cfg);
        SetAutoDoorUnlockStatus(1);
        AutoUnlockRebuild(1, true);
    }
    // The records in order, as "start|end weekday hh:mm period" with the date's day of July.
    static std::vector<std::string> Records() {
        std::vector<std::string> out;
        const std::string bytes = ReadFile();
        // Decodes the file rather than the list in memory, so a comparison of records also covers
        // saving and encoding.
        auto decoded = AutoUnlockDecodeList(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        if (!decoded) return {"damaged"};
        for (const AUTOUNLOCK_RECORD& r : *decoded) {
            char text[48];
            std::snprintf(text, sizeof text, "%s %02d %02d:%02d p%d", r.bStart != 0 ? "start" : "end",
                          r.stDateTime.u16Day, r.stDateTime.u16Hour, r.stDateTime.u16Minute, r.period);
            out.push_back(text);
        }
        return out;
    }
    // A file that can't be opened gives an empty string, the same as an empty file. One read is
    // enough here: two daily periods make 28 records of 44 bytes, which with the two count bytes
    // is 1234 bytes.
    static std::string ReadFile(const char* name = AUTOUNLOCK_LIST_FILE) {
        std::string bytes;
        if (FILE* f = std::fopen(name, "rb")) {
            char buffer[4096];
            const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
            bytes.assign(buffer, n);
            std::fclose(f);
        }
        return bytes;
    }
    static void WriteFile(const char* name, const std::string& bytes) {
        FILE* f = std::fopen(name, "wb");
        // A fatal assertion needs a function returning void, and it leaves only this helper, not
        // the test that called it.
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

TEST_F(AutoUnlockStore, SchedulesBuildTheirSwitchPointsAndTheWindowFlag) {
    struct Case {
        const char* what;
        std::time_t at;  // from Monday 00:00
        AUTOUNLOCK_CFG cfg;
        std::size_t records;
        int flag;                        // -1: left as it was
        std::vector<std::string> first;  // the first records
    };
    // A repeating period gives a start and an end per weekday: 14 records daily, 10 on working
    // days. A switch point already past moves on, so at Monday 10:00 the daily 09:00 start lands
    // on 8 July while the 17:00 end stays on 1 July. A once-only period that is open keeps just
    // its end; one that is over moves to the next day as a pair. With 07:00-08:00 and 09:00-17:00
    // at 10:00 that makes two records plus one, so three.
    const Case cases[] = {
        {"daily, inside",
         10 * kHour,
         Schedule(Repeating(kNineToFive, AUTOUNLOCK_EVERYDAY), {}, 1),
         14,
         1,
         {"start 08 09:00 p1", "end 01 17:00 p1", "start 02 09:00 p1"}},
        {"daily, after", 18 * kHour, Schedule(Repeating(kNineToFive, AUTOUNLOCK_EVERYDAY), {}, 1), 14, 0, {}},
        {"working days on Saturday",
         5 * kDay + 10 * kHour,
         Schedule(Repeating(kNineToFive, AUTOUNLOCK_WORKDAYS), {}, 1),
         10,
         0,
         {}},
        {"once, inside", 10 * kHour, Schedule(kNineToFive, {}, 1), 1, 1, {"end 01 17:00 p1"}},
        {"once, before",
         8 * kHour,
         Schedule(kNineToFive, {}, 1),
         2,
         0,
         {"start 01 09:00 p1", "end 01 17:00 p1"}},
        {"once, after",
         18 * kHour,
         Schedule(kNineToFive, {}, 1),
         2,
         0,
         {"start 02 09:00 p1", "end 02 17:00 p1"}},
        {"the second period alone",
         10 * kHour,
         Schedule(kNineToFive, {11, 0, 12, 0, AUTOUNLOCK_ONCE}, 2),
         2,
         0,
         {"start 01 11:00 p2", "end 01 12:00 p2"}},
        {"either window open sets the flag",
         10 * kHour,
         Schedule({7, 0, 8, 0, 0}, kNineToFive, 3),
         3,
         1,
         {"start 02 07:00 p1", "end 02 08:00 p1", "end 01 17:00 p2"}},
        {"none enabled", 10 * kHour, Schedule(kNineToFive, {}, 0), 0, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the opposite of the expected flag, so a rebuild that doesn't touch it fails.
        // For -1 the flag is set to 1 and must still be 1 afterwards.
        AutoUnlockSetActive(c.flag == 1 ? 0 : 1);
        BuildAt(kMonday0000 + c.at, c.cfg);
        const std::vector<std::string> records = Records();
        EXPECT_EQ(records.size(), c.records);
        EXPECT_EQ(AutoUnlockGetActive(), c.flag == -1 ? 1 : c.flag);
        EXPECT_EQ(TCGetTotal(), static_cast<int>(c.records));
        // Bounded by both sizes, so a list that is too short fails on its count above and isn't
        // indexed past its end.
        for (std::size_t i = 0; i < c.first.size() && i < records.size(); ++i)
            EXPECT_EQ(records[i], c.first[i]);
    }
}

TEST_F(AutoUnlockStore, TimesMustMakeWindowsWithinADay) {
    struct Case {
        AUTOUNLOCK_CFG cfg;
        int selection;
        bool valid;
    };
    // Each selected period must start strictly before it ends. With both selected, overlapping is
    // fine, but one may not start at the minute the other ends, and the two may not be equal.
    // Selecting period 2 while it is empty fails, as does selecting nothing.
    const Case cases[] = {
        {Schedule(kNineToFive, {}, 1), 1, true},
        {Schedule({22, 0, 6, 0, 0}, {}, 1), 1, false},  // over midnight
        {Schedule({9, 0, 9, 0, 0}, {}, 1), 1, false},
        {Schedule(kNineToFive, {}, 2), 2, false},
        {Schedule({9, 0, 12, 0, 0}, {11, 0, 14, 0, 0}, 3), 3, true},   // overlapping
        {Schedule({9, 0, 12, 0, 0}, {8, 0, 9, 0, 0}, 3), 3, false},    // start 1 = end 2
        {Schedule({9, 0, 12, 0, 0}, {12, 0, 14, 0, 0}, 3), 3, false},  // end 1 = start 2
        {Schedule(kNineToFive, kNineToFive, 3), 3, false},
        {Schedule(kNineToFive, {}, 0), 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoUnlockCheckTimes(c.cfg, c.selection), c.valid)
            << c.cfg.period[0].startHour << "-" << c.cfg.period[0].endHour << " " << c.cfg.period[1].startHour
            << "-" << c.cfg.period[1].endHour << " selection " << c.selection;
}

TEST_F(AutoUnlockStore, AlarmsOpenAndCloseWindows) {
    struct Case {
        const char* what;
        std::time_t built;  // from Monday 00:00
        AUTOUNLOCK_CFG cfg;
        std::time_t alarm;
        int flag;
        std::size_t records;
        int enabled;  // in the file afterwards
        int switchOn;
    };
    // A repeating entry moves on a week when handled, so the count stays at 14 or 28; a once-only
    // entry disappears. In the third case the build gives one end for period 1 and a pair for
    // period 2; the 17:00 alarm removes the first, leaving two records, and `enabled` drops from 3
    // to 2. When the last once-only end goes, `enabled` stays 1 and the switch turns off instead.
    // In the late case both the 09:00 start and the 17:00 end are due at 18:00, and the end,
    // handled last, decides the flag.
    const Case cases[] = {
        {"a daily start opens the window", 8 * kHour, Schedule(Repeating(kNineToFive, 1), {}, 1), 9 * kHour,
         1, 14, 1, 1},
        {"a once-only start opens it and goes", 8 * kHour, Schedule(kNineToFive, {}, 1), 9 * kHour, 1, 1, 1,
         1},
        {"a once-only end of one of two periods drops it", 10 * kHour,
         Schedule(kNineToFive, {18, 0, 19, 0, 0}, 3), 17 * kHour, 0, 2, 2, 1},
        {"the last once-only end switches auto unlock off", 10 * kHour, Schedule(kNineToFive, {}, 1),
         17 * kHour, 0, 0, 1, 0},
        {"an end inside another window keeps the flag", 11 * kHour + 30 * 60,
         Schedule({9, 0, 12, 0, 1}, {11, 0, 14, 0, 1}, 3), 12 * kHour, 1, 28, 3, 1},
        {"an alarm handled hours late closes the window it missed", 8 * kHour,
         Schedule(Repeating(kNineToFive, 1), {}, 1), 18 * kHour, 0, 14, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildAt(kMonday0000 + c.built, c.cfg);
        // The clock is moved and the handler called directly, so the result doesn't depend on when
        // a clock thread notices the change.
        SetClock(kMonday0000 + c.alarm);
        TCDealRTCAlarm();
        EXPECT_EQ(AutoUnlockGetActive(), c.flag);
        EXPECT_EQ(static_cast<std::size_t>(AutoUnlockGetTotal()), c.records);
        EXPECT_EQ(AutoUnlockReadCfg()->enabled, c.enabled);
        EXPECT_EQ(GetAutoDoorUnlockStatus(), c.switchOn);
        // Nothing stays behind due: every entry lies ahead.
        const DATE_TIME_S now = At(kMonday0000 + c.alarm);
        for (int i = 0; i < AutoUnlockGetTotal(); ++i) {
            const TC_RECORD* next = TCGetNearestRecord();
            ASSERT_NE(next, nullptr);
            EXPECT_GT(TCDateTimeCmp(&next->stDateTime, &now), 0);
        }
    }
}

TEST_F(AutoUnlockStore, ARepeatingStartComesBackEveryWeek) {
    BuildAt(kMonday0000 + 8 * kHour, Schedule(Repeating(kNineToFive, AUTOUNLOCK_EVERYDAY), {}, 1));
    for (int week = 0; week < 3; ++week) {
        // Each step jumps a whole week, so from the second round on the ends and starts of the
        // days between are overdue too. They run earliest first, and Monday's 09:00 start is the
        // last one due, which leaves the window open.
        SetClock(kMonday0000 + week * 7 * kDay + 9 * kHour);
        // Cleared so that the 1 expected below can only come from this round's alarm.
        AutoUnlockSetActive(0);
        TCDealRTCAlarm();
        EXPECT_EQ(AutoUnlockGetActive(), 1) << week;
        const DATE_TIME_S nextMonday = At(kMonday0000 + (week + 1) * 7 * kDay + 9 * kHour);
        EXPECT_NE(AutoUnlockFindRecord(&nextMonday), nullptr) << week;
    }
}

TEST_F(AutoUnlockStore, AppliesOnlyWithTheSwitchAPeriodAndAnOpenWindow) {
    struct Case {
        int on, engineer, custom, selection, flag, want;
    };
    // The first row meets all conditions, and the rest each fail one: switch off, engineer setting
    // off, custom version on, no period selected, window closed. The last row selects both
    // periods, showing that a selection doesn't stand in for an open window.
    const Case cases[] = {
        {1, 1, 0, 1, 1, 1}, {0, 1, 0, 1, 1, 0}, {1, 0, 0, 1, 1, 0},
        {1, 1, 1, 1, 1, 0}, {1, 1, 0, 0, 1, 0}, {1, 1, 0, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SetAutoDoorUnlockStatus(c.on);
        SetEngineerAutoUnlockStatus(c.engineer);
        SetCustomVersionFlag(c.custom);
        AutoUnlockSetPeriodSelect(c.selection);
        AutoUnlockSetActive(c.flag);
        EXPECT_EQ(IsAutoUnlockActive(), c.want)
            << c.on << c.engineer << c.custom << " selection " << c.selection << " flag " << c.flag;
    }
    SetCustomVersionFlag(0);
}

TEST_F(AutoUnlockStore, FilesHoldTheirExactBytes) {
    // With the file gone, the read has to write the default schedule itself; the call is made for
    // that effect and its result is ignored.
    std::filesystem::remove(AUTOUNLOCK_CFG_FILE);
    AutoUnlockReadCfg();
    // The default is 9 to 17 (hex 11), once only, first period enabled. A period takes 12 bytes,
    // with hours at offsets 0 and 4, minutes at 2 and 6 and the repeat at 8; `enabled` follows the
    // two periods at offset 24.
    EXPECT_EQ(Hex(ReadFile(AUTOUNLOCK_CFG_FILE)),
              "09 00 00 00 11 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00");
    EXPECT_EQ(AlarmMsgSaveToFile(), 1);
    EXPECT_EQ(Hex(ReadFile()), "00 00");
    BuildAt(kMonday0000 + 10 * kHour, Schedule(Repeating(kNineToFive, AUTOUNLOCK_EVERYDAY), {}, 1));
    const std::string list = ReadFile();
    // 2 count bytes plus 14 records of 44 bytes.
    ASSERT_EQ(list.size(), 618u);
    // The count and the first record, low bytes first: 0E 00 is 14, then the in-use word, then E8
    // 07, 07, 08, 09 for 2024-07-08 09:00. Period, start and repeat sit at record offsets 28, 32
    // and 36, which the damaged lists in the next test rely on.
    EXPECT_EQ(Hex(list.substr(0, 46)),
              "0E 00 01 00 00 00 E8 07 07 00 08 00 09 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00");
}

TEST_F(AutoUnlockStore, DamagedFilesAreKeptAsideNeverTrusted) {
    const std::string good = AutoUnlockEncodeCfg(Schedule(Repeating(kNineToFive, 1), {}, 1));
    struct CfgCase {
        const char* what;
        std::string bytes;
        bool keptAside;
        int endHour;  // of period 1 after reading
    };
    // Each copy gets one byte just past its range: period 1's start minute at offset 2, its end
    // hour at 4, its repeat at 8, and `enabled` at 24.
    std::string badHour = good, badMinute = good, badRepeat = good, badEnabled = good;
    badHour[4] = 24;
    badMinute[2] = 60;
    badRepeat[8] = 3;
    badEnabled[24] = 4;
    // A short file isn't damage: four bytes hold only the start hour and minute, so the end hour
    // reads as 0. For the damaged files 17 is the default's end hour, as the hour 24 case shows,
    // since its own byte held 24.
    const CfgCase cfgCases[] = {
        {"good", good, false, 17},
        {"short: the rest zero", good.substr(0, 4), false, 0},
        {"hour 24", badHour, true, 17},
        {"minute 60", badMinute, true, 17},
        {"repeat 3", badRepeat, true, 17},
        {"enabled 4", badEnabled, true, 17},
        {"bytes behind a good schedule", good + std::string(64, 'x'), true, 17},
    };
    for (const CfgCase& c : cfgCases) {
        SCOPED_TRACE(c.what);
        // A copy left by the previous case would otherwise make the existence check below pass or
        // fail wrongly.
        std::filesystem::remove("autounlock.cfg.bad");
        WriteFile(AUTOUNLOCK_CFG_FILE, c.bytes);
        const AUTOUNLOCK_CFG* cfg = AutoUnlockReadCfg();
        EXPECT_EQ(cfg->period[0].endHour, c.endHour);
        EXPECT_EQ(std::filesystem::exists("autounlock.cfg.bad"), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(ReadFile(AUTOUNLOCK_CFG_FILE), AutoUnlockEncodeCfg(*cfg)) << "rewritten whole";
        }
    }

    // The cases above leave other schedules in the file, so a known list of 14 records is built
    // again as the base for the damaged forms.
    BuildAt(kMonday0000 + 10 * kHour, Schedule(Repeating(kNineToFive, 1), {}, 1));
    const std::string list = ReadFile();
    // Changes only the two count bytes, low byte first, and leaves the records as they are; -1
    // becomes FF FF.
    const auto withCount = [&](int count) {
        std::string s = list;
        s[0] = static_cast<char>(count & 0xFF);
        s[1] = static_cast<char>((count >> 8) & 0xFF);
        return s;
    };
    // Replaces one byte, the low one of a field. Offsets count from the start of the file, so 2 +
    // 28 is the period of the first record.
    const auto withWord = [&](std::size_t at, char v) {
        std::string s = list;
        s[at] = v;
        return s;
    };
    struct ListCase {
        const char* what;
        std::string bytes;
        int records;  // -1: damaged
    };
    const std::size_t fullList = 2 + AUTOUNLOCK_RECORD_SIZE * AUTOUNLOCK_MAX_RECORDS;
    // The count decides how much is read. Count 29 would need 2 + 29 * 44 = 1278 bytes where the
    // file has 618, so it is refused, while count 1 takes the first record and ignores the other
    // 13. A field out of range in a single record condemns the whole list.
    const ListCase listCases[] = {
        {"good", list, 14},
        {"empty", std::string(2, '\0'), 0},
        {"short", list.substr(0, list.size() - 1), -1},
        // What follows the counted records was left by a longer list: never a record, and no
        // damage within a full list's size.
        {"long", list + "x", 14},
        {"the first record counted", withCount(1), 1},
        {"none counted", withCount(0), 0},
        {"up to a full list", list + std::string(fullList - list.size(), 'x'), 14},
        {"longer than a full list", list + std::string(fullList - list.size() + 1, 'x'), -1},
        {"one byte", list.substr(0, 1), -1},
        {"count 29", withCount(29), -1},
        {"count -1", withCount(-1), -1},
        {"in use 2", withWord(2, 2), -1},
        {"period 3", withWord(2 + 28, 3), -1},
        {"start 2", withWord(2 + 32, 2), -1},
        {"repeat 3", withWord(2 + 36, 3), -1},
        {"month 13", withWord(2 + 6, 13), -1},
        {"day 32", withWord(2 + 8, 32), -1},
    };
    for (const ListCase& c : listCases) {
        SCOPED_TRACE(c.what);
        // Empties the list in memory first, so the total checked below comes from this case's file
        // alone.
        AlarmDelAll();
        std::filesystem::remove("autounlock_time_list.dat.bad");
        WriteFile(AUTOUNLOCK_LIST_FILE, c.bytes);
        EXPECT_EQ(AutoUnlockInit_ReadFile(), c.records < 0 ? 0 : 1);
        EXPECT_EQ(AutoUnlockGetTotal(), c.records < 0 ? 0 : c.records);
        EXPECT_EQ(std::filesystem::exists("autounlock_time_list.dat.bad"), c.records < 0);
    }
    AlarmDelAll();
    const DATE_TIME_S at = At(kMonday0000);
    // The same date-time is added each time, so duplicates are accepted and only a full list
    // refuses. The time list behaves differently: when full, it replaces its oldest entry.
    for (int i = 0; i < AUTOUNLOCK_MAX_RECORDS; ++i) EXPECT_EQ(AutoUnlockAddRecord(&at, 1, 1, 1, 1), 1);
    EXPECT_EQ(AutoUnlockAddRecord(&at, 1, 1, 1, 1), 0);
    EXPECT_EQ(AutoUnlockGetTotal(), AUTOUNLOCK_MAX_RECORDS);
}

TEST_F(AutoUnlockStore, ChannelStatusSwitchesAndAnswersOnlyAChange) {
    SetClock(kMonday0000 + 10 * kHour);
    AutoUnlockSaveCfg(Schedule(kNineToFive, {}, 1));
    SetAutoDoorUnlockStatus(0);
    SetAutosnapStatus(1);
    struct Case {
        int value;
        int switchOn, autosnap, records, commands;  // commands: attempts to tell the channel
    };
    // The rows build on each other, so their order matters. Switching on at 10:00 turns autosnap
    // off and leaves one record, the 17:00 end; repeating the 1 sends nothing. Switching off
    // removes the record and brings autosnap back, and the 5 after it changes nothing.
    const Case cases[] = {{1, 1, 0, 1, 1}, {1, 1, 0, 1, 0}, {0, 0, 1, 0, 1}, {5, 0, 1, 0, 0}};
    for (const Case& c : cases) {
        // Attempts to tell the channel are counted from what is printed, by looking for the
        // channel number -1 passed in below.
        testing::internal::CaptureStdout();
        AutoUnlockChannelStatus(-1, c.value);
        const std::string said = testing::internal::GetCapturedStdout();
        int commands = 0;
        for (std::size_t at = said.find("ChannelNumber=-1"); at != std::string::npos;
             at = said.find("ChannelNumber=-1", at + 1))
            ++commands;
        EXPECT_EQ(GetAutoDoorUnlockStatus(), c.switchOn) << c.value;
        EXPECT_EQ(GetAutosnapStatus(), c.autosnap) << c.value;
        EXPECT_EQ(AutoUnlockGetTotal(), c.records) << c.value;
        EXPECT_EQ(TCGetTotal(), c.records) << c.value;
        EXPECT_EQ(commands, c.commands) << c.value;
    }
}

TEST_F(AutoUnlockStore, ResetAndClearLeaveNothingScheduled) {
    // The window from 8 to 20 is open at 10:00, so the flag is 1 before the reset and the check
    // for 0 below has something to prove.
    BuildAt(kMonday0000 + 10 * kHour, Schedule(Repeating({8, 0, 20, 0, 0}, 1), {}, 1));
    AutoUnlockResetDefault();
    EXPECT_EQ(ReadFile(AUTOUNLOCK_CFG_FILE), AutoUnlockEncodeCfg(AutoUnlockDefaultCfg()));
    EXPECT_EQ(AutoUnlockGetTotal(), 0);
    EXPECT_EQ(TCGetTotal(), 0);
    EXPECT_EQ(GetAutoDoorUnlockStatus(), 0);
    EXPECT_EQ(AutoUnlockGetActive(), 0);
    // Builds a fresh list, since the reset above left none for the next call to remove.
    BuildAt(kMonday0000 + 10 * kHour, Schedule(Repeating(kNineToFive, 1), {}, 1));
    TCResetAutoUnlock();
    EXPECT_EQ(TCGetTotal(), 0);
    EXPECT_FALSE(std::filesystem::exists(AUTOUNLOCK_LIST_FILE));
}

// Clear all data takes the schedule with the household's records: no switch point stays, the
// files go, and the schedule in memory is the default a first start finds.
TEST_F(AutoUnlockStore, AfterTheUserDataIsClearedTheScheduleIsAFirstStarts) {
    const std::time_t tenOClock = kMonday0000 + 10 * kHour;
    BuildAt(tenOClock, Schedule(Repeating({8, 0, 20, 0, 0}, AUTOUNLOCK_EVERYDAY), {}, 1));
    // Without records to begin with, the zero totals after clearing would prove nothing.
    ASSERT_GT(AutoUnlockGetTotal(), 0);
    RecordStoresForget();
    EXPECT_EQ(AutoUnlockGetTotal(), 0);
    EXPECT_EQ(TCGetTotal(), 0);
    EXPECT_EQ(AutoUnlockGetActive(), 0);
    EXPECT_FALSE(std::filesystem::exists(AUTOUNLOCK_LIST_FILE));
    EXPECT_FALSE(std::filesystem::exists(AUTOUNLOCK_CFG_FILE));
    // Rebuilds without saving a schedule first, so what is in memory or read by default decides
    // the result. A leftover daily schedule would give 14 records; the default, once from 9 to 17,
    // gives only the 17:00 end.
    AutoUnlockRebuild(1, true);
    const std::vector<std::string> rebuilt = Records();
    // Builds the default explicitly at the same second for comparison. The earlier records had to
    // be read before this, because it writes the list file again.
    BuildAt(tenOClock, AutoUnlockDefaultCfg());
    EXPECT_EQ(rebuilt, Records());
}

}  // namespace autounlockstoretest

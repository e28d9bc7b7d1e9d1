// The date and time page and the language page in process: the clock the page sets, the
// summer-time hour, the date's field order, the 50 ms before OK works; the language previewed,
// restored and stored; and this year's summer-time change dates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimeSetting.h"
#include "langtext.h"
#include "main.h"
#include "newwin.h"
#include "setting_pages_fixture.h"
#include "settings.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"
#include "zel_spinbutton_basic.h"

using settingstest::SettingPages;

namespace time_language_test {

// Works the date and time page and the language page by control id and message, then compares what
// they show with what they store. These ids have to equal the pages' own, as the controls are
// looked up by them. The tests set the system clock to a known moment, and RunTimePage waits out
// the page's first 50 ms before it acts and closes the page if it is still open. SettingsPages
// puts the language, formats and summer-time switch back after each test, and LanguagePage builds
// on it. Clock readings are compared only to the day or hour, because the clock keeps running.
enum : int {
    kTimeSpin = 9181,
    kDateSpin = 9183,
    kTimeFormat = 9185,
    kDateFormat = 9187,
    kTimeOk = 9189,
    kSummerTime = 9194,
    kLanguageBack = 9066,
    kLanguageOk = 9067,
    kLanguageList = 9068,
    kLanguageScroll = 9069,
};

// Fields not named here stay zero, the day of the week included.
DATE_TIME_S At(int year, int month, int day, int hour, int minute) {
    DATE_TIME_S t{};
    t.u16Year = static_cast<std::uint16_t>(year);
    t.u16Month = static_cast<std::uint16_t>(month);
    t.u16Day = static_cast<std::uint16_t>(day);
    t.u16Hour = static_cast<std::uint16_t>(hour);
    t.u16Minute = static_cast<std::uint16_t>(minute);
    return t;
}

// Takes a reference so that a temporary from At can be passed on by address; 1 means the clock was
// set.
int SetClock(const DATE_TIME_S& t) {
    return SetSystemDateTime(&t);
}

class SettingsPages : public SettingPages {
protected:
    void SetUp() override {
        SettingPages::SetUp();
        ZEL_SpinButton_UIInit(0);
        RegisterZELSpinButtonControl();
        // The order here is language, date format, time format, summer time, and TearDown restores
        // by the same indexes; change both together.
        saved_ = {GetLanguageStatus(), GetDateFormatVal(), GetTimeFormatVal(), GetSummerTimeStatus()};
    }
    void TearDown() override {
        SetLanguageStatus(saved_[0]);
        SetDateFormatVal(saved_[1]);
        SetTimeFormatVal(saved_[2]);
        SetSummerTimeStatus(saved_[3]);
        UnregisterZELSpinButtonControl();
        ZEL_SpinButton_UIDeInit();
        SettingPages::TearDown();
    }
    // Looked up afresh at each call, so it yields 0 once the page has closed and doubles as the
    // test for an open page.
    static HWND TimePage() { return WLFindWindowByID(IDW_TIMESETTING); }
    // The page keeps date and time in two spin controls, so the date control's value gets its hour
    // and minute from the time control. The page must be open, as the controls' records are read
    // directly.
    static DATE_TIME_S ShownTime() {
        DATE_TIME_S t = *GetSPBTime(TimePage(), kDateSpin);
        const DATE_TIME_S* clock = GetSPBTime(TimePage(), kTimeSpin);
        t.u16Hour = clock->u16Hour;
        t.u16Minute = clock->u16Minute;
        return t;
    }
    // The text has a fixed layout: its first 10 characters are the date and its first 13 include
    // the hour, which the comparisons below cut out.
    static std::string Text(const DATE_TIME_S& t) {
        char text[40];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.u16Year, t.u16Month, t.u16Day,
                      t.u16Hour, t.u16Minute);
        return text;
    }
    static std::string Clock() {
        DATE_TIME_S now{};
        GetSystemDateTime(&now);
        return Text(now);
    }
    // Runs the time page over the page, `act` inside it once its first 50 ms are over.
    void RunTimePage(const std::function<void(HWND)>& act) {
        Then([&] {
            // Ten milliseconds beyond the time in which the page ignores OK.
            Hold(60);
            act(TimePage());
            // Looked up again because the step may already have closed the page with OK.
            if (TimePage() != 0) SendMessage(TimePage(), MSG_CLOSE, 0, 0);
        });
        TimeSetting(page, 0, 0);
        Settle();
    }
    std::vector<int> saved_;
};

TEST_F(SettingsPages, SummerTimeChangesOnTheLastSundaysOfMarchAndOctober) {
    ASSERT_EQ(SetClock(At(2024, 7, 1, 12, 0)), 1);
    DATE_TIME_S start{}, end{};
    // The second argument picks the change: 0 for the start of summer time, 1 for its end. The
    // year comes from the system clock, which is why the clock is set first.
    EXPECT_EQ(GetSummerTimeChangeDate(&start, 0), 1);
    EXPECT_EQ(GetSummerTimeChangeDate(&end, 1), 1);
    EXPECT_EQ(Text(start), "2024-03-31 02:00");
    EXPECT_EQ(Text(end), "2024-10-27 03:00");
    // 2037 is the last full year that a signed 32-bit count of seconds can hold.
    for (int year = 2010; year <= 2037; ++year) {
        ASSERT_EQ(SetClock(At(year, 6, 15, 12, 0)), 1);
        for (int which : {0, 1}) {
            DATE_TIME_S change{};
            ASSERT_EQ(GetSummerTimeChangeDate(&change, which), 1) << year;
            EXPECT_EQ(change.eDayOfWeek, DAY_SUNDAY);
            EXPECT_EQ(change.u16Month, which == 0 ? 3 : 10);
            // March and October both have 31 days, so their last Sunday falls between the 25th and
            // the 31st; with the weekday and month checks this pins the date.
            EXPECT_GE(change.u16Day, 25) << year;
            DATE_TIME_S check = change;
            // Going through seconds and back derives the weekday from the date, so a Sunday merely
            // filled in for the wrong day is caught.
            ASSERT_EQ(Sec2TimeVal(TimeVal2Sec(&change), &check), 1);
            EXPECT_EQ(check.eDayOfWeek, DAY_SUNDAY) << Text(change);
        }
    }
    EXPECT_EQ(GetSummerTimeChangeDate(nullptr, 0), 0);
}

TEST_F(SettingsPages, TheSummerTimeBoxMovesOnlyTheShownHourInsideSummerTime) {
    struct Case {
        DATE_TIME_S clock;
        std::string ticked, cleared;
    };
    // In July the tick moves 12:00 to 13:00 and clearing it moves back; in December nothing moves.
    // The last two cases sit on either side of the change on 31 March: 01:59 stays, 02:00 already
    // becomes 03:00.
    const Case cases[] = {
        {At(2024, 7, 1, 12, 0), "2024-07-01 13:00", "2024-07-01 12:00"},
        {At(2024, 12, 1, 12, 0), "2024-12-01 12:00", "2024-12-01 12:00"},
        {At(2024, 3, 31, 1, 59), "2024-03-31 01:59", "2024-03-31 01:59"},
        {At(2024, 3, 31, 2, 0), "2024-03-31 03:00", "2024-03-31 02:00"},
    };
    SetSummerTimeStatus(0);
    for (const Case& c : cases) {
        ASSERT_EQ(SetClock(c.clock), 1);
        std::string ticked, cleared;
        RunTimePage([&](HWND p) {
            SetCBCheckStatus(p, kSummerTime, 1);
            SendMessage(p, MSG_COMMAND, kSummerTime, 1);
            // Read inside the step, since the shown time is gone once the page closes.
            ticked = Text(ShownTime());
            SetCBCheckStatus(p, kSummerTime, 0);
            SendMessage(p, MSG_COMMAND, kSummerTime, 0);
            cleared = Text(ShownTime());
        });
        EXPECT_EQ(ticked, c.ticked) << Text(c.clock);
        EXPECT_EQ(cleared, c.cleared) << Text(c.clock);
        EXPECT_EQ(Clock().substr(0, 10), Text(c.clock).substr(0, 10)) << "nothing stored before OK";
    }
}

TEST_F(SettingsPages, OkSetsTheShownClockAndFormatsButNotWithinTheFirst50Ms) {
    ASSERT_EQ(SetClock(At(2024, 7, 1, 12, 0)), 1);
    SetDateFormatVal(0);
    bool openAfterEarlyOk = false;
    // Uses Then directly, because RunTimePage would wait past the first 50 ms, where OK has to be
    // ignored.
    Then([&] {
        SendMessage(TimePage(), MSG_COMMAND, kTimeOk, 0);
        Settle();
        openAfterEarlyOk = TimePage() != 0;
        SendMessage(TimePage(), MSG_CLOSE, 0, 0);
    });
    TimeSetting(page, 0, 0);
    EXPECT_TRUE(openAfterEarlyOk);
    EXPECT_EQ(Clock().substr(0, 13), "2024-07-01 12");

    int dateOrder = -1;
    RunTimePage([&](HWND p) {
        SendMessage(GetDlgItem(p, kTimeSpin), MSG_SPB_CLICKBTN, 1, 0);  // the hour, up
        SetSBCurSelect(p, kDateFormat, 3);                              // MM-DD-YYYY
        // Selecting an entry in code does not stand for a user's choice, so the change notice is
        // sent to the page explicitly, and the page then reorders the date control.
        NotifyParentEx(GetDlgItem(p, kDateFormat), kDateFormat, ZELSBN_SELCHANGED, 0);
        Settle();
        // The list and the date control number the orders differently: entry 3 of the list is
        // stored as 3, but gives the date control format 1.
        dateOrder =
            static_cast<const ZEL_SPINBUTTON*>(ZEL_Record<ZEL_SPINBUTTON>(GetDlgItem(p, kDateSpin)))->format;
        SendMessage(p, MSG_COMMAND, kTimeOk, 0);
        Settle();
    });
    EXPECT_EQ(dateOrder, 1) << "month, day, year";
    EXPECT_EQ(Clock().substr(0, 13), "2024-07-01 13");
    EXPECT_EQ(GetDateFormatVal(), 3);
}

TEST_F(SettingsPages, FormatListsHoldWhatTheLimitsOfferAndNoMore) {
    std::vector<std::string> times, dates;
    RunTimePage([&](HWND p) {
        // Probes seven rows and skips those without a text id. If the limits offered 4 formats,
        // rows 4 to 6 would have to be missing for the counts to agree.
        for (int i = 0; i < 7; ++i) {
            if (const int id = GetSBTextID(p, kTimeFormat, i); id > 0) times.push_back(GetText(id));
            if (const int id = GetSBTextID(p, kDateFormat, i); id > 0) dates.push_back(GetText(id));
        }
    });
    EXPECT_EQ(static_cast<int>(times.size()), std::min(GetTimeFormatCount(), 7));
    EXPECT_EQ(static_cast<int>(dates.size()), std::min(GetDateFormatCount(), 7));
    // Guards front(), which is undefined on an empty vector.
    ASSERT_FALSE(dates.empty());
    EXPECT_EQ(dates.front(), "YYYY/MM/DD");
}

class LanguagePage : public SettingsPages {
protected:
    static HWND Page() { return WLFindWindowByID(IDW_LANGUAGESETTING); }
    static HWND List() { return GetDlgItem(Page(), kLanguageList); }
    // Rows count from 0 and match the language numbers, so row 1 is language 1. Choosing the row
    // only moves the selection; the click notice is what makes the page preview it.
    static void Tap(int row) {
        SendMessage(List(), LVM_CHOOSEITEM, static_cast<WPARAM>(row), 0);
        NotifyParentEx(List(), kLanguageList, LVN_ITEMCLK, 0);
    }
    static std::string Caption(int id) { return TextOf(GetDlgItem(Page(), id)); }
};

TEST_F(LanguagePage, APreviewReTextsAtOnceAndBackOrAnyOtherEndRestoresIt) {
    SetSystemProtocol(1);
    CfgInit();
    SetLanguageStatus(0);
    struct Case {
        const char* how;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"Back", [] { SendMessage(Page(), MSG_COMMAND, kLanguageBack, 0); }},
        {"closed from outside", [] { SendMessage(Page(), MSG_CLOSE, 0, 0); }},
    };
    // Switches the language without storing it, just long enough to copy the Dutch OK and Back
    // texts, and returns to language 0 before a page opens.
    SetLanguageStatusNoSave(1);
    const std::string dutchOk = GetText(177), dutchBack = GetText(180);
    SetLanguageStatusNoSave(0);
    for (const Case& c : cases) {
        std::string ok, back, row1;
        Then([&] {
            row1 = Cell(List(), 1, 0);
            Tap(1);  // "Nederlands"
            // The captions are read after the page has handled the tap and before the case's
            // ending closes it.
            Settle();
            ok = Caption(kLanguageOk);
            back = Caption(kLanguageBack);
            c.end();
        });
        LanguageSetting(page, LANGUAGE_FROM_MENU, 0);
        EXPECT_EQ(row1, "Nederlands");
        // Shows that the caption really left English; matching dutchBack alone would also pass if
        // both languages had the same text.
        EXPECT_NE(back, "Back") << c.how;
        EXPECT_EQ(back, dutchBack) << c.how;
        EXPECT_EQ(ok, dutchOk) << c.how;
        EXPECT_EQ(GetLanguageStatus(), 0) << c.how;
        EXPECT_STREQ(GetText(180), "Back") << c.how;
    }
    SetSystemProtocol(0);
}

TEST_F(LanguagePage, OkStoresTheChosenLanguage) {
    SetSystemProtocol(1);
    CfgInit();
    SetLanguageStatus(0);
    Then([&] {
        Tap(1);
        SendMessage(Page(), MSG_COMMAND, kLanguageOk, 0);
        Settle();
        // Closes a page that OK left open, so that LanguageSetting returns and the checks below
        // can fail properly.
        if (Page() != 0) SendMessage(Page(), MSG_CLOSE, 0, 0);
    });
    LanguageSetting(page, LANGUAGE_FROM_MENU, 0);
    EXPECT_EQ(GetLanguageStatus(), 1);
    // Loads the settings again, so the second check sees what was stored and not just the value in
    // memory.
    CfgInit();
    EXPECT_EQ(GetLanguageStatus(), 1) << "stored";
    SetSystemProtocol(0);
}

TEST_F(LanguagePage, TheStoredLanguageIsSelectedAndScrolledIntoView) {
    // Row 6 lies beyond what the list shows from the top, so the page has to scroll: the first row
    // shown must be 2, not 0.
    SetLanguageStatus(6);
    int selected = -1, firstShown = -1;
    bool hasBack = false;
    std::string ok;
    // Opened from the menu, the page has a Back button; at the first start it has none, and only
    // OK is shown.
    for (const int type : {LANGUAGE_FROM_MENU, LANGUAGE_FIRST_START}) {
        Then([&] {
            selected = SelectedRow(List());
            const auto* bar = ZEL_Record<ZEL_SCROLLBAR>(GetDlgItem(Page(), kLanguageScroll));
            // A missing scroll bar record gives -1, which fails the check instead of being
            // dereferenced.
            firstShown = bar != nullptr ? bar->cur_item : -1;
            hasBack = IsWindowVisible(GetDlgItem(Page(), kLanguageBack));
            ok = Caption(kLanguageOk);
            SendMessage(Page(), MSG_CLOSE, 0, 0);
        });
        LanguageSetting(page, type, 0);
        EXPECT_EQ(selected, 6);
        EXPECT_EQ(firstShown, 2);
        EXPECT_EQ(hasBack, type == LANGUAGE_FROM_MENU);
        EXPECT_EQ(ok, "OK");
    }
}

}  // namespace time_language_test

// The shared UI services: fonts, the title bar's pixels, date and time texts in every format,
// the sound rule and the message box's sounds as they reach the loudspeaker, the touch tone,
// the touch-tone suspension, the title buffer, the soft keypad and the character counter.
#include "uiservices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "board_ioctl.h"
#include "board_trace.h"
#include "driverinterface.h"
#include "gui_fixture.h"
#include "gui_picture.h"
#include "held_speaker.h"
#include "langtable.h"
#include "mediainterface.h"
#include "onCfgFile.h"
#include "osa_dir.h"
#include "phone.h"
#include "sim_sound.h"
#include "sound_files.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"
#include "temp_root.h"
#include "wait_bound.h"
#include "zel_messagebox.h"

namespace {

using namespace std::chrono_literals;

// One root for the program: the application's folder is found once.
TempRoot& Root() {
    // Built on the first call and kept until the program ends. Every test therefore sees the same
    // folder, and a file one test leaves behind is there for the next unless it is removed.
    static TempRoot root;
    return root;
}

// Gives each test a start without stored settings and with the system idle. The state and the
// configuration belong to the whole process, so both are set again before each test.
class UiServices : public testing::Test {
protected:
    void SetUp() override {
        // Called for its effect alone: the root has to exist before the work directory is asked
        // for and the configuration is read.
        Root();
        // Must come before CfgInit, or settings stored by an earlier test would be loaded. A
        // missing file is no error for remove.
        std::filesystem::remove(Root().path("/usr/app/system.cfg"));
        ASSERT_STRNE(OSA_GetWorkDir(), "");  // the relative tone paths start here
        CfgInit();
        SetSystemState(SYSTEM_IDLE);
    }
    // gtest runs this after a failed ASSERT too, so a test that stops while in a call does not
    // leave that state to the next one.
    void TearDown() override { SetSystemState(SYSTEM_IDLE); }
};

TEST_F(UiServices, NineFontsAndNothingOutsideThem) {
    InitFont();
    for (int i = 0; i < FONT_COUNT; ++i) EXPECT_NE(GetFont(i), nullptr) << i;
    EXPECT_EQ(GetFont(3)->size, 18);
    EXPECT_EQ(GetFont(8)->size, 60);
    // The pointer is compared after a second InitFont: callers may hold a font across repeated
    // initialisation, but not across DeInitFont, after which GetFont gives null.
    const PLOGFONT kept = GetFont(0);
    InitFont();  // made fonts are kept
    EXPECT_EQ(GetFont(0), kept);
    EXPECT_EQ(GetFont(9), nullptr);
    EXPECT_EQ(GetFont(-1), nullptr);
    DeInitFont();
    EXPECT_EQ(GetFont(0), nullptr);
}

TEST_F(UiServices, TheTitleBarFillsItsBandAndUnderlinesAfterTheTitle) {
    InitFont();
    // The bitmap is 60 rows high and the band only 34 (rows 0 to 33), so drawing that runs too far
    // down shows up.
    const HDC dc = CreateCompatibleDCEx(HDC_SCREEN, 800, 60);
    ASSERT_NE(dc, HDC_INVALID);
    // Magenta appears nowhere in the title bar, so a pixel that still has it was not drawn on.
    SetBrushColor(dc, RGB2Pixel(dc, 255, 0, 255));
    FillBox(dc, 0, 0, 800, 60);
    DrawTitleBar(dc, "Settings > Volume");
    SIZE extent{};
    GetTextExtent(dc, "Settings > Volume", -1, &extent);
    // The checks below are placed relative to the title's width. With a width near zero they would
    // say nothing about where the underline starts.
    ASSERT_GT(extent.cx, 50);
    const gal_pixel band = RGB2Pixel(dc, 14, 22, 50);
    const gal_pixel line = RGB2Pixel(dc, 64, 89, 133);
    // Only the low 24 bits are compared, so the top byte of a pixel cannot make equal colours
    // differ.
    const auto rgb = [dc](int x, int y) { return GetPixel(dc, x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(0, 0), band & 0xFFFFFF);
    EXPECT_EQ(rgb(799, 33), band & 0xFFFFFF);
    EXPECT_EQ(rgb(400, 34), RGB2Pixel(dc, 255, 0, 255) & 0xFFFFFF);  // below the band: untouched
    EXPECT_EQ(rgb(799, 25), line & 0xFFFFFF);
    EXPECT_EQ(rgb(extent.cx + 10, 25), line & 0xFFFFFF);
    // Together with the check above this fixes the start of the underline to within a pixel. For a
    // title 200 wide, x 210 has the line, x 208 does not, and 209 is left open.
    EXPECT_NE(rgb(extent.cx + 8, 25), line & 0xFFFFFF);
    int white = 0;  // the title is drawn in white from (6, 7)
    for (int y = 7; y < 27; ++y)
        for (int x = 6; x < 6 + extent.cx; ++x) white += rgb(x, y) == 0xFFFFFF;
    EXPECT_GT(white, 20);
    EXPECT_EQ(rgb(3, 15), band & 0xFFFFFF);
    DeleteMemDC(dc);
    DeInitFont();
}

TEST_F(UiServices, DatesAndTimesFollowTheSettings) {
    struct Case {
        int dateFormat, timeFormat;
        DATE_TIME_S dt;
        const char* date;
        const char* time;
    };
    // Time format 0 is the 24-hour clock; 1 and 2 both give 12 hours with a suffix. The hours at
    // the edges are covered: 0 becomes 12 am, 12 stays 12 pm, 11:59 is still am and 13:30 becomes
    // 01:30 pm.
    const Case cases[] = {
        {0, 0, {2021, 12, 14, 0, 5, 0, DAY_TUESDAY}, "2021/12/14", "00:05"},
        {1, 0, {2021, 12, 14, 13, 30, 0, DAY_TUESDAY}, "12/14/2021", "13:30"},
        {2, 2, {2021, 12, 14, 0, 5, 0, DAY_TUESDAY}, "14.12.2021", "12:05 am"},
        {2, 1, {2021, 12, 14, 13, 30, 0, DAY_TUESDAY}, "14.12.2021", "01:30 pm"},
        {3, 1, {2021, 12, 14, 12, 0, 0, DAY_TUESDAY}, "12-14-2021", "12:00 pm"},
        {3, 2, {2021, 12, 14, 11, 59, 0, DAY_TUESDAY}, "12-14-2021", "11:59 am"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SetDateFormatVal(c.dateFormat), 1);
        ASSERT_EQ(SetTimeFormatVal(c.timeFormat), 1);
        char date[DATE_TEXT_SIZE] = "";
        char time[TIME_TEXT_SIZE] = "";
        ASSERT_EQ(FormatDateTime(&c.dt, date, time), 0);
        EXPECT_STREQ(date, c.date);
        EXPECT_STREQ(time, c.time);
    }
    char time[TIME_TEXT_SIZE] = "x";
    EXPECT_EQ(FormatDateTime(nullptr, nullptr, time), -1);
    // One of the two outputs may be null, but not both: with nothing to fill, the call fails.
    EXPECT_EQ(FormatDateTime(&cases[0].dt, nullptr, nullptr), -1);
    // The last case left time format 2 set, which would give "12:05 am" here.
    ASSERT_EQ(SetTimeFormatVal(0), 1);
    EXPECT_EQ(FormatDateTime(&cases[0].dt, nullptr, time), 0);
    EXPECT_STREQ(time, "00:05");
}

TEST_F(UiServices, AMinuteOutOfRangeBecomesZeroInTheRecord) {
    ASSERT_EQ(SetDateFormatVal(2), 1);
    ASSERT_EQ(SetTimeFormatVal(0), 1);
    // Minute 75 is replaced by 0 and not carried into the hour: the text reads 09:00, not 10:15.
    DATE_TIME_S dt{2021, 12, 14, 9, 75, 0, DAY_TUESDAY};
    char out[DATETIME_TEXT_SIZE];
    ASSERT_EQ(FormatDateTimeNew(&dt, out), 0);
    EXPECT_STREQ(out, "14.12.2021 09:00");
    // The formatter corrects the caller's record as well as the text, so a record passed in may
    // come back changed.
    EXPECT_EQ(dt.u16Minute, 0);
    // 60 is the smallest minute out of range, and it goes through FormatTime to show that this
    // function applies the same rule.
    dt.u16Minute = 60;
    char time[TIME_TEXT_SIZE];
    ASSERT_EQ(FormatTime(&dt, time), 0);
    EXPECT_STREQ(time, "09:00");
    EXPECT_EQ(FormatDateTimeNew(&dt, nullptr), -1);
    EXPECT_EQ(FormatTime(nullptr, time), -1);
    // A damaged record never writes past the buffers.
    DATE_TIME_S wild{65535, 65535, 65535, 65535, 59, 0, DAY_MONDAY};
    // Four spare bytes follow the size the formatter may use. They are filled with 'z', so a write
    // past the limit changes the first of them.
    char date[DATE_TEXT_SIZE + 4];
    std::memset(date, 'z', sizeof date);
    ASSERT_EQ(FormatDateTime(&wild, date, nullptr), 0);
    // With date format 2 still set, three fields of 65535 need 17 characters. The result fills the
    // buffer up to its last byte, which holds the terminator.
    EXPECT_EQ(std::strlen(date), static_cast<std::size_t>(DATE_TEXT_SIZE - 1));
    EXPECT_EQ(date[DATE_TEXT_SIZE], 'z');
}

// The loudspeaker's side: the media layer runs on the root.
class Sounds : public UiServices {
protected:
    // The base class goes first, because the media layer needs the root and the configuration in
    // place.
    void SetUp() override {
        UiServices::SetUp();
        ASSERT_EQ(ABS_Media_Init(), 0);
        Root().write("/usr/app/click.wav", WavBytes({16000, 1, 0.1, 1000, 0.5}));
    }
    // Undoes SetUp in reverse: playback is dealt with while the media layer still runs, and the
    // base class comes last.
    void TearDown() override {
        CheckIfhaveAudioPlay();
        ABS_Media_DeInit();
        UiServices::TearDown();
    }
    // Removing the recording before a sound keeps Speaker() from reading an earlier one, and lets
    // a test see that nothing was played.
    static void ClearSpeaker() { std::filesystem::remove(Root().path("sim/speaker.wav")); }
    static PlayedSound Speaker() { return ReadPlayedSound(Root().path("sim/speaker.wav")); }
    // Playback runs on after the play call returns, so tests poll here. Channel -1 means that
    // nothing plays; false means that a sound was still going after 5 seconds.
    static bool WaitIdle() {
        return WaitFor([] { return GetPlayChannel() == -1; }, 5s);
    }
};

TEST_F(Sounds, DuringACallOnlySnapshotAndRingSoundsPlay) {
    struct Case {
        int state, priority;
        bool plays;
    };
    // The first four rows are states outside a call, where even the lowest uses play. The rest
    // cover the three call states, where only the snapshot priority, priority 3 and the ring
    // priority get through.
    const Case cases[] = {
        {SYSTEM_IDLE, PLAY_PRIO_NONE, true},         {SYSTEM_IDLE, PLAY_PRIO_TOUCH, true},
        {SYSTEM_STATE_5, PLAY_PRIO_NONE, true},      {SYSTEM_PRE_CALL, PLAY_PRIO_NONE, true},
        {SYSTEM_IN_CALL, PLAY_PRIO_NONE, false},     {SYSTEM_IN_CALL, PLAY_PRIO_TOUCH, false},
        {SYSTEM_MONITOR, PLAY_PRIO_ALARM, false},    {SYSTEM_MONITOR_TALK, PLAY_PRIO_PREVIEW, false},
        {SYSTEM_IN_CALL, PLAY_PRIO_SNAPSHOT, true},  {SYSTEM_MONITOR, 3, true},
        {SYSTEM_MONITOR_TALK, PLAY_PRIO_RING, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " priority " << c.priority);
        ClearSpeaker();
        SetSystemState(c.state);
        const int channel = Local_Play_audio(0, "./click.wav", c.priority, 3);
        EXPECT_EQ(channel >= 0, c.plays);
        // Waiting also keeps the cases apart: a sound still playing could decide whether the next
        // one is accepted.
        ASSERT_TRUE(WaitIdle());
        const PlayedSound played = Speaker();
        // The returned channel alone does not prove a sound. The recording must exist and have a
        // real length when the rule allows it, and must not when it refuses.
        EXPECT_EQ(played.valid && played.Seconds() > 0.05, c.plays);
    }
}

// A sound in idle asks for the local sound path without waiting for the codec to settle (the
// newer codec's 215 ms would hold the page that plays it); the sound starts once it has settled.
TEST_F(Sounds, ASoundStartsOnceTheCodecHasSettledAndItsCallerGoesOnAtOnce) {
    ASSERT_EQ(InitAudioDevice(), 0);  // idle: the local path is a change
    ASSERT_EQ(GetAudioDeviceFlag(), 1);
    ASSERT_EQ(GetCx20707Version(), 1);
    const BoardRequest settled{"cx20707", CX20707_IOC_MODE, 0x400};
    const BoardRequest playOn{"cx20707", CX20707_IOC_PLAY, 0x81};
    // Started after InitAudioDevice, so the requests of the initialisation are not mistaken for
    // those of the sound.
    BoardTrace trace(Root());
    ASSERT_GE(Local_Play_audio(0, "./click.wav", PLAY_PRIO_TOUCH, 3), 0);
    // Taken directly after the play call returns, so it holds what happened while the caller was
    // kept. Each Take hands over only the requests since the one before.
    const auto atReturn = trace.Take();
    EXPECT_EQ(std::count(atReturn.begin(), atReturn.end(), settled), 0) << "the caller waited for the codec";
    ASSERT_TRUE(WaitIdle());
    auto all = atReturn;
    // Joined to the first part, this gives one list in the order of the requests, which the
    // comparison of positions below depends on.
    for (const auto& r : trace.Take()) all.push_back(r);
    const auto settledAt = std::find(all.begin(), all.end(), settled);
    const auto startedAt = std::find(all.begin(), all.end(), playOn);
    ASSERT_NE(startedAt, all.end()) << "the sound played";
    // This also fails when the settling request is missing: find then gives end(), which lies
    // after the start of the sound.
    EXPECT_LT(settledAt, startedAt) << "the sound started before the codec had settled";
    // The path is kept: the next sound neither changes it nor waits.
    ASSERT_GE(Local_Play_audio(0, "./click.wav", PLAY_PRIO_TOUCH, 3), 0);
    EXPECT_EQ(Audio_ModesSettled(), 1);
    ASSERT_TRUE(WaitIdle());
    const auto next = trace.Take();
    EXPECT_EQ(std::count(next.begin(), next.end(), settled), 0);
}

TEST_F(Sounds, AFileThatIsNotThereIsRefusedAndCutsNothing) {
    SetSystemState(SYSTEM_IDLE);
    // A looping sound is used so that it cannot end by itself while the refused files are tried.
    const int looping = Local_Play_audio(1, "./click.wav", PLAY_PRIO_PREVIEW, 3);
    ASSERT_GE(looping, 0);
    // The list's type is spelled out because string literals and nullptr have no common type to
    // deduce.
    for (const char* file : std::initializer_list<const char*>{
             "./gone.wav", "/usr/mnt/userdata/audio/mleaveword/gone.g711", "", nullptr}) {
        SCOPED_TRACE(file != nullptr ? file : "null");
        EXPECT_EQ(Local_Play_audio(0, file, PLAY_PRIO_RING, 3), PLAY_NO_FILE);
        EXPECT_EQ(GetPlayAudioPriority(), PLAY_PRIO_PREVIEW) << "the sound that plays goes on";
    }
    EXPECT_EQ(play_audio_stop(looping, PLAY_PRIO_PREVIEW), 0);
}

TEST_F(Sounds, MessageBoxesSoundByKind) {
    struct Case {
        int kind;
        int priority;
        bool loops;
        double seconds;  // of the tone file
    };
    // Kinds 0, 7 and 9 loop until they are stopped, the others play once. The length is compared
    // only for those that play once, as a loop is cut at no fixed time.
    const Case cases[] = {
        {0, PLAY_PRIO_ALARM, true, 3.0},      {1, PLAY_PRIO_NONE, false, 0.7},
        {2, PLAY_PRIO_NONE, false, 0.7},      {6, PLAY_PRIO_NONE, false, 0.7},
        {7, PLAY_PRIO_ALARMCLOCK, true, 2.0}, {9, PLAY_PRIO_ALARMCLOCK, true, 2.0},
        {3, PLAY_PRIO_NONE, false, 0.6},      {12, PLAY_PRIO_NONE, false, 0.6},
    };
    const HWND box = guitest::MakeMain(DefaultMainWinProc, {177, 27, 623, 271});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        ClearSpeaker();
        // The window keeps only the address of this local record, so each pass must attach its own
        // before the box procedures run.
        ZEL_MESSAGEBOX record{};
        record.kind = c.kind;
        // 99 is a marker: if the play procedure did not write its channel, the comparison below
        // would fail.
        record.playresult = 99;
        SetWindowAdditionalData(box, reinterpret_cast<DWORD>(&record));
        // Counted before the sound starts, so that a stream from the case before is not taken for
        // this one.
        const int streamsBefore = SimSpeakerPlayed().streams;
        const int channel = MessageBoxPlayProc(box);
        ASSERT_GE(channel, 0);
        EXPECT_EQ(record.playresult, channel);
        EXPECT_EQ(record.playprio, c.priority);
        if (c.loops) {
            EXPECT_EQ(GetPlayAudioPriority(), c.priority);
            EXPECT_TRUE(WaitFor(
                [&] {
                    const SimSpeakerRecord r = SimSpeakerPlayed();
                    return r.streams != streamsBefore && r.frames > 0;
                },
                5s))
                << "the looping sound plays";
            // Without this stop the loop would never end and WaitIdle would run into its limit.
            // Stopping takes both the channel and the priority that the play procedure stored in
            // the record.
            ASSERT_EQ(play_audio_stop(record.playresult, record.playprio), 0);
        }
        ASSERT_TRUE(WaitIdle());
        if (!c.loops) {
            const PlayedSound played = Speaker();
            ASSERT_TRUE(played.valid);
            EXPECT_NEAR(played.Seconds(), c.seconds, 0.1);
        }
        // Stopping returns 1 even when the sound has already ended, and resets the stored channel
        // to -1 so that it is not used again.
        EXPECT_EQ(MessageBoxStopProc(box), 1);
        EXPECT_EQ(record.playresult, -1);
    }
    // A sound the rule refuses is stored as -1.
    SetSystemState(SYSTEM_IN_CALL);
    ZEL_MESSAGEBOX notice{};
    notice.kind = 4;
    SetWindowAdditionalData(box, reinterpret_cast<DWORD>(&notice));
    EXPECT_EQ(MessageBoxPlayProc(box), -1);
    EXPECT_EQ(notice.playresult, -1);
    // Windows without a record, and no window.
    SetWindowAdditionalData(box, 0);
    // Without a record the play procedure gives -1 and the stop procedure 0, which sets it apart
    // from the 1 of a stop that found its record.
    EXPECT_EQ(MessageBoxPlayProc(box), -1);
    EXPECT_EQ(MessageBoxStopProc(box), 0);
    EXPECT_EQ(MessageBoxPlayProc(HWND_INVALID), -1);
    EXPECT_EQ(MessageBoxStopProc(0), 0);
    guitest::Close(box);
}

TEST_F(Sounds, AQuickSecondTapCutsTheFirstTouchTone) {
    ASSERT_EQ(SetTouchToneStatus(1), 1);
    ClearSpeaker();
    // The count of opened outputs is compared, not the recording, because two quick tones show as
    // two openings: the start value plus 2.
    const int opened = SimSpeakerPlayed().opened;
    ASSERT_GE(PlayTouchScreenTone(), 0);
    // Without the cut, a second sound of the same priority would be refused.
    ASSERT_GE(PlayTouchScreenTone(), 0);
    ASSERT_TRUE(
        WaitFor([&] { return SimSpeakerPlayed().opened == opened + 2 && GetPlayChannel() == -1; }, 5s));
    const PlayedSound played = Speaker();
    ASSERT_TRUE(played.valid);
    EXPECT_NEAR(played.Frequency(), 2000, 100);

    SetSystemState(SYSTEM_IN_CALL);
    // A tone refused by the call rule gives -1, while one switched off gives 0 below. Callers can
    // tell the two apart.
    EXPECT_EQ(PlayTouchScreenTone(), -1);
    SetSystemState(SYSTEM_IDLE);
    ASSERT_EQ(SetTouchToneStatus(0), 1);
    // Cleared again because the check below relies on the file being absent, and the tones above
    // have left one.
    ClearSpeaker();
    EXPECT_EQ(PlayTouchScreenTone(), 0);
    EXPECT_EQ(GetPlayChannel(), -1);
    EXPECT_FALSE(std::filesystem::exists(Root().path("sim/speaker.wav")));
}

// A tap's tone never waits for the player: here the last tone cannot end, its output waiting
// for a write the device does not take, and the next tap still goes on at once; its tone
// follows once the device takes the write.
TEST_F(Sounds, ATapGoesOnWhileTheLastToneCannotEnd) {
    // The device is held before the first tone, so that tone's very first write is already stuck.
    heldspeaker::Hold();
    ASSERT_EQ(SetTouchToneStatus(1), 1);
    const int opened = SimSpeakerPlayed().opened;
    ASSERT_GE(PlayTouchScreenTone(), 0);
    // The second tap must not come before the output is really blocked, or the test would pass
    // without showing anything.
    ASSERT_TRUE(heldspeaker::AwaitWriting());
    int tapped = -1;
    EXPECT_TRUE(ReturnsWhileHeld([&] { tapped = PlayTouchScreenTone(); }, heldspeaker::Release))
        << "the tap waited for the last tone to end";
    EXPECT_GE(tapped, 0);
    EXPECT_TRUE(
        WaitFor([&] { return SimSpeakerPlayed().opened == opened + 2 && GetPlayChannel() == -1; }, 5s));
    ASSERT_EQ(SetTouchToneStatus(0), 1);
}

// Pages opened within each other's first 50 ms hold the touch tone off together; the stored
// switch, system.cfg and the pages' own data stay as they were.
TEST_F(Sounds, APageOpeningHoldsTheTouchToneWithoutChangingTheSwitch) {
    const HWND first = guitest::MakeMain(DefaultMainWinProc);
    const HWND second = guitest::MakeMain(DefaultMainWinProc);
    // A value of the page's own: if the suspension kept its state in the window's additional data,
    // this would be overwritten.
    SetWindowAdditionalData(first, 1234);
    ASSERT_EQ(SetTouchToneStatus(1), 1);
    const std::string stored = Root().read("/usr/app/system.cfg");
    SuspendKeyTone(first);
    // Holds are kept per page and not counted per call, so the single ResumeKeyTone(first) below
    // ends this page's hold.
    SuspendKeyTone(first);  // the same page once
    SuspendKeyTone(second);
    EXPECT_TRUE(IsTimerInstalled(first, TIMER_KEYTONE_RESUME));
    EXPECT_EQ(PlayTouchScreenTone(), 0);
    ResumeKeyTone(first);
    EXPECT_FALSE(IsTimerInstalled(first, TIMER_KEYTONE_RESUME));
    EXPECT_EQ(PlayTouchScreenTone(), 0) << "the second page still holds it";
    EXPECT_EQ(GetTouchToneStatus(), 1);
    EXPECT_EQ(Root().read("/usr/app/system.cfg"), stored);
    EXPECT_EQ(GetWindowAdditionalData(first), 1234u);
    ResumeKeyTone(second);
    ResumeKeyTone(second);  // nothing left to end
    const int opened = SimSpeakerPlayed().opened;
    EXPECT_GE(PlayTouchScreenTone(), 0);
    EXPECT_TRUE(
        WaitFor([&] { return SimSpeakerPlayed().opened == opened + 1 && GetPlayChannel() == -1; }, 5s));
    ASSERT_EQ(SetTouchToneStatus(0), 1);
    // With the switch off, the end of a hold must not turn the tone on: it gives back the stored
    // setting, not a fixed "on".
    SuspendKeyTone(first);
    ResumeKeyTone(first);
    EXPECT_EQ(GetTouchToneStatus(), 0);
    EXPECT_EQ(PlayTouchScreenTone(), 0);
    guitest::Close(second);
    guitest::Close(first);
}

TEST(TitleBuffer, ComesBackCleared) {
    // The buffer is shared: each call returns the same address and wipes it. Text from one call is
    // gone after the next, so it must be used or copied before that.
    char* title = GetTitleBuffer();
    std::memset(title, 'x', TITLE_BUFFER_SIZE);
    EXPECT_EQ(GetTitleBuffer(), title);
    for (int i = 0; i < TITLE_BUFFER_SIZE; ++i) ASSERT_EQ(title[i], '\0');
}

TEST(SoftKeypad, ShowsAndHidesForAnEditField) {
    const HWND page = guitest::MakeMain(DefaultMainWinProc);
    const HWND edit =
        CreateWindowEx("sledit", "", WS_CHILD | WS_VISIBLE, WS_EX_NONE, 5, 10, 10, 200, 40, page, 0);
    EXPECT_EQ(ShowIME(0, 1, 0, 0), 0);
    EXPECT_EQ(ShowIME(HWND_INVALID, 1, 0, 0), 0);
    // A negative position is refused like a missing edit field, with 0 as the result.
    EXPECT_EQ(ShowIME(edit, 1, -1, 0), 0);
    ASSERT_EQ(ShowIME(edit, 1, 101, 192), 1);
    // Showing the keypad also moves the page's focus to the edit field it types into.
    EXPECT_EQ(GetFocusChild(page), edit);
    EXPECT_EQ(ShowIME(edit, 0, 101, 192), 1);
    EXPECT_EQ(notify_ime_status(1), 1);
    guitest::Close(page);
}

// Chinese is typed in pinyin: its keypad starts on the letters, every other on the digits.
TEST_F(UiServices, TheKeypadStartsOnTheLettersOnlyForChinese) {
    // SetLanguageStatusNoSave takes a position in the list of languages, not a slot, so the slot
    // is looked up first. A language that is not offered gives -1, which the test rejects.
    const auto positionOf = [](int slot) {
        for (int pos = 0; pos < GetLanguageCount(); ++pos)
            if (GetLanguageIndex(static_cast<unsigned int>(pos)) == slot) return pos;
        return -1;
    };
    constexpr int kX = 101, kY = 192;
    const HWND page = guitest::MakeMain(DefaultMainWinProc);
    const HWND edit =
        CreateWindowEx("sledit", "", WS_CHILD | WS_VISIBLE, WS_EX_NONE, 5, 10, 10, 200, 40, page, 0);
    // Waiting messages are handled first, so that the keypad has been painted before its pixels
    // are read.
    const auto shown = [&] {
        guitest::Drain(page, [](const MSG&) { return false; });
        return guitest::GuiPlanePixels(kX, kY, SOFTKEYPAD_WIDTH, SOFTKEYPAD_HEIGHT);
    };
    // Draws the keypad on a known page, letters for 1 and digits for 0, as the reference to
    // compare with. It changes what is on screen, so the first picture has to be taken before it.
    const auto pageOf = [&](int letters) {
        initSoftKeypad(letters);
        return shown();
    };
    struct Case {
        int slot;
        int letters;
    };
    for (const Case c : {Case{LANG_SLOT_CHINESE, 1}, Case{LANG_SLOT_ENGLISH, 0}, Case{LANG_SLOT_ARABIC, 0}}) {
        SCOPED_TRACE(c.slot);
        const int pos = positionOf(c.slot);
        ASSERT_GE(pos, 0);
        ASSERT_EQ(SetLanguageStatusNoSave(pos), 1);
        ASSERT_EQ(ShowIME(edit, 1, kX, kY), 1);
        const auto first = shown();
        EXPECT_EQ(first, pageOf(c.letters));
        // Without this second comparison a keypad that draws nothing, or the same for both pages,
        // would pass.
        EXPECT_NE(first, pageOf(1 - c.letters));
        ShowIME(edit, 0, kX, kY);
    }
    guitest::Close(page);
    // The language belongs to the whole process, so the default is put back for the tests that
    // follow.
    SetLanguageStatusNoSave(GetLanguageDefaultIndex());
}

TEST(CountUCStr, CountsCharactersWithinTheGivenLength) {
    struct Case {
        const char* text;
        int length;
        int want;
    };
    // Lengths are in bytes, results in characters: E4 B8 AD and "A" are 4 bytes but 2 characters.
    // That literal is split because the "A" would otherwise be read as part of the hex escape.
    // With nothing to count, a length of zero or below, or a null text, the result is -1 and not
    // 0.
    const Case cases[] = {
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 6, 3},  // three 2-byte letters
        {"\xE4\xB8\xAD"
         "A",
         4, 2},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 3, 2},  // a letter cut by the length counts once
        {"AB\0CD", 5, 2},                    // stops at the terminator
        {"\xF0\x9F\x98\x80", 4, 1},          // beyond the 16-bit plane: one replacement
        {"", 4, -1},
        {"A", 0, -1},
        {"A", -3, -1},
        {nullptr, 3, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(CountUCStr(c.text, c.length), c.want) << c.length;
}

}  // namespace

// The slider and the spin box driven by pen events through the touch device on the virtual
// clock: values from touch positions, the held-finger timers, stepping at and across the ends,
// the date and time fields' rules, and creation records corrected in place.
#include <gtest/gtest.h>

#include <vector>

#include "controls_fixture.h"
#include "gui_picture.h"
#include "zel_slider_basic.h"
#include "zel_spinbutton_basic.h"

using namespace controlstest;

namespace {

// Creates one slider or spin box at a time, in most tests, on the fixture's page, feeds it pen
// touches or direct messages, and checks its value, its state and the callbacks it made. Hold
// moves the virtual clock on, so the repeat timers can be tested to the exact tick. Value
// callbacks append to one list shared by both kinds of control, which SetUp empties, while presses
// are counted apart. As the controls share one id, a test destroys a box before it looks up the
// next by that id.
constexpr int kValueId = 70;

// The callbacks are plain functions without a pointer to the test, so their results go to this one
// static list.
std::vector<int>& Values() {
    static std::vector<int> v;
    return v;
}
// Notes the value at the moment of the call, so order and repeated calls stay visible in the list.
void NoteValue(HWND, ZEL_SLIDER* sl, int) {
    Values().push_back(sl->value);
}
void NoteStep(HWND, ZEL_SPINBUTTON* sp, int) {
    Values().push_back(sp->pos);
}

class Values_ : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ZEL_Slider_UIInit(0);
        ZEL_SpinButton_UIInit(0);
        RegisterZELSliderControl();
        RegisterZELSpinButtonControl();
        Values().clear();
    }
    void TearDown() override {
        // The page and the controls on it have to be gone before their window classes are
        // unregistered. The handle is then zeroed so that the closed page is not used again; the
        // rest undoes SetUp in reverse.
        guitest::Close(page);
        page = 0;
        UnregisterZELSpinButtonControl();
        UnregisterZELSliderControl();
        ZEL_SpinButton_UIDeInit();
        ZEL_Slider_UIDeInit();
        ControlTest::TearDown();
    }
    // A slider at (0, 100) of the page, 50 high.
    HWND Slider(int width, int min, int max, int pos) {
        ZEL_SLIDERINI ini = {
            .min = min, .max = max, .pos = pos, .step = 1, .pressproc = CountPress, .valueproc = NoteValue};
        // The left edge is 0, so an x on the page is also the slider's own column.
        const RECT r = {0, 100, width, 150};
        return CreateZELSliderWindow(page, kValueId, &r, &ini);
    }
    // The record is taken by value, so corrections made at creation stay in this copy. A test that
    // wants to see them calls CreateZELSpinButtonWindow itself. In the default rectangle, x 130
    // hits button 0 on the left and x 470 button 1 on the right.
    HWND Spin(ZEL_SPINBUTTONINI ini, RECT r = {100, 100, 500, 160}) {
        ini.pressproc = CountPress;
        ini.buttonupproc = NoteStep;
        return Styled(CreateZELSpinButtonWindow(page, kValueId, &r, &ini));
    }
};

}  // namespace

TEST_F(Values_, ASliderValueFollowsTheTouchedColumn) {
    struct Case {
        int width, min, max, x, want;
    };
    // At width 700 the results agree with a track from column 21 to 679, rounded down: column 677
    // gives 656 * 100 / 658 = 99, and column 350 gives half. Widths 40 and 43 leave next to no
    // track and read as the minimum, as does the flat range 5..5.
    const Case cases[] = {
        {700, 0, 100, 350, 50},  {700, 0, 100, 21, 0},   {700, 0, 100, 22, 0},
        {700, 0, 100, 679, 100}, {700, 0, 100, 677, 99}, {700, 20, 30, 350, 25},
        {40, 0, 100, 30, 0},     {43, 0, 100, 40, 0},    {700, 5, 5, 600, 5},
    };
    for (const Case& c : cases) {
        const HWND sl = Slider(c.width, c.min, c.max, c.min);
        // Waits out the 120 ms after the last release in which a new press is ignored; without it,
        // taps after the first could be lost.
        Hold(200);
        Tap(c.x, 120);
        EXPECT_EQ(GetSLDValue(page, kValueId), c.want) << c.width << " " << c.x;
        DestroyWindow(sl);
    }
}

TEST_F(Values_, ATapCallsTheValueCallbackOnPressAndRelease) {
    Slider(700, 0, 100, 0);
    Tap(350, 120);
    EXPECT_EQ(Values(), (std::vector<int>{50, 50}));
    EXPECT_EQ(Presses(), 1);
    Hold(50);
    Tap(100, 120);
    EXPECT_EQ(Presses(), 1) << "a press within 120 ms of the release is ignored";
    EXPECT_EQ(GetSLDValue(page, kValueId), 50) << "and so is its release";
}

TEST_F(Values_, AHeldFingerIsFollowedAfter200msThenEvery100ms) {
    Slider(700, 0, 100, 0);
    Down(350, 120);
    Move(679, 120);
    // The press set 50 at once; the move to column 679 has no effect yet. 190 ms and the following
    // 110 ms add up to the tick at 300 ms.
    Hold(190);
    EXPECT_EQ(GetSLDValue(page, kValueId), 50);
    Hold(110);
    EXPECT_EQ(GetSLDValue(page, kValueId), 100) << "the first repeat tick at 300 ms";
    Move(21, 120);
    Hold(90);
    EXPECT_EQ(GetSLDValue(page, kValueId), 100);
    Hold(10);
    EXPECT_EQ(GetSLDValue(page, kValueId), 0);
    Up();
    // In order: the press, the ticks at 300 and 400 ms, and the release, which reports 0 again
    // although nothing changed.
    EXPECT_EQ(Values(), (std::vector<int>{50, 100, 0, 0}));
}

TEST_F(Values_, SliderRecordsAreCorrectedInPlaceAndAFlatSliderIgnoresPresses) {
    ZEL_SLIDERINI ini = {.kind = -2, .min = 50, .max = 20, .pos = 300, .step = 0};
    const RECT r = {0, 100, 700, 150};
    const HWND sl = CreateZELSliderWindow(page, kValueId, &r, &ini);
    // Kind -2 becomes 0, the reversed range 50..20 becomes 0..100, position 300 is then cut to the
    // new maximum 100, and step 0 becomes 1.
    EXPECT_EQ((std::vector<int>{ini.kind, ini.min, ini.max, ini.pos, ini.step}),
              (std::vector<int>{0, 0, 100, 100, 1}));
    EXPECT_EQ(ZEL_Record<ZEL_SLIDER>(sl)->state, SLD_STATE_ATMAX);
    SetSLDValue(page, kValueId, 500);
    EXPECT_EQ(GetSLDValue(page, kValueId), 100);
    DestroyWindow(sl);
    // The first slider had no callbacks, so the counts below belong to this flat one.
    Slider(700, 7, 7, 7);
    Tap(600, 120);
    EXPECT_EQ(Presses(), 0);
    EXPECT_TRUE(Values().empty());
}

TEST_F(Values_, ASpinBoxStoppingAtItsEndsBlocksTheButtonThere) {
    const HWND sp =
        Spin({.kind = SPB_KIND_DIGIT, .min = 1, .max = 10, .pos = 10, .step = 1, .stopAtEnds = 1});
    EXPECT_EQ(ZEL_Record<ZEL_SPINBUTTON>(sp)->state, SPB_STATE_ATMAX);
    Tap(470, 130);  // button 1
    // Waits long enough that the next tap cannot be dropped for coming too soon after the last.
    Hold(400);
    EXPECT_EQ(GetSPBPos(page, kValueId), 10);
    EXPECT_EQ(Presses(), 0);
    Tap(130, 130);  // button 0
    EXPECT_EQ(GetSPBPos(page, kValueId), 9);
    EXPECT_EQ(Values(), std::vector<int>{9});
    EXPECT_EQ(ZEL_Record<ZEL_SPINBUTTON>(sp)->state, SPB_STATE_BETWEEN);
}

TEST_F(Values_, WithoutStopsAStepWrapsOnlyFromTheEndItReached) {
    struct Case {
        int pos, step, button, want;
    };
    // A step that would pass an end first stops on it: 9 + 3 gives 10, and the next step up from
    // 10 gives 1. Downwards, 2 - 3 gives 1, and from 1 it goes to 10.
    const Case cases[] = {{10, 1, 1, 1}, {1, 1, 0, 10}, {9, 3, 1, 10},
                          {10, 3, 1, 1}, {2, 3, 0, 1},  {5, 1, 1, 6}};
    for (const Case& c : cases) {
        const HWND sp = Spin({.kind = SPB_KIND_DIGIT, .min = 1, .max = 10, .pos = c.pos, .step = c.step});
        SendMessage(sp, MSG_SPB_CLICKBTN, static_cast<WPARAM>(c.button), 0);
        EXPECT_EQ(GetSPBPos(page, kValueId), c.want) << c.pos << " step " << c.step << " button " << c.button;
        DestroyWindow(sp);
    }
}

TEST_F(Values_, ANegativeStepCountsAsItsSizeAndNeverLeavesTheRange) {
    struct Case {
        int stopAtEnds, button, want;
    };
    // From 8 with step -5, button 0 gives 3 and button 1 gives 10, not 13. The sign does not swap
    // the buttons, and the stop setting makes no difference here.
    const Case cases[] = {{0, 0, 3}, {0, 1, 10}, {1, 0, 3}, {1, 1, 10}};
    for (const Case& c : cases) {
        const HWND sp =
            Spin({.kind = SPB_KIND_DIGIT, .min = 0, .max = 10, .pos = 8, .stopAtEnds = c.stopAtEnds});
        // The cast turns -5 into a huge unsigned number; the control has to read it back as a
        // signed int to get the size 5.
        SendMessage(sp, MSG_SPB_SETSTEP, static_cast<WPARAM>(-5), 0);
        SendMessage(sp, MSG_SPB_CLICKBTN, static_cast<WPARAM>(c.button), 0);
        EXPECT_EQ(GetSPBPos(page, kValueId), c.want) << "stops " << c.stopAtEnds << " button " << c.button;
        DestroyWindow(sp);
    }
}

// A Vallorn station without cameras gives the camera selector the range 1..0: both buttons are
// drawn as a flat range draws them, and neither takes a press.
TEST_F(Values_, AnEmptyRangeBlocksAndDrawsBothButtonsDisabled) {
    constexpr RECT kFlat = {100, 300, 500, 360};
    // This box stays on the page throughout as the model for the drawing comparison.
    const HWND flat = Spin({.kind = SPB_KIND_FRACTION, .min = 1, .max = 1, .pos = 1}, kFlat);
    Settle();
    // Takes the 60 by 60 squares at both ends and leaves out the middle, where the texts of the
    // two boxes may differ.
    const auto buttons = [](RECT r) {
        auto px = guitest::GuiPlanePixels(r.left, r.top, 60, 60);
        const auto right = guitest::GuiPlanePixels(r.right - 60, r.top, 60, 60);
        px.insert(px.end(), right.begin(), right.end());
        return px;
    };
    struct Case {
        const char* how;
        bool bySetRange;
    };
    for (const Case& c : {Case{"created 1..0", false}, Case{"set to 1..0", true}}) {
        const HWND sp = c.bySetRange ? Spin({.kind = SPB_KIND_FRACTION, .min = 1, .max = 4, .pos = 2})
                                     : Spin({.kind = SPB_KIND_FRACTION, .min = 1, .max = 0, .pos = 1});
        if (c.bySetRange) SendMessage(sp, MSG_SPB_SETRANGE, 1, 0);
        Settle();
        EXPECT_EQ(ZEL_Record<ZEL_SPINBUTTON>(sp)->state, SPB_STATE_FLAT) << c.how;
        EXPECT_EQ(buttons({100, 100, 500, 160}), buttons(kFlat)) << c.how;
        // Read through the handle, because the flat box has the same id and a lookup by id could
        // find either. The position is taken after the range change, so what is checked is that
        // the taps do not move it.
        const int pos = ZEL_Record<ZEL_SPINBUTTON>(sp)->pos;
        Hold(400);
        Tap(130, 130);
        Hold(400);
        Tap(470, 130);
        EXPECT_EQ(ZEL_Record<ZEL_SPINBUTTON>(sp)->pos, pos) << c.how;
        EXPECT_EQ(Presses(), 0) << c.how;
        EXPECT_TRUE(Values().empty()) << c.how;
        DestroyWindow(sp);
    }
    DestroyWindow(flat);
}

TEST_F(Values_, AHeldButtonStepsFirstAfter1200msThenEvery200msAndOnceMoreCallsBackOnRelease) {
    Spin({.kind = SPB_KIND_DIGIT, .min = 0, .max = 100, .pos = 50, .step = 1, .stopAtEnds = 1});
    Down(470, 130);
    Hold(1190);
    EXPECT_EQ(GetSPBPos(page, kValueId), 50);
    // 1190 + 10 ms reaches the first step at 1200 ms. The next 400 ms hold two more, at 1400 and
    // 1600 ms, which gives 53.
    Hold(10);
    EXPECT_EQ(GetSPBPos(page, kValueId), 51);
    Hold(400);
    EXPECT_EQ(GetSPBPos(page, kValueId), 53);
    Up();
    EXPECT_EQ(GetSPBPos(page, kValueId), 53);
    EXPECT_EQ(Values(), (std::vector<int>{51, 52, 53, 53}));
    EXPECT_EQ(GetCapture(), 0) << "the capture is left";
}

TEST_F(Values_, DisablingMidRepeatStopsWithoutACallback) {
    const HWND sp =
        Spin({.kind = SPB_KIND_DIGIT, .min = 0, .max = 100, .pos = 50, .step = 1, .stopAtEnds = 1});
    Down(470, 130);
    Hold(1400);
    ASSERT_EQ(GetSPBPos(page, kValueId), 52);
    SendMessage(sp, MSG_ENABLE, 0, 0);
    // Long enough for five more steps if the repeat timer were still running.
    Hold(1000);
    // The lift reaches no window: the disabled box let the capture go.
    ASSERT_TRUE(guitest::PenUp(Root().path("/dev/input/event0")));
    Hold(200);
    EXPECT_EQ(GetSPBPos(page, kValueId), 52);
    EXPECT_EQ(Values(), (std::vector<int>{51, 52}));
    EXPECT_EQ(ZEL_Record<ZEL_SPINBUTTON>(sp)->pressed, 0);
}

TEST_F(Values_, AReleaseOfAButtonBlockedWhileHeldLetsItGo) {
    const HWND sp = Spin({.kind = SPB_KIND_DIGIT, .min = 0, .max = 10, .pos = 5, .step = 1, .stopAtEnds = 1});
    Down(470, 130);
    // Reaching the maximum blocks button 1 while the finger is on it. The release still has to
    // clear the pressed mark, or the button would stay down.
    SetSPBPos(page, kValueId, 10);
    Up();
    EXPECT_EQ(ZEL_Record<ZEL_SPINBUTTON>(sp)->pressed, 0);
    EXPECT_TRUE(Values().empty());
}

TEST_F(Values_, DateAndTimeFieldsStepByTheirOwnRules) {
    struct Case {
        int kind, field, button;
        DATE_TIME_S from, want;
    };
    // The casts are needed because braces do not allow an int variable to narrow to 16 bits.
    const auto dt = [](int y, int mo, int d, int h, int mi, int s) {
        return DATE_TIME_S{static_cast<std::uint16_t>(y),
                           static_cast<std::uint16_t>(mo),
                           static_cast<std::uint16_t>(d),
                           static_cast<std::uint16_t>(h),
                           static_cast<std::uint16_t>(mi),
                           static_cast<std::uint16_t>(s),
                           {}};
    };
    // A step changes its own field without carry: 31 January goes to 1 January, and minute 59 to 0
    // with the hour kept. Year and month steps cut the day to the month's length, as from 31 March
    // to 29 February 2020. Years wrap from 2038 to 2010; stepping into 2038 from 20 January lands
    // on 1 January, where a day step changes nothing. SPB_KIND_TIME leaves field 2 alone.
    const Case cases[] = {
        {SPB_KIND_DATE, 0, 1, dt(2012, 2, 29, 0, 0, 0), dt(2013, 2, 28, 0, 0, 0)},
        {SPB_KIND_DATE, 0, 1, dt(2038, 3, 5, 0, 0, 0), dt(2010, 3, 5, 0, 0, 0)},
        {SPB_KIND_DATE, 0, 1, dt(2037, 1, 20, 0, 0, 0), dt(2038, 1, 1, 0, 0, 0)},
        {SPB_KIND_DATE, 2, 1, dt(2038, 1, 1, 0, 0, 0), dt(2038, 1, 1, 0, 0, 0)},
        {SPB_KIND_DATE, 2, 1, dt(2020, 1, 31, 0, 0, 0), dt(2020, 1, 1, 0, 0, 0)},
        {SPB_KIND_DATE, 1, 1, dt(2020, 12, 31, 0, 0, 0), dt(2020, 1, 31, 0, 0, 0)},
        {SPB_KIND_DATE, 1, 0, dt(2020, 3, 31, 0, 0, 0), dt(2020, 2, 29, 0, 0, 0)},
        {SPB_KIND_TIMESEC, 0, 0, dt(0, 0, 0, 0, 0, 0), dt(0, 0, 0, 23, 0, 0)},
        {SPB_KIND_TIMESEC, 1, 1, dt(0, 0, 0, 0, 59, 0), dt(0, 0, 0, 0, 0, 0)},
        {SPB_KIND_TIMESEC, 2, 0, dt(0, 0, 0, 0, 0, 0), dt(0, 0, 0, 0, 0, 59)},
        {SPB_KIND_TIME, 0, 1, dt(0, 0, 0, 23, 0, 0), dt(0, 0, 0, 0, 0, 0)},
        {SPB_KIND_TIME, 2, 1, dt(0, 0, 0, 5, 5, 5), dt(0, 0, 0, 5, 5, 5)},
    };
    for (const Case& c : cases) {
        // A time box needs a range that is not flat, or both its buttons are blocked.
        const HWND sp = Spin({.kind = c.kind, .max = c.kind == SPB_KIND_DATE ? 0 : 1, .datetime = c.from});
        // Selects the field directly in the record, so the stepping rules are tested apart from
        // touch handling.
        ZEL_Record<ZEL_SPINBUTTON>(sp)->field = c.field;
        SendMessage(sp, MSG_SPB_CLICKBTN, static_cast<WPARAM>(c.button), 0);
        const DATE_TIME_S* got = GetSPBTime(page, kValueId);
        ASSERT_NE(got, nullptr);
        const auto fields = [](const DATE_TIME_S& d) {
            return std::vector<int>{d.u16Year, d.u16Month, d.u16Day, d.u16Hour, d.u16Minute, d.u16Second};
        };
        EXPECT_EQ(fields(*got), fields(c.want)) << "kind " << c.kind << " field " << c.field;
        DestroyWindow(sp);
    }
    EXPECT_TRUE(Values().empty()) << "date and time kinds call back only at the end of a repeat";
}

TEST_F(Values_, ATouchOnADateFieldSelectsItAndFormatsOutsideTheThreeAreRefused) {
    // Built here and not through Spin, since the corrected min and max are read back from this
    // very record.
    ZEL_SPINBUTTONINI ini = {
        .kind = SPB_KIND_DATE, .datetime = {2024, 5, 17, 0, 0, 0, {}}, .pressproc = CountPress};
    const RECT r = {100, 100, 500, 160};
    const HWND sp = Styled(CreateZELSpinButtonWindow(page, kValueId, &r, &ini));
    EXPECT_EQ(ini.min, 2010);
    EXPECT_EQ(ini.max, 2038);
    const ZEL_SPINBUTTON* rec = ZEL_Record<ZEL_SPINBUTTON>(sp);
    const RECT day = rec->fieldRect[2];
    // The field rectangle is relative to the box, so the box's origin 100, 100 is added to reach
    // the middle of the day field on the page.
    Tap(100 + (day.left + day.right) / 2, 100 + (day.top + day.bottom) / 2);
    EXPECT_EQ(rec->field, 2);
    EXPECT_EQ(Presses(), 1);
    SendMessage(sp, MSG_SPB_CLICKBTN, 1, 0);
    EXPECT_EQ(GetSPBTime(page, kValueId)->u16Day, 18);
    SetSPBDataFormat(page, kValueId, 2);
    EXPECT_EQ(rec->format, 2);
    SetSPBDataFormat(page, kValueId, 3);
    SetSPBDataFormat(page, kValueId, -1);
    EXPECT_EQ(rec->format, 2);
}

TEST_F(Values_, SettersAnswerBadHandlesAndMissingItems) {
    // No control is created successfully in this test, so each lookup on the valid page misses.
    // Value getters answer -1, the time getter a null pointer.
    EXPECT_EQ(GetSLDValue(HWND_INVALID, kValueId), -1);
    EXPECT_EQ(GetSLDValue(page, kValueId + 1), -1);
    EXPECT_EQ(SetSLDValue(0, kValueId, 1), 1);
    EXPECT_EQ(SetSLDValueProc(page, kValueId, nullptr), 1);
    EXPECT_EQ(GetSPBPos(page, kValueId), -1);
    EXPECT_EQ(GetSPBTime(HWND_INVALID, kValueId), nullptr);
    EXPECT_EQ(SetSPBPos(HWND_INVALID, kValueId, 1), 1);
    // Unlike the other setters here, which answer 1, this one answers 0 for a missing item.
    EXPECT_EQ(SetSPBRange(page, kValueId, 0, 5), 0);
    // The records are valid pointers, so the bad parent alone makes those creations fail; the null
    // record is tried on the good page.
    ZEL_SLIDERINI sl{};
    ZEL_SPINBUTTONINI sp{};
    const RECT r = {0, 0, 100, 50};
    EXPECT_EQ(CreateZELSliderWindow(HWND_INVALID, kValueId, &r, &sl), HWND_INVALID);
    EXPECT_EQ(CreateZELSliderWindow(page, kValueId, &r, nullptr), HWND_INVALID);
    EXPECT_EQ(CreateZELSpinButtonWindow(0, kValueId, &r, &sp), HWND_INVALID);
}

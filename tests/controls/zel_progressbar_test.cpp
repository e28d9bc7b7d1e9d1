// The progress bar: repairs of its creation record, the time mode's run on ticks posted as the
// OSA timer posts them, stopping, pausing, stepping, ranges, captions, and a busy bar running in
// a GUI thread of its own on the real OSA timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "controls_fixture.h"
#include "gui_picture.h"
#include "osa_Time.h"
#include "wait_bound.h"

using namespace controlstest;

namespace {

constexpr int kBarId = 60;
constexpr RECT kBarRect = {40, 100, 760, 190};

class Progress : public ControlTest {
protected:
    // Takes the record by value, because creation writes its repairs into the record it is given.
    // A test that wants to see the repairs makes the bar itself.
    HWND Make(ZEL_PROGRESSBARINI ini, RECT r = kBarRect) {
        return Styled(CreateZELProgressBarWindow(page, kBarId, &r, &ini));
    }
    static ZEL_PROGRESSBAR* Data(HWND h) { return ZEL_Record<ZEL_PROGRESSBAR>(h); }
    // Ticks posted to the bar as the OSA timer's callback posts them.
    void Ticks(HWND bar, int n) {
        for (int i = 0; i < n; ++i) {
            SendNotifyMessage(bar, MSG_TIMER, 0, 0);
            Settle();
        }
    }
    // The GUI plane at the track's first and last columns, mid-height of the track.
    static std::pair<std::uint32_t, std::uint32_t> TrackEnds(HWND bar) {
        const ZEL_PROGRESSBAR* pb = Data(bar);
        RECT r{};
        GetWindowRect(bar, &r);
        // Bands and margins are relative to the bar, while the plane is read in screen
        // coordinates, so the window's position is added. The track starts after the margin and
        // the caption's width, and its last column is trackwidth - 1 further on.
        const int y = r.top + (pb->barband.top + pb->barband.bottom) / 2;
        const int left = r.left + pb->margin + pb->capwidth;
        return {guitest::GuiPlanePixels(left, y, 1, 1)[0],
                guitest::GuiPlanePixels(left + pb->trackwidth - 1, y, 1, 1)[0]};
    }
};

}  // namespace

TEST_F(Progress, BadCreationValuesAreRepairedInTheCallersRecord) {
    struct Case {
        ZEL_PROGRESSBARINI given;
        ZEL_PROGRESSBARINI repaired;
    };
    // The record is mended field by field. A maximum of 20 below a minimum of 50 resets the range
    // to 0 to 100, yet the position 10 stays because it fits. In the last case the position 10
    // lies below the minimum and becomes 50, and the step of 150 is as large as the whole range
    // from 50 to 200, so it becomes 1.
    const Case cases[] = {
        {{.kind = 0, .unit = 0, .min = 0, .max = 1000, .pos = 0, .step = 1},
         {.kind = 0, .unit = 0, .min = 0, .max = 1000, .pos = 0, .step = 1}},
        {{.kind = 1, .unit = 1, .min = 50, .max = 20, .pos = 10, .step = 5},
         {.kind = 1, .unit = 1, .min = 0, .max = 100, .pos = 10, .step = 5}},
        {{.kind = 0, .unit = 1, .min = 0, .max = 100, .pos = 150, .step = 0},
         {.kind = 0, .unit = 1, .min = 0, .max = 100, .pos = 0, .step = 1}},
        {{.kind = -1, .unit = -3, .min = -5, .max = 0, .pos = -1, .step = 500},
         {.kind = 0, .unit = 0, .min = 0, .max = 100, .pos = 0, .step = 1}},
        {{.kind = 2, .unit = 1, .min = 50, .max = 200, .pos = 10, .step = 150},
         {.kind = 2, .unit = 1, .min = 50, .max = 200, .pos = 50, .step = 1}},
    };
    for (const Case& c : cases) {
        // A copy, since the table is constant and creation writes into what it is given.
        ZEL_PROGRESSBARINI ini = c.given;
        const RECT r = kBarRect;
        const HWND bar = Styled(CreateZELProgressBarWindow(page, kBarId, &r, &ini));
        const auto fields = [](const ZEL_PROGRESSBARINI& i) {
            return std::vector<int>{i.kind, i.unit, i.min, i.max, i.pos, i.step};
        };
        EXPECT_EQ(fields(ini), fields(c.repaired)) << testing::PrintToString(fields(c.given));
        EXPECT_EQ(Data(bar)->pos, c.repaired.pos);
        // The step in the record and the one in the bar part ways in time mode: the record keeps
        // its 1, while the bar moves by 100 for each tick.
        EXPECT_EQ(Data(bar)->step, c.repaired.unit == 0 ? 100 : c.repaired.step)
            << "a tick is 100 ms in time mode";
        DestroyWindow(bar);
    }
}

TEST_F(Progress, ATimeBarIsFullAfter600TicksAndFinishesOnThe601st) {
    const HWND bar = Make({.kind = 1, .unit = 0, .min = 0, .max = 60000, .textid = 429});
    EXPECT_EQ(SetPBStatus(page, kBarId, MSG_PB_PLAY), 0);
    Settle();
    const auto [emptyLeft, emptyRight] = TrackEnds(bar);
    EXPECT_EQ(emptyLeft, emptyRight);
    // 600 ticks of 100 ms make exactly 60000. The bar is then full but still playing and has told
    // nobody; the tick that finds it full stops it and sends the notification.
    Ticks(bar, 600);
    EXPECT_EQ(Data(bar)->pos, 60000);
    EXPECT_EQ(Data(bar)->status, PROGRESS_STATUS_START);
    EXPECT_TRUE(Codes(kBarId).empty());
    const auto [fullLeft, fullRight] = TrackEnds(bar);
    EXPECT_EQ(fullRight, fullLeft) << "filled to the end";
    // Compared with the empty track, because equal ends alone are also what an empty track shows.
    EXPECT_NE(fullRight, emptyRight);
    Ticks(bar, 1);
    EXPECT_EQ(Codes(kBarId), std::vector<int>{ZELPBN_FINISHED});
    EXPECT_EQ(Data(bar)->status, PROGRESS_STATUS_STOP);
    EXPECT_EQ(Data(bar)->pos, 60000);
}

TEST_F(Progress, StopReturnsToTheMinimumAndDropsATickAlreadyQueued) {
    const HWND bar = Make({.kind = 0, .unit = 0, .min = 0, .max = 60000});
    SetPBStatus(page, kBarId, MSG_PB_PLAY);
    Ticks(bar, 5);
    EXPECT_EQ(Data(bar)->pos, 500);
    // Posted, so it waits in the queue while the stop below takes effect first. It is delivered in
    // Settle to a bar that has stopped; if it still counted, the position would be 100.
    SendNotifyMessage(bar, MSG_TIMER, 0, 0);
    SetPBStatus(page, kBarId, MSG_PB_STOP);
    Settle();
    EXPECT_EQ(Data(bar)->pos, 0);
    EXPECT_EQ(Data(bar)->status, PROGRESS_STATUS_STOP);
}

TEST_F(Progress, PlayPauseAndStopDriveTheOsaTimer) {
    // The bar gets its timer from the OSA timer service, which has to be running before the first
    // play for hTimerHandle to become valid.
    ASSERT_EQ(OSA_InitTimer(), 1);
    const HWND bar = Make({.kind = 0, .unit = 0, .min = 0, .max = 60000});
    SetPBStatus(page, kBarId, MSG_PB_PLAY);
    EXPECT_GE(Data(bar)->hTimerHandle, 0);
    Ticks(bar, 3);
    const int pos = Data(bar)->pos;
    SetPBStatus(page, kBarId, MSG_PB_PLAY);
    // At least, not equal: the real timer runs beside the posted ticks and may have added some. A
    // restart would show as a position back at the minimum.
    EXPECT_GE(Data(bar)->pos, pos) << "playing on: not started again";
    SetPBStatus(page, kBarId, MSG_PB_PAUSE);
    EXPECT_EQ(Data(bar)->hTimerHandle, -1);
    EXPECT_EQ(Data(bar)->status, PROGRESS_STATUS_PAUSE);
    // Resuming starts the timer again but leaves the status at PAUSE. Whether the bar is running
    // can therefore be told from hTimerHandle, not from the status.
    SetPBStatus(page, kBarId, MSG_PB_PAUSE);
    EXPECT_GE(Data(bar)->hTimerHandle, 0) << "a second pause resumes";
    EXPECT_EQ(Data(bar)->status, PROGRESS_STATUS_PAUSE);
    SetPBStatus(page, kBarId, MSG_PB_PLAY);
    EXPECT_EQ(Data(bar)->pos, 0) << "play while paused starts from the minimum";
    SetPBStatus(page, kBarId, MSG_PB_STOP);
    EXPECT_EQ(Data(bar)->hTimerHandle, -1);
    EXPECT_EQ(SetPBStatus(page, kBarId, MSG_PB_STEPIT), 0) << "other messages are not sent";
    // The bar goes before the timer service is shut down, in the reverse order of the set-up.
    DestroyWindow(bar);
    OSA_DeinitTimer();
}

TEST_F(Progress, PlainModeStepsWrapAndIgnoreTheTimeControls) {
    const HWND bar = Make({.kind = 0, .unit = 1, .min = 0, .max = 100, .pos = 95, .step = 10});
    // In plain mode there is no time to run, so play leaves the status at STOP and the position
    // changes only through steps and direct settings.
    SetPBStatus(page, kBarId, MSG_PB_PLAY);
    EXPECT_EQ(Data(bar)->status, PROGRESS_STATUS_STOP);
    SetPBStepIt(page, kBarId);
    // 95 and 10 would be 105, past the maximum. The excess of 5 is not carried over: the bar
    // starts again from the minimum and takes one full step, which gives 10.
    EXPECT_EQ(Data(bar)->pos, 10);
    SetPBPos(page, kBarId, 20);
    EXPECT_EQ(Data(bar)->pos, 20);
}

TEST_F(Progress, RangesAreHeldAsEachModeWantsThem) {
    const HWND timed = Make({.kind = 0, .unit = 0, .min = 0, .max = 1000});
    SendMessage(timed, MSG_PB_SETRANGE, 0, 30050);
    // A time range is held in whole ticks of 100 ms, so 30050 comes down to 30000.
    EXPECT_EQ(Data(timed)->max, 30000);
    DestroyWindow(timed);
    const HWND plain = Make({.kind = 0, .unit = 1, .min = 10, .max = 50});
    // The call returns 0 although the values are unusable: it reports that the bar was reached,
    // and the bar falls back to 0 to 100 by itself.
    EXPECT_EQ(SetPBRange(page, kBarId, -5, -10), 0);
    EXPECT_EQ(Data(plain)->min, 0);
    EXPECT_EQ(Data(plain)->max, 100);
    EXPECT_EQ(SetPBRange(HWND_INVALID, kBarId, 0, 10), 1);
    // An empty range fills nothing and divides by nothing.
    SendMessage(plain, MSG_PB_SETRANGE, 50, 50);
    SetPBStepIt(page, kBarId);
    SetPBPos(page, kBarId, 70);
    Settle();
    // Equal colours at both ends mean no part of the track was filled, although a step and a
    // position above the range came before the paint.
    const auto [left, right] = TrackEnds(plain);
    EXPECT_EQ(left, right);
}

TEST_F(Progress, CaptionsAreCopiedAndANullOneClearsIt) {
    std::string caption = "Copying";
    const HWND bar = Make({.kind = 1, .unit = 1, .min = 0, .max = 100, .text = caption.c_str()});
    // Changing the string after creation must not reach the bar, which holds a copy of its own.
    caption = "changed";
    EXPECT_STREQ(Data(bar)->text, "Copying");
    EXPECT_EQ(SetPBText(page, kBarId, nullptr), 0);
    EXPECT_EQ(Data(bar)->text, nullptr);
    SetPBText(page, kBarId, "Again");
    // An empty caption is stored as none at all, just like a null one, so the code that draws has
    // one case to tell apart and not two.
    SetPBText(page, kBarId, "");
    EXPECT_EQ(Data(bar)->text, nullptr);
    // Leaves a caption in place, so that the bar is destroyed while it still owns one.
    SetPBText(page, kBarId, "Kept");
    EXPECT_EQ(SetPBBKColor(page, kBarId, 0x123456), 0);
    EXPECT_EQ(Data(bar)->look.bgcolor, 0x123456u);
    Settle();
    DestroyWindow(bar);
}

// A time bar's caption stops short of the time label's column, which each tick paints over: a
// long one gets a smaller size.
TEST_F(Progress, ALongCaptionKeepsOutOfTheTimeLabelsColumn) {
    constexpr int kLabelColumn = 94, kLabelWidth = 50;  // "0.00" lies right of it
    const RECT r{205, 132, 595, 221};
    for (const int kind : {1, 2}) {
        const HWND bar = Make({.kind = kind,
                               .unit = 0,
                               .min = 0,
                               .max = 60000,
                               .text = "Outdoor Station Message  2026/05/13 18:05"},
                              r);
        Settle();
        const int top = r.top + Data(bar)->textband.top, height = Data(bar)->textband.bottom;
        // The strip searched begins 94 pixels from the right edge and is 94 - 50 = 44 wide. With
        // the edge at 595 that is x 501 to 544, the part of the label's column left of its digits.
        const int left = r.right - kLabelColumn, width = kLabelColumn - kLabelWidth;
        const auto px = guitest::GuiPlanePixels(left, top, width, height);
        const auto ink = std::find_if(px.begin(), px.end(), [](std::uint32_t p) {
            // Takes a pixel as lettering when even its weakest channel is above 0x80, that is,
            // when it is close to white. A strongly coloured background keeps at least one channel
            // low and is passed over.
            return std::min({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 0x80;
        });
        // The pixels lie row by row, so the remainder by the strip's width turns the index found
        // back into a column on the screen.
        EXPECT_EQ(ink, px.end()) << "kind " << kind << ": the caption at x "
                                 << left + (ink - px.begin()) % width;
        DestroyWindow(bar);
    }
}

TEST_F(Progress, ABusyBarInAGuiThreadOfItsOwnAdvancesOnTheOsaTimer) {
    ASSERT_EQ(OSA_InitTimer(), 1);
    // Written in the other thread and read here after it has ended. The checks use these copies
    // because the bar itself no longer exists by then.
    std::atomic<int> furthest{0};
    std::atomic<bool> hadTimer{false};
    std::thread boot([&] {
        // Like the boot screen: its own window, its own loop.
        const HWND screen = guitest::MakeMain(DefaultMainWinProc, {0, 0, 800, 480});
        ZEL_PROGRESSBARINI ini = {.kind = 0, .unit = 0, .min = 0, .max = 100, .step = 1};
        const RECT r{200, 400, 600, 430};
        const HWND bar = CreateZELProgressBarWindow(screen, 1, &r, &ini);
        SetPBBKColor(screen, 1, 0x0E1632);
        // Makes the bar a busy one before it starts. It then moves by a twentieth of its range per
        // tick, 5 of 100, instead of by the 100 ms of a time bar.
        SetPBAutoScroll(screen, 1, 1);
        SetPBStatus(screen, 1, MSG_PB_PLAY);
        hadTimer = Data(bar)->hTimerHandle >= 0;
        // Ends the loop even if no tick ever arrives, so that a dead timer fails the check at the
        // end and does not hang the test.
        const auto end = DeadlineAfter(std::chrono::seconds(5));
        MSG m{};
        while (furthest < 10 && std::chrono::steady_clock::now() < end) {
            // Looks for a message without waiting, because a call that blocks would never get back
            // to the deadline. The short sleep keeps the idle loop from taking the whole
            // processor.
            if (!PeekMessageEx(&m, screen, 0, 0, FALSE, PM_REMOVE)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            DispatchMessage(&m);
            // Keeps the highest position seen, since a busy bar does not stay at its furthest
            // point. The load is needed because std::max wants two values of the same type.
            furthest = std::max(furthest.load(), Data(bar)->pos);
        }
        // The window is closed in the thread that made it and runs its messages, while that thread
        // still exists.
        guitest::Close(screen);
    });
    // Joined before the timer service ends, so the bar and its timer are gone by the time
    // OSA_DeinitTimer runs.
    boot.join();
    OSA_DeinitTimer();
    EXPECT_TRUE(hadTimer);
    EXPECT_GE(furthest, 10) << "two ticks of a twentieth of the range each";
}

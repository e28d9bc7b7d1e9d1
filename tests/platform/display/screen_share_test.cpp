// The composed screen handed to a watcher beside the drawing program: every change of the planes,
// and only changes, once someone looks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "pf_display.h"
#include "pf_screen_share.h"
#include "temp_root.h"
#include "wait_bound.h"

using namespace std::chrono_literals;

namespace {

class ScreenShare : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        watch_ = PF_ScreenWatch::Create(root_.path("sim/screen.share"), error);
        ASSERT_TRUE(watch_) << error;
        ResetPlanes();
        ASSERT_TRUE(PF_ShareScreenStart());
    }
    void TearDown() override { PF_ShareScreenStop(); }

    static void ResetPlanes() {
        const std::lock_guard lock(PF_DisplayMutex());
        std::fill(PF_GuiPlane().begin(), PF_GuiPlane().end(), 0x203040u);
        std::fill(PF_VideoPlane().begin(), PF_VideoPlane().end(), 0u);
        std::fill(PF_AttrPlane().begin(), PF_AttrPlane().end(), PF_BLEND_OPAQUE * 0x11);
        PF_AttrPlaneChanged();
    }

    // The next frame after `after`, within the bound; false when none came.
    bool NextFrame(std::uint32_t after, std::chrono::milliseconds bound = WaitBound(10s)) {
        return watch_->WaitFrame(after, frame_, std::span<std::uint32_t, PF_SCREEN_PIXELS>(pixels_), bound);
    }
    bool FrameIsTheScreen() const {
        const auto screen = PF_ComposeScreen();
        return std::equal(screen.begin(), screen.end(), pixels_.begin());
    }

    TempRoot root_;
    std::unique_ptr<PF_ScreenWatch> watch_;
    PF_SharedFrame frame_;
    std::vector<std::uint32_t> pixels_ = std::vector<std::uint32_t>(PF_SCREEN_PIXELS);
};

std::uint64_t SteadyNs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Every way the planes change, each by its own writer: each one reaches the watcher as the
// picture the screenshot composes.
TEST_F(ScreenShare, EveryWriterOfThePlanesReachesTheWatcherAsTheComposedScreen) {
    watch_->SetLooking(true);
    ASSERT_TRUE(NextFrame(0)) << "looking asks for the screen as it is";
    EXPECT_TRUE(FrameIsTheScreen());
    EXPECT_EQ(frame_.owner, getpid());
    EXPECT_EQ(frame_.program, program_invocation_short_name);

    struct Case {
        const char* writer;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a window's drawing into the GUI plane",
         [] {
             const std::lock_guard lock(PF_DisplayMutex());
             std::fill_n(PF_GuiPlane().begin() + 100 * PF_SCREEN_WIDTH, 50 * PF_SCREEN_WIDTH, 0xFF8000u);
         }},
        {"a video frame under a transparent hole",
         [] {
             const std::lock_guard lock(PF_DisplayMutex());
             std::fill(PF_VideoPlane().begin(), PF_VideoPlane().end(), 0x00C000u);
             std::fill_n(PF_AttrPlane().begin(), PF_ATTR_LINE_BYTES * 200, std::uint8_t{0});
             PF_AttrPlaneChanged();
         }},
        {"the video alone",
         [] {
             const std::lock_guard lock(PF_DisplayMutex());
             std::fill(PF_VideoPlane().begin(), PF_VideoPlane().end(), 0x0000C0u);
         }},
        {"the pointer shown", [] { PF_SetPointer(true, 400, 240); }},
        {"the panel switched off", [] { PF_SetPanelLit(false); }},
        {"the panel switched on", [] { PF_SetPanelLit(true); }},
    };
    for (const auto& c : cases) {
        const std::uint32_t before = frame_.seq;
        const std::uint64_t changed = SteadyNs();
        c.change();
        ASSERT_TRUE(NextFrame(before)) << c.writer;
        EXPECT_TRUE(FrameIsTheScreen()) << c.writer;
        EXPECT_GE(frame_.paintNs, changed) << c.writer;
        EXPECT_GE(frame_.publishNs, frame_.paintNs) << c.writer;
    }
    PF_SetPointer(false, 0, 0);
}

// Nothing is composed for no one, nothing is published while the screen stands still, and a
// reader of the planes changes nothing.
TEST_F(ScreenShare, NothingIsPublishedWithoutAChangeOrSomeoneLooking) {
    const auto draw = [] {
        const std::lock_guard lock(PF_DisplayMutex());
        PF_GuiPlane()[0] ^= 0xFFFFFFu;
    };
    draw();
    EXPECT_FALSE(NextFrame(0, 300ms)) << "published while no one looks";

    watch_->SetLooking(true);
    ASSERT_TRUE(NextFrame(0));
    const std::uint32_t shown = frame_.seq;
    EXPECT_FALSE(NextFrame(shown, 300ms)) << "published while the screen stood still";
    { const std::lock_guard reading(PF_DisplayMutex().ForReading()); }
    EXPECT_FALSE(NextFrame(shown, 300ms)) << "a reader of the planes published";

    watch_->AskForFrame();
    ASSERT_TRUE(NextFrame(shown)) << "a frame asked for comes, changed or not";
    EXPECT_TRUE(FrameIsTheScreen());

    watch_->SetLooking(false);
    draw();
    EXPECT_FALSE(NextFrame(frame_.seq, 300ms)) << "published after the last one stopped looking";
}

// Many steps of one drawing come as few frames, the last of them the whole drawing.
TEST_F(ScreenShare, ADrawingInManyStepsEndsInAFrameOfTheWhole) {
    watch_->SetLooking(true);
    ASSERT_TRUE(NextFrame(0));
    const std::uint32_t first = frame_.seq;
    for (int row = 0; row < PF_SCREEN_HEIGHT; row += 4) {
        const std::lock_guard lock(PF_DisplayMutex());
        std::fill_n(PF_GuiPlane().begin() + row * PF_SCREEN_WIDTH, 4 * PF_SCREEN_WIDTH, 0x112233u + row);
    }
    int frames = 0;
    while (!FrameIsTheScreen() && NextFrame(frame_.seq)) ++frames;
    EXPECT_TRUE(FrameIsTheScreen());
    EXPECT_GE(frames, 1);
    EXPECT_LT(frames, PF_SCREEN_HEIGHT / 4) << "a frame for each step";
    EXPECT_GT(frame_.seq, first);
}

// A watcher's wait ends when it is told to, and stays ended.
TEST_F(ScreenShare, AnInterruptedWaitEnds) {
    std::thread interrupter([&] {
        std::this_thread::sleep_for(100ms);
        watch_->Interrupt();
    });
    EXPECT_FALSE(watch_->WaitFrame(0, frame_, std::span<std::uint32_t, PF_SCREEN_PIXELS>(pixels_)));
    interrupter.join();
    watch_->SetLooking(true);
    EXPECT_FALSE(NextFrame(0)) << "a wait after the interrupt";
}

// The share stays the stopped program's, with no publisher: nothing more comes, and a program
// started later takes it again.
TEST_F(ScreenShare, AStoppedProgramPublishesNothingAndAStartedOneTakesTheShare) {
    watch_->SetLooking(true);
    ASSERT_TRUE(NextFrame(0));
    PF_ShareScreenStop();
    {
        const std::lock_guard lock(PF_DisplayMutex());
        PF_GuiPlane()[0] ^= 0xFFFFFFu;
    }
    EXPECT_FALSE(NextFrame(frame_.seq, 300ms));
    EXPECT_EQ(watch_->Owner(), getpid());
    ASSERT_TRUE(PF_ShareScreenStart());
    ASSERT_TRUE(NextFrame(frame_.seq)) << "the screen of the program that took the share";
    EXPECT_TRUE(FrameIsTheScreen());
}

}  // namespace

// Without a watcher's share in the root, a GUI program publishes nothing.
TEST(ScreenShareMissing, AProgramOnARootWithoutAWatcherStartsNoPublisher) {
    TempRoot root;
    EXPECT_FALSE(PF_ShareScreenStart());
    root.write("sim/screen.share", "not a share");
    EXPECT_FALSE(PF_ShareScreenStart());
}

// The demo on the SDL back end under a virtual X server: what the window shows, and a tap
// written into the touch device reaching its button.
#include <gtest/gtest.h>
#include <linux/input.h>

#include <filesystem>
#include <regex>

#include "input_events.h"
#include "process_runner.h"
#include "screenshot.h"
#include "temp_root.h"
#include "wait_bound.h"

TEST(GuiDemo, SdlWindowShowsTheComposedScreenAndTakesTaps) {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup)";
    TempRoot root;
    RunningProgram xvfb(
        {"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    std::smatch m;
    std::string out;
    const std::regex number("(^|\n)([0-9]+)\n");
    WaitFor([&] { return std::regex_search(out = xvfb.output(), m, number); }, std::chrono::seconds(30));
    ASSERT_FALSE(m.empty()) << out;
    // SDL shows the window through the X server's own framebuffer, not through a GL context: the
    // software GL's worker threads race among themselves at its teardown, inside the library.
    RunningProgram demo(
        {GUI_DEMO_PATH},
        {{"DISPLAY", ":" + m[2].str()}, {"VALLORN_GUI", "sdl"}, {"SDL_FRAMEBUFFER_ACCELERATION", "0"}});
    ASSERT_TRUE(demo.waitForOutput("demo ready", std::chrono::seconds(30))) << demo.output();

    // The demo is ready once its window has painted; its button paints after it.
    constexpr std::uint32_t kButton = 0x4E1A09;
    const Screenshot shot = TakeScreenshotWhen(demo, root.path("sim/screen.png"), [](const Screenshot& s) {
        return s.width == 800 && s.at(100, 340) == kButton;
    });
    ASSERT_EQ(shot.width, 800) << demo.output();
    EXPECT_EQ(shot.at(300, 200), 0x0E1632u) << "window background";
    EXPECT_EQ(shot.at(100, 340), kButton) << "the button";
    EXPECT_EQ(shot.at(600, 150) & 0x00FF00, 0x00A000u) << "video under the transparent area";

    // (3290, 1857) is what the panel reports for the screen point (140, 340), on the button,
    // under its factory calibration.
    ASSERT_TRUE(WriteInputEvents(root.path("/dev/input/event0"), {{EV_ABS, ABS_X, 3290},
                                                                  {EV_ABS, ABS_Y, 1857},
                                                                  {EV_KEY, BTN_TOUCH, 1},
                                                                  {EV_SYN, SYN_REPORT, 0},
                                                                  {EV_KEY, BTN_TOUCH, 0},
                                                                  {EV_SYN, SYN_REPORT, 0}}));
    EXPECT_TRUE(demo.waitForOutput("demo clicked 1", std::chrono::seconds(20))) << demo.output();
}

// The control gallery run headless on a device root: each page, turned by a tap on the page row
// written into the touch device, shows what its reference picture shows.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "gui_fixture.h"
#include "gui_picture.h"
#include "process_runner.h"
#include "screenshot.h"
#include "temp_root.h"

namespace {

using namespace std::chrono_literals;

// What the user sees now: the screen the program writes on SIGUSR1.
Screenshot Shoot(const TempRoot& root, const RunningProgram& program) {
    const std::string png = root.path("sim/screen.png");
    std::filesystem::remove(png);
    program.signal(SIGUSR1);
    for (int i = 0; i < 3000 && !std::filesystem::exists(png); ++i) std::this_thread::sleep_for(10ms);
    return ReadScreenshot(png);
}

}  // namespace

TEST(ControlGallery, EveryPageShowsItsControlsAsTheirPicturesDo) {
    TempRoot root;
    RunningProgram gallery({GALLERY_PATH}, {{"VALLORN_GUI", "headless"}});
    const std::string pages[] = {"buttons", "choices", "select", "open_lists", "progress"};
    for (int page = 0; page < static_cast<int>(std::size(pages)); ++page) {
        if (page > 0) {
            // The page row: 150-pixel buttons 8 pixels apart along the bottom.
            const int x = 8 + page * 158 + 75, y = 444;
            ASSERT_TRUE(guitest::PenDown(root.path("/dev/input/event0"), x, y));
            ASSERT_TRUE(guitest::PenUp(root.path("/dev/input/event0")));
        }
        ASSERT_TRUE(gallery.waitForOutput("gallery page " + std::to_string(page) + "\n", 30s))
            << gallery.output();
        const Screenshot shot = Shoot(root, gallery);
        ASSERT_EQ(shot.width, 800) << gallery.output();
        guitest::ExpectPicture(std::string(GALLERY_REF_DIR) + "/" + pages[page], shot.pixels, shot.width,
                               shot.height, 24, 600);
    }
}

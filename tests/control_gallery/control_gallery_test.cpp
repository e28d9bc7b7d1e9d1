// The control gallery run headless on a device root: each page, turned by a tap on the page row
// written into the touch device, shows what its reference picture shows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "gui_fixture.h"
#include "gui_picture.h"
#include "process_runner.h"
#include "screenshot.h"
#include "temp_root.h"
#include "zel_scrollbar_basic.h"

namespace {

using namespace std::chrono_literals;

// What the user sees now: the screen the program writes on SIGUSR1.
Screenshot Shoot(const TempRoot& root, const RunningProgram& program) {
    return TakeScreenshot(program.pid(), root.path("sim/screen.png"));
}

bool Tap(const TempRoot& root, int x, int y) {
    return guitest::PenDown(root.path("/dev/input/event0"), x, y) &&
           guitest::PenUp(root.path("/dev/input/event0"));
}

// Turns to the page with a tap on its button (two rows of nine 80-pixel buttons 8 pixels apart,
// 28 high, rows 34 apart; the first page shows at the start) and waits until it is painted.
testing::AssertionResult ShowPage(const TempRoot& root, const RunningProgram& gallery, int page) {
    if (page > 0 && !Tap(root, 1 + (page % 10) * 80 + 39, 412 + (page / 10) * 34 + 14))
        return testing::AssertionFailure() << "no touch device";
    if (!gallery.waitForOutput("gallery page " + std::to_string(page) + "\n", 30s))
        return testing::AssertionFailure() << "page " << page << " not shown: " << gallery.output();
    return testing::AssertionSuccess();
}

// Waits for the line past the output's first `from` characters, then until what it told of is
// painted.
testing::AssertionResult HeardAndDrawn(const RunningProgram& gallery, const std::string& line,
                                       std::size_t from) {
    if (!gallery.waitForOutput(line, 30s, from))
        return testing::AssertionFailure() << "no " << line << " in " << gallery.output();
    if (!gallery.waitForOutput("gallery drawn\n", 30s, gallery.output().find(line, from) + line.size()))
        return testing::AssertionFailure() << line << " not drawn: " << gallery.output();
    return testing::AssertionSuccess();
}

}  // namespace

TEST(ControlGallery, EveryPageShowsItsControlsAsTheirPicturesDo) {
    TempRoot root;
    RunningProgram gallery({GALLERY_PATH}, {{"VALLORN_GUI", "headless"}});
    const std::string pages[] = {"buttons",     "choices",    "select",       "open_lists", "progress",
                                 "scroll_bars", "tree",       "choice_lists", "table",      "notes",
                                 "sliders",     "spin_boxes", "dates",        "keypad",     "keyboard",
                                 "dialogs",     "tiles",      "zone_tiles",   "security",   "dialog_tiles"};
    for (int page = 0; page < static_cast<int>(std::size(pages)); ++page) {
        ASSERT_TRUE(ShowPage(root, gallery, page));
        const Screenshot shot = Shoot(root, gallery);
        ASSERT_EQ(shot.width, 800) << gallery.output();
        guitest::ExpectPicture(std::string(GALLERY_REF_DIR) + "/" + pages[page], shot.pixels, shot.width,
                               shot.height, 24, 600);
    }
}

TEST(ControlGallery, APageDownTapOnTheTreesScrollBarMovesTheListOneWindowAndTheThumbFollows) {
    TempRoot root;
    RunningProgram gallery({GALLERY_PATH}, {{"VALLORN_GUI", "headless"}});
    // The tree's page, then the page-down button of the bar beside the tree.
    ASSERT_TRUE(ShowPage(root, gallery, 0));
    ASSERT_TRUE(ShowPage(root, gallery, 6));
    const std::string pageDown = "gallery scroll panel=60 action=2\n";
    ASSERT_TRUE(Tap(root, 678, 338));
    const auto released = std::chrono::steady_clock::now();
    ASSERT_TRUE(HeardAndDrawn(gallery, pageDown, 0));
    const Screenshot shot = Shoot(root, gallery);
    ASSERT_EQ(shot.width, 800) << gallery.output();
    guitest::ExpectPicture(std::string(GALLERY_REF_DIR) + "/tree_paged", shot.pixels, shot.width, shot.height,
                           24, 600);
    // The list shows its last rows: the bar takes no second page-down, so neither moves. The bar
    // takes the press once its debounce time has passed since the first tap; a tap on the page
    // beside the bar comes after it, so once that one is heard and drawn, so is the bar's.
    const std::size_t mark = gallery.output().size();
    std::this_thread::sleep_until(released + std::chrono::milliseconds(ZEL_SCB_DEBOUNCE_MS));
    ASSERT_TRUE(Tap(root, 678, 338));
    ASSERT_TRUE(Tap(root, 760, 200));
    ASSERT_TRUE(HeardAndDrawn(gallery, "gallery tap\n", mark));
    const std::string out = gallery.output();
    EXPECT_EQ(out.find(pageDown), out.rfind(pageDown)) << out;
    const Screenshot again = Shoot(root, gallery);
    ASSERT_EQ(again.width, 800) << gallery.output();
    guitest::ExpectPicture(std::string(GALLERY_REF_DIR) + "/tree_paged", again.pixels, again.width,
                           again.height, 24, 600);
}

// The screen once the area changed from what `before` shows there and two screens in a row agree.
Screenshot SettledChange(const TempRoot& root, const RunningProgram& gallery, const Screenshot& before, int x,
                         int y) {
    Screenshot last;
    return TakeScreenshotWhen(gallery.pid(), root.path("sim/screen.png"), [&](const Screenshot& shot) {
        const bool settled =
            shot.width == 800 && shot.at(x, y) != before.at(x, y) && shot.pixels == last.pixels;
        last = shot;
        return settled;
    });
}

TEST(ControlGallery, ADialogTilesDialogAreaOpensItsDialogAndItsOkEndsIt) {
    TempRoot root;
    RunningProgram gallery({GALLERY_PATH}, {{"VALLORN_GUI", "headless"}});
    ASSERT_TRUE(ShowPage(root, gallery, 0));
    ASSERT_TRUE(ShowPage(root, gallery, 19));
    // The dialog area of the colour light, the media zone and the split unit (cells 0, 4 and 8),
    // a point inside each dialog and its OK.
    struct Case {
        int cell;
        int insideX, insideY, okX, okY;
        const char* ref;
    };
    const Case cases[] = {
        {0, 60, 60, 400, 397, "dialog_tiles_colour"},
        {4, 110, 80, 400, 390, "dialog_tiles_media"},
        {8, 180, 125, 399, 342, "dialog_tiles_split"},
    };
    for (const Case& c : cases) {
        const Screenshot page = Shoot(root, gallery);
        ASSERT_TRUE(Tap(root, 6 + 199 * (c.cell % 4) + 170, 34 + 98 * (c.cell / 4) + 46));
        const Screenshot shot = SettledChange(root, gallery, page, c.insideX, c.insideY);
        ASSERT_EQ(shot.width, 800) << gallery.output();
        guitest::ExpectPicture(std::string(GALLERY_REF_DIR) + "/" + c.ref, shot.pixels, shot.width,
                               shot.height, 24, 600);
        // The split unit takes no touch within its press time of the tile's: OK until it closes.
        Screenshot closed = shot;
        for (int i = 0; i < 10 && closed.at(c.insideX, c.insideY) != page.at(c.insideX, c.insideY); ++i) {
            ASSERT_TRUE(Tap(root, c.okX, c.okY));
            closed = SettledChange(root, gallery, closed, c.insideX, c.insideY);
        }
        EXPECT_EQ(closed.at(c.insideX, c.insideY), page.at(c.insideX, c.insideY)) << c.ref;
    }
}

TEST(ControlGallery, ADialogButtonOpensItsBoxOverThePageAndTheBoxsOkEndsIt) {
    TempRoot root;
    RunningProgram gallery({GALLERY_PATH}, {{"VALLORN_GUI", "headless"}});
    ASSERT_TRUE(ShowPage(root, gallery, 0));
    ASSERT_TRUE(ShowPage(root, gallery, 15));
    // "Kind 3", the fourth button of the first row: a confirmation with one OK button, at
    // (177, 50), 446 x 300, its button centred in the bottom row.
    ASSERT_TRUE(Tap(root, 36 + 3 * 128 + 60, 58));
    ASSERT_TRUE(HeardAndDrawn(gallery, "gallery box kind=3 set=2 opens\n", 0));
    const Screenshot shot = Shoot(root, gallery);
    ASSERT_EQ(shot.width, 800) << gallery.output();
    guitest::ExpectPicture(std::string(GALLERY_REF_DIR) + "/dialogs_confirm_box", shot.pixels, shot.width,
                           shot.height, 24, 600);
    ASSERT_TRUE(Tap(root, 400, 312));
    EXPECT_TRUE(gallery.waitForOutput("gallery box kind=3 set=2 ended 1\n", 30s)) << gallery.output();
}

TEST(ControlGallery, AKeypadKeyHeldDownShowsTheHighlightOverItsFace) {
    TempRoot root;
    RunningProgram gallery({GALLERY_PATH}, {{"VALLORN_GUI", "headless"}});
    ASSERT_TRUE(ShowPage(root, gallery, 0));
    ASSERT_TRUE(ShowPage(root, gallery, 13));
    // The keypad at (305, 120), 191 x 239; key 4 ("5") is the middle one of its second row.
    constexpr int kLeft = 305, kTop = 120, kWidth = 191, kHeight = 239;
    const int keyX = kLeft + 65 + 30, keyY = kTop + 61 + 27;
    const Screenshot up = Shoot(root, gallery);
    ASSERT_EQ(up.width, 800) << gallery.output();
    ASSERT_TRUE(guitest::PenDown(root.path("/dev/input/event0"), keyX, keyY));
    // The key stays drawn held until the pen lifts, a long press or not.
    const Screenshot held =
        TakeScreenshotWhen(gallery, root.path("sim/screen.png"), [&](const Screenshot& s) {
            return s.width == 800 && s.at(keyX - 25, keyY) != up.at(keyX - 25, keyY);
        });
    ASSERT_EQ(held.width, 800) << gallery.output();
    std::vector<std::uint32_t> keypad;
    for (int y = kTop; y < kTop + kHeight; ++y)
        for (int x = kLeft; x < kLeft + kWidth; ++x) keypad.push_back(held.at(x, y));
    guitest::ExpectPicture(std::string(GALLERY_REF_DIR) + "/keypad_pressed", keypad, kWidth, kHeight, 24, 60);
    ASSERT_TRUE(guitest::PenUp(root.path("/dev/input/event0")));
}

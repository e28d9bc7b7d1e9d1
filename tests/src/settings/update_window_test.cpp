// The update window told a result it does not know: it reboots the unit at once, without a box.
// The reboot ends the process that asks for it, so each case runs in a child of the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "gui_fixture.h"
#include "main.h"
#include "temp_root.h"
#include "uiservices.h"
#include "updatefirmware.h"

namespace {

// Runs the window on the still virtual clock, where a box would wait for ever: the alarm then
// ends the child with another signal than the reboot's.
[[noreturn]] void RunWindowWithResult(WPARAM result) {
    alarm(10);
    setenv("VALLORN_GUI", "headless", 1);
    if (InitGUI(0, nullptr) != 0) std::exit(1);
    GUI_SetClock(guitest::FakeNow);
    InitFont();
    UIInit();
    DLGTEMPLATE window = guitest::Template({0, 0, 800, 480});
    const HWND hwnd = CreateMainWindowIndirectParam(&window, HWND_DESKTOP, UpdateProc, 0);
    PostMessage(hwnd, MSG_UPDATE_RESULT, result, 0);
    MSG msg{};
    while (GetMessage(&msg, hwnd)) DispatchMessage(&msg);
    std::exit(2);
}

TEST(UpdateWindow, AnUnknownResultRebootsWithoutABox) {
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const WPARAM result : {WPARAM{5}, static_cast<WPARAM>(-1)}) {
        TempRoot root;
        EXPECT_EXIT(RunWindowWithResult(result), testing::KilledBySignal(SIGTERM), "") << result;
        std::istringstream reboots(root.read("sim/reboot"));
        int lines = 0;
        for (std::string line; std::getline(reboots, line);) ++lines;
        EXPECT_EQ(lines, 1) << result;
    }
}

}  // namespace

// platform/gui/gui_main.cpp — starting and stopping the layer and choosing its back end.
//
// VALLORN_GUI=sdl or =headless chooses; without it, the SDL window opens when a display exists.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "gui_drawcheck.h"
#include "gui_input.h"
#include "gui_internal.h"
#include "gui_sdl.h"
#include "pf_display.h"
#include "pf_root.h"
#include "pf_screen_share.h"

namespace {
struct Backend {
    bool started = false;
    bool sdl = false;
    // The GUI thread counts, the input thread moves the pointer.
    std::atomic<int> cursorCount{0};
    std::atomic<int> pointerX{PF_SCREEN_WIDTH / 2}, pointerY{PF_SCREEN_HEIGHT / 2};
};
Backend& backend() {
    static Backend b;
    return b;
}

bool WantSdl() {
    const char* choice = std::getenv("VALLORN_GUI");
    if (choice != nullptr && *choice != '\0') return std::string_view(choice) == "sdl";
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

void WriteComposedScreen() {
    const std::string path = PF_SimPath("screen.png");
    if (!path.empty()) PF_WriteScreenPng(path);
}
}  // namespace

int InitGUI(int, const char*[]) {
    auto& b = backend();
    if (b.started) return 0;
    b.sdl = WantSdl() && gui::SdlStart();
    const auto screenshot = b.sdl ? gui::SdlRequestScreenshot : WriteComposedScreen;
    const auto windows = gui::DrawCheckOn() ? gui::WriteWindowTree : nullptr;
    if (!gui::StartInput(
            [screenshot] {
                gui::WriteWindowTree();
                screenshot();
            },
            windows)) {
        if (b.sdl) gui::SdlStop();
        return -1;
    }
    PF_ShareScreenStart();  // a browser's screen server may watch this root
    b.started = true;
    return 0;
}

void TerminateGUI(int) {
    auto& b = backend();
    if (!b.started) return;
    gui::StopInput();
    PF_ShareScreenStop();
    if (b.sdl) gui::SdlStop();
    b.started = false;
}

int ShowCursor(BOOL fShow) {
    auto& b = backend();
    // A hidden pointer is not hidden further: the station hides it at its start, before any
    // page shows it.
    int count = b.cursorCount;
    while (!b.cursorCount.compare_exchange_weak(count, fShow ? count + 1 : std::max(count - 1, 0))) {
    }
    count = fShow ? count + 1 : std::max(count - 1, 0);
    PF_SetPointer(count > 0, b.pointerX, b.pointerY);
    return count;
}

void gui::MovePointer(int x, int y) {
    auto& b = backend();
    b.pointerX = x;
    b.pointerY = y;
    PF_SetPointer(b.cursorCount > 0, x, y);
}

// platform/gui/gui_sdl.cpp — the SDL2 window, its pen and key devices and its screenshots.
#include "gui_sdl.h"

#include <SDL.h>
#include <linux/input.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gui_touch_panel.h"
#include "pf_atomic_file.h"
#include "pf_clock.h"
#include "pf_display.h"
#include "pf_input.h"
#include "pf_library.h"
#include "pf_root.h"

namespace gui {

namespace {
// Runs a window on a thread of its own, turning mouse and key events into input records for two
// FIFOs and showing the composed screen frame by frame. SdlStart opens the FIFOs, starts the
// thread and blocks on a promise until Run tells whether the window came up. SdlStop clears the
// running flag, joins the thread and closes the FIFOs. The two atomic flags are how callers reach
// the thread; the pen state belongs to the thread alone. The constant is the longest wait for an
// event, in milliseconds, before the next frame is composed.
constexpr int kFrameMs = 30;

// The SDL functions the window calls. The library, and the fifty it loads in turn, are opened
// only when a window is wanted: a headless station neither loads nor links them.
struct SdlLibrary {
    decltype(&::SDL_Init) SDL_Init;
    decltype(&::SDL_GetError) SDL_GetError;
    decltype(&::SDL_CreateWindow) SDL_CreateWindow;
    decltype(&::SDL_CreateRenderer) SDL_CreateRenderer;
    decltype(&::SDL_CreateTexture) SDL_CreateTexture;
    decltype(&::SDL_WaitEventTimeout) SDL_WaitEventTimeout;
    decltype(&::SDL_PollEvent) SDL_PollEvent;
    decltype(&::SDL_UpdateTexture) SDL_UpdateTexture;
    decltype(&::SDL_RenderClear) SDL_RenderClear;
    decltype(&::SDL_RenderCopy) SDL_RenderCopy;
    decltype(&::SDL_RenderReadPixels) SDL_RenderReadPixels;
    decltype(&::SDL_RenderPresent) SDL_RenderPresent;
    decltype(&::SDL_DestroyTexture) SDL_DestroyTexture;
    decltype(&::SDL_DestroyRenderer) SDL_DestroyRenderer;
    decltype(&::SDL_DestroyWindow) SDL_DestroyWindow;
    decltype(&::SDL_Quit) SDL_Quit;
};

// Null when the library cannot be loaded or lacks a function.
const SdlLibrary* Sdl2() {
    // The static runs the lookup once, and a failure is remembered as well: later calls return
    // null without trying the library again.
    static const std::optional<SdlLibrary> api = []() -> std::optional<SdlLibrary> {
        void* library = PF_OpenLibrary("libSDL2-2.0.so.0");
        SdlLibrary a{};
        bool found = true;
// The lookup stands before `&& found` so that it runs for every function, even after one was
// missing.
#define SDL_FIND(function) found = PF_FindFunction(a.function, library, #function) && found
        SDL_FIND(SDL_Init);
        SDL_FIND(SDL_GetError);
        SDL_FIND(SDL_CreateWindow);
        SDL_FIND(SDL_CreateRenderer);
        SDL_FIND(SDL_CreateTexture);
        SDL_FIND(SDL_WaitEventTimeout);
        SDL_FIND(SDL_PollEvent);
        SDL_FIND(SDL_UpdateTexture);
        SDL_FIND(SDL_RenderClear);
        SDL_FIND(SDL_RenderCopy);
        SDL_FIND(SDL_RenderReadPixels);
        SDL_FIND(SDL_RenderPresent);
        SDL_FIND(SDL_DestroyTexture);
        SDL_FIND(SDL_DestroyRenderer);
        SDL_FIND(SDL_DestroyWindow);
        SDL_FIND(SDL_Quit);
#undef SDL_FIND
        if (!found) return std::nullopt;
        return a;
    }();
    return api ? &*api : nullptr;
}

// F1..F6: the station's six keys, in the order PF_StationKeys gives them.
constexpr SDL_Keycode kKeys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5, SDLK_F6};

// The descriptors are set before the thread starts and closed after it has been joined, so the
// thread reads them without a lock. A value of -1 means not open.
struct Sdl {
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> screenshot{false};
    int touchFd = -1;
    int keyFd = -1;
    bool pressed = false;
    std::optional<TouchPanel> panel;  // the pen's, while it is down
};
Sdl& sdl() {
    static Sdl s;
    return s;
}

void Touch(Sdl& s, int x, int y, int what) {
    if (what == SDL_MOUSEBUTTONDOWN) {
        // The calibration is read once a press: it does not change under the pen.
        s.panel.emplace(PF_Path("/usr/app/ts_param"));
        PF_WriteInputRecords(s.touchFd, s.panel->Down({x, y}));
    } else if (what == SDL_MOUSEMOTION) {
        // The panel exists here because HandleEvent passes on motion only between a press and its
        // release, and the press has filled it.
        PF_WriteInputRecords(s.touchFd, s.panel->Move({x, y}));
    } else {
        PF_WriteInputRecords(s.touchFd, TouchPanel::Up());
    }
}

void HandleEvent(Sdl& s, const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) return;
            s.pressed = true;
            Touch(s, e.button.x, e.button.y, SDL_MOUSEBUTTONDOWN);
            return;
        case SDL_MOUSEMOTION:
            // Motion without the button held is dropped: a touch panel reports no hovering pen.
            if (s.pressed) Touch(s, e.motion.x, e.motion.y, SDL_MOUSEMOTION);
            return;
        case SDL_MOUSEBUTTONUP:
            // A release counts only if its press was seen, so the reader gets no pen-up without a
            // pen-down.
            if (e.button.button != SDL_BUTTON_LEFT || !s.pressed) return;
            s.pressed = false;
            Touch(s, e.button.x, e.button.y, SDL_MOUSEBUTTONUP);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so holding a key gives one press and one release.
            if (e.key.repeat != 0) return;
            // The position in kKeys picks the station key: F3 is at index 2 and sends the code of
            // PF_StationKeys()[2], with value 1 for down and 0 for up. Both lists must keep the
            // same order.
            for (std::size_t i = 0; i < std::size(kKeys); ++i)
                if (kKeys[i] == e.key.keysym.sym)
                    PF_WriteInputReport(s.keyFd,
                                        {{EV_KEY, PF_StationKeys()[i].code, e.type == SDL_KEYDOWN ? 1 : 0}});
            return;
        default:
            return;
    }
}

void Screenshot(const SdlLibrary& sdl2, SDL_Renderer* renderer) {
    std::vector<std::uint32_t> pixels(PF_SCREEN_PIXELS);
    // The row pitch is in bytes: four for each ARGB pixel. If the read fails, no file is written.
    if (sdl2.SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                  PF_SCREEN_WIDTH * 4) != 0)
        return;
    const std::string path = PF_SimPath("screen.png");
    const std::string png = PF_EncodePng(pixels, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT);
    if (!path.empty() && !png.empty()) PF_WriteFileAtomic(path, png, 0644);
}

// Each path sets the promise exactly once, or SdlStart would wait forever. The promise is a local
// of SdlStart, which may return once the value is set, so it must not be used after that.
void Run(std::promise<bool>& ready) {
    auto& s = sdl();
    const SdlLibrary* api = Sdl2();
    if (api == nullptr) {
        ready.set_value(false);
        return;
    }
    const SdlLibrary& sdl2 = *api;
    if (sdl2.SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "gui: no SDL video: %s\n", sdl2.SDL_GetError());
        ready.set_value(false);
        return;
    }
    SDL_Window* window = sdl2.SDL_CreateWindow("Vallorn indoor station", SDL_WINDOWPOS_CENTERED,
                                               SDL_WINDOWPOS_CENTERED, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT, 0);
    // Each step is tried only if the one before worked, so a texture that is not null proves that
    // the window and the renderer exist too.
    SDL_Renderer* renderer =
        window == nullptr ? nullptr : sdl2.SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_Texture* texture = renderer == nullptr ? nullptr
                                               : sdl2.SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                                                        SDL_TEXTUREACCESS_STREAMING,
                                                                        PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT);
    const bool ok = texture != nullptr;
    if (!ok) std::fprintf(stderr, "gui: no SDL window: %s\n", sdl2.SDL_GetError());
    ready.set_value(ok);
    // The frame is kept on the heap because it is large for a thread's stack: 800 x 480 pixels of
    // four bytes are 1,536,000 bytes.
    const auto screen = std::make_unique<std::array<std::uint32_t, PF_SCREEN_PIXELS>>();
    while (ok && s.running) {
        SDL_Event e;
        // An event ends the wait early. The queue is then drained before drawing, so a burst of
        // pen motion costs one frame instead of one for each event.
        if (sdl2.SDL_WaitEventTimeout(&e, kFrameMs)) {
            do HandleEvent(s, e);
            while (sdl2.SDL_PollEvent(&e));
        }
        PF_ComposeScreen(*screen);
        sdl2.SDL_UpdateTexture(texture, nullptr, screen->data(), PF_SCREEN_WIDTH * 4);
        sdl2.SDL_RenderClear(renderer);
        sdl2.SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        // The picture is read after the copy and before the present, because SDL leaves the back
        // buffer undefined once it is presented. The exchange clears the request, so several
        // requests within one frame give one picture.
        if (s.screenshot.exchange(false)) Screenshot(sdl2, renderer);
        sdl2.SDL_RenderPresent(renderer);
    }
    // Also reached when the window could not be opened, hence the null checks. What was made last
    // goes first.
    if (texture != nullptr) sdl2.SDL_DestroyTexture(texture);
    if (renderer != nullptr) sdl2.SDL_DestroyRenderer(renderer);
    if (window != nullptr) sdl2.SDL_DestroyWindow(window);
    sdl2.SDL_Quit();
}

}  // namespace

bool SdlStart() {
    auto& s = sdl();
    if (s.running) return true;
    s.touchFd = PF_OpenInputFifo(PF_TOUCH_DEVICE);
    s.keyFd = PF_OpenInputFifo(PF_KEY_DEVICE);
    // Must be set before the thread starts, or the loop in Run could see false and end at once.
    s.running = true;
    std::promise<bool> ready;
    auto started = ready.get_future();
    s.thread = std::thread([&ready] { Run(ready); });
    if (started.get()) return true;
    // The thread has given up but is still joinable; SdlStop joins it, closes the FIFOs and resets
    // the flag so that a later start can try again.
    SdlStop();
    return false;
}

// The join comes before the closing, so the thread cannot write to a closed descriptor. It may
// wait for the current frame to end. Calling this without a start, or twice, does nothing more. It
// must not be called from the window's thread, which cannot join itself.
void SdlStop() {
    auto& s = sdl();
    s.running = false;
    if (s.thread.joinable()) s.thread.join();
    for (int* fd : {&s.touchFd, &s.keyFd}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

// Sets a flag and returns; the window's thread writes the picture during its next frame.
void SdlRequestScreenshot() {
    sdl().screenshot = true;
}

}  // namespace gui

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
#include "pf_root.h"

namespace gui {

namespace {
constexpr int kFrameMs = 30;

// F1..F6: the station's six keys, in the order PF_StationKeys gives them.
constexpr SDL_Keycode kKeys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5, SDLK_F6};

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
            if (s.pressed) Touch(s, e.motion.x, e.motion.y, SDL_MOUSEMOTION);
            return;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !s.pressed) return;
            s.pressed = false;
            Touch(s, e.button.x, e.button.y, SDL_MOUSEBUTTONUP);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat != 0) return;
            for (std::size_t i = 0; i < std::size(kKeys); ++i)
                if (kKeys[i] == e.key.keysym.sym)
                    PF_WriteInputReport(s.keyFd,
                                        {{EV_KEY, PF_StationKeys()[i].code, e.type == SDL_KEYDOWN ? 1 : 0}});
            return;
        default:
            return;
    }
}

void Screenshot(SDL_Renderer* renderer) {
    std::vector<std::uint32_t> pixels(PF_SCREEN_PIXELS);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             PF_SCREEN_WIDTH * 4) != 0)
        return;
    const std::string path = PF_SimPath("screen.png");
    const std::string png = PF_EncodePng(pixels, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT);
    if (!path.empty() && !png.empty()) PF_WriteFileAtomic(path, png, 0644);
}

void Run(std::promise<bool>& ready) {
    auto& s = sdl();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "gui: no SDL video: %s\n", SDL_GetError());
        ready.set_value(false);
        return;
    }
    SDL_Window* window = SDL_CreateWindow("Vallorn indoor station", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT, 0);
    SDL_Renderer* renderer =
        window == nullptr ? nullptr : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_Texture* texture =
        renderer == nullptr ? nullptr
                            : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                                PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT);
    const bool ok = texture != nullptr;
    if (!ok) std::fprintf(stderr, "gui: no SDL window: %s\n", SDL_GetError());
    ready.set_value(ok);
    const auto screen = std::make_unique<std::array<std::uint32_t, PF_SCREEN_PIXELS>>();
    while (ok && s.running) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, kFrameMs)) {
            do HandleEvent(s, e);
            while (SDL_PollEvent(&e));
        }
        PF_ComposeScreen(*screen);
        SDL_UpdateTexture(texture, nullptr, screen->data(), PF_SCREEN_WIDTH * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        if (s.screenshot.exchange(false)) Screenshot(renderer);
        SDL_RenderPresent(renderer);
    }
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace

bool SdlStart() {
    auto& s = sdl();
    if (s.running) return true;
    s.touchFd = PF_OpenInputFifo(PF_TOUCH_DEVICE);
    s.keyFd = PF_OpenInputFifo(PF_KEY_DEVICE);
    s.running = true;
    std::promise<bool> ready;
    auto started = ready.get_future();
    s.thread = std::thread([&ready] { Run(ready); });
    if (started.get()) return true;
    SdlStop();
    return false;
}

void SdlStop() {
    auto& s = sdl();
    s.running = false;
    if (s.thread.joinable()) s.thread.join();
    for (int* fd : {&s.touchFd, &s.keyFd}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

void SdlRequestScreenshot() {
    sdl().screenshot = true;
}

}  // namespace gui

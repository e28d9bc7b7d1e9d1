// platform/gui/gui_sdl.cpp — the SDL2 window, its pen and key devices and its screenshots.
#include "gui_sdl.h"

#include <SDL.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui_calibration.h"
#include "pf_atomic_file.h"
#include "pf_clock.h"
#include "pf_display.h"
#include "pf_root.h"

namespace gui {

namespace {
constexpr int kFrameMs = 30;

// F1..F6 and the key codes the station's key device reports for them.
struct KeyMap {
    SDL_Keycode key;
    std::uint16_t code;
};
constexpr KeyMap kKeys[] = {
    {SDLK_F1, 3}, {SDLK_F2, 2}, {SDLK_F3, 1}, {SDLK_F4, 7}, {SDLK_F5, 11}, {SDLK_F6, 6},
};

struct Sdl {
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> screenshot{false};
    int touchFd = -1;
    int keyFd = -1;
    bool pressed = false;
};
Sdl& sdl() {
    static Sdl s;
    return s;
}

// One device report: the records, then the report's end.
void WriteReport(int fd, std::initializer_list<std::array<int, 3>> records) {
    std::vector<input_event> out;
    timeval now{};
    PF_GetTimeOfDay(&now);
    for (const auto& r : records) {
        input_event ev{};
        ev.time = now;
        ev.type = static_cast<std::uint16_t>(r[0]);
        ev.code = static_cast<std::uint16_t>(r[1]);
        ev.value = r[2];
        out.push_back(ev);
    }
    input_event syn{};
    syn.time = now;
    syn.type = EV_SYN;
    syn.code = SYN_REPORT;
    out.push_back(syn);
    if (fd >= 0) [[maybe_unused]]
        const auto n = write(fd, out.data(), out.size() * sizeof(input_event));
}

void Touch(Sdl& s, int x, int y, int what) {
    const POINT raw = FactoryRawPoint({x, y});
    if (what == SDL_MOUSEBUTTONDOWN) {
        WriteReport(s.touchFd, {{EV_ABS, ABS_X, raw.x},
                                {EV_ABS, ABS_Y, raw.y},
                                {EV_ABS, ABS_PRESSURE, 255},
                                {EV_KEY, BTN_TOUCH, 1}});
    } else if (what == SDL_MOUSEMOTION) {
        WriteReport(s.touchFd, {{EV_ABS, ABS_X, raw.x}, {EV_ABS, ABS_Y, raw.y}});
    } else {
        WriteReport(s.touchFd, {{EV_ABS, ABS_PRESSURE, 0}, {EV_KEY, BTN_TOUCH, 0}});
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
            for (const KeyMap& k : kKeys)
                if (k.key == e.key.keysym.sym)
                    WriteReport(s.keyFd, {{EV_KEY, k.code, e.type == SDL_KEYDOWN ? 1 : 0}});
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

// A writer of an input FIFO of the root; -1 for anything else, so that the window never
// injects events into a real input device. Read-write opens never wait for the reader.
int OpenInputFifo(const char* unitPath) {
    const int fd = open(PF_Path(unitPath).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

bool SdlStart() {
    auto& s = sdl();
    if (s.running) return true;
    s.touchFd = OpenInputFifo("/dev/input/event0");
    s.keyFd = OpenInputFifo("/dev/input/event1");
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

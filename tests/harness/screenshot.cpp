// tests/harness/screenshot.cpp
#include "screenshot.h"

#include <png.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "process_runner.h"
#include "wait_bound.h"

// Asks a running program for a screenshot by signal and reads the PNG it writes into packed RGB
// pixels. A picture that is missing or cannot be decoded comes back with its width still 0, which
// the waiting loops take as not ready yet. The overloads for a RunningProgram pass its process id
// on to the same code.
Screenshot ReadScreenshot(const std::string& path) {
    Screenshot shot;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return shot;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return shot;
    }
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
    shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
    for (std::size_t i = 0; i < shot.pixels.size(); ++i)
        shot.pixels[i] =
            (std::uint32_t{rgb[i * 3]} << 16) | (std::uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
    return shot;
}

namespace {

Screenshot TakeScreenshotOf(pid_t program, const std::string& pngPath) {
    // Without this, a picture left from an earlier call would be taken for the new one.
    std::filesystem::remove(pngPath);
    // The program must already handle SIGUSR1, whose default action would end it.
    kill(program, SIGUSR1);
    const auto end = DeadlineAfter(std::chrono::seconds(4));
    Screenshot shot;
    // A half-written file fails to decode and is simply read again.
    while ((shot = ReadScreenshot(pngPath)).width == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return shot;
}

}  // namespace

Screenshot TakeScreenshot(RunningProgram& app, const std::string& pngPath) {
    return TakeScreenshotOf(app.pid(), pngPath);
}

Screenshot TakeScreenshot(pid_t program, const std::string& pngPath) {
    return TakeScreenshotOf(program, pngPath);
}

Screenshot TakeScreenshotWhen(RunningProgram& app, const std::string& pngPath,
                              const std::function<bool(const Screenshot&)>& want,
                              std::chrono::milliseconds within) {
    return TakeScreenshotWhen(app.pid(), pngPath, want, within);
}

// The deadline is checked only between attempts, and one attempt can wait about 4 s, so the call
// may outlast `within`. When time runs out the last shot is returned even if `want` refused it or
// its width is 0, so callers must check it themselves.
Screenshot TakeScreenshotWhen(pid_t program, const std::string& pngPath,
                              const std::function<bool(const Screenshot&)>& want,
                              std::chrono::milliseconds within) {
    const auto end = DeadlineAfter(within);
    Screenshot shot;
    do {
        shot = TakeScreenshotOf(program, pngPath);
        if (shot.width != 0 && want(shot)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return shot;
}

// tests/harness/screenshot.h — reading back the screen the station showed (sim/screen.png).
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, rows top to bottom
    // kNoPixel outside the picture, so that a screenshot that never came fails its test's check.
    static constexpr std::uint32_t kNoPixel = 0xFF000000;
    std::uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return kNoPixel;
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};

// A first start's language page, over the whole screen: no status bar at the bottom, and its OK
// (at 698,372, where a tap passes the page).
inline bool ShowsLanguagePage(const Screenshot& s) {
    return s.width == 800 && s.at(10, 470) == s.at(10, 10) && s.at(698, 372) != s.at(10, 470);
}

class RunningProgram;

// Decodes a PNG file into RGB pixels; width 0 when the file is missing or no PNG.
Screenshot ReadScreenshot(const std::string& path);
// Asks the running program for its screen (SIGUSR1) and reads the PNG it writes at pngPath
// (its root's sim/screen.png); width 0 when none came within 4 s.
Screenshot TakeScreenshot(RunningProgram& app, const std::string& pngPath);
Screenshot TakeScreenshot(pid_t program, const std::string& pngPath);
// Takes screenshots until `want` holds for one (the station draws in its own time after the
// trace or frame that announced it) or `within` has passed; the last one taken.
Screenshot TakeScreenshotWhen(RunningProgram& app, const std::string& pngPath,
                              const std::function<bool(const Screenshot&)>& want,
                              std::chrono::milliseconds within = std::chrono::seconds(10));
// The same of a program another one started (the station scripts/run started), by its process id.
Screenshot TakeScreenshotWhen(pid_t program, const std::string& pngPath,
                              const std::function<bool(const Screenshot&)>& want,
                              std::chrono::milliseconds within = std::chrono::seconds(10));

// tests/harness/pin_dialog.cpp
#include "pin_dialog.h"

#include <chrono>
#include <cstdint>
#include <string_view>
#include <thread>

#include "input_events.h"
#include "process_runner.h"
#include "screenshot.h"
#include "temp_root.h"

namespace {

// The keypad's eleven keys, left to right and top to bottom, at (187, 121) on the screen.
constexpr int kKeypadLeft = 187, kKeypadTop = 121, kKeyW = 77, kKeyH = 67, kKeyGap = 6;
constexpr std::string_view kDigits = "123456789";  // key 9 deletes, key 10 types 0
constexpr std::string_view kLetters = "ABCDEFGHI";

bool TapKey(const TempRoot& root, int key, bool hold) {
    const int x = kKeypadLeft + (key % 3) * (kKeyW + kKeyGap) + kKeyW / 2;
    const int y = kKeypadTop + (key / 3) * (kKeyH + kKeyGap) + kKeyH / 2;
    if (!TouchDown(root, x, y)) return false;
    std::this_thread::sleep_for(hold ? kPinLetterHold : std::chrono::milliseconds(100));
    return TouchUp(root);
}

bool Light(const Screenshot& shot, int x, int y) {
    const std::uint32_t px = shot.at(x, y);
    return (px >> 16 & 0xFF) > 0xB0 && (px >> 8 & 0xFF) > 0xB0 && (px & 0xFF) > 0xB0;
}

}  // namespace

bool PinDialogShown(const Screenshot& shot) {
    constexpr int kFaceLeft = 182, kFaceRight = 618, kFaceTop = 60, kFaceBottom = 400, kGapX = 440;
    // Within the buttons' text margin, which no caption reaches in any language.
    constexpr int kButtonFaceX = 444;
    const int lastKeyY = kKeypadTop + 3 * (kKeyH + kKeyGap) + 9;
    return shot.width == 800 && Light(shot, kFaceLeft, kFaceTop) && Light(shot, kFaceLeft, kFaceBottom) &&
           Light(shot, kFaceRight, kFaceTop) && Light(shot, kFaceRight, kFaceBottom) &&
           Light(shot, kGapX, kPinCancelY) && Light(shot, kGapX, kPinOkY) &&
           !Light(shot, kKeypadLeft + 13, kKeypadTop + 9) && !Light(shot, kKeypadLeft + 13, lastKeyY) &&
           !Light(shot, kButtonFaceX, kPinCancelY) && !Light(shot, kButtonFaceX, kPinOkY);
}

bool OpenPinDialogAndType(RunningProgram& station, const TempRoot& root, const std::string& code) {
    if (!PressStationKey(root, STATION_KEY_MUTE)) return false;
    for (int i = 1; i < 6; ++i)
        if (!PressStationKeyAgain(root, i % 2 == 0 ? STATION_KEY_MUTE : STATION_KEY_SETTINGS)) return false;
    if (!PinDialogShown(TakeScreenshotWhen(station, root.path("sim/screen.png"), PinDialogShown)))
        return false;
    for (const char c : code) {
        const auto digit = c == '0' ? 10 : kDigits.find(c), letter = kLetters.find(c);
        if (digit != std::string_view::npos    ? !TapKey(root, static_cast<int>(digit), false)
            : letter != std::string_view::npos ? !TapKey(root, static_cast<int>(letter), true)
                                               : true)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return true;
}

// tests/harness/pin_dialog.cpp
#include "pin_dialog.h"

#include <chrono>
#include <cstdint>
#include <optional>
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
// A letter's position is its key's index, as with the digits: C and 3 are both key 2. Lower-case
// letters are not found.
constexpr std::string_view kLetters = "ABCDEFGHI";

// The keypad's key of a character: 0..8 the digits 1..9 and the letters A..I, 10 the 0; none
// for any other character.
std::optional<int> KeyOf(char c) {
    // Tested apart because 0 breaks the digits' pattern: it sits on key 10, after the delete key,
    // which no character maps to.
    if (c == '0') return 10;
    if (const auto digit = kDigits.find(c); digit != std::string_view::npos) return static_cast<int>(digit);
    if (const auto letter = kLetters.find(c); letter != std::string_view::npos)
        return static_cast<int>(letter);
    return std::nullopt;
}

bool IsLetter(char c) {
    return kLetters.find(c) != std::string_view::npos;
}

// Each of the three low bytes must exceed 0xB0, so a light grey such as 0xC0C0C0 passes and a pure
// red 0xFF0000 does not; the top byte is ignored.
bool Light(const Screenshot& shot, int x, int y) {
    const std::uint32_t px = shot.at(x, y);
    return (px >> 16 & 0xFF) > 0xB0 && (px >> 8 & 0xFF) > 0xB0 && (px & 0xFF) > 0xB0;
}

}  // namespace

bool PinDialogShown(const Screenshot& shot) {
    // The keypad's three columns end at x = 187 + 3 * 77 + 2 * 6 = 430, so 440 lies on the bare
    // face just before the buttons.
    constexpr int kFaceLeft = 182, kFaceRight = 618, kFaceTop = 60, kFaceBottom = 400, kGapX = 440;
    // Within the buttons' text margin, which no caption reaches in any language.
    constexpr int kButtonFaceX = 444;
    // Nine pixels into the fourth row: 121 + 3 * 73 + 9 = 349.
    const int lastKeyY = kKeypadTop + 3 * (kKeyH + kKeyGap) + 9;
    // The width comes first, so a picture of another width is rejected before any point is
    // sampled.
    return shot.width == 800 && Light(shot, kFaceLeft, kFaceTop) && Light(shot, kFaceLeft, kFaceBottom) &&
           Light(shot, kFaceRight, kFaceTop) && Light(shot, kFaceRight, kFaceBottom) &&
           Light(shot, kGapX, kPinCancelY) && Light(shot, kGapX, kPinOkY) &&
           !Light(shot, kKeypadLeft + 13, kKeypadTop + 9) && !Light(shot, kKeypadLeft + 13, lastKeyY) &&
           !Light(shot, kButtonFaceX, kPinCancelY) && !Light(shot, kButtonFaceX, kPinOkY);
}

std::optional<POINT> PinKeyPoint(char c) {
    const std::optional<int> key = KeyOf(c);
    if (!key) return std::nullopt;
    // The centre of the key, with three keys to a row. For 5, key 4, that is column 1, row 1: (187
    // + 83 + 38, 121 + 73 + 33) = (308, 227).
    return POINT{kKeypadLeft + (*key % 3) * (kKeyW + kKeyGap) + kKeyW / 2,
                 kKeypadTop + (*key / 3) * (kKeyH + kKeyGap) + kKeyH / 2};
}

bool TypeOnPinDialog(const TempRoot& root, const std::string& code) {
    for (const char c : code) {
        const std::optional<POINT> at = PinKeyPoint(c);
        // A character without a key stops the typing here; those before it have already been
        // typed.
        if (!at || !TouchDown(root, at->x, at->y)) return false;
        // A digit's 100 ms stays far below the second that turns a press into a letter.
        std::this_thread::sleep_for(IsLetter(c) ? kPinLetterHold : std::chrono::milliseconds(100));
        if (!TouchUp(root)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return true;
}

bool OpenPinDialogAndType(RunningProgram& station, const TempRoot& root, const std::string& code) {
    if (!PressStationKey(root, STATION_KEY_MUTE)) return false;
    // With the mute above, the order is mute, settings, mute, settings, mute, settings. The waits
    // add at least three seconds in all.
    for (int i = 1; i < 6; ++i)
        if (!PressStationKeyAgain(root, i % 2 == 0 ? STATION_KEY_MUTE : STATION_KEY_SETTINGS)) return false;
    // The returned picture is tested again, so no touch is sent unless it really shows the dialog.
    if (!PinDialogShown(TakeScreenshotWhen(station, root.path("sim/screen.png"), PinDialogShown)))
        return false;
    return TypeOnPinDialog(root, code);
}

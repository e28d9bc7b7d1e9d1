// tests/harness/pin_dialog.h — the hidden menus' PIN dialog of a running station, reached as
// service staff reach it: the key sequence on the key FIFO, the code typed by taps.
#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "minigui.h"

class RunningProgram;
class TempRoot;

// Screen points of the dialog's buttons, one over the other beside the keypad.
inline constexpr int kPinButtonX = 527, kPinCancelY = 300, kPinOkY = 373;

// How long a key is held to type its letter: the keypad takes one second from the finger's press,
// however late a loaded station reads it.
inline constexpr std::chrono::milliseconds kPinLetterHold{1500};

struct Screenshot;
// The dialog drawn whole: its light face left and right of the keypad and between the keypad and
// the buttons, the first and the last key and both buttons dark on it. The pages the sequence
// passes on its way (the start page, the settings menu its settings key opens), whole or half
// drawn, have no such face. Once its keypad is drawn, the dialog takes the pen.
bool PinDialogShown(const Screenshot& shot);

// The screen point of the keypad's key that types the character: a digit, or the letter (A to I)
// its key types when held; none for any other character.
std::optional<POINT> PinKeyPoint(char c);
// Types `code` on the open dialog's keypad: a digit by a tap, a letter by holding its key
// (`kPinLetterHold`). False when an input failed or a character has no key.
bool TypeOnPinDialog(const TempRoot& root, const std::string& code);
// Presses mute and settings alternately, three times each, on the root's key FIFO, waits until
// the dialog shows, then types `code` on it. OK is left to the caller. False when an input failed
// or no dialog came.
bool OpenPinDialogAndType(RunningProgram& station, const TempRoot& root, const std::string& code);

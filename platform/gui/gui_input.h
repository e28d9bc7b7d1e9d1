// platform/gui/gui_input.h — the input thread: the input engine's events become pen and key
// messages, and SIGUSR1 asks the back end for a screenshot.
#pragma once
#include <functional>

namespace gui {

// Starts the chosen input engine and the thread that waits on it. False when the engine
// cannot start (a device is missing).
bool StartInput(std::function<void()> onScreenshotSignal);
void StopInput();
// Where the pen was last: the pointer is drawn there while ShowCursor's count is above 0.
void MovePointer(int x, int y);

}  // namespace gui

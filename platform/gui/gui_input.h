// platform/gui/gui_input.h — the input thread: the input engine's events become pen and key
// messages, SIGUSR1 asks the back end for a screenshot and SIGUSR2 (when asked for) for the
// windows on screen.
#pragma once
#include <functional>

namespace gui {

// Starts the chosen input engine and the thread that waits on it. False when the engine
// cannot start (a device is missing).
// SIGUSR2 keeps its former action unless `onWindowsSignal` is given.
bool StartInput(std::function<void()> onScreenshotSignal, std::function<void()> onWindowsSignal = {});
void StopInput();
// Where the pen was last: the pointer is drawn there while ShowCursor's count is above 0.
void MovePointer(int x, int y);

}  // namespace gui

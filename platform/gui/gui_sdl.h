// platform/gui/gui_sdl.h — the SDL2 back end: an 800 x 480 window showing the composed screen.
//
// The mouse is the touch panel and F1..F6 are the six station keys; both are written into the
// root's input FIFOs as the real devices deliver them, so the input engine reads them as on
// the unit.
#pragma once

namespace gui {

bool SdlStart();  // false when no window can be opened
void SdlStop();
// Writes what the window shows to sim/screen.png (from the window's own pixels).
void SdlRequestScreenshot();

}  // namespace gui

// tests/harness/plane_pixels.h — single pixels of the display's planes as the composition reads
// them: under the display's lock, since the media and GUI threads write the planes meanwhile (a
// reader's hold, which tells the screen's watchers of no change).
#pragma once
#include <cstdint>
#include <mutex>

#include "pf_display.h"

// The video plane's pixel at x, y (XRGB).
inline std::uint32_t VideoAt(int x, int y) {
    const std::lock_guard lock(PF_DisplayMutex().ForReading());
    return PF_VideoPlane()[static_cast<std::size_t>(y) * PF_SCREEN_WIDTH + x];
}

// The attribute level at a panel pixel (0 video .. 7 GUI).
inline int AttrAt(int x, int y) {
    const std::lock_guard lock(PF_DisplayMutex().ForReading());
    return PF_AttrLevel(x, y);
}

// platform/display/pf_display.h — the panel's three planes and the picture they make together.
//
// The display keeps the video plane (what the media layer shows), the GUI plane (what the
// windows draw) and the attribute plane (per pixel, how much of the GUI covers the video:
// blend level 0 shows only the video, 7 only the GUI). The composed picture is what the user
// sees; it is built on demand for the SDL window, screenshots and tests.
#pragma once
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

constexpr int PF_SCREEN_WIDTH = 800;
constexpr int PF_SCREEN_HEIGHT = 480;
constexpr int PF_SCREEN_PIXELS = PF_SCREEN_WIDTH * PF_SCREEN_HEIGHT;
// The attribute plane packs two horizontally adjacent pixels into one byte, 4 bits each.
constexpr int PF_ATTR_LINE_BYTES = PF_SCREEN_WIDTH / 2;
constexpr int PF_ATTR_BYTES = PF_ATTR_LINE_BYTES * PF_SCREEN_HEIGHT;
constexpr std::uint8_t PF_BLEND_OPAQUE = 7;

// The planes, 800 x 480, rows without padding. Pixels of the video and GUI planes are
// XRGB8888 with the top byte ignored. The attribute plane starts all 0x77 (GUI opaque).
std::span<std::uint32_t, PF_SCREEN_PIXELS> PF_VideoPlane();
std::span<std::uint32_t, PF_SCREEN_PIXELS> PF_GuiPlane();
std::span<std::uint8_t, PF_ATTR_BYTES> PF_AttrPlane();

// The planes' lock. Taken by every writer around a change, those that write a plane through its
// device's mapping too, so that a picture never shows a change half made; its release tells the
// screen's watchers (pf_screen_share.h) that the screen may have changed. The GUI layer takes it
// inside its own locks: never call into the GUI while holding it.
class PF_PlanesMutex {
public:
    void lock() {
        mutex_.lock();
        changed_ = true;
    }
    bool try_lock() { return mutex_.try_lock() && (changed_ = true); }
    void unlock();
    // Called by a writer that took the lock itself and found every pixel it wrote as it was (a
    // page drawn again the same): this release tells no one.
    void NothingChanged() { changed_ = false; }
    // The same lock for a reader, which changes nothing: its release tells no one.
    std::mutex& ForReading() { return mutex_; }

private:
    std::mutex mutex_;
    bool changed_ = true;  // while held
};
PF_PlanesMutex& PF_DisplayMutex();

// Every writer of the attribute plane calls this after its change, the display's lock still
// held: the composition keeps the plane's runs of opaque, transparent and blended pixels until
// then.
void PF_AttrPlaneChanged();

// Blend level (0..7) of one screen pixel; 7 outside the screen.
int PF_AttrLevel(int x, int y);

// The picture the user sees, black while the panel is not lit: per pixel
// gui * level / 7 + video * (7 - level) / 7, XRGB8888.
// Its top bytes mean nothing: an opaque or transparent pixel is its plane's bytes, a blended
// one has 0. The first form composes into `out` (for a picture made again and again; it
// allocates only after the attribute plane changed); the second returns a new one.
void PF_ComposeScreen(std::span<std::uint32_t, PF_SCREEN_PIXELS> out);
std::vector<std::uint32_t> PF_ComposeScreen();

// Whether the panel is lit: while its power is off the user sees a black screen, and so does the
// composed picture, whatever the planes hold. Lit until told otherwise.
void PF_SetPanelLit(bool lit);

// The mouse pointer drawn over the composed picture, its tip at (x, y), while shown.
void PF_SetPointer(bool shown, int x, int y);

// PNG (8-bit RGB) of an 800 x 480 XRGB picture; empty on failure.
std::string PF_EncodePng(std::span<const std::uint32_t> pixels, int width, int height);

// Composes the screen and writes it as PNG to `path` atomically (0644). True on success.
bool PF_WriteScreenPng(const std::string& path);

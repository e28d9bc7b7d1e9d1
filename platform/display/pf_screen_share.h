// platform/display/pf_screen_share.h — the composed screen handed to a program beside the one
// that draws it (the browser's screen server), each time it changes and only then.
//
// The watcher makes the root's sim/screen.share; a GUI program started on that root (the station,
// the updater) maps it when its GUI starts and becomes its owner, the one program that publishes
// into it. While the watcher says someone looks, each release of the planes' lock wakes the
// owner's publisher thread, which lets the screen settle for a few milliseconds (a page is drawn
// in many steps), composes it into the share as the screenshot composes it and wakes the watcher.
// While no one looks, a release costs one load and nothing is composed; while the screen does not
// change, nothing wakes on either side. Without the file (the unit, the tests) nothing happens.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "pf_display.h"

constexpr const char* PF_SCREEN_SHARE_FILE = "screen.share";  // in the root's sim/

// --- the drawing program's side (the GUI layer calls these) ---

// Maps the root's share when a watcher has made it, takes it over (a program that drew into it
// before stops publishing) and starts the publisher; false when there is none.
bool PF_ShareScreenStart();
// Stops the publisher; the share stays the last one's until another program takes it.
void PF_ShareScreenStop();
// The planes may have changed: the planes' lock calls it on each release.
void PF_NoteScreenChange();

// --- the watcher's side ---

// A frame as the owner published it.
struct PF_SharedFrame {
    std::uint32_t seq = 0;        // grows with every frame published (even numbers)
    pid_t owner = 0;              // the program that drew it
    std::string program;          // its name (the station's, the updater's)
    std::uint64_t paintNs = 0;    // steady clock: the first change of the planes it shows
    std::uint64_t publishNs = 0;  // steady clock: when it was composed
};

class PF_ScreenWatch {
public:
    // Makes the share at `path` (or takes over the one there), with no one looking and no
    // owner; nullptr, with the reason in `error`, when it cannot.
    static std::unique_ptr<PF_ScreenWatch> Create(const std::string& path, std::string& error);
    ~PF_ScreenWatch();
    PF_ScreenWatch(const PF_ScreenWatch&) = delete;
    PF_ScreenWatch& operator=(const PF_ScreenWatch&) = delete;

    // While someone looks, the owner publishes every change; setting it asks for a frame at once.
    void SetLooking(bool looking);
    // Asks the owner for a frame of the screen as it is, changed or not.
    void AskForFrame();
    // Waits for a frame newer than `after` (a seq) and copies it whole into `pixels` (800 x 480
    // XRGB); false once Interrupt() was called, or when `timeout` (if given) ran out first.
    bool WaitFrame(std::uint32_t after, PF_SharedFrame& frame,
                   std::span<std::uint32_t, PF_SCREEN_PIXELS> pixels,
                   std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // Ends the waits of WaitFrame, now and later.
    void Interrupt();
    // The owner and its program name as the share says now (0 and "" before any program drew).
    pid_t Owner(std::string* program = nullptr) const;

private:
    struct Mapping;
    explicit PF_ScreenWatch(std::unique_ptr<Mapping> mapping);
    std::unique_ptr<Mapping> mapping_;
};

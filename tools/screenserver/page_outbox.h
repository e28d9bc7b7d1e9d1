// tools/screenserver/page_outbox.h — what is still to be sent to one page, and what goes first:
// the run's state, the console's lines, the notes and answers, then the screen. A page that reads
// slowly is sent the newest of each, never a queue of old ones: a state not yet sent gives way to
// a newer one, the console keeps its last lines and says how many it left out, and the changed
// rectangle of the screen grows, so that the page is sent the screen as it is when it can take one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "screen_delta.h"

// The console lines a page is sent at most at once: a page opened later is sent the run's last.
constexpr std::size_t PAGE_CONSOLE_LINES = 2000;
// The notes and answers kept for a page that does not read them; later ones are dropped.
constexpr std::size_t PAGE_TEXTS_MAX = 64;

// The screen a page is to be sent: the rectangle changed since the screen it has, and when the
// first change it shows was painted (0: not known).
struct PageScreen {
    ScreenRect rect;
    std::uint64_t paintNs = 0;
};

// A text message, the screen, or nothing.
using PageOutgoing = std::variant<std::monostate, std::string, PageScreen>;

class PageOutbox {
public:
    void QueueState(std::string message);
    void QueueConsole(const std::vector<std::string>& lines);
    void QueueText(std::string message);
    void QueueScreen(const ScreenRect& changed, std::uint64_t paintNs);

    // What to send now, taken out: the state, the console's lines as one message, the texts in
    // their order, then the screen, when `screenReady` (there is a screen to send).
    PageOutgoing TakeNext(bool screenReady);

private:
    std::optional<std::string> state_;
    std::deque<std::string> console_;
    std::size_t consoleLeftOut_ = 0;
    std::deque<std::string> texts_;
    ScreenRect changed_ = kWholeScreen;  // a new page has no screen yet
    std::uint64_t firstPaintNs_ = 0;
};

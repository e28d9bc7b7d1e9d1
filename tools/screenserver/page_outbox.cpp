// tools/screenserver/page_outbox.cpp
#include "page_outbox.h"

// Holds what waits for one page and gives it out one message at a time. The Queue methods replace,
// bound or merge what comes in; each TakeNext removes and returns the first kind waiting, so
// calling it until it gives monostate empties all that can be sent.
void PageOutbox::QueueState(std::string message) {
    state_ = std::move(message);
}

void PageOutbox::QueueConsole(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        console_.push_back(line);
        // With 2000 lines waiting, one more pushes out the oldest and counts it as left out.
        if (console_.size() > PAGE_CONSOLE_LINES) {
            console_.pop_front();
            ++consoleLeftOut_;
        }
    }
}

void PageOutbox::QueueText(std::string message) {
    if (!message.empty() && texts_.size() < PAGE_TEXTS_MAX) texts_.push_back(std::move(message));
}

void PageOutbox::QueueScreen(const ScreenRect& changed, std::uint64_t paintNs) {
    changed_ = UnionRect(changed_, changed);
    // Keeps the paint time of the oldest change still unsent, so a delay measured from it includes
    // the waiting.
    if (firstPaintNs_ == 0) firstPaintNs_ = paintNs;
}

PageOutgoing PageOutbox::TakeNext(bool screenReady) {
    if (state_) {
        std::string message = std::move(*state_);
        state_.reset();
        return message;
    }
    if (!console_.empty() || consoleLeftOut_ != 0) {
        std::string message = "console";
        if (consoleLeftOut_ != 0)
            message +=
                "\n(" + std::to_string(consoleLeftOut_) + " lines left out: this page read them too slowly)";
        consoleLeftOut_ = 0;
        for (const std::string& line : console_) message += "\n" + line;
        console_.clear();
        return message;
    }
    if (!texts_.empty()) {
        std::string message = std::move(texts_.front());
        texts_.pop_front();
        return message;
    }
    // While no screen is ready, the rectangle and its paint time stay for a later call.
    if (!changed_.Empty() && screenReady) {
        const PageScreen screen{changed_, firstPaintNs_};
        changed_ = {};
        firstPaintNs_ = 0;
        return screen;
    }
    return std::monostate{};
}

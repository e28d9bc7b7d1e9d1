// src/systemui/statusbar_message.cpp — until the status bar window exists, its message counts
// and new-message flag are kept here, by the rules its MSG_STMESSAGE_SET handler follows.
#include "statusbar_message.h"

#include <array>
#include <mutex>
#include <numeric>

namespace {

struct Messages {
    std::mutex guard;
    std::array<int, ST_MESSAGE_CATEGORIES> counts{};
    int newMessage = 0;
};

Messages& messages() {
    static Messages m;
    return m;
}

}  // namespace

void SetSTMessage(int category, int count) {
    Messages& m = messages();
    const std::lock_guard lock(m.guard);
    if (category >= 0 && category < ST_MESSAGE_CATEGORIES)
        m.counts[static_cast<std::size_t>(category)] = count;
    const int sum = std::accumulate(m.counts.begin(), m.counts.end(), 0);
    if (sum >= 1)
        m.newMessage = 1;
    else if (sum == 0)
        m.newMessage = 0;
}

int GetSTMessageStatus() {
    Messages& m = messages();
    const std::lock_guard lock(m.guard);
    return m.newMessage;
}

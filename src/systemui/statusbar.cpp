// src/systemui/statusbar.cpp — until the desktop creates the status bar there is no window and
// no icon changes: the states keep their start values, and a busy request is only shown, so a
// tester can follow what the logic asked. The message counts and the new-message flag are kept
// here, by the rules the window follows when it is told a new count.
#include "statusbar.h"

#include <array>
#include <cstdio>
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

HWND GetSTBarWnd() {
    return 0;
}

int GetSTMuteStatus() {
    return 0;
}

int GetSTMicStatus() {
    return 0;
}

int GetSTUnlockStatus() {
    return 0;
}

int SetSTBusy(int on) {
    std::printf("[statusbar] msg=%d lParam=%d\n", MSG_STBUSY_SET, on);
    std::fflush(stdout);
    return on;
}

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

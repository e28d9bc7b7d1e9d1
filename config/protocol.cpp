// config/protocol.cpp — the bus protocol the application was started for.
#include "protocol.h"

#include <atomic>

namespace {

// Set at start (and by the protocol probe), read by every thread.
struct Protocol {
    std::atomic<int> g_iSystemProtocol{0};
};
Protocol& protocol() {
    static Protocol p;
    return p;
}

}  // namespace

int IsKeltixProtocol() {
    return protocol().g_iSystemProtocol == 1 ? 1 : 0;
}

void SetSystemProtocol(int value) {
    protocol().g_iSystemProtocol = value;
}

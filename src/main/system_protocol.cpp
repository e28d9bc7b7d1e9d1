// src/main/system_protocol.cpp
#include "system_protocol.h"

#include <atomic>
#include <cstdlib>

namespace {

// Holds the protocol choice in one atomic flag, 0 until set; strtol stops at the first non-digit,
// so "1x" selects Keltix too.
std::atomic<int>& keltix() {
    static std::atomic<int> flag{0};
    return flag;
}

}  // namespace

void InitSystemProtocol(const char* firstArg) {
    keltix() = (firstArg != nullptr && std::strtol(firstArg, nullptr, 10) == 1) ? 1 : 0;
}

int IsKeltixProtocol() {
    return keltix();
}

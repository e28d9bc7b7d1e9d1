// src/Logic/phone.cpp
#include "phone.h"

#include <mutex>

namespace {

struct PhoneState {
    LOCAL_INFO_S localInfo{};
    std::mutex stateLock;
    int systemState = 0;
};

PhoneState& phone() {
    static PhoneState s;
    return s;
}

}  // namespace

LOCAL_INFO_S* LocalInfo() {
    return &phone().localInfo;
}

void SetSystemState(int state) {
    std::lock_guard lock(phone().stateLock);
    phone().systemState = state;
}

int GetSystemState() {
    std::lock_guard lock(phone().stateLock);
    return phone().systemState;
}

// The dispatcher proper comes with the phone thread's orders; until then frames are dropped.
int DealSystemMsgFun(const std::uint8_t*) {
    return 0;
}

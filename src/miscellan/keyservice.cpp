// src/miscellan/keyservice.cpp
#include "keyservice.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <mutex>
#include <optional>

#include "pf_root.h"

namespace {

using Clock = std::chrono::steady_clock;

struct KeyState {
    std::optional<Clock::time_point> pressedAt;
    bool longPressed = false;
};

struct Keys {
    std::mutex guard;
    std::array<KeyState, KEY_CODE_LAST - KEY_CODE_FIRST + 1> keys;
};

Keys& keys() {
    static Keys k;
    return k;
}

bool IsStationKey(int code) {
    return code >= KEY_CODE_FIRST && code <= KEY_CODE_LAST;
}

}  // namespace

// The mark is decided when the key comes up: a key still down is not yet known to be long.
void StarKeyLongPress(int code, int type) {
    if (!IsStationKey(code)) return;
    std::lock_guard lock(keys().guard);
    KeyState& k = keys().keys[code - KEY_CODE_FIRST];
    if (type == 1) {
        k.pressedAt = Clock::now();
        return;
    }
    if (k.pressedAt && Clock::now() - *k.pressedAt >= std::chrono::milliseconds(KEY_LONGPRESS_MS))
        k.longPressed = true;
    k.pressedAt.reset();
}

int IsKeyLongPressed(int code) {
    if (!IsStationKey(code)) return 0;
    std::lock_guard lock(keys().guard);
    return keys().keys[code - KEY_CODE_FIRST].longPressed ? 1 : 0;
}

int ClearKeyLongPress(int code) {
    if (!IsStationKey(code)) return 0;
    std::lock_guard lock(keys().guard);
    keys().keys[code - KEY_CODE_FIRST].longPressed = false;
    return 1;
}

int IsSDCardInserted() {
    // No watcher thread runs yet to keep the flag: the slot is asked directly.
    return access(PF_Path("/dev/mmcblk0").c_str(), F_OK) == 0 ? 1 : 0;
}

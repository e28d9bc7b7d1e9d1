// src/miscellan/keypress.cpp — the long-press machine of the six station keys and the two key
// combinations.
//
// Stopping an OSA timer waits for its thread, and the timer's callback takes the key lock: so
// a timer is never stopped with the lock held. A release instead moves the key to a new
// generation under the lock, and the callback of an older generation does nothing.
#include "keypress.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>

#include "miscellan.h"
#include "osa_Time.h"

namespace {

constexpr std::array<int, 6> kKeys = {KEY_TALK,      KEY_UNLOCK,   KEY_HARDMUTE,
                                      KEY_OPENLIGHT, KEY_SNAPSHOT, KEY_SETTINGS};
constexpr int kRestoreSeconds = 10;
constexpr int kEngineerSeconds = 3;
constexpr WPARAM kRestoreWParam = 4;
constexpr int kGenerationBits = 23;  // what fits the timer argument beside the key index
constexpr unsigned kGenerationMask = (1u << kGenerationBits) - 1;

enum KeyState : int { KEY_IDLE = 0, KEY_PRESSED = 1, KEY_HELD = 2 };

struct KeyEntry {
    int state = KEY_IDLE;
    int timer = -1;
    int longPressed = 0;
    unsigned generation = 0;  // moves on at every press and release
    // What the input engine noted of the finger: when it pressed and released, whether it is down.
    std::uint64_t pressedMs = 0, releasedMs = 0;
    bool down = false;
};

struct Keys {
    std::mutex guard;
    std::array<KeyEntry, kKeys.size()> entries{};
    int restoreSeconds = 0;
    int engineerSeconds = 0;
    KEY_TIMER_OPS ops{OSA_SetTimerOnce, OSA_KillTimer};

    static int OSA_SetTimerOnce(std::uint32_t ms, OSA_TIMER_CALLBACK callback, int argument) {
        constexpr int kOnce = 0, kHighestPriority = 2;
        return OSA_SetTimer(ms, kOnce, callback, argument, kHighestPriority);
    }
};

Keys& keys() {
    static Keys k;
    return k;
}

std::optional<std::size_t> IndexOf(int key) {
    const auto it = std::find(kKeys.begin(), kKeys.end(), key);
    if (it == kKeys.end()) return std::nullopt;
    return static_cast<std::size_t>(it - kKeys.begin());
}

// Under the lock.
std::uint64_t HeldMs(const KeyEntry& e) {
    if (e.pressedMs == 0) return 0;
    const std::uint64_t end = e.down ? GetTimeValEx() : e.releasedMs;
    return end > e.pressedMs ? end - e.pressedMs : 0;
}

// What is left of the hold, but never shorter than a timer can be set for.
std::uint32_t HoldLeftMs(const KeyEntry& e, std::uint32_t holdMs) {
    const std::uint64_t held = HeldMs(e);
    return held + OSA_TIMER_MIN_MS < holdMs ? holdMs - static_cast<std::uint32_t>(held) : OSA_TIMER_MIN_MS;
}

int TimerArgument(std::size_t index, unsigned generation) {
    return static_cast<int>(index | (generation & kGenerationMask) << 8);
}

void __KeyPressLongFunc(int argument) {
    const auto index = static_cast<std::size_t>(argument & 0xFF);
    const unsigned generation = static_cast<unsigned>(argument) >> 8;
    auto& k = keys();
    std::lock_guard lock(k.guard);
    if (index >= k.entries.size()) return;
    KeyEntry& e = k.entries[index];
    if ((e.generation & kGenerationMask) != generation || e.state != KEY_PRESSED) return;
    e.longPressed = 1;
    e.state = KEY_HELD;
    e.timer = -1;
}

// Whether exactly the given keys are held long (state 2) and no other station key is. Under
// the lock.
bool OnlyHeld(const Keys& k, std::initializer_list<int> wanted) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const bool want = std::find(wanted.begin(), wanted.end(), kKeys[i]) != wanted.end();
        if ((k.entries[i].state == KEY_HELD) != want) return false;
    }
    return true;
}

// Counts a second while exactly the combination's keys are held long; true on the second that
// completes it, when the count starts over. Released keys keep the seconds counted. Under the
// lock.
bool CombinationDue(const Keys& k, int& counted, int seconds, std::initializer_list<int> combination) {
    if (!OnlyHeld(k, combination) || ++counted < seconds) return false;
    counted = 0;
    return true;
}

}  // namespace

void ResetKeyPress() {
    auto& k = keys();
    std::lock_guard lock(k.guard);
    for (auto& e : k.entries) e = KeyEntry{0, -1, 0, e.generation + 1, 0, 0, false};
    k.restoreSeconds = 0;
    k.engineerSeconds = 0;
}

void SetKeyTimerOps(const KEY_TIMER_OPS* ops) {
    auto& k = keys();
    std::lock_guard lock(k.guard);
    k.ops = ops != nullptr ? *ops : KEY_TIMER_OPS{Keys::OSA_SetTimerOnce, OSA_KillTimer};
}

int StarKeyLongPress(int key, int down) {
    const auto index = IndexOf(key);
    if (!index) return 0;
    auto& k = keys();
    int stale = -1;
    KEY_TIMER_OPS ops;
    {
        std::lock_guard lock(k.guard);
        ops = k.ops;
        KeyEntry& e = k.entries[*index];
        switch (e.state) {
            case KEY_IDLE:
                if (!down) return 0;
                e.state = KEY_PRESSED;
                ++e.generation;
                e.timer = ops.set(HoldLeftMs(e, KEY_LONGPRESS_MS), __KeyPressLongFunc,
                                  TimerArgument(*index, e.generation));
                break;
            case KEY_PRESSED:
                if (down) return 0;
                // Held long, though a busy thread took the press too late for the timer.
                if (HeldMs(e) >= KEY_LONGPRESS_MS) e.longPressed = 1;
                stale = e.timer;
                e.timer = -1;
                e.state = KEY_IDLE;
                ++e.generation;
                break;
            default:  // held long
                stale = e.timer;
                e.timer = -1;
                if (!down) e.state = KEY_IDLE;
                break;
        }
    }
    if (stale >= 0) ops.kill(stale);
    return 1;
}

void NoteStationKeyEvent(int key, int down, std::uint64_t whenMs) {
    const auto index = IndexOf(key);
    if (!index) return;
    auto& k = keys();
    std::lock_guard lock(k.guard);
    KeyEntry& e = k.entries[*index];
    e.down = down != 0;
    (down != 0 ? e.pressedMs : e.releasedMs) = whenMs;
}

std::uint64_t StationKeyHeldMs(int key) {
    const auto index = IndexOf(key);
    if (!index) return 0;
    auto& k = keys();
    std::lock_guard lock(k.guard);
    return HeldMs(k.entries[*index]);
}

std::uint32_t StationKeyHoldLeftMs(int key, std::uint32_t holdMs) {
    const auto index = IndexOf(key);
    if (!index) return holdMs;
    auto& k = keys();
    std::lock_guard lock(k.guard);
    return HoldLeftMs(k.entries[*index], holdMs);
}

int IsKeyLongPressed(int key) {
    const auto index = IndexOf(key);
    if (!index) return 0;
    auto& k = keys();
    std::lock_guard lock(k.guard);
    return k.entries[*index].longPressed;
}

int ClearKeyLongPress(int key) {
    const auto index = IndexOf(key);
    if (!index) return 0;
    auto& k = keys();
    std::lock_guard lock(k.guard);
    k.entries[*index].longPressed = 0;
    return 1;
}

int DoSpecKeyRestore() {
    auto& k = keys();
    {
        std::lock_guard lock(k.guard);
        if (!CombinationDue(k, k.restoreSeconds, kRestoreSeconds, {KEY_TALK, KEY_SETTINGS})) return 0;
    }
    return BroadcastMsg2MainWin(MSG_SPECKEY_RESTORE, kRestoreWParam, 0);
}

int DoEngineerMode() {
    auto& k = keys();
    {
        std::lock_guard lock(k.guard);
        if (!CombinationDue(k, k.engineerSeconds, kEngineerSeconds,
                            {KEY_ENGINEER_FIRST, KEY_ENGINEER_SECOND}))
            return 0;
        // The keys start over: their releases are plain releases.
        for (int key : {KEY_ENGINEER_FIRST, KEY_ENGINEER_SECOND}) {
            KeyEntry& e = k.entries[*IndexOf(key)];
            e.state = KEY_IDLE;
            e.longPressed = 0;
        }
    }
    return BroadcastMsg2MainWin(MSG_ENGINEER_MODE, 0, 0);
}

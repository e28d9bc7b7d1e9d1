// src/Logic/resend_array.cpp
#include "resend_array.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "call_neighbours.h"
#include "pf_console.h"
#include "phone_common.h"
#include "timerList.h"

namespace {

// Counts the first send too, which is made outside this array. The retry steps take 3 to 2 and 2
// to 1, sending each time; the third step reaches 0 and frees the slot.
constexpr int kTries = 3;
constexpr int kRetryTicks = 6;  // 600 ms

// A slot of zeros is a free one. Filing fills the fields by position, so a new or moved field has
// to be followed in AddToResendArray; the Keltix slot is bound to its own function in the same
// way.
struct RESEND_SLOT {
    int used;
    int tries;
    CALL_MSG_S msg;
    int order;
    int timer;
    int fired;
};

struct RESEND_SLOT_EX {
    int used;
    int tries;
    CALL_MSG_EX_S msg;
    int order;
    int key;
    int timer;
    int fired;  // the retry timer expired and no retry step was made since
};

// Filing and retries run on the call thread, the retry timers on the timer-list thread.
struct Arrays {
    // Held from arming a timer until its id stands in the slot. A timer that expires at once
    // therefore waits in its callback and then finds the slot.
    std::mutex lock;
    std::array<RESEND_SLOT, 15> vallorn{};
    std::array<RESEND_SLOT_EX, 15> keltix{};
};

Arrays& arrays() {
    static Arrays a;
    return a;
}

// The retry timer's id, or -1 when the timer list is full: an order without a timer would wait
// for ever, so it is not kept.
int ArmRetryTimer(int order, TIMER_LIST_CALLBACK callback) {
    const int id = add_timer(kRetryTicks, callback, &order, sizeof order);
    if (id < 0) std::printf("no retry timer for order %d: not kept for retries\n", order);
    return id;
}

// Order 1 carries several call operations that may be pending side by side, so data byte 2 tells
// them apart. Other orders get key 0, which Matches does not look at.
int KeyOf(const CALL_MSG_EX_S& m) {
    return m.order == 1 ? m.data[2] : 0;
}

bool Matches(const RESEND_SLOT_EX& s, int order, int key) {
    return s.used != 0 && s.order == order && (order != 1 || s.key == key);
}

template <typename Slots>
int IndexOfTimer(const Slots& slots, int id) {
    // Free slots are skipped, so an id left behind in one cannot match a running timer.
    const auto it = std::find_if(slots.begin(), slots.end(),
                                 [id](const auto& s) { return s.used != 0 && s.timer == id; });
    return it == slots.end() ? -1 : static_cast<int>(it - slots.begin());
}

template <typename Slots>
int CountPending(const Slots& slots, int order) {
    return static_cast<int>(std::count_if(
        slots.begin(), slots.end(), [order](const auto& s) { return s.used != 0 && s.order == order; }));
}

// Runs on the timer-list thread and only posts. The retry itself is left to the call thread, which
// receives the order as a single byte.
void PostTimeout(const void* data, int len) {
    int order = 0;
    if (data == nullptr || len != sizeof order) return;
    std::memcpy(&order, data, sizeof order);
    const std::array<std::uint8_t, 2> msg = {PRIV_CALL_TIMEOUT, static_cast<std::uint8_t>(order)};
    SendPrivateMsgToCallThr(msg);
}

// One retry step on the first slot that matches and whose retry timer fired (a time-out that
// was posted for an earlier copy never hurries a newer one): the copy goes out again marked as
// a repeat with a new timer, or the slot is freed when its tries are used up or no timer is
// left. 1 sent, 0 freed, -1 none.
template <typename Slot, std::size_t N, typename Match, typename MarkRepeat>
int RetryStep(std::array<Slot, N>& slots, Match match, MarkRepeat markRepeat, TIMER_LIST_CALLBACK callback) {
    // The message is copied under the lock and sent after its release, so the timer callbacks
    // never wait for a socket.
    decltype(Slot::msg) copy;
    {
        std::lock_guard lock(arrays().lock);
        const auto it =
            std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.fired != 0 && match(s); });
        if (it == slots.end()) return -1;
        // An order whose tries are used up goes out no more; the 0 tells the caller that no answer
        // came.
        if (--it->tries < 1) {
            *it = {};
            return 0;
        }
        markRepeat(*it);
        // Cleared together with the new timer: the slot takes no further step until that one
        // expires, even if a second time-out message for the same order is already queued.
        it->fired = 0;
        it->timer = ArmRetryTimer(it->order, callback);
        if (it->timer < 0) {
            *it = {};
            return 0;
        }
        // Taken after markRepeat, so the copy sent carries the repeat mark, as does the one kept
        // for the next try.
        copy = it->msg;
    }
    SendMsgToUartThr(&copy);
    return 1;
}

// Frees a slot, stopping its retry timer unless that fired already (its id may be another
// timer's by now).
template <typename Slot>
void Free(Slot& s) {
    if (s.fired == 0) del_timer(s.timer);
    s = {};
    s.timer = -1;
}

// Frees every pending slot for which keep(slot) is false.
template <typename Slot, std::size_t N, typename Keep>
void FreeAllBut(std::array<Slot, N>& slots, Keep keep) {
    std::lock_guard lock(arrays().lock);
    for (auto& s : slots)
        if (s.used != 0 && !keep(s)) Free(s);
}

constexpr int kHangUp = 2;
constexpr int kHangUpOperEx = 0x82;  // Keltix: the newer range's hang-up travels in order 1

}  // namespace

// Files a message without sending it. An order that is already pending is not looked for, so
// filing it twice takes two slots with a timer each.
int AddToResendArray(const CALL_MSG_S* msg) {
    if (msg == nullptr) return -1;
    auto& a = arrays();
    std::lock_guard lock(a.lock);
    const auto it =
        std::find_if(a.vallorn.begin(), a.vallorn.end(), [](const auto& s) { return s.used == 0; });
    const int index = static_cast<int>(it - a.vallorn.begin());
    PF_Trace("AddToResendArray index=%d\n", index);
    if (it == a.vallorn.end()) return -1;
    // Armed only once a free slot is known, so a full array leaves no timer running without an
    // owner.
    const int timer = ArmRetryTimer(msg->order, NoRecvEndAck_TimeOut);
    if (timer < 0) return -1;
    *it = {1, kTries, *msg, msg->order, timer, 0};
    return 0;
}

int RemoveFromResendArray(int order) {
    auto& a = arrays();
    int freed = 0;
    {
        std::lock_guard lock(a.lock);
        for (auto& s : a.vallorn) {
            if (s.used == 0 || s.order != order) continue;
            Free(s);
            ++freed;
        }
    }
    // Done after the lock is released, so the test's counter runs without holding up the arrays.
    // It is called once per freed slot: an order filed twice counts as two answers.
    const CALL_NEIGHBOURS& test = CallNeighbours();
    if (test.getAutoTestState() && test.isAutoPhoneTestRunning())
        for (int i = 0; i < freed; ++i) test.countPhoneTestAck(order);
    return freed > 0 ? 0 : -1;
}

namespace {

// Sets the same mark as the timer's callback, so the next retry step accepts the slot without
// waiting for the 600 ms to pass. A slot marked before is found again and also gives 0.
template <typename Slots>
int MarkFirstExpired(Slots& slots, int order) {
    std::lock_guard lock(arrays().lock);
    for (auto& s : slots)
        if (s.used != 0 && s.order == order) {
            s.fired = 1;
            return 0;
        }
    return -1;
}

}  // namespace

int MarkResendExpired(int order) {
    return MarkFirstExpired(arrays().vallorn, order);
}

int MarkResendExpiredEx(int order) {
    return MarkFirstExpired(arrays().keltix, order);
}

void ClearResendArrays() {
    FreeAllBut(arrays().vallorn, [](const RESEND_SLOT&) { return false; });
    FreeAllBut(arrays().keltix, [](const RESEND_SLOT_EX&) { return false; });
}

// The hang-up has to outlive its call: the other unit may have missed it, and without the repeats
// it would not learn that the call is over.
void DropCallOrders() {
    FreeAllBut(arrays().vallorn, [](const RESEND_SLOT& s) { return s.order == kHangUp; });
    FreeAllBut(arrays().keltix, [](const RESEND_SLOT_EX& s) {
        return s.order == kHangUp || (s.order == 1 && s.key == kHangUpOperEx);
    });
}

// Meant to follow a time-out: while the timer of the order is still running the slot is not marked
// fired, and the result is -1 with nothing sent.
int ResendFromArray(int order) {
    return RetryStep(
        arrays().vallorn, [order](const auto& s) { return s.used != 0 && s.order == order; },
        [](RESEND_SLOT& s) { s.msg.flag = 1; },  // a repeat
        NoRecvEndAck_TimeOut);
}

int CheckIfHaveCmdIsInSending(int order) {
    auto& a = arrays();
    std::lock_guard lock(a.lock);
    return CountPending(a.vallorn, order) > 0 ? 1 : 0;
}

int GetResendFrameId(int order) {
    auto& a = arrays();
    std::lock_guard lock(a.lock);
    // Searched from the end, so with several slots of the order the one with the highest index
    // answers.
    const auto it = std::find_if(a.vallorn.rbegin(), a.vallorn.rend(),
                                 [order](const auto& s) { return s.used != 0 && s.order == order; });
    return it == a.vallorn.rend() ? 0 : it->msg.frameid;
}

int AddToResendArrayEx(const CALL_MSG_EX_S* msg) {
    if (msg == nullptr) return -1;
    auto& a = arrays();
    std::lock_guard lock(a.lock);
    const auto it = std::find_if(a.keltix.begin(), a.keltix.end(), [](const auto& s) { return s.used == 0; });
    if (it == a.keltix.end()) return -1;
    const int timer = ArmRetryTimer(msg->order, NoRecvEndAck_TimeOutEx);
    if (timer < 0) return -1;
    *it = {1, kTries, *msg, msg->order, KeyOf(*msg), timer, 0};
    return 0;
}

// Frees one slot only, unlike the Vallorn function; further copies of the same operation keep
// their timers and go on being repeated.
int RemoveFromResendArrayEx(int order, int key) {
    auto& a = arrays();
    std::lock_guard lock(a.lock);
    const auto it =
        std::find_if(a.keltix.begin(), a.keltix.end(), [&](const auto& s) { return Matches(s, order, key); });
    if (it == a.keltix.end()) return -1;
    Free(*it);
    return 0;
}

int ResendFromArrayEx(int order, int key) {
    return RetryStep(
        arrays().keltix, [&](const auto& s) { return Matches(s, order, key); },
        [](RESEND_SLOT_EX& s) { s.msg.flag7 = 1; },  // a repeat
        NoRecvEndAck_TimeOutEx);
}

int CheckIfHaveCmdIsInSendingEx(int order) {
    auto& a = arrays();
    std::lock_guard lock(a.lock);
    return CountPending(a.keltix, order) > 0 ? 1 : 0;
}

// More than a query for order 1: it also thins out the slots of that operation to the first one,
// so the caller changes the array by asking.
int GetResendFrameIdEx(int order, int key) {
    auto& a = arrays();
    std::lock_guard lock(a.lock);
    if (order != 1) {
        const auto it = std::find_if(a.keltix.rbegin(), a.keltix.rend(),
                                     [order](const auto& s) { return s.used != 0 && s.order == order; });
        return it == a.keltix.rend() ? -1 : it->msg.frameid;
    }
    int frameId = -1;
    for (auto& s : a.keltix) {
        if (!Matches(s, order, key)) continue;
        // -1 doubles as "none found yet": the first match gives the id, and each later one is
        // released.
        if (frameId < 0)
            frameId = s.msg.frameid;
        else
            s = {};  // a duplicate: its timer, when it fires, finds no slot and does nothing
    }
    return frameId;
}

// The time-out message brings the order alone. For order 1 this yields the operation to hand to
// ResendFromArrayEx, and it has to be asked before that call, which takes the fired mark away
// again.
int GetExpiredKeyEx(int order) {
    auto& a = arrays();
    std::lock_guard lock(a.lock);
    const auto it = std::find_if(a.keltix.begin(), a.keltix.end(), [order](const auto& s) {
        return s.used != 0 && s.order == order && s.fired != 0;
    });
    return it == a.keltix.end() ? -1 : it->key;
}

int NoRecvEndAck_TimeOut(int id, void* data, int len) {
    {
        auto& a = arrays();
        std::lock_guard lock(a.lock);
        const int index = IndexOfTimer(a.vallorn, id);
        // The slot was answered, dropped or armed with another timer before this callback got the
        // lock; posting now would report a time-out for nothing.
        if (index < 0) return 0;
        a.vallorn[static_cast<std::size_t>(index)].fired = 1;
    }
    // Posted after the mark is set and the lock released, so the call thread finds the slot fired
    // when it handles the message.
    PostTimeout(data, len);
    return 0;
}

// The Keltix twin: only the array searched differs. The message posted has the same form, so the
// call thread tells the two apart by the running protocol.
int NoRecvEndAck_TimeOutEx(int id, void* data, int len) {
    {
        auto& a = arrays();
        std::lock_guard lock(a.lock);
        const int index = IndexOfTimer(a.keltix, id);
        if (index < 0) return 0;
        a.keltix[static_cast<std::size_t>(index)].fired = 1;
    }
    PostTimeout(data, len);
    return 0;
}

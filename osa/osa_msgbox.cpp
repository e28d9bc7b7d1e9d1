// osa/osa_msgbox.cpp
#include "osa_msgbox.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "osa.h"
#include "osa_mem.h"

namespace {

// tail stops here, so the last cell of the array is never filled and Full() turns true one cell
// early.
constexpr int kFullTail = OSA_MSGBOX_CELLS - 1;
constexpr int kMaxFetch = 8192;
// A sender facing a full box sleeps at most 3 rounds of 10 ms, about 30 ms, before its last try.
constexpr int kFullRounds = 3;
constexpr unsigned kPaceMs = 10;

// Payloads come from MemMalloc and must go back through MemFree, which knows them by its table.
struct MemFreeDeleter {
    void operator()(void* p) const { MemFree(p); }
};

// A cell goes from empty to unread to read, and is emptied again only by a purge or the end of the
// box. A message sent without payload has a null payload and len 0.
struct Cell {
    int id = 0;  // 0: empty
    int len = 0;
    std::unique_ptr<void, MemFreeDeleter> payload;
    int read = 0;
};

// Messages lie packed and oldest first in the cells from head up to tail. Sending appends at tail,
// peeking reports the first unread one, fetching copies its payload and marks it read, and purging
// closes the gap. A read message still takes up its cell, so an owner that never purges ends with
// a full box.
struct OSA_MSGBOX_S {
    std::uint32_t magic = 0;
    std::array<Cell, OSA_MSGBOX_CELLS> cells;
    int head = 0;
    int tail = 0;  // the next free cell, and the number of cells in use
    int count = 0;
    OSA_ThrHndl owner = 0;
    std::mutex lock;  // guards cells, tail and count
    OSA_COND_EVENT_S event{};

    ~OSA_MSGBOX_S() { OSA_CondEventDeInit(&event); }
    bool Full() const { return tail >= kFullTail || count >= OSA_MSGBOX_CELLS; }
};
using BoxRef = std::shared_ptr<OSA_MSGBOX_S>;

struct Boxes {
    std::mutex guard;
    std::map<int, BoxRef> live;  // a caller keeps its box alive while it works on it
    // Handles start at 1 and wrap back to 1 after INT_MAX, which keeps clear of 0 and -1, the
    // values __ValidMsgBox rejects.
    int next = 1;
};
Boxes& boxes() {
    static Boxes b;
    return b;
}

[[noreturn]] void OutOfMemory(const char* where) {
    std::fprintf(stderr, "%s: out of memory\n", where);
    std::abort();
}

// Returns a shared reference taken under the guard, so the box and its event outlive a concurrent
// OSA_DeInitMsgBox. Such a caller must check magic again under the box lock.
BoxRef __ValidMsgBox(int handle) {
    if (handle == 0 || handle == -1) return nullptr;
    Boxes& b = boxes();
    std::lock_guard lock(b.guard);
    auto it = b.live.find(handle);
    if (it == b.live.end() || it->second->magic != OSA_MSGBOX_MAGIC) return nullptr;
    return it->second;
}

// The way in for peek, fetch and purge; sending and closing use __ValidMsgBox alone and skip the
// owner comparison.
BoxRef OwnedBox(int handle) {
    BoxRef box = __ValidMsgBox(handle);
    return box != nullptr && OSA_thrCompare(&box->owner, nullptr) ? box : nullptr;
}

// The first unread message (under the box lock): reports it and marks a message without
// payload read, since no fetch ever will. False when there is none.
bool TakeFirstUnread(OSA_MSGBOX_S& box, int* id, int* len) {
    for (int i = box.head; i < box.tail; ++i) {
        Cell& c = box.cells[static_cast<std::size_t>(i)];
        if (c.id == 0 || c.read) continue;
        *id = c.id;
        *len = c.len;
        if (c.payload == nullptr) c.read = 1;
        return true;
    }
    return false;
}

}  // namespace

int OSA_InitMsgBox(OSA_ThrHndl* owner) {
    if (owner == nullptr) return -1;
    auto box = std::make_shared<OSA_MSGBOX_S>();
    if (OSA_CondEventInit(&box->event) != 0) return -1;
    box->owner = *owner;
    // The box is complete before it enters the map, where other threads can find it.
    box->magic = OSA_MSGBOX_MAGIC;
    Boxes& b = boxes();
    std::lock_guard lock(b.guard);
    const int handle = b.next;
    b.next = b.next == INT_MAX ? 1 : b.next + 1;
    b.live.emplace(handle, std::move(box));
    return handle;
}

int OSA_DeInitMsgBox(int handle) {
    BoxRef box = __ValidMsgBox(handle);
    if (box == nullptr) return 0;
    {
        Boxes& b = boxes();
        std::lock_guard lock(b.guard);
        // Unlisting comes first so that no new caller gets the box; clearing magic then turns away
        // those already holding a reference.
        b.live.erase(handle);
    }
    {
        std::lock_guard lock(box->lock);
        box->magic = 0;
        for (Cell& c : box->cells) c = Cell{};
        box->tail = box->count = 0;
    }
    OSA_SetCondEvent(&box->event);  // an owner waiting on it wakes and finds the box gone
    return 1;
}

// Id 0 is refused because it marks an empty cell. A null payload or len 0 queues a message of the
// id alone.
int OSA_SendMessageEx(int handle, int id, const void* payload, int len) {
    if (id == 0 || len < 0 || len > OSA_MSGBOX_MAX_PAYLOAD) return 0;
    BoxRef box = __ValidMsgBox(handle);
    if (box == nullptr) return 0;
    for (int round = 0; round < kFullRounds; ++round) {
        {
            std::lock_guard lock(box->lock);
            if (!box->Full()) break;
        }
        OSA_SetCondEvent(&box->event);  // let the owner drain it
        OSA_SleepMs(kPaceMs);
    }
    {
        std::lock_guard lock(box->lock);
        // The lock was released since the loop saw room, so another sender may have filled the box
        // or its owner closed it.
        if (box->magic != OSA_MSGBOX_MAGIC || box->Full()) return 0;
        Cell& c = box->cells[static_cast<std::size_t>(box->tail)];  // the next free cell
        c.id = id;
        c.read = 0;
        c.len = 0;
        if (payload != nullptr && len > 0) {
            c.payload.reset(MemMalloc(len));
            // MemMalloc also gives null when its table of 2048 blocks is full, so that ends the
            // program here too.
            if (c.payload == nullptr) OutOfMemory("__MsgCellAdd");
            MemCopy(c.payload.get(), payload, len);
            c.len = len;
        }
        box->tail = std::min(box->tail + 1, kFullTail);
        box->count = std::min(box->count + 1, OSA_MSGBOX_CELLS);
    }
    if (OSA_SetCondEvent(&box->event) != 0) return 0;
    OSA_SleepMs(kPaceMs);  // paces senders and lets the owner run
    return 1;
}

// A time-out of -1 waits without limit and 0 looks once. A message with payload stays unread, so
// peeking again reports the same one until OSA_GetMessageData takes it.
int OSA_PeekMessageEx(int handle, int* id, int* len, int timeoutMs) {
    if (id == nullptr || len == nullptr || timeoutMs < -1) return -1;
    BoxRef box = OwnedBox(handle);
    if (box == nullptr) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard lock(box->lock);
            if (box->magic != OSA_MSGBOX_MAGIC) return -1;
            if (TakeFirstUnread(*box, id, len)) return 1;
        }
        // A signal left from a message found without waiting wakes the wait early: wait again
        // for what remains of the time-out.
        int waitMs = -1;
        if (timeoutMs >= 0) {
            // Rounding up keeps a remainder below 1 ms from counting as expired: with 50 ms asked
            // and a wake after 20.4 ms, 29.6 ms are left and the next wait is 30.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return -1;
            waitMs = static_cast<int>(left.count());
        }
        if (OSA_WaitCondEvent(&box->event, waitMs) != 0) return -1;
    }
}

int OSA_PeekMessage(int handle, int* id, int* len) {
    return OSA_PeekMessageEx(handle, id, len, -1) == 1 ? 1 : 0;
}

int OSA_GetMessageData(int handle, int id, void* dst, int len) {
    if (dst == nullptr || len < 1 || len > kMaxFetch) return -1;
    BoxRef box = OwnedBox(handle);
    if (box == nullptr) return -1;
    std::lock_guard lock(box->lock);
    for (int i = box->head; i < box->tail; ++i) {
        Cell& c = box->cells[static_cast<std::size_t>(i)];
        if (c.id != id || c.payload == nullptr || c.read) continue;
        // The length must match exactly, as peek reported it. On a mismatch the message stays
        // unread and later ones with the same id are not tried.
        if (c.len != len) return -1;
        MemCopy(dst, c.payload.get(), len);
        c.read = 1;
        return len;
    }
    return -1;
}

// Removes the oldest message with this id that has been read; an unread one is never dropped, and
// 0 is returned when none qualifies.
int OSA_PurgeMessage(int handle, int id) {
    BoxRef box = OwnedBox(handle);
    if (box == nullptr) return 0;
    std::lock_guard lock(box->lock);
    const auto first = box->cells.begin() + box->head;
    const auto end = box->cells.begin() + box->tail;
    const auto it = std::find_if(first, end, [&](const Cell& c) { return c.id == id && c.read; });
    if (it == end) return 0;
    // With four messages and the second purged, the third and fourth move down one cell, the
    // purged payload is freed by the overwrite, and tail goes from 4 to 3.
    std::move(it + 1, end, it);  // closes the gap; the moved-from last cell is left empty
    *(end - 1) = Cell{};
    box->tail = std::max(box->tail - 1, 0);
    box->count = std::max(box->count - 1, 0);
    return 1;
}

// Prints nothing; it only tells whether the handle names a live box.
int PrintMsgBox(int handle) {
    return __ValidMsgBox(handle) != nullptr ? 1 : 0;
}

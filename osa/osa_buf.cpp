// osa/osa_buf.cpp
#include "osa_buf.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cmem.h"
#include "osa.h"
#include "osa_mem.h"
#include "pf_console.h"

namespace {

// Manages media buffers and the blocking integer queues that pass them between threads. A table
// holds buffer records and two queues of ids: a producer takes an id from the empty queue, fills
// that buffer and puts the id in the full queue, and a consumer returns it the other way. Only ids
// travel, while the records stay in the table. Media_bufAlloc builds the queues and then attaches
// memory from the heap or CMEM; Media_bufFree undoes both. Each queue guards its indices and count
// with its own mutex.
constexpr int kBufferAlignment = 32;

bool ValidId(const OSA_BUFTAB_S* tab, int id) {
    return tab != nullptr && id >= 0 && id < tab->numBuf;
}

OSA_BUF_DIMS_S BaseDims(const Buffer_Attrs& a) {
    return {0, 0, a.width, a.height, a.lineLength};
}

// The size is tested while still signed, since a negative one would turn into a huge size_t.
std::uint8_t* CmemAlloc(int size, int alignment, int flags) {
    if (size <= 0 || alignment < 0) return nullptr;
    const CMEM_AllocParams params{CMEM_POOL, flags, static_cast<std::size_t>(alignment)};
    return static_cast<std::uint8_t*>(CMEM_alloc(static_cast<std::size_t>(size), &params));
}

// Frees a buffer's block by its memory type and forgets it.
void FreeData(OSA_BUFFER_S& b) {
    if (b.userAddr == nullptr) return;
    if (b.memType == OSA_MEM_TYPE_HEAP)
        MemFree(b.userAddr);
    else
        OSA_cmemFree(b.userAddr);
    // Clearing the pointer makes a second call on the same record do nothing.
    b.userAddr = nullptr;
    b.physAddr = 0;
}

// Takes an id from one queue of the table and hands the caller's (unless -1) to the other.
int Switch(OSA_QUE_S* from, OSA_QUE_S* to, int* id) {
    int taken = -1;
    // Timeout 0 means this does not wait. If the source queue is empty the caller keeps its
    // present id, because nothing is handed over until a replacement has been taken.
    const int result = OSA_queGet(from, &taken, 0);
    if (result != 0) return result;
    if (*id != -1) OSA_quePut(to, *id, 1);
    *id = taken;
    return result;
}

// A field of a buffer record, or the given value for a null record.
template <typename T>
T Get(const OSA_BUFFER_S* buf, T OSA_BUFFER_S::*field, T none) {
    return buf != nullptr ? buf->*field : none;
}

// Sets a field of a buffer record: 0, or -1 for a null record.
int Set(OSA_BUFFER_S* buf, int OSA_BUFFER_S::*field, int value) {
    if (buf == nullptr) return -1;
    buf->*field = value;
    return 0;
}

}  // namespace

const Buffer_Attrs Buffer_Attrs_DEFAULT = {0, 0, 0, 0, 0, 0};

// The record comes from the heap and its data block from CMEM, so a failed data allocation must
// give the record back. Release the pair with OSA_bufferDelete.
OSA_BUFFER_S* OSA_bufferCreate(int size, const Buffer_Attrs* attrs) {
    auto* buf = static_cast<OSA_BUFFER_S*>(MemMalloc(sizeof(OSA_BUFFER_S)));
    if (buf == nullptr) return nullptr;
    std::memset(buf, 0, sizeof *buf);
    const Buffer_Attrs& a = attrs != nullptr ? *attrs : Buffer_Attrs_DEFAULT;
    buf->size = size;
    buf->colorSpace = a.colorSpace;
    buf->baseDims = BaseDims(a);
    buf->userAddr = OSA_cmemAlloc(size, kBufferAlignment);
    if (buf->userAddr == nullptr) {
        MemFree(buf);
        return nullptr;
    }
    buf->physAddr = OSA_cmemGetPhys(buf->userAddr);
    return buf;
}

int OSA_bufferDelete(OSA_BUFFER_S* buf) {
    if (buf == nullptr) return -1;
    if (buf->userAddr != nullptr) OSA_cmemFree(buf->userAddr);
    MemFree(buf);
    return 0;
}

std::uint8_t* OSA_bufferGetUserPtr(OSA_BUFFER_S* buf) {
    return Get(buf, &OSA_BUFFER_S::userAddr, static_cast<std::uint8_t*>(nullptr));
}
// A null record gives OSA_PHYS_NONE, whereas a record without a data block holds 0.
std::uint32_t OSA_bufferGetPhysPtr(OSA_BUFFER_S* buf) {
    return Get(buf, &OSA_BUFFER_S::physAddr, OSA_PHYS_NONE);
}

// Replaces the address without freeing the former block, which stays the caller's concern. The
// physical address is looked up again so that the two keep describing the same memory.
int OSA_bufferSetUserPtr(OSA_BUFFER_S* buf, std::uint8_t* ptr) {
    if (buf == nullptr) return 0;
    buf->userAddr = ptr;
    buf->physAddr = ptr != nullptr ? OSA_cmemGetPhys(ptr) : 0;
    return 0;
}

int OSA_bufferGetSize(OSA_BUFFER_S* buf) {
    return Get(buf, &OSA_BUFFER_S::size, -1);
}
int OSA_bufferSetSize(OSA_BUFFER_S* buf, int size) {
    return Set(buf, &OSA_BUFFER_S::size, size);
}
int OSA_bufferGetNumBytesUsed(OSA_BUFFER_S* buf) {
    return Get(buf, &OSA_BUFFER_S::bytesUsed, -1);
}
int OSA_bufferSetNumBytesUsed(OSA_BUFFER_S* buf, int n) {
    return Set(buf, &OSA_BUFFER_S::bytesUsed, n);
}
int OSA_bufferGetColorSpace(OSA_BUFFER_S* buf) {
    return Get(buf, &OSA_BUFFER_S::colorSpace, -1);
}
int OSA_bufferGetId(OSA_BUFFER_S* buf) {
    return Get(buf, &OSA_BUFFER_S::id, -1);
}

void OSA_bufferGetDimensions(OSA_BUFFER_S* buf, OSA_BUF_DIMS_S* out) {
    if (buf == nullptr || out == nullptr) return;
    // Dimensions set by the caller win as a whole once width, height or lineLength is non-zero;
    // the other two fields alone do not count. Otherwise the creation dimensions apply, which is
    // how OSA_bufferResetDimensions restores them by zeroing.
    const OSA_BUF_DIMS_S& set = buf->setDims;
    *out = set.width != 0 || set.height != 0 || set.lineLength != 0 ? set : buf->baseDims;
}

void OSA_bufferSetDimensions(OSA_BUFFER_S* buf, const OSA_BUF_DIMS_S* dims) {
    if (buf != nullptr && dims != nullptr) buf->setDims = *dims;
}

void OSA_bufferResetDimensions(OSA_BUFFER_S* buf) {
    if (buf != nullptr) buf->setDims = OSA_BUF_DIMS_S{};
}

int OSA_queCreate(OSA_QUE_S* que, int length) {
    if (que == nullptr || length <= 0) return -1;
    que->readIdx = que->writeIdx = que->count = 0;
    que->len = length;
    que->queue = static_cast<int*>(MemMalloc(length * static_cast<int>(sizeof(int))));
    if (que->queue == nullptr) return -1;
    pthread_condattr_t attr;
    // The status codes are ORed together, so a non-zero result says that some step failed but not
    // which one.
    int status = pthread_mutex_init(&que->lock, nullptr);
    status |= pthread_condattr_init(&attr);
    status |= pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);  // time-outs never follow the wall clock
    status |= pthread_cond_init(&que->condRd, &attr);
    status |= pthread_cond_init(&que->condWr, &attr);
    pthread_condattr_destroy(&attr);
    return status;
}

// No thread may still be using or waiting on the queue, as its storage, conditions and mutex all
// go away here.
int OSA_queDelete(OSA_QUE_S* que) {
    if (que == nullptr) return -1;
    MemFree(que->queue);
    que->queue = nullptr;
    pthread_cond_destroy(&que->condRd);
    pthread_cond_destroy(&que->condWr);
    pthread_mutex_destroy(&que->lock);
    return 0;
}

// wait is a yes/no choice, not a time: 0 returns -1 at once on a full queue, and another value
// blocks until a reader makes room.
int OSA_quePut(OSA_QUE_S* que, int value, int wait) {
    if (que == nullptr) return -1;
    pthread_mutex_lock(&que->lock);
    int result = -1;
    for (;;) {
        if (que->count < que->len) {
            que->queue[que->writeIdx] = value;
            // The index wraps round the ring: with len 4, slot 3 is followed by slot 0. The
            // separate count tells a full ring from an empty one, as both have equal indices.
            que->writeIdx = (que->writeIdx + 1) % que->len;
            ++que->count;
            pthread_cond_signal(&que->condRd);
            result = 0;
            break;
        }
        // The wait releases the mutex while asleep and holds it again on return. The loop then
        // tests the count afresh, since a wake-up does not promise that a slot is still free.
        if (wait == 0 || pthread_cond_wait(&que->condWr, &que->lock) != 0) break;
    }
    pthread_mutex_unlock(&que->lock);
    return result;
}

// A negative timeout waits without limit, 0 only looks, and a positive one bounds the wait in
// milliseconds. An empty queue gives -1 for 0 but OSA_EQUE_TIMEOUT once a bounded wait runs out.
// On failure *value is not written.
int OSA_queGet(OSA_QUE_S* que, int* value, int timeoutMs) {
    if (que == nullptr || value == nullptr) return OSA_EPARAM;
    timespec deadline{};
    if (timeoutMs > 0) {
        // One deadline for the whole call: a wake-up that finds nothing does not extend it.
        if (clock_gettime(CLOCK_MONOTONIC, &deadline) != 0) return OSA_ESYS;
        deadline.tv_sec += timeoutMs / 1000;
        deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
        // tv_nsec must stay below one second. With 900000000 ns on the clock and a timeout of 1250
        // ms the sum is 1150000000, which becomes one more second and 150000000 ns.
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
    }
    pthread_mutex_lock(&que->lock);
    int result = 0;
    for (;;) {
        if (que->count > 0) {
            *value = que->queue[que->readIdx];
            que->readIdx = (que->readIdx + 1) % que->len;
            --que->count;
            pthread_cond_signal(&que->condWr);
            break;
        }
        if (timeoutMs == 0) {
            result = -1;
            break;
        }
        // The deadline is absolute and on the monotonic clock, the same one OSA_queCreate gave the
        // condition; the two must agree.
        const int status = timeoutMs < 0 ? pthread_cond_wait(&que->condRd, &que->lock)
                                         : pthread_cond_timedwait(&que->condRd, &que->lock, &deadline);
        if (status == ETIMEDOUT) {
            result = OSA_EQUE_TIMEOUT;
            break;
        }
        if (status != 0) {
            result = -1;
            break;
        }
    }
    pthread_mutex_unlock(&que->lock);
    return result;
}

int OSA_bufTabCreate(OSA_BUFTAB_S* tab) {
    if (tab == nullptr || tab->numBuf < 0 || tab->numBuf > OSA_BUF_NUM_MAX) return -1;
    // The caller fills in these four settings beforehand. They are saved across the memset that
    // wipes everything else, so calling this on a table in use would lose its buffers and queues.
    const int numBuf = tab->numBuf, bufSize = tab->bufSize, memType = tab->memType, noAlloc = tab->noAlloc;
    std::memset(static_cast<void*>(tab), 0, sizeof *tab);
    tab->numBuf = numBuf;
    tab->bufSize = bufSize;
    tab->memType = memType;
    tab->noAlloc = noAlloc;
    int status = OSA_queCreate(&tab->emptyQue, numBuf);
    if (status != 0) return status;
    status = OSA_queCreate(&tab->fullQue, numBuf);
    if (status != 0) {
        OSA_queDelete(&tab->emptyQue);
        return status;
    }
    // Every buffer starts out empty. The queue is exactly numBuf long, so these puts never wait.
    for (int id = 0; id < numBuf; ++id) OSA_quePut(&tab->emptyQue, id, 1);
    return 0;
}

int OSA_bufTabDelete(OSA_BUFTAB_S* tab) {
    if (tab == nullptr) return -1;
    // A bitwise OR, so that the second queue is deleted even when the first delete reports an
    // error; || would skip it.
    return OSA_queDelete(&tab->emptyQue) | OSA_queDelete(&tab->fullQue);
}

int OSA_bufGetEmpty(OSA_BUFTAB_S* tab, int* id, int timeoutMs) {
    if (tab == nullptr || id == nullptr) return -1;
    const int result = OSA_queGet(&tab->emptyQue, id, timeoutMs);
    // OSA_queGet leaves the id alone on failure, so it is set to -1 here lest the caller go on
    // with an old one.
    if (result != 0) *id = -1;
    return result;
}

int OSA_bufGetFull(OSA_BUFTAB_S* tab, int* id, int timeoutMs) {
    if (tab == nullptr || id == nullptr) return -1;
    const int result = OSA_queGet(&tab->fullQue, id, timeoutMs);
    if (result != 0) *id = -1;
    return result;
}

// The queue has room for each id once, so the put finds space as long as an id is returned only by
// its holder and only once.
int OSA_bufPutEmpty(OSA_BUFTAB_S* tab, int id) {
    return ValidId(tab, id) ? OSA_quePut(&tab->emptyQue, id, 1) : -1;
}

int OSA_bufPutFull(OSA_BUFTAB_S* tab, int id) {
    return ValidId(tab, id) ? OSA_quePut(&tab->fullQue, id, 1) : -1;
}

// The producer's step: trades a filled buffer for an empty one without waiting. An id of -1 means
// that none is held yet, so the call only takes.
int OSA_bufSwitchFull(OSA_BUFTAB_S* tab, int* id) {
    return tab != nullptr && id != nullptr ? Switch(&tab->emptyQue, &tab->fullQue, id) : -1;
}

// The consumer's step: hands back a used buffer and takes the next filled one, by the same rules.
int OSA_bufSwitchEmpty(OSA_BUFTAB_S* tab, int* id) {
    return tab != nullptr && id != nullptr ? Switch(&tab->fullQue, &tab->emptyQue, id) : -1;
}

OSA_BUFFER_S* OSA_bufGetHandle(OSA_BUFTAB_S* tab, int id) {
    return ValidId(tab, id) ? &tab->bufInfo[static_cast<std::size_t>(id)] : nullptr;
}

int Media_bufAlloc(OSA_BUFTAB_S* tab, const Buffer_Attrs* attrs) {
    if (tab == nullptr) return -1;
    // Must come before the loop, because creating the table zeroes the records filled in below. A
    // table with numBuf 0 gets no queues and the call returns 0.
    if (tab->numBuf != 0 && OSA_bufTabCreate(tab) != 0) return -1;
    for (int id = 0; id < tab->numBuf; ++id) {
        OSA_BUFFER_S& b = tab->bufInfo[static_cast<std::size_t>(id)];
        b.id = id;
        b.size = tab->bufSize;
        b.memType = tab->memType;
        if (attrs != nullptr) {
            b.colorSpace = attrs->colorSpace;
            b.baseDims = BaseDims(*attrs);
        }
        // With noAlloc the records have no memory of their own; addresses can be attached later
        // with OSA_bufferSetUserPtr.
        if (tab->noAlloc) continue;
        if (tab->memType == OSA_MEM_TYPE_HEAP) {
            b.userAddr = static_cast<std::uint8_t*>(MemMalloc(tab->bufSize));
        } else {
            b.userAddr = OSA_cmemAlloc(tab->bufSize, kBufferAlignment);
            b.physAddr = OSA_cmemGetPhys(b.userAddr);
        }
        // Blocks allocated before this one stay in place along with the queues. Media_bufFree
        // releases them, since FreeData passes over null addresses.
        if (b.userAddr == nullptr) return -1;
    }
    return 0;
}

int Media_bufFree(OSA_BUFTAB_S* tab) {
    if (tab == nullptr || tab->numBuf == 0) return -1;
    // Memory attached to a noAlloc table belongs to whoever supplied it, so only the queues are
    // torn down.
    if (!tab->noAlloc)
        for (int id = 0; id < tab->numBuf; ++id) FreeData(tab->bufInfo[static_cast<std::size_t>(id)]);
    return OSA_bufTabDelete(tab);
}

OSA_BUFFER_S* Media_bufGetEmpty(OSA_BUFTAB_S* tab, int* id, int timeoutMs) {
    if (id == nullptr) return nullptr;
    *id = -1;
    return OSA_bufGetEmpty(tab, id, timeoutMs) == 0 ? OSA_bufGetHandle(tab, *id) : nullptr;
}

OSA_BUFFER_S* Media_bufGetFull(OSA_BUFTAB_S* tab, int* id, int timeoutMs) {
    if (id == nullptr) return nullptr;
    *id = -1;
    return OSA_bufGetFull(tab, id, timeoutMs) == 0 ? OSA_bufGetHandle(tab, *id) : nullptr;
}

// When the record is returned its id is already queued, so another thread may have taken the
// buffer by then.
OSA_BUFFER_S* Media_bufPutEmpty(OSA_BUFTAB_S* tab, int id) {
    return OSA_bufPutEmpty(tab, id) == 0 ? OSA_bufGetHandle(tab, id) : nullptr;
}

OSA_BUFFER_S* Media_bufPutFull(OSA_BUFTAB_S* tab, int id) {
    return OSA_bufPutFull(tab, id) == 0 ? OSA_bufGetHandle(tab, id) : nullptr;
}

std::uint8_t* OSA_cmemAlloc(int size, int alignment) {
    // Uncached memory lets hardware that works on the physical address see the CPU's writes
    // without cache maintenance.
    return CmemAlloc(size, alignment, CMEM_NONCACHED);
}
std::uint8_t* OSA_cmemAllocCached(int size, int alignment) {
    return CmemAlloc(size, alignment, CMEM_CACHED);
}

int OSA_cmemFree(std::uint8_t* ptr) {
    if (ptr == nullptr) return -1;
    const CMEM_AllocParams params{CMEM_POOL, CMEM_NONCACHED, kBufferAlignment};
    return CMEM_free(ptr, &params);
}

std::uint32_t OSA_cmemGetPhys(std::uint8_t* ptr) {
    return ptr != nullptr ? CMEM_getPhys(ptr) : 0;
}

int OSA_cmemTestMain(int argc, char** argv) {
    CMEM_init();
    if (argc >= 3 && argv != nullptr && argv[2] != nullptr) {
        const long size = std::strtol(argv[2], nullptr, 10);
        // Keeps the size within int before the cast. If the allocation fails, the trace shows
        // physical address 0 and the free call just returns -1.
        if (size > 0 && size <= 0x7FFFFFFF) {
            std::uint8_t* block = OSA_cmemAlloc(static_cast<int>(size), kBufferAlignment);
            PF_Trace("cmem: %ld bytes at physical 0x%08x\n", size, OSA_cmemGetPhys(block));
            OSA_cmemFree(block);
        }
    }
    CMEM_exit();
    return 0;
}

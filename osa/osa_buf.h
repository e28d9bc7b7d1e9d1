// osa/osa_buf.h — media buffers, blocking queues of ids, buffer tables and contiguous memory.
//
// A producer thread takes an empty buffer id, fills the buffer and puts the id on the full
// queue; a consumer takes it from there and gives it back. The id carries the ownership.
#pragma once
#include <pthread.h>

#include <array>
#include <cstdint>

constexpr int OSA_BUF_NUM_MAX = 32;
constexpr int OSA_BUF_CHUNK_MAX = 16;
constexpr int OSA_MEM_TYPE_HEAP = 1;  // tracked heap memory; any other memory type is contiguous
constexpr std::uint32_t OSA_PHYS_NONE = 0xFFFFFFFF;

struct OSA_BUF_DIMS_S {
    int x, y, width, height, lineLength;
};

// Creation attributes of a buffer.
struct Buffer_Attrs {
    int colorSpace;
    int x, y, width, height, lineLength;
};
extern const Buffer_Attrs Buffer_Attrs_DEFAULT;  // all 0

struct OSA_BUFFER_S {
    int size;                // bytes allocated
    int bytesUsed;           // bytes of valid data
    int memType;             // OSA_MEM_TYPE_HEAP, else contiguous memory
    int timeStamp;           // of an encoded frame, 90 kHz units
    int frameType;           // of an encoded frame (3 = IDR)
    std::uint32_t physAddr;  // of userAddr; 0 for heap memory
    std::uint8_t* userAddr;
    OSA_BUF_DIMS_S baseDims;  // from creation; x and y are 0
    OSA_BUF_DIMS_S setDims;   // overriding ones; all 0 when not set
    int colorSpace;
    int id;                                       // index in its table
    int numChunks;                                // 0..OSA_BUF_CHUNK_MAX
    std::array<int, OSA_BUF_CHUNK_MAX> chunkLen;  // back to back from the start of the data
};

struct OSA_QUE_S {
    int readIdx, writeIdx, len, count;
    int* queue;  // len entries, tracked memory
    pthread_mutex_t lock;
    pthread_cond_t condRd;  // not empty
    pthread_cond_t condWr;  // not full
};

struct OSA_BUFTAB_S {
    std::array<OSA_BUFFER_S, OSA_BUF_NUM_MAX> bufInfo;
    OSA_QUE_S emptyQue;
    OSA_QUE_S fullQue;
    // Set by the owner before Media_bufAlloc.
    int numBuf;  // 0..OSA_BUF_NUM_MAX
    int bufSize;
    int memType;
    int noAlloc;  // 1: the owner attaches its own blocks with OSA_bufferSetUserPtr
};

// Buffer records (the result in brackets is that of a null record).
OSA_BUFFER_S* OSA_bufferCreate(int size, const Buffer_Attrs* attrs);   // contiguous data; null on failure
int OSA_bufferDelete(OSA_BUFFER_S* buf);                               // 0 (-1)
std::uint8_t* OSA_bufferGetUserPtr(OSA_BUFFER_S* buf);                 // (null)
std::uint32_t OSA_bufferGetPhysPtr(OSA_BUFFER_S* buf);                 // (OSA_PHYS_NONE)
int OSA_bufferSetUserPtr(OSA_BUFFER_S* buf, std::uint8_t* ptr);        // also its physical address; 0 (0)
int OSA_bufferGetSize(OSA_BUFFER_S* buf);                              // (-1)
int OSA_bufferSetSize(OSA_BUFFER_S* buf, int size);                    // 0 (-1)
int OSA_bufferGetNumBytesUsed(OSA_BUFFER_S* buf);                      // (-1)
int OSA_bufferSetNumBytesUsed(OSA_BUFFER_S* buf, int n);               // 0 (-1)
int OSA_bufferGetColorSpace(OSA_BUFFER_S* buf);                        // (-1)
int OSA_bufferGetId(OSA_BUFFER_S* buf);                                // (-1)
void OSA_bufferGetDimensions(OSA_BUFFER_S* buf, OSA_BUF_DIMS_S* out);  // the set ones when any size is set
void OSA_bufferSetDimensions(OSA_BUFFER_S* buf, const OSA_BUF_DIMS_S* dims);
void OSA_bufferResetDimensions(OSA_BUFFER_S* buf);

// Queues of ints.
int OSA_queCreate(OSA_QUE_S* que, int length);  // 0; -1 when the entries cannot be allocated (length 0 too)
int OSA_queDelete(OSA_QUE_S* que);              // 0
int OSA_quePut(OSA_QUE_S* que, int value, int wait);  // 0; -1 when full and not waiting, or for null
// 0 and the oldest value, waiting up to timeoutMs (-1 for ever); -1 when empty with time-out 0
// or when a wait fails, OSA_EQUE_TIMEOUT, OSA_ESYS when the clock cannot be read, OSA_EPARAM
// for a null queue or output.
int OSA_queGet(OSA_QUE_S* que, int* value, int timeoutMs);

// Buffer tables; ids range over 0..numBuf - 1.
int OSA_bufTabCreate(OSA_BUFTAB_S* tab);  // 0; -1 for null or numBuf outside 0..32; the queue's error
int OSA_bufTabDelete(OSA_BUFTAB_S* tab);  // OR of both deletions; -1 for null
int OSA_bufGetEmpty(OSA_BUFTAB_S* tab, int* id, int timeoutMs);  // OSA_queGet's result; id -1 on failure
int OSA_bufGetFull(OSA_BUFTAB_S* tab, int* id, int timeoutMs);
int OSA_bufPutEmpty(OSA_BUFTAB_S* tab, int id);  // 0; -1 for null or an id out of range
int OSA_bufPutFull(OSA_BUFTAB_S* tab, int id);
int OSA_bufSwitchFull(OSA_BUFTAB_S* tab, int* id);          // empty id in, the caller's onto the full queue
int OSA_bufSwitchEmpty(OSA_BUFTAB_S* tab, int* id);         // full id in, the caller's onto the empty queue
OSA_BUFFER_S* OSA_bufGetHandle(OSA_BUFTAB_S* tab, int id);  // null for null or an id out of range

// Media buffer tables: built with every id on the empty queue.
int Media_bufAlloc(OSA_BUFTAB_S* tab, const Buffer_Attrs* attrs);  // 0, or -1 (then Media_bufFree)
int Media_bufFree(OSA_BUFTAB_S* tab);  // the queues' deletion result; -1 for null or numBuf 0
OSA_BUFFER_S* Media_bufGetEmpty(OSA_BUFTAB_S* tab, int* id, int timeoutMs);  // null on failure
OSA_BUFFER_S* Media_bufGetFull(OSA_BUFTAB_S* tab, int* id, int timeoutMs);
OSA_BUFFER_S* Media_bufPutEmpty(OSA_BUFTAB_S* tab, int id);
OSA_BUFFER_S* Media_bufPutFull(OSA_BUFTAB_S* tab, int id);

// Contiguous memory.
std::uint8_t* OSA_cmemAlloc(int size, int alignment);        // non-cached; null on failure
std::uint8_t* OSA_cmemAllocCached(int size, int alignment);  // cached; null on failure
int OSA_cmemFree(std::uint8_t* ptr);                         // 0; -1 for null or a foreign block
std::uint32_t OSA_cmemGetPhys(std::uint8_t* ptr);            // 0 for null or outside a block
// Self test: with at least two arguments after the program name, allocates a block of the
// second one's size, asks its physical address and frees it; 0.
int OSA_cmemTestMain(int argc, char** argv);

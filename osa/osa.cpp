// osa/osa.cpp
#include "osa.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "osa_Time.h"

namespace {

// Small process-wide helpers: the debug-print lock, signal set-up, sleeps, hex parsing, integers
// changed under a caller's mutex, and 16-bit strings ended by a 0 unit. The print lock is the one
// piece of state kept here, and core() hands it out. The flag and count calls share SetLocked,
// while the string copy and compare rest on OSA_WStrLen, whose -1 or 0 makes them refuse the
// input.
struct Core {
    OSA_MutexHndl printfLock = PTHREAD_MUTEX_INITIALIZER;  // usable before OSA_init
};
Core& core() {
    static Core c;
    return c;
}

// The longest 16-bit string accepted, without its 0 unit.
constexpr int kMaxWStrLen = 102399;

// The read, the update and the write all happen under one hold of the mutex, so two threads that
// increment together lose no count.
int SetLocked(OSA_MutexHndl* m, int* value, int (*update)(int)) {
    if (m == nullptr || value == nullptr) return -1;
    OSA_mutexLock(m);
    *value = update(*value);
    OSA_mutexUnlock(m);
    return 0;
}

}  // namespace

OSA_MutexHndl* OSA_printfLock() {
    return &core().printfLock;
}

int OSA_init() {
    return OSA_mutexCreate(OSA_printfLock());
}

// The lock goes back to its static state, so a late debug print still finds a usable mutex.
int OSA_exit() {
    OSA_mutexDelete(OSA_printfLock());
    *OSA_printfLock() = PTHREAD_MUTEX_INITIALIZER;
    return 0;
}

int OSA_SetSignalHandler(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART a blocking call that the signal interrupts may end with EINTR, so callers
    // must expect that.
    action.sa_flags = 0;
    sigaction(sig, &action, nullptr);
    return 0;
}

std::uint32_t OSA_GetTimeMs() {
    return static_cast<std::uint32_t>(GetCurTimeValMs());
}

// Whole seconds first; the remainder then sleeps one millisecond short, as the unit always did.
int OSA_SleepMs(unsigned int ms) {
    if (ms < 1000) return usleep(ms * 1000);
    // For 2500 ms this sleeps 2 s, then 499000 us. When a remainder follows, its result replaces
    // the one from sleep.
    int rc = static_cast<int>(sleep(ms / 1000));
    if (ms % 1000 != 0) rc = usleep((ms % 1000) * 1000 - 1000);
    return rc;
}

int OSA_NanoSleepMs(unsigned int ms) {
    const timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    return nanosleep(&ts, nullptr);
}

int OSA_HexCharToVal(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

int OSA_HexStrToInt(const char* text) {
    if (text == nullptr) return 0;
    unsigned int value = 0;  // unsigned: an over-long text wraps instead of overflowing
    // "1F" gives 1 * 16 + 15 = 31. A non-hex character counts as the digit 0, so "1G" gives 16.
    for (; *text != '\0'; ++text) value = value * 16 + static_cast<unsigned int>(OSA_HexCharToVal(*text));
    return static_cast<int>(value);
}

int OSA_GetHostName(char* buf, int size) {
    if (buf == nullptr || size <= 0) return -1;
    std::memset(buf, 0, static_cast<std::size_t>(size));
    if (gethostname(buf, static_cast<std::size_t>(size)) != 0) return -1;
    // A truncated host name may come back without its terminator, so the last byte is forced to 0.
    buf[size - 1] = '\0';
    return 0;
}

int OSA_SetFlagLocked(OSA_MutexHndl* m, int* flag) {
    return SetLocked(m, flag, [](int) { return 1; });
}

int OSA_ClearFlagLocked(OSA_MutexHndl* m, int* flag) {
    return SetLocked(m, flag, [](int) { return 0; });
}

int OSA_IncCountLocked(OSA_MutexHndl* m, int* count) {
    return SetLocked(m, count, [](int v) { return v + 1; });
}

int OSA_WStrLen(const std::uint16_t* s) {
    if (s == nullptr) return -1;
    for (int i = 0; i <= kMaxWStrLen; ++i)
        if (s[i] == 0) return i;
    return -1;
}

// dst needs room for max + 1 units, since the terminator comes on top: with 5 source units and max
// 3, three are copied and dst[3] becomes 0. An empty source returns 0 and leaves dst as it was.
int OSA_WStrNCpy(std::uint16_t* dst, const std::uint16_t* src, int max) {
    if (dst == nullptr || src == nullptr || max <= 0) return 0;
    const int len = OSA_WStrLen(src);
    if (len <= 0) return 0;
    const int n = len < max ? len : max;
    std::memmove(dst, src, static_cast<std::size_t>(n) * sizeof(std::uint16_t));
    dst[n] = 0;
    return 1;
}

int OSA_WStrCpy(std::uint16_t* dst, const std::uint16_t* src) {
    return OSA_WStrNCpy(dst, src, OSA_WStrLen(src));
}

// Tests equality only; -1 gives no ordering, and two empty strings also yield -1.
int OSA_WStrCmp(const std::uint16_t* a, const std::uint16_t* b) {
    const int len = OSA_WStrLen(a);
    if (len <= 0 || len != OSA_WStrLen(b)) return -1;
    return std::memcmp(a, b, static_cast<std::size_t>(len) * sizeof(std::uint16_t)) == 0 ? 0 : -1;
}

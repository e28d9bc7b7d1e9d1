// platform/display/pf_screen_share.cpp
#include "pf_screen_share.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <thread>

#include "pf_root.h"

namespace {

constexpr std::uint32_t kMagic = 0x52435356;  // "VSCR"
constexpr std::uint32_t kVersion = 1;
// A page is drawn in many steps: the frame waits until the planes have been left alone this
// long, or this long after the first change at most, so that a watcher gets whole pages.
constexpr auto kQuiet = std::chrono::milliseconds(4);
constexpr auto kLongestSettle = std::chrono::milliseconds(40);
// A frame another program is writing (while one takes the share over from the other).
constexpr auto kBusyRetry = std::chrono::milliseconds(2);

// The file's layout. The futex words are shared between processes (no private futexes).
struct Header {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t width, height;
    std::uint32_t looking;  // the watcher: someone looks, publish every change
    std::uint32_t wake;     // futex: 1 when the owner has a frame to publish (a change or a request)
    std::uint32_t seq;      // odd while a frame is being written
    std::uint32_t notify;   // futex: counts frames published (and the watcher's own interrupts)
    std::int32_t owner;     // pid of the program that publishes
    std::uint32_t reserved;
    std::uint64_t paintNs;
    std::uint64_t publishNs;
    char program[64];
};
constexpr std::size_t kFrameOffset = 4096;
static_assert(sizeof(Header) <= kFrameOffset);
constexpr std::size_t kShareBytes = kFrameOffset + PF_SCREEN_PIXELS * sizeof(std::uint32_t);

std::atomic_ref<std::uint32_t> Word(std::uint32_t& w) {
    return std::atomic_ref<std::uint32_t>(w);
}

// Waits while `word` holds `expected`, up to `timeout` (none: for ever); woken by FutexWake.
void FutexWait(std::uint32_t& word, std::uint32_t expected, const timespec* timeout = nullptr) {
    syscall(SYS_futex, &word, FUTEX_WAIT, expected, timeout, nullptr, 0);
}
void FutexWake(std::uint32_t& word) {
    syscall(SYS_futex, &word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

std::uint64_t NowNs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

// The share at `path` mapped read-write; nullptr when it is missing (and not to be made), of
// another size or cannot be mapped.
void* MapShare(const std::string& path, bool create, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    const bool sized = create ? ::ftruncate(fd, static_cast<off_t>(kShareBytes)) == 0
                              : ::fstat(fd, &st) == 0 && st.st_size == static_cast<off_t>(kShareBytes);
    void* at = MAP_FAILED;
    if (sized) at = ::mmap(nullptr, kShareBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (at == MAP_FAILED) error = path + ": " + (sized ? std::strerror(errno) : "not a screen share");
    ::close(fd);
    return at == MAP_FAILED ? nullptr : at;
}

Header& HeaderOf(void* share) {
    return *static_cast<Header*>(share);
}
std::uint32_t* FrameOf(void* share) {
    return reinterpret_cast<std::uint32_t*>(static_cast<char*>(share) + kFrameOffset);
}

// The drawing program's publisher. Its mapping is never unmapped: a thread releasing the planes'
// lock may still be reading the header when the publisher stops.
struct Publisher {
    std::mutex guard;  // Start and Stop
    std::string mappedPath;
    void* share = nullptr;
    std::atomic<Header*> active{nullptr};
    std::atomic<bool> running{false};
    std::atomic<std::uint64_t> firstChangeNs{0};  // of the changes the next frame shows; 0: none
    std::thread thread;
};
Publisher& publisher() {
    static Publisher p;
    return p;
}

bool Alive(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// Writes one frame of the screen as it is now; false when another program is writing one.
bool Publish(Publisher& p, Header& h) {
    std::uint32_t seq = Word(h.seq).load(std::memory_order_relaxed);
    if ((seq & 1) != 0 || !Word(h.seq).compare_exchange_strong(seq, seq + 1, std::memory_order_acquire))
        return false;
    std::uint64_t paint = p.firstChangeNs.exchange(0);
    PF_ComposeScreen(std::span<std::uint32_t, PF_SCREEN_PIXELS>(FrameOf(p.share), PF_SCREEN_PIXELS));
    const std::uint64_t now = NowNs();
    h.paintNs = paint != 0 ? paint : now;
    h.publishNs = now;
    Word(h.seq).store(seq + 2, std::memory_order_release);
    Word(h.notify).fetch_add(1, std::memory_order_release);
    FutexWake(h.notify);
    return true;
}

// Waits for a change that settles, then publishes it while someone looks and the share is ours.
void Run(Publisher& p) {
    Header& h = HeaderOf(p.share);
    const auto quiet = std::chrono::duration_cast<std::chrono::nanoseconds>(kQuiet);
    const timespec quietWait{0, static_cast<long>(quiet.count())};
    const pid_t self = ::getpid();
    while (p.running) {
        while (Word(h.wake).load(std::memory_order_acquire) == 0 && p.running) FutexWait(h.wake, 0);
        const auto first = std::chrono::steady_clock::now();
        for (;;) {
            Word(h.wake).store(0, std::memory_order_relaxed);
            FutexWait(h.wake, 0, &quietWait);
            if (Word(h.wake).load(std::memory_order_acquire) == 0 || !p.running) break;
            if (std::chrono::steady_clock::now() - first >= kLongestSettle) break;
        }
        if (!p.running) break;
        if (Word(h.looking).load(std::memory_order_relaxed) == 0) continue;
        if (std::atomic_ref<std::int32_t>(h.owner).load(std::memory_order_relaxed) != self) continue;
        if (!Publish(p, h)) {
            std::this_thread::sleep_for(kBusyRetry);
            Word(h.wake).store(1, std::memory_order_relaxed);
        }
    }
}

// Rings the owner's publisher: a change to show, or a frame asked for.
void WakeOwner(Header& h) {
    if (Word(h.wake).exchange(1, std::memory_order_release) == 0) FutexWake(h.wake);
}

}  // namespace

bool PF_ShareScreenStart() {
    auto& p = publisher();
    std::lock_guard lock(p.guard);
    if (p.running) return true;
    const std::string path = PF_SimPath(PF_SCREEN_SHARE_FILE);
    if (path.empty()) return false;
    if (path != p.mappedPath) {
        std::string error;
        void* share = MapShare(path, false, error);
        if (share == nullptr) return false;
        p.share = share;  // an earlier root's mapping stays: see Publisher
        p.mappedPath = path;
    }
    Header& h = HeaderOf(p.share);
    if (h.magic != kMagic || h.version != kVersion) return false;
    // A frame left half written by an owner that died would hold every later one back.
    auto owner = std::atomic_ref<std::int32_t>(h.owner);
    std::uint32_t seq = Word(h.seq).load();
    if ((seq & 1) != 0 && !Alive(owner.load())) Word(h.seq).compare_exchange_strong(seq, seq + 1);
    const char* name = program_invocation_short_name;
    std::strncpy(h.program, name, sizeof h.program - 1);
    h.program[sizeof h.program - 1] = '\0';
    owner.store(::getpid(), std::memory_order_release);
    p.firstChangeNs = 0;
    p.running = true;
    // The publisher takes no signal: the program's own (a stop it waits for) must not end up there.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    p.thread = std::thread(Run, std::ref(p));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    p.active.store(&h, std::memory_order_release);
    WakeOwner(h);  // a watcher that looks already sees the new program's screen
    return true;
}

void PF_ShareScreenStop() {
    auto& p = publisher();
    std::lock_guard lock(p.guard);
    if (!p.running) return;
    p.active.store(nullptr, std::memory_order_release);
    p.running = false;
    Header& h = HeaderOf(p.share);
    Word(h.wake).store(1, std::memory_order_release);
    FutexWake(h.wake);
    p.thread.join();
}

void PF_NoteScreenChange() {
    auto& p = publisher();
    Header* h = p.active.load(std::memory_order_acquire);
    if (h == nullptr || Word(h->looking).load(std::memory_order_relaxed) == 0) return;
    if (p.firstChangeNs.load(std::memory_order_relaxed) == 0) {
        std::uint64_t none = 0;
        p.firstChangeNs.compare_exchange_strong(none, NowNs());
    }
    if (Word(h->wake).load(std::memory_order_relaxed) == 0) WakeOwner(*h);
}

struct PF_ScreenWatch::Mapping {
    void* share = nullptr;
    std::atomic<bool> interrupted{false};
    ~Mapping() {
        if (share != nullptr) ::munmap(share, kShareBytes);
    }
};

PF_ScreenWatch::PF_ScreenWatch(std::unique_ptr<Mapping> mapping) : mapping_(std::move(mapping)) {}
PF_ScreenWatch::~PF_ScreenWatch() {
    if (mapping_ && mapping_->share != nullptr) SetLooking(false);
}

std::unique_ptr<PF_ScreenWatch> PF_ScreenWatch::Create(const std::string& path, std::string& error) {
    auto mapping = std::make_unique<Mapping>();
    mapping->share = MapShare(path, true, error);
    if (mapping->share == nullptr) return nullptr;
    Header& h = HeaderOf(mapping->share);
    // A share left by an earlier run: its owner is gone or will take it again when its GUI starts.
    Word(h.looking).store(0);
    std::atomic_ref<std::int32_t>(h.owner).store(0);
    h.program[0] = '\0';
    if ((Word(h.seq).load() & 1) != 0) Word(h.seq).fetch_add(1);
    h.width = PF_SCREEN_WIDTH;
    h.height = PF_SCREEN_HEIGHT;
    h.version = kVersion;
    Word(h.magic).store(kMagic, std::memory_order_release);
    return std::unique_ptr<PF_ScreenWatch>(new PF_ScreenWatch(std::move(mapping)));
}

void PF_ScreenWatch::SetLooking(bool looking) {
    Header& h = HeaderOf(mapping_->share);
    Word(h.looking).store(looking ? 1 : 0, std::memory_order_release);
    if (looking) WakeOwner(h);
}

void PF_ScreenWatch::AskForFrame() {
    WakeOwner(HeaderOf(mapping_->share));
}

bool PF_ScreenWatch::WaitFrame(std::uint32_t after, PF_SharedFrame& frame,
                               std::span<std::uint32_t, PF_SCREEN_PIXELS> pixels,
                               std::optional<std::chrono::milliseconds> timeout) {
    Header& h = HeaderOf(mapping_->share);
    const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds(0));
    for (;;) {
        const std::uint32_t notified = Word(h.notify).load(std::memory_order_acquire);
        if (mapping_->interrupted) return false;
        const std::uint32_t seq = Word(h.seq).load(std::memory_order_acquire);
        if (seq == after || (seq & 1) != 0) {
            if (!timeout) {
                FutexWait(h.notify, notified);
                continue;
            }
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::nanoseconds(0)) return false;
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            const timespec wait{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            FutexWait(h.notify, notified, &wait);
            continue;
        }
        std::memcpy(pixels.data(), FrameOf(mapping_->share), pixels.size_bytes());
        frame.paintNs = h.paintNs;
        frame.publishNs = h.publishNs;
        std::atomic_thread_fence(std::memory_order_acquire);
        if (Word(h.seq).load(std::memory_order_relaxed) != seq) continue;  // written meanwhile
        frame.seq = seq;
        frame.owner = Owner(&frame.program);
        return true;
    }
}

void PF_ScreenWatch::Interrupt() {
    Header& h = HeaderOf(mapping_->share);
    mapping_->interrupted = true;
    Word(h.notify).fetch_add(1, std::memory_order_release);
    FutexWake(h.notify);
}

pid_t PF_ScreenWatch::Owner(std::string* program) const {
    Header& h = HeaderOf(mapping_->share);
    const pid_t owner = std::atomic_ref<std::int32_t>(h.owner).load(std::memory_order_acquire);
    if (program != nullptr)
        *program = owner == 0 ? std::string() : std::string(h.program, strnlen(h.program, sizeof h.program));
    return owner;
}

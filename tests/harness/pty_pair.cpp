// tests/harness/pty_pair.cpp
#include "pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "pf_root.h"
#include "wait_bound.h"

// Opens a raw pseudo-terminal pair, so that bytes pass without echo or line editing, and lets a
// test talk over its master side. Both descriptors close on exec, which keeps them out of started
// programs. PeerLine adds a thread that polls the master and calls onRead_, while send() writes
// from other threads.
PtyPair::PtyPair() {
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master_, &slaveKeeper_, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slaveKeeper_, F_SETFD, FD_CLOEXEC);
    slavePath_ = name;
}

PtyPair::~PtyPair() {
    if (master_ >= 0) close(master_);
    if (slaveKeeper_ >= 0) close(slaveKeeper_);
}

// An old link is removed first because create_symlink throws when the name is taken; a missing one
// is no error.
void PtyPair::linkAs(const std::string& unitPath) const {
    const std::string link = PF_Path(unitPath);
    std::error_code ec;
    std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(slavePath_, link);
}

void PtyPair::write(const std::vector<std::uint8_t>& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) throw std::runtime_error("pty write failed");
        done += static_cast<std::size_t>(n);
    }
}

// At most n bytes are taken, so anything beyond them waits for the next call. On a timeout the
// bytes so far are returned, and the caller has to check the size.
std::vector<std::uint8_t> PtyPair::read(std::size_t n, std::chrono::milliseconds timeout) const {
    std::vector<std::uint8_t> got;
    const auto deadline = DeadlineAfter(timeout);
    while (got.size() < n) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        std::uint8_t buf[512];
        const ssize_t r = ::read(master_, buf, std::min(sizeof buf, n - got.size()));
        if (r <= 0) break;
        got.insert(got.end(), buf, buf + r);
    }
    return got;
}

PeerLine::PeerLine(const std::string& unitPath, OnRead onRead) : onRead_(std::move(onRead)) {
    // The link exists before the thread starts and before the constructor returns, so the station
    // can be started right after it.
    pty_.linkAs(unitPath);
    reader_ = std::thread([this] { run(); });
}

PeerLine::~PeerLine() {
    stop_ = true;
    // The join may take one poll period, and must come before pty_ and onRead_ are destroyed.
    reader_.join();
}

void PeerLine::send(const std::vector<std::uint8_t>& bytes) {
    // Keeps the bytes of two senders from mixing. The reader thread does not hold this lock, so
    // onRead_ may call send().
    std::lock_guard lock(writeLock_);
    pty_.write(bytes);
}

void PeerLine::run() {
    constexpr int kPollMs = 20;  // how soon the thread sees the stop
    while (!stop_) {
        pollfd p{pty_.master(), POLLIN, 0};
        if (poll(&p, 1, kPollMs) <= 0) continue;
        std::uint8_t buf[512];
        const ssize_t n = ::read(pty_.master(), buf, sizeof buf);
        if (n <= 0) continue;
        onRead_(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)),
                std::chrono::steady_clock::now());
    }
}

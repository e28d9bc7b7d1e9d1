// src/uart/bus_frame_log.cpp
#include "bus_frame_log.h"

#include <arpa/inet.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "VallornProtocolAnalyse.h"
#include "bus_frame_text.h"
#include "osa_Time.h"
#include "pf_console.h"
#include "protocol.h"

namespace {

enum class Event : std::uint8_t { Received, Sent, SendFailed };

// What a line needs, taken when it was logged; formatted by the logger.
struct Taken {
    Event event = Event::Received;
    bool keltix = false;
    bool verbose = false;
    std::uint32_t timeMs = 0;
    ssize_t written = 0;
    int error = 0;
};

struct Entry {
    Taken taken;
    std::uint64_t droppedBefore = 0;  // frames left out between the one before and this one
    std::vector<std::uint8_t> bytes;  // its capacity is kept from one use of the slot to the next
};

Taken Take(Event event) {
    Taken t;
    t.event = event;
    t.keltix = IsKeltixProtocol() != 0;
    t.verbose = PF_Verbose();
    if (t.verbose && event != Event::SendFailed) t.timeMs = static_cast<std::uint32_t>(GetTimeValEx());
    return t;
}

std::string DroppedLine(std::uint64_t dropped) {
    return "[bus] " + std::to_string(dropped) + " frames not logged: the console is slow\n";
}

// The datagrams of other programs a local port dropped since its last line.
struct Foreign {
    std::uint64_t count = 0;
    sockaddr_in last{};
};

std::string ForeignLine(int port, const Foreign& f) {
    char from[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &f.last.sin_addr, from, sizeof from);
    const std::string sender = std::string(from) + ":" + std::to_string(ntohs(f.last.sin_port));
    const std::string head = "port " + std::to_string(port) + ": ";
    if (f.count == 1) return head + "datagram from " + sender + " dropped, not from the station\n";
    return head + std::to_string(f.count) + " datagrams dropped, not from the station (the last from " +
           sender + ")\n";
}

using Clock = std::chrono::steady_clock;
// A flood of foreign datagrams is said once a second, in one line per port.
constexpr auto kForeignLineEvery = std::chrono::seconds(1);

std::string Format(const Taken& e, std::span<const std::uint8_t> bytes) {
    const std::string frame = DescribeBusFrame(bytes, e.keltix);
    if (e.event == Event::SendFailed) {
        char head[96];
        std::snprintf(head, sizeof head, "[bus] send failed (%zd of %zu bytes written: %s): ", e.written,
                      bytes.size(), e.written == 0 ? std::strerror(e.error) : "cut short");
        return head + frame + "\n";
    }
    std::string text;
    if (bytes.size() != BUS_ACK_LEN)
        text = std::string("[bus] ") + (e.event == Event::Received ? "recv " : "sent ") + frame + "\n";
    if (!e.verbose) return text;
    char head[64];
    std::snprintf(head, sizeof head, "\n[time =%u],%s data(%02d): [ ", static_cast<unsigned>(e.timeMs),
                  e.event == Event::Received ? "uartrecv" : "uartsend", static_cast<int>(bytes.size()));
    return text + head + FormatFrameBytes(bytes, e.keltix ? BUS_FRAME_EX_HEAD : BUS_FRAME_HEAD) + "]\n";
}

// Each text in one call, so that lines of other threads never land inside it.
void Write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

class FrameLog {
public:
    FrameLog() {
        try {
            logger_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // No thread to be had: each line is written by the thread that logs it.
        }
    }
    ~FrameLog() {
        {
            std::lock_guard lock(guard_);
            stop_ = true;
        }
        queued_.notify_one();
        if (logger_.joinable()) logger_.join();
    }

    // Queues a frame's lines; never waits for the console.
    void Push(const Taken& taken, std::span<const std::uint8_t> bytes) {
        std::unique_lock lock(guard_);
        if (!logger_.joinable()) {
            lock.unlock();
            Write(Format(taken, bytes));
            return;
        }
        if (count_ == ring_.size()) {
            ++dropped_;
            return;
        }
        Entry& e = ring_[(head_ + count_) % ring_.size()];
        e.taken = taken;
        e.bytes.assign(bytes.begin(), bytes.end());
        e.droppedBefore = std::exchange(dropped_, 0);
        ++count_;
        ++pushed_;
        lock.unlock();
        queued_.notify_one();
    }

    // Counts a foreign datagram; never waits for the console.
    void CountForeign(int port, const sockaddr_in& from) {
        std::unique_lock lock(guard_);
        Foreign& f = foreign_[port];
        ++f.count;
        f.last = from;
        if (!ForeignDue(Clock::now())) return;
        if (!logger_.joinable()) {
            const std::string text = TakeForeignLines(Clock::now());
            lock.unlock();
            Write(text);
            return;
        }
        lock.unlock();
        queued_.notify_one();
    }

    // Counts of foreign datagrams not yet said are said at once.
    void AwaitWritten() {
        std::unique_lock lock(guard_);
        const std::uint64_t target = pushed_;
        const std::uint64_t flush = ++flushAsked_;
        queued_.notify_one();
        written_.wait(lock, [&] {
            return (done_ >= target && dropped_ == 0 && flushDone_ >= flush && !writing_) ||
                   !logger_.joinable();
        });
    }

private:
    // Under the guard: whether the counts of foreign datagrams are to be said by `now`.
    bool ForeignDue(Clock::time_point now) const {
        return flushAsked_ > flushDone_ || (!foreign_.empty() && (now >= nextForeign_ || stop_));
    }
    // Under the guard: the lines of every port's count, which start afresh.
    std::string TakeForeignLines(Clock::time_point now) {
        std::string text;
        for (const auto& [port, f] : foreign_) text += ForeignLine(port, f);
        if (!foreign_.empty()) nextForeign_ = now + kForeignLineEvery;
        foreign_.clear();
        flushDone_ = flushAsked_;
        return text;
    }

    void Run() {
        std::unique_lock lock(guard_);
        for (;;) {
            const auto due = [&] { return count_ > 0 || dropped_ > 0 || ForeignDue(Clock::now()); };
            if (foreign_.empty())
                queued_.wait(lock, [&] { return stop_ || due(); });
            else
                queued_.wait_until(lock, nextForeign_, [&] { return stop_ || due(); });
            if (!due()) {
                if (stop_) return;  // all written
                continue;
            }
            writing_ = true;
            std::string text;
            const bool frame = !ForeignDue(Clock::now()) && count_ > 0;
            if (frame) {
                // The slot stays counted while it is read, so that no line is queued into it.
                const Entry& e = ring_[head_];
                lock.unlock();
                if (e.droppedBefore > 0) text = DroppedLine(e.droppedBefore);
                text += Format(e.taken, e.bytes);
                lock.lock();
                head_ = (head_ + 1) % ring_.size();
                --count_;
            } else if (ForeignDue(Clock::now())) {
                text = TakeForeignLines(Clock::now());
            } else {
                text = DroppedLine(std::exchange(dropped_, 0));
            }
            lock.unlock();
            if (!text.empty()) Write(text);
            lock.lock();
            if (frame) ++done_;
            writing_ = false;
            written_.notify_all();
        }
    }

    std::mutex guard_;
    std::condition_variable queued_, written_;
    std::array<Entry, kBusFrameLogLines> ring_{};
    std::size_t head_ = 0, count_ = 0;
    std::uint64_t pushed_ = 0, done_ = 0;
    std::uint64_t dropped_ = 0;       // since the last line queued
    std::map<int, Foreign> foreign_;  // by local port, since its last line
    Clock::time_point nextForeign_{};
    std::uint64_t flushAsked_ = 0, flushDone_ = 0;  // AwaitWritten's calls, and those served
    bool writing_ = false;                          // a text is taken and not yet written
    bool stop_ = false;
    std::thread logger_;  // last: it starts once the rest is made
};

FrameLog& frameLog() {
    static FrameLog log;
    return log;
}

}  // namespace

void LogBusFrame(const char* direction, std::span<const std::uint8_t> bytes) {
    if (bytes.size() == BUS_ACK_LEN && !PF_Verbose()) return;  // an acknowledgement has no line of its own
    frameLog().Push(Take(std::strcmp(direction, "uartrecv") == 0 ? Event::Received : Event::Sent), bytes);
}

void LogBusSendFailure(std::span<const std::uint8_t> frame, ssize_t written, int error) {
    Taken taken = Take(Event::SendFailed);
    taken.written = written;
    taken.error = error;
    frameLog().Push(taken, frame);
}

void LogForeignDatagram(int port, const sockaddr_in& from) {
    frameLog().CountForeign(port, from);
}

void AwaitBusFrameLogWritten() {
    frameLog().AwaitWritten();
}

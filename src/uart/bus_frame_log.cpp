// src/uart/bus_frame_log.cpp
#include "bus_frame_log.h"

#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "VallornProtocolAnalyse.h"
#include "bus_frame_text.h"
#include "main.h"
#include "osa_Time.h"
#include "pf_console.h"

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

    void AwaitWritten() {
        std::unique_lock lock(guard_);
        const std::uint64_t target = pushed_;
        written_.wait(lock,
                      [&] { return (done_ >= target && dropped_ == 0 && !writing_) || !logger_.joinable(); });
    }

private:
    void Run() {
        std::unique_lock lock(guard_);
        for (;;) {
            queued_.wait(lock, [&] { return stop_ || count_ > 0 || dropped_ > 0; });
            if (count_ == 0 && dropped_ == 0) return;  // stopped, all written
            writing_ = true;
            std::string text;
            const bool line = count_ > 0;
            if (line) {
                // The slot stays counted while it is read, so that no line is queued into it.
                const Entry& e = ring_[head_];
                lock.unlock();
                if (e.droppedBefore > 0) text = DroppedLine(e.droppedBefore);
                text += Format(e.taken, e.bytes);
                lock.lock();
                head_ = (head_ + 1) % ring_.size();
                --count_;
            } else {
                text = DroppedLine(std::exchange(dropped_, 0));
            }
            lock.unlock();
            Write(text);
            lock.lock();
            if (line) ++done_;
            writing_ = false;
            written_.notify_all();
        }
    }

    std::mutex guard_;
    std::condition_variable queued_, written_;
    std::array<Entry, kBusFrameLogLines> ring_{};
    std::size_t head_ = 0, count_ = 0;
    std::uint64_t pushed_ = 0, done_ = 0;
    std::uint64_t dropped_ = 0;  // since the last line queued
    bool writing_ = false;       // a text is taken and not yet written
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

void AwaitBusFrameLogWritten() {
    frameLog().AwaitWritten();
}

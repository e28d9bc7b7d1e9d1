// tests/harness/peer_recorder.h — what a simulated peer on one of the station's serial lines
// records: the raw bytes the station wrote and lists of timed records (its frames, the peer's
// answers ...), filled on the peer's reader thread and read or waited for on the test's.
#pragma once
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "wait_bound.h"

template <typename Record, std::size_t Lists>
class PeerRecorder {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Recorded = std::array<std::vector<Record>, Lists>;

    void addRaw(const std::uint8_t* data, std::size_t n) {
        {
            std::lock_guard lock(guard_);
            raw_.insert(raw_.end(), data, data + n);
        }
        changed_.notify_all();
    }
    void add(std::size_t list, Record record) {
        {
            std::lock_guard lock(guard_);
            lists_.at(list).push_back(std::move(record));
        }
        changed_.notify_all();
    }

    std::vector<Record> list(std::size_t list) const {
        std::lock_guard lock(guard_);
        return lists_.at(list);
    }
    Bytes raw() const {
        std::lock_guard lock(guard_);
        return raw_;
    }
    void clear() {
        std::lock_guard lock(guard_);
        for (auto& l : lists_) l.clear();
        raw_.clear();
    }

    // Waits until pred(lists, raw bytes) holds; false when the time ran out first.
    bool waitFor(const std::function<bool(const Recorded&, const Bytes&)>& pred,
                 std::chrono::milliseconds timeout) const {
        std::unique_lock lock(guard_);
        return changed_.wait_for(lock, WaitBound(timeout), [&] { return pred(lists_, raw_); });
    }

private:
    mutable std::mutex guard_;
    mutable std::condition_variable changed_;
    Recorded lists_;
    Bytes raw_;
};

// tests/harness/board_trace.h — the requests the simulated board chips received, in order,
// read from the root's sim/board.trace, and the values the chips keep.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim_chip.h"
#include "temp_root.h"
#include "wait_bound.h"

struct BoardRequest {
    std::string chip;  // "cx20707", "misc_control" ...
    unsigned long request = 0;
    std::optional<std::int64_t> arg;  // nullopt: no argument, or one the chip answers
    bool operator==(const BoardRequest&) const = default;
};

inline void PrintTo(const BoardRequest& r, std::ostream* os) {
    *os << r.chip << " 0x" << std::hex << r.request << std::dec << " ";
    if (r.arg)
        *os << *r.arg;
    else
        *os << "-";
}

// Each Take() gives the requests received since the previous one (or since construction).
class BoardTrace {
public:
    explicit BoardTrace(const TempRoot& root) : root_(root), seen_(root.read("sim/board.trace").size()) {}

    std::vector<BoardRequest> Take() {
        const std::string all = root_.read("sim/board.trace");
        std::istringstream lines(all.substr(std::min(seen_, all.size())));
        seen_ = all.size();
        std::vector<BoardRequest> out;
        std::string chip, request, arg;
        while (lines >> chip >> request >> arg) {
            BoardRequest r{chip, std::stoul(request, nullptr, 16), std::nullopt};
            if (arg != "-" && arg != "?") r.arg = std::stoll(arg);
            out.push_back(r);
        }
        return out;
    }

private:
    const TempRoot& root_;
    std::size_t seen_;
};

// Waits for a value that a chip keeps (a misc-control switch, a codec setting) to become `want`.
inline bool WaitChipValue(std::string_view chip, std::string_view key, std::int64_t want,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto until = DeadlineAfter(timeout);
    while (SimChipValue(chip, key) != want && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return SimChipValue(chip, key) == want;
}

// tools/probe_vote.cpp
#include "probe_vote.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

bool AllZero(std::span<const std::uint8_t> frame, std::size_t from, std::size_t n) {
    if (frame.size() < from + n) return false;
    const auto first = frame.begin() + static_cast<std::ptrdiff_t>(from);
    return std::all_of(first, first + static_cast<std::ptrdiff_t>(n), [](std::uint8_t b) { return b == 0; });
}

// One evidence frame for `type`: the counts restart when the other form came last; otherwise
// the other form's count drops (to 0 when positive, else one further) and this one rises.
void CountEvidence(ProbeVote& v, int type, int& mine, int& other, const char* otherName, int line) {
    const int otherType = type == SYSTEM_TYPE_KELTIX ? SYSTEM_TYPE_VALLORN : SYSTEM_TYPE_KELTIX;
    if (v.iSystemType == otherType) {
        std::printf("\n(%s, %d). FATAL Error. the previous system type is %s.\n", "CheckSystemType", line,
                    otherName);
        std::fflush(stdout);  // seen at once, not when the vote ends
        other = 0;
        mine = 1;
    } else {
        other = other > 0 ? 0 : other - 1;
        ++mine;
    }
    v.iSystemType = type;
}

}  // namespace

bool CheckSystemType(ProbeVote& v, std::span<const std::uint8_t> frame) {
    if (v.ended || frame.size() < 3) return false;
    const bool bit6 = (frame[2] & 0x40) != 0;
    if (bit6 && AllZero(frame, 3, 7))
        CountEvidence(v, SYSTEM_TYPE_KELTIX, v.keltixCount, v.vallornCount, "Vallorn_System", __LINE__);
    else if (!bit6 && AllZero(frame, 3, 5))
        CountEvidence(v, SYSTEM_TYPE_VALLORN, v.vallornCount, v.keltixCount, "Keltix_System", __LINE__);
    v.ended = v.keltixCount >= v.limit || v.vallornCount >= v.limit || v.keltixCount < -v.limit ||
              v.vallornCount < -v.limit;
    return v.ended;
}

int ParseProtocolRecord(std::span<const std::uint8_t> record) {
    std::array<char, PROTOCOL_RECORD_LEN + 1> text{};
    std::copy_n(record.begin(), std::min(record.size(), PROTOCOL_RECORD_LEN), text.begin());
    const long number = std::strtol(text.data(), nullptr, 10);
    return number < INT_MIN || number > INT_MAX ? 0 : static_cast<int>(number);
}

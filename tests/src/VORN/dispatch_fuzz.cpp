// Random frames into the receive task's dispatcher, in every configuration state: downloads,
// statuses, security tables and paging on a clock that jumps. Whatever the frames say, nothing
// is read or written outside its buffer and the paging never asks for more than it may.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "receive_task_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartReceiveTaskFuzz();
}

// Input: a state byte, then frames as (length byte, bytes); a length byte of 0 lets time pass.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    ResetVORNDispatcher();
    SetVORNCfgState(data[0] % 3);
    auto now = VornClock::time_point{} + std::chrono::hours(1);
    if ((data[0] & 0x80) != 0) RequestVORNAlarmInfo(0);
    for (std::size_t at = 1; at < size;) {
        const std::size_t want = data[at++];
        const std::size_t n = std::min(want, size - at);
        if (n == 0) {
            now += std::chrono::milliseconds(at < size ? data[at] * 100 : 100);
            VORNPagingTick(now);
            continue;
        }
        std::vector<std::uint8_t> packet(VORN_RECV_PACKET_LEN, 0);
        std::copy_n(data + at, n, packet.begin());
        VORNDispatch(packet, now);
        at += n;
    }
    CheckQueuedCommands(now);
    return 0;
}

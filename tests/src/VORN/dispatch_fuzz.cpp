// Random frames into the receive task's dispatcher, in every configuration state: downloads,
// statuses, security tables and paging on a clock that jumps. Whatever the frames say, nothing
// is read or written outside its buffer and the paging never asks for more than it may.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "DictionaryCfg.h"
#include "temp_root.h"
#include "uart0.h"
#include "udp_listener.h"
#include "vorn_thread.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    UsePrivatePorts();
    static const auto root = std::make_unique<TempRoot>();
    if (chdir(root->path("/usr/app").c_str()) != 0) return 0;
    DictionaryCfgInit();
    return InitUart0Socket();  // what the dispatcher queues is looked at below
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
    for (int i = 0; i < 50; ++i) VORNPagingTick(now += std::chrono::seconds(1));
    // Every queued command is a whole record within the queue's limits.
    std::uint8_t queued[VORN_CMD_PACKET_LEN];
    while (ReceiveUart0QueuePacket(queued, 0) >= 0) {
        const int length = queued[1] << 8 | queued[2];
        if (queued[0] > 2 || length > static_cast<int>(VORN_CMD_MAX_PAYLOAD)) std::abort();
        if (queued[0] == 2 && (queued[3 + 6] > 64 || queued[3 + 7] > 7)) std::abort();  // entry, type
    }
    return 0;
}

// What the fuzz targets of the receive task share: a device root of their own, and the look at
// the commands the dispatcher queued.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "DictionaryCfg.h"
#include "temp_root.h"
#include "uart0.h"
#include "udp_listener.h"
#include "vorn_thread.h"

// From LLVMFuzzerInitialize: 0 when the dispatcher can run.
inline int StartReceiveTaskFuzz() {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    UsePrivatePorts();
    static const auto root = std::make_unique<TempRoot>();
    if (chdir(root->path("/usr/app").c_str()) != 0) return 0;
    DictionaryCfgInit();
    return InitUart0Socket();  // what the dispatcher queues is looked at after each input
}

// Lets the paging run out, then takes every queued command: each one is a whole record within
// the queue's limits.
inline void CheckQueuedCommands(VornClock::time_point now) {
    for (int i = 0; i < 50; ++i) VORNPagingTick(now += std::chrono::seconds(1));
    std::uint8_t queued[VORN_CMD_PACKET_LEN];
    while (ReceiveUart0QueuePacket(queued, 0) >= 0) {
        const int length = queued[1] << 8 | queued[2];
        if (queued[0] > 2 || length > static_cast<int>(VORN_CMD_MAX_PAYLOAD)) std::abort();
        if (queued[0] == 2 && (queued[3 + 6] > 64 || queued[3 + 7] > 7)) std::abort();  // entry, type
    }
}

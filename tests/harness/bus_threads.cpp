// tests/harness/bus_threads.cpp
#include "bus_threads.h"

#include "phone_common.h"
#include "uart.h"

bool BusThreads::start(std::initializer_list<Entry> entries) {
    if (socket_init() != 0) return false;
    open_ = true;
    for (Entry entry : entries) threads_.emplace_back(entry, nullptr);
    return true;
}

void BusThreads::stop() {
    if (!open_) return;
    socket_stop();
    StopBusLink();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
    socket_deinit();
    open_ = false;
}

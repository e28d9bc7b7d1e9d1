// tests/harness/bus_threads.cpp
#include "bus_threads.h"

#include "phone_common.h"
#include "uart.h"

// Runs the given entry points on threads between socket_init and socket_deinit; open_ turns a
// repeated stop, such as the destructor's, into a no-op.
void BusThreads::start(std::initializer_list<Entry> entries) {
    socket_init();
    open_ = true;
    for (Entry entry : entries) threads_.emplace_back(entry, nullptr);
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

// tests/harness/bus_threads.h — threads of the bus link and the call control run in the test
// process on the station's local sockets, and stopped the way the station stops them.
#pragma once
#include <initializer_list>
#include <thread>
#include <vector>

class BusThreads {
public:
    using Entry = void* (*)(void*);

    // Opens the local sockets and starts the threads.
    void start(std::initializer_list<Entry> entries);
    // Closes the sockets and stops the link, so that every loop ends; then joins them.
    void stop();
    ~BusThreads() { stop(); }

    std::vector<std::thread>& threads() { return threads_; }

private:
    bool open_ = false;
    std::vector<std::thread> threads_;
};

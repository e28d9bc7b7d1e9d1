// tests/harness/input_events.cpp
#include "input_events.h"

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <vector>

bool WriteInputEvents(const std::string& fifo, std::initializer_list<std::array<int, 3>> records) {
    std::vector<input_event> events;
    for (const auto& r : records) {
        input_event ev{};
        ev.type = static_cast<std::uint16_t>(r[0]);
        ev.code = static_cast<std::uint16_t>(r[1]);
        ev.value = r[2];
        events.push_back(ev);
    }
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const auto bytes = static_cast<ssize_t>(events.size() * sizeof(input_event));
    const bool ok = write(fd, events.data(), bytes) == bytes;
    close(fd);
    return ok;
}

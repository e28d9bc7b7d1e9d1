// tools/monkey.h — what the key and touch monkeys share: the services they take from outside,
// so that tests drive them without waiting, their input devices and their own folder.
#pragma once
#include <linux/input.h>
#include <sys/time.h>

#include <cstdint>
#include <functional>
#include <string>

// The exit status of either monkey when it stops.
constexpr int kMonkeyFailed = 255;

constexpr const char* kKeyDevice = "/dev/input/event1";
constexpr const char* kTouchDevice = "/dev/input/event0";

struct MonkeyPorts {
    std::function<std::uint64_t()> uptimeMs;  // milliseconds since boot
    std::function<timeval()> timeOfDay;       // the unit's wall clock
    std::function<void(unsigned ms)> sleepMs;
    std::function<void(unsigned seed)> seed;        // of the random source
    std::function<int()> random;                    // 0 .. RAND_MAX
    std::function<bool(const input_event&)> write;  // true when the whole record went out
};

// An input device of the unit, through the device root. Opened for reading and writing, so that
// a FIFO never waits for a reader. The descriptor, or -1.
int OpenMonkeyDevice(const char* unitPath);

// The real services: OSA sleeps and uptime, the C library's generator, one write of a record
// to `fd`.
MonkeyPorts RealMonkeyPorts(int fd);

// The monkeys' own folder with a trailing "/" ("usr/app/test/" under a device root, where they
// are installed), made the working directory; "" when it cannot be found or entered.
std::string EnterMonkeyDir();

// platform/board/sim_device.h — the simulated drivers of the board.
//
// Each simulated device is one file: its state, its request handlers and one
// REGISTER_SIM_DEVICE line. A device is simulated under a device root when its node exists in
// the root (scripts/mkroot makes them; a board without a chip simply lacks its node). State
// that several programs share lives in files under sim/.
#pragma once
#include <sys/types.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>

struct SimDevice {
    virtual ~SimDevice() = default;
    // Called once per open with the unit path and the open flags; 0, or -1 with errno.
    virtual int open(std::string_view /*unitPath*/, int /*flags*/) { return 0; }
    // Called after a successful open with the descriptor the caller holds (an eventfd): a
    // device whose callers wait in select() writes to it to make it readable.
    virtual void attach(int /*fd*/) {}
    virtual ssize_t read(void* /*buf*/, std::size_t /*n*/) { return Unsupported(); }
    virtual ssize_t write(const void* /*buf*/, std::size_t /*n*/) { return Unsupported(); }
    virtual int ioctl(unsigned long /*request*/, void* /*arg*/) { return Unsupported(); }
    // Returns the mapped memory, or nullptr with errno set.
    virtual void* mmap(std::size_t /*length*/, int /*prot*/, off_t /*offset*/) {
        errno = ENODEV;
        return nullptr;
    }
    virtual int munmap(void* /*addr*/, std::size_t /*length*/) { return Unsupported(); }
    virtual void close() {}

protected:
    static int Unsupported() {
        errno = ENOTTY;
        return -1;
    }
};

using SimDeviceFactory = std::unique_ptr<SimDevice> (*)();

// Registers a simulated driver for a device path ("/dev/rtc"). A path ending in "*" covers
// every path with that prefix ("/dev/mtd*"). Returns true, for use in static initialisers.
bool SimRegisterDevice(std::string_view unitPath, SimDeviceFactory factory);

#define SIM_DEVICE_CONCAT_(a, b) a##b
#define SIM_DEVICE_CONCAT(a, b) SIM_DEVICE_CONCAT_(a, b)
#define REGISTER_SIM_DEVICE(path, Type)                                                     \
    [[maybe_unused]] static const bool SIM_DEVICE_CONCAT(kRegistered_, __LINE__) =        \
        SimRegisterDevice(path, []() -> std::unique_ptr<SimDevice> { return std::make_unique<Type>(); })

// platform/board/pf_dev.cpp
#include "pf_dev.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "pf_passing.h"
#include "pf_root.h"
#include "sim_device.h"

namespace {

// Routes each device call to a simulated driver or to the system call. Drivers enter their
// factories through SimRegisterDevice; an open under a device root looks the factory up, builds a
// device and ties it to a real eventfd descriptor. Later calls look that descriptor up in the open
// table and go to the system when it is absent. One mutex guards the tables, held for lookups and
// changes but not while a device works.
struct Registry {
    std::mutex guard;
    std::map<std::string, SimDeviceFactory, std::less<>> exact;
    std::vector<std::pair<std::string, SimDeviceFactory>> prefixed;
    std::map<int, std::shared_ptr<SimDevice>> open;  // descriptor -> device
};
Registry& registry() {
    // Built on first use: drivers register from static initialisers of other source files, which
    // may run before a global of this file would be constructed.
    static Registry r;
    return r;
}

SimDeviceFactory FindFactory(std::string_view path) {
    Registry& r = registry();
    std::lock_guard lock(r.guard);
    // An exact path wins over a prefix; among prefixes the one registered first wins, not the
    // longest.
    if (auto it = r.exact.find(path); it != r.exact.end()) return it->second;
    for (const auto& [prefix, factory] : r.prefixed)
        if (path.substr(0, prefix.size()) == prefix) return factory;
    return nullptr;
}

// Hands out shared ownership, so a device stays alive through a call even if another thread closes
// its descriptor meanwhile.
std::shared_ptr<SimDevice> Simulated(int fd) {
    Registry& r = registry();
    std::lock_guard lock(r.guard);
    auto it = r.open.find(fd);
    return it == r.open.end() ? nullptr : it->second;
}

}  // namespace

bool SimRegisterDevice(std::string_view unitPath, SimDeviceFactory factory) {
    Registry& r = registry();
    std::lock_guard lock(r.guard);
    // The star is dropped before storing: "/dev/mtd*" is kept as "/dev/mtd" and so matches
    // "/dev/mtd0" and also "/dev/mtd" itself.
    if (!unitPath.empty() && unitPath.back() == '*')
        r.prefixed.emplace_back(std::string(unitPath.substr(0, unitPath.size() - 1)), factory);
    else
        r.exact.emplace(std::string(unitPath), factory);
    return true;
}

int PF_DevExists(const char* unitPath) {
    return unitPath != nullptr && access(PF_Path(unitPath).c_str(), F_OK) == 0 ? 1 : 0;
}

namespace {

int OpenDevice(const char* unitPath, int flags) {
    if (unitPath == nullptr) {
        errno = EFAULT;
        return -1;
    }
    const std::string host = PF_Path(unitPath);
    const SimDeviceFactory factory = PF_RootDir().empty() ? nullptr : FindFactory(unitPath);
    if (factory == nullptr) return ::open(host.c_str(), flags | O_CLOEXEC);
    // A registered driver is not enough: the root must hold the node too, so a board without the
    // chip gets ENOENT.
    if (access(host.c_str(), F_OK) != 0) {
        errno = ENOENT;
        return -1;
    }
    std::shared_ptr<SimDevice> device = factory();
    if (device->open(unitPath, flags) != 0) return -1;
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return -1;
    device->attach(fd);
    Registry& r = registry();
    std::lock_guard lock(r.guard);
    r.open[fd] = std::move(device);
    return fd;
}

}  // namespace

int PF_DevOpen(const char* unitPath, int flags) {
    const int fd = OpenDevice(unitPath, flags);
    if (fd < 0) PF_NotePassingRefusal(errno);
    return fd;
}

ssize_t PF_DevRead(int fd, void* buf, std::size_t n) {
    if (auto d = Simulated(fd)) return d->read(buf, n);
    return ::read(fd, buf, n);
}

ssize_t PF_DevWrite(int fd, const void* buf, std::size_t n) {
    if (auto d = Simulated(fd)) return d->write(buf, n);
    return ::write(fd, buf, n);
}

int PF_DevIoctl(int fd, unsigned long request, void* arg) {
    if (auto d = Simulated(fd)) return d->ioctl(request, arg);
    return ::ioctl(fd, request, arg);
}

void* PF_DevMmap(void* addr, std::size_t length, int prot, int flags, int fd, off_t offset) {
    if (auto d = Simulated(fd)) {
        // The simulated device chooses the address itself; addr and flags are not passed on. Its
        // nullptr becomes MAP_FAILED, which callers test for.
        void* p = d->mmap(length, prot, offset);
        return p == nullptr ? MAP_FAILED : p;
    }
    return ::mmap(addr, length, prot, flags, fd, offset);
}

int PF_DevMunmap(int fd, void* addr, std::size_t length) {
    if (auto d = Simulated(fd)) return d->munmap(addr, length);
    return ::munmap(addr, length);
}

int PF_DevClose(int fd) {
    std::shared_ptr<SimDevice> device;
    {
        Registry& r = registry();
        std::lock_guard lock(r.guard);
        if (auto it = r.open.find(fd); it != r.open.end()) {
            // The entry must go before the descriptor is closed: the system may give the same
            // number to the next open, whose entry would otherwise be confused with this one.
            device = std::move(it->second);
            r.open.erase(it);
        }
    }
    if (device) device->close();
    return ::close(fd);
}

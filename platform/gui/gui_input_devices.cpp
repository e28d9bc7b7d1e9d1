// platform/gui/gui_input_devices.cpp
#include "gui_input_devices.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "pf_root.h"

namespace gui {

// Opens, waits on and reads the touch and key devices for an input engine. A descriptor of -1
// marks a closed device, and waiting, reading and closing all skip it, so closing after a partial
// open or twice is harmless. Waiting reports which devices are readable, and the engine then reads
// one record at a time from each.
bool OpenInputDevices(InputDevices& devices) {
    const std::array<std::pair<int*, const char*>, 2> paths = {
        {{&devices.keyFd, "/dev/input/event1"}, {&devices.touchFd, "/dev/input/event0"}}};
    for (auto [fd, path] : paths) {
        *fd = open(PF_Path(path).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (*fd < 0) {
            std::fprintf(stderr, "Unable to open %s\n", path);
            CloseInputDevices(devices);
            return false;
        }
        // A real device stamps its events on the wall clock unless asked for the one the ages are
        // taken on (a FIFO refuses the request: its writers stamp on that clock).
        const int monotonic = CLOCK_MONOTONIC;
        ioctl(*fd, EVIOCSCLOCKID, &monotonic);
    }
    return true;
}

void CloseInputDevices(InputDevices& devices) {
    for (int* fd : {&devices.keyFd, &devices.touchFd}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

int WaitInputDevices(const InputDevices& devices, int which, int maxfd, fd_set* in, timeval* timeout) {
    fd_set local;
    FD_ZERO(&local);
    // A caller with no descriptors of its own may pass null; a scratch set then stands in.
    if (in == nullptr) in = &local;
    const std::array<std::pair<int, int>, 2> ready = {
        {{IAL_MOUSEEVENT, devices.touchFd}, {IAL_KEYEVENT, devices.keyFd}}};
    for (auto [bit, fd] : ready) {
        if ((which & bit) && fd >= 0) {
            FD_SET(fd, in);
            // select wants the highest descriptor plus one, so the caller's limit grows to cover
            // the devices.
            maxfd = std::max(maxfd, fd + 1);
        }
    }
    if (select(maxfd, in, nullptr, nullptr, timeout) < 0) return -1;
    int result = 0;
    for (auto [bit, fd] : ready) {
        if (fd >= 0 && FD_ISSET(fd, in)) {
            result |= bit;
            FD_CLR(fd, in);
        }
    }
    return result;
}

bool ReadInputEvent(int fd, input_event& ev) {
    // The descriptors are non-blocking, so an empty device makes read fail at once; a short read
    // counts as no event.
    return fd >= 0 && read(fd, &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev);
}

}  // namespace gui

// The input-event reader on any bytes in the input devices: the touch panel's and the keys'
// FIFOs carry struct input_event records, read by the GUI layer's input thread and turned into
// pen and key messages.
//
// Input: a selector byte (bit 0: the keys' device, else the touch panel's), then what the
// device delivers.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "gui_fixture.h"
#include "minigui.h"
#include "temp_root.h"

namespace {

struct Devices {
    TempRoot root;
    int touch = -1;
    int keys = -1;
    HWND main = HWND_INVALID;  // full screen: every tap lands on it
};

Devices& devices() {
    static Devices d;
    return d;
}

// Waits until the input thread has taken what the device holds.
void AwaitRead(int fd) {
    int queued = 1;
    for (int i = 0; i < 2000 && ioctl(fd, FIONREAD, &queued) == 0 && queued > 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("VALLORN_GUI", "headless", 1);
    Devices& d = devices();
    if (InitGUI(0, nullptr) != 0) std::abort();
    // The layer's threads end before its state goes at the fuzzer's exit.
    std::atexit([] { TerminateGUI(0); });
    d.main = guitest::MakeMain(DefaultMainWinProc, {0, 0, 800, 480});
    d.touch = open(d.root.path("/dev/input/event0").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    d.keys = open(d.root.path("/dev/input/event1").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    return d.touch >= 0 && d.keys >= 0 && d.main != HWND_INVALID ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int fd = (data[0] & 1) != 0 ? devices().keys : devices().touch;
    if (write(fd, data + 1, size - 1) < 0) return 0;
    AwaitRead(fd);
    // The messages the events became are taken and dispatched.
    MSG m{};
    while (PeekMessageEx(&m, devices().main, 0, 0, FALSE, PM_REMOVE)) DispatchMessage(&m);
    return 0;
}

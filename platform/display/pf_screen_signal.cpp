// platform/display/pf_screen_signal.cpp
#include "pf_screen_signal.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "pf_display.h"
#include "pf_root.h"

namespace {

constexpr char kWrite = 'w';
constexpr char kQuit = 'q';

// The handler only wakes the writer: encoding a PNG is no work for a signal handler.
struct ScreenSignal {
    std::once_flag installed;
    int wake[2] = {-1, -1};
    std::atomic<int> wakeWrite{-1};
    std::thread writer;

    ~ScreenSignal() {
        wakeWrite = -1;
        if (!writer.joinable()) return;
        [[maybe_unused]] const auto n = write(wake[1], &kQuit, 1);
        writer.join();
        close(wake[0]);
        close(wake[1]);
    }
};
ScreenSignal& screenSignal() {
    static ScreenSignal s;
    return s;
}

void OnSigusr1(int) {
    const int saved = errno;
    const int fd = screenSignal().wakeWrite.load();
    if (fd >= 0) {
        [[maybe_unused]] const auto n = write(fd, &kWrite, 1);  // a full pipe has a request already
    }
    errno = saved;
}

void WriteOnRequest(int fd) {
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != kQuit) {
        const std::string path = PF_SimPath("screen.png");
        if (!path.empty()) PF_WriteScreenPng(path);
    }
}

void Install() {
    auto& s = screenSignal();
    if (pipe2(s.wake, O_CLOEXEC) != 0 || fcntl(s.wake[1], F_SETFL, O_NONBLOCK) != 0) {
        signal(SIGUSR1, SIG_IGN);  // no picture, but the program lives
        return;
    }
    // The writer takes no signal: the program's own (a stop it waits for) must not end up here.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    s.writer = std::thread(WriteOnRequest, s.wake[0]);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    s.wakeWrite = s.wake[1];
    struct sigaction sa {};
    sa.sa_handler = OnSigusr1;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, nullptr);
}

}  // namespace

void PF_WriteScreenOnSignal() {
    std::call_once(screenSignal().installed, Install);
}

// src/main/main.cpp — the program's entry: the GUI layer around the station's start-up, and the
// stop signals.
//
// SIGINT and SIGTERM are blocked in every thread; one watcher takes them and asks the main
// window's loop to quit, so that the shut-down runs in its order on the main thread.
#include "main.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "minigui.h"
#include "miscellan.h"
#include "pf_root.h"
#include "pf_screen_signal.h"

namespace {

constexpr auto kRetryQuit = std::chrono::milliseconds(20);
constexpr int kOwnMappingBytes = 256 * 1024;

// A plain thread id: a start-up failure exits the process with the watcher still running.
struct StopSignals {
    sigset_t set{};
    std::atomic<bool> ending{false};
    pthread_t watcher{};
};

StopSignals& stopSignals() {
    static StopSignals s;
    return s;
}

// The loop may not run yet when the signal comes: the quit is asked until a main window takes it.
void* WatchStopSignals(void*) {
    auto& s = stopSignals();
    int sig = 0;
    if (sigwait(&s.set, &sig) != 0 || s.ending) return nullptr;
    std::printf("stopping on signal %d\n", sig);
    std::fflush(stdout);
    while (!s.ending && PostQuitMessage(GetBroadcastMainWin()) != 0) std::this_thread::sleep_for(kRetryQuit);
    return nullptr;
}

void StartWatchingStopSignals() {
    auto& s = stopSignals();
    sigemptyset(&s.set);
    sigaddset(&s.set, SIGINT);
    sigaddset(&s.set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &s.set, nullptr);  // before any other thread exists
    pthread_create(&s.watcher, nullptr, WatchStopSignals, nullptr);
}

void StopWatchingStopSignals() {
    auto& s = stopSignals();
    s.ending = true;
    pthread_kill(s.watcher, SIGTERM);  // wakes a watcher still waiting
    pthread_join(s.watcher, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Blocks of a frame or a picture are mapped each for itself and given back when freed. The
    // C library's default moves this threshold up past the first such block freed, and the next
    // ones then stay in the free lists of whichever thread's arena they came from: a call's
    // threads left 0.7 MiB in a new arena every few calls.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
    PF_RequireRoot();
    SetLowerLayerHooks(InputEngine::Station);
    StartWatchingStopSignals();
    PF_WriteScreenOnSignal();  // the GUI layer answers the screenshot signal while it runs
    const char** args = const_cast<const char**>(argv);
    if (InitGUI(argc, args) != 0) {
        StopWatchingStopSignals();
        return 1;
    }
    const int result = MiniGUIMain(argc, args);
    TerminateGUI(result);
    StopWatchingStopSignals();
    return result;
}

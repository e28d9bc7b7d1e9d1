// osa/osa_retry.cpp
#include "osa_retry.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "pf_console.h"
#include "pf_passing.h"

namespace {

constexpr int kRetrySeconds = OSA_RETRY_EVERY_MS / 1000;
constexpr int kRetryMinutes = OSA_RETRY_EVERY_MS * OSA_RETRY_TRIES / 60000;

// What is said of a step is keyed apart from the files and ports of the same name.
std::string Subject(const std::string& what) {
    return "start-up step: " + what;
}

// One try, the `tries`-th, and what it says; true when the step is to be tried again.
bool TryOnce(const std::string& what, const std::function<bool()>& start, int tries, bool& started) {
    PF_TakePassingRefusal();
    started = start();
    const int cause = PF_TakePassingRefusal();
    const std::string subject = Subject(what);
    if (cause == 0) {
        PF_SayOver(subject, "%s %s\n", what.c_str(), started ? "started" : "tried again: not started");
        return false;
    }
    if (tries >= OSA_RETRY_TRIES) {
        PF_SayOver(subject, "%s not started: given up after %d tries (%s)\n", what.c_str(), tries,
                   std::strerror(cause));
        return false;
    }
    PF_SayLasting(subject, cause, "%s not started for now (%s): tried again every %d s, for %d min at most\n",
                  what.c_str(), std::strerror(cause), kRetrySeconds, kRetryMinutes);
    return true;
}

struct Step {
    std::string what;
    std::function<bool()> start;
    int tries = 1;
};

// Steps waiting for their next try, each name once (waiting or being tried).
class Waiting {
public:
    // False when a step of that name is there already, or the queue is closed.
    bool Add(Step step) {
        std::lock_guard lock(guard_);
        if (closed_ || !names_.insert(step.what).second) return false;
        steps_.push_back(std::move(step));
        return true;
    }
    bool Empty() {
        std::lock_guard lock(guard_);
        return steps_.empty();
    }
    // Tries every step waiting once more; those still refused wait for the next turn.
    void TryTurn() {
        std::vector<Step> turn;
        {
            std::lock_guard lock(guard_);
            turn = std::exchange(steps_, {});
        }
        for (Step& step : turn) {
            bool started = false;
            const bool again = !Closed() && TryOnce(step.what, step.start, ++step.tries, started);
            std::lock_guard lock(guard_);
            if (again)
                steps_.push_back(std::move(step));
            else
                names_.erase(step.what);
        }
    }
    // Forgets every step; refuses new ones until opened again.
    void Close() {
        std::lock_guard lock(guard_);
        closed_ = true;
        steps_.clear();
        names_.clear();
    }
    void Open() {
        std::lock_guard lock(guard_);
        closed_ = false;
    }

private:
    bool Closed() {
        std::lock_guard lock(guard_);
        return closed_;
    }

    std::mutex guard_;
    std::vector<Step> steps_;
    std::set<std::string> names_;
    bool closed_ = false;
};

// The retry thread: a turn every OSA_RETRY_EVERY_MS while steps wait.
class RetryThread {
public:
    ~RetryThread() { Stop(); }

    void Queue(Step step) {
        const std::string what = step.what;
        if (!waiting_.Add(std::move(step))) return;
        {
            std::lock_guard lock(guard_);
            if (!worker_.joinable() && !StartWorker()) {
                PF_Say("%s: no thread to try it again\n", what.c_str());
                return;
            }
        }
        wake_.notify_all();
    }

    void Stop() {
        std::thread worker;
        {
            std::lock_guard lock(guard_);
            stopping_ = true;
            worker = std::move(worker_);
        }
        waiting_.Close();  // a step being tried is its last
        wake_.notify_all();
        if (worker.joinable()) worker.join();
        std::lock_guard lock(guard_);
        stopping_ = false;
        waiting_.Open();
    }

    Waiting& tick() { return tick_; }

private:
    // Under the guard.
    bool StartWorker() {
        try {
            worker_ = std::thread([this] { Run(); });
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    void Run() {
        std::unique_lock lock(guard_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !waiting_.Empty(); });
            wake_.wait_for(lock, std::chrono::milliseconds(OSA_RETRY_EVERY_MS), [this] { return stopping_; });
            if (stopping_) return;
            lock.unlock();
            waiting_.TryTurn();
            lock.lock();
        }
    }

    std::mutex guard_;
    std::condition_variable wake_;
    bool stopping_ = false;
    Waiting waiting_;
    Waiting tick_;  // the steps of OSA_StartOrRetryOnTick
    std::thread worker_;
};

RetryThread& retries() {
    static RetryThread r;
    return r;
}

// Waits one spacing; true when stopFd became readable first.
bool StopDuringPause(int stopFd) {
    if (stopFd < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(OSA_RETRY_EVERY_MS));
        return false;
    }
    pollfd stop{stopFd, POLLIN, 0};
    return poll(&stop, 1, OSA_RETRY_EVERY_MS) > 0;
}

}  // namespace

bool OSA_StartOrRetryLater(const char* what, std::function<bool()> start) {
    bool started = false;
    if (TryOnce(what, start, 1, started)) retries().Queue({what, std::move(start), 1});
    return started;
}

bool OSA_StartOrRetryOnTick(const char* what, std::function<bool()> start) {
    bool started = false;
    if (TryOnce(what, start, 1, started)) retries().tick().Add({what, std::move(start), 1});
    return started;
}

void OSA_RetryOnTick() {
    retries().tick().TryTurn();
}

bool OSA_StartOrWait(const char* what, const std::function<bool()>& start, int stopFd) {
    bool started = false;
    for (int tries = 1; TryOnce(what, start, tries, started); ++tries)
        if (StopDuringPause(stopFd)) return false;
    return started;
}

int OSA_MakeWakeFd(const char* what) {
    int fd = -1;
    OSA_StartOrWait(what, [&fd] {
        fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (fd < 0) PF_NotePassingRefusal(errno);
        return fd >= 0;
    });
    return fd;
}

void OSA_StopRetries() {
    RetryThread& r = retries();
    r.Stop();
    r.tick().Close();
    r.tick().Open();
}

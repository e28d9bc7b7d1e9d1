// tests/harness/held_speaker.cpp
#include "held_speaker.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "sim_sound.h"

namespace {

// The output is made by a plain factory: its state lives here.
struct Held {
    std::mutex guard;
    std::condition_variable changed;
    bool writing = false;
    bool released = false;
};
Held& held() {
    static Held h;
    return h;
}

struct WaitingOutput final : SimSoundOutput {
    void Begin(const WavFormat&) override {}
    void Play(std::span<const std::uint8_t>) override {
        Held& h = held();
        std::unique_lock lock(h.guard);
        h.writing = true;
        h.changed.notify_all();
        // released stays true until the next Hold, so writes that reach this output after Release
        // pass straight through.
        h.changed.wait(lock, [&h] { return h.released; });
    }
};

}  // namespace

namespace heldspeaker {

void Hold() {
    {
        Held& h = held();
        const std::lock_guard lock(h.guard);
        // Both flags are reset before the waiting output is installed; a released left over from
        // an earlier round would let the first write through.
        h.writing = h.released = false;
    }
    SimSetSoundOutput([]() -> std::unique_ptr<SimSoundOutput> { return std::make_unique<WaitingOutput>(); });
}

bool AwaitWriting() {
    Held& h = held();
    std::unique_lock lock(h.guard);
    return h.changed.wait_for(lock, std::chrono::seconds(10), [&h] { return h.writing; });
}

void Release() {
    {
        Held& h = held();
        const std::lock_guard lock(h.guard);
        h.released = true;
        h.changed.notify_all();
    }
    // The guard is dropped before the output is changed, so that a woken write can take it again
    // and return.
    SimSetSoundOutput(nullptr);
}

}  // namespace heldspeaker

// media/codec_engine.cpp
#include "codec_engine.h"

#include <atomic>

namespace {
// Holds the process-wide codec engine handle in an atomic, so threads can set and read it without
// a lock.
std::atomic<Engine_Handle>& engine() {
    static std::atomic<Engine_Handle> e{nullptr};
    return e;
}
}  // namespace

Engine_Handle Media_GetEngine() {
    return engine().load();
}

void Media_SetEngine(Engine_Handle h) {
    engine().store(h);
}

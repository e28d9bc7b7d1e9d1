// platform/codec/engine.cpp
#include "engine.h"

#include <string_view>

#include "instance_table.h"

// Hands out codec engine handles: opening checks the server name and adds an empty object to one
// table, and a handle counts as open while that table holds it, so closing it or asking about it
// is a table lookup.
struct Engine_Object {};

namespace {
InstanceTable<Engine_Object>& engines() {
    static InstanceTable<Engine_Object> t;
    return t;
}
}  // namespace

Engine_Handle Engine_open(const char* name, const void* /*attrs*/, Engine_Error* ec) {
    if (name == nullptr || std::string_view(name) != kEngineServerName) {
        if (ec != nullptr) *ec = Engine_ENOTFOUND;
        return nullptr;
    }
    if (ec != nullptr) *ec = Engine_EOK;
    return engines().add(std::make_unique<Engine_Object>());
}

void Engine_close(Engine_Handle engine) {
    if (engine != nullptr) engines().remove(engine);
}

int Engine_isOpen(Engine_Handle engine) {
    return engine != nullptr && engines().contains(engine) ? 1 : 0;
}

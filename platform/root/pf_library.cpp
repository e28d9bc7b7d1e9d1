// platform/root/pf_library.cpp
#include "pf_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace {
struct Libraries {
    std::mutex guard;
    std::map<std::string, void*> opened;  // null: tried and refused
};
// Never destroyed: a thread may still open a library while the program's exit handlers run.
Libraries& libraries() {
    static Libraries& l = *new Libraries;
    return l;
}
}  // namespace

void* PF_OpenLibrary(const char* soname) {
    if (soname == nullptr) return nullptr;
    auto& l = libraries();
    const std::lock_guard lock(l.guard);
    const auto [at, first] = l.opened.try_emplace(soname, nullptr);
    if (first) {
        at->second = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (at->second == nullptr) std::fprintf(stderr, "cannot load %s: %s\n", soname, dlerror());
    }
    return at->second;
}

void* PF_LibraryFunction(void* library, const char* name) {
    return library != nullptr && name != nullptr ? dlsym(library, name) : nullptr;
}

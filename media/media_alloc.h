// media/media_alloc.h — codec objects of the media layer live in tracked memory, cleared.
#pragma once
#include <cstring>
#include <type_traits>

#include "osa_mem.h"

// A zeroed T from MemMalloc (released with MemFree); null when memory is exhausted.
template <typename T>
T* MemNewZeroed() {
    static_assert(std::is_trivially_copyable_v<T>);
    auto* p = static_cast<T*>(MemMalloc(sizeof(T)));
    if (p != nullptr) std::memset(p, 0, sizeof(T));
    return p;
}

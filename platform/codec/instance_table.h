// platform/codec/instance_table.h — the owner of a codec family's live instances.
//
// Handles given to callers are plain pointers; the table owns the objects, so a handle that
// was never handed out (or was already deleted) is recognised and refused.
#pragma once
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

template <typename T>
class InstanceTable {
public:
    T* add(std::unique_ptr<T> object) {
        std::lock_guard lock(guard_);
        live_.push_back(std::move(object));
        return live_.back().get();
    }
    // True when the handle was live; the object is destroyed.
    bool remove(const T* handle) {
        std::unique_ptr<T> gone;
        std::lock_guard lock(guard_);
        auto it = std::find_if(live_.begin(), live_.end(), [&](const auto& p) { return p.get() == handle; });
        if (it == live_.end()) return false;
        gone = std::move(*it);
        live_.erase(it);
        return true;
    }
    bool contains(const T* handle) {
        std::lock_guard lock(guard_);
        return std::any_of(live_.begin(), live_.end(), [&](const auto& p) { return p.get() == handle; });
    }

private:
    std::mutex guard_;
    std::vector<std::unique_ptr<T>> live_;
};

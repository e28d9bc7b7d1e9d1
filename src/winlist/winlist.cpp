// src/winlist/winlist.cpp
#include "winlist.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {
struct CAPTURENODE {
    HWND hwnd;
    int winid;
    int type;
};
struct CaptureList {
    std::mutex guard;
    std::vector<CAPTURENODE> nodes;  // the last one is on top
};
CaptureList& captures() {
    static CaptureList c;
    return c;
}
constexpr int kControlType = 1;
}  // namespace

int CLAddWindow(HWND hwnd, int winid, int type) {
    if (hwnd == 0) return 0;
    auto& c = captures();
    {
        std::lock_guard lock(c.guard);
        auto& n = c.nodes;
        if (std::any_of(n.begin(), n.end(), [&](const CAPTURENODE& e) { return e.hwnd == hwnd; })) return 0;
        if (type == kControlType)
            n.erase(std::remove_if(n.begin(), n.end(),
                                   [](const CAPTURENODE& e) { return e.type == kControlType; }),
                    n.end());
        n.push_back({hwnd, winid, type});
    }
    SetCapture(hwnd);
    return 1;
}

int CLDeleteWindow(HWND hwnd) {
    auto& c = captures();
    HWND top = 0;
    {
        std::lock_guard lock(c.guard);
        auto& n = c.nodes;
        const auto it =
            std::find_if(n.begin(), n.end(), [&](const CAPTURENODE& e) { return e.hwnd == hwnd; });
        if (it == n.end()) return 0;
        n.erase(it);
        if (!n.empty()) top = n.back().hwnd;
    }
    if (top != 0)
        SetCapture(top);
    else
        ReleaseCapture();
    return 1;
}

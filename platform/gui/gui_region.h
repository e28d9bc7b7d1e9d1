// platform/gui/gui_region.h — clip regions as sets of disjoint rectangles.
#pragma once
#include <vector>

#include "minigui.h"

namespace gui {

bool RectEmpty(const RECT& r);
bool RectContains(const RECT& r, int x, int y);    // left/top inclusive, right/bottom exclusive
RECT RectIntersect(const RECT& a, const RECT& b);  // empty ({0,0,0,0}) when they do not meet
RECT RectUnion(const RECT& a, const RECT& b);      // bounding box; an empty side is ignored
RECT RectOffset(const RECT& r, int dx, int dy);

// Disjoint, non-empty rectangles.
class Region {
public:
    Region() = default;
    explicit Region(const RECT& r);
    void Intersect(const RECT& r);
    void Subtract(const RECT& r);
    bool Empty() const { return rects_.empty(); }
    bool Contains(int x, int y) const;
    const std::vector<RECT>& Rects() const { return rects_; }

private:
    std::vector<RECT> rects_;
};

}  // namespace gui

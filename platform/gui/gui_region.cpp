// platform/gui/gui_region.cpp — rectangle arithmetic for clipping and invalid areas.
#include "gui_region.h"

#include <algorithm>

namespace gui {

// Does the half-open rectangle arithmetic behind clipping: right and bottom lie just outside, so a
// rectangle with no width or height is empty. A Region starts from one rectangle, and Intersect
// and Subtract build a fresh list from the old one and then move it in. Both drop empty pieces, so
// an empty list means an empty region.
bool RectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

bool RectContains(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

RECT RectIntersect(const RECT& a, const RECT& b) {
    const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet give inverted edges: {0,0,10,10} and {20,0,30,10} give left 20
    // and right 10. These become zeros.
    return RectEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

RECT RectUnion(const RECT& a, const RECT& b) {
    // An empty side must not count, or a {0,0,0,0} start value would stretch the box to the
    // origin.
    if (RectEmpty(a)) return b;
    if (RectEmpty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

RECT RectOffset(const RECT& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

Region::Region(const RECT& r) {
    if (!RectEmpty(r)) rects_.push_back(r);
}

void Region::Intersect(const RECT& r) {
    std::vector<RECT> out;
    for (const RECT& own : rects_) {
        const RECT i = RectIntersect(own, r);
        if (!RectEmpty(i)) out.push_back(i);
    }
    rects_ = std::move(out);
}

// The pieces do not overlap, which keeps the list disjoint. Cutting {2,3,5,6} out of {0,0,10,10}
// leaves {0,0,10,3}, {0,6,10,10}, {0,3,2,6} and {5,3,10,6}.
void Region::Subtract(const RECT& cut) {
    std::vector<RECT> out;
    for (const RECT& r : rects_) {
        const RECT i = RectIntersect(r, cut);
        if (RectEmpty(i)) {
            out.push_back(r);
            continue;
        }
        // Up to four pieces around the cut: full-width bands above and below, then the sides.
        const RECT pieces[] = {
            {r.left, r.top, r.right, i.top},
            {r.left, i.bottom, r.right, r.bottom},
            {r.left, i.top, i.left, i.bottom},
            {i.right, i.top, r.right, i.bottom},
        };
        for (const RECT& p : pieces)
            if (!RectEmpty(p)) out.push_back(p);
    }
    rects_ = std::move(out);
}

bool Region::Contains(int x, int y) const {
    return std::any_of(rects_.begin(), rects_.end(), [&](const RECT& r) { return RectContains(r, x, y); });
}

}  // namespace gui

// platform/gui/gui_calibration.h — the mapping from raw touch coordinates to screen pixels.
#pragma once
#include <optional>

#include "minigui.h"

namespace gui {

// screen = (ax * raw.x + bx * raw.y + cx, ay * raw.x + by * raw.y + cy)
struct Affine {
    double ax, bx, cx, ay, by, cy;
};

// The least-squares affine map taking the five raw points onto the five screen points;
// none when the raw points lie on one line (or coincide).
std::optional<Affine> FitAffine(const POINT* raw, const POINT* screen);
POINT MapPoint(const Affine& a, POINT raw);
// The raw point that maps onto `screen`; none for a map that folds the plane.
std::optional<POINT> UnmapPoint(const Affine& a, POINT screen);

// Where a raw point lands on the screen with the calibration now in force (none set: as is).
POINT CalibratedPoint(POINT raw);

}  // namespace gui

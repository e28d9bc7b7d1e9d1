// platform/gui/gui_calibration.cpp — five-point touch calibration.
#include "gui_calibration.h"

#include <cmath>
#include <mutex>

namespace gui {

namespace {
// `guard` protects `current`, which stays empty until a first fit succeeds.
struct CalibrationState {
    std::mutex guard;
    std::optional<Affine> current;
};
CalibrationState& calibration() {
    static CalibrationState c;
    return c;
}

double Det3(const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Solves the 3 x 3 normal equations m * (a, b, c) = v by Cramer's rule.
void Solve3(const double m[3][3], const double v[3], double det, double out[3]) {
    for (int col = 0; col < 3; ++col) {
        double k[3][3];
        // k is m with column `col` replaced by v. The caller must have ruled out a zero det.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) k[r][c] = c == col ? v[r] : m[r][c];
        out[col] = Det3(k) / det;
    }
}
}  // namespace

std::optional<Affine> FitAffine(const POINT* raw, const POINT* screen) {
    if (raw == nullptr || screen == nullptr) return std::nullopt;
    double m[3][3] = {};
    double vx[3] = {};
    double vy[3] = {};
    // Sums the normal equations over the five point pairs. Screen x and y share the matrix m, so
    // one determinant serves both solutions.
    for (int i = 0; i < 5; ++i) {
        const double row[3] = {static_cast<double>(raw[i].x), static_cast<double>(raw[i].y), 1.0};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m[r][c] += row[r] * row[c];
            vx[r] += row[r] * screen[i].x;
            vy[r] += row[r] * screen[i].y;
        }
    }
    // The separate test for exactly 0 is needed when, say, every raw x is 0: the relative limit is
    // then 0 too, and "less than" would not catch it.
    const double det = Det3(m);
    // Collinear raw points leave the normal equations singular (relative to their scale).
    if (std::fabs(det) < 1e-9 * std::fabs(m[0][0] * m[1][1] * m[2][2]) || det == 0.0) return std::nullopt;
    double x[3];
    double y[3];
    Solve3(m, vx, det, x);
    Solve3(m, vy, det, y);
    return Affine{x[0], x[1], x[2], y[0], y[1], y[2]};
}

// Rounds to the nearest pixel and does not clamp, so a raw point beyond the calibrated ones may
// land off the screen.
POINT MapPoint(const Affine& a, POINT raw) {
    return {static_cast<int>(std::lround(a.ax * raw.x + a.bx * raw.y + a.cx)),
            static_cast<int>(std::lround(a.ay * raw.x + a.by * raw.y + a.cy))};
}

std::optional<POINT> UnmapPoint(const Affine& a, POINT screen) {
    // Takes off the offset, then inverts the 2 x 2 part. With ax = by = 0.2 and no cross terms,
    // det is 0.04 and raw x is 0.2 * sx / 0.04 = 5 * sx.
    const double det = a.ax * a.by - a.bx * a.ay;
    if (std::fabs(det) < 1e-12) return std::nullopt;
    const double sx = screen.x - a.cx;
    const double sy = screen.y - a.cy;
    return POINT{static_cast<int>(std::lround((a.by * sx - a.bx * sy) / det)),
                 static_cast<int>(std::lround((a.ax * sy - a.ay * sx) / det))};
}

POINT CalibratedPoint(POINT raw) {
    auto& c = calibration();
    // Held through the mapping, so a new calibration cannot replace the coefficients halfway.
    std::lock_guard lock(c.guard);
    return c.current ? MapPoint(*c.current, raw) : raw;
}

}  // namespace gui

// Pairs with GUI_DefaultTouchScreen by index: four corners, then the centre. Both raw axes run
// against the screen's: raw x falls by about 3566 while screen x grows by 752, some -0.21 pixels
// per raw unit.
const POINT GUI_DefaultTouchRaw[5] = {{3849, 3663}, {3845, 1192}, {276, 1215}, {285, 3699}, {2039, 2434}};
const POINT GUI_DefaultTouchScreen[5] = {{24, 24}, {24, 456}, {776, 456}, {776, 24}, {400, 240}};

BOOL SetMouseCalibrationParameters(const POINT* src_pts, const POINT* dst_pts) {
    // Fitted before the lock is taken; null or collinear points return FALSE and leave the earlier
    // calibration in force.
    const auto fit = gui::FitAffine(src_pts, dst_pts);
    if (!fit) return FALSE;
    auto& c = gui::calibration();
    std::lock_guard lock(c.guard);
    c.current = fit;
    return TRUE;
}

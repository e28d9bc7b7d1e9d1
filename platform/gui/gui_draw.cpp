// platform/gui/gui_draw.cpp — pens, lines and filled shapes.
//
// Shapes are drawn as runs of target pixels, each through the DC's clip. A wide pen is a square
// hanging right and down from each point of the line, so a wide line along the top edge of a
// window stays inside it.
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "gui_blit.h"
#include "gui_dc.h"

using namespace gui;

namespace {
constexpr int kFullCircle = 360 * 64;

void Run(Dc& dc, int x0, int x1, int y, gal_pixel color) {  // client x0..x1 inclusive
    if (x1 < x0) std::swap(x0, x1);
    FillTargetRect(dc, TargetRect(dc, x0, y, x1 - x0 + 1, 1), color);
}

// Every point of the line from (x1, y1) to (x2, y2), ends included.
template <class Plot>
void Bresenham(int x1, int y1, int x2, int y2, Plot plot) {
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    for (int err = dx + dy;;) {
        plot(x1, y1);
        if (x1 == x2 && y1 == y2) return;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x1 += sx;
        if (e2 <= dx) err += dx, y1 += sy;
    }
}

void Line(Dc& dc, int x1, int y1, int x2, int y2, int width) {
    if (y1 == y2 || x1 == x2) {  // the common case: one box
        const int l = std::min(x1, x2), t = std::min(y1, y2);
        FillTargetRect(dc, TargetRect(dc, l, t, std::abs(x2 - x1) + width, std::abs(y2 - y1) + width),
                       dc.pen);
        return;
    }
    Bresenham(x1, y1, x2, y2,
              [&](int x, int y) { FillTargetRect(dc, TargetRect(dc, x, y, width, width), dc.pen); });
}

// Whether the pixel centre (px, py) lies in the ellipse of half axes (a, b) centred at (cx, cy).
bool InEllipse(double px, double py, double cx, double cy, double a, double b) {
    if (a <= 0 || b <= 0) return false;
    const double nx = (px - cx) / a, ny = (py - cy) / b;
    return nx * nx + ny * ny <= 1.0;
}

// Fills the pixels of the box (x, y, w, h) for which `inside(px, py)` holds, in runs.
template <class Inside>
void FillWhere(Dc& dc, int x, int y, int w, int h, gal_pixel color, Inside inside) {
    for (int py = y; py < y + h; ++py) {
        int start = -1;
        for (int px = x; px <= x + w; ++px) {
            const bool in = px < x + w && inside(px + 0.5, py + 0.5);
            if (in && start < 0) start = px;
            if (!in && start >= 0) {
                Run(dc, start, px - 1, py, color);
                start = -1;
            }
        }
    }
}

// Distance-free test for a rounded box: inside the box and, in a corner, inside its ellipse.
bool InRoundBox(double px, double py, double l, double t, double r, double b, double rw, double rh) {
    if (px < l || px > r || py < t || py > b) return false;
    rw = std::min(rw, (r - l) / 2);
    rh = std::min(rh, (b - t) / 2);
    const double cx = px < l + rw ? l + rw : px > r - rw ? r - rw : px;
    const double cy = py < t + rh ? t + rh : py > b - rh ? b - rh : py;
    if (cx == px || cy == py) return true;
    return InEllipse(px, py, cx, cy, rw, rh);
}

template <class F>
void Draw(HDC hdc, F f) {
    WithDc(hdc, 0, [&](Dc& dc) {
        f(dc);
        return 0;
    });
}
}  // namespace

void SetPixel(HDC hdc, int x, int y, gal_pixel pixel) {
    Draw(hdc, [&](Dc& dc) { FillTargetRect(dc, TargetRect(dc, x, y, 1, 1), pixel); });
}

gal_pixel GetPixel(HDC hdc, int x, int y) {
    return WithDc(hdc, gal_pixel{0}, [&](Dc& dc) -> gal_pixel {
        const int tx = dc.originX + x, ty = dc.originY + y;
        if (tx < 0 || ty < 0 || tx >= dc.width || ty >= dc.height) return 0;
        auto lock = LockTarget(dc);
        return dc.pixels[static_cast<std::size_t>(ty) * dc.width + tx];
    });
}

void MoveTo(HDC hdc, int x, int y) {
    Draw(hdc, [&](Dc& dc) { dc.pos = {x, y}; });
}

void LineTo(HDC hdc, int x, int y) {
    Draw(hdc, [&](Dc& dc) {
        Line(dc, dc.pos.x, dc.pos.y, x, y, 1);
        dc.pos = {x, y};
    });
}

void LineEx(HDC hdc, int x1, int y1, int x2, int y2) {
    Draw(hdc, [&](Dc& dc) {
        Line(dc, x1, y1, x2, y2, dc.penWidth);
        dc.pos = {x2, y2};
    });
}

void Rectangle(HDC hdc, int x0, int y0, int x1, int y1) {
    Draw(hdc, [&](Dc& dc) {
        Line(dc, x0, y0, x1, y0, 1);
        Line(dc, x0, y1, x1, y1, 1);
        Line(dc, x0, y0, x0, y1, 1);
        Line(dc, x1, y0, x1, y1, 1);
    });
}

void Circle(HDC hdc, int sx, int sy, int r) {
    if (r < 0) return;
    Draw(hdc, [&](Dc& dc) {
        // Midpoint circle: eight symmetric points per step.
        for (int x = r, y = 0, err = 1 - r; x >= y; ++y) {
            const int pts[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
            for (const auto& p : pts) FillTargetRect(dc, TargetRect(dc, sx + p[0], sy + p[1], 1, 1), dc.pen);
            if (err < 0) {
                err += 2 * y + 3;
            } else {
                err += 2 * (y - x) + 5;
                --x;
            }
        }
    });
}

void FillCircle(HDC hdc, int sx, int sy, int r) {
    if (r < 0) return;
    Draw(hdc, [&](Dc& dc) {
        for (int dy = -r; dy <= r; ++dy) {
            const int half = static_cast<int>(std::floor(std::sqrt(static_cast<double>(r) * r - dy * dy)));
            Run(dc, sx - half, sx + half, sy + dy, dc.brush);
        }
    });
}

void FillArcEx(HDC hdc, int x, int y, int width, int height, int angle1, int angle2) {
    if (width <= 0 || height <= 0 || angle2 == 0) return;
    if (angle2 < 0) {
        angle1 += angle2;
        angle2 = -angle2;
    }
    const bool full = angle2 >= kFullCircle;
    const int start = ((angle1 % kFullCircle) + kFullCircle) % kFullCircle;
    const double cx = x + width / 2.0, cy = y + height / 2.0;
    Draw(hdc, [&](Dc& dc) {
        FillWhere(dc, x, y, width, height, dc.brush, [&](double px, double py) {
            if (!InEllipse(px, py, cx, cy, width / 2.0, height / 2.0)) return false;
            if (full) return true;
            // Angles run counter-clockwise on the screen, whose y grows downwards.
            double deg = std::atan2(cy - py, px - cx) * 180.0 / std::numbers::pi * 64.0;
            if (deg < 0) deg += kFullCircle;
            double from = deg - start;
            if (from < 0) from += kFullCircle;
            return from <= angle2;
        });
    });
}

BOOL RoundRect(HDC hdc, int x0, int y0, int x1, int y1, int rw, int rh) {
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        const int pw = dc.penWidth;
        FillWhere(dc, x0, y0, x1 - x0, y1 - y0, dc.pen,
                  [&](double px, double py) { return InRoundBox(px, py, x0, y0, x1, y1, rw, rh); });
        FillWhere(dc, x0 + pw, y0 + pw, x1 - x0 - 2 * pw, y1 - y0 - 2 * pw, dc.brush,
                  [&](double px, double py) {
                      return InRoundBox(px, py, x0 + pw, y0 + pw, x1 - pw, y1 - pw, std::max(0, rw - pw),
                                        std::max(0, rh - pw));
                  });
        return TRUE;
    });
}

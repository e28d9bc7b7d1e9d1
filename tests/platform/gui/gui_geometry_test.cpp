// Clip regions and touch calibration: properties over many inputs.
#include <gtest/gtest.h>

#include <random>

#include "gui_calibration.h"
#include "gui_region.h"
#include "gui_touch_panel.h"

using namespace gui;

namespace {
// Checks clip regions against rectangle arithmetic and the touch calibration against known points.
// The region tests cut and clip seeded random rectangles, then judge the pieces by area: a piece
// lies inside a rectangle when intersecting the two keeps its area, and clear of it when that area
// is 0. Area returns 0 for an empty rectangle, so two reversed sides can't multiply to a positive
// area. The calibration tests fit raw points to screen points and check the result by mapping
// points through it.
long Area(const RECT& r) {
    return RectEmpty(r) ? 0 : static_cast<long>(r.right - r.left) * (r.bottom - r.top);
}

// Sides run from 0 to 60, so empty rectangles turn up too, and corners from -20 give negative
// coordinates.
RECT RandomRect(std::mt19937& rng) {
    std::uniform_int_distribution<int> d(-20, 120);
    const int x = d(rng), y = d(rng);
    std::uniform_int_distribution<int> s(0, 60);
    return {x, y, x + s(rng), y + s(rng)};
}
}  // namespace

TEST(GuiRegion, SubtractionPiecesAreDisjointInsideAndCoverTheDifference) {
    // The fixed seed repeats the same rounds on each run, so a failure can be reproduced.
    std::mt19937 rng(12);
    for (int round = 0; round < 500; ++round) {
        const RECT base = RandomRect(rng);
        Region r(base);
        std::vector<RECT> cuts;
        for (int i = 0; i < 4; ++i) {
            cuts.push_back(RandomRect(rng));
            r.Subtract(cuts.back());
        }
        const auto& pieces = r.Rects();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // An empty piece would pass the area checks below as 0 against 0, so it needs its own
            // check.
            EXPECT_FALSE(RectEmpty(pieces[i]));
            EXPECT_EQ(Area(RectIntersect(pieces[i], base)), Area(pieces[i])) << "inside the original";
            for (const RECT& c : cuts) EXPECT_EQ(Area(RectIntersect(pieces[i], c)), 0) << "nothing of a cut";
            for (std::size_t j = i + 1; j < pieces.size(); ++j)
                EXPECT_EQ(Area(RectIntersect(pieces[i], pieces[j])), 0);
        }
        // Every pixel of the original is in the region exactly when no cut holds it.
        for (int y = base.top; y < base.bottom; y += 3)
            for (int x = base.left; x < base.right; x += 3) {
                bool cut = false;
                for (const RECT& c : cuts) cut = cut || RectContains(c, x, y);
                EXPECT_EQ(r.Contains(x, y), !cut);
            }
    }
}

TEST(GuiRegion, IntersectionStaysInsideTheClip) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        Region r(RandomRect(rng));
        r.Subtract(RandomRect(rng));
        const RECT clip = RandomRect(rng);
        r.Intersect(clip);
        for (const RECT& p : r.Rects()) EXPECT_EQ(Area(RectIntersect(p, clip)), Area(p));
    }
}

TEST(GuiCalibration, FactoryPointsLandWhereTheyShould) {
    // Six affine coefficients can't in general meet the ten equations of five points, hence the
    // tolerance below.
    const auto fit = FitAffine(GUI_DefaultTouchRaw, GUI_DefaultTouchScreen);
    ASSERT_TRUE(fit.has_value());
    for (int i = 0; i < 5; ++i) {
        const POINT p = MapPoint(*fit, GUI_DefaultTouchRaw[i]);
        EXPECT_NEAR(p.x, GUI_DefaultTouchScreen[i].x, 5) << i;  // a fit of five measured points
        EXPECT_NEAR(p.y, GUI_DefaultTouchScreen[i].y, 5) << i;
    }
}

TEST(GuiCalibration, RawPointsOfTheFactoryCalibrationMapBackToTheScreenPoint) {
    const auto fit = FitAffine(GUI_DefaultTouchRaw, GUI_DefaultTouchScreen);
    ASSERT_TRUE(fit.has_value());
    const TouchPanel panel("no such folder/ts_param");  // no stored calibration: the factory one
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 800; x += 9) {
            // Screen to raw and back must be exact: rounding in raw units may not shift a pixel.
            const POINT back = MapPoint(*fit, panel.Raw({x, y}));
            EXPECT_EQ(back.x, x);
            EXPECT_EQ(back.y, y);
        }
}

TEST(GuiCalibration, PointsOnOneLineAreRefused) {
    // Points along y = x leave the map undetermined away from that line; coincident points fix
    // even less.
    const POINT line[5] = {{0, 0}, {10, 10}, {20, 20}, {30, 30}, {40, 40}};
    const POINT same[5] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}};
    EXPECT_FALSE(FitAffine(line, GUI_DefaultTouchScreen).has_value());
    EXPECT_FALSE(FitAffine(same, GUI_DefaultTouchScreen).has_value());
    EXPECT_FALSE(SetMouseCalibrationParameters(line, GUI_DefaultTouchScreen));
    EXPECT_FALSE(SetMouseCalibrationParameters(nullptr, GUI_DefaultTouchScreen));
}

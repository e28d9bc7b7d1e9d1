// platform/gui/gui_touch_panel.h — the touch panel as a writer of the touch device sees it: a
// screen point (800 x 480) becomes the raw report the panel writes there, through the inverse of
// the calibration the unit holds, and the calibration file's points as the input engine reads
// them. The tests, the bus peer's typed touches and the SDL window's mouse all touch this way.
#pragma once
#include <string>

#include "gui_calibration.h"
#include "minigui.h"
#include "pf_input.h"

namespace gui {

constexpr int TOUCH_PARAM_VALUES = 10;  // x0 y0 x1 y1 ... x4 y4
constexpr const char* TOUCH_PARAM_SECTION = "param";

// The key of value i of the calibration file: "x0", "y0", "x1" ...
std::string TouchParamKey(int i);
// The stored points of a calibration file into ten ints, each read as at most four characters
// (0 when missing): 0 when every value is 1..4095, TOUCH_PARAM_UNREADABLE for a file that is
// there but cannot be read (all 0), TOUCH_PARAM_LATER for one that could not be read for now (all
// 0; a passing refusal, said and noted), else -1. The ints hold what was read in any case.
constexpr int TOUCH_PARAM_UNREADABLE = -2;
constexpr int TOUCH_PARAM_LATER = -3;
int ReadTouchParam(const char* file, int* values);

class TouchPanel {
public:
    // The panel calibrated as `calibrationFile` says; the factory calibration when the file is
    // missing, holds a value outside 1..4095 or points that span no plane.
    explicit TouchPanel(const std::string& calibrationFile);

    // The raw point the panel reports at a screen point.
    POINT Raw(POINT screen) const;
    // Whole reports, each ended by SYN_REPORT: the pen put down, moved while down, lifted.
    PF_InputRecords Down(POINT screen) const;
    PF_InputRecords Move(POINT screen) const;
    static PF_InputRecords Up();

private:
    Affine map_;  // raw to screen, as the input engine maps the pen
};

}  // namespace gui

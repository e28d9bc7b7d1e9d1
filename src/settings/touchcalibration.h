// src/settings/touchcalibration.h — the five-cross touch calibration (window 124) and its file
// "./ts_param": the raw points the input engine maps to the five fixed screen points, with
// values derived from them. GUI thread only, apart from IsTouchCalibrating.
#pragma once
#include "gui_touch_panel.h"
#include "minigui.h"

constexpr const char* TOUCH_CALIBRATION_FILE = "./ts_param";
constexpr int TOUCH_CALIBRATION_VALUES = gui::TOUCH_PARAM_VALUES;  // x0 y0 x1 y1 ... x4 y4
constexpr int TOUCH_CALIBRATION_SLACK = 200;  // a raw point this far off its cross still counts
constexpr int TOUCH_CALIBRATION_POINTS = 5;
constexpr int MSG_TSCAL_RAWPOINT = 2648;  // to the calibration page: wParam raw x, lParam raw y

// 1 while the calibration page runs; the input engine then posts it the raw points
// (MSG_TSCAL_RAWPOINT).
int IsTouchCalibrating();
void SetTouchCalibratingOn();
void SetTouchCalibratingOff();
// Opens the calibration page over `host` unless it is open; returns when it has closed.
void TouchCalibration(HWND host);
// The stored points of a calibration file (section "param", x0 y0 ... x4 y4; the user's
// "./ts_param" unless another is named) into ten ints, as gui::ReadTouchParam reads them: 0
// when every value is 1..4095, gui::TOUCH_PARAM_UNREADABLE for a file that cannot be read, else
// -1.
int ReadTouchCalibrationParam(int* values, const char* file = TOUCH_CALIBRATION_FILE);
// Writes the ten points and the values derived from them into "./ts_param" as one replacement
// of the file, so a power cut leaves the old points or the new ones, never a mix; what the old
// file held that could not be read is kept aside first. 0, or -1 when the file could not be
// written (the old one then stays: also one that can neither be read nor be moved aside).
int WriteTouchCalibrationParam(const int* values);

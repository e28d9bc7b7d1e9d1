// src/main/custom_minigui.h — the station's input engine: the touch panel and the six station
// keys as the GUI layer sees them. Touch becomes one pointer with a strong anti-jitter rule and
// the five-point calibration; the keys go to the phone thread, which decides what they mean.
#pragma once
#include "minigui.h"
#include "touchcalibration.h"  // the raw points' message and their number

constexpr int TOUCH_JITTER_ONE_AXIS = 100;
constexpr int TOUCH_JITTER_BOTH_AXES = 50;
constexpr unsigned KEY_REPEAT_MS = 500;  // at most one accepted press of a key in this time, as pressed

// The engine's entry for SetCustomInputEngine: opens the key and touch devices, fills the entry
// points, loads the stored calibration. FALSE when a device cannot be opened ("Unable to open").
BOOL InitCustomInput(INPUT* input, const char* mdev, const char* mtype);
// Closes the devices (each only when open).
void TermCustomInput();
// The five raw points that mean the five fixed screen points; used from the next accepted touch.
// Any thread.
void SetTouchCalibrationPoints(const POINT* raw);
void GetTouchCalibrationPoints(POINT* raw);  // the five in use
// Uses the points of a calibration file: 0, or -1 (nothing changed) when the file is missing,
// cannot be read (said once), could not be read for now (said by its reader; the start-up tries
// again) or a value is outside 1..4095.
int ApplyTouchCalibrationFile(const char* file);

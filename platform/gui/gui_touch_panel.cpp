// platform/gui/gui_touch_panel.cpp
#include "gui_touch_panel.h"

#include <linux/input.h>

#include <cstdlib>

#include "inifile.h"
#include "pf_root.h"

namespace gui {

namespace {

// Reads the calibration file's five raw points, fits the map from raw to screen coordinates, and
// runs that map backwards to turn screen points into pen reports. The constructor settles the map
// once, falling back to the factory fit, and Down and Move then go through Raw. Up needs no map,
// as a lifted pen reports no position.
constexpr int kLowest = 1, kHighest = 4095;
constexpr int kValueChars = 4;  // the file's values are read as at most four characters
constexpr int kPenPressure = 255;
constexpr int kPoints = TOUCH_PARAM_VALUES / 2;

Affine FactoryMap() {
    static const Affine factory = *FitAffine(GUI_DefaultTouchRaw, GUI_DefaultTouchScreen);
    return factory;
}

// The map of the file's points; the factory one when the file is unusable or the points would
// fold the plane (no raw point for some screen points).
Affine StoredMap(const std::string& file) {
    int v[TOUCH_PARAM_VALUES];
    // A nonzero result, be it a bad value, an unreadable file or a passing refusal, leads to the
    // factory map.
    if (ReadTouchParam(file.c_str(), v) != 0) return FactoryMap();
    POINT raw[kPoints];
    for (int i = 0; i < kPoints; ++i) raw[i] = {v[2 * i], v[2 * i + 1]};
    const auto fit = FitAffine(raw, GUI_DefaultTouchScreen);
    if (!fit || !UnmapPoint(*fit, {0, 0})) return FactoryMap();
    return *fit;
}

}  // namespace

// Even indexes are x and odd ones y of point i / 2, so 3 gives "y1".
std::string TouchParamKey(int i) {
    return std::string(i % 2 == 0 ? "x" : "y") + std::to_string(i / 2);
}

int ReadTouchParam(const char* file, int* values) {
    CONFIG_TABLE table;
    const int read = IniReadFile(PF_Path(file), table);
    SECTION* section = IniFindSection(table, TOUCH_PARAM_SECTION);
    int result = 0;
    for (int i = 0; i < TOUCH_PARAM_VALUES; ++i) {
        const RECORD* record = section != nullptr ? IniFindRecord(section, TouchParamKey(i)) : nullptr;
        // Cutting to four characters comes before the range check: "12345" counts as 1234 and
        // passes.
        values[i] = record != nullptr ? std::atoi(record->value.substr(0, kValueChars).c_str()) : 0;
        // The loop goes on after a bad value, so the caller gets all ten ints.
        if (values[i] < kLowest || values[i] > kHighest) result = -1;
    }
    if (read == INI_READ_LATER) return TOUCH_PARAM_LATER;
    return read < 0 ? TOUCH_PARAM_UNREADABLE : result;
}

TouchPanel::TouchPanel(const std::string& calibrationFile) : map_(StoredMap(calibrationFile)) {}

POINT TouchPanel::Raw(POINT screen) const {
    // Dereferenced unchecked: StoredMap has already turned down a fitted map that cannot be
    // inverted.
    return *UnmapPoint(map_, screen);
}

PF_InputRecords TouchPanel::Down(POINT screen) const {
    const POINT raw = Raw(screen);
    return {{EV_ABS, ABS_X, raw.x},
            {EV_ABS, ABS_Y, raw.y},
            {EV_ABS, ABS_PRESSURE, kPenPressure},
            {EV_KEY, BTN_TOUCH, 1},
            {EV_SYN, SYN_REPORT, 0}};
}

PF_InputRecords TouchPanel::Move(POINT screen) const {
    const POINT raw = Raw(screen);
    return {{EV_ABS, ABS_X, raw.x}, {EV_ABS, ABS_Y, raw.y}, {EV_SYN, SYN_REPORT, 0}};
}

PF_InputRecords TouchPanel::Up() {
    return {{EV_ABS, ABS_PRESSURE, 0}, {EV_KEY, BTN_TOUCH, 0}, {EV_SYN, SYN_REPORT, 0}};
}

}  // namespace gui

// src/settings/touchcalibration.cpp
//
// The crosses are the input engine's fixed screen points; the raw point expected at each is the
// panel's factory calibration. A raw point is taken for the current cross when it lies within
// the slack of the expected one on both axes, so the rest of the same touch, far from the next
// cross, is ignored.
#include "touchcalibration.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <string>

#include "driverinterface.h"
#include "inifile.h"
#include "langtext.h"
#include "miscellan.h"
#include "popwin.h"
#include "settings_neighbours.h"
#include "uiservices.h"
#include "winlist.h"

namespace {

constexpr const char* kSection = gui::TOUCH_PARAM_SECTION;
constexpr int kRawTop = 4096;
constexpr int kCrossArm = 24;
constexpr int kTextNotice = 170, kTextAccepted = 220;
constexpr int kNoticeKind = 4, kOneButton = 2, kLongTimeout = 1;
constexpr int kValueChars = 4;  // the file's values are written as at most four characters
constexpr mode_t kNewFileMode = 0600;

std::atomic<int> s_calibrating{0};

struct Dialog {
    int index = 0;  // the current cross; TOUCH_CALIBRATION_POINTS once all are taken
    std::array<POINT, TOUCH_CALIBRATION_POINTS> taken{};
    bool noticeDue = false;  // all taken: the notice waits for the pen to lift
};
Dialog& dialog() {
    static Dialog d;
    return d;
}

std::string ValueText(int v) {
    return std::to_string(v).substr(0, kValueChars);
}

// The derived keys, in the order they follow the points. The screen columns of kx1 to kx6 are
// 133 pixels apart; d is the raw width of the 752 pixels between the left and right crosses.
std::array<std::pair<std::string, int>, 10> DerivedValues(const int* v) {
    const int x0 = v[0], y0 = v[1], x1 = v[2], y1 = v[3], y2 = v[5], x2 = v[4], x3 = v[6];
    const int d = std::max(x1 - x2, x0 - x3);
    const int s = std::max(x0, x1) + d * 24 / 752;
    std::array<std::pair<std::string, int>, 10> out{};
    out[0] = {"kb", (y1 + y2) / 2 - (y0 - y1) * 24 / 432};
    out[1] = {"kc", 350};
    out[2] = {"ky", d * 30 / 752};
    out[3] = {"kx", d * 30 / 752};
    for (int n = 1; n <= 6; ++n)
        out[static_cast<std::size_t>(3 + n)] = {"kx" + std::to_string(n),
                                                s - d * 67 / 752 - (n - 1) * (d * 133 / 752)};
    return out;
}

// The raw values taken for an expected one, bounds included.
struct Range {
    int low, high;
    bool Holds(int raw) const { return raw >= low && raw <= high; }
};
Range SlackAround(int expected) {
    return {std::max(expected - TOUCH_CALIBRATION_SLACK, 0),
            std::min(expected + TOUCH_CALIBRATION_SLACK, kRawTop)};
}

void Finish() {
    Dialog& d = dialog();
    SettingsNeighbours().setTouchCalibrationPoints(d.taken.data());
    std::array<int, TOUCH_CALIBRATION_VALUES> values{};
    for (std::size_t i = 0; i < d.taken.size(); ++i) {
        values[2 * i] = d.taken[i].x;
        values[2 * i + 1] = d.taken[i].y;
    }
    WriteTouchCalibrationParam(values.data());
    SetTouchCalibratingOff();
    // The notice's OK lies under the last cross: shown while the pen is still down, it would
    // take that same touch's release and vanish unread.
    d.noticeDue = true;
}

void ShowNotice(HWND page) {
    dialog().noticeDue = false;
    MessageBoxEx(page, GetText(kTextNotice), GetText(kTextAccepted), kNoticeKind, kOneButton, kLongTimeout,
                 0);
    SendNotifyMessage(page, MSG_CLOSE, 0, 0);
}

void TakeRawPoint(HWND page, int x, int y) {
    Dialog& d = dialog();
    if (d.index >= TOUCH_CALIBRATION_POINTS) return;
    const POINT expected = GUI_DefaultTouchRaw[d.index];
    const Range xs = SlackAround(expected.x), ys = SlackAround(expected.y);
    std::printf("\n(x, y)(%d, %d), x_min_max(%d, %d), y_min_max(%d, %d)\n", x, y, xs.low, xs.high, ys.low,
                ys.high);
    if (!xs.Holds(x) || !ys.Holds(y)) return;
    PlayTouchScreenTone();
    d.taken[static_cast<std::size_t>(d.index++)] = {x, y};
    if (d.index == TOUCH_CALIBRATION_POINTS) Finish();
    InvalidateRect(page, nullptr, TRUE);
}

void DrawCross(HWND page) {
    const int index = dialog().index;
    const HDC hdc = BeginPaint(page);
    if (index < TOUCH_CALIBRATION_POINTS) {
        const POINT c = GUI_DefaultTouchScreen[index];
        SetPenColor(hdc, PIXEL_lightwhite);
        MoveTo(hdc, c.x, c.y - kCrossArm);
        LineTo(hdc, c.x, c.y + kCrossArm);
        MoveTo(hdc, c.x - kCrossArm, c.y);
        LineTo(hdc, c.x + kCrossArm, c.y);
    }
    EndPaint(page, hdc);
}

LRESULT TouchCalibrationProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            dialog() = Dialog{};
            SetWindowElementAttr(page, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 0xFF));
            SetTouchCalibratingOn();
            WLCreateNewWindow(page, IDW_TOUCHCALIBRATION, TYPE_FUNCWIN);
            break;
        case MSG_PAINT:
            DrawCross(page);
            return 0;
        case MSG_KEYDOWN:
            // The settings key abandons the calibration: the points in use and the file stay.
            if (static_cast<int>(wParam) == KEY_SETTINGS) SendNotifyMessage(page, MSG_CLOSE, 0, 0);
            break;
        case MSG_TSCAL_RAWPOINT:
            TakeRawPoint(page, static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case MSG_LBUTTONUP:
            if (dialog().noticeDue) ShowNotice(page);
            return 0;
        case MSG_CLOSE:
            EndDialog(page, 0);
            return 0;
        case MSG_DESTROY:
            SetTouchCalibratingOff();
            WLDeleteWindow(page, IDW_TOUCHCALIBRATION, TYPE_FUNCWIN);
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(page, message, wParam, lParam);
}

}  // namespace

int IsTouchCalibrating() {
    return s_calibrating.load();
}

void SetTouchCalibratingOn() {
    s_calibrating = 1;
}

void SetTouchCalibratingOff() {
    s_calibrating = 0;
}

void TouchCalibration(HWND host) {
    if (WLFindWindowByID(IDW_TOUCHCALIBRATION) != 0) return;
    DLGTEMPLATE tpl{};
    tpl.dwStyle = WS_VISIBLE;
    tpl.w = 800;
    tpl.h = 480;
    tpl.caption = "";
    DialogBoxIndirectParamEx(&tpl, host, TouchCalibrationProc, 0, nullptr, nullptr, nullptr, nullptr);
}

int ReadTouchCalibrationParam(int* values, const char* file) {
    return gui::ReadTouchParam(file, values);
}

int WriteTouchCalibrationParam(const int* values) {
    CONFIG_TABLE table;
    bool whole = true;
    const int read = IniReadFile(TOUCH_CALIBRATION_FILE, table, &whole);
    for (int i = 0; i < TOUCH_CALIBRATION_VALUES; ++i)
        IniPut(table, kSection, gui::TouchParamKey(i), ValueText(values[i]));
    for (const auto& [key, value] : DerivedValues(values)) IniPut(table, kSection, key, ValueText(value));
    const bool written = IniKeepWhatWasNotRead(TOUCH_CALIBRATION_FILE, read, whole) &&
                         IniWriteFile(TOUCH_CALIBRATION_FILE, table, kNewFileMode);
    SetTouchCalibFlag(0);
    return written ? 0 : -1;
}

// src/testmode/rdw18_fct2.cpp — the FCT2 factory test: an operator walks through five steps (keys,
// backlight and LEDs, colour bar, SD card picture, camera video) in a ring and judges each with
// OK or NG; and the switch between the factory and the user's touch calibration.
#include <array>
#include <cstdio>

#include "ctrlfactory.h"
#include "driverinterface.h"
#include "langtext.h"
#include "mediainterface.h"
#include "miscellan.h"
#include "systemConfig.h"
#include "testmode.h"
#include "testmode_neighbours.h"
#include "testpages.h"
#include "touchcalibration.h"
#include "uiservices.h"

namespace {

enum Fct2Text : int {
    kTextTitle = 125,
    kTextNotJudged = 126,
    kTextNg = 127,
    kTextOk = 128,
    kTextPrevious = 129,
    kTextNext = 130,
    kTextHint = 138,
};
enum Fct2Id : int { IDC_FCT2_NG = 301, IDC_FCT2_OK = 302, IDC_FCT2_PRE = 303, IDC_FCT2_NEXT = 304 };
// The values index both kStepTexts and the results array, and kSteps is the modulus of the ring,
// so a new step needs a number below kSteps and its own row in kStepTexts.
enum Fct2Step : int { kKeys = 0, kBacklight = 1, kLcd = 2, kSdCard = 3, kVideo = 4, kSteps = 5 };
// Not judged must stay 0, because each opening clears the results with an empty initialiser.
enum Verdict : int { kNotJudged = 0, kOk = 1, kNg = 2 };
constexpr int kBacklightTimer = 22, kLedTimer = 23, kTimerTicks = 50;  // 500 ms
constexpr int kStepLed = 4;  // the LED the backlight step switches off
constexpr int kMiddleLevel = 4, kLevelStep = 4, kTopLevel = 8, kLowestLevel = 1;
constexpr int kFirstKey = KEY_TALK, kKeys6 = 6, kCircleRadius = 20;
constexpr std::array<POINT, kKeys6> kKeyCircles{
    {{60, 440}, {190, 440}, {320, 440}, {450, 440}, {580, 440}, {710, 440}}};
constexpr const char* kCardPicture = "/vfat/colorbar.jpg";
constexpr const char* kFactoryCalibration = "./ts_param.old";
// The picture fills x 100 to 700, exactly the gap between the left buttons (0 to 100) and the
// right ones (700 to 800).
constexpr RECT kPictureArea{100, 120, 700, 420};
constexpr RECT kVideoArea{160, 120, 640, 480};

struct StepText {
    int name, instruction;
};
constexpr std::array<StepText, kSteps> kStepTexts{
    {{131, 139}, {135, 142}, {133, 143}, {136, 144}, {137, 145}}};

// The LEDs' pattern: one switch every 500 ms, in a ring of eight.
struct LedSwitch {
    bool on;
    int led;
};
constexpr std::array<LedSwitch, 8> kLedPattern{
    {{true, 4}, {false, 4}, {true, 5}, {false, 5}, {true, 6}, {false, 8}, {true, 7}, {false, 9}}};

struct Fct2State {
    int open = 0;
    // Set by FCT2Test before the dialog runs, read when it initialises and closes, and cleared on
    // destruction.
    int mode = 0;  // 1: the factory touch calibration while the dialog is open
    int step = kKeys;
    std::array<int, kSteps> results{};
    std::array<int, kKeys6> keys{};
    BITMAP picture{};
    // True only while picture holds a loaded bitmap; Paint and LeaveStep both rely on it before
    // touching the bitmap.
    bool pictureLoaded = false;
    char title[100] = "";
    // Carried over between openings.
    int backlightLevel = kMiddleLevel;
    int ledPhase = 0;
};

Fct2State& fct2() {
    static Fct2State s;
    return s;
}

// Both function members are null, since FCT2TestProc paints and cleans up by itself.
constexpr TESTPAGE kFct2Page{-1, {-1, -1, -1}, false, false, false, true, nullptr, nullptr};

// Overwrites the bitmap without releasing an earlier one, so LeaveStep has to unload the old
// picture before the next step loads its own. A failed load leaves the flag false and the step
// simply shows no picture.
void LoadPicture(const char* file) {
    auto& s = fct2();
    s.pictureLoaded = LoadBitmapFromFile(HDC_SCREEN, &s.picture, file) == ERR_BMP_OK;
}

// Starts whatever the step needs; LeaveStep must undo each resource acquired here. It does not
// store the step itself, so the caller sets s.step to the same value, or LeaveStep would undo the
// wrong one.
void FCT2SetupStep(HWND dlg, int step) {
    auto& s = fct2();
    std::snprintf(s.title, sizeof s.title, "%s>%s", GetText(kTextTitle), GetText(kStepTexts[step].name));
    switch (step) {
        case kBacklight:
            SetTimer(dlg, kBacklightTimer, kTimerTicks);
            SetLedOff(kStepLed);
            SetTimer(dlg, kLedTimer, kTimerTicks);
            break;
        case kLcd:
            LoadPicture(kTestColourBarPicture);
            break;
        case kSdCard:
            // Without a card nothing is loaded, pictureLoaded stays false and only the texts and
            // buttons appear.
            if (IsSDCardInserted()) LoadPicture(kCardPicture);
            break;
        case kVideo:
            // The input is opened before the picture is shown, and LeaveStep closes it last. The
            // area comes to 480 by 360 at (160, 120).
            VideoIn_Open();
            VallornSwitchVideo(1);
            Start_videoShow(kVideoArea.left, kVideoArea.top, kVideoArea.right - kVideoArea.left,
                            kVideoArea.bottom - kVideoArea.top, -1);
            break;
        default:
            break;
    }
}

// Undoes what the step started. Leaving the backlight step by a button leaves level 4 for the
// steps after it; closing the dialog, in any step, gives the configured level back.
void LeaveStep(HWND dlg, bool closing) {
    auto& s = fct2();
    switch (s.step) {
        // Both timers are stopped here, so the level and the LED pattern stay put in the steps
        // that follow.
        case kBacklight:
            // On closing, MSG_CLOSE sets the configured level right after this call, so the middle
            // level is left out.
            if (!closing) SetLcdBrightness(kMiddleLevel);
            if (IsTimerInstalled(dlg, kBacklightTimer)) KillTimer(dlg, kBacklightTimer);
            SetLedOn(kStepLed);
            if (IsTimerInstalled(dlg, kLedTimer)) KillTimer(dlg, kLedTimer);
            break;
        case kLcd:
        case kSdCard:
            if (s.pictureLoaded) UnloadBitmap(&s.picture);
            // Cleared even if nothing was loaded, so that a later step without a picture cannot
            // draw or unload a released bitmap.
            s.pictureLoaded = false;
            break;
        case kVideo:
            VallornSwitchVideo(0);
            Start_videoOff(1);
            VideoIn_Close();
            break;
        default:
            break;
    }
}

// All four buttons move through the ring; NG and OK also record a verdict and then go forward like
// Next. Previous and Next leave an earlier verdict as it was.
void FCT2OnCommand(HWND dlg, int id) {
    auto& s = fct2();
    if (id < IDC_FCT2_NG || id > IDC_FCT2_NEXT) return;
    // Has to run while s.step still names the step being left; the verdict below depends on the
    // old step too.
    LeaveStep(dlg, false);
    if (id == IDC_FCT2_NG) s.results[s.step] = kNg;
    if (id == IDC_FCT2_OK) s.results[s.step] = kOk;
    // Going back adds kSteps - 1 instead of subtracting 1, which keeps the remainder from turning
    // negative: from step 0 it gives (0 + 4) % 5 = 4, and Next from step 4 gives 5 % 5 = 0.
    s.step = (s.step + (id == IDC_FCT2_PRE ? kSteps - 1 : 1)) % kSteps;
    FCT2SetupStep(dlg, s.step);
    InvalidateRect(dlg, nullptr, TRUE);
}

void FCT2DrawHints(HDC hdc, const char* instruction, const char* hint) {
    SelectFont(hdc, GetFont(FONT_PAGE));
    SetTextColor(hdc, PIXEL_lightwhite);
    TextOut(hdc, 50, 50, instruction);
    TextOut(hdc, 50, 82, hint);
    SetPenColor(hdc, RGB2Pixel(hdc, 3, 36, 99));
    MoveTo(hdc, 0, 120);
    LineTo(hdc, 800, 120);
}

void FCT2DrawVerdict(HDC hdc, const char* verdict) {
    SelectFont(hdc, GetFont(FONT_PAGE));
    SetTextColor(hdc, PIXEL_red);
    TextOut(hdc, 720, 32, verdict);
}

const char* VerdictText(int result) {
    return GetText(result == kOk ? kTextOk : result == kNg ? kTextNg : kTextNotJudged);
}

void Paint(HWND dlg) {
    auto& s = fct2();
    const HDC hdc = BeginPaint(dlg);
    SetBkMode(hdc, BM_TRANSPARENT);
    DrawTitleBar(hdc, s.title);
    FCT2DrawHints(hdc, GetText(kStepTexts[s.step].instruction), GetText(kTextHint));
    FCT2DrawVerdict(hdc, VerdictText(s.results[s.step]));
    if (s.step == kKeys) {
        for (int i = 0; i < kKeys6; ++i) {
            SetBrushColor(hdc, s.keys[i] != 0 ? PIXEL_red : PIXEL_darkgray);
            FillCircle(hdc, kKeyCircles[i].x, kKeyCircles[i].y, kCircleRadius);
        }
    }
    // The camera step draws nothing here; its image is started by FCT2SetupStep.
    if ((s.step == kLcd || s.step == kSdCard) && s.pictureLoaded)
        FillBoxWithBitmap(hdc, kPictureArea.left, kPictureArea.top, kPictureArea.right - kPictureArea.left,
                          kPictureArea.bottom - kPictureArea.top, &s.picture);
    EndPaint(dlg, hdc);
}

// A key of step 0 held or released: its circle changes.
void ShowKey(HWND dlg, WPARAM key, int held) {
    // Maps the key code to a circle by its distance from KEY_TALK, so the six tested keys must
    // have consecutive codes in the order of kKeyCircles. Other keys are ignored.
    const int i = static_cast<int>(key) - kFirstKey;
    if (i < 0 || i >= kKeys6) return;
    fct2().keys[i] = held;
    // Only the square around the circle is repainted; for the first key it runs from (40, 420) to
    // (80, 460).
    const RECT square{kKeyCircles[i].x - kCircleRadius, kKeyCircles[i].y - kCircleRadius,
                      kKeyCircles[i].x + kCircleRadius, kKeyCircles[i].y + kCircleRadius};
    InvalidateRect(dlg, &square, TRUE);
}

// Steps the brightness once per timer tick. From the initial 4 the stored level goes 8, then 12,
// which wraps to 0, then 4 again, while the screen gets 8, 1, 4.
void NextBacklightLevel() {
    auto& s = fct2();
    s.backlightLevel += kLevelStep;
    if (s.backlightLevel > kTopLevel) s.backlightLevel = 0;
    // The stored 0 is sent as the lowest level 1, but stays 0 in the state so that the next step
    // lands on 4 and not on 5.
    SetLcdBrightness(static_cast<std::int16_t>(s.backlightLevel == 0 ? kLowestLevel : s.backlightLevel));
}

// The phase is not reset between openings or steps, so the pattern resumes where its timer last
// stopped.
void NextLedPhase() {
    auto& s = fct2();
    const LedSwitch& l = kLedPattern[static_cast<std::size_t>(s.ledPhase)];
    l.on ? SetLedOn(l.led) : SetLedOff(l.led);
    s.ledPhase = (s.ledPhase + 1) % static_cast<int>(kLedPattern.size());
}

void CreateButtons(HWND dlg) {
    struct Button {
        int id, text;
        RECT rc;
    };
    constexpr Button kButtons[] = {{IDC_FCT2_NG, kTextNg, {0, 150, 100, 250}},
                                   {IDC_FCT2_OK, kTextOk, {700, 150, 800, 250}},
                                   {IDC_FCT2_PRE, kTextPrevious, {0, 300, 100, 400}},
                                   {IDC_FCT2_NEXT, kTextNext, {700, 300, 800, 400}}};
    for (const Button& b : kButtons) CreateButtonCtrl(dlg, &b.rc, b.id, GetText(b.text), 0);
}

// Handles the messages of the dialog. Creation, destruction and anything not handled go on to
// TestPageProc, while the cases that return keep their message from it.
LRESULT FCT2TestProc(HWND dlg, int message, WPARAM wParam, LPARAM lParam) {
    auto& s = fct2();
    switch (message) {
        case MSG_CREATE:
            EnterTestModeState();
            CreateButtons(dlg);
            s.open = 1;
            break;
        case MSG_INITDIALOG:
            s.step = kKeys;
            // Verdicts last for one opening only; each new one starts unjudged at the key step.
            s.results = {};
            s.keys = {};
            FCT2SetupStep(dlg, kKeys);
            // The factory set is chosen only for mode 1, and MSG_CLOSE switches back under the
            // same condition.
            if (s.mode == 1) SelectTouchCalibrationSet(1);
            return 1;
        case MSG_PAINT:
            Paint(dlg);
            return 0;
        case MSG_KEYDOWN:
            if (s.step == kKeys) ShowKey(dlg, wParam, 1);
            return 0;
        case MSG_KEYUP:
            if (s.step == kKeys) ShowKey(dlg, wParam, 0);
            // In the key step releasing this key does not close the dialog, since keys are being
            // tested there; in the other steps it is the way out.
            if (s.step != kKeys && wParam == KEY_SETTINGS) SendNotifyMessage(dlg, MSG_CLOSE, 0, 0);
            return 0;
        case MSG_COMMAND:
            FCT2OnCommand(dlg, static_cast<int>(wParam));
            return 0;
        case MSG_TIMER:
            // The step is checked as well, so a tick handled after the step was left cannot change
            // the level LeaveStep has set.
            if (wParam == kBacklightTimer && s.step == kBacklight) NextBacklightLevel();
            if (wParam == kLedTimer) NextLedPhase();
            return 0;
        case MSG_CLOSE:
            LeaveStep(dlg, true);
            // Comes after LeaveStep and applies in every step, so the cycling level does not
            // outlast the dialog.
            SetLcdBrightness(static_cast<std::int16_t>(GetBrightnessVal()));
            ExitTestModeState();
            EndDialog(dlg, 0);
            if (s.mode == 1) SelectTouchCalibrationSet(0);
            return 0;
        case MSG_DESTROY:
            // Until this is cleared, FCT2Test refuses to open the dialog again.
            s.open = 0;
            s.mode = 0;
            break;
        default:
            break;
    }
    return TestPageProc(dlg, message, wParam, lParam, kFct2Page);
}

}  // namespace

// A second request while the dialog is open is dropped before mode is written; otherwise closing
// could skip the return to the user's calibration or make one that was not needed.
void FCT2Test(HWND host, int mode) {
    if (fct2().open != 0) return;
    fct2().mode = mode;
    TestPageRun(host, FCT2TestProc, 0);
}

// Applies the file first and changes the flag only if that succeeded, so the flag keeps describing
// the set in use. Returns 0 on success and -1 on failure.
int SelectTouchCalibrationSet(int factory) {
    const char* file = factory != 0 ? kFactoryCalibration : TOUCH_CALIBRATION_FILE;
    if (TestModeNeighbours().applyTouchCalibrationFile(file) != 0) return -1;
    SetTouchCalibFlag(factory != 0 ? 1 : 0);
    return 0;
}

// tests/control_gallery/control_gallery_values.cpp — the gallery's pages of value and entry
// controls and dialogs: sliders at their ends, in the middle and flat; every spin-box kind and
// the three date orders; the numeric keypad and the full keyboard each typing into an edit
// above it; buttons opening each message-box kind and button set, a countdown and the PIN
// dialog.
#include <cstdio>

#include "control_gallery.h"
#include "dialog_samples.h"
#include "zel_button_basic.h"
#include "zel_messagebox_basic.h"
#include "zel_slider_basic.h"
#include "zel_softkeyboard_basic.h"
#include "zel_softkeyboard_basic_ex.h"
#include "zel_spinbutton_basic.h"

namespace {

constexpr int IDC_EDIT = 60;
constexpr int IDC_KEYS = 61;
constexpr int IDC_KIND_FIRST = 200;  // the dialog page's buttons: kinds, then sets
constexpr int IDC_SET_FIRST = 220;
constexpr int IDC_COUNTDOWN = 240;
constexpr int IDC_PIN = 241;
constexpr int kBoxWinId = 230;  // a pop window id no page of the station uses

HWND Slider(int id, RECT r, int min, int max, int pos, const char* text) {
    ZEL_SLIDERINI ini{.min = min, .max = max, .pos = pos, .text = text};
    return GalleryPlace(CreateZELSliderWindow(GalleryWindow(), id, &r, &ini));
}

HWND Spin(int id, RECT r, ZEL_SPINBUTTONINI ini) {
    return GalleryPlace(CreateZELSpinButtonWindow(GalleryWindow(), id, &r, &ini));
}

HWND Edit(RECT r) {
    return GalleryPlace(CreateWindowEx("sledit", "", WS_CHILD | WS_VISIBLE | ES_CENTER, WS_EX_NONE, IDC_EDIT,
                                       r.left, r.top, r.right - r.left, r.bottom - r.top, GalleryWindow(),
                                       0));
}

HWND PageButton(int id, RECT r, const char* caption) {
    const ZEL_BUTTONINI ini = {.caption = caption, .style = WS_CHILD | WS_VISIBLE, .textformat = 37};
    return GalleryPlace(CreateZELButtonWindow(GalleryWindow(), id, &r, &ini));
}

constexpr DATE_TIME_S kLeapDay = {2012, 2, 29, 18, 45, 30, DAY_OF_WEEK_E{}};

// A countdown draws where the texts of kinds 8 and 9 stand: it goes without a message.
void OpenBox(int kind, int buttons, int autoclose, int seconds) {
    ZEL_MESSAGEBOXINI ini = {
        .winid = kBoxWinId,
        .title = kMessageBoxSamples[kind].title,
        .text = autoclose == ZEL_MSGBOX_COUNTDOWN ? nullptr : kMessageBoxSamples[kind].text,
        .kind = kind,
        .buttons = buttons,
        .autoclose = autoclose,
        .btntext1 = buttons >= 4 && buttons <= 6 ? "Cancel" : "OK",
        .btntext2 = "OK",
        .seconds = seconds,
        .rect = {177, 50, 623, 350}};
    GalleryPrint("gallery box kind=%d set=%d opens\n", kind, buttons);
    const int code = ZELMessageBox(GalleryWindow(), &ini);
    GalleryPrint("gallery box kind=%d set=%d ended %d\n", kind, buttons, code);
}

int ClosePin(HWND dialog, const char*, int) {
    SendNotifyMessage(dialog, MSG_CLOSE, 1, 0);
    return 0;
}
const char* PinTitle(int, int) {
    return "Service code";
}
const char* PinContent(int, int) {
    return "Enter the installer's code.";
}

void OpenPin() {
    ZEL_PINCODEINI ini = PinDialogLayout(200, 20);
    ini.gettitle = PinTitle;
    ini.getcontent = PinContent;
    ini.okproc = ClosePin;
    GalleryPrint("gallery pin ended %d\n", ZELPinCodeBox(GalleryWindow(), &ini));
}

}  // namespace

void GallerySlidersPage() {
    Slider(70, {40, 30, 760, 90}, 0, 100, 0, "Ring volume");
    Slider(71, {40, 120, 760, 180}, 0, 100, 50, nullptr);
    Slider(72, {40, 210, 760, 270}, 0, 100, 100, nullptr);
    Slider(73, {40, 300, 760, 360}, 5, 5, 5, nullptr);
}

// The time kinds step their fields; a range that is not flat keeps both buttons open.
void GallerySpinPage() {
    Spin(80, {40, 30, 380, 90}, {.kind = SPB_KIND_DIGIT, .min = 1, .max = 10, .pos = 10, .stopAtEnds = 1});
    Spin(81, {420, 30, 760, 90},
         {.kind = SPB_KIND_TIMESEC, .min = 0, .max = 2, .pos = 1, .datetime = kLeapDay});
    Spin(82, {40, 130, 380, 190}, {.kind = SPB_KIND_DATE, .datetime = kLeapDay});
    Spin(83, {420, 130, 760, 190},
         {.kind = SPB_KIND_TIME, .min = 0, .max = 2, .pos = 1, .datetime = kLeapDay});
    Spin(84, {40, 230, 380, 290}, {.kind = SPB_KIND_TEXT, .min = 0, .max = 3, .text = "English"});
    const HWND fraction =
        Spin(85, {420, 230, 760, 290}, {.kind = SPB_KIND_FRACTION, .min = 1, .max = 4, .pos = 2});
    SetWindowCaption(fraction, "Page");
    Spin(86, {40, 305, 380, 405}, {.layout = 1, .kind = SPB_KIND_DIGIT, .min = 0, .max = 59, .pos = 0});
}

void GalleryDatesPage() {
    for (int format = 0; format < 3; ++format) {
        Spin(90 + format, {200, 30 + format * 100, 600, 90 + format * 100},
             {.kind = SPB_KIND_DATE, .datetime = kLeapDay});
        SetSPBDataFormat(GalleryWindow(), 90 + format, format);
    }
}

void GalleryKeypadPage() {
    const HWND edit = Edit({300, 40, 500, 80});
    const ZEL_SOFTKEYBOARDINI ini = {.target = edit, .longpress = 1};
    const RECT r{305, 120, 496, 359};
    GalleryPlace(CreateZELSoftkeyboardWindow(GalleryWindow(), IDC_KEYS, &r, &ini));
}

void GalleryKeyboardPage() {
    const HWND edit = Edit({101, 40, 699, 80});
    const ZEL_SOFTKEYBOARDINI_EX ini = {.target = edit};
    const RECT r{101, 130, 699, 358};
    GalleryPlace(CreateZELSoftkeyboardWindow_Ex(GalleryWindow(), IDC_KEYS, &r, &ini));
}

void GalleryDialogsPage() {
    constexpr int columns = 6, width = 120, height = 56, gapX = 8, gapY = 14, left = 36, top = 30;
    const auto at = [&](int slot) {
        const int x = left + (slot % columns) * (width + gapX), y = top + (slot / columns) * (height + gapY);
        return RECT{x, y, x + width, y + height};
    };
    char caption[16];
    for (int kind = 0; kind < ZEL_MSGBOX_KINDS; ++kind) {
        std::snprintf(caption, sizeof caption, "Kind %d", kind);
        PageButton(IDC_KIND_FIRST + kind, at(kind), caption);
    }
    for (int set = 0; set <= 9; ++set) {
        std::snprintf(caption, sizeof caption, "Set %d", set);
        PageButton(IDC_SET_FIRST + set, at(ZEL_MSGBOX_KINDS + 1 + set), caption);
    }
    PageButton(IDC_COUNTDOWN, at(24), "Countdown");
    PageButton(IDC_PIN, at(25), "PIN");
}

bool GalleryDialogCommand(int id) {
    // Kinds with one OK button; the sets on the notice kind, each closing after 5 s (set 0 never
    // closes by time: it counts down instead, on the timer kind).
    if (id >= IDC_KIND_FIRST && id < IDC_KIND_FIRST + ZEL_MSGBOX_KINDS) {
        OpenBox(id - IDC_KIND_FIRST, 2, 0, 0);
    } else if (id >= IDC_SET_FIRST && id <= IDC_SET_FIRST + 9) {
        const int set = id - IDC_SET_FIRST;
        if (set == 0)
            OpenBox(9, set, ZEL_MSGBOX_COUNTDOWN, 5);
        else
            OpenBox(4, set, 1, 5);
    } else if (id == IDC_COUNTDOWN) {
        OpenBox(9, 3, ZEL_MSGBOX_COUNTDOWN, 60);
    } else if (id == IDC_PIN) {
        OpenPin();
    } else {
        return false;
    }
    return true;
}

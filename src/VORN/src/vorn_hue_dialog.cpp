// src/VORN/src/vorn_hue_dialog.cpp
#include "vorn_hue_dialog.h"

#include <cstdio>

#include "bidi.h"
#include "ctrlfactory.h"
#include "desktop.h"
#include "langtext.h"
#include "vorn_commands.h"
#include "vorn_tile_dialogs.h"
#include "winlist.h"
#include "zel_button_basic.h"

namespace {

// Runs the colour-light dialog: slider moves are collected in g_hue and turned into commands for
// the tile's channel once the slider has rested. Keep stores each new position and restarts that
// slider's timer; when the timer fires, HueControlProc hands it to Send, which issues the command.
// In the other direction a state-changed message for the channel goes to Follow, which redraws the
// icon and percentage from the tile and refreshes the sliders hidden by the current mode. Create
// must fill g_hue before the sliders are made, and Destroy stops the timers before clearing it.
constexpr const char* kIconBack = "./res/control/vorn/iconbg.bmp";
constexpr const char* kValueBack = "./res/control/vorn/valuebg.bmp";
constexpr const char* kTemperatureBar = "./res/control/vorn/05_024_border_slider_temp.png";
constexpr const char* kHueBar = "./res/control/vorn/05_024_border_slider_hue.png";
constexpr const char* kSaturationBar = "./res/control/vorn/05_024_border_slider_sat";
constexpr const char* kColourOn = "./res/control/vorn/12_019_rgb_colour_foc.png";
constexpr const char* kColourOff = "./res/control/vorn/12_019_rgb_colour_def.png";
constexpr const char* kWhiteOn = "./res/control/vorn/12_020_rgb_white_foc.png";
constexpr const char* kWhiteOff = "./res/control/vorn/12_020_rgb_white_def.png";
constexpr int kOkText = 177;
constexpr int kColourOnlyKind = 1;
constexpr RECT kIconArea = {21, 100, 117, 173};
// The brightness in the title row, kept off the right edge as the title is off the left one, so
// that the box reads as the dialog's own and not as the page beyond its edge.
constexpr RECT kValueArea = {596, 0, 696, 23};
constexpr int kIconW = kIconArea.right - kIconArea.left, kIconH = kIconArea.bottom - kIconArea.top;
constexpr int kValueW = kValueArea.right - kValueArea.left, kValueH = kValueArea.bottom - kValueArea.top;
// Relative to the icon's own memory DC, as are the arcs below, while kIconArea and kValueArea are
// in dialog coordinates.
constexpr RECT kIconLight = {28, 25, 68, 65};
struct Arc {
    int x, y, w, h;
};
constexpr Arc kArc = {39, 31, 18, 21};
constexpr Arc kGroupArcs[] = {{48, 37, 11, 16}, {36, 32, 15, 19}};
constexpr int kArcExtent = 11520;

// One dialog at a time: its state is the process's.
struct HueDialog {
    // ZEL_HUE_COLOURMODE or ZEL_HUE_WHITEMODE; decides which sliders are in view and which ones
    // Follow may overwrite.
    int mode;
    int brightness;  // 0..100
    int hue;         // 0..255, the high byte of the tile's hue
    // Runs against the saturation: slider position 0 is full saturation, 255 is none.
    int satslider;   // 255 - saturation
    int colourtemp;
    BITMAP iconbg{}, valuebg{};
};
HueDialog g_hue;

ZEL_HUE* Tile(HWND hDlg) {
    return reinterpret_cast<ZEL_HUE*>(GetWindowAdditionalData(hDlg));
}

// Packs hue into bits 31-24, saturation into 15-8 and brightness, scaled from percent to 0..255,
// into 7-0; bits 23-16 stay zero. Hue 128, satslider 55 and brightness 50 give 0x8000C87F:
// saturation 200 is 0xC8, and 50 * 255 / 100 is 127, or 0x7F.
std::uint32_t PackedColour() {
    const auto value = static_cast<std::uint32_t>(g_hue.brightness * 255 / 100);
    return static_cast<std::uint32_t>(g_hue.hue) << 24 |
           static_cast<std::uint32_t>(255 - g_hue.satslider) << 8 | value;
}

void SaturationBar(HWND hDlg, int hue) {
    char file[96];
    // The 256 hues share 16 pictures, numbered 00 to 15: hue 200 / 16 = 12 selects the one ending
    // in "sat12.png". This is why kSaturationBar has no extension.
    std::snprintf(file, sizeof file, "%s%02d.png", kSaturationBar, hue / 16);
    SetSLDBKPicture(hDlg, IDC_HUE_SATURATION, file);
}

HWND Slider(HWND hDlg, int id, const RECT& rc, int max, int pos, int step, ZEL_SLIDERVALUEPROC proc) {
    ZEL_SLIDERINI ini{.min = 0, .max = max, .pos = pos, .step = step, .pressproc = VORN_TouchTone};
    const HWND slider = CreateZELSliderWindow(hDlg, id, &rc, &ini);
    SetSLDValueProc(hDlg, id, proc);
    return slider;
}

// Changes only what the dialog shows. No command goes out on a mode switch; the light changes when
// a slider of the new mode is moved.
void ShowMode(HWND hDlg, int mode) {
    g_hue.mode = mode;
    const bool white = mode == ZEL_HUE_WHITEMODE;
    SetBTFGPicture(hDlg, IDC_HUE_COLOURMODE, white ? kColourOff : kColourOn);
    SetBTFGPicture(hDlg, IDC_HUE_WHITEMODE, white ? kWhiteOn : kWhiteOff);
    VORN_ShowItems(hDlg, {IDC_HUE_TEMPERATURE}, white);
    VORN_ShowItems(hDlg, {IDC_HUE_HUE, IDC_HUE_SATURATION}, !white);
}

void Create(HWND hDlg, const ZEL_HUE* h) {
    // Replaces the whole state, so it has to come before the bitmaps are loaded into it and before
    // the sliders take their start positions from it. Only the high byte of the tile's hue is
    // kept: 0x8040 becomes 0x80. The mode set here is provisional, as each branch at the end calls
    // ShowMode.
    g_hue = HueDialog{.mode = ZEL_HUE_COLOURMODE,
                      .brightness = h->brightness,
                      .hue = (h->hue >> 8) & 0xFF,
                      .satslider = 255 - h->saturation,
                      .colourtemp = h->colourtemp};
    LoadBitmapFromFile(HDC_SCREEN, &g_hue.iconbg, kIconBack);
    LoadBitmapFromFile(HDC_SCREEN, &g_hue.valuebg, kValueBack);
    const RECT title = {4, 0, 350, 23}, colour = {37, 41, 77, 81}, white = {141, 41, 181, 81},
               close = {0, 334, 700, 380};
    CreateStaticCtrl(hDlg, &title, IDC_HUE_TITLE, GetWindowCaption(hDlg));
    CreateButtonCtrl(hDlg, &colour, IDC_HUE_COLOURMODE, "", 0);
    CreateButtonCtrl(hDlg, &white, IDC_HUE_WHITEMODE, "", 0);
    CreateButtonCtrl(hDlg, &close, IDC_HUE_CLOSE, GetText(kOkText), 0);
    for (int id : {IDC_HUE_COLOURMODE, IDC_HUE_WHITEMODE, IDC_HUE_CLOSE})
        SetBTBKPictureBlank(hDlg, id, nullptr);
    const RECT row1 = {115, 129, 645, 174}, row2 = {115, 195, 645, 240}, row3 = {115, 261, 645, 306};
    Slider(hDlg, IDC_HUE_BRIGHTNESS, row1, 100, g_hue.brightness, 10, DoChangeHueBrightness);
    // Temperature and hue occupy the same row; ShowMode keeps one of them hidden.
    Slider(hDlg, IDC_HUE_TEMPERATURE, row2, 255, g_hue.colourtemp, 25, DoChangeTemperature);
    SetSLDBKPicture(hDlg, IDC_HUE_TEMPERATURE, kTemperatureBar);
    Slider(hDlg, IDC_HUE_HUE, row2, 255, g_hue.hue, 25, DoChangeHueValue);
    SetSLDBKPicture(hDlg, IDC_HUE_HUE, kHueBar);
    Slider(hDlg, IDC_HUE_SATURATION, row3, 255, g_hue.satslider, 25, DoChangeHueSaturation);
    SaturationBar(hDlg, g_hue.hue);
    // A light with one kind of control loses the button of the other mode, so the user cannot
    // switch to it. The remaining kinds keep both buttons and open in the tile's current mode,
    // with colour as the fallback.
    if (h->hueKind == kColourOnlyKind) {
        ShowMode(hDlg, ZEL_HUE_COLOURMODE);
        VORN_ShowItems(hDlg, {IDC_HUE_WHITEMODE}, false);
    } else if (h->hueKind == ZEL_HUE_WHITEKIND) {
        ShowMode(hDlg, ZEL_HUE_WHITEMODE);
        VORN_ShowItems(hDlg, {IDC_HUE_COLOURMODE}, false);
    } else {
        ShowMode(hDlg, h->mode == ZEL_HUE_WHITEMODE ? ZEL_HUE_WHITEMODE : ZEL_HUE_COLOURMODE);
    }
    VORN_EnterTileDialog(hDlg, IDW_HUE);
}

void Destroy(HWND hDlg) {
    // A change of the last half second is not sent.
    for (int id : {TIMER_HUE_HUE, TIMER_HUE_SATURATION, TIMER_HUE_BRIGHTNESS, TIMER_HUE_TEMPERATURE})
        VORN_KillTimer(hDlg, id);
    UnloadBitmap(&g_hue.iconbg);
    UnloadBitmap(&g_hue.valuebg);
    // Only after the unloads, since clearing the state first would lose the bitmaps they have to
    // release.
    g_hue = HueDialog{};
    VORN_LeaveTileDialog(hDlg, IDW_HUE);
}

void Send(HWND hDlg, const ZEL_HUE* h, int timer) {
    // Stopped first so that one rest of the slider sends one command; Keep starts the timer again
    // at the next move.
    VORN_KillTimer(hDlg, timer);
    switch (timer) {
        case TIMER_HUE_HUE:
            // The saturation bar is tinted for the new hue here and not while the slider moves, so
            // a drag does not load a picture at every step.
            SaturationBar(hDlg, g_hue.hue);
            SendHueColorCommand(h->tile.channel, PackedColour());
            break;
        case TIMER_HUE_SATURATION:
            SendHueColorCommand(h->tile.channel, PackedColour());
            break;
        case TIMER_HUE_BRIGHTNESS:
            // Zero goes out as a switch-off command instead of a dimmer value. Other positions are
            // scaled from percent, so 1 sends 2 and 100 sends 255.
            if (g_hue.brightness > 0)
                SendDimmerValueCommand(h->tile.channel, g_hue.brightness * 255 / 100);
            else
                SendLightControlCommand(h->tile.channel, ZEL_HUE_OFF);
            break;
        case TIMER_HUE_TEMPERATURE:
            SendHueColorTempCommand(h->tile.channel, g_hue.colourtemp);
            break;
        default:
            break;
    }
}

// The light as the tile shows it: glow, arcs and the light picture over the icon background.
void DrawIcon(HDC hdc, const ZEL_HUE* h) {
    // The layers are put together off screen and copied in one go, so the half-drawn icon never
    // shows. If no memory DC can be had, the old picture stays.
    const HDC mem = CreateCompatibleDCEx(hdc, kIconW, kIconH);
    if (mem == HDC_INVALID) return;
    SetMemDCAlpha(mem, 0, 0);
    ZEL_FillBack(mem, {0, 0, kIconW, kIconH}, g_hue.iconbg.bmBits != nullptr ? &g_hue.iconbg : nullptr,
                 h->tile.bgcolor);
    BITMAP* glow = h->tile.fgbmp.bmp;
    if (glow != nullptr) {
        // The glow bitmap belongs to the tile, and the alpha set here stays on it after the
        // drawing. A level of 60 gives 60 * 255 / 100 = 153.
        glow->bmAlpha = static_cast<Uint8>(ZEL_HueGlowLevel(h->brightness) * 255 / 100);
        glow->bmType |= BMP_TYPE_ALPHACHANNEL;
        if (h->brightness != 0) FillBoxWithBitmap(mem, 0, 0, kIconW, kIconH, glow);
    }
    // A colour of 0 leaves the arcs out; otherwise a group gets two and a single light one, all
    // beneath the light picture.
    if (h->colour != 0) {
        SetBrushColor(mem, static_cast<gal_pixel>(h->arccolour));
        if (h->funcId == ZEL_HUE_GROUPFUNC) {
            for (const Arc& a : kGroupArcs) FillArcEx(mem, a.x, a.y, a.w, a.h, 0, kArcExtent);
        } else {
            FillArcEx(mem, kArc.x, kArc.y, kArc.w, kArc.h, 0, kArcExtent);
        }
    }
    const BITMAP* light = h->brightness != 0 ? h->midon : h->midoff;
    if (light != nullptr)
        FillBoxWithBitmap(mem, kIconLight.left, kIconLight.top, kIconLight.right - kIconLight.left,
                          kIconLight.bottom - kIconLight.top, light);
    BitBlt(mem, 0, 0, kIconW, kIconH, hdc, kIconArea.left, kIconArea.top, 0);
    DeleteMemDC(mem);
}

void DrawBrightness(HDC hdc, const ZEL_HUE* h) {
    const HDC mem = CreateCompatibleDCEx(hdc, kValueW, kValueH);
    if (mem == HDC_INVALID) return;
    SetMemDCAlpha(mem, 0, 0);
    ZEL_FillBack(mem, {0, 0, kValueW, kValueH}, g_hue.valuebg.bmBits != nullptr ? &g_hue.valuebg : nullptr,
                 h->tile.bgcolor);
    char text[16];
    // The tile's brightness, not the slider's: during a drag the number stays until the tile
    // itself changes.
    std::snprintf(text, sizeof text, "%d%%", h->brightness);
    SetBkMode(mem, BM_TRANSPARENT);
    if (h->tile.valuefont != nullptr) SelectFont(mem, h->tile.valuefont);
    SetTextColor(mem, h->brightness >= 1 ? PIXEL_lightwhite : h->tile.valueoff);
    RECT rc = {0, 0, kValueW - 4, kValueH};
    DrawTextBidi(mem, text, -1, &rc, static_cast<UINT>(h->tile.textformat) | DT_RIGHT);
    BitBlt(mem, 0, 0, kValueW, kValueH, hdc, kValueArea.left, kValueArea.top, 0);
    DeleteMemDC(mem);
}

// The tile changed: the shown values follow, the sliders in view keep what the user set. The light
// and its value are drawn at once: invalidating both areas would repaint every control between
// them, unerased, over itself.
void Follow(HWND hDlg, const ZEL_HUE* h) {
    const HDC hdc = GetClientDC(hDlg);
    DrawBrightness(hdc, h);
    DrawIcon(hdc, h);
    ReleaseDC(hdc);
    // Each mode refreshes the values of the other, whose sliders are hidden, so that switching
    // over shows the tile's current state. The brightness slider is in view in both modes and is
    // therefore left alone.
    if (g_hue.mode == ZEL_HUE_WHITEMODE) {
        g_hue.hue = (h->hue >> 8) & 0xFF;
        g_hue.satslider = 255 - h->saturation;
        SetSLDValue(hDlg, IDC_HUE_HUE, g_hue.hue);
        SaturationBar(hDlg, g_hue.hue);
        SetSLDValue(hDlg, IDC_HUE_SATURATION, g_hue.satslider);
    } else {
        g_hue.colourtemp = h->colourtemp;
        SetSLDValue(hDlg, IDC_HUE_TEMPERATURE, g_hue.colourtemp);
    }
}

void Keep(HWND slider, int* field, const ZEL_SLIDER* data, int timer) {
    *field = data->value;
    // The timer belongs to the dialog, whose procedure handles MSG_TIMER, hence the parent. Each
    // move restarts the wait: brightness dragged through 40 and 50 to 60 without a rest sends one
    // value, 60 * 255 / 100 = 153.
    VORN_RestartTimer(GetParent(slider), timer, VORN_DIALOG_WAITTICKS);
}

}  // namespace

void DoChangeHueBrightness(HWND slider, ZEL_SLIDER* data, int) {
    Keep(slider, &g_hue.brightness, data, TIMER_HUE_BRIGHTNESS);
}

void DoChangeHueValue(HWND slider, ZEL_SLIDER* data, int) {
    Keep(slider, &g_hue.hue, data, TIMER_HUE_HUE);
}

void DoChangeHueSaturation(HWND slider, ZEL_SLIDER* data, int) {
    Keep(slider, &g_hue.satslider, data, TIMER_HUE_SATURATION);
}

void DoChangeTemperature(HWND slider, ZEL_SLIDER* data, int) {
    Keep(slider, &g_hue.colourtemp, data, TIMER_HUE_TEMPERATURE);
}

LRESULT HueControlProc(HWND hDlg, int msg, WPARAM wParam, LPARAM lParam) {
    ZEL_HUE* h = Tile(hDlg);
    // Every branch below works on the tile's record, so it must stay valid for as long as the
    // dialog is open; without one, no message is handled, not even by the default procedure.
    if (h == nullptr) return 0;
    switch (msg) {
        case MSG_CREATE:
            Create(hDlg, h);
            // Creation and destruction leave the switch with break, so the shared tile-dialog
            // handler and the default procedure still see them; the other cases end here.
            break;
        case MSG_DESTROY:
            Destroy(hDlg);
            break;
        case MSG_COMMAND:
            if (wParam == IDC_HUE_CLOSE) SendMessage(hDlg, MSG_CLOSE, 0, 0);
            // Pressing the button of the mode already shown does nothing.
            if (wParam == IDC_HUE_COLOURMODE && g_hue.mode == ZEL_HUE_WHITEMODE)
                ShowMode(hDlg, ZEL_HUE_COLOURMODE);
            if (wParam == IDC_HUE_WHITEMODE && g_hue.mode == ZEL_HUE_COLOURMODE)
                ShowMode(hDlg, ZEL_HUE_WHITEMODE);
            return 0;
        case MSG_TIMER:
            Send(hDlg, h, static_cast<int>(wParam));
            return 0;
        case MSG_HUE_STATECHANGED:
            // The message carries a channel in lParam; changes of other channels are ignored.
            if (static_cast<int>(lParam) == h->tile.channel) Follow(hDlg, h);
            return 0;
        case MSG_ERASEBKGND:
            VORN_EraseWithPicture(hDlg, wParam, lParam, &s_bmp_bg);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hDlg);
            DrawBrightness(hdc, h);
            DrawIcon(hdc, h);
            EndPaint(hDlg, hdc);
            return 0;
        }
        default:
            break;
    }
    if (VORN_TileDialogMessage(hDlg, msg, wParam, lParam)) return 0;
    return DefaultDialogProc(hDlg, msg, wParam, lParam);
}

int HueControlDialog(HWND hTile, ZEL_HUE* hue, const char* caption) {
    return VORN_RunTileDialog(hTile, IDW_HUE, VORN_HUE_DIALOGRECT, caption, hue, HueControlProc);
}

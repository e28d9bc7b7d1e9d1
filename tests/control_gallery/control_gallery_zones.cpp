// tests/control_gallery/control_gallery_zones.cpp — the tiles that step, run and stop: dimmer,
// fan coil, blind, forced operation and thermostat in their looks, each of them working (a touch
// prints what it sends).
#include "control_gallery.h"
#include "zel_blind_basic.h"
#include "zel_dimmer_basic.h"
#include "zel_fan_basic.h"
#include "zel_force_basic.h"
#include "zel_rtc_basic.h"

namespace {

// Fills a page with dimmer, fan, blind, force and thermostat tiles whose callbacks print what they
// are handed. Each helper takes a cell number and derives from it the rectangle, the channel and
// the window id 10800 + cell, so a printed channel leads back to its tile and a cell can be used
// only once. GalleryLoadZoneTileSkins must run before the page is built; it also sets the fan's
// step callback, which is not part of a tile's creation values. GalleryUnloadZoneTileSkins
// releases everything again.
constexpr int kTileW = 191, kTileH = 90, kThermostatH = 188, kStepX = 199, kStepY = 98, kLeft = 6, kTop = 34;

// Four cells to a row; only the height can differ. The thermostat's 188 is two tiles and the gap
// between them, 90 + 8 + 90. In cell 7 it reaches from 132 to 320 and so covers cell 11 as well,
// which has to stay free.
RECT Cell(int index, int height = kTileH) {
    const int left = kLeft + kStepX * (index % 4), top = kTop + kStepY * (index / 4);
    return {left, top, left + kTileW, top + height};
}

void PrintTwo(int channel, int value) {
    GalleryPrint("gallery tile channel=%d command=%d\n", channel, value);
}
// Prints both values after one "command=", joined by a comma, so a line from a three-argument
// callback can be told from one of PrintTwo.
void PrintThree(int channel, int value, int more) {
    GalleryPrint("gallery tile channel=%d command=%d,%d\n", channel, value, more);
}
void PrintSetPoint(int channel, float value) {
    // One decimal is enough for the half-degree steps the thermostat is given: 21.5 prints as
    // "setpoint=21.5".
    GalleryPrint("gallery tile channel=%d setpoint=%.1f\n", channel, static_cast<double>(value));
}

// Switching prints one value and stepping two, so the output shows which of them the touch caused.
HWND Dimmer(int cell, const char* caption, int value, DWORD extraStyle = 0) {
    const RECT rc = Cell(cell);
    const ZEL_DIMMERINI ini{.channel = cell,
                            .caption = caption,
                            .style = WS_VISIBLE | extraStyle,
                            .pos = value,
                            .mode = 1,
                            .switchproc = PrintTwo,
                            .stepproc = PrintThree};
    return GalleryPlace(CreateZELDimmerWindow(GalleryWindow(), 10800 + cell, &rc, &ini));
}

// Only the value callback is set per tile; steps go through the one registered while the skins are
// loaded.
HWND Fan(int cell, const char* caption, int level, DWORD extraStyle = 0) {
    const RECT rc = Cell(cell);
    const ZEL_FANINI ini{.channel = cell,
                         .caption = caption,
                         .style = WS_VISIBLE | extraStyle,
                         .pos = level,
                         .mode = 1,
                         .valueproc = PrintTwo};
    return GalleryPlace(CreateZELFanWindow(GalleryWindow(), 10800 + cell, &rc, &ini));
}

// Move, stop and step all print through PrintTwo, so their lines differ only in the value.
HWND Blind(int cell, const char* caption, int funcId, int position) {
    const RECT rc = Cell(cell);
    const ZEL_BLINDINI ini{.funcId = funcId,
                           .channel = cell,
                           .caption = caption,
                           .style = WS_VISIBLE,
                           .pos = position,
                           .moveproc = PrintTwo,
                           .stopproc = PrintTwo,
                           .stepproc = PrintTwo};
    return GalleryPlace(CreateZELBlindWindow(GalleryWindow(), 10800 + cell, &rc, &ini));
}

HWND Force(int cell, const char* caption, int funcId, int forced) {
    const RECT rc = Cell(cell);
    const ZEL_FORCEINI ini{.funcId = funcId,
                           .subId = 1,
                           .channel = cell,
                           .caption = caption,
                           .style = WS_VISIBLE,
                           .forced = forced,
                           .keepstate = 0,
                           .commandproc = PrintThree};
    return GalleryPlace(CreateZELForceWindow(GalleryWindow(), 10800 + cell, &rc, &ini));
}

// The only tile built with its own height. The start values agree with each other: fan level 2
// lies within the maximum of 3, and the set point of 21.0 is a multiple of the 0.5 step.
HWND Thermostat(int cell, const char* caption) {
    const RECT rc = Cell(cell, kThermostatH);
    const ZEL_RTCINI ini{.channel = cell,
                         .caption = caption,
                         .mode = RTC_MODE_NORMAL,
                         .fanoption = 1,
                         .fanmax = 3,
                         .fanstep = 1,
                         .fannow = 2,
                         .fanmanual = 1,
                         .setpoint = 21.0F,
                         .setpointstep = 0.5F,
                         .displaytemp = 21.5F,
                         .heatcool = 1,
                         .modeproc = PrintThree,
                         .setpointproc = PrintSetPoint,
                         .fanproc = PrintThree};
    return GalleryPlace(CreateZELRtcWindow(GalleryWindow(), 10800 + cell, &rc, &ini));
}

}  // namespace

// Uses cells 0 to 10 once each. Forced, direction, on and error states are set through the handle
// after creation, as the helpers take no argument for them.
void GalleryZoneTilesPage() {
    Dimmer(0, "Lounge", 45);
    SetDMForceState(Dimmer(1, "Stairs", 80), 1);
    Fan(2, "Fan coil", 60);
    Fan(3, "Office", 0, WS_DISABLED);
    Blind(4, "Kitchen", 3, 50);
    SetBLDirection(Blind(5, "Bedroom", 14, 0), 0);
    SetFOOnOff(Force(6, "Pump", 22, 1), 1);
    Thermostat(7, "Living room");
    SetBLError(Blind(8, "Terrace", 261, 100), 1);
    Force(9, "Awning", 24, 0);
    Dimmer(10, "Hall", 0, WS_DISABLED);
}

void GalleryLoadZoneTileSkins(int style) {
    ZEL_Dimmer_UIInit(style);
    ZEL_Fan_UIInit(style);
    ZEL_Blind_UIInit(style);
    ZEL_Force_UIInit(style);
    ZEL_RTC_UIInit(style);
    // Set once for the fan control and not for a single tile, so it is done here, before a fan
    // tile exists.
    ZEL_Fan_SetStepProc(PrintTwo);
    RegisterZELDimmerControl();
    RegisterZELFanControl();
    RegisterZELBlindControl();
    RegisterZELForceControl();
    RegisterZELRtcControl();
}

// Mirrors the loading: first all classes in reverse order, then all skins, so that no class is
// still registered when its skin goes.
void GalleryUnloadZoneTileSkins() {
    UnregisterZELRtcControl();
    UnregisterZELForceControl();
    UnregisterZELBlindControl();
    UnregisterZELFanControl();
    UnregisterZELDimmerControl();
    ZEL_RTC_UIDeInit();
    ZEL_Force_UIDeInit();
    ZEL_Blind_UIDeInit();
    ZEL_Fan_UIDeInit();
    ZEL_Dimmer_UIDeInit();
}

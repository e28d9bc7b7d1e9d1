// tests/control_gallery/control_gallery_tiles.cpp — the home-automation tiles: the light and the
// scene tile in their looks at rest, each of them working (a touch prints its command).
#include "control_gallery.h"
#include "desktop.h"
#include "zel_arm_basic.h"
#include "zel_hue_basic.h"
#include "zel_light_basic.h"
#include "zel_scene_basic.h"
#include "zel_sonos_basic.h"
#include "zel_vrx_basic.h"
#include "zel_whitegoods_basic.h"

namespace {

// Fills a page with light and scene tiles and gives the other tile pages their cell grid and their
// printing callback. Light and Scene each turn a cell number into a rectangle, a channel and the
// window id 10800 + cell, so a cell may be used once per page. States that are not creation values
// are set on the returned handle. GalleryLoadTileSkins has to run before tiles are created, and it
// also prepares the arming, appliance, hue, sonos and VRX controls.
HWND Light(int cell, const char* caption, int funcId, DWORD extraStyle = 0) {
    const RECT rc = GalleryTileCell(cell);
    const ZEL_LIGHTINI ini{.funcId = funcId,
                           .channel = cell,
                           .caption = caption,
                           .style = WS_VISIBLE | extraStyle,
                           .statusdriven = 0,
                           .onoffproc = GalleryPrintCommand};
    return GalleryPlace(CreateZELLightWindow(GalleryWindow(), 10800 + cell, &rc, &ini));
}

// Playing and saving share one callback, so a printed line tells them apart only by its command
// value.
HWND Scene(int cell, const char* caption, int funcId, DWORD extraStyle = 0) {
    const RECT rc = GalleryTileCell(cell);
    const ZEL_SCENEINI ini{.funcId = funcId,
                           .sceneno = cell,
                           .channel = cell,
                           .caption = caption,
                           .style = WS_VISIBLE | extraStyle,
                           .playproc = GalleryPrintCommand,
                           .saveproc = GalleryPrintCommand};
    return GalleryPlace(CreateZELSceneWindow(GalleryWindow(), 10800 + cell, &rc, &ini));
}

}  // namespace

// Lays cells out in rows of four, 8 pixels apart. Index 5 is column 1 of row 1: left 6 + 199 =
// 205, top 34 + 98 = 132, right 396, bottom 222. The index is not limited, so the caller keeps it
// on the screen.
RECT GalleryTileCell(int index) {
    constexpr int kTileW = 191, kTileH = 90, kStepX = 199, kStepY = 98, kLeft = 6, kTop = 34;
    const int left = kLeft + kStepX * (index % 4), top = kTop + kStepY * (index / 4);
    return {left, top, left + kTileW, top + kTileH};
}

void GalleryPrintCommand(int channel, int command) {
    GalleryPrint("gallery tile channel=%d command=%d\n", channel, command);
}

void GalleryTilesPage() {
    Light(0, "Hall", 1);
    SetLTOnOff(Light(1, "Kitchen", 1), 1);
    Light(2, "Garage", 1, WS_DISABLED);
    SetLTForceState(Light(3, "Stairs", 13), 1);
    SetLTOnOff(Light(4, "Door light", 114), 1);
    Light(5, "Timed", 21);
    // Cells 6 and 7 stay empty so that the scenes start on a row of their own, 8 / 4 = 2.
    Scene(8, "Evening", 12);
    SetSCOnOff(Scene(9, "Morning", 60), 1);
    Scene(10, "Away", 62, WS_DISABLED);
    Scene(11, "Party", 64);
}

void GalleryLoadTileSkins(int style) {
    ZEL_Light_UIInit(style);
    ZEL_Scene_UIInit(style);
    ZEL_Arm_UIInit(style);
    ZEL_WhiteGoods_UIInit(style);
    ZEL_Hue_UIInit(style);
    ZEL_Sonos_UIInit(style);
    ZEL_VRX_UIInit(style);
    RegisterZELLightControl();
    RegisterZELSceneControl();
    RegisterZELArmControl();
    RegisterZELWhiteGoodsControl();
    RegisterZELHueControl();
    RegisterZELSonosControl();
    RegisterZELVRXControl();
    LoadDesktopBitmaps();  // the tiles' dialogs draw with the desktop's pictures
}

// Goes group by group, but within each group the classes are unregistered before their skins are
// released; keep that order when adding a control.
void GalleryUnloadTileSkins() {
    UnloadDesktopBitmaps();
    UnregisterZELVRXControl();
    UnregisterZELSonosControl();
    UnregisterZELHueControl();
    ZEL_VRX_UIDeInit();
    ZEL_Sonos_UIDeInit();
    ZEL_Hue_UIDeInit();
    UnregisterZELWhiteGoodsControl();
    UnregisterZELArmControl();
    ZEL_WhiteGoods_UIDeInit();
    ZEL_Arm_UIDeInit();
    UnregisterZELSceneControl();
    UnregisterZELLightControl();
    ZEL_Scene_UIDeInit();
    ZEL_Light_UIDeInit();
}

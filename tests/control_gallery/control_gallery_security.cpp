// tests/control_gallery/control_gallery_security.cpp — the arming and appliance tiles: the
// arming tile in its layouts (carousel, two buttons, mixed report, the two countdowns) and the
// appliance tile in its states; an arming tile shows the mode chosen, an appliance prints its
// command.
#include "control_gallery.h"
#include "zel_arm_basic.h"
#include "zel_whitegoods_basic.h"

namespace {

HWND Arm(int cell, const char* caption, int armModes) {
    const RECT rc = GalleryTileCell(cell);
    const ZEL_ARMINI ini{.channel = cell, .caption = caption, .style = WS_VISIBLE, .armModes = armModes};
    return GalleryPlace(CreateZELArmWindow(GalleryWindow(), 10800 + cell, &rc, &ini));
}

HWND Appliance(int cell, const char* caption, int funcId, DWORD extraStyle = 0) {
    const RECT rc = GalleryTileCell(cell);
    const ZEL_WHITEGOODSINI ini{.funcId = funcId,
                                .channel = cell,
                                .caption = caption,
                                .style = WS_VISIBLE | extraStyle,
                                .noToggle = 1,
                                .commandProc = GalleryPrintCommand};
    return GalleryPlace(CreateZELWhiteGoodsWindow(GalleryWindow(), 10800 + cell, &rc, &ini));
}

}  // namespace

void GallerySecurityPage() {
    Arm(0, "House", 7);
    SetARMState(Arm(1, "Garage", 2), 0x04);
    SetARMState(Arm(2, "Shed", 3), 0x06);
    SetARMCountdown(Arm(3, "Office", 1), 125);
    SetARMPanelCountdown(Arm(4, "Cellar", 1), 30, 1);
    SetWGOnOff(Appliance(8, "Washer", 241), 1);
    SetWGError(Appliance(9, "Oven", 243), 0x100000);
    SetWGState(Appliance(10, "Fridge", 242), 128);
    Appliance(11, "Dryer", 237, WS_DISABLED);
}

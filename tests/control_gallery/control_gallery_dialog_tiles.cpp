// tests/control_gallery/control_gallery_dialog_tiles.cpp — the tiles with a dialog: colour
// lights (a colour, a white, one off), media zones (playing in a group, paused, stopped) and
// split units (on, off, frost protection); a touch of a command area prints its command, one of
// a dialog area opens the kind's dialog.
#include "control_gallery.h"
#include "zel_hue_basic.h"
#include "zel_sonos_basic.h"
#include "zel_vrx_basic.h"

namespace {

// Fills three rows of the tile grid with one kind of tile each and prints what their callbacks
// report. Each helper turns a cell number into a rectangle, a channel and a window id, creates the
// tile through GalleryPlace and returns its handle, so that the page can set the state that is
// applied after creation. The printed channel is therefore the cell number.
void PrintSonos(int channel, int value) {
    GalleryPrint("gallery tile channel=%d media=%d\n", channel, value);
}
void PrintGroup(int channel, std::uint32_t mask) {
    GalleryPrint("gallery tile channel=%d group=0x%x\n", channel, mask);
}

// The id is 10800 plus the cell, as in the other two helpers, so a cell may be used only once on
// the page. Brightness is fixed at creation; colour and mode are left to the caller.
HWND Hue(int cell, const char* caption, int brightness) {
    const RECT rc = GalleryTileCell(cell);
    const ZEL_HUEINI ini{.channel = cell,
                         .caption = caption,
                         .style = WS_VISIBLE,
                         .brightness = brightness,
                         .notoggle = 1,
                         .onoffproc = GalleryPrintCommand};
    return GalleryPlace(CreateZELHueWindow(GalleryWindow(), 10800 + cell, &rc, &ini));
}

HWND Sonos(int cell, const char* caption, int playStatus) {
    const RECT rc = GalleryTileCell(cell);
    const ZEL_SONOSINI ini{.channel = cell,
                           .caption = caption,
                           .style = WS_VISIBLE,
                           .zone = 0,
                           .noToggle = 1,
                           .playStatusProc = PrintSonos,
                           .modeProc = PrintSonos,
                           .muteProc = PrintSonos,
                           .volumeProc = PrintSonos,
                           .groupProc = PrintGroup,
                           .favoriteProc = PrintSonos};
    const HWND h = GalleryPlace(CreateZELSonosWindow(GalleryWindow(), 10800 + cell, &rc, &ini));
    SetSONOSPlayStatus(h, playStatus);
    return h;
}

HWND Split(int cell, const char* caption, int status) {
    const RECT rc = GalleryTileCell(cell);
    const ZEL_VRXINI ini{
        .channel = cell, .caption = caption, .style = WS_VISIBLE, .onoffproc = GalleryPrintCommand};
    const HWND h = GalleryPlace(CreateZELVRXWindow(GalleryWindow(), 10800 + cell, &rc, &ini));
    // The set of functions is given before the status, and is the same for each split unit: 0x1F,
    // the five lowest bits.
    SetVRXFunctions(h, 0x1F);
    SetVRXStatus(h, status);
    return h;
}

}  // namespace

void GalleryDialogTilesPage() {
    // With four cells to a row, cells 0 to 2, 4 to 6 and 8 to 10 put each kind on its own row and
    // leave the fourth column empty.
    SetHUEColor(Hue(0, "Reading", 100), 0x0000FFFF);  // red
    const HWND white = Hue(1, "Ceiling", 60);
    // The tile is put into white mode before it receives its colour temperature.
    SetHUEMode(white, ZEL_HUE_WHITEMODE);
    SetHUEColorTemp(white, 127);
    Hue(2, "Garden", 0);
    // The mask 0x7 has its three lowest bits set, so this zone is shown as part of a group; the
    // other two zones get no group call.
    SetSONOSGroup(Sonos(4, "Kitchen", ZEL_SONOS_PLAYING), 0x7);
    Sonos(5, "Bath", ZEL_SONOS_PAUSED);
    Sonos(6, "Study", ZEL_SONOS_STOPPED);
    Split(8, "Bedroom", 0x21);
    Split(9, "Office", 0x02);
    Split(10, "Cellar", 0x200);
}

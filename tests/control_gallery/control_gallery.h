// tests/control_gallery/control_gallery.h — what the gallery's page files share.
#pragma once
#include "minigui.h"

// The gallery's window, the parent of every control on the page shown.
HWND GalleryWindow();
// Gives the control the gallery's font and keeps it with the page shown (destroyed with it).
HWND GalleryPlace(HWND control);
// Prints one line of what the gallery heard, for the tests that run it.
void GalleryPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The list pages: each list with its scroll bar wired as the station's pages wire them.
void GalleryScrollBarsPage();
void GalleryTreePage();
void GalleryChoiceListsPage();
void GalleryTablePage();
void GalleryNotesPage();
// The value and entry pages, and the page of buttons opening the dialogs.
void GallerySlidersPage();
void GallerySpinPage();
void GalleryDatesPage();
void GalleryKeypadPage();
void GalleryKeyboardPage();
void GalleryDialogsPage();
// Runs the dialog the dialog page's button opens; false for any other button.
bool GalleryDialogCommand(int id);
// The lists' skins and classes.
void GalleryLoadListSkins(int style);
void GalleryUnloadListSkins();
// The home-automation tiles' page, skins and classes.
void GalleryTilesPage();
// The home-automation page's cell of the index (four to a row), and a tile command printed.
RECT GalleryTileCell(int index);
void GalleryPrintCommand(int channel, int command);
void GallerySecurityPage();
void GalleryDialogTilesPage();  // the colour-light, media-zone and split-unit tiles
void GalleryLoadTileSkins(int style);
void GalleryUnloadTileSkins();
// The dimmer, fan-coil, blind, forced-operation and thermostat tiles' page, skins and classes.
void GalleryZoneTilesPage();
void GalleryLoadZoneTileSkins(int style);
void GalleryUnloadZoneTileSkins();

// controls/zel_tile_areas.h — what the tiles with a dialog share (colour light, media zone, split
// unit): the command area on the left, the dialog key right of the two divider lines, a press
// that remembers its area, and the link to the kind's dialog, which the tile keeps told of what
// the device reports while it is open.
#pragma once
#include "zel_tile.h"

constexpr int ZEL_AREA_NONE = 0, ZEL_AREA_COMMAND = 1, ZEL_AREA_DIALOG = 2;
// Fixed places that fit the page's 191 x 90 cell, whatever the tile's size.
constexpr RECT ZEL_TILE_COMMANDAREA = {0, 3, 146, 90};
constexpr RECT ZEL_TILE_DIALOGAREA = {148, 3, 192, 90};
constexpr RECT ZEL_TILE_DIALOGKEY = {154, 41, 184, 71};
constexpr int ZEL_TILE_AREACAPTIONRIGHT = 142;

// The divider colours of the kind's section: "linelight_color" (x 147), "lineshadow_color" (x 146).
void ZEL_TileDividerRows(std::vector<ZEL_SKINROW>* rows, gal_pixel* shadow, gal_pixel* light);

// MSG_CREATE after ZEL_TileInit: the caption ends at x 142, left of the dividers.
void ZEL_TileAreasInit(ZEL_TILE* t);
// The area under a point in client coordinates (strictly inside), ZEL_AREA_NONE between them.
int ZEL_TileAreaAt(LPARAM clientPos);
// A pen-down (ZEL_TilePress) that, once taken, remembers the area it came in.
void ZEL_TileAreaPress(HWND hwnd, ZEL_TILE* t, int* area, LPARAM clientPos, bool refused);
// A pen-up (ZEL_TileLift): the area of the press it ends, or -1 when it ends none. The tile is
// normal again whatever the area, the area pressed is repainted and forgotten.
int ZEL_TileAreaLift(HWND hwnd, ZEL_TILE* t, int* area, LPARAM screenPos, bool* inside);

// The pressed area's background in the highlight colour.
void ZEL_TileAreaHighlight(HDC hdc, const ZEL_TILE* t, int area);
// The two divider lines between the areas.
void ZEL_TileDividers(HDC hdc, const ZEL_TILE* t, gal_pixel shadow, gal_pixel light);
// A picture stretched into the rectangle; nothing for a null one.
void ZEL_TilePicture(HDC hdc, const RECT& rc, const BITMAP* bmp);

// The kind's dialog when it is open (window list), else 0.
HWND ZEL_TileDialog(int winid);
// Posts the message to the kind's dialog when it is open; false when it is not.
bool ZEL_TileTellDialog(int winid, int msg, WPARAM wParam, LPARAM lParam);

// controls/zel_tilezones.h — what the dimmer, fan-coil and blind tiles share: three touch zones side
// by side under the caption band, each with a square button picture, a strict hit test in which the
// pressed zone wins, a press held 1 s that starts a run, the limit state of a percentage, the cells
// of their picture strips and their texts; and the blind's directions and position levels, which
// the forced-operation tile shows as well.
#pragma once
#include "zel_tile.h"

constexpr int ZEL_ZONE_NONE = -1, ZEL_ZONE_LEFT = 0, ZEL_ZONE_MIDDLE = 1, ZEL_ZONE_RIGHT = 2;
constexpr int ZEL_ZONE_COUNT = 3;
constexpr int ZEL_ZONE_HOLD_TICKS = 100;  // a press held 1 s starts a run
// The limit state of a percentage: bit 0 at 0 %, bit 1 at 100 %.
constexpr int ZEL_AT_MINIMUM = 1, ZEL_AT_MAXIMUM = 2;
int ZEL_PercentLimit(int value);
int ZEL_ClampPercent(int value);

// The zones of a tile; the press itself is the frame's `pressed` (zone + 1, 0 for none).
struct ZEL_ZONES {
    RECT zone[ZEL_ZONE_COUNT];    // the touch areas, caption band excluded
    RECT button[ZEL_ZONE_COUNT];  // the square pictures in them
    int holdtimer;                // the kind's long-press timer
    int run;                      // 1 once the held press started its run: its release ends the run
    std::uint64_t pressms;        // when the held press's pen went down
};
// The layout from the tile's size and heights: zones from w / 3, buttons of the standard height.
void ZEL_ZonesInit(ZEL_ZONES* z, const ZEL_TILE& t, int holdTimer);
// The zone a client point hits: the pressed zone while one is, else the zone holding the point
// strictly inside; ZEL_ZONE_NONE on a border, the caption band or between zones.
int ZEL_ZoneAt(const ZEL_TILE& t, const ZEL_ZONES& z, LPARAM clientPos);
// An accepted press on the zone: pressed, in the capture list, the hold timer started when `hold`,
// redrawn, the tone played.
void ZEL_ZoneTake(HWND hwnd, ZEL_TILE* t, ZEL_ZONES* z, int zone, bool hold);
// The hold timer fired: it stops and the run starts; the pressed zone.
int ZEL_ZoneHeld(HWND hwnd, ZEL_TILE* t, ZEL_ZONES* z);
// At the release: whether the pen was held long enough for the hold timer, which the busy thread
// has not fired yet; the kind then runs as if it had, before the release ends the run.
bool ZEL_ZoneHoldDue(HWND hwnd, const ZEL_ZONES& z);
// Ends the press, whatever comes of it: the hold timer stops, the tile leaves the capture list and
// is redrawn. The zone that was pressed (ZEL_ZONE_NONE for none), and in `ran` whether its run had
// started.
int ZEL_ZoneEnd(HWND hwnd, ZEL_TILE* t, ZEL_ZONES* z, bool* ran);

// Whether the limit state refuses the zone: the left one at the minimum, the right one at the maximum.
bool ZEL_ZoneAtLimit(int limit, int zone);
// The button pictures of a tile whose sides step a percentage.
struct ZEL_ZONEPICTURES {
    const BITMAP *left, *leftdis, *right, *rightdis, *middis, *blocked;
};
// The buttons by the tile's look: the blocked picture alone while forced, the disabled forms on a
// disabled tile, else each side in its disabled form at its limit and `middle` between them.
void ZEL_ZoneButtons(HDC hdc, const ZEL_TILE& t, const ZEL_ZONES& z, const ZEL_ZONEPICTURES& p, int limit,
                     const BITMAP* middle);
// The top line, the caption and the percentage of a tile that shows one, in the colours of its look:
// lit above 0 % unless forced; a forced tile shows no percentage.
void ZEL_ZonePercentTexts(HDC hdc, HWND hwnd, const ZEL_TILE& t, const RECT& valuerc, int value);
// The pressed zone's highlight and a zone's button picture.
void ZEL_ZoneHighlight(HDC hdc, const ZEL_TILE& t, const ZEL_ZONES& z);
void ZEL_ZoneButton(HDC hdc, const ZEL_ZONES& z, int zone, const BITMAP* picture);
// A text of the tile in the font and colour, single line, centred vertically.
void ZEL_TileText(HDC hdc, PLOGFONT font, gal_pixel colour, const char* text, const RECT& rc, UINT format);

// A cell of a skin strip (cell 1 the enabled look, cell 0 the disabled one): the picture file the
// key names, cut with LoadPartBMPFromFile; released first. Empty when the key or the cell is missing.
constexpr int ZEL_CELL_ENABLED = 1, ZEL_CELL_DISABLED = 0;
void ZEL_LoadSkinCell(BITMAP* cell, const char* section, const char* key, int style, int index);
void ZEL_ReleaseSkinCell(BITMAP* cell);
// The cell when it holds a picture, else null.
BITMAP* ZEL_SkinCell(BITMAP& cell);
// Changes the default of a skin row.
void ZEL_SkinDefault(std::vector<ZEL_SKINROW>* rows, const char* key, std::int64_t def);

// ---- blinds ---------------------------------------------------------------------------------------
constexpr int ZEL_BLIND_DOWN = 0, ZEL_BLIND_STOPPED = 1, ZEL_BLIND_UP = 2;  // directions
constexpr int ZEL_BLIND_LEVELS = 5;
// The position level shown: 0 at 0 or less, 1 to 32 give 1, 33 to 65 2, 66 to 98 3, 99 and above 4.
int ZEL_BlindLevel(int position);
// The picture of a blind by its direction: up or down while it moves, the picture of its position
// level while it stands, none for any other direction.
BITMAP* ZEL_BlindPicture(int direction, int position, BITMAP* up, BITMAP* down, BITMAP* const* levels);

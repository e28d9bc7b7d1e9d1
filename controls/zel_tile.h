// controls/zel_tile.h — what every home-automation tile stands on: the part of the per-window
// record all kinds share (press state, device feedback, forced state, standard layout, the
// copies of the skin), its life, the common messages, the press cycle, the off-screen composer
// and the painters of the standard look, the skin's fonts and the setter forms.
//
// Tiles run on the desktop's thread; a tile reads its creation record only while it is created.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "zel_control.h"

constexpr int MSG_BT_SETFORCESTATE = 3669;  // wParam forced state (0 none), lParam feedback mark
constexpr int ZEL_TILE_CAPTIONFORMAT = DT_SINGLELINE | DT_VCENTER;
constexpr std::size_t ZEL_TILE_CAPTION = 256;  // a tile shows at most this many bytes of its caption

using ZEL_TILEPAINTPROC = void (*)(HWND hwnd, HDC hdc, void* pbdata);

// The skin values every kind reads the same way from its section.
struct ZEL_TILESKIN {
    ZEL_SKINPICTURE bgbmp, fgbmp, bgbmpdis, fgbmpdis;
    gal_pixel bgcolor, bgcolorhighlight, linecolor, bgcolordis, bgcolorhighlightdis, linecolordis;
    gal_pixel labelon, labeloff, labeldis, valueon, valueoff, valuedis;
    int labelsize, valuesize, linehigh, captionhigh;
    PLOGFONT captionfont, valuefont;
};
// The rows every kind reads alike (after the kind's prefix): the colours, the caption font size
// and the two heights, with the value colours and font size when `values`.
void ZEL_TileStandardRows(std::vector<ZEL_SKINROW>* rows, ZEL_TILESKIN* skin, bool values);
// Rows of indexed icon families, for each index 0..count-1 every family in turn (family + index);
// the key names are kept in `names`.
using ZEL_TILEICONFAMILY = std::pair<const char*, ZEL_SKINPICTURE*>;
void ZEL_TileIconRows(std::vector<ZEL_SKINROW>* rows, std::deque<std::string>* names, int count,
                      std::initializer_list<ZEL_TILEICONFAMILY> families);
// A kind's copies of its skin's icons, for its per-window record.
template <std::size_t N>
void ZEL_TileCopyIcons(std::array<BITMAP*, N>& to, const std::array<ZEL_SKINPICTURE, N>& from) {
    for (std::size_t i = 0; i < N; ++i) to[i] = from[i].bmp;
}
// The fonts of the skin from its sizes; fonts of an earlier load are destroyed first. A size of 0
// makes no font.
void ZEL_TileLoadFonts(ZEL_TILESKIN* skin);
// Every picture of the rows and the skin's fonts; a second call finds nothing left.
void ZEL_TileUnloadSkin(ZEL_TILESKIN* skin, std::span<const ZEL_SKINROW> rows);

// The shared head of every tile's per-window record.
struct ZEL_TILE {
    int channel;
    DWORD style;
    int status;    // ZELBST_* of the push-type kinds
    int pressed;   // 1 from an accepted press until its release: the tile is in the capture list
    int feedback;  // 1 once a status value came with the device's feedback mark
    int forced;    // the forced state MSG_BT_SETFORCESTATE gave (0 none): the tile takes no press
    int longpress;
    std::uint64_t touchms;  // the layer's clock at the last pen event the tile saw
    int textformat;
    int linehigh, captionhigh;
    int width, height;
    RECT bgrc, captionrc, iconrc;
    ZEL_BMPSLOT bgbmp, fgbmp, bgbmpdis, fgbmpdis;
    gal_pixel bgcolor, pushcolor, linecolor, bgcolordis, pushcolordis, linecolordis;
    gal_pixel captionon, captionoff, captiondis, valueon, valueoff, valuedis;
    PLOGFONT captionfont, valuefont;
    ZEL_TILEPAINTPROC paintproc;
    ZEL_PRESSPROC toneproc;
};

// A tile of the class, visible, its caption cut to ZEL_TILE_CAPTION bytes at a character end;
// HWND_INVALID for a parent of 0 or HWND_INVALID, a null rectangle or a null record.
HWND ZEL_TileCreate(const ZEL_CONTROLCLASS& cls, HWND parent, int id, const RECT* rc, const void* record,
                    const char* caption, DWORD style);

// What the creation record gives every tile.
struct ZEL_TILESTART {
    int channel;
    ZEL_PRESSPROC toneproc;
    const char* bkpicture;  // private pictures; null: the skin's
    const char* fgpicture;
    int captionInset;  // the caption rectangle ends this far from the right edge
};
// MSG_CREATE: the standard layout from the window's size, the skin's values, the private
// pictures of the record.
void ZEL_TileInit(HWND hwnd, ZEL_TILE* t, const ZEL_TILESKIN& skin, const ZEL_TILESTART& start);
// MSG_DESTROY: private pictures freed, the capture list left (the kind kills its timers).
void ZEL_TileFree(HWND hwnd, ZEL_TILE* t);

// The device-feedback rule: false when the value must be dropped (unmarked after a marked one).
bool ZEL_TileTakeStatus(ZEL_TILE* t, LPARAM mark);

// The common messages a kind answers, as a set of bits.
enum : unsigned {
    ZEL_TILE_PAINTPROC = 1u << 0,
    ZEL_TILE_LONGPRESS = 1u << 1,
    ZEL_TILE_TEXTCOLOR = 1u << 2,
    ZEL_TILE_BKCOLOR = 1u << 3,
    ZEL_TILE_BKPICTURE = 1u << 4,
    ZEL_TILE_LINECOLOR = 1u << 5,
    ZEL_TILE_FGPICTURE = 1u << 6,
    ZEL_TILE_BKPICTUREDIS = 1u << 7,
    ZEL_TILE_FGPICTUREDIS = 1u << 8,
};
using ZEL_TILEDRAW = void (*)(HDC hdc, HWND hwnd, const void* record);
// Paint, keys, focus changes, texts, fonts, enabling of a push-type tile and the common control
// messages of `handled`; false for the others. Paints go through the paint callback or `draw`,
// composed off screen. MSG_KILLFOCUS ends a press here; kinds with press timers kill them first.
bool ZEL_TileMessage(HWND hwnd, ZEL_TILE* t, unsigned handled, ZEL_TILEDRAW draw, int msg, WPARAM wParam,
                     LPARAM lParam);

// The press cycle of a push-type tile. A pen-down: false when it comes within 300 ms of the last
// pen event, or when `refused` (disabled, forced, pushed or the kind's own reason); otherwise the
// tile enters the capture list, is pushed and repainted and the tone plays.
bool ZEL_TilePress(HWND hwnd, ZEL_TILE* t, bool refused);
// A pen-up: false, and nothing more to do, unless it ends an accepted press of a tile that still
// takes it (pushed, not forced). Every release of an accepted press leaves the capture list; a
// refused one returns the tile to normal and repaints it. When true the tile is normal again but
// not yet repainted, and `inside` tells whether the pen was lifted on it.
bool ZEL_TileLift(HWND hwnd, ZEL_TILE* t, LPARAM screenPos, bool* inside);
void ZEL_TileNotify(HWND hwnd, int code);

// Draws the whole tile off screen and copies the rows from `fromRow` down onto the window.
void ZEL_TileCompose(HWND hwnd, const ZEL_TILE* t, int fromRow, ZEL_TILEDRAW draw, const void* record);
// The layers of the standard look.
void ZEL_TileBack(HDC hdc, const ZEL_TILE* t, const BITMAP* bmp, gal_pixel colour);
void ZEL_TileIcon(HDC hdc, const ZEL_TILE* t, const BITMAP* icon);
void ZEL_TileTopLine(HDC hdc, const ZEL_TILE* t, gal_pixel colour);
void ZEL_TileCaption(HDC hdc, HWND hwnd, const ZEL_TILE* t, gal_pixel colour);

// Setters of the tile-handle form: 1 for a handle of 0 or HWND_INVALID, else 0 after sending.
int ZEL_TileSet(HWND tile, int msg, WPARAM value, LPARAM feedback);
// A callback for a tile found in a dialog, in wParam: 1 for a bad handle or a null callback.
template <class Proc>
int ZEL_TileSetProc(HWND hDlg, int id, int msg, Proc proc) {
    if (proc == nullptr) return 1;
    return ZEL_SetItem(hDlg, id, msg, reinterpret_cast<WPARAM>(proc), 0);
}
// The record of the dialog's item when it is a tile of the kind; null otherwise.
template <class T>
T* ZEL_TileItem(HWND hDlg, int id, WNDPROC proc) {
    return ZEL_ValidDialog(hDlg) ? ZEL_RecordOfKind<T>(GetDlgItem(hDlg, id), proc) : nullptr;
}
// Kills a timer of the tile when it runs.
void ZEL_TileKillTimer(HWND hwnd, int id);

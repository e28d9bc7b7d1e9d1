// src/VORN/src/vorn_sonos_dialog.h — the media dialog (window 251) of a media-zone tile, on three
// tabs: the control of the zone (mute, volume, previous, play or pause, next, shuffle, repeat, the
// track), the system's favourites and the other zones to group with it. Every action goes through
// the tile's callbacks; what it shows follows the tile's notifications.
#pragma once
#include "zel_expandlistview_basic.h"
#include "zel_slider_basic.h"
#include "zel_sonos_basic.h"

constexpr int IDC_SONOS_TITLE = 11230, IDC_SONOS_OK = 11231, IDC_SONOS_CONTROLTAB = 11232,
              IDC_SONOS_FAVORITETAB = 11233, IDC_SONOS_GROUPTAB = 11234, IDC_SONOS_MUTE = 11235,
              IDC_SONOS_PLAY = 11236, IDC_SONOS_PREVIOUS = 11237, IDC_SONOS_NEXT = 11238,
              IDC_SONOS_REPEAT = 11239, IDC_SONOS_SHUFFLE = 11240, IDC_SONOS_VOLUME = 11241,
              IDC_SONOS_FAVORITES = 11242, IDC_SONOS_GROUPS = 11243, IDC_SONOS_SCROLL = 11244,
              IDC_SONOS_TRACK = 11245;
constexpr int TIMER_SONOS_VOLUME = 25095;
constexpr int VORN_SONOS_CONTROLTAB = 0, VORN_SONOS_FAVORITETAB = 1, VORN_SONOS_GROUPTAB = 2;
constexpr RECT VORN_SONOS_DIALOGRECT = {100, 67, 700, 413};
// Play modes.
constexpr int VORN_SONOS_REPEATALL = 4, VORN_SONOS_REPEATONE = 8, VORN_SONOS_SHUFFLE = 16;

LRESULT SonosControlProc(HWND hDlg, int msg, WPARAM wParam, LPARAM lParam);
// The dialog for the zone's tile, modal; 0 at once while one is open.
int SonosControlDialog(HWND hTile, ZEL_SONOS* sonos, const char* caption);
void DoChangeSonosVolume(HWND slider, ZEL_SLIDER* data, int zero);
void SonosGroupPaintProc(HWND list, HDC hdc, ZEL_EXLISTVIEW* lv);
void SonosFavoritePaintProc(HWND list, HDC hdc, ZEL_EXLISTVIEW* lv);
// "artist - title": at most 15 characters of the artist, 52 of the title.
void SonosGetTrackText(char (&out)[ZEL_SONOS_TEXT], const char* artist, const char* title);
// The dialog's tab (0 control, 1 favourites, 2 groups).
int SonosCurrentTab();

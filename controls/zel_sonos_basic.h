// controls/zel_sonos_basic.h — the media-zone tile ("zelsonos"): one zone of the multi-room
// speakers, its name with the count of the zones grouped with it, play or pause on the left and
// the key on the right that opens the media dialog. Its record is the zone's state, which the
// dialog reads and sends through.
#pragma once
#include <cstdint>

#include "zel_tile.h"

constexpr int MSG_SONOS_STATECHANGED = 3723;  // to the dialog: wParam what changed, lParam channel
constexpr int MSG_SONOS_SETPLAYSTATUS = 3724;
constexpr int MSG_SONOS_SETPLAYMODE = 3725;
constexpr int MSG_SONOS_SETMUTE = 3726;
constexpr int MSG_SONOS_SETVOLUME = 3727;
constexpr int MSG_SONOS_SETTITLE = 3728;  // wParam the text
constexpr int MSG_SONOS_SETARTIST = 3729;
constexpr int MSG_SONOS_SETPLAYFLAGS = 3730;
constexpr int MSG_SONOS_GROUPCHANGED = 3731;     // to the dialog: wParam channel, lParam the mask before
constexpr int MSG_SONOS_FAVORITECHANGED = 3732;  // to the dialog: wParam channel, lParam the favourite
constexpr int MSG_SONOS_SETGROUP = 3733;
constexpr int MSG_SONOS_SETFAVORITE = 3734;
constexpr int MSG_SONOS_SETPLAYSTATUSPROC = 3735;
constexpr int MSG_SONOS_SETMODEPROC = 3736;
constexpr int MSG_SONOS_SETMUTEPROC = 3737;
constexpr int MSG_SONOS_SETVOLUMEPROC = 3738;
constexpr int MSG_SONOS_SETGROUPPROC = 3739;
constexpr int MSG_SONOS_SETFAVORITEPROC = 3740;
// What MSG_SONOS_STATECHANGED tells.
constexpr int ZEL_SONOS_PLAYCHANGED = 0, ZEL_SONOS_MODECHANGED = 1, ZEL_SONOS_VOLUMECHANGED = 2,
              ZEL_SONOS_MUTECHANGED = 3, ZEL_SONOS_TRACKCHANGED = 4, ZEL_SONOS_FLAGSCHANGED = 5;
constexpr int ZEL_SONOS_STOPPED = 0, ZEL_SONOS_PLAYING = 1, ZEL_SONOS_PAUSED = 2, ZEL_SONOS_REPORTED = 3;
constexpr int ZEL_SONOS_NOTRACKCONTROL = 128;  // play flags of a source that stops rather than pauses
constexpr std::size_t ZEL_SONOS_TEXT = 255;
constexpr std::size_t ZEL_SONOS_CAPTION = 100;

using ZEL_SONOSPROC = void (*)(int channel, int value);
using ZEL_SONOSGROUPPROC = void (*)(int channel, std::uint32_t mask);

// The creation record, filled by name.
struct ZEL_SONOSINI {
    int channel = 0;
    const char* caption = nullptr;
    DWORD style = 0;
    int zone = 0;      // the zone's bit in the group mask
    int noToggle = 0;  // non-zero: waits for the device's status
    const char* bgbmpfile = nullptr;
    ZEL_PRESSPROC toneProc = nullptr;
    ZEL_SONOSPROC playStatusProc = nullptr;
    ZEL_SONOSPROC modeProc = nullptr;
    ZEL_SONOSPROC muteProc = nullptr;
    ZEL_SONOSPROC volumeProc = nullptr;
    ZEL_SONOSGROUPPROC groupProc = nullptr;
    ZEL_SONOSPROC favoriteProc = nullptr;
};

// The per-window record; the tile frame's part first. The media dialog reads it and, with
// noToggle 0, writes playStatus, playMode and mute.
struct ZEL_SONOS {
    ZEL_TILE tile;
    int playStatus;  // ZEL_SONOS_*
    int playMode;    // 4 repeat all, 8 repeat one, 16 shuffle
    int mute;
    int volume;  // 0..100
    char title[ZEL_SONOS_TEXT];
    char artist[ZEL_SONOS_TEXT];
    int playFlags;  // bit 1 previous, bit 0 next allowed; ZEL_SONOS_NOTRACKCONTROL
    int zone;       // the record's zone + 1
    std::uint32_t group;
    int groupCount;  // zones of the group other than this one
    int favorite;
    int noToggle;
    int buttonindex;  // the area of the press in progress
    BITMAP *play, *playdis, *pause, *stop, *arrow;
    gal_pixel lineshadow_color, linelight_color;
    ZEL_SONOSPROC playStatusProc, modeProc, muteProc, volumeProc;
    ZEL_SONOSGROUPPROC groupProc;
    ZEL_SONOSPROC favoriteProc;
};

// The skin of all media tiles (section SONOS, prefix sonos_).
struct ZEL_SONOSDEFAULT {
    ZEL_TILESKIN tile;
    ZEL_SKINPICTURE playdef, play, pausedef, pause, stopdef, stop, arrowstrip;
    BITMAP arrow;  // cell 0 of the strip
    gal_pixel lineshadow, linelight;
};
extern ZEL_SONOSDEFAULT sonosDefault;

BOOL RegisterZELSonosControl();
BOOL UnregisterZELSonosControl();
HWND CreateZELSonosWindow(HWND hParent, int id, const RECT* rc, const ZEL_SONOSINI* pAddData);
LRESULT ZELSonosProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_Sonos_UIInit(int style);
void ZEL_Sonos_UIDeInit();

// The zone's caption with the count of the others in its group: "Kitchen + 2".
void ZEL_SonosCaption(char (&out)[ZEL_SONOS_CAPTION], const char* caption, int groupCount);

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetSONOSPlayStatus(HWND hTile, int value, int feedback = 0);
int SetSONOSPlayMode(HWND hTile, int value, int feedback = 0);
int SetSONOSMute(HWND hTile, int value, int feedback = 0);
int SetSONOSVolume(HWND hTile, int value, int feedback = 0);
int SetSONOSPlayFlags(HWND hTile, int value, int feedback = 0);
int SetSONOSGroup(HWND hTile, int value, int feedback = 0);
int SetSONOSFavorite(HWND hTile, int value, int feedback = 0);
int SetSONOSTitle(HWND hTile, const char* text, int feedback = 0);
int SetSONOSArtist(HWND hTile, const char* text, int feedback = 0);

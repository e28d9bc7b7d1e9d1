// controls/zel_sonos_basic.h — the media-zone tile: a zone's playback, volume and group; its dialog works
// them. Its least form: the creation record is final, the tile is not built yet (no window is made, setters
// send nothing).
#pragma once
#include <cstdint>

#include "zel_tile.h"

// The creation record, filled by name.
struct ZEL_SONOSINI {
    int channel = 0;
    const char* caption = nullptr;
    DWORD style = 0;
    int zone = 0;      // the zone's bit in the group mask
    int noToggle = 0;  // non-zero: waits for the device's status
    const char* bgbmpfile = nullptr;
    ZEL_PRESSPROC toneProc = nullptr;
    void (*playStatusProc)(int channel, int value) = nullptr;
    void (*modeProc)(int channel, int value) = nullptr;
    void (*muteProc)(int channel, int value) = nullptr;
    void (*volumeProc)(int channel, int value) = nullptr;
    void (*groupProc)(int channel, std::uint32_t mask) = nullptr;
    void (*favoriteProc)(int channel, int value) = nullptr;
};

BOOL RegisterZELSonosControl();
BOOL UnregisterZELSonosControl();
HWND CreateZELSonosWindow(HWND hParent, int id, const RECT* rc, const ZEL_SONOSINI* pAddData);
void ZEL_Sonos_UIInit(int style);
void ZEL_Sonos_UIDeInit();

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetSONOSPlayStatus(HWND hTile, int value, int feedback = 0);
int SetSONOSPlayMode(HWND hTile, int value, int feedback = 0);
int SetSONOSMute(HWND hTile, int value, int feedback = 0);
int SetSONOSVolume(HWND hTile, int value, int feedback = 0);
int SetSONOSPlayFlags(HWND hTile, int value, int feedback = 0);
int SetSONOSGroup(HWND hTile, int value, int feedback = 0);
int SetSONOSFavorite(HWND hTile, int value, int feedback = 0);
int SetSONOSTitle(HWND hTile, const char* text, int unused = 0);
int SetSONOSArtist(HWND hTile, const char* text, int unused = 0);

// src/VORN/src/vorn_desktop.h — what the desktop uses of the home-automation device model: the
// channel lookups and commands, the tile factory and the page of tiles, where every channel
// status goes, and the read requests after a configuration download.
#pragma once
#include "desktop.h"  // the desktop's home-automation messages and the tiles' ids
#include "minigui.h"
#include "vorn_commands.h"     // the commands and the reads after a download
#include "vorn_devicemodel.h"  // the channel lookups
#include "vorn_thread.h"       // the system-information request and the paging

constexpr int MSG_VORN_LINK_FAIL = 9062;
constexpr int MSG_VORN_BUS_STATUS = 9064;

// The classes of the twelve tile kinds, registered when the desktop is made.
void RegisterVORNTileControls();
void UnregisterVORNTileControls();

// The tile of a channel in its cell of the 4 x 4 grid (a thermostat two cells high); HWND_INVALID
// for a device type without a tile or when the tile is not made.
HWND CreateVORNControl(HWND parent, int channel, int type, const char* caption, int id, int function,
                       int option);
int CreateVORN_AllControls(HWND parent);  // the tiles of channels 0..15; how many were made
int GetVORN_ControlCount();               // channels 0..15 whose device type has a tile
void ShowVORN_AllControls(int show);      // SW_SHOW or SW_HIDE
HWND GetVORN_Control(int channel);        // the tile of the channel; 0 when none
// A channel status (MSG_VORN_CHANNEL_STATUS) to its tile, a page, the clock or a door-entry
// function; always 0.
int UpdateVORN_ControlStatus(int channel, int datapoint, LPARAM value);
// A status byte 0..255 as a percentage: rounded, with 1 kept as 1; as a position, scaled down.
int VORNPercent(int value);
int VORNScaled(int value);
// A scene tile lit: every other scene tile goes dark; nothing for a channel that is no scene.
void BroadcastSceneControlOFF(int channel);

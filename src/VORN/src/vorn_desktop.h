// src/VORN/src/vorn_desktop.h — what the desktop uses of the home-automation device model: the
// channel lookups and commands, the tiles on the start page, the read requests after a
// configuration download, and the pending alerts.
#pragma once
#include "minigui.h"
#include "vorn_commands.h"     // the commands and the reads after a download
#include "vorn_devicemodel.h"  // the channel lookups
#include "vorn_thread.h"       // the system-information request and the paging

constexpr int MSG_VORN_LINK_FAIL = 9062;
constexpr int MSG_VORN_CFG_STATUS = 9063;  // wParam 1 started, 2 done, 3 failed
constexpr int MSG_VORN_BUS_STATUS = 9064;
constexpr int MSG_VORN_CHANNEL_STATUS = 9065;  // wParam channel << 16 | datapoint, lParam value
constexpr int MSG_VORN_VERSION_NOTICE = 4103;
constexpr int VORN_TILE_ID_FIRST = 10800;  // + channel 0..15
constexpr int VORN_TILE_CHANNELS = 16;

int CreateVORN_AllControls(HWND parent);  // the tiles of channels 0..15; how many
int GetVORN_ControlCount();               // channels 0..15 whose device type has a tile
void ShowVORN_AllControls(int show);      // SW_SHOW or SW_HIDE
void UpdateVORN_ControlStatus(int channel, int datapoint, int value);
void BroadcastSceneControlOFF(int code);

int ALERT_GetTotal();  // pending alerts

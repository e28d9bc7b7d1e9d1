// src/VORN/src/alertInfo.h — the alarm and warning dialog and the security zone table, as the
// shell's alert pop-ups see them.
#pragma once

constexpr int MSG_ALERT_UPDATE = 9058;  // to the open dialog: wParam the alert type, lParam the level 1 or 2
constexpr int VORN_ZONE_TEXT_SIZE = 257;

// A security zone (number up to 32) in the zone table: 1 with its alert class in *type and its
// name and text (each VORN_ZONE_TEXT_SIZE bytes, empty when none); 0 for any other zone.
int GetVORNZoneInfo(int zone, int* type, char* name, char* text);

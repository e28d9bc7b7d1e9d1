// src/VORN/src/alertInfo.h — the alarm and warning dialog and the security zone table, as the
// shell's alert pop-ups see them.
#pragma once
#include "DictionaryCfg.h"  // the zone table's lookup, GetVORNZoneInfo

constexpr int MSG_ALERT_UPDATE = 9058;  // to the open dialog: wParam the alert type, lParam the level 1 or 2
constexpr int IDC_ALERT_OK = 11225;     // the alarm dialog's OK button
constexpr int VORN_ZONE_TEXT_SIZE = 257;  // a zone's name or text as the pop-up reads it
static_assert(VORN_ZONE_TEXT_SIZE >= static_cast<int>(VORN_INFO_TEXT));

// Where the alarm dialog's page of the type puts the top of a message of `length` bytes: the
// longer, the higher.
int ALERT_MessageTop(int type, int length);

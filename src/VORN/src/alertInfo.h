// src/VORN/src/alertInfo.h — the alarm and warning dialog and the security zone table, as the
// shell's alert pop-ups see them.
#pragma once
#include "DictionaryCfg.h"  // the zone table's lookup, GetVORNZoneInfo
#include "popwin.h"         // MSG_ALERT_UPDATE, VORN_ZONE_TEXT_SIZE

constexpr int IDC_ALERT_OK = 11225;  // the alarm dialog's OK button
static_assert(VORN_ZONE_TEXT_SIZE >= static_cast<int>(VORN_INFO_TEXT));

// Where the alarm dialog's page of the type puts the top of a message of `length` bytes: the
// longer, the higher.
int ALERT_MessageTop(int type, int length);

// The alert dialog, opened by request (RequestNewWindow).
int AlertDialog(HWND hosting, int wparam, int pos);

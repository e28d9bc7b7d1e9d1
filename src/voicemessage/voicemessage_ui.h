// src/voicemessage/voicemessage_ui.h — the VOICE MESSAGE page (window 170): the stored messages,
// newest first, with Record, Save for Absence Message, Delete, Back and Listen, and its two
// dialogs: recording a new message (171) and listening to one (172). GUI thread only.
#pragma once
#include <cstdint>

#include "minigui.h"

enum : int {
    IDC_VOICEME_BT_CREATE = 9401,
    IDC_VOICEME_BT_SETOUTDOOR = 9402,
    IDC_VOICEME_BT_DELETEONE = 9404,
    IDC_VOICEME_BT_LISTEN = 9405,
    IDC_VOICEME_SPB_VOLUME = 9406,
    IDC_VOICEME_BT_BACK = 9407,
    IDC_VOICEME_BT_PLAY = 9408,
    IDC_VOICEME_BT_RECORD = 9409,
    IDC_VOICEME_LISTVIEW = 9410,
    IDC_VOICEME_SCROLLBAR = 9411,
    IDC_VOICEME_PROGRESS = 9412,
    IDC_VOICEME_ST_VOLUME = 9413,
    IDC_VOICEME_BT_RETURN = 9414,
};
constexpr int MSG_VOICEMESSAGE_NEWMSG = 3475;  // record dialog -> page: a recording was stored
constexpr int TIMER_VOICEME_RECORD = 25082;    // the record dialog's first second

// The recording needs more than this much of the user-data volume beyond its 2 MiB margin.
constexpr std::uint64_t VOICEMESSAGE_RECORD_ROOM = 1843200;

// Runs the page modally over `host`; the dialog's end code. The other two arguments of the
// window-open request are not used.
int VoiceMessage(HWND host, int wparam, int pos);
// The record dialog over the page.
int CreateVoiceMessage(HWND page);
// The listen dialog over the page for the message at `position` (newest 0; negative: 0).
int ListenVoiceMessage(HWND page, int position);
// 1 when the user-data volume has room for a recording.
int VMHasRoomForRecording();

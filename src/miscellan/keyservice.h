// src/miscellan/keyservice.h — long-press detection of the six station keys (codes 130..135) and
// the SD-card slot.
#pragma once

constexpr int KEY_CODE_FIRST = 130;
constexpr int KEY_CODE_LAST = 135;
constexpr int KEY_LONGPRESS_MS = 1500;

// Feeds a press (type 1) or release of a station key; a key held for 1500 ms is marked as
// long-pressed. Other keys are ignored.
void StarKeyLongPress(int code, int type);
// 1 while the long-press mark of the key is set, else 0.
int IsKeyLongPressed(int code);
// Clears the mark; 1 for a station key, else 0.
int ClearKeyLongPress(int code);

// 1 while an SD card is in the slot (/dev/mmcblk0 exists), else 0.
int IsSDCardInserted();

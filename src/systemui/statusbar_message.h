// src/systemui/statusbar_message.h — the status bar's new-message counts, as the record stores
// report them.
#pragma once

constexpr int MSG_STMESSAGE_SET = 4082;
constexpr int ST_MESSAGE_CATEGORIES = 6;
constexpr int ST_MESSAGE_MISSED_CALLS = 0;
constexpr int ST_MESSAGE_VOICE = 3;

// Gives the status bar the new count of one category (0..5; any other category only makes it
// look at its counts again). Never waits.
void SetSTMessage(int category, int count);
// The new-message flag: 1 while the counts add up to at least 1 (the icon blinks), else 0.
int GetSTMessageStatus();

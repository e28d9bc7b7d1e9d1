// src/callhistory/callhistory.h — the call history as the call control uses it.
#pragma once

// Opens (or creates) the call-history file and loads it; closes it again.
void CallHistoryInit();
void CallHistoryDeInit();
// Adds a new unread record stamped now as the newest entry (name: at most 8 characters).
void CallHistory_AddRecord(int action, int direction, int peerKind, const char* name);
// Sets the action (0..7) and, when name is not empty, the name of the newest record; 0 for an
// action of 8 or more or before CallHistoryInit, else the save result.
int CallHistory_ModifyRecord(int action, const char* name);
// Attaches a snapshot file to the newest record.
void CallHistoryNewSnapshotEx(const char* path);
// Writes a new snapshot path (user-data folder, "photo/snapshot/", date and time, ".jpg") into
// a buffer of 256 bytes; 1, or 0 for null.
int MakeFilePath(char* buffer);

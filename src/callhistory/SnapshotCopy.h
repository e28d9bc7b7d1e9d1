// src/callhistory/SnapshotCopy.h — every snapshot of the call history copied to "ocp" at the top
// of the SD card by a thread of its own, window 218 showing that it runs and how it ended.
#pragma once

// Starts the copy unless one runs; `arg` is not used.
void StartSnapshotCopy(void* arg);
int IsSnapshotCopying();  // 1 while a copy runs; any thread
void SetSnapshotCopying(int running);
// The saver held off and the "Copy to SD card…" box shown.
void ShowSnapCopyProgress();
// Closes window 218 when it is open (posted); 1 when it was.
int CloseSnapCopyWindow();
// 1 when the card has the file's size (0 for none or a missing file) and 2 MiB more free; 0
// otherwise or when the card's figures cannot be read.
int IsSDCardSpaceEnough(const char* path);

// src/callhistory/callhistory.cpp — the call records are not kept yet: records are accepted
// and dropped, and the newest record cannot be changed.
#include "callhistory.h"

#include <cstdio>

#include "osa_Time.h"
#include "osa_dir.h"

void CallHistoryInit() {}
void CallHistoryDeInit() {}
void CallHistory_AddRecord(int, int, int, const char*) {}

int CallHistory_ModifyRecord(int, const char*) {
    return 0;
}

void CallHistoryNewSnapshotEx(const char*) {}

int MakeFilePath(char* buffer) {
    if (buffer == nullptr) return 0;
    DATE_TIME_S now{};
    GetSystemDateTime(&now);
    std::snprintf(buffer, 256, "%sphoto/snapshot/%04u%02u%02u%02u%02u%02u.jpg", OSA_GetUserDir(), now.u16Year,
                  now.u16Month, now.u16Day, now.u16Hour, now.u16Minute, now.u16Second);
    return 1;
}

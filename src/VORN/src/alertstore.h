// src/VORN/src/alertstore.h — the alert history: one list per alert type 0..3, newest first,
// that the alarm and warning dialog shows and the pop-up side fills. Any thread.
#pragma once
#include <cstdint>

constexpr int ALERT_TYPES = 4;
constexpr int ALERT_TEXT_MAX = 254;  // longest name or text kept, in bytes

struct ALERT_INFO {
    char name[ALERT_TEXT_MAX + 1];
    char text[ALERT_TEXT_MAX + 1];
    std::uint32_t time;  // seconds since the epoch
    int flag;            // 0 from a zone's status, 1 from the arming tile
};

// Stores an alert at the head of its type's list. Nothing for a type outside 0..3, a null or
// empty name or text, or one longer than ALERT_TEXT_MAX bytes.
void ALERT_PushInfo(int type, const char* name, const char* text, std::uint32_t time, int flag);
int ALERT_GetCount(int type);  // 0 for a type outside 0..3
// Removes the oldest alert of the type; nothing for an empty list or another type.
void ALERT_DelLastInfo(int type);
int ALERT_GetTotal();  // alerts pending over all types
// The alert at `index` (0 the newest) of the type: 1 and *out filled, else 0.
int ALERT_GetInfo(int type, int index, ALERT_INFO* out);
// Removes the newest alert of the type; nothing for an empty list or another type.
void ALERT_DelFirstInfo(int type);

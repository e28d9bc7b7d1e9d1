// src/blackwhitelist/blackwhitelist.h — the call-in filter of the black and white lists.
#pragma once

// 1 when the room (decimal text) may call in: always for null, empty or over-long (more than
// 9 characters) text; with a white list only listed rooms; else with a black list all but the
// listed rooms; with both lists empty every room.
int BWListAllowCallIn(const char* room);

// src/monitor/monitor.h — the monitor (camera) list: up to 171 outdoor stations and cameras,
// kept in "monitor_list.dat" under Keltix and "monitor_list2.dat" under Vallorn (addrlist.h).
// An address is station x 256 + camera: stations 1..9 are outdoor stations, 10..18 camera
// stations. Type 1 lists the entry in the monitor view, 0 hides it. Operations as the
// call-out list's (intercom.h); an address is listed once.
#pragma once
#include <cstdint>

#include "addrlist_file.h"
#include "minigui.h"

int MonitorInit();  // loads the list; 1, or 0
void MonitorDeInit();
int Monitor_AddRecord(std::uint32_t address, std::int32_t type, const char* name);
// Inserts before the entry at `position`; at or past the end it appends.
int Monitor_InsertRecord(std::int16_t position, std::uint32_t address, std::int32_t type, const char* name);
int Monitor_Del(std::int16_t index);
int Monitor_DelAll();
int Monitor_ModifyRecord(std::int16_t index, const char* name);
// An empty or null name removes the stored name: the default text shows again.
int Monitor_ModifyRecordEx(std::int16_t index, const char* name, std::uint32_t address, std::int32_t type);
int Monitor_ModifyType(std::int16_t index, std::int32_t type);  // type 0 or 1
int Monitor_ResetAllRecords();                                  // no own names, all shown
int MonitorGetTotal();
int MonitorGetMisc(std::int16_t index, std::uint32_t* address, std::int32_t* type, char* name);
const char* MonitorGetName(std::int16_t index);
std::int32_t MonitorGetAddr(std::int16_t index);
// 1 outdoor station, 2 camera station, 0 otherwise or for a bad index.
int MonitorGetKind(std::int16_t index);
int MonitorCheckItem(std::uint32_t address, const char* name, int editing, std::int16_t index);
// The entry's stored name, or its default text, into `out` (256 bytes); 0 when not listed.
int MonitorGetNameByAddr(std::uint32_t address, char* out);
// "Camera 02-3" / "Outdoor Station 02-3" (Keltix), "Camera 3" / "Outdoor Station 2-3" (Vallorn).
void MonitorDefaultName(std::uint32_t address, char* out, std::size_t size);
int MonitorSetUiNotifyCallback(int (*callback)(int), int value);
void MonitorUiNotify();

// The monitor view's list: the shown entries, rebuilt each time the view opens and kept for the
// manual-call windows, which step through it. Used on the GUI thread only.
constexpr int MONITOR_VIEW_NAME_SIZE = 144;
extern std::int16_t s_i16MonitorViewTotal;
extern int sg_iCameraIndex;  // the current entry; -1 after a choice that matched no row
void MonitorViewBuildList();
// The current entry's address; 0 when the index is outside the list.
std::uint32_t MonitorViewGetCurAddr();
// The current entry moved to the next (arrow 1) or previous (0) one, wrapping; from outside the
// list to the first or the last. The new current address.
std::uint32_t MonitorViewStep(int arrow);

// The CAMERA LIST page over `host`; returns when it has closed.
int MonitorSetting(HWND host, int value, int unused);
// 1 when the address may be the visual-doorbell camera: a camera station (10..18) and this
// station a master; else 0.
int IsVisualDoorbellCamera(std::uint32_t address);

// The camera-watching window, opened by request (RequestNewWindow).
int MonitorViewWindow(HWND hosting, int wparam, int pos);

// src/Logic/cameranum.h — the camera counts of the outdoor stations and their extension units,
// stepping through the cameras of a call, and the unlock safety key.
//
// CameraNum: stations 1..9 own five bytes each (group 0 = the station's own cameras, groups
// 1..4 = its extension units); byte 45 is the camera unit of this flat (station 10). Kept in
// "./.__cameranum" (the 46 bytes); the 3-byte safety key in "./.__safety".
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "bus_msg.h"

constexpr std::size_t CAMERA_TABLE_LEN = 46;
constexpr int CAMERA_STATION_FLAT = 10;
constexpr std::size_t SAFETY_KEY_LEN = 3;

// Written by the call thread as the bus reports cameras, cleared by the camera list's refresh on
// the GUI thread, and read by both.
using CameraTable = std::array<std::atomic<std::uint8_t>, CAMERA_TABLE_LEN>;
CameraTable* CameraNumTable();
#define CameraNum (*CameraNumTable())

void ClearCameraNum();  // memory only
// Reads the file (created when missing, and beside one that cannot be read, moved aside): 0
// read, 2 nothing to read (the table was written into it), 1 cannot open (nor create, nor move
// aside: a file left as it is and never written over). A short read keeps the rest of the table.
int LoadCameraNumFile();
// Rewrites the existing file: 0 written, 2 not written, 1 no file (it is not created).
int SaveCameraNumFile();
// Stations 1..9 (group 0) and 10; saves, then the call's camera count follows the current
// station.
void SetStationCameraNum(int station, int count);
// Station 10: memory only. Stations 1..9: mode 1 clears all groups, else the current slot's
// group; saved.
void ClearStationCameraNum(int station, int mode);
int GetStationCameraNum(int station);  // 0 outside 1..10
// The Vallorn mirror of the call's camera count follows the station; a known count is
// told to the desktop (MSG_COMMOND_CMD 22).
void UpdateCallVideoNum(int station);
void UpdateCurCameraSlot();  // the group (0..4) holding VideoIdx
void SendCameraSelectCmd();  // selects camera VideoIdx on the bus
// Steps VideoIdx: -1 no current station, 1 fewer than two cameras, 2 already last (forward),
// 3 already first (backward), 0 stepped and selected.
int StepCallCamera(int a, int b, int forward);
int SendSwitchCameraCmd(int station, int camera);
// A camera report (Vallorn order 80 or 209) from an outdoor station or an extension unit.
void SaveCameraReport(const CALL_MSG_S& m);

// The safety key file, as the camera file: 0 read / written, 2 nothing read (zeros written) /
// not written, 1 cannot open (Write does not create the file).
int ReadUnlockSafetyKey();
int WriteUnlockSafetyKey();
// A new 3-byte key is stored and written: 0; the same key or another length: 1.
int SaveUnlockSafetyKey(const std::uint8_t* data, int len);
// 3, with the key copied into buf when one is set (buf keeps its zeros otherwise); 0 when a
// key is set and size is below 3.
int GetUnlockSafetyKey(std::uint8_t* buf, int size);

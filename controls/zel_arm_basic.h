// controls/zel_arm_basic.h — the alarm-arming tile: a security panel's arming state, armed and disarmed with
// a PIN. Its least form: the creation record is final, the tile is not built yet (no window is made, setters
// send nothing).
#pragma once
#include <cstdint>

#include "zel_tile.h"

// The creation record, filled by name.
struct ZEL_ARMINI {
    int channel = 0;
    const char* caption = nullptr;
    DWORD style = 0;
    int armModes = 0;          // offered arm modes
    std::uint16_t dictId = 0;  // the channel's security dictionary key: id
    int dictKey = 0;           // and key
    int sendEnable = 0;        // 1: a chosen mode is requested from the panel
    ZEL_PRESSPROC toneproc = nullptr;
    void (*armproc)(int channel, const char* pin, std::uint32_t value, int mode,
                    const std::uint8_t* key) = nullptr;
};

BOOL RegisterZELArmControl();
BOOL UnregisterZELArmControl();
HWND CreateZELArmWindow(HWND hParent, int id, const RECT* rc, const ZEL_ARMINI* pAddData);
void ZEL_Arm_UIInit(int style);
void ZEL_Arm_UIDeInit();

// Tile-handle setters: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetARMState(HWND hTile, int value, int feedback = 0);
int SetARMCountdown(HWND hTile, int value, int feedback = 0);
int SetARMError(HWND hTile, int value, int feedback = 0);
int SetARMPanelCountdown(HWND hTile, int value, int feedback = 0);
int SetARMStatusHold(HWND hTile, int value, int feedback = 0);
int GetARMDictId(HWND hTile);   // 0 for a bad handle
int GetARMDictKey(HWND hTile);  // 0 for a bad handle

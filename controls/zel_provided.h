// controls/zel_provided.h — what the controls call in the layers above them, declared here and
// defined there: the home-automation link's security dictionary, PIN dialog, read requests and
// values (src/VORN/src), and the system UI's pop windows (src/systemui). The controls library
// links neither; a program that links the controls links them too.
#pragma once
#include <cstdint>

#include "minigui.h"
#include "zel_arm_basic.h"

struct DICT_ENTRY;

// The security dictionary: 1 when the entry is there (the value written), else 0.
int DictionaryCfgGetKey(int id, int key, std::uint8_t* cipher);  // 0 too while no key came
int DictionaryCfgGetArmPin(int id, int key, std::uint8_t* pin);  // six bytes; 0 unless confirmed
int DictionaryCfgGetArmMode(int id, int key, int* mode);
int DictionaryCfgGetValue(int id, int key, std::uint32_t* value);
DICT_ENTRY* DictionaryCfgSetArmRequest(int id, int key, const std::uint8_t* pin, int mode, int channel);
DICT_ENTRY* DictionaryCfgSetArmStatus(int id, int key, int status);

// Runs the arming PIN dialog for the tile's record and the requested mode (1, 2, 4 or 8), then
// repaints the host. 0 at once when the dialog is open already; else the dialog's end code (0).
// As it ends, a tile with a list of modes shows its mode in force again.
int NPinCodeDialog(HWND host, ZEL_ARM* tile, int mode);
// Read request of an interface datapoint; a class outside 0..3 counts as 1. The result of
// SendDataToUart0Queue: 0 queued, -1 not.
int SendVORNReadRequest(int cls, int channel, int datapoint);
// The value of a module's 16-bit float code (0x7FFF is an ordinary code: 670760.96).
float DecodeFloat16(std::uint16_t code);
int IsVORNTempFahrenheit();  // 1 when temperatures show in Fahrenheit

// Moves the template of a new pop window right and down by (open pop windows mod 5) x 40
// pixels; 1.
int CalculatePopWinRect(DLGTEMPLATE* pDlgTemplate);
// Makes room for one more pop window: when none is left, the oldest is asked to close
// (MSG_CLOSE 0, without waiting).
void MakeRoomForPopWindow();
// An alert from the arming tile: alarm kind 1 intrusion, 2 safety, 3 warning, 4 missing key,
// other by the fault bits (0x20000 power, 0x200000 battery); name the tile's caption.
void PopWin_ArmAlert(HWND tile, int alarmKind, int faultBits, const char* name);

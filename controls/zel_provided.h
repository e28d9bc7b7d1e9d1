// controls/zel_provided.h — what the controls call in the libraries above them: the
// home-automation link's security dictionary, dialogs, read requests and display unit, and the
// system UI's pop windows. Handed over once at start-up, before any thread runs
// (SetApplicationHooks); until then each does what its default says, as the controls would alone.
#pragma once
#include <cstdint>

#include "minigui.h"

struct DICT_ENTRY;
struct ZEL_ARM;
struct ZEL_HUE;
struct ZEL_SONOS;
struct ZEL_VRX;

struct ZEL_NEIGHBOURS {
    // The security dictionary of the arming tile: 1 when the entry is there (the value written);
    // none: no entry, 0, nothing written.
    int (*dictionaryCfgGetKey)(int id, int key, std::uint8_t* cipher) = [](int, int, std::uint8_t*) { return 0; };
    int (*dictionaryCfgGetArmPin)(int id, int key, std::uint8_t* pin) = [](int, int, std::uint8_t*) { return 0; };
    int (*dictionaryCfgGetArmMode)(int id, int key, int* mode) = [](int, int, int*) { return 0; };
    int (*dictionaryCfgGetValue)(int id, int key, std::uint32_t* value) = [](int, int, std::uint32_t*) {
        return 0;
    };
    // The entry recorded; none: nothing recorded, nullptr.
    DICT_ENTRY* (*dictionaryCfgSetArmRequest)(int id, int key, const std::uint8_t* pin, int mode,
                                              int channel) = [](int, int, const std::uint8_t*, int, int) {
        return static_cast<DICT_ENTRY*>(nullptr);
    };
    DICT_ENTRY* (*dictionaryCfgSetArmStatus)(int id, int key, int status) = [](int, int, int) {
        return static_cast<DICT_ENTRY*>(nullptr);
    };
    // The arming PIN dialog for the tile and the requested mode, modal; its end code. None: no
    // dialog opens, 0 (as while one is open already).
    int (*nPinCodeDialog)(HWND host, ZEL_ARM* tile, int mode) = [](HWND, ZEL_ARM*, int) { return 0; };
    // Read request of an interface datapoint: 0 queued, -1 not. None: nothing is queued, -1.
    int (*sendVORNReadRequest)(int cls, int channel, int datapoint) = [](int, int, int) { return -1; };
    // 1 when temperatures show in Fahrenheit; none: Celsius, 0.
    int (*isVORNTempFahrenheit)() = [] { return 0; };
    // The dialogs of the colour-light, media-zone and split-unit tiles, modal; 0 at once while one
    // is open. None: no dialog opens, 0.
    int (*hueControlDialog)(HWND hTile, ZEL_HUE* hue, const char* caption) = [](HWND, ZEL_HUE*, const char*) {
        return 0;
    };
    int (*sonosControlDialog)(HWND hTile, ZEL_SONOS* sonos, const char* caption) =
        [](HWND, ZEL_SONOS*, const char*) { return 0; };
    int (*vrxControlDialog)(HWND hTile, ZEL_VRX* vrx, const char* caption) = [](HWND, ZEL_VRX*, const char*) {
        return 0;
    };
    // Cascades a new pop window's template from the open ones; 1. None: it stays where it is, 1.
    int (*calculatePopWinRect)(DLGTEMPLATE* pDlgTemplate) = [](DLGTEMPLATE*) { return 1; };
    // Closes the oldest pop window when no other may open; none: nothing closes.
    void (*makeRoomForPopWindow)() = [] {};
    // The alert of an arming tile's alarm, fault or missing key; none: no alert shows.
    void (*popWinArmAlert)(HWND tile, int alarmKind, int faultBits, const char* name) =
        [](HWND, int, int, const char*) {};
};
void ZEL_SetNeighbours(const ZEL_NEIGHBOURS& neighbours);
const ZEL_NEIGHBOURS& ZEL_Neighbours();

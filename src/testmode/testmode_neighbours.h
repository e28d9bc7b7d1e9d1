// src/testmode/testmode_neighbours.h — what the test mode calls in the libraries above it: the
// input engine's calibration and the home automation's interface module and lights.
#pragma once

// Handed over once at start-up, before any thread runs (SetApplicationHooks). Until then each
// does what its default says: the test mode alone, with nothing above it.
struct TESTMODE_NEIGHBOURS {
    // The input engine takes the points of a calibration file: 0, or -1 when nothing changed;
    // none: no calibration applied (-1).
    int (*applyTouchCalibrationFile)(const char* file) = [](const char*) { return -1; };
    // The home automation's interface module, for the PCBA test's answers; none: empty texts.
    const char* (*getVORNInterfaceSNCode)() = [] { return ""; };
    const char* (*getVORNInterfaceVersionHex)() = [] { return ""; };
    // The light test switches a channel; none: no channel to switch.
    void (*sendLightControlCommand)(int channel, int onOff) = [](int, int) {};
};
void TestMode_SetNeighbours(const TESTMODE_NEIGHBOURS& neighbours);
const TESTMODE_NEIGHBOURS& TestModeNeighbours();

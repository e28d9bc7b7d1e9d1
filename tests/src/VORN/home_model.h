// tests/src/VORN/home_model.h — what the home-automation link keeps for the whole process (the
// device model with its display units, and the security tables) brought back to how a station
// starts, so that a test passes whatever ran before it in the same process.
#pragma once
#include "DictionaryCfg.h"
#include "vorn_devicemodel.h"
#include "vorn_values.h"

inline void ResetHomeModel() {
    ClearDisplayCfgRawData();
    ResetVORNDeviceInfo();
    InitVORNDeviceStatus();
    SetVORNTempFahrenheit(1);
    SetVORNWindUnit(VORN_WIND_MPS);
    ResetVORNAlarmTables();
}

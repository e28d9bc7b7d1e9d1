// src/Logic/config_pending.h — the configured indoor-station address, until the configuration
// store is built in.
#pragma once

int GetIndoorStationAddr();

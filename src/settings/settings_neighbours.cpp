// src/settings/settings_neighbours.cpp
#include "settings_neighbours.h"

#include "osa_handover.h"

// Stores the whole table of calls in one HandedOver slot and returns it by reference.
void Settings_SetNeighbours(const SETTINGS_NEIGHBOURS& given) {
    HandedOver<SETTINGS_NEIGHBOURS>() = given;
}

const SETTINGS_NEIGHBOURS& SettingsNeighbours() {
    return HandedOver<SETTINGS_NEIGHBOURS>();
}

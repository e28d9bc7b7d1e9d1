// src/settings/settings_neighbours.cpp
#include "settings_neighbours.h"

namespace {

SETTINGS_NEIGHBOURS& neighbours() {
    static SETTINGS_NEIGHBOURS n;
    return n;
}

}  // namespace

void Settings_SetNeighbours(const SETTINGS_NEIGHBOURS& given) {
    neighbours() = given;
}

const SETTINGS_NEIGHBOURS& SettingsNeighbours() {
    return neighbours();
}

// src/VORN/src/vorn_pages.cpp — no weather or energy page yet: nothing to refresh.
#include "vorn_pages.h"

int UpdateVORNWeatherPage(HWND, int, int) {
    return 1;
}

int UpdateVORNEnergyPage(HWND, int, int) {
    return 1;
}

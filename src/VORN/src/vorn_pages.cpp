// src/VORN/src/vorn_pages.cpp — no weather page yet: nothing to refresh.
#include "vorn_pages.h"

int UpdateVORNWeatherPage(HWND, int, int) {
    return 1;
}

// src/VORN/src/vorn_pages.h — the home-automation pages as the link's modules reach them.
#pragma once

// Refreshes the weather page for a datapoint (20 temperature, 22 wind ...) when it is open; 1.
int UpdateVORNWeatherPage(int datapoint);

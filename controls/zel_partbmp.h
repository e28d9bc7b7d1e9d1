// controls/zel_partbmp.h — one cell of a picture strip: pictures that hold several looks of a
// control as a vertical strip of square cells (the cell's side is the picture's width).
#pragma once
#include "minigui.h"

// Copies cell `index` of the picture file into `bmp` (released with UnloadBitmap), colour-keyed
// on the cell's top-left pixel. 0 on success; 1 for a null or empty argument, a file that does
// not load, no memory DC, or an index outside the cells.
int LoadPartBMPFromFile(BITMAP* bmp, int index, const char* file);

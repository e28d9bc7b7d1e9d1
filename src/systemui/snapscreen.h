// src/systemui/snapscreen.h — the screen snapshot: the screen's top-left area into a numbered
// 24-bit BMP file, a diagnostic service of the shell.
#pragma once
#include "minigui.h"

// Writes the bitmap (32, 24 or 16 bits a pixel; other depths come out black) to `path` as an
// uncompressed 24-bit BMP, bottom row first, rows padded to four bytes. An older file is
// replaced whole. Writes nothing for a null path or bitmap, or when the root volume has too
// little room (its 2 MiB margin and a full screen's picture).
void CreateBMP(const char* path, const BITMAP* bmp);
// Captures the screen rectangle (0, 0) to (width, height) into "<dir>/snapscreenNN.bmp", NN
// counting from 00 at each start ("100" after "99"); a trailing "/" of `dir` is dropped. Nothing
// for a null or empty directory name, one of 256 bytes or more, a size not above 0, or a
// directory volume with less than 4 MiB free. Prints "SnapScreen end " when it tried.
void SnapScreen(const char* dir, int width, int height);

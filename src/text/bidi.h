// src/text/bidi.h — the one way controls and pages draw a text into a rectangle.
//
// Stand-in: texts are drawn as they are stored, left to right, until right-to-left drawing lands.
#pragma once
#include "minigui.h"

// Draws the text into the rectangle like DrawText with the DT_* format (length -1: up to the
// terminating NUL). 0 and nothing drawn for a null or empty text; else the text's height.
int DrawTextBidi(HDC hdc, const char* text, int length, RECT* rc, UINT format);

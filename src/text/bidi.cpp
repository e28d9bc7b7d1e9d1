// src/text/bidi.cpp
#include "bidi.h"

int DrawTextBidi(HDC hdc, const char* text, int length, RECT* rc, UINT format) {
    if (text == nullptr || text[0] == '\0') return 0;
    return DrawTextEx2(hdc, text, length, rc, 0, format, nullptr);
}

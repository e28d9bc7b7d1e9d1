// src/text/gb2312.h — the shape of the GB2312 hanzi tables (first bytes 0xB0..0xF7, second
// 0xA1..0xFE), which the build's table step writes and the conversions read.
#pragma once

constexpr int GB2312_ROWS = 72;
constexpr int GB2312_CELLS = 94;
constexpr int GB2312_HANZI = 6763;

// src/VORN/src/vorn_text.h — texts that arrive from the home-automation module.
#pragma once
#include <cstddef>
#include <cstdint>

// Copies a module text of at most n bytes (it ends early at a NUL) into dst of cap bytes: cut
// at a character boundary to cap - 1 bytes, NUL-terminated, and emptied from its first
// malformed sequence on. Nothing for cap 0.
void CopyVORNText(char* dst, std::size_t cap, const std::uint8_t* src, std::size_t n);

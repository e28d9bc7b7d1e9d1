// src/Logic/calllimits.cpp
#include "calllimits.h"

#include <cstdlib>

// Accepts only a complete decimal number from 1 to 1000: 60 counts, while 60s or 0 give 1.
int CallLimitDivisor() {
    const char* text = std::getenv("VALLORN_LIMIT_DIVISOR");
    if (text == nullptr) return 1;
    char* end = nullptr;
    const long divisor = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && divisor >= 1 && divisor <= 1000 ? static_cast<int>(divisor) : 1;
}

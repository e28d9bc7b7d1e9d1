// src/public/newwin.cpp
#include "newwin.h"

int IsWindowFunctionId(std::uint32_t id) {
    return id > WINFUNC_NONE && id < WINFUNC_COUNT ? 1 : 0;
}

std::array<std::uint8_t, NEWWIN_SENDDATA_LEN> SerializeNewWinRequest(const NEWWIN_SENDDATA& req) {
    return {req.pos,
            req.wintype,
            req.winid,
            req.wparam,
            static_cast<std::uint8_t>(req.function),
            static_cast<std::uint8_t>(req.function >> 8),
            static_cast<std::uint8_t>(req.function >> 16),
            static_cast<std::uint8_t>(req.function >> 24)};
}

std::optional<NEWWIN_SENDDATA> ParseNewWinRequest(std::span<const std::uint8_t> b) {
    if (b.size() < NEWWIN_SENDDATA_LEN) return std::nullopt;
    const std::uint32_t function = b[4] | static_cast<std::uint32_t>(b[5]) << 8 |
                                   static_cast<std::uint32_t>(b[6]) << 16 |
                                   static_cast<std::uint32_t>(b[7]) << 24;
    return NEWWIN_SENDDATA{b[0], b[1], b[2], b[3], function};
}

std::uint32_t PackNewWinRequest(const NEWWIN_SENDDATA& req) {
    return static_cast<std::uint32_t>(req.pos) << 24 | static_cast<std::uint32_t>(req.wintype) << 16 |
           static_cast<std::uint32_t>(req.winid) << 8 | req.wparam;
}

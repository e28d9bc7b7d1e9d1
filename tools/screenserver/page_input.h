// tools/screenserver/page_input.h — what a page sends the screen server: the pen on the screen,
// the station's keys, a typed command line, and the frames it has shown. One message a line:
//   "down X Y", "move X Y", "up X Y"   the pen (screen pixels, 0-799 and 0-479)
//   "key NAME 1", "key NAME 0"         one of the six keys pressed or released
//   "type LINE"                        a line for the bus peer, as typed at the terminal
//   "shown SEQ"                        the frame SEQ is on the page's screen
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "pf_input.h"

struct PagePen {
    enum class Pen { Down, Move, Up } pen;
    int x, y;
};
struct PageKey {
    PF_StationKey key;
    bool pressed;
};
struct PageTyped {
    std::string line;
};
struct PageShown {
    std::uint32_t seq;
};
struct PageRefused {
    std::string reason;  // for the log and the page
};
using PageInput = std::variant<PagePen, PageKey, PageTyped, PageShown, PageRefused>;

// The longest message a page sends (a typed line with its word).
constexpr std::size_t PAGE_MESSAGE_MAX = 1024;

PageInput ParsePageInput(std::string_view message);

// What a page sends the screen server (the network's input), and the request rules it is judged
// by: never a crash, and a point always on the screen.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "page_input.h"
#include "pf_display.h"
#include "web_access.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PageInput input = ParsePageInput(text);
    if (const auto* pen = std::get_if<PagePen>(&input))
        if (pen->x < 0 || pen->x >= PF_SCREEN_WIDTH || pen->y < 0 || pen->y >= PF_SCREEN_HEIGHT) std::abort();
    // The same bytes as a request's target, Host and Origin.
    static const WebAccess access{{"localhost", "127.0.0.1"}, "00112233445566778899aabbccddeeff"};
    const auto third = text.size() / 3;
    const WebVerdict v = JudgeRequest(access, {"GET",
                                               text.substr(0, third),
                                               {text.substr(third, third)},
                                               {text.substr(2 * third)},
                                               text.size() % 2 == 0});
    if (v.route != WebRoute::Refused &&
        text.substr(0, third).find("token=00112233445566778899aabbccddeeff") == std::string_view::npos)
        std::abort();  // served without the token
    return 0;
}

// Any bytes, as UTF-8, UCS-2 or GB2312, convert within the buffers the header promises: the
// sanitizers catch a read past the terminator or a write past an output.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "charset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));
    const std::size_t len = text.size();

    std::vector<unsigned char> ucs2(2 * len);
    int units = 0;
    if (UTF8ToUCS2(text.c_str(), ucs2.data(), &units) != (len > 0 ? 1 : 0)) std::abort();
    if (static_cast<std::size_t>(units) > len) std::abort();

    // The input's own bytes as UCS-2 in both byte orders.
    std::vector<char> utf8(3 * (size / 2) + 1);
    for (int order : {0, 1}) {
        const int n = UCS2ToUTF8(data, static_cast<unsigned int>(size), utf8.data(), order);
        if (n < 0 || static_cast<std::size_t>(n) >= utf8.size() || utf8[static_cast<std::size_t>(n)] != '\0')
            std::abort();
    }
    std::vector<char> gb(size + 1);
    UCS2ToGB2312(data, static_cast<unsigned int>(size), gb.data());

    std::vector<char> fromGb(3 * len / 2 + 2);
    GB2312ToUTF8(text.c_str(), fromGb.data());
    if (std::strlen(GB2312ToUTF8Static(text.c_str())) > 767) std::abort();
    std::vector<unsigned char> gbUnits(2 * len);
    int bytes = 0;
    GB2312ToUCS2(text.c_str(), gbUnits.data(), &bytes);
    std::vector<char> toGb(len + 1);
    UTF8ToGB2312(text.c_str(), toGb.data());

    // What the validator keeps is well-formed and a prefix of the input.
    std::string checked = text;
    const int ok = VerifyUTF8String(checked.data());
    const std::size_t kept = std::strlen(checked.c_str());
    if (text.compare(0, kept, checked, 0, kept) != 0 || (ok == 1) != (kept == len)) std::abort();
    if (VerifyUTF8String(checked.data()) != 1) std::abort();
    return 0;
}

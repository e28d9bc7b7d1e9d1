// Texts from the home-automation module into the station's fixed fields.
#include <gtest/gtest.h>

#include <string>

#include "vorn_text.h"

namespace {

// Copies texts into a field with four guard bytes behind it, which must survive, and reads the
// result up to its terminator, which therefore has to lie inside the field.
std::string Copy(const std::string& in, std::size_t cap) {
    std::string out(cap + 4, '#');
    CopyVORNText(out.data(), cap, reinterpret_cast<const std::uint8_t*>(in.data()), in.size());
    EXPECT_EQ(out.substr(cap), "####");  // nothing beyond the field
    return out.c_str();
}

TEST(ModuleText, IsCutToItsFieldAtACharacterBoundaryAndChecked) {
    struct Case {
        std::string in;
        std::size_t cap;
        std::string want;
    };
    // A field of 64 holds 63 bytes and the terminator, a field of 1 the terminator alone. A zero
    // byte or an invalid one ends the text there.
    const Case cases[] = {
        {std::string(10, 'a'), 64, std::string(10, 'a')},
        {std::string(100, 'a'), 64, std::string(63, 'a')},
        {std::string(62, 'a') + "\xC3\xA9", 64, std::string(62, 'a')},  // é would not fit whole
        {std::string(61, 'a') + "\xC3\xA9", 64, std::string(61, 'a') + "\xC3\xA9"},
        {std::string("ab\0cd", 5), 64, "ab"},
        {"ok\xFFno", 64, "ok"},
        {"", 64, ""},
        {"abc", 1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Copy(c.in, c.cap), c.want) << c.in;
}

}  // namespace

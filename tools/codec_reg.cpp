// tools/codec_reg.cpp
#include "codec_reg.h"

#include <fcntl.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "pf_dev.h"

namespace {

// Only the first 8 characters of an argument count.
constexpr std::size_t kArgChars = 8;

// Gives the digits after "0x" as a number, or prints one of the two texts and gives nullopt.
// Cutting at eight characters lets no long argument through, since the callers ask for lengths of
// 6 and 4: a longer one counts as 8 and fails.
std::optional<std::uint32_t> HexArg(const char* arg, std::size_t digits, const char* lengthError,
                                    const char* hexError) {
    const std::string_view a(arg, strnlen(arg, kArgChars));
    if (a.size() != digits + 2) {
        std::puts(lengthError);
        return std::nullopt;
    }
    const std::string_view hex = a.substr(2);
    const bool allHex = hex.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
    if (a.substr(0, 2) != "0x" || !allHex) {
        std::puts(hexError);
        return std::nullopt;
    }
    // The checks above leave two or four hex digits here, so std::stoul has no reason to throw.
    return static_cast<std::uint32_t>(std::stoul(std::string(hex), nullptr, 16));
}

}  // namespace

std::optional<std::uint32_t> CodecRegAddress(const char* arg) {
    return HexArg(arg, 4, "Addr should be 0xXXXX(len = 6)", "Addr should be hex and prefixed by 0x");
}

std::optional<std::uint32_t> CodecRegValue(const char* arg) {
    return HexArg(arg, 2, "Value should be 0xXX(len = 4)", "Value should be hex and prefixed by 0x");
}

// The word goes both ways: a read request finds its answer in it afterwards. The descriptor is
// closed whether or not the request succeeded.
bool CodecRegRequest(unsigned long request, std::uint32_t* word, const char* failText) {
    const int fd = PF_DevOpen("/dev/cx20707", O_RDWR);
    if (fd < 0) {
        std::fputs("Unable to open cx20707 device\n", stderr);
        return false;
    }
    const bool ok = PF_DevIoctl(fd, request, word) == 0;
    if (!ok) std::fputs(failText, stderr);
    PF_DevClose(fd);
    return ok;
}

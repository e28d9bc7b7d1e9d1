// Any text broken into lines of any room, in any of the languages the station hyphenates or
// breaks by its own rules, ends without a hang or a read past a buffer, and its lines cover the
// text in order: what lies between them is only the spaces and line feeds a line ends at. The
// judge of drawn lines takes any lines, and takes the breaker's own where none is cut.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "text_breaks.h"
#include "text_utf8.h"

namespace {

constexpr const char* kLanguages[] = {"", "de", "ru", "el", "fi", "zh", "ar", "en"};

bool Blank(std::string_view text, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k)
        if (text[k] != ' ' && text[k] != '\n' && text[k] != '\r') return false;
    return true;
}

}  // namespace

// A device root whose application folder holds the build's hyphenation patterns.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const auto root =
        std::filesystem::temp_directory_path() / ("text-breaks-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "usr/app");
    std::error_code ec;
    std::filesystem::create_directory_symlink(VALLORN_HYPHEN_DIR, root / "usr/app/hyphen", ec);
    setenv("VALLORN_ROOT", root.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // Four bytes pick the rooms, the characters' widths, the hyphen's and the language; the rest
    // is the text, then the drawn lines, each after a NUL.
    const int first = data[0] * 4 - 64, rest = data[1] * 4 - 64;
    const int widthStep = data[2] & 15, hyphen = (data[2] >> 4) * 3;
    const char* language = kLanguages[data[3] % std::size(kLanguages)];
    const bool hyphenAtCut = (data[3] & 0x10) != 0, rightToLeft = (data[3] & 0x20) != 0;
    const std::string_view all(reinterpret_cast<const char*>(data + 4), size - 4);
    const std::string_view text = all.substr(0, all.find('\0'));
    std::vector<std::string> drawn;
    for (std::size_t at = text.size(); at < all.size();) {
        const std::size_t end = std::min(all.find('\0', at + 1), all.size());
        drawn.emplace_back(all.substr(at + 1, end - at - 1));
        at = end;
    }

    // Widths that vary with the characters' bytes, a negative one now and then.
    std::vector<int> advance(text.size(), 0);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        Utf8Next(text, i);
        advance[at] = static_cast<int>(static_cast<unsigned char>(text[at]) % 17) * widthStep - 8;
    }
    const std::vector<TB_Line> lines =
        TB_BreakLines(text, advance, {first, rest, hyphen, hyphenAtCut}, language);
    if (lines.empty()) __builtin_trap();
    std::size_t at = 0;
    bool cut = false;
    std::vector<std::string> own;
    for (const TB_Line& l : lines) {
        if (l.start < at || l.end < l.start || l.end > text.size() || !Blank(text, at, l.start))
            __builtin_trap();
        cut = cut || l.cut || TB_LineFeedInWord(text, l.end);
        own.push_back(std::string(text.substr(l.start, l.end - l.start)) + (l.hyphen ? "-" : ""));
        at = l.end;
    }
    if (!Blank(text, at, text.size())) __builtin_trap();
    if (!cut && !TB_LinesEndAtBreaks(text, own, language, false)) __builtin_trap();

    TB_LinesEndAtBreaks(text, drawn, language, rightToLeft);
    return 0;
}

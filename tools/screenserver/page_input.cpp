// tools/screenserver/page_input.cpp
#include "page_input.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "peer_lines.h"
#include "pf_display.h"

namespace {

// Turns one text message from a page into a PageInput, or into a PageRefused with the reason.
// ParsePageInput checks the raw text first, then splits it into words and hands them by verb to
// Pen or Key; Number reads a word as a whole decimal number within given limits. Nothing is kept
// between calls, so whether a release fits an earlier press is for the caller to judge.
std::optional<long long> Number(std::string_view word, long long low, long long high) {
    long long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character that is no digit, so "12a" is caught by the end
    // check; a value too large for long long comes back as an error.
    if (error != std::errc() || end != word.data() + word.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

PageInput Pen(PagePen::Pen pen, const std::vector<std::string_view>& words) {
    if (words.size() != 3) return PageRefused{"a pen message is \"" + std::string(words[0]) + " X Y\""};
    const auto x = Number(words[1], 0, PF_SCREEN_WIDTH - 1), y = Number(words[2], 0, PF_SCREEN_HEIGHT - 1);
    if (!x || !y) return PageRefused{"a point outside the screen"};
    return PagePen{pen, static_cast<int>(*x), static_cast<int>(*y)};
}

PageInput Key(const std::vector<std::string_view>& words) {
    if (words.size() != 3 || (words[2] != "1" && words[2] != "0"))
        return PageRefused{"a key message is \"key NAME 1\" or \"key NAME 0\""};
    const auto keys = PF_StationKeys();
    const auto key =
        std::find_if(keys.begin(), keys.end(), [&](const PF_StationKey& k) { return k.name == words[1]; });
    if (key == keys.end()) return PageRefused{"no key " + PeerEcho(words[1])};
    return PageKey{*key, words[2] == "1"};
}

}  // namespace

PageInput ParsePageInput(std::string_view message) {
    if (message.size() > PAGE_MESSAGE_MAX) return PageRefused{"a message longer than a typed line"};
    // The server writes a typed line to the command FIFO with one newline of its own; a line break
    // inside it would make a second command.
    if (message.find_first_of("\r\n") != std::string_view::npos)
        return PageRefused{"a message of more than one line"};
    const std::vector<std::string_view> words = PeerWords(message);
    if (words.empty()) return PageRefused{"an empty message"};
    const std::string_view verb = words[0];
    if (verb == "down") return Pen(PagePen::Pen::Down, words);
    if (verb == "move") return Pen(PagePen::Pen::Move, words);
    if (verb == "up") return Pen(PagePen::Pen::Up, words);
    if (verb == "key") return Key(words);
    if (verb == "type") {
        // Cut from the message, not joined from the words, so the spacing inside the line stays as
        // typed.
        std::string_view line = message.substr(message.find("type") + 4);
        // With only blanks left the search gives npos, and the minimum then removes just what is
        // there.
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (line.empty()) return PageRefused{"nothing typed"};
        return PageTyped{std::string(line)};
    }
    // A wrong word count or a number beyond 32 bits falls through to the refusal below.
    if (verb == "shown" && words.size() == 2)
        if (const auto seq = Number(words[1], 0, UINT32_MAX))
            return PageShown{static_cast<std::uint32_t>(*seq)};
    return PageRefused{"an unknown message " + PeerEcho(message)};
}

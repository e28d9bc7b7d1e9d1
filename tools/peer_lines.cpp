// tools/peer_lines.cpp
#include "peer_lines.h"

#include <unistd.h>

#include <algorithm>

std::vector<std::string_view> PeerWords(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const auto start = line.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        // For the last word the search gives npos; the minimum turns it into the remaining length,
        // because remove_prefix must not go beyond the end.
        const auto end = std::min(line.find_first_of(" \t\r\n"), line.size());
        words.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    return words;
}

std::string PeerEcho(std::string_view typed) {
    constexpr std::size_t kLongest = 60;
    // For a line of blanks only, npos + 1 wraps to 0 and the result is empty.
    typed = typed.substr(0, typed.find_last_not_of(" \t\r\n") + 1);
    std::string shown;
    for (const char c : typed.substr(0, kLongest)) shown += c >= 0x20 && c < 0x7F ? c : '?';
    if (typed.size() > kLongest) shown += "...";
    return shown;
}

bool ReadPeerLines(int fd, std::string& partial, const std::function<void(const std::string&)>& onLine) {
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] != '\n') {
            partial += buf[i];
            continue;
        }
        // The line is taken out of `partial` before the call, and clear() gives the moved-from
        // string a known state for the next byte.
        const std::string line = std::move(partial);
        partial.clear();
        onLine(line);
    }
    return n > 0;
}

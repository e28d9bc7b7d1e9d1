// tests/harness/station_log.cpp
#include "station_log.h"

#include <regex>

std::vector<LoggedBusFrame> LoggedBusFrames(const std::string& output) {
    // Group 1 is the time, group 2 the direction and group 3 the bytes, each followed by a space.
    // Output that does not match is passed over.
    static const std::regex kLine(
        R"(\[time =(\d+)\],uart(send|recv) data\(\d+\): \[ ((?:(?:[0-9a-f]{2}|\*\*) )*)\])");
    std::vector<LoggedBusFrame> frames;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), kLine); it != std::sregex_iterator();
         ++it) {
        const auto& m = *it;
        LoggedBusFrame f{std::stol(m[1]), m[2] == "send", {}};
        const std::string bytes = m[3];
        // Each byte takes three characters: "0a ** " is read at 0 and 3 and gives 0x0a and 0.
        for (std::size_t at = 0; at + 2 < bytes.size() + 1; at += 3)
            f.bytes.push_back(bytes[at] == '*'
                                  ? 0
                                  : static_cast<std::uint8_t>(std::stoul(bytes.substr(at, 2), nullptr, 16)));
        frames.push_back(std::move(f));
    }
    return frames;
}

std::optional<long> CallWindowLoggedAt(const std::string& output, const std::string& text) {
    const auto found = output.find(text);
    if (found == std::string::npos) return std::nullopt;
    const auto end = output.find('\n', found);
    static const std::regex kAt(R"( at (\d+) ms$)");
    std::smatch m;
    // The line is cut before its newline so that the pattern's $ meets its end. Only the first
    // line holding the text is tried: if it does not end in a time such as " at 5120 ms", the
    // result is nothing.
    const std::string line = output.substr(found, end == std::string::npos ? std::string::npos : end - found);
    if (!std::regex_search(line, m, kAt)) return std::nullopt;
    return std::stol(m[1]);
}

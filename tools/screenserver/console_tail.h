// tools/screenserver/console_tail.h — the run's console as the page shows it: the lines appended
// to the file the run copies its terminal output into (station, peers, module, scripts/run).
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

// A line as a page may be sent it: valid UTF-8 (a bad sequence as U+FFFD), control characters
// but the tab as "?".
std::string ConsoleText(std::string_view raw);

class ConsoleTail {
public:
    explicit ConsoleTail(std::string path) : path_(std::move(path)) {}
    ~ConsoleTail();
    ConsoleTail(const ConsoleTail&) = delete;
    ConsoleTail& operator=(const ConsoleTail&) = delete;

    // The whole lines appended since the last call, cleaned; a line longer than CONSOLE_LINE_MAX
    // comes in pieces. A file that got shorter (started again) is read from its start.
    std::vector<std::string> ReadNew();

private:
    std::string path_;
    int fd_ = -1;
    off_t offset_ = 0;
    std::string partial_;
};

constexpr std::size_t CONSOLE_LINE_MAX = 4096;

// tools/screenserver/console_tail.cpp
#include "console_tail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text_utf8.h"

// Turns the bytes appended to a growing file into lines fit to show. ReadNew reads on from
// offset_, gathers bytes in partial_ until a newline or the length limit, and passes each finished
// piece through ConsoleText. An unfinished line waits in partial_ for the next call.
std::string ConsoleText(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t start = i;
        char32_t cp = Utf8Next(raw, i);
        // What a browser takes for no character: a longer sequence than the code point needs,
        // surrogates, code points past Unicode's last.
        const std::size_t length = i - start;
        // A two-byte sequence that gives 0x2F, for example, is below 0x80 and becomes U+FFFD.
        const char32_t shortest = length == 2 ? 0x80 : length == 3 ? 0x800 : length == 4 ? 0x10000 : 0;
        if (cp < shortest || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
        if ((cp < 0x20 && cp != '\t') || cp == 0x7F) cp = '?';
        Utf8Put(cp, out);
    }
    return out;
}

ConsoleTail::~ConsoleTail() {
    if (fd_ >= 0) close(fd_);
}

std::vector<std::string> ConsoleTail::ReadNew() {
    std::vector<std::string> lines;
    // Tried again on each call until it succeeds, so the file may appear later.
    if (fd_ < 0) fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return lines;
    struct stat st {};
    if (fstat(fd_, &st) == 0 && st.st_size < offset_) {
        offset_ = 0;
        partial_.clear();
    }
    char buf[16384];
    ssize_t n;
    while ((n = pread(fd_, buf, sizeof buf, offset_)) > 0) {
        offset_ += n;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] != '\n') partial_ += buf[i];
            // The limit keeps partial_ from growing without end when no newline comes.
            if (buf[i] == '\n' || partial_.size() >= CONSOLE_LINE_MAX) {
                lines.push_back(ConsoleText(partial_));
                partial_.clear();
            }
        }
    }
    return lines;
}

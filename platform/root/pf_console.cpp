// platform/root/pf_console.cpp
#include "pf_console.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

std::string Format(const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.pop_back();
    return text;
}

// Under the standard output's own lock, so that no printf of another thread writes between
// its buffer's flush and the text.
void WriteWhole(const std::string& text) {
    const int saved = errno;
    flockfile(stdout);
    std::fflush(stdout);
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    funlockfile(stdout);
    errno = saved;
}

void SayArgs(const char* format, va_list args) {
    WriteWhole(Format(format, args));
}

// The cause last said for each subject whose condition lasts.
struct Lasting {
    std::mutex guard;  // held while a line is decided and written, so that lines keep that order
    std::map<std::string, int> said;
};
// Never destroyed: a device's thread (the simulated camera's) may still read a state file and
// say so while the program's exit handlers run.
Lasting& lasting() {
    static Lasting& l = *new Lasting;
    return l;
}

}  // namespace

bool PF_Verbose() {
    const char* verbose = std::getenv("VALLORN_VERBOSE");
    return verbose != nullptr && std::strcmp(verbose, "1") == 0;
}

void PF_Trace(const char* format, ...) {
    if (!PF_Verbose()) return;
    va_list args;
    va_start(args, format);
    SayArgs(format, args);
    va_end(args);
}

void PF_Say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    SayArgs(format, args);
    va_end(args);
}

void PF_SayLasting(const std::string& subject, int cause, const char* format, ...) {
    Lasting& l = lasting();
    const std::lock_guard lock(l.guard);
    const auto [it, first] = l.said.try_emplace(subject, cause);
    if (!first && it->second == cause) return;
    it->second = cause;
    va_list args;
    va_start(args, format);
    SayArgs(format, args);
    va_end(args);
}

void PF_SayOver(const std::string& subject, const char* format, ...) {
    Lasting& l = lasting();
    const std::lock_guard lock(l.guard);
    if (l.said.erase(subject) == 0) return;
    va_list args;
    va_start(args, format);
    SayArgs(format, args);
    va_end(args);
}

bool PF_InterruptIgnored() {
    struct sigaction current {};
    return sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// platform/root/pf_console.cpp
#include "pf_console.h"

#include <signal.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool PF_Verbose() {
    const char* verbose = std::getenv("VALLORN_VERBOSE");
    return verbose != nullptr && std::strcmp(verbose, "1") == 0;
}

void PF_Trace(const char* format, ...) {
    if (!PF_Verbose()) return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

bool PF_InterruptIgnored() {
    struct sigaction current {};
    return sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

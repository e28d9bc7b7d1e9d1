// platform/root/pf_console.cpp
#include "pf_console.h"

#include <signal.h>

#include <cstdlib>
#include <cstring>

bool PF_Verbose() {
    const char* verbose = std::getenv("VALLORN_VERBOSE");
    return verbose != nullptr && std::strcmp(verbose, "1") == 0;
}

bool PF_InterruptIgnored() {
    struct sigaction current {};
    return sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

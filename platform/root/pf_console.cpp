// platform/root/pf_console.cpp
#include "pf_console.h"

#include <cstdlib>
#include <cstring>

bool PF_Verbose() {
    const char* verbose = std::getenv("VALLORN_VERBOSE");
    return verbose != nullptr && std::strcmp(verbose, "1") == 0;
}

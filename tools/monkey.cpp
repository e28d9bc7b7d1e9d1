// tools/monkey.cpp
#include "monkey.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "osa.h"
#include "osa_Time.h"
#include "pf_clock.h"
#include "pf_root.h"

int OpenMonkeyDevice(const char* unitPath) {
    return open(PF_Path(unitPath).c_str(), O_RDWR | O_CLOEXEC);
}

// The write port keeps a copy of the descriptor number, so `fd` must stay open for as long as the
// ports are used.
MonkeyPorts RealMonkeyPorts(int fd) {
    return {
        .uptimeMs = GetTimeValEx,
        .timeOfDay =
            [] {
                timeval tv{};
                PF_GetTimeOfDay(&tv);
                return tv;
            },
        .sleepMs = [](unsigned ms) { OSA_SleepMs(ms); },
        .seed = [](unsigned seed) { std::srand(seed); },
        .random = [] { return std::rand(); },
        // A record of one write is never split by a FIFO.
        .write = [fd](const input_event& ev) { return write(fd, &ev, sizeof ev) == sizeof ev; },
    };
}

std::string EnterMonkeyDir() {
    std::string dir = PF_AppDir();
    // An empty folder stays empty, so "test/" is never looked up from the current directory. The
    // name is appended without a separator and relies on the folder ending in "/".
    if (!dir.empty() && !PF_RootDir().empty()) dir += "test/";
    if (dir.empty() || chdir(dir.c_str()) != 0) return {};
    return dir;
}

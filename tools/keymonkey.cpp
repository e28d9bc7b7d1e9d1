// tools/keymonkey.cpp — _keymonkey: presses and releases the station's keys at random, without
// end, through the key device the station reads.
#include <cstdio>

#include "key_monkey.h"
#include "osa.h"
#include "pf_root.h"

int main() {
    PF_RequireRoot();
    OSA_SleepMs(1000);
    const int fd = OpenMonkeyDevice(kKeyDevice);
    if (fd < 0) {
        std::fputs("Unable to open /dev/input/event1.\n", stderr);
        return kMonkeyFailed;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const MonkeyPorts ports = RealMonkeyPorts(fd);
    const KeyPauseTable pauses = MakeKeyPauseTable(ports);
    for (;;) KeyMonkeyCycle(ports, pauses);
}

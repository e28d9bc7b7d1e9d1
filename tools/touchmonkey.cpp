// tools/touchmonkey.cpp — _touchmonkey: taps the screen zones of "testconfig.ini" at random,
// without end, through the touch device the station reads.
#include <cstdio>

#include "pf_root.h"
#include "touch_monkey.h"

int main() {
    PF_RequireRoot();
    const int fd = OpenMonkeyDevice(kTouchDevice);
    if (fd < 0) {
        std::fputs("\n >>>>>>>>>>>>>> Unable to open /dev/input/event0. <<<<<<<<<<<<<<<<< \n", stderr);
        return kMonkeyFailed;
    }
    return RunTouchMonkey(RealMonkeyPorts(fd), EnterMonkeyDir() + "testconfig.ini");
}

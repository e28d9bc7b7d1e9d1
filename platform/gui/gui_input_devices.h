// platform/gui/gui_input_devices.h — the touch panel and key devices as an input engine opens,
// waits on and reads them; the layer's own engine and a program's engine share this part.
#pragma once
#include <linux/input.h>
#include <sys/select.h>

#include "minigui.h"

namespace gui {

struct InputDevices {
    int touchFd = -1;  // "/dev/input/event0"
    int keyFd = -1;    // "/dev/input/event1"
};

// Opens both devices read-write and non-blocking: on the FIFOs of a device root the open never
// waits for a writer, and a writer leaving ends nothing. False ("Unable to open <path>" on
// stderr, nothing left open) when one is missing.
bool OpenInputDevices(InputDevices& devices);
// Closes the devices that are open.
void CloseInputDevices(InputDevices& devices);
// An engine's wait_event: adds the devices `which` names to the read set, keeping the
// descriptors the layer put there, and answers the IAL_* bits of the devices that are ready
// (taken out of the set), or -1 when select fails.
int WaitInputDevices(const InputDevices& devices, int which, int maxfd, fd_set* in, timeval* timeout);
// One whole event record; false when none is waiting (or the descriptor is closed).
bool ReadInputEvent(int fd, input_event& ev);

}  // namespace gui

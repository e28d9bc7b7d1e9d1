// platform/root/pf_root.h — where the unit's absolute paths live on this machine.
//
// On the unit every path is taken as it stands. When the environment variable VALLORN_ROOT
// names a folder (a device root made by scripts/mkroot), the unit's absolute paths are taken
// under it, so that nothing ever touches this machine's own devices, flash or /usr.
#pragma once
#include <string>
#include <string_view>

// The folder VALLORN_ROOT names, without a trailing "/"; "" on the unit.
std::string PF_RootDir();

// Where a path of the unit lives: "<root>/dev/ttyS1" for "/dev/ttyS1" under a root. Relative
// paths, /proc paths and paths already inside the root are returned unchanged.
std::string PF_Path(std::string_view unitPath);

// "<root>/sim/<name>", the state the simulated devices keep; "" on the unit.
std::string PF_SimPath(std::string_view name);

// The application's folder with a trailing "/": "<root>/usr/app/" under a root, else the
// folder of /proc/self/exe; "" when it cannot be found.
std::string PF_AppDir();

// Called first by every program: when VALLORN_ROOT is not set, or names no folder, prints why
// and how to make a root, and ends the program with status 2. Without a root the unit's paths
// are this machine's own devices and folders (its watchdog, its /usr), so only a build for the
// unit itself (the CMake option VALLORN_UNIT_BUILD) runs without one.
void PF_RequireRoot();

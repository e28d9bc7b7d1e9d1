// src/settings/vallorn_update.h — update packages on the SD card: their names, the room an
// application update needs on the root file system, and the root file system's update script.
//
// Two kinds of package lie in the card's root folder: application packages
// ("<model>..._V<version>_TIDM365_update.img") and file-system packages
// ("<model>..._filesystem.img" or "filesystem....tar"). A name that matches stores the path and
// version of the package (GetUpdatePackageName, GetUpdatePackageVer); one that does not leaves
// them as they were. The packages are not authenticated here: their format and their install
// belong to the root file system's update script.
#pragma once
#include <cstdint>

// Searches the folder for application packages; the last one in folder order stays stored.
// 0 when one matched, -1 when none did or the folder cannot be searched.
int check_update_package(const char* dir);
// The application-package rule: the model word of the protocol ("KTV52" Keltix, "RDW52"
// Vallorn) begins the file name, the path ends with its only "update.img" and holds "_V" and
// "_TIDM365_update.img"; under Vallorn a path holding "RDW18" is a package too. 1 and stored
// when it matches, else 0 (also for null).
int IsUpdatePackageName(const char* path);
// Searches the folder for file-system packages, as check_update_package.
int check_update_filesystem_package(const char* dir);
// The file-system-package rule ("KTV52..._filesystem.img", "RDW52..._filesystem.img" or
// "filesystem....tar", in either protocol). 1 and stored when it matches, else 0.
int IsUpateFileSystem(const char* path);

// 0 when the root file system has room for an application update from the package (twice its
// size); -1 when it has not, or when the package or the file system cannot be read.
int check_remaining_space_for_update(const char* path);
// The rule behind it, in KiB and 64 bits: free = freeBytes / 1024, needed = 2 x packageSize /
// 1024; 0 when needed <= free, else -1.
int UpdateSpaceVerdict(std::uint64_t freeBytes, std::uint64_t packageSize);

// Runs "/etc/init.d/runtimeUpdate.sh" on the stored package, its folder and its file name as
// two words. 0 when the script ended with status 0; -1 when it failed, could not start, or the
// stored path holds no "/".
int RunUpdateScript();

// platform/root/pf_shell.h — starting the unit's commands from an argument vector.
//
// Commands are never a shell line: each word is one argument. Under a device root the unit's
// own commands act on the root: cp, rm, touch and any program named by an absolute path get
// their absolute arguments mapped into the root; mount and umount switch the simulated SD card
// and user flash; killall signals only this system's processes on this root; reboot records
// the request in sim/ and ends them; flash_eraseall and nandwrite work on the simulated
// partitions. On the unit every command runs as given.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct PF_Child {
    pid_t pid = -1;      // -1 for a command the platform carried out itself
    int outFd = -1;      // read end of the command's standard output and error
    int doneStatus = 0;  // exit status of a command carried out in-process
};

// Starts the command. True when it started; `child` then owns outFd until PF_ShellWait.
bool PF_ShellStart(const std::vector<std::string>& argv, PF_Child* child);

// Closes the output, waits for the command to end and returns its exit status (128 + signal
// for a command ended by a signal), or -1 when it cannot be awaited.
int PF_ShellWait(PF_Child* child);

// mount(2) and umount(2) of the unit: under a root, the SD card ("/vfat") and the user flash
// ("/usr/mnt") are switched between their card or partition contents and an empty folder.
// 0, or -1 with errno set.
int PF_Mount(const std::string& device, const std::string& target, const std::string& fsType,
             unsigned long flags, const std::string& options);
int PF_Umount(const std::string& target, bool force);

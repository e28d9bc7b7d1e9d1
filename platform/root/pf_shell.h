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

#include <cstddef>
#include <string>
#include <vector>

struct PF_Child {
    pid_t pid = -1;          // -1 for a command the platform carried out itself
    int outFd = -1;          // read end of the command's standard output and error
    int doneStatus = 0;      // exit status of a command carried out in-process
    int pidFd = -1;          // tells when the command has ended (-1: asked for by waitid)
    long leftAfterEnd = -1;  // output still to read once the command has ended; -1 before
};

// Starts the command. True when it started; `child` then owns outFd until PF_ShellWait.
bool PF_ShellStart(const std::vector<std::string>& argv, PF_Child* child);

// Waits at most `timeoutMs` (-1: no limit) for output of the command or for its end. The
// bytes read (> 0); 0 once no more output is to come: the output was closed, or the command
// ended and what it wrote before is read (a child it left running in the background may hold
// the output open: it is not waited for); -1 with errno ETIMEDOUT when the time ran out, or
// with another errno on an error.
long PF_ShellRead(PF_Child* child, char* buf, std::size_t size, int timeoutMs);

// Closes the output, waits for the command to end and returns its exit status (128 + signal
// for a command ended by a signal), or -1 when it cannot be awaited.
int PF_ShellWait(PF_Child* child);

// Starts the command in the background and returns without waiting for it: it runs on its own
// (never a child left to reap), reading nothing, its output going where this process's goes.
// True when the program was started; a command the platform carries out itself is carried
// out before this returns.
bool PF_ShellStartBackground(const std::vector<std::string>& argv);

// Whether a program of that name (as killall names it) runs: under a root, one of this system's
// processes on this root; on the unit, any. A process that ended and is not yet reaped does not.
bool PF_ShellProgramRunning(const std::string& name);
// The processes of that program that run, as PF_ShellProgramRunning finds them.
std::vector<pid_t> PF_ShellPrograms(const std::string& name);

// mount(2) and umount(2) of the unit: under a root, the SD card ("/vfat") and the user flash
// ("/usr/mnt") are switched between their card or partition contents and an empty folder.
// 0, or -1 with errno set.
int PF_Mount(const std::string& device, const std::string& target, const std::string& fsType,
             unsigned long flags, const std::string& options);
int PF_Umount(const std::string& target, bool force);

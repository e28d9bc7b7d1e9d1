// osa/osa_file.h — files, volumes and shell commands.
//
// Paths are the unit's: each is mapped into the device root (platform/root) here, so callers
// never map them. Files on the flash volumes keep a free-space margin of 2 MiB. Under a root,
// sim/capacity may give the volumes' sizes (platform/root/pf_capacity.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pf_capacity.h"

constexpr std::uint32_t OSA_DISK_MARGIN = PF_DISK_MARGIN;

// The margin rule: true when a volume with `freeBytes` free may take `len` more bytes, that is
// when more than len + OSA_DISK_MARGIN is free (len 0: whether an existing file may be opened).
bool OSA_DiskHasRoom(std::uint64_t freeBytes, std::uint64_t len);
// The margin rule for the volume holding the path; true when its free space cannot be read, as
// for every other write.
bool OSA_VolumeHasRoom(const char* path, std::uint64_t len);

// Open modes and access codes of OSA_FileOpen.
constexpr int OSA_FILE_OPEN_EXISTING = 0, OSA_FILE_CREATE_NEW = 1, OSA_FILE_OPEN_ALWAYS = 2;
constexpr int OSA_FILE_WRITE = 0, OSA_FILE_READ = 1, OSA_FILE_READWRITE = 2;

int OSA_FileOpen(const char* path, int mode, int access);                 // descriptor, or -1
int OSA_FileClose(int fd);                                                // 1 closed; 0 for -1 or failure
int OSA_FileIsExist(const char* path);                                    // 1 exists and readable
int OSA_FileRead(int fd, void* buf, int size);                            // bytes read; 0 on error
int OSA_FileWrite(int fd, const void* data, int len);                     // bytes written; 0 refused or error
int OSA_FileSeek(int fd, int offset, int origin);                         // 1, or 0
std::uint32_t OSA_FileGetSizeEx(const char* path);                        // 0 on failure
std::uint32_t OSA_FileGetSize(int fd);                                    // 0 on failure
int OSA_FileGetPos(int fd);                                               // -1 on failure
int OSA_FileDel(const char* path);                                        // 1, or 0
int OSA_FileSync(int fd);                                                 // 1, or 0
int OSA_FileMove(const char* from, const char* to);                       // 1, or 0
int OSA_FileCopy(const char* from, const char* to);                       // 1 only when every byte was copied
int OSA_FileCopyEx(const char* from, const char* to);                     // `to` may be a folder; 1, or 0
int OSA_ReadWholeFile(const char* path, void* buf, int len, int* count);  // 0, or -1
int OSA_WriteWholeFile(const char* path, const void* data, int len);      // 0, or -1

// Byte counts in 32 bits, saturated at 0xFFFFFFFF for larger volumes.
int OSA_GetDiskInfo(const char* path, std::uint32_t* total, std::uint32_t* used, std::uint32_t* free);
int OSA_GetDiskInfoEx(int fd, std::uint32_t* total, std::uint32_t* used, std::uint32_t* free);
// The free bytes of the volume holding the path, in full; 1, or 0 when it cannot be read.
int OSA_GetDiskFreeBytes(const char* path, std::uint64_t* freeBytes);
// The words ro, nosuid, nodev and noexec of the option text become mount flags; the rest goes
// to the file system.
int OSA_MountVFatEx(const char* device, int mount, const char* options);  // 1, or 0
int OSA_MountVFat(const char* device, int mount);                         // 1, or 0
int OSA_UMountVFat();                                                     // 1, or 0

// Runs a command given as words (never a shell line), echoing its output; `timeoutSec` bounds
// the silence between output lines (below 1 means 2 s), after which the output is no longer
// echoed. Returns when the command has ended, not when its output has (a child it left in the
// background may hold that open). 0 only when the command ran to its end with exit status 0;
// -1 otherwise.
int OSA_ExecShellCmd(const std::vector<std::string>& argv, int timeoutSec);
// Starts a command given as words in the background (the shell's "cmd &") and returns at once:
// 0 when it started, -1 when it could not be.
int OSA_ExecShellCmdBackground(const std::vector<std::string>& argv);
// Copies each entry of a folder into another with "cp -a", one command an entry, as the shell's
// "cp -a DIR/* TO" does (names beginning with "." are left, as "*" leaves them). 0 when every
// entry was copied; -1 when one was not or the folder cannot be read.
int OSA_CopyDirEntries(const char* fromDir, const char* toDir, int timeoutSec);
// Runs a shell script as the shell's ". SCRIPT ARGS" does, in a shell of its own: each argument
// is one word of the script's "$1", "$2"..., never text of a command line. As OSA_ExecShellCmd.
int OSA_SourceShellScript(const char* script, const std::vector<std::string>& args, int timeoutSec);

// osa/osa_dir.h — the station's base folders, folder chains and the file search.
#pragma once
#include <cstdint>

const char* OSA_GetWorkDir();                        // executable's folder with "/", made the working dir; "" on failure
// 1, or 0; a passing refusal that kept it from working is noted (pf_passing.h), so that a start-up
// step that needed the folder is tried again.
int CreateDir(const char* path);
// 1 when a folder is there, else 0; as CreateDir, a passing refusal is noted, never taken for a
// missing folder by the step that asked.
int OSA_DirIsExist(const char* path);
int CreateDirEx(const char* path);                   // every missing folder of the path; 1, or 0
// The folder a file of that path goes into, made with every missing folder above it: a store
// makes its folder when it writes, as Clear all data may have erased it. 1 when it is there.
int OSA_MakeFolderOf(const char* path);
const char* OSA_GetUserDir();                        // "/usr/mnt/userdata/", or "" when it cannot be made
const char* OSA_GetVFAT();                           // "/vfat", or ""
int OSA_MountUserVolum(int mount);                   // the command's or the unmount's result
// Removes what saves cut short by a kill or a power cut left in the stores' folders: the work
// folder, and the user-data folder with every folder below it (PF_RemoveLeftOverTemporaries).
// For the station's start, before any of its threads saves a file.
void OSA_RemoveLeftOverTemporaries();

// File search: one folder's entries whose extension is in a list ("img|gz||") plus its folders.
using OSA_FIND_HANDLE = void*;                       // null or (void*)-1: no search
#define OSA_FIND_INVALID reinterpret_cast<OSA_FIND_HANDLE>(-1)
OSA_FIND_HANDLE OSA_FileFindOpen(const char* dir, const char* suffixes, const char* prefix);  // handle, or -1
int OSA_FileFindStart(OSA_FIND_HANDLE h, char* out, int* isDir);  // 1 next match, else 0
OSA_FIND_HANDLE OSA_FileFindFirstEx(const char* dir, const char* suffixes, char* out, int* isDir, const char* prefix);
OSA_FIND_HANDLE OSA_FileFindFirst(const char* dir, const char* suffixes, char* out, int* isDir);  // prefix "/vfat"
int OSA_FileFindNext(OSA_FIND_HANDLE h, char* out, int* isDir);  // 1 next match, else 0
int OSA_FileFindCounts(OSA_FIND_HANDLE h);
int OSA_FileFindStop(OSA_FIND_HANDLE h);             // 1, or 0
int OSA_FindFinalize(OSA_FIND_HANDLE h);             // 1, or 0

// platform/root/pf_atomic_file.h — replacing a stored file so that a power cut leaves the old
// or the new file, never a torn one; and rewriting state that needs no such care.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

// Writes the bytes to a temporary file in the same folder, syncs it, renames it over `path`
// and syncs the folder. `path` is a host path (already mapped). True when all of it worked;
// on failure the old file is untouched and no temporary file stays behind.
bool PF_WriteFileAtomic(const std::string& path, std::string_view bytes, mode_t mode);

// Writes the bytes over the start of `path` (made with `mode` when missing) and cuts it to
// their length, without syncing: for state whose readers take a lock of their own and that a
// power cut may lose, rewritten often. Unlike a replacement, it frees no blocks while the file
// does not shrink, and freeing them can wait for the disk. True when all of it worked.
bool PF_RewriteFileInPlace(const std::string& path, std::string_view bytes, mode_t mode);

// platform/root/pf_atomic_file.h — reading a stored file, telling a missing one from one that
// cannot be read; replacing it so that a power cut leaves the old or the new file, never a torn
// one; keeping a damaged one before it is replaced; removing what replacements cut short left
// behind; and rewriting state that needs no such care.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The mode every settings and record file is made with, and every copy kept aside: they hold
// the door-open codes and the household's calls, rooms and messages.
constexpr mode_t PF_STORED_FILE_MODE = 0600;

// What reading a stored file found.
enum class PF_StoredRead {
    Read,         // the bytes are the file's start
    Missing,      // nothing is there by that name
    Unreadable,   // something is there that cannot be read: no right to, not a file, an I/O error
    Unavailable,  // something is there that could not be read for now: the process or the system
                  // was out of file handles or memory through every try (said once while the
                  // cause lasts, PF_SayLasting; noted for the thread, PF_NotePassingRefusal)
};
// Reads at most `most` bytes of a stored file (a host path) into `bytes` (emptied unless Read).
// A store must never take an unreadable file for a missing one: it would write its defaults
// over what the file holds. Nor may it take an unavailable one for a damaged one: the file is
// likely intact, so it is neither moved aside nor written over. A passing refusal (EMFILE,
// ENFILE, ENOMEM ...) is tried again a few times, some tenths of a second in all. Unless Read,
// errno says why.
PF_StoredRead PF_ReadStoredFile(const std::string& path, std::size_t most, std::string& bytes);

// The open and read calls PF_ReadStoredFile makes: the system's, or a test's that makes the
// kernel's passing refusals happen at will. Null puts the system's back; set it while no other
// thread reads a stored file.
struct PF_StoredFileCalls {
    int (*open)(const char* path, int flags);
    ssize_t (*read)(int fd, void* buffer, std::size_t count);
};
void PF_SetStoredFileCalls(const PF_StoredFileCalls* calls);

// Writes the bytes to a temporary file in the same folder, syncs it, renames it over `path`
// and syncs the folder. `path` is a host path (already mapped). True when all of it worked;
// on failure the old file is untouched and no temporary file stays behind.
bool PF_WriteFileAtomic(const std::string& path, std::string_view bytes, mode_t mode);
// The same replacement without syncing: readers still see the old or the new bytes whole, but
// a power cut may lose both. For state that need not be durable and whose writer must not wait
// for the disk.
bool PF_ReplaceFileUnsynced(const std::string& path, std::string_view bytes, mode_t mode);

// Keeps a copy of a stored file that its owner could not read whole and is about to replace,
// so that what it held is still there for a service technician: the copy, of at most the file's
// first `most` bytes (the largest file its store can hold: its owner reads no further),
// becomes `path`.bad (PF_STORED_FILE_MODE), the two kept before it move to `path`.bad.1 and
// `path`.bad.2, and an older one goes; a file that cannot be read at all is moved there itself,
// so that its store may start a new one beside it without writing over it. No copy is
// made when the volume would be left without room for a save of `most` bytes under the margin
// rule (pf_capacity.h). `path` is a host path. True when it was kept (one log line either way).
bool PF_KeepFileAside(const std::string& path, std::uint64_t most);
// Removes the temporary files that replacements and copies aside of this module, cut short by a
// kill or a power cut, left in `folder` (a host path), and with `subfolders` in the folders below
// it too: regular files named as they are made, a file's name, ".tmp" and six letters or
// digits. Nothing else is touched, and no link is followed. For a program's start, before it
// saves anything there. How many were removed (one log line each).
std::size_t PF_RemoveLeftOverTemporaries(const std::string& folder, bool subfolders);
// Writes the bytes over the start of `path` (made with `mode` when missing) and cuts it to
// their length, without syncing: for state whose readers take a lock of their own and that a
// power cut may lose, rewritten often. Unlike a replacement, it frees no blocks while the file
// does not shrink, and freeing them can wait for the disk. True when all of it worked.
bool PF_RewriteFileInPlace(const std::string& path, std::string_view bytes, mode_t mode);

// media/media_file.h — a file handle that closes itself.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "osa_dir.h"
#include "pf_root.h"

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Creates or empties a file (a unit path) for reading and writing ("w+") that only its owner may
// read: pictures and voices of the household. Its folder is made when missing (Clear all data
// may have erased it). Null, with errno, when it cannot be made.
inline File OpenPrivateFile(const std::string& path) {
    if (OSA_MakeFolderOf(path.c_str()) == 0) return nullptr;
    const int fd = open(PF_Path(path).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE* f = fchmod(fd, 0600) == 0 ? fdopen(fd, "w+") : nullptr;
    if (f == nullptr) close(fd);
    return File(f);
}

// platform/root/pf_capacity.cpp
#include "pf_capacity.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pf_root.h"

namespace fs = std::filesystem;

namespace {

// Whether `path` is `folder` or lies below it.
bool Holds(const fs::path& folder, const fs::path& path) {
    auto f = folder.begin();
    auto p = path.begin();
    // Paths are compared by component, so "/a/b" does not hold "/a/bc". A folder ending in a slash
    // has an empty last component; reaching it means all before it matched, hence true.
    for (; f != folder.end(); ++f, ++p)
        if (f->empty() || p == path.end() || *f != *p) return f->empty();
    return true;
}

// The volume of the path, from the lines of an open capacity file.
std::optional<PF_VolumeBytes> VolumeOf(std::ifstream& file, const std::string& hostPath) {
    std::error_code ec;
    // Links are resolved in the part of the path that exists, so a file not yet created still
    // finds its volume.
    const fs::path path = fs::weakly_canonical(fs::absolute(hostPath, ec), ec);
    if (ec) return std::nullopt;
    std::optional<PF_VolumeBytes> found;
    std::size_t foundLength = 0;
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::string folder;
        PF_VolumeBytes bytes;
        if (!(words >> folder >> bytes.total >> bytes.free) || folder.empty() || folder[0] != '/') continue;
        // The listed folder is mapped under the root and its links resolved like the path's, or
        // the two could never match by component.
        const fs::path host = fs::weakly_canonical(PF_Path(folder), ec);
        const std::size_t length = host.native().size();
        // With "/usr" and "/usr/mnt" both listed, a file below the second takes the second's
        // figures whatever the order of the lines. Of two equally long matches the first stands.
        if (!ec && Holds(host, path) && (!found || length > foundLength)) {
            found = bytes;
            foundLength = length;
        }
    }
    return found;
}

// Every file write asks: without the file (the usual case) the answer costs one failed open.
std::optional<std::ifstream> OpenCapacityFile() {
    if (PF_RootDir().empty()) return std::nullopt;
    std::ifstream file(PF_SimPath("capacity"));
    if (!file) return std::nullopt;
    return file;
}

}  // namespace

std::optional<PF_VolumeBytes> PF_SimCapacity(const std::string& hostPath) {
    auto file = OpenCapacityFile();
    return file ? VolumeOf(*file, hostPath) : std::nullopt;
}

std::optional<PF_VolumeBytes> PF_SimCapacityOfFd(int fd) {
    auto file = OpenCapacityFile();
    if (fd < 0 || !file) return std::nullopt;
    std::array<char, PATH_MAX> target{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), target.data(), target.size() - 1);
    if (n <= 0) return std::nullopt;
    // readlink writes no terminator, so its count n sets the string's length.
    return VolumeOf(*file, std::string(target.data(), static_cast<std::size_t>(n)));
}

std::optional<std::uint64_t> PF_FreeBytes(const std::string& hostPath) {
    if (const auto sim = PF_SimCapacity(hostPath)) return sim->free;
    struct statvfs s {};
    if (statvfs(hostPath.c_str(), &s) != 0) return std::nullopt;
    // f_bfree counts units of f_frsize. It is widened before the product, since 2,000,000 units of
    // 4096 bytes are 8,192,000,000, more than 32 bits hold.
    return static_cast<std::uint64_t>(s.f_bfree) * s.f_frsize;  // the super-user's reserve counts as free
}

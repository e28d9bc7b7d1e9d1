// platform/root/pf_capacity.h — simulated volume sizes: sim/capacity gives the free-space
// figures the unit's volumes report, since a small or a huge volume cannot be mounted here.
//
// Each line of sim/capacity is "<unit folder> <total bytes> <free bytes>"; a path's volume is
// the longest listed folder holding it (links followed, so "/usr/mnt" holds what lies on the
// user flash). Without the file, or for a path no line holds, the host's own figures stand.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct PF_VolumeBytes {
    std::uint64_t total = 0;
    std::uint64_t free = 0;  // the super-user's reserve counts as free
};

// The figures for a file or folder given by its path on this machine; nothing on the unit.
std::optional<PF_VolumeBytes> PF_SimCapacity(const std::string& hostPath);
// The same for an open descriptor.
std::optional<PF_VolumeBytes> PF_SimCapacityOfFd(int fd);
// The free bytes of the volume holding the path: the simulated figure, else the volume's own;
// nothing when neither can be read.
std::optional<std::uint64_t> PF_FreeBytes(const std::string& hostPath);

// The free space the flash volumes keep for the writes that must never fail.
constexpr std::uint64_t PF_DISK_MARGIN = 0x200000;
// The margin rule: true when a volume with `freeBytes` free may take `len` more bytes, that is
// when more than len + PF_DISK_MARGIN is free.
constexpr bool PF_DiskHasRoom(std::uint64_t freeBytes, std::uint64_t len) {
    return freeBytes > PF_DISK_MARGIN && freeBytes - PF_DISK_MARGIN > len;
}

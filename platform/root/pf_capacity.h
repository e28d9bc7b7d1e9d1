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

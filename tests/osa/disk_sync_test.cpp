// The free-space checks sync only the volume they ask about: a sync of every volume of the
// machine (a card, the other flash partitions) would stall each file the station opens.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "osa_file.h"
#include "temp_root.h"

namespace {

std::atomic<int> g_wholeMachineSyncs{0};

}  // namespace

// Counts the calls of this program to the C library's sync(), then does what it does.
extern "C" void sync() noexcept {
    g_wholeMachineSyncs.fetch_add(1);
    syscall(SYS_sync);
}

TEST(DiskSync, OpeningAFileOrAskingForItsVolumeSyncsOnlyThatVolume) {
    TempRoot root;
    root.write("/usr/app/system.cfg", "[Volume]\nRingVol=3\n");
    const int before = g_wholeMachineSyncs.load();
    const int fd = OSA_FileOpen("/usr/app/system.cfg", OSA_FILE_OPEN_EXISTING, OSA_FILE_READ);
    ASSERT_GE(fd, 0);
    OSA_FileClose(fd);
    std::uint32_t total = 0, used = 0, free = 0;
    EXPECT_EQ(OSA_GetDiskInfo("/usr/app", &total, &used, &free), 1);
    EXPECT_GT(total, 0u);
    EXPECT_EQ(OSA_FileCopyEx("/usr/app/system.cfg", "/tmp"), 1);
    EXPECT_EQ(g_wholeMachineSyncs.load(), before);
}

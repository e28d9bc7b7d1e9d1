// The port offsets test processes claim (UsePrivatePorts): one process at a time, freed when
// it ends, and nothing left behind on the disk run after run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "udp_listener.h"

TEST(PrivatePorts, AnOffsetBelongsToOneProcessUntilItEndsAndLeavesNothingBehind) {
    constexpr int kOffset = 7;  // off the steps of UsePrivatePorts: no other test claims it
    int claimedPipe[2], endPipe[2];
    ASSERT_EQ(pipe(claimedPipe), 0);
    ASSERT_EQ(pipe(endPipe), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(claimedPipe[0]);
        close(endPipe[1]);
        const char claimed = ClaimPortOffset(kOffset) >= 0 ? 1 : 0;
        char done = 0;
        if (write(claimedPipe[1], &claimed, 1) == 1)
            (void)!read(endPipe[0], &done, 1);  // until the parent tried
        _exit(claimed ? 0 : 1);
    }
    close(claimedPipe[1]);
    close(endPipe[0]);
    char claimed = 0;
    ASSERT_EQ(read(claimedPipe[0], &claimed, 1), 1);
    EXPECT_EQ(claimed, 1);
    EXPECT_EQ(ClaimPortOffset(kOffset), -1) << "another process holds it";
    close(endPipe[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    close(claimedPipe[0]);

    const int claim = ClaimPortOffset(kOffset);
    EXPECT_GE(claim, 0) << "freed when its process ended";
    close(claim);
    EXPECT_FALSE(std::filesystem::exists("/tmp/vallorn-ports-" + std::to_string(kOffset) + ".lock"));
}

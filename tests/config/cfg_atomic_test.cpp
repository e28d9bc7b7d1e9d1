// A writer killed at any point leaves the old or the new file, never a torn one. The writer
// runs in a traced child that is killed at its n-th system-call stop, for every n.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "cfg_fixture.h"
#include "onCfgFile.h"

namespace {

// Runs `write` in a child stopped at every system call entry and exit; kills it at stop
// `killAt`. True when the child ran to its end first.
bool RunKilledAt(int killAt, const std::function<void()>& write) {
    const pid_t pid = fork();
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        write();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    for (int stop = 0;; ++stop) {
        if (stop == killAt) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
        waitpid(pid, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status)) return true;
    }
}

class KilledWriter : public CfgTest {
protected:
    // What a killed writer leaves beside the file.
    static void RemoveTemporaryFiles() {
        for (const auto& e : std::filesystem::directory_iterator(App("")))
            if (e.path().filename().string().rfind("system.cfg.tmp", 0) == 0)
                std::filesystem::remove(e.path());
    }
    // Sets up the old file with `prepare`, then kills `write` at each of its steps in turn.
    void ExpectOldOrNew(const std::function<void()>& prepare, const std::function<void()>& write) {
        prepare();
        const std::string before = Read("system.cfg");
        ASSERT_TRUE(RunKilledAt(-1, write));
        const std::string after = Read("system.cfg");
        ASSERT_NE(before, after);
        int sawOld = 0, sawNew = 0;
        for (int killAt = 0;; ++killAt) {
            RemoveTemporaryFiles();
            prepare();
            const bool finished = RunKilledAt(killAt, write);
            const std::string text = Read("system.cfg");
            EXPECT_TRUE(text == before || text == after) << "killed at stop " << killAt << ":\n" << text;
            sawOld += text == before;
            sawNew += text == after;
            if (finished) break;
        }
        EXPECT_GT(sawOld, 0);
        EXPECT_GT(sawNew, 1);  // killed after the rename as well
    }
};

}  // namespace

TEST_F(KilledWriter, SingleKeyWriteLeavesOldOrNewFile) {
    CfgInit();
    const std::string fresh = Read("system.cfg");
    ExpectOldOrNew([&] { Write("system.cfg", fresh); }, [] { SetRingVolume(5); });
}

TEST_F(KilledWriter, RepairOnLoadLeavesOldOrNewFile) {
    CfgInit();
    ExpectOldOrNew([&] { Write("system.cfg", "[Volume]\nRingVol=77\n"); }, [] { CfgInit(); });
}

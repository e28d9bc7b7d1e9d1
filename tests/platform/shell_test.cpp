// Shell commands on a device root: argument vectors, mapped paths, simulated mounts and flash.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pf_root.h"
#include "pf_shell.h"
#include "process_runner.h"
#include "temp_root.h"
#include "wait_bound.h"

namespace {

// status is the result of PF_ShellWait, or -1 with empty output when the command could not be
// started at all, so a check for "not 0" is also met by a command that never ran.
struct Ran {
    int status;
    std::string output;
};

// Drains the child's output to its end before waiting for it. Waiting first could hang: a child
// that has filled its pipe blocks until somebody reads. A read error ends the loop like the end of
// the output, and what came so far is kept.
Ran RunCommand(const std::vector<std::string>& argv) {
    PF_Child child;
    if (!PF_ShellStart(argv, &child)) return {-1, ""};
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(child.outFd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return {PF_ShellWait(&child), out};
}

bool Exists(const std::string& p) { return access(p.c_str(), F_OK) == 0; }

}  // namespace

TEST(Shell, FileCommandsActOnTheRoot) {
    TempRoot root;
    root.write("/usr/app/a.txt", "hello");
    EXPECT_EQ(RunCommand({"cp", "/usr/app/a.txt", "/tmp/b.txt"}).status, 0);
    EXPECT_EQ(root.read("/tmp/b.txt"), "hello");
    EXPECT_EQ(RunCommand({"touch", "/tmp/c"}).status, 0);
    EXPECT_TRUE(Exists(root.path("/tmp/c")));
    EXPECT_EQ(RunCommand({"rm", "-rf", "/tmp/b.txt"}).status, 0);
    EXPECT_FALSE(Exists(root.path("/tmp/b.txt")));
    EXPECT_EQ(RunCommand({"sync"}).status, 0);
}

TEST(Shell, ArgumentsAreWordsNeverAShellLine) {
    TempRoot root;
    // One element of the vector, spaces and semicolon included. rm must look for a file of exactly
    // this name and fail; if the words ever passed through a shell, the touch would leave its file
    // either under the root or in the host's own /tmp, so both places are checked.
    const std::string evil = "/tmp/x; touch /tmp/pwned";
    EXPECT_NE(RunCommand({"rm", evil}).status, 0);
    EXPECT_FALSE(Exists(root.path("/tmp/pwned")));
    EXPECT_FALSE(Exists("/tmp/pwned"));
}

TEST(Shell, ExitStatusAndOutputAreReported) {
    TempRoot root;
    EXPECT_EQ(RunCommand({"true"}).status, 0);
    EXPECT_EQ(RunCommand({"false"}).status, 1);
    const Ran echo = RunCommand({"echo", "hi"});
    EXPECT_EQ(echo.output, "hi\n");
    PF_Child child;
    // A program that does not exist is reported by the start itself, not later by an exit status,
    // and so is an empty vector. There is then nothing to wait for.
    EXPECT_FALSE(PF_ShellStart({"/no/such/program"}, &child));
    EXPECT_FALSE(PF_ShellStart({}, &child));
}

TEST(Shell, SdCardMountsOnlyWhenPresent) {
    TempRoot noCard;
    EXPECT_NE(RunCommand({"mount", "-t", "vfat", "/dev/mmcblk0p1", "/vfat"}).status, 0);

    TempRoot root({"--sdcard"});
    // Puts the file on the card, not in the mount point: it shows under /vfat only between mount
    // and umount.
    root.write("sim/sdcard/update.img", "pkg");
    EXPECT_FALSE(Exists(root.path("/vfat/update.img")));
    EXPECT_EQ(RunCommand({"mount", "-t", "vfat", "/dev/mmcblk0p1", "/vfat"}).status, 0);
    EXPECT_EQ(root.read("/vfat/update.img"), "pkg");
    EXPECT_NE(PF_Mount("/dev/mmcblk0p1", "/vfat", "vfat", 0, ""), 0) << "already mounted";
    EXPECT_EQ(RunCommand({"umount", "/vfat"}).status, 0);
    EXPECT_FALSE(Exists(root.path("/vfat/update.img")));
    // Unmounting takes away the contents but must leave the mount point, or the next mount would
    // have no folder to go to.
    EXPECT_TRUE(std::filesystem::is_directory(root.path("/vfat")));
    EXPECT_NE(PF_Umount("/vfat", false), 0) << "not mounted";
    // The trailing slash names the same mount point, and the card's file has outlived the umount.
    EXPECT_EQ(PF_Mount("/dev/mmcblk0p1", "/vfat/", "vfat", 0, ""), 0);
    EXPECT_EQ(root.read("/vfat/update.img"), "pkg");
}

TEST(Shell, UserFlashFormatLeavesAnEmptyMountedPartition) {
    TempRoot root;
    root.write("/usr/mnt/userdata/call_history_list.dat", "records");
    EXPECT_EQ(RunCommand({"/bin/umount", "-f", "/usr/mnt"}).status, 0);
    EXPECT_FALSE(Exists(root.path("/usr/mnt/userdata")));
    // The erase names mtd6 and the mount mtdblock6, two device names of one partition. It runs
    // between umount and mount, so the old records must not come back with the new mount.
    EXPECT_EQ(RunCommand({"/usr/sbin/flash_eraseall", "/dev/mtd6"}).status, 0);
    EXPECT_EQ(RunCommand({"/bin/mount", "-t", "yaffs2", "/dev/mtdblock6", "/usr/mnt"}).status, 0);
    // is_empty throws on a missing path, so this also needs the folder to be there.
    EXPECT_TRUE(std::filesystem::is_empty(root.path("/usr/mnt")));
}

TEST(Shell, NandWriteFillsTheSimulatedPartition) {
    TempRoot root;
    root.write("/tmp/logo.bin", "LOGO");
    EXPECT_EQ(RunCommand({"nandwrite", "-p", "/dev/mtd3", "/tmp/logo.bin"}).status, 0);
    // Exactly the four bytes written, with no filling up to a page although -p is given.
    EXPECT_EQ(root.read("sim/mtd/mtd3.bin"), "LOGO");
    EXPECT_EQ(RunCommand({"flash_eraseall", "/dev/mtd3"}).status, 0);
    EXPECT_EQ(root.read("sim/mtd/mtd3.bin"), "");
    EXPECT_NE(RunCommand({"nandwrite", "-p", "/dev/mtd9", "/tmp/logo.bin"}).status, 0) << "no such partition";
}

TEST(Shell, KillallSignalsOnlyThisRootsProcesses) {
    TempRoot root;
    const std::string sleeper = root.path("/usr/app/sleepy");
    // A copy of sleep under a name of its own, so that killall by name cannot hit an unrelated
    // sleep on the host.
    std::filesystem::copy_file("/bin/sleep", sleeper);
    RunningProgram ours({sleeper, "30"});
    TempRoot other;
    // Runs the very same file with the same arguments as the first process, so only the root in
    // its environment tells the two apart.
    RunningProgram theirs({sleeper, "30"}, {{"VALLORN_ROOT", other.dir()}});
    // Points this process back at the first root after the second was made, so that the killall
    // below acts for the root of "ours".
    setenv("VALLORN_ROOT", root.dir().c_str(), 1);

    // Both have exec'd once their names are "sleepy".
    const auto named = [](pid_t pid) {
        // Until exec the child still bears the name of this test program, and a killall sent that
        // early would not find it. A file that cannot be read counts as not named yet.
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        return std::getline(comm, name) && name == "sleepy";
    };
    ASSERT_TRUE(WaitFor([&] { return named(ours.pid()) && named(theirs.pid()); }, kAnswerTimeout));
    EXPECT_EQ(RunCommand({"killall", "sleepy"}).status, 0);
    // Death by a signal is reported the shell's way, here 128 + 15 = 143.
    EXPECT_EQ(ours.wait(std::chrono::seconds(5)), 128 + SIGTERM);
    EXPECT_EQ(theirs.wait(std::chrono::milliseconds(300)), -1) << "another root's process lives on";
    EXPECT_NE(RunCommand({"killall", "nosuchprogram"}).status, 0);
}

// A test's lookup of processes by their arguments: a command line that cannot be read (as that of
// a process which ended after its file was opened) is passed over, never thrown.
TEST(ProcessTable, ACommandLineThatCannotBeReadIsPassedOver) {
    TempRoot root;
    const std::string proc = root.path("/tmp/proc");
    std::filesystem::create_directories(proc + "/12");
    // The length is given because the text holds zero bytes: 5 for "prog", 7 for "--root" and 3
    // for "/r", each with its terminator, make 15. Without it the string would end after "prog".
    std::ofstream(proc + "/12/cmdline", std::ios::binary) << std::string("prog\0--root\0/r\0", 15);
    std::filesystem::create_directories(proc + "/34/cmdline");  // a folder: its read fails
    std::filesystem::create_directories(proc + "/self");
    // Accepts whatever it is shown, so that folders 34 and "self" can only be missing because the
    // lookup itself dropped them.
    const auto any = [](const std::vector<std::string>&) { return true; };
    EXPECT_EQ(ProcessesWhoseArguments(any, proc), std::vector<pid_t>{12});
    // Compares the whole vector: the zero byte at the end of the command line must not produce a
    // fourth, empty argument.
    const auto rooted = [](const std::vector<std::string>& args) {
        return args == std::vector<std::string>{"prog", "--root", "/r"};
    };
    EXPECT_EQ(ProcessesWhoseArguments(rooted, proc), std::vector<pid_t>{12});
}

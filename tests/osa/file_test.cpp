// Files, volumes and shell commands on a device root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eventually.h"
#include "osa.h"
#include "osa_file.h"
#include "record_files.h"
#include "refused_reads.h"
#include "temp_root.h"
#include "without_file_rights.h"

namespace {

// Runs the OSA file, volume and shell command functions, and the record file functions, against a
// temporary device root. Apart from the pure margin arithmetic, a test fills a TempRoot, passes
// unit paths such as /usr/app to the functions, and then looks at the result through the root's
// own reads or at host paths from root.path. Shell command tests share a fixture that holds the
// root and the captured output. Work that needs lowered rights or a real open-file limit runs
// through helpers that hand back an exit code and output, so failures there have to be carried out
// through those two.
constexpr std::uint64_t MiB = 1024 * 1024;

// Takes a host path, not a unit path. The mask keeps the permission bits with setuid, setgid and
// sticky; -1 for a failed stat can equal no real mode.
int ModeOf(const std::string& hostPath) {
    struct stat st {};
    return stat(hostPath.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// A relative name is looked up in the working directory, which is how the "pwned" checks find
// files that a shell would have made by running an argument.
bool Exists(const std::string& hostPath) {
    return access(hostPath.c_str(), F_OK) == 0;
}

// Caps the size of files this process writes, so that a copy breaks off part-way.
class FileSizeLimit {
public:
    // Ignoring SIGXFSZ has to come before the lower limit: by default the signal ends the process,
    // while ignored it lets the oversized write fail with an error the copy can handle. Only the
    // soft limit is lowered, because an unprivileged process could not raise a lowered hard limit
    // again.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = saved_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    // Undone in reverse: the old limit is back before the old handler, so no write can meet the
    // low limit with the default action in force.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    // Keeps both the soft and the hard limit as they were found, for the constructor's copy and
    // for the restore.
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

}  // namespace

TEST(DiskMargin, RoomMeansMoreThanLengthPlusTwoMebibytes) {
    struct Case {
        std::uint64_t free, len;
        bool room;
    };
    // The comparison is strict. In the last row a plain 64-bit sum would wrap, as 2^64 - 1 +
    // 2097152 gives 2097151, which is below 8 MiB and would wrongly count as room. In the large
    // volume row the free size is 2^35, whose low 32 bits are all zero, so a cut value would
    // wrongly count as full.
    const Case cases[] = {
        {2 * MiB, 0, false},                       // an existing file is not opened with exactly 2 MiB free
        {2 * MiB + 1, 0, true},                    //
        {2 * MiB, 1, false},                       // nor is one byte written to a new one
        {3 * MiB, 1 * MiB, false},                 // 3 MiB is not above 1 MiB + 2 MiB
        {3 * MiB, MiB / 2, true},                  //
        {0, 0, false},                             //
        {0x1'0000'0000ull * 8, 0x7FFFFFFF, true},  // large volumes are not cut to 32 bits
        {8 * MiB, ~0ull, false},                   // no wrap-around of length + margin
    };
    for (const auto& c : cases) EXPECT_EQ(OSA_DiskHasRoom(c.free, c.len), c.room) << c.free << " " << c.len;
}

TEST(DiskInfo, ReportsTheVolumeInSaturated32BitCounts) {
    TempRoot root;
    struct statfs s {};
    ASSERT_EQ(statfs(root.dir().c_str(), &s), 0);
    // Both factors are widened before the multiplication, so the product cannot overflow where the
    // statfs fields are 32 bits wide.
    const std::uint64_t total =
        static_cast<std::uint64_t>(s.f_blocks) * static_cast<std::uint64_t>(s.f_bsize);
    std::uint32_t t = 1, u = 1, f = 1;
    ASSERT_EQ(OSA_GetDiskInfo("/usr/app", &t, &u, &f), 1);
    // A volume of 4 GiB or more is expected as 0xFFFFFFFF, not as the low 32 bits of its size.
    EXPECT_EQ(t, std::min<std::uint64_t>(total, 0xFFFFFFFFu));
    EXPECT_GT(f, 0u);

    // The variables still hold the figures of the successful call, so the zero sum shows that a
    // refusal clears them and leaves no stale numbers behind.
    EXPECT_EQ(OSA_GetDiskInfo("/no/such/folder", &t, &u, &f), 0);
    EXPECT_EQ(t + u + f, 0u);
    EXPECT_EQ(OSA_GetDiskInfo("/usr/app", &t, nullptr, &f), 0);
    EXPECT_EQ(OSA_GetDiskInfoEx(-1, &t, &u, &f), 0);
}

// sim/capacity sizes the volumes: the longest listed folder holding a path (through links, as
// the user flash is) gives its figures, for paths and open files alike, and the margin rule
// follows them.
TEST(DiskInfo, SimulatedCapacitiesSizeTheVolumes) {
    TempRoot root;
    root.write("/usr/mnt/userdata/notes.txt", "x");
    // Each line gives a folder, its total bytes and its free bytes. The malformed line stands
    // before the /vfat one on purpose: it must be skipped without ending the reading of the list.
    root.write("sim/capacity",
               "/ 1073741824 536870912\n/usr/mnt 67108864 2097152\nbad line\n"
               "/vfat 17179869184 8589934592\n");
    std::uint32_t t = 0, u = 0, f = 0;
    // Only the "/" line holds /usr/app. The used figure is not in the list but derived: 1073741824
    // - 536870912 = 536870912.
    ASSERT_EQ(OSA_GetDiskInfo("/usr/app", &t, &u, &f), 1);
    EXPECT_EQ(t, 1073741824u);
    EXPECT_EQ(f, 536870912u);
    EXPECT_EQ(u, 536870912u);
    // Both "/" and "/usr/mnt" lead to this folder, and the longer one wins, which gives 64 MiB in
    // total with 2 MiB free.
    ASSERT_EQ(OSA_GetDiskInfo("/usr/mnt/userdata", &t, &u, &f), 1);
    EXPECT_EQ(t, 67108864u);
    EXPECT_EQ(f, 2097152u);
    // 8589934592 is 2^33, so a value cut to 32 bits would read as 0. The 32-bit call further down
    // saturates for the same volume instead.
    std::uint64_t free64 = 0;
    ASSERT_EQ(OSA_GetDiskFreeBytes("/vfat", &free64), 1);
    EXPECT_EQ(free64, 8589934592u) << "not cut to 32 bits";
    ASSERT_EQ(OSA_GetDiskInfo("/vfat", &t, &u, &f), 1);
    EXPECT_EQ(f, 0xFFFFFFFFu);
    EXPECT_EQ(OSA_GetDiskFreeBytes("/no/such/folder", &free64), 0);

    // Exactly the margin free on the user flash: an existing file is not opened.
    const int fd = OSA_FileOpen("/usr/mnt/userdata/notes.txt", OSA_FILE_OPEN_EXISTING, OSA_FILE_WRITE);
    // Opening an existing file counts as length 0, and 2097152 free bytes are not more than 0 +
    // 2097152.
    EXPECT_EQ(fd, -1);
    OSA_FileClose(fd);
    // The new figures count from the next call on, without a new root. With 3 MiB free both the
    // open and the two-byte write pass, since 3145728 is above 2097152 + 2.
    root.write("sim/capacity", "/usr/mnt 67108864 3145728\n");
    const int open = OSA_FileOpen("/usr/mnt/userdata/notes.txt", OSA_FILE_OPEN_EXISTING, OSA_FILE_WRITE);
    ASSERT_NE(open, -1);
    // Asks through the open descriptor, which must lead to the same simulated volume as the path
    // does.
    ASSERT_EQ(OSA_GetDiskInfoEx(open, &t, &u, &f), 1);
    EXPECT_EQ(f, 3145728u);
    EXPECT_EQ(OSA_FileWrite(open, "ab", 2), 2);
    EXPECT_EQ(OSA_FileClose(open), 1);
}

TEST(FileOpen, ModesAndAccessOnUnitPaths) {
    TempRoot root;
    root.write("/usr/app/old.txt", "old");
    // Fixes the mask so that the 0644 expected below does not hang on the caller's environment. It
    // applies to the whole process and is not put back here.
    umask(022);
    struct Case {
        const char* path;
        int mode, access;
        bool opens;
    };
    // Rows share one root and run in order, so a file created by one row exists for those after
    // it. Creating anew refuses an existing file, and opening always creates a missing file but
    // not its missing folder.
    const Case cases[] = {
        {"/usr/app/missing", OSA_FILE_OPEN_EXISTING, OSA_FILE_READ, false},
        {"/usr/app/old.txt", OSA_FILE_OPEN_EXISTING, OSA_FILE_READ, true},
        {"/usr/app/old.txt", OSA_FILE_CREATE_NEW, OSA_FILE_WRITE, false},
        {"/usr/app/new1", OSA_FILE_CREATE_NEW, OSA_FILE_WRITE, true},
        {"/usr/app/new2", OSA_FILE_OPEN_ALWAYS, OSA_FILE_READWRITE, true},
        {"/usr/app", OSA_FILE_OPEN_EXISTING, OSA_FILE_READ, false},  // a folder
        {"/usr/app/nofolder/x", OSA_FILE_OPEN_ALWAYS, OSA_FILE_WRITE, false},
        {"", OSA_FILE_OPEN_ALWAYS, OSA_FILE_WRITE, false},
        {nullptr, OSA_FILE_OPEN_ALWAYS, OSA_FILE_WRITE, false},
    };
    for (const auto& c : cases) {
        const int fd = OSA_FileOpen(c.path, c.mode, c.access);
        // The path is replaced by a word when null, because streaming a null character pointer is
        // undefined.
        EXPECT_EQ(fd >= 0, c.opens) << (c.path ? c.path : "null") << " mode " << c.mode;
        // Refused rows pass -1 here, which the close turns down with 0 and no further effect.
        OSA_FileClose(fd);
    }
    EXPECT_EQ(ModeOf(root.path("/usr/app/new1")), 0644);
    EXPECT_TRUE(Exists(root.path("/usr/app/new2")));
}

TEST(FileOpen, DescriptorOperationsAndTheirRefusals) {
    TempRoot root;
    const int fd = OSA_FileOpen("/usr/mnt/userdata.bin", OSA_FILE_OPEN_ALWAYS, OSA_FILE_READWRITE);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(OSA_FileWrite(fd, "abcdef", 6), 6);
    EXPECT_EQ(OSA_FileGetPos(fd), 6);
    EXPECT_EQ(OSA_FileGetSize(fd), 6u);
    // The seek reports success as 1, not the new position. Its last argument counts as for lseek:
    // 2 bytes before the end of 6 is position 4, so the read asks for 8 bytes and gets the 2 that
    // are left.
    EXPECT_EQ(OSA_FileSeek(fd, -2, 2), 1);
    char buf[8] = {};
    EXPECT_EQ(OSA_FileRead(fd, buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "ef");
    // Position 1 from the start, then 1 further from there, makes the 2 that the position call
    // returns.
    EXPECT_EQ(OSA_FileSeek(fd, 1, 0), 1);
    EXPECT_EQ(OSA_FileSeek(fd, 1, 1), 1);
    EXPECT_EQ(OSA_FileGetPos(fd), 2);
    EXPECT_EQ(OSA_FileSync(fd), 1);
    // A null buffer or a zero length moves nothing and returns 0, even on a valid descriptor.
    EXPECT_EQ(OSA_FileWrite(fd, nullptr, 3), 0);
    EXPECT_EQ(OSA_FileWrite(fd, "x", 0), 0);
    EXPECT_EQ(OSA_FileRead(fd, buf, 0), 0);
    EXPECT_EQ(OSA_FileClose(fd), 1);
    EXPECT_EQ(root.read("/usr/mnt/userdata.bin"), "abcdef");
    EXPECT_EQ(OSA_FileGetSizeEx("/usr/mnt/userdata.bin"), 6u);

    // A bad descriptor gives 0 from these calls except for the position, where 0 would be a valid
    // answer and -1 is used.
    EXPECT_EQ(OSA_FileWrite(-1, "x", 1), 0);
    EXPECT_EQ(OSA_FileRead(-1, buf, 1), 0);
    EXPECT_EQ(OSA_FileSeek(-1, 0, 0), 0);
    EXPECT_EQ(OSA_FileGetPos(-1), -1);
    EXPECT_EQ(OSA_FileGetSize(-1), 0u);
    EXPECT_EQ(OSA_FileSync(-1), 0);
    EXPECT_EQ(OSA_FileClose(-1), 0);
    EXPECT_EQ(OSA_FileGetSizeEx(""), 0u);
    EXPECT_EQ(OSA_FileIsExist("/usr/mnt/userdata.bin"), 1);
    EXPECT_EQ(OSA_FileDel("/usr/mnt/userdata.bin"), 1);
    EXPECT_EQ(OSA_FileIsExist("/usr/mnt/userdata.bin"), 0);
    EXPECT_EQ(OSA_FileDel("/usr/mnt/userdata.bin"), 0);
}

TEST(FileCopy, ReplacesTheWholeDestination) {
    TempRoot root;
    root.write("/tmp/src", "short");
    root.write("/tmp/dst", "a much longer old destination");
    // The source is shorter than the destination, so a copy that only overwrote the front would
    // leave "shorth longer old destination".
    EXPECT_EQ(OSA_FileCopy("/tmp/src", "/tmp/dst"), 1);
    EXPECT_EQ(root.read("/tmp/dst"), "short");
    root.write("/tmp/empty", "");
    EXPECT_EQ(OSA_FileCopy("/tmp/empty", "/tmp/dst"), 1);
    EXPECT_EQ(root.read("/tmp/dst"), "");
    // A missing source must not leave an empty destination behind.
    EXPECT_EQ(OSA_FileCopy("/tmp/missing", "/tmp/dst2"), 0);
    EXPECT_FALSE(Exists(root.path("/tmp/dst2")));
}

TEST(FileCopy, CopyOntoItselfKeepsTheFile) {
    TempRoot root;
    root.write("/tmp/same", "precious");
    // Opening the destination for truncation would empty the source before it was read, so copying
    // a file onto itself is refused and its content stays.
    EXPECT_EQ(OSA_FileCopy("/tmp/same", "/tmp/same"), 0);
    EXPECT_EQ(root.read("/tmp/same"), "precious");
}

TEST(FileCopy, ACopyCutShortFailsAndLeavesNoPartialFile) {
    TempRoot root;
    const std::string big(300 * 1024, 'b');
    root.write("/tmp/big", big);
    {
        // The 300 KiB source runs into this 64 KiB limit after the destination has been started.
        // The limit holds for the whole process, so the block ends it before the checks and the
        // second copy.
        FileSizeLimit limit(64 * 1024);
        EXPECT_EQ(OSA_FileCopy("/tmp/big", "/tmp/part"), 0);
    }
    EXPECT_FALSE(Exists(root.path("/tmp/part")));
    EXPECT_EQ(root.read("/tmp/big"), big);
    // The same source copies in full once the limit is gone, so the failure above came from the
    // limit alone.
    EXPECT_EQ(OSA_FileCopy("/tmp/big", "/tmp/whole"), 1);
    EXPECT_EQ(root.read("/tmp/whole"), big);
}

TEST(FileMove, RenamesWithinAVolume) {
    TempRoot root;
    root.write("/tmp/a", "moved");
    EXPECT_EQ(OSA_FileMove("/tmp/a", "/usr/app/b"), 1);
    EXPECT_EQ(root.read("/usr/app/b"), "moved");
    EXPECT_FALSE(Exists(root.path("/tmp/a")));
    // The first move took the source away, so moving it again has nothing to rename and fails.
    EXPECT_EQ(OSA_FileMove("/tmp/a", "/usr/app/c"), 0);
}

TEST(FileCopyEx, IntoAFolderKeepsTheSourceName) {
    struct Case {
        const char* from;
        const char* to;
        const char* landsAt;  // null: refused
    };
    // 5 + 251 makes a path of 256 characters, though the name alone stays below the usual 255. The
    // string lives outside the table because a row keeps only a pointer into it.
    const std::string tooLong = "/tmp/" + std::string(251, 'n');
    const Case cases[] = {
        {"/usr/app/b.jpg", "/vfat/", "/vfat/b.jpg"},    {"/usr/app/b.jpg", "/vfat", "/vfat/b.jpg"},
        {"/usr/app/b.jpg", "/tmp/c.jpg", "/tmp/c.jpg"}, {"/usr/app/missing.jpg", "/vfat", nullptr},
        {"/usr/app/b.jpg", tooLong.c_str(), nullptr},   {"", "/vfat", nullptr},
    };
    for (const auto& c : cases) {
        // A new root for each row, so a file that landed in an earlier row cannot pass for the
        // result of a later one.
        TempRoot root;
        root.write("/usr/app/b.jpg", "jpeg");
        EXPECT_EQ(OSA_FileCopyEx(c.from, c.to), c.landsAt ? 1 : 0) << c.from << " -> " << c.to;
        if (c.landsAt) {
            EXPECT_EQ(root.read(c.landsAt), "jpeg") << c.to;
        }
    }
}

TEST(FileCopyEx, RefusesAFileLargerThanTheFreeSpaceOfTheFolder) {
    TempRoot root;
    struct statfs s {};
    ASSERT_EQ(statfs(root.dir().c_str(), &s), 0);
    // f_bfree also counts blocks reserved for the superuser, so it is never less than what an
    // ordinary process may use. The 64 MiB added below leave room for space that other programs
    // free in the meantime.
    const std::uint64_t free = static_cast<std::uint64_t>(s.f_bfree) * static_cast<std::uint64_t>(s.f_bsize);
    root.write("/tmp/huge.img", "");
    // Sparse: it takes no room itself, but its copy would need more than the volume has.
    ASSERT_EQ(truncate(root.path("/tmp/huge.img").c_str(), static_cast<off_t>(free + 64 * MiB)), 0);
    EXPECT_EQ(OSA_FileCopyEx("/tmp/huge.img", "/usr/app/"), 0);
    EXPECT_FALSE(Exists(root.path("/usr/app/huge.img")));
}

TEST(WholeFile, RoundTripsAcrossChunksAndTruncates) {
    TempRoot root;
    std::string data(250'000, '\0');
    // As 7 is odd, the pattern takes on all 256 byte values, zero included, before it repeats, so
    // a transfer that stops at a zero byte would show.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    root.write("/tmp/w", std::string(400'000, 'o'));  // longer than what replaces it
    // The whole-file calls return 0 for success and -1 for failure, unlike the copy and move calls
    // with their 1 and 0.
    ASSERT_EQ(OSA_WriteWholeFile("/tmp/w", data.data(), static_cast<int>(data.size())), 0);
    EXPECT_EQ(root.read("/tmp/w"), data);

    std::string back(data.size() + 10, 'x');
    int count = -1;
    // A limit of 0 means the whole file, so the buffer must be large enough for it. A positive
    // limit, as in the next read, caps the count at 150000 of the 250000 bytes.
    ASSERT_EQ(OSA_ReadWholeFile("/tmp/w", back.data(), 0, &count), 0);
    EXPECT_EQ(count, static_cast<int>(data.size()));
    EXPECT_EQ(back.substr(0, data.size()), data);
    ASSERT_EQ(OSA_ReadWholeFile("/tmp/w", back.data(), 150'000, &count), 0);
    EXPECT_EQ(count, 150'000);

    // A failed read also sets the count to 0, so the 150000 of the previous read does not survive.
    EXPECT_EQ(OSA_ReadWholeFile("/tmp/missing", back.data(), 10, &count), -1);
    EXPECT_EQ(count, 0);
    // Writing nothing counts as success but creates no file.
    EXPECT_EQ(OSA_WriteWholeFile("/tmp/zero", "x", 0), 0);
    EXPECT_FALSE(Exists(root.path("/tmp/zero")));
    EXPECT_EQ(OSA_WriteWholeFile("/tmp/nofolder/f", "x", 1), -1);
}

TEST(MountVFat, SwitchesTheCardOnTheMountPoint) {
    TempRoot root({"--sdcard"});
    // The option gives the simulated unit a card, whose content lives in sim/sdcard and shows
    // under /vfat only while it is mounted.
    EXPECT_EQ(OSA_MountVFat("/dev/mmcblk0p1", 1), 1);
    root.write("sim/sdcard/card.txt", "on the card");
    EXPECT_EQ(root.read("/vfat/card.txt"), "on the card");
    // The second argument chooses between mounting (1) and unmounting (0); a null device is
    // refused for unmounting too, and the card stays mounted.
    EXPECT_EQ(OSA_MountVFat(nullptr, 0), 0);
    EXPECT_EQ(OSA_MountVFat("/dev/mmcblk0p1", 0), 1);
    // The root reads a missing file as empty text, so this shows that the card's content has left
    // the mount point.
    EXPECT_EQ(root.read("/vfat/card.txt"), "");
    EXPECT_EQ(OSA_UMountVFat(), 0);  // nothing mounted any more
}

TEST(MountVFat, FailsWithoutACard) {
    TempRoot root;
    EXPECT_EQ(OSA_MountVFatEx("/dev/mmcblk0p1", 1, "shortname=mixed"), 0);
}

// Googletest builds a new fixture for each test, so no root or output carries over from one to the
// next.
class ExecShellCmd : public testing::Test {
protected:
    // Runs the command with standard output captured; returns the result.
    int Run(const std::vector<std::string>& argv, int timeoutSec) {
        // The capture works on the descriptor, so it takes in what child processes print as well.
        // The result is stored and the capture ended before the caller checks anything, which
        // keeps failure messages out of the captured text.
        testing::internal::CaptureStdout();
        const int rc = OSA_ExecShellCmd(argv, timeoutSec);
        output = testing::internal::GetCapturedStdout();
        return rc;
    }
    TempRoot root;
    std::string output;
};

TEST_F(ExecShellCmd, SucceedsOnlyForExitStatusZero) {
    struct Case {
        std::vector<std::string> argv;
        int want;
    };
    // Death by a signal and a program that cannot be found give the same -1 as a nonzero exit
    // status; the status itself, such as 3, is not passed on.
    const Case cases[] = {
        {{"true"}, 0},
        {{"false"}, -1},
        {{"sh", "-c", "exit 3"}, -1},
        {{"sh", "-c", "kill -TERM $$"}, -1},
        {{"no-such-program-here"}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.argv, 1), c.want) << c.argv[0] << "\n" << output;
    // The empty command stands outside the table because the loop's message reads argv[0], which
    // an empty list does not have.
    EXPECT_EQ(Run({}, 1), -1);
}

TEST_F(ExecShellCmd, EchoesOutputAndTakesWordsLiterally) {
    // The second word would make two files if a shell ever parsed it. Passed as a single argument,
    // it is only printed.
    ASSERT_EQ(Run({"echo", "a; touch pwned $(touch pwned2)"}, 0), 0);
    EXPECT_NE(output.find("before popen(echo a; touch pwned $(touch pwned2)), timeout=0\n"),
              std::string::npos);
    EXPECT_NE(output.find("a; touch pwned $(touch pwned2)\n"), std::string::npos);
    EXPECT_NE(output.find("after pclose(echo a; touch pwned $(touch pwned2)), ret(0)"), std::string::npos);
    EXPECT_FALSE(Exists("pwned"));
    EXPECT_FALSE(Exists("pwned2"));

    ASSERT_EQ(Run({"false"}, 0), -1);
    EXPECT_NE(output.find("system call cmd:[false] failed."), std::string::npos);
}

TEST_F(ExecShellCmd, AfterTheSilenceItStillWaitsForTheEnd) {
    const std::string marker = root.path("/tmp/ended");
    // With sh -c the word after the script becomes $0, so the marker path needs no quoting inside
    // the script. The touch comes after 3 seconds of silence, so the marker exists on return only
    // if the runner waited for the end.
    EXPECT_EQ(Run({"sh", "-c", "sleep 3; echo late; touch \"$0\"", marker}, 0), 0);
    EXPECT_TRUE(Exists(marker));
    // The line breaks matter: the runner prints the command itself, which contains "echo late", so
    // a search for the bare word would find that.
    EXPECT_EQ(output.find("\nlate\n"), std::string::npos);  // no longer echoed after 2 s of silence
}

TEST_F(ExecShellCmd, ALotOfOutputAfterTheSilenceNeverBlocksTheCommand) {
    // The second burst is nearly 2 MB, far more than a pipe holds by default. If the runner
    // stopped reading after the silence, seq would block on its write and the wait for its end
    // would never finish.
    EXPECT_EQ(Run({"sh", "-c", "seq 1 100000; sleep 3; seq 1 300000"}, 1), 0);
    EXPECT_NE(output.find("\n100000\n"), std::string::npos);
}

// Whether a process still runs (a zombie counts as ended).
bool Alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The program name stands in parentheses and may itself contain one, so the last closing one
    // is sought. The state letter follows it after a space, as in "12 (sh) S".
    const auto close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

// Reads the pid a command wrote into a file of the root, once it is there.
pid_t PidIn(const TempRoot& root, const std::string& unitPath) {
    std::string text;
    // Waits for the line break and not just for the file, which can be seen before the pid is
    // written to it.
    Eventually([&] { return (text = root.read(unitPath)).find('\n') != std::string::npos; },
               std::chrono::seconds(5));
    // If the wait runs out, the empty text becomes 0. Callers must check for a positive pid before
    // using kill, where 0 would mean their whole process group.
    return static_cast<pid_t>(std::atoi(text.c_str()));
}

TEST_F(ExecShellCmd, ReturnsWhenTheCommandEndsNotWhenItsOutputDoes) {
    // The command leaves a child in the background that holds its output open.
    const std::string pidFile = root.path("/tmp/child.pid");
    // The sleep inherits the output and keeps it open for 30 seconds, so a runner that waited for
    // the end of output would be held up just as long.
    ASSERT_EQ(Run({"sh", "-c", "sleep 30 & echo $! > \"$0\"; echo started", pidFile}, 0), 0);
    EXPECT_NE(output.find("started\n"), std::string::npos);
    const pid_t child = PidIn(root, "/tmp/child.pid");
    ASSERT_GT(child, 0);
    EXPECT_TRUE(Alive(child)) << "the runner was back before the child ended";
    // Without this the sleep would outlive the test.
    kill(child, SIGKILL);
}

TEST_F(ExecShellCmd, ABackgroundStartReturnsAtOnceAndTheProgramRunsOnItsOwn) {
    const std::string script = root.path("/usr/app/test/worker");
    // The script records its own pid and then becomes sleep through exec, which keeps the pid, so
    // the signal below reaches the program itself and not a shell around it. The pid file is
    // looked for in the root, so the unit path given as argument has to be mapped there.
    root.write("/usr/app/test/worker", "#!/bin/sh\necho $$ > \"$1\"\nexec sleep 30\n");
    chmod(script.c_str(), 0755);
    testing::internal::CaptureStdout();
    ASSERT_EQ(OSA_ExecShellCmdBackground({"/usr/app/test/worker", "/tmp/worker.pid"}), 0);
    output = testing::internal::GetCapturedStdout();
    const pid_t worker = PidIn(root, "/tmp/worker.pid");
    ASSERT_GT(worker, 0);
    EXPECT_TRUE(Alive(worker));
    // Never a child of the caller to reap, and stopped by SIGTERM as a killall would.
    EXPECT_EQ(waitpid(worker, nullptr, WNOHANG), -1);
    ASSERT_EQ(kill(worker, SIGTERM), 0);
    // The result is not used because the next line checks the same condition and carries the
    // message. A zombie counts as ended, so it does not matter who reaps the worker.
    Eventually([&] { return !Alive(worker); }, std::chrono::seconds(5));
    EXPECT_FALSE(Alive(worker)) << "the stop signal is not blocked in the started program";

    // A program that cannot be started is reported to the caller even though the start is in the
    // background.
    EXPECT_EQ(OSA_ExecShellCmdBackground({"/usr/app/test/no-such-program"}), -1);
    EXPECT_EQ(OSA_ExecShellCmdBackground({}), -1);
}

TEST_F(ExecShellCmd, AFoldersEntriesAreCopiedOneByOne) {
    root.write("/tmp/.update_logo/.llogo_zel/logo.bin", "LOGO");
    root.write("/tmp/.update_logo/.llogo_zel/fonts/a.ttf", "FONT");
    root.write("/tmp/.update_logo/.llogo_zel/.hidden", "not copied, as * leaves it");
    root.write("/tmp/.update_logo/.llogo_zel/x; touch pwned", "a name, never shell text");
    root.write("/opt/dm365/drivers/old.ko", "kept");
    EXPECT_EQ(OSA_CopyDirEntries("/tmp/.update_logo/.llogo_zel", "/opt/dm365/drivers/", 0), 0);
    EXPECT_EQ(root.read("/opt/dm365/drivers/logo.bin"), "LOGO");
    EXPECT_EQ(root.read("/opt/dm365/drivers/fonts/a.ttf"), "FONT");
    EXPECT_EQ(root.read("/opt/dm365/drivers/x; touch pwned"), "a name, never shell text");
    EXPECT_EQ(root.read("/opt/dm365/drivers/old.ko"), "kept");
    EXPECT_FALSE(Exists(root.path("/opt/dm365/drivers/.hidden")));
    EXPECT_FALSE(Exists("pwned"));
    // A missing source and a missing destination both fail; the destination folder is not created
    // for the caller.
    EXPECT_EQ(OSA_CopyDirEntries("/tmp/no-such-folder", "/opt/dm365/drivers/", 0), -1);
    EXPECT_EQ(OSA_CopyDirEntries("/tmp/.update_logo/.llogo_zel", "/no/such/folder/", 0), -1);
}

TEST_F(ExecShellCmd, TheUpdateScriptGetsItsTwoArgumentsAsWords) {
    // The script runs on the host: what it writes goes into the root by hand.
    root.write("/etc/init.d/runtimeUpdate.sh",
               "printf '%s|%s|%s\\n' \"$#\" \"$1\" \"$2\" > \"$VALLORN_ROOT/tmp/args\"\n");
    const std::string dir = "/vfat/my pkgs; touch pwned";
    const std::string file = "KTV52_$(touch pwned2)_update.img";
    testing::internal::CaptureStdout();
    const int rc = OSA_SourceShellScript("/etc/init.d/runtimeUpdate.sh", {dir, file}, 0);
    output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0) << output;
    // The folder, a unit path, arrives as its host path, while the bare file name arrives
    // unchanged.
    EXPECT_EQ(root.read("/tmp/args"), "2|" + root.path(dir) + "|" + file + "\n");
    EXPECT_FALSE(Exists("pwned"));
    EXPECT_FALSE(Exists("pwned2"));
    EXPECT_FALSE(Exists(root.path("/vfat/my pkgs")));
}

TEST_F(ExecShellCmd, DumpProcInfoShowsMemoryAndThreads) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(OSA_DumpProcInfo(), 1);
    output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("MemTotal"), std::string::npos);
    // The listing is that of the calling process, so its own pid has to be in the path.
    EXPECT_NE(output.find("/proc/" + std::to_string(getpid()) + "/task"), std::string::npos);
    EXPECT_NE(output.find("after pclose(cat /proc/meminfo), ret(0)"), std::string::npos);
}

// ---- the record stores' files ----

namespace {

std::size_t LinesNaming(const std::string& output, const std::string& name) {
    std::size_t lines = 0;
    std::istringstream in(output);
    // Counts lines, not occurrences: a message that names both the old and the new file on one
    // line counts once.
    for (std::string line; std::getline(in, line);) lines += line.find(name) != std::string::npos ? 1 : 0;
    return lines;
}

}  // namespace

// Run as on the unit, without the right to read past a file's mode: a store tells a missing file
// from one it cannot read. One that cannot be read is moved aside whole, said once, and the store
// starts anew beside it; one that cannot be moved either is left as it is and never written over.
TEST(RecordFiles, AFileThatCannotBeReadIsMovedAsideOrLeftAloneNeverTakenForMissing) {
    TempRoot root;
    const std::string folder = "/usr/mnt/userdata/";
    root.write(folder + "kept.dat", "kept");
    root.write(folder + "moved.dat", "moved");
    root.write(folder + "locked/stays.dat", "locked");
    ASSERT_EQ(chmod(root.path(folder + "moved.dat").c_str(), 0), 0);
    ASSERT_EQ(chmod(root.path(folder + "locked/stays.dat").c_str(), 0), 0);
    // Without the write right on the folder nothing in it can be renamed or created, which is what
    // keeps stays.dat from being moved aside. It comes last because the files had to be written
    // first.
    ASSERT_EQ(chmod(root.path(folder + "locked").c_str(), 0555), 0);

    // The superuser reads files whatever their mode, so the modes set above only bite once those
    // rights are dropped.
    const ProgramResult run = RunWithoutFileRights([&folder] {
        const auto state = [](const std::string& path) { return RecordFileLoad(path, 64).state; };
        EXPECT_EQ(state(folder + "missing.dat"), RecordFileState::New);
        const RecordFileContent kept = RecordFileLoad(folder + "kept.dat", 64);
        EXPECT_EQ(kept.state, RecordFileState::Read);
        EXPECT_EQ(std::string(kept.bytes.begin(), kept.bytes.end()), "kept");
        EXPECT_EQ(state(folder + "moved.dat"), RecordFileState::New);
        // The unreadable file has been moved aside by the load before, so this write creates a new
        // one and destroys nothing.
        EXPECT_TRUE(RecordFileWrite(folder + "moved.dat", "new"));
        EXPECT_EQ(state(folder + "locked/stays.dat"), RecordFileState::Unusable);
        EXPECT_FALSE(RecordFileWrite(folder + "locked/stays.dat", "new"));
        // Failed checks in here reach the test only through this exit code, with their text in the
        // output.
        return testing::Test::HasFailure() ? 1 : 0;
    });
    ASSERT_EQ(chmod(root.path(folder + "locked").c_str(), 0755), 0);
    EXPECT_EQ(run.exitCode, 0) << run.output;

    EXPECT_EQ(root.read(folder + "moved.dat"), "new");
    EXPECT_EQ(ModeOf(root.path(folder + "moved.dat")), 0600);
    // The file moved aside kept its mode of 0, so it has to be made readable before its content
    // can be compared.
    ASSERT_EQ(chmod(root.path(folder + "moved.dat.bad").c_str(), 0600), 0);
    EXPECT_EQ(root.read(folder + "moved.dat.bad"), "moved");
    ASSERT_EQ(chmod(root.path(folder + "locked/stays.dat").c_str(), 0600), 0);
    EXPECT_EQ(root.read(folder + "locked/stays.dat"), "locked");
    EXPECT_FALSE(Exists(root.path(folder + "locked/stays.dat.bad")));
    // One line for each file, although each was both loaded and written to: the later write,
    // refused or not, adds no second message.
    EXPECT_EQ(LinesNaming(run.output, "/moved.dat"), 1u) << run.output;
    EXPECT_EQ(LinesNaming(run.output, "/stays.dat"), 1u) << run.output;
}

// A file the kernel would not let a store read for now (the process at its open-file limit, the
// system out of file handles or memory) is most likely intact: it is neither moved aside nor
// written over, not even by the store's empty list, and a read that works again finds it whole.
TEST(RecordFiles, AFileThatCannotBeReadForNowIsLeftAsItIsAndNeverWrittenOver) {
    TempRoot root;
    const std::string path = "/usr/mnt/userdata/history.dat";
    for (const int error : {EMFILE, ENFILE, ENOMEM}) {
        SCOPED_TRACE(error);
        root.write(path, "intact records");
        {
            // Opens for reading fail with the given error only while this object lives; the block
            // ends it before the write is tried.
            const RefusedReads refused(RefusedReads::At::Open, error);
            const RecordFileContent file = RecordFileLoad(path, 64);
            EXPECT_EQ(file.state, RecordFileState::Unusable);
            EXPECT_TRUE(file.unreadable);
        }
        // Nothing hinders the write itself any more at this point. It is refused because the
        // failed load is remembered for this path between calls.
        EXPECT_FALSE(RecordFileWrite(path, "an empty list")) << "the store must not write over it";
        EXPECT_EQ(root.read(path), "intact records");
        EXPECT_FALSE(Exists(root.path(path + ".bad")));
        const RecordFileContent again = RecordFileLoad(path, 64);
        EXPECT_EQ(again.state, RecordFileState::Read);
        EXPECT_EQ(std::string(again.bytes.begin(), again.bytes.end()), "intact records");
        // The successful load has lifted the refusal, so the store can write again and the next
        // error code starts afresh.
        EXPECT_TRUE(RecordFileWrite(path, "new records"));
    }
}

// The same with the process really at its open-file limit, in a process of its own.
TEST(RecordFiles, AtTheOpenFileLimitAStoreLeavesItsFileAsItIs) {
    TempRoot root;
    const std::string path = "/usr/mnt/userdata/history.dat";
    root.write(path, "intact records");
    // The limit would hit every open in the test program, its own checks included, so the store
    // calls run in a separate process.
    const ProgramResult run = RunAtTheOpenFileLimit([&path] {
        const RecordFileContent file = RecordFileLoad(path, 64);
        EXPECT_EQ(file.state, RecordFileState::Unusable);
        EXPECT_FALSE(RecordFileWrite(path, "an empty list"));
        return testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("history.dat could not be read for now (Too many open files): left as it is"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(root.read(path), "intact records");
    EXPECT_FALSE(Exists(root.path(path + ".bad")));
}

// A file longer than its store's largest intact form is read one byte further and no more, so
// that it shows as damaged whatever it grew to.
TEST(RecordFiles, ALoadReadsOneByteMoreThanTheLargestIntactFile) {
    TempRoot root;
    root.write("/usr/mnt/userdata/grown.dat", std::string(4096, 'g'));
    // Of the 4096 bytes 101 come back for a largest size of 100. The state is still Read: the load
    // does not judge the length, the extra byte lets the store see that the file is too long.
    const RecordFileContent file = RecordFileLoad("/usr/mnt/userdata/grown.dat", 100);
    EXPECT_EQ(file.state, RecordFileState::Read);
    EXPECT_EQ(file.bytes.size(), 101u);
}

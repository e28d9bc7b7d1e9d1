// Device root: path mapping and the virtual clock.
#include <fcntl.h>
#include <pthread.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "installable_package.h"
#include "pf_atomic_file.h"
#include "pf_capacity.h"
#include "pf_clock.h"
#include "pf_console.h"
#include "pf_input.h"
#include "pf_library.h"
#include "pf_root.h"
#include "pf_shell.h"
#include "process_runner.h"
#include "refused_reads.h"
#include "temp_root.h"
#include "traces_on.h"
#include "without_file_rights.h"

TEST(DeviceRoot, UnitPathsMapIntoTheRootAndOthersStay) {
    TempRoot root;
    struct Case {
        std::string unit, want;
    };
    const Case cases[] = {
        {"/dev/ttyS1", root.dir() + "/dev/ttyS1"},
        {"/usr/mnt/userdata/", root.dir() + "/usr/mnt/userdata/"},
        {"/sys/class/davinci_display/ch0/output", root.dir() + "/sys/class/davinci_display/ch0/output"},
        {"/proc/uptime", "/proc/uptime"},
        {"/proc", "/proc"},
        {"./system.cfg", "./system.cfg"},
        {"ring/Gong.wav", "ring/Gong.wav"},
        {root.dir() + "/usr/app/x", root.dir() + "/usr/app/x"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PF_Path(c.unit), c.want) << c.unit;
    EXPECT_EQ(PF_AppDir(), root.dir() + "/usr/app/");
    EXPECT_EQ(PF_SimPath("clock"), root.dir() + "/sim/clock");
}

TEST(DeviceRoot, WithoutARootPathsStandAsGiven) {
    const char* old = std::getenv("VALLORN_ROOT");
    ASSERT_EQ(old, nullptr);
    EXPECT_EQ(PF_Path("/dev/ttyS1"), "/dev/ttyS1");
    EXPECT_EQ(PF_SimPath("clock"), "");
    EXPECT_FALSE(PF_AppDir().empty());
}

TEST(DeviceRoot, MkrootMakesTheUnitsFoldersAndNodes) {
    TempRoot root;
    struct stat st {};
    for (const char* p : {"/dev/input/event0", "/dev/input/event1"}) {
        ASSERT_EQ(stat(root.path(p).c_str(), &st), 0) << p;
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << p;
    }
    for (const char* p :
         {"/dev/rtc", "/dev/watchdog", "/dev/cx20707", "/usr/app", "/usr/mnt", "/vfat", "/sim/clock"})
        EXPECT_EQ(stat(root.path(p).c_str(), &st), 0) << p;
    EXPECT_NE(stat(root.path("/dev/fm2010").c_str(), &st), 0);
    EXPECT_NE(stat(root.path("/dev/mmcblk0").c_str(), &st), 0);

    TempRoot fm({"--fm2010", "--sdcard"});
    EXPECT_EQ(stat(fm.path("/dev/fm2010").c_str(), &st), 0);
    EXPECT_NE(stat(fm.path("/dev/cx20707").c_str(), &st), 0);
    EXPECT_EQ(stat(fm.path("/dev/mmcblk0").c_str(), &st), 0);
}

// The links inside a root are relative: a copy writes into its own flash and card.
TEST(DeviceRoot, ACopiedRootWritesIntoItsOwnFlashAndCard) {
    TempRoot root({"--sdcard"});
    ASSERT_EQ(PF_Mount("/dev/mmcblk0p1", "/vfat", "vfat", 0, ""), 0);
    const std::string copy = root.dir() + "-copy";
    ASSERT_EQ(RunProgram({"/bin/cp", "-a", root.dir(), copy}).exitCode, 0);
    for (const char* folder : {"/usr/mnt", "/vfat"}) {
        std::ofstream(copy + folder + "/written") << "copy";
        EXPECT_FALSE(std::filesystem::exists(root.path(folder) + "/written")) << folder;
    }
    EXPECT_TRUE(std::filesystem::exists(copy + "/sim/mtd/mtd6/written"));
    EXPECT_TRUE(std::filesystem::exists(copy + "/sim/sdcard/written"));
    std::filesystem::remove_all(copy);
}

// scripts/run keeps its root: made again, it keeps the stored state and takes the board and
// card the options say.
TEST(DeviceRoot, MkrootAgainKeepsTheStateAndSwitchesBoardAndCard) {
    TempRoot root;
    root.write("/usr/app/system.cfg", "[A]\nx=1\n");
    root.write("sim/clock", "5000000\n");
    const auto mkroot = [&](std::vector<std::string> options) {
        std::vector<std::string> argv = {std::string(VALLORN_SOURCE_DIR) + "/scripts/mkroot", "--bin",
                                         VALLORN_BIN_DIR};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(root.dir());
        return RunProgram(argv).exitCode;
    };
    const auto exists = [&](const char* p) { return std::filesystem::exists(root.path(p)); };

    ASSERT_EQ(mkroot({"--fm2010", "--sdcard"}), 0);
    EXPECT_TRUE(exists("/dev/fm2010"));
    EXPECT_FALSE(exists("/dev/cx20707"));
    EXPECT_TRUE(exists("/dev/mmcblk0p1"));
    ASSERT_EQ(mkroot({}), 0);
    EXPECT_TRUE(exists("/dev/cx20707"));
    EXPECT_FALSE(exists("/dev/fm2010"));
    EXPECT_FALSE(exists("/dev/mmcblk0"));
    EXPECT_EQ(root.read("/usr/app/system.cfg"), "[A]\nx=1\n");
    EXPECT_EQ(root.read("sim/clock"), "5000000\n");
    EXPECT_TRUE(exists("/usr/app/DM365_VallornIndoor_debug"));
}

// The root's stand-in for the unit's update script installs what a real one could: a package
// that unpacks whole. An empty, cut or damaged image is refused, so that the updater's failure is
// what a user sees; sim/update.log holds the outcome after the arguments, a refusal with its
// reason. A stand-in an older mkroot made is replaced; a test's own script stays.
TEST(DeviceRoot, TheUpdateScriptStandInRefusesAnImageItCouldNotInstall) {
    TempRoot root;
    const std::string script = root.path("/etc/init.d/runtimeUpdate.sh");
    const std::string package = "RDW52_a_V1.0_TIDM365_update.img";
    const std::string whole = UpdatePackageBytes();
    std::string damaged = whole;
    damaged[whole.size() - 6] ^= 0x40;  // its check sum
    struct Case {
        const char* what;
        std::optional<std::string> image;  // none: no such file on the card
        int status;
        std::string logged;  // the outcome's line in sim/update.log
    };
    const Case cases[] = {
        {"a whole package", whole, 0, "installed"},
        {"an empty image", "", 1, "refused: " + package + " is empty"},
        {"a cut gzip", whole.substr(0, whole.size() / 2), 1, "refused: " + package + " does not unpack"},
        {"a gzip whose check sum is wrong", damaged, 1, "refused: " + package + " does not unpack"},
        {"no gzip at all", "package", 1, "refused: " + package + " does not unpack"},
        {"no package", std::nullopt, 1, "refused: no package " + package},
    };
    const auto install = [&](const std::optional<std::string>& image) {
        std::filesystem::remove(root.path("sim/update.log"));
        std::filesystem::remove(root.path("sim/sdcard/" + package));
        if (image) root.write("sim/sdcard/" + package, *image);
        return RunProgram({"/bin/sh", "-c", ". \"$0\"", script, root.path("sim/sdcard"), package},
                          {{"VALLORN_ROOT", root.dir()}});
    };
    for (const Case& c : cases) {
        const ProgramResult run = install(c.image);
        EXPECT_EQ(run.exitCode, c.status) << c.what << "\n" << run.output;
        EXPECT_EQ(run.output.empty(), c.status == 0) << c.what << ": a refusal says why";
        EXPECT_EQ(root.read("sim/update.log"),
                  "2\n" + root.path("sim/sdcard") + "\n" + package + "\n" + c.logged + "\n")
            << c.what;
    }

    const auto mkroot = [&] {
        return RunProgram({std::string(VALLORN_SOURCE_DIR) + "/scripts/mkroot", "--bin", VALLORN_BIN_DIR,
                           root.dir()})
            .exitCode;
    };
    const std::string older =
        "# Stand-in for the update script (scripts/mkroot): its argument count and each argument on\n"
        "[ -f \"$1/$2\" ]\n";
    root.write("/etc/init.d/runtimeUpdate.sh", older);
    ASSERT_EQ(mkroot(), 0);
    EXPECT_EQ(install("").exitCode, 1) << "the older stand-in took an empty image";
    root.write("/etc/init.d/runtimeUpdate.sh", "exit 3\n");
    ASSERT_EQ(mkroot(), 0);
    EXPECT_EQ(root.read("/etc/init.d/runtimeUpdate.sh"), "exit 3\n");
}

TEST(VirtualClock, SettingTheClockMovesOnlyTheRootsClock) {
    TempRoot root;
    const std::time_t host = std::time(nullptr);
    EXPECT_LE(std::llabs(PF_Time() - host), 1);

    const std::time_t target = 1293840000;  // 2011-01-01 00:00:00
    ASSERT_EQ(PF_SetTime(target), 0);
    EXPECT_LE(std::llabs(PF_Time() - target), 1);
    EXPECT_LE(std::llabs(std::time(nullptr) - host), 2) << "the host clock must never move";
    EXPECT_FALSE(root.read("sim/clock").empty());

    ASSERT_EQ(PF_SetTime(host + 86400), 0);
    EXPECT_LE(std::llabs(PF_Time() - (host + 86400)), 1);
}

TEST(VirtualClock, AnotherProgramsSettingIsSeen) {
    TempRoot root;
    const std::time_t host = std::time(nullptr);
    root.write("sim/clock", std::to_string(-3600LL * 1000000) + "\n");
    EXPECT_LE(std::llabs(PF_Time() - (host - 3600)), 1);
    root.write("sim/clock", "garbage\n");
    EXPECT_LE(std::llabs(PF_Time() - host), 1) << "an unreadable offset counts as none";
}

TEST(AtomicFile, ReplacesTheFileWholeAndLeavesNoTemporary) {
    using Replace = bool (*)(const std::string&, std::string_view, mode_t);
    for (const Replace replace : {&PF_WriteFileAtomic, &PF_ReplaceFileUnsynced}) {
        TempRoot root;
        std::filesystem::create_directories(root.path("/opt/store"));
        const std::string file = root.path("/opt/store/data.cfg");
        ASSERT_TRUE(replace(file, "old", 0644));
        ASSERT_TRUE(replace(file, "new contents", 0600));
        EXPECT_EQ(root.read("/opt/store/data.cfg"), "new contents");
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_FALSE(replace(root.path("/no/such/folder/x"), "x", 0644));
        int entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(root.path("/opt/store")))
            ++entries;
        EXPECT_EQ(entries, 1) << "data.cfg and nothing else";
    }
}

TEST(AtomicFile, ADamagedFileIsCopiedAsideAndTheLastThreeCopiesStay) {
    TempRoot root;
    const std::string file = root.path("/usr/app/system.cfg");
    for (const char* version : {"one", "two", "three", "four"}) {
        root.write("/usr/app/system.cfg", version);
        ASSERT_TRUE(PF_KeepFileAside(file, 1024)) << version;
        EXPECT_EQ(root.read("/usr/app/system.cfg"), version) << "the file itself stays until replaced";
    }
    EXPECT_EQ(root.read("/usr/app/system.cfg.bad"), "four");
    EXPECT_EQ(root.read("/usr/app/system.cfg.bad.1"), "three");
    EXPECT_EQ(root.read("/usr/app/system.cfg.bad.2"), "two");
    EXPECT_FALSE(std::filesystem::exists(root.path("/usr/app/system.cfg.bad.3")));
    struct stat st {};
    ASSERT_EQ(stat((file + ".bad").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "copies of settings hold codes";
}

// The stores' owners include threads with the station's smallest stacks (32 KiB): a damaged file
// is read and kept aside there too.
TEST(AtomicFile, AThreadWithASmallStackReadsAndKeepsAsideADamagedFile) {
    TempRoot root;
    const std::string file = root.path("/usr/app/system.cfg");
    root.write("/usr/app/system.cfg", std::string(100 * 1024, 'x'));
    struct Work {
        std::string file;
        PF_StoredRead read = PF_StoredRead::Missing;
        bool kept = false;
    } work{file};
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 32 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* arg) -> void* {
                      auto* w = static_cast<Work*>(arg);
                      std::string bytes;
                      w->read = PF_ReadStoredFile(w->file, 1 << 20, bytes);
                      w->kept = PF_KeepFileAside(w->file, 1 << 20);
                      return nullptr;
                  },
                  &work),
              0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(work.read, PF_StoredRead::Read);
    EXPECT_TRUE(work.kept);
    EXPECT_EQ(root.read("/usr/app/system.cfg.bad").size(), 100u * 1024);
}

TEST(AtomicFile, WhatCannotBeReadIsMovedAsideAndNothingIsNotKept) {
    TempRoot root({}, TempRoot::Start::First);
    // A folder where the file should be cannot be read as one: it is moved aside whole.
    std::filesystem::create_directories(root.path("/usr/app/system.cfg/inner"));
    EXPECT_TRUE(PF_KeepFileAside(root.path("/usr/app/system.cfg"), 1024));
    EXPECT_FALSE(std::filesystem::exists(root.path("/usr/app/system.cfg")));
    EXPECT_TRUE(std::filesystem::is_directory(root.path("/usr/app/system.cfg.bad/inner")));
    EXPECT_FALSE(PF_KeepFileAside(root.path("/usr/app/missing.cfg"), 1024));
    EXPECT_FALSE(PF_KeepFileAside("", 1024));
}

// A damaged file of any size gives a copy no bigger than its store can hold, and a copy is made
// only while the volume keeps room for the store's next save beside it.
TEST(AtomicFile, ACopyAsideHoldsAtMostWhatItsStoreCanAndLeavesRoomForASave) {
    TempRoot root;
    constexpr std::uint64_t kMost = 1000;
    const std::string file = root.path("/usr/mnt/userdata/list.dat");
    std::string big;
    for (int i = 0; i < 64 * 1024; ++i) big += static_cast<char>('a' + i % 26);
    const std::string small = big.substr(0, 300);
    struct Case {
        const char* what;
        const std::string& damaged;
        std::uint64_t free;  // of /usr/mnt
        bool kept;
    };
    const Case cases[] = {
        {"a big file, room for its cut copy and a save", big, PF_DISK_MARGIN + kMost + kMost + 1, true},
        {"a big file, no room for a save beside its copy", big, PF_DISK_MARGIN + kMost + kMost, false},
        {"a small file, room for it and a save", small, PF_DISK_MARGIN + 300 + kMost + 1, true},
        {"a small file, no room for a save beside it", small, PF_DISK_MARGIN + 300 + kMost, false},
        {"a full volume", small, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root.write("/usr/mnt/userdata/list.dat", c.damaged);
        root.write("sim/capacity", "/usr/mnt 134217728 " + std::to_string(c.free) + "\n");
        std::filesystem::remove(file + ".bad");
        EXPECT_EQ(PF_KeepFileAside(file, kMost), c.kept);
        EXPECT_EQ(std::filesystem::exists(file + ".bad"), c.kept);
        if (c.kept) {
            EXPECT_TRUE(root.read("/usr/mnt/userdata/list.dat.bad") == c.damaged.substr(0, kMost));
        }
        EXPECT_TRUE(root.read("/usr/mnt/userdata/list.dat") == c.damaged) << "the file stays until replaced";
    }
}

TEST(StoredFile, AReadTellsAMissingFileFromOneThatCannotBeRead) {
    TempRoot root;
    root.write("/usr/mnt/userdata/list.dat", "0123456789");
    root.write("/usr/mnt/userdata/locked.dat", "secret");
    ASSERT_EQ(chmod(root.path("/usr/mnt/userdata/locked.dat").c_str(), 0), 0);
    std::filesystem::create_directories(root.path("/usr/mnt/userdata/folder.dat"));
    struct Case {
        const char* what;
        const char* path;
        PF_StoredRead want;
        std::string bytes;
    };
    const Case cases[] = {
        {"a file, up to the bound", "/usr/mnt/userdata/list.dat", PF_StoredRead::Read, "0123"},
        {"nothing there", "/usr/mnt/userdata/none.dat", PF_StoredRead::Missing, ""},
        {"no folder there", "/usr/mnt/nothing/none.dat", PF_StoredRead::Missing, ""},
        {"a folder", "/usr/mnt/userdata/folder.dat", PF_StoredRead::Unreadable, ""},
        {"no right to read it", "/usr/mnt/userdata/locked.dat", PF_StoredRead::Unreadable, ""},
    };
    // The cases run as on the unit, without the right to read past a file's mode.
    const ProgramResult run = RunWithoutFileRights([&] {
        for (const Case& c : cases) {
            std::string bytes = "stale";
            EXPECT_EQ(PF_ReadStoredFile(root.path(c.path), 4, bytes), c.want) << c.what;
            EXPECT_EQ(bytes, c.bytes) << c.what;
        }
        return testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The kernel refuses an open or a read for a while when the process or the system is short of
// file handles or memory: such a refusal is tried again, a few times at most, and one that stays
// is told apart from a file that cannot be read, with one line while its cause lasts. Any other
// error is not retried.
TEST(StoredFile, APassingRefusalIsTriedAgainAndOneThatStaysIsToldApart) {
    TempRoot root;
    const std::string file = root.path("/usr/mnt/userdata/list.dat");
    root.write("/usr/mnt/userdata/list.dat", "0123456789");
    using At = RefusedReads::At;
    struct Case {
        const char* what;
        At at;
        int error;
        int times;
        PF_StoredRead want;
        int opens;
        bool said = false;  // a refusal whose cause differs from the one said before
    };
    constexpr int kForGood = RefusedReads::kForGood;
    const Case cases[] = {
        {"out of file handles, once", At::Open, EMFILE, 1, PF_StoredRead::Read, 2},
        {"the system out of file handles, twice", At::Open, ENFILE, 2, PF_StoredRead::Read, 3},
        {"out of memory at the read, four times", At::Read, ENOMEM, 4, PF_StoredRead::Read, 5},
        {"out of file handles for good", At::Open, EMFILE, kForGood, PF_StoredRead::Unavailable, 5, true},
        {"the system out of file handles for good", At::Open, ENFILE, kForGood, PF_StoredRead::Unavailable, 5,
         true},
        {"out of memory for good", At::Open, ENOMEM, kForGood, PF_StoredRead::Unavailable, 5, true},
        {"out of memory at every read, as before", At::Read, ENOMEM, kForGood, PF_StoredRead::Unavailable, 5},
        {"no right to open it", At::Open, EACCES, kForGood, PF_StoredRead::Unreadable, 1},
        {"an I/O error", At::Read, EIO, kForGood, PF_StoredRead::Unreadable, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = "stale";
        testing::internal::CaptureStdout();
        int opens = 0;
        {
            const RefusedReads refused(c.at, c.error, c.times);
            EXPECT_EQ(PF_ReadStoredFile(file, 4, bytes), c.want);
            opens = refused.opens();
        }
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(opens, c.opens);
        EXPECT_EQ(bytes, c.want == PF_StoredRead::Read ? "0123" : "");
        if (c.said) {
            EXPECT_EQ(said,
                      file + " could not be read for now (" + std::strerror(c.error) + "): left as it is\n");
        } else {
            EXPECT_EQ(said, "");
        }
    }
    EXPECT_EQ(root.read("/usr/mnt/userdata/list.dat"), "0123456789");
}

// A file refused at every read while the process is out of file handles is said once, however
// often it is read meanwhile, and once more when it can be read again; a new refusal after that
// is said again.
TEST(StoredFile, AFileRefusedAtEveryReadIsSaidOnceUntilItCanBeReadAgain) {
    TempRoot root;
    const std::string file = root.path("/usr/app/default.cfg");
    root.write("/usr/app/default.cfg", "[skin]\n");
    const std::string refusedLine = file + " could not be read for now (Too many open files): left as it is\n";
    const auto reads = [&](int times, bool refused) {
        testing::internal::CaptureStdout();
        {
            std::optional<RefusedReads> refusal;
            if (refused) refusal.emplace(RefusedReads::At::Open, EMFILE);
            std::string bytes;
            for (int i = 0; i < times; ++i) PF_ReadStoredFile(file, 64, bytes);
        }
        return testing::internal::GetCapturedStdout();
    };
    EXPECT_EQ(reads(4, true), refusedLine);
    EXPECT_EQ(reads(2, true), "") << "the same cause, still lasting";
    EXPECT_EQ(reads(2, false), file + " can be read again\n");
    EXPECT_EQ(reads(2, false), "");
    EXPECT_EQ(reads(2, true), refusedLine);
}

// Lines of two threads: one saying that files could not be read for now, one writing on the
// standard error as perror does, both onto one pipe as the station's console is. Every line
// arrives whole, however the standard output buffers.
TEST(Console, LinesOfTwoThreadsArriveWhole) {
    TempRoot root;
    const std::string folder = root.path("/usr/mnt/userdata/");
    constexpr int kReaders = 8, kFilesEach = 6;
    const std::string name(80, 'n');
    const std::string otherLine = "another thread's line on the standard error, written as perror writes it";
    const ProgramResult run = RunWithoutFileRights([&] {
        std::setvbuf(stdout, nullptr, _IOFBF, 4096);  // as for a pipe
        const RefusedReads refused(RefusedReads::At::Open, EMFILE);
        std::atomic<bool> reading{true};
        std::thread other([&] {
            while (reading) {
                std::fprintf(stderr, "%s\n", otherLine.c_str());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        std::vector<std::thread> readers;
        for (int r = 0; r < kReaders; ++r)
            readers.emplace_back([&, r] {
                std::string bytes;
                for (int f = 0; f < kFilesEach; ++f)
                    PF_ReadStoredFile(folder + name + std::to_string(r * kFilesEach + f), 8, bytes);
            });
        for (std::thread& t : readers) t.join();
        reading = false;
        other.join();
        return 0;
    });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::set<std::string> said;
    std::istringstream out(run.output);
    for (std::string line; std::getline(out, line);) {
        if (line == otherLine) continue;
        const std::string tail = " could not be read for now (Too many open files): left as it is";
        const bool whole = line.starts_with(folder + name) && line.ends_with(tail);
        EXPECT_TRUE(whole) << "a line cut into: " << line;
        if (whole) said.insert(line);
    }
    EXPECT_EQ(said.size(), static_cast<std::size_t>(kReaders * kFilesEach));
}

// A save killed while it writes leaves its temporary file beside the file; a start removes such
// files and nothing else: not other names, not folders, not what a link points to, not what lies
// below the folder unless asked.
TEST(AtomicFile, AStartRemovesTheTemporaryFilesOfSavesCutShortAndNothingElse) {
    TempRoot root;
    const std::string folder = root.path("/usr/mnt/userdata");
    const std::string file = folder + "/list.dat";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(PF_WriteFileAtomic(file, "old", 0600));
    // A save that the file size limit kills part-way (SIGXFSZ), as a kill or a power cut would.
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit lim{4096, 4096}, noCore{0, 0};
        setrlimit(RLIMIT_FSIZE, &lim);
        setrlimit(RLIMIT_CORE, &noCore);
        PF_WriteFileAtomic(file, std::string(8192, 'n'), 0600);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    std::vector<std::string> cutShort;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != "list.dat") cutShort.push_back(entry.path());
    ASSERT_EQ(cutShort.size(), 1u) << "the killed save's temporary file";

    const std::vector<std::string> leftOvers = {"/usr/mnt/userdata/list.dat.bad.tmpa1B2c3",
                                                "/usr/mnt/userdata/system.cfg.tmpZZZZZZ"};
    const std::vector<std::string> others = {"/usr/mnt/userdata/list.dat.tmp",
                                             "/usr/mnt/userdata/list.dat.tmpABCDE",
                                             "/usr/mnt/userdata/list.dat.tmpABCDEFG",
                                             "/usr/mnt/userdata/list.dat.tmpAB_DEF",
                                             "/usr/mnt/userdata/.tmpABCDEF",
                                             "/usr/mnt/userdata/list.dat.TMPABCDEF",
                                             "/usr/mnt/userdata/sub/list.dat.tmpABCDEF",
                                             "/tmp/outside.tmpABCDEF"};
    for (const auto& path : leftOvers) root.write(path, "x");
    for (const auto& path : others) root.write(path, "x");
    std::filesystem::create_directories(folder + "/folder.tmpABCDEF");
    std::filesystem::create_symlink(root.path("/tmp/outside.tmpABCDEF"), folder + "/link.tmpABCDEF");

    EXPECT_EQ(PF_RemoveLeftOverTemporaries(folder, false), 3u);
    EXPECT_FALSE(std::filesystem::exists(cutShort[0]));
    for (const auto& path : leftOvers) EXPECT_FALSE(std::filesystem::exists(root.path(path))) << path;
    for (const auto& path : others) EXPECT_TRUE(std::filesystem::exists(root.path(path))) << path;
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/folder.tmpABCDEF"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/link.tmpABCDEF"));
    EXPECT_EQ(root.read("/usr/mnt/userdata/list.dat"), "old");

    EXPECT_EQ(PF_RemoveLeftOverTemporaries(folder, true), 1u);
    EXPECT_FALSE(std::filesystem::exists(root.path("/usr/mnt/userdata/sub/list.dat.tmpABCDEF")));
    EXPECT_TRUE(std::filesystem::exists(root.path("/tmp/outside.tmpABCDEF")));
}

TEST(AtomicFile, RewriteInPlaceKeepsExactlyTheNewBytesInTheSameFile) {
    TempRoot root;
    std::filesystem::create_directories(root.path("/opt/store"));
    const std::string file = root.path("/opt/store/state");
    ASSERT_TRUE(PF_RewriteFileInPlace(file, "a much longer first text\n", 0640));
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    EXPECT_EQ(before.st_mode & 0777, 0640u);
    for (const char* text : {"short\n", "", "longer than short\n"}) {
        ASSERT_TRUE(PF_RewriteFileInPlace(file, text, 0644));
        EXPECT_EQ(root.read("/opt/store/state"), text);
    }
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a replacement";
    EXPECT_FALSE(PF_RewriteFileInPlace(root.path("/no/such/folder/x"), "x", 0644));
}

// A lasting condition of a subject is said when it begins and again only when its cause changes
// or once it is over; other subjects are apart.
TEST(Console, ALastingConditionIsSaidOnceUntilItsCauseChangesOrItIsOver) {
    enum Kind { Lasting, Over };
    struct Step {
        Kind kind;
        const char* subject;
        int cause;
        const char* said;
    };
    const Step steps[] = {
        {Lasting, "port 5160", EADDRINUSE, "port 5160 held\n"},
        {Lasting, "port 5160", EADDRINUSE, ""},
        {Lasting, "port 5165", EADDRINUSE, "port 5165 held\n"},
        {Lasting, "port 5160", EMFILE, "port 5160 held\n"},
        {Lasting, "port 5160", EMFILE, ""},
        {Over, "port 5160", 0, "port 5160 over\n"},
        {Over, "port 5160", 0, ""},
        {Over, "port 5161", 0, ""},
        {Lasting, "port 5160", EMFILE, "port 5160 held\n"},
        {Over, "port 5165", 0, "port 5165 over\n"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        testing::internal::CaptureStdout();
        if (step.kind == Lasting)
            PF_SayLasting(step.subject, step.cause, "%s held\n", step.subject);
        else
            PF_SayOver(step.subject, "%s over\n", step.subject);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), step.said) << "step " << i;
    }
    PF_SayOver("port 5160", "%s", "");
}

TEST(Console, TracesArePrintedOnlyWhenVerbose) {
    const ScopedQuietConsole restoresTheTestDefault;
    struct Case {
        const char* verbose;  // nullptr: not set
        bool printed;
    };
    const Case cases[] = {{nullptr, false}, {"0", false}, {"yes", false}, {"1", true}};
    for (const auto& c : cases) {
        if (c.verbose != nullptr)
            setenv("VALLORN_VERBOSE", c.verbose, 1);
        else
            unsetenv("VALLORN_VERBOSE");
        testing::internal::CaptureStdout();
        PF_Trace("trace %d\n", 7);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed ? "trace 7\n" : "")
            << (c.verbose ? c.verbose : "unset");
    }
}

// The root layer's stores shared by threads (the lines said, the clock's offset, the libraries
// opened) are still whole for a thread that uses them while the program's exit handlers run, as
// the simulated camera's thread does until its device closes.
TEST(RootStores, AThreadUsingOneWhileTheProgramExitsFindsItWhole) {
    TempRoot root;
    root.write("sim/clock", "0\n");
    struct Case {
        const char* store;
        void (*use)();
    };
    const Case cases[] = {
        {"lines said", [] { PF_SayOver("sim/camera", "%s", ""); }},
        {"clock",
         [] {
             timeval now{};
             PF_GetTimeOfDay(&now);
         }},
        {"libraries", [] { PF_OpenLibrary("libvallorn-none.so.0"); }},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(
            {
                c.use();  // the store is made before the exit handlers are set going
                std::thread([&c] {
                    for (;;) c.use();
                }).detach();
                std::exit(0);
            },
            testing::ExitedWithCode(0), "")
            << c.store;
}

// Keys and touches written into the input FIFOs are taken while the process that marked them
// taken runs and reads them: not before its mark, not after it took the mark back, and not once
// it has ended (killed, its mark left behind), however long before it is reaped.
TEST(InputDevices, AreTakenOnlyWhileTheMarkingProcessRunsAndReadsThem) {
    TempRoot root;
    const int keys = open(root.path("/dev/input/event1").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int touches = open(root.path("/dev/input/event0").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(keys, 0);
    ASSERT_GE(touches, 0);
    EXPECT_FALSE(PF_InputTaken()) << "read, but not taken yet";
    PF_MarkInputTaken(true);
    EXPECT_TRUE(PF_InputTaken());

    // Another process takes back no mark it did not make.
    pid_t other = fork();
    if (other == 0) {
        PF_MarkInputTaken(false);
        _exit(0);
    }
    ASSERT_EQ(waitpid(other, nullptr, 0), other);
    EXPECT_TRUE(PF_InputTaken());
    PF_MarkInputTaken(false);
    EXPECT_FALSE(PF_InputTaken());

    // A process that marked them and ended, reaped or not.
    other = fork();
    if (other == 0) {
        PF_MarkInputTaken(true);
        _exit(0);
    }
    siginfo_t ended{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(other), &ended, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(PF_InputTaken()) << "ended, not yet reaped";
    ASSERT_EQ(waitpid(other, nullptr, 0), other);
    EXPECT_FALSE(PF_InputTaken()) << "ended";

    // Marked, but nothing reads them any more.
    PF_MarkInputTaken(true);
    close(keys);
    close(touches);
    EXPECT_FALSE(PF_InputTaken());
    PF_MarkInputTaken(false);
}

// The base folders, folder chains and the user volume on a device root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "osa_dir.h"
#include "osa_file.h"
#include "temp_root.h"
#include "without_file_rights.h"

namespace {

bool IsDir(const std::string& hostPath) {
    struct stat st {};
    return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Runs the test inside a folder and returns to where it was.
class WorkingDir {
public:
    explicit WorkingDir(const std::string& dir) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingDir() { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};

}  // namespace

TEST(CreateDirEx, CreatesEveryMissingFolderOfTheChain) {
    struct Case {
        std::string path;
        int want;
        std::string made;  // root-relative folder that must exist afterwards
    };
    const Case cases[] = {
        {"/usr/mnt/userdata/", 1, "/usr/mnt/userdata"},
        {"/tmp/a/b/c", 1, "/tmp/a/b/c"},
        {"/tmp//double//slash/", 1, "/tmp/double/slash"},
        {"/opt", 1, "/opt"},  // already there
        {"rel", 1, "work/rel"},
        {"rel/x/y/", 1, "work/rel/x/y"},
        {"./result.cfg", 1, "work/result.cfg"},
        {"/tmp/file/below", 0, ""},
        {"/tmp/" + std::string(251, 'n'), 0, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        TempRoot root;
        root.write("/tmp/file", "not a folder");
        std::filesystem::create_directory(root.path("work"));
        WorkingDir cwd(root.path("work"));
        EXPECT_EQ(CreateDirEx(c.path.c_str()), c.want) << c.path;
        if (!c.made.empty()) {
            EXPECT_TRUE(IsDir(root.path(c.made))) << c.path;
        }
    }
    EXPECT_EQ(CreateDirEx(nullptr), 0);
}

TEST(CreateDir, MakesOneFolderWithMode0755) {
    TempRoot root;
    umask(022);
    EXPECT_EQ(CreateDir("/tmp/one"), 1);
    struct stat st {};
    ASSERT_EQ(stat(root.path("/tmp/one").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(CreateDir("/tmp/one"), 0);
    EXPECT_EQ(CreateDir("/tmp/missing/two"), 0);
    EXPECT_EQ(CreateDir(nullptr), 0);
    EXPECT_EQ(OSA_DirIsExist("/tmp/one"), 1);
    root.write("/tmp/plain", "x");
    EXPECT_EQ(OSA_DirIsExist("/tmp/plain"), 0);
    EXPECT_EQ(OSA_DirIsExist(nullptr), 0);
}

TEST(BaseDirs, UserDirAndCardFolderAreMadeUnderTheRoot) {
    TempRoot root;
    EXPECT_STREQ(OSA_GetUserDir(), "/usr/mnt/userdata/");
    EXPECT_TRUE(IsDir(root.path("sim/mtd/mtd6/userdata")));  // /usr/mnt is the user flash
    std::filesystem::remove(root.path("/vfat"));
    EXPECT_STREQ(OSA_GetVFAT(), "/vfat");
    EXPECT_TRUE(IsDir(root.path("/vfat")));

    const int fd = OSA_FileOpen("/usr/mnt/userdata/x", OSA_FILE_CREATE_NEW, OSA_FILE_WRITE);
    ASSERT_GE(fd, 0);
    OSA_FileClose(fd);
    EXPECT_TRUE(std::filesystem::exists(root.path("sim/mtd/mtd6/userdata/x")));
}

TEST(BaseDirs, UserDirIsEmptyWhenItCannotBeMade) {
    TempRoot root;
    std::filesystem::remove(root.path("/usr/mnt"));
    root.write("/usr/mnt", "a file where the volume should be");
    EXPECT_STREQ(OSA_GetUserDir(), "");
}

// A process out of file handles still finds its folders: one that is there is never taken for a
// missing one (which a store would then fail to make, and start without), and one that is not
// there stays missing.
TEST(BaseDirs, OutOfFileHandlesTheFoldersThatAreThereAreFound) {
    TempRoot root;
    root.write("/usr/mnt/userdata/blackwhitelist/blacklist.dat", "7");
    const ProgramResult run = RunAtTheOpenFileLimit([] {
        EXPECT_EQ(OSA_DirIsExist("/usr/mnt/userdata/blackwhitelist"), 1);
        EXPECT_EQ(OSA_DirIsExist("/usr/mnt/userdata/blackwhitelist/blacklist.dat"), 0);
        EXPECT_EQ(OSA_DirIsExist("/usr/mnt/userdata/missing"), 0);
        EXPECT_STREQ(OSA_GetUserDir(), "/usr/mnt/userdata/");
        EXPECT_EQ(CreateDirEx("/usr/mnt/userdata/blackwhitelist/"), 1);
        return testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(BaseDirs, WorkDirIsTheApplicationFolderAndBecomesTheWorkingDir) {
    TempRoot root;
    const std::string want = root.path("/usr/app/");
    const std::string saved = std::filesystem::current_path();
    EXPECT_EQ(OSA_GetWorkDir(), want);
    EXPECT_EQ(std::filesystem::current_path().string() + "/", want);
    EXPECT_EQ(OSA_GetWorkDir(), want);  // cached
    std::filesystem::current_path(saved);
}

// A process that goes on under another root (the next test of a program) works in that root's
// folder, never in the last one's, which is gone.
TEST(BaseDirs, WorkDirFollowsTheRootFromOneToTheNext) {
    const std::string saved = std::filesystem::current_path();
    for (int i = 0; i < 2; ++i) {
        TempRoot root;
        const std::string want = root.path("/usr/app/");
        EXPECT_EQ(OSA_GetWorkDir(), want) << "root " << i;
        EXPECT_EQ(std::filesystem::current_path().string() + "/", want) << "root " << i;
    }
    std::filesystem::current_path(saved);
}

TEST(MountUserVolum, UnmountsAndMountsTheUserFlash) {
    TempRoot root;
    root.write("sim/mtd/mtd6/kept", "data");
    EXPECT_EQ(OSA_MountUserVolum(0), 0);
    EXPECT_EQ(root.read("/usr/mnt/kept"), "");
    EXPECT_EQ(OSA_MountUserVolum(1), 0);
    EXPECT_EQ(root.read("/usr/mnt/kept"), "data");
}

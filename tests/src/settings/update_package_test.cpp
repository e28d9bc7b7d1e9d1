// The update packages on the SD card: the name rules of both kinds under both protocols, the
// search over a card's folder, the stored path and version, the room an update needs, and the
// update script's call.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "installable_package.h"
#include "main.h"
#include "osa_file.h"
#include "temp_root.h"
#include "updatefirmware.h"
#include "vallorn_update.h"

namespace {

// Stored before a rule or a search runs, so a call that finds nothing can be told from one that
// overwrote or cleared the stored texts.
constexpr const char* kUnchanged = "/vfat/before";
constexpr const char* kUnchangedVer = "before";

class UpdatePackage : public testing::Test {
protected:
    // The stored path and version live outside the fixture and outlast a test, so both start from
    // the known texts here.
    void SetUp() override { Remember(kUnchanged, kUnchangedVer); }
    // Puts back Vallorn as well as empty texts: tests that choose no protocol, such as the card
    // searches with RDW52 names, count on protocol 0.
    void TearDown() override {
        SetSystemProtocol(0);
        Remember("", "");
    }
    static void Remember(const char* path, const char* version) {
        SetUpdatePackageName(path);
        SetUpdatePackageVer(version);
    }
    // An assertion that fails in a helper ends the helper alone, so the calling test would still
    // run on without a card.
    void MountCard() const { ASSERT_EQ(OSA_MountVFat("/dev/mmcblk0p1", 1), 1); }
    // Writes into the folder behind the card, which appears under /vfat once mounted. It works
    // before or after MountCard; the long-path test adds its second file after mounting.
    void OnCard(const std::string& name) const { root_.write("sim/sdcard/" + name, UpdatePackageBytes()); }

    // Built anew for each test along with the fixture, so files put on one test's card do not
    // reach the next.
    TempRoot root_{{"--sdcard"}};
};

// The version doubles as the verdict: a text means the rule must return 1 and store that version,
// null means it must return 0 and store nothing.
struct NameCase {
    int protocol;  // 1 Keltix, 0 Vallorn
    const char* path;
    const char* version;  // null: no match
};

// Runs one rule on one path and checks the return value and both stored texts together. For
// "/vfat/KTV52_x_filesystem.img" with version "KTV52_x" the rule must return 1, store the whole
// path and store "KTV52_x". It leaves the case's protocol set when it returns.
void ExpectRule(int (*rule)(const char*), const NameCase& c) {
    SetSystemProtocol(c.protocol);
    // Reset for every case, as a path stored by the case before could otherwise pass for a match
    // of this one.
    SetUpdatePackageName(kUnchanged);
    SetUpdatePackageVer(kUnchangedVer);
    SCOPED_TRACE(std::string(c.path) + (c.protocol == 1 ? " (Keltix)" : " (Vallorn)"));
    EXPECT_EQ(rule(c.path), c.version != nullptr ? 1 : 0);
    EXPECT_STREQ(GetUpdatePackageName(), c.version != nullptr ? c.path : kUnchanged);
    EXPECT_STREQ(GetUpdatePackageVer(), c.version != nullptr ? c.version : kUnchangedVer);
}

TEST_F(UpdatePackage, ApplicationPackagesAreKnownByTheProtocolsModel) {
    // In the full names the version is the part after the second underscore:
    // RDW52_indoor_V1.56_TIDM365_update.img gives V1.56, and a name lacking that part is refused.
    // Some paths stand under both protocols with opposite verdicts, so the model alone decides
    // there. The %s and %n in a name must come back as plain text, not act as a format.
    const NameCase cases[] = {
        {1, "/vfat/KTV52_indoor_V1.56_TIDM365_update.img", "V1.56"},
        {0, "/vfat/KTV52_indoor_V1.56_TIDM365_update.img", nullptr},
        {0, "/vfat/RDW52_indoor_V1.56_TIDM365_update.img", "V1.56"},
        {1, "/vfat/RDW52_indoor_V1.56_TIDM365_update.img", nullptr},
        {1, "/vfat/KTV52_V1_update.img", nullptr},
        {1, "/vfat/KTV52_update.img.img", nullptr},
        {1, "/vfat/KTV52_indoor_V1.56_TIDM365_update.IMG", nullptr},
        {1, "/vfat/x_KTV52_indoor_V1.56_TIDM365_update.img", nullptr},
        {1, "/vfat/KTV52_indoor_TIDM365_update.img", nullptr},
        {0, "/vfat/RDW52_a%s_V1%n_TIDM365_update.img", "V1%n"},
        {0, "RDW52_indoor_V2_TIDM365_update.img", "V2"},
        // The test fixture's packages, Vallorn only: any name holding its model.
        {0, "/vfat/RDW18_x_V2.0_TIDM365_update.img", "V2.0"},
        {0, "/vfat/pcba_RDW18.img", "pcba_RDW18.img"},
        {1, "/vfat/pcba_RDW18.img", nullptr},
    };
    for (const auto& c : cases) ExpectRule(IsUpdatePackageName, c);
    // The null path is tried once, under Keltix, the protocol left by the last case.
    EXPECT_EQ(IsUpdatePackageName(nullptr), 0);
}

TEST_F(UpdatePackage, FileSystemPackagesAreKnownUnderBothProtocols) {
    for (int protocol : {0, 1}) {
        // Built inside the loop because the protocol is part of each case. For a model name the
        // version is the text before "_filesystem.img"; for the tar kind it is the file name
        // without ".tar", and the name must begin with "filesystem".
        const NameCase cases[] = {
            {protocol, "/vfat/KTV52_x_filesystem.img", "KTV52_x"},
            {protocol, "/vfat/RDW52_x_filesystem.img", "RDW52_x"},
            {protocol, "/vfat/KTV52_filesystem.img.img", nullptr},
            {protocol, "/vfat/KTV52_x_filesystem.IMG", nullptr},
            {protocol, "/vfat/filesystem_V2.tar", "filesystem_V2"},
            {protocol, "/vfat/filesystem_V2.img", nullptr},
            {protocol, "/vfat/my_filesystem_V2.tar", nullptr},
        };
        for (const auto& c : cases) ExpectRule(IsUpateFileSystem, c);
    }
    EXPECT_EQ(IsUpateFileSystem(nullptr), 0);
}

TEST_F(UpdatePackage, StoredTextsAreCutToTheirBuffersAndKeptAsGiven) {
    // 6 characters of folder and 294 of name make 300, more than the 256 that are kept. The
    // version has its own limit, 299 of the 400 given.
    const std::string longPath = "/vfat/" + std::string(294, 'p');
    const std::string longVer(400, 'v');
    Remember(longPath.c_str(), longVer.c_str());
    EXPECT_EQ(GetUpdatePackageName(), longPath.substr(0, 256));
    EXPECT_EQ(GetUpdatePackageVer(), longVer.substr(0, 299));
    // Percent signs must survive storing, which they would not if the text were used as a format
    // string.
    Remember("/vfat/100%_%s.img", "V%d");
    EXPECT_STREQ(GetUpdatePackageName(), "/vfat/100%_%s.img");
    EXPECT_STREQ(GetUpdatePackageVer(), "V%d");
    // Null empties both texts instead of leaving the earlier ones in place.
    Remember(nullptr, nullptr);
    EXPECT_STREQ(GetUpdatePackageName(), "");
    EXPECT_STREQ(GetUpdatePackageVer(), "");
}

// The last match in the folder's own order stays stored.
TEST_F(UpdatePackage, TheSearchKeepsTheLastMatchOfTheCard) {
    // Three names match under Vallorn, so the order counts; the Keltix package and the plain image
    // must be passed over.
    const char* names[] = {"RDW52_a_V1.0_TIDM365_update.img", "RDW52_b_V2.0_TIDM365_update.img",
                           "RDW52_c_V3.0_TIDM365_update.img", "KTV52_d_V4.0_TIDM365_update.img", "notes.img"};
    for (const char* n : names) OnCard(n);
    MountCard();
    std::string last;
    // A directory is listed in no promised order, so the expected winner is found by walking the
    // same folder rather than by assuming V3.0 comes last.
    for (const auto& e : std::filesystem::directory_iterator(root_.path("sim/sdcard")))
        if (e.path().filename().string().rfind("RDW52", 0) == 0) last = e.path().filename();
    EXPECT_EQ(check_update_package("/vfat"), 0);
    EXPECT_EQ(GetUpdatePackageName(), "/vfat/" + last);
    // "RDW52_a_" is 8 characters long, so the 4 from position 8 are the version: V2.0 for the b
    // package.
    EXPECT_EQ(GetUpdatePackageVer(), last.substr(8, 4));
    // The file-system search takes none of them.
    EXPECT_EQ(check_update_filesystem_package("/vfat"), -1);
    // A search without a match must keep the earlier result, not clear it.
    EXPECT_EQ(GetUpdatePackageName(), "/vfat/" + last);
}

TEST_F(UpdatePackage, TheSearchFindsFileSystemPackagesApartFromApplicationOnes) {
    OnCard("RDW52_a_V1.0_TIDM365_update.img");
    OnCard("filesystem_V7.tar");
    MountCard();
    EXPECT_EQ(check_update_filesystem_package("/vfat"), 0);
    EXPECT_STREQ(GetUpdatePackageName(), "/vfat/filesystem_V7.tar");
    EXPECT_STREQ(GetUpdatePackageVer(), "filesystem_V7");
}

TEST_F(UpdatePackage, PathsLongerThanTheBufferAreLeftOutOfTheSearch) {
    const std::string tail = "_V1_TIDM365_update.img";
    // Builds a name whose full path under /vfat has exactly the given length: one 6 is "/vfat/",
    // the other "RDW52_". With the 22 characters of the tail, 257 leaves 223 x's. The length must
    // be at least 34, or the unsigned subtraction wraps.
    const auto named = [&](std::size_t pathLength) {
        return "RDW52_" + std::string(pathLength - 6 - 6 - tail.size(), 'x') + tail;  // "/vfat/" first
    };
    OnCard(named(257));
    MountCard();
    // The setter would cut a 257-character path to one that names no file, so the search has to
    // skip it instead.
    EXPECT_EQ(check_update_package("/vfat"), -1);
    EXPECT_STREQ(GetUpdatePackageName(), kUnchanged);
    OnCard(named(256));
    // The longer file is still on the card, so this also shows that it does not stop the search
    // from taking the 256-character one.
    EXPECT_EQ(check_update_package("/vfat"), 0);
    EXPECT_EQ(GetUpdatePackageName(), "/vfat/" + named(256));
}

TEST_F(UpdatePackage, NoCardOrNoMatchLeavesTheStoredPackage) {
    OnCard("RDW52_a_V1.0_TIDM365_update.img");
    // The package is already written, but /vfat does not show the card until it is mounted.
    EXPECT_EQ(check_update_package("/vfat"), -1) << "not mounted";
    EXPECT_EQ(check_update_package("/vfat/no-such-folder"), -1);
    EXPECT_EQ(check_update_package(nullptr), -1);
    SetSystemProtocol(1);
    MountCard();
    EXPECT_EQ(check_update_package("/vfat"), -1) << "a Vallorn package under Keltix";
    EXPECT_STREQ(GetUpdatePackageName(), kUnchanged);
    EXPECT_STREQ(GetUpdatePackageVer(), kUnchangedVer);
}

TEST_F(UpdatePackage, AnUpdateNeedsTwiceThePackagesSizeInKiB) {
    constexpr std::uint64_t kMiB = 1024 * 1024, kBlock = 4096;
    struct Case {
        std::uint64_t freeBlocks, packageSize;
        int verdict;
    };
    // The package size is doubled first and then counted in whole KiB: 511 bytes give 1022, which
    // is 0 KiB, while 512 give 1024, which is 1 KiB and more than the none free. 3 GiB doubled is
    // 6442450944 bytes, too many for 32 bits.
    const Case cases[] = {
        {1023, 10 * kMiB, -1},  // 4092 KiB free, 20480 needed
        {1023, 1 * kMiB, 0},    // 2048 needed
        {5120, 10 * kMiB, 0},   // exactly the 20480 needed
        {5119, 10 * kMiB, -1},
        {1572864, 3072 * kMiB, 0},  // 3 GiB: 6291456 KiB needed, none lost to 32 bits
        {1572863, 3072 * kMiB, -1},
        {0, 511, 0},  // under 1 KiB needed counts as none
        {0, 512, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateSpaceVerdict(c.freeBlocks * kBlock, c.packageSize), c.verdict)
            << c.freeBlocks << " blocks free for " << c.packageSize;
}

// The root file system's free space as the volume reports it (sizes set in sim/capacity), the
// package's size in full.
TEST_F(UpdatePackage, TheSpaceCheckReadsThePackageAndTheRootFileSystem) {
    constexpr std::uint64_t kMiB = 1024 * 1024;
    // Puts a package of the wanted size on the card and returns its path as seen through the
    // mount. Growing the file leaves a hole, so 3 GiB take hardly any disk.
    const auto package = [&](const std::string& name, std::uint64_t size) {
        OnCard(name);
        std::filesystem::resize_file(root_.path("sim/sdcard/" + name), size);  // sparse
        return "/vfat/" + name;
    };
    MountCard();
    const std::string small = package("RDW52_a_V1_TIDM365_update.img", 1 * kMiB);
    const std::string big = package("RDW52_b_V1_TIDM365_update.img", 10 * kMiB);
    const std::string huge = package("RDW52_c_V1_TIDM365_update.img", 3072 * kMiB);
    // The card has 4 GiB free, plenty for the 20 MiB that the big package needs, so its refusal
    // shows that the root's free space decides.
    root_.write("sim/capacity", "/ 67108864 4190208\n/vfat 8589934592 4294967296\n");  // 1023 blocks of 4 KiB
    EXPECT_EQ(check_remaining_space_for_update(small.c_str()), 0);
    EXPECT_EQ(check_remaining_space_for_update(big.c_str()), -1);
    // Exactly twice 3 GiB is free here; the next capacity is 1024 bytes less and must be refused.
    root_.write("sim/capacity", "/ 17179869184 6442450944\n");
    EXPECT_EQ(check_remaining_space_for_update(huge.c_str()), 0);
    root_.write("sim/capacity", "/ 17179869184 6442449920\n");
    EXPECT_EQ(check_remaining_space_for_update(huge.c_str()), -1);
    EXPECT_EQ(check_remaining_space_for_update("/vfat/missing.img"), -1);
    EXPECT_EQ(check_remaining_space_for_update(nullptr), -1);
}

// The script's status is the outcome, which the root's script also records after its arguments;
// a path without a folder runs nothing.
TEST_F(UpdatePackage, TheUpdateScriptTellsItsOutcome) {
    struct Case {
        const char* path;
        bool onCard;
        int result;
        const char* logged;
    };
    // The script is given the folder and the file name apart. $ROOT stands for this run's
    // temporary folder, which is not known until the test runs.
    const Case cases[] = {
        {"/vfat/RDW52_a_V1.0_TIDM365_update.img", true, 0,
         "2\n$ROOT/vfat\nRDW52_a_V1.0_TIDM365_update.img\ninstalled\n"},
        {"/vfat/RDW52_b_V1.0_TIDM365_update.img", false, -1,
         "2\n$ROOT/vfat\nRDW52_b_V1.0_TIDM365_update.img\nrefused: no package "
         "RDW52_b_V1.0_TIDM365_update.img\n"},
        {"RDW52_a_V1.0_TIDM365_update.img", true, -1, ""},
    };
    OnCard("RDW52_a_V1.0_TIDM365_update.img");
    MountCard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The case without a folder expects an empty log, which the lines of the case before would
        // spoil.
        std::filesystem::remove(root_.path("sim/update.log"));
        SetUpdatePackageName(c.path);
        testing::internal::CaptureStdout();
        EXPECT_EQ(RunUpdateScript(), c.result);
        testing::internal::GetCapturedStdout();
        std::string want = c.logged;
        // The empty expectation has no $ROOT, hence the check before replacing its 5 characters.
        if (const auto at = want.find("$ROOT"); at != std::string::npos) want.replace(at, 5, root_.dir());
        EXPECT_EQ(root_.read("sim/update.log"), want);
    }
    // The package is present, so the failure can come from the script alone: its status 3 must be
    // told as -1, not passed on.
    root_.write("/etc/init.d/runtimeUpdate.sh", "exit 3\n");
    SetUpdatePackageName("/vfat/RDW52_a_V1.0_TIDM365_update.img");
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunUpdateScript(), -1);
    testing::internal::GetCapturedStdout();
}

}  // namespace

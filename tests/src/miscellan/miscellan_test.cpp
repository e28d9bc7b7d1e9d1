// The SD-card thread against the simulated slot, the boot counter and first-boot marker in the
// work directory, the broadcast target, and the reboot request on the bus.
#include "miscellan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "bus_threads.h"
#include "gui_fixture.h"
#include "main.h"
#include "osa_dir.h"
#include "phone_common.h"
#include "sim_bus.h"
#include "temp_root.h"
#include "uart.h"
#include "udp_listener.h"
#include "wait_bound.h"
#include "without_file_rights.h"

using namespace std::chrono_literals;

namespace {

// One root for the program: the work directory is found once.
TempRoot& Root() {
    static TempRoot root;
    return root;
}

using guitest::Close;

HWND MakeTarget() {
    return guitest::MakeMain(DefaultMainWinProc, {0, 0, 10, 10});
}

TEST(Broadcast, PostsToTheMainWindowKeptAsTarget) {
    const HWND first = MakeTarget();
    SetBroadcastMainWin(first);
    SetBroadcastMainWin(0);
    SetBroadcastMainWin(HWND_INVALID);
    EXPECT_EQ(GetBroadcastMainWin(), first);
    EXPECT_EQ(BroadcastMsg2MainWin(MSG_USER + 1, 7, 8), 1);
    MSG m{};
    ASSERT_TRUE(PeekMessageEx(&m, first, 0, 0, FALSE, PM_REMOVE));
    EXPECT_EQ(m.message, MSG_USER + 1);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(m.lParam, 8);
    Close(first);
    EXPECT_EQ(BroadcastMsg2MainWin(MSG_USER + 1, 0, 0), 0);  // the window is gone
}

class SdCard : public testing::Test {
protected:
    void SetUp() override {
        Root();
        RemoveCard();
        std::filesystem::remove(Root().path("sim/sdcard.unmountable"));
        target = MakeTarget();
        SetBroadcastMainWin(target);
        ASSERT_EQ(InitMisce(), 0);
    }
    void TearDown() override {
        DeInitMisce();
        RemoveCard();
        std::filesystem::remove(Root().path("sim/sdcard.unmountable"));
        Close(target);
    }
    static void InsertCard(bool partition) {
        Root().write("/dev/mmcblk0", "");
        if (partition) Root().write("/dev/mmcblk0p1", "");
    }
    static void RemoveCard() {
        std::filesystem::remove(Root().path("/dev/mmcblk0p1"));
        std::filesystem::remove(Root().path("/dev/mmcblk0"));
    }
    static bool Mounted() { return std::filesystem::is_symlink(Root().path("/vfat")); }
    // The next MSG_SDCARD_STATUS within `bound`, or -1.
    int NextStatus(std::chrono::milliseconds bound = 5s) {
        const auto deadline = DeadlineAfter(bound);
        MSG m{};
        while (std::chrono::steady_clock::now() < deadline) {
            if (PeekMessageEx(&m, target, 0, 0, FALSE, PM_REMOVE)) {
                if (m.message == MSG_SDCARD_STATUS) return static_cast<int>(m.wParam);
                continue;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }
    HWND target = 0;
};

TEST_F(SdCard, ACardIsMountedWhenInsertedAndUnmountedWhenRemoved) {
    for (bool partition : {true, false}) {
        SCOPED_TRACE(partition ? "partition" : "whole device");
        InsertCard(partition);
        ASSERT_EQ(NextStatus(), SDCARD_MOUNTED);
        EXPECT_EQ(IsSDCardInserted(), 1);
        EXPECT_EQ(IsSDCardMounted(), 1);
        EXPECT_TRUE(Mounted());
        RemoveCard();
        ASSERT_EQ(NextStatus(), SDCARD_REMOVED);
        EXPECT_EQ(IsSDCardInserted(), 0);
        EXPECT_EQ(IsSDCardMounted(), 0);
        EXPECT_FALSE(Mounted());
    }
}

TEST_F(SdCard, ACardThatWillNotMountIsReportedOnceUntilRemoved) {
    Root().write("sim/sdcard.unmountable", "");
    InsertCard(true);
    ASSERT_EQ(NextStatus(), SDCARD_UNMOUNTABLE);
    EXPECT_EQ(IsSDCardInserted(), 1);
    EXPECT_EQ(IsSDCardMounted(), 0);
    EXPECT_EQ(NextStatus(800ms), -1);  // not tried again
    RemoveCard();
    ASSERT_EQ(NextStatus(), SDCARD_REMOVED);
    // A card that mounts after it came back.
    std::filesystem::remove(Root().path("sim/sdcard.unmountable"));
    InsertCard(true);
    EXPECT_EQ(NextStatus(), SDCARD_MOUNTED);
}

TEST_F(SdCard, AStaleMountIsClearedBeforeTheCardIsMounted) {
    InsertCard(true);
    ASSERT_EQ(NextStatus(), SDCARD_MOUNTED);
    DeInitMisce();  // the station stops with the card mounted
    ASSERT_TRUE(Mounted());
    ASSERT_EQ(InitMisce(), 0);
    EXPECT_EQ(NextStatus(), SDCARD_MOUNTED);
    EXPECT_TRUE(Mounted());
}

// The boot counter counts once per run: each case runs in a child of this process, on its root.
class BootCount : public testing::Test {
protected:
    void SetUp() override {
        testing::FLAGS_gtest_death_test_style = "fast";
        Root();
        ASSERT_STRNE(OSA_GetWorkDir(), "");
        std::filesystem::remove_all(File());
        std::filesystem::remove_all(File() + ".bad");
    }
    static std::string File() { return Root().path("/usr/app/bootcount.dat"); }
    // The count a fresh run answers to two queries, as its exit status (-1 as 255). The child
    // leaves without the static destructors, which would remove the shared root.
    static void QueryTwiceAndExit() {
        const int first = QueryAppBootCount();
        _exit(QueryAppBootCount() == first ? first & 0xFF : 254);
    }
};

TEST_F(BootCount, CountsOneStartPerRunInFourLittleEndianBytes) {
    struct Case {
        const char* name;
        std::string before;  // "-" for no file
        int count;
        std::string after;
    };
    const Case cases[] = {
        {"missing", "-", 1, std::string("\x01\x00\x00\x00", 4)},
        {"five", std::string("\x05\x00\x00\x00", 4), 6, std::string("\x06\x00\x00\x00", 4)},
        {"carry", std::string("\xFF\x01\x00\x00", 4), 512, std::string("\x00\x02\x00\x00", 4)},
        {"two bytes", std::string("\x05\x00", 2), 1, std::string("\x01\x00\x00\x00", 4)},
        {"empty", "", 1, std::string("\x01\x00\x00\x00", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(File());
        if (c.before != "-") Root().write("/usr/app/bootcount.dat", c.before);
        EXPECT_EXIT(QueryTwiceAndExit(), testing::ExitedWithCode(c.count & 0xFF), "");
        EXPECT_EQ(Root().read("/usr/app/bootcount.dat"), c.after);
    }
}

// Run as on the unit, without the right to read past a file's mode: a count that cannot be
// read is moved aside and the count starts again beside it; where it cannot be moved either (no
// right to change the folder), the query answers -1 and the file stays as it was.
TEST_F(BootCount, ACountThatCannotBeReadIsMovedAsideAndNeverWrittenOver) {
    const std::string five("\x05\x00\x00\x00", 4);
    const std::string folder = Root().path("/usr/app");
    struct stat folderStat {};
    ASSERT_EQ(stat(folder.c_str(), &folderStat), 0);
    for (const bool movable : {true, false}) {
        SCOPED_TRACE(movable);
        std::filesystem::remove(File() + ".bad");
        Root().write("/usr/app/bootcount.dat", five);
        ASSERT_EQ(chmod(File().c_str(), 0), 0);
        if (!movable) {
            ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        }
        const ProgramResult run = RunWithoutFileRights([] { return QueryAppBootCount() & 0xFF; });
        chmod(folder.c_str(), folderStat.st_mode & 07777);
        const std::string kept = movable ? File() + ".bad" : File();
        ASSERT_EQ(chmod(kept.c_str(), 0600), 0);
        EXPECT_EQ(run.exitCode, movable ? 1 : 255) << run.output;
        EXPECT_EQ(Root().read("/usr/app/bootcount.dat" + std::string(movable ? ".bad" : "")), five);
        if (movable) {
            EXPECT_EQ(Root().read("/usr/app/bootcount.dat"), std::string("\x01\x00\x00\x00", 4));
        }
    }
}

TEST_F(BootCount, AFolderWhereTheCountBelongsIsMovedAsideAndTheCountStartsAgain) {
    std::filesystem::create_directories(File() + "/inner");
    EXPECT_EXIT(QueryTwiceAndExit(), testing::ExitedWithCode(1), "");
    EXPECT_TRUE(std::filesystem::is_directory(File() + ".bad/inner"));
    EXPECT_EQ(Root().read("/usr/app/bootcount.dat"), std::string("\x01\x00\x00\x00", 4));
}

TEST_F(BootCount, DeletingTheFileStartsTheCountAgain) {
    Root().write("/usr/app/bootcount.dat", std::string("\x05\x00\x00\x00", 4));
    EXPECT_EQ(DeleteAppBootCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_EQ(DeleteAppBootCount(), 0);
}

TEST(FirstBoot, TheMarkerTellsTheFirstStart) {
    Root();
    ASSERT_STRNE(OSA_GetWorkDir(), "");
    std::filesystem::remove(Root().path("/usr/app/.__firstboot"));
    EXPECT_EQ(IsFirstBoot(), 1);
    EXPECT_EQ(SetFirstBoot(), 0);
    EXPECT_TRUE(std::filesystem::exists(Root().path("/usr/app/.__firstboot")));
    EXPECT_EQ(IsFirstBoot(), 0);
    EXPECT_EQ(SetFirstBoot(), 0);  // an existing marker stays
    EXPECT_EQ(ResetFirstBoot(), 1);
    EXPECT_EQ(IsFirstBoot(), 1);
    SetLanguageReset(1);
    EXPECT_EQ(GetLanguageReset(), 1);
    SetLanguageReset(0);
    EXPECT_EQ(GetLanguageReset(), 0);
}

// Run as on the unit, without the right to read past a file's mode: a marker that cannot be read
// is there all the same, and the language is not asked for again at every start.
TEST(FirstBoot, AMarkerThatCannotBeReadStillMarks) {
    Root();
    ASSERT_STRNE(OSA_GetWorkDir(), "");
    const std::string marker = Root().path("/usr/app/.__firstboot");
    Root().write("/usr/app/.__firstboot", "");
    ASSERT_EQ(chmod(marker.c_str(), 0), 0);
    const ProgramResult run = RunWithoutFileRights([] { return IsFirstBoot(); });
    std::filesystem::remove(marker);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

class Reboot : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        Root();
        UsePrivatePorts();
        SetSystemProtocol(GetParam() ? 1 : 0);
        bus_ = std::make_unique<SimBus>(GetParam());
        link_.start({StartUartRxMain, StartUartSndMain});
    }
    void TearDown() override {
        link_.stop();
        SetSystemProtocol(0);
    }
    std::unique_ptr<SimBus> bus_;
    BusThreads link_;
};

TEST_P(Reboot, TheRequestReachesTheBusInterfaceAsTheLetterE) {
    ASSERT_EQ(SendRebootIntraCmd(), 0);
    ASSERT_TRUE(bus_->waitFor([](const auto& f) { return !f.empty(); }, 3s));
    const Bytes frame = bus_->dataFrames().at(0).bytes;
    const std::size_t data = GetParam() ? 11 : 9;
    ASSERT_GT(frame.size(), data);
    EXPECT_EQ(frame[data], 'E');
    EXPECT_EQ(frame[2] & 0x3F, 1);  // one byte of data
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, Reboot, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

}  // namespace

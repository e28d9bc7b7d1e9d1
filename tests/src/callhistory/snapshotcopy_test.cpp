// The copy to the SD card in process: the boxes it asks the desktop for (the window requests that
// reach the phone thread's port), a copy held between two of its steps by the card's capacity
// figures, the card pulled there, and a second request while a copy runs.
#include "SnapshotCopy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "bus_msg.h"
#include "callhistory.h"
#include "controls_fixture.h"
#include "main.h"
#include "miscellan.h"
#include "newwin.h"
#include "osa_file.h"
#include "screensaver.h"
#include "udp_listener.h"
#include "uiservices.h"

namespace {

using namespace std::chrono_literals;

// The simulated volumes' capacity file as a FIFO that the test answers (with no line, so the
// host's figures stand): every free-space query of the station waits on it until answered, and
// the gate holds the first query at which `when` holds until it is released.
class CapacityGate {
public:
    explicit CapacityGate(std::string path) : path_(std::move(path)) {
        EXPECT_EQ(mkfifo(path_.c_str(), 0644), 0);
        server_ = std::thread([this] { Serve(); });
    }
    ~CapacityGate() {
        {
            const std::lock_guard lock(guard_);
            stop_ = true;
        }
        changed_.notify_all();
        const int reader = open(path_.c_str(), O_RDONLY | O_NONBLOCK);  // frees a waiting server
        server_.join();
        if (reader >= 0) close(reader);
        std::filesystem::remove(path_);
    }
    CapacityGate(const CapacityGate&) = delete;
    CapacityGate& operator=(const CapacityGate&) = delete;

    void HoldWhen(std::function<bool()> when) {
        const std::lock_guard lock(guard_);
        hold_ = std::move(when);
    }
    bool WaitHeld() {
        std::unique_lock lock(guard_);
        return changed_.wait_for(lock, 10s, [&] { return held_; });
    }
    void Release() {
        {
            const std::lock_guard lock(guard_);
            held_ = false;
            hold_ = nullptr;
        }
        changed_.notify_all();
    }

private:
    void Serve() {
        for (;;) {
            const int fd = open(path_.c_str(), O_WRONLY);  // until a query opens the file
            std::unique_lock lock(guard_);
            if (!stop_ && hold_ && hold_()) {
                held_ = true;
                changed_.notify_all();
                changed_.wait(lock, [&] { return !held_ || stop_; });
            }
            if (fd >= 0) close(fd);
            if (stop_) return;
        }
    }
    std::string path_;
    std::mutex guard_;
    std::condition_variable changed_;
    std::function<bool()> hold_;
    bool held_ = false;
    bool stop_ = false;
    std::thread server_;
};

// One door call with three snapshots of different sizes.
class SnapshotCopy : public testing::Test {
protected:
    void SetUp() override {
        root();
        CallHistorySetDeleteAllStop(0);
        ASSERT_EQ(CallHistoryInit(), 1);
        ASSERT_EQ(CallHistory_AddRecord(CALLHISTORY_ACTION_MISSED, CALLHISTORY_DIR_INCOMING,
                                        CALLHISTORY_ENTRY_OUTDOOR, "1"),
                  1);
        for (std::size_t i = 0; i < kSnapshots.size(); ++i) {
            const std::string path = std::string(kSnapshotDir) + kSnapshots[i];
            root().write(path, std::string(1000 * (i + 1), static_cast<char>('a' + i)));
            ASSERT_EQ(CallHistoryNewSnapshotEx(path.c_str()), 1);
        }
        SetScreenSaverEnable(1);
        InitMisce();
    }
    void TearDown() override {
        DeInitMisce();
        OSA_UMountVFat();
        for (const char* device : {"/dev/mmcblk0", "/dev/mmcblk0p1"})
            std::filesystem::remove(root().path(device));
        std::filesystem::remove_all(root().path("sim/sdcard"));
        MakeCallHis4Ui(0);  // the run deletes the rows of the list
        CallHistory_DelAll();
        CallHistoryDeInit();
    }
    static TempRoot& root() { return controlstest::Root(); }
    static bool WaitFor(const std::function<bool()>& done) { return ::WaitFor(done, 5s); }
    static void InsertCard() {
        std::filesystem::create_directories(root().path("sim/sdcard"));
        root().write("/dev/mmcblk0", "");
        ASSERT_TRUE(WaitFor([] { return IsSDCardMounted() == 1; }));
    }
    static std::string OnCard(const std::string& name) { return root().path("sim/sdcard/ocp/" + name); }
    // The kinds of the copy boxes asked for until the copy has ended and nothing more comes for a
    // second (a second copy thread would still be asking).
    std::vector<int> Boxes() {
        std::vector<int> kinds;
        for (int wait = 0; wait < 30; ++wait) {
            const auto got = phone_.receive(1s);
            if (!got) {
                if (IsSnapshotCopying() == 0) return kinds;
                continue;
            }
            const std::size_t at = IsKeltixProtocol() ? 12 : 10;
            const auto req = ParseNewWinRequest(std::span(*got).subspan(at));
            if (req && req->winid == IDW_SNAPCOPY) kinds.push_back(req->wparam);
        }
        ADD_FAILURE() << "the copy never ended";
        return kinds;
    }

    static constexpr const char* kSnapshotDir = "/usr/mnt/userdata/photo/snapshot/";
    const std::vector<std::string> kSnapshots{"a.jpg", "b.jpg", "c.jpg"};
    UdpListener phone_{(UsePrivatePorts(), UDP_PORT_PHONE)};
};

TEST_F(SnapshotCopy, WithoutACardSaysSoAndCopiesNothing) {
    StartSnapshotCopy(nullptr);
    EXPECT_EQ(Boxes(), std::vector<int>{3});  // "No SD card detected!"
    EXPECT_EQ(GetScreenSaverEnable(), 1);
    StartSnapshotCopy(nullptr);
    EXPECT_EQ(Boxes(), std::vector<int>{3}) << "the ended copy refuses no later one";
}

TEST_F(SnapshotCopy, AHistoryWithoutSnapshotsIsCopiedAtOnce) {
    InsertCard();
    MakeCallHis4Ui(0);
    CallHistory_DelAll();
    ASSERT_EQ(CallHistory_AddRecord(CALLHISTORY_ACTION_MISSED, CALLHISTORY_DIR_INCOMING,
                                    CALLHISTORY_ENTRY_OUTDOOR, "1"),
              1);
    StartSnapshotCopy(nullptr);
    EXPECT_EQ(Boxes(), std::vector<int>{0}) << "no progress box first";
    EXPECT_FALSE(std::filesystem::exists(root().path("sim/sdcard/ocp")));
}

// A 3 MiB snapshot needs 5 MiB free with the card's 2 MiB reserve.
TEST_F(SnapshotCopy, ASnapshotWithoutItsReserveOnTheCardStopsTheCopy) {
    InsertCard();
    root().write(std::string(kSnapshotDir) + kSnapshots[0], std::string(3 << 20, 'a'));
    root().write("sim/capacity", "/vfat 8388608 4194304\n");
    StartSnapshotCopy(nullptr);
    EXPECT_EQ(Boxes(), std::vector<int>{1});  // "Memory is not enough，copy terminate！"
    std::filesystem::remove(root().path("sim/capacity"));
    EXPECT_FALSE(std::filesystem::exists(OnCard(kSnapshots[0])));
    EXPECT_EQ(GetScreenSaverEnable(), 1);
}

TEST_F(SnapshotCopy, ASecondRequestWhileOneRunsStartsNothing) {
    InsertCard();
    CapacityGate gate(root().path("sim/capacity"));
    gate.HoldWhen([] { return true; });  // the copy's first look at the card's room
    StartSnapshotCopy(nullptr);
    ASSERT_TRUE(gate.WaitHeld());
    EXPECT_EQ(IsSnapshotCopying(), 1);
    StartSnapshotCopy(nullptr);
    gate.Release();
    EXPECT_EQ(Boxes(), (std::vector<int>{2, 0}));  // "Copy to SD card…", "Copy completed！" once
    for (const std::string& name : kSnapshots)
        EXPECT_EQ(root().read("sim/sdcard/ocp/" + name), root().read(std::string(kSnapshotDir) + name))
            << name;
}

TEST_F(SnapshotCopy, ACardPulledAfterTheFirstFileStopsTheCopyWithoutABox) {
    InsertCard();
    const std::string first = OnCard(kSnapshots[0]);
    CapacityGate gate(root().path("sim/capacity"));
    gate.HoldWhen([&] {
        std::error_code error;
        return std::filesystem::file_size(first, error) == 1000;
    });
    StartSnapshotCopy(nullptr);
    ASSERT_TRUE(gate.WaitHeld());
    EXPECT_EQ(GetScreenSaverEnable(), 0) << "held off while copying";
    std::filesystem::remove(root().path("/dev/mmcblk0"));
    ASSERT_TRUE(WaitFor([] { return IsSDCardInserted() == 0; }));
    gate.Release();
    EXPECT_EQ(Boxes(), std::vector<int>{2}) << "the desktop reports the pulled card itself";
    EXPECT_EQ(GetScreenSaverEnable(), 1);
    EXPECT_FALSE(std::filesystem::exists(OnCard(kSnapshots[1])));
    EXPECT_FALSE(std::filesystem::exists(OnCard(kSnapshots[2])));
}

}  // namespace

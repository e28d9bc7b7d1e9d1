// protocol_probe on a device root: the harness plays the bus, a stand-in application records
// how it was started.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "VallornProtocolAnalyse.h"
#include "process_runner.h"
#include "running_station.h"
#include "sim_bus.h"
#include "temp_root.h"
#include "wait_bound.h"
#include "without_file_rights.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const Bytes kKeltixProbe = {0x55, 0xFF, 0x41, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x80};
const Bytes kVallornProbe = {0x55, 0xFF, 0x01, 0, 0, 0, 0, 0, 0, 0x01, 0xA2};
// The probe collects every data frame to length + 12 bytes: a Vallorn frame counts only when
// the next frame's start 55 FF completes it (that next frame is then lost).
const Bytes kVallornEvidence = [] {
    Bytes b = kVallornProbe;
    b.push_back(0x55);
    b.push_back(0xFF);
    return b;
}();

class ProtocolProbe : public testing::Test {
protected:
    void SetUp() override {
        bus_.setAutoAck(false);  // the probe ignores acknowledgements
        const std::string app = root_.path("/usr/app/DM365_VallornIndoor_debug");
        fs::remove(app);
        root_.write("/usr/app/DM365_VallornIndoor_debug",
                    "#!/bin/sh\n"
                    "out=\"$VALLORN_ROOT/sim/app_started\"\n"
                    "{ echo \"args:$*\"; echo \"cwd:$(pwd)\";\n"
                    "  if [ -e \"$VALLORN_ROOT/usr/app/system.cfg\" ]; then echo cfg:present; else echo "
                    "cfg:absent; fi\n"
                    "} > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
        fs::permissions(app, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
        WriteProtocolData();
    }
    // What depends on the protocol.
    void WriteProtocolData() const {
        for (const char* f : {"/usr/app/system.cfg", "/usr/app/bootcount.dat", "/usr/app/call_out_list.dat",
                              "/usr/mnt/userdata/photo/snapshot/a.jpg"})
            root_.write(f, "x");
    }

    // Starts the probe and waits until it is on the bus (its first probe frame).
    std::unique_ptr<RunningProgram> Start(const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv = {std::string(VALLORN_BIN_DIR) + "/protocol_probe"};
        argv.insert(argv.end(), args.begin(), args.end());
        auto p = std::make_unique<RunningProgram>(argv);
        EXPECT_TRUE(
            bus_.waitForRaw([](const Bytes& raw) { return Contains(raw, kVallornProbe); }, kAnswerTimeout))
            << p->output();
        return p;
    }

    // A frame start must lie within one read of the probe (at most 8 bytes): each frame goes
    // out on its own, as from separate stations.
    void Send(const std::vector<const Bytes*>& frames) {
        for (const auto* f : frames) {
            bus_.send(*f);
            std::this_thread::sleep_for(30ms);
        }
    }

    // What the stand-in application recorded, once it has run.
    std::string Started() const {
        const auto deadline = DeadlineAfter(kAnswerTimeout);
        while (!fs::exists(root_.path("sim/app_started")) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        return root_.read("sim/app_started");
    }

    std::string Stored() const { return root_.read("/usr/app/.__protocol"); }

    static std::string Record(const std::string& type) { return type + std::string(32 - type.size(), '\0'); }

    static bool Contains(const Bytes& raw, const Bytes& part) {
        return std::search(raw.begin(), raw.end(), part.begin(), part.end()) != raw.end();
    }

    bool DataDeleted() const {
        return !fs::exists(root_.path("/usr/app/system.cfg")) &&
               !fs::exists(root_.path("/usr/app/bootcount.dat")) &&
               !fs::exists(root_.path("/usr/app/call_out_list.dat")) &&
               !fs::exists(root_.path("/usr/mnt/userdata"));
    }

    TempRoot root_;
    SimBus bus_{false};
};

TEST_F(ProtocolProbe, ThreeKeltixFramesInARowStartKeltixAfterStoringAndClearing) {
    auto probe = Start();
    Send({&kKeltixProbe, &kKeltixProbe, &kKeltixProbe});
    ASSERT_EQ(probe->wait(kStartStopTimeout), 0) << probe->output();
    const std::string started = Started();
    EXPECT_NE(started.find("args:1\n"), std::string::npos) << started;
    EXPECT_NE(started.find("cwd:" + root_.path("/usr/app")), std::string::npos) << started;
    EXPECT_NE(started.find("cfg:absent"), std::string::npos) << "deleted before the application started";
    EXPECT_EQ(Stored(), Record("100"));
    EXPECT_TRUE(DataDeleted());
    EXPECT_TRUE(Contains(bus_.raw(), SimBus::Ack(kKeltixProbe)));
    EXPECT_NE(probe->output().find("Keltix_System. iSystemType(100)"), std::string::npos);
}

TEST_F(ProtocolProbe, VallornFramesCountOnlyWhenTheNextStartCompletesThem) {
    auto probe = Start();
    const Bytes noise = {0x00, 0x00};
    // Followed by noise, a Vallorn frame is collected with two wrong bytes and dropped.
    Send({&kVallornProbe, &noise, &kVallornEvidence, &kVallornEvidence, &kVallornEvidence});
    ASSERT_EQ(probe->wait(kStartStopTimeout), 0) << probe->output();
    EXPECT_NE(Started().find("args:0\n"), std::string::npos);
    EXPECT_EQ(Stored(), Record("10"));
    // Acknowledged with the first byte after the frame as its check byte.
    const BusAck ack = BuildBusAck(0x00, 0xFF);
    EXPECT_TRUE(Contains(bus_.raw(), Bytes(ack.begin(), ack.end())));
}

TEST_F(ProtocolProbe, AFrameOfTheOtherFormRestartsTheCount) {
    auto probe = Start();
    Send({&kKeltixProbe, &kKeltixProbe, &kVallornEvidence, &kKeltixProbe, &kKeltixProbe});
    ASSERT_TRUE(probe->waitForOutput("the previous system type is Vallorn_System", kAnswerTimeout))
        << probe->output();
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(fs::exists(root_.path("sim/app_started"))) << "the vote is not over yet";
    Send({&kKeltixProbe});
    ASSERT_EQ(probe->wait(kStartStopTimeout), 0) << probe->output();
    EXPECT_NE(Started().find("args:1\n"), std::string::npos);
    const std::string out = probe->output();
    EXPECT_NE(out.find("FATAL Error. the previous system type is Keltix_System."), std::string::npos) << out;
}

TEST_F(ProtocolProbe, LimitZeroDecidesOnTheFirstIntactFrame) {
    auto probe = Start({"0"});
    const Bytes other = SimBus::VallornFrame(1, {0x10, 1}, {0x20, 1}, 0, {1, 2, 3});  // no evidence at all
    const Bytes tail = {0x55, 0xFF};
    Send({&other, &tail});
    ASSERT_EQ(probe->wait(kStartStopTimeout), 0) << probe->output();
    EXPECT_NE(Started().find("args:0\n"), std::string::npos);
    EXPECT_EQ(Stored(), Record("10"));
    EXPECT_NE(probe->output().find("MAX Try Count(0)"), std::string::npos);
}

TEST_F(ProtocolProbe, SameProtocolAsStoredKeepsTheData) {
    root_.write("/usr/app/.__protocol", Record("100"));
    auto probe = Start();
    Send({&kKeltixProbe, &kKeltixProbe, &kKeltixProbe});
    ASSERT_EQ(probe->wait(kStartStopTimeout), 0) << probe->output();
    EXPECT_NE(Started().find("cfg:present"), std::string::npos);
    EXPECT_TRUE(fs::exists(root_.path("/usr/mnt/userdata/photo/snapshot/a.jpg")));
    EXPECT_TRUE(fs::exists(root_.path("/usr/app/system.cfg")));
}

TEST_F(ProtocolProbe, UnwritableProtocolFileDeletesNothing) {
    fs::create_directory(root_.path("/usr/app/.__protocol"));  // cannot be replaced by a file
    auto probe = Start();
    Send({&kKeltixProbe, &kKeltixProbe, &kKeltixProbe});
    ASSERT_EQ(probe->wait(kStartStopTimeout), 0) << probe->output();
    EXPECT_NE(Started().find("args:1\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(root_.path("/usr/app/system.cfg")));
    EXPECT_TRUE(fs::exists(root_.path("/usr/mnt/userdata/photo/snapshot/a.jpg")));
}

// Run as on the unit, without the right to read past a file's mode: a record that cannot be read
// tells nothing of the protocol last run. It is moved aside, said once, and the new protocol is
// recorded beside it; the data that depends on the protocol stays. The same for scripts/run's
// switch.
TEST_F(ProtocolProbe, ARecordThatCannotBeReadIsMovedAsideAndDeletesNothing) {
    const std::string record = root_.path("/usr/app/.__protocol");
    for (const bool probe : {true, false}) {
        SCOPED_TRACE(probe ? "protocol_probe" : "protocol_switch");
        WriteProtocolData();
        fs::remove(record + ".bad");
        root_.write("/usr/app/.__protocol", Record("10"));
        ASSERT_EQ(chmod(record.c_str(), 0), 0);
        // The probe's frames go out from here once it is on the bus.
        std::thread bus;
        if (probe)
            bus = std::thread([this] {
                if (bus_.waitForRaw([](const Bytes& raw) { return Contains(raw, kVallornProbe); },
                                    kAnswerTimeout))
                    Send({&kKeltixProbe, &kKeltixProbe, &kKeltixProbe});
            });
        const ProgramResult run =
            probe
                ? RunProgramWithoutFileRights({std::string(VALLORN_BIN_DIR) + "/protocol_probe"})
                : RunProgramWithoutFileRights({std::string(VALLORN_DEVTOOLS_DIR) + "/protocol_switch", "1"});
        if (bus.joinable()) bus.join();
        ASSERT_EQ(run.exitCode, 0) << run.output;
        if (probe) {
            EXPECT_NE(Started().find("args:1\n"), std::string::npos) << run.output;
        }
        EXPECT_FALSE(DataDeleted());
        EXPECT_TRUE(fs::exists(root_.path("/usr/app/system.cfg")));
        EXPECT_EQ(Stored(), Record("100"));
        ASSERT_EQ(chmod((record + ".bad").c_str(), 0600), 0) << run.output;
        EXPECT_EQ(root_.read("/usr/app/.__protocol.bad"), Record("10"));
        std::size_t naming = 0;
        for (auto at = run.output.find(".__protocol"); at != std::string::npos;
             at = run.output.find(".__protocol", run.output.find('\n', at)))
            ++naming;
        EXPECT_EQ(naming, 1u) << run.output;
    }
}

// scripts/run starts the station without the probe: protocol_switch keeps the probe's record and
// makes its deletions when the protocol changed, saying so; a root without a record keeps its
// data.
TEST_F(ProtocolProbe, TheSwitchOfScriptsRunDeletesWhatTheProbeDeletesOnAChange) {
    struct Case {
        const char* stored;  // nullptr: no record
        const char* arg;
        int exitCode;
        const char* storedAfter;
        bool deleted;
    };
    const Case cases[] = {
        {nullptr, "0", 0, "10", false}, {"10", "0", 0, "10", false}, {"100", "1", 0, "100", false},
        {"100", "0", 0, "10", true},    {"10", "1", 0, "100", true}, {"10", "2", 2, "10", false},
    };
    for (const auto& c : cases) {
        WriteProtocolData();
        fs::remove(root_.path("/usr/app/.__protocol"));
        if (c.stored) root_.write("/usr/app/.__protocol", Record(c.stored));
        const ProgramResult r = RunProgram({std::string(VALLORN_DEVTOOLS_DIR) + "/protocol_switch", c.arg});
        const std::string what = std::string(c.stored ? c.stored : "none") + " -> " + c.arg;
        EXPECT_EQ(r.exitCode, c.exitCode) << what << "\n" << r.output;
        EXPECT_EQ(Stored(), Record(c.storedAfter)) << what;
        EXPECT_EQ(DataDeleted(), c.deleted) << what;
        EXPECT_EQ(r.output.find("were deleted") != std::string::npos, c.deleted) << what << "\n" << r.output;
    }
}

TEST(ProtocolProbeNoBus, MissingPortEndsWith255AndStartsNothing) {
    TempRoot root;
    const ProgramResult r = RunProgram({std::string(VALLORN_BIN_DIR) + "/protocol_probe"});
    EXPECT_EQ(r.exitCode, 255) << r.output;
    EXPECT_NE(r.output.find("can't open uart."), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("uart open failed."), std::string::npos);
    EXPECT_FALSE(fs::exists(root.path("/usr/app/.__protocol")));
}

}  // namespace

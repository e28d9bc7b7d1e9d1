// Every program on a machine that is not the unit: without a device root it refuses to start
// and says how to make one, before it touches any device or folder of the unit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "process_runner.h"
#include "temp_root.h"
#include "wait_bound.h"

using namespace std::chrono_literals;

namespace {

const std::string kBin = VALLORN_BIN_DIR;

void ExpectRefusal(const std::vector<std::string>& argv, const std::string& root, const std::string& why) {
    const ProgramResult r = RunProgram(argv, {{"VALLORN_ROOT", root}});
    EXPECT_EQ(r.exitCode, 2) << argv[0] << "\n" << r.output;
    EXPECT_NE(r.output.find(why), std::string::npos) << argv[0] << "\n" << r.output;
    EXPECT_NE(r.output.find("scripts/mkroot DIR"), std::string::npos) << argv[0] << "\n" << r.output;
}

TEST(Programs, RefuseToStartWithoutADeviceRoot) {
    // Only programs that reach no device of this machine even if the check were missing.
    for (const char* tool : {"codec_regget", "codec_regset"})
        ExpectRefusal({kBin + "/" + tool, "0x0001", "0x02"}, "", "VALLORN_ROOT is not set");
}

TEST(Programs, RefuseARootThatIsNoFolder) {
    TempRoot root;
    root.write("sim/not_a_folder", "x");
    const std::string file = root.path("sim/not_a_folder");
    const std::vector<std::vector<std::string>> programs = {
        {kBin + "/DM365_VallornIndoor_debug", "0"},
        {kBin + "/VallornIndoor_update", "/vfat/RDW52_indoor_V1.56_TIDM365_update.img", "V1.56"},
        {kBin + "/protocol_probe"},
        {kBin + "/codec_regget", "0x0001"},
        {kBin + "/codec_regset", "0x0001", "0x02"},
        {std::string(VALLORN_DEVTOOLS_DIR) + "/bus_peer"},
        {std::string(VALLORN_DEVTOOLS_DIR) + "/ha_peer"},
        {kBin + "/_keymonkey"},
        {kBin + "/_touchmonkey"},
    };
    for (const auto& argv : programs) ExpectRefusal(argv, file, "is not a folder");
}

// The home-automation peer shows the frames on its line as bytes only when asked, as the
// station does.
TEST(Programs, TheHomeModulePeerShowsItsFramesOnlyWhenVerbose) {
    // The station's system-information request as it goes on the line: the peer acknowledges it
    // and downloads its configuration.
    const std::uint8_t request[] = {0xC0, 0x00, 0x07, 0x10, 0x83, 0x22, 0x00, 0x00, 0x00, 0x41, 0xEC, 0xA6};
    for (const std::string verbose : {"0", "1"}) {
        TempRoot root;
        RunningProgram peer({std::string(VALLORN_DEVTOOLS_DIR) + "/ha_peer"}, {{"VALLORN_VERBOSE", verbose}});
        ASSERT_TRUE(peer.waitForOutput("home-automation module on", 10s)) << peer.output();
        const int line = open(root.path("/dev/ttyS0").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(line, 0);
        termios raw{};
        tcgetattr(line, &raw);
        cfmakeraw(&raw);
        tcsetattr(line, TCSANOW, &raw);
        ASSERT_EQ(write(line, request, sizeof request), static_cast<ssize_t>(sizeof request));
        // Its acknowledgement and the first answer.
        std::size_t answered = 0;
        pollfd readable{line, POLLIN, 0};
        std::uint8_t bytes[512];
        while (answered < 20 && poll(&readable, 1, 5000) > 0) {
            const ssize_t n = read(line, bytes, sizeof bytes);
            if (n <= 0) break;
            answered += static_cast<std::size_t>(n);
        }
        EXPECT_GE(answered, 20u) << verbose;
        if (verbose == "1") {
            EXPECT_TRUE(peer.waitForOutput("ha_peer: recv c0 00 07 10 83 22", kAnswerTimeout)) << peer.output();
        }
        peer.signal(SIGTERM);
        EXPECT_EQ(peer.wait(5s), 0) << peer.output();
        close(line);
        const std::string out = peer.output();
        EXPECT_EQ(out.find("ha_peer: recv") == std::string::npos, verbose == "0") << out;
        EXPECT_EQ(out.find("ha_peer: send") == std::string::npos, verbose == "0") << out;
    }
}

// A second scripts/run on a checkout whose root is in use: it refuses at once, naming the run
// that holds it, and builds, starts and changes nothing (the first run's lines stay as they are).
TEST(Programs, ASecondRunRefusesAtOnceNamingTheRunThatHoldsTheRoot) {
    namespace fs = std::filesystem;
    std::string dir = "/tmp/vallorn-run-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    fs::create_directories(dir + "/scripts");
    fs::copy_file(std::string(VALLORN_SOURCE_DIR) + "/scripts/run", dir + "/scripts/run");
    fs::create_directories(dir + "/build-run/root/dev");
    fs::create_symlink("/dev/pts/98", dir + "/build-run/root/dev/ttyS1");
    const std::string lock = dir + "/build-run/run.lock";
    const std::string holder = "scripts/run (process 4242, started 2026-12-15 09:00:00)\n";
    std::ofstream(lock) << holder;
    const int held = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    const auto tree = [&] {
        std::set<std::string> paths;
        for (const auto& e : fs::recursive_directory_iterator(dir)) paths.insert(e.path().string());
        return paths;
    };
    const auto before = tree();

    const ProgramResult r = RunProgram({dir + "/scripts/run"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(
        r.output.find("build-run/root is in use by scripts/run (process 4242, started 2026-12-15 09:00:00)"),
        std::string::npos)
        << r.output;
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(fs::read_symlink(dir + "/build-run/root/dev/ttyS1"), "/dev/pts/98");
    std::ifstream in(lock);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), holder);
    close(held);
    fs::remove_all(dir);
}

}  // namespace

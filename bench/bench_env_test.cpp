// The benchmarks that run parts of the station follow the environment as the tests do: their
// device roots go in the temporary folder TMPDIR names, and a port offset given to them stays.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bus_msg.h"
#include "process_runner.h"
#include "udp_listener.h"

namespace {

namespace fs = std::filesystem;

std::string Bench(const std::string& program) {
    return std::string(VALLORN_BIN_DIR) + "/../bench/" + program;
}

// Runs one benchmark of the program briefly.
ProgramResult RunBenchmark(const std::string& program, const std::string& name,
                           const std::map<std::string, std::string>& env) {
    return RunProgram({Bench(program), "--benchmark_filter=^" + name + "$", "--benchmark_min_time=0.001"},
                      env, std::chrono::minutes(2));
}

// The names of the entries made and removed in a folder while it is watched.
class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_DELETE);
    }
    ~FolderWatch() { close(fd_); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // "+name" for each entry made, "-name" for each removed, in order, since the last call.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                out.push_back(std::string((e->mask & IN_CREATE) != 0 ? "+" : "-") + e->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        return out;
    }

private:
    int fd_;
};

TEST(BenchmarkEnvironment, DeviceRootsGoInTheTemporaryFolderTheEnvironmentNames) {
    struct Case {
        const char *program, *benchmark;
    };
    const Case cases[] = {
        {"addrlist_bench", "BM_MonitorResetAllRecords"},
        {"bus_bench", "BM_AckRoundTrip/0/real_time"},
        {"bus_bench", "BM_HomeAckRoundTrip/real_time"},
        {"controls_bench", "BM_TileStatusRedrawBesideFillBox/manual_time"},
    };
    std::string folder = (fs::temp_directory_path() / "vallorn-benchtmp-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.benchmark);
        const FolderWatch watch(folder);
        const ProgramResult r = RunBenchmark(c.program, c.benchmark, {{"TMPDIR", folder}});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // A root for each run of the benchmark, each removed after its run.
        const std::vector<std::string> events = watch.events();
        ASSERT_FALSE(events.empty()) << r.output;
        for (std::size_t i = 0; i + 1 < events.size(); i += 2) {
            EXPECT_EQ(events[i].rfind("+vallorn-bench-", 0), 0u) << events[i];
            EXPECT_EQ(events[i + 1], "-" + events[i].substr(1));
        }
        EXPECT_EQ(events.size() % 2, 0u) << testing::PrintToString(events);
    }
    fs::remove_all(folder);
}

// The acknowledgement benchmark takes the phone port of the offset given, to receive the
// frames the bus link forwards there: held here, that port is the one it finds taken.
TEST(BenchmarkEnvironment, TheBusBenchmarkKeepsThePortOffsetItIsGiven) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2)
        GTEST_SKIP() << "the benchmark needs two CPUs";
    UsePrivatePorts();  // in this process's environment, which the benchmark inherits
    const UdpListener phone(UDP_PORT_PHONE);
    const ProgramResult r = RunBenchmark("bus_bench", "BM_AckBesideBareEcho/shared_core:0/console:0/real_time", {});
    EXPECT_EQ(r.exitCode, VALLORN_BENCH_SKIPPED_STATUS) << r.output;
    EXPECT_NE(r.output.find("cannot run here: the phone thread's port is taken"), std::string::npos)
        << r.output;
}

// On one CPU the acknowledgement benchmark cannot run: its program ends as skipped, with the
// reason, and the benchmarks beside it still run.
TEST(BenchmarkEnvironment, ABenchmarkThisMachineCannotRunIsSkippedWithItsReason) {
    cpu_set_t allowed, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) {
            CPU_SET(c, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);  // the benchmark's process inherits it
    const ProgramResult r = RunBenchmark(
        "bus_bench", "(BM_AckBesideBareEcho/shared_core:0/console:0/real_time|BM_AssembleAndAnalyse/0)", {});
    sched_setaffinity(0, sizeof allowed, &allowed);
    EXPECT_EQ(r.exitCode, VALLORN_BENCH_SKIPPED_STATUS) << r.output;
    EXPECT_NE(r.output.find("cannot run here: two CPUs are needed"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("BM_AssembleAndAnalyse/0 "), std::string::npos) << r.output;
}

}  // namespace

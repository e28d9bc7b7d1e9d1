// Frame parsing of both protocols, the round trip of the station's own frames to a far end
// that acknowledges at once, and the station's acknowledgement of a frame beside a bare echo
// over a pseudo-terminal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "VallornProtocolAnalyse.h"
#include "bench_root.h"
#include "main.h"
#include "uart.h"

namespace {

std::vector<std::uint8_t> FrameStream(bool keltix) {
    std::mt19937 rng(1);
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < 100; ++i) {
        BusFrameBuf out;
        std::size_t n;
        if (keltix) {
            CALL_MSG_EX_S m{};
            m.order = static_cast<std::uint8_t>(rng());
            m.len = static_cast<std::uint8_t>(rng() % 64);
            n = BuildBusFrameEx(m, {1, 2, 3}, out);
        } else {
            CALL_MSG_S m{};
            m.order = static_cast<std::uint8_t>(rng());
            m.len = static_cast<std::uint8_t>(rng() % 64);
            n = BuildBusFrame(m, {1, 2}, out);
        }
        stream.insert(stream.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return stream;
}

void BM_AssembleAndAnalyse(benchmark::State& state) {
    const bool keltix = state.range(0) != 0;
    const auto stream = FrameStream(keltix);
    BusFrameAssembler assembler(keltix);
    for (auto _ : state) {
        assembler.Feed(stream, [keltix](std::span<const std::uint8_t> f) {
            if (keltix) {
                CALL_MSG_EX_S m;
                benchmark::DoNotOptimize(AnalyseBusFrameEx(f.data(), &m));
            } else {
                CALL_MSG_S m;
                benchmark::DoNotOptimize(AnalyseBusFrame(f.data(), &m));
            }
        });
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_AssembleAndAnalyse)->Arg(0)->Arg(1);

// Standard output goes to /dev/null while this lives: the frame log would dominate.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(1);
        null_ = open("/dev/null", O_WRONLY);
        dup2(null_, 1);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
        close(null_);
    }

private:
    int saved_ = -1, null_ = -1;
};

// A raw pseudo-terminal pair, its slave set up as the station sets up its port.
struct RawPty {
    RawPty() {
        termios raw{};
        cfmakeraw(&raw);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 254;
        char name[256];
        openpty(&master, &slave, name, &raw, nullptr);
        path = name;
    }
    ~RawPty() {
        close(master);
        close(slave);
    }
    int master = -1, slave = -1;
    std::string path;
};

// The station's bus link on a device root whose /dev/ttyS1 is the given pty's slave; its
// receive thread runs while this lives.
class StationLink {
public:
    explicit StationLink(const RawPty& pty) {
        std::filesystem::create_directories(root_.path() + "/dev");
        std::filesystem::create_symlink(pty.path, root_.path() + "/dev/ttyS1");
        UseOwnPortsUnlessGiven();  // frames are forwarded to the phone port
        rx_ = std::thread([] { StartUartRxMain(nullptr); });
    }
    ~StationLink() {
        StopBusLink();
        rx_.join();
    }

private:
    const BenchRoot root_;
    std::thread rx_;
};

// The station's link with a far end that acknowledges every frame.
class AckingBus {
public:
    AckingBus() : peer_([this] { Answer(); }) {}
    ~AckingBus() {
        stop_ = true;
        peer_.join();
    }

private:
    void Answer() {
        BusFrameAssembler assembler(false);
        while (!stop_) {
            pollfd p{pty_.master, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            std::uint8_t buf[512];
            const ssize_t n = read(pty_.master, buf, sizeof buf);
            if (n <= 0) continue;
            assembler.Feed(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)), [this](auto f) {
                if (f.size() == BUS_ACK_LEN) return;
                const BusAck ack = BuildBusAck(f[3], f.back());
                if (write(pty_.master, ack.data(), ack.size()) < 0) return;
            });
        }
    }

    RawPty pty_;
    StationLink link_{pty_};
    std::atomic<bool> stop_{false};
    std::thread peer_;
};

void BM_AckRoundTrip(benchmark::State& state) {
    SetSystemProtocol(0);
    const QuietStdout quiet;
    AckingBus bus;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the link opens the port
    CALL_MSG_S m{};
    m.order = 3;
    m.len = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) SendFrameToBus(&m);
}
BENCHMARK(BM_AckRoundTrip)->Arg(0)->Arg(63)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Writes the frame to the master and waits for the five bytes that answer it; the time taken.
std::chrono::nanoseconds RoundTrip(int master, const BusFrameBuf& frame, std::size_t len) {
    const auto start = std::chrono::steady_clock::now();
    if (write(master, frame.data(), len) != static_cast<ssize_t>(len)) return {};
    std::uint8_t answer[BUS_ACK_LEN];
    for (std::size_t got = 0; got < sizeof answer;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) return {};
        const ssize_t n = read(master, answer + got, sizeof answer - got);
        if (n <= 0) return {};
        got += static_cast<std::size_t>(n);
    }
    return std::chrono::steady_clock::now() - start;
}

// The round trip below which the share q (0..1) of the trips took.
std::chrono::nanoseconds Percentile(std::vector<std::chrono::nanoseconds> v, double q) {
    const auto at = v.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), at, v.end());
    return *at;
}

// Pins the calling thread (and the threads it starts from then on) to one CPU.
void PinTo(int cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
}

// The station's receive thread takes a data frame and acknowledges it; beside it, on a pty of
// its own, a bare thread answers each frame with five bytes the moment its bytes are read. Both
// round trips alternate in one run; the counters give their medians and 99th percentiles and the
// ratios. Placement shared_core 0: the peer (this thread) on one CPU, the station and the bare
// thread on another; 1: all on one CPU, as on the unit, where the peer gets the core back only
// once the station waits again.
void BM_AckBesideBareEcho(benchmark::State& state) {
    const bool sharedCore = state.range(0) != 0;
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
    if (cpus.size() < 2) {
        state.SkipWithError("two CPUs are needed");
        return;
    }
    PinTo(cpus[sharedCore ? 0 : 1]);  // where the station's and the bare echo's threads run
    SetSystemProtocol(0);
    const QuietStdout quiet;  // the frame log still costs, after the acknowledgement
    RawPty station, bare;
    const StationLink link(station);

    CALL_MSG_S m{};
    m.order = 3;
    m.len = 2;
    BusFrameBuf frame;
    const std::size_t len = BuildBusFrame(m, {0x20, 0x01}, frame);
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        const BusAck ack = BuildBusAck(frame[3], frame[len - 1]);
        std::uint8_t buf[UDP_MAX_DATAGRAM];
        std::size_t have = 0;
        while (!stop) {
            fd_set rd;
            FD_ZERO(&rd);
            FD_SET(bare.slave, &rd);
            timeval tv{0, 100000};
            if (select(bare.slave + 1, &rd, nullptr, nullptr, &tv) <= 0) continue;
            const ssize_t n = read(bare.slave, buf, sizeof buf);
            if (n <= 0) continue;
            have += static_cast<std::size_t>(n);
            if (have < len) continue;
            have = 0;
            if (write(bare.slave, ack.data(), ack.size()) < 0) return;
        }
    });
    PinTo(cpus[0]);  // the peer
    // The link is up once it answers.
    for (int i = 0; i < 100 && RoundTrip(station.master, frame, len).count() == 0; ++i) {
    }

    std::vector<std::chrono::nanoseconds> acked, echoed;
    bool stationFirst = true;  // taking turns: the first trip after the pause finds things cold
    for (auto _ : state) {
        if (stationFirst) acked.push_back(RoundTrip(station.master, frame, len));
        echoed.push_back(RoundTrip(bare.master, frame, len));
        if (!stationFirst) acked.push_back(RoundTrip(station.master, frame, len));
        stationFirst = !stationFirst;
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the log and forward end
        state.ResumeTiming();
    }
    stop = true;
    echo.join();
    sched_setaffinity(0, sizeof allowed, &allowed);

    const auto micros = [](std::chrono::nanoseconds t) { return static_cast<double>(t.count()) / 1000.0; };
    const double ack50 = micros(Percentile(acked, 0.5)), echo50 = micros(Percentile(echoed, 0.5));
    const double ack99 = micros(Percentile(acked, 0.99)), echo99 = micros(Percentile(echoed, 0.99));
    state.counters["ack_p50_us"] = ack50;
    state.counters["echo_p50_us"] = echo50;
    state.counters["ack_p99_us"] = ack99;
    state.counters["echo_p99_us"] = echo99;
    state.counters["ratio_p50"] = echo50 > 0 ? ack50 / echo50 : 0;
    state.counters["ratio_p99"] = echo99 > 0 ? ack99 / echo99 : 0;
}
BENCHMARK(BM_AckBesideBareEcho)
    ->ArgName("shared_core")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

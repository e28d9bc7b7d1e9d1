// Frame parsing of both protocols, the round trip of the station's own frames to a far end
// that acknowledges at once, and the station's handling of a frame (acknowledged, logged and
// forwarded) beside bare echoes over pseudo-terminals.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "VallornProtocolAnalyse.h"
#include "bench_outcome.h"
#include "bench_root.h"
#include "bus_frame_log.h"
#include "bus_msg.h"
#include "main.h"
#include "phone_common.h"
#include "quiet_stdout.h"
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

// QuietStdout for the frame log, whose last lines are written before the output is restored.
class QuietFrameLog {
public:
    ~QuietFrameLog() { AwaitBusFrameLogWritten(); }

private:
    const QuietStdout quiet_;
};

// Standard output goes to a serial console of 115200 baud while this lives: a pipe of one page
// (a serial driver's buffer) that a thread of its own reads at 11,520 bytes a second.
class SerialConsole {
public:
    SerialConsole() {
        std::fflush(stdout);
        if (pipe2(pipe_, O_CLOEXEC) != 0) return;
        fcntl(pipe_[1], F_SETPIPE_SZ, kBuffer);
        saved_ = dup(1);
        dup2(pipe_[1], 1);
        reader_ = std::thread([this] { Read(); });
    }
    ~SerialConsole() {
        if (saved_ < 0) return;
        hurry_ = true;  // what is left is read at once
        AwaitBusFrameLogWritten();
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
        close(pipe_[1]);
        reader_.join();
        close(pipe_[0]);
    }

private:
    static constexpr int kBuffer = 4096;
    static constexpr std::size_t kBytesPerTick = 115;  // 11,520 bytes a second, 10 ms a tick
    static constexpr auto kTick = std::chrono::milliseconds(10);

    void Read() {
        std::array<char, kBuffer> buf{};
        for (;;) {
            const std::size_t want = hurry_ ? buf.size() : kBytesPerTick;
            if (read(pipe_[0], buf.data(), want) <= 0) return;
            if (!hurry_) std::this_thread::sleep_for(kTick);
        }
    }

    int pipe_[2] = {-1, -1};
    int saved_ = -1;
    std::atomic<bool> hurry_{false};
    std::thread reader_;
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
    const QuietFrameLog quiet;  // the frame log would dominate
    AckingBus bus;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the link opens the port
    CALL_MSG_S m{};
    m.order = 3;
    m.len = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) SendFrameToBus(&m);
}
BENCHMARK(BM_AckRoundTrip)->Arg(0)->Arg(63)->Unit(benchmark::kMicrosecond)->UseRealTime();

using Nanos = std::chrono::nanoseconds;

// Reads `want` bytes, or one datagram of `want` bytes, from fd within a second; false when they
// did not come.
bool Await(int fd, std::uint8_t* into, std::size_t want) {
    for (std::size_t got = 0; got < want;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) return false;
        const ssize_t n = read(fd, into + got, want - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the frame to the master and waits until the far end is done with it: the five bytes
// that answer it have come and then, when `forwards` is a socket, the frame's forward to the
// phone thread, the last thing the station's receive thread does for a frame before it waits
// for the next. The time until the last of them came; nothing when one did not come within a
// second, and then whatever came late is read away, so that it spoils no later trip.
std::optional<Nanos> RoundTrip(int master, int forwards, const BusFrameBuf& frame, std::size_t len) {
    const auto start = std::chrono::steady_clock::now();
    std::uint8_t answer[BUS_ACK_LEN];
    BusFrameBuf forwarded;
    if (write(master, frame.data(), len) == static_cast<ssize_t>(len) &&
        Await(master, answer, sizeof answer) && (forwards < 0 || Await(forwards, forwarded.data(), len)))
        return std::chrono::steady_clock::now() - start;
    for (const int fd : {master, forwards}) {
        std::uint8_t late[UDP_MAX_DATAGRAM];
        pollfd p{fd, POLLIN, 0};
        while (fd >= 0 && poll(&p, 1, 100) > 0 && read(fd, late, sizeof late) > 0) {
        }
    }
    return std::nullopt;
}

// The round trip below which the share q (0..1) of the trips took.
Nanos Percentile(std::vector<Nanos> v, double q) {
    const auto at = v.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), at, v.end());
    return *at;
}

// The round trips to one far end: the times of those that were answered, and how many were not.
struct Trips {
    std::vector<Nanos> answered;
    std::int64_t unanswered = 0;

    void add(std::optional<Nanos> trip) {
        if (trip)
            answered.push_back(*trip);
        else
            ++unanswered;
    }
};

// Pins the calling thread (and the threads it starts from then on) to one CPU.
void PinTo(int cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
}

// Context switches of the whole process so far.
long ProcessSwitches() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw + u.ru_nivcsw;
}

// A bare far end on a pty of its own: a thread that answers each frame of `len` bytes with its
// five bytes the moment they are read and, when `forwardTo` is given, then sends the frame
// there as one datagram, as the station forwards it to its phone thread.
class BareEcho {
public:
    BareEcho(const BusFrameBuf& frame, std::size_t len, std::optional<sockaddr_in> forwardTo)
        : thread_([this, &frame, len, forwardTo] { Answer(frame, len, forwardTo); }) {}
    ~BareEcho() {
        stop_ = true;
        thread_.join();
    }
    int master() const { return pty_.master; }

private:
    void Answer(const BusFrameBuf& frame, std::size_t len, std::optional<sockaddr_in> forwardTo) {
        const BusAck ack = BuildBusAck(frame[3], frame[len - 1]);
        const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        std::uint8_t buf[UDP_MAX_DATAGRAM];
        std::size_t have = 0;
        while (!stop_) {
            fd_set rd;
            FD_ZERO(&rd);
            FD_SET(pty_.slave, &rd);
            timeval tv{0, 100000};
            if (select(pty_.slave + 1, &rd, nullptr, nullptr, &tv) <= 0) continue;
            const ssize_t n = read(pty_.slave, buf, sizeof buf);
            if (n <= 0) continue;
            have += static_cast<std::size_t>(n);
            if (have < len) continue;
            have = 0;
            if (write(pty_.slave, ack.data(), ack.size()) < 0) break;
            if (forwardTo)
                sendto(sender, frame.data(), len, 0, reinterpret_cast<const sockaddr*>(&*forwardTo),
                       sizeof *forwardTo);
        }
        close(sender);
    }

    RawPty pty_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// One far end as the peer meets it: where it writes, where the forwards come (-1: none), and
// its round trips and the context switches they took.
struct FarEnd {
    int master;
    int forwards;
    Trips trips;
    long switches = 0;

    void trip(const BusFrameBuf& frame, std::size_t len) {
        const long before = ProcessSwitches();
        trips.add(RoundTrip(master, forwards, frame, len));
        switches += ProcessSwitches() - before;
    }
    // Its counters, each name led by `name`: the median and the 99th percentile of its answered
    // trips (in us), the trips not answered within a second and its context switches per trip.
    void report(benchmark::State& state, const std::string& name) const {
        const auto micros = [](Nanos t) { return static_cast<double>(t.count()) / 1000.0; };
        state.counters[name + "_p50_us"] = micros(Percentile(trips.answered, 0.5));
        state.counters[name + "_p99_us"] = micros(Percentile(trips.answered, 0.99));
        state.counters[name + "_unanswered"] = static_cast<double>(trips.unanswered);
        state.counters[name + "_switches"] =
            static_cast<double>(switches) / static_cast<double>(trips.answered.size() + trips.unanswered);
    }
};

// The station's receive thread takes a data frame, acknowledges it, logs it and forwards it to
// the phone thread (here a socket of the benchmark's); beside it, each on a pty of its own, a
// bare thread answers each frame with five bytes the moment its bytes are read (`echo`, the
// bound), and another also forwards the frame with one datagram (`fwd_echo`, what the forward
// alone costs). A trip runs until the far end can take the next frame: for the station and the
// forwarding echo, until the forward has come. The next frame follows at once. The three
// alternate in one run, in turns; the counters give each one's median and 99th percentile,
// the trips that were not answered within a second (which no percentile holds) and the
// process's context switches per trip; ratio_p50 and ratio_p99 are the station's over the
// bound's, fwd_ratio_p50 and fwd_ratio_p99 over the forwarding echo's. Placement shared_core 0:
// the peer (this thread) on one CPU, the far ends on another; 1: all on one CPU, as on the unit.
// The station's frame log goes to /dev/null (console 0) or to a serial console of 115200 baud
// (console 1), which takes a frame's line in about 6 ms.
void BM_AckBesideBareEcho(benchmark::State& state) {
    const bool sharedCore = state.range(0) != 0;
    const bool serialConsole = state.range(1) != 0;
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
    if (cpus.size() < 2) {
        SkipCannotRunHere(state, "two CPUs are needed");
        return;
    }
    UseOwnPortsUnlessGiven();
    const int phoneThread = BindLocalUdp(UDP_PORT_PHONE, true);
    if (phoneThread < 0) {
        SkipCannotRunHere(state, "the phone thread's port is taken");
        return;
    }
    const int echoForwards = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in echoForwardsAt{};
    echoForwardsAt.sin_family = AF_INET;
    echoForwardsAt.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t atLength = sizeof echoForwardsAt;
    if (echoForwards < 0 ||
        bind(echoForwards, reinterpret_cast<const sockaddr*>(&echoForwardsAt), sizeof echoForwardsAt) != 0 ||
        getsockname(echoForwards, reinterpret_cast<sockaddr*>(&echoForwardsAt), &atLength) != 0) {
        close(phoneThread);
        SkipCannotRunHere(state, "no local port for the forwarding echo");
        return;
    }
    PinTo(cpus[sharedCore ? 0 : 1]);  // where the station's and the bare echoes' threads run
    SetSystemProtocol(0);
    CALL_MSG_S m{};
    m.order = 3;
    m.len = 2;
    BusFrameBuf frame;
    const std::size_t len = BuildBusFrame(m, {0x20, 0x01}, frame);
    {
        // The frame log still costs, as /dev/null or a slow console takes it.
        std::optional<QuietFrameLog> quiet;
        std::optional<SerialConsole> console;
        if (serialConsole)
            console.emplace();
        else
            quiet.emplace();
        RawPty stationPty;
        const StationLink link(stationPty);
        const BareEcho bare(frame, len, std::nullopt), forwarding(frame, len, echoForwardsAt);
        PinTo(cpus[0]);  // the peer
        std::array<FarEnd, 3> ends{{{stationPty.master, phoneThread, {}},
                                    {bare.master(), -1, {}},
                                    {forwarding.master(), echoForwards, {}}}};
        // The link is up once it answers.
        for (int i = 0; i < 100 && !RoundTrip(stationPty.master, phoneThread, frame, len); ++i) {
        }
        std::size_t first = 0;  // taking turns: none always follows another
        for (auto _ : state) {
            for (std::size_t i = 0; i < ends.size(); ++i) ends[(first + i) % ends.size()].trip(frame, len);
            first = (first + 1) % ends.size();
        }
        sched_setaffinity(0, sizeof allowed, &allowed);
        if (std::any_of(ends.begin(), ends.end(), [](const FarEnd& e) { return e.trips.answered.empty(); })) {
            state.SkipWithError("a far end answered no round trip");
        } else {
            ends[0].report(state, "ack");
            ends[1].report(state, "echo");
            ends[2].report(state, "fwd_echo");
            for (const char* p : {"p50", "p99"}) {
                const double station = state.counters[std::string("ack_") + p + "_us"];
                state.counters[std::string("ratio_") + p] =
                    station / state.counters[std::string("echo_") + p + "_us"];
                state.counters[std::string("fwd_ratio_") + p] =
                    station / state.counters[std::string("fwd_echo_") + p + "_us"];
            }
        }
    }
    close(phoneThread);
    close(echoForwards);
}
BENCHMARK(BM_AckBesideBareEcho)
    ->ArgNames({"shared_core", "console"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

// Frame parsing of both protocols, and the acknowledgement round trip of the bus link on a
// pseudo-terminal whose far end acknowledges at once.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "VallornProtocolAnalyse.h"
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
            if (CalcCheckByte(f.size() - 1, f.data()) != f.back()) return;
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

// A device root whose /dev/ttyS1 is a pseudo-terminal; the far end acknowledges every frame.
class AckingBus {
public:
    AckingBus() {
        char dir[] = "/tmp/vallorn-bench-XXXXXX";
        root_ = mkdtemp(dir);
        std::filesystem::create_directories(root_ + "/dev");
        char name[256];
        termios raw{};
        cfmakeraw(&raw);
        openpty(&master_, &slave_, name, &raw, nullptr);
        std::filesystem::create_symlink(name, root_ + "/dev/ttyS1");
        setenv("VALLORN_ROOT", root_.c_str(), 1);
        // Frames are forwarded to the phone port: keep them off any other unit on this host.
        setenv("VALLORN_PORT_OFFSET", std::to_string(10 * (100 + getpid() % 5000)).c_str(), 1);
        peer_ = std::thread([this] { Answer(); });
        rx_ = std::thread([] { StartUartRxMain(nullptr); });
    }
    ~AckingBus() {
        StopBusLink();
        rx_.join();
        stop_ = true;
        peer_.join();
        close(master_);
        close(slave_);
        std::filesystem::remove_all(root_);
    }

private:
    void Answer() {
        BusFrameAssembler assembler(false);
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            std::uint8_t buf[512];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) continue;
            assembler.Feed(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)), [this](auto f) {
                if (f.size() == BUS_ACK_LEN) return;
                const BusAck ack = BuildBusAck(f[3], f.back());
                if (write(master_, ack.data(), ack.size()) < 0) return;
            });
        }
    }

    std::string root_;
    int master_ = -1, slave_ = -1;
    std::atomic<bool> stop_{false};
    std::thread peer_, rx_;
};

void BM_AckRoundTrip(benchmark::State& state) {
    SetSystemProtocol(0);
    // The frame log would dominate: it goes to /dev/null while this runs.
    std::fflush(stdout);
    const int savedOut = dup(1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    {
        AckingBus bus;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the link opens the port
        CALL_MSG_S m{};
        m.order = 3;
        m.len = static_cast<std::uint8_t>(state.range(0));
        for (auto _ : state) SendFrameToBus(&m);
    }
    std::fflush(stdout);
    dup2(savedOut, 1);
    close(savedOut);
    close(devNull);
}
BENCHMARK(BM_AckRoundTrip)->Arg(0)->Arg(63)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

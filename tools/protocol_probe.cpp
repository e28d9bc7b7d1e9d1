// tools/protocol_probe.cpp — decides at boot which protocol the door-entry bus runs and starts
// the application with it.
//
// It sends a Vallorn-form and a Keltix-form probe frame over and over, acknowledges every
// intact data frame and votes on the frames that look like probes of either form. Once the
// vote ends it stores a changed protocol in "./.__protocol", clears the data that depends on
// the protocol, and starts "./DM365_VallornIndoor_debug 0|1" in the background from the
// application's folder.
#include <spawn.h>
#include <sys/select.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <semaphore>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "VallornProtocolAnalyse.h"
#include "pf_console.h"
#include "pf_dev.h"
#include "pf_root.h"
#include "probe_protocol.h"
#include "probe_vote.h"
#include "uart.h"

extern char** environ;

namespace {

constexpr std::array<std::uint8_t, 11> kProbeA = {0x55, 0xFF, 0x01, 0x00, 0x00, 0x00,
                                                  0x00, 0x00, 0x00, 0x01, 0xA2};
// CheckSystemType tells the forms apart by bit 6 of the third byte, set in 0x41 and clear in 0x01
// above. The low six bits give 1, and 1 + 12 is this frame's 13 bytes.
constexpr std::array<std::uint8_t, 13> kProbeB = {0x55, 0xFF, 0x41, 0x00, 0x00, 0x00, 0x00,
                                                  0x00, 0x00, 0x00, 0x00, 0x01, 0x80};
// Longer frames arrive over several reads; the parser keeps the started frame between them.
constexpr std::size_t kReadChunk = 8;

// Shared by the main, receive and send threads. The descriptor and the run flags are atomic
// because one thread sets them while others read them; the parser and the vote have no lock and
// rely on the ownership noted beside them.
struct Probe {
    std::atomic<int> fd{-1};
    std::atomic<bool> recvRun{false};
    std::atomic<bool> sendRun{false};
    std::thread recvThread;
    std::thread sendThread;
    ProbeParser parser;  // receive thread only
    ProbeVote vote;      // receive thread only until the vote ends
    std::binary_semaphore decided{0};
};

Probe& probe() {
    static Probe p;
    return p;
}

void SleepUs(long us) {
    // `us` goes into the microseconds field alone and must stay below 1000000; the longest wait
    // asked for here is 500000.
    timeval tv{0, us};
    if (select(0, nullptr, nullptr, nullptr, &tv) < 0)
        std::printf("\nUnexpect error in select, the error num =%d\n", errno);
}

void DumpUartFrame(std::span<const std::uint8_t> frame, bool received) {
    if (!PF_Verbose()) return;
    // Built as one string and written by one call, so that lines of the receive and send threads
    // do not mix. The length has at least two digits: 9 shows as "09".
    const std::string line = std::string(received ? "\nuartrecv" : "\nuartsend") + " data(" +
                             (frame.size() < 10 ? "0" : "") + std::to_string(frame.size()) + "): [ " +
                             FormatFrameBytes(frame, BUS_FRAME_HEAD) + "]\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

ssize_t UartWriteFrame(std::span<const std::uint8_t> frame) {
    if (frame.empty()) {
        std::printf("%d, Invalid parameter... \n", __LINE__);
        return -1;
    }
    // Read once, so the check and the write use the same descriptor.
    const int fd = probe().fd;
    if (fd < 0) {
        std::printf("%d, Invalid parameter... %d\n", __LINE__, fd);
        return -1;
    }
    DumpUartFrame(frame, false);
    return PF_DevWrite(fd, frame.data(), frame.size());
}

void SendUartAck(std::span<const std::uint8_t> frame) {
    // Needs at least four bytes; the parser's data frames have 12 or more.
    const BusAck ack = BuildBusAck(frame[3], frame.back());
    UartWriteFrame(ack);
}

void ParseUartData() {
    auto& p = probe();
    std::array<std::uint8_t, kReadChunk> buf{};
    const ssize_t n = PF_DevRead(p.fd, buf.data(), buf.size());
    if (n <= 0) {
        std::printf("read uart failed ....\n");
        SleepUs(100000);  // a hung-up line stays readable
        return;
    }
    p.parser.ParseRead(std::span<const std::uint8_t>(buf.data(), static_cast<std::size_t>(n)),
                       [&p](std::span<const std::uint8_t> frame, bool isData) {
                           DumpUartFrame(frame, true);
                           // The last byte is the check byte over all those before it: in a
                           // 13-byte frame, the first 12. A frame that fails is neither
                           // acknowledged nor counted.
                           if (!isData || CalcCheckByte(frame.size() - 1, frame.data()) != frame.back())
                               return;
                           SendUartAck(frame);
                           // Later frames are still acknowledged, but the test of `ended` keeps
                           // the semaphore from being released a second time; a binary semaphore
                           // holds one release at most.
                           if (!p.vote.ended && CheckSystemType(p.vote, frame)) p.decided.release();
                       });
}

void UartRecvProcess() {
    auto& p = probe();
    int silent = 0;
    while (p.recvRun) {
        fd_set rd;
        FD_ZERO(&rd);
        FD_SET(p.fd, &rd);
        // Set up anew on each pass, since select may change both the set and the time. The half
        // second also bounds how long a cleared `recvRun` goes unnoticed on a silent line.
        timeval tv{0, 500000};
        if (select(p.fd + 1, &rd, nullptr, nullptr, &tv) <= 0) {
            ++silent;
            if (PF_Verbose()) {
                std::printf("\n(%s, %d). rCnt(%d).\n", "UartRecvProcess", __LINE__, silent);
                std::fflush(stdout);
            }
            continue;
        }
        silent = 0;
        ParseUartData();
    }
}

void SendProbeFrames() {
    UartWriteFrame(kProbeA);
    SleepUs(50000);
    UartWriteFrame(kProbeB);
}

void UartSendProcess() {
    while (probe().sendRun) {
        // One round takes about 550 ms: this wait, then the two frames 50 ms apart. `sendRun` is
        // looked at once per round, so stopping may take that long.
        SleepUs(500000);
        SendProbeFrames();
    }
}

int OpenUart() {
    const int fd = OpenBusTty();
    if (fd < 0) std::printf("\n(%s, %d). can't open uart.\n", __func__, __LINE__);
    return fd;
}

void InitUart() {
    auto& p = probe();
    if (p.fd > 0) {
        std::printf("\n(%s, %d). Uart thread is already running.\n", __func__, __LINE__);
        return;
    }
    // Must be set before either thread starts, as both use it. The run flags are likewise set
    // before their threads, whose loops would otherwise end at once.
    p.fd = OpenUart();
    if (p.fd < 0) {
        std::printf("uart open failed.\n");
        std::exit(255);
    }
    p.recvRun = true;
    try {
        p.recvThread = std::thread(UartRecvProcess);
    } catch (const std::system_error&) {
        std::printf("Uart Thread UartRecvProcess Create failed.\n");
        p.recvRun = false;
        PF_DevClose(p.fd.exchange(-1));
        std::exit(255);
    }
    p.sendRun = true;
    try {
        p.sendThread = std::thread(UartSendProcess);
    } catch (const std::system_error&) {
        std::printf("Uart Thread UartSendProcess Create failed.\n");
        p.recvRun = false;
        p.sendRun = false;
        // Joined before the exit: std::exit destroys the static Probe, and destroying a thread
        // that is still joinable terminates the program. The join also means that nobody uses the
        // descriptor when it is closed.
        p.recvThread.join();
        PF_DevClose(p.fd.exchange(-1));
        std::exit(255);
    }
}

void DeInitUart() {
    auto& p = probe();
    if (p.fd == -1) {
        std::printf("\n(%s, %d). Uart thread is not running.\n", __func__, __LINE__);
        return;
    }
    p.recvRun = false;
    p.recvThread.join();
    p.sendRun = false;
    p.sendThread.join();
    // Closed only after both joins. The exchange takes the descriptor and marks the line as not
    // running in one step.
    PF_DevClose(p.fd.exchange(-1));
}

// Starts the application in the background with the protocol argument; it outlives the probe
// and shares its output.
void StartApplication(const char* protocolArg) {
    const char* path = "./DM365_VallornIndoor_debug";
    std::array<char*, 3> argv = {const_cast<char*>(path), const_cast<char*>(protocolArg), nullptr};
    pid_t pid = -1;
    // Puts the probe's buffered lines out before the application begins writing to the same
    // output.
    std::fflush(stdout);
    const int rc = posix_spawn(&pid, path, nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns the error number itself, so the text comes from `rc` and not from errno.
    if (rc != 0) std::printf("\ncannot start %s: %s\n", path, std::strerror(rc));
}

}  // namespace

int main(int argc, char** argv) {
    PF_RequireRoot();
    auto& p = probe();
    // Set before InitUart, because the receive thread reads the limit from its first frame on.
    if (argc > 1) p.vote.limit = std::atoi(argv[1]);
    std::printf("\n(%s, %d). MAX Try Count(%d).\n", "main", __LINE__, p.vote.limit);
    const std::string appDir = PF_AppDir();
    // Both the record and the application are named relative to this folder.
    if (appDir.empty() || chdir(appDir.c_str()) != 0) std::perror("protocol_probe: application folder");

    InitUart();
    // Waits without a time limit until the receive thread reports the end of the vote. With a
    // limit of 3, three Keltix frames in a row end it; a Vallorn frame in between restarts the
    // counting.
    p.decided.acquire();
    std::printf("\n(%s, %d).\n", "main", __LINE__);
    // Joins the receive thread, after which the vote can be read here without a lock, and closes
    // the line before the application starts.
    DeInitUart();
    // Read before the record is replaced below. Without a record it gives -1, which differs from
    // both types, so the data is cleared then too once the new record is written.
    const int stored = ReadSystemProtocolVersion();

    const int type = p.vote.iSystemType == SYSTEM_TYPE_KELTIX ? SYSTEM_TYPE_KELTIX : SYSTEM_TYPE_VALLORN;
    // Stored and cleared before the application starts, which reads these files at once. A
    // record that could not be read tells no change of protocol: the data stays.
    if (stored != type && WriteSystemProtocolVersion(type) == 1 && stored != PROTOCOL_RECORD_UNREADABLE)
        DeleteProtocolData();
    if (type == SYSTEM_TYPE_KELTIX) {
        std::printf("\n(%s, %d). Keltix_System. iSystemType(%d)\n", "main", __LINE__, type);
        StartApplication("1");
    } else {
        std::printf("\n(%s, %d). Vallorn_System. iSystemType(%d)\n", "main", __LINE__, type);
        StartApplication("0");
    }
    std::fflush(stdout);
    return 0;
}

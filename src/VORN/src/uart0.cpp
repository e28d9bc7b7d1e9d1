// src/VORN/src/uart0.cpp
#include "uart0.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <thread>

#include "desktop_link.h"
#include "osa_retry.h"
#include "osa_thr.h"
#include "pf_console.h"
#include "pf_dev.h"
#include "pf_root.h"
#include "phone_common.h"
#include "vorn_desktop.h"
#include "vorn_frame.h"
#include "vorn_thread.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRxPriority = 50;
constexpr int kTxPriority = 49;
constexpr int kStack = 64 * 1024;
constexpr int kAttempts = 4;
constexpr std::size_t kReadChunk = 10;
constexpr std::size_t kQueueLimit = 512;
constexpr auto kAckWait = 100ms;
constexpr auto kBusyPause = 100ms;
constexpr auto kReadRequestPause = 1500ms;
constexpr auto kErrorPause = 100ms;
// Idle, the threads sleep until their input or the stop.
constexpr auto kUntilInput = Clock::duration::max();
constexpr auto kReopenPause = 2s;
constexpr const char* kPort = "/dev/ttyS0";

struct Command {
    std::uint8_t type = 0;
    std::uint8_t length = 0;
    std::array<std::uint8_t, VORN_CMD_MAX_PAYLOAD> payload{};

    std::span<const std::uint8_t> bytes() const { return {payload.data(), length}; }
    // Reads are paced and give way to every other command.
    bool isRead() const {
        const std::uint8_t c = length > 0 ? payload[0] : 0;
        return type == VORN_FRAME_CHANNEL && length > 0 && (c == 0x01 || c == 0x11 || c == 0x21 || c == 0x31);
    }
};

struct Link {
    bool started = false;  // the threads run; InitUart0 and DeInitUart0 only
    std::mutex writeLock;  // every write, so an answer byte never lands inside a frame
    int fd = -1;           // uart0_fd: -1 while the port is closed
    std::atomic<bool> rxRun{false};
    std::atomic<bool> txRun{false};
    int wakeFd = OSA_MakeWakeFd("the home link's stop signal");  // readable once the link stops
    OSA_ThrHndl rx{};
    OSA_ThrHndl tx{};

    // The attempt on the line: the sequence number it awaits and the kind of its answer,
    // both reset before the frame is written.
    std::mutex ackLock;
    std::condition_variable ackCv;
    int gSeqNum = -1;
    int gAckType = -1;

    LocalReceiver queuePort{UART0_SEND_PORT, "home link's send queue", true};
    LocalReceiver taskPort{VORN_RECV_PORT, "home link's receive task", true};
    // Held shared while a thread sends on one of the two sockets, alone while one is closed: the
    // receive thread and the receive task send on each other's socket, and a number closed under
    // a send could by then be another file's.
    std::shared_mutex socketsLock;
    std::uint8_t sendSeq = 0xFF;  // send thread only; the first command gets 0
    std::atomic<int> cfgState{VORN_CFG_STARTING};
};

Link& link() {
    static Link l;
    return l;
}

// A frame's line carries the time the thread that read or wrote it took on the steady clock, so
// that the pace of the link can be told from the station's own record of it.
void LogFrame(const char* direction, std::span<const std::uint8_t> bytes, Clock::time_point at) {
    if (!PF_Verbose()) return;  // the module's frames are bytes only those who follow them read
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
    char head[48];
    std::snprintf(head, sizeof head, "[home] %lld.%03lld ms %s", static_cast<long long>(us / 1000),
                  static_cast<long long>(us % 1000), direction);
    std::string line = head;
    char hex[4];
    for (const std::uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, " %02x", b);
        line += hex;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);  // one call: lines of two threads never mix
    std::fflush(stdout);
}

// Waits until fd is readable (true), the link stops or the time runs out (false). A time
// longer than poll takes (kUntilInput) lasts until one of the first two.
bool WaitReadable(int fd, Clock::duration timeout) {
    pollfd p[2] = {{fd, POLLIN, 0}, {link().wakeFd, POLLIN, 0}};
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    const int limit = ms > std::numeric_limits<int>::max() ? -1 : static_cast<int>(std::max<long>(ms, 0));
    if (poll(p, 2, limit) <= 0) return false;
    return (p[1].revents & POLLIN) == 0 && (p[0].revents & POLLIN) != 0;
}

// Sends through the port's own socket, to itself.
int SendOwn(const LocalReceiver& port, const std::uint8_t* data, std::size_t n, std::size_t packetLen) {
    std::shared_lock lock(link().socketsLock);
    const int fd = port.fd();
    if (data == nullptr || n >= packetLen || fd < 0) return -1;
    std::array<std::uint8_t, VORN_RECV_PACKET_LEN> packet{};
    std::copy_n(data, n, packet.begin());
    const sockaddr_in to = LocalUdpAddress(port.unitPort());
    const ssize_t sent =
        sendto(fd, packet.data(), packetLen, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent == static_cast<ssize_t>(packetLen) ? 0 : -1;
}

// Waits up to timeoutMs for a datagram of exactly `size` bytes on our own socket. `size` when
// one came; 0 when one of another size or sender was dropped; -1 when none came or no socket.
int ReceivePacket(const LocalReceiver& port, std::uint8_t* out, std::size_t size, int timeoutMs) {
    const int fd = port.fd();
    if (fd < 0) return -1;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return -1;
    std::array<std::uint8_t, VORN_RECV_PACKET_LEN + 1> buf{};  // one more shows a longer datagram
    // Each socket sends to itself only: a datagram of another sender is dropped and counted.
    const int n = ReceiveLocalDatagram(fd, LocalUdpAddress(port.unitPort()), buf.data(), size + 1);
    if (n < 0) return -1;
    if (n != static_cast<int>(size)) return 0;
    std::copy_n(buf.begin(), size, out);
    return n;
}

// The settings the link needs, on top of those the port reports: 57600 baud, 8 data bits, even
// parity checked on input, 1 stop bit, receiver on, modem lines and flow control off, raw input
// and output; a read returns once one byte is there (inter-byte time 0.1 s).
termios LinkSettings(termios t) {
    cfmakeraw(&t);
    cfsetispeed(&t, B57600);
    cfsetospeed(&t, B57600);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARODD | CMSPAR | CRTSCTS);
    t.c_cflag |= CS8 | PARENB | CREAD | CLOCAL;
    t.c_iflag &= ~static_cast<tcflag_t>(IXOFF | IXANY);
    t.c_iflag |= INPCK;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 1;
    return t;
}

bool IsPseudoTerminal(int fd) {
    constexpr unsigned kFirstPtsMajor = 136, kLastPtsMajor = 143;
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= kFirstPtsMajor &&
           major(st.st_rdev) <= kLastPtsMajor;
}

// Whether the port reports the settings. A pseudo-terminal has no parity: its driver drops
// PARENB, and the C library may then call the whole change refused though all else took effect
// (the second time the same line is configured).
bool PortHolds(int fd, const termios& want) {
    termios now{};
    if (tcgetattr(fd, &now) != 0) return false;
    const tcflag_t ignored = IsPseudoTerminal(fd) ? PARENB : 0;
    return now.c_iflag == want.c_iflag && now.c_oflag == want.c_oflag && now.c_lflag == want.c_lflag &&
           (now.c_cflag | ignored) == (want.c_cflag | ignored) && now.c_cc[VMIN] == want.c_cc[VMIN] &&
           now.c_cc[VTIME] == want.c_cc[VTIME];
}

int OpenUart0() {
    const int fd = PF_DevOpen(kPort, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    fcntl(fd, F_SETFL, 0);  // blocking from now on
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        t = LinkSettings(t);
        tcflush(fd, TCIOFLUSH);
        if (tcsetattr(fd, TCSANOW, &t) == 0 || PortHolds(fd, t)) return fd;
    }
    const int err = errno;
    PF_DevClose(fd);
    errno = err;
    return -1;
}

// ---- receive side ----

void Uart0SendAck(std::uint8_t control, int kind) {
    const std::uint8_t ack = VORNAckByte(control, kind);
    SendDataByUart0(&ack, 1);
}

// An acknowledgement byte counts for the attempt on the line when its high bits are clear and
// its sequence number is the awaited one; the first such byte decides the attempt. When this
// one did, the time it did.
std::optional<Clock::time_point> Uart0OnAck(std::uint8_t byte, int kind) {
    auto& l = link();
    std::lock_guard lock(l.ackLock);
    if ((byte & 0xC0) != 0 || ((byte >> 3) & 7) != l.gSeqNum || l.gAckType != -1) return std::nullopt;
    l.gAckType = kind;
    l.ackCv.notify_all();
    return Clock::now();
}

void OnReceived(const VornFrameAssembler::Event& e, int fd, Clock::time_point read) {
    using Event = VornFrameAssembler::Event;
    if (e.kind == Event::Ack) {
        // An answer is logged at the time it decided the attempt on the line, which lies between
        // that attempt's write and the next; one that decided none (it came after its attempt's
        // wait, or answers none) is marked.
        if (const auto decided = Uart0OnAck(e.bytes[0], e.ackKind))
            LogFrame("recv", e.bytes, *decided);
        else
            LogFrame("recv (ignored)", e.bytes, read);
        return;
    }
    LogFrame(e.kind == Event::Frame ? "recv" : "recv (bad CRC)", e.bytes, read);
    if (e.kind == Event::BadFrame) {
        Uart0SendAck(e.bytes[0], VORN_ACK_NACK);
        tcflush(fd, TCIFLUSH);
        return;
    }
    // Until the receive task has its port (another program held it), the module keeps the frame.
    if (link().taskPort.fd() < 0) {
        Uart0SendAck(e.bytes[0], VORN_ACK_BUSY);
        return;
    }
    Uart0SendAck(e.bytes[0], VORN_ACK_OK);
    SendDataToVORNTask(e.bytes.data(), static_cast<int>(e.bytes.size()));
}

// The port. One that could not be opened at start-up is tried again every kReopenPause until it
// opens (-1 when the link stops first); the module is then asked for its configuration, since
// what was queued for it meanwhile was dropped.
int AwaitPort() {
    auto& l = link();
    {
        std::lock_guard lock(l.writeLock);
        if (l.fd >= 0) return l.fd;
    }
    int fd = -1;
    while (fd < 0 && l.rxRun) {
        WaitReadable(l.wakeFd, kReopenPause);
        if (l.rxRun) fd = OpenUart0();
    }
    if (fd < 0) return -1;
    {
        std::lock_guard lock(l.writeLock);
        l.fd = fd;
    }
    std::printf("%s opened: the home-automation module is connected\n", kPort);
    std::fflush(stdout);
    SendVORNSystemInfoRequest();
    return fd;
}

void* Uart0RecvThread(void*) {
    auto& l = link();
    const int fd = AwaitPort();
    if (fd < 0) return nullptr;
    VornFrameAssembler assembler(true);
    const std::string line = PF_Path(kPort);  // what its lasting read errors are said of
    while (l.rxRun) {
        if (!WaitReadable(fd, kUntilInput)) continue;
        std::array<std::uint8_t, kReadChunk> buf;
        const ssize_t n = PF_DevRead(fd, buf.data(), buf.size());
        if (n <= 0) {
            // One line per run of failed reads with one cause.
            const int cause = n == 0 ? 0 : errno;
            PF_SayLasting(line, cause, "Unexpect error...: %s\n", n == 0 ? "no data" : std::strerror(cause));
            WaitReadable(l.wakeFd, kErrorPause);  // a hung-up line stays readable: no busy loop
            continue;
        }
        PF_SayOver(line, "%s reads again\n", kPort);
        const auto read = Clock::now();
        assembler.Feed(std::span<const std::uint8_t>(buf.data(), static_cast<std::size_t>(n)), read,
                       [fd, read](const VornFrameAssembler::Event& e) { OnReceived(e, fd, read); });
    }
    return nullptr;
}

// ---- send side ----

using Queue = std::deque<Command>;

// Takes every datagram waiting on the send queue into `queue`.
void Drain(Queue& queue) {
    for (;;) {
        std::uint8_t buf[VORN_CMD_PACKET_LEN];
        const int n = ReceiveUart0QueuePacket(buf, 0);
        if (n < 0) return;
        const std::size_t length = static_cast<std::size_t>(buf[1] << 8 | buf[2]);
        if (n == 0 || length > VORN_CMD_MAX_PAYLOAD || buf[0] > 3) continue;
        if (queue.size() >= kQueueLimit) {
            std::printf("[home] send queue full: command of type %u dropped\n", buf[0]);
            continue;
        }
        Command c;
        c.type = buf[0];
        c.length = static_cast<std::uint8_t>(length);
        std::copy_n(buf + 3, length, c.payload.begin());
        queue.push_back(c);
    }
}

// Collects queued commands until the deadline (or, with untilAny, until one is there).
void Collect(Queue& queue, Clock::time_point deadline, bool untilAny) {
    auto& l = link();
    while (l.txRun) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) return;
        if (WaitReadable(l.queuePort.fd(), left)) Drain(queue);
        if (untilAny && !queue.empty()) return;
    }
}

// The next command: the first one that is not a read, else the first read.
Command TakeNext(Queue& queue) {
    auto it = std::find_if(queue.begin(), queue.end(), [](const Command& c) { return !c.isRead(); });
    if (it == queue.end()) it = queue.begin();
    const Command c = *it;
    queue.erase(it);
    return c;
}

// One attempt: true when the module acknowledged this very write.
bool Uart0SendFrame(int retry, int seq, const Command& c, Queue& queue) {
    auto& l = link();
    const auto frame = BuildVORNFrame(VORNControlByte(retry, seq, c.type), c.bytes());
    const auto sent = Clock::now();  // before any answer can decide the attempt
    {
        std::lock_guard lock(l.ackLock);
        l.gSeqNum = seq;
        l.gAckType = -1;
    }
    const auto deadline = sent + kAckWait;
    int kind = -1;
    if (SendDataByUart0(frame.data(), static_cast<std::uint16_t>(frame.size())) == 1) {
        LogFrame("sent", frame, sent);
        std::unique_lock lock(l.ackLock);
        l.ackCv.wait_until(lock, deadline, [&] { return l.gAckType != -1 || !l.txRun; });
        kind = l.gAckType;
        l.gSeqNum = -1;
    }
    if (kind == VORN_ACK_BUSY) Collect(queue, Clock::now() + kBusyPause, false);
    return kind == VORN_ACK_OK;
}

void SendCommand(const Command& c, Queue& queue) {
    auto& l = link();
    l.sendSeq = static_cast<std::uint8_t>(l.sendSeq + 1);
    if (l.sendSeq > 7) l.sendSeq = 0;
    for (int retry = kAttempts - 1; retry >= 0 && l.txRun; --retry) {
        const bool ok = Uart0SendFrame(retry, l.sendSeq, c, queue);
        if (c.isRead()) Collect(queue, Clock::now() + kReadRequestPause, false);
        if (ok) return;
    }
    if (l.txRun) DesktopNotify(MSG_VORN_LINK_FAIL, 0, 0);
}

void* Uart0SendProcess(void*) {
    auto& l = link();
    // Commands queued while another program held the queue's port were lost: the module is asked
    // for its configuration again.
    const bool held = l.queuePort.held();
    if (!l.queuePort.Await(l.wakeFd, 0)) return nullptr;
    if (held) SendVORNSystemInfoRequest();
    Queue queue;
    while (l.txRun) {
        if (queue.empty()) Collect(queue, Clock::time_point::max(), true);
        if (!queue.empty() && l.txRun) SendCommand(TakeNext(queue), queue);
    }
    return nullptr;
}

void CloseSocket(LocalReceiver& port) {
    std::unique_lock lock(link().socketsLock);
    port.Close();
}

void ClosePort() {
    auto& l = link();
    std::lock_guard lock(l.writeLock);
    if (l.fd >= 0) PF_DevClose(l.fd);
    l.fd = -1;
}

int StartThread(OSA_ThrHndl& h, std::atomic<bool>& run, OSA_ThrEntryFunc entry, int priority,
                const char* what) {
    run = true;
    const int rc = OSA_thrCreate(&h, entry, priority, kStack, nullptr);
    if (rc == 0) return 0;
    run = false;
    h = {};
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(rc));
    return -1;
}

// Writes the bytes under the write lock, keeping it `hold` longer; 1 when all were written.
int WriteLocked(const std::uint8_t* data, std::uint16_t length, std::chrono::microseconds hold) {
    if (data == nullptr || length == 0) return 0;
    auto& l = link();
    std::lock_guard lock(l.writeLock);
    if (l.fd < 0) return 0;
    const bool whole = PF_DevWrite(l.fd, data, length) == length;
    if (hold.count() > 0) std::this_thread::sleep_for(hold);
    return whole ? 1 : 0;
}

}  // namespace

int StartUart0() {
    if (InitUart0() == 0) return 0;
    // The GUI layer's and the bus link's threads run already: the process ends without tearing
    // down static objects under them.
    std::fflush(nullptr);
    std::_Exit(1);
}

int InitUart0() {
    auto& l = link();
    if (l.started) return 0;
    // The door-entry station works without the module: a missing line is only waited for.
    const int fd = OpenUart0();
    if (fd < 0)
        std::fprintf(
            stderr,
            "cannot open %s: %s; the station runs without the home-automation module until it opens\n", kPort,
            std::strerror(errno));
    {
        std::lock_guard lock(l.writeLock);
        l.fd = fd;
    }
    InitUart0Socket();  // a port another program holds is the send thread's to wait for
    std::uint64_t v;
    while (read(l.wakeFd, &v, sizeof v) > 0) {
    }
    l.sendSeq = 0xFF;
    l.started = true;
    if (StartThread(l.rx, l.rxRun, Uart0RecvThread, kRxPriority, "Create Uart0RecvThread error!") != 0 ||
        StartThread(l.tx, l.txRun, Uart0SendProcess, kTxPriority, "Create Uart0SendThread error!") != 0) {
        DeInitUart0();
        return -2;
    }
    return 0;
}

void DeInitUart0() {
    auto& l = link();
    if (!l.started) return;
    l.started = false;
    l.rxRun = false;
    {
        std::lock_guard lock(l.ackLock);
        l.txRun = false;
    }
    l.ackCv.notify_all();
    const std::uint64_t one = 1;
    if (write(l.wakeFd, &one, sizeof one) < 0) std::perror("DeInitUart0");
    for (OSA_ThrHndl* h : {&l.rx, &l.tx}) {
        if (*h != OSA_ThrHndl{}) OSA_thrJoin(h);
        *h = {};
    }
    CloseSocket(l.queuePort);
    ClosePort();
}

int SendDataToUart0Queue(const std::uint8_t* data, int n) {
    if (n < 0) return -1;
    return SendOwn(link().queuePort, data, static_cast<std::size_t>(n), VORN_CMD_PACKET_LEN);
}

int InitVORNSocket() {
    CloseVORNSocket();
    return link().taskPort.Open() ? 0 : -1;
}

bool AwaitVORNSocket(int stopFd) {
    return link().taskPort.Await(stopFd, 0);
}

void CloseVORNSocket() {
    CloseSocket(link().taskPort);
}

int SendDataToVORNTask(const std::uint8_t* data, int n) {
    if (n < 0) return -1;
    return SendOwn(link().taskPort, data, static_cast<std::size_t>(n), VORN_RECV_PACKET_LEN);
}

int WakeVORNReceiver() {
    std::shared_lock lock(link().socketsLock);
    const int fd = link().taskPort.fd();
    if (fd < 0) return -1;
    const sockaddr_in to = LocalUdpAddress(VORN_RECV_PORT);
    return sendto(fd, nullptr, 0, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 ? 0 : -1;
}

int ReceiveVORNPacket(std::uint8_t (&out)[VORN_RECV_PACKET_LEN], int timeoutMs) {
    if (link().taskPort.fd() < 0) return -1;
    return std::max(ReceivePacket(link().taskPort, out, VORN_RECV_PACKET_LEN, timeoutMs), 0);
}

int InitUart0Socket() {
    CloseUart0Socket();
    return link().queuePort.Open() ? 0 : -1;
}

void CloseUart0Socket() {
    CloseSocket(link().queuePort);
}

int ReceiveUart0QueuePacket(std::uint8_t (&out)[VORN_CMD_PACKET_LEN], int timeoutMs) {
    return ReceivePacket(link().queuePort, out, VORN_CMD_PACKET_LEN, timeoutMs);
}

int SendDataByUart0(const std::uint8_t* data, std::uint16_t length) {
    return WriteLocked(data, length, {});
}

int SendDataByUart0WithSleep(const std::uint8_t* data, std::uint16_t length) {
    return WriteLocked(data, length, 200us);
}

void SetVORNCfgState(int state) {
    link().cfgState = state;
}

int GetVORNCfgState() {
    return link().cfgState;
}

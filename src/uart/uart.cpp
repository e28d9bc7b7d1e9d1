// src/uart/uart.cpp
#include "uart.h"

#include <fcntl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

#include "VallornProtocolAnalyse.h"
#include "bus_frame_log.h"
#include "osa_retry.h"
#include "pf_console.h"
#include "pf_dev.h"
#include "phone.h"
#include "phone_common.h"
#include "phonecall.h"
#include "protocol.h"
#include "watchdog.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kAckWait = std::chrono::milliseconds(300);
constexpr auto kEndAckWait = std::chrono::milliseconds(3000);
constexpr int kSendAttempts = 3;
constexpr std::size_t kWaitSlots = 10;
constexpr int kSelectSeconds = 5;
// A line silent for more than five byte times (10 bits each at 19200 baud) ends a frame.
constexpr long kByteTimeUs = 10L * 1000000L / 19200L;
constexpr timeval kLinePause{0, 5 * kByteTimeUs + 1};

struct AckSlot {
    bool used = false;
    std::uint8_t order = 0;
    std::uint8_t check = 0;
    bool acked = false;
};

struct EndAckSlot {
    bool used = false;
    std::uint8_t type = 0;
    std::uint8_t acktype = 0;
    int channel = 0;
    bool signalled = false;
    int errorFlag = 0;
    int errorCode = 0;
};

struct Link {
    std::mutex writeLock;  // guards fd and every write, so an acknowledgement never lands inside a frame
    int fd = -1;           // -1 until the receive thread has opened the port
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    int wakeFd = OSA_MakeWakeFd("the bus line's stop signal");  // wakes the receive loop on stop

    std::mutex ackLock;
    std::condition_variable ackCv;
    std::array<AckSlot, kWaitSlots> ackSlots{};

    std::mutex endLock;
    std::condition_variable endCv;
    std::array<EndAckSlot, kWaitSlots> endSlots{};
};

Link& link() {
    static Link l;
    return l;
}

void DrainWake() {
    std::uint64_t v;
    while (read(link().wakeFd, &v, sizeof v) > 0) {
    }
}

// Takes a wait slot for (order, check) before `write` runs, so that an acknowledgement
// arriving right after the write finds its waiter; then waits up to 300 ms from the write.
int AwaitAck(std::uint8_t order, std::uint8_t check, const std::function<void()>& write) {
    auto& l = link();
    std::unique_lock lock(l.ackLock);
    auto slot = std::find_if(l.ackSlots.begin(), l.ackSlots.end(), [](const AckSlot& s) { return !s.used; });
    if (slot == l.ackSlots.end()) {
        lock.unlock();
        if (write) write();
        return -1;
    }
    *slot = {true, order, check, false};
    if (write) {
        lock.unlock();
        write();
        lock.lock();
    }
    const bool acked = l.ackCv.wait_until(lock, Clock::now() + kAckWait, [&] { return slot->acked; });
    *slot = {};
    return acked ? 0 : -1;
}

void SendWithRetries(const BusFrameBuf& frame, std::size_t len) {
    const std::uint8_t order = frame[3];
    const std::uint8_t check = frame[len - 1];
    for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
        const auto write = [&] { SendDataByUart(frame.data(), static_cast<std::uint16_t>(len)); };
        if (AwaitAck(order, check, write) == 0) return;
    }
}

// Writes the bytes whole under the write lock; the count written (0, errno set, when the write
// failed), or -1 when the port is not open.
ssize_t WritePort(const std::uint8_t* bytes, std::size_t length) {
    auto& l = link();
    std::lock_guard lock(l.writeLock);
    if (l.fd < 0) return -1;
    return std::max<ssize_t>(PF_DevWrite(l.fd, bytes, length), 0);
}

// A frame's log lines and, for an intact data frame, the line of its acknowledgement and its
// forward to the phone thread: what follows the acknowledgement, so that nothing delays that.
void FinishFrame(std::span<const std::uint8_t> bytes, bool data, bool acked) {
    LogBusFrame("uartrecv", bytes);
    if (!data) return;
    if (acked) LogBusFrame("uartsend", BuildBusAck(bytes[3], bytes.back()));
    socket_send_phone(bytes.data(), static_cast<int>(bytes.size()));
}

void RefuseLongMessage(int len) {
    std::printf("\nSendFrameToBus: message with %d data bytes refused (at most %zu)\n", len, BUS_MAX_DATA);
    std::fflush(stdout);
}

}  // namespace

int OpenBusTty() {
    const int fd = PF_DevOpen("/dev/ttyS1", O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    fcntl(fd, F_SETFL, 0);  // blocking from now on
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        const int err = errno;
        PF_DevClose(fd);
        errno = err;
        return -1;
    }
    cfsetispeed(&t, B19200);
    cfsetospeed(&t, B19200);
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON | IXANY | IXOFF);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CSIZE);
    t.c_cflag |= CS8;
    t.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | ECHOE);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 254;
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        const int err = errno;
        PF_DevClose(fd);
        errno = err;
        return -1;
    }
    return fd;
}

void* StartUartRxMain(void*) {
    auto& l = link();
    if (l.started.exchange(true)) return nullptr;
    InitAckWaitSlots();
    // The station hears nothing without its line: one the system had no file handle for is tried
    // again here until it opens, its tries are used up or the link stops.
    int fd = -1;
    int error = 0;
    OSA_StartOrWait(
        "bus line /dev/ttyS1",
        [&] {
            fd = OpenBusTty();
            error = errno;
            return fd >= 0;
        },
        l.wakeFd);
    if (fd < 0) {
        if (!l.stop) std::fprintf(stderr, "cann't open uart: %s\n", std::strerror(error));
    } else {
        {
            std::lock_guard lock(l.writeLock);
            l.fd = fd;
        }
        UartRecvFrames(fd);
        std::lock_guard lock(l.writeLock);
        PF_DevClose(l.fd);
        l.fd = -1;
    }
    DrainWake();
    l.stop = false;
    l.started = false;
    return nullptr;
}

void StopBusLink() {
    auto& l = link();
    l.stop = true;
    const std::uint64_t one = 1;
    if (write(l.wakeFd, &one, sizeof one) < 0) std::perror("StopBusLink");
}

void UartRecvFrames(int fd) {
    auto& l = link();
    BusFrameAssembler assembler(IsKeltixProtocol() != 0);
    // Broken frames too: DealRecvFrame logs them and drops them.
    const auto deal = [](std::span<const std::uint8_t> frame) {
        DealRecvFrame(frame.data(), static_cast<int>(frame.size()));
    };
    std::array<std::uint8_t, UDP_MAX_DATAGRAM> buf{};
    while (!l.stop) {
        FeedWatchDogEx(9);
        fd_set rd;
        FD_ZERO(&rd);
        FD_SET(fd, &rd);
        FD_SET(l.wakeFd, &rd);
        timeval tv = assembler.InFrame() ? kLinePause : timeval{kSelectSeconds, 0};
        const int ready = select(std::max(fd, l.wakeFd) + 1, &rd, nullptr, nullptr, &tv);
        if (ready == 0 && assembler.InFrame()) {
            assembler.LineIdle(deal, deal);
            continue;
        }
        if (ready <= 0) continue;
        if (FD_ISSET(l.wakeFd, &rd)) break;
        const ssize_t n = PF_DevRead(fd, buf.data(), buf.size());
        if (n <= 0) {
            // A hung-up line stays readable: pause instead of spinning on the error.
            timeval pause{0, 100000};
            FD_ZERO(&rd);
            FD_SET(l.wakeFd, &rd);
            select(l.wakeFd + 1, &rd, nullptr, nullptr, &pause);
            continue;
        }
        assembler.Feed(std::span<const std::uint8_t>(buf.data(), static_cast<std::size_t>(n)), deal, deal);
    }
}

int DealRecvFrame(const std::uint8_t* frame, int length) {
    if (frame == nullptr || length < 2) return 0;
    const auto n = static_cast<std::size_t>(length);
    const std::span<const std::uint8_t> bytes(frame, n);
    if (CalcCheckByte(n - 1, frame) != frame[n - 1]) {
        FinishFrame(bytes, false, false);
        return 0;
    }
    if (n == BUS_ACK_LEN) {
        SignalFrameAck(frame[2], frame[3]);
        FinishFrame(bytes, false, false);
        return 0;
    }
    CheckHookOnFrame(frame);
    // The acknowledgement is the first write after the frame; the log and the forward follow.
    const bool acked = SendUartAck(frame[3], frame[n - 1]) == 1;
    FinishFrame(bytes, true, acked);
    return 0;
}

int SendUartAck(std::uint8_t order, std::uint8_t check) {
    const BusAck ack = BuildBusAck(order, check);
    return WritePort(ack.data(), ack.size()) == static_cast<ssize_t>(ack.size()) ? 1 : 0;
}

int SendDataByUart(const std::uint8_t* bytes, std::uint16_t length) {
    if (bytes == nullptr || length == 0) return 0;
    const ssize_t written = WritePort(bytes, length);
    const int writeError = errno;
    if (written < 0) return 0;  // the port is not open (yet, or any more)
    const std::span<const std::uint8_t> frame(bytes, length);
    if (written == length) {
        LogBusFrame("uartsend", frame);
        return 1;
    }
    LogBusSendFailure(frame, written, writeError);
    return 0;
}

void SendFrameToBus(const CALL_MSG_S* m) {
    if (m == nullptr) return;
    // The station's own orders carry its own address; intra commands the one they were given.
    const std::array<std::uint8_t, 2> src =
        m->order != CMD_PRIVATE ? std::array<std::uint8_t, 2>{0x10, g_strLocalInfo.LocalAddr[1]} : m->srcaddr;
    BusFrameBuf frame;
    const std::size_t len = BuildBusFrame(*m, src, frame);
    if (len == 0) return RefuseLongMessage(m->len);
    SendWithRetries(frame, len);
}

void SendFrameToBus(const CALL_MSG_EX_S* m) {
    if (m == nullptr) return;
    std::array<std::uint8_t, 3> src = m->dstaddr;
    if (m->order != CMD_PRIVATE) {
        const bool given =
            std::any_of(m->srcaddr.begin(), m->srcaddr.end(), [](std::uint8_t b) { return b != 0; });
        src = given ? m->srcaddr : g_strLocalInfo.LocalAddr2;
    }
    BusFrameBuf frame;
    const std::size_t len = BuildBusFrameEx(*m, src, frame);
    if (len == 0) return RefuseLongMessage(m->len);
    SendWithRetries(frame, len);
}

int WaitFrameAck(std::uint8_t order, std::uint8_t check) {
    return AwaitAck(order, check, {});
}

int SignalFrameAck(std::uint8_t order, std::uint8_t check) {
    auto& l = link();
    {
        std::lock_guard lock(l.ackLock);
        for (auto& s : l.ackSlots)
            if (s.used && s.order == order && s.check == check) s.acked = true;
    }
    l.ackCv.notify_all();
    return 0;
}

void InitAckWaitSlots() {
    auto& l = link();
    {
        std::lock_guard lock(l.ackLock);
        l.ackSlots.fill({});
    }
    std::lock_guard lock(l.endLock);
    l.endSlots.fill({});
}

int WaitEndAck(std::uint8_t type, std::uint8_t acktype, int channel) {
    auto& l = link();
    PF_Trace("wait to msgtype=%x,acktype=%x,channel=%d\n", type, acktype, channel);
    std::unique_lock lock(l.endLock);
    auto slot =
        std::find_if(l.endSlots.begin(), l.endSlots.end(), [](const EndAckSlot& s) { return !s.used; });
    if (slot == l.endSlots.end()) return -1;
    *slot = {true, type, acktype, channel, false, 0, 0};
    const bool woken = l.endCv.wait_until(lock, Clock::now() + kEndAckWait, [&] { return slot->signalled; });
    const EndAckSlot got = *slot;
    *slot = {};
    if (!woken) {
        std::printf("pthread_cond_timedwait timeout\n");
        return -1;
    }
    if (got.errorFlag != 0) {
        std::printf("pthread_cond_timedwait ack error\n");
        return -2 - got.errorCode;
    }
    PF_Trace("pthread_cond_timedwait success\n");
    return 0;
}

int SingalToWaitEndAck(std::uint8_t type, std::uint8_t acktype, int channel) {
    auto& l = link();
    {
        std::lock_guard lock(l.endLock);
        for (auto& s : l.endSlots) {
            if (!s.used) continue;
            if (s.type == type && s.acktype == acktype && s.channel == channel) {
                PF_Trace("SingalToWaitEndAck 001\n");
                s.signalled = true;
            } else if (s.acktype == acktype) {
                PF_Trace("SingalToWaitEndAck 002\n");
                s.errorFlag = 1;
                s.errorCode = channel;
                s.signalled = true;
            }
        }
    }
    l.endCv.notify_all();
    return 0;
}

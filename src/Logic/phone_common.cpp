// src/Logic/phone_common.cpp
#include "phone_common.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "CallMsg.h"
#include "VallornProtocolAnalyse.h"
#include "bus_frame_log.h"
#include "call_neighbours.h"
#include "callmsg2.h"
#include "callnotify.h"
#include "callorders.h"
#include "callorders2.h"
#include "cameranum.h"
#include "gui_drawcheck.h"
#include "osa.h"
#include "osa_retry.h"
#include "pf_console.h"
#include "pf_passing.h"
#include "phone.h"
#include "phone2.h"
#include "phonecall.h"
#include "protocol.h"
#include "resend_array.h"
#include "uart.h"
#include "watchdog.h"

namespace {

struct Transport {
    LocalReceiver phone{UDP_PORT_PHONE, "phone thread", false};
    LocalReceiver call{UDP_PORT_CALL, "call thread", false};
    LocalReceiver uart{UDP_PORT_UARTSND, "UART send thread", false};
    const std::array<LocalReceiver*, 3> receivers{&phone, &call, &uart};
    std::atomic<bool> stop{false};
    int wakeFd = OSA_MakeWakeFd("the bus threads' stop signal");  // wakes the receive loops on stop
};

Transport& transport() {
    static Transport t;
    return t;
}

// The one socket every message of this process leaves from, made by the bus threads' start (or
// at its first use) and kept for the life of the process: its port tells the receive loops that
// a datagram is the station's own. While the system has no file handle for it, every message is
// lost, and noted so: the start-up makes it again (socket_init) and then sends what was lost.
class Sender {
public:
    int fd() {
        if (const int made = fd_.load(); made >= 0) return made;
        std::lock_guard lock(making_);
        if (fd_ < 0) Make();
        if (fd_ < 0) lost_ = true;
        return fd_;
    }
    std::uint16_t port() const { return port_; }  // network order; 0 until made
    // Whether a message was lost for want of the socket since the last call.
    bool TakeLost() { return lost_.exchange(false); }

private:
    void Make() {
        const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};  // 127.0.0.1, any free port
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (s < 0 || bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            const int error = errno;
            if (s >= 0) close(s);
            PF_NotePassingRefusal(error);
            PF_SayLasting(kSubject, error, "socket send create error!: %s\n", std::strerror(error));
            return;
        }
        port_ = a.sin_port;
        fd_ = s;
        PF_SayOver(kSubject, "the station's sending socket is made now\n");
    }

    static constexpr const char* kSubject = "the station's sending socket";
    std::mutex making_;
    std::atomic<int> fd_{-1};
    std::atomic<std::uint16_t> port_{0};
    std::atomic<bool> lost_{false};
};
Sender& sender() {
    static Sender s;
    return s;
}

// Where every message of the station comes from: keys, window requests and call commands of
// other local processes are dropped and counted.
sockaddr_in StationSender() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = sender().port();
    return a;
}

using Datagram = std::array<std::uint8_t, UDP_MAX_DATAGRAM>;

int LocalPortOf(int sock) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    return getsockname(sock, reinterpret_cast<sockaddr*>(&a), &len) == 0 ? ntohs(a.sin_port) : -1;
}

enum class Wait { Datagram, Timeout, Stop };

constexpr int kNoTimeout = -1;

// Waits up to `seconds` for a datagram or the stop; kNoTimeout: for as long as neither comes.
Wait WaitReadable(int sock, int seconds) {
    auto& t = transport();
    fd_set rd;
    FD_ZERO(&rd);
    FD_SET(sock, &rd);
    FD_SET(t.wakeFd, &rd);
    timeval tv{seconds, 0};
    timeval* limit = seconds == kNoTimeout ? nullptr : &tv;
    if (select(std::max(sock, t.wakeFd) + 1, &rd, nullptr, nullptr, limit) <= 0) return Wait::Timeout;
    return FD_ISSET(t.wakeFd, &rd) ? Wait::Stop : Wait::Datagram;
}

// A port the station waits for is another program's: nothing of the station's goes to it.
bool HeldByAnother(int unitPort) {
    const auto& t = transport();
    for (const LocalReceiver* r : t.receivers)
        if (r->unitPort() == unitPort) return r->held();
    return false;
}

// What went to a held port, or would have come back over one, is lost. The exchanges whose
// outcome the station keeps (its own address, the screen state the bus interface knows) are
// made again once the last held port is free; orders and keys of that moment are not.
void RepeatLostExchanges() {
    AskIndoorStationNum();
    RepeatBusScreenState();
}

// Until the receiver's port is bound (true) or the stop (false).
bool AwaitPort(LocalReceiver& r, int watchdogBit) {
    auto& t = transport();
    const bool waited = r.held();
    if (!r.Await(t.wakeFd, watchdogBit) || t.stop) return false;
    const auto& all = t.receivers;
    if (waited && std::none_of(all.begin(), all.end(), [](const LocalReceiver* p) { return p->held(); }))
        RepeatLostExchanges();
    return true;
}

// One pass of a receive loop: reports the loop's watchdog bit (0: none), waits up to `seconds`
// and, for an accepted datagram of at least minLen bytes, calls handle(buffer) with the buffer
// cleared beyond it. False on stop.
template <typename Handle>
bool ReceiveOnce(int sock, int watchdogBit, int seconds, std::size_t minLen, Handle&& handle, bool handOff) {
    if (watchdogBit != 0) FeedWatchDogEx(watchdogBit);
    const Wait w = WaitReadable(sock, seconds);
    if (w == Wait::Stop || transport().stop) return false;
    if (w == Wait::Timeout) return true;
    Datagram buf{};
    const int n = ReceiveLocalDatagram(sock, StationSender(), buf.data(), buf.size());
    if (n <= 0) return true;
    if (static_cast<std::size_t>(n) >= minLen) handle(buf);
    if (handOff) gui::HandOffDone();
    return true;
}

// A CMD_PRIVATE message of either layout holding the data (at most 255 bytes).
template <typename Msg>
Msg PrivateMsg(std::span<const std::uint8_t> data) {
    Msg m{};
    m.order = CMD_PRIVATE;
    m.len = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), m.data.begin());
    return m;
}

template <typename Msg>
Msg ToMessage(const Datagram& buf) {
    Msg m;
    std::memcpy(&m, buf.data(), sizeof m);
    return m;
}

}  // namespace

int LocalUdpPort(int unitPort) {
    const char* offset = std::getenv("VALLORN_PORT_OFFSET");
    if (offset == nullptr) return unitPort;
    const long shift = std::strtol(offset, nullptr, 10);
    return shift > 0 && shift <= 60000 ? unitPort + static_cast<int>(shift) : unitPort;
}

sockaddr_in LocalUdpAddress(int unitPort) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(LocalUdpPort(unitPort)));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int BindLocalUdp(int unitPort, bool nonBlocking) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0) return -1;
    const sockaddr_in a = LocalUdpAddress(unitPort);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        const int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

int ReceiveLocalDatagram(int sock, const sockaddr_in& sender, std::uint8_t* buf, std::size_t size) {
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n = recvfrom(sock, buf, size, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) return -1;
    if (from.sin_family == AF_INET && from.sin_addr.s_addr == sender.sin_addr.s_addr &&
        from.sin_port == sender.sin_port)
        return static_cast<int>(n);
    LogForeignDatagram(LocalPortOf(sock), from);
    return 0;
}

namespace {
// As often as a start-up step is tried again (osa_retry.h), and for as long as the port is
// held: the port of a program that ends comes free without notice.
constexpr int kPortRetryMs = OSA_RETRY_EVERY_MS;
}  // namespace

LocalReceiver::LocalReceiver(int unitPort, const char* reader, bool nonBlocking)
    : unitPort_(unitPort), reader_(reader), nonBlocking_(nonBlocking) {}

namespace {
std::string PortSubject(int unitPort) {
    return "port " + std::to_string(LocalUdpPort(unitPort));
}
}  // namespace

bool LocalReceiver::Open() {
    const int fd = BindLocalUdp(unitPort_, nonBlocking_);
    if (fd >= 0) {
        fd_ = fd;
        return true;
    }
    held_ = true;
    SayUnbound(errno);
    return false;
}

bool LocalReceiver::Await(int stopFd, int watchdogBit) {
    while (fd_ < 0) {
        if (watchdogBit != 0) FeedWatchDogEx(watchdogBit);
        pollfd stop{stopFd, POLLIN, 0};
        if (poll(&stop, 1, kPortRetryMs) > 0) return false;
        const int fd = BindLocalUdp(unitPort_, nonBlocking_);
        if (fd < 0) {
            SayUnbound(errno);
            continue;
        }
        fd_ = fd;
        held_ = false;
        PF_SayOver(PortSubject(unitPort_), "port %d of the %s is bound now\n", LocalUdpPort(unitPort_), reader_);
    }
    return true;
}

// Said when the port is first found taken, and again only when the cause changes.
void LocalReceiver::SayUnbound(int error) const {
    PF_SayLasting(PortSubject(unitPort_), error,
                  "port %d of the %s cannot be bound (%s): the station tries again every %d s\n",
                  LocalUdpPort(unitPort_), reader_, std::strerror(error), kPortRetryMs / 1000);
}

void LocalReceiver::Close() {
    const int fd = fd_.exchange(-1);
    if (fd >= 0) close(fd);
    held_ = false;
}

void socket_init() {
    auto& t = transport();
    std::uint64_t v;
    while (read(t.wakeFd, &v, sizeof v) > 0) {
    }
    t.stop = false;
    PhoneThreadInit();  // the own-address query may run before the phone thread does
    for (LocalReceiver* r : t.receivers) r->Open();
    OSA_StartOrRetryLater("the station's sending socket", [] {
        if (sender().fd() < 0) return false;
        if (sender().TakeLost()) RepeatLostExchanges();
        return true;
    });
    PF_Trace("socket init\n");
    std::srand(OSA_GetTimeMs());
    OSA_StartOrRetryLater("door-open safety key", [] { return ReadUnlockSafetyKey() != 1; });
}

void socket_stop() {
    auto& t = transport();
    t.stop = true;
    const std::uint64_t one = 1;
    if (write(t.wakeFd, &one, sizeof one) < 0) std::perror("socket_stop");
}

void socket_deinit() {
    auto& t = transport();
    for (LocalReceiver* r : t.receivers) r->Close();
    PhoneThreadDeInit();
}

int socket_send(int port, const void* bytes, int length) {
    if (bytes == nullptr || length < 0 || HeldByAnother(port)) return -1;
    const int fd = sender().fd();
    if (fd < 0) return -1;
    // What the phone and call threads are asked, the windows wait for: the station is not at
    // rest until they are done with it (the window tree's busy count).
    const bool handOff = port == UDP_PORT_PHONE || port == UDP_PORT_CALL;
    if (handOff) gui::HandOffBegun();
    const sockaddr_in to = LocalUdpAddress(port);
    const ssize_t n = sendto(fd, bytes, static_cast<std::size_t>(length), 0,
                             reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (handOff && n < 0) gui::HandOffDone();
    return n == length ? 0 : -1;
}

int socket_send_phone(const void* bytes, int length) {
    return socket_send(UDP_PORT_PHONE, bytes, length);
}
int socket_send_call(const void* bytes, int length) {
    return socket_send(UDP_PORT_CALL, bytes, length);
}
int socket_send_uart(const void* bytes, int length) {
    return socket_send(UDP_PORT_UARTSND, bytes, length);
}

void* StartRoomStateMain(void*) {
    auto& t = transport();
    const bool keltix = IsKeltixProtocol() != 0;
    const std::size_t head = keltix ? BUS_FRAME_EX_HEAD : BUS_FRAME_HEAD;
    const auto handle = [keltix](const Datagram& frame) {
        if (keltix)
            DealSystemMsgFunEx(frame.data());
        else
            DealSystemMsgFun(frame.data());
    };
    if (AwaitPort(t.phone, 1)) {
        while (ReceiveOnce(t.phone.fd(), 1, 5, head, handle, true)) {
        }
    }
    if (t.phone.fd() < 0) std::printf("<<< phone rcv socket error >>> s_iRecvSockfdCall(%d)\n", t.call.fd());
    return nullptr;
}

namespace {

// A receive loop of internal messages of the running protocol, each handed to `handle`.
template <typename Handle>
void MessageLoop(LocalReceiver& r, int watchdogBit, int seconds, Handle&& handle,
                 void (*afterPass)() = nullptr) {
    const bool keltix = IsKeltixProtocol() != 0;
    const auto dispatch = [&](const Datagram& buf) {
        if (keltix) {
            auto m = ToMessage<CALL_MSG_EX_S>(buf);
            handle(&m);
        } else {
            auto m = ToMessage<CALL_MSG_S>(buf);
            handle(&m);
        }
    };
    const std::size_t head = keltix ? CALL_MSG_EX_HEAD : CALL_MSG_HEAD;
    if (!AwaitPort(r, watchdogBit)) return;
    while (ReceiveOnce(r.fd(), watchdogBit, seconds, head, dispatch, &r == &transport().call)) {
        if (afterPass != nullptr) afterPass();
    }
}

struct CallMachine {
    void operator()(CALL_MSG_S* m) const { DealCallMsgFun(m); }
    void operator()(CALL_MSG_EX_S* m) const { DealCallMsgFunEx(m); }
};

struct FrameWriter {
    void operator()(const CALL_MSG_S* m) const { SendFrameToBus(m); }
    void operator()(const CALL_MSG_EX_S* m) const { SendFrameToBus(m); }
};

}  // namespace

void* StartRoomCallMain(void*) {
    auto& t = transport();
    PF_Trace("recv_thread_call begin\n");
    OSA_StartOrRetryLater("call history", [] { return CallNeighbours().callHistoryInit() == 1; });
    // After every pass under Keltix: an open door stops blinking after 10 h.
    MessageLoop(t.call, 2, 5, CallMachine{}, IsKeltixProtocol() != 0 ? UpdateDoorLedBlink : nullptr);
    if (t.call.fd() < 0) std::printf("<<< call rcv socket error >>> s_iRecvSockfdCall(%d)\n", t.call.fd());
    // Nothing the call logic started outlives its thread: no timer of it fires any more, and
    // its workers have ended (every queued record written) before the call history closes.
    KillAllCallTimers();
    ClearResendArrays();
    StopDoorLedBlink();
    StopCallWorkers();
    CallNeighbours().callHistoryDeInit();
    return nullptr;
}

void* StartUartSndMain(void*) {
    auto& t = transport();
    // Only the station's own messages go onto the bus. The thread does not report to the
    // watchdog and has nothing to do between messages, so it sleeps until one comes (or the stop).
    MessageLoop(t.uart, 0, kNoTimeout, FrameWriter{});
    if (t.uart.fd() < 0) std::printf("<<< uartsnd rcv socket error >>> s_iRecvSockfdUart(%d)\n", t.uart.fd());
    return nullptr;
}

int CompareAddr2(std::uint32_t a, std::uint32_t b) {
    if (a == b) return 0;
    if ((b >> 16 & 0xFF) == 0xFF && (a & 0xFFFF) == (b & 0xFFFF)) return 1;
    return -1;
}

int IsBroadcastAddr2(std::uint32_t a) {
    return (a >> 8 & 0xFFFF) == 0xFFFF ? 1 : 0;
}

void SetAddr2Value(std::uint8_t* dst, std::uint32_t a) {
    if (dst == nullptr) return;
    dst[0] = a & 0xFF;
    dst[1] = a >> 8 & 0xFF;
    dst[2] = a >> 16 & 0xFF;
}

std::uint32_t GetAddr2Value(const std::uint8_t* src) {
    if (src == nullptr) return 0;
    return src[0] | static_cast<std::uint32_t>(src[1]) << 8 | static_cast<std::uint32_t>(src[2]) << 16;
}

int GetNewFrameId() {
    return std::rand() % 255;
}

int SendMsgToUartThr(const CALL_MSG_S* m) {
    return socket_send_uart(m, m == nullptr ? 0 : sizeof *m);
}
int SendMsgToUartThr(const CALL_MSG_EX_S* m) {
    return socket_send_uart(m, m == nullptr ? 0 : sizeof *m);
}

int SendIntraCmd(const std::uint8_t* bytes, std::uint16_t length) {
    if (bytes == nullptr || length < 1 || length > BUS_MAX_DATA) return -1;
    const std::span<const std::uint8_t> data(bytes, length);
    if (IsKeltixProtocol()) {
        auto m = PrivateMsg<CALL_MSG_EX_S>(data);
        m.flag6 = 1;  // the station's own orders and intra commands carry it
        return SendMsgToUartThr(&m);
    }
    const auto m = PrivateMsg<CALL_MSG_S>(data);
    return SendMsgToUartThr(&m);
}

int SendRebootIntraCmd() {
    const std::uint8_t reboot = INTRA_CMD_REBOOT;
    return SendIntraCmd(&reboot, 1);
}

namespace {

// A private frame for the phone thread: 55 FF, length byte, zero order, addresses and frame
// id, then the data; no check byte (the phone thread does not test it). 266 bytes under
// Vallorn, 268 under Keltix.
int SendPrivateFrameToPhone(std::span<const std::uint8_t> data) {
    if (data.empty() || data.size() > BUS_MAX_DATA) return -1;
    const bool keltix = IsKeltixProtocol() != 0;
    const std::size_t head = keltix ? BUS_FRAME_EX_HEAD : BUS_FRAME_HEAD;
    std::array<std::uint8_t, UDP_MAX_DATAGRAM> frame{};
    frame[0] = BUS_START;
    frame[1] = BUS_KIND_DATA;
    frame[2] = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), frame.begin() + static_cast<std::ptrdiff_t>(head));
    return socket_send_phone(frame.data(), static_cast<int>(head + 257));
}

}  // namespace

int SendDesktopMsgToPhoneThr(int length, const std::uint8_t* bytes) {
    if (bytes == nullptr || length < 0 || static_cast<std::size_t>(length) >= BUS_MAX_DATA) return -1;
    std::array<std::uint8_t, BUS_MAX_DATA> data{};
    data[0] = PRIV_PHONE_DESKTOP;
    std::memcpy(data.data() + 1, bytes, static_cast<std::size_t>(length));
    return SendPrivateFrameToPhone(
        std::span<const std::uint8_t>(data.data(), static_cast<std::size_t>(length) + 1));
}

int SendKeyMsgToPhoneThr(int type, int code) {
    const std::array<std::uint8_t, 3> data = {PRIV_PHONE_KEY, static_cast<std::uint8_t>(type),
                                              static_cast<std::uint8_t>(code)};
    return SendPrivateFrameToPhone(data);
}

int SendPrivateMsgToCallThr(std::span<const std::uint8_t> data) {
    if (data.empty() || data.size() > 255) return -1;
    if (IsKeltixProtocol()) {
        const auto m = PrivateMsg<CALL_MSG_EX_S>(data);
        return socket_send_call(&m, sizeof m);
    }
    const auto m = PrivateMsg<CALL_MSG_S>(data);
    return socket_send_call(&m, sizeof m);
}

void NotifyCallThrShowVideo(int on) {
    const int state = GetSystemState();
    if (state < 2 || state > 4) return;
    const std::array<std::uint8_t, 2> data = {PRIV_CALL_VIDEO_SHOWN, static_cast<std::uint8_t>(on ? 1 : 0)};
    SendPrivateMsgToCallThr(data);
}

void NotifyCallThrSpkBeenClosed() {
    const std::array<std::uint8_t, 1> data = {PRIV_CALL_SPK_CLOSED};
    SendPrivateMsgToCallThr(data);
}

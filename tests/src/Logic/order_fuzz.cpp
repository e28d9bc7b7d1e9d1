// Bus frames with a correct check byte and any order, addresses and data through what the
// station does with every intact frame from the bus: the hook-on check of the UART receive
// thread and the phone thread's dispatcher of the running protocol (which answers station
// orders itself and passes call orders on to the call thread).
//
// Input: a byte of station state (bit 0 the protocol, bits 1-3 the system state, bit 4 the
// phone ready), then the message: order, frame id, flag, source and destination address (two
// bytes each under Vallorn, three under Keltix) and up to 63 data bytes.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "VallornProtocolAnalyse.h"
#include "phone.h"
#include "phone2.h"
#include "phonecall.h"
#include "protocol.h"
#include "temp_root.h"
#include "udp_listener.h"

namespace {

template <std::size_t N>
std::array<std::uint8_t, N> Take(const std::uint8_t*& p) {
    std::array<std::uint8_t, N> a{};
    std::copy(p, p + N, a.begin());
    p += N;
    return a;
}

// The message as the bus interface would frame it; 0 bytes when it does not fit a frame.
std::size_t Frame(bool keltix, const std::uint8_t* p, std::size_t size, BusFrameBuf& frame) {
    const std::size_t head = keltix ? 9 : 7;
    if (size < head) return 0;
    const std::uint8_t* end = p + size;
    if (keltix) {
        CALL_MSG_EX_S m{};
        m.order = *p++;
        m.frameid = *p++;
        m.flag6 = *p & 1;
        m.flag7 = (*p++ >> 1) & 1;
        const auto src = Take<3>(p);
        m.dstaddr = Take<3>(p);
        m.len = static_cast<std::uint8_t>(std::min<std::ptrdiff_t>(end - p, BUS_MAX_DATA));
        std::copy(p, p + m.len, m.data.begin());
        return BuildBusFrameEx(m, src, frame);
    }
    CALL_MSG_S m{};
    m.order = *p++;
    m.frameid = *p++;
    m.flag = *p++ & 1;
    const auto src = Take<2>(p);
    m.dstaddr = Take<2>(p);
    m.len = static_cast<std::uint8_t>(std::min<std::ptrdiff_t>(end - p, BUS_MAX_DATA));
    std::copy(p, p + m.len, m.data.begin());
    return BuildBusFrame(m, src, frame);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // What the dispatcher prints for each frame only slows the run.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    // Orders passed on go to ports of this process only; keys and reports act on a root of its own.
    UsePrivatePorts();
    static const auto root = std::make_unique<TempRoot>();
    PhoneThreadInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool keltix = (data[0] & 1) != 0;
    SetSystemProtocol(keltix ? 1 : 0);
    SetSystemState((data[0] >> 1 & 7) % 7);
    SetPhoneReadyFlag(data[0] >> 4 & 1);
    BusFrameBuf frame{};
    const std::size_t n = Frame(keltix, data + 1, size - 1, frame);
    if (n == 0) return 0;
    // The phone thread's receive buffer: the frame, then zeros.
    std::array<std::uint8_t, UDP_MAX_DATAGRAM> datagram{};
    std::copy(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(n), datagram.begin());
    CheckHookOnFrame(datagram.data());
    if (keltix)
        DealSystemMsgFunEx(datagram.data());
    else
        DealSystemMsgFun(datagram.data());
    return 0;
}

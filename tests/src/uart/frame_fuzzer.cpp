// Random byte streams into the frame parsers of both protocols (and of the protocol probe).
// The assemblers give only frames whose check byte holds, and every data frame must survive
// frame -> message -> frame unchanged.
#include <cstdlib>
#include <cstring>
#include <span>

#include "VallornProtocolAnalyse.h"
#include "probe_vote.h"

namespace {

void CheckRoundTrip(bool keltix, std::span<const std::uint8_t> f) {
    (void)FormatFrameBytes(f, keltix ? BUS_FRAME_EX_HEAD : BUS_FRAME_HEAD);
    if (CalcCheckByte(f.size() - 1, f.data()) != f.back()) std::abort();
    if (f.size() == BUS_ACK_LEN) return;
    BusFrameBuf again;
    std::size_t n;
    if (keltix) {
        CALL_MSG_EX_S m;
        AnalyseBusFrameEx(f.data(), &m);
        n = BuildBusFrameEx(m, m.srcaddr, again);
    } else {
        CALL_MSG_S m;
        AnalyseBusFrame(f.data(), &m);
        n = BuildBusFrame(m, {f[6], f[7]}, again);
        again[2] |= f[2] & 0x40;  // bit 6 is carried by no message field under Vallorn
        again[n - 1] = CalcCheckByte(n - 1, again.data());
    }
    if (n != f.size() || std::memcmp(again.data(), f.data(), n) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const bool keltix : {false, true}) {
        BusFrameAssembler a(keltix);
        // Cut the stream into reads of varying size, as the port delivers it.
        for (std::size_t at = 0; at < size;) {
            const std::size_t n = std::min<std::size_t>(1 + data[at] % 16, size - at);
            a.Feed(bytes.subspan(at, n),
                   [keltix](std::span<const std::uint8_t> f) { CheckRoundTrip(keltix, f); });
            at += n;
        }
        a.LineIdle([keltix](std::span<const std::uint8_t> f) { CheckRoundTrip(keltix, f); });
    }
    ProbeParser parser;
    ProbeVote vote;
    for (std::size_t at = 0; at < size; at += 8)
        parser.ParseRead(bytes.subspan(at, std::min<std::size_t>(8, size - at)), [&](auto f, bool isData) {
            if (isData && CalcCheckByte(f.size() - 1, f.data()) == f.back()) CheckSystemType(vote, f);
        });
    return 0;
}

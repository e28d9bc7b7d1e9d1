// tools/buspeer/pcba_fixture.cpp
#include "pcba_fixture.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "VallornProtocolAnalyse.h"
#include "inifile.h"
#include "pf_root.h"
#include "phone.h"

namespace {

// Builds the fixture's requests as raw bus frames, recognises the station's replies among received
// frames, and computes the answer to a challenge. Requests and replies exist in a two-byte and a
// three-byte address form, chosen by the keltix flag. To open the gate, a caller sends a request,
// passes the reply's data with the word from FixtureSeed to FixtureResponse, and sends the result
// as the next request.
constexpr std::uint16_t kBuiltInSeed = 23100;
constexpr std::array<std::uint8_t, 2> kFixtureVallorn{0x00, 0x00}, kGroupVallorn{0x10, 0xFF};
constexpr std::array<std::uint8_t, 3> kFixtureKeltix{0x00, 0x00, 0x00}, kGroupKeltix{0x00, 0x01, 0xFF};

bool ToFixture(std::span<const std::uint8_t> dst) {
    return std::all_of(dst.begin(), dst.end(), [](std::uint8_t b) { return b == 0; });
}

// One body serves both message types; Addr is deduced and has to match the builder passed in. The
// data must fit the message's data array, which is not checked here: PeerDevices::Fixture refuses
// more than BUS_MAX_DATA bytes beforehand.
template <typename Msg, typename Addr>
FixtureBytes Request(const Addr& dst, const Addr& src, std::uint8_t frameid, const FixtureBytes& data,
                     std::size_t (*build)(const Msg&, Addr, BusFrameBuf&)) {
    Msg m{};
    m.order = FCT_ORDER;
    m.dstaddr = dst;
    m.frameid = frameid;
    m.len = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), m.data.begin());
    BusFrameBuf out;
    const std::size_t n = build(m, src, out);
    // Only the first n bytes of the buffer are the frame.
    return FixtureBytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

FixtureBytes FixtureRequest(bool keltix, std::uint8_t frameid, const FixtureBytes& data) {
    return keltix ? Request<CALL_MSG_EX_S>(kGroupKeltix, kFixtureKeltix, frameid, data, BuildBusFrameEx)
                  : Request<CALL_MSG_S>(kGroupVallorn, kFixtureVallorn, frameid, data, BuildBusFrame);
}

std::optional<FixtureReply> FixtureReplyOf(bool keltix, std::span<const std::uint8_t> frame) {
    // Acknowledgements have this length and carry no reply, so they are dropped before the
    // analysis reads the frame.
    if (frame.size() <= BUS_ACK_LEN) return std::nullopt;
    if (keltix) {
        CALL_MSG_EX_S m{};
        if (AnalyseBusFrameEx(frame.data(), &m) == nullptr || m.order != FCT_ANSWER || !ToFixture(m.dstaddr))
            return std::nullopt;
        return FixtureReply{m.frameid, FixtureBytes(m.data.begin(), m.data.begin() + m.len)};
    }
    CALL_MSG_S m{};
    if (AnalyseBusFrame(frame.data(), &m) == nullptr || m.order != FCT_ANSWER || !ToFixture(m.dstaddr))
        return std::nullopt;
    return FixtureReply{m.frameid, FixtureBytes(m.data.begin(), m.data.begin() + m.len)};
}

// The seed's high byte goes with the first challenge byte and its low byte with the second: {00,
// AB, CD} and seed 0x1234 give {01, B9, F9}. Missing challenge bytes count as 0.
FixtureBytes FixtureResponse(const FixtureBytes& challenge, std::uint16_t seed) {
    const std::uint8_t c0 = challenge.size() > 1 ? challenge[1] : 0;
    const std::uint8_t c1 = challenge.size() > 2 ? challenge[2] : 0;
    return {0x01, static_cast<std::uint8_t>(c0 ^ (seed >> 8)), static_cast<std::uint8_t>(c1 ^ (seed & 0xFF))};
}

std::uint16_t FixtureSeed(bool keltix) {
    CONFIG_TABLE table;
    if (IniReadFile(PF_Path(keltix ? "/usr/app/sys.cfg" : "/usr/app/sys_vorn.cfg"), table) != 1)
        return kBuiltInSeed;
    const RECORD* r = IniFindRecord(IniFindSection(table, "SERVICE"), "FactoryTestSeed");
    if (r == nullptr) return kBuiltInSeed;
    unsigned value = 0;
    const std::string_view text = r->value;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole value has to be one decimal number up to 65535; "12x", " 12" and "70000" all fall
    // back to the built-in seed.
    return ec == std::errc() && end == text.data() + text.size() && value <= 0xFFFF
               ? static_cast<std::uint16_t>(value)
               : kBuiltInSeed;
}

// Frames of both protocols: check byte, building, analysing, assembling and logging.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "VallornProtocolAnalyse.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The check byte by its definition: shift right, XOR 0x81 after each shifted-out 1.
std::uint8_t ReferenceStep(std::uint8_t byte, std::uint8_t reg) {
    // The byte is mixed in first and then shifted out bit by bit. From register 0 the byte 0x55
    // passes through AB, D4, 6A, 35, 9B, CC and 66 and ends as 0x33.
    unsigned r = reg ^ byte;
    for (int i = 0; i < 8; ++i) {
        const unsigned out = r & 1;
        r >>= 1;
        if (out) r ^= 0x81;
    }
    return static_cast<std::uint8_t>(r);
}

// The callers seed the generator with constants, so a failing case comes back on every run.
Bytes RandomBytes(std::mt19937& rng, std::size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

CALL_MSG_S RandomMsg(std::mt19937& rng) {
    CALL_MSG_S m{};
    m.order = static_cast<std::uint8_t>(rng());
    // Lengths stay within 0..63 because the builders refuse longer data.
    m.len = static_cast<std::uint8_t>(rng() % 64);
    m.frameid = static_cast<std::uint8_t>(rng());
    m.flag = static_cast<std::uint8_t>(rng() & 1);
    m.srcaddr = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng())};
    m.dstaddr = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng())};
    // Bytes past len keep the zero from the initialiser. The round-trip test compares whole
    // structs and depends on that.
    for (int i = 0; i < m.len; ++i) m.data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(rng());
    return m;
}

// The counterpart for Keltix, which carries two single-bit flags and addresses of three bytes.
CALL_MSG_EX_S RandomMsgEx(std::mt19937& rng) {
    CALL_MSG_EX_S m{};
    m.order = static_cast<std::uint8_t>(rng());
    m.len = static_cast<std::uint8_t>(rng() % 64);
    m.frameid = static_cast<std::uint8_t>(rng());
    m.flag7 = static_cast<std::uint8_t>(rng() & 1);
    m.flag6 = static_cast<std::uint8_t>(rng() & 1);
    for (auto& b : m.srcaddr) b = static_cast<std::uint8_t>(rng());
    for (auto& b : m.dstaddr) b = static_cast<std::uint8_t>(rng());
    for (int i = 0; i < m.len; ++i) m.data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(rng());
    return m;
}

Bytes Frame(const CALL_MSG_S& m) {
    BusFrameBuf out;
    // The builder takes the source address as a separate argument. Passing the message's own makes
    // the analysed frame give back the same srcaddr. A refused message returns 0 and so becomes an
    // empty vector.
    const std::size_t n = BuildBusFrame(m, m.srcaddr, out);
    return Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

Bytes FrameEx(const CALL_MSG_EX_S& m) {
    BusFrameBuf out;
    const std::size_t n = BuildBusFrameEx(m, m.srcaddr, out);
    return Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

// Every complete frame, intact or not, in the order completed.
std::vector<Bytes> Assemble(bool keltix, const std::vector<Bytes>& reads) {
    BusFrameAssembler a(keltix);
    std::vector<Bytes> got;
    const auto collect = [&](auto f) { got.emplace_back(f.begin(), f.end()); };
    // The second callback receives complete frames whose check byte does not hold; giving the same
    // collector twice keeps both kinds in one order. LineIdle is not called, so a frame still
    // partial after the last read is not in the result.
    for (const auto& r : reads) a.Feed(r, collect, collect);
    return got;
}

}  // namespace

TEST(CheckByte, KnownVectors) {
    struct Case {
        Bytes bytes;
        std::uint8_t want;
    };
    // The vectors agree with a register that starts at 0 and is inverted at the end. For 55 AA 81
    // 02 it goes 33, 77, 52, 30, and 0x30 inverted is 0xCF. With no bytes, 0 inverted gives 0xFF.
    const Case cases[] = {
        {{'a', 'b', 'c'}, 0xAD},
        {{0x55, 0xAA, 0x81, 0x02}, 0xCF},
        {{0x55, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, 0xA2},
        {{0x55, 0xFF, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, 0x80},
        {{}, 0xFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcCheckByte(c.bytes.size(), c.bytes.data()), c.want) << testing::PrintToString(c.bytes);
}

TEST(CheckByte, StepEqualsTheShiftRegisterForEveryByteAndRegister) {
    // All 65536 pairs are tried, so CalcCheckByteStep may be computed in any way that gives the
    // same results.
    for (unsigned reg = 0; reg < 256; ++reg)
        for (unsigned byte = 0; byte < 256; ++byte)
            ASSERT_EQ(CalcCheckByteStep(static_cast<std::uint8_t>(byte), static_cast<std::uint8_t>(reg)),
                      ReferenceStep(static_cast<std::uint8_t>(byte), static_cast<std::uint8_t>(reg)))
                << reg << " " << byte;
}

// Holds for any content. The check byte is the inverted register, so mixing it in gives 0xFF,
// which steps to 0x55. The following 0x55 cancels that to 0, and the final inversion yields 0xFF.
TEST(CheckByte, IntactFrameFollowedBy55ChecksToFF) {
    std::mt19937 rng(7);
    for (int i = 0; i < 500; ++i) {
        Bytes f = RandomBytes(rng, 1 + rng() % 80);
        f.push_back(CalcCheckByte(f.size(), f.data()));
        f.push_back(0x55);
        EXPECT_EQ(CalcCheckByte(f.size(), f.data()), 0xFF);
    }
}

TEST(BusFrame, LayoutOfBothProtocols) {
    CALL_MSG_S v{};
    v.order = 1;
    v.len = 2;
    v.frameid = 5;
    v.flag = 1;
    v.dstaddr = {0x10, 0x01};
    v.data[0] = 0xA0;
    v.data[1] = 0xA1;
    // The third byte 0x82 is the flag in bit 7 plus length 2. Order, destination, source, frame id
    // and data follow. The source is the address passed to the builder; v.srcaddr is left at zero
    // and must not appear.
    Bytes want = {0x55, 0xFF, 0x82, 0x01, 0x10, 0x01, 0x10, 0x02, 0x05, 0xA0, 0xA1};
    want.push_back(CalcCheckByte(want.size(), want.data()));
    BusFrameBuf out;
    ASSERT_EQ(BuildBusFrame(v, {0x10, 0x02}, out), want.size());
    // 12 bytes: a head of 9, two of data and the check byte. The rest of the buffer is not
    // compared.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 12), want);

    CALL_MSG_EX_S k{};
    k.order = 2;
    k.len = 1;
    k.frameid = 9;
    k.flag6 = 1;
    k.dstaddr = {0x03, 0x10, 0x05};
    k.data[0] = 0x77;
    // 0x41 is flag6 in bit 6 plus length 1. The first byte of each address, 0x03, goes out rotated
    // as 0x81, while the other two are unchanged.
    want = {0x55, 0xFF, 0x41, 0x02, 0x81, 0x10, 0x05, 0x81, 0x10, 0xFF, 0x09, 0x77};
    want.push_back(CalcCheckByte(want.size(), want.data()));
    ASSERT_EQ(BuildBusFrameEx(k, {0x03, 0x10, 0xFF}, out), want.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 13), want);
}

TEST(BusFrame, LengthsAndTheSixtyThreeByteLimit) {
    struct Case {
        int len;
        std::size_t vallorn, keltix;  // 0: refused
    };
    // A frame is its data plus 10 bytes under Vallorn and plus 12 under Keltix, so 63 gives 73 and
    // 75. A length of 64 does not fit the six length bits and would run into bit 6, so the
    // builders return 0.
    const Case cases[] = {{0, 10, 12}, {1, 11, 13}, {63, 73, 75}, {64, 0, 0}, {255, 0, 0}};
    for (const auto& c : cases) {
        CALL_MSG_S v{};
        CALL_MSG_EX_S k{};
        v.len = k.len = static_cast<std::uint8_t>(c.len);
        BusFrameBuf out;
        EXPECT_EQ(BuildBusFrame(v, {0, 0}, out), c.vallorn) << c.len;
        EXPECT_EQ(BuildBusFrameEx(k, {0, 0, 0}, out), c.keltix) << c.len;
    }
}

TEST(BusFrame, KeltixFirstAddressByteIsRotatedOnTheWire) {
    // A rotation right by one bit: 00000011 becomes 10000001, with the lowest bit moving to the
    // top.
    EXPECT_EQ(RotateAddrToWire(0x03), 0x81);
    EXPECT_EQ(RotateAddrFromWire(0x81), 0x03);
    for (unsigned b = 0; b < 256; ++b)
        EXPECT_EQ(RotateAddrFromWire(RotateAddrToWire(static_cast<std::uint8_t>(b))), b);
}

TEST(BusFrame, AnalyseGivesBackTheMessageThatWasBuilt) {
    std::mt19937 rng(11);
    for (int i = 0; i < 1000; ++i) {
        const CALL_MSG_S m = RandomMsg(rng);
        CALL_MSG_S got;
        ASSERT_NE(AnalyseBusFrame(Frame(m).data(), &got), nullptr);
        // got starts uninitialised and the whole struct is compared, so AnalyseBusFrame must also
        // clear the data bytes past len.
        ASSERT_EQ(std::memcmp(&got, &m, sizeof m), 0) << i;

        const CALL_MSG_EX_S k = RandomMsgEx(rng);
        CALL_MSG_EX_S gotEx;
        ASSERT_NE(AnalyseBusFrameEx(FrameEx(k).data(), &gotEx), nullptr);
        ASSERT_EQ(std::memcmp(&gotEx, &k, sizeof k), 0) << i;
    }
    CALL_MSG_S m;
    // A null frame is answered with null, which sets it apart from the non-null result for a real
    // frame.
    EXPECT_EQ(AnalyseBusFrame(nullptr, &m), nullptr);
    CALL_MSG_EX_S k;
    EXPECT_EQ(AnalyseBusFrameEx(nullptr, &k), nullptr);
}

TEST(BusFrame, VallornDataLengthTakesSixBitsOnly) {
    // Bit 6 of a Vallorn length byte is no part of the length: it must not make the parser
    // read 64 bytes past a short frame.
    Bytes f(80, 0);
    f[0] = 0x55;
    f[1] = 0xFF;
    f[2] = 0xC2;  // flag, bit 6, length 2
    CALL_MSG_S m;
    AnalyseBusFrame(f.data(), &m);
    // Read with seven bits, 0xC2 would give a length of 66 instead of 2.
    EXPECT_EQ(m.len, 2);
    EXPECT_EQ(m.flag, 1);
}

TEST(BusAck, CarriesOrderAndCheckByte) {
    const BusAck ack = BuildBusAck(0x81, 0x02);
    // The two arguments land in bytes 2 and 3, and the check byte covers the four bytes before it.
    EXPECT_EQ(Bytes(ack.begin(), ack.end()), (Bytes{0x55, 0xAA, 0x81, 0x02, 0xCF}));
}

TEST(Assembler, FindsFramesHoweverTheReadsCutThem) {
    std::mt19937 rng(3);
    for (const bool keltix : {false, true}) {
        std::vector<Bytes> frames;
        // The 0x55 is followed by 0x13, which is neither 0xFF nor 0xAA, so the assembler must drop
        // it and search on.
        Bytes stream = {0x00, 0x55, 0x13};  // noise, a lone start byte
        for (int i = 0; i < 6; ++i) {
            frames.push_back(keltix ? FrameEx(RandomMsgEx(rng)) : Frame(RandomMsg(rng)));
            stream.insert(stream.end(), frames.back().begin(), frames.back().end());
            // The check byte 0x03 does not match these four bytes, which would need 0xB0. The
            // frame is still complete and arrives through the second callback.
            const Bytes ack = {0x55, 0xAA, 0x01, 0x02, 0x03};
            frames.push_back(ack);
            stream.insert(stream.end(), ack.begin(), ack.end());
        }
        EXPECT_EQ(Assemble(keltix, {stream}), frames) << "one read";
        // The cut visits every inner position, including those between 0x55 and its second byte
        // and just before a check byte.
        for (std::size_t cut = 1; cut < stream.size(); ++cut) {
            const Bytes a(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
            const Bytes b(stream.begin() + static_cast<std::ptrdiff_t>(cut), stream.end());
            ASSERT_EQ(Assemble(keltix, {a, b}), frames) << "cut at " << cut;
        }
        std::vector<Bytes> single;
        for (auto byte : stream) single.push_back({byte});
        EXPECT_EQ(Assemble(keltix, single), frames) << "byte by byte";
    }
}

TEST(Assembler, StartPatternInsideDataDoesNotRestart) {
    CALL_MSG_S m{};
    m.len = 4;
    // The data holds both start pairs, 55 FF and 55 AA. Once a frame has begun, its length byte
    // decides where it ends.
    m.data = {0x55, 0xFF, 0x55, 0xAA};
    const Bytes f = Frame(m);
    EXPECT_EQ(Assemble(false, {f}), std::vector<Bytes>{f});
}

// Each damage leaves one broken frame followed by two intact ones; the intact ones must all be
// found, from one read or byte by byte.
TEST(Assembler, DamagedFrameNeverSwallowsTheFramesBehindIt) {
    struct Case {
        const char* what;
        std::size_t at;  // byte of the first frame changed
        int change;      // added to it; -1000: the byte is lost
    };
    // Offsets are those of a Vallorn frame with four data bytes: length at 2, order at 3, data at
    // 9 to 12, check byte at 13.
    const Case cases[] = {
        {"length byte raised", 2, 20}, {"length byte lowered", 2, -3}, {"data byte lost", 10, -1000},
        {"check byte flipped", 13, 1}, {"order changed", 3, 1},
    };
    std::mt19937 rng(5);
    for (const bool keltix : {false, true}) {
        for (const auto& c : cases) {
            Bytes damaged;
            std::vector<Bytes> intact;
            for (int i = 0; i < 3; ++i) {
                CALL_MSG_S m = RandomMsg(rng);
                CALL_MSG_EX_S k = RandomMsgEx(rng);
                // The fixed length keeps the offsets in the table valid and makes every Vallorn
                // frame 14 bytes long.
                m.len = k.len = 4;
                (i == 0 ? damaged : intact.emplace_back()) = keltix ? FrameEx(k) : Frame(m);
            }
            // The Keltix addresses take two more bytes in all, so offsets behind the order byte
            // move by two: the check byte goes from 13 to 15.
            const std::size_t at = keltix && c.at > 3 ? c.at + 2 : c.at;
            if (c.change == -1000)
                damaged.erase(damaged.begin() + static_cast<std::ptrdiff_t>(at));
            else
                damaged[at] = static_cast<std::uint8_t>(damaged[at] + c.change);
            Bytes stream = damaged;
            for (const auto& f : intact) stream.insert(stream.end(), f.begin(), f.end());

            BusFrameAssembler a(keltix);
            std::vector<Bytes> got, broken;  // the broken ones are only looked through
            const auto collect = [](std::vector<Bytes>& into) {
                return [&into](auto f) { into.emplace_back(f.begin(), f.end()); };
            };
            // A raised length of 24 claims 34 bytes under Vallorn: the damaged frame, the whole
            // next one and 6 bytes of the last. Both intact frames are found only if the search
            // resumes inside the rejected bytes. Broken frames go into their own list so that got
            // can be compared with the intact ones.
            a.Feed(stream, collect(got), collect(broken));
            // A false start may still be waiting for bytes at the end of the stream. LineIdle
            // gives up on it and looks through what it holds.
            a.LineIdle(collect(got), collect(broken));
            EXPECT_EQ(got, intact) << c.what << (keltix ? " Keltix" : " Vallorn");

            std::vector<Bytes> single;
            for (auto byte : stream) single.push_back({byte});
            std::vector<Bytes> gotBytewise;
            BusFrameAssembler b(keltix);
            for (const auto& r : single) b.Feed(r, collect(gotBytewise));
            b.LineIdle(collect(gotBytewise));
            EXPECT_EQ(gotBytewise, intact) << c.what << " byte by byte";
        }
    }
}

TEST(Assembler, SilentLineDropsThePartialFrameButNotWhatItHolds) {
    CALL_MSG_S m{};
    m.len = 3;
    const Bytes good = Frame(m);
    // A length byte raised to 40: the frame behind it lies wholly inside the partial frame.
    Bytes damaged = good;
    // Length 40 claims 50 bytes, but the stream has only 2 times 13 = 26. The assembler therefore
    // stays inside the frame and delivers nothing until LineIdle.
    damaged[2] = 40;
    Bytes stream = damaged;
    stream.insert(stream.end(), good.begin(), good.end());
    std::vector<Bytes> got;
    const auto collect = [&](auto f) { got.emplace_back(f.begin(), f.end()); };
    BusFrameAssembler a(false);
    a.Feed(stream, collect);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(a.InFrame());
    a.LineIdle(collect);
    EXPECT_EQ(got, std::vector<Bytes>{good});
    EXPECT_FALSE(a.InFrame());

    // A frame cut short by the silence is gone; the next one is whole.
    got.clear();
    // Six of the 13 bytes arrive. Without the LineIdle that follows, the next frame's bytes would
    // be taken as the rest of this one.
    a.Feed(std::span<const std::uint8_t>(good).first(6), collect);
    a.LineIdle(collect);
    a.Feed(good, collect);
    EXPECT_EQ(got, std::vector<Bytes>{good});
}

TEST(FrameLog, SecretOrdersShowTheirDataAsStars) {
    struct Case {
        std::uint8_t order;
        bool keltix;
        std::string want;
    };
    // Only the data is starred; length, order, addresses and frame id stay readable. Order 1 is
    // the counter-example, with its data shown. In the Keltix lines the first address byte 0x10
    // appears rotated as 08.
    const Case cases[] = {
        {0x31, false, "55 ff 02 31 10 01 10 02 00 ** ** "},
        {21, false, "55 ff 02 15 10 01 10 02 00 ** ** "},
        {1, false, "55 ff 02 01 10 01 10 02 00 aa bb "},
        {0xB1, true, "55 ff 02 b1 08 10 01 08 10 02 00 ** ** "},
        {13, true, "55 ff 02 0d 08 10 01 08 10 02 00 ** ** "},
    };
    for (const auto& c : cases) {
        Bytes f;
        if (c.keltix) {
            CALL_MSG_EX_S m{};
            m.order = c.order;
            m.len = 2;
            m.dstaddr = {0x10, 0x10, 0x01};
            m.srcaddr = {0x10, 0x10, 0x02};
            m.data[0] = 0xAA;
            m.data[1] = 0xBB;
            f = FrameEx(m);
        } else {
            CALL_MSG_S m{};
            m.order = c.order;
            m.len = 2;
            m.dstaddr = {0x10, 0x01};
            m.srcaddr = {0x10, 0x02};
            m.data[0] = 0xAA;
            m.data[1] = 0xBB;
            f = Frame(m);
        }
        // Two hex digits, the blank and the terminating zero fill exactly four bytes.
        char check[4];
        std::snprintf(check, sizeof check, "%02x ", f.back());
        // The check byte is computed over the real data and printed as it is, so it is taken from
        // the frame and added to the expected text.
        EXPECT_EQ(FormatFrameBytes(f, c.keltix ? BUS_FRAME_EX_HEAD : BUS_FRAME_HEAD), c.want + check)
            << int(c.order);
    }
    // An acknowledgement of order 0x31 has no data section, so its fourth byte 44 is logged in
    // clear although the order's data frames are starred.
    const BusAck ack = BuildBusAck(0x31, 0x44);
    EXPECT_EQ(
        FormatFrameBytes(ack, BUS_FRAME_HEAD), "55 aa 31 44 " + [&] {
            char t[4];
            std::snprintf(t, sizeof t, "%02x ", ack[4]);
            return std::string(t);
        }());
}

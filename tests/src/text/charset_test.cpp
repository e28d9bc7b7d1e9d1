// Conversions between UTF-8, UCS-2 and GB2312, and the UTF-8 validator.
#include "charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Turns the characters into unsigned bytes, so values above 0x7F compare with literals such as
// 0xC3 whether or not char is signed.
Bytes BytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// UTF8ToUCS2 into a buffer of exactly the size the contract asks (twice the byte length).
Bytes ToUcs2(const std::string& utf8, int* count = nullptr) {
    // ASCII is the worst case, as one byte of input becomes two of output. The helper expects a
    // return of 1 and so cannot be used for an empty string, for which the converter returns 0.
    Bytes out(2 * utf8.size());
    int n = -1;
    EXPECT_EQ(UTF8ToUCS2(utf8.c_str(), out.data(), &n), 1) << utf8;
    // The converter reports units, not bytes, so the size is doubled.
    out.resize(2 * static_cast<std::size_t>(n));
    if (count != nullptr) *count = n;
    return out;
}

// Order 1 reads the high byte first and order 0 the low byte. A unit of two bytes needs at most
// three in UTF-8, so six bytes of input get 3 * 6 / 2 + 1 = 10 with the terminator. The filler is
// not zero, which lets the check below prove that the terminator was written.
std::string FromUcs2(const Bytes& units, int order) {
    std::string out(3 * units.size() / 2 + 1, '\x7F');
    const int n = UCS2ToUTF8(units.data(), static_cast<unsigned int>(units.size()), out.data(), order);
    EXPECT_EQ(out[static_cast<std::size_t>(n)], '\0');
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace

// The cases cover sequences of one, two and three bytes, alone and mixed. Each is converted in
// both directions, so the expected units serve as output and as input.
TEST(Charset, Utf8BecomesBigEndianUcs2AndBack) {
    struct Case {
        std::string utf8;
        Bytes ucs2;
    };
    const Case cases[] = {
        {"A", {0x00, 0x41}},
        {"\xC3\xA9", {0x00, 0xE9}},
        {"\xE4\xB8\xAD", {0x4E, 0x2D}},
        {"\xD9\x84\xEF\xBB\xBB", {0x06, 0x44, 0xFE, 0xFB}},
        {"a\xE2\x80\xA6z", {0x00, 0x61, 0x20, 0x26, 0x00, 0x7A}},
    };
    for (const auto& c : cases) {
        int count = 0;
        EXPECT_EQ(ToUcs2(c.utf8, &count), c.ucs2) << c.utf8;
        EXPECT_EQ(count, static_cast<int>(c.ucs2.size() / 2));
        EXPECT_EQ(FromUcs2(c.ucs2, 1), c.utf8);
    }
    EXPECT_EQ(BytesOf(FromUcs2({0x06, 0x44}, 1)), (Bytes{0xD9, 0x84}));
    EXPECT_EQ(BytesOf(FromUcs2({0x06, 0x44}, 0)), (Bytes{0xE4, 0x90, 0x86}));  // read as U+4406
}

TEST(Charset, DamagedUtf8GivesOneReplacementPerBadSequenceAndNeverReadsPastTheText) {
    struct Case {
        std::string utf8;
        std::vector<char16_t> units;
    };
    constexpr char16_t R = UCS2_REPLACEMENT;
    // A lead byte whose continuation is missing gives one replacement, and decoding goes on at the
    // byte that did not fit, so "(" survives. A sequence cut off after a valid start also counts
    // once. Where the second byte is not allowed after its lead, each byte counts alone: ED A0 80
    // gives three.
    const Case cases[] = {
        {"\x41\xC3\x28\x42", {'A', R, '(', 'B'}},   // a lead without its continuation
        {"\xE4\xB8", {R}},                          // cut off by the terminator
        {"x\xE4", {'x', R}},                        //
        {"\xF0\x9F\x98\x80!", {R, '!'}},            // beyond the basic plane
        {"\x80\xBF", {R, R}},                       // stray continuation bytes
        {"\xE4\x28\xAD", {R, '(', R}},              //
        {"\xC0\xAF\xE0\x80\xAF", {R, R, R, R, R}},  // over-long forms
        {"\xED\xA0\x80", {R, R, R}},                // an encoded surrogate
        {"\xF8\x88\x80\x80\x80", {R, R, R, R, R}},  // five-byte form
        {"\xEF\xBF\xBD", {R}},                      // a real replacement character
    };
    for (const auto& c : cases) {
        Bytes want;
        // Spreads each expected unit into two bytes with the high one first, the order in which
        // UTF8ToUCS2 writes.
        for (char16_t u : c.units)
            want.insert(want.end(), {static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)});
        EXPECT_EQ(ToUcs2(c.utf8), want) << testing::PrintToString(BytesOf(c.utf8));
    }
}

TEST(Charset, Ucs2ToUtf8WritesEveryUnitAndTheTerminator) {
    // The length ends the input, not a zero unit: the zero in the middle is written as a zero byte
    // and conversion continues. The returned count, not strlen, therefore tells the length of the
    // output.
    EXPECT_EQ(BytesOf(FromUcs2({0x00, 0x41, 0x00, 0x00, 0x00, 0x42}, 1)), (Bytes{0x41, 0x00, 0x42}));
    EXPECT_EQ(FromUcs2({0x00, 0x41, 0x00}, 1), "A");                           // a half unit is not read
    EXPECT_EQ(BytesOf(FromUcs2({0xD8, 0x00}, 1)), (Bytes{0xEF, 0xBF, 0xBD}));  // a lone surrogate
    char out[4] = "zzz";
    const unsigned char unit[2] = {0, 0x41};
    // A null input, a null output and a length of 0 all return 0. For UTF8ToUCS2 an empty text
    // counts as nothing converted, while the pointer for the count may be null.
    EXPECT_EQ(UCS2ToUTF8(nullptr, 2, out, 1), 0);
    EXPECT_EQ(UCS2ToUTF8(unit, 0, out, 1), 0);
    EXPECT_EQ(UCS2ToUTF8(unit, 2, nullptr, 1), 0);
    unsigned char dst[4] = {};
    EXPECT_EQ(UTF8ToUCS2("", dst, nullptr), 0);
    EXPECT_EQ(UTF8ToUCS2(nullptr, dst, nullptr), 0);
    EXPECT_EQ(UTF8ToUCS2("A", nullptr, nullptr), 0);
    EXPECT_EQ(UTF8ToUCS2("A", dst, nullptr), 1);
}

// A fault returns 0, prints a message and clears the string from the start of the bad sequence,
// not from the byte that was wrong. In x E4 B8 28 the last byte is at fault, yet only "x" is kept.
TEST(Charset, TheValidatorCutsTheStringAtItsFirstBadSequence) {
    struct Case {
        std::string bytes;
        std::string message;  // empty: well-formed
        std::size_t kept;
    };
    // The last case shows that a sequence of four bytes is well-formed here, although UTF8ToUCS2
    // can only replace it.
    const Case cases[] = {
        {"\x41\xC3\x28\x42", "--VerifyUTF8String: 22:  find wrong character2! ", 1},
        {"ab\xC3", "--VerifyUTF8String: 22:  find wrong character2! ", 2},
        {"\xE4\x28\xAD", "--VerifyUTF8String: 333:  find wrong character2! ", 0},
        {"x\xE4\xB8\x28", "--VerifyUTF8String: 333:  find wrong character3! ", 1},
        {"\xF0\x28", "--VerifyUTF8String: 444:  find wrong character2! ", 0},
        {"\xF0\x9F\x28", "--VerifyUTF8String: 444:  find wrong character3! ", 0},
        {"\xF0\x9F\x98\x28", "--VerifyUTF8String: 444:  find wrong character4! ", 0},
        {"ok\x80", "--VerifyUTF8String: 555:  find wrong character! ", 2},
        {"\xF8\x80\x80\x80\x80", "--VerifyUTF8String: 555:  find wrong character! ", 0},
        {"Caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80", "", 14},
    };
    for (const auto& c : cases) {
        std::string buffer = c.bytes + '\0' + "tail";  // what lies after the terminator stays
        // Output is captured around the call alone and fetched before the checks, so their own
        // failure messages cannot mix with it.
        testing::internal::CaptureStdout();
        const int ok = VerifyUTF8String(buffer.data());
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ok, c.message.empty() ? 1 : 0) << c.bytes;
        EXPECT_EQ(printed, c.message.empty() ? "" : c.message + "\n") << c.bytes;
        EXPECT_EQ(buffer.substr(0, c.kept), c.bytes.substr(0, c.kept));
        // Everything from the cut up to the old terminator must be zero, not just the first byte.
        // For a well-formed string this range is the terminator alone.
        EXPECT_EQ(buffer.substr(c.kept, c.bytes.size() + 1 - c.kept),
                  std::string(c.bytes.size() + 1 - c.kept, '\0'));
        EXPECT_EQ(buffer.substr(c.bytes.size() + 1), "tail");
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(VerifyUTF8String(nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "--VerifyUTF8String: 00:  s_utf8 is NULL! \n");
}

TEST(Charset, GbTablesCoverTheHanziRowsInBothDirections) {
    EXPECT_EQ(Uni2GBIndex[0], 0u);
    // The index holds one more entry than there are high bytes: 0x4E to 0x9F are 82 values, and
    // entry 82 is the total that closes the last range.
    EXPECT_EQ(Uni2GBIndex[82], static_cast<std::uint32_t>(GB2312_HANZI));
    EXPECT_EQ(Uni2GBTable[0][0] << 8 | Uni2GBTable[0][1], 0x4E00);
    EXPECT_EQ(Uni2GBTable[GB2312_HANZI - 1][0] << 8 | Uni2GBTable[GB2312_HANZI - 1][1], 0x9FA0);
    // The entries whose high byte is 0x4E + h lie from Uni2GBIndex[h] up to, but not including,
    // Uni2GBIndex[h + 1]. A wrong boundary would put a neighbour's entry in the range.
    for (int h = 0; h < 82; ++h)
        for (std::uint32_t k = Uni2GBIndex[h]; k < Uni2GBIndex[h + 1]; ++k)
            ASSERT_EQ(Uni2GBTable[k][0], 0x4E + h) << k;
    // The pair is converted in place, so the two GB2312 bytes are overwritten by the unit.
    unsigned char pair[2] = {0xB0, 0xA1};
    char_GB2312ToUCS2(pair);
    EXPECT_EQ(pair[0], 0x4A);  // U+554A, low byte first
    EXPECT_EQ(pair[1], 0x55);
    for (unsigned char second = 0xFA; second <= 0xFE; ++second) {
        unsigned char unassigned[2] = {0xD7, second};
        char_GB2312ToUCS2(unassigned);
        EXPECT_EQ(unassigned[0] | unassigned[1], 0) << int{second};
    }
    unsigned char symbol[2] = {0xA1, 0xA1};  // outside the hanzi rows: left alone
    char_GB2312ToUCS2(symbol);
    EXPECT_EQ(symbol[0], 0xA1);
    EXPECT_EQ(symbol[1], 0xA1);
    // UCS2ToGB2312 takes the high byte first, the reverse of what char_GB2312ToUCS2 leaves in its
    // pair.
    const unsigned char back[2] = {0x55, 0x4A};
    char gb[3] = {};
    EXPECT_EQ(UCS2ToGB2312(back, 2, gb), 1);
    EXPECT_EQ(BytesOf(gb), (Bytes{0xB0, 0xA1}));
}

TEST(Charset, EveryHanziRoundTripsThroughUtf8) {
    int hanzi = 0;
    for (const auto& e : GB2312ToUniTable) {
        // A row without a code point belongs to an unassigned cell and has nothing to convert.
        if ((e[0] | e[1]) == 0) continue;
        ++hanzi;
        const char gb[3] = {static_cast<char>(e[2]), static_cast<char>(e[3]), 0};
        char utf8[8] = {};
        ASSERT_EQ(GB2312ToUTF8(gb, utf8), 1);
        // The UTF-8 is checked against the table through the separate UCS-2 converter, so two
        // errors that cancel out on the way back would still show.
        const Bytes units = ToUcs2(utf8);
        ASSERT_EQ(units, (Bytes{e[0], e[1]})) << std::hex << int{e[2]} << int{e[3]};
        char again[4] = {};
        ASSERT_EQ(UTF8ToGB2312(utf8, again), 1);
        ASSERT_STREQ(again, gb);
    }
    // Without this count the test would also pass on a table whose rows had all been skipped.
    EXPECT_EQ(hanzi, GB2312_HANZI);
}

TEST(Charset, Gb2312TextConvertsWithAsciiAndDropsWhatItCannotMap) {
    struct Case {
        std::string gb;
        Bytes ucs2le;
    };
    // A lead byte without its partner is dropped, while an ASCII byte after it is kept. Pairs
    // outside the hanzi rows still take two bytes of output, so they count in the length.
    const Case cases[] = {
        {"A\xB0\xA1z", {0x41, 0x00, 0x4A, 0x55, 0x7A, 0x00}},
        {"A\xB0", {0x41, 0x00}},  // a lead byte cut off by the terminator
        {"\xB0"
         "A",
         {0x41, 0x00}},              // a lead byte followed by ASCII
        {"\xA1\xA1", {0xA1, 0xA1}},  // a symbol pair stays as its raw bytes
        {"\xD7\xFA", {0x00, 0x00}},  // an unassigned cell
    };
    for (const auto& c : cases) {
        Bytes out(2 * c.gb.size());
        // Unlike UTF8ToUCS2, this function reports bytes, so the size is used as it is.
        int bytes = -1;
        EXPECT_EQ(GB2312ToUCS2(c.gb.c_str(), out.data(), &bytes), 1);
        out.resize(static_cast<std::size_t>(bytes));
        EXPECT_EQ(out, c.ucs2le) << testing::PrintToString(BytesOf(c.gb));
    }
    char utf8[16] = {};
    EXPECT_EQ(GB2312ToUTF8("\xD6\xD0\xCE\xC4 ok", utf8), 1);
    EXPECT_STREQ(utf8, "中文 ok");
    testing::internal::CaptureStdout();
    // A lone lead byte leaves nothing to convert, which counts as failure.
    EXPECT_EQ(GB2312ToUTF8("\xB0", utf8), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "--GB2312ToUTF8: 444 \n");
    EXPECT_EQ(GB2312ToUTF8("", utf8), 0);
    EXPECT_EQ(GB2312ToUTF8(nullptr, utf8), 0);
    char gb[16] = {};
    // The literal is split before "B" because B is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    EXPECT_EQ(UTF8ToGB2312("A\xE4\xB8\xAD\xC3\xA9\xE2\x80\xA6"
                           "B",
                           gb),
              1);  // é and … have no GB2312 hanzi
    EXPECT_EQ(BytesOf(gb), (Bytes{'A', 0xD6, 0xD0, 'B'}));
    EXPECT_EQ(UTF8ToGB2312("", gb), 0);
}

TEST(Charset, TheStaticBufferStopsAtACharacterEndWithinItsSize) {
    std::string gb;
    for (int i = 0; i < 400; ++i) gb += "\xB0\xA1";  // 400 hanzi: 1200 bytes of UTF-8
    // Copied into a string at once, because the later calls in this test use the static buffer
    // again.
    const std::string cut = GB2312ToUTF8Static(gb.c_str());
    EXPECT_EQ(cut.size(), 765u);  // 255 whole characters; a 256th would need byte 768
    for (std::size_t i = 0; i < cut.size(); i += 3) ASSERT_EQ(cut.substr(i, 3), "啊") << i;
    // Single-byte characters can fill the buffer completely: 767 bytes and the terminator. The
    // hanzi above stop two bytes earlier because no whole character fits in the rest.
    EXPECT_EQ(std::string(GB2312ToUTF8Static(std::string(900, 'a').c_str())).size(), 767u);
    EXPECT_STREQ(GB2312ToUTF8Static("\xB0\xA1"), "啊");
    EXPECT_STREQ(GB2312ToUTF8Static(nullptr), "");
}

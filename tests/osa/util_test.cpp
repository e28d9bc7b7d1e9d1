// Sleeping, hexadecimal text, 16-bit strings and the other small utilities.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "osa.h"
#include "osa_Time.h"
#include "pf_clock.h"
#include "temp_root.h"

namespace {

// Checks small utilities, mostly through tables of inputs and expected results. W turns a UTF-16
// literal into a zero-terminated vector of 16-bit units; the string tests keep these vectors in
// named variables, because their case tables hold bare pointers into them. The copy tests measure
// their result with OSA_WStrLen, so a fault there shows up in them too. The signal test passes its
// result through g_caught, and the clock test works in a TempRoot because it sets the time.
std::vector<std::uint16_t> W(const std::u16string& s) {
    std::vector<std::uint16_t> v(s.begin(), s.end());
    v.push_back(0);
    return v;
}

// Of this type because a signal handler may portably write a volatile sig_atomic_t, while an
// ordinary int gives no such guarantee.
volatile std::sig_atomic_t g_caught = 0;

}  // namespace

TEST(Sleep, LongSleepsSplitIntoSecondsAndAShortRemainder) {
    using Clock = std::chrono::steady_clock;
    struct Case {
        unsigned ms;
        long atLeastMs;
    };
    // The lower bounds for 1001 and 1500 allow 1 ms to be lost. A sleep that dropped its whole
    // second would take about 500 ms for 1500 and fail.
    const Case cases[] = {{0, 0}, {20, 20}, {1000, 1000}, {1001, 1000}, {1500, 1499}};
    for (const auto& c : cases) {
        const auto start = Clock::now();
        EXPECT_EQ(OSA_SleepMs(c.ms), 0) << c.ms;
        const auto took = Clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(c.atLeastMs)) << c.ms;
        // The 2 s of slack is for a loaded machine; the check only catches a sleep of quite the
        // wrong length.
        EXPECT_LT(took, std::chrono::milliseconds(c.ms + 2000)) << c.ms;
    }
    EXPECT_EQ(OSA_NanoSleepMs(1), 0);
}

TEST(Hex, CharactersAndTexts) {
    struct CharCase {
        char c;
        int want;
    };
    // A character that is no hexadecimal digit gives 0, so the result alone does not tell it from
    // '0'.
    const CharCase chars[] = {{'0', 0},  {'9', 9}, {'A', 10}, {'f', 15},
                              {'F', 15}, {'g', 0}, {'x', 0},  {' ', 0}};
    for (const auto& c : chars) EXPECT_EQ(OSA_HexCharToVal(c.c), c.want) << c.c;

    struct TextCase {
        const char* text;
        int want;
    };
    // 1aF is 1 * 256 + 10 * 16 + 15 = 431. Characters that are no digits count as 0, which fits
    // both 0x10 giving 16 and -1 giving 1: the minus sign does not negate. Eight F digits fill all
    // 32 bits and read as -1 in a signed int.
    const TextCase texts[] = {{"1aF", 431},     {"0x10", 16}, {"", 0}, {"zz", 0}, {"7fffffff", 0x7fffffff},
                              {"FFFFFFFF", -1}, {"-1", 1}};
    for (const auto& c : texts) EXPECT_EQ(OSA_HexStrToInt(c.text), c.want) << c.text;
    EXPECT_EQ(OSA_HexStrToInt(nullptr), 0);
}

TEST(WideString, LengthStopsAtTheLimit) {
    // The terminator sits in the last of 102400 units, so the length is 102399, the longest
    // accepted. tooLong has no terminator at all, so the function has to give up within 102400
    // units or it would read past the vector.
    std::vector<std::uint16_t> longest(102400, 'a');
    longest.back() = 0;
    std::vector<std::uint16_t> tooLong(102400, 'a');
    struct Case {
        const std::uint16_t* s;
        int want;
    };
    const auto abc = W(u"abc");
    const auto empty = W(u"");
    const Case cases[] = {
        {nullptr, -1}, {empty.data(), 0}, {abc.data(), 3}, {longest.data(), 102399}, {tooLong.data(), -1}};
    for (const auto& c : cases) EXPECT_EQ(OSA_WStrLen(c.s), c.want);
}

TEST(WideString, CopyTakesAtMostTheMaximumAndTerminates) {
    const auto src = W(u"h\u00e9llo");
    const auto empty = W(u"");
    struct Case {
        const std::uint16_t* src;
        int max;
        int want;
        std::u16string copied;
    };
    // The maximum counts units without the terminator: with 2, two units are copied and a zero
    // goes into the third, so the destination needs room for one more than the maximum. An empty
    // or null source, or a maximum of 0, gives 0.
    const Case cases[] = {{src.data(), 10, 1, u"h\u00e9llo"},
                          {src.data(), 2, 1, u"h\u00e9"},
                          {src.data(), 0, 0, u""},
                          {empty.data(), 5, 0, u""},
                          {nullptr, 5, 0, u""}};
    for (const auto& c : cases) {
        // Filled with a value other than zero, so the terminator found below must have been
        // written by the copy.
        std::vector<std::uint16_t> dst(16, 0xFFFF);
        ASSERT_EQ(OSA_WStrNCpy(dst.data(), c.src, c.max), c.want) << c.max;
        if (c.want == 1) {
            EXPECT_EQ(std::u16string(dst.begin(), dst.begin() + OSA_WStrLen(dst.data())), c.copied);
        }
    }
    std::vector<std::uint16_t> dst(16, 0xFFFF);
    EXPECT_EQ(OSA_WStrNCpy(nullptr, src.data(), 3), 0);
    EXPECT_EQ(OSA_WStrCpy(dst.data(), src.data()), 1);
    EXPECT_EQ(OSA_WStrCmp(dst.data(), src.data()), 0);
    EXPECT_EQ(OSA_WStrCpy(dst.data(), empty.data()), 0);
}

TEST(WideString, CompareIsEqualityOfNonEmptyStrings) {
    const auto abc = W(u"abc");
    const auto abc2 = W(u"abc");
    const auto abd = W(u"abd");
    const auto ab = W(u"ab");
    const auto empty = W(u"");
    struct Case {
        const std::uint16_t* a;
        const std::uint16_t* b;
        int want;
    };
    // The result is no ordering: abc against abd and abd against abc both give -1. Two empty
    // strings also count as unequal, so -1 does not prove that the contents differ.
    const Case cases[] = {{abc.data(), abc2.data(), 0},     {abc.data(), abd.data(), -1},
                          {abd.data(), abc.data(), -1},     {abc.data(), ab.data(), -1},
                          {empty.data(), empty.data(), -1}, {nullptr, abc.data(), -1},
                          {abc.data(), nullptr, -1}};
    for (const auto& c : cases) EXPECT_EQ(OSA_WStrCmp(c.a, c.b), c.want);
}

TEST(Utilities, HostNameAndSignalHandler) {
    char name[256];
    EXPECT_EQ(OSA_GetHostName(name, sizeof name), 0);
    EXPECT_GT(std::strlen(name), 0u);
    EXPECT_EQ(OSA_GetHostName(nullptr, 10), -1);
    EXPECT_EQ(OSA_GetHostName(name, 0), -1);

    EXPECT_EQ(OSA_SetSignalHandler(SIGUSR2, [](int) { g_caught = 1; }), 0);
    // raise returns only after the handler has run, so g_caught can be checked at once.
    std::raise(SIGUSR2);
    EXPECT_EQ(g_caught, 1);
    OSA_SetSignalHandler(SIGUSR2, SIG_DFL);
}

TEST(Utilities, TimeMsFollowsTheUnitsClock) {
    TempRoot root;
    ASSERT_EQ(PF_SetTime(1241172000), 0);  // 2009-05-01 10:00:00
    // The ull suffix makes the product 64 bits wide; 1241172000000 does not fit in 32.
    const std::uint64_t want = 1241172000ull * 1000;
    const std::uint32_t got = OSA_GetTimeMs();
    // OSA_GetTimeMs gives only the low 32 bits, here starting from 4221418752. Unsigned
    // subtraction stays right across a wrap, and a clock behind the expected time would give a
    // huge difference, so one comparison checks both directions.
    EXPECT_LT(static_cast<std::uint32_t>(got - static_cast<std::uint32_t>(want)), 5000u);
}

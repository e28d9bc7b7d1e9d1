// Right-to-left drawing: Arabic shaping, line breaking in reading order with a fake measure,
// the route each text takes, and pictures of Arabic drawn on the screen.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bidi_internal.h"
#include "charset.h"
#include "gui_picture.h"
#include "minigui.h"
#include "temp_root.h"

using namespace guitest;

namespace {

using Units = std::vector<std::uint16_t>;

// Runs the shaper on a zero-terminated copy of the logical units and returns what it wrote, in
// visual order from left to right and without the terminator.
Units Shape(const Units& logical) {
    Units src = logical;
    src.push_back(0);
    // The filler is not zero, so the first zero found below can only be one the shaper wrote. With
    // zeros here a missing terminator would go unnoticed.
    Units dst(src.size(), 0xAAAA);
    EXPECT_EQ(ArabicLogicalToVisual(src.data(), dst.data()), 0);
    const auto end = std::find(dst.begin(), dst.end(), 0);
    EXPECT_NE(end, dst.end()) << "the result is terminated";
    return Units(dst.begin(), end);
}

// Utf8NextUnit moves the index past the sequence it decodes, which is why the loop has no step of
// its own.
Units UnitsOf(std::string_view utf8) {
    Units u;
    for (std::size_t i = 0; i < utf8.size();) u.push_back(Utf8NextUnit(utf8, i));
    return u;
}

// Text 240 of every table: the Arabic word for Arabic, as stored.
const std::string kArabicName = "\uFE94\uFEF4\uFE91\uFEAE\uFECC\uFEDF\uFE8D";
// "Ring Tone Volume:" as an Arabic table stores it: shaped, visual order, colon first.
const std::string kRingToneVolume =
    ":\uFEE6\uFEF4\uFEE7\uFEAE\uFEDF\uFE8D \uFE94\uFEE4\uFED0\uFEE7 \uFE95\uFEEE\uFEBB "
    "\uFEEF\uFEEE\uFE98\uFEB4\uFEE3";

constexpr int kLine = 20;  // the fake measure: 10 pixels a character, lines 20 apart
// One laid-out line as its text and vertical extent. Equality and PrintTo let whole vectors of
// lines be compared in one EXPECT_EQ and read in its failure message.
struct Placed {
    std::string text;
    int top, bottom;
    bool operator==(const Placed&) const = default;
};
void PrintTo(const Placed& p, std::ostream* os) {
    *os << '"' << p.text << "\" " << p.top << ".." << p.bottom;
}

// Lays out stored text with the same width for every character and turns each line's byte range
// back into its text. With the default 10 pixels, a room of 35 holds three characters, as a fourth
// would need 40.
std::vector<Placed> Layout(const std::string& stored, RECT rc, UINT format, int charWidth = 10) {
    const ArabicLayout layout =
        LayoutArabicText(stored, rc, format, kLine, [charWidth](std::string_view) { return charWidth; });
    std::vector<Placed> out;
    for (const ArabicLine& l : layout.lines) {
        // Lines keep the full width of the rectangle whatever the format says, so horizontal
        // alignment does not show in the placed lines.
        EXPECT_EQ(l.rc.left, rc.left);
        EXPECT_EQ(l.rc.right, rc.right);
        out.push_back({stored.substr(l.first, l.count), l.rc.top, l.rc.bottom});
    }
    return out;
}

// A memory DC with the pages' background and a font, owned by the test.
struct Canvas {
    HDC hdc;
    PLOGFONT font;
    int w, h;
    // The members are built in the order they are declared, so the DC and the font both exist
    // before the body uses them. The brush colour has to be set before FillBox, which paints with
    // it.
    Canvas(int width, int height, int size = 22)
        : hdc(CreateCompatibleDCEx(HDC_SCREEN, width, height)),
          font(CreateLogFont("ttf", "qor14", "UTF-8", 'r', 'r', 'n', 'c', 'n', 'n', size, 0)),
          w(width),
          h(height) {
        SetBrushColor(hdc, 0xFF0E1632);
        FillBox(hdc, 0, 0, w, h);
        SelectFont(hdc, font);
        SetBkMode(hdc, BM_TRANSPARENT);
        SetTextColor(hdc, 0xFFFFFFFF);
    }
    ~Canvas() {
        // The font is taken out of the DC before it is destroyed, so the DC never holds a dead
        // font, and the DC itself goes last.
        SelectFont(hdc, nullptr);
        DestroyLogFont(font);
        DeleteMemDC(hdc);
    }
    // Returns a copy of the pixels, so a picture taken before a call can be compared with one
    // taken after it.
    std::vector<std::uint32_t> px() const { return Pixels(hdc, w, h); }
};

class Bidi : public testing::Test {};

}  // namespace

// Lam followed by an alef gives a single unit, so the visual result is one unit shorter than the
// logical text. Which of the two ligature forms is used depends only on whether the letter before
// lam joins to it.
TEST(ArabicShaping, LamAlefBecomesOneLigatureByItsPlaceInTheWord) {
    struct Case {
        std::uint16_t alef, alone, joined;
    };
    // Each row holds one alef variant with its isolated ligature and its final one. The final form
    // is the code point right after the isolated one.
    const Case cases[] = {{0x0627, 0xFEFB, 0xFEFC},
                          {0x0622, 0xFEF5, 0xFEF6},
                          {0x0623, 0xFEF7, 0xFEF8},
                          {0x0625, 0xFEF9, 0xFEFA}};
    for (const auto& c : cases) {
        EXPECT_EQ(Shape({0x0644, c.alef}), (Units{c.alone})) << std::hex << c.alef;
        // After beh, which joins to what follows: the final form, then beh initial.
        EXPECT_EQ(Shape({0x0628, 0x0644, c.alef}), (Units{c.joined, 0xFE91})) << std::hex << c.alef;
        // After alef, which does not.
        EXPECT_EQ(Shape({0x0627, 0x0644, c.alef}), (Units{c.alone, 0xFE8D})) << std::hex << c.alef;
    }
}

// The expected vectors are in visual order, so the first logical letter stands last. Three behs
// show it: the logical first takes the initial form 0xFE91 and ends up rightmost, and the logical
// last takes the final form 0xFE90 and comes first.
TEST(ArabicShaping, LettersTakeTheirContextualFormsAndRunsReadRightToLeft) {
    struct Case {
        const char* what;
        Units logical, visual;
    };
    // Letters are reversed while digit runs and Latin words keep their inner order. Beh, blank, 1,
    // 2 becomes 1, 2, blank, beh: the runs swap sides but 12 does not turn into 21. Without an
    // Arabic letter to shape nothing is reordered, even when an already shaped ligature such as
    // 0xFEFB is present.
    const Case cases[] = {
        {"the word for Arabic gives the stored language name",
         {0x0627, 0x0644, 0x0639, 0x0631, 0x0628, 0x064A, 0x0629},
         UnitsOf(kArabicName)},
        {"digits keep their order", {0x0628, ' ', '1', '2'}, {'1', '2', ' ', 0xFE8F}},
        {"digits between letters", {0x0628, '1', '2', 0x062A}, {0xFE95, '1', '2', 0xFE8F}},
        {"Arabic-Indic digits", {0x0628, 0x0661, 0x0662, 0x0663}, {0x0661, 0x0662, 0x0663, 0xFE8F}},
        {"a Latin word keeps its order, the blank goes with the Arabic side",
         {'a', 'b', 'c', ' ', 0x0628},
         {0xFE8F, ' ', 'a', 'b', 'c'}},
        {"trailing punctuation of a Latin run", {0x0628, ' ', 'O', 'K', '.'}, {'.', 'O', 'K', ' ', 0xFE8F}},
        {"no Arabic letter: a plain copy", {'H', 'i', ' ', 0xFEFB, '!'}, {'H', 'i', ' ', 0xFEFB, '!'}},
        {"medial and final forms", {0x0628, 0x0628, 0x0628}, {0xFE90, 0xFE92, 0xFE91}},
    };
    for (const auto& c : cases) EXPECT_EQ(Shape(c.logical), c.visual) << c.what;
}

// A source longer than the work table is cut to ARABIC_MAX_UNITS units before shaping. The last
// unit kept therefore takes the final form, as if the text ended there, and the terminator lands
// in the slot after it.
TEST(ArabicShaping, ReadsAtMostItsWorkTableOfUnits) {
    Units src(700, 0x0628);
    src.push_back(0);
    Units dst(ARABIC_MAX_UNITS + 1, 0xAAAA);  // exactly what the header asks for
    ArabicLogicalToVisual(src.data(), dst.data());
    EXPECT_EQ(dst[ARABIC_MAX_UNITS], 0);
    EXPECT_EQ(dst[0], 0xFE90);  // the cut text's last letter, in final form
    EXPECT_EQ(dst[1], 0xFE92);
    EXPECT_EQ(dst[ARABIC_MAX_UNITS - 1], 0xFE91);
    // 260 digits after one beh. The beh moves to the visual end, so everything before the last
    // unit must be the unbroken digit run.
    Units many(260, '7');
    many.insert(many.begin(), 0x0628);
    Units shaped = Shape(many);
    EXPECT_EQ(Units(shaped.begin(), shaped.end() - 1), Units(260, '7'));  // a long digit run stays whole
}

// Stored text is in visual order, so reading starts at its end and the lines are taken from there
// backwards. In "BB AA" with room 35, the two A and the space take 30 and the next B would make
// 40, so the line breaks at the space and "AA" comes first.
TEST(ArabicLines, BreakInReadingOrderAndPlaceTheBlock) {
    struct Case {
        const char* what;
        std::string stored;
        RECT rc;
        UINT format;
        std::vector<Placed> lines;
    };
    // Vertical placement follows from the block's height: two lines are 40 high, so in a height of
    // 80 centring starts at 20 and bottom alignment at 40. A block that is too tall starts at the
    // rectangle's top, and the bottom of a line is limited to the rectangle's, which leaves "CC"
    // at 50..50 with no height.
    const Case cases[] = {
        {"one line is the whole text", "CBA", {0, 0, 100, 20}, DT_CENTER, {{"CBA", 0, 20}}},
        {"two lines: the top one is the stored end, the space between them left out",
         "BB AA",
         {0, 0, 35, 100},
         0,
         {{"AA", 0, 20}, {"BB", 20, 40}}},
        {"breaks after the last space that leaves the line in its room",
         "DDD CCC BBB AAA",
         {0, 0, 75, 100},
         0,
         {{"BBB AAA", 0, 20}, {"DDD CCC", 20, 40}}},
        {"vertical centre: two lines in four start one line down",
         "BB AA",
         {0, 0, 35, 80},
         DT_VCENTER,
         {{"AA", 20, 40}, {"BB", 40, 60}}},
        {"bottom", "BB AA", {0, 0, 35, 80}, DT_BOTTOM, {{"AA", 40, 60}, {"BB", 60, 80}}},
        {"a block taller than the rectangle starts at the top",
         "CC BB AA",
         {0, 10, 35, 50},
         DT_VCENTER,
         {{"AA", 10, 30}, {"BB", 30, 50}, {"CC", 50, 50}}},
        {"a word longer than the line is cut",
         "ABCDEFG",
         {0, 0, 35, 100},
         0,
         {{"EFG", 0, 20}, {"BCD", 20, 40}, {"A", 40, 60}}},
        {"a character wider than the line stands alone",
         "ABC",
         {0, 0, 5, 100},
         0,
         {{"C", 0, 20}, {"B", 20, 40}, {"A", 40, 60}}},
        {"a comma stays with the word before it",
         "BB ,AA",
         {0, 0, 45, 100},
         0,
         {{",AA", 0, 20}, {"BB", 20, 40}}},
        {"a line feed ends its line and is left out of it",
         "\nBB\nAA",
         {0, 0, 100, 100},
         0,
         {{"AA", 0, 20}, {"BB", 20, 40}}},
        {"two line feeds leave an empty line",
         "BB\n\nAA",
         {0, 0, 100, 100},
         0,
         {{"AA", 0, 20}, {"", 20, 40}, {"BB", 40, 60}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Layout(c.stored, c.rc, c.format), c.lines) << c.what;
}

// Arabic is not hyphenated: a line that must end inside a word says so, and the text's measure
// does too, so that its control steps its font down.
// A translation joined with a figure reads, line by line in reading order, as the sentence goes
// on: in Arabic the figure stands left of the text it follows, and a line feed between them sets
// it below.
TEST(ArabicLines, AJoinedFigureIsReadWhereTheSentenceGoesOn) {
    // This text already is in stored order and holds 22 characters, 220 pixels in the fake
    // measure.
    const std::string& text = kRingToneVolume;
    struct Case {
        const char* what;
        std::string joined;
        std::vector<std::string> lines;  // in reading order, as drawn
    };
    // Once a part is Arabic, each later part goes to the left of what is there, so text, blank,
    // "V1.56", "?" is stored as "?V1.56 " and then the text. The result is itself stored text and
    // can be joined again, as the last case does. Blanks next to a line feed are not part of the
    // laid-out lines.
    const Case cases[] = {
        {"a question", JoinInReadingOrder({text, " ", "V1.56", "?"}), {"?V1.56 " + text}},
        {"on the line below", JoinInReadingOrder({text, " \n", "V1.56"}), {text, "V1.56"}},
        {"after a text that ends with its line feed (stored at its start)",
         JoinInReadingOrder({"\n" + text, " user free space = 2 MBytes"}),
         {text, "user free space = 2 MBytes"}},
        {"a number after a number",
         JoinInReadingOrder({JoinInReadingOrder({text, " ", "01-2"}), " ", "x"}),
         {"x 01-2 " + text}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        // The rectangle has room for 100 characters in a line, so here only a line feed can end
        // one.
        for (const Placed& p : Layout(c.joined, {0, 0, 1000, 200}, DT_LEFT)) lines.push_back(p.text);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
    // With no Arabic in any part the pieces are simply put one after the other, blanks and line
    // feeds included.
    EXPECT_EQ(JoinInReadingOrder({"Update to", " ", "V1.56", "?"}), "Update to V1.56?") << "left to right";
    EXPECT_EQ(JoinInReadingOrder({"Camera", " \n", "2"}), "Camera \n2");
    EXPECT_EQ(JoinInReadingOrder({}), "");
}

// The flag belongs to the line that ends inside the word, not to the one that goes on with it.
// "ABCDEFG" gives "EFG" and "BCD" with the flag set, and "A" without it, because the word ends
// there.
TEST(ArabicLines, ALineEndingInsideAWordSaysSo) {
    const auto cuts = [](const std::string& stored, int room) {
        std::vector<bool> out;
        // The loop runs over a member of the temporary result. Binding to that member keeps the
        // whole result alive until the loop ends.
        for (const ArabicLine& l :
             LayoutArabicText(stored, {0, 0, room, 100}, 0, kLine, [](std::string_view) { return 10; }).lines)
            out.push_back(l.cut);
        return out;
    };
    EXPECT_EQ(cuts("ABCDEFG", 35), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(cuts("BB AA", 35), (std::vector<bool>{false, false}));
    EXPECT_EQ(cuts(kRingToneVolume, 1000), std::vector<bool>{false});
}

// Every character is wider than the room of 5 and so takes a line of its own. The text would need
// 150 lines, but the layout stops at the limit.
TEST(ArabicLines, AtMostAHundredLinesAreDrawn) {
    const std::string stored(150, 'x');
    const auto lines = Layout(stored, {0, 0, 5, 480}, 0);
    ASSERT_EQ(lines.size(), ARABIC_MAX_LINES);
    // The hundredth line starts at 1980, far below the rectangle's bottom of 480: a line's top
    // goes on counting where its bottom would be limited.
    EXPECT_EQ(lines.back().top, 99 * kLine);
}

// Over many texts, damaged ones included: the lines are the stored text from its end, in
// order, without overlap and with nothing but spaces and line feeds between them, none wider
// than the rectangle unless it is one character, and all of it while fewer than 100 lines were
// needed.
TEST(ArabicLines, LinesCoverTheTextFromItsEndWithoutGapOrOverlap) {
    // The lone bytes may meet at random: "\xE4" followed by two "\x80" forms a whole character,
    // while in other orders they stay damaged. This covers sequences that no list of fixed cases
    // would name.
    const std::vector<std::string> pieces = {
        "\uFEB3",           "\uFEFB",       " ", ",", "a", "7", "\xD9\x84", "\xE4", "\x80",
        "\xF0\x9F\x98\x80", "\xEF\xBF\xBD", "::"};
    // A fixed seed and plain remainders instead of a library distribution give the same texts in
    // every run, so a failing round number can be reproduced.
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string stored;
        const int n = static_cast<int>(random() % 60);
        for (int i = 0; i < n; ++i) stored += pieces[random() % pieces.size()];
        // The room runs from 0 to 119, so it includes rectangles in which not a single character
        // fits.
        const int room = static_cast<int>(random() % 120);
        // The width depends on the first byte alone and lies between 3 and 19; "a" is 97, which
        // leaves 12 and gives 15. The layout and the sum below must use this same function or the
        // width check would mean nothing.
        auto width = [](std::string_view c) {
            return 3 + static_cast<int>(static_cast<unsigned char>(c[0]) % 17);
        };
        const ArabicLayout layout = LayoutArabicText(stored, {0, 0, room, 400}, 0, kLine, width);
        ASSERT_LE(layout.lines.size(), ARABIC_MAX_LINES);
        // Marks where the part of the text already accounted for begins. It starts at the end and
        // moves down to the start of each line in turn.
        std::size_t end = stored.size();
        // An empty range counts as blank, since the search finds nothing in it.
        const auto onlyBlanks = [&](std::size_t from, std::size_t to) {
            return std::string_view(stored).substr(from, to - from).find_first_not_of(" \n") ==
                   std::string_view::npos;
        };
        for (const ArabicLine& l : layout.lines) {
            // Skipping the line leaves the end where it is, so the line feeds around it are
            // checked together with the next line that has text.
            if (l.count == 0) continue;  // an empty line between two line feeds
            ASSERT_LE(l.first + l.count, end) << round;
            ASSERT_TRUE(onlyBlanks(l.first + l.count, end)) << round;
            const std::string_view line = std::string_view(stored).substr(l.first, l.count);
            int sum = 0, chars = 0;
            // Splits the line again with the decoder, so that a damaged sequence counts as one
            // character and is measured once.
            for (std::size_t i = 0; i < line.size(); ++chars) {
                const std::size_t at = i;
                Utf8NextUnit(line, i);
                sum += width(line.substr(at, i - at));
            }
            // A single character may be wider than the room, because it has to stand somewhere;
            // from two on the line must fit.
            if (chars > 1) {
                ASSERT_LE(sum, room) << round;
            }
            end = l.first;
        }
        // At the limit some text may rightly be left over. Below it, only blanks may remain before
        // the topmost stored part.
        if (layout.lines.size() < ARABIC_MAX_LINES) {
            ASSERT_TRUE(onlyBlanks(0, end)) << round;
        }
    }
}

// The cases sit on the edges: U+FB50 and U+FDFF are the first and last of a presentation block,
// and U+FE6F is the last code point before the next one. A lead byte without its continuation is
// no letter, and a null text gives 0.
TEST_F(Bidi, ArabicIsFoundInItsThreeBlocksOnly) {
    struct Case {
        const char* text;
        int arabic;
    };
    const Case cases[] = {
        {"Light 3", 0},  {"Ελληνικά Русский 中文", 0},
        {"\xD9\x84", 1}, {"x\uFEFB", 1},
        {"\uFB50", 1},   {"\uFDFF", 1},
        {"\uFE6F", 0},   {"\xD9", 0},
        {"", 0},         {nullptr, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(IsArabicIn(c.text), c.arabic) << (c.text ? c.text : "NULL");
}

// The same text is drawn once through DrawTextBidi and once straight through the layer, on equal
// canvases. Both the return value and every pixel must agree, also when the count ends the text
// early, as 5 does for "Hello world".
TEST_F(Bidi, TextWithoutArabicIsDrawnByTheLayerUnchanged) {
    struct Case {
        const char* text;
        int count;
        UINT format;
    };
    const Case cases[] = {
        {"Please add the intercom list in setting menu.", -1, DT_CENTER | DT_WORDBREAK},
        {"Hello world", 5, DT_RIGHT | DT_VCENTER | DT_SINGLELINE},
        {"简体中文 Ελληνικά", -1, DT_LEFT},
    };
    for (const auto& c : cases) {
        Canvas bidi(200, 120), plain(200, 120);
        // Each call gets its own rectangle, so a change made through one pointer cannot affect the
        // other drawing.
        RECT a{10, 10, 190, 110}, b = a;
        EXPECT_EQ(DrawTextBidi(bidi.hdc, c.text, c.count, &a, c.format),
                  DrawTextEx2(plain.hdc, c.text, c.count, &b, 0, c.format, nullptr));
        EXPECT_EQ(bidi.px(), plain.px()) << c.text;
    }
}

// A null text, an empty one, a count of 0 and a null rectangle all return 0. The pixels are
// compared as well, because a return value alone would not show a stray mark.
TEST_F(Bidi, NothingIsDrawnForNoText) {
    Canvas c(100, 40);
    const auto before = c.px();
    RECT rc{0, 0, 100, 40};
    EXPECT_EQ(DrawTextBidi(c.hdc, nullptr, -1, &rc, 0), 0);
    EXPECT_EQ(DrawTextBidi(c.hdc, "", -1, &rc, 0), 0);
    EXPECT_EQ(DrawTextBidi(c.hdc, kArabicName.c_str(), 0, &rc, 0), 0);
    EXPECT_EQ(DrawTextArabic(c.hdc, kArabicName.c_str(), -1, nullptr, 0), 0);
    EXPECT_EQ(DrawTextArabic(c.hdc, nullptr, -1, &rc, 0), 0);
    EXPECT_EQ(c.px(), before);
}

// Logical text must end up with the same pixels as the stored form. The third canvas draws it
// unshaped and has to differ, or the equality would also hold if shaping changed nothing visible.
TEST_F(Bidi, ALogicalNameIsShapedThenDrawnLikeAStoredText) {
    const std::string logical = "\u0627\u0644\u0639\u0631\u0628\u064A\u0629";
    Canvas byName(200, 50), stored(200, 50), unshaped(200, 50);
    RECT a{0, 0, 200, 50}, b = a, c = a;
    EXPECT_EQ(DrawTextBidi(byName.hdc, logical.c_str(), -1, &a, DT_CENTER), 1);
    EXPECT_EQ(DrawTextArabic(stored.hdc, kArabicName.c_str(), -1, &b, DT_CENTER), 1);
    DrawTextEx2(unshaped.hdc, logical.c_str(), -1, &c, 0, DT_CENTER, nullptr);
    EXPECT_EQ(byName.px(), stored.px());
    EXPECT_NE(byName.px(), unshaped.px());
    EXPECT_EQ(a.right, 200);  // the caller's rectangle is left as it was
}

// The count is in bytes: the name has seven letters of three bytes, 21 in all. Right alignment
// makes the test strict, since counting the extra blank and ligature would shift the word to the
// left.
TEST_F(Bidi, AStoredTextIsDrawnUpToTheGivenLength) {
    const std::string text = kArabicName + " \uFEFB";
    Canvas cut(200, 50), whole(200, 50);
    RECT a{0, 0, 200, 50}, b = a;
    DrawTextBidi(cut.hdc, text.c_str(), static_cast<int>(kArabicName.size()), &a, DT_RIGHT);
    DrawTextBidi(whole.hdc, kArabicName.c_str(), -1, &b, DT_RIGHT);
    EXPECT_EQ(cut.px(), whole.px());
}

// A text is measured as DrawTextBidi lays it out: Arabic by its own lines, others by the layer's.
TEST_F(Bidi, TheMeasureSaysWhereAWordWouldBeCut) {
    Canvas c(360, 150);
    SIZE word{}, line{};
    // The widths of the cases are derived from this measured word, so they do not depend on the
    // font's exact metrics.
    GetTextExtent(c.hdc, kArabicName.c_str(), -1, &word);
    // Even an empty text reports the height of a line, which serves as the unit for the expected
    // heights.
    GetTextExtent(c.hdc, "", 0, &line);
    struct Case {
        const char* what;
        std::string text;
        int width;
        int lines;  // 0: not counted
        bool cut;
    };
    const Case cases[] = {
        {"an Arabic word in its room", kArabicName, word.cx, 1, false},
        {"an Arabic word in less", kArabicName, word.cx / 2, 0, true},
        {"Arabic at its spaces", kRingToneVolume, word.cx + 20, 0, false},
        {"a Latin word in less", "Automation", word.cx / 3, 0, true},
    };
    for (const Case& k : cases) {
        // Starts as the opposite of the expected answer, so the check fails if the function leaves
        // the flag unwritten.
        bool cut = !k.cut;
        const int height = MeasureTextBidi(c.hdc, k.text.c_str(), k.width, &cut);
        EXPECT_EQ(cut, k.cut) << k.what;
        if (k.lines > 0) {
            EXPECT_EQ(height, k.lines * line.cy) << k.what;
        }
    }
    bool cut = true;
    EXPECT_EQ(MeasureTextBidi(c.hdc, nullptr, 100, &cut), 0);
    EXPECT_FALSE(cut);
}

// The frame is drawn around the same rectangle the second text is given, so the picture also shows
// how the text is aligned and kept inside it.
TEST_F(Bidi, ATableTextLooksAsStored) {
    Canvas c(360, 150);
    RECT name{10, 10, 350, 40};
    DrawTextBidi(c.hdc, kArabicName.c_str(), -1, &name, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetPenColor(c.hdc, 0xFF7E98B3);
    Rectangle(c.hdc, 190, 50, 350, 140);
    RECT label{190, 50, 350, 140};
    DrawTextBidi(c.hdc, kRingToneVolume.c_str(), -1, &label, DT_RIGHT | DT_VCENTER);
    ExpectPicture(GUI_REF_DIR "/arabic_table_text", c.px(), c.w, c.h, 24, 200);
}

// Both names are in logical order and have to be shaped on the way. The digit closes the first one
// and so stands at its left; the second has no DT_SINGLELINE and only 120 pixels.
TEST_F(Bidi, ALogicalOrderNameLooksShaped) {
    Canvas c(360, 150);
    RECT one{10, 10, 350, 40};
    DrawTextBidi(c.hdc, "\u0625\u0636\u0627\u0621\u0629 \u0627\u0644\u0645\u0637\u0628\u062E 2", -1, &one,
                 DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    SetPenColor(c.hdc, 0xFF7E98B3);
    Rectangle(c.hdc, 10, 50, 130, 140);
    RECT two{10, 50, 130, 140};
    DrawTextBidi(c.hdc,
                 "\u0633\u062A\u0627\u0626\u0631 \u063A\u0631\u0641\u0629 \u0627\u0644\u0646\u0648\u0645", -1,
                 &two, DT_CENTER | DT_VCENTER);
    ExpectPicture(GUI_REF_DIR "/arabic_logical_name", c.px(), c.w, c.h, 24, 200);
}

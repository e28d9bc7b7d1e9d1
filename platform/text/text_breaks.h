// platform/text/text_breaks.h — where a text may end a line: Unicode's line-breaking rules
// (UAX #14, from libunibreak) between words, and the hyphenation points of the station's language
// (libhyphen) inside a word. The wrapper of the GUI layer, the controls' text measurer, the
// Arabic line layout and the draw check all break by these rules.
//
// A language's patterns are the file hyphen/hyph_<tag>.dic of the application's folder (UTF-8,
// libhyphen's format; the build makes them from Debian's hyphenation packages). Languages written
// without hyphens (Arabic, Chinese) have none; any other whose file is missing or damaged is not
// hyphenated, and the console is told so once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the rules allow before a byte of a text.
enum class TB_Break : std::uint8_t {
    None,       // inside a character, or no line may end here
    Allowed,    // a line may end here: after a space, after a hyphen of the word, between ideographs
    Mandatory,  // a line ends here: after a line feed, and at the end of the text
    Hyphen,     // a hyphenation point: a line may end here with a hyphen added
};

// The station's language, asked whenever a text is broken: a tag as "de" or "pt" ("" for none).
using TB_LanguageSource = const char* (*)();
void TB_SetLanguageSource(TB_LanguageSource source);
std::string TB_Language();

// Whether the words of `language` are hyphenated: not in scripts written without hyphens
// (Arabic, Hebrew, Persian, Chinese, Japanese, Korean, Thai), nor without a language ("").
bool TB_Hyphenates(std::string_view language);
// Looks at the patterns of each language that is hyphenated, without loading them: those whose
// file is missing or damaged (unreadable, not UTF-8, no patterns) are said on the console, once
// while the fault lasts (PF_SayLasting), and returned. A file the system had no file handle or
// memory for is read again at the next word, and said to be read once it is.
std::vector<std::string> TB_CheckPatterns(std::span<const std::string> languages);

// What the rules allow before each byte of the UTF-8 text and at its end (size + 1 entries):
// None, Allowed or Mandatory; with the rules of `language` where it has its own (Chinese and
// Japanese punctuation, quotation marks).
std::vector<TB_Break> TB_LineBreaks(std::string_view text, std::string_view language);

// The byte offsets in `piece` where its words may be hyphenated in `language`: each leaves at
// least TB_MIN_LETTERS letters of its word on either line. A word is a run of letters; capitals
// are hyphenated as their small letters are.
constexpr int TB_MIN_LETTERS = 3;
std::vector<std::size_t> TB_HyphenationPoints(std::string_view piece, std::string_view language);

// The room of the lines of a text, in pixels.
struct TB_Room {
    int first = 0;            // the first line
    int rest = 0;             // every other line
    int hyphen = 0;           // the hyphen added at a hyphenation point
    bool hyphenAtCut = true;  // a cut is marked with a hyphen too (not in scripts without hyphens)
};
// One line of a broken text.
struct TB_Line {
    std::size_t start = 0, end = 0;  // bytes of the text: spaces and the line feed at its end left out
    int width = 0;                   // with the added hyphen
    bool hyphen = false;             // a hyphen is added after it
    bool cut = false;                // it ends inside a word where no line may end: no line held it
};
// Breaks the UTF-8 text into lines, `advance[i]` being the width of the character that starts at
// byte i (nothing for a byte beyond `advance`, and for a width below nothing): each line ends at the last
// break the rules allow that leaves it within its room; a word that no line holds whole is hyphenated in
// `language` at the last point where the line with its hyphen fits, and only where none fits is it cut, after
// as many characters as fit (one at least). Line feeds end lines; a text ending with one ends with an empty
// line. The time grows with the length of the text alone, however long its words.
std::vector<TB_Line> TB_BreakLines(std::string_view text, std::span<const int> advance, const TB_Room& room,
                                   std::string_view language);

// Whether the line feed at byte `at` of the text lies between a letter and a small letter: inside
// a word, as a translation may hold one. A text set on a line of its own begins with a capital, a
// digit or a sign; in scripts without capitals no line feed is taken as inside a word.
bool TB_LineFeedInWord(std::string_view text, std::size_t at);

// Whether the lines drawn of `source`, one after another, each end where the rules allow in
// `language`: at a space, a line feed, a hyphen of the word or a break between ideographs, or at a
// hyphenation point with a hyphen added. False for a line that ends inside a word otherwise:
// without a hyphen, with one at no hyphenation point, or at a line feed inside a word. A line is
// its text as drawn, an added hyphen included; `rightToLeft`: source and lines are stored in
// visual order (Arabic) and read back to front. Lines that are not the source's next text are
// not judged.
bool TB_LinesEndAtBreaks(std::string_view source, std::span<const std::string> lines,
                         std::string_view language, bool rightToLeft);

// Where texts may end a line: Unicode's rules between words, the language's hyphenation points
// inside them (the station's own texts that were once broken mid-word), the lines the breaker
// makes of both, and the judge of lines as they were drawn.
#include "text_breaks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "temp_root.h"
#include "text_utf8.h"

namespace {

// The patterns are found in the application folder of a device root.
class PatternsRoot : public testing::Environment {
public:
    void SetUp() override { root = std::make_unique<TempRoot>(); }
    void TearDown() override { root.reset(); }
    static inline std::unique_ptr<TempRoot> root;
};
const auto* const kRoot = testing::AddGlobalTestEnvironment(new PatternsRoot);

// The word with a '-' at each of its hyphenation points.
std::string Hyphenated(std::string_view word, std::string_view language) {
    std::string out;
    std::size_t from = 0;
    for (const std::size_t p : TB_HyphenationPoints(word, language)) {
        out += word.substr(from, p - from);
        out += '-';
        from = p;
    }
    return out + std::string(word.substr(from));
}

constexpr int kChar = 10;  // every character, the hyphen included, 10 px wide

// The lines of the text in a room of `chars` characters, as drawn (an added hyphen included); a
// cut line ends with '|'. Their widths are checked by the last test.
std::vector<std::string> Lines(std::string_view text, int chars, std::string_view language,
                               bool hyphenAtCut = true) {
    std::vector<int> advance(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        Utf8Next(text, i);
        advance[at] = kChar;
    }
    std::vector<std::string> out;
    for (const TB_Line& l :
         TB_BreakLines(text, advance, {chars * kChar, chars * kChar, kChar, hyphenAtCut}, language)) {
        std::string line(text.substr(l.start, l.end - l.start));
        if (l.hyphen) line += '-';
        if (l.cut) line += '|';
        out.push_back(line);
    }
    return out;
}

struct Word {
    const char* language;
    const char* text;
    const char* hyphenated;          // at every point the patterns give, three letters each side
    int room;                        // characters: too few for the whole word
    std::vector<std::string> lines;  // how it wraps there
};
// The station's texts that were drawn broken mid-word ("Hausautomatio-n").
const Word kWords[] = {
    {"de", "Hausautomation", "Haus-au-to-ma-tion", 13, {"Hausautoma-", "tion"}},
    {"de", "Tastenbeleuchtung", "Tas-ten-be-leuch-tung", 16, {"Tastenbeleuch-", "tung"}},
    {"de", "Ankommend", "Ankom-mend", 8, {"Ankom-", "mend"}},
    {"de", "Bildschirmtippen", "Bild-schirm-tip-pen", 15, {"Bildschirmtip-", "pen"}},
    {"de", "Aktualisieren", "Aktua-li-sie-ren", 12, {"Aktualisie-", "ren"}},
    {"el", "Παρακολούθηση", "Παρα-κο-λού-θηση", 12, {"Παρακολού-", "θηση"}},
    {"el", "Επανάληψη", "Επα-νάληψη", 8, {"Επα-", "νάληψη"}},
    {"el", "Μπουτονιέρα 1", "Μπου-το-νιέρα 1", 10, {"Μπουτο-", "νιέρα 1"}},
    {"ru", "Автополноэкранный", "Авто-пол-но-экран-ный", 16, {"Автополноэкран-", "ный"}},
    {"ru", "Исходящие", "Исхо-дя-щие", 8, {"Исходя-", "щие"}},
    {"ru", "Переадресация", "Пере-ад-ре-са-ция", 12, {"Переадреса-", "ция"}},
    {"ru", "Аудиосообщение (1)", "Аудио-со-об-ще-ние (1)", 13, {"Аудиосообще-", "ние (1)"}},
    {"fi", "Automaattikuvat", "Auto-maat-ti-ku-vat", 14, {"Automaattiku-", "vat"}},
    {"pl", "Wychodzące", "Wycho-dzące", 9, {"Wycho-", "dzące"}},
    {"nl", "VOLGENDE", "VOL-GENDE", 7, {"VOL-", "GENDE"}},
};

}  // namespace

TEST(TextBreaks, TheStationsWordsHyphenateAtTheirLanguagesPointsOnly) {
    for (const Word& w : kWords) EXPECT_EQ(Hyphenated(w.text, w.language), w.hyphenated) << w.language;
    EXPECT_EQ(Hyphenated("Hausautomation", ""), "Hausautomation") << "no language, no points";
    EXPECT_EQ(Hyphenated("Hausautomation", "zh"), "Hausautomation") << "a language without patterns";
    EXPECT_EQ(Hyphenated("Hausautomation", "../de"), "Hausautomation")
        << "a tag names a file of the folder only";
    EXPECT_EQ(Hyphenated("Haus-automation, 2 Tastenbeleuchtung", "de"),
              "Haus-auto-ma-tion, 2 Tas-ten-be-leuch-tung")
        << "each word of a text by itself";
    EXPECT_EQ(Hyphenated(std::string(300, 'a'), "de"), std::string(300, 'a')) << "a run no pattern splits";
}

TEST(TextBreaks, TheRussianPatternsKeepTheirExceptions) {
    EXPECT_EQ(Hyphenated("\u0431\u0438\u0437\u043D\u0435\u0441\u043C\u0435\u043D", "ru"),
              "\u0431\u0438\u0437-\u043D\u0435\u0441-\u043C\u0435\u043D");  // биз-нес-мен
    EXPECT_EQ(Hyphenated("\u0432\u0437\u0431\u0430\u043B\u0430\u043C\u0443\u0442\u044C\u0441\u044F", "ru"),
              "\u0432\u0437\u0431\u0430-\u043B\u0430-\u043C\u0443\u0442\u044C\u0441\u044F")
        << "взба-ла-муть-ся, three letters at the end";
}

// A language's patterns missing or damaged: the console is told once for each, at the check made
// at start or at the first word hyphenated, whichever comes first; the words are not hyphenated.
TEST(TextBreaks, MissingOrDamagedPatternsAreSaidOnceAndTheWordsStayWhole) {
    const TempRoot root;
    const std::string folder = root.path("/usr/app/hyphen");
    const std::string built = std::filesystem::read_symlink(folder);
    std::filesystem::remove(folder);
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(built + "/hyph_en.dic", folder + "/hyph_en.dic");
    root.write("/usr/app/hyphen/hyph_fi.dic", "ISO8859-1\nauto1maat\n");
    root.write("/usr/app/hyphen/hyph_el.dic", "");
    const auto said = [](const std::function<void()>& act) {
        testing::internal::CaptureStdout();
        act();
        return testing::internal::GetCapturedStdout();
    };
    const auto line = [&](const std::string& tag, const std::string& why) {
        return "text: the hyphenation patterns of " + tag + " (" + folder + "/hyph_" + tag + ".dic) " + why +
               ": its words are not hyphenated\n";
    };
    std::vector<std::string> faulty;
    const std::string first = said([&] {
        faulty = TB_CheckPatterns(std::vector<std::string>{"en", "de", "fi", "el", "ar", "zh", ""});
    });
    EXPECT_EQ(faulty, (std::vector<std::string>{"de", "fi", "el"}));
    EXPECT_EQ(first, line("de", "are missing") + line("fi", "are damaged") + line("el", "are damaged"));
    EXPECT_EQ(said([] {
                  EXPECT_EQ(Hyphenated("Hausautomation", "de"), "Hausautomation");
                  EXPECT_EQ(Hyphenated("Automaattikuvat", "fi"), "Automaattikuvat");
                  TB_CheckPatterns(std::vector<std::string>{"de", "fi"});
              }),
              "")
        << "each said once";
    EXPECT_EQ(said([] { EXPECT_EQ(Hyphenated("Hausautomation", "sv"), "Hausautomation"); }),
              line("sv", "are missing"))
        << "a language first met when a word is hyphenated";
    EXPECT_EQ(Hyphenated("automation", "en"), "auto-ma-tion") << "the patterns that are there serve";
}

TEST(TextBreaks, AWordNoLineHoldsEndsItsLineAtAHyphenationPointWithThreeLettersEachSide) {
    for (const Word& w : kWords) {
        const auto lines = Lines(w.text, w.room, w.language);
        EXPECT_EQ(lines, w.lines) << w.text;
        EXPECT_TRUE(TB_LinesEndAtBreaks(w.text, lines, w.language, false)) << w.text;
    }
}

TEST(TextBreaks, LinesEndWhereUnicodesRulesAllow) {
    struct Case {
        const char* what;
        const char* text;
        int room;
        std::vector<std::string> lines;
        const char* language = "";
    };
    const Case cases[] = {
        {"after the spaces, which neither line keeps", "Taste 1   lauter", 9, {"Taste 1", "lauter"}},
        {"after a hyphen the word has, and nothing is added",
         "Stumm-Timer setzen",
         9,
         {"Stumm-", "Timer", "setzen"}},
        {"between ideographs, but never before a closing mark",
         "\u8BBE\u7F6E\u94C3\u58F0\u97F3\u91CF\u3002",
         3,
         {"\u8BBE\u7F6E\u94C3", "\u58F0\u97F3", "\u91CF\u3002"}},
        {"Chinese quotation marks open and close as the language reads them",
         "\u8BBE\u7F6E\u201C\u94C3\u58F0\u201D\u97F3\u91CF",
         3,
         {"\u8BBE\u7F6E", "\u201C\u94C3", "\u58F0\u201D\u97F3", "\u91CF"},
         "zh"},
        {"never inside a bracketed number", "Audio (12)", 8, {"Audio", "(12)"}},
        {"at each line feed, a last one ending in an empty line", "a\n\nb c\n", 9, {"a", "", "b c", ""}},
        {"a text without room for a line still shows a character a line", "abc", 0, {"a-|", "b-|", "c"}},
        {"no text is one empty line", "", 5, {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.room, c.language), c.lines) << c.what;
}

TEST(TextBreaks, AWordWithoutAFittingPointIsCutAndSaysSo) {
    EXPECT_EQ(Lines("Hausautomation", 3, "de"),
              (std::vector<std::string>{"Ha-|", "us-", "au-", "to-", "ma-", "ti-|", "on"}))
        << "where no point fits, as many letters as fit with the hyphen; points where they fit";
    EXPECT_EQ(Lines("ABCDEFG", 3, "zh"), (std::vector<std::string>{"AB-|", "CD-|", "EFG"})) << "no patterns";
    EXPECT_EQ(Lines("ABCDEFG", 3, "ar", false), (std::vector<std::string>{"ABC|", "DEF|", "G"}))
        << "a script without hyphens is cut without a mark";
}

// Drawn lines are judged against their source: each of the ways a word is broken, planted.
TEST(TextBreaks, TheJudgeFindsEveryLineEndingInsideAWordOtherThanAtAHyphenationPoint) {
    // Stored Arabic (visual order): "Ring Tone Volume:", three words; a line is a slice of it, the
    // first to read being the stored end.
    const std::string arabic =
        ":\uFEE6\uFEF4\uFEE7\uFEAE\uFEDF\uFE8D \uFE94\uFEE4\uFED0\uFEE7 \uFE95\uFEEE\uFEBB "
        "\uFEEF\uFEEE\uFE98\uFEB4\uFEE3";
    const std::size_t lastWord = arabic.rfind(' ') + 1, midWord = lastWord + 2 * 3;  // three-byte letters
    struct Case {
        const char* what;
        const char* language;
        std::string source;
        std::vector<std::string> lines;
        bool rightToLeft;
        bool whole;
    };
    const Case cases[] = {
        {"at a hyphenation point", "de", "Hausautomation", {"Hausau-", "tomation"}, false, true},
        {"mid-word without a hyphen", "de", "Hausautomation", {"Hausau", "tomation"}, false, false},
        {"a hyphen at no hyphenation point", "de", "Hausautomation", {"Hausautomatio-", "n"}, false, false},
        {"two letters before a point of the patterns", "de", "Ankommend", {"An-", "kommend"}, false, false},
        {"one letter after the hyphen", "de", "Ankommend", {"Ankommen-", "d"}, false, false},
        {"a hyphen the word has", "de", "Stumm-Timer", {"Stumm-", "Timer"}, false, true},
        {"at spaces and line feeds", "de", "Taste 1\nlauter Ton", {"Taste 1", "lauter", "Ton"}, false, true},
        {"at a line feed inside a word",
         "de",
         "Tasten\nbeleuchtung",
         {"Tasten", "beleuchtung"},
         false,
         false},
        {"at a line feed before a word", "de", "Beginn\nZeit 1", {"Beginn", "Zeit 1"}, false, true},
        {"Greek at a point", "el", "Παρακολούθηση", {"Παρακο-", "λούθηση"}, false, true},
        {"Greek one letter on", "el", "Παρακολούθηση", {"Παρακολούθησ-", "η"}, false, false},
        {"Russian at a point", "ru", "Аудиосообщение (1)", {"Аудио-", "сообщение (1)"}, false, true},
        {"Russian two letters on", "ru", "Аудиосообщение (1)", {"Аудиосообщен-", "ие (1)"}, false, false},
        {"ideographs", "zh", "\u8BBE\u7F6E\u94C3\u58F0", {"\u8BBE\u7F6E", "\u94C3\u58F0"}, false, true},
        {"before an opening quotation mark in Chinese",
         "zh",
         "\u8BBE\u7F6E\u201C\u94C3\u58F0\u201D",
         {"\u8BBE\u7F6E", "\u201C\u94C3\u58F0\u201D"},
         false,
         true},
        {"after an opening quotation mark in Chinese",
         "zh",
         "\u8BBE\u7F6E\u201C\u94C3\u58F0\u201D",
         {"\u8BBE\u7F6E\u201C", "\u94C3\u58F0\u201D"},
         false,
         false},
        {"an empty line, then one that begins with a space", "en", "a\n\n !", {"a", "", " !"}, false, true},
        {"after a form feed, whatever follows", "", "\f /", {"\f", " /"}, false, true},
        {"a line of only a hyphen the text does not have", "en", "ab", {"-", "ab"}, false, false},
        {"a line of only a hyphen after a hyphenated line",
         "de",
         "Hausautomation",
         {"Hausau-", "-", "tomation"},
         false,
         false},
        {"Arabic at a space",
         "",
         arabic,
         {arabic.substr(lastWord), arabic.substr(0, lastWord - 1)},
         true,
         true},
        {"Arabic mid-word", "", arabic, {arabic.substr(midWord), arabic.substr(0, midWord)}, true, false},
        {"lines of some other text are not judged", "de", "Hausautomation", {"Garten", "Haus"}, false, true},
        {"the last line ends with the text", "de", "Hausautomation", {"Hausautomation"}, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TB_LinesEndAtBreaks(c.source, c.lines, c.language, c.rightToLeft), c.whole) << c.what;
}

// Over many texts, damaged ones included: the lines are the text in order, with nothing but
// spaces and line feeds between them, none wider than its room unless it holds one character.
TEST(TextBreaks, LinesCoverTheTextInOrderWhateverItHolds) {
    // clang-format off
    const std::vector<std::string> pieces = {
        "Haus", "automation", " ", "-", "\n", "(1)", "ä", "\u8BBE", "\uFEE6", "Ω", "щ",
        "\xF0\x9F\x98\x80",
        // damaged: a lone lead or follower, a surrogate, overlong forms, beyond U+10FFFF, bytes
        // UTF-8 never holds, and U+FFFF, which the breaker's library takes for the text's end
        "\xE4", "\x80", "\xF3", "\xED\xA0\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xF4\x90\x80\x80",
        "\xF7\xBF\xBF\xBF", "\xFF", "\xFE", "\xEF\xBF\xBF"};
    // clang-format on
    std::mt19937 random(2024);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int n = static_cast<int>(random() % 20);
        for (int i = 0; i < n; ++i) text += pieces[random() % pieces.size()];
        const int room = static_cast<int>(random() % 12);
        std::vector<int> advance(text.size());
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t at = i;
            Utf8Next(text, i);
            advance[at] = kChar;
        }
        const auto lines = TB_BreakLines(text, advance, {room * kChar, room * kChar, kChar, true}, "de");
        ASSERT_FALSE(lines.empty()) << round;
        std::size_t at = 0;
        for (const TB_Line& l : lines) {
            ASSERT_LE(at, l.start) << round;
            for (std::size_t k = at; k < l.start; ++k)
                ASSERT_TRUE(text[k] == ' ' || text[k] == '\n') << round;
            ASSERT_LE(l.start, l.end) << round;
            const std::size_t chars = Utf8Count(std::string_view(text).substr(l.start, l.end - l.start));
            if (chars > 1) {
                ASSERT_LE(l.width, room * kChar) << round;
            }
            at = l.end;
        }
        for (std::size_t k = at; k < text.size(); ++k)
            ASSERT_TRUE(text[k] == ' ' || text[k] == '\n') << round;
    }
}

// The rules of the language tables: broken tables are caught with their text id and why, printf
// conversions are found as printf reads them, Arabic keeps its conversions whole, and the build
// step stops on a broken data file and otherwise writes the same bytes every time.
#include "langtable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "arabic.h"
#include "charset.h"
#include "english_data_file.h"
#include "process_runner.h"

namespace fs = std::filesystem;

namespace {

// The slot filled from german_texts.txt. It serves as the ordinary translated table in the cases
// that need no special slot.
constexpr int kGerman = 12;

// Reads in binary mode, so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string, which a caller has to tell apart from a real result.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// English standing in for the table of `slot`, with that slot's empty texts: it keeps the rules.
std::vector<std::string> SoundTable(int slot) {
    // The loop indexes by text id, so the data file must hold at least LANG_TEXT_COUNT lines.
    std::vector<std::string> texts = EnglishDataFileTexts();
    for (int id = 0; id < LANG_TEXT_COUNT; ++id)
        if (IsEmptyInTranslatedTable(slot, id)) texts[id].clear();
    return texts;
}

// A folder of its own under the test's temporary directory, removed at the end.
struct ScratchDir {
    // The process id keeps test processes that run at the same time apart. Within one process the
    // path is the same each time, so two of these must not be alive together.
    fs::path path = fs::path(testing::TempDir()) / ("langtable_" + std::to_string(::getpid()));
    ScratchDir() {
        // Clears what an earlier run with the same process id may have left, so a test never finds
        // an old output file.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // Also runs when an ASSERT leaves the test early.
    ~ScratchDir() { fs::remove_all(path); }
};

// The data files of the source tree copied into `dir`.
void CopyDataFiles(const fs::path& dir) {
    // Tests damage these copies, so the files in the source tree stay as they are.
    for (const auto& entry : fs::directory_iterator(fs::path(VALLORN_SOURCE_DIR) / "src/text"))
        if (entry.path().filename().string().ends_with("_texts.txt"))
            fs::copy_file(entry.path(), dir / entry.path().filename());
}

}  // namespace

TEST(LangTableRules, SoundTablesPass) {
    const auto english = EnglishDataFileTexts();
    // Has to hold before SoundTable is called, which indexes the texts up to this count.
    ASSERT_EQ(english.size(), static_cast<std::size_t>(LANG_TEXT_COUNT));
    // Chinese, English, Arabic and Slovak have rules of their own about empty texts or letter
    // forms, and German stands for the rest.
    for (int slot : {LANG_SLOT_CHINESE, LANG_SLOT_ENGLISH, LANG_SLOT_ARABIC, kGerman, LANG_SLOT_SLOVAK}) {
        const auto fault = CheckLangTable(slot, SoundTable(slot), english);
        // The message is only evaluated when the expectation fails, so an empty fault is never
        // read.
        EXPECT_FALSE(fault) << slot << ": text " << fault->id << " " << fault->reason;
    }
}

// Each case takes a table that passes and breaks one thing in it. The fault must name that text id
// and give the exact reason, since this wording is what the build prints.
TEST(LangTableRules, ABrokenTableIsCaughtWithItsTextAndWhy) {
    using Table = std::vector<std::string>;
    // An id of -1 stands for a fault of the table as a whole, such as a wrong number of texts.
    struct Case {
        const char* what;
        int slot;
        std::function<void(Table&)> breakIt;
        int id;
        std::string reason;
    };
    // The letter rows need 31 letters of two bytes, 62 bytes in all, so cutting one to 60 leaves
    // 30 letters. Byte positions count from 0 at the start of the bad sequence: a byte appended to
    // text 12 is reported at 17, the text's former length, and one inserted in front at 0.
    const Case cases[] = {
        {"a missing entry", kGerman, [](Table& t) { t.erase(t.begin() + 300); }, -1,
         "holds 584 texts, not 585"},
        {"a %d for a %s", kGerman, [](Table& t) { t[558] = "Alarm in Zone %d."; }, 558,
         "holds the conversions %d, not %s as in English"},
        {"an extra %s", kGerman, [](Table& t) { t[560] += " (%s)"; }, 560,
         "holds the conversions %s %s, not %s as in English"},
        {"a conversion where English has none", kGerman, [](Table& t) { t[199] = "Mute %s"; }, 199,
         "holds the conversions %s, not none as in English"},
        {"a lone percent sign", kGerman, [](Table& t) { t[201] = "Contrast %"; }, 201,
         "holds a '%' that starts no conversion"},
        {"a 3-byte letter in the small letters", kGerman,
         [](Table& t) { t[431].replace(t[431].size() - 2, 2, "\u20AC"); }, 431,
         "must hold 31 letters of two bytes each"},
        {"30 capitals", kGerman, [](Table& t) { t[430].resize(60); }, 430,
         "must hold 31 letters of two bytes each"},
        {"ASCII among the capitals", kGerman, [](Table& t) { t[430].replace(0, 2, "AB"); }, 430,
         "must hold 31 letters of two bytes each"},
        {"a cut-off sequence", kGerman, [](Table& t) { t[12] += "\xC3"; }, 12,
         "is not UTF-8 of the Basic Multilingual Plane at byte 17"},
        {"a stray continuation byte", kGerman, [](Table& t) { t[12].insert(0, "\x80"); }, 12,
         "is not UTF-8 of the Basic Multilingual Plane at byte 0"},
        {"a character beyond the BMP", kGerman, [](Table& t) { t[13] += "\U0001F600"; }, 13,
         "is not UTF-8 of the Basic Multilingual Plane at byte 18"},
        {"a tab", kGerman, [](Table& t) { t[14] = "Network\tTest"; }, 14,
         "holds the control character U+0009"},
        {"a carriage return", kGerman, [](Table& t) { t[14] += "\r"; }, 14,
         "holds the control character U+000D"},
        {"a C1 control", kGerman, [](Table& t) { t[14] += "\u0085"; }, 14,
         "holds the control character U+0085"},
        {"a byte-order mark", kGerman, [](Table& t) { t[0].insert(0, "\uFEFF"); }, 0,
         "holds a byte-order mark"},
        {"a backslash", kGerman, [](Table& t) { t[15] = "SD\\Card"; }, 15, "holds a backslash"},
        {"text in the empty text", kGerman, [](Table& t) { t[175] = "-"; }, 175, "must be empty"},
        {"Preparing in German", kGerman, [](Table& t) { t[570] = "Vorbereitung"; }, 570, "must be empty"},
        {"no Preparing in Chinese", LANG_SLOT_CHINESE, [](Table& t) { t[570].clear(); }, 570, "is empty"},
        {"an appliance state in Slovak", LANG_SLOT_SLOVAK, [](Table& t) { t[575] = "Pozastavené"; }, 575,
         "must be empty"},
        {"no word for Language", kGerman, [](Table& t) { t[236].clear(); }, 236, "is empty"},
        {"any other empty text", kGerman, [](Table& t) { t[581].clear(); }, 581, "is empty"},
        {"a translated language name", kGerman, [](Table& t) { t[245] = "Dänisch"; }, 245,
         "must be the language name \"Danish\""},
        {"Arabic named in logical order", kGerman,
         [](Table& t) { t[240] = "\u0627\u0644\u0639\u0631\u0628\u064A\u0629"; }, 240,
         "must be the language name \"\uFE94\uFEF4\uFE91\uFEAE\uFECC\uFEDF\uFE8D\""},
        {"a translated product name", kGerman, [](Table& t) { t[555] = "Die Firmware ist veraltet."; }, 555,
         "must keep the name havelux"},
        {"unshaped Arabic", LANG_SLOT_ARABIC, [](Table& t) { t[188] = "\u0627\u0644\u0644\u063A\u0629"; },
         188, "holds an Arabic letter that is not in its presentation form"},
    };
    const auto english = EnglishDataFileTexts();
    for (const Case& c : cases) {
        // A fresh table for every case, so that one break cannot hide or cause the fault of the
        // next.
        Table table = SoundTable(c.slot);
        c.breakIt(table);
        const auto fault = CheckLangTable(c.slot, table, english);
        // Stops here when nothing was found, because the checks below read the fault.
        ASSERT_TRUE(fault) << c.what;
        EXPECT_EQ(fault->id, c.id) << c.what;
        EXPECT_EQ(fault->reason, c.reason) << c.what;
    }
}

// Unshaped Arabic letters are a fault in ordinary texts of this slot, but the two keyboard rows
// must hold single letters in their basic form. The row built here has 31 letters of two bytes and
// so also meets the length rule.
TEST(LangTableRules, TheKeyboardLettersOfArabicAreLettersNotText) {
    auto table = SoundTable(LANG_SLOT_ARABIC);
    std::string letters;  // alef to yeh, with teh marbuta, alef with hamza above and below
    for (char16_t u : {0x0627, 0x0628, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F, 0x0630, 0x0631, 0x0632,
                       0x0633, 0x0634, 0x0635, 0x0636, 0x0637, 0x0638, 0x0639, 0x063A, 0x0641, 0x0642, 0x0643,
                       0x0644, 0x0645, 0x0646, 0x0647, 0x0648, 0x064A, 0x0629, 0x0623, 0x0625}) {
        char bytes[3];
        // Utf8PutUnit returns how many bytes it wrote. No terminator is involved, so exactly that
        // many are appended.
        letters.append(bytes, Utf8PutUnit(u, bytes));
    }
    table[LANG_LAYER_CAPITALS_ID] = table[LANG_LAYER_SMALL_ID] = letters;
    const auto fault = CheckLangTable(LANG_SLOT_ARABIC, table, EnglishDataFileTexts());
    EXPECT_FALSE(fault) << fault->id << " " << fault->reason;
}

// The list of conversions and the malformed flag are independent: in "%y %s" the first sign starts
// no conversion, yet the search goes on and finds "%s". A doubled percent sign counts as a
// conversion of its own, while a single one at the end of the text is malformed.
TEST(LangTableRules, PrintfConversionsAreFoundAsPrintfReadsThem) {
    struct Case {
        std::string text;
        std::vector<std::string_view> found;
        bool malformed;
    };
    const Case cases[] = {
        {"Zone %s signals a fault.", {"%s"}, false},
        {"%s > %s", {"%s", "%s"}, false},
        {"%02d:%02d %-5.2f %ld %lld %*d %%", {"%02d", "%02d", "%-5.2f", "%ld", "%lld", "%*d", "%%"}, false},
        {"no conversion", {}, false},
        {"50 %", {}, true},
        {"100%!", {}, true},
        {"%", {}, true},
        {"%y %s", {"%s"}, true},
    };
    for (const Case& c : cases) {
        const PrintfConversions p = FindPrintfConversions(c.text);
        EXPECT_EQ(p.found, c.found) << c.text;
        EXPECT_EQ(p.malformed, c.malformed) << c.text;
    }
}

// The stored text is in visual order, but printf reads it from its first byte on. The conversion
// must therefore keep its percent sign before its letter while the parts around it change sides.
// With two conversions, the one read first stands further right and is stored last.
TEST(LangTableRules, StoredArabicKeepsAConversionOneLeftToRightWord) {
    // "في %s." ("in %s."): the parts around the conversion are shaped on their own and laid out
    // right to left, so the full stop is leftmost and the conversion reads "%s".
    EXPECT_EQ(StoredArabicText("\u0641\u064A %s."), ".%s \uFEF2\uFED3");
    // Read right to left, the first part stands rightmost.
    EXPECT_EQ(StoredArabicText("\u0641\u064A %s \u0648 %s"), "%s \uFEED %s \uFEF2\uFED3");
    // Without a conversion the shaper's result stands, and without Arabic the text.
    EXPECT_EQ(StoredArabicText("\u0641\u064A 3"), ShapeArabicText("\u0641\u064A 3"));
    EXPECT_EQ(StoredArabicText("SD %s"), "SD %s");
}

TEST(LangTableBuild, ABrokenDataFileStopsTheBuildWithSlotTextAndWhy) {
    ScratchDir dir;
    CopyDataFiles(dir.path);
    const fs::path german = dir.path / "german_texts.txt";
    std::string texts = ReadFile(german);
    // The percent sign is 5 bytes into the match and its letter 6, so the change below turns "%s"
    // into "%d". The assertion guards that index in case the text is reworded.
    const std::size_t zone = texts.find("Zone %s.");  // in text 558
    ASSERT_NE(zone, std::string::npos);
    texts[zone + 6] = 'd';
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program reads it.
    std::ofstream(german, std::ios::binary) << texts;
    const ProgramResult r =
        RunProgram({TEXTGEN_PATH, "tables", dir.path.string(), (dir.path / "out.inc").string()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(
        r.output,
        "textgen: slot 12 (german_texts.txt), text 558: holds the conversions %d, not %s as in English\n");
    // A failed run must not leave an output file that a later build step could take for a good
    // one.
    EXPECT_FALSE(fs::exists(dir.path / "out.inc"));
}

// Runs the generator again on the source tree and compares the result with the tables the build
// made. Output that varied from run to run would show up here, and so would tables that no longer
// match their data files.
TEST(LangTableBuild, RebuildingTheTablesGivesTheSameBytes) {
    ScratchDir dir;
    const fs::path out = dir.path / "again.inc";
    const std::string sources = std::string(VALLORN_SOURCE_DIR) + "/src/text";
    const ProgramResult r = RunProgram({TEXTGEN_PATH, "tables", sources, out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string built = ReadFile(LANGUAGE_TABLES_INC);
    // ReadFile gives an empty string for a missing file, so two missing files would compare as
    // equal without this check.
    ASSERT_FALSE(built.empty());
    // Compares inside EXPECT_TRUE, which keeps a failure from printing both tables in full.
    EXPECT_TRUE(ReadFile(out) == built) << "the compiled tables differ from a rebuild";
}

// src/text/textgen.cpp — build step writing the text module's generated tables.
//
//   textgen tables DIR OUT  the language tables from their data files in DIR, each checked
//                           against the English one; a broken table stops the build with its
//                           slot, text id and what is wrong
//   textgen gb2312 OUT      the GB2312 hanzi tables, taken from the C library's iconv
//
// Any doubt about the input fails the build rather than producing a wrong table.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "arabic.h"
#include "gb2312.h"
#include "langtable.h"
#include "utf8.h"

namespace {

int Fail(const std::string& why) {
    std::fprintf(stderr, "textgen: %s\n", why.c_str());
    return 1;
}

bool WriteIfChanged(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    const std::string old{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.is_open() && old == text) return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

// The translated slots, their languages' tags and their data files: one text per line, in text id
// order, "\n" for a line feed. Arabic is written in logical order and stored shaped.
struct LanguageFile {
    int slot;
    const char* tag;
    const char* name;
};
constexpr LanguageFile kEnglishFile{LANG_SLOT_ENGLISH, "en", "english_texts.txt"};
constexpr LanguageFile kLanguageFiles[] = {
    {LANG_SLOT_CHINESE, "zh", "chinese_texts.txt"},
    kEnglishFile,
    {LANG_SLOT_ARABIC, "ar", "arabic_texts.txt"},
    {6, "cs", "czech_texts.txt"},
    {7, "nl", "dutch_texts.txt"},
    {8, "da", "danish_texts.txt"},
    {10, "fi", "finnish_texts.txt"},
    {11, "fr", "french_texts.txt"},
    {12, "de", "german_texts.txt"},
    {13, "el", "greek_texts.txt"},
    {17, "it", "italian_texts.txt"},
    {23, "no", "norwegian_texts.txt"},
    {26, "pl", "polish_texts.txt"},
    {27, "pt", "portuguese_texts.txt"},
    {29, "ru", "russian_texts.txt"},
    {LANG_SLOT_SLOVAK, "sk", "slovak_texts.txt"},
    {32, "es", "spanish_texts.txt"},
    {33, "sv", "swedish_texts.txt"},
    {35, "tr", "turkish_texts.txt"},
};

// One checked text (no backslash in it) as a C++ string literal. Bytes outside printable ASCII
// are octal escapes (three digits, so a following digit never joins them).
std::string Literal(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\%03o", c);
            out += esc;
        }
    }
    return out + '"';
}

bool ReadTexts(const std::string& path, std::vector<std::string>& texts, std::string& why) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        why = "cannot read " + path;
        return false;
    }
    const std::string all{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (all.empty() || all.back() != '\n') {
        why = path + " must end with a line feed";
        return false;
    }
    std::istringstream split(all);
    for (std::string line; std::getline(split, line);) {
        for (std::size_t at = 0; (at = line.find("\\n", at)) != std::string::npos; ++at)
            line.replace(at, 2, "\n");
        texts.push_back(line);
    }
    return true;
}

std::string Where(const LanguageFile& language, int id) {
    std::string where = "slot " + std::to_string(language.slot) + " (" + language.name + ")";
    return id < 0 ? where : where + ", text " + std::to_string(id);
}

// Turns logical-order Arabic texts into their stored form; the keyboard letters stay as they
// are. The id of a text longer than the shaping reads, if any.
std::optional<int> StoreShaped(std::vector<std::string>& texts) {
    for (std::size_t id = 0; id < texts.size(); ++id) {
        if (id == LANG_LAYER_CAPITALS_ID || id == LANG_LAYER_SMALL_ID) continue;
        std::size_t units = 0;
        for (std::size_t i = 0; i < texts[id].size(); ++units) Utf8NextUnit(texts[id], i);
        if (units > ARABIC_MAX_UNITS) return static_cast<int>(id);
        texts[id] = StoredArabicText(texts[id]);
    }
    return std::nullopt;
}

// Reads, checks and compiles every translated table into one list of {slot, tag, texts} entries.
int Tables(const std::string& sourceDir, const char* outPath) {
    std::vector<std::string> english;
    std::string why;
    if (!ReadTexts(sourceDir + "/" + kEnglishFile.name, english, why)) return Fail(why);
    if (const auto fault = CheckLangTable(LANG_SLOT_ENGLISH, english, english))  // the measure of the others
        return Fail(Where(kEnglishFile, fault->id) + ": " + fault->reason);
    std::string out = "// Generated by textgen from the language data files: do not edit.\n";
    for (const LanguageFile& language : kLanguageFiles) {
        std::vector<std::string> texts;
        if (!ReadTexts(sourceDir + "/" + language.name, texts, why)) return Fail(why);
        if (language.slot == LANG_SLOT_ARABIC)
            if (const auto tooLong = StoreShaped(texts))
                return Fail(Where(language, *tooLong) + ": too long to shape");
        if (const auto fault = CheckLangTable(language.slot, texts, english))
            return Fail(Where(language, fault->id) + ": " + fault->reason);
        out += "{" + std::to_string(language.slot) + ", \"" + language.tag + "\", {\n";
        for (std::size_t id = 0; id < texts.size(); ++id)
            out += Literal(texts[id]) + ",  // " + std::to_string(id) + "\n";
        out += "}},\n";
    }
    return WriteIfChanged(outPath, out) ? 0 : Fail(std::string("cannot write ") + outPath);
}

using Entry = std::array<std::uint8_t, 4>;  // Unicode high, low, GB2312 first, second

std::string Rows(const std::vector<Entry>& entries) {
    std::string out;
    char line[40];
    for (const Entry& e : entries) {
        std::snprintf(line, sizeof line, "    {0x%02X, 0x%02X, 0x%02X, 0x%02X},\n", e[0], e[1], e[2], e[3]);
        out += line;
    }
    return out;
}

int Gb2312(const char* outPath) {
    const iconv_t cd = iconv_open("UCS-2BE", "GB2312");
    if (cd == reinterpret_cast<iconv_t>(-1)) return Fail("iconv has no GB2312");
    std::vector<Entry> byGb, byUni;
    for (int row = 0; row < GB2312_ROWS; ++row)
        for (int cell = 0; cell < GB2312_CELLS; ++cell) {
            char in[2] = {static_cast<char>(0xB0 + row), static_cast<char>(0xA1 + cell)};
            unsigned char uni[2] = {0, 0};
            char* inp = in;
            char* outp = reinterpret_cast<char*>(uni);
            std::size_t inLeft = 2, outLeft = 2;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != 0 || inLeft != 0 || outLeft != 0)
                uni[0] = uni[1] = 0;
            const Entry e{uni[0], uni[1], static_cast<std::uint8_t>(in[0]), static_cast<std::uint8_t>(in[1])};
            byGb.push_back(e);
            if (uni[0] != 0 || uni[1] != 0) byUni.push_back(e);
        }
    iconv_close(cd);
    if (static_cast<int>(byUni.size()) != GB2312_HANZI)
        return Fail("iconv mapped " + std::to_string(byUni.size()) + " hanzi");
    std::sort(byUni.begin(), byUni.end());
    if (byUni.front()[0] != 0x4E || byUni.back()[0] != 0x9F ||
        std::adjacent_find(byUni.begin(), byUni.end(), [](const Entry& a, const Entry& b) {
            return a[0] == b[0] && a[1] == b[1];
        }) != byUni.end())
        return Fail("the hanzi are not distinct code points in U+4E00..U+9FFF");
    std::string index;
    for (int h = 0; h <= 0x9F - 0x4E + 1; ++h) {
        const auto first =
            std::find_if(byUni.begin(), byUni.end(), [&](const Entry& e) { return e[0] >= 0x4E + h; });
        index += "    " + std::to_string(first - byUni.begin()) + ",\n";
    }
    const std::string out =
        "// Generated by textgen from the C library's GB2312 converter: do not edit.\n"
        "#include \"charset.h\"\n\n"
        "const std::uint8_t GB2312ToUniTable[GB2312_ROWS * GB2312_CELLS][4] = {\n" +
        Rows(byGb) + "};\n\nconst std::uint8_t Uni2GBTable[GB2312_HANZI][4] = {\n" + Rows(byUni) +
        "};\n\nconst std::uint32_t Uni2GBIndex[83] = {\n" + index + "};\n";
    return WriteIfChanged(outPath, out) ? 0 : Fail(std::string("cannot write ") + outPath);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "tables" && argc == 4) return Tables(argv[2], argv[3]);
    if (mode == "gb2312" && argc == 3) return Gb2312(argv[2]);
    return Fail("usage: textgen tables DIR OUT | textgen gb2312 OUT");
}

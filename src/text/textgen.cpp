// src/text/textgen.cpp — build step writing the text module's generated tables.
//
//   textgen english IN OUT  the English texts (one per line, "\n" for a line feed) as the
//                           string literals of the English table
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
#include <sstream>
#include <string>
#include <vector>

#include "charset.h"
#include "langtext.h"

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

// One text as a C++ string literal. Bytes outside printable ASCII are octal escapes (three
// digits, so a following digit never joins them); "\n" in the data is the line feed.
bool Literal(const std::string& text, std::string& out) {
    for (std::size_t i = 0; i < text.size();)
        if (Utf8NextUnit(text, i) == UCS2_REPLACEMENT) return false;  // the texts are BMP UTF-8
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            if (i + 1 >= text.size() || text[i + 1] != 'n') return false;  // no other backslash
            out += "\\n";
            ++i;
        } else if (c == '"') {
            out += "\\\"";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\%03o", c);
            out += esc;
        }
    }
    out += '"';
    return true;
}

int English(const char* in, const char* outPath) {
    std::ifstream file(in, std::ios::binary);
    if (!file) return Fail(std::string("cannot read ") + in);
    const std::string all{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (all.empty() || all.back() != '\n') return Fail("the text file must end with a line feed");
    std::vector<std::string> lines;
    std::istringstream split(all);
    for (std::string line; std::getline(split, line);) lines.push_back(line);
    if (static_cast<int>(lines.size()) != LANG_TEXT_COUNT)
        return Fail("expected " + std::to_string(LANG_TEXT_COUNT) + " texts, found " +
                    std::to_string(lines.size()));
    std::string out = "// Generated from the English text file by textgen: do not edit.\n";
    for (std::size_t id = 0; id < lines.size(); ++id) {
        if (!Literal(lines[id], out)) return Fail("text " + std::to_string(id) + " is not plain BMP UTF-8");
        out += ",  // " + std::to_string(id) + "\n";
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
    if (mode == "english" && argc == 4) return English(argv[2], argv[3]);
    if (mode == "gb2312" && argc == 3) return Gb2312(argv[2]);
    return Fail("usage: textgen english IN OUT | textgen gb2312 OUT");
}

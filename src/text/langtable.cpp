// src/text/langtable.cpp — the rules of the language tables and the stored form of Arabic.
#include "langtable.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "arabic.h"
#include "utf8.h"

namespace {

// Product names stay as they are in every language.
struct KeptName {
    int id;
    std::string_view name;
};
constexpr KeptName kKeptNames[] = {{555, "havelux"}, {556, "Sendaro"}};

// The ids run from 237 to 273, one per slot 0..36; 274 is already an ordinary text.
bool IsLanguageName(int id) {
    return id >= LANG_NAME_FIRST_ID && id < LANG_NAME_FIRST_ID + LANG_SLOT_COUNT;
}

bool IsLayer(int id) {
    return id == LANG_LAYER_CAPITALS_ID || id == LANG_LAYER_SMALL_ID;
}

// The widest result, "U+FFFF", takes six characters and the terminator, so it fits in `hex`.
std::string CodePoint(char16_t u) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(u));
    return hex;
}

// Stops at the first fault. A text that itself contains UCS2_REPLACEMENT is refused as well, since
// the decoded unit alone does not tell it from a bad sequence.
std::optional<std::string> EncodingFault(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        const char16_t u = Utf8NextUnit(text, i);
        if (u == UCS2_REPLACEMENT)
            return "is not UTF-8 of the Basic Multilingual Plane at byte " + std::to_string(at);
        if ((u < 0x20 && u != '\n') || (u >= 0x7F && u <= 0x9F))
            return "holds the control character " + CodePoint(u);
        if (u == 0xFEFF) return std::string("holds a byte-order mark");
        // The table step has already turned each "\n" escape into a line feed, and its Literal
        // writes a backslash unescaped, so one left here would change the generated string
        // literal.
        if (u == '\\') return std::string("holds a backslash");
    }
    return std::nullopt;
}

// 31 letters of two bytes each (U+0080..U+07FF), so that letter n is bytes 2n and 2n + 1.
bool IsLayerText(std::string_view text) {
    int letters = 0;
    for (std::size_t i = 0; i < text.size(); ++letters) {
        const std::size_t at = i;
        Utf8NextUnit(text, i);
        // `i - at` is the number of bytes the decoder consumed; a single ASCII or three-byte
        // letter would shift every later letter off its 2n position.
        if (i - at != 2) return false;
    }
    return letters == LANG_LAYER_LETTERS;
}

bool HoldsArabicLetter(std::string_view text) {
    for (std::size_t i = 0; i < text.size();)
        if (IsArabicLetter(Utf8NextUnit(text, i))) return true;
    return false;
}

std::string Listed(const std::vector<std::string_view>& conversions) {
    if (conversions.empty()) return "none";
    std::string out;
    for (std::string_view c : conversions) out += (out.empty() ? "" : " ") + std::string(c);
    return out;
}

// The order matters: encoding comes first because the later steps decode the text again, and
// language names and keyboard layers return before the rules for ordinary texts.
std::optional<std::string> TextFault(int slot, int id, const std::string& text, const std::string& english) {
    if (auto why = EncodingFault(text)) return why;
    if (IsLanguageName(id)) {
        if (text != english) return "must be the language name \"" + english + "\"";
        return std::nullopt;
    }
    const bool empty = IsEmptyInTranslatedTable(slot, id);
    // Works both ways: a missing text and an unexpected one are both faults. A text that is
    // rightly empty still goes on to the conversion check, so its English text must have no
    // conversions either.
    if (text.empty() != empty) return std::string(empty ? "must be empty" : "is empty");
    if (IsLayer(id)) {
        if (!IsLayerText(text))
            return "must hold " + std::to_string(LANG_LAYER_LETTERS) + " letters of two bytes each";
        // Leaves before the Arabic check, as the layers keep their letters unshaped.
        return std::nullopt;
    }
    const PrintfConversions own = FindPrintfConversions(text), want = FindPrintfConversions(english);
    if (own.malformed) return std::string("holds a '%' that starts no conversion");
    // Compares number, order and spelling, so "%d" does not match "%02d". printf takes its
    // arguments by position, and a differing list would read them wrongly.
    if (!std::equal(own.found.begin(), own.found.end(), want.found.begin(), want.found.end()))
        return "holds the conversions " + Listed(own.found) + ", not " + Listed(want.found) +
               " as in English";
    for (const KeptName& kept : kKeptNames)
        if (kept.id == id && text.find(kept.name) == std::string::npos)
            return "must keep the name " + std::string(kept.name);
    if (slot == LANG_SLOT_ARABIC && HoldsArabicLetter(text))
        return std::string("holds an Arabic letter that is not in its presentation form");
    return std::nullopt;
}

}  // namespace

// Walks flags, width, precision, length and kind in turn. For "%02d" at 0, `j` passes the flag '0'
// and the width '2' and stops on 'd' at 3, giving four characters. A space is a flag, so "100%
// sure" yields "% s"; a literal percent sign has to be "%%". The views point into `text`, which
// must outlive the result.
PrintfConversions FindPrintfConversions(std::string_view text) {
    constexpr std::string_view kFlags = "-+ #0", kLengths = "hlLqjzt", kKinds = "diouxXeEfFgGaAcspn%";
    const auto isCount = [](char c) { return (c >= '0' && c <= '9') || c == '*'; };
    PrintfConversions out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        std::size_t j = i + 1;
        while (j < text.size() && kFlags.find(text[j]) != std::string_view::npos) ++j;
        while (j < text.size() && isCount(text[j])) ++j;
        if (j < text.size() && text[j] == '.')
            for (++j; j < text.size() && isCount(text[j]);) ++j;
        while (j < text.size() && kLengths.find(text[j]) != std::string_view::npos) ++j;
        if (j < text.size() && kKinds.find(text[j]) != std::string_view::npos) {
            out.found.push_back(text.substr(i, j - i + 1));
            // Resumes after the kind, so the second '%' of "%%" does not start another conversion.
            i = j;
        } else {
            // `i` stays put, so conversions after the stray '%' are still collected.
            out.malformed = true;
        }
    }
    return out;
}

std::optional<LangTableFault> CheckLangTable(int slot, std::span<const std::string> texts,
                                             std::span<const std::string> english) {
    // Both sizes are checked before the loop, which indexes the two spans by the same id.
    if (english.size() != static_cast<std::size_t>(LANG_TEXT_COUNT))
        return LangTableFault{-1, "the English table holds " + std::to_string(english.size()) + " texts"};
    if (texts.size() != static_cast<std::size_t>(LANG_TEXT_COUNT))
        return LangTableFault{
            -1, "holds " + std::to_string(texts.size()) + " texts, not " + std::to_string(LANG_TEXT_COUNT)};
    for (int id = 0; id < LANG_TEXT_COUNT; ++id)
        if (auto why = TextFault(slot, id, texts[id], english[id])) return LangTableFault{id, *why};
    return std::nullopt;
}

// Shapes each part between conversions on its own, then joins the pieces in reverse: A, "%d", B
// becomes shaped B, "%d", shaped A. Several conversions therefore swap order too, and
// CheckLangTable compares this stored order with English.
std::string StoredArabicText(std::string_view logical) {
    if (!HoldsArabicLetter(logical)) return std::string(logical);  // as the shaper copies it
    // The parts between conversions read right to left: the last part is leftmost.
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::string_view conversion : FindPrintfConversions(logical).found) {
        // The views point into `logical`, so the pointer difference is the conversion's byte
        // offset.
        const auto at = static_cast<std::size_t>(conversion.data() - logical.data());
        pieces.push_back(ShapeArabicText(logical.substr(from, at - from)));
        pieces.emplace_back(conversion);
        from = at + conversion.size();
    }
    pieces.push_back(ShapeArabicText(logical.substr(from)));
    std::string out;
    // Only the order of the pieces is reversed; the bytes within each one stay as they are.
    for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) out += *p;
    return out;
}

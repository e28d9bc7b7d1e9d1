// platform/text/text_breaks.cpp
#include "text_breaks.h"

#include <hyphen.h>
#include <linebreak.h>
#include <locale.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "pf_root.h"
#include "text_utf8.h"

namespace {

std::atomic<TB_LanguageSource> g_language{nullptr};

// Letters and their small forms by the C library's Unicode tables, whatever locale the program
// has chosen.
locale_t UnicodeLocale() {
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return unicode;
}
bool IsLetter(char32_t c) {
    return UnicodeLocale() != nullptr && iswalpha_l(static_cast<wint_t>(c), UnicodeLocale()) != 0;
}
char32_t SmallLetter(char32_t c) {
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), UnicodeLocale()));
}

struct DictionaryFree {
    void operator()(HyphenDict* d) const { hnj_hyphen_free(d); }
};
struct Dictionaries {
    std::mutex guard;
    // By path, loaded once and never dropped; null where there is none to use.
    std::map<std::string, std::unique_ptr<HyphenDict, DictionaryFree>> loaded;
};
Dictionaries& dictionaries() {
    static Dictionaries d;
    return d;
}

// The language's patterns; null for a language without any.
const HyphenDict* DictionaryOf(std::string_view language) {
    if (language.empty() || language.find('/') != std::string_view::npos) return nullptr;
    const std::string path = PF_AppDir() + "hyphen/hyph_" + std::string(language) + ".dic";
    auto& d = dictionaries();
    std::lock_guard lock(d.guard);
    const auto [it, fresh] = d.loaded.try_emplace(path);
    if (fresh && access(path.c_str(), R_OK) == 0) {
        HyphenDict* dict = hnj_hyphen_load(path.c_str());
        if (dict == nullptr || dict->utf8 == 0) {
            std::fprintf(stderr,
                         "text: the hyphenation patterns %s do not load as UTF-8: words are not hyphenated\n",
                         path.c_str());
            if (dict != nullptr) hnj_hyphen_free(dict);
        } else {
            it->second.reset(dict);
        }
    }
    return it->second.get();
}

// The hyphenation points of one word (a run of letters), as offsets of its letters' bytes in
// `at` (one more entry: the word's end).
void HyphenateWord(const HyphenDict& dict, const std::string& small, const std::vector<std::size_t>& at,
                   std::vector<std::size_t>& points) {
    const int letters = static_cast<int>(at.size()) - 1;
    const int left = std::max<int>(TB_MIN_LETTERS, dict.lhmin),
              right = std::max<int>(TB_MIN_LETTERS, dict.rhmin);
    if (letters < left + right) return;
    std::vector<char> hyphens(small.size() + 5);
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    const int size = static_cast<int>(small.size());
    // The library reads the patterns only; its calls take them unqualified.
    auto* patterns = const_cast<HyphenDict*>(&dict);
    if (hnj_hyphen_hyphenate3(patterns, small.c_str(), size, hyphens.data(), nullptr, &rep, &pos, &cut, left,
                              right, 0, 0) == 0)
        for (int k = left - 1; k < letters - right; ++k)
            // A point that changes the word's letters (old German "Schiffahrt") is not taken.
            if ((hyphens[static_cast<std::size_t>(k)] & 1) != 0 && (rep == nullptr || rep[k] == nullptr))
                points.push_back(at[static_cast<std::size_t>(k) + 1]);
    if (rep != nullptr)
        for (int k = 0; k < size; ++k) std::free(rep[k]);
    std::free(rep);
    std::free(pos);
    std::free(cut);
}

bool EndsLine(char c) {
    return c == '\n' || c == '\r';
}

bool Hangs(char c) {
    return c == ' ' || EndsLine(c);
}

// The start of the word that holds byte `i` (after the last break before it) and its end.
std::size_t WordStart(const std::vector<TB_Break>& breaks, std::size_t i) {
    while (i > 0 && breaks[i] == TB_Break::None) --i;
    return i;
}
std::size_t WordEnd(const std::vector<TB_Break>& breaks, std::size_t i) {
    while (i + 1 < breaks.size() && breaks[i] == TB_Break::None) ++i;
    return i;
}

// The text with its characters in the opposite order.
std::string Reversed(std::string_view s) {
    std::vector<std::string_view> characters;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t first = i;
        Utf8Next(s, i);
        characters.push_back(s.substr(first, i - first));
    }
    std::string out;
    out.reserve(s.size());
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) out += *it;
    return out;
}

// The text as libunibreak can read it: a character it cannot take (a damaged byte, a surrogate,
// an overlong form, beyond U+10FFFF, or U+FFFF, which it reads as the text's end) becomes a letter
// of as many bytes, so that the breaks keep the text's own offsets.
std::string ReadableByBreaker(std::string_view text) {
    static constexpr std::string_view kLetterOfBytes[] = {"", "x", "\u00C0", "\uFFFD", "\U00010000"};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t first = i;
        const char32_t c = Utf8Next(text, i);
        const std::size_t bytes = i - first;
        const char32_t smallest = bytes == 1 ? 0 : bytes == 2 ? 0x80 : bytes == 3 ? 0x800 : 0x10000;
        const bool damaged = (bytes == 1 && c > 0x7F) || c < smallest || (c >= 0xD800 && c <= 0xDFFF) ||
                             c > 0x10FFFF || c == 0xFFFE || c == 0xFFFF;
        out += damaged ? kLetterOfBytes[bytes] : text.substr(first, bytes);
    }
    return out;
}

}  // namespace

void TB_SetLanguageSource(TB_LanguageSource source) {
    g_language = source;
}

std::string TB_Language() {
    const TB_LanguageSource source = g_language;
    const char* tag = source != nullptr ? source() : nullptr;
    return tag != nullptr ? tag : "";
}

std::vector<TB_Break> TB_LineBreaks(std::string_view text) {
    std::vector<TB_Break> out(text.size() + 1, TB_Break::None);
    out.back() = TB_Break::Mandatory;
    if (text.empty()) return out;
    static std::once_flag tables;
    std::call_once(tables, init_linebreak);
    std::vector<char> after(text.size(), LINEBREAK_NOBREAK);  // what may follow each byte
    const std::string readable = ReadableByBreaker(text);
    set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(readable.data()), readable.size(), "", after.data());
    for (std::size_t i = 0; i < text.size();) {
        Utf8Next(text, i);
        if (i == text.size()) break;
        if (after[i - 1] == LINEBREAK_ALLOWBREAK) out[i] = TB_Break::Allowed;
        if (after[i - 1] == LINEBREAK_MUSTBREAK) out[i] = TB_Break::Mandatory;
    }
    return out;
}

std::vector<std::size_t> TB_HyphenationPoints(std::string_view piece, std::string_view language) {
    std::vector<std::size_t> points;
    const HyphenDict* dict = DictionaryOf(language);
    if (dict == nullptr) return points;
    std::string small;
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i <= piece.size();) {
        const std::size_t first = i;
        const char32_t c = i < piece.size() ? Utf8Next(piece, i) : 0;
        if (i > first && IsLetter(c)) {
            at.push_back(first);
            Utf8Put(SmallLetter(c), small);
            continue;
        }
        if (!at.empty()) {
            at.push_back(first);
            // A capital sigma ends a Greek word as the final small one.
            if (small.ends_with("\u03C3") &&
                std::string_view(piece.substr(at[at.size() - 2])).starts_with("\u03A3"))
                small.replace(small.size() - 2, 2, "\u03C2");
            HyphenateWord(*dict, small, at, points);
            small.clear();
            at.clear();
        }
        if (i == first) ++i;
    }
    return points;
}

std::vector<TB_Line> TB_BreakLines(std::string_view text, std::span<const int> advance, const TB_Room& room,
                                   std::string_view language) {
    const std::vector<TB_Break> breaks = TB_LineBreaks(text);
    const auto width = [&](std::size_t from, std::size_t to) {
        int w = 0;
        for (std::size_t i = from; i < to && i < advance.size(); ++i) w += advance[i];
        return w;
    };
    std::vector<TB_Line> lines;
    std::size_t hyphenated = std::string_view::npos;  // the word whose points are known
    std::vector<std::size_t> points;
    std::size_t start = 0;
    while (true) {
        const int limit = lines.empty() ? room.first : room.rest;
        TB_Line line{start, text.size()};
        std::size_t next = text.size(), i = start, lastBreak = 0;
        bool ended = false;  // by a line feed
        int w = 0;
        while (i < text.size()) {
            std::size_t after = i;
            Utf8Next(text, after);
            const int own = i < advance.size() ? advance[i] : 0;
            if (w + own > limit && i > start && !Hangs(text[i])) {
                if (lastBreak > start) {
                    line.end = next = lastBreak;
                    break;
                }
                const std::size_t word = WordStart(breaks, start);
                if (word != hyphenated) {
                    points = TB_HyphenationPoints(text.substr(word, WordEnd(breaks, i) - word), language);
                    for (std::size_t& p : points) p += word;
                    hyphenated = word;
                }
                const auto fits = std::find_if(points.rbegin(), points.rend(), [&](std::size_t p) {
                    return p > start && width(start, p) + room.hyphen <= limit;
                });
                if (fits != points.rend()) {
                    line.end = next = *fits;
                    line.hyphen = true;
                    break;
                }
                // No point fits: as many characters as leave room for the mark, one at least.
                const int mark = room.hyphenAtCut ? room.hyphen : 0;
                std::size_t end = start;
                Utf8Next(text, end);
                for (std::size_t k = end; k < i;) {
                    std::size_t then = k;
                    Utf8Next(text, then);
                    if (width(start, then) + mark > limit) break;
                    end = k = then;
                }
                line.end = next = end;
                line.cut = true;
                line.hyphen = room.hyphenAtCut;
                break;
            }
            w += own;
            i = after;
            if (breaks[i] == TB_Break::Mandatory && (i < text.size() || EndsLine(text[i - 1]))) {
                line.end = next = i;
                ended = true;
                break;
            }
            if (breaks[i] == TB_Break::Allowed) lastBreak = i;
        }
        while (line.end > line.start && Hangs(text[line.end - 1])) --line.end;
        line.width = width(line.start, line.end) + (line.hyphen ? room.hyphen : 0);
        lines.push_back(line);
        if (!ended) {
            while (next < text.size() && text[next] == ' ') ++next;
            if (next >= text.size()) return lines;
        }
        start = next;
    }
}

bool TB_LinesEndAtBreaks(std::string_view source, std::span<const std::string> lines,
                         std::string_view language, bool rightToLeft) {
    const std::string readSource = rightToLeft ? Reversed(source) : std::string(source);
    const std::string_view text = readSource;
    const std::vector<TB_Break> breaks = TB_LineBreaks(text);
    std::size_t at = 0;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        const std::string read = rightToLeft ? Reversed(lines[k]) : lines[k];
        std::string_view line = read;
        if (k > 0)
            while (at < text.size() && Hangs(text[at])) ++at;
        bool added = false;  // a hyphen the source does not have
        if (!text.substr(at).starts_with(line)) {
            if (!line.ends_with('-') || !text.substr(at).starts_with(line.substr(0, line.size() - 1)))
                return true;
            line.remove_suffix(1);
            added = true;
        }
        at += line.size();
        if (added) {
            const std::size_t word = WordStart(breaks, at - 1);
            const auto points = TB_HyphenationPoints(text.substr(word, WordEnd(breaks, at) - word), language);
            if (std::find(points.begin(), points.end(), at - word) == points.end()) return false;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && text[end] == ' ') ++end;
        if (end < text.size() && !Hangs(text[end]) && breaks[end] == TB_Break::None) return false;
    }
    return true;
}

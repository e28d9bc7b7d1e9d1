// platform/text/text_breaks.cpp
#include "text_breaks.h"

#include <hyphen.h>
#include <linebreak.h>
#include <locale.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "pf_console.h"
#include "pf_passing.h"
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
    // By path, loaded once and never dropped; null where there is none to use. A file the system
    // had no file handle or memory for is not kept: it is read at the next word.
    std::map<std::string, std::unique_ptr<HyphenDict, DictionaryFree>> loaded;
};
Dictionaries& dictionaries() {
    static Dictionaries d;
    return d;
}

std::string PatternsPath(std::string_view language) {
    return PF_AppDir() + "hyphen/hyph_" + std::string(language) + ".dic";
}

// Why a patterns file cannot be used: the words, and the cause that tells one fault from another.
struct Fault {
    std::string why;
    int cause;
    bool passing() const { return PF_IsPassingRefusal(cause); }
};

// Tells the console that a language's patterns cannot be used, once while the fault lasts.
void SayPatternsFault(std::string_view language, const std::string& path, const Fault& fault) {
    PF_SayLasting(path, fault.cause, "text: the hyphenation patterns of %.*s (%s) %s: its words are not hyphenated%s\n",
                  static_cast<int>(language.size()), language.data(), path.c_str(), fault.why.c_str(),
                  fault.passing() ? " until they can be" : "");
}

// What is wrong with a patterns file at a glance, without loading it: nothing when nothing is.
std::optional<Fault> PatternsFault(const std::string& path) {
    if (access(path.c_str(), F_OK) != 0) return Fault{"are missing", ENOENT};
    errno = 0;
    std::ifstream file(path);
    std::string charset, pattern;
    if (!file) {
        const int error = errno;
        if (PF_IsPassingRefusal(error)) return Fault{"cannot be read for now (" + std::string(std::strerror(error)) + ")", error};
        return Fault{"cannot be read", error != 0 ? error : EIO};
    }
    if (!std::getline(file, charset) || charset != "UTF-8" || !std::getline(file, pattern))
        return Fault{"are damaged", EILSEQ};
    return std::nullopt;
}

// The language's patterns; null for a language without any.
const HyphenDict* DictionaryOf(std::string_view language) {
    if (!TB_Hyphenates(language) || language.find('/') != std::string_view::npos) return nullptr;
    const std::string path = PatternsPath(language);
    auto& d = dictionaries();
    std::lock_guard lock(d.guard);
    const auto [it, fresh] = d.loaded.try_emplace(path);
    if (!fresh) return it->second.get();
    if (const auto fault = PatternsFault(path)) {
        SayPatternsFault(language, path, *fault);
        if (fault->passing()) d.loaded.erase(it);
        return nullptr;
    }
    std::unique_ptr<HyphenDict, DictionaryFree> dict(hnj_hyphen_load(path.c_str()));
    if (dict == nullptr || dict->utf8 == 0 || dict->num_states < 2) {
        SayPatternsFault(language, path, {"do not load as UTF-8 patterns", EINVAL});
        return nullptr;
    }
    PF_SayOver(path, "text: the hyphenation patterns of %.*s are read now\n", static_cast<int>(language.size()),
               language.data());
    it->second = std::move(dict);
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

// The words of a text, a word lying between two places where the rules allow a break, and
// each word's hyphenation points, found once. Asked about places in the order of the text, it
// reads each byte a bounded number of times, whatever the length of a word.
class Words {
public:
    Words(std::string_view text, const std::vector<TB_Break>& breaks, std::string_view language)
        : text_(text), breaks_(breaks), language_(language) {}

    // The hyphenation points of the word that holds byte `i`, as offsets in the text.
    const std::vector<std::size_t>& PointsAround(std::size_t i) {
        if (i < from_ || i >= to_) {
            from_ = i;
            while (from_ > 0 && breaks_[from_] == TB_Break::None) --from_;
            to_ = i + 1;
            while (to_ < text_.size() && breaks_[to_] == TB_Break::None) ++to_;
            points_ = TB_HyphenationPoints(text_.substr(from_, to_ - from_), language_);
            for (std::size_t& p : points_) p += from_;
        }
        return points_;
    }

private:
    std::string_view text_;
    const std::vector<TB_Break>& breaks_;
    std::string_view language_;
    std::size_t from_ = 1, to_ = 0;  // the word whose points are known: none yet
    std::vector<std::size_t> points_;
};

// The widths of the text's pieces, from the advances of its bytes; an advance below nothing
// counts as nothing, so that a wider piece never holds less.
class Widths {
public:
    explicit Widths(std::size_t bytes, std::span<const int> advance) : sums_(bytes + 1, 0) {
        for (std::size_t i = 0; i < bytes; ++i)
            sums_[i + 1] = sums_[i] + (i < advance.size() ? std::max(advance[i], 0) : 0);
    }
    std::int64_t Of(std::size_t from, std::size_t to) const { return sums_[to] - sums_[from]; }

private:
    std::vector<std::int64_t> sums_;
};

int Clamped(std::int64_t width) {
    return static_cast<int>(std::min<std::int64_t>(width, std::numeric_limits<int>::max()));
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

bool TB_Hyphenates(std::string_view language) {
    static constexpr std::string_view kWithoutHyphens[] = {"", "ar", "fa", "he", "ja", "ko", "th", "zh"};
    return std::find(std::begin(kWithoutHyphens), std::end(kWithoutHyphens), language) ==
           std::end(kWithoutHyphens);
}

std::vector<std::string> TB_CheckPatterns(std::span<const std::string> languages) {
    std::vector<std::string> faulty;
    auto& d = dictionaries();
    std::lock_guard lock(d.guard);
    for (const std::string& language : languages) {
        if (!TB_Hyphenates(language) || language.find('/') != std::string::npos) continue;
        const std::string path = PatternsPath(language);
        if (const auto fault = PatternsFault(path)) {
            SayPatternsFault(language, path, *fault);
            faulty.push_back(language);
        }
    }
    return faulty;
}

std::vector<TB_Break> TB_LineBreaks(std::string_view text, std::string_view language) {
    std::vector<TB_Break> out(text.size() + 1, TB_Break::None);
    out.back() = TB_Break::Mandatory;
    if (text.empty()) return out;
    static std::once_flag tables;
    std::call_once(tables, init_linebreak);
    std::vector<char> after(text.size(), LINEBREAK_NOBREAK);  // what may follow each byte
    const std::string readable = ReadableByBreaker(text);
    const std::string tag(language);
    set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(readable.data()), readable.size(), tag.c_str(),
                        after.data());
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
    const std::vector<TB_Break> breaks = TB_LineBreaks(text, language);
    const Widths widths(text.size(), advance);
    Words words(text, breaks, language);
    std::vector<std::size_t> characters;  // where each character starts, the text's end last
    for (std::size_t i = 0; i < text.size();) {
        characters.push_back(i);
        Utf8Next(text, i);
    }
    characters.push_back(text.size());
    const auto own = [&](std::size_t i) { return widths.Of(i, i + 1); };
    const std::int64_t hyphen = std::max(room.hyphen, 0);
    std::vector<TB_Line> lines;
    std::size_t start = 0;
    // Where the line before stopped reading: the bytes from the start of this one up to there
    // hold no break, so a line that holds them all reads on from there.
    std::size_t readTo = 0;
    while (true) {
        const std::int64_t limit = lines.empty() ? room.first : room.rest;
        TB_Line line{start, text.size()};
        std::size_t next = text.size(), i = start, lastBreak = 0;
        if (readTo > start && widths.Of(start, readTo) <= limit) i = readTo;
        bool ended = false;  // by a line feed
        while (i < text.size()) {
            if (widths.Of(start, i) + own(i) > limit && i > start && !Hangs(text[i])) {
                readTo = i;
                if (lastBreak > start) {
                    line.end = next = lastBreak;
                    break;
                }
                const std::vector<std::size_t>& points = words.PointsAround(start);
                // The last point after the start where the line with its hyphen fits; the
                // points lie in order, and a line to a later one is never narrower.
                const auto after = std::upper_bound(points.begin(), points.end(), start);
                const auto fitting = std::partition_point(after, points.end(), [&](std::size_t p) {
                    return widths.Of(start, p) + hyphen <= limit;
                });
                if (fitting != after) {
                    line.end = next = *std::prev(fitting);
                    line.hyphen = true;
                    break;
                }
                // No point fits: as many characters as leave room for the mark, one at least.
                const std::int64_t mark = room.hyphenAtCut ? hyphen : 0;
                const auto first = std::upper_bound(characters.begin(), characters.end(), start);
                const auto last = std::upper_bound(characters.begin(), characters.end(), i);
                const auto fits = std::partition_point(
                    first, last, [&](std::size_t end) { return widths.Of(start, end) + mark <= limit; });
                line.end = next = fits == first ? *first : *std::prev(fits);
                line.cut = true;
                line.hyphen = room.hyphenAtCut;
                break;
            }
            Utf8Next(text, i);
            if (breaks[i] == TB_Break::Mandatory && (i < text.size() || EndsLine(text[i - 1]))) {
                line.end = next = i;
                ended = true;
                break;
            }
            if (breaks[i] == TB_Break::Allowed) lastBreak = i;
        }
        while (line.end > line.start && Hangs(text[line.end - 1])) --line.end;
        line.width = Clamped(widths.Of(line.start, line.end) + (line.hyphen ? hyphen : 0));
        lines.push_back(line);
        if (!ended) {
            while (next < text.size() && text[next] == ' ') ++next;
            if (next >= text.size()) return lines;
        }
        start = next;
    }
}

bool TB_LineFeedInWord(std::string_view text, std::size_t at) {
    if (at == 0 || at >= text.size() || !EndsLine(text[at])) return false;
    std::size_t after = at + (text.substr(at).starts_with("\r\n") ? 2 : 1);
    if (after >= text.size()) return false;
    std::size_t before = Utf8Prev(text, at);
    const char32_t next = Utf8Next(text, after);
    return IsLetter(Utf8Next(text, before)) && UnicodeLocale() != nullptr &&
           iswlower_l(static_cast<wint_t>(next), UnicodeLocale()) != 0;
}

bool TB_LinesEndAtBreaks(std::string_view source, std::span<const std::string> lines,
                         std::string_view language, bool rightToLeft) {
    const std::string readSource = rightToLeft ? Reversed(source) : std::string(source);
    const std::string_view text = readSource;
    const std::vector<TB_Break> breaks = TB_LineBreaks(text, language);
    Words words(text, breaks, language);
    std::size_t at = 0;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        const std::string read = rightToLeft ? Reversed(lines[k]) : lines[k];
        std::string_view line = read;
        if (k > 0) {
            // What lies between two lines: the spaces the one before ends at and its line feed.
            while (at < text.size() && text[at] == ' ') ++at;
            if (text.substr(at).starts_with("\r\n"))
                at += 2;
            else if (at < text.size() && EndsLine(text[at]))
                ++at;
        }
        bool added = false;  // a hyphen the source does not have
        if (!text.substr(at).starts_with(line)) {
            if (!line.ends_with('-') || !text.substr(at).starts_with(line.substr(0, line.size() - 1)))
                return true;
            line.remove_suffix(1);
            added = true;
        }
        at += line.size();
        if (added) {
            // A hyphen ends a piece of a word: a line of nothing else marks no point.
            if (line.empty()) return false;
            const std::vector<std::size_t>& points = words.PointsAround(at - 1);
            if (!std::binary_search(points.begin(), points.end(), at)) return false;
            continue;
        }
        if (TB_LineFeedInWord(text, at)) return false;
        // The line ends where a break is allowed, or the spaces it ends at lead to one.
        if (breaks[at] != TB_Break::None) continue;
        std::size_t end = at;
        while (end < text.size() && text[end] == ' ') ++end;
        if (end < text.size() && !Hangs(text[end]) && breaks[end] == TB_Break::None) return false;
    }
    return true;
}

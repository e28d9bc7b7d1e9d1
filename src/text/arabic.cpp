// src/text/arabic.cpp — shaping logical-order Arabic into the stored visual form.
#include "arabic.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

#include "utf8.h"

// Turns logical-order text with Arabic letters into presentation forms in visual order.
// ArabicLogicalToVisual splits the text into runs and lays them out last to first; Arabic runs go
// through ShapeRun, which picks each form from these tables by the letter's neighbours.
// ShapeArabicText wraps the same path for UTF-8. The tables are constant and no state is kept
// between calls.
const std::uint16_t ArbicPosition[ARABIC_FORM_ROWS][4] = {
    {0xFE80, 0xFE80, 0xFE80, 0xFE80},  // U+0621
    {0xFE81, 0xFE82, 0xFE81, 0xFE82},  // U+0622
    {0xFE83, 0xFE84, 0xFE83, 0xFE84},  // U+0623
    {0xFE85, 0xFE86, 0xFE85, 0xFE86},  // U+0624
    {0xFE87, 0xFE88, 0xFE87, 0xFE88},  // U+0625
    {0xFE89, 0xFE8A, 0xFE8B, 0xFE8C},  // U+0626
    {0xFE8D, 0xFE8E, 0xFE8D, 0xFE8E},  // U+0627
    {0xFE8F, 0xFE90, 0xFE91, 0xFE92},  // U+0628
    {0xFE93, 0xFE94, 0xFE93, 0xFE94},  // U+0629
    {0xFE95, 0xFE96, 0xFE97, 0xFE98},  // U+062A
    {0xFE99, 0xFE9A, 0xFE9B, 0xFE9C},  // U+062B
    {0xFE9D, 0xFE9E, 0xFE9F, 0xFEA0},  // U+062C
    {0xFEA1, 0xFEA2, 0xFEA3, 0xFEA4},  // U+062D
    {0xFEA5, 0xFEA6, 0xFEA7, 0xFEA8},  // U+062E
    {0xFEA9, 0xFEAA, 0xFEA9, 0xFEAA},  // U+062F
    {0xFEAB, 0xFEAC, 0xFEAB, 0xFEAC},  // U+0630
    {0xFEAD, 0xFEAE, 0xFEAD, 0xFEAE},  // U+0631
    {0xFEAF, 0xFEB0, 0xFEAF, 0xFEB0},  // U+0632
    {0xFEB1, 0xFEB2, 0xFEB3, 0xFEB4},  // U+0633
    {0xFEB5, 0xFEB6, 0xFEB7, 0xFEB8},  // U+0634
    {0xFEB9, 0xFEBA, 0xFEBB, 0xFEBC},  // U+0635
    {0xFEBD, 0xFEBE, 0xFEBF, 0xFEC0},  // U+0636
    {0xFEC1, 0xFEC2, 0xFEC3, 0xFEC4},  // U+0637
    {0xFEC5, 0xFEC6, 0xFEC7, 0xFEC8},  // U+0638
    {0xFEC9, 0xFECA, 0xFECB, 0xFECC},  // U+0639
    {0xFECD, 0xFECE, 0xFECF, 0xFED0},  // U+063A
    {0x063B, 0x063B, 0x063B, 0x063B},  // U+063B..U+0640 have no presentation forms
    {0x063C, 0x063C, 0x063C, 0x063C}, {0x063D, 0x063D, 0x063D, 0x063D},
    {0x063E, 0x063E, 0x063E, 0x063E}, {0x063F, 0x063F, 0x063F, 0x063F},
    {0x0640, 0x0640, 0x0640, 0x0640}, {0xFED1, 0xFED2, 0xFED3, 0xFED4},  // U+0641
    {0xFED5, 0xFED6, 0xFED7, 0xFED8},                                    // U+0642
    {0xFED9, 0xFEDA, 0xFEDB, 0xFEDC},                                    // U+0643
    {0xFEDD, 0xFEDE, 0xFEDF, 0xFEE0},                                    // U+0644
    {0xFEE1, 0xFEE2, 0xFEE3, 0xFEE4},                                    // U+0645
    {0xFEE5, 0xFEE6, 0xFEE7, 0xFEE8},                                    // U+0646
    {0xFEE9, 0xFEEA, 0xFEEB, 0xFEEC},                                    // U+0647
    {0xFEED, 0xFEEE, 0xFEED, 0xFEEE},                                    // U+0648
    {0xFEEF, 0xFEF0, 0xFEEF, 0xFEF0},                                    // U+0649
    {0xFEF1, 0xFEF2, 0xFEF3, 0xFEF4},                                    // U+064A
};

// These 24 letters also open nextSet, as they join on both sides. U+0621 is in neither set, so it
// breaks the joining before and after it.
const std::uint16_t preSet[24] = {0x062C, 0x062D, 0x062E, 0x0647, 0x0639, 0x063A, 0x0641, 0x0642,
                                  0x062B, 0x0635, 0x0636, 0x0637, 0x0643, 0x0645, 0x0646, 0x062A,
                                  0x0644, 0x0628, 0x064A, 0x0633, 0x0634, 0x0638, 0x0626, 0x0640};
const std::uint16_t nextSet[36] = {0x062C, 0x062D, 0x062E, 0x0647, 0x0639, 0x063A, 0x0641, 0x0642, 0x062B,
                                   0x0635, 0x0636, 0x0637, 0x0643, 0x0645, 0x0646, 0x062A, 0x0644, 0x0628,
                                   0x064A, 0x0633, 0x0634, 0x0638, 0x0626, 0x0640, 0x0627, 0x0623, 0x0625,
                                   0x0622, 0x062F, 0x0630, 0x0631, 0x0632, 0x0648, 0x0624, 0x0629, 0x0649};
// The order must match the rows of ArbicSpecs, because the index found here selects the ligature:
// U+0627 is at index 3, which gives 0xFEFB or 0xFEFC.
const std::uint16_t specSet[4] = {0x0622, 0x0623, 0x0625, 0x0627};
const std::uint16_t ArbicSpecs[4][2] = {
    {0xFEF5, 0xFEF6}, {0xFEF7, 0xFEF8}, {0xFEF9, 0xFEFA}, {0xFEFB, 0xFEFC}};
// The gaps at U+00D7 and U+00F7, the multiplication and division signs, make those two neutral.
const std::uint16_t puntionchar[6][2] = {{0x0030, 0x0039}, {0x0041, 0x005A}, {0x0061, 0x007A},
                                         {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x00FF}};

namespace {

constexpr std::uint16_t kLam = 0x0644;
// The bounds of ArbicPosition: 0x064A - 0x0621 + 1 = 42 rows. A unit outside them must not be used
// as an index.
constexpr std::uint16_t kFirstFormed = 0x0621, kLastFormed = 0x064A;

template <std::size_t N>
bool In(const std::uint16_t (&set)[N], std::uint16_t u) {
    return std::find(std::begin(set), std::end(set), u) != std::end(set);
}

enum class RunKind { Arabic, Strong, Neutral, Digit };
// Both ends are inclusive indexes into the text, so a run holds at least one unit and its length
// is last - first + 1.
struct Run {
    RunKind kind;
    std::size_t first, last;
};

// The runs of a text in order: Arabic letters with the neutrals and digits among them; other
// letters up to the next Arabic letter, less trailing neutrals; neutrals; digits.
std::vector<Run> SplitRuns(std::span<const std::uint16_t> text) {
    std::vector<Run> runs;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const std::uint16_t u = text[i];
        std::size_t end = i;
        RunKind kind;
        if (IsArabicLetter(u)) {
            kind = RunKind::Arabic;
            while (end + 1 < n && !IsStrong(text[end + 1])) ++end;
        } else if (IsStrong(u)) {
            // The run first takes everything up to the next Arabic letter, then gives back the
            // neutrals at its end but keeps digits. "A 12 " before an Arabic letter becomes the
            // run "A 12" and a neutral run of one blank.
            kind = RunKind::Strong;
            while (end + 1 < n && !IsArabicLetter(text[end + 1])) ++end;
            while (end > i && !IsStrong(text[end]) && !IsArabicDigit(text[end])) --end;
        } else if (IsArabicDigit(u)) {
            // Digit runs arise only ahead of the first letter; later digits are taken into the
            // Arabic or strong run before them.
            kind = RunKind::Digit;
            while (end + 1 < n && IsArabicDigit(text[end + 1])) ++end;
        } else {
            kind = RunKind::Neutral;
            while (end + 1 < n && IsNeutral(text[end + 1])) ++end;
        }
        runs.push_back({kind, i, end});
        i = end + 1;
    }
    return runs;
}

// Gives each letter its contextual form, joins lam-alef, and reverses the run; the digits
// among the letters are emitted last first, so that they still read left to right.
void ShapeRun(std::span<const std::uint16_t> run, std::vector<std::uint16_t>& out) {
    std::vector<std::uint16_t> emitted, digits;
    // Digits are reversed here and once more with the whole run, which restores their order.
    // Letter, 1, 2, letter is emitted as letter, 2, 1, letter and ends as second letter, 1, 2,
    // first letter.
    auto emitDigits = [&] {
        emitted.insert(emitted.end(), digits.rbegin(), digits.rend());
        digits.clear();
    };
    // 0 is in none of the sets, so it stands for "no neighbour" at both ends of the run.
    std::uint16_t prev = 0;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const std::uint16_t c = run[i], next = i + 1 < run.size() ? run[i + 1] : 0;
        if (c >= kFirstFormed && c <= kLastFormed) {
            // Held digits must go out before the letter, or they would land on its wrong side
            // after the reversal.
            emitDigits();
            const bool joinsBefore = In(preSet, prev);
            const auto alef = std::find(std::begin(specSet), std::end(specSet), next);
            if (c == kLam && alef != std::end(specSet)) {
                emitted.push_back(ArbicSpecs[alef - std::begin(specSet)][joinsBefore ? 1 : 0]);
                // The ligature uses up two units, and the alef becomes the previous letter. As
                // alefs are not in preSet, the next letter starts unjoined; keeping lam here would
                // join it wrongly.
                prev = next;
                ++i;
                continue;
            }
            // The column is 1 for a join before plus 2 for a join after. U+0628 alone takes column
            // 0, 0xFE8F; between two joining letters it takes column 3, 0xFE92.
            emitted.push_back(
                ArbicPosition[c - kFirstFormed][(joinsBefore ? 1 : 0) + (In(nextSet, next) ? 2 : 0)]);
        } else if (IsArabicDigit(c)) {
            digits.push_back(c);
        } else {
            // A blank or mark ends a digit group. Each group keeps its own order, but the groups
            // swap sides: "12 34" inside an Arabic run comes out as "34 12".
            emitDigits();
            emitted.push_back(c);
        }
        prev = c;
    }
    // Digits at the end of the run have no later unit to flush them.
    emitDigits();
    out.insert(out.end(), emitted.rbegin(), emitted.rend());
}

}  // namespace

int ArabicLogicalToVisual(const std::uint16_t* src, std::uint16_t* dst) {
    if (src == nullptr || dst == nullptr) return 0;
    // Reading stops at 500 units even without a terminator, and the rest of a longer text is
    // dropped.
    std::size_t n = 0;
    while (n < ARABIC_MAX_UNITS && src[n] != 0) ++n;
    const std::span<const std::uint16_t> text(src, n);
    std::vector<std::uint16_t> out;
    out.reserve(n);
    // Without this branch, blanks and digit groups of a purely Latin text could change places.
    // Presentation forms are not letters to IsArabicLetter, so a text made of them alone is copied
    // too.
    if (std::none_of(text.begin(), text.end(), IsArabicLetter)) {
        out.assign(text.begin(), text.end());
    } else {
        const std::vector<Run> runs = SplitRuns(text);
        // The last run in reading order stands leftmost, so it is written first.
        for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
            const auto run = text.subspan(r->first, r->last - r->first + 1);
            switch (r->kind) {
                case RunKind::Arabic:
                    ShapeRun(run, out);
                    break;
                case RunKind::Neutral:
                    out.insert(out.end(), run.rbegin(), run.rend());
                    break;
                case RunKind::Strong:
                case RunKind::Digit:
                    out.insert(out.end(), run.begin(), run.end());
                    break;
            }
        }
    }
    // Shaping never lengthens the text: each unit yields one, and lam-alef turns two into one.
    // Room for the units read and a terminator is therefore enough.
    std::copy(out.begin(), out.end(), dst);
    dst[out.size()] = 0;
    return 0;
}

std::string ShapeArabicText(std::string_view logical) {
    std::vector<std::uint16_t> units;
    for (std::size_t i = 0; i < logical.size() && units.size() < ARABIC_MAX_UNITS;)
        units.push_back(Utf8NextUnit(logical, i));
    units.push_back(0);
    // The same size as the input with its terminator, which covers the longest result.
    std::vector<std::uint16_t> shaped(units.size());
    ArabicLogicalToVisual(units.data(), shaped.data());
    std::string out;
    for (std::size_t k = 0; shaped[k] != 0; ++k) {
        char bytes[3];
        out.append(bytes, Utf8PutUnit(shaped[k], bytes));
    }
    return out;
}

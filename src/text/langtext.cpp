// src/text/langtext.cpp — the language tables and the text lookup.
//
// The translated tables are compiled from their data files (*_texts.txt) by the build, which
// checks them first. The other slots hold only the language names, so that the language page
// still reads.
#include "langtext.h"

#include <optional>
#include <string_view>
#include <vector>

#include "langtable.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"

namespace {

struct SlotTable {
    int slot;
    const char* tag;  // the language's, as "de"
    LANG_TEXT_TABLE texts;
};
constexpr SlotTable kTranslated[] = {
#include "language_tables.inc"
};

constexpr const LANG_TEXT_TABLE* Translated(int slot) {
    for (const SlotTable& t : kTranslated)
        if (t.slot == slot) return &t.texts;
    return nullptr;
}
constexpr const LANG_TEXT_TABLE& kEnglish = *Translated(LANG_SLOT_ENGLISH);

constexpr LANG_TEXT_TABLE Untranslated() {
    LANG_TEXT_TABLE t{};
    t.fill("");
    for (int id = LANG_NAME_FIRST_ID; id < LANG_NAME_FIRST_ID + LANG_SLOT_COUNT; ++id) t[id] = kEnglish[id];
    return t;
}
constexpr LANG_TEXT_TABLE kUntranslated = Untranslated();

constexpr std::array<const LANG_TEXT_TABLE*, LANG_SLOT_COUNT> Slots() {
    std::array<const LANG_TEXT_TABLE*, LANG_SLOT_COUNT> s{};
    for (int slot = 0; slot < LANG_SLOT_COUNT; ++slot) {
        const LANG_TEXT_TABLE* own = Translated(slot);
        s[slot] = own != nullptr ? own : &kUntranslated;
    }
    return s;
}
constexpr auto kSlots = Slots();

// Whether `shown` is `format` with its conversions filled in: the fixed parts in order, the first
// at the start and the last at the end; the number of fixed bytes when it is.
std::optional<std::size_t> FilledIn(std::string_view format, const std::vector<std::string_view>& conversions,
                                    std::string_view shown) {
    std::vector<std::string_view> fixed;
    const char* at = format.data();
    for (const std::string_view c : conversions) {
        fixed.emplace_back(at, static_cast<std::size_t>(c.data() - at));
        if (c == "%%") fixed.back() = {};  // an escaped '%' is rare enough to match loosely
        at = c.data() + c.size();
    }
    fixed.emplace_back(at, static_cast<std::size_t>(format.data() + format.size() - at));
    if (!shown.starts_with(fixed.front()) || !shown.ends_with(fixed.back()) ||
        fixed.front().size() + fixed.back().size() > shown.size())
        return std::nullopt;
    std::size_t from = fixed.front().size(), total = fixed.front().size() + fixed.back().size();
    const std::size_t end = shown.size() - fixed.back().size();
    for (std::size_t k = 1; k + 1 < fixed.size(); ++k) {
        const std::size_t found = shown.substr(0, end).find(fixed[k], from);
        if (found == std::string_view::npos) return std::nullopt;
        from = found + fixed[k].size();
        total += fixed[k].size();
    }
    return total;
}

}  // namespace

int GetLanguageSlot() {
    return GetLanguageIndex(static_cast<unsigned int>(GetLanguageStatus()));
}

const char* GetText(int id) {
    return GetTextIn(GetLanguageSlot(), id);
}

const char* GetTextIn(int slot, int id) {
    if (slot < 0 || slot >= LANG_SLOT_COUNT || id < 0 || id >= LANG_TEXT_COUNT) return "";
    return (*kSlots[slot])[id];
}

const char* GetLanguageTag(int slot) {
    for (const SlotTable& t : kTranslated)
        if (t.slot == slot) return t.tag;
    return "";
}

const char* GetCurrentLanguageTag() {
    return GetLanguageTag(GetLanguageSlot());
}

int FindTextId(int slot, std::string_view shown) {
    if (slot < 0 || slot >= LANG_SLOT_COUNT || shown.empty()) return -1;
    const LANG_TEXT_TABLE& table = *kSlots[slot];
    int best = -1;
    std::size_t bestFixed = 0;
    for (int id = 0; id < LANG_TEXT_COUNT; ++id) {
        const std::string_view text = table[id];
        if (text.empty()) continue;
        if (text == shown) return id;
        const auto conversions = FindPrintfConversions(text);
        if (conversions.found.empty() || conversions.malformed) continue;
        if (const auto fixed = FilledIn(text, conversions.found, shown); fixed && *fixed > bestFixed) {
            best = id;
            bestFixed = *fixed;
        }
    }
    return best;
}

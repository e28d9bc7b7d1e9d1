// src/text/langtext.cpp — the language tables and the text lookup.
//
// The translated tables are compiled from their data files (*_texts.txt) by the build, which
// checks them first. The other slots hold only the language names, so that the language page
// still reads.
#include "langtext.h"

#include "langtable.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"

namespace {

struct SlotTable {
    int slot;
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

}  // namespace

int GetLanguageSlot() {
    return GetLanguageIndex(static_cast<unsigned int>(GetLanguageStatus()));
}

const char* GetText(int id) {
    const int slot = GetLanguageSlot();
    if (slot < 0 || slot >= LANG_SLOT_COUNT || id < 0 || id >= LANG_TEXT_COUNT) return "";
    return (*kSlots[slot])[id];
}

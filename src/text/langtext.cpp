// src/text/langtext.cpp — the language tables and the text lookup.
//
// English is compiled from english_texts.txt by the build. The other translated slots hold the
// English texts (with the empty texts translated tables have) until their translations come;
// the untranslated slots hold only the language names, so that the language page still reads.
#include "langtext.h"

#include "sysCfgLimits.h"
#include "systemConfig.h"

namespace {

constexpr LANG_TEXT_TABLE kEnglish = {
#include "english_texts.inc"
};

constexpr int kApplianceStatesFirst = 568;  // texts 568..579: home-appliance states
constexpr int kApplianceStatesLast = 579;
constexpr int kPreparing = 570;
constexpr int kChinese = 0, kEnglishSlot = 1, kArabic = 3, kSlovak = 30;

constexpr std::array<bool, LANG_SLOT_COUNT> kTranslated = {
    true, true,  false, true,  false, false, true,  true,  true,  false, true,  true,  true,
    true, false, false, false, true,  false, false, false, false, false, true,  false, false,
    true, true,  false, true,  true,  false, true,  true,  false, true,  false,
};

constexpr LANG_TEXT_TABLE Untranslated() {
    LANG_TEXT_TABLE t{};
    t.fill("");
    for (int id = LANG_NAME_FIRST_ID; id < LANG_NAME_FIRST_ID + LANG_SLOT_COUNT; ++id) t[id] = kEnglish[id];
    return t;
}

// English with the texts first..last empty.
constexpr LANG_TEXT_TABLE EnglishWithout(int first, int last) {
    LANG_TEXT_TABLE t = kEnglish;
    for (int id = first; id <= last; ++id) t[id] = "";
    return t;
}

constexpr LANG_TEXT_TABLE kUntranslated = Untranslated();
constexpr LANG_TEXT_TABLE kWithoutPreparing = EnglishWithout(kPreparing, kPreparing);
constexpr LANG_TEXT_TABLE kWithoutApplianceStates =
    EnglishWithout(kApplianceStatesFirst, kApplianceStatesLast);

constexpr const LANG_TEXT_TABLE* TableOf(int slot) {
    if (!kTranslated[slot]) return &kUntranslated;
    if (slot == kChinese || slot == kEnglishSlot || slot == kArabic) return &kEnglish;
    return slot == kSlovak ? &kWithoutApplianceStates : &kWithoutPreparing;
}

constexpr std::array<const LANG_TEXT_TABLE*, LANG_SLOT_COUNT> Slots() {
    std::array<const LANG_TEXT_TABLE*, LANG_SLOT_COUNT> s{};
    for (int slot = 0; slot < LANG_SLOT_COUNT; ++slot) s[slot] = TableOf(slot);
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

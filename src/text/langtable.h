// src/text/langtable.h — what every language table keeps, and the stored form of Arabic texts.
//
// The build checks each table with these rules before compiling it, and the tests check the
// compiled tables with the same rules.
#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr int LANG_TEXT_COUNT = 585;     // text ids 0..584
constexpr int LANG_SLOT_COUNT = 37;      // language slots 0..36
constexpr int LANG_NAME_FIRST_ID = 237;  // the name of slot k is text 237 + k in every table

// One language's texts, indexed by text id: constant NUL-terminated UTF-8, never freed.
using LANG_TEXT_TABLE = std::array<const char*, LANG_TEXT_COUNT>;

constexpr int LANG_SLOT_CHINESE = 0;
constexpr int LANG_SLOT_ENGLISH = 1;
constexpr int LANG_SLOT_ARABIC = 3;
constexpr int LANG_SLOT_SLOVAK = 30;

constexpr int LANG_EMPTY_ID = 175;     // the empty text of every table
constexpr int LANG_OWN_NAME_ID = 236;  // the table's own word for "Language"
constexpr int LANG_PREPARING_ID = 570;
constexpr int LANG_APPLIANCE_STATES_FIRST_ID = 568;  // 568..579: the home appliances' states
constexpr int LANG_APPLIANCE_STATES_LAST_ID = 579;
// The full keyboard's second layer: capitals and small letters, 31 of two UTF-8 bytes each.
constexpr int LANG_LAYER_CAPITALS_ID = 430;
constexpr int LANG_LAYER_SMALL_ID = 431;
constexpr int LANG_LAYER_LETTERS = 31;

// Whether the table of `slot` keeps text `id` empty: 175 everywhere, 570 outside Chinese,
// English and Arabic, and 568..579 in Slovak.
constexpr bool IsEmptyInTranslatedTable(int slot, int id) {
    if (id == LANG_EMPTY_ID) return true;
    if (id == LANG_PREPARING_ID)
        return slot != LANG_SLOT_CHINESE && slot != LANG_SLOT_ENGLISH && slot != LANG_SLOT_ARABIC;
    return slot == LANG_SLOT_SLOVAK && id >= LANG_APPLIANCE_STATES_FIRST_ID &&
           id <= LANG_APPLIANCE_STATES_LAST_ID;
}

// The printf conversions of a text in order ("%s", "%02d", "%%"); `malformed` is set when a '%'
// starts none.
struct PrintfConversions {
    std::vector<std::string_view> found;
    bool malformed = false;
};
PrintfConversions FindPrintfConversions(std::string_view text);

// A table's first broken rule: the text id (-1 for the table as a whole) and why.
struct LangTableFault {
    int id;
    std::string reason;
};
// Checks the texts of a translated slot (line feeds as themselves) against the English table:
// 585 texts, each BMP UTF-8 without control characters but the line feed; the fixed empty texts
// and only those; the language names of English; English's printf conversions in English's
// order; the keyboard layer letters; the product names English has; and in the Arabic slot,
// every letter in its stored (presentation) form outside the keyboard layer.
std::optional<LangTableFault> CheckLangTable(int slot, std::span<const std::string> texts,
                                             std::span<const std::string> english);

// A logical-order table text in the form the Arabic table stores it: shaped and in visual
// order, each printf conversion kept one left-to-right word.
std::string StoredArabicText(std::string_view logical);

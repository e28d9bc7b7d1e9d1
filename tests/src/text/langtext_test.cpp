// The language tables: the compiled English texts against their data file, and which table
// answers for each language setting.
#include "langtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "charset.h"
#include "english_data_file.h"
#include "langtable.h"
#include "main.h"
#include "onCfgFile.h"
#include "pf_root.h"
#include "systemConfig.h"
#include "temp_root.h"
#include "text_breaks.h"

namespace {

// Slot 2 is missing from the list in IsTranslated, so its table is expected to hold the language
// names and no other text.
constexpr int kUntranslatedSlot = 2;
constexpr int kRussian = 29;

// This hand-kept list is the tests' own record of the translated slots. It is checked in both
// directions: a listed slot must have a tag, and an unlisted one may hold nothing but language
// names. A table that gains a translation therefore needs its slot added here.
bool IsTranslated(int slot) {
    for (int s : {0, 1, 3, 6, 7, 8, 10, 11, 12, 13, 17, 23, 26, 27, 29, 30, 32, 33, 35})
        if (s == slot) return true;
    return false;
}

// The temporary root, the protocol and the language list are shared by all tests of the suite, and
// so is the language setting. Each test therefore selects its slot before it looks up a text
// through GetText, and a test that loads another list puts the first one back before it ends.
class LangText : public testing::Test {
protected:
    // Runs once, before the first test. The root must exist before LoadLanguageList writes into
    // it, and the protocol is set before CfgInit reads the settings.
    static void SetUpTestSuite() {
        root_ = new TempRoot;
        SetSystemProtocol(0);
        LoadLanguageList(LANG_SLOT_COUNT - 1);
    }
    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }
    // A list of 37 positions where position p names slot p, except the last, which names `last`.
    static void LoadLanguageList(int last) {
        // The count is spelled out as 37 while the loop below runs to LANG_SLOT_COUNT, so the two
        // have to change together.
        std::string limits = "[LANGUAGE]\nLanguageCount=37\nLanguageDefaultIndex=1\n";
        // With last = 36 the lines run from LanguageIndex0=0 to LanguageIndex36=36. With last = 37
        // only the final line differs and names a slot that has no table.
        for (int pos = 0; pos < LANG_SLOT_COUNT; ++pos)
            limits += "LanguageIndex" + std::to_string(pos) + "=" +
                      std::to_string(pos == LANG_SLOT_COUNT - 1 ? last : pos) + "\n";
        root_->write("/usr/app/sys_vorn.cfg", limits);
        CfgInit();
    }
    // The argument is a position in the loaded list. It equals the slot number only while the list
    // maps each position to itself. A failed ASSERT here leaves this helper only; the calling test
    // goes on.
    static void UseSlot(int slot) { ASSERT_EQ(SetLanguageStatusNoSave(slot), 1) << slot; }

private:
    static TempRoot* root_;
};
TempRoot* LangText::root_ = nullptr;

}  // namespace

TEST_F(LangText, EveryCompiledEnglishTextEqualsItsDataFileLine) {
    const auto texts = EnglishDataFileTexts();
    // An ASSERT, because the loop below indexes texts by id and a shorter data file would be read
    // past its end.
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(LANG_TEXT_COUNT));
    UseSlot(1);
    for (int id = 0; id < LANG_TEXT_COUNT; ++id) EXPECT_EQ(GetText(id), texts[id]) << id;
}

TEST_F(LangText, EnglishTextsKeepTheirBlanksLettersAndFormats) {
    UseSlot(1);
    EXPECT_STREQ(GetText(0), "Engineering Test Mode ");
    EXPECT_STREQ(GetText(25), "Check whether color of the correspond  icon change,");
    EXPECT_STREQ(GetText(524), "System startup\u2026");
    EXPECT_STREQ(GetText(86), "Screen click test failed.\n");
    EXPECT_STREQ(GetText(175), "");
    // The full keyboard's second layer: 31 letters of two bytes each.
    for (int id : {430, 431}) {
        const std::string_view layer = GetText(id);
        int letters = 0;
        // Utf8NextUnit moves i forward itself, so the loop header only counts letters. For 31
        // letters of two bytes, i ends at 62.
        for (std::size_t i = 0; i < layer.size(); ++letters) {
            const std::size_t at = i;
            EXPECT_NE(Utf8NextUnit(layer, i), UCS2_REPLACEMENT);
            EXPECT_EQ(i - at, 2u) << id << " letter " << letters;
        }
        EXPECT_EQ(letters, 31) << id;
    }
    // Format texts: one %s in 558..562 and no conversion anywhere else.
    for (int id = 0; id < LANG_TEXT_COUNT; ++id) {
        const std::string text = GetText(id);
        const bool format = id >= 558 && id <= 562;
        // Comparing the two positions rejects a text whose first percent sign opens another
        // conversion: in "%d of %s" the sign is at 0 but "%s" at 6.
        EXPECT_EQ(text.find('%'), format ? text.find("%s") : std::string::npos) << id;
        if (format) {
            // The search starts one past the sign already found, so in "%s %s" it meets the second
            // one at 3 and fails.
            EXPECT_EQ(text.find('%', text.find("%s") + 1), std::string::npos) << id;
        }
    }
}

TEST_F(LangText, EveryTableHoldsOnlyWholeCharactersOfTheBasicPlane) {
    for (int slot = 0; slot < LANG_SLOT_COUNT; ++slot) {
        UseSlot(slot);
        for (int id = 0; id < LANG_TEXT_COUNT; ++id) {
            const std::string_view text = GetText(id);
            // There is no step in the header because Utf8NextUnit advances i. The ASSERT ends the
            // test at the first bad character.
            for (std::size_t i = 0; i < text.size();)
                ASSERT_NE(Utf8NextUnit(text, i), UCS2_REPLACEMENT) << "slot " << slot << " text " << id;
        }
    }
}

TEST_F(LangText, LanguageNamesReadAlikeInEverySlotAndUntranslatedSlotsHoldNothingElse) {
    UseSlot(1);
    // The names as slot 1 gives them are the reference for every other slot.
    std::vector<std::string> names;
    for (int k = 0; k < LANG_SLOT_COUNT; ++k) names.push_back(GetText(LANG_NAME_FIRST_ID + k));
    EXPECT_EQ(names[0], "简体中文");
    // The Arabic name is spelled in presentation forms with the leftmost letter first, so the alef
    // that begins the word is the last code point.
    EXPECT_EQ(names[3], "\uFE94\uFEF4\uFE91\uFEAE\uFECC\uFEDF\uFE8D");
    EXPECT_EQ(names[36], "Vietnamese");
    for (int slot = 0; slot < LANG_SLOT_COUNT; ++slot) {
        UseSlot(slot);
        EXPECT_STREQ(GetText(238), "English") << slot;
        EXPECT_STREQ(GetText(175), "") << slot;
        for (int k = 0; k < LANG_SLOT_COUNT; ++k)
            EXPECT_EQ(GetText(LANG_NAME_FIRST_ID + k), names[k]) << slot;
        int nonEmpty = 0;
        for (int id = 0; id < LANG_TEXT_COUNT; ++id) nonEmpty += *GetText(id) != '\0';
        if (!IsTranslated(slot)) {
            // With the 37 names all filled, an equal count leaves no room for any other text.
            EXPECT_EQ(nonEmpty, LANG_SLOT_COUNT) << slot;
        }
    }
    // The loop above ended on the last slot, so the slot has to be selected again.
    UseSlot(kUntranslatedSlot);
    EXPECT_STREQ(GetText(245), "Danish");
    EXPECT_STREQ(GetText(188), "");
    EXPECT_STREQ(GetText(236), "");
}

TEST_F(LangText, TranslatedSlotsLeaveTheirFixedTextsEmpty) {
    for (int slot = 0; slot < LANG_SLOT_COUNT; ++slot) {
        if (!IsTranslated(slot)) continue;
        UseSlot(slot);
        const bool keepsPreparing = slot == 0 || slot == 1 || slot == 3;
        // Comparing two truth values checks both directions: text 570 must be there in slots 0, 1
        // and 3 and must be empty in the other translated ones.
        EXPECT_EQ(*GetText(570) != '\0', keepsPreparing) << slot;
        EXPECT_EQ(*GetText(568) != '\0', slot != LANG_SLOT_SLOVAK) << slot;
        EXPECT_EQ(*GetText(579) != '\0', slot != LANG_SLOT_SLOVAK) << slot;
        EXPECT_STRNE(GetText(236), "") << slot;
        // A slot that fell back to the English table would answer "Language" here. English itself
        // is exempt because that is its own text.
        if (slot != LANG_SLOT_ENGLISH) {
            EXPECT_STRNE(GetText(236), "Language") << "slot " << slot << " answers with its own table";
        }
    }
}

TEST_F(LangText, ArabicIsStoredShapedInVisualOrder) {
    UseSlot(LANG_SLOT_ARABIC);
    // In visual order the leftmost character is stored first, so a colon that ends the sentence
    // stands at byte 0.
    EXPECT_EQ(std::string_view(GetText(452)).substr(0, 1), ":");       // "Ring Tone Volume:"
    // The ellipsis takes three bytes in UTF-8, hence the length of 3.
    EXPECT_EQ(std::string_view(GetText(524)).substr(0, 3), "\u2026");  // "System startup…"
    EXPECT_EQ(std::string_view(GetText(558)).substr(0, 1), ".");       // the sentence ends leftmost
    // "... Zone %s. Call ...": the zone's full stop stands left of the conversion, which stays whole.
    EXPECT_NE(std::string_view(GetText(558)).find(".%s "), std::string_view::npos);
    // The keyboard's letters stay as typed, not shaped.
    EXPECT_EQ(std::string_view(GetText(LANG_LAYER_SMALL_ID)).substr(0, 4), "\u0627\u0628");
}

TEST_F(LangText, TheKeyboardLettersAreTheLanguages) {
    UseSlot(LANG_SLOT_ENGLISH);
    const std::string englishCapitals = GetText(LANG_LAYER_CAPITALS_ID);
    UseSlot(kRussian);
    EXPECT_STREQ(GetText(LANG_LAYER_CAPITALS_ID), "ЙЦУКЕНГШЩЗХФЫВАПРОЛДЖЭЯЧСМИТЬБЮ");
    EXPECT_STREQ(GetText(LANG_LAYER_SMALL_ID), "йцукенгшщзхфывапролджэячсмитьбю");
    UseSlot(LANG_SLOT_CHINESE);  // no letters of its own: the English ones
    EXPECT_EQ(GetText(LANG_LAYER_CAPITALS_ID), englishCapitals);
}

TEST_F(LangText, EveryLanguageOfTheKeltixListAnswersFromItsOwnTranslatedTable) {
    // Under Vallorn this fixture's list names slot p at position p: each slot's whole table.
    std::vector<std::vector<std::string>> tables(LANG_SLOT_COUNT);
    for (int slot = 0; slot < LANG_SLOT_COUNT; ++slot) {
        UseSlot(slot);
        for (int id = 0; id < LANG_TEXT_COUNT; ++id) tables[slot].emplace_back(GetText(id));
    }
    // The tables above had to be gathered before this switch, because afterwards a position no
    // longer equals its slot.
    SetSystemProtocol(1);
    CfgInit();
    // The index is the position and the value the slot expected there: position 2 must answer from
    // slot 17.
    const int offered[] = {1, 7, 17, 11, 0, 32, 27, 29, 26, 6, 10, 33, 23, 30};
    for (int position = 0; position < static_cast<int>(std::size(offered)); ++position) {
        const int slot = offered[position];
        UseSlot(position);
        EXPECT_EQ(GetLanguageSlot(), slot) << position;
        EXPECT_TRUE(IsTranslated(slot)) << slot;
        std::vector<std::string> texts;
        for (int id = 0; id < LANG_TEXT_COUNT; ++id) texts.emplace_back(GetText(id));
        // EXPECT_TRUE on the comparison makes a failure report the position and slot instead of
        // printing two whole tables.
        EXPECT_TRUE(texts == tables[slot])
            << "position " << position << " does not answer from slot " << slot;
    }
    // The suite is set up only once, so the protocol and the one-to-one list must be restored here
    // for the tests that follow.
    SetSystemProtocol(0);
    LoadLanguageList(LANG_SLOT_COUNT - 1);
}

TEST_F(LangText, EveryTranslatedTableKeepsTheRulesTheBuildChecked) {
    std::vector<std::string> english;
    UseSlot(LANG_SLOT_ENGLISH);
    for (int id = 0; id < LANG_TEXT_COUNT; ++id) english.emplace_back(GetText(id));
    for (int slot = 0; slot < LANG_SLOT_COUNT; ++slot) {
        if (!IsTranslated(slot)) continue;
        UseSlot(slot);
        std::vector<std::string> texts;
        for (int id = 0; id < LANG_TEXT_COUNT; ++id) texts.emplace_back(GetText(id));
        const auto fault = CheckLangTable(slot, texts, english);
        // The streamed part is evaluated only when the expectation fails, so fault is dereferenced
        // only when it holds a value.
        EXPECT_FALSE(fault) << "slot " << slot << ", text " << fault->id << ": " << fault->reason;
    }
}

TEST_F(LangText, ASlotBeyondTheTablesAndAnUnknownIdGiveTheEmptyText) {
    // Position 36 now names slot 37, one past the last table.
    LoadLanguageList(LANG_SLOT_COUNT);
    UseSlot(LANG_SLOT_COUNT - 1);
    // The slot is reported as configured and is not clamped to the last table.
    EXPECT_EQ(GetLanguageSlot(), LANG_SLOT_COUNT);
    for (int id = 0; id < LANG_TEXT_COUNT; ++id) EXPECT_STREQ(GetText(id), "") << id;
    LoadLanguageList(LANG_SLOT_COUNT - 1);
    UseSlot(1);
    // One id below the range, the first one above it and one far outside.
    for (int id : {-1, LANG_TEXT_COUNT, 100000}) {
        ASSERT_NE(GetText(id), nullptr);
        EXPECT_STREQ(GetText(id), "") << id;
    }
}

TEST_F(LangText, TheNextLookupAfterALanguageChangeAnswersFromTheNewTable) {
    UseSlot(1);
    EXPECT_STREQ(GetText(1), "Key Test");
    // The same id is looked up after each change, so an answer kept from the previous table would
    // show: "Key Test" has to become empty here.
    UseSlot(kUntranslatedSlot);
    EXPECT_EQ(GetLanguageSlot(), kUntranslatedSlot);
    EXPECT_STREQ(GetText(1), "");
    UseSlot(kRussian);
    EXPECT_STREQ(GetText(1), "Тест кнопок");
    UseSlot(1);
    EXPECT_STREQ(GetText(1), "Key Test");
}

// FindTextId takes the slot as an argument, so no case selects a language first. For a format text
// the words put in place of %s may be anything, as with "Garden" and "Garten" for 562. The result
// is -1 where no single text of that slot fits.
TEST_F(LangText, AShownTextIsTracedToTheTextItWasMadeFrom) {
    constexpr int kGerman = 12;
    struct Case {
        int slot;
        std::string shown;
        int id;
    };
    const Case cases[] = {
        {LANG_SLOT_ENGLISH, "Back", 180},
        {kGerman, "Zurück", 180},
        {LANG_SLOT_ENGLISH, "Zurück", -1},  // another language's text
        {LANG_SLOT_ENGLISH, "Zone Garden signals a faulty power supply.", 562},
        {kGerman, "Zone Garten meldet eine gestörte Stromversorgung.", 562},
        // Of two formats the string fills, the one with more of its own letters.
        {LANG_SLOT_ENGLISH, "A burglar alarm was detected in Zone 3.Call the police in case of an emergency.",
         558},
        {LANG_SLOT_ENGLISH, "SETTINGS > AUDIO", -1},  // made of two texts, not one
        {LANG_SLOT_ENGLISH, "", -1},
        {kUntranslatedSlot, "Back", -1},
        {LANG_SLOT_ARABIC, GetTextIn(LANG_SLOT_ARABIC, 180), 180},  // as stored, shaped
        {-1, "Back", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindTextId(c.slot, c.shown), c.id) << c.slot << " \"" << c.shown << '"';
}

// Each translated language names itself by its tag, and each but Arabic and Chinese, which are
// not hyphenated, finds its hyphenation patterns in the application folder.
TEST_F(LangText, EveryTranslatedLanguageHasItsTagAndItsHyphenationPatterns) {
    std::vector<std::string> tags;
    for (int slot = 0; slot < LANG_SLOT_COUNT; ++slot) {
        const std::string tag = GetLanguageTag(slot);
        // A tag must be present for translated slots and absent for all others.
        EXPECT_EQ(tag.empty(), !IsTranslated(slot)) << slot;
        if (tag.empty()) continue;
        tags.push_back(tag);
        EXPECT_EQ(TB_Hyphenates(tag), slot != LANG_SLOT_ARABIC && slot != LANG_SLOT_CHINESE) << tag;
        // The file must exist exactly when the tag is hyphenated, so a pattern file left for
        // Arabic would fail as well. For Russian the name is hyphen/hyph_ru.dic.
        EXPECT_EQ(std::filesystem::exists(PF_AppDir() + "hyphen/hyph_" + tag + ".dic"), TB_Hyphenates(tag))
            << tag;
    }
    EXPECT_EQ(GetLanguageTag(kRussian), std::string("ru"));
    // adjacent_find sees only equal neighbours, so the tags are sorted first.
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(std::adjacent_find(tags.begin(), tags.end()), tags.end()) << "one tag a language";
}

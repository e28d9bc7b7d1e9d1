// src/text/langtext.h — the user-interface texts of every language slot, fetched by text id.
#pragma once
#include <string_view>

#include "langtable.h"  // IWYU pragma: export (the tables' shape)

// The current language slot: the language setting is a position in the limits file's language
// list, whose entry there is the slot. Read from the configuration on every call.
int GetLanguageSlot();

// The text of `id` in the current language; never NULL, valid for the life of the program.
// Empty for an id outside 0..584 and for a slot outside 0..36.
const char* GetText(int id);

// The text of `id` in the table of `slot`, as GetText answers it with that slot current.
const char* GetTextIn(int slot, int id);

// The tag of the language of `slot` ("de", "zh"), "" for a slot without texts of its own; and of
// the current slot (what the text breaks of the windowing layer ask, TB_SetLanguageSource).
const char* GetLanguageTag(int slot);
const char* GetCurrentLanguageTag();

// The id of the text a shown string was made from, in the table of `slot`: an equal text, else
// the text with printf conversions that the string fills in (the one with most fixed letters);
// -1 for none. Empty texts match nothing.
int FindTextId(int slot, std::string_view shown);

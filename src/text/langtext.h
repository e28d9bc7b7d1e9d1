// src/text/langtext.h — the UI texts by text id in the current language.
//
// Stand-in: the English texts of the ids the controls show, until the language tables land.
#pragma once

// The text of the id; never null, the empty text for an id without one.
const char* GetText(int id);

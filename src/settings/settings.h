// src/settings/settings.h — the settings pages, as the start-up sees them.
#pragma once

void LoadLanguageSettingBmp();  // the language icon
void UnloadLanguageSettingBmp();

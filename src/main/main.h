// src/main/main.h — the application's start-up: the bus protocol it was started for, and the
// skins of the custom control kinds.
#pragma once

#include "protocol.h"  // IWYU pragma: export

// The progress bar's skin, loaded before the configuration (so always in colour style 0).
void UIPreInit();
// The skins of every other control kind and tile in the configured colour style.
void UIInit();
// Releases all of them; a second call does nothing.
void UIDeInit();

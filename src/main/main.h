// src/main/main.h — the application's start-up: the bus protocol it was started for, and the
// skins of the custom control kinds.
#pragma once

// 1 when the application runs the Keltix bus protocol, 0 for Vallorn. Set once at start-up,
// before any other thread exists; a plain read.
int IsKeltixProtocol();
// Stores the protocol number read from the command line (1 Keltix, anything else Vallorn).
void SetSystemProtocol(int value);

// The progress bar's skin, loaded before the configuration (so always in colour style 0).
void UIPreInit();
// The skins of every other control kind and tile in the configured colour style.
void UIInit();
// Releases all of them; a second call does nothing.
void UIDeInit();

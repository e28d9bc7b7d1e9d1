// src/main/main.h — the application's start-up: the bus protocol it was started for, the skins
// of the custom control kinds, and the hooks it hands the layers below the shell.
#pragma once

#include "protocol.h"  // IWYU pragma: export

// The progress bar's skin, loaded before the configuration (so always in colour style 0).
void UIPreInit();
// The skins of every other control kind and tile in the configured colour style.
void UIInit();
// Releases all of them; a second call does nothing.
void UIDeInit();

// The input engine the GUI layer starts: the station's own (the stored touch calibration, the
// keys to the phone thread) or the layer's (the input FIFOs, the factory calibration).
enum class InputEngine { Station, GuiLayer };
// Hands the libraries below the shell what they call above them: the software clock's desktop
// (SWRtcSetDesktop), the media's neighbours in the shell and the call thread
// (ABS_Media_SetNeighbours), the GUI layer's input engine (SetCustomInputEngine) and the
// language its texts break in (TB_SetLanguageSource), and the application's hooks
// (SetApplicationHooks). Once, before any thread starts.
void SetLowerLayerHooks(InputEngine input);
// Hands each application library what it calls in the application's libraries above it. Part
// of SetLowerLayerHooks; a test program of those libraries calls it alone.
void SetApplicationHooks();

// media/codec_engine.h — the codec engine on which the media layer creates its codec
// instances; opened by the media start-up, closed by its shut-down.
#pragma once
#include "engine.h"

Engine_Handle Media_GetEngine();  // null while the engine is not open
void Media_SetEngine(Engine_Handle engine);

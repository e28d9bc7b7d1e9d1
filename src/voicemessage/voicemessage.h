// src/voicemessage/voicemessage.h — voice messages as the call control uses them.
#pragma once

// Full path of the voice message marked for playing to visitors, or null when none is.
const char* VMGetForOutdoorPath();

// src/voicemessage/voicemessage_page.cpp — the voice-message page in its least form until it is
// built: it opens nothing.
#include "newwin.h"

int VoiceMessage(HWND, int, int) {
    return 0;
}

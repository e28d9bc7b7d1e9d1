// src/voicemessage/voicemessage.cpp — no voice messages are kept yet, so none is marked.
#include "voicemessage.h"

const char* VMGetForOutdoorPath() {
    return nullptr;
}

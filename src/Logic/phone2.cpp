// src/Logic/phone2.cpp
#include "phone2.h"

// The dispatcher proper comes with the phone thread's orders; until then frames are dropped.
int DealSystemMsgFunEx(const std::uint8_t*) {
    return 0;
}

// src/callhistory/callhistory_decodecache.cpp — no thumbnail is cached until the history page
// decodes them, so there is nothing to move.
#include "callhistory_decodecache.h"

void DCSyncIndex() {}

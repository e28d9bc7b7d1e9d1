// controls/zel_provided.cpp
#include "zel_provided.h"

#include "osa_handover.h"

// Keeps one shared hook table, which the setter replaces whole and the getter returns.
void ZEL_SetNeighbours(const ZEL_NEIGHBOURS& given) {
    HandedOver<ZEL_NEIGHBOURS>() = given;
}

const ZEL_NEIGHBOURS& ZEL_Neighbours() {
    return HandedOver<ZEL_NEIGHBOURS>();
}

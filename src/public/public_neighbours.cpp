// src/public/public_neighbours.cpp
#include "public_neighbours.h"

#include "osa_handover.h"

// Assigns the whole table at once: a member the caller left alone brings its default along.
void Public_SetNeighbours(const PUBLIC_NEIGHBOURS& given) {
    HandedOver<PUBLIC_NEIGHBOURS>() = given;
}

const PUBLIC_NEIGHBOURS& PublicNeighbours() {
    return HandedOver<PUBLIC_NEIGHBOURS>();
}

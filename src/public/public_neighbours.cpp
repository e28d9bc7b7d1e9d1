// src/public/public_neighbours.cpp
#include "public_neighbours.h"

namespace {

PUBLIC_NEIGHBOURS& neighbours() {
    static PUBLIC_NEIGHBOURS n;
    return n;
}

}  // namespace

void Public_SetNeighbours(const PUBLIC_NEIGHBOURS& set) {
    neighbours() = set;
}

const PUBLIC_NEIGHBOURS& PublicNeighbours() {
    return neighbours();
}

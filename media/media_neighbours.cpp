// media/media_neighbours.cpp
#include "media_neighbours.h"

#include "osa_handover.h"

void ABS_Media_SetNeighbours(const MEDIA_NEIGHBOURS& given) {
    // Assigns the whole struct, so members the caller left alone bring their defaults.
    HandedOver<MEDIA_NEIGHBOURS>() = given;
}

const MEDIA_NEIGHBOURS& MediaNeighbours() {
    return HandedOver<MEDIA_NEIGHBOURS>();
}

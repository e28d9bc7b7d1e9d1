// media/media_neighbours.h — what the media tell the layers above them, as handed over
// (ABS_Media_SetNeighbours); while unset each does nothing, or answers "no card".
#pragma once
#include "mediainterface.h"

const MEDIA_NEIGHBOURS& MediaNeighbours();

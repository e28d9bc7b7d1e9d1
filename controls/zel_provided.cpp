// controls/zel_provided.cpp
#include "zel_provided.h"

namespace {

ZEL_NEIGHBOURS& neighbours() {
    static ZEL_NEIGHBOURS n;
    return n;
}

}  // namespace

void ZEL_SetNeighbours(const ZEL_NEIGHBOURS& given) {
    neighbours() = given;
}

const ZEL_NEIGHBOURS& ZEL_Neighbours() {
    return neighbours();
}

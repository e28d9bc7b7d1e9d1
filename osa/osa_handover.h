// osa/osa_handover.h — what a library is handed at start-up by the layers above it (a struct of
// hooks): one value of each kind, set once before any thread runs and only read after that.
#pragma once

// The value handed over of that kind; until then a value-initialised one, with its defaults.
template <typename Kind>
Kind& HandedOver() {
    static Kind value;
    return value;
}

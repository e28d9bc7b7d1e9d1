// tests/harness/harness_paths.cpp
#include "harness_paths.h"

// Hands out the folder paths that macros fix when this code is compiled.
const char* HarnessSourceDir() {
    return HARNESS_SOURCE_DIR;
}

const char* HarnessBinDir() {
    return HARNESS_BIN_DIR;
}

const char* HarnessDevtoolsDir() {
    return HARNESS_DEVTOOLS_DIR;
}

// src/appver/buildstamp.cpp — the one file that reads the compiler's clock, so that the
// start-up line and the version text name the same build.
#include "buildstamp.h"

const char* BuildDate() {
    return __DATE__;
}

const char* BuildTime() {
    return __TIME__;
}

// src/appver/buildstamp.h — when this program was built, as the compiler gives it.
#pragma once

// "Dec 14 2021" form of __DATE__.
const char* BuildDate();
// "08:33:24" form of __TIME__.
const char* BuildTime();

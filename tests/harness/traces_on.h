// tests/harness/traces_on.h — the programs' default console inside a test.
#pragma once
#include <cstdlib>

// Test programs run with VALLORN_VERBOSE=1 (traces_on.cpp); this turns the traces off for one
// test of the default console and back on after it.
class ScopedQuietConsole {
public:
    ScopedQuietConsole() { setenv("VALLORN_VERBOSE", "0", 1); }
    ~ScopedQuietConsole() { setenv("VALLORN_VERBOSE", "1", 1); }
    ScopedQuietConsole(const ScopedQuietConsole&) = delete;
    ScopedQuietConsole& operator=(const ScopedQuietConsole&) = delete;
};

// tests/harness/harness_paths.h — where this build's tests find the checkout and the programs.
//
// The paths come from one source file of the harness, so that no other test file's compile
// command holds them: the compiler cache then serves another checkout (CI's fresh clone) or
// build folder of the same code.
#pragma once

const char* HarnessSourceDir();    // the checkout
const char* HarnessBinDir();       // the built programs (bin/)
const char* HarnessDevtoolsDir();  // the build's own tools (devtools/: bus_peer)

// A target may still give one of them on its command line, as its own string.
#ifndef VALLORN_SOURCE_DIR
#define VALLORN_SOURCE_DIR HarnessSourceDir()
#endif
#ifndef VALLORN_BIN_DIR
#define VALLORN_BIN_DIR HarnessBinDir()
#endif
#ifndef VALLORN_DEVTOOLS_DIR
#define VALLORN_DEVTOOLS_DIR HarnessDevtoolsDir()
#endif

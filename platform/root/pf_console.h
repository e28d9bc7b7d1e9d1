// platform/root/pf_console.h — how much the programs print.
//
// By default a program prints its own messages and one readable line per event. Frame dumps
// and debug traces are for those who follow the bytes: they are printed only when the
// environment variable VALLORN_VERBOSE is 1.
#pragma once

// True when VALLORN_VERBOSE is 1.
bool PF_Verbose();

// A debug trace: printed on the standard output, and flushed, only when PF_Verbose().
void PF_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True when the program started with SIGINT ignored, as a script's background job does: the
// script then stops it with SIGTERM once the programs that use it have ended, so Ctrl-C at the
// terminal must not end it first.
bool PF_InterruptIgnored();

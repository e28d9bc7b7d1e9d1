// platform/root/pf_console.h — how much the programs print, and how a line reaches the console.
//
// By default a program prints its own messages and one readable line per event. Frame dumps
// and debug traces are for those who follow the bytes: they are printed only when the
// environment variable VALLORN_VERBOSE is 1.
//
// A line of PF_Say goes out in one write, behind what the standard output's buffer already
// held: another thread's line never lands inside it, whether that thread says its own or prints
// it (the standard output's lock is held meanwhile), and a pipe takes it whole. A lasting
// condition (a file that cannot be read for now, a port that cannot be bound, a store that is not
// started) is said when it begins and when its cause changes, not at every try while it lasts.
#pragma once
#include <string>

// True when VALLORN_VERBOSE is 1.
bool PF_Verbose();

// A debug trace: written as PF_Say writes, only when PF_Verbose().
void PF_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the formatted text on the standard output whole (see above); errno is kept.
void PF_Say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Says the line of a lasting condition of `subject` (a path, a port, a store's name) unless the
// last one said for it had the same `cause` (an errno) and has not been said over since.
void PF_SayLasting(const std::string& subject, int cause, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The condition of `subject` is over: its line is said when a condition was said for it, and the
// subject is forgotten, so that its next condition is said again. Nothing otherwise.
void PF_SayOver(const std::string& subject, const char* format, ...) __attribute__((format(printf, 2, 3)));

// True when the program started with SIGINT ignored, as a script's background job does: the
// script then stops it with SIGTERM once the programs that use it have ended, so Ctrl-C at the
// terminal must not end it first.
bool PF_InterruptIgnored();

// platform/root/pf_console.h — how much the programs print.
//
// By default a program prints its own messages and one readable line per event. Frame dumps
// and debug traces are for those who follow the bytes: they are printed only when the
// environment variable VALLORN_VERBOSE is 1.
#pragma once

// True when VALLORN_VERBOSE is 1.
bool PF_Verbose();

// platform/display/pf_screen_signal.h — SIGUSR1 asks for the screen, before the GUI runs.
//
// `kill -USR1 <pid>` writes the composed planes to sim/screen.png. Once InitGUI runs, the GUI
// layer takes the signal over (and gives it back when it stops); before that, or in a
// program without a GUI, this handler answers it, so that the signal never ends the program.
#pragma once

// Installs the handler and the thread that writes the picture; once per process, later calls
// do nothing. On the unit (no device root) the signal is only caught.
void PF_WriteScreenOnSignal();

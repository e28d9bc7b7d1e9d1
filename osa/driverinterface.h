// osa/driverinterface.h — the board's audio chips, switches, backlight and user flash.
//
// Two board variants exist: one with the FM2010 echo canceller, whose analog audio path is
// switched by the misc-control driver alone, and one with the CX20707 codec, which routes the
// audio itself with two misc-control switches. InitAudioDevice detects which one this is.
// Every operation opens its device, issues its requests and closes it again.
#pragma once
#include <cstdint>

// Audio chips. Their requests (the modes and the commands below) reach them in the order they were
// asked for: each waits for those asked before it, a mode change whose codec still settles too.
// Detects the board (a /dev/fm2010 that opens) and sets mode 0; 0. -1, and nothing decided, when
// the system had no file handle to tell (a passing refusal, noted).
int InitAudioDevice();
int GetAudioDeviceFlag();           // 0 FM2010 board, 1 CX20707 board
int Audio_Control(int mode);        // 0; -1 for a device that does not open or a mode the board lacks
int Audio_ModesSettled();           // 1 once every mode asked for has been applied, else 0
int MicCtrlOn();                    // microphone on; 0 / -1
int MicCtrlOff();                   // microphone off; 0 / -1
int SetCodecTalkVolume(int level);  // 0..9; 0 / -1 (CX20707: -1 for a level outside 0..9)
int SetCodecTalkVolumeFixed();      // CX20707 boards: the fixed talk gain; 0 / -1
int SetCodecPlayOn();               // CX20707 play mark; 0 / -1 (-1 on FM2010 boards)
int SetCodecPlayOff();              // 0 / -1 (-1 on FM2010 boards)
int SetCx20707Protocol(int code);   // CX20707 boards: 1 Keltix, 2 Vallorn; 0 / -1
void SetIdleCodecGain(int gain);    // the gain that mode 0 writes (27 at start)
int GetCx20707Version();            // the version code (1 = the newer codec), kept; -1 on failure
int GetCx20707State();              // 1 while the codec runs; -1 on failure
int ResetCx20707();                 // 0 / -1
int Cx20707TestReset();             // leaves an audio test path; 0 / -1
int FM2010BypassOn();               // 0 / -1
int FM2010BypassOff();              // 0 / -1
int SetFM2010Gain(int index);       // gain 256, 512, 640, 1024 for index 0..3 (else 1024); 0 / -1
// Asks for the mode without waiting for the codec to settle: the change is made on a thread of
// its own, in its turn after the changes asked for before it (a change to the mode already
// applied is made at once).
void Audio_ControlLater(int mode);

// Bus lines and video input.
int VideoIn_Open();              // the ioctl's result; -1 when the device does not open
int VideoIn_Close();             // the ioctl's result; -1 when the device does not open
int VallornSwitchVideo(int on);  // 1 when written; 0 when unchanged or the device does not open
int VallornSwitchAudio(int on);  // 1 when written; 0 when unchanged or the device does not open

// Outputs, key lights and the driver's flags.
int SetLedOn(int n);              // n 1..7; the ioctl's result; -1 for another n or no device
int SetLedOff(int n);             // n 1..9; the ioctl's result; -1 for another n or no device
int SetAudioSwitchTest(int on);   // 1, 0 when the device does not open
int SetTouchCalibFlag(int flag);  // 0, -1 when the device does not open
int SetMiscProtocol(int code);    // 1 Keltix, 0 Vallorn; 0, -1 when the device does not open
int SetCallVideoFlag(int flag);   // 0 when written; -1 when unchanged or on failure

// Backlight.
int SetLcdBrightness(std::int16_t level);  // 1..8, ramped 50 ms a step; 1 applied, 0 refused or no device
// Writes the duty of every level from `from` to `to`, both included, 50 ms after each; levels
// outside 1..8 write nothing.
void StepLcdPwm(std::int16_t from, std::int16_t to, int fd);
int EnableLcdBcakLightVallorn(int on);  // 1 when switched; 0 when unchanged or a device does not open
int GetLcdBackLightState();             // 1 on, 0 off
int LcdBackLightTest(int on);           // 1 when done, else 0

// Erases the user-data flash partition and mounts it again, empty.
void FormatUserFlash();

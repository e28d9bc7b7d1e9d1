// src/settings/volume_setting.h — the AUDIO SETTINGS page (window 122): ring tones with a preview
// of each, the ring volume previewed 400 ms after the last change, repeat, touch feedback and the
// mute timer; and the status bar's "Unmute". GUI thread only.
#pragma once
#include "minigui.h"
#include "zel_spinbutton_basic.h"

enum : int {
    IDC_AUDIO_DOOR_LABEL = 9224,
    IDC_AUDIO_DOOR = 9225,
    IDC_AUDIO_OTHERS_LABEL = 9226,
    IDC_AUDIO_OTHERS = 9227,
    IDC_AUDIO_APARTMENT_LABEL = 9228,
    IDC_AUDIO_APARTMENT = 9229,
    IDC_AUDIO_KEEPER_LABEL = 9230,  // Keltix only
    IDC_AUDIO_KEEPER = 9231,        // Keltix only
    IDC_AUDIO_VOLUME = 9232,
    IDC_AUDIO_FEEDBACK = 9235,
    IDC_AUDIO_BACK = 9247,
    IDC_AUDIO_OK = 9248,
    IDC_AUDIO_MUTE_LABEL = 9249,
    IDC_AUDIO_MUTE = 9250,
    IDC_AUDIO_VOLUME_LABEL = 9253,
    IDC_AUDIO_REPEAT = 9254,
};
constexpr int TIMER_AUDIO_PREVIEW = 25091;

// Runs the page modally over `host`; returns when it closes. The other two arguments are not used.
int VolumeSetting(HWND host, int wparam, int pos);
// Release callback of the volume spin box: takes its value and plays the preview 400 ms after
// the last release.
void DoChangeVolume(HWND spin, ZEL_SPINBUTTON* state, int button);
// Ends the ringer mute at once; 0. The arguments are not used.
int DoUnmute(HWND host, int wparam, int pos);

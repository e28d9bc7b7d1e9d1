// src/testmode/devicetests.cpp — the pages that run one device for the tester to judge: the
// backlight ramp, the loudspeaker tone, the microphone heard on the loudspeaker, the camera.

#include "driverinterface.h"
#include "mediainterface.h"
#include "testpages.h"
#include "uiservices.h"

namespace {

constexpr int TIMER_BACKLIGHT = 101;
// The ramp counts modulo kLevels, and kStartLevel is both where it begins and what
// RestoreBacklight puts back.
constexpr int kStartLevel = 5, kLevels = 10;
constexpr const char* kTestTone = "./ring/ringtone1.wav";
constexpr int kToneVolume = 3;

struct DevicePages {
    int level = kStartLevel;
    // -1 means that no tone is playing.
    int toneChannel = -1;
};

DevicePages& pages() {
    static DevicePages p;
    return p;
}

// Levels 9 and 0 are refused by the driver: the light holds 8 for two steps, then starts at 1.
void RestoreBacklight(HWND) {
    SetLcdBrightness(kStartLevel);
}
void StopTone(HWND) {
    // The channel is negative when the tone failed to start, and then there is nothing to stop.
    // Resetting it afterwards makes a second call do nothing.
    if (pages().toneChannel >= 0) play_audio_stop(pages().toneChannel, PLAY_PRIO_PREVIEW);
    pages().toneChannel = -1;
}
void StopLoopback(HWND) {
    Audio_loopback_stop();
}
void StopCamera(HWND) {
    // The picture is stopped before the input under it is closed, the reverse of the order in
    // CameraProc.
    Start_videoOff(1);
    VideoIn_Close();
}

constexpr TESTPAGE kBacklightPage{6, {29, -1, -1}, true, true, true, true, nullptr, RestoreBacklight};
constexpr TESTPAGE kSpeakerPage{7, {31, -1, -1}, true, true, true, true, nullptr, StopTone};
constexpr TESTPAGE kMicrophonePage{8, {33, -1, -1}, true, true, true, true, nullptr, StopLoopback};
constexpr TESTPAGE kCameraPage{9, {-1, -1, -1}, false, true, true, true, nullptr, StopCamera};

LRESULT BacklightProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    // This branch does not return, so TestPageProc still gets MSG_CREATE and can do its own part
    // of the set-up.
    if (message == MSG_CREATE) {
        pages().level = kStartLevel;
        SetLcdBrightness(kStartLevel);
        SetTimer(page, TIMER_BACKLIGHT, 50);
    } else if (message == MSG_TIMER && wParam == TIMER_BACKLIGHT) {
        // From the start level 5 the ticks give 6, 7, 8, 9, 0, 1 and so on.
        pages().level = (pages().level + 1) % kLevels;
        SetLcdBrightness(static_cast<std::int16_t>(pages().level));
        return 0;
    }
    return TestPageProc(page, message, wParam, lParam, kBacklightPage);
}

LRESULT SpeakerProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_INITDIALOG) {
        // The channel is kept for StopTone. A failed start is reported, but the page stays open
        // for the tester.
        pages().toneChannel = Local_Play_audio(1, kTestTone, PLAY_PRIO_PREVIEW, kToneVolume);
        if (pages().toneChannel < 0) TestPageReport("play audio file failed!!");
        return 1;
    }
    return TestPageProc(page, message, wParam, lParam, kSpeakerPage);
}

LRESULT MicrophoneProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_INITDIALOG) {
        constexpr int kLoopbackPath = 6;
        // The audio path is chosen before the loopback starts; StopLoopback ends the loopback.
        Audio_Control(kLoopbackPath);
        Audio_loopback_start();
        return 1;
    }
    return TestPageProc(page, message, wParam, lParam, kMicrophonePage);
}

LRESULT CameraProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_INITDIALOG) {
        // The input must be open before its picture can be shown.
        VideoIn_Open();
        Start_videoShow(6, 42, 480, 360, -1);
        return 1;
    }
    return TestPageProc(page, message, wParam, lParam, kCameraPage);
}

}  // namespace

int BacklightTest(HWND host) {
    return TestPageRun(host, BacklightProc, 0);
}
int SpeakerTest(HWND host) {
    return TestPageRun(host, SpeakerProc, 0);
}
int MicrophoneTest(HWND host) {
    return TestPageRun(host, MicrophoneProc, 0);
}
int CameraTest(HWND host) {
    return TestPageRun(host, CameraProc, 0);
}

// src/testmode/testpages.h — the pages of the test-mode menu, and the frame they share: a modal
// 800 x 480 page over the menu, registered as window 194 while open, with the title
// "Engineering Test Mode >page", up to three header lines, a separator, and closing by the
// settings key or a tap as each page says. GUI thread.
#pragma once
#include <array>
#include <ctime>

#include "minigui.h"

// A hardware page's own message: the UART or doorbell answer (lParam the doorbell's state).
constexpr int MSG_TESTPAGE_REPLY = 3485;

// What a test page tells the frame.
struct TESTPAGE {
    int title;                          // text after "Engineering Test Mode >"; -1: no frame is drawn
    std::array<int, 3> header;          // header texts at x 100, y 50, 100, 150; -1 ends them
    bool separator;                     // the line at y 200 under the header
    bool settingsKeyCloses;             // a release of the settings key closes the page
    bool tapCloses;                     // a touch release closes the page
    bool background;                    // the page colour is set; else the dialog's own stays
    void (*paint)(HWND page, HDC hdc);  // what the page draws over the frame; may be null
    void (*close)(HWND page);           // undoes what the page started; may be null
};

// The refresh button of the pages that ask a device again, under their header's first line:
// room for the word in every language.
constexpr RECT TESTPAGE_REFRESH_RECT{470, 96, 630, 146};

// Runs the page modally over `host` (800 x 480); returns when it closed.
int TestPageRun(HWND host, WNDPROC proc, LPARAM param);
// The messages every test page answers alike; the others go to the default dialog procedure.
LRESULT TestPageProc(HWND page, int message, WPARAM wParam, LPARAM lParam, const TESTPAGE& def);
// A line on the console, at once.
void TestPageReport(const char* line);
// The clock's broken-down time; false (and a console line) when no clock device answers.
bool ReadRtc(std::tm* tm);
// Draws a text wrapped between left and right from the top down, in the DC's font; the bottom of
// its lines.
int TestPageDrawLines(HDC hdc, int text, int left, int top, int right);
// A page's one-line result at (200, 400).
void TestPageDrawResult(HDC hdc, int text);

// The pages the menu opens; each returns when it closed.
int KeyTest(HWND host);
int ColorScreenTest(HWND host, int mode);  // 0 colour bars, 1 white, 2 black
int BacklightTest(HWND host);
int SpeakerTest(HWND host);
int MicrophoneTest(HWND host);
int CameraTest(HWND host);
int TouchLinearityTest(HWND host);
int SdCardTest(HWND host);
int UartTest(HWND host);
int DoorbellTest(HWND host);
int RtcTest(HWND host);
int AttestationTest(HWND host);

// The attestation modes: each puts peer type 1 and peer type 2 on the bus into the mode; 0.
int AttestationModeSend();
int AttestationModeReceive();
int AttestationModeEmc();
int AttestationModeNormal();

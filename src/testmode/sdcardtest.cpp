// src/testmode/sdcardtest.cpp — the SD-card test: the ring tone copied to the card and played
// from it. Leaving removes the copy and keeps the card mounted for the card's other users.

#include "mediainterface.h"
#include "miscellan.h"
#include "osa_file.h"
#include "testpages.h"
#include "uiservices.h"

namespace {

constexpr int TIMER_SDCARD = 104;
constexpr const char* kCardTone = "/vfat/ringtone1.wav";
constexpr int kToneVolume = 3;

enum SdResult : int { kNothing = 0, kWorks = 1, kNoCard = 2, kFailed = 3 };
// Indexed by SdResult. The -1 belongs to kNothing, which PaintResult filters out before the
// lookup.
constexpr int kResultText[] = {-1, 41, 43, 44};

struct SdCardPage {
    int result = kNothing;  // the last opening's stays until the first check
    // The playing channel, or -1 for none; CheckCard and LeaveCard stop it only when it is 0 or
    // more.
    int channel = -1;
};

SdCardPage& sd() {
    static SdCardPage p;
    return p;
}

// Copies the tone to the card, then plays that copy rather than the original, so the sound has to
// come from the card. A valid channel counts as success. It can run more than once per opening,
// therefore a tone still playing is stopped before its channel number is overwritten.
void CheckCard() {
    OSA_ExecShellCmd({"cp", "-f", "./ring/ringtone1.wav", "/vfat/"}, 0);
    if (sd().channel >= 0) play_audio_stop(sd().channel, PLAY_PRIO_PREVIEW);
    sd().channel = Local_Play_audio(1, kCardTone, PLAY_PRIO_PREVIEW, kToneVolume);
    sd().result = sd().channel >= 0 ? kWorks : kFailed;
    if (sd().channel < 0) TestPageReport("play audio file failed!!");
}

void PaintResult(HWND, HDC hdc) {
    if (sd().result != kNothing) TestPageDrawResult(hdc, kResultText[sd().result]);
}

// Stops the tone before deleting the file it plays from, and forgets the channel so that a later
// opening does not stop it a second time. The sync comes last so that the removal is written out
// to the card.
void LeaveCard(HWND page) {
    if (IsTimerInstalled(page, TIMER_SDCARD)) KillTimer(page, TIMER_SDCARD);
    if (sd().channel >= 0) play_audio_stop(sd().channel, PLAY_PRIO_PREVIEW);
    sd().channel = -1;
    OSA_ExecShellCmd({"rm", "-f", kCardTone}, 0);
    OSA_ExecShellCmd({"sync"}, 0);
}

constexpr TESTPAGE kSdCardPage{15, {-1, -1, -1}, true, true, true, true, PaintResult, LeaveCard};

LRESULT SdCardProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            // The check starts 30 ticks, or 300 ms, after creation, and the timer is stopped at
            // its first tick.
            SetTimer(page, TIMER_SDCARD, 30);
            break;
        case MSG_TIMER:
            if (wParam != TIMER_SDCARD) return 0;
            KillTimer(page, TIMER_SDCARD);
            if (IsSDCardInserted())
                CheckCard();
            else
                sd().result = kNoCard;
            InvalidateRect(page, nullptr, TRUE);
            return 0;
        case MSG_SDCARD_STATUS:
            // A card mounted while the page is open is checked at once, without the timer. Any
            // other status is shown as a failure, even if an earlier check worked.
            if (wParam == SDCARD_MOUNTED)
                CheckCard();
            else
                sd().result = kFailed;
            InvalidateRect(page, nullptr, TRUE);
            return 0;
        default:
            break;
    }
    return TestPageProc(page, message, wParam, lParam, kSdCardPage);
}

}  // namespace

int SdCardTest(HWND host) {
    return TestPageRun(host, SdCardProc, 0);
}

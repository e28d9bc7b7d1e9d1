// src/settings/volume_setting.cpp
//
// A preview is cut by the next one and by closing the page. Each tone box offers the five tone
// texts, fewer when its setter accepts fewer, so that no row offers a tone OK cannot store.
#include "volume_setting.h"

#include <algorithm>

#include "cfgResource.h"
#include "ctrlfactory.h"
#include "driverinterface.h"
#include "langtext.h"
#include "mediainterface.h"
#include "osa.h"
#include "popwin.h"
#include "protocol.h"
#include "settingpage.h"
#include "statusbar.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_checkbutton_basic.h"
#include "zel_selectbox_basic.h"

namespace {

// Ids handed to GetText. The tone names must stay consecutive from kTextFirstTone, because row i
// of a tone box shows text 274 + i: row 0 shows 274 and row 4 shows 278.
enum : int {
    kTextFail = 171,
    kTextTitle = 184,
    kTextMuteTimer = 198,
    kTextTouchFeedback = 204,
    kTextFirstTone = 274,
    kTextApartment = 290,
    kTextDefaultDoor = 291,
    kTextOtherDoors = 292,
    kTextOthers = 293,
    kTextRepeat = 294,
    kTextInvalidTime = 295,
    kTextVolume = 452,
};
constexpr int kToneTexts = 5;      // "Ring Tone 1" to "Ring Tone 5"
constexpr int kPreviewTicks = 40;  // 400 ms after the last volume change
constexpr unsigned int kStopSettleMs = 50;
constexpr int kErrorKind = 6, kOneButton = 2, kShortTimeout = 1;

// The page's working state, held in one static object that outlives the page. MSG_CREATE reloads
// the volume and MSG_DESTROY ends the preview, so a second opening does not start with leftovers
// of the first.
struct PageState {
    int volume = 0;  // the spin box's, stored on OK
    // Channel returned by Local_Play_audio for the running preview; any negative value means that
    // there is nothing to stop.
    int previewChannel = -1;
};
PageState& state() {
    static PageState s;
    return s;
}

// One ring-tone box: where it sits and the setting it shows.
struct ToneBox {
    int labelId, boxId;
    RECT labelRect, boxRect;
    int labelText;
    // How many tones the setting accepts; CreateControls cuts this to the five texts that exist.
    int (*count)();
    int (*get)();
    // Called on OK with the selected row, so the row index is the stored tone number.
    int (*set)(int);
    bool keltixOnly;
};
// CreateControls, ShowStored and VolumeSettingOnOk walk this same table, so creating, filling and
// storing a box cannot drift apart.
const ToneBox kToneBoxes[] = {
    {IDC_AUDIO_DOOR_LABEL,
     IDC_AUDIO_DOOR,
     {6, 49, 204, 78},
     {6, 79, 197, 134},
     kTextDefaultDoor,
     GetBuildToneCount,
     GetBuildRingToneVal,
     SetBuildRingToneVal,
     false},
    {IDC_AUDIO_OTHERS_LABEL,
     IDC_AUDIO_OTHERS,
     {205, 49, 403, 78},
     {205, 79, 396, 134},
     kTextOtherDoors,
     GetPerimeterToneCount,
     GetPerimeterRingToneVal,
     SetPerimeterRingToneVal,
     false},
    {IDC_AUDIO_APARTMENT_LABEL,
     IDC_AUDIO_APARTMENT,
     {409, 49, 602, 78},
     {404, 79, 595, 134},
     kTextApartment,
     GetApartmentToneCount,
     GetSecondCallRingToneVal,
     SetSecondCallRingToneVal,
     false},
    {IDC_AUDIO_KEEPER_LABEL,
     IDC_AUDIO_KEEPER,
     {608, 49, 801, 78},
     {603, 79, 794, 134},
     kTextOthers,
     GetDoorKeeperToneCount,
     GetDoorkeeperRingToneVal,
     SetDoorkeeperRingToneVal,
     true},
};

// Every walk over kToneBoxes has to ask this first. Under Vallorn the Keltix-only box is not
// created, and reading its selection on OK would address a control that does not exist.
bool Shown(const ToneBox& b) {
    return !b.keltixOnly || IsKeltixProtocol() != 0;
}

// Forgets the channel after stopping it, so a repeated call does nothing and a channel number that
// has since gone to another sound is not stopped by mistake.
void StopPreview() {
    if (state().previewChannel < 0) return;
    play_audio_stop(state().previewChannel, PLAY_PRIO_PREVIEW);
    state().previewChannel = -1;
}

// Cuts the running preview and plays `tone` once at `volume`; 1 when it plays.
bool Preview(int tone, int volume) {
    // The old preview is cut before the volume is tested, so turning the volume down to 0 silences
    // a tone that is still playing. The pause that follows blocks the GUI thread for 50 ms, even
    // when nothing was playing.
    StopPreview();
    OSA_SleepMs(kStopSettleMs);
    if (volume < 1) return false;
    const int channel = Local_Play_audio(0, GetRingToneFilePath(tone), PLAY_PRIO_PREVIEW, volume);
    if (channel >= 0) state().previewChannel = channel;
    return true;
}

void RingToneSelectNotifyProc(HWND box, LRESULT, int code, DWORD) {
    if (code != ZELSBN_SELCHANGED) return;
    const int tone = static_cast<int>(SendMessage(box, MSG_SB_GETCURSEL, 0, 0));
    if (tone < 0) return;
    // A tone is heard at the stored ring volume, while the volume timer's preview uses the spin
    // box's value that is not stored yet. At volume 0 Preview returns false and the codec is left
    // alone.
    if (Preview(tone, GetRingVolume())) SetCodecPlayOn();
}

void CreateControls(HWND page) {
    ZEL_SELECTBOXINI tones;
    tones.style = WS_CHILD | WS_VISIBLE;
    tones.pressproc = SettingPagePressTone;
    for (const ToneBox& b : kToneBoxes) {
        if (!Shown(b)) continue;
        CreateStaticCtrl(page, &b.labelRect, b.labelId, GetText(b.labelText));
        // Each box starts from a fresh copy of the common settings. With one shared structure, a
        // box of three tones created after a box of five would still carry the text ids of rows 3
        // and 4.
        ZEL_SELECTBOXINI ini = tones;
        // A count of 8 gives 5 rows and a negative count gives none, which keeps the loop below
        // within the tone texts.
        const int count = std::clamp(b.count(), 0, kToneTexts);
        for (int i = 0; i < count; ++i) ini.textids[i] = kTextFirstTone + i;
        CreateSelectBoxButtonWindow(page, b.boxId, &b.boxRect, &ini);
    }

    // Each row of labels has room above it for a caption of two lines in the smallest label font,
    // a margin from the controls around it; the mute box keeps its bottom, where its buttons are.
    const RECT volumeLabel{11, 154, 197, 183}, muteLabel{210, 154, 396, 183};
    CreateStaticCtrl(page, &volumeLabel, IDC_AUDIO_VOLUME_LABEL, GetText(kTextVolume));
    CreateStaticCtrl(page, &muteLabel, IDC_AUDIO_MUTE_LABEL, GetText(kTextMuteTimer));

    ZEL_SPINBUTTONINI volume;
    volume.min = GetRingVolMin();
    volume.max = GetRingVolMax();
    volume.pos = state().volume;
    volume.step = 1;
    volume.stopAtEnds = 1;
    volume.pressproc = SettingPagePressTone;
    const RECT volumeRect{6, 184, 197, 239};
    CreateZELSpinButtonWindow(page, IDC_AUDIO_VOLUME, &volumeRect, &volume);
    // Without this callback state().volume would keep the value read at MSG_CREATE, and OK would
    // store that instead of the shown one.
    SetSPBButtonUpProc(page, IDC_AUDIO_VOLUME, DoChangeVolume);

    ZEL_SPINBUTTONINI mute;
    mute.layout = 1;
    mute.kind = SPB_KIND_TIME;
    mute.max = 100;
    // A starting position; ShowStored puts the stored mute duration into the box at
    // MSG_INITDIALOG.
    mute.pos = 20;
    mute.step = 1;
    mute.stopAtEnds = 1;
    mute.pressproc = SettingPagePressTone;
    const RECT muteRect{205, 184, 396, 312};
    CreateZELSpinButtonWindow(page, IDC_AUDIO_MUTE, &muteRect, &mute);

    SettingPageCreateCheckBox(page, IDC_AUDIO_REPEAT, {6, 252, 197, 311}, kTextRepeat);
    SettingPageCreateCheckBox(page, IDC_AUDIO_FEEDBACK, {6, 342, 197, 401}, kTextTouchFeedback);
}

// Fills the controls from the stored settings. It runs at MSG_INITDIALOG, since the controls it
// addresses are made during MSG_CREATE.
void ShowStored(HWND page) {
    DATE_TIME_S mute{};
    GetMuteTimer(&mute);
    SetSPBTime(page, IDC_AUDIO_MUTE, &mute);
    SetCBCheckStatus(page, IDC_AUDIO_REPEAT, GetRingtoneRepeatStatus() != 0 ? 1 : 0);
    SetCBCheckStatus(page, IDC_AUDIO_FEEDBACK, GetTouchToneStatus() != 0 ? 1 : 0);
    for (const ToneBox& b : kToneBoxes) {
        if (!Shown(b)) continue;
        SetSBCurSelect(page, b.boxId, b.get());
        // Attached after the stored row is selected, so that a notification caused by that
        // selection cannot start a preview while the page opens.
        SetNotificationCallback(GetDlgItem(page, b.boxId), RingToneSelectNotifyProc);
    }
}

void OnPreviewTimer(HWND page) {
    // The timer is periodic; left running, it would replay the tone every 400 ms. The preview uses
    // the stored door tone, not a row selected but not yet confirmed with OK.
    KillTimer(page, TIMER_AUDIO_PREVIEW);
    Preview(GetBuildRingToneVal(), state().volume);
}

// Checks the mute time before it stores anything: when a running mute would get a duration of
// zero, an error box appears, the page stays open and no setting has changed.
void VolumeSettingOnOk(HWND page) {
    const DATE_TIME_S* shown = GetSPBTime(page, IDC_AUDIO_MUTE);
    const DATE_TIME_S mute = shown != nullptr ? *shown : DATE_TIME_S{};
    // The duration in minutes: 1 hour 30 gives 1 * 60 + 30 = 90. Zero is refused just while a mute
    // runs; otherwise it is stored like any other value.
    const int minutes = mute.u16Hour * 60 + mute.u16Minute;
    if (GetSTMuteStatus() != 0) {
        if (minutes == 0) {
            MessageBoxEx(page, GetText(kTextFail), GetText(kTextInvalidTime), kErrorKind, kOneButton,
                         kShortTimeout, 0);
            return;
        }
        SetMuteTimer(&mute);
        SetSTMute(minutes);  // the running mute starts again with the new duration
    } else {
        SetMuteTimer(&mute);
    }
    SetRingVolume(state().volume);
    SetRingtoneRepeatStatus(GetCBCheckStatus(page, IDC_AUDIO_REPEAT) != 0 ? 1 : 0);
    SetTouchToneStatus(GetCBCheckStatus(page, IDC_AUDIO_FEEDBACK) != 0 ? 1 : 0);
    for (const ToneBox& b : kToneBoxes)
        if (Shown(b)) b.set(GetSBCurSelect(page, b.boxId));
    // Posted, not sent, so the page closes after this handler has returned.
    SendNotifyMessage(page, MSG_CLOSE, 0, 0);
}

constexpr SETTINGPAGE kPage{IDW_VOLUMESETTING, kTextTitle, IDC_AUDIO_BACK, IDC_AUDIO_OK, nullptr};

LRESULT VolumeSettingProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            // Must come before CreateControls, which takes the spin box's starting position from
            // this value.
            state().volume = GetRingVolume();
            SettingPageCreate(page, kPage);
            CreateControls(page);
            return 0;
        case MSG_INITDIALOG:
            ShowStored(page);
            return 0;
        case MSG_TIMER:
            if (wParam == TIMER_AUDIO_PREVIEW) {
                OnPreviewTimer(page);
                return 0;
            }
            break;
        case MSG_COMMAND:
            if (static_cast<int>(wParam) == IDC_AUDIO_OK) {
                VolumeSettingOnOk(page);
                return 0;
            }
            break;
        case MSG_DESTROY:
            // Closing the page ends its sound and its pending timer; the message then goes on to
            // SettingPageProc for the common clean-up.
            StopPreview();
            if (IsTimerInstalled(page, TIMER_AUDIO_PREVIEW)) KillTimer(page, TIMER_AUDIO_PREVIEW);
            break;
        default:
            break;
    }
    return SettingPageProc(page, message, wParam, lParam, kPage);
}

}  // namespace

void DoChangeVolume(HWND spin, ZEL_SPINBUTTON* spinState, int) {
    if (spinState == nullptr) return;
    state().volume = spinState->pos;
    const HWND page = GetParent(spin);
    // Each release starts the 400 ms anew: releases at 0, 200 and 300 ms give one preview at about
    // 700 ms, with the last value.
    if (IsTimerInstalled(page, TIMER_AUDIO_PREVIEW)) KillTimer(page, TIMER_AUDIO_PREVIEW);
    SetTimer(page, TIMER_AUDIO_PREVIEW, kPreviewTicks);
}

int VolumeSetting(HWND host, int, int) {
    return SettingPageRun(host, VolumeSettingProc, 0);
}

int DoUnmute(HWND, int, int) {
    SetSTMute(0);
    return 0;
}

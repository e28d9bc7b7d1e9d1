// src/VORN/src/vorn_sonos_dialog.cpp
#include "vorn_sonos_dialog.h"

#include <cstring>

#include "DictionaryCfg.h"
#include "bidi.h"
#include "ctrlfactory.h"
#include "desktop.h"
#include "langtext.h"
#include "testmode.h"
#include "vorn_tile_dialogs.h"
#include "winlist.h"
#include "zel_button_basic.h"
#include "zel_scrollbar_basic.h"

namespace {

// Runs a dialog with three tabs over one ZEL_SONOS record, which the window carries as its
// additional data. SonosControlProc receives the messages: Create builds the controls, InitDialog
// gives them pictures and rows, and Destroy clears the state. Taps go out through the record's
// callbacks. With noToggle at 0, mute, play and mode also change in the record at once; otherwise
// they wait for a message naming the tile's channel. The two lists share one place and one scroll
// bar, so g_sonos.tab decides which list a click or scroll belongs to and which controls may be
// redrawn.
constexpr int kOkText = 177;
constexpr int kFontSize = 16;
// Four rows of 53 fill the lists' height of 212 (86 to 298) exactly, and Create gives the scroll
// bar a page of 4 to match; change the three together.
constexpr int kRowHeight = 53;
constexpr int kFavorites = 30, kZones = 32;
constexpr std::size_t kArtistBytes = 16, kTitleBytes = 53;  // with the terminator
// What muteProc takes, not what the record holds: s->mute is 0 or 1, while the command to mute is
// 2 and the one to unmute is 1.
constexpr int kMuteOn = 2, kMuteOff = 1;
constexpr int kPlayCommand = 0, kPauseCommand = 1, kNextCommand = 2, kPreviousCommand = 3;
// Single bits of playFlags. They count only when playFlags is not ZEL_SONOS_NOTRACKCONTROL, which
// is compared as a whole value.
constexpr int kPreviousAllowed = 2, kNextAllowed = 1;
// The strip from the lists' right edge at 544 to the dialog's own edge at 600. It is also the area
// repainted when the scroll bar changes.
constexpr RECT kScrollArea = {544, 63, 600, 298};
// Shown and hidden as one set with the control tab. A control added to that tab has to be listed
// here too, or it stays visible over the lists.
constexpr int kControls[] = {IDC_SONOS_MUTE,    IDC_SONOS_VOLUME, IDC_SONOS_PLAY,     IDC_SONOS_TRACK,
                             IDC_SONOS_SHUFFLE, IDC_SONOS_REPEAT, IDC_SONOS_PREVIOUS, IDC_SONOS_NEXT};
constexpr int kGroupMarkX = 35, kGroupMarkSize = 24, kGroupTextX = 79, kFavoriteTextX = 35;

// One dialog at a time: its state is the process's.
struct SonosDialog {
    int tab;
    // In the slider's units, 0 to 100; it is scaled to 255 only when the timer sends it.
    int volume;  // waiting to be sent
    PLOGFONT font = nullptr;
    char track[ZEL_SONOS_TEXT] = {};
};
SonosDialog g_sonos;

// Null when no record is attached to the window; the dialog procedure and both paint procedures
// return early on that.
ZEL_SONOS* Tile(HWND hDlg) {
    return reinterpret_cast<ZEL_SONOS*>(GetWindowAdditionalData(hDlg));
}

void ShowControls(HWND hDlg, bool show) {
    for (int id : kControls) ShowWindow(GetDlgItem(hDlg, id), show ? SW_SHOW : SW_HIDE);
}

// Reads g_sonos.tab, so the new tab must be stored before this is called.
void TabPictures(HWND hDlg) {
    SetBTBitmap(hDlg, IDC_SONOS_CONTROLTAB, &s_transparentBitmap,
                g_sonos.tab == VORN_SONOS_CONTROLTAB ? &s_sonos_ctrl_foc : &s_sonos_ctrl_def);
    SetBTBitmap(hDlg, IDC_SONOS_FAVORITETAB, &s_transparentBitmap,
                g_sonos.tab == VORN_SONOS_FAVORITETAB ? &s_sonos_fav_foc : &s_sonos_fav_def);
    SetBTBitmap(hDlg, IDC_SONOS_GROUPTAB, &s_transparentBitmap,
                g_sonos.tab == VORN_SONOS_GROUPTAB ? &s_sonos_group_foc : &s_sonos_group_def);
}

// Like the other Update functions, does nothing while another tab is up. No change is lost by
// that, since SwitchTab calls them all again when the control tab returns.
void UpdateMute(HWND hDlg, const ZEL_SONOS* s) {
    if (g_sonos.tab != VORN_SONOS_CONTROLTAB) return;
    SetBTBitmap(hDlg, IDC_SONOS_MUTE, &s_transparentBitmap,
                s->mute == 1 ? &s_sonos_mute_foc : &s_sonos_unmute_foc);
}

void UpdatePlay(HWND hDlg, const ZEL_SONOS* s) {
    if (g_sonos.tab != VORN_SONOS_CONTROLTAB) return;
    BITMAP* icon = &s_sonos_play;
    // A zone without track control shows the stop picture while it plays, but a tap on it still
    // sends kPauseCommand.
    if (s->playStatus == ZEL_SONOS_PLAYING)
        icon = s->playFlags == ZEL_SONOS_NOTRACKCONTROL ? &s_sonos_stop : &s_sonos_pause;
    SetBTBitmap(hDlg, IDC_SONOS_PLAY, &s_transparentBitmap, icon);
}

void UpdateMode(HWND hDlg, const ZEL_SONOS* s) {
    if (g_sonos.tab != VORN_SONOS_CONTROLTAB) return;
    // Repeat all is tested first and wins should both bits be set, the same precedence as in
    // NextRepeat.
    BITMAP* repeat = &s_sonos_repeate_def;
    if ((s->playMode & VORN_SONOS_REPEATALL) != 0)
        repeat = &s_sonos_repeate_foc;
    else if ((s->playMode & VORN_SONOS_REPEATONE) != 0)
        repeat = &s_sonos_repeateone_foc;
    SetBTBitmap(hDlg, IDC_SONOS_REPEAT, &s_transparentBitmap, repeat);
    SetBTBitmap(hDlg, IDC_SONOS_SHUFFLE, &s_transparentBitmap,
                (s->playMode & VORN_SONOS_SHUFFLE) != 0 ? &s_sonos_shuffle_foc : &s_sonos_shuffle_def);
}

void UpdateVolume(HWND hDlg, const ZEL_SONOS* s) {
    if (g_sonos.tab == VORN_SONOS_CONTROLTAB) SetSLDValue(hDlg, IDC_SONOS_VOLUME, s->volume);
}

// The tab guard matters most here: VORN_ShowItems at the end would otherwise bring four buttons up
// over a list. Without track control those buttons are hidden, so their enabled state is left as
// it was.
void UpdatePlayFlags(HWND hDlg, const ZEL_SONOS* s) {
    if (g_sonos.tab != VORN_SONOS_CONTROLTAB) return;
    const bool noTrackControl = s->playFlags == ZEL_SONOS_NOTRACKCONTROL;
    if (!noTrackControl) {
        SendMessage(GetDlgItem(hDlg, IDC_SONOS_PREVIOUS), MSG_ENABLE, (s->playFlags & kPreviousAllowed) != 0,
                    0);
        SendMessage(GetDlgItem(hDlg, IDC_SONOS_NEXT), MSG_ENABLE, (s->playFlags & kNextAllowed) != 0, 0);
    }
    VORN_ShowItems(hDlg, {IDC_SONOS_SHUFFLE, IDC_SONOS_REPEAT, IDC_SONOS_PREVIOUS, IDC_SONOS_NEXT},
                   !noTrackControl);
}

// The zone's caption with the count of the others grouped with it.
void TitleText(HWND hDlg, const ZEL_SONOS* s, char (&title)[ZEL_SONOS_CAPTION]) {
    // Built afresh from the window's caption, which this code leaves unchanged, so a new count
    // replaces the old one instead of being appended to it.
    ZEL_SonosCaption(title, GetWindowCaption(hDlg), s->groupCount);
}

void Track(HWND hDlg, const ZEL_SONOS* s) {
    SonosGetTrackText(g_sonos.track, s->artist, s->title);
    SetWindowText(GetDlgItem(hDlg, IDC_SONOS_TRACK), "");
    SetWindowText(GetDlgItem(hDlg, IDC_SONOS_TRACK), g_sonos.track);
}

// The element is a local passed by address, which works because SendMessage returns only after the
// list has handled it; a posted message would find the address stale.
void AddElement(HWND list, int id, const char* name, bool flag) {
    ZEL_EXLV_ELEMENT e{};
    e.id = id;
    e.height = kRowHeight;
    ZEL_CopyText(e.name, sizeof e.name, name);
    e.flag = flag ? 1 : 0;
    SendMessage(list, MSG_EXLV_ADDELEMENT, 0, reinterpret_cast<LPARAM>(&e));
}

void FillFavorites(HWND hDlg, const ZEL_SONOS* s) {
    const HWND list = GetDlgItem(hDlg, IDC_SONOS_FAVORITES);
    for (int i = 0; i < kFavorites; ++i) {
        int id = 0;
        char name[VORN_INFO_TEXT] = {};
        // An empty slot is skipped rather than taken as the end, so entries after a gap still
        // reach the list.
        if (GetVORNInfoList7Entry(i, &id, name) == 0 || id == 0) continue;
        AddElement(list, id, name, id == s->favorite);
    }
}

// Zone 1 is bit 0, so zone 3 tests 1 << 2 = 4. The range test comes first because shifting a
// 32-bit value by 32 or more, or by a negative count, is undefined.
bool InGroup(std::uint32_t mask, int zone) {
    return zone >= 1 && zone <= kZones && (mask & (1u << (zone - 1))) != 0;
}

void FillGroups(HWND hDlg, const ZEL_SONOS* s) {
    const HWND list = GetDlgItem(hDlg, IDC_SONOS_GROUPS);
    for (int i = 0; i < kZones; ++i) {
        int zone = 0;
        char name[VORN_INFO_TEXT] = {};
        // The tile's own zone gets no row, which is why GroupChanged passes over its bit as well.
        if (GetVORNInfoList6Entry(i, &zone, name) == 0 || zone == 0 || zone == s->zone) continue;
        AddElement(list, zone, name, InGroup(s->group, zone));
    }
}

// Both lists are made on the same rectangle, so at most one of them may be visible at a time.
HWND List(HWND hDlg, int id, int kind, const ZEL_SONOS* s, ZEL_EXLVPAINTPROC paint) {
    const RECT rc = {0, 86, 544, 298};
    const ZEL_EXLISTVIEWINI ini{.kind = kind,
                                .openbmp = &s_checkBitmap,
                                .closebmp = &s_uncheckBitmap,
                                .sorted = 1,
                                .ownerselect = s->noToggle,
                                .clickproc = VORN_TouchTone};
    const HWND list = CreateZELEXListviewWindow(hDlg, id, &rc, &ini);
    SetEXLVPaintProc(hDlg, id, paint);
    return list;
}

HWND Button(HWND hDlg, int id, RECT rc) {
    return CreateButtonCtrl(hDlg, &rc, id, "", 0);
}

void Create(HWND hDlg, const ZEL_SONOS* s) {
    // Comes before the controls are made: it sets the tab that the Update functions test and
    // empties the track buffer that is filled further down.
    g_sonos = SonosDialog{.tab = VORN_SONOS_CONTROLTAB, .volume = s->volume};
    char title[ZEL_SONOS_CAPTION];
    TitleText(hDlg, s, title);
    const RECT titleRect = {4, 0, 596, 23};
    CreateStaticCtrl(hDlg, &titleRect, IDC_SONOS_TITLE, title);
    Button(hDlg, IDC_SONOS_CONTROLTAB, {20, 23, 60, 63});
    Button(hDlg, IDC_SONOS_FAVORITETAB, {102, 23, 142, 63});
    Button(hDlg, IDC_SONOS_GROUPTAB, {184, 23, 224, 63});
    Button(hDlg, IDC_SONOS_MUTE, {70, 91, 130, 151});
    ZEL_SLIDERINI volume{.min = 0, .max = 100, .pos = s->volume, .step = 10, .pressproc = VORN_TouchTone};
    const RECT bar = {140, 101, 570, 146};
    CreateZELSliderWindow(hDlg, IDC_SONOS_VOLUME, &bar, &volume);
    SetSLDValueProc(hDlg, IDC_SONOS_VOLUME, DoChangeSonosVolume);
    SetSLDBitmap(hDlg, IDC_SONOS_VOLUME, &s_sonos_slider_bmp, &s_sonos_slider_fmp);
    Button(hDlg, IDC_SONOS_SHUFFLE, {105, 171, 165, 231});
    Button(hDlg, IDC_SONOS_PREVIOUS, {190, 171, 250, 231});
    Button(hDlg, IDC_SONOS_PLAY, {275, 171, 335, 231});
    Button(hDlg, IDC_SONOS_NEXT, {360, 171, 420, 231});
    Button(hDlg, IDC_SONOS_REPEAT, {445, 171, 505, 231});
    const ZEL_SCROLLBARINI scroll{.page_item = 4, .pressproc = VORN_TouchTone};
    CreateZELScrollBarWindow(hDlg, IDC_SONOS_SCROLL, &kScrollArea, &scroll);
    SetSCBBKBitmap(hDlg, IDC_SONOS_SCROLL, &s_transparentBitmap);
    SetSCBThumbBitmap(hDlg, IDC_SONOS_SCROLL, &s_topBitmap, &s_middleBitmap, &s_bottomBitmap);
    VORN_ShowItems(hDlg, {IDC_SONOS_SCROLL}, false);
    SendMessage(List(hDlg, IDC_SONOS_FAVORITES, EXLV_KIND_SINGLE, s, SonosFavoritePaintProc),
                MSG_EXLV_UPDATESCROLL, 0, 0);
    List(hDlg, IDC_SONOS_GROUPS, EXLV_KIND_MULTIPLE, s, SonosGroupPaintProc);
    // Both lists start hidden, in step with the control tab chosen above. SwitchTab hides only the
    // tab it leaves, so it depends on this starting state.
    VORN_ShowItems(hDlg, {IDC_SONOS_FAVORITES, IDC_SONOS_GROUPS}, false);
    SonosGetTrackText(g_sonos.track, s->artist, s->title);
    // The track's three lines fit between the buttons and the OK button, over neither.
    const RECT ok = {0, 300, 600, 346};
    const RECT track = {70, 232, 570, ok.top - 2};
    CreateStaticCtrlC(hDlg, &track, IDC_SONOS_TRACK, g_sonos.track);
    CreateButtonCtrl(hDlg, &ok, IDC_SONOS_OK, GetText(kOkText), 0);
    SetBTBKPictureBlank(hDlg, IDC_SONOS_OK, nullptr);
    VORN_EnterTileDialog(hDlg, IDW_MEDIA);
}

// Needs the controls and the tab set by Create. Previous and next get their enabled and disabled
// pictures before UpdatePlayFlags switches them between the two states.
void InitDialog(HWND hDlg, const ZEL_SONOS* s) {
    g_sonos.font = ZEL_CreateFont(kFontSize);
    TabPictures(hDlg);
    SetBTBitmap(hDlg, IDC_SONOS_PREVIOUS, &s_transparentBitmap, &s_sonos_prev_foc);
    SetBTBitmapDisable(hDlg, IDC_SONOS_PREVIOUS, &s_transparentBitmap, &s_sonos_prev_def);
    SetBTBitmap(hDlg, IDC_SONOS_NEXT, &s_transparentBitmap, &s_sonos_next_foc);
    SetBTBitmapDisable(hDlg, IDC_SONOS_NEXT, &s_transparentBitmap, &s_sonos_next_def);
    UpdatePlay(hDlg, s);
    UpdateMute(hDlg, s);
    UpdateMode(hDlg, s);
    UpdatePlayFlags(hDlg, s);
    FillFavorites(hDlg, s);
    FillGroups(hDlg, s);
}

void Destroy(HWND hDlg) {
    // Stopped before the state is cleared, as a tick after that would send volume 0 to the zone.
    VORN_KillTimer(hDlg, TIMER_SONOS_VOLUME);
    if (g_sonos.font != nullptr) DestroyLogFont(g_sonos.font);
    // Drops the pointer to the freed font and puts the tab back to 0.
    g_sonos = SonosDialog{};
    VORN_LeaveTileDialog(hDlg, IDW_MEDIA);
}

// The scroll bar may still hold the other list's figures, so the list coming into view is asked to
// report its own before the bar is shown.
void ShowList(HWND hDlg, int id) {
    VORN_ShowItems(hDlg, {id}, true);
    SendMessage(GetDlgItem(hDlg, id), MSG_EXLV_UPDATESCROLL, 0, 0);
    VORN_ShowItems(hDlg, {IDC_SONOS_SCROLL}, true);
}

// Hides only what the tab being left had shown. A tap on the current tab therefore hides nothing
// and just refreshes it.
void SwitchTab(HWND hDlg, const ZEL_SONOS* s, int tab) {
    if (g_sonos.tab == VORN_SONOS_CONTROLTAB && tab != VORN_SONOS_CONTROLTAB) ShowControls(hDlg, false);
    if (g_sonos.tab == VORN_SONOS_FAVORITETAB && tab != VORN_SONOS_FAVORITETAB)
        VORN_ShowItems(hDlg, {IDC_SONOS_FAVORITES}, false);
    if (g_sonos.tab == VORN_SONOS_GROUPTAB && tab != VORN_SONOS_GROUPTAB)
        VORN_ShowItems(hDlg, {IDC_SONOS_GROUPS}, false);
    // Stored before the calls below, since TabPictures and the Update functions all go by it.
    g_sonos.tab = tab;
    TabPictures(hDlg);
    if (tab == VORN_SONOS_FAVORITETAB) {
        ShowList(hDlg, IDC_SONOS_FAVORITES);
        return;
    }
    if (tab == VORN_SONOS_GROUPTAB) {
        ShowList(hDlg, IDC_SONOS_GROUPS);
        return;
    }
    UpdateVolume(hDlg, s);
    UpdatePlay(hDlg, s);
    UpdateMode(hDlg, s);
    UpdateMute(hDlg, s);
    VORN_ShowItems(hDlg, {IDC_SONOS_SCROLL}, false);
    ShowControls(hDlg, true);
    // Has to follow ShowControls, which shows all eight controls, including the four that a zone
    // without track control must not offer.
    UpdatePlayFlags(hDlg, s);
}

// The callback gets the whole new mode in either case. With noToggle set the record keeps the old
// mode, so the next tap is worked out from that until the record is updated.
void NewMode(HWND hDlg, ZEL_SONOS* s, int mode) {
    if (s->modeProc != nullptr) s->modeProc(s->tile.channel, mode);
    if (s->noToggle != 0) return;
    s->playMode = mode;
    UpdateMode(hDlg, s);
}

// Off, repeat all, repeat one, off.
int NextRepeat(int mode) {
    // With shuffle on, the mode goes 16, 20, 24 and back to 16: only the bits 4 and 8 change, and
    // shuffle is carried through.
    if ((mode & VORN_SONOS_REPEATALL) != 0) return (mode & ~VORN_SONOS_REPEATALL) | VORN_SONOS_REPEATONE;
    if ((mode & VORN_SONOS_REPEATONE) != 0) return mode & ~(VORN_SONOS_REPEATALL | VORN_SONOS_REPEATONE);
    return (mode | VORN_SONOS_REPEATALL) & ~VORN_SONOS_REPEATONE;
}

void Command(HWND hDlg, ZEL_SONOS* s, WPARAM id) {
    const int channel = s->tile.channel;
    switch (id) {
        case IDC_SONOS_CONTROLTAB:
            SwitchTab(hDlg, s, VORN_SONOS_CONTROLTAB);
            break;
        case IDC_SONOS_FAVORITETAB:
            SwitchTab(hDlg, s, VORN_SONOS_FAVORITETAB);
            break;
        case IDC_SONOS_GROUPTAB:
            SwitchTab(hDlg, s, VORN_SONOS_GROUPTAB);
            break;
        case IDC_SONOS_MUTE:
            // The auto test only ever mutes.
            if (s->muteProc != nullptr && (s->mute == 0 || GetAutoTestState() == 0))
                s->muteProc(channel, s->mute == 0 ? kMuteOn : kMuteOff);
            // Done after the callback, because the command above is chosen from the old mute
            // state.
            if (s->noToggle == 0) {
                s->mute = s->mute == 0 ? 1 : 0;
                UpdateMute(hDlg, s);
            }
            break;
        case IDC_SONOS_PLAY:
            if (s->playStatusProc != nullptr)
                s->playStatusProc(channel, s->playStatus == ZEL_SONOS_PLAYING ? kPauseCommand : kPlayCommand);
            // Only a status up to ZEL_SONOS_PAUSED is swapped here; a higher one keeps its value
            // and its picture, although the command has gone out.
            if (s->noToggle == 0 && s->playStatus <= ZEL_SONOS_PAUSED) {
                s->playStatus = s->playStatus == ZEL_SONOS_PLAYING ? ZEL_SONOS_PAUSED : ZEL_SONOS_PLAYING;
                UpdatePlay(hDlg, s);
            }
            break;
        case IDC_SONOS_PREVIOUS:
            if (s->playStatusProc != nullptr) s->playStatusProc(channel, kPreviousCommand);
            break;
        case IDC_SONOS_NEXT:
            if (s->playStatusProc != nullptr) s->playStatusProc(channel, kNextCommand);
            break;
        case IDC_SONOS_REPEAT:
            NewMode(hDlg, s, NextRepeat(s->playMode));
            break;
        case IDC_SONOS_SHUFFLE:
            // Flips bit 16 alone, so repeat all with 4 becomes 20 and then 4 again.
            NewMode(hDlg, s, s->playMode ^ VORN_SONOS_SHUFFLE);
            break;
        case IDC_SONOS_OK:
            SendMessage(hDlg, MSG_CLOSE, 0, 0);
            break;
        default:
            break;
    }
}

// Only asks for the change and leaves the record alone. A tap on zone 2 with the mask at 5 (zones
// 1 and 3) requests 5 ^ 2 = 7; a second tap, once 7 is in force, requests 5 again.
void ItemClicked(const ZEL_SONOS* s, LPARAM lParam) {
    const int id = static_cast<std::int16_t>(lParam & 0xFFFF);
    // Row ids of favourites start at 1, as FillFavorites skips id 0, while the callback is given
    // one less: row 3 sends 2.
    if (g_sonos.tab == VORN_SONOS_FAVORITETAB && s->favoriteProc != nullptr)
        s->favoriteProc(s->tile.channel, id - 1);
    // A zone past the mask's 32 has no bit to change.
    if (g_sonos.tab == VORN_SONOS_GROUPTAB && s->groupProc != nullptr && id >= 1 && id <= kZones)
        s->groupProc(s->tile.channel, s->group ^ (1u << (id - 1)));
}

// Expects the record to hold the new mask already, with the old one passed in. From 5 to 6 the
// difference is 3, so the rows of zones 1 and 2 get a select message and zone 3 is left alone. The
// title is rebuilt afterwards, as its count may have changed.
void GroupChanged(HWND hDlg, const ZEL_SONOS* s, std::uint32_t before) {
    const std::uint32_t changed = before ^ s->group;
    for (int n = 0; n < kZones; ++n) {
        if ((changed & (1u << n)) == 0 || n == s->zone - 1) continue;
        SendMessage(GetDlgItem(hDlg, IDC_SONOS_GROUPS), MSG_EXLV_SELECTELEMENT, 0, n + 1);
    }
    char title[ZEL_SONOS_CAPTION];
    TitleText(hDlg, s, title);
    SendMessage(GetDlgItem(hDlg, IDC_SONOS_TITLE), MSG_SETTEXT, 0, reinterpret_cast<LPARAM>(title));
}

void StateChanged(HWND hDlg, const ZEL_SONOS* s, WPARAM what) {
    switch (static_cast<int>(what)) {
        case ZEL_SONOS_PLAYCHANGED:
            UpdatePlay(hDlg, s);
            break;
        case ZEL_SONOS_MODECHANGED:
            UpdateMode(hDlg, s);
            break;
        case ZEL_SONOS_VOLUMECHANGED:
            UpdateVolume(hDlg, s);
            break;
        case ZEL_SONOS_MUTECHANGED:
            UpdateMute(hDlg, s);
            break;
        case ZEL_SONOS_TRACKCHANGED:
            Track(hDlg, s);
            break;
        case ZEL_SONOS_FLAGSCHANGED:
            UpdatePlayFlags(hDlg, s);
            break;
        default:
            break;
    }
}

// Any tab but the favourites leads to the group list; that is enough because the scroll bar is
// hidden on the control tab.
void Scroll(HWND hDlg, WPARAM action) {
    const HWND list =
        GetDlgItem(hDlg, g_sonos.tab == VORN_SONOS_FAVORITETAB ? IDC_SONOS_FAVORITES : IDC_SONOS_GROUPS);
    switch (static_cast<int>(action)) {
        case IDS_SCROLL_PAGEUP:
            SendMessage(list, MSG_EXLV_PAGEUP, 0, 0);
            break;
        case IDS_SCROLL_PAGEDOWN:
            SendMessage(list, MSG_EXLV_PAGEDOWN, 0, 0);
            break;
        case IDS_SCROLL_LINEUP:
            SendMessage(list, MSG_EXLV_LINEUP, 0, 0);
            break;
        case IDS_SCROLL_LINEDOWN:
            SendMessage(list, MSG_EXLV_LINEDOWN, 0, 0);
            break;
        default:
            break;
    }
}

void Paint(HWND hDlg, const ZEL_SONOS* s) {
    const HDC hdc = BeginPaint(hDlg);
    SetBkMode(hdc, BM_TRANSPARENT);
    SetPenWidth(hdc, 1);
    // Each divider is a shadow line with a light line beside it, in the middle of the gap between
    // two tab buttons: 80 and 81 lie between 60 and 102, 162 and 163 between 142 and 184.
    for (int x : {80, 162}) {
        SetPenColor(hdc, s->lineshadow_color);
        LineEx(hdc, x, 23, x, 63);
        SetPenColor(hdc, s->linelight_color);
        LineEx(hdc, x + 1, 23, x + 1, 63);
    }
    EndPaint(hDlg, hdc);
}

// The rows of a list from its first visible element down; `row` draws one and returns false to stop.
template <class Row>
int WalkRows(ZEL_EXLISTVIEW* lv, Row row) {
    int top = 0;
    bool first = true;
    // Starts at count, and so draws nothing, when the first visible item is a sub-element. With
    // rows of 53 in a height of 212 it draws at 0, 53, 106 and 159, then stops as top reaches 212.
    for (int i = lv->firstissub == 0 ? lv->firstelement : lv->count; i < lv->count && top < lv->height; ++i) {
        const ZEL_EXLV_ELEMENT* e = EXLV_GetElement(lv, i);
        if (e == nullptr) break;
        // The first row really drawn is written back to the list as its scroll position.
        if (first) {
            lv->firstelement = i;
            lv->firstsub = 0;
            lv->firstissub = 0;
            first = false;
        }
        row(*e, top);
        top += e->height;
    }
    // The y just below the last row, which tells the favourites' painter how much is left to fill;
    // 0 when nothing was drawn.
    return top;
}

void RowText(HDC hdc, const ZEL_EXLISTVIEW* lv, const ZEL_EXLV_ELEMENT& e, int top, int left) {
    // Without a font of its own the text is drawn in whatever font the context has selected.
    if (g_sonos.font != nullptr) SelectFont(hdc, g_sonos.font);
    SetTextColor(hdc, e.flag != 0 ? lv->extextcolor : lv->textcolor);
    RECT rc = {left, top, lv->width, top + e.height};
    DrawTextBidi(hdc, e.name, -1, &rc, DT_SINGLELINE | DT_VCENTER);
}

// The light line is the row's last pixel line, but the shadow line at bottom is already the first
// pixel line of the next row, so a painter must not fill over it.
void RowLines(HDC hdc, const ZEL_EXLISTVIEW* lv, int bottom, const ZEL_SONOS* s) {
    SetPenWidth(hdc, 1);
    SetPenColor(hdc, s->linelight_color);
    LineEx(hdc, 0, bottom - 1, lv->width, bottom - 1);
    SetPenColor(hdc, s->lineshadow_color);
    LineEx(hdc, 0, bottom, lv->width, bottom);
}

const ZEL_SONOS* TileOfList(HWND list) {
    return Tile(GetParent(list));
}

}  // namespace

// The dash goes in only when both parts have text: "A" and "B" give "A - B", while "B" alone stays
// "B". The longest result is 15 + 3 + 52 = 70 bytes, and each strncat is still limited to the room
// left, less the terminator.
void SonosGetTrackText(char (&out)[ZEL_SONOS_TEXT], const char* artist, const char* title) {
    char part[kTitleBytes];
    out[0] = '\0';
    ZEL_CopyText(part, kArtistBytes, artist);
    std::strncat(out, part, sizeof out - 1);
    if (artist != nullptr && artist[0] != '\0' && title != nullptr && title[0] != '\0')
        std::strncat(out, " - ", sizeof out - 1 - std::strlen(out));
    ZEL_CopyText(part, kTitleBytes, title);
    std::strncat(out, part, sizeof out - 1 - std::strlen(out));
}

// Also 0 while no dialog is open.
int SonosCurrentTab() {
    return g_sonos.tab;
}

// Each move of the slider overwrites the waiting value and restarts the wait, so a drag ends in
// one command once the slider rests, not one for each step.
void DoChangeSonosVolume(HWND slider, ZEL_SLIDER* data, int) {
    g_sonos.volume = data->value;
    VORN_RestartTimer(GetParent(slider), TIMER_SONOS_VOLUME, VORN_DIALOG_WAITTICKS);
}

void SonosGroupPaintProc(HWND list, HDC hdc, ZEL_EXLISTVIEW* lv) {
    const ZEL_SONOS* s = TileOfList(list);
    if (s == nullptr) return;
    SetBkMode(hdc, BM_TRANSPARENT);
    SetBrushColor(hdc, lv->exbgcolor);
    // Clears the whole list at once, so unlike the favourites' painter it needs no fill per row or
    // below the last one.
    FillBox(hdc, 0, 0, lv->width, lv->height);
    WalkRows(lv, [&](const ZEL_EXLV_ELEMENT& e, int top) {
        // A mark of 24 is centred in its row: (53 - 24) / 2 puts it 14 below the row's top.
        const BITMAP* mark = e.flag != 0 ? lv->openbmp : lv->closebmp;
        if (mark != nullptr && mark->bmBits != nullptr)
            FillBoxWithBitmap(hdc, kGroupMarkX, top + (e.height - kGroupMarkSize) / 2, kGroupMarkSize,
                              kGroupMarkSize, mark);
        RowText(hdc, lv, e, top, kGroupTextX);
        RowLines(hdc, lv, top + e.height, s);
    });
}

void SonosFavoritePaintProc(HWND list, HDC hdc, ZEL_EXLISTVIEW* lv) {
    const ZEL_SONOS* s = TileOfList(list);
    if (s == nullptr) return;
    SetBkMode(hdc, BM_TRANSPARENT);
    const int bottom = WalkRows(lv, [&](const ZEL_EXLV_ELEMENT& e, int top) {
        // The current favourite gets no fill, so the list's own background stays visible behind it
        // and sets it apart.
        if (e.flag == 0) {
            SetBrushColor(hdc, lv->exbgcolor);
            // Starting 2 down spares the shadow line that the row above drew at this row's top.
            // The fill runs past the row's end by the same 2, which is why the lines are drawn
            // after it.
            FillBox(hdc, 0, top + 2, lv->width, e.height);
        }
        RowText(hdc, lv, e, top, kFavoriteTextX);
        RowLines(hdc, lv, top + e.height, s);
    });
    if (bottom < lv->height) {
        SetBrushColor(hdc, lv->exbgcolor);
        FillBox(hdc, 0, bottom, lv->width, lv->height - bottom);
    }
}

// Messages that break out of the switch, creation and initialisation among them, go on to the
// shared tile dialog handling and then to the default procedure; those that return 0 end here.
LRESULT SonosControlProc(HWND hDlg, int msg, WPARAM wParam, LPARAM lParam) {
    ZEL_SONOS* s = Tile(hDlg);
    if (s == nullptr) return 0;
    switch (msg) {
        case MSG_CREATE:
            Create(hDlg, s);
            break;
        case MSG_INITDIALOG:
            InitDialog(hDlg, s);
            break;
        case MSG_DESTROY:
            Destroy(hDlg);
            return 0;
        case MSG_COMMAND:
            Command(hDlg, s, wParam);
            return 0;
        case MSG_TIMER:
            if (static_cast<int>(wParam) == TIMER_SONOS_VOLUME) {
                // Killing the timer makes it fire once for each wait.
                VORN_KillTimer(hDlg, TIMER_SONOS_VOLUME);
                // Multiplied before dividing, as integer division first would give 0 for
                // everything under 100: 50 becomes 12750 / 100 = 127, and 100 becomes 255.
                if (s->volumeProc != nullptr) s->volumeProc(s->tile.channel, g_sonos.volume * 255 / 100);
            }
            return 0;
        case MSG_EXLV_ITEMCLICKED:
            ItemClicked(s, lParam);
            return 0;
        case MSG_EXLV_SCROLLCHANGED:
            SendMessage(GetDlgItem(hDlg, IDC_SONOS_SCROLL), MSG_SCROLL_CHANGENUM,
                        static_cast<WPARAM>(static_cast<std::int16_t>(wParam)),
                        static_cast<std::int16_t>(lParam));
            // Erases as well, so that the dialog's picture is painted again behind the bar, whose
            // own background is transparent.
            InvalidateRect(hDlg, &kScrollArea, TRUE);
            return 0;
        case MSG_SCROLL_NOTIFY:
            Scroll(hDlg, wParam);
            return 0;
        case MSG_SONOS_STATECHANGED:
            // Here the channel comes in lParam and the kind of change in wParam; the group and
            // favourite messages below carry the channel in wParam. Messages for other zones are
            // dropped.
            if (static_cast<int>(lParam) == s->tile.channel) StateChanged(hDlg, s, wParam);
            return 0;
        case MSG_SONOS_GROUPCHANGED:
            if (static_cast<int>(wParam) == s->tile.channel)
                GroupChanged(hDlg, s, static_cast<std::uint32_t>(lParam));
            return 0;
        case MSG_SONOS_FAVORITECHANGED:
            if (static_cast<int>(wParam) == s->tile.channel)
                SendMessage(GetDlgItem(hDlg, IDC_SONOS_FAVORITES), MSG_EXLV_SELECTELEMENT, 0, lParam);
            return 0;
        case MSG_ERASEBKGND:
            VORN_EraseWithPicture(hDlg, wParam, lParam, &s_bgbmp_sonos);
            return 0;
        case MSG_PAINT:
            Paint(hDlg, s);
            return 0;
        default:
            break;
    }
    if (VORN_TileDialogMessage(hDlg, msg, wParam, lParam)) return 0;
    return DefaultDialogProc(hDlg, msg, wParam, lParam);
}

int SonosControlDialog(HWND hTile, ZEL_SONOS* sonos, const char* caption) {
    return VORN_RunTileDialog(hTile, IDW_MEDIA, VORN_SONOS_DIALOGRECT, caption, sonos, SonosControlProc);
}

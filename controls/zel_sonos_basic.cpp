// controls/zel_sonos_basic.cpp
#include "zel_sonos_basic.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "bidi.h"
#include "winlist.h"
#include "zel_partbmp.h"
#include "zel_provided.h"
#include "zel_tile_areas.h"

// Keeps the state of one speaker zone and shows it as a tile with an icon, a caption and a dialog
// key. The setters at the end send messages; Status stores the value in the window's record, and
// Refresh redraws the tile where the look depends on it and tells the media dialog. A pen lift
// goes the other way: it calls the play callback or opens the dialog with the record itself.
// Bitmaps and colours come from one skin shared by all tiles, which must be loaded before a tile
// is created.
ZEL_SONOSDEFAULT sonosDefault;

namespace {

constexpr ZEL_CONTROLCLASS kSonosClass = {
    .name = "zelsonos",
    .proc = ZELSonosProc,
    .whiteBackground = false,
};
constexpr unsigned kHandled =
    ZEL_TILE_PAINTPROC | ZEL_TILE_BKCOLOR | ZEL_TILE_BKPICTURE | ZEL_TILE_LINECOLOR | ZEL_TILE_BKPICTUREDIS;
constexpr int kZoneBits = 32;

const std::vector<ZEL_SKINROW>& Skin() {
    // Built once, on first use. The rows hold addresses inside sonosDefault, so loading and
    // unloading work on the same fields.
    static const std::vector<ZEL_SKINROW> rows = [] {
        ZEL_SONOSDEFAULT& d = sonosDefault;
        std::vector<ZEL_SKINROW> r = {
            {"bgbmpfile", &d.tile.bgbmp, 0},          {"bgbmpfiledis", &d.tile.bgbmpdis, 0},
            {"midbmpfile_play_def", &d.playdef, 0},   {"midbmpfile_play_foc", &d.play, 0},
            {"midbmpfile_pause_def", &d.pausedef, 0}, {"midbmpfile_pause_foc", &d.pause, 0},
            {"midbmpfile_stop_def", &d.stopdef, 0},   {"midbmpfile_stop_foc", &d.stop, 0},
            {"rightarrow_file", &d.arrowstrip, 0},
        };
        ZEL_TileStandardRows(&r, &d.tile, false);
        ZEL_TileDividerRows(&r, &d.lineshadow, &d.linelight);
        return r;
    }();
    return rows;
}

void Init(HWND hwnd, ZEL_SONOS* s, const ZEL_SONOSINI& ini) {
    const ZEL_SONOSDEFAULT& d = sonosDefault;
    ZEL_TileInit(hwnd, &s->tile, d.tile,
                 {.channel = ini.channel,
                  .toneproc = ini.toneProc,
                  .bkpicture = ini.bgbmpfile,
                  .fgpicture = nullptr,
                  .captionInset = 0});
    ZEL_TileAreasInit(&s->tile);
    // All low bits set until the device reports its flags. As 255 is not ZEL_SONOS_NOTRACKCONTROL,
    // a playing zone shows pause at first.
    s->playFlags = 255;
    // Kept one higher than the bit number; SetGroup takes the 1 off again.
    s->zone = ini.zone + 1;
    s->favorite = 1;
    s->noToggle = ini.noToggle;
    s->play = d.play.bmp;
    s->playdis = d.playdef.bmp;
    s->pause = d.pause.bmp;
    s->stop = d.stop.bmp;
    // Points at the skin's own bitmap and not at a copy, so it is valid only as long as the skin
    // is loaded. Without pixels the tile gets null.
    s->arrow = d.arrow.bmBits != nullptr ? &sonosDefault.arrow : nullptr;
    s->lineshadow_color = d.lineshadow;
    s->linelight_color = d.linelight;
    s->playStatusProc = ini.playStatusProc;
    s->modeProc = ini.modeProc;
    s->muteProc = ini.muteProc;
    s->volumeProc = ini.volumeProc;
    s->groupProc = ini.groupProc;
    s->favoriteProc = ini.favoriteProc;
}

const BITMAP* PlayIcon(const ZEL_SONOS* s) {
    // The icon shows what a press would do. Stopped, paused and ZEL_SONOS_REPORTED all offer play.
    if (s->playStatus != ZEL_SONOS_PLAYING) return s->play;
    // The flags are compared as a whole: 128 gives stop, while 255 gives pause.
    return s->playFlags == ZEL_SONOS_NOTRACKCONTROL ? s->stop : s->pause;
}

void DrawCaption(HDC hdc, HWND hwnd, const ZEL_SONOS* s, gal_pixel colour) {
    // A copy, because the drawing call takes a pointer to the caption rectangle and the record is
    // const here.
    ZEL_TILE shown = s->tile;
    char text[ZEL_SONOS_CAPTION];
    ZEL_SonosCaption(text, GetWindowCaption(hwnd), s->groupCount);
    if (text[0] == '\0') return;
    SetBkMode(hdc, BM_TRANSPARENT);
    if (shown.captionfont != nullptr) SelectFont(hdc, shown.captionfont);
    SetTextColor(hdc, colour);
    DrawTextBidi(hdc, text, -1, &shown.captionrc, static_cast<UINT>(shown.textformat));
}

// Builds the look from back to front: background, icon, arrow, lines, caption. The status is a
// parameter and not read from the tile, so that DrawNormal can ask for the released look.
void DrawLook(HDC hdc, HWND hwnd, const ZEL_SONOS* s, int status) {
    const ZEL_TILE& t = s->tile;
    const bool disabled = status == ZELBST_DISABLED;
    if (disabled)
        ZEL_TileBack(hdc, &t, t.bgbmpdis.bmp, t.bgcolordis);
    else
        ZEL_TileBack(hdc, &t, t.bgbmp.bmp, t.bgcolor);
    ZEL_TileIcon(hdc, &t, disabled ? s->playdis : PlayIcon(s));
    ZEL_TilePicture(hdc, ZEL_TILE_DIALOGKEY, s->arrow);
    ZEL_TileTopLine(hdc, &t, t.linecolordis);
    ZEL_TileDividers(hdc, &t, s->lineshadow_color, s->linelight_color);
    // A disabled tile keeps its own caption colour even while the zone plays.
    const gal_pixel caption = disabled                             ? t.captiondis
                              : s->playStatus == ZEL_SONOS_PLAYING ? t.captionon
                                                                   : t.captionoff;
    DrawCaption(hdc, hwnd, s, caption);
    if (status != ZELBST_PRESSED) return;
    // The pressed area alone is highlighted, the rest keeps the normal look.
    ZEL_TileAreaHighlight(hdc, &t, s->buttonindex);
    // The highlight was laid over the finished tile, so what stands in the pressed area is drawn
    // again on top: icon and caption here, the arrow for the dialog key below.
    if (s->buttonindex == ZEL_AREA_COMMAND) {
        ZEL_TileIcon(hdc, &t, PlayIcon(s));
        DrawCaption(hdc, hwnd, s, caption);
    }
    if (s->buttonindex == ZEL_AREA_DIALOG) ZEL_TilePicture(hdc, ZEL_TILE_DIALOGKEY, s->arrow);
}

void Draw(HDC hdc, HWND hwnd, const void* record) {
    const auto* s = static_cast<const ZEL_SONOS*>(record);
    DrawLook(hdc, hwnd, s, s->tile.status);
}

void DrawNormal(HDC hdc, HWND hwnd, const void* record) {
    // Ignores the tile's own status; Refresh composes the tile with it.
    DrawLook(hdc, hwnd, static_cast<const ZEL_SONOS*>(record), ZELBST_NORMAL);
}

// A play status or group is drawn at once; every change is told to the open dialog.
void Refresh(HWND hwnd, const ZEL_SONOS* s, int kind) {
    // Other kinds, such as volume or title, change nothing visible on the tile and only reach the
    // dialog.
    if (kind == ZEL_SONOS_PLAYCHANGED) ZEL_TileCompose(hwnd, &s->tile, s->tile.linehigh, DrawNormal, s);
    ZEL_TileTellDialog(IDW_MEDIA, MSG_SONOS_STATECHANGED, static_cast<WPARAM>(kind), s->tile.channel);
}

void SetGroup(HWND hwnd, ZEL_SONOS* s, std::uint32_t mask) {
    // Kept for the dialog, which gets the old mask by message and can read the new one from the
    // record.
    const std::uint32_t previous = s->group;
    s->group = mask;
    const int own = s->zone - 1;
    // Takes the tile's own zone out of the count. With own 1 and mask 11 (bits 0, 1 and 3), 9 is
    // left and the count is 2. The range test also keeps the shift within 32 bits; a zone outside
    // it removes nothing.
    const std::uint32_t others = own >= 0 && own < kZoneBits ? mask & ~(1u << own) : mask;
    s->groupCount = std::popcount(others);
    // Sent as a play change although the play status is the same, because that kind redraws the
    // tile and the caption shows the count. groupCount must be set before this.
    Refresh(hwnd, s, ZEL_SONOS_PLAYCHANGED);
    ZEL_TileTellDialog(IDW_MEDIA, MSG_SONOS_GROUPCHANGED, static_cast<WPARAM>(s->tile.channel),
                       static_cast<LPARAM>(previous));
}

// A null text changes nothing; a long one is cut at a character's end.
void SetText(HWND hwnd, ZEL_SONOS* s, char (&field)[ZEL_SONOS_TEXT], WPARAM text) {
    if (text == 0) return;
    // The field is passed as a reference to an array, so sizeof gives its 255 bytes and not the
    // size of a pointer.
    ZEL_CopyText(field, sizeof field, reinterpret_cast<const char*>(text));
    Refresh(hwnd, s, ZEL_SONOS_TRACKCHANGED);
}

int InRange(WPARAM value, int low, int high) {
    const int v = static_cast<int>(value);
    // A value outside the range becomes 0 and is not clamped: a volume of 101 is stored as 0, and
    // a play status of 4 as stopped.
    return v >= low && v <= high ? v : 0;
}

// The values the device reports; false for another message.
bool Status(HWND hwnd, ZEL_SONOS* s, int msg, WPARAM wParam, LPARAM lParam) {
    // The two excluded messages lie inside the number range but travel from the tile to the
    // dialog, so they are no reports.
    if (msg < MSG_SONOS_SETPLAYSTATUS || msg > MSG_SONOS_SETFAVORITE || msg == MSG_SONOS_GROUPCHANGED ||
        msg == MSG_SONOS_FAVORITECHANGED)
        return false;
    // When the tile does not take the report, the message still counts as handled and the record
    // stays as it was.
    if (!ZEL_TileTakeStatus(&s->tile, lParam)) return true;
    switch (msg) {
        case MSG_SONOS_SETPLAYSTATUS:
            s->playStatus = InRange(wParam, ZEL_SONOS_PLAYING, ZEL_SONOS_REPORTED);
            Refresh(hwnd, s, ZEL_SONOS_PLAYCHANGED);
            break;
        case MSG_SONOS_SETPLAYMODE:
            // Only the low byte is kept, so 0x110 is stored as 16.
            s->playMode = static_cast<int>(wParam & 0xFF);
            Refresh(hwnd, s, ZEL_SONOS_MODECHANGED);
            break;
        case MSG_SONOS_SETMUTE:
            s->mute = InRange(wParam, 0, 1);
            Refresh(hwnd, s, ZEL_SONOS_MUTECHANGED);
            break;
        case MSG_SONOS_SETVOLUME:
            s->volume = InRange(wParam, 0, 100);
            Refresh(hwnd, s, ZEL_SONOS_VOLUMECHANGED);
            break;
        case MSG_SONOS_SETTITLE:
            SetText(hwnd, s, s->title, wParam);
            break;
        case MSG_SONOS_SETARTIST:
            SetText(hwnd, s, s->artist, wParam);
            break;
        case MSG_SONOS_SETPLAYFLAGS:
            s->playFlags = static_cast<int>(wParam);
            Refresh(hwnd, s, ZEL_SONOS_FLAGSCHANGED);
            break;
        case MSG_SONOS_SETGROUP:
            SetGroup(hwnd, s, static_cast<std::uint32_t>(wParam));
            break;
        default:  // MSG_SONOS_SETFAVORITE, the one message left
            s->favorite = static_cast<int>(wParam);
            // The favourite has a message of its own and does not go through Refresh, so nothing
            // is redrawn.
            ZEL_TileTellDialog(IDW_MEDIA, MSG_SONOS_FAVORITECHANGED, static_cast<WPARAM>(s->tile.channel),
                               static_cast<LPARAM>(s->favorite));
            break;
    }
    return true;
}

// A non-null callback replaces its slot; false for another message.
bool SetProc(ZEL_SONOS* s, int msg, WPARAM proc) {
    if (msg < MSG_SONOS_SETPLAYSTATUSPROC || msg > MSG_SONOS_SETFAVORITEPROC) return false;
    // Null is swallowed without effect, so a callback can be replaced by message but not removed.
    if (proc == 0) return true;
    const auto value = reinterpret_cast<ZEL_SONOSPROC>(proc);
    switch (msg) {
        case MSG_SONOS_SETPLAYSTATUSPROC:
            s->playStatusProc = value;
            break;
        case MSG_SONOS_SETMODEPROC:
            s->modeProc = value;
            break;
        case MSG_SONOS_SETMUTEPROC:
            s->muteProc = value;
            break;
        case MSG_SONOS_SETVOLUMEPROC:
            s->volumeProc = value;
            break;
        case MSG_SONOS_SETGROUPPROC:
            // The group callback takes an unsigned mask and has its own type, so it is cast from
            // the raw parameter and not from value.
            s->groupProc = reinterpret_cast<ZEL_SONOSGROUPPROC>(proc);
            break;
        default:
            s->favoriteProc = value;
            break;
    }
    return true;
}

// Ends a press according to the area it began in. The dialog key opens the dialog and leaves the
// play status alone; the command area calls the callback and may toggle.
void Lift(HWND hwnd, ZEL_SONOS* s, LPARAM pos) {
    bool inside = false;
    const int area = ZEL_TileAreaLift(hwnd, &s->tile, &s->buttonindex, pos, &inside);
    if (area == ZEL_AREA_DIALOG) {
        ZEL_Neighbours().sonosControlDialog(hwnd, s, GetWindowCaption(hwnd));
        return;
    }
    if (area != ZEL_AREA_COMMAND) return;
    if (inside) ZEL_TileNotify(hwnd, ZELBN_CLICKED);
    // Read before the callback, which could change the status itself. The callback gets the state
    // before the press, 1 for playing, and the toggle below starts from the same state.
    const bool playing = s->playStatus == ZEL_SONOS_PLAYING;
    if (s->playStatusProc != nullptr) s->playStatusProc(s->tile.channel, playing ? 1 : 0);
    // With noToggle set, the status waits for the device's report. Otherwise playing becomes
    // paused, and any other status becomes playing.
    if (s->noToggle == 0) s->playStatus = playing ? ZEL_SONOS_PAUSED : ZEL_SONOS_PLAYING;
}

LRESULT Message(HWND hwnd, ZEL_SONOS* s, int msg, WPARAM wParam, LPARAM lParam) {
    ZEL_TILE& t = s->tile;
    // Reports and callback changes end here; the remaining messages go on to the pen handling and
    // then to the shared tile code.
    if (Status(hwnd, s, msg, wParam, lParam) || SetProc(s, msg, wParam)) return 0;
    switch (msg) {
        case MSG_LBUTTONDOWN:
            ZEL_TileAreaPress(hwnd, &t, &s->buttonindex, lParam, t.status != ZELBST_NORMAL);
            return 0;
        case MSG_LBUTTONUP:
            Lift(hwnd, s, lParam);
            return 0;
        case MSG_KILLFOCUS:
            // Forgets the pressed area, then leaves the switch so that the shared tile code sees
            // the lost focus too.
            s->buttonindex = ZEL_AREA_NONE;
            break;
        case MSG_TIMER:
            return 0;
        default:
            break;
    }
    if (ZEL_TileMessage(hwnd, &t, kHandled, Draw, msg, wParam, lParam)) return 0;
    return DefaultControlProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Writes the caption alone for a count of 0 or less, else the caption and the count. A null
// caption with a count of 2 gives " + 2".
void ZEL_SonosCaption(char (&out)[ZEL_SONOS_CAPTION], const char* caption, int groupCount) {
    if (groupCount <= 0) {
        ZEL_CopyText(out, sizeof out, caption);
        return;
    }
    // The 16 extra bytes hold " + ", up to ten digits and the terminator, 14 in all. The text is
    // formed here in full and then cut to fit out.
    char whole[ZEL_TILE_CAPTION + 16];
    std::snprintf(whole, sizeof whole, "%s + %d", caption != nullptr ? caption : "", groupCount);
    ZEL_CopyText(out, sizeof out, whole);
}

BOOL RegisterZELSonosControl() {
    return ZEL_RegisterClass(kSonosClass);
}

BOOL UnregisterZELSonosControl() {
    return ZEL_UnregisterClass(kSonosClass);
}

HWND CreateZELSonosWindow(HWND hParent, int id, const RECT* rc, const ZEL_SONOSINI* pAddData) {
    // The tests keep a null record from being read here; the null itself is passed on to
    // ZEL_TileCreate.
    return ZEL_TileCreate(kSonosClass, hParent, id, rc, pAddData, pAddData ? pAddData->caption : nullptr,
                          pAddData ? pAddData->style : 0);
}

LRESULT ZELSonosProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_SONOS, const ZEL_SONOSINI> kLife = {
        .init = Init,
        .release = [](HWND h, ZEL_SONOS* s) { ZEL_TileFree(h, &s->tile); },
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_Sonos_UIInit(int style) {
    // Drops the arrow of an earlier style, so the function can be called again for another one. On
    // the first call the bitmap is still all zero.
    UnloadBitmap(&sonosDefault.arrow);
    sonosDefault.arrow = BITMAP{};
    ZEL_LoadSkin("SONOS", "sonos_", style, Skin());
    // Has to follow ZEL_LoadSkin, which fills in the strip's file name through the row
    // "rightarrow_file".
    LoadPartBMPFromFile(&sonosDefault.arrow, 0, sonosDefault.arrowstrip.file);
    ZEL_TileLoadFonts(&sonosDefault.tile);
}

void ZEL_Sonos_UIDeInit() {
    ZEL_TileUnloadSkin(&sonosDefault.tile, Skin());
    // The arrow is cut from the strip and has no row in Skin(), so it needs its own release.
    // Clearing it makes bmBits null, which Init tests.
    UnloadBitmap(&sonosDefault.arrow);
    sonosDefault.arrow = BITMAP{};
}

int SetSONOSPlayStatus(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_SONOS_SETPLAYSTATUS, static_cast<WPARAM>(value), feedback);
}

int SetSONOSPlayMode(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_SONOS_SETPLAYMODE, static_cast<WPARAM>(value), feedback);
}

int SetSONOSMute(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_SONOS_SETMUTE, static_cast<WPARAM>(value), feedback);
}

int SetSONOSVolume(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_SONOS_SETVOLUME, static_cast<WPARAM>(value), feedback);
}

int SetSONOSPlayFlags(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_SONOS_SETPLAYFLAGS, static_cast<WPARAM>(value), feedback);
}

int SetSONOSGroup(HWND hTile, int value, int feedback) {
    // Goes through 32 bits unsigned first, so that a mask with bit 31 set is not sign-extended in
    // a wider WPARAM.
    return ZEL_TileSet(hTile, MSG_SONOS_SETGROUP, static_cast<WPARAM>(static_cast<std::uint32_t>(value)),
                       feedback);
}

int SetSONOSFavorite(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_SONOS_SETFAVORITE, static_cast<WPARAM>(value), feedback);
}

int SetSONOSTitle(HWND hTile, const char* text, int feedback) {
    // The message carries only the pointer. SetText copies the characters when it is handled, so
    // the text must stay valid until then; a null text leaves the old title.
    return ZEL_TileSet(hTile, MSG_SONOS_SETTITLE, reinterpret_cast<WPARAM>(text), feedback);
}

int SetSONOSArtist(HWND hTile, const char* text, int feedback) {
    return ZEL_TileSet(hTile, MSG_SONOS_SETARTIST, reinterpret_cast<WPARAM>(text), feedback);
}

// controls/zel_arm_basic.cpp
#include "zel_arm_basic.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <deque>
#include <iterator>
#include <string>
#include <tuple>

#include "bidi.h"
#include "langtext.h"
#include "pf_console.h"
#include "winlist.h"
#include "zel_provided.h"

// Runs the arming tile: it shows the mode in force, lets the user choose another and overlays
// countdowns. Init copies the loaded skin into each tile's record; afterwards Message routes pen,
// timer and panel messages to handlers that change the record and mostly invalidate the window, so
// that Paint draws the new state. A choice goes through QuickRequest, or through the PIN dialog
// when that declines. With sending enabled, a request leaves armmode alone, and the panel's state
// report changes it. Arming, refusal and hold share one ticker, which KeepTicking must re-evaluate
// after they change.
ZEL_ARMDEFAULT armDefault;

namespace {

constexpr ZEL_CONTROLCLASS kArmClass = {
    .name = "zelarm",
    .proc = ZELArmProc,
    .whiteBackground = false,
};
constexpr unsigned kTickTicks = 100, kCarouselTicks = 300;
// Lies outside the marks 1 to 6 of the zones, so a press made during the arming countdown
// highlights no zone and ButtonIndex does not take it for one.
constexpr int kCountdownPress = 7;
constexpr int kNoZone = -1;
// The zone numbers index both the zones array and, plus one, the pressed field, where 0 stands for
// no press.
constexpr int kFaceZone = 3, kLeftZone = 4, kRightZone = 5;
constexpr int kBackZone = 0, kMiddleZone = 1, kForwardZone = 2;
constexpr int kPowerMissing = 0x20000, kBattery = 0x200000;
constexpr int kStateModeBits = 0x0F;
constexpr int kTextArming = 567, kTextDecodingError = 566, kTextIncorrectPin = 565;
constexpr int kDecodingError = 2;
constexpr unsigned kMsgNoKeyboard = 80;
// The countdown overlay.
constexpr int kBoxLeft = 10, kBoxSide = 70, kBoxRound = 35;
constexpr RECT kTimeRect = {15, 15, 75, 75};
constexpr int kLabelLeft = 85, kLabelTop = 25, kLabelRightInset = 10;
constexpr gal_pixel kDimming = 0x60090E14;
constexpr gal_pixel kBoxPen = 0xFFFFFFFF, kBoxFill = 0xFF22364D;
constexpr RECT kBoxFillRect = {20, 28, 70, 62};

struct OfferedMode {
    int bit, mode;
};
// Pairs a bit of armModes with the mode it offers. The order here is the order in which Init puts
// the modes into the browsing list.
constexpr OfferedMode kOffered[] = {{1, ZEL_ARM_AWAY}, {2, ZEL_ARM_HOME}, {4, ZEL_ARM_FOURTH}};

// Built once, on the first call. The rows point at fields of armDefault, so loading the skin
// through them fills the defaults that Init later copies.
const std::vector<ZEL_SKINROW>& Skin() {
    static const std::vector<ZEL_SKINROW> rows = [] {
        ZEL_ARMDEFAULT& d = armDefault;
        std::vector<ZEL_SKINROW> r = {
            {"bgbmpfile", &d.tile.bgbmp, 0},
            {"bgbmpfiledis", &d.tile.bgbmpdis, 0},
            {"leftarrowfile", &d.leftarrow, 0},
            {"rightarrowfile", &d.rightarrow, 0},
        };
        // The positions must agree with LookOf, which unpacks the same five entries by index, and
        // with the array sizes in armDefault.
        constexpr const char* kNames[] = {"awaymode", "homemode", "notitymode", "disarm", "mixedmode"};
        // The rows keep c_str() pointers into these strings. A deque does not move its elements on
        // push_back, whereas a growing vector would leave earlier pointers dangling. It is static
        // so that the names live as long as the rows.
        static std::deque<std::string> names;
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            for (auto [suffix, look] : {std::pair{"", &d.plain}, {"foc", &d.foc}, {"def", &d.def}}) {
                // The third loop name with "foc" gives "midbmpfile_notitymodefoc", which fills
                // foc[2].
                names.push_back(std::string("midbmpfile_") + kNames[i] + suffix);
                r.push_back({names.back().c_str(), &(*look)[i], 0});
            }
        }
        r.push_back({"countdownbmp", &d.countdown, 0});
        r.push_back({"linelight_color", &d.linelight, 0x31415A});
        r.push_back({"lineshadow_color", &d.lineshadow, 0x101C29});
        ZEL_TileStandardRows(&r, &d.tile, false);
        return r;
    }();
    return rows;
}

ZEL_ARMLOOK LookOf(const std::array<ZEL_SKINPICTURE, 5>& p) {
    return {p[0].bmp, p[1].bmp, p[2].bmp, p[3].bmp, p[4].bmp};
}

// A value that is none of the four named modes gets the mixed picture, so a combined state still
// has something to show.
BITMAP* Picture(const ZEL_ARMLOOK& look, int mode) {
    switch (mode) {
        case ZEL_ARM_DISARM:
            return look.disarm;
        case ZEL_ARM_AWAY:
            return look.away;
        case ZEL_ARM_HOME:
            return look.home;
        case ZEL_ARM_FOURTH:
            return look.fourth;
        default:
            return look.mixed;
    }
}

// With armModes 5, the modes of bits 1 and 4 are offered and ZEL_ARM_HOME is not. Disarm has no
// bit here, so callers have to allow for it themselves.
bool Offered(int armModes, int mode) {
    return std::any_of(std::begin(kOffered), std::end(kOffered),
                       [&](const OfferedMode& o) { return o.mode == mode && (armModes & o.bit) != 0; });
}

// Icons are squares of side n, centred in a third or a half of the width. For a 300 x 120 tile
// with linehigh 4 and captionhigh 30, m is 38, b 106 and n 68; a third is 100 wide, so l is 16 and
// the first icon spans 16 to 84. In halves of 150, k is 41.
void Layout(ZEL_ARM* a) {
    const int w = a->width, h = a->height, lh = a->linehigh, ch = a->captionhigh;
    const int t = w / 3, half = w / 2, m = lh + ch + 4, b = h - 14, n = b - m;
    const int l = (t - n) / 2, k = (half - n) / 2, top = lh + ch;
    a->clientrc = {0, 0, w, h};
    a->captionrc = {4, lh, w, lh + ch - 1};
    // Entries 0 to 2 serve the open carousel, 3 the closed face and 4 and 5 the two buttons. Zones
    // use the same numbering.
    a->icons = {{{l, m, l + n, b},
                 {t + 1 + l, m, t + 1 + l + n, b},
                 {w - t + l, m, w - t + l + n, b},
                 {t + 1 + l, m, t + 1 + l + n, b},
                 {k, m, k + n, b},
                 {w - k - n, m, w - k, b}}};
    a->zones = {{{0, top, t, h},
                 {t + 1, top, 2 * t + 1, h},
                 {w - t, top, w, h},
                 {0, 0, w, h},
                 {0, top, half - 1, h},
                 {w - half, top, w, h}}};
}

void Init(HWND hwnd, ZEL_ARM* a, const ZEL_ARMINI& ini) {
    const ZEL_ARMDEFAULT& d = armDefault;
    a->channel = ini.channel;
    a->sendEnable = ini.sendEnable;
    a->style = GetWindowStyle(hwnd);
    a->armModes = ini.armModes & 0xFFFF;
    a->armmode = ZEL_ARM_DISARM;
    a->dictId = ini.dictId;
    a->dictKey = ini.dictKey;
    a->enabled = (a->style & WS_DISABLED) == 0;
    a->toneproc = ini.toneproc;
    a->armproc = ini.armproc;
    a->linehigh = d.tile.linehigh;
    a->captionhigh = d.tile.captionhigh;
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    a->width = wr.right - wr.left;
    a->height = wr.bottom - wr.top;
    // Layout reads width, height, linehigh and captionhigh, so all four must be set by now.
    Layout(a);
    ZEL_SlotSet(&a->bgbmp, d.tile.bgbmp.bmp);
    ZEL_SlotSet(&a->bgbmpdis, d.tile.bgbmpdis.bmp);
    a->bgcolor = d.tile.bgcolor;
    a->pushcolor = d.tile.bgcolorhighlight;
    a->linecolor = d.tile.linecolor;
    a->bgcolordis = d.tile.bgcolordis;
    a->lineshadow = d.lineshadow;
    a->linelight = d.linelight;
    a->labelcolor = d.tile.labelon;
    a->font = d.tile.captionfont;
    a->plain = LookOf(d.plain);
    a->foc = LookOf(d.foc);
    a->def = LookOf(d.def);
    a->leftarrow = d.leftarrow.bmp;
    a->rightarrow = d.rightarrow.bmp;
    a->countdown = d.countdown.bmp;
    // Disarm is in the list whatever the channel offers, so modecount is at least 1 and the modulo
    // steps in Lift have a valid divisor.
    a->modes[0] = ZEL_ARM_DISARM;
    a->modecount = 1;
    int single = 0, offered = 0;
    for (const OfferedMode& o : kOffered) {
        if ((a->armModes & o.bit) == 0) continue;
        single = o.mode;
        ++offered;
        a->modes[static_cast<std::size_t>(a->modecount++)] = o.mode;
    }
    // With exactly one arm mode there is nothing to browse, so the tile becomes a disarm and arm
    // button pair. Only in this case is single meaningful; otherwise it holds just the last mode
    // offered.
    if (offered == 1) {
        a->armtype = ZEL_ARM_BUTTONS;
        a->leftmode = ZEL_ARM_DISARM;
        a->rightmode = single;
    }
}

// Undoes what the record holds outside itself: the two background slots, both timers and the entry
// that Press adds with CLAddWindow, which may still be there if the tile goes during a press.
void Release(HWND hwnd, ZEL_ARM* a) {
    ZEL_SlotRelease(&a->bgbmp);
    ZEL_SlotRelease(&a->bgbmpdis);
    ZEL_TileKillTimer(hwnd, TIMER_ARM_TICK);
    ZEL_TileKillTimer(hwnd, TIMER_ARM_CAROUSEL);
    CLDeleteWindow(hwnd);
}

void Invalidate(HWND hwnd, bool erase = true) {
    InvalidateRect(hwnd, nullptr, erase ? TRUE : FALSE);
}

// Milliseconds left of a running timer; 0 when it is over or not running.
std::uint64_t Left(const ZEL_ARMTIMER& t) {
    const std::uint64_t now = GUI_NowMs();
    // The comparison comes before the subtraction because the values are unsigned: an end time
    // already past would otherwise wrap to a huge remainder.
    return t.running != 0 && t.endms > now ? t.endms - now : 0;
}
// Whole seconds shown: the first second shows the full length.
int SecondsLeft(const ZEL_ARMTIMER& t) {
    // Rounds up: 4001 ms left shows 5, 4000 shows 4, and 1 ms still shows 1, so 0 appears only
    // once the time is over.
    return static_cast<int>((Left(t) + 999) / 1000);
}
// The tile ticks only while one of its countdowns runs.
void KeepTicking(HWND hwnd, const ZEL_ARM* a) {
    const bool counting = a->arming.running != 0 || a->refusal.running != 0 || a->hold.running != 0;
    ZEL_KeepTimer(hwnd, TIMER_ARM_TICK, kTickTicks, counting);
}
void Start(ZEL_ARMTIMER* t, int seconds) {
    t->running = 1;
    t->seconds = seconds;
    // Widened before multiplying, so the product is formed in 64 bits. The end is kept as a point
    // in time, which means late or lost ticks do not lengthen the countdown.
    t->endms = GUI_NowMs() + static_cast<std::uint64_t>(seconds) * 1000;
}
void Stop(ZEL_ARMTIMER* t) {
    *t = {};
}

// Keeps the three layouts apart, since their zones overlap in the one array. The face zone covers
// the whole tile and would otherwise compete with the others.
bool ZoneOfLayout(int armtype, int zone) {
    switch (armtype) {
        case ZEL_ARM_OPEN:
            return zone >= kBackZone && zone <= kForwardZone;
        case ZEL_ARM_BUTTONS:
            return zone == kLeftZone || zone == kRightZone;
        default:
            return zone == kFaceZone;
    }
}

// The zone of the layout under the point (client coordinates), or the pressed one.
int ButtonIndex(const ZEL_ARM* a, int x, int y) {
    // While a zone is held it wins over the position, so a pen that slides away still releases the
    // zone it pressed. The position decides when nothing is pressed, when the mark is
    // kCountdownPress, or when the layout changed during the press.
    const int pressed = a->pressed - 1;
    if (a->pressed >= 1 && a->pressed <= 6 && ZoneOfLayout(a->armtype, pressed)) return pressed;
    for (int zone = 0; zone < 6; ++zone)
        if (ZoneOfLayout(a->armtype, zone) &&
            ZEL_StrictlyInside(a->zones[static_cast<std::size_t>(zone)], x, y))
            return zone;
    return kNoZone;
}

// ---- requests ----

struct Secrets {
    std::uint8_t pin[ZEL_ARM_PIN + 1];  // terminated for the command's length check
    std::uint8_t key[ZEL_ARM_KEY];
    // Wipes the PIN and key on every way out of the functions that hold them, early returns
    // included. OPENSSL_cleanse is used because a plain memset just before the end of an object's
    // life may be optimised away.
    ~Secrets() { OPENSSL_cleanse(this, sizeof *this); }
};

// Only the result counts: the key is fetched to learn whether there is one, and the copy is wiped
// on return.
bool HasKey(const ZEL_ARM* a) {
    Secrets s{};
    return ZEL_Neighbours().dictionaryCfgGetKey(a->dictId, a->dictKey, s.key) == 1;
}

bool HoldRunning(const ZEL_ARM* a) {
    return Left(a->hold) > 0;
}

// The mode sent with the PIN the panel confirmed, without asking for it again; false when the
// request needs the PIN dialog.
bool QuickRequest(ZEL_ARM* a, int mode) {
    if (!HoldRunning(a)) return false;
    int last = 0;
    if (ZEL_Neighbours().dictionaryCfgGetArmMode(a->dictId, a->dictKey, &last) != 1) return false;
    // A change between disarm and an arm mode always asks for the PIN.
    if ((last == ZEL_ARM_DISARM) != (mode == ZEL_ARM_DISARM) || a->armproc == nullptr) return false;
    std::uint32_t value = 0;
    if (ZEL_Neighbours().dictionaryCfgGetValue(a->dictId, a->dictKey, &value) != 1) return false;
    Secrets s{};
    if (ZEL_Neighbours().dictionaryCfgGetArmPin(a->dictId, a->dictKey, s.pin) != 1) return false;
    if (ZEL_Neighbours().dictionaryCfgGetKey(a->dictId, a->dictKey, s.key) != 1) return false;
    // Everything that can fail has been read by now, so a false return leaves no half-made request
    // in the dictionary. The request is recorded before armproc runs.
    ZEL_Neighbours().dictionaryCfgSetArmRequest(a->dictId, a->dictKey, s.pin, mode, a->channel);
    // The callback gets the mode's index from ZEL_ArmModeIndex, not the mode value. PIN and key
    // point into s, which is wiped on return, so the callback must copy whatever it needs later.
    a->armproc(a->channel, reinterpret_cast<const char*>(s.pin), value, ZEL_ArmModeIndex(mode), s.key);
    return true;
}

void PinRequest(HWND hwnd, ZEL_ARM* a, int mode) {
    // Mixed describes a reported state and cannot be asked for, though UpdateModeList may have put
    // it into the browsing list.
    if (mode == ZEL_ARM_MIXED) return;
    if (HasKey(a)) {
        ZEL_Neighbours().nPinCodeDialog(hwnd, a, mode);
        return;
    }
    // No key is stored for this device, so a PIN could not be used; the user gets an alert instead
    // of the dialog.
    ZEL_Neighbours().popWinArmAlert(hwnd, 4, 0, "");
    Invalidate(hwnd);
}

void Request(HWND hwnd, ZEL_ARM* a, int mode) {
    // With sending off the tile acts alone: the chosen mode counts at once, with no PIN and no
    // report.
    if (a->sendEnable == 0) {
        a->armmode = mode;
        return;
    }
    if (!QuickRequest(a, mode)) PinRequest(hwnd, a, mode);
}

void SelectMode(ZEL_ARM* a) {
    // If the mode in force is not in the list, the index stays where it was instead of becoming
    // -1, since drawing uses it as a subscript.
    if (const int i = ZEL_ArmIndexOfMode(a); i >= 0) a->modeindex = i;
}

// Ends browsing, either by a tap on the middle or when the carousel timer runs out, and requests
// the mode browsed to.
void Commit(HWND hwnd, ZEL_ARM* a) {
    ZEL_TileKillTimer(hwnd, TIMER_ARM_CAROUSEL);
    a->armtype = ZEL_ARM_FACE;
    const int chosen = a->modes[static_cast<std::size_t>(a->modeindex)];
    if (chosen == a->armmode) return;
    if (a->sendEnable == 0) {
        a->armmode = chosen;
        return;
    }
    if (QuickRequest(a, chosen)) return;
    // Turns the face back to the mode in force while the PIN is asked for, because the dialog may
    // be cancelled. The choice was copied into chosen beforehand, as this moves modeindex.
    SelectMode(a);
    PinRequest(hwnd, a, chosen);
}

// Called on every tap in the open carousel, so the idle time before the automatic commit starts
// afresh.
void RestartCarousel(HWND hwnd) {
    ZEL_TileKillTimer(hwnd, TIMER_ARM_CAROUSEL);
    SetTimerEx(hwnd, TIMER_ARM_CAROUSEL, kCarouselTicks, nullptr);
}

// ---- the pen ----

void Press(HWND hwnd, ZEL_ARM* a, LPARAM pos) {
    // A press is also ignored while another is held, so pressed and its CLAddWindow entry belong
    // to a single press until Lift or the loss of focus ends it.
    if (!ZEL_TakePress(&a->touchms, ZEL_DEBOUNCE_MS) || a->enabled == 0 || a->pressed != 0) return;
    const int zone = ButtonIndex(a, LOSWORD(pos), HISWORD(pos));
    PF_Trace(" buttonindex=%d \n", zone);
    // A refusal countdown blocks new presses altogether, whereas an arming countdown lets them
    // through, as they can ask for disarming.
    if (zone == kNoZone || Left(a->refusal) > 0) return;
    int mark = zone + 1;
    // During arming the whole press means "disarm", whichever zone it hit. Otherwise the carousel
    // timer is stopped, so that it cannot commit a mode while the pen is still down.
    if (Left(a->arming) > 0)
        mark = kCountdownPress;
    else
        ZEL_TileKillTimer(hwnd, TIMER_ARM_CAROUSEL);
    // The button of the mode already in force does nothing, so it gets neither highlight nor tone.
    // During arming this check is skipped, so disarming can be asked for from either button.
    if (mark != kCountdownPress && a->armtype == ZEL_ARM_BUTTONS &&
        (zone == kLeftZone ? a->leftmode : a->rightmode) == a->armmode)
        return;
    CLAddWindow(hwnd, static_cast<int>(GetDlgCtrlID(hwnd)), ZEL_CONTROL_CAPTURE);
    a->pressed = mark;
    Invalidate(hwnd);
    if (a->toneproc != nullptr) a->toneproc();
}

// Every release ends its press; during a refusal countdown it does nothing more.
void Lift(HWND hwnd, ZEL_ARM* a, LPARAM pos) {
    ZEL_NoteTouch(&a->touchms);
    if (a->enabled == 0 || a->pressed == 0) return;
    CLDeleteWindow(hwnd);
    int x = LOSWORD(pos), y = HISWORD(pos);
    // The release position is converted from screen coordinates, while Press uses its position as
    // client coordinates directly.
    ScreenToClient(hwnd, &x, &y);
    // Must come before pressed is cleared, because ButtonIndex answers with the pressed zone.
    const int zone = ButtonIndex(a, x, y);
    a->pressed = 0;
    Invalidate(hwnd, false);
    if (zone == kNoZone || Left(a->refusal) > 0) return;
    // Checked ahead of the layouts: a release during arming asks for disarming in each of them.
    if (Left(a->arming) > 0) {
        PinRequest(hwnd, a, ZEL_ARM_DISARM);
        return;
    }
    switch (a->armtype) {
        case ZEL_ARM_BUTTONS: {
            const int mode = zone == kLeftZone ? a->leftmode : a->rightmode;
            // Compared again because a report may have changed the mode, and even the right
            // button's mode, between press and release.
            if (mode != a->armmode) Request(hwnd, a, mode);
            return;
        }
        case ZEL_ARM_FACE:
            if (a->modecount <= 1) return;
            a->armtype = ZEL_ARM_OPEN;
            SetTimerEx(hwnd, TIMER_ARM_CAROUSEL, kCarouselTicks, nullptr);
            return;
        default:
            RestartCarousel(hwnd);
            // Adding modecount before the step keeps the left operand from going negative: with 4
            // modes, index 0 goes back to (0 + 4 - 1) % 4 = 3.
            if (zone == kBackZone) a->modeindex = (a->modeindex + a->modecount - 1) % a->modecount;
            if (zone == kForwardZone) a->modeindex = (a->modeindex + 1) % a->modecount;
            if (zone == kMiddleZone) Commit(hwnd, a);
            return;
    }
}

// ---- the panel's reports ----

void UpdateModeList(ZEL_ARM* a) {
    if (a->armtype == ZEL_ARM_BUTTONS) {
        if (a->armmode == a->rightmode) return;
        if (a->armmode != ZEL_ARM_DISARM) {
            // The right button takes over whatever arm mode is reported, mixed included, so that
            // one of the two buttons always shows the mode in force.
            a->rightmode = a->armmode;
            return;
        }
        // Once disarmed, the right button returns to the channel's own mode. This layout exists
        // only with one offered bit, so the loop finds a single value.
        for (const OfferedMode& o : kOffered)
            if ((a->armModes & o.bit) != 0) a->rightmode = o.mode;
        return;
    }
    // Compacts the list in place; kept never passes i, so no unread entry is overwritten. If
    // disarm, away, home, mixed meets a report of away on a channel offering away and home, mixed
    // is dropped, three entries stay and modeindex becomes 1.
    int kept = 0;
    bool found = false;
    for (int i = 0; i < a->modecount; ++i) {
        const int mode = a->modes[static_cast<std::size_t>(i)];
        if (mode == a->armmode) {
            found = true;
            a->modeindex = kept;
        } else if (mode != ZEL_ARM_DISARM && !Offered(a->armModes, mode)) {
            continue;  // a reported mode the channel does not offer leaves with the report
        }
        a->modes[static_cast<std::size_t>(kept++)] = mode;
    }
    a->modecount = kept;
    // A reported mode that is not yet listed is added at the end and selected, as long as the
    // array has room.
    if (!found && a->modecount < ZEL_ARM_MODES) {
        a->modeindex = a->modecount;
        a->modes[static_cast<std::size_t>(a->modecount++)] = a->armmode;
    }
}

void RaiseAlert(HWND hwnd, const ZEL_ARM* a) {
    ZEL_Neighbours().popWinArmAlert(hwnd, a->alarm, a->fault, GetWindowCaption(hwnd));
}

void SetState(HWND hwnd, ZEL_ARM* a, WPARAM bits) {
    const int modeBits = static_cast<int>(bits) & kStateModeBits;
    // The low four bits decide: none set is disarm, a single bit is itself the mode value, and
    // several, such as 0x03, are mixed.
    a->armmode = modeBits == 0                                          ? ZEL_ARM_DISARM
                 : std::has_single_bit(static_cast<unsigned>(modeBits)) ? modeBits
                                                                        : ZEL_ARM_MIXED;
    UpdateModeList(a);
    // A report closes an open carousel and discards the browsing. Its timer may still fire, but
    // Message commits only while the layout is open.
    if (a->armtype != ZEL_ARM_BUTTONS) {
        a->armtype = ZEL_ARM_FACE;
        SelectMode(a);
    }
    // A state report ends the arming phase, so its countdown goes even if time is left.
    Stop(&a->arming);
    KeepTicking(hwnd, a);
    Invalidate(hwnd);
    // One alarm is kept, the lowest bit first: 0x62 means mode 2 and alarm 2, although 0x40 is set
    // as well. A report without these bits clears the stored alarm and raises nothing.
    a->alarm = (bits & 0x10) != 0 ? 1 : (bits & 0x20) != 0 ? 2 : (bits & 0x40) != 0 ? 3 : 0;
    if (a->alarm != 0) RaiseAlert(hwnd, a);
}

void SetCountdown(HWND hwnd, ZEL_ARM* a, int seconds) {
    // Zero or a negative number cancels the countdown; longer ones are cut to
    // ZEL_ARM_MAXCOUNTDOWN.
    if (seconds > 0)
        Start(&a->arming, std::min(seconds, ZEL_ARM_MAXCOUNTDOWN));
    else
        Stop(&a->arming);
    KeepTicking(hwnd, a);
    Invalidate(hwnd);
}

void SetError(HWND hwnd, ZEL_ARM* a, WPARAM bits) {
    // The battery outranks the missing power: 0x220000 stores 0x200000 only. With neither bit the
    // stored fault is cleared silently.
    a->fault = (bits & kBattery) != 0 ? kBattery : (bits & kPowerMissing) != 0 ? kPowerMissing : 0;
    // The fault's own alert: the stored alarm was raised with its own report.
    if (a->fault != 0) ZEL_Neighbours().popWinArmAlert(hwnd, 0, a->fault, GetWindowCaption(hwnd));
}

void SetPanelCountdown(HWND hwnd, ZEL_ARM* a, int seconds, int code) {
    if (seconds <= 0) return;
    // Stored even when it is 0, but code 0 starts no countdown and leaves running ones alone.
    a->refusalcode = code;
    if (code == 0) return;
    Start(&a->refusal, std::min(seconds, ZEL_ARM_MAXCOUNTDOWN));
    // Showing prefers the arming countdown, so it has to stop for the refusal to be seen. Ending
    // the hold makes the next request ask for the PIN again.
    Stop(&a->arming);
    Stop(&a->hold);
    KeepTicking(hwnd, a);
    Invalidate(hwnd);
}

// ---- drawing ----

void Fill(HDC hdc, const RECT& r, gal_pixel colour) {
    SetBrushColor(hdc, colour);
    FillBox(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void Stretch(HDC hdc, const RECT& r, const BITMAP* bmp) {
    if (bmp != nullptr) FillBoxWithBitmap(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, bmp);
}

// Looks at running and not at the time left, so a countdown that has run out shows 0:00 until the
// next tick stops it. The hold is never shown.
const ZEL_ARMTIMER* Showing(const ZEL_ARM* a) {
    if (a->arming.running != 0 && a->arming.seconds > 0) return &a->arming;
    if (a->refusal.running != 0 && a->refusal.seconds > 0) return &a->refusal;
    return nullptr;
}

// Call only while Showing finds a countdown; otherwise ZEL_ArmCountdown leaves text unwritten.
void DrawTime(HDC hdc, const ZEL_ARM* a) {
    char text[20];
    ZEL_ArmCountdown(a, text);
    SetBkMode(hdc, BM_TRANSPARENT);
    if (a->font != nullptr) SelectFont(hdc, a->font);
    SetTextColor(hdc, a->labelcolor);
    RECT rc = kTimeRect;
    DrawTextBidi(hdc, text, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

void DrawOverlay(HDC hdc, const ZEL_ARM* a) {
    const int w = a->width, h = a->height, lh = a->linehigh;
    // A memory DC with an alpha channel, filled with the half-transparent kDimming and blitted
    // over the tile from below the top line. If it cannot be created, the dimming is left out and
    // the box and label are still drawn.
    const HDC dim = CreateMemDCEx(w, h, 32, MEMDC_FLAG_SRCALPHA, 0x0000FF00, 0x00FF0000, 0x000000FF,
                                  0xFF000000, nullptr, 0);
    if (dim != HDC_INVALID) {
        Fill(dim, {0, 0, w, h}, kDimming);
        BitBlt(dim, 0, lh, w, h, hdc, 0, lh, 0);
        DeleteMemDC(dim);
    }
    if (a->countdown != nullptr) {
        FillBoxWithBitmap(hdc, kBoxLeft, kBoxLeft, kBoxSide, kBoxSide, a->countdown);
    } else {
        SetPenColor(hdc, kBoxPen);
        SetPenWidth(hdc, 5);
        SetBrushColor(hdc, kBoxFill);
        RoundRect(hdc, kBoxLeft, kBoxLeft, kBoxLeft + kBoxSide, kBoxLeft + kBoxSide, kBoxRound, kBoxRound);
    }
    char time[20];
    // Called here for the number of the label text; DrawTime formats the time for itself.
    const int label = ZEL_ArmCountdown(a, time);
    DrawTime(hdc, a);
    RECT rc = {kLabelLeft, kLabelTop, w - kLabelRightInset, h};
    // Wrapped: a label wider than the room beside the box would lose both its ends.
    const ZEL_FittedFont fitted(hdc, GetText(label), rc.right - rc.left, rc.bottom - rc.top);
    DrawTextBidi(hdc, GetText(label), -1, &rc, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
}

void DrawZELArm(HWND hwnd, HDC hdc, const ZEL_ARM* a) {
    const int w = a->width, h = a->height, lh = a->linehigh, ch = a->captionhigh;
    if (a->enabled != 0)
        ZEL_FillBack(hdc, a->clientrc, a->bgbmp.bmp, a->bgcolor);
    else
        ZEL_FillBack(hdc, a->clientrc, a->bgbmpdis.bmp, a->bgcolordis);
    const auto zone = [a](int z) { return a->zones[static_cast<std::size_t>(z)]; };
    const auto icon = [a](int i) { return a->icons[static_cast<std::size_t>(i)]; };
    const int browsed = a->modes[static_cast<std::size_t>(a->modeindex)];
    switch (a->armtype) {
        case ZEL_ARM_FACE:
            // A press during the arming countdown carries mark 7, so the face is not highlighted
            // then.
            if (a->pressed == kFaceZone + 1) Fill(hdc, a->clientrc, a->pushcolor);
            Stretch(hdc, icon(3), Picture(a->foc, browsed));
            break;
        case ZEL_ARM_BUTTONS: {
            const int half = w / 2;
            for (auto [z, i, mode] : {std::tuple{kLeftZone, 4, a->leftmode}, {kRightZone, 5, a->rightmode}}) {
                // The mode in force shows its "foc" picture and no highlight, matching Press,
                // which ignores that button. Press can still have marked it before a report
                // changed the mode.
                const bool inForce = mode == a->armmode;
                if (a->pressed == z + 1 && !inForce) Fill(hdc, zone(z), a->pushcolor);
                Stretch(hdc, icon(i), Picture(inForce ? a->foc : a->plain, mode));
            }
            SetPenWidth(hdc, 1);
            SetPenColor(hdc, a->lineshadow);
            LineEx(hdc, half, lh + ch, half, h);
            SetPenColor(hdc, a->linelight);
            LineEx(hdc, half + 1, lh + ch, half + 1, h);
            break;
        }
        default:
            // The range check keeps other marks, such as 7, from being used as a zone index.
            if (a->pressed >= kBackZone + 1 && a->pressed <= kForwardZone + 1)
                Fill(hdc, zone(a->pressed - 1), a->pushcolor);
            Stretch(hdc, icon(0), a->leftarrow);
            Stretch(hdc, icon(2), a->rightarrow);
            // While browsing, the mode in force stands out with its "foc" picture; other modes use
            // the "def" one.
            Stretch(hdc, icon(1), Picture(browsed == a->armmode ? a->foc : a->def, browsed));
            break;
    }
    SetBkMode(hdc, BM_TRANSPARENT);
    if (a->font != nullptr) SelectFont(hdc, a->font);
    SetTextColor(hdc, a->labelcolor);
    const char* caption = GetWindowCaption(hwnd);
    if (caption != nullptr && caption[0] != '\0') {
        RECT rc = a->captionrc;
        DrawTextBidi(hdc, caption, -1, &rc, DT_SINGLELINE);
    }
    SetPenWidth(hdc, static_cast<unsigned>(lh));
    SetPenColor(hdc, a->linecolor);
    LineEx(hdc, 0, 0, w, 0);
    // Drawn last, so that it dims the finished tile and lies on top of it.
    if (Showing(a) != nullptr) DrawOverlay(hdc, a);
}

// The ticker's redraw of the countdown box alone.
void DrawARMCountdown(HWND hwnd, const ZEL_ARM* a) {
    if (Showing(a) == nullptr) return;
    const HDC hdc = GetClientDC(hwnd);
    // The background must be repainted first, or the new digits would land on the old ones.
    // Without a picture a smaller rectangle inside the rounded box is filled, which leaves its
    // border alone.
    if (a->countdown != nullptr)
        FillBoxWithBitmap(hdc, kBoxLeft, kBoxLeft, kBoxSide, kBoxSide, a->countdown);
    else
        Fill(hdc, kBoxFillRect, kBoxFill);
    DrawTime(hdc, a);
    ReleaseDC(hdc);
}

void Paint(HWND hwnd, ZEL_ARM* a) {
    const HDC hdc = BeginPaint(hwnd);
    // A custom painter replaces the whole drawing, countdown overlay included, though the ticker
    // still redraws the countdown box directly.
    if (a->paintproc != nullptr)
        a->paintproc(hwnd, hdc, a);
    else
        DrawZELArm(hwnd, hdc, a);
    EndPaint(hwnd, hdc);
}

// ---- timers ----

void TickCountdown(HWND hwnd, const ZEL_ARM* a, ZEL_ARMTIMER* t) {
    if (t->running == 0) return;
    if (Left(*t) > 0) {
        DrawARMCountdown(hwnd, a);
        return;
    }
    // The full repaint removes the overlay, which DrawARMCountdown could not do as it touches just
    // the box.
    Stop(t);
    Invalidate(hwnd);
}

void Tick(HWND hwnd, ZEL_ARM* a) {
    TickCountdown(hwnd, a, &a->arming);
    TickCountdown(hwnd, a, &a->refusal);
    // When the hold runs out, the dictionary's arm status is reset too. Stopping it first ensures
    // this happens once per hold.
    if (a->hold.running != 0 && !HoldRunning(a)) {
        Stop(&a->hold);
        ZEL_Neighbours().dictionaryCfgSetArmStatus(a->dictId, a->dictKey, 0);
    }
    KeepTicking(hwnd, a);
}

bool EnableChanged(HWND hwnd, ZEL_ARM* a, WPARAM wParam) {
    const bool enable = wParam == 1;
    // Nothing is done when the state stays the same, and Message then skips the default handling
    // as well. Only wParam 1 enables; other values disable.
    if (enable == (a->enabled != 0)) return false;
    a->enabled = enable;
    ZEL_KeepEnabledStyle(hwnd, enable);
    Invalidate(hwnd);
    return true;
}

bool TakeStatus(ZEL_ARM* a, LPARAM mark) {
    const bool marked = static_cast<int>(mark) >= 1;
    // Once a marked report has arrived, unmarked ones are dropped for the rest of the tile's life:
    // of unmarked, marked, unmarked, the third has no effect.
    if (a->feedback != 0 && !marked) return false;
    if (marked) a->feedback = 1;
    return true;
}

void LoadPrivate(HWND hwnd, ZEL_BMPSLOT* slot, LPARAM path) {
    ZEL_SlotLoad(slot, reinterpret_cast<const char*>(path));
    Invalidate(hwnd);
}

LRESULT Message(HWND hwnd, ZEL_ARM* a, int msg, WPARAM wParam, LPARAM lParam) {
    // MSG_ARM_SETPANELCOUNTDOWN is left out on purpose of this test: its lParam is the refusal
    // code, not a feedback mark.
    const bool statusMessage = msg == MSG_ARM_SETSTATE || msg == MSG_ARM_SETCOUNTDOWN ||
                               msg == MSG_ARM_SETERROR || msg == MSG_ARM_SETSTATUSHOLD;
    if (statusMessage && !TakeStatus(a, lParam)) return 0;
    switch (msg) {
        case MSG_PAINT:
            Paint(hwnd, a);
            return 0;
        case MSG_LBUTTONDOWN:
            Press(hwnd, a, lParam);
            return 0;
        case MSG_LBUTTONUP:
            Lift(hwnd, a, lParam);
            return 0;
        case MSG_KILLFOCUS:
            // Losing the focus cancels the press without acting on it, so a release that follows
            // finds nothing pressed.
            if (a->pressed != 0) Invalidate(hwnd, false);
            a->pressed = 0;
            CLDeleteWindow(hwnd);
            return 0;
        case MSG_TIMER:
            if (static_cast<int>(wParam) == TIMER_ARM_CAROUSEL) {
                // The carousel timer is used as a one-shot: it is stopped at its first firing,
                // before the commit.
                ZEL_TileKillTimer(hwnd, TIMER_ARM_CAROUSEL);
                if (a->armtype == ZEL_ARM_OPEN) {
                    Commit(hwnd, a);
                    Invalidate(hwnd);
                }
            }
            if (static_cast<int>(wParam) == TIMER_ARM_TICK || static_cast<int>(wParam) == TIMER_ARM_CAROUSEL)
                Tick(hwnd, a);
            return 0;
        case MSG_ENABLE:
            if (EnableChanged(hwnd, a, wParam)) DefaultControlProc(hwnd, msg, wParam, lParam);
            return 0;
        case MSG_SETTEXT:
            SetWindowCaption(hwnd, reinterpret_cast<const char*>(lParam));
            Invalidate(hwnd);
            return 0;
        case MSG_FONTCHANGED:
            UpdateWindow(hwnd, TRUE);
            return 0;
        case MSG_KEYDOWN:
        case MSG_KEYUP:
        case MSG_SETFOCUS:
        case kMsgNoKeyboard:
            return 0;
        case MSG_ARM_SETPAINTPROC:
            // A zero wParam keeps the present painter and merely causes a repaint.
            if (wParam != 0) a->paintproc = reinterpret_cast<ZEL_TILEPAINTPROC>(wParam);
            Invalidate(hwnd);
            return 0;
        case MSG_ARM_SETBKCOLOR:
            a->bgcolor = static_cast<gal_pixel>(wParam);
            Invalidate(hwnd);
            return 0;
        case MSG_ARM_SETLINECOLOR:
            a->linecolor = static_cast<gal_pixel>(wParam);
            Invalidate(hwnd);
            return 0;
        case MSG_ARM_SETBKPICTURE:
            LoadPrivate(hwnd, &a->bgbmp, lParam);
            return 0;
        case MSG_ARM_SETBKPICTUREDIS:
            LoadPrivate(hwnd, &a->bgbmpdis, lParam);
            return 0;
        case MSG_ARM_SETSTATE:
            SetState(hwnd, a, wParam);
            return 0;
        case MSG_ARM_SETCOUNTDOWN:
            SetCountdown(hwnd, a, static_cast<int>(wParam));
            return 0;
        case MSG_ARM_SETERROR:
            SetError(hwnd, a, wParam);
            return 0;
        case MSG_ARM_SETPANELCOUNTDOWN:
            SetPanelCountdown(hwnd, a, static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case MSG_ARM_SETSTATUSHOLD:
            a->hold.running = 1;
            // Each report starts the hold anew from now. seconds stays unset, as QuickRequest and
            // Tick need only the end time.
            a->hold.endms = GUI_NowMs() + ZEL_ARM_HOLD_MS;
            KeepTicking(hwnd, a);
            return 0;
        default:
            return DefaultControlProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int ZEL_ArmModeIndex(int mode) {
    switch (mode) {
        case ZEL_ARM_AWAY:
            return 1;
        case ZEL_ARM_HOME:
            return 2;
        case ZEL_ARM_FOURTH:
            return 3;
        default:
            // Disarm shares index 0 with every mode that has no index of its own, mixed included.
            return 0;
    }
}

// The buffer must hold 20 characters. With 65 seconds left it receives "1:05". When no countdown
// shows, the result is 0 and the buffer stays untouched.
int ZEL_ArmCountdown(const ZEL_ARM* arm, char* time) {
    const ZEL_ARMTIMER* t = Showing(arm);
    if (t == nullptr) return 0;
    const int left = SecondsLeft(*t);
    std::snprintf(time, 20, "%d:%02d", left / 60, left % 60);
    if (t == &arm->arming) return kTextArming;
    return arm->refusalcode == kDecodingError ? kTextDecodingError : kTextIncorrectPin;
}

int ZEL_ArmIndexOfMode(const ZEL_ARM* arm) {
    for (int j = arm->modecount - 1; j >= 0; --j)
        if (arm->modes[static_cast<std::size_t>(j)] == arm->armmode) return j;
    return -1;
}

BOOL RegisterZELArmControl() {
    return ZEL_RegisterClass(kArmClass);
}

BOOL UnregisterZELArmControl() {
    return ZEL_UnregisterClass(kArmClass);
}

HWND CreateZELArmWindow(HWND hParent, int id, const RECT* rc, const ZEL_ARMINI* pAddData) {
    // pAddData may be null here, which gives no caption and style 0.
    return ZEL_TileCreate(kArmClass, hParent, id, rc, pAddData, pAddData ? pAddData->caption : nullptr,
                          pAddData ? pAddData->style : 0);
}

LRESULT ZELArmProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_ARM, const ZEL_ARMINI> kLife = {
        .init = Init,
        .release = Release,
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

// Must run before tiles are created, because Init copies pictures, colours and font from
// armDefault at that moment.
void ZEL_Arm_UIInit(int style) {
    ZEL_LoadSkin("ARM", "arm_", style, Skin());
    ZEL_TileLoadFonts(&armDefault.tile);
}

// Tiles hold pointers to the skin's pictures, so none should paint after this.
void ZEL_Arm_UIDeInit() {
    ZEL_TileUnloadSkin(&armDefault.tile, Skin());
}

int SetARMState(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_ARM_SETSTATE, static_cast<WPARAM>(value), feedback);
}

int SetARMCountdown(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_ARM_SETCOUNTDOWN, static_cast<WPARAM>(value), feedback);
}

int SetARMError(HWND hTile, int value, int feedback) {
    return ZEL_TileSet(hTile, MSG_ARM_SETERROR, static_cast<WPARAM>(value), feedback);
}

int SetARMPanelCountdown(HWND hTile, int value, int feedback) {
    // The last argument arrives as the refusal code: 2 selects the decoding error text, other
    // non-zero codes the incorrect PIN text, and 0 starts nothing.
    return ZEL_TileSet(hTile, MSG_ARM_SETPANELCOUNTDOWN, static_cast<WPARAM>(value), feedback);
}

int SetARMStatusHold(HWND hTile, int value, int feedback) {
    // The handler does not read value; the hold's length is fixed at ZEL_ARM_HOLD_MS.
    return ZEL_TileSet(hTile, MSG_ARM_SETSTATUSHOLD, static_cast<WPARAM>(value), feedback);
}

int GetARMDictId(HWND hTile) {
    // The window is checked against ZELArmProc, so a handle of another kind of control gives 0
    // instead of a misread record.
    const auto* a = ZEL_RecordOfKind<const ZEL_ARM>(ZEL_ValidDialog(hTile) ? hTile : 0, ZELArmProc);
    return a != nullptr ? a->dictId : 0;
}

int GetARMDictKey(HWND hTile) {
    const auto* a = ZEL_RecordOfKind<const ZEL_ARM>(ZEL_ValidDialog(hTile) ? hTile : 0, ZELArmProc);
    return a != nullptr ? a->dictKey : 0;
}

int SetARMPaintProc(HWND hDlg, int id, ZEL_TILEPAINTPROC proc) {
    return ZEL_TileSetProc(hDlg, id, MSG_ARM_SETPAINTPROC, proc);
}

int SetARMTextColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_ARM_SETTEXTCOLOR, colour, 0);
}

int SetARMBKColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_ARM_SETBKCOLOR, colour, 0);
}

int SetARMBKPicture(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_ARM_SETBKPICTURE, 0, reinterpret_cast<LPARAM>(path));
}

int SetARMFunLineColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_ARM_SETLINECOLOR, colour, 0);
}

int SetARMBKPictureDisable(HWND hDlg, int id, const char* path) {
    return ZEL_SetItem(hDlg, id, MSG_ARM_SETBKPICTUREDIS, 0, reinterpret_cast<LPARAM>(path));
}

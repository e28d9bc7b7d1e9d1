// src/VORN/src/vorn_desktop.cpp
#include "vorn_desktop.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "DictionaryCfg.h"
#include "autounlock_interface.h"
#include "desktop.h"
#include "miscellan.h"
#include "osa_Time.h"
#include "phonecall.h"
#include "popwin.h"
#include "protocol.h"
#include "statusbar.h"
#include "systemConfig.h"
#include "uiservices.h"
#include "vorn_float16.h"
#include "vorn_pages.h"
#include "vorn_status.h"
#include "vorn_values.h"
#include "winlist.h"
#include "zel_arm_basic.h"
#include "zel_blind_basic.h"
#include "zel_dimmer_basic.h"
#include "zel_fan_basic.h"
#include "zel_force_basic.h"
#include "zel_hue_basic.h"
#include "zel_light_basic.h"
#include "zel_rtc_basic.h"
#include "zel_scene_basic.h"
#include "zel_sonos_basic.h"
#include "zel_spinbutton_basic.h"
#include "zel_vrx_basic.h"
#include "zel_whitegoods_basic.h"

namespace {

constexpr int kGridLeft = 6, kGridTop = 34, kCellStepX = 199, kCellStepY = 98;
// The thermostat height is two 90-pixel tiles plus the 8-pixel gap between rows (98 - 90), so 188.
// Such a tile also covers the cell of the channel four higher; changing one of these sizes means
// recomputing the others.
constexpr int kTileW = 191, kTileH = 90, kThermostatH = 188;
constexpr int kFeedbackFirst = 40, kFeedbackLast = 49;  // the device's feedback of the lower datapoints
// UpdateVORN_ControlStatus drops a datapoint above this, so a new, higher datapoint needs this
// limit raised besides its own branch.
constexpr int kLastRoutedDatapoint = 70;
constexpr int kTextLen = 256;

// Device types.
enum : int {
    // The values are compared with what GetVORNDeviceType returns, so they cannot be renumbered
    // here alone. The colour lights must stay contiguous: IsHue tests the range 58..60 and the
    // tile's hueKind is the distance from 58. The window sensor and the four door types get no
    // tile; their statuses act elsewhere.
    kSwitchLight = 48,
    kDimmer = 49,
    kBlind = 51,
    kTimedLight = 52,
    kForceSwitch = 53,
    kForceBlind = 54,
    kScene = 55,
    kThermostat = 56,
    kFanCoil = 57,
    kHueFirst = 58,
    kHueLast = 60,
    kWindowSensor = 75,
    kEntryLight = 81,
    kEntryFunction = 82,
    kThermostat2 = 91,
    kMedia = 96,
    kArming = 132,
    kAppliance = 149,
    kSplitUnit = 163,
    kDoorRelease = 26,
    kDoorOrder = 29,
    kAutoUnlock = 32,
    kStairLight = 33,
};
// Function values a forced blind hands to its tile unchanged; with any other value the tile gets
// kForceBlindFunction.
constexpr int kBlindVariants[] = {0x105, 0x106, 0x107};
constexpr int kForceSwitchFunction = 22, kForceBlindFunction = 24;
constexpr int kDoorOrderCommand = 237;
constexpr int kFirstLockChannel = 16, kLastLockChannel = 19, kCallUnlockChannel = 20;
constexpr int kLockChannelOffset = 14;  // channel 16 opens lock 1: CALL_CMD_UNLOCK's 2
constexpr int kStatusUnlockShown = 1;

// Tile handle by channel, written by CreateVORN_AllControls alone. A slot is 0 for a channel
// without a tile and can hold HWND_INVALID after a failed creation, so test it with Created before
// using it as a window. Slots past VORN_TILE_CHANNELS stay 0.
std::array<HWND, VORN_CHANNELS> g_tiles{};

// Creation can fail with either value: the helpers below return HWND_INVALID for a kind they don't
// know, and an unused slot is 0.
bool Created(HWND h) {
    return h != 0 && h != HWND_INVALID;
}

bool IsHue(int type) {
    return type >= kHueFirst && type <= kHueLast;
}
bool IsThermostat(int type) {
    return type == kThermostat || type == kThermostat2;
}

// Decides both what is created and what GetVORN_ControlCount counts. A type added here also needs
// a branch in CreateVORNControl or CreateOther, otherwise it is counted but ends as HWND_INVALID.
bool HasTile(int type) {
    switch (type) {
        case kSwitchLight:
        case kDimmer:
        case kBlind:
        case kTimedLight:
        case kForceSwitch:
        case kForceBlind:
        case kScene:
        case kThermostat:
        case kFanCoil:
        case kEntryLight:
        case kEntryFunction:
        case kThermostat2:
        case kMedia:
        case kArming:
        case kAppliance:
        case kSplitUnit:
            return true;
        default:
            return IsHue(type);
    }
}

void Tone() {
    PlayTouchScreenTone();
}

// Four tiles to a row, filled from the left. Channel 5 is column 1, row 1: left 6 + 199 = 205, top
// 34 + 98 = 132, right 205 + 191 = 396, and bottom 132 + 90 = 222, or 320 for a tall tile.
RECT Cell(int channel, bool tall) {
    const int left = kGridLeft + kCellStepX * (channel % 4), top = kGridTop + kCellStepY * (channel / 4);
    return {left, top, left + kTileW, top + (tall ? kThermostatH : kTileH)};
}

HWND CreateLight(HWND parent, int id, const RECT& rc, int channel, int type, const char* caption,
                 int function) {
    // The record starts as a plain switch, and the tests below replace the kind and the callback
    // together. They have to change as a pair, since the kind tells the tile what it is and the
    // callback decides which command its key sends.
    ZEL_LIGHTINI ini{.funcId = function,
                     .kind = ZEL_LIGHT_SWITCH,
                     .channel = channel,
                     .caption = caption,
                     .style = WS_VISIBLE,
                     .on = 0,
                     .statusdriven = 1,
                     .toneproc = Tone,
                     .onoffproc = SendLightControlCommand};
    if (type == kTimedLight) {
        ini.kind = ZEL_LIGHT_TIMED;
        // The callback type passes a second argument, which the timed command declares as unused.
        ini.onoffproc = SendTimedControlCommand;
    } else if (type == kEntryLight || type == kEntryFunction) {
        ini.kind = ZEL_LIGHT_ENTRY;
        ini.onoffproc = SendEntryControlCommand;
    }
    return CreateZELLightWindow(parent, id, &rc, &ini);
}

HWND CreateThermostat(HWND parent, int id, const RECT& rc, int channel, const char* caption, int option) {
    // The limits arrive as whole numbers and are converted, while the step and the default set
    // point arrive as the bit pattern of a float held in an integer, hence bit_cast. A step of
    // 0x3F000000 is 0.5; a static_cast would make it 1056964608. The minimum also serves as the
    // displayed temperature until datapoint 5 brings a measured one.
    const float minimum = static_cast<float>(GetVORNRTCSPTMinimumValue(channel));
    const ZEL_RTCINI ini{.channel = channel,
                         .caption = caption,
                         .mode = GetVORNRTCStateIndicationDefaultValue(channel),
                         .protection = 0,
                         .fanoption = option,
                         .fanmin = 0,
                         .fanmax = 3,
                         .fanstep = 1,
                         .fannow = 0,
                         .fanselected = GetVORNLightDimmerShutterFanDefaultValue(channel),
                         .fanmanual = 1,
                         .setpoint = 0.0F,
                         .setpointmin = minimum,
                         .setpointmax = static_cast<float>(GetVORNRTCSPTMaximumValue(channel)),
                         .setpointstep = std::bit_cast<float>(GetVORNRTCSPTStepwiseValue(channel)),
                         .displaytemp = minimum,
                         .setpointdefault = std::bit_cast<float>(GetVORNRTCSPTDefaultValue(channel)),
                         .heatcool = 0,
                         .toneproc = Tone,
                         .modeproc = SendRTCControlCommand_StateIndication,
                         .setpointproc = SendRTCControlCommand_SPT,
                         .fanproc = SendRTCControlCommand_FanLevel};
    return CreateZELRtcWindow(parent, id, &rc, &ini);
}

// The other kinds, each record filled by name.
HWND CreateOther(HWND parent, int id, const RECT& rc, int channel, int type, const char* caption,
                 int function, int option) {
    switch (type) {
        case kDimmer: {
            // Switching a dimmer uses the same command as a light; only the stepwise dimming has a
            // command of its own.
            const ZEL_DIMMERINI ini{.funcId = function,
                                    .channel = channel,
                                    .caption = caption,
                                    .style = WS_VISIBLE,
                                    .pos = 0,
                                    .mode = 1,
                                    .toneproc = Tone,
                                    .switchproc = SendLightControlCommand,
                                    .stepproc = SendDimmerStepwiseControlCommand};
            return CreateZELDimmerWindow(parent, id, &rc, &ini);
        }
        case kBlind: {
            // The three callbacks take the channel first and then a direction or zone. Moving has
            // its own command, while stopping and stepping share one behaviour, as declared with
            // the commands.
            const ZEL_BLINDINI ini{.funcId = function,
                                   .channel = channel,
                                   .caption = caption,
                                   .style = WS_VISIBLE,
                                   .reserved = 0,
                                   .pos = 0,
                                   .kept = 1,
                                   .toneproc = Tone,
                                   .moveproc = BLMoveProc,
                                   .stopproc = BLStopProc,
                                   .stepproc = BLStepProc};
            return CreateZELBlindWindow(parent, id, &rc, &ini);
        }
        case kForceSwitch:
        case kForceBlind: {
            // A forced switch gets 22 whatever its configured function. A forced blind keeps
            // 0x105, 0x106 or 0x107 and otherwise gets 24: function 0x106 stays 0x106, function 3
            // becomes 24.
            int kind = kForceSwitchFunction;
            if (type == kForceBlind)
                kind = std::find(std::begin(kBlindVariants), std::end(kBlindVariants), function) !=
                               std::end(kBlindVariants)
                           ? function
                           : kForceBlindFunction;
            const ZEL_FORCEINI ini{.funcId = kind,
                                   .subId = option,
                                   .channel = channel,
                                   .caption = caption,
                                   .style = WS_VISIBLE,
                                   .forced = 0,
                                   .keepstate = 1,
                                   .toneproc = Tone,
                                   .commandproc = SendForceControlCommand};
            return CreateZELForceWindow(parent, id, &rc, &ini);
        }
        case kFanCoil: {
            const ZEL_FANINI ini{.channel = channel,
                                 .caption = caption,
                                 .style = WS_VISIBLE,
                                 .pos = 0,
                                 .mode = 1,
                                 .reserved = 0,
                                 .toneproc = Tone,
                                 .valueproc = SendFanControlCommand};
            return CreateZELFanWindow(parent, id, &rc, &ini);
        }
        case kMedia: {
            const ZEL_SONOSINI ini{.channel = channel,
                                   .caption = caption,
                                   .style = WS_VISIBLE,
                                   .zone = option,
                                   .noToggle = 1,
                                   .toneProc = Tone,
                                   .playStatusProc = SendMediaPlayStatusCommand,
                                   .modeProc = SendMediaModeCommand,
                                   .muteProc = SendMediaMuteCommand,
                                   .volumeProc = SendMediaAbsoluteVolumeControlCommand,
                                   .groupProc = SendMediaGroupSelectorCommand,
                                   .favoriteProc = SendMediaPlayFavoriteCommand};
            return CreateZELSonosWindow(parent, id, &rc, &ini);
        }
        case kArming: {
            // The dictionary id and key tie this tile to one entry of the security panel.
            // ArmingEntry later compares both with an updated entry, with the id cut to the same
            // 16 bits on each side, so the two masks must stay alike.
            const ZEL_ARMINI ini{.channel = channel,
                                 .caption = caption,
                                 .style = WS_VISIBLE,
                                 .armModes = option,
                                 .dictId = static_cast<std::uint16_t>(GetVORNArmDictId(channel) & 0xFFFF),
                                 .dictKey = static_cast<int>(GetVORNArmDictKey(channel)),
                                 .sendEnable = 1,
                                 .toneproc = Tone,
                                 .armproc = SendArmDisarmCommad};
            return CreateZELArmWindow(parent, id, &rc, &ini);
        }
        case kAppliance: {
            const ZEL_WHITEGOODSINI ini{.funcId = function,
                                        .reserved = 0,
                                        .channel = channel,
                                        .caption = caption,
                                        .style = WS_VISIBLE,
                                        .on = 0,
                                        .noToggle = 1,
                                        .toneProc = Tone,
                                        .commandProc = SendWhiteGoodsCommand};
            return CreateZELWhiteGoodsWindow(parent, id, &rc, &ini);
        }
        case kSplitUnit: {
            const ZEL_VRXINI ini{.funcId = function,
                                 .reserved = 0,
                                 .channel = channel,
                                 .caption = caption,
                                 .style = WS_VISIBLE,
                                 .on = 0,
                                 .reserved2 = 21.0F,
                                 .reserved3 = 0.0F,
                                 .kept = 1,
                                 .toneproc = Tone,
                                 .onoffproc = SendVRXOnOffCommand};
            return CreateZELVRXWindow(parent, id, &rc, &ini);
        }
        default:
            break;
    }
    // The colour lights are a range rather than single cases, so they are handled after the
    // switch. Any type left over at this point has no tile of its own here.
    if (!IsHue(type)) return HWND_INVALID;
    // hueKind is 0, 1 or 2 for the types 58, 59 and 60.
    const ZEL_HUEINI ini{.funcId = function,
                         .hueKind = type - kHueFirst,
                         .channel = channel,
                         .caption = caption,
                         .style = WS_VISIBLE,
                         .colour = 0,
                         .hue = 0,
                         .saturation = 0,
                         .brightness = 0,
                         .colourtemp = 127,
                         .notoggle = 1,
                         .toneproc = Tone,
                         .onoffproc = SendLightControlCommand};
    return CreateZELHueWindow(parent, id, &rc, &ini);
}

// ---- statuses -----------------------------------------------------------------------------------

// The blind movement of datapoints 2 and 42. A stopped tile shows its position itself: read back
// here, the position would miss one posted to the tile and not yet applied.
void BlindMovement(HWND tile, int value, int feedback, bool forcedBlind) {
    // Forced blinds are another tile class with its own setter; both setters take the same
    // arguments, so one call at the end serves either. Values 0 and 1 both mean stopped, 2 is up
    // and 3 is down; another value is handed on as it came.
    const auto direction = forcedBlind ? SetFODirection : SetBLDirection;
    const int shown = value == 0 || value == 1 ? ZEL_BLIND_STOPPED
                      : value == 2             ? ZEL_BLIND_UP
                      : value == 3             ? ZEL_BLIND_DOWN
                                               : value;
    direction(tile, shown, feedback);
}

// A time of day (16) or date (17) from the module, applied only when it names a real one.
void SyncClock(int datapoint, int value) {
    // With time synchronisation switched off, the module's clock is ignored altogether.
    if (GetTimeSyncStatus() == 0) return;
    // The current date and time are read first because a status carries just one half: a time
    // leaves the date in now untouched, and a date leaves the time. The second copy stays
    // unchanged for the comparison at the end.
    DATE_TIME_S now{}, before{};
    GetSystemDateTime(&now);
    GetSystemDateTime(&before);
    const auto v = static_cast<std::uint32_t>(value);
    if (datapoint == 16) {
        // One byte each for hour, minute and second, from the high end: 0x0E1E0F is 14:30:15. The
        // masks drop the unused upper bits but still let through an hour of 31 or a minute of 63,
        // so the range test below is needed.
        const int hour = (v >> 16) & 0x1F, minute = (v >> 8) & 0x3F, second = v & 0x3F;
        if (hour > 23 || minute > 59 || second > 59) return;
        now.u16Hour = static_cast<std::uint16_t>(hour);
        now.u16Minute = static_cast<std::uint16_t>(minute);
        now.u16Second = static_cast<std::uint16_t>(second);
    } else {
        constexpr int kCenturyTurn = 90;
        const int day = (v >> 16) & 0x1F, month = (v >> 8) & 0x0F, y = v & 0x7F;
        // The two-digit year turns at 90: 24 becomes 2024 and 95 becomes 1995. The value 0x1D0218
        // is therefore day 29, month 2, year 2024.
        const int year = y < kCenturyTurn ? 2000 + y : 1900 + y;
        // The order matters: the month is checked before GetDaysOfMonth is called with it, and the
        // year must already have its century, as the length of February depends on it.
        if (month < 1 || month > 12 || day < 1 || day > GetDaysOfMonth(year, month)) return;
        now.u16Day = static_cast<std::uint16_t>(day);
        now.u16Month = static_cast<std::uint16_t>(month);
        now.u16Year = static_cast<std::uint16_t>(year);
    }
    // The system clock is written only when the status changes something, so a repeated time or
    // date does not set it again.
    if (CampareDateTime(&now, &before) != 0) SetSystemDateTime(&now);
}

// An unlock asked for by the home-automation system reaches an open call window like its key.
bool UnlockInCallWindow() {
    // The incoming call window is tried before the manual call window, and the first one found
    // takes the key. A true result tells DoorEntry that the window handles the unlock, so that it
    // does not send a second one through phone_call.
    for (int id : {IDW_CALLIN, IDW_MANUALCALL}) {
        const HWND w = WLFindWindowByID(id);
        if (w == 0) continue;
        SendNotifyMessage(w, MSG_KEYUP, KEY_UNLOCK, 0);
        return true;
    }
    return false;
}

// Reached from UpdateVORN_ControlStatus for datapoint 0 alone, after SwitchValues, which has no
// branch for these types. A type that is not one of the four does nothing here.
void DoorEntry(int channel, int type, int value) {
    switch (type) {
        case kDoorRelease:
            // When a call window took the key, the function ends before the status bar is touched;
            // the unlock mark below is for unlocks sent from here.
            if (channel == kCallUnlockChannel && UnlockInCallWindow()) return;
            if (channel == kCallUnlockChannel) {
                // Channel 20 without a call window sends the unlock with the parameter 0 instead
                // of a lock number.
                phone_call(0, CALL_CMD_UNLOCK, 0);
            } else if (channel >= kFirstLockChannel && channel <= kLastLockChannel) {
                // Channels 16 to 19 give the parameters 2 to 5.
                phone_call(0, CALL_CMD_UNLOCK, channel - kLockChannelOffset);
            } else {
                // Another channel unlocks nothing, and leaving here keeps the status bar from
                // showing an unlock that was not sent.
                return;
            }
            SetSTUnlock(kStatusUnlockShown);
            return;
        case kDoorOrder:
            phone_call(reinterpret_cast<std::uintptr_t>(GetDesktopWnd()), kDoorOrderCommand, 0);
            return;
        case kAutoUnlock:
            AutoUnlockChannelStatus(channel, value);
            return;
        case kStairLight:
            // Under the Keltix protocol the stair light is not switched from here, and the status
            // bar shows no light either.
            if (IsKeltixProtocol()) return;
            phone_call(reinterpret_cast<std::uintptr_t>(GetDesktopWnd()), CALL_CMD_LIGHT, 0);
            SetSTLight(1);
            return;
        default:
            return;
    }
}

void WindowSensor(int channel, int datapoint, int value) {
    // The configured option plus 2, kept to 16 bits, is the key of the window: option 5 gives key
    // 7. The same key stores the state and finds the entry on the page, so both calls must use it
    // unchanged.
    const int key = (GetVORNOptionValue(channel) + 2) & 0xFFFF;
    const auto set = datapoint == 24 ? SetVORNWindowState24 : SetVORNWindowState26;
    // Datapoints 24 and 26 are stored by separate setters, and just the low byte of the value
    // counts. A result other than 1 ends the work here, so the page gets no message.
    if (set(channel, key, value & 0xFF) != 1) return;
    int group = 0, member = 0;
    if (FindVORNWindowEntry(key, &group, &member) == 0) return;
    // The stored state is kept whether or not the page is open; the message with the group and
    // member is needed only while the page exists.
    if (const HWND page = WLFindWindowByID(IDW_WINDOWSTATUS); page != 0)
        SendNotifyMessage(page, MSG_WINSTATUS_CHANGED, static_cast<WPARAM>(group), member);
}

// The arming tiles that follow a dictionary entry the security panel updated.
void ArmingEntry(LPARAM ref) {
    // The status value is a reference to the entry, not a number. The entry is copied into a local
    // one first and everything below reads the copy; if the copy fails, no tile changes.
    DICT_ENTRY entry{};
    if (DictionaryCfgCopyEntry(reinterpret_cast<const DICT_ENTRY*>(ref), &entry) == 0) return;
    // The channel that came with the status plays no part: several arming tiles may follow one
    // entry, so the loop does not stop at the first match. The device type is tested first, so the
    // tile is asked for its dictionary id and key only on arming channels.
    for (int channel = 0; channel < VORN_PAGE_CHANNELS; ++channel) {
        const HWND tile = g_tiles[static_cast<std::size_t>(channel)];
        if (GetVORNDeviceType(channel) != kArming || GetARMDictId(tile) != (entry.id & 0xFFFF) ||
            GetARMDictKey(tile) != entry.key)
            continue;
        // An entry with neither a state flag nor a repeat leaves the tile's countdown as it is.
        if (entry.stateFlag != 0 || entry.repeat != 0)
            SetARMPanelCountdown(tile, static_cast<int>(entry.state), entry.stateFlag);
        if (entry.armStatus == 2) SetARMStatusHold(tile, 1, 0);
    }
}

using Setter = int (*)(HWND, int, int);

// The setter of the forced state of each kind that has one.
Setter ForcedSetter(int type) {
    switch (type) {
        case kSwitchLight:
        case kTimedLight:
            return SetLTForceState;
        case kDimmer:
            return SetDMForceState;
        case kBlind:
            return SetBLForceState;
        case kForceSwitch:
        case kForceBlind:
            return SetFOForceState;
        case kFanCoil:
            return SetFANForceState;
        default:
            // The types without a forced state end here, and Call then ignores the status.
            return nullptr;
    }
}

// Takes the null that ForcedSetter returns for a type without a forced state, so SwitchValues
// needs no test of its own.
void Call(Setter setter, HWND tile, int value, int feedback) {
    if (setter != nullptr) setter(tile, value, feedback);
}

// The values the tiles and the feedback datapoints share: 0, 1, 14 and their repeats 40, 41, 45.
void SwitchValues(HWND tile, int type, int datapoint, int value, int feedback) {
    // Entry lights and entry functions use the light tile too but are left out of this flag: they
    // follow datapoint 0 and not its feedback 40.
    const bool light = type == kSwitchLight || type == kTimedLight;
    switch (datapoint) {
        case 0:
            if (light || type == kEntryLight || type == kEntryFunction) SetLTOnOff(tile, value, feedback);
            if (type == kDimmer) SetDMOnOff(tile, value, feedback);
            if (type == kForceSwitch) SetFOOnOff(tile, value, feedback);
            if (IsHue(type)) SetHUEOnOff(tile, value, feedback);
            if (type == kAppliance) SetWGOnOff(tile, value, feedback);
            return;
        case 40:
            if (light) SetLTOnOff(tile, value, feedback);
            if (type == kDimmer) SetDMOnOff(tile, value, feedback);
            if (IsHue(type)) SetHUEOnOff(tile, value, feedback);
            return;
        case 1:
        case 41:
            // The module reports brightness as 0..255 and the tiles get a percentage: 128 becomes
            // 50.
            if (type == kDimmer) SetDMValue(tile, VORNPercent(value), feedback);
            if (IsHue(type)) SetHUEValue(tile, VORNPercent(value), feedback);
            return;
        case 14:
        case 45:
            Call(ForcedSetter(type), tile, value, feedback);
            return;
        default:
            return;
    }
}

// A text of the status dispatcher, copied out under its lock.
void Text(int (*setter)(HWND, const char*, int), HWND tile, LPARAM ref) {
    // Here the status value refers to a text kept by the dispatcher. It must be copied before the
    // tile uses it, and when the copy returns 0 the tile keeps its old text.
    char text[kTextLen] = {};
    if (CopyVORNStatusText(ref, text, sizeof text) != 0) setter(tile, text, 0);
}

void Weather(int datapoint, int value) {
    // Indexed by the datapoint minus 20, so the order of the setters is the order of datapoints 20
    // to 23: 22 takes index 2, the wind speed. There is no range check; a caller passing another
    // datapoint would read outside the table.
    constexpr void (*kSetters[])(int) = {SetVORNWeatherTemperature, SetVORNWeatherRain, SetVORNWindSpeed,
                                         SetVORNBrightness};
    kSetters[datapoint - 20](value);
    // The value is stored before the page is refreshed, since the page is given the datapoint and
    // not the value.
    UpdateVORNWeatherPage(WLFindWindowByID(IDW_WEATHER), datapoint, 0);
}

// Apply calls this for 61 to 68, so the default branch stands for 68. Datapoints 62, 63 and 64
// share one stored value, in which the latest status wins; the page still learns which of them
// arrived.
void Energy(int datapoint, int value) {
    switch (datapoint) {
        case 61:
            SetVORNSolarPower(value);
            break;
        case 62:
        case 63:
        case 64:
            SetVORNSolarEnergy(value);
            break;
        case 65:
            SetVORNConsumedPower(value);
            break;
        case 66:
            SetVORNConsumedEnergy(value);
            break;
        case 67:
            SetVORNBatteryLevel(value);
            break;
        default:
            SetVORNBatteryHealth(value);
            break;
    }
    UpdateVORNEnergyPage(WLFindWindowByID(IDW_ENERGY), datapoint, 0);
}

// The datapoints below 40 and from 50 that are not switch values.
void Apply(int channel, HWND tile, int type, int datapoint, LPARAM ref) {
    // The numeric datapoints use this narrowed copy. The texts need the full ref, because a
    // reference may not fit into an int.
    const auto value = static_cast<int>(ref);
    const bool thermostat = IsThermostat(type);
    switch (datapoint) {
        case 2:
            // A forced blind shares the datapoints 2, 3 and 4 with an ordinary blind but belongs
            // to another tile class, so each branch picks the setter by type.
            if (type == kBlind || type == kForceBlind) BlindMovement(tile, value, 0, type == kForceBlind);
            return;
        case 3:
            if (type == kBlind) SetBLValue(tile, VORNScaled(value), 0);
            if (type == kForceBlind) SetFOValue(tile, VORNScaled(value), 0);
            return;
        case 4:
            if (type == kBlind) SetBLAngle(tile, VORNScaled(value), 0);
            if (type == kForceBlind) SetFOAngle(tile, VORNScaled(value), 0);
            return;
        case 5:
            // Temperatures are passed on raw. The thermostat tiles are given DecodeFloat16 for
            // them in RegisterVORNTileControls, so decoding here as well would apply it twice.
            if (thermostat) SetRTCDisplayTemp(tile, 0, value);
            if (type == kSplitUnit) SetVRXDisplayTemp(tile, 0, value);
            return;
        case 6:
            if (thermostat) SetRTCSetPoint(tile, 0, value);
            if (type == kSplitUnit) SetVRXSetPoint(tile, 0, value);
            return;
        case 7:
            // Of the three colour light types only the first takes a mode, here and in the
            // feedback datapoint 48.
            if (type == kHueFirst) SetHUEMode(tile, value, 0);
            return;
        case 8:
            if (type == kFanCoil) SetFANValue(tile, VORNPercent(value), 0);
            if (thermostat) SetRTCFanNow(tile, value, 0);
            return;
        case 9:
            SetRTCFanManual(tile, value, 0);
            return;
        case 10:
            if (thermostat)
                SetRTCMode(tile, static_cast<int>(static_cast<std::uint32_t>(value) >> 16), value & 0xFFFF);
            return;
        case 15:
            if (type == kArming) SetARMError(tile, value, 0);
            if (type == kAppliance) SetWGError(tile, value, 0);
            if (type == kBlind) SetBLError(tile, value, 0);
            return;
        case 16:
        case 17:
            SyncClock(datapoint, value);
            return;
        case 18:
            SetHUEColor(tile, value, 0);
            return;
        case 19:
            SetHUEColorTemp(tile, value, 0);
            return;
        case 20:
        case 21:
        case 22:
        case 23:
            Weather(datapoint, value);
            return;
        case 24:
        case 26:
            if (type == kWindowSensor) WindowSensor(channel, datapoint, value);
            return;
        case 25:
            PopWin_AlertInfo(0, value, 0);
            return;
        case 27:
            // The low two bits are the play status and bits 2 to 7 the play mode, which keeps its
            // place and is not shifted down: 0x09 gives status 1 and mode 8.
            SetSONOSPlayStatus(tile, value & 3, 0);
            SetSONOSPlayMode(tile, value & 0xFC, 0);
            return;
        case 28:
            Text(SetSONOSTitle, tile, ref);
            return;
        case 29:
            SetSONOSMute(tile, value, 0);
            return;
        case 30:
            SetSONOSVolume(tile, VORNScaled(value), 0);
            return;
        case 31:
            SetSONOSPlayFlags(tile, value, 0);
            return;
        case 32:
            if (type == kMedia) SetSONOSGroup(tile, value, 0);
            return;
        case 33:
            // The module counts favourites from 0 and the tile from 1, so 0 becomes 1.
            if (type == kMedia) SetSONOSFavorite(tile, value + 1, 0);
            return;
        case 34:
            Text(SetSONOSArtist, tile, ref);
            return;
        case 35:
            if (type == kArming) SetARMState(tile, value, 0);
            return;
        case 36:
            if (type == kArming) SetARMCountdown(tile, value, 0);
            return;
        default:
            break;
    }
    // Tested before the type-bound datapoints below because the energy values belong to a page and
    // not to a tile; the channel's type does not matter.
    if (datapoint >= 61 && datapoint <= 68) return Energy(datapoint, value);
    if (type == kAppliance) {
        if (datapoint == 53) SetWGState(tile, value, 0);
        if (datapoint == 54) Text(SetWGText, tile, ref);
        if (datapoint == 55) SetWGEndTime(tile, value, 0);
        if (datapoint == 56) SetWGOpen(tile, value, 0);
        // The two temperatures take the low 16 bits of the value.
        if (datapoint == 58) SetWGTemperature1(tile, value & 0xFFFF, 0);
        if (datapoint == 59) SetWGTemperature2(tile, value & 0xFFFF, 0);
    }
    // Fills the same fan value as datapoint 8, converted the same way.
    if (datapoint == 60 && type == kFanCoil) SetFANValue(tile, VORNPercent(value), 0);
    if (datapoint == 69 && type == kSplitUnit) SetVRXFunctions(tile, value, 0);
    if (datapoint == 70 && type == kSplitUnit) SetVRXStatus(tile, value, 0);
}

// The feedback datapoints 42..49 besides the switch values.
void ApplyFeedback(HWND tile, int type, int datapoint, int value) {
    // 40, 41 and 45 also lie in the feedback range but never come here: UpdateVORN_ControlStatus
    // gives them to SwitchValues first. The setters are those of the lower datapoints, with the
    // last argument 1 to mark the value as feedback.
    switch (datapoint) {
        case 42:
            BlindMovement(tile, value, 1, false);
            return;
        case 43:
            SetBLValue(tile, VORNScaled(value), 1);
            return;
        case 44:
            SetBLAngle(tile, VORNScaled(value), 1);
            return;
        case 46:
            SetHUEColor(tile, value, 1);
            return;
        case 47:
            SetHUEColorTemp(tile, value, 1);
            return;
        case 48:
            if (type == kHueFirst) SetHUEMode(tile, value, 1);
            return;
        case 49:
            if (type == kBlind) SetBLError(tile, value, 1);
            return;
        default:
            return;
    }
}

}  // namespace

int VORNPercent(int value) {
    if (value < 1) return 0;
    // Rounding would turn 1 into 0 (0.39 + 0.5, cut to 0) and a barely lit lamp would look
    // switched off, so it is held at 1 percent.
    if (value == 1) return 1;
    // Rounds to the nearest percent: 128 gives 50.2 and so 50, and 255 gives 100. Values above 255
    // are not capped.
    return static_cast<int>(value * 100.0 / 255.0 + 0.5);
}

int VORNScaled(int value) {
    // Cuts off instead of rounding, with 1 added first: 127 gives 12800 / 255 = 50, while 254 and
    // 255 both give 100. Unlike VORNPercent, a value of 1 becomes 0 here, so the two are not
    // interchangeable.
    return (value + 1) * 100 / 255;
}

void RegisterVORNTileControls() {
    // The fan and thermostat tiles reach the link through these.
    ZEL_Fan_SetStepProc(SendFanStepwiseControlCommand);
    // Both services are set before the controls are registered, so they are in place when the
    // first thermostat tile is created. Run this function before CreateVORN_AllControls, since a
    // window can be created only from a registered class.
    ZEL_RTC_SetServices({.decode = DecodeFloat16, .fahrenheit = IsVORNTempFahrenheit});
    RegisterZELLightControl();
    RegisterZELDimmerControl();
    RegisterZELBlindControl();
    RegisterZELSceneControl();
    RegisterZELRtcControl();
    RegisterZELFanControl();
    RegisterZELHueControl();
    RegisterZELForceControl();
    RegisterZELArmControl();
    RegisterZELSonosControl();
    RegisterZELVRXControl();
    RegisterZELWhiteGoodsControl();
}

// Mirrors the registrations one for one; a new tile kind needs a line in both functions.
void UnregisterVORNTileControls() {
    UnregisterZELLightControl();
    UnregisterZELDimmerControl();
    UnregisterZELBlindControl();
    UnregisterZELSceneControl();
    UnregisterZELRtcControl();
    UnregisterZELFanControl();
    UnregisterZELHueControl();
    UnregisterZELForceControl();
    UnregisterZELArmControl();
    UnregisterZELSonosControl();
    UnregisterZELVRXControl();
    UnregisterZELWhiteGoodsControl();
}

HWND CreateVORNControl(HWND parent, int channel, int type, const char* caption, int id, int function,
                       int option) {
    // Refuses a type without a tile before any configuration is read for it. The caller receives
    // HWND_INVALID, not 0.
    if (!HasTile(type)) return HWND_INVALID;
    const RECT rc = Cell(channel, IsThermostat(type));
    switch (type) {
        case kSwitchLight:
        case kTimedLight:
        case kEntryLight:
        case kEntryFunction:
            return CreateLight(parent, id, rc, channel, type, caption, function);
        case kScene: {
            // Playing and saving are separate callbacks, each given the channel and a scene
            // number; the tile's own number comes from the configuration.
            const ZEL_SCENEINI ini{.funcId = function,
                                   .sceneno = GetVORNSceneNum(channel),
                                   .channel = channel,
                                   .caption = caption,
                                   .style = WS_VISIBLE,
                                   .on = 0,
                                   .option = option,
                                   .toneproc = Tone,
                                   .playproc = SendPlaySceneCommand,
                                   .saveproc = SendSaveSceneCommand};
            return CreateZELSceneWindow(parent, id, &rc, &ini);
        }
        case kThermostat:
        case kThermostat2:
            return CreateThermostat(parent, id, rc, channel, caption, option);
        default:
            return CreateOther(parent, id, rc, channel, type, caption, function, option);
    }
}

int CreateVORN_AllControls(HWND parent) {
    int made = 0;
    for (int channel = 0; channel < VORN_TILE_CHANNELS; ++channel) {
        // A reference into g_tiles, cleared before the type test so that a channel whose type no
        // longer has a tile does not keep an old handle. Clearing does not destroy a window, so
        // tiles from an earlier run have to be destroyed before this is called again.
        HWND& slot = g_tiles[static_cast<std::size_t>(channel)];
        const int type = GetVORNDeviceType(channel);
        slot = 0;
        if (!HasTile(type)) continue;
        // The window id is the first tile id plus the channel, so a channel can be worked out from
        // its tile's id. A failed creation is stored as it is but not counted.
        slot =
            CreateVORNControl(parent, channel, type, GetVORNDeviceName(channel), VORN_TILE_ID_FIRST + channel,
                              GetVORNDeviceSubType(channel), GetVORNOptionValue(channel));
        if (Created(slot)) ++made;
    }
    return made;
}

// Counts from the configuration and not from the windows, so it also works before the tiles exist
// and can exceed the result of CreateVORN_AllControls when a creation failed.
int GetVORN_ControlCount() {
    int count = 0;
    for (int channel = 0; channel < VORN_TILE_CHANNELS; ++channel)
        if (HasTile(GetVORNDeviceType(channel))) ++count;
    return count;
}

void ShowVORN_AllControls(int show) {
    for (int channel = 0; channel < VORN_TILE_CHANNELS; ++channel)
        if (const HWND tile = g_tiles[static_cast<std::size_t>(channel)]; Created(tile))
            ShowWindow(tile, show);
}

HWND GetVORN_Control(int channel) {
    // Hands out the slot as stored, so a caller may get HWND_INVALID as well as 0; 0 is also the
    // answer for a channel out of range.
    return channel >= 0 && channel < VORN_CHANNELS ? g_tiles[static_cast<std::size_t>(channel)] : 0;
}

void BroadcastSceneControlOFF(int channel) {
    // Scenes behave like a group of which one is shown as on: the played channel keeps its state
    // and the other scene tiles are set to off. A channel that is not a scene must not clear them,
    // so it ends here.
    if (GetVORNDeviceType(channel) != kScene) return;
    for (int other = 0; other < VORN_CHANNELS; ++other) {
        const HWND tile = g_tiles[static_cast<std::size_t>(other)];
        if (other != channel && Created(tile) && GetVORNDeviceType(other) == kScene)
            SendNotifyMessage(tile, MSG_SC_SETONOFF, 0, 0);
    }
}

int UpdateVORN_ControlStatus(int channel, int datapoint, LPARAM value) {
    // The range test comes before g_tiles is indexed, as nothing after it checks the channel
    // again. The result is 0 on every path, so a caller cannot tell a dropped status from an
    // applied one.
    if (channel < 0 || channel >= VORN_CHANNELS || datapoint < 0 || datapoint > kLastRoutedDatapoint)
        return 0;
    const HWND stored = g_tiles[static_cast<std::size_t>(channel)];
    // Turns HWND_INVALID into 0, so the setters have to cope with a single value for no tile. The
    // status is still routed without one, because weather, energy, clock, window sensor and door
    // datapoints do not need a tile.
    const HWND tile = Created(stored) ? stored : 0;
    const int type = GetVORNDeviceType(channel);
    const auto v = static_cast<int>(value);
    const int feedback = datapoint >= kFeedbackFirst && datapoint <= kFeedbackLast ? 1 : 0;
    // These six are picked out before the feedback test below, which would otherwise send 40, 41
    // and 45 to ApplyFeedback, where they have no branch.
    if (datapoint == 0 || datapoint == 1 || datapoint == 14 || datapoint == 40 || datapoint == 41 ||
        datapoint == 45) {
        SwitchValues(tile, type, datapoint, v, feedback);
        if (datapoint == 0) DoorEntry(channel, type, v);
        return 0;
    }
    if (datapoint == 51) {
        // The full value is passed and not the narrowed v, since it is a reference to a dictionary
        // entry.
        ArmingEntry(value);
        return 0;
    }
    if (feedback != 0) {
        ApplyFeedback(tile, type, datapoint, v);
        return 0;
    }
    // Receives the full value for the same reason: datapoints 28, 34 and 54 carry references to
    // texts.
    Apply(channel, tile, type, datapoint, value);
    return 0;
}

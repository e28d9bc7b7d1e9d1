// tests/controls/zones_kit.h — what the tests of the dimmer, fan-coil, blind, forced-operation
// and thermostat tiles share beside the tile kit: their classes registered and skins loaded, tiles
// made from the factory's records with callbacks that log what they are given, touches at a
// point of the tile held on the virtual clock, and the tile's look at a point.
#pragma once
#include <cstring>
#include <functional>
#include <vector>

#include "tile_kit.h"
#include "zel_blind_basic.h"
#include "zel_dimmer_basic.h"
#include "zel_fan_basic.h"
#include "zel_force_basic.h"
#include "zel_rtc_basic.h"

namespace controlstest {

// What a callback was given: its mark ('d' dimmer step, 's' switch, 'f' fan step, 'm' move,
// 't' stop, 'p' step, 'o' forced operation, 'M' mode, 'S' set-point in tenths, 'F' fan level)
// and its arguments after the channel.
struct Sent {
    char what;
    int channel, a, b;
    bool operator==(const Sent&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << s.what << '(' << s.channel << ',' << s.a << ',' << s.b << ')';
}
inline std::vector<Sent>& SentLog() {
    static std::vector<Sent> log;
    return log;
}
inline void LogSwitch(int ch, int request) {
    SentLog().push_back({'s', ch, request, 0});
}
inline void LogDimmerStep(int ch, int action, int percent) {
    SentLog().push_back({'d', ch, action, percent});
}
inline void LogFanStep(int ch, int code) {
    SentLog().push_back({'f', ch, code, 0});
}
inline void LogMove(int ch, int d) {
    SentLog().push_back({'m', ch, d, 0});
}
inline void LogStop(int ch, int d) {
    SentLog().push_back({'t', ch, d, 0});
}
inline void LogStep(int ch, int zone) {
    SentLog().push_back({'p', ch, zone, 0});
}
inline void LogForce(int ch, int code, int kind) {
    SentLog().push_back({'o', ch, code, kind});
}
inline void LogMode(int ch, int mode, int old) {
    SentLog().push_back({'M', ch, mode, old});
}
inline void LogSetPoint(int ch, float value) {
    SentLog().push_back({'S', ch, static_cast<int>(value * 10.0F + (value >= 0 ? 0.5F : -0.5F)), 0});
}
inline void LogFanLevel(int ch, int level, int flag) {
    SentLog().push_back({'F', ch, level, flag});
}
// The link's float as a test writes it: hundredths in the low 16 bits, no exponent.
inline float HundredthsDecode(std::uint16_t code) {
    return static_cast<float>(static_cast<std::int16_t>(code)) / 100.0F;
}
inline int& FahrenheitShown() {
    static int f = 0;
    return f;
}

inline void LoadZoneSkins(int style) {
    ZEL_Dimmer_UIInit(style);
    ZEL_Fan_UIInit(style);
    ZEL_Blind_UIInit(style);
    ZEL_Force_UIInit(style);
    ZEL_RTC_UIInit(style);
}
inline void UnloadZoneSkins() {
    ZEL_RTC_UIDeInit();
    ZEL_Force_UIDeInit();
    ZEL_Blind_UIDeInit();
    ZEL_Fan_UIDeInit();
    ZEL_Dimmer_UIDeInit();
}

// One dialog-item setter of a tile kind: how a test calls it and whether the tile took its value.
struct ItemSetter {
    const char* name;
    std::function<int(HWND dlg, int id)> set;
    std::function<bool(const ZEL_TILE& t)> took;
};
constexpr gal_pixel kSetColour = 0x00123456;
constexpr const char* kSetPicture = "/nonexistent/set.png";
inline void KeepPaint(HWND, HDC, void*) {}
inline ItemSetter PaintProcSetter(int (*set)(HWND, int, ZEL_TILEPAINTPROC)) {
    return {"paint callback", [set](HWND d, int id) { return set(d, id, KeepPaint); },
            [](const ZEL_TILE& t) { return t.paintproc == KeepPaint; }};
}
inline ItemSetter ColourSetter(const char* name, int (*set)(HWND, int, gal_pixel),
                               gal_pixel ZEL_TILE::*field) {
    return {name, [set](HWND d, int id) { return set(d, id, kSetColour); },
            [field](const ZEL_TILE& t) { return t.*field == kSetColour; }};
}
inline ItemSetter PictureSetter(const char* name, int (*set)(HWND, int, const char*),
                                ZEL_BMPSLOT ZEL_TILE::*slot) {
    return {name, [set](HWND d, int id) { return set(d, id, kSetPicture); },
            [slot](const ZEL_TILE& t) { return std::strcmp((t.*slot).file, kSetPicture) == 0; }};
}
inline ItemSetter LongPressSetter(int (*set)(HWND, int, int)) {
    return {"long press", [set](HWND d, int id) { return set(d, id, 0); },
            [](const ZEL_TILE& t) { return t.longpress == 0; }};
}
// Each setter answers 1 for a dialog of 0 or HWND_INVALID and 0 for a missing tile, both leaving
// the tile as it was, then reaches the tile with 0.
inline void ExpectItemSetters(HWND dlg, HWND tile, const std::vector<ItemSetter>& setters) {
    const ZEL_TILE& t = *ZEL_Record<ZEL_TILE>(tile);
    for (const ItemSetter& s : setters) {
        EXPECT_EQ(s.set(0, kTileId), 1) << s.name;
        EXPECT_EQ(s.set(HWND_INVALID, kTileId), 1) << s.name;
        EXPECT_EQ(s.set(dlg, kTileId + 99), 0) << s.name;
        EXPECT_FALSE(s.took(t)) << s.name << " reached the tile through another id";
        EXPECT_EQ(s.set(dlg, kTileId), 0) << s.name;
        EXPECT_TRUE(s.took(t)) << s.name;
    }
}

constexpr RECT kTallCell = {6, 34, 197, 222};

class ZoneTileTest : public TileTest {
protected:
    void SetUp() override {
        TileTest::SetUp();
        LoadZoneSkins(0);
        RegisterZELDimmerControl();
        RegisterZELFanControl();
        RegisterZELBlindControl();
        RegisterZELForceControl();
        RegisterZELRtcControl();
        ZEL_Fan_SetStepProc(LogFanStep);
        ZEL_RTC_SetServices({.decode = HundredthsDecode, .fahrenheit = [] { return FahrenheitShown(); }});
        FahrenheitShown() = 0;
        SentLog().clear();
    }
    void TearDown() override {
        DestroyAllControls(page);
        UnregisterZELRtcControl();
        UnregisterZELForceControl();
        UnregisterZELBlindControl();
        UnregisterZELFanControl();
        UnregisterZELDimmerControl();
        UnloadZoneSkins();
        TileTest::TearDown();
    }
    // The factory's records with logging callbacks; `change` edits them first.
    HWND Dimmer(const std::function<void(ZEL_DIMMERINI&)>& change = {}, RECT rc = kTileCell,
                int id = kTileId) {
        ZEL_DIMMERINI ini{.funcId = 0,
                          .channel = 1,
                          .caption = "Lounge",
                          .style = WS_VISIBLE,
                          .pos = 0,
                          .mode = 1,
                          .toneproc = CountPress,
                          .switchproc = LogSwitch,
                          .stepproc = LogDimmerStep};
        if (change) change(ini);
        return CreateZELDimmerWindow(page, id, &rc, &ini);
    }
    HWND Fan(const std::function<void(ZEL_FANINI&)>& change = {}, RECT rc = kTileCell, int id = kTileId) {
        ZEL_FANINI ini{.channel = 5,
                       .caption = "Fan coil",
                       .style = WS_VISIBLE,
                       .pos = 0,
                       .mode = 1,
                       .toneproc = CountPress,
                       .valueproc = LogSwitch};
        if (change) change(ini);
        return CreateZELFanWindow(page, id, &rc, &ini);
    }
    HWND Blind(const std::function<void(ZEL_BLINDINI&)>& change = {}, RECT rc = kTileCell, int id = kTileId) {
        ZEL_BLINDINI ini{.funcId = 3,
                         .channel = 2,
                         .caption = "Shutter",
                         .style = WS_VISIBLE,
                         .pos = 0,
                         .kept = 1,
                         .toneproc = CountPress,
                         .moveproc = LogMove,
                         .stopproc = LogStop,
                         .stepproc = LogStep};
        if (change) change(ini);
        return CreateZELBlindWindow(page, id, &rc, &ini);
    }
    HWND Force(const std::function<void(ZEL_FORCEINI&)>& change = {}, RECT rc = kTileCell, int id = kTileId) {
        ZEL_FORCEINI ini{.funcId = 22,
                         .subId = 0,
                         .channel = 8,
                         .caption = "Pump",
                         .style = WS_VISIBLE,
                         .keepstate = 1,
                         .toneproc = CountPress,
                         .commandproc = LogForce};
        if (change) change(ini);
        return CreateZELForceWindow(page, id, &rc, &ini);
    }
    HWND Rtc(const std::function<void(ZEL_RTCINI&)>& change = {}, RECT rc = kTallCell, int id = kTileId) {
        ZEL_RTCINI ini{.channel = 6,
                       .caption = "Living room",
                       .mode = RTC_MODE_NORMAL,
                       .fanoption = 1,
                       .fanmin = 0,
                       .fanmax = 3,
                       .fanstep = 1,
                       .fanmanual = 1,
                       .setpoint = 21.0F,
                       .setpointstep = 0.5F,
                       .displaytemp = 20.0F,
                       .toneproc = CountPress,
                       .modeproc = LogMode,
                       .setpointproc = LogSetPoint,
                       .fanproc = LogFanLevel};
        if (change) change(ini);
        return CreateZELRtcWindow(page, id, &rc, &ini);
    }
    // A touch at a point of the tile in the cell, held `ms`.
    void TouchAt(int x, int y, int ms = 100, const RECT& cell = kTileCell) {
        Down(cell.left + x, cell.top + y);
        Hold(ms);
        Up();
    }
    // A touch of a zone of a three-zone tile, and the wait past the debounce; `busy`: held while
    // the tile's thread was busy, which takes the press only with the release.
    void Zone(int zone, int ms = 100, bool busy = false) {
        if (busy)
            HeldWhileBusy(kTileCell.left + 32 + 63 * zone, kTileCell.top + 60, ms);
        else
            TouchAt(32 + 63 * zone, 60, ms);
        Hold(400);
    }
};

}  // namespace controlstest

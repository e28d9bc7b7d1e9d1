// src/VORN/src/vorn_vrx_dialog.cpp
#include "vorn_vrx_dialog.h"

#include <array>
#include <cstdio>

#include "bidi.h"
#include "ctrlfactory.h"
#include "desktop.h"
#include "langtext.h"
#include "vorn_commands.h"
#include "vorn_tile_dialogs.h"
#include "vorn_values.h"
#include "winlist.h"
#include "zel_button_basic.h"

namespace {

// Runs the modal dialog with which one split unit is operated. Key presses send commands to the
// link and leave the shown state alone; the picture follows when a status message for the tile's
// channel comes in. StatusChanged then compares prevstatus with unitstatus, redraws the groups of
// bits that differ and finally makes the two equal. The button slots and the held set-point key
// sit in g_vrx, shared by the whole process, so InitDialog sets them up anew at each opening.
constexpr int kOkText = 177;
constexpr const char* kOnOffPicture = "./res/control/vorn/08_033_switch_rtc-off_panel-foc.png";
constexpr const char* kSwingOpen = "./res/control/vorn/08_323_split_unit-swing-open_panel-foc.png";
constexpr const char* kSwingClosed = "./res/control/vorn/08_323_split_unit-swing-closed_panel-foc.png";
constexpr const char* kSwingOpenOff = "./res/control/vorn/08_323_split_unit-swing-open_panel-off.png";
constexpr const char* kSwingClosedOff = "./res/control/vorn/08_323_split_unit-swing-closed_panel-off.png";
constexpr int kModes = 5, kSlots = 6, kSwingSlot = 5, kSwingFunction = 6;
// Either of these two bits in the functions word is enough to show the swing key; the modes take
// bits 0 to 4.
constexpr int kSwingOffered = 0x60;
constexpr int kMaxFan = 3;
constexpr unsigned kRepeatTicks = 100;
// Milliseconds that must lie between the last touch and a new one for Pen to accept it.
constexpr int kDropMs = 300;
constexpr gal_pixel kTextOff = 0x141C29;
constexpr int kKeepPress = 0, kMinusHeld = 1, kPlusHeld = 2;
constexpr RECT kTempText = {84, 161, 135, 181}, kTempArea = {84, 161, 144, 181},
               kFanText = {312, 161, 372, 181};
constexpr RECT kSwingRect = {359, 28, 399, 68}, kModeRow = {0, 23, 459, 50};
constexpr RECT kKeysRow = {0, 23, 399, 63}, kBody = {0, 63, 459, 204};
constexpr int kIcon = 60;
// Indexed by control id, so the order must follow the ids from IDC_VRX_MODE1 to IDC_VRX_FANPLUS
// without a gap. For example IDC_VRX_SPMINUS is 11279, and 11279 - 11272 = 7 picks {39, 118, 79,
// 158}.
constexpr RECT kButtons[] = {
    {10, 28, 50, 68},     {60, 28, 100, 68},    {110, 28, 150, 68},   {160, 28, 200, 68},
    {210, 28, 250, 68},   {359, 28, 399, 68},   {409, 28, 449, 68},   {39, 118, 79, 158},
    {149, 118, 189, 158}, {267, 118, 307, 158}, {377, 118, 417, 158},
};
constexpr int kFirstButton = IDC_VRX_MODE1;

// Ties a button to what it stands for at the moment. The id stays with the place on screen, while
// the function depends on what the unit offers.
struct Slot {
    int id;
    int function;  // 0 none, 1..5 a mode, 6 swing
};
// One dialog at a time: its state is the process's.
struct VRXDialog {
    // The set-point key being held, or kKeepPress; each repeat tick reads it to choose the
    // direction.
    int press;
    std::array<Slot, kSlots> slots;
};
VRXDialog g_vrx;

ZEL_VRX* Tile(HWND hDlg) {
    return reinterpret_cast<ZEL_VRX*>(GetWindowAdditionalData(hDlg));
}

// The id must lie between IDC_VRX_MODE1 and IDC_VRX_FANPLUS, as the table is indexed without a
// check.
const RECT& ButtonRect(int id) {
    return kButtons[id - kFirstButton];
}

void Enable(HWND hDlg, int id, bool on) {
    EnableWindow(GetDlgItem(hDlg, id), on ? TRUE : FALSE);
}

// Sets the normal and the disabled picture together, so the key shows the right position whether
// the unit is on or off.
void SwingPicture(HWND hDlg, const ZEL_VRX* v) {
    const bool open = (v->unitstatus & ZEL_VRX_SWINGBITS) != 0;
    SetBTFGPicture(hDlg, IDC_VRX_SWING, open ? kSwingOpen : kSwingClosed);
    SetBTFGPictureDisable(hDlg, IDC_VRX_SWING, open ? kSwingOpenOff : kSwingClosedOff);
}

// Greys the key that would leave the range 0 to kMaxFan: minus at level 0, plus at level 3. With
// the unit off both are grey.
void FanKeys(HWND hDlg, const ZEL_VRX* v) {
    Enable(hDlg, IDC_VRX_FANMINUS, v->on != 0 && v->fanlevel != 0);
    Enable(hDlg, IDC_VRX_FANPLUS, v->on != 0 && v->fanlevel != kMaxFan);
}

// The on/off and OK keys are left out on purpose of the loop and the calls below, since they must
// work while the unit is off.
void UpdateEnabling(HWND hDlg, const ZEL_VRX* v) {
    SwingPicture(hDlg, v);
    for (int id = IDC_VRX_MODE1; id <= IDC_VRX_SWING; ++id) Enable(hDlg, id, v->on != 0);
    Enable(hDlg, IDC_VRX_SPMINUS, v->on != 0);
    Enable(hDlg, IDC_VRX_SPPLUS, v->on != 0);
    FanKeys(hDlg, v);
}

// The offered modes from the left without gaps, the swing at its own place.
void BuildModeButtons(HWND hDlg, const ZEL_VRX* v) {
    // Clearing the table first matters: a slot that gets no mode in the loop keeps function 0 and
    // is hidden below.
    g_vrx.slots = {};
    int next = 0;
    for (int i = 0; i < kModes; ++i) {
        g_vrx.slots[static_cast<std::size_t>(i)].id = IDC_VRX_MODE1 + i;
        // Packs the modes to the left. With functions 0x15, bits 0, 2 and 4 are set, so slots 0, 1
        // and 2 get functions 1, 3 and 5, and slots 3 and 4 stay empty.
        if ((v->functions & (1 << i)) != 0) g_vrx.slots[static_cast<std::size_t>(next++)].function = i + 1;
    }
    g_vrx.slots[kSwingSlot] = {IDC_VRX_SWING, (v->functions & kSwingOffered) != 0 ? kSwingFunction : 0};
    for (const Slot& s : g_vrx.slots) {
        if (s.function == 0) {
            ShowWindow(GetDlgItem(hDlg, s.id), SW_HIDE);
            continue;
        }
        // Functions count from 1, the bitmap tables from 0.
        const auto f = static_cast<std::size_t>(s.function - 1);
        SetBTBitmap(hDlg, s.id, &s_transparentBitmap, &s_vrx_button_dis[f]);
        SetBTBitmapDisable(hDlg, s.id, &s_transparentBitmap, &s_vrx_button_off[f]);
        if (s.function == kSwingFunction && ((v->prevstatus ^ v->unitstatus) & ZEL_VRX_SWINGBITS) != 0)
            SetBTFGPicture(hDlg, s.id, (v->unitstatus & ZEL_VRX_SWINGBITS) != 0 ? kSwingOpen : kSwingClosed);
        ShowWindow(GetDlgItem(hDlg, s.id), SW_SHOW);
    }
}

// The mode the unit reports is the selected one; the one before goes back to normal.
void MarkMode(HWND hDlg, const ZEL_VRX* v) {
    for (int i = 0; i < kModes; ++i) {
        const Slot& s = g_vrx.slots[static_cast<std::size_t>(i)];
        if (s.function == 0) continue;
        const auto f = static_cast<std::size_t>(s.function - 1);
        bool set = false;
        // Needs prevstatus to hold the old mode still, which is why StatusChanged updates it after
        // sending the message.
        if (s.function == (v->prevstatus & ZEL_VRX_MODEBITS)) {
            SetBTBitmap(hDlg, s.id, &s_transparentBitmap, &s_vrx_button_dis[f]);
            set = true;
        }
        // Comes second so that it wins when the old and the new mode are the same, as can be the
        // case on opening; the button then ends up selected.
        if (s.function == (v->unitstatus & ZEL_VRX_MODEBITS)) {
            SetBTBitmap(hDlg, s.id, &s_transparentBitmap, &s_vrx_button_foc[f]);
            set = true;
        }
        if (set) InvalidateRect(hDlg, &ButtonRect(s.id), FALSE);
    }
}

void StatusChanged(HWND hDlg, ZEL_VRX* v) {
    // Anti-freeze closes the dialog. The early return skips the assignment at the end, so
    // prevstatus is brought up to date here.
    if ((v->unitstatus & ZEL_VRX_ANTIFREEZE) != 0) {
        v->prevstatus = v->unitstatus;
        SendMessage(hDlg, MSG_CLOSE, 0, 0);
        return;
    }
    // Each set bit marks a difference; a step of the fan level alone leaves the mode, swing and on
    // bits at 0 and touches nothing but the fan part.
    const int changed = v->prevstatus ^ v->unitstatus;
    if (changed == 0) return;
    const LPARAM channel = v->tile.channel;
    // The message passes through VRXControlProc, which drops other channels, hence the channel in
    // lParam. SendMessage returns after the handling, so MarkMode runs before prevstatus is
    // overwritten.
    if ((changed & ZEL_VRX_MODEBITS) != 0) SendMessage(hDlg, MSG_VRX_MODECHANGED, 0, channel);
    if ((changed & ZEL_VRX_FANBITS) != 0) {
        FanKeys(hDlg, v);
        SendMessage(hDlg, MSG_VRX_FANCHANGED, 0, channel);
    }
    if ((changed & ZEL_VRX_SWINGBITS) != 0) {
        SwingPicture(hDlg, v);
        SendMessage(hDlg, MSG_VRX_SWINGCHANGED, 0, channel);
    }
    // Switching on or off changes the colour of texts and icons as well as the keys, so both the
    // key row and the body are repainted.
    if ((changed & ZEL_VRX_ONBIT) != 0) {
        UpdateEnabling(hDlg, v);
        InvalidateRect(hDlg, &kKeysRow, TRUE);
        InvalidateRect(hDlg, &kBody, TRUE);
    }
    v->prevstatus = v->unitstatus;
}

void Create(HWND hDlg) {
    const RECT title = {4, 0, 229, 23}, ok = {0, 204, 459, 250};
    CreateStaticCtrl(hDlg, &title, IDC_VRX_TITLE, GetWindowCaption(hDlg));
    for (int id = IDC_VRX_MODE1; id <= IDC_VRX_FANPLUS; ++id)
        CreateButtonCtrl(hDlg, &ButtonRect(id), id, "", 0);
    CreateButtonCtrl(hDlg, &ok, IDC_VRX_OK, GetText(kOkText), 0);
    SetBTBKPictureBlank(hDlg, IDC_VRX_OK, nullptr);
    SetBTBKPictureBlank(hDlg, IDC_VRX_ONOFF, nullptr);
    SetBTFGPicture(hDlg, IDC_VRX_ONOFF, kOnOffPicture);
    VORN_EnterTileDialog(hDlg, IDW_VRX);
}

// BuildModeButtons must come before the mode message, because MarkMode looks up the buttons in the
// slots it fills. UpdateEnabling sets the swing picture from the current status.
void InitDialog(HWND hDlg, const ZEL_VRX* v) {
    g_vrx.press = kKeepPress;
    for (int id : {IDC_VRX_SPMINUS, IDC_VRX_FANMINUS}) {
        SetBTBitmap(hDlg, id, &s_transparentBitmap, &s_bmp_minus_act);
        SetBTBitmapDisable(hDlg, id, &s_transparentBitmap, &s_bmp_minus_off);
    }
    for (int id : {IDC_VRX_SPPLUS, IDC_VRX_FANPLUS}) {
        SetBTBitmap(hDlg, id, &s_transparentBitmap, &s_bmp_plus_act);
        SetBTBitmapDisable(hDlg, id, &s_transparentBitmap, &s_bmp_plus_off);
    }
    BuildModeButtons(hDlg, v);
    UpdateEnabling(hDlg, v);
    SendMessage(hDlg, MSG_VRX_MODECHANGED, 0, v->tile.channel);
}

// Ends a held key and records the time, so the pause that Pen demands counts from the release as
// well as from the press.
void StopRepeat(HWND hDlg, ZEL_VRX* v) {
    g_vrx.press = kKeepPress;
    v->tile.touchms = GUI_PenMs();
    VORN_KillTimer(hDlg, TIMER_VRX_SETPOINT);
}

// Works from the set point held in the tile and doesn't change it. At 22 degrees plus asks for 23,
// and asks for 23 again if the next tick comes before the tile has the new value.
void SendSetPoint(const ZEL_VRX* v, int held) {
    SendRTCControlCommand_SPT(v->tile.channel, held == kMinusHeld ? v->setpoint - 1.0F : v->setpoint + 1.0F);
}

void Command(HWND hDlg, ZEL_VRX* v, WPARAM id) {
    StopRepeat(hDlg, v);
    const int channel = v->tile.channel;
    switch (id) {
        case IDC_VRX_OK:
            SendMessage(hDlg, MSG_CLOSE, 0, 0);
            return;
        case IDC_VRX_SWING:
            // Asks for the opposite of the swing state the unit last reported.
            SendVRXSwingCommand(channel, (v->unitstatus & ZEL_VRX_SWINGBITS) != 0 ? ZEL_VRX_OFF : ZEL_VRX_ON);
            return;
        case IDC_VRX_ONOFF:
            SendVRXOnOffCommand(channel, ZEL_VRXNextRequest(v));
            return;
        case IDC_VRX_SPMINUS:
            SendSetPoint(v, kMinusHeld);
            return;
        case IDC_VRX_SPPLUS:
            SendSetPoint(v, kPlusHeld);
            return;
        case IDC_VRX_FANMINUS:
            // The request is derived from the reported level, so level 2 sends 1. At level 0
            // fansend keeps its former value.
            if (v->fanlevel >= 1) v->fansend = v->fanlevel - 1;
            SendRTCControlCommand_FanLevel(channel, v->fansend, 1);
            return;
        case IDC_VRX_FANPLUS:
            if (v->fanlevel <= kMaxFan - 1) v->fansend = v->fanlevel + 1;
            SendRTCControlCommand_FanLevel(channel, v->fansend, 1);
            return;
        default:
            break;
    }
    // Any other id is looked up among the mode slots. The slot's function is sent, not the
    // button's position: with modes 1, 3 and 5 offered, the second button sends 3.
    for (int i = 0; i < kModes; ++i) {
        const Slot& s = g_vrx.slots[static_cast<std::size_t>(i)];
        if (static_cast<WPARAM>(s.id) == id && s.function != 0) SendVRXModeCommand(channel, s.function);
    }
}

// The limits lie one pixel inside the two set-point rectangles of kButtons and have to move with
// them: {39, 118, 79, 158} becomes x 40 to 78 and y 119 to 157.
int SetPointKeyAt(int x, int y) {
    if (y < 119 || y > 157) return kKeepPress;
    if (x >= 40 && x <= 78) return kMinusHeld;
    if (x >= 150 && x <= 188) return kPlusHeld;
    return kKeepPress;
}

// Turns a screen position into one relative to the window. With the window at 170, 115 a touch at
// 220, 250 gives 50, 135, which lies on the minus key. Both outputs are filled even when the
// result is false.
bool InsideDialog(HWND hDlg, LPARAM screenPos, int* x, int* y) {
    RECT win{};
    GetWindowRect(hDlg, &win);
    *x = LOSWORD(screenPos) - win.left;
    *y = HISWORD(screenPos) - win.top;
    return *x >= 0 && *y >= 0 && *x < win.right - win.left && *y < win.bottom - win.top;
}

void Pen(HWND hDlg, ZEL_VRX* v, int msg, LPARAM lParam) {
    int x = 0, y = 0;
    if (!InsideDialog(hDlg, lParam, &x, &y)) return;
    if (msg == MSG_LBUTTONDOWN) {
        g_vrx.press = kKeepPress;
        const std::uint64_t now = GUI_PenMs(), last = v->tile.touchms;
        // Stored before the test, so a dropped touch also restarts the pause. After a release at
        // 5000 ms, a touch at 5200 is dropped and the next is accepted from 5500.
        v->tile.touchms = now;
        // The tile and its dialog share one press time: a touch too soon after the last is dropped.
        if (now - last < kDropMs) return;
        g_vrx.press = SetPointKeyAt(x, y);
        // The timer serves the repeats; the single step of a click comes from the button's own
        // command.
        if (g_vrx.press != kKeepPress) SetTimerEx(hDlg, TIMER_VRX_SETPOINT, kRepeatTicks, nullptr);
    } else if (msg == MSG_LBUTTONUP) {
        StopRepeat(hDlg, v);
    }
    VORN_TileDialogPen(hDlg, msg, lParam);
}

void Paint(HWND hDlg, const ZEL_VRX* v) {
    const HDC hdc = BeginPaint(hDlg);
    const bool on = v->on == 1;
    SetBkMode(hdc, BM_TRANSPARENT);
    SetTextColor(hdc, on ? PIXEL_lightwhite : kTextOff);
    if (s_bmp_vrx_bg.bmBits != nullptr) FillBoxWithBitmap(hdc, 0, 0, 459, 250, &s_bmp_vrx_bg);
    const BITMAP& temp = on ? s_bmp_tempicon_act : s_bmp_tempicon_off;
    const BITMAP& fan = on ? s_bmp_fanicon_act : s_bmp_fanicon_off;
    if (temp.bmBits != nullptr) FillBoxWithBitmap(hdc, 84, 96, kIcon, kIcon, &temp);
    if (fan.bmBits != nullptr) FillBoxWithBitmap(hdc, 312, 96, kIcon, kIcon, &fan);
    char text[16];
    VRXTemperatureText(text, v->displaytemp, IsVORNTempFahrenheit() != 0);
    RECT rc = kTempText;
    DrawTextBidi(hdc, text, -1, &rc, static_cast<UINT>(v->tile.textformat) | DT_RIGHT);
    std::snprintf(text, sizeof text, "%d", v->fanlevel);
    rc = kFanText;
    // Level 0 is shown as "auto", the others as their number.
    DrawTextBidi(hdc, v->fanlevel == 0 ? "auto" : text, -1, &rc,
                 static_cast<UINT>(v->tile.textformat) | DT_CENTER);
    EndPaint(hDlg, hdc);
}

// The dialog's own redraws, for the tile's channel only.
bool Redraw(HWND hDlg, const ZEL_VRX* v, int msg) {
    switch (msg) {
        case MSG_VRX_MODECHANGED:
            MarkMode(hDlg, v);
            return true;
        case MSG_VRX_TEMPCHANGED:
            InvalidateRect(hDlg, &kTempArea, FALSE);
            return true;
        case MSG_VRX_FANCHANGED:
            InvalidateRect(hDlg, &kFanText, FALSE);
            return true;
        case MSG_VRX_SWINGCHANGED:
            InvalidateRect(hDlg, &kSwingRect, FALSE);
            return true;
        case MSG_VRX_FUNCTIONSCHANGED:
            BuildModeButtons(hDlg, v);
            InvalidateRect(hDlg, &kModeRow, FALSE);
            return true;
        default:
            return false;
    }
}

}  // namespace

void VRXTemperatureText(char (&out)[16], float celsius, bool fahrenheit) {
    if (!fahrenheit) {
        // The literal is split because C is a hexadecimal digit and would otherwise be read as
        // part of the \xB0 escape; the same goes for F below. One-digit values are padded to two
        // places.
        std::snprintf(out, sizeof out, "%2.0f%s", static_cast<double>(celsius),
                      "\xC2\xB0"
                      "C");
        return;
    }
    const float f = celsius * 9.0F / 5.0F + 32.0F;
    // The cast cuts towards zero, so half a degree is added with the sign of the value. 21.5
    // degrees Celsius gives 70.7, then 71.2 and 71; -18.3 gives -0.94, then -1.44 and -1.
    const int whole = static_cast<int>(f >= 0.0F ? f + 0.5F : f - 0.5F);
    std::snprintf(out, sizeof out, "%d%s", whole,
                  "\xC2\xB0"
                  "F");
}

LRESULT VRXControlProc(HWND hDlg, int msg, WPARAM wParam, LPARAM lParam) {
    ZEL_VRX* v = Tile(hDlg);
    // Without the tile's data no message is handled, as nearly every branch below reads it.
    if (v == nullptr) return 0;
    // The range test relies on the message numbers from MSG_VRX_MODECHANGED to
    // MSG_VRX_FUNCTIONSCHANGED being consecutive.
    if (msg == MSG_VRX_STATUSCHANGED || (msg >= MSG_VRX_MODECHANGED && msg <= MSG_VRX_FUNCTIONSCHANGED)) {
        if (static_cast<int>(lParam) != v->tile.channel) return 0;
        if (msg == MSG_VRX_STATUSCHANGED)
            StatusChanged(hDlg, v);
        else
            Redraw(hDlg, v, msg);
        return 0;
    }
    switch (msg) {
        case MSG_CREATE:
            Create(hDlg);
            break;
        case MSG_INITDIALOG:
            InitDialog(hDlg, v);
            break;
        case MSG_DESTROY:
            VORN_LeaveTileDialog(hDlg, IDW_VRX);
            VORN_KillTimer(hDlg, TIMER_VRX_SETPOINT);
            return 0;
        // No erasing, as Paint lays the background bitmap over the whole 459 by 250 area when it
        // is loaded.
        case MSG_ERASEBKGND:
            return 0;
        case MSG_PAINT:
            Paint(hDlg, v);
            return 0;
        case MSG_LBUTTONDOWN:
        case MSG_LBUTTONUP:
        case MSG_MOUSEMOVE:
            Pen(hDlg, v, msg, lParam);
            return 0;
        case MSG_TIMER:
            // A tick that arrives after the release finds kKeepPress and sends nothing.
            if (static_cast<int>(wParam) == TIMER_VRX_SETPOINT && g_vrx.press != kKeepPress)
                SendSetPoint(v, g_vrx.press);
            return 0;
        case MSG_KILLFOCUS:
            VORN_KillTimer(hDlg, TIMER_VRX_SETPOINT);
            break;
        case MSG_COMMAND:
            Command(hDlg, v, wParam);
            return 0;
        default:
            break;
    }
    // Messages that left the switch by break go to the shared tile-dialog handling first, and to
    // the default procedure if that doesn't take them.
    if (VORN_TileDialogMessage(hDlg, msg, wParam, lParam)) return 0;
    return DefaultDialogProc(hDlg, msg, wParam, lParam);
}

// The window procedure works on vrx through Tile for as long as the window lives, so the object
// must outlast the dialog.
int VRXControlDialog(HWND hTile, ZEL_VRX* vrx, const char* caption) {
    return VORN_RunTileDialog(hTile, IDW_VRX, VORN_VRX_DIALOGRECT, caption, vrx, VRXControlProc);
}

// platform/gui/gui_ctrl_button.cpp — "button": push buttons and check buttons.
//
// A press captures the pen; the release on the button is a click (a check button toggles),
// a release elsewhere is none. Colours: background WE_BGC_WINDOW (WE_BGC_HIGHLIGHT_ITEM while
// pressed), text WE_FGC_HIGHLIGHT_ITEM (WE_FGC_THREED_BODY while disabled).
#include <algorithm>
#include <utility>

#include "gui_ctrl.h"
#include "gui_region.h"

namespace gui {

namespace {
// `pressed` lasts from pen down to release. `inside` tells whether the pen is over the button
// meanwhile and counts only while `pressed` is set.
struct Button {
    bool pressed = false;
    bool inside = false;
    int check = BST_UNCHECKED;
};
ControlStore<Button>& buttons() {
    static ControlStore<Button> s;
    return s;
}

bool IsCheck(DWORD style) {
    const DWORD type = style & BS_TYPEMASK;
    // Relies on the check types being consecutive, 2 to 6; the push types 0 and 1 fall outside.
    return type >= BS_CHECKBOX && type <= BS_AUTORADIOBUTTON;
}

void Notify(HWND h, int code) {
    NotifyParentEx(h, GetDlgCtrlID(h), code, 0);
}

void Paint(HWND h, const Button& b) {
    const DWORD style = GetWindowStyle(h);
    const bool enabled = IsWindowEnabled(h);
    const RECT rc = ClientRect(h);
    const HDC hdc = BeginPaint(h);
    const bool check = IsCheck(style);
    // Only a check button honours WS_EX_TRANSPARENT, by leaving out the fill; a push button always
    // paints its background.
    if (!check || !(GetWindowExStyle(h) & WS_EX_TRANSPARENT)) {
        // Dragging the pen off a pressed push button brings the normal colour back, which shows
        // that letting go there will not click.
        SetBrushColor(
            hdc, ElementPixel(h, b.pressed && b.inside && !check ? WE_BGC_HIGHLIGHT_ITEM : WE_BGC_WINDOW));
        FillBox(hdc, 0, 0, rc.right, rc.bottom);
    }
    const gal_pixel text = ElementPixel(h, enabled ? WE_FGC_HIGHLIGHT_ITEM : WE_FGC_THREED_BODY);
    RECT label = rc;
    if (check) {
        // A box as high as the font at the left, ticked when checked.
        const int side = std::min(rc.bottom - 4, GetFontHeight(hdc));
        // With a height of 40 and a font of 16, side is 16 and top is 12: the frame runs from (2,
        // 12) to (17, 27), the tick fills 10 x 10 from (5, 15), and the label starts at 24.
        const int top = (rc.bottom - side) / 2;
        SetPenColor(hdc, text);
        Rectangle(hdc, 2, top, 2 + side - 1, top + side - 1);
        if (b.check == BST_CHECKED) {
            SetBrushColor(hdc, text);
            FillBox(hdc, 5, top + 3, side - 6, side - 6);
        }
        label.left = side + 8;
    }
    SetBkMode(hdc, BM_TRANSPARENT);
    SetTextColor(hdc, text);
    DrawText(hdc, GetWindowCaption(h), -1, &label,
             DT_SINGLELINE | DT_VCENTER | (check ? DT_LEFT : DT_CENTER));
    EndPaint(h, hdc);
}

// Ends a press for both the pen and BM_CLICK; `click` tells whether it counts.
void Release(HWND h, Button& b, bool click) {
    const DWORD style = GetWindowStyle(h);
    // Capture is given up only if a press took it, so BM_CLICK on an unpressed button leaves
    // another window's capture alone.
    if (std::exchange(b.pressed, false)) ReleaseCapture();
    InvalidateRect(h, nullptr, TRUE);
    if (!click) {
        if (style & BS_NOTIFY) Notify(h, BN_UNHILITE);
        return;
    }
    // Only the auto types change by themselves; for the others the parent sends BM_SETCHECK. The
    // new state is stored before the notifications, so a parent asking BM_GETCHECK on BN_CLICKED
    // gets it.
    const DWORD type = style & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX) b.check = b.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (type == BS_AUTORADIOBUTTON) b.check = BST_CHECKED;
    if (style & BS_NOTIFY) Notify(h, BN_UNPUSHED);
    Notify(h, BN_CLICKED);
}

LRESULT Message(HWND h, Button& b, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_CREATE:
            b.check = (GetWindowStyle(h) & BS_CHECKED) ? BST_CHECKED : BST_UNCHECKED;
            return 0;
        case MSG_PAINT:
            Paint(h, b);
            return 0;
        case MSG_LBUTTONDOWN:
            // A disabled button starts no press, so the moves and the release that follow are
            // ignored as well.
            if (!IsWindowEnabled(h)) return 0;
            b.pressed = b.inside = true;
            SetCapture(h);
            if (GetWindowStyle(h) & BS_NOTIFY) Notify(h, BN_PUSHED);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case MSG_MOUSEMOVE:
        case MSG_LBUTTONUP: {
            // A pen put down elsewhere and slid onto the button neither highlights nor clicks it.
            if (!b.pressed) return 0;
            int x = LOSWORD(lParam), y = HISWORD(lParam);
            ScreenToClient(h, &x, &y);  // the capture window hears screen positions
            const bool inside = RectContains(ClientRect(h), x, y);
            // The release position itself decides the click, not the last move. Moves repaint only
            // when the pen crosses the button's edge.
            if (msg == MSG_LBUTTONUP) {
                Release(h, b, inside);
            } else if (inside != b.inside) {
                b.inside = inside;
                InvalidateRect(h, nullptr, TRUE);
            }
            return 0;
        }
        case BM_GETCHECK:
            return b.check;
        case BM_SETCHECK:
            // Sends no notification, so a parent can set the check while handling BN_CLICKED
            // without setting off another one.
            b.check = static_cast<int>(wParam);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case BM_GETSTATE:
            // BST_PUSHED is a bit apart from the check values: checked and pressed gives 1 | 4 =
            // 5.
            return b.check | (b.pressed ? BST_PUSHED : 0);
        case BM_CLICK:
            // Same path as a pen release on the button, toggle and notifications included, but
            // with no BN_PUSHED before it.
            Release(h, b, true);
            return 0;
        default:
            return ControlDefault(h, msg, wParam, lParam);
    }
}
}  // namespace

LRESULT ButtonControlProc(HWND h, int msg, WPARAM wParam, LPARAM lParam) {
    return WithRecord(buttons(), h, msg, wParam, lParam, Message);
}

}  // namespace gui

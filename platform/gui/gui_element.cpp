// platform/gui/gui_element.cpp — window element attributes and renderers.
#include <array>
#include <string_view>

#include "gui_internal.h"

using namespace gui;

namespace {
// Answer for an unknown id or window: all bits set, the -1 a caller sees.
constexpr DWORD kBad = static_cast<DWORD>(-1);

struct Default {
    int id;
    DWORD value;
};
// The look of a window nobody restyled: dark text on light controls, blue selections.
constexpr std::array<Default, 10> kDefaults = {{
    {WE_FGC_THREED_BODY, MakeRGBA(0, 0, 0, 255)},
    {WE_FGC_WINDOW, MakeRGBA(0, 0, 0, 255)},
    {WE_FGC_SELECTED_ITEM, MakeRGBA(255, 255, 255, 255)},
    {WE_FGC_HIGHLIGHT_ITEM, MakeRGBA(255, 255, 255, 255)},
    {WE_FGC_SELECTED_LOSTFOCUS, MakeRGBA(255, 255, 255, 255)},
    {WE_BGC_THREED_BODY, MakeRGBA(0xD4, 0xD0, 0xC8, 255)},
    {WE_BGC_HIGHLIGHT_ITEM, MakeRGBA(0x0A, 0x24, 0x6A, 255)},
    {WE_BGC_SELECTED_ITEM, MakeRGBA(0x0A, 0x24, 0x6A, 255)},
    {WE_BGC_DESKTOP, MakeRGBA(0xC0, 0xC0, 0xC0, 255)},
    {WE_METRICS_SCROLLBAR, 16},
}};
constexpr std::array<std::string_view, 4> kRenderers = {"classic", "flat", "fashion", "skin"};

// Splits the id into its kind (high byte) and element (low byte): 0x3107 gives 0x3100 and 0x07 and
// passes, while 0x3120 fails because elements end at 0x1F.
bool Known(int id) {
    const int kind = id & 0xFF00, element = id & 0xFF;
    return (kind == 0x2000 || kind == 0x3000 || kind == 0x3100 || kind == 0x3200) && element < 0x20;
}

// With the lock held.
DWORD ValueLocked(const Window& w, int id) {
    // A value set on the window wins over every default.
    if (const auto it = w.elements.find(id); it != w.elements.end()) return it->second;
    // The default for the window background is read from the window itself, so it follows the
    // colour the window was given and not a constant.
    if (id == WE_BGC_WINDOW) return Pixel2DWORD(HDC_SCREEN, w.bkColor);
    for (const Default& d : kDefaults)
        if (d.id == id) return d.value;
    // Ids with no entry in the table fall back by kind: 0x3001 is black, 0x2001 is 0, and a
    // background such as 0x3209 is white.
    return (id & 0xFF00) == 0x3000   ? MakeRGBA(0, 0, 0, 255)
           : (id & 0xFF00) == 0x2000 ? 0
                                     : MakeRGBA(255, 255, 255, 255);
}
}  // namespace

DWORD SetWindowElementAttr(HWND hwnd, int we_attr_id, DWORD we_attr) {
    if (!Known(we_attr_id)) return kBad;
    Lock lock(state().guard);
    Window* w = Find(hwnd);
    if (w == nullptr) return kBad;
    // Read before the write and under the same lock, so the caller gets exactly the value it
    // replaced, default included.
    const DWORD old = ValueLocked(*w, we_attr_id);
    w->elements[we_attr_id] = we_attr;
    // Keeps the window's own background in step with the attribute. Nothing is repainted here;
    // SetWindowElementRenderer does that for its list.
    if (we_attr_id == WE_BGC_WINDOW) w->bkColor = DWORD2Pixel(HDC_SCREEN, we_attr);
    return old;
}

DWORD GetWindowElementAttr(HWND hwnd, int we_attr_id) {
    if (!Known(we_attr_id)) return kBad;
    Lock lock(state().guard);
    const Window* w = Find(hwnd);
    return w == nullptr ? kBad : ValueLocked(*w, we_attr_id);
}

gal_pixel GetWindowElementPixelEx(HWND hwnd, HDC hdc, int we_attr_id) {
    return DWORD2Pixel(hdc, GetWindowElementAttr(hwnd, we_attr_id));
}

gal_pixel GetWindowElementPixel(HWND hwnd, int we_attr_id) {
    return GetWindowElementPixelEx(hwnd, HDC_SCREEN, we_attr_id);
}

BOOL SetWindowElementRenderer(HWND hWnd, const char* werdr_name, const WINDOW_ELEMENT_ATTR* we_attrs) {
    if (werdr_name == nullptr) return FALSE;
    bool known = false;
    for (std::string_view r : kRenderers) known = known || r == werdr_name;
    if (!known) return FALSE;
    {
        // The block ends the lock before the attributes are set, since SetWindowElementAttr takes
        // it for each one.
        Lock lock(state().guard);
        Window* w = Find(hWnd);
        if (w == nullptr) return FALSE;
        w->renderer = werdr_name;
    }
    // A null list is allowed, and an unknown id in it is passed over, as the result is not looked
    // at. Attributes not in the list keep their values.
    for (; we_attrs != nullptr && we_attrs->we_attr_id != 0; ++we_attrs)
        SetWindowElementAttr(hWnd, static_cast<int>(we_attrs->we_attr_id), we_attrs->we_attr);
    InvalidateRect(hWnd, nullptr, TRUE);
    return TRUE;
}

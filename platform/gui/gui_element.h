// platform/gui/gui_element.h — window element attributes (part of minigui.h).
//
// Ids 0x30nn are the foreground colour of element nn, 0x31nn its first and 0x32nn its second
// background colour, 0x20nn a metric. Colours are RGBA values (MakeRGBA); their alpha is not
// looked at, since the planes are opaque.
#pragma once
// Included at the end of minigui.h.

constexpr int WE_FGC_THREED_BODY = 0x3000;
constexpr int WE_FGC_SELECTED_ITEM = 0x3003;
constexpr int WE_FGC_WINDOW = 0x3007;
constexpr int WE_FGC_HIGHLIGHT_ITEM = 0x3008;
constexpr int WE_FGC_SELECTED_LOSTFOCUS = 0x300B;
constexpr int WE_BGC_THREED_BODY = 0x3100;
constexpr int WE_BGC_WINDOW = 0x3107;
constexpr int WE_BGC_HIGHLIGHT_ITEM = 0x3108;
constexpr int WE_BGC_DESKTOP = 0x3109;
constexpr int WE_BGC_SELECTED_ITEM = 0x310B;
constexpr int WE_BGC2_DESKTOP = 0x3209;
constexpr int WE_METRICS_SCROLLBAR = 0x2005;

struct WINDOW_ELEMENT_ATTR {
    Uint32 we_attr_id;
    DWORD we_attr;
};

// Sets an attribute of the window; the old value (the default for one never set). Setting
// WE_BGC_WINDOW also sets the window's background colour. Unknown ids and windows: -1.
DWORD SetWindowElementAttr(HWND hwnd, int we_attr_id, DWORD we_attr);
DWORD GetWindowElementAttr(HWND hwnd, int we_attr_id);
// A colour attribute as a screen pixel.
gal_pixel GetWindowElementPixel(HWND hwnd, int we_attr_id);
gal_pixel GetWindowElementPixelEx(HWND hwnd, HDC hdc, int we_attr_id);
// Chooses the look ("classic", "flat", "fashion", "skin"; all draw alike here) and sets the
// attributes of the list that ends with id 0. FALSE for another name or a bad window.
BOOL SetWindowElementRenderer(HWND hWnd, const char* werdr_name, const WINDOW_ELEMENT_ATTR* we_attrs);

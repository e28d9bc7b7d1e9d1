// platform/gui/gui_drawcheck.h — what the tests read of the drawing: every text drawn, with the
// box it was given, the size it needed and whether it was cut; things drawn over one another;
// and, on SIGUSR1 (with the screenshot) or SIGUSR2 (alone), the windows on screen.
//
// Only with VALLORN_DRAW_CHECK=1 under a device root: the records go to sim/drawcheck.tsv (one
// line per distinct record, appended as it comes) and sim/windows.tsv (rewritten on each
// screenshot or SIGUSR2). Fields are tab-separated; a text has its tab, line feed and backslash escaped
// as \t, \n and \\. Rectangles are "x,y,w,h" in screen coordinates.
//
//   text     main  window  box  ink  needed  size  fault  text
//   overlap  main  what  rect  what  rect
//   near     main  what  rect  what  rect           (a text closer than TEXT_MARGIN to a control
//                                                     beside it, or to a text on its line than
//                                                     an em: the larger font's size)
//   missing  main  window  rect  text               (a text that shows no pixel on the screen)
//   sizes    main  what  ink  size  what  ink  size (texts of a row or column in two sizes)
//   busy     count                                  (windows.tsv, first line: messages waiting
//                                                     or in hand, timers due, requests handed to
//                                                     other threads, visible windows waiting to
//                                                     paint)
//   pointer  count                                  (pen events taken from the input device)
//   main     handle  rect  visible
//   control  handle  parent  class#id  rect  visible  enabled  caption
//
// `main` is the rectangle of the main window drawn into ("-" for a memory DC), `window` the
// window drawn into ("class#id", "main" or "memory WxH"); `box` is "-" when the text had none;
// `size` is the font's size in pixels;
// `fault` is "fits", "wide" or "tall" (its ink left the box, cut off or not, or its lines need
// more height than the box has: a mark over a letter may rise over the font's ascent), "outside"
// (its window's edges or its parents' cut part of it off, or the box of one of its lines),
// "unseen" (all of it lay outside its window), "broken" (a line as drawn ends inside a word where
// the break rules of the station's language allow no break: without a hyphen, with one added at
// no hyphenation point, or at a line feed between a letter and a small letter; text_breaks.h) or
// "margin" (its ink comes closer than TEXT_MARGIN to a side of its control's face it is not
// aligned to; a page's and a label's texts have no face). Ink is measured with a glyph's soft
// edge: a margin or a gap on ink may be a pixel short, a box passed or cut by one.
// A label's rectangle does not show either: a text near it is judged by the label's text.
// An overlap's `what` is "class#id" of a control, "main" for a main window, "picture" or
// "text:" and the text: controls partly over one another (or wholly, unless the one beneath is a
// background), a picture over part of a control, a text under a control, and texts and the
// shown (not transparent) part of pictures drawn over one another by one DC, or by a control
// over the texts its page or the page's other controls painted last. What lies under a control
// raised over its siblings (SetChildZOrder, an open list) is covered on purpose: neither the
// controls nor the texts and pictures there are findings, unless they were raised themselves, and
// a text beside its edge is not near it. A modal box over the window that opened it is not an
// overlap; two boxes of which neither opened the other are. A control is enabled when it takes
// input (no modal dialog over it).
// Whenever the window tree is written with nothing being drawn or waiting to paint, the screen is
// judged by what it shows: a text a window drew shows while one of the pixels its glyphs filled
// whole keeps the text's colour. A text that shows none, unless a window or a raised control
// lies over it on purpose, is missing, as is the caption of a label, or of a control that once
// showed it, that shows no pixel now (named by the window's rectangle; one with no room is
// missing whatever lies over it). Texts of a page or its labels, and controls' captions (not the
// rest of a control's face), whose last baselines lie within 2 px of one another, side by side,
// are one row; two labels or two captions whose boxes have the same sides, one under the other,
// are one column: two font sizes there are a "sizes" finding.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "gui_dc.h"

namespace gui {

bool DrawCheckOn();

// A glyph's outermost pixels are its soft edge, faint where its advance ends (a T's bar a pixel
// left of its pen): ink may pass a border by one, and a box or window edge that cuts the soft
// edge alone leaves the letter whole.
constexpr int kGlyphSoftEdge = 1;

// A text a DC drew: its box (null: none) and ink in target coordinates, and the size its lines
// needed. Called without DcMutex held.
struct DrawnText {
    HDC hdc = 0;
    HWND hwnd = 0;
    bool memory = false;
    int targetW = 0, targetH = 0;
    RECT bounds{};  // where the DC may draw: the window's client area, or the memory DC
    RECT edges{};   // the part of `bounds` its window's parents and the screen let show
    bool hasBox = false;
    RECT box{};
    UINT format = DT_LEFT;  // how the text lies in its box (DT_CENTER, DT_RIGHT)
    RECT ink{};             // empty: nothing visible (blanks only)
    RECT cut{};             // the glyphs' pixels its box or `edges` cut off, empty: none
    SIZE needed{};
    int size = 0;          // the font's size in pixels
    int baseline = 0;      // target y of the last line's baseline
    gal_pixel colour = 0;  // the text colour, which the glyphs' whole pixels take
    Region clip;           // what the DC may touch, with the check on
    std::string_view text;
    std::vector<std::string> lines;  // the lines drawn, in order, with any hyphen added
    bool rightToLeft = false;        // text and lines in visual order (stored Arabic)
};
// The DC's part of a DrawnText, with DcMutex held.
DrawnText DescribeDc(HDC hdc, const Dc& dc);
// Records the text, unless a whole-text check of this thread is open: then its ink joins that one.
void CheckDrawnText(const DrawnText& t);

// A picture a DC drew (target rectangle) and the part of it that shows (not transparent);
// called without DcMutex.
void CheckDrawnPicture(HDC hdc, HWND hwnd, const RECT& target, const RECT& shown);
// A DC of the window (0: a memory DC) filled a rectangle (target coordinates): what it and the
// window's earlier DCs drew there is gone.
void CheckFilled(HDC hdc, HWND hwnd, const RECT& target);
// The DC goes; a window's paint DC leaves what it drew as what the window painted last, which
// the texts of its controls are compared with.
void CheckReleased(HDC hdc, bool paint);

// The window moved: what it and its controls painted is no longer there. With the layer's lock held.
void CheckMovedLocked(HWND hwnd);

// The window's visible controls that partly cover one another, and for a main window the main
// windows it partly covers; called as it paints, with the layer's lock held.
void CheckSiblingsLocked(HWND hwnd);

// Writes sim/windows.tsv (before a screenshot, so that it belongs to the picture).
void WriteWindowTree();

// A request handed to a thread outside the layer (a window asked for, a key passed on), whose
// answer comes back as messages: work left from the hand-off until that thread is done with it.
void HandOffBegun();
void HandOffDone();

}  // namespace gui

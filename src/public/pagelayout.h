// src/public/pagelayout.h — where a page's labels go: laid out together once the page is built
// and before it paints, from the boxes the page gave them, the controls around them and the
// regions the page paints itself; never from what was painted.
//
// A label's caption takes the page font, or steps down to the smallest wrapped size where its
// box needs it; labels of one row or one column share one size. A caption that still lacks
// lines takes them from free room above its box (a label names the control under it): room no
// control, no other label and no region the page paints lies in, within the page. A caption that
// fits nowhere keeps its box, where the draw check shows it cut.
#pragma once
#include "minigui.h"

// Two texts side by side read as one phrase unless an em of their font lies between them: a
// label's text keeps the labels' em, and a pixel for a glyph's soft edge on either side, from the
// controls and labels beside it (a control's text may begin at its edge).
int LabelBesideGap();

// The page paints `rc` (client coordinates) itself, as its title bar: no label grows into it.
void DeclarePaintedRegion(HWND page, const RECT& rc);

// Places a static label made by the control factory in `rc`, its box from now on, and lays out
// the page's labels anew before the page next paints; a new caption (SetWindowText) does too, and
// a control of the page shown or hidden (ShowWindow).
void FitStaticCtrl(HWND label, const RECT& rc);

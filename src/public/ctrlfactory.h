// src/public/ctrlfactory.h — the standard controls every page puts on its window with the
// system's look: the skinned push button and the layer's own static, edit, list and button
// controls in the system's colours and font.
//
// Each creation function takes the parent, a rectangle in the parent's client coordinates, the
// control id and its caption; it returns the control, or HWND_INVALID for a parent of
// HWND_INVALID, a missing or empty rectangle, or a failed creation (no attribute is then set).
#pragma once
#include "minigui.h"

HWND CreateButtonCtrl(HWND parent, const RECT* rc, int id, const char* caption, int disabled);
HWND CreateStaticCtrl(HWND parent, const RECT* rc, int id, const char* caption);   // left
HWND CreateStaticCtrlB(HWND parent, const RECT* rc, int id, const char* caption);  // right
HWND CreateStaticCtrlC(HWND parent, const RECT* rc, int id, const char* caption);  // centred
// (A static label is laid out with its page's other labels: pagelayout.h.)
HWND CreateSLEditCtrl(HWND parent, const RECT* rc, int id, const char* caption);
HWND CreateSLEditCtrlB(HWND parent, const RECT* rc, int id, const char* caption);
HWND CreateMLEditCtrl(HWND parent, const RECT* rc, int id, const char* caption);
HWND CreateMLEditCtrlDark(HWND parent, const RECT* rc, int id, const char* caption);
HWND CreateListViewCtrl(HWND parent, const RECT* rc, int id, const char* caption);
HWND CreatePushButtonCtrl(HWND parent, const RECT* rc, int id, const char* caption, int unused,
                          DWORD addData);
HWND CreateComboBoxCtrl(HWND parent, const RECT* rc, int id, const char* caption, DWORD addData);
HWND CreateListBoxCtrl(HWND parent, const RECT* rc, int id, const char* caption, DWORD addData);
HWND CreateCheckButtonCtrl(HWND parent, const RECT* rc, int id, const char* caption, unsigned char state);
HWND CreateBitmapStaticCtrl(HWND parent, const RECT* rc, int id, const char* caption, DWORD bitmap);

void SetListScrollBarSkin(HWND hwnd);
void SetComboBoxColors(HWND combo);
int ComboBoxAddString(HWND combo, const char* text);  // 1 when added, else 0
int ListBoxAddString(HWND list, const char* text);    // 1 when sent, 0 for no text or list
void SetButtonCtrlState(HWND button, int disabled);
void ButtonCtrlNotifyProc(HWND hwnd, LRESULT id, int nc, DWORD addData);

// src/VORN/src/vorn_tile_dialogs.h — what the dialogs of the tiles share (colour light, media
// zone, split unit): one modal dialog of a kind at a time, hosted by its tile and working on the
// tile's record (the dialog's additional data); its place in the window and capture lists; the
// pen, which it holds while open; the half-second waits of its sliders; its background.
#pragma once
#include <initializer_list>

#include "minigui.h"

constexpr unsigned VORN_DIALOG_WAITTICKS = 50;  // a value goes 0.5 s after its last change

// Runs the dialog modally over the tile: 0 at once while a window with the id is open, else the
// dialog's end code.
int VORN_RunTileDialog(HWND host, int winid, const RECT& rc, const char* caption, void* record, WNDPROC proc);
// MSG_CREATE and MSG_DESTROY: the dialog in and out of the window list and the capture list.
void VORN_EnterTileDialog(HWND hDlg, int winid);
void VORN_LeaveTileDialog(HWND hDlg, int winid);
// A pen event of the dialog (screen coordinates): swallowed outside it, else handed to the shown
// child under it (sliders in their own coordinates, buttons in the screen's).
void VORN_TileDialogPen(HWND hDlg, int msg, LPARAM screenPos);
// The pen (as VORN_TileDialogPen) and MSG_CLOSE (the dialog ends with wParam); false for others.
bool VORN_TileDialogMessage(HWND hDlg, int msg, WPARAM wParam, LPARAM lParam);
// (Re)starts a one-shot wait of the window.
void VORN_RestartTimer(HWND hwnd, int id, unsigned ticks);
void VORN_KillTimer(HWND hwnd, int id);
// MSG_ERASEBKGND: the picture stretched over the dialog, clipped to the rectangle when given
// (screen coordinates).
void VORN_EraseWithPicture(HWND hDlg, WPARAM hdc, LPARAM screenRect, const BITMAP* picture);
// Shows or hides the dialog's items.
void VORN_ShowItems(HWND hDlg, std::initializer_list<int> ids, bool show);
// The touch tone, as the sliders' press callback.
void VORN_TouchTone();

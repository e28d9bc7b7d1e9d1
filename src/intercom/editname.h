// src/intercom/editname.h — the name editor: a full page where a list entry's display name is
// typed on the full on-screen keyboard. It knows nothing of the lists: it gets a text and sends
// the edited one back to the window that opened it, which stores it.
#pragma once
#include <cstddef>

#include "minigui.h"

// To the editor's hosting window just before it closes: wParam the edited name (NUL-terminated,
// at most EDITNAME_MAX_BYTES, valid only during the call) or 0 after Back; lParam 0.
constexpr int MSG_EDITNAME_RESULT = 3513;
constexpr std::size_t EDITNAME_MAX_BYTES = 143;
constexpr int EDITNAME_KIND_CAMERA = 1;  // the camera list: 24 characters; other kinds 14

// Runs the editor modally over `owner`, starting from `name`; returns when it has closed.
void EditIndoorName(HWND owner, const char* name, int kind);
// Copies `src` into `dst` with every carriage return and line feed turned into a blank; nothing
// when either is null. `dst` must hold strlen(src) + 1 bytes.
void EditIndoorName_strcpy(char* dst, const char* src);
// Copies a name into a buffer of `size` bytes: at most EDITNAME_MAX_BYTES, never past `size` - 1,
// cut at a character boundary, line breaks as blanks, always terminated.
void CopyEntryName(char* dst, std::size_t size, const char* src);

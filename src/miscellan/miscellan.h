// src/miscellan/miscellan.h — the SD-card and key services: the thread that watches the card
// slot and mounts the card, the long-press detection of the six station keys with the two key
// combinations, the boot counter, the first-boot marker, the language-reset flag, the reboot
// request to the bus interface, and the channel through which threads outside the GUI post to
// the main window.
#pragma once
#include <cstdint>

#include "minigui.h"
#include "osa_Time.h"

// The station's keys as the input engine reports them.
constexpr int KEY_TALK = 130;
constexpr int KEY_UNLOCK = 131;
constexpr int KEY_HARDMUTE = 132;
constexpr int KEY_OPENLIGHT = 133;
constexpr int KEY_SNAPSHOT = 134;
constexpr int KEY_SETTINGS = 135;
// The engineer key sequence and the hidden-menu combination use these two.
constexpr int KEY_ENGINEER_FIRST = KEY_HARDMUTE;
constexpr int KEY_ENGINEER_SECOND = KEY_SETTINGS;
constexpr std::uint32_t KEY_LONGPRESS_MS = 1500;

// Posted to the main window (lParam 0).
constexpr int MSG_SDCARD_STATUS = 3473;    // wParam SDCARD_REMOVED, SDCARD_MOUNTED, SDCARD_UNMOUNTABLE
constexpr int MSG_SPECKEY_RESTORE = 3510;  // wParam 4: the factory-reset combination was held
constexpr int MSG_ENGINEER_MODE = 3511;    // wParam 0: the hidden-menu combination was held
constexpr int SDCARD_REMOVED = 0;
constexpr int SDCARD_MOUNTED = 1;
constexpr int SDCARD_UNMOUNTABLE = 2;  // present, but three mounts failed

// Starts the SD-card thread (exits the program with status 1 when it cannot); 0.
int InitMisce();
// Stops the thread and waits for it.
void DeInitMisce();
int IsSDCardInserted();  // any thread
int IsSDCardMounted();   // any thread

// When a station key's press or release happened (GetTimeValEx's clock, from the input event's
// own time): the input engine notes each key it passes on as it reads it, so that a hold is timed
// from the finger, however late a busy thread takes the press. Any thread.
void NoteStationKeyEvent(int key, int down, std::uint64_t whenMs);
// How long the key has been held: up to now while it is down, up to its release once it is up; 0
// for any other key or one whose press was not noted.
std::uint64_t StationKeyHeldMs(int key);
// What is left now of a hold of `holdMs` of the key, at least the shortest timer: a timer set for
// it fires once the finger has held that long.
std::uint32_t StationKeyHoldLeftMs(int key, std::uint32_t holdMs);
// Feeds a press (down 1) or release of a key to the long-press machine; 1 when the key is one
// of the six and the event was taken, else 0. A key held KEY_LONGPRESS_MS is marked, at the
// release at the latest.
int StarKeyLongPress(int key, int down);
int IsKeyLongPressed(int key);   // the mark; 0 for other keys
int ClearKeyLongPress(int key);  // clears it; 1, or 0 for other keys
// The once-a-second checks of the key combinations (GUI thread): 1 when the combination's
// message was posted. TALK + SETTINGS held for ten seconds asks for the factory reset; the two
// engineer keys held for three seconds open the hidden menus.
int DoSpecKeyRestore();
int DoEngineerMode();
// The one-shot timers of the long-press machine: the OSA timer service unless a test gives its
// own (null restores it). The callback must be called with the argument it was given.
struct KEY_TIMER_OPS {
    int (*set)(std::uint32_t ms, OSA_TIMER_CALLBACK callback, int argument);  // timer id, or -1
    int (*kill)(int id);
};
void SetKeyTimerOps(const KEY_TIMER_OPS* ops);

// The number of application starts in "bootcount.dat" of the work directory, counted once per
// run (the first query counts this start); -1 when the file can neither be read nor be moved
// aside (RecordFileLoad), or its path is too long.
int QueryAppBootCount();
int DeleteAppBootCount();  // 1 when deleted; the count of this run stays

// The first-boot marker ".__firstboot" of the work directory.
int IsFirstBoot();     // 1 while it is missing (one that cannot be read is there)
int SetFirstBoot();    // creates it; 0, or -1
int ResetFirstBoot();  // deletes it; 1 when deleted
// Makes the desktop run the language page at its start.
void SetLanguageReset(int flag);
int GetLanguageReset();

// The main window the services post to (the desktop; the updater's window in the updater).
// 0 and HWND_INVALID are ignored.
void SetBroadcastMainWin(HWND hwnd);
HWND GetBroadcastMainWin();
// Posts without waiting; 1 when posted, 0 without a target or when the post failed.
int BroadcastMsg2MainWin(int msg, WPARAM wParam, LPARAM lParam);

// src/public/uiservices.h — what every page shares: the nine logical fonts, the title bar, date
// and time texts in the user's formats, the rule deciding whether a sound may play now, the
// touch tone, the message box's sounds, the title buffer, the soft keypad and a character
// counter. GUI thread only, except where a line says otherwise.
#pragma once
#include "minigui.h"
#include "osa_Time.h"

constexpr int FONT_COUNT = 9;                // sizes 12, 14, 16, 18, 20, 24, 34, 40, 60
constexpr int FONT_PAGE = 3;                 // the 18-pixel font of titles and labels
constexpr int MSG_STOPAUDIO_NOTIFY = 3482;   // a sound of the pages ended; wParam the player's value
constexpr int TIMER_KEYTONE_RESUME = 25090;  // restores the touch tone 50 ms after a page opened
constexpr int TITLE_BUFFER_SIZE = 800;
constexpr int DATE_TEXT_SIZE = 11;  // room a date text needs, with its terminator
constexpr int TIME_TEXT_SIZE = 9;   // "12:05 am" and its terminator
constexpr int DATETIME_TEXT_SIZE = 24;
constexpr const char* TOUCH_TONE_FILE = "./ring/Touch_master.wav";

// Creates the fonts not made yet (a font that cannot be made stays null); DeInitFont releases
// them. The console is told of every language whose hyphenation patterns are missing or damaged.
void InitFont();
void DeInitFont();
PLOGFONT GetFont(int index);  // null outside 0..8

// Fills the page's top 800 x 34 band and writes the title in the page font.
void DrawTitleBar(HDC hdc, const char* title);
// A page that draws the title bar says so once it is made: its labels keep out of the bar.
void DeclareTitleBar(HWND page);
constexpr int PAGE_HEIGHT = 420;         // a page above the status bar
constexpr int FULL_SCREEN_HEIGHT = 480;  // a page over the status bar too
// Runs a full page (800 x height at (0, 0), visible, no caption, controls made at MSG_CREATE)
// modally over the host; returns when it has ended.
int RunPageDialog(HWND hosting, WNDPROC proc, LPARAM param, int height = PAGE_HEIGHT);
// The DC a page's MSG_ERASEBKGND draws on (the one it brings, or the window's own), clipped to
// the update rectangle when the message brings one; EndEraseDC releases a DC of the window's.
HDC BeginEraseDC(HWND hwnd, WPARAM wParam, LPARAM lParam);
void EndEraseDC(HDC hdc, WPARAM wParam);

// The date (DATE_TEXT_SIZE bytes) and the time (TIME_TEXT_SIZE bytes) in the configured
// formats, each written only when its buffer is given. 0; -1 for a null record or no buffer.
int FormatDateTime(const DATE_TIME_S* dt, char* date, char* time);
// "date time" into DATETIME_TEXT_SIZE bytes; a minute above 59 becomes 0 in the record first.
// 0; -1 for a null argument.
int FormatDateTimeNew(DATE_TIME_S* dt, char* out);
// The time alone, with the same correction of the minute. 0; -1 for a null argument.
int FormatTime(DATE_TIME_S* dt, char* time);

// Plays a page's sound when the system state allows it (during a call only snapshot and ring
// sounds); the player's channel, PLAY_NO_FILE for a file it cannot read, or -1.
constexpr int PLAY_NO_FILE = -2;
int Local_Play_audio(int loop, const char* file, int priority, int volume);
// Plays a stored recording once for the page; a recording whose file is gone is refused and the
// page shows an error box that says the recording is missing. The channel, or a negative value
// as Local_Play_audio gives.
int PlayRecording(HWND page, const char* file, int priority, int volume);
// A page's use of a stored recording whose file is gone is refused with the error box that
// PlayRecording shows: 1 when refused, 0 when the file is there.
int RefuseGoneRecording(HWND page, const char* file);
// The press sound of every control, played on a thread of its own in the order of the taps
// (each cuts the previous one): 0 when asked for (and while the touch tone is switched off),
// -1 when the station's state refuses it, PLAY_NO_FILE without its file.
int PlayTouchScreenTone();
// A page that opens holds the touch tone off for 50 ms, without touching the stored switch;
// resuming ends that page's hold once. Pages opened within each other's 50 ms hold it together.
void SuspendKeyTone(HWND page);
void ResumeKeyTone(HWND page);

// The 800-byte buffer the pages compose their titles in, cleared.
char* GetTitleBuffer();

// The message box's play and stop callbacks; the box's record is its additional data. Play:
// the sound's channel, or -1. Stop: 1; 0 for an invalid window or one without a record.
int MessageBoxPlayProc(HWND box);
int MessageBoxStopProc(HWND box);

// Tells every main window that a sound ended (MSG_STOPAUDIO_NOTIFY); any thread.
void BroadcastStopAudioNotify(int value);

// The station address typed into `edit`, its text copied into `text` (`size` bytes): an empty
// edit shows "Please input address!", a number outside 1..maxAddress "Please input right
// address!" (ERROR boxes over `owner`), and gives 0.
int ReadAddressEdit(HWND owner, HWND edit, int maxAddress, char* text, int size);

// The soft keypad: shows it for the target window at (x, y), or hides it. 1 when the keypad
// exists; 0 for an invalid window, a negative position or a keypad that could not be made.
int ShowIME(HWND target, int show, int x, int y);
int notify_ime_status(int status);  // the keypad reports whether it is shown; returns it

// Characters of a UTF-8 text, reading at most `length` bytes; -1 for a null text, a length of
// 0 or less, or a text that yields no character.
int CountUCStr(const char* text, int length);

// controls/zel_control.h — what every control of the family is built on: the common messages
// and notification codes, the class descriptor and create checks, the per-window record's life,
// bitmap slots that know whether they own their bitmap, skins loaded from "default.cfg" by a
// table of rows, press handling on the windowing layer's clock, drawing and setter helpers.
//
// Controls run on the thread of their parent window without locks; the skin records are written
// only by the kinds' UIInit and UIDeInit, while no control of the kind exists.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <variant>

#include "minigui.h"

// ---- common control messages (every one returns 0) ------------------------------------------------
constexpr int MSG_BT_SETBITMAPDIS = 3206;      // wParam, lParam: disabled background and icon, borrowed
constexpr int MSG_BT_SETBITMAP = 3207;         // wParam, lParam: background and icon, borrowed
constexpr int MSG_BT_SETPAINTPROC = 3208;      // wParam: paint callback replacing the drawing; 0 ignored
constexpr int MSG_BT_SETLONGPRESS = 3209;      // wParam: non-zero turns the long-press report on
constexpr int MSG_BT_SETTEXTCOLOR = 3210;      // wParam: text colour
constexpr int MSG_BT_SETBKCOLOR = 3211;        // wParam: background colour
constexpr int MSG_BT_SETBKPICTURE = 3212;      // wParam 1: top line off, else on; lParam: picture file
constexpr int MSG_BT_SETLINECOLOR = 3213;      // wParam: line colour
constexpr int MSG_BT_SETFGPICTURE = 3214;      // lParam: icon file
constexpr int MSG_BT_SETBKPICTUREDIS = 3215;   // lParam: disabled background file
constexpr int MSG_BT_SETFGPICTUREDIS = 3216;   // lParam: disabled icon file
constexpr int MSG_BT_SETLONGPRESSTIME = 3217;  // wParam: long-press delay in seconds, 0 = 1 s

// ---- notification codes (NotifyParentEx) -----------------------------------------------------------
constexpr int ZELBN_CLICKED = 0;
constexpr int ZELBN_LONGPRESS = 0x4142;
constexpr int ZELPBN_FINISHED = 0x5042;
constexpr int ZELSBN_SELCHANGED = 0x5342;

// ---- drawing states of push-type controls ----------------------------------------------------------
constexpr int ZELBST_NORMAL = 0;
constexpr int ZELBST_PRESSED = 1;
constexpr int ZELBST_DISABLED = 2;

constexpr int ZEL_FILE_SIZE = 257;                // a picture path of at most 256 bytes and its terminator
constexpr int ZEL_CONTROL_CAPTURE = 1;            // capture-list type of a pressed control
constexpr std::uint64_t ZEL_DEBOUNCE_MS = 300;    // push-type controls
constexpr int ZEL_DEFAULT_LONGPRESS_TICKS = 100;  // 1 s in 10 ms timer ticks

using ZEL_PRESSPROC = void (*)();  // called on every accepted press (pages pass the touch tone)

// ---- class descriptor and creation -------------------------------------------------------------------
struct ZEL_CONTROLCLASS {
    const char* name;
    WNDPROC proc;
    bool whiteBackground;  // class background PIXEL_lightwhite instead of the family's blue
};
// Registers the class: no class style, WS_EX_TRANSPARENT, the arrow cursor, the class background.
BOOL ZEL_RegisterClass(const ZEL_CONTROLCLASS& cls);
BOOL ZEL_UnregisterClass(const ZEL_CONTROLCLASS& cls);
// A child of the class with the creation record as its additional data; HWND_INVALID when the
// parent is 0 or HWND_INVALID, or the rectangle or the record is null.
HWND ZEL_CreateControl(const ZEL_CONTROLCLASS& cls, HWND parent, int id, const RECT* rc, const void* record,
                       const char* caption, DWORD style, DWORD exStyle);

// ---- the per-window record ------------------------------------------------------------------------------
// A place in the source: as a default argument, that of the caller.
struct ZEL_WHERE {
    const char* file;
    unsigned line;
    const char* function;
};
inline ZEL_WHERE ZEL_Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                          const char* function = __builtin_FUNCTION()) {
    return {file, line, function};
}
// Stops the program naming the control's source file, the line and the function: memory for a
// record or a bitmap is exhausted.
[[noreturn]] void ZEL_OutOfMemory(ZEL_WHERE where);
// A zero-filled block from the tracked allocator; never null (ZEL_OutOfMemory instead).
void* ZEL_Alloc(std::size_t size, ZEL_WHERE where);
void ZEL_Free(void* block);

// A new record, zero-filled; records hold plain values only (ints, pixels, pointers, arrays).
template <class T>
T* ZEL_NewRecord(ZEL_WHERE where = ZEL_Here()) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);
    return static_cast<T*>(ZEL_Alloc(sizeof(T), where));
}
// The window's record; null before MSG_CREATE stored it and after MSG_DESTROY freed it.
template <class T>
T* ZEL_Record(HWND hwnd) {
    return reinterpret_cast<T*>(GetWindowAdditionalData(hwnd));
}
// The record of a window of the kind whose procedure is given; null for any other window.
template <class T>
T* ZEL_RecordOfKind(HWND hwnd, WNDPROC proc) {
    return hwnd != 0 && GetWindowCallbackProc(hwnd) == proc ? ZEL_Record<T>(hwnd) : nullptr;
}
// MSG_CREATE: the record replaces the creation record as the window's additional data.
void ZEL_AttachRecord(HWND hwnd, void* record);
// MSG_DESTROY: the window forgets its record, which is freed.
void ZEL_FreeRecord(HWND hwnd, void* record);

// MSG_ENABLE with wParam 0 to a control: it lets go of the capture it holds, whatever its kind
// makes of the message, so that the page takes the pen again while the control is disabled.
void ZEL_LetGoWhenDisabled(HWND hwnd, int msg, WPARAM wParam);

// What a kind does around its record's life.
template <class Record, class Ini>
struct ZEL_RECORDLIFE {
    void (*init)(HWND hwnd, Record* record, Ini& ini);  // from the creation record, at MSG_CREATE
    void (*release)(HWND hwnd, Record* record);         // its bitmaps, timers, capture, at MSG_DESTROY
    LRESULT (*handle)(HWND hwnd, Record* record, int msg, WPARAM wParam, LPARAM lParam);
    WNDPROC deflt = DefaultControlProc;  // DefaultDialogProc for the family's dialogs
};
// The frame of a kind's window procedure: MSG_CREATE makes the record from the creation record
// (an empty one when none came), MSG_DESTROY releases and frees it, and every other message goes
// to `handle`, or is answered with 0 while there is no record. A disabled control lets go of the
// capture first.
template <class Record, class Ini>
LRESULT ZEL_RecordProc(const ZEL_RECORDLIFE<Record, Ini>& life, HWND hwnd, int msg, WPARAM wParam,
                       LPARAM lParam, ZEL_WHERE where = ZEL_Here()) {
    if (msg == MSG_CREATE) {
        Ini none{};
        Ini* ini = ZEL_Record<Ini>(hwnd);
        auto* record = ZEL_NewRecord<Record>(where);
        life.init(hwnd, record, ini != nullptr ? *ini : none);
        ZEL_AttachRecord(hwnd, record);
        return life.deflt(hwnd, msg, wParam, lParam);
    }
    auto* record = ZEL_Record<Record>(hwnd);
    if (record == nullptr) return 0;
    if (msg != MSG_DESTROY) {
        ZEL_LetGoWhenDisabled(hwnd, msg, wParam);
        return life.handle(hwnd, record, msg, wParam, lParam);
    }
    life.release(hwnd, record);
    ZEL_FreeRecord(hwnd, record);
    return life.deflt(hwnd, msg, wParam, lParam);
}

// ---- chains of records linked by prev and next ------------------------------------------------------
template <class Node>
int ZEL_ChainLength(const Node* n) {
    int count = 0;
    for (; n != nullptr; n = n->next) ++count;
    return count;
}
template <class Node>
void ZEL_ChainUnlink(Node*& head, Node* node) {
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        head = node->next;
    if (node->next != nullptr) node->next->prev = node->prev;
}

// ---- texts ----------------------------------------------------------------------------------------------
// Copies src into dst (size bytes with the terminator), cut at a character boundary when it is
// too long; a null src gives the empty text.
void ZEL_CopyText(char* dst, std::size_t size, const char* src);

// An own copy of a text, or null for a null or empty one; never null for a given text
// (ZEL_OutOfMemory instead).
char* ZEL_NewText(const char* text, ZEL_WHERE where = ZEL_Here());
// Frees the copy; the pointer is null afterwards.
void ZEL_FreeText(char** text);

// ---- bitmap slots ----------------------------------------------------------------------------------------
// A picture of a control: a skin bitmap shared by all controls of the kind, a bitmap the caller
// lends for the control's life, or a private bitmap the control loaded from a file and frees.
struct ZEL_BMPSLOT {
    BITMAP* bmp;               // what is drawn; null: nothing (the colour instead, where there is one)
    int owned;                 // 1: private, released by the control
    char file[ZEL_FILE_SIZE];  // the private bitmap's file; empty for a shared or borrowed one
};
// Points the slot at a bitmap the control does not own (skin or caller), releasing a private one.
void ZEL_SlotSet(ZEL_BMPSLOT* slot, BITMAP* bmp);
// Loads the file as the slot's private bitmap: a private bitmap's record is reused, a shared or
// borrowed one left alone. A file that does not load leaves an empty bitmap that draws nothing.
// A null file, or a path longer than the slot holds, changes nothing.
void ZEL_SlotLoad(ZEL_BMPSLOT* slot, const char* file, ZEL_WHERE where = ZEL_Here());
// Frees a private bitmap; the slot is empty afterwards.
void ZEL_SlotRelease(ZEL_BMPSLOT* slot);

// ---- skins -----------------------------------------------------------------------------------------
// One picture of a kind's skin record, shared by its controls; bmp is null when the key is missing or the
// picture does not load, and the kind draws with colours instead.
struct ZEL_SKINPICTURE {
    char file[ZEL_FILE_SIZE];
    BITMAP* bmp;
};
// One key of a kind's section: its name after the kind's prefix, the field it fills and the
// default for a missing or unreadable value (colours and numbers).
struct ZEL_SKINROW {
    const char* key;
    std::variant<ZEL_SKINPICTURE*, gal_pixel*, int*> field;
    std::int64_t def;
    bool bare = false;  // the key is read without the style digit (font sizes, geometry)
};
// Fills the fields from the section of "default.cfg": each key is prefix + key + the style digit
// (a style outside 0..9 reads style 0), or without it for a bare row. Colours are numbers in C notation
// (0x.., decimal or octal) of 0..0xFFFFFFFF, numbers 0..9999; anything else gives the row's default. Pictures
// loaded before are released first.
void ZEL_LoadSkin(const char* section, const char* prefix, int style, std::span<const ZEL_SKINROW> rows);
// One picture of a skin from a fixed file; released first. A file that does not load leaves none.
void ZEL_LoadSkinPicture(ZEL_SKINPICTURE* picture, const char* file);
void ZEL_ReleaseSkinPicture(ZEL_SKINPICTURE* picture);
// Releases the rows' pictures; a second call finds nothing to release.
void ZEL_UnloadSkin(std::span<const ZEL_SKINROW> rows);

// ---- fonts -------------------------------------------------------------------------------------------
// The family's TrueType face at the size in pixels.
PLOGFONT ZEL_CreateFont(int size);
// True when `text` wraps at `width` in the DC's font (as DrawTextBidi draws it) with every line
// ending where the break rules allow (text_breaks.h: at a space, a hyphen of the word, a
// hyphenation point of the station's language), so that no word has to be cut.
bool ZEL_WordsFit(HDC hdc, const char* text, int width);
constexpr int ZEL_SMALLEST_WRAPPED_FONT = 16;  // px: a wrapped text steps down no further
// px between a text and the control or picture beside it: the spacing between controls
constexpr int ZEL_TEXT_GAP = 8;
// The height of `text` wrapped at `width` in the DC's font, as DrawTextBidi draws it; INT_MAX when
// a word would have to be cut where the break rules allow no break.
int ZEL_WrappedHeight(HDC hdc, const char* text, int width);
// The largest size, from the DC's font down to ZEL_SMALLEST_WRAPPED_FONT, at which `text` wrapped at
// `width` fits `height` with every word whole or split at a hyphenation point (ZEL_WrappedHeight);
// the smallest when it fits at none. Texts that share a size (a row, a menu's rows) take the
// smallest of theirs.
int ZEL_FittedSize(HDC hdc, const char* text, int width, int height);
// While it lives, the DC draws in the ZEL_FittedSize of `text` (a text that fits at none is drawn
// in the smallest, where wrapping cuts a word, which the draw check reports), or in the size
// given. The DC's own font comes back at the end.
class ZEL_FittedFont {
public:
    ZEL_FittedFont(HDC hdc, const char* text, int width, int height);
    ZEL_FittedFont(HDC hdc, int size);
    ~ZEL_FittedFont();
    ZEL_FittedFont(const ZEL_FittedFont&) = delete;
    ZEL_FittedFont& operator=(const ZEL_FittedFont&) = delete;

private:
    HDC hdc_;
    PLOGFONT own_;
    PLOGFONT made_ = nullptr;
};
// A control's own font of a new size (sizes below 1 keep the font): the old one is destroyed
// unless it is the skin's, which the kind keeps.
void ZEL_ResizeFont(PLOGFONT* font, int* size, int newSize, PLOGFONT skinFont);
void ZEL_ReleaseFont(PLOGFONT* font, PLOGFONT skinFont);

// ---- modal dialogs of the family ---------------------------------------------------------------------
constexpr int ZEL_DIALOG_CAPTURE = 0;  // capture-list type of an open dialog
constexpr DWORD ZEL_DIALOG_EXSTYLE = 0x4080;
constexpr WPARAM ZEL_PEN_LEFTKEY = 0x1000;  // the left-button key flag of a forwarded press
// A dialog template of the family: visible, no caption, no controls, at the rectangle.
DLGTEMPLATE ZEL_DialogTemplate(const RECT& rc, const void* record);
// What a dialog holding the capture does with a pen event (screen coordinates): outside its
// window nothing; inside, the first child of `children` under the point gets the event, a press
// with ZEL_PEN_LEFTKEY and the point relative to the child, a release with wParam 0 and the point
// relative to the child, or as received when the child is listed in `screenRelease`.
void ZEL_ForwardPen(HWND dlg, int msg, LPARAM screenPos, std::span<const HWND> children,
                    std::span<const HWND> screenRelease = {});

// ---- press handling of push-type controls ---------------------------------------------------------------
// Takes a pen-down by the time it happened (GUI_PenMs, not when a busy thread got to it): false,
// and the wait restarted, when it came less than debounceMs after the previous pen event the
// control saw.
bool ZEL_TakePress(std::uint64_t* touchMs, std::uint64_t debounceMs);
// A pen-up the control saw.
void ZEL_NoteTouch(std::uint64_t* touchMs);
// Whether a pen position in screen coordinates (the capture holder's) lies inside the client area.
bool ZEL_InsideClient(HWND hwnd, LPARAM screenPos);
// Whether the point lies strictly inside the rectangle: a touch on its edge hits nothing.
bool ZEL_StrictlyInside(const RECT& r, int x, int y);
// MSG_ENABLE sent straight to a control keeps its window's WS_DISABLED style in step, as
// EnableWindow does, so that the pen reaches it exactly while it is enabled.
void ZEL_KeepEnabledStyle(HWND hwnd, bool enable);
// Installs the timer when it is wanted and not running, kills it when it runs and is not wanted.
void ZEL_KeepTimer(HWND hwnd, int id, int ticks, bool wanted);
// A delay in seconds as 10 ms timer ticks; 0 gives 1 s.
int ZEL_LongPressTicks(WPARAM seconds);
// A press held `ticks` (a long press, a zone's hold) counts from when the pen went down, as the
// debounce does, so that a busy thread that takes the press late still tells a hold from a tap.
// At the press: the hold's timer is set for what is left of it; the press's time.
std::uint64_t ZEL_HoldStart(HWND hwnd, int timerId, unsigned ticks);
// At the release: whether the pen was down `ticks` since the press.
bool ZEL_HeldFor(std::uint64_t pressMs, unsigned ticks);
// At the release: whether the hold's timer, still waiting for the thread, was due before the pen
// came up; the release then acts as after the timer.
bool ZEL_HoldDue(HWND hwnd, int timerId, std::uint64_t pressMs, unsigned ticks);

// What a push-type control keeps of its presses.
struct ZEL_PUSH {
    int state;              // ZELBST_*
    int longpress;          // 1: an accepted press starts the long-press timer
    int longpressticks;     // its delay in 10 ms ticks
    int longfired;          // the long press of the current press was reported: its release clicks not
    std::uint64_t touchms;  // the layer's clock at the last pen event the control saw
    std::uint64_t pressms;  // when the current press's pen went down
    ZEL_PRESSPROC pressproc;
};
void ZEL_PushInit(ZEL_PUSH* push, DWORD style, ZEL_PRESSPROC pressproc);
// Handles the pen, the long-press timer, focus, enabling and the messages push-type controls
// answer alike (MSG_SETTEXT, MSG_FONTCHANGED, MSG_GETDLGCODE, keys). False for other messages.
// A press reports ZELBN_CLICKED on a release inside, ZELBN_LONGPRESS when the timer fires first.
bool ZEL_PushMessage(HWND hwnd, ZEL_PUSH* push, int timerId, int msg, WPARAM wParam, LPARAM lParam,
                     LRESULT* result);
// MSG_DESTROY: the long-press timer stops and the control leaves the capture list.
void ZEL_PushDestroy(HWND hwnd, int timerId);

// ---- drawing ---------------------------------------------------------------------------------------
// The bitmap stretched over the rectangle, or without one the colour filled over it.
void ZEL_FillBack(HDC hdc, const RECT& rc, const BITMAP* bmp, gal_pixel colour);
// An icon centred in w x h; along an axis where it is larger than the control it covers it.
void ZEL_DrawIcon(HDC hdc, int w, int h, const BITMAP* icon);
// A one-pixel line in the colour from (x1, y1) to (x2, y2).
void ZEL_DrawLine(HDC hdc, int x1, int y1, int x2, int y2, gal_pixel colour);
// A one-pixel line across the width w at height y.
void ZEL_DrawHLine(HDC hdc, int y, int w, gal_pixel colour);
// A one-pixel line along the top edge.
void ZEL_DrawTopLine(HDC hdc, int w, gal_pixel colour);
// A text too wide for its box on one line, wrapped by words with the horizontal alignment of
// `format`, in the size ZEL_FittedFont gives for `height` (the room its lines may take); the
// lines are centred in the box's height, or start at its top.
void ZEL_DrawWrapped(HDC hdc, const char* text, const RECT& box, UINT format, int height, bool centred);
// A push-type control's caption: with the format when it fits the width within
// TEXT_MARGIN of each side, else wrapped into at most two centred lines inside those margins
// (ZEL_DrawWrapped). Nothing for an empty caption.
void ZEL_DrawPushCaption(HDC hdc, const char* caption, const RECT& rc, UINT format, gal_pixel colour);
void ZEL_Redraw(HWND hwnd);
// MSG_SETTEXT: the caption becomes the text, and the control is drawn again.
void ZEL_SetCaption(HWND hwnd, LPARAM text);

// ---- setters ---------------------------------------------------------------------------------------
bool ZEL_ValidDialog(HWND hDlg);
// The push button's convention: 1 for a dialog handle of 0 or HWND_INVALID (nothing sent), else
// 0, the message sent when the item exists.
int ZEL_SetItem(HWND hDlg, int id, int msg, WPARAM wParam, LPARAM lParam);
// A callback for the item: as ZEL_SetItem, and also 1 (nothing sent) for a null callback.
template <class Proc>
int ZEL_SetItemProc(HWND hDlg, int id, int msg, Proc proc) {
    if (proc == nullptr) return 1;
    return ZEL_SetItem(hDlg, id, msg, 0, reinterpret_cast<LPARAM>(proc));
}
// As ZEL_SetItem, the message posted (SendNotifyMessage) to run later in the item's handling.
int ZEL_PostItem(HWND hDlg, int id, int msg, WPARAM wParam);
// The check box's convention: 1 after the message was sent to the item, 0 when it was not.
int ZEL_SendItem(HWND hDlg, int id, int msg, WPARAM wParam, LPARAM lParam);
// The item's answer, or `failure` for a bad dialog handle or a missing item.
LRESULT ZEL_AskItem(HWND hDlg, int id, int msg, WPARAM wParam, LPARAM lParam, LRESULT failure);

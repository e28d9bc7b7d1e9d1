// controls/zel_control.cpp
#include "zel_control.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "bidi.h"
#include "cfgResource.h"
#include "osa_mem.h"
#include "winlist.h"

namespace {

// Gives a family of controls and dialogs their common base: class registration, zeroed memory that
// aborts on failure, skins read from configuration, fonts that shrink to fit, pen handling and
// drawing. A skin is a table of rows pointing at fields; numbers are parsed at once, while
// pictures are collected and loaded together. Press handling keeps its state in a ZEL_PUSH that
// the caller owns, moving from pen-down through a possible long press to pen-up. Bitmaps sit in
// slots whose owned flag decides who frees them. Fonts made here are selected out of the device
// context before they are destroyed.
constexpr LRESULT kDlgcPushButton = 0x200;
constexpr int kMsgNoKeyboard = 80;  // answered like the keys: the controls take no keyboard input
constexpr std::int64_t kMaxColour = 0xFFFFFFFF;
constexpr std::int64_t kMaxNumber = 9999;  // skin numbers have at most four digits
constexpr std::size_t kValueSize = 256;
constexpr std::uint64_t kMsPerTick = 10;  // the layer's timer tick

bool Given(const char* s) {
    return s != nullptr && s[0] != '\0';
}

void Notify(HWND hwnd, int code) {
    NotifyParentEx(hwnd, GetDlgCtrlID(hwnd), code, 0);
}

// A whole number in C notation, blanks around it allowed; nothing for anything else.
std::optional<std::int64_t> ParseNumber(const char* text) {
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // make a good number look bad.
    errno = 0;
    char* end = nullptr;
    // Base 0 accepts several notations: 0x1F gives 31, and 010 is octal and gives 8.
    const long long v = std::strtoll(text, &end, 0);
    // When end has not moved there were no digits, as with the empty value of an absent key.
    if (end == text || errno != 0) return std::nullopt;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0') return std::nullopt;
    return v;
}

// Falls back to def instead of clamping: with max 9999, both 10000 and -1 yield def.
std::int64_t NumberOr(const char* text, std::int64_t max, std::int64_t def) {
    const auto v = ParseNumber(text);
    return v.has_value() && *v >= 0 && *v <= max ? *v : def;
}

// Clears the pointer and the name, so a second call does nothing.
void ReleasePicture(ZEL_SKINPICTURE& p) {
    if (p.bmp != nullptr) {
        UnloadBitmap(p.bmp);
        ZEL_Free(p.bmp);
    }
    p.bmp = nullptr;
    p.file[0] = '\0';
}

// Loads the pictures named in their records, several at a time. A picture that does not load is
// dropped, so that the kind draws its colours.
void LoadPictures(std::span<ZEL_SKINPICTURE* const> pictures) {
    // The three lists run in parallel: entry i of each belongs to the same picture. Pictures
    // without a name are skipped and keep a null bitmap. Callers release the records first,
    // because a bitmap still held would be overwritten without being freed.
    std::vector<BITMAP*> bitmaps;
    std::vector<const char*> files;
    std::vector<ZEL_SKINPICTURE*> named;
    for (ZEL_SKINPICTURE* p : pictures) {
        if (p->file[0] == '\0') continue;
        bitmaps.push_back(static_cast<BITMAP*>(ZEL_Alloc(sizeof(BITMAP), ZEL_Here())));
        files.push_back(p->file);
        named.push_back(p);
    }
    // Starting from failure means that an entry the loader does not fill in counts as not loaded.
    std::vector<int> results(bitmaps.size(), ERR_BMP_LOAD);
    LoadBitmapsFromFiles(bitmaps, files, results);
    for (std::size_t i = 0; i < named.size(); ++i) {
        if (results[i] == ERR_BMP_OK) {
            named[i]->bmp = bitmaps[i];
        } else {
            UnloadBitmap(bitmaps[i]);
            ZEL_Free(bitmaps[i]);
        }
    }
}

void LoadPicture(ZEL_SKINPICTURE& p, const char* file) {
    ZEL_CopyText(p.file, sizeof p.file, file);
    ZEL_SKINPICTURE* const one[] = {&p};
    LoadPictures(one);
}

// Leaves the push-type states a press had set up: timer, capture.
void EndPress(HWND hwnd, ZEL_PUSH* push, int timerId) {
    KillTimer(hwnd, timerId);
    CLDeleteWindow(hwnd);
    push->state = ZELBST_NORMAL;
}

void LongPressed(HWND hwnd, ZEL_PUSH* push, int timerId) {
    // Stopped first so that one hold reports once. The state is checked afterwards because a timer
    // message may still arrive when the press is over.
    KillTimer(hwnd, timerId);
    if (push->state != ZELBST_PRESSED) return;
    // Tells the pen-up that follows not to report a click as well.
    push->longfired = 1;
    Notify(hwnd, ZELBN_LONGPRESS);
}

}  // namespace

BOOL ZEL_RegisterClass(const ZEL_CONTROLCLASS& cls) {
    WNDCLASS wc{};
    wc.spClassName = cls.name;
    wc.dwStyle = WS_NONE;
    wc.dwExStyle = WS_EX_TRANSPARENT;
    wc.hCursor = GetSystemCursor(IDC_ARROW);
    wc.iBkColor = cls.whiteBackground ? PIXEL_lightwhite : RGB2Pixel(HDC_SCREEN, 3, 36, 99);
    wc.WinProc = cls.proc;
    return RegisterWindowClass(&wc);
}

BOOL ZEL_UnregisterClass(const ZEL_CONTROLCLASS& cls) {
    return UnregisterWindowClass(cls.name);
}

// Turns the corners into a size: {10, 20, 110, 60} becomes 100 by 40 at (10, 20). The record's
// address travels as a DWORD, which must be wide enough for a pointer.
HWND ZEL_CreateControl(const ZEL_CONTROLCLASS& cls, HWND parent, int id, const RECT* rc, const void* record,
                       const char* caption, DWORD style, DWORD exStyle) {
    if (!ZEL_ValidDialog(parent) || rc == nullptr || record == nullptr) return HWND_INVALID;
    return CreateWindowEx(cls.name, caption, style, exStyle, id, rc->left, rc->top, rc->right - rc->left,
                          rc->bottom - rc->top, parent, reinterpret_cast<DWORD>(record));
}

void ZEL_OutOfMemory(ZEL_WHERE where) {
    std::string_view file = where.file;
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    // For controls/zel_control.cpp the message begins with zel_control.
    file = file.substr(file.find_last_of('/') + 1);
    file = file.substr(0, file.find('.'));
    std::fprintf(stderr, "%.*s:%u: %s: Assertion `memory' failed.\n", static_cast<int>(file.size()),
                 file.data(), where.line, where.function);
    std::abort();
}

// Never returns null, so callers do not test for it. The zero fill matters as well: a slot in a
// fresh record reads as empty and not owned.
void* ZEL_Alloc(std::size_t size, ZEL_WHERE where) {
    void* block = MemMalloc(static_cast<int>(size));
    if (block == nullptr) ZEL_OutOfMemory(where);
    MemSet(block, 0, static_cast<int>(size));
    return block;
}

void ZEL_Free(void* block) {
    MemFree(block);
}

void ZEL_AttachRecord(HWND hwnd, void* record) {
    SetWindowAdditionalData(hwnd, reinterpret_cast<DWORD>(record));
}

void ZEL_FreeRecord(HWND hwnd, void* record) {
    // Detached before it is freed, so that a later message cannot reach a dead record through the
    // window.
    SetWindowAdditionalData(hwnd, 0);
    ZEL_Free(record);
}

void ZEL_LetGoWhenDisabled(HWND hwnd, int msg, WPARAM wParam) {
    // The family's dialogs keep theirs: a dialog opened over one disables it.
    if (msg == MSG_ENABLE && wParam == 0 && IsControl(hwnd)) CLDeleteWindow(hwnd);
}

void ZEL_CopyText(char* dst, std::size_t size, const char* src) {
    if (size == 0) return;
    std::size_t n = src == nullptr ? 0 : std::strlen(src);
    if (n >= size) {
        // Keeps UTF-8 characters whole when cutting. With size 4 and the bytes a, b, C3, A9, n
        // starts at 3; byte 3 is a continuation, so n drops to 2, where C3 starts the character,
        // and the copy is "ab".
        n = size - 1;
        // The first byte left out continues a character: that character goes as a whole.
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
    }
    if (n > 0) std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// Empty text is stored as null, so an owner has one form of "no text" to test. The copy is freed
// with ZEL_FreeText.
char* ZEL_NewText(const char* text, ZEL_WHERE where) {
    if (!Given(text)) return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(ZEL_Alloc(n, where));
    std::memcpy(copy, text, n);
    return copy;
}

void ZEL_FreeText(char** text) {
    if (*text != nullptr) ZEL_Free(*text);
    *text = nullptr;
}

// Stores a borrowed pointer. Whatever the slot owned is freed first, so bmp must not be the slot's
// own loaded bitmap.
void ZEL_SlotSet(ZEL_BMPSLOT* slot, BITMAP* bmp) {
    ZEL_SlotRelease(slot);
    slot->bmp = bmp;
}

void ZEL_SlotLoad(ZEL_BMPSLOT* slot, const char* file, ZEL_WHERE where) {
    // A path cut to the buffer would name another file.
    if (file == nullptr || std::strlen(file) >= sizeof slot->file) return;
    // An owned BITMAP block is reused and only its contents are unloaded. A borrowed one is
    // replaced by a new block, which leaves the lender's bitmap untouched.
    if (slot->owned) {
        UnloadBitmap(slot->bmp);
    } else {
        slot->bmp = static_cast<BITMAP*>(ZEL_Alloc(sizeof(BITMAP), where));
        slot->owned = 1;
    }
    ZEL_CopyText(slot->file, sizeof slot->file, file);
    LoadBitmapFromFile(HDC_SCREEN, slot->bmp, slot->file);
}

void ZEL_SlotRelease(ZEL_BMPSLOT* slot) {
    if (slot->owned) {
        UnloadBitmap(slot->bmp);
        ZEL_Free(slot->bmp);
    }
    slot->bmp = nullptr;
    slot->owned = 0;
    slot->file[0] = '\0';
}

void ZEL_LoadSkin(const char* section, const char* prefix, int style, std::span<const ZEL_SKINROW> rows) {
    // Makes a second call a clean change of style: the old pictures are freed before their records
    // are refilled.
    ZEL_UnloadSkin(rows);
    if (style < 0 || style > 9) style = 0;
    std::vector<ZEL_SKINPICTURE*> pictures;
    for (const ZEL_SKINROW& row : rows) {
        char key[kValueSize];
        std::snprintf(key, sizeof key, "%s%s", prefix, row.key);
        char value[kValueSize] = {};
        // Bare rows are looked up by prefix and key alone, the others under a name that includes
        // the style. value starts empty, so a lookup that writes nothing gives the default number
        // or no picture.
        GetValueFromDefaultCfg(section, row.bare ? key : GetStyleKeyName(key, style), value, sizeof value);
        if (auto* picture = std::get_if<ZEL_SKINPICTURE*>(&row.field)) {
            ZEL_CopyText((*picture)->file, sizeof(*picture)->file, value);
            pictures.push_back(*picture);
        } else if (auto* colour = std::get_if<gal_pixel*>(&row.field)) {
            **colour = static_cast<gal_pixel>(NumberOr(value, kMaxColour, row.def));
        } else {
            *std::get<int*>(row.field) = static_cast<int>(NumberOr(value, kMaxNumber, row.def));
        }
    }
    // Done once after the loop, so the loader gets the whole set in one call.
    LoadPictures(pictures);
}

void ZEL_LoadSkinPicture(ZEL_SKINPICTURE* picture, const char* file) {
    ReleasePicture(*picture);
    LoadPicture(*picture, file);
}

void ZEL_ReleaseSkinPicture(ZEL_SKINPICTURE* picture) {
    ReleasePicture(*picture);
}

void ZEL_UnloadSkin(std::span<const ZEL_SKINROW> rows) {
    for (const ZEL_SKINROW& row : rows)
        if (auto* picture = std::get_if<ZEL_SKINPICTURE*>(&row.field)) ReleasePicture(**picture);
}

PLOGFONT ZEL_CreateFont(int size) {
    return CreateLogFont("ttf", "qor14", "UTF-8", 'd', 'r', 'n', 'c', 'n', 'n', size, 0);
}

bool ZEL_WordsFit(HDC hdc, const char* text, int width) {
    bool cut = false;
    MeasureTextBidi(hdc, text, width, &cut);
    return !cut;
}

namespace {
// Takes the style apart byte by byte, lowest first; k = 2 selects bits 16 to 23. Everything but
// the size is carried over.
PLOGFONT SameFontOfSize(const LOGFONT& font, int size) {
    const auto style = [&](int k) { return static_cast<char>(font.style >> (8 * k) & 0xFF); };
    return CreateLogFont(font.type, font.family, font.charset, style(0), style(1), style(2), style(3),
                         style(4), style(5), size, 0);
}
}  // namespace

// INT_MAX for a cut word makes any "higher than allowed" test fail it, so callers need no second
// check.
int ZEL_WrappedHeight(HDC hdc, const char* text, int width) {
    bool cut = false;
    const int height = MeasureTextBidi(hdc, text, width, &cut);
    return cut ? INT_MAX : height;
}

int ZEL_FittedSize(HDC hdc, const char* text, int width, int height) {
    // Selects the fitted font for the length of this function; the size is read before the
    // destructor puts the old font back.
    const ZEL_FittedFont fitted(hdc, text, width, height);
    return GetCurFont(hdc) != nullptr ? GetCurFont(hdc)->size : 0;
}

ZEL_FittedFont::ZEL_FittedFont(HDC hdc, const char* text, int width, int height)
    : hdc_(hdc), own_(GetCurFont(hdc)) {
    if (text == nullptr || own_ == nullptr) return;
    // The test measures with the font now selected, while size is the next one to try. Starting at
    // 24, if 24 and 23 are too high and 22 fits, the loop ends with 22 selected. At the smallest
    // size it stops even if the text is still too high.
    for (int size = own_->size - 1;
         size >= ZEL_SMALLEST_WRAPPED_FONT && ZEL_WrappedHeight(hdc, text, width) > height; --size) {
        const PLOGFONT smaller = SameFontOfSize(*own_, size);
        if (smaller == nullptr) return;
        // Selecting comes before releasing: the previous font is still in use by the device
        // context until then.
        SelectFont(hdc, smaller);
        ZEL_ReleaseFont(&made_, nullptr);
        made_ = smaller;
    }
}

ZEL_FittedFont::ZEL_FittedFont(HDC hdc, int size) : hdc_(hdc), own_(GetCurFont(hdc)) {
    if (own_ == nullptr || size == own_->size || (made_ = SameFontOfSize(*own_, size)) == nullptr) return;
    SelectFont(hdc, made_);
}

// The original font goes back first, so the one destroyed is no longer selected.
ZEL_FittedFont::~ZEL_FittedFont() {
    SelectFont(hdc_, own_);
    ZEL_ReleaseFont(&made_, nullptr);
}

// A font equal to skinFont is shared and is not destroyed; afterwards *font always refers to
// skinFont.
void ZEL_ReleaseFont(PLOGFONT* font, PLOGFONT skinFont) {
    if (*font != nullptr && *font != skinFont) DestroyLogFont(*font);
    *font = skinFont;
}

void ZEL_ResizeFont(PLOGFONT* font, int* size, int newSize, PLOGFONT skinFont) {
    // Sizes below 1 are ignored and the current font stays.
    if (newSize < 1) return;
    ZEL_ReleaseFont(font, skinFont);
    *size = newSize;
    *font = ZEL_CreateFont(newSize);
}

DLGTEMPLATE ZEL_DialogTemplate(const RECT& rc, const void* record) {
    DLGTEMPLATE t{};
    t.dwStyle = WS_VISIBLE;
    t.dwExStyle = ZEL_DIALOG_EXSTYLE;
    t.x = rc.left;
    t.y = rc.top;
    t.w = rc.right - rc.left;
    t.h = rc.bottom - rc.top;
    t.caption = "";
    t.dwAddData = reinterpret_cast<DWORD>(record);
    return t;
}

// Hands a pen message on to the first child in the list under the point, so where children overlap
// their order decides. Points outside the dialog are dropped.
void ZEL_ForwardPen(HWND dlg, int msg, LPARAM screenPos, std::span<const HWND> children,
                    std::span<const HWND> screenRelease) {
    const int sx = LOSWORD(screenPos), sy = HISWORD(screenPos);
    RECT win{};
    GetWindowRect(dlg, &win);
    if (sx < win.left || sx >= win.right || sy < win.top || sy >= win.bottom) return;
    int x = sx, y = sy;
    ScreenToClient(dlg, &x, &y);
    for (const HWND child : children) {
        RECT r{};
        if (child == 0 || child == HWND_INVALID || !GetWindowRect(child, &r)) continue;
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
        // For a child at (100, 50), the dialog point (130, 60) becomes (30, 10).
        const LPARAM inChild = MAKE_POS_LPARAM(x - r.left, y - r.top);
        if (msg == MSG_LBUTTONDOWN) {
            SendMessage(child, msg, ZEL_PEN_LEFTKEY, inChild);
        } else {
            // Children listed in screenRelease get screen coordinates on anything but a pen-down.
            // ZEL_PushMessage expects that on release, as it converts the position itself.
            const bool screen =
                std::find(screenRelease.begin(), screenRelease.end(), child) != screenRelease.end();
            SendMessage(child, msg, 0, screen ? screenPos : inChild);
        }
        return;
    }
}

// The time is noted even for a refused press, so rapid taps keep extending the wait. With a
// debounce of 50, a touch at 1000 is followed by refusals at 1030 and 1070, and 1130 is accepted.
bool ZEL_TakePress(std::uint64_t* touchMs, std::uint64_t debounceMs) {
    const std::uint64_t now = GUI_PenMs();
    const bool accepted = now - *touchMs >= debounceMs;
    *touchMs = now;
    return accepted;
}

void ZEL_NoteTouch(std::uint64_t* touchMs) {
    *touchMs = GUI_PenMs();
}

bool ZEL_InsideClient(HWND hwnd, LPARAM screenPos) {
    int x = LOSWORD(screenPos), y = HISWORD(screenPos);
    ScreenToClient(hwnd, &x, &y);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    // The right and bottom edges are outside, so neighbouring controls never both claim a point.
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

// Excludes all four edges, unlike ZEL_InsideClient: for a rectangle from 0 to 10, 1 to 9 count as
// inside.
bool ZEL_StrictlyInside(const RECT& r, int x, int y) {
    return r.left < x && x < r.right && r.top < y && y < r.bottom;
}

void ZEL_KeepEnabledStyle(HWND hwnd, bool enable) {
    if (enable)
        ExcludeWindowStyle(hwnd, WS_DISABLED);
    else
        IncludeWindowStyle(hwnd, WS_DISABLED);
}

// A running timer is left alone, so repeated calls do not postpone it.
void ZEL_KeepTimer(HWND hwnd, int id, int ticks, bool wanted) {
    const bool running = IsTimerInstalled(hwnd, id);
    if (wanted && !running) SetTimerEx(hwnd, id, ticks, nullptr);
    if (!wanted && running) KillTimer(hwnd, id);
}

// Subtracts the time the pen event spent waiting. For 100 ticks, a press at 5000 ms handled at
// 5230 ms has waited 23 ticks, so the timer gets 77. A wait past the limit still gives 1 tick,
// because ZEL_HoldDue relies on a timer being installed.
std::uint64_t ZEL_HoldStart(HWND hwnd, int timerId, unsigned ticks) {
    const std::uint64_t pressMs = GUI_PenMs(), now = GUI_NowMs();
    const std::uint64_t waited = now > pressMs ? (now - pressMs) / kMsPerTick : 0;
    SetTimer(hwnd, timerId, waited < ticks ? ticks - static_cast<unsigned>(waited) : 1);
    return pressMs;
}

bool ZEL_HeldFor(std::uint64_t pressMs, unsigned ticks) {
    return GUI_PenMs() >= pressMs + ticks * kMsPerTick;
}

// A timer still installed means that the long press has not been reported yet. It is tested before
// pressMs, which is set only when a timer is started.
bool ZEL_HoldDue(HWND hwnd, int timerId, std::uint64_t pressMs, unsigned ticks) {
    return IsTimerInstalled(hwnd, timerId) && ZEL_HeldFor(pressMs, ticks);
}

int ZEL_LongPressTicks(WPARAM seconds) {
    constexpr WPARAM kTicksPerSecond = 100;
    constexpr WPARAM kMaxSeconds = 24 * 3600;  // far beyond any hold, and no overflow
    if (seconds == 0) return ZEL_DEFAULT_LONGPRESS_TICKS;
    // Capped before multiplying, so the largest result is 86400 * 100 = 8640000, which fits an
    // int; 3 seconds give 300.
    return static_cast<int>(std::min(seconds, kMaxSeconds) * kTicksPerSecond);
}

void ZEL_PushInit(ZEL_PUSH* push, DWORD style, ZEL_PRESSPROC pressproc) {
    push->state = (style & WS_DISABLED) ? ZELBST_DISABLED : ZELBST_NORMAL;
    push->longpress = 0;
    push->longpressticks = ZEL_DEFAULT_LONGPRESS_TICKS;
    push->longfired = 0;
    push->touchms = 0;
    push->pressproc = pressproc;
}

// The state machine of a press. True means handled with the answer in *result; on false the caller
// passes the message on.
bool ZEL_PushMessage(HWND hwnd, ZEL_PUSH* push, int timerId, int msg, WPARAM wParam, LPARAM lParam,
                     LRESULT* result) {
    *result = 0;
    switch (msg) {
        case MSG_LBUTTONDOWN:
            // ZEL_TakePress stands first so that the touch time is updated even when the control
            // is disabled or already pressed.
            if (!ZEL_TakePress(&push->touchms, ZEL_DEBOUNCE_MS) || push->state != ZELBST_NORMAL) return true;
            CLAddWindow(hwnd, static_cast<int>(GetDlgCtrlID(hwnd)), ZEL_CONTROL_CAPTURE);
            push->state = ZELBST_PRESSED;
            push->longfired = 0;
            ZEL_Redraw(hwnd);
            if (push->longpress)
                push->pressms = ZEL_HoldStart(hwnd, timerId, static_cast<unsigned>(push->longpressticks));
            // Runs after state, capture and timer are set up, so the callback finds the press
            // complete.
            if (push->pressproc != nullptr) push->pressproc();
            return true;
        case MSG_LBUTTONUP: {
            ZEL_NoteTouch(&push->touchms);
            // A release without an accepted press, for instance after a refused one, counts as no
            // click.
            if (push->state == ZELBST_NORMAL) {
                *result = DefaultControlProc(hwnd, msg, wParam, lParam);
                return true;
            }
            if (push->state == ZELBST_DISABLED) {
                CLDeleteWindow(hwnd);
                return true;
            }
            // The release can be handled before the timer message. If the pen was down long
            // enough, the long press is reported here instead of a click.
            if (ZEL_HoldDue(hwnd, timerId, push->pressms, static_cast<unsigned>(push->longpressticks)))
                LongPressed(hwnd, push, timerId);
            // Back to normal before the parent is told, so a handler for the click finds the
            // control released.
            EndPress(hwnd, push, timerId);
            ZEL_Redraw(hwnd);
            if (!push->longfired && ZEL_InsideClient(hwnd, lParam)) Notify(hwnd, ZELBN_CLICKED);
            return true;
        }
        case MSG_TIMER:
            if (static_cast<int>(wParam) != timerId) return false;
            LongPressed(hwnd, push, timerId);
            return true;
        case MSG_KILLFOCUS:
            // Losing the focus cancels the press without a click.
            if (push->state == ZELBST_PRESSED) {
                EndPress(hwnd, push, timerId);
                ZEL_Redraw(hwnd);
            }
            CLDeleteWindow(hwnd);
            return true;
        case MSG_ENABLE: {
            const bool enable = wParam != 0;
            // Nothing to do when the control is already as asked, except during a press, which
            // even an enable message ends.
            if (enable == (push->state != ZELBST_DISABLED) && push->state != ZELBST_PRESSED) return true;
            // A held control lets go of its press: no long press, no capture left behind.
            if (push->state == ZELBST_PRESSED) KillTimer(hwnd, timerId);
            if (enable) EndPress(hwnd, push, timerId);
            push->state = enable ? ZELBST_NORMAL : ZELBST_DISABLED;
            ZEL_KeepEnabledStyle(hwnd, enable);
            ZEL_Redraw(hwnd);
            *result = DefaultControlProc(hwnd, msg, wParam, lParam);
            return true;
        }
        case MSG_SETTEXT:
            ZEL_SetCaption(hwnd, lParam);
            return true;
        case MSG_FONTCHANGED:
            ZEL_Redraw(hwnd);
            return true;
        case MSG_GETDLGCODE:
            *result = kDlgcPushButton;
            return true;
        case MSG_KEYDOWN:
        case MSG_KEYUP:
        case MSG_SETFOCUS:
        case kMsgNoKeyboard:
            return true;
        default:
            return false;
    }
}

// Leaves the ZEL_PUSH alone, as the record holding it is about to go.
void ZEL_PushDestroy(HWND hwnd, int timerId) {
    KillTimer(hwnd, timerId);
    CLDeleteWindow(hwnd);
}

void ZEL_FillBack(HDC hdc, const RECT& rc, const BITMAP* bmp, gal_pixel colour) {
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (bmp != nullptr) {
        FillBoxWithBitmap(hdc, rc.left, rc.top, w, h, bmp);
        return;
    }
    SetBrushColor(hdc, colour);
    FillBox(hdc, rc.left, rc.top, w, h);
}

void ZEL_DrawIcon(HDC hdc, int w, int h, const BITMAP* icon) {
    if (icon == nullptr) return;
    const int iw = static_cast<int>(icon->bmWidth), ih = static_cast<int>(icon->bmHeight);
    // Centres the icon, or shrinks its box to the area when it is larger: with w = 100, an icon 40
    // wide starts at 30 and one 120 wide is drawn from 0 with width 100.
    const int x = w < iw ? 0 : (w - iw) / 2, y = h < ih ? 0 : (h - ih) / 2;
    FillBoxWithBitmap(hdc, x, y, w < iw ? w : iw, h < ih ? h : ih, icon);
}

void ZEL_DrawLine(HDC hdc, int x1, int y1, int x2, int y2, gal_pixel colour) {
    SetPenColor(hdc, colour);
    MoveTo(hdc, x1, y1);
    LineTo(hdc, x2, y2);
}

void ZEL_DrawHLine(HDC hdc, int y, int w, gal_pixel colour) {
    ZEL_DrawLine(hdc, 0, y, w, y, colour);
}

void ZEL_DrawTopLine(HDC hdc, int w, gal_pixel colour) {
    ZEL_DrawHLine(hdc, 0, w, colour);
}

void ZEL_DrawWrapped(HDC hdc, const char* text, const RECT& box, UINT format, int height, bool centred) {
    const int width = box.right - box.left;
    const ZEL_FittedFont fitted(hdc, text, width, height);
    RECT r = box;
    if (centred) {
        bool cut = false;
        // Measured after the font was fitted, or the offset would belong to the larger text. A
        // text 40 high in a box of 60 moves down by 10.
        r.top += (box.bottom - box.top - MeasureTextBidi(hdc, text, width, &cut)) / 2;
    }
    // Keeps only the horizontal alignment from format, since single-line and vertical flags do not
    // go with wrapping.
    DrawTextBidi(hdc, text, -1, &r, (format & (DT_CENTER | DT_RIGHT)) | DT_WORDBREAK);
}

void ZEL_DrawPushCaption(HDC hdc, const char* caption, const RECT& rc, UINT format, gal_pixel colour) {
    if (!Given(caption)) return;
    SetBkMode(hdc, BM_TRANSPARENT);
    SetTextColor(hdc, colour);
    SIZE size{};
    GetTextExtent(hdc, caption, -1, &size);
    RECT r = rc;
    const RECT inside{rc.left + TEXT_MARGIN, rc.top, rc.right - TEXT_MARGIN, rc.bottom};
    // The margins count in the test and for wrapped text; a caption that fits is drawn in the full
    // rectangle with the caller's format. The wrapped limit is two lines of the font now selected.
    if (inside.right - inside.left < size.cx)
        ZEL_DrawWrapped(hdc, caption, inside, DT_CENTER, 2 * size.cy, true);
    else
        DrawTextBidi(hdc, caption, -1, &r, format);
}

void ZEL_Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
}

void ZEL_SetCaption(HWND hwnd, LPARAM text) {
    SetWindowCaption(hwnd, reinterpret_cast<const char*>(text));
    ZEL_Redraw(hwnd);
}

bool ZEL_ValidDialog(HWND hDlg) {
    return hDlg != 0 && hDlg != HWND_INVALID;
}

// Returns 1 for a bad dialog handle and 0 otherwise, even when the item is missing; ZEL_SendItem
// uses 1 for success.
int ZEL_SetItem(HWND hDlg, int id, int msg, WPARAM wParam, LPARAM lParam) {
    if (!ZEL_ValidDialog(hDlg)) return 1;
    if (const HWND item = GetDlgItem(hDlg, id); item != 0) SendMessage(item, msg, wParam, lParam);
    return 0;
}

int ZEL_PostItem(HWND hDlg, int id, int msg, WPARAM wParam) {
    if (!ZEL_ValidDialog(hDlg)) return 1;
    // Does not wait for the item to handle the message, so wParam must not point at something
    // short-lived.
    if (const HWND item = GetDlgItem(hDlg, id); item != 0) SendNotifyMessage(item, msg, wParam, 0);
    return 0;
}

int ZEL_SendItem(HWND hDlg, int id, int msg, WPARAM wParam, LPARAM lParam) {
    const HWND item = ZEL_ValidDialog(hDlg) ? GetDlgItem(hDlg, id) : 0;
    if (item == 0) return 0;
    SendMessage(item, msg, wParam, lParam);
    return 1;
}

// The caller picks the value that stands for a bad handle or a missing item, and should choose one
// it can tell from a real answer where that matters.
LRESULT ZEL_AskItem(HWND hDlg, int id, int msg, WPARAM wParam, LPARAM lParam, LRESULT failure) {
    const HWND item = ZEL_ValidDialog(hDlg) ? GetDlgItem(hDlg, id) : 0;
    return item == 0 ? failure : SendMessage(item, msg, wParam, lParam);
}

// controls/zel_note_basic.cpp
#include "zel_note_basic.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "bidi.h"
#include "winlist.h"
#include "zel_partbmp.h"

// Keeps a short list of texts, shows one at a time and pages through them with two arrows at the
// bottom. ZEL_NOTE_UIInit fills the shared noteDefault, and Init copies its colours, sizes and
// pointers into the record of each new note, so the skin has to be loaded before a note is
// created. Messages arrive through ZELNoteProc and are handled in Message; the Set functions at
// the end only send such messages. A press marks an arrow and its release turns the page, and both
// repaint through Show, while other changes ask for a redraw. The arrow bits are derived from
// count and current, so Arrows must run again after either changes.
ZEL_NOTESKIN noteDefault;

namespace {

constexpr ZEL_CONTROLCLASS kNoteClass = {
    .name = "zelnote",
    .proc = ZELNoteProc,
    .whiteBackground = false,
};
constexpr int kArrowTop = 128;     // the arrow row
constexpr int kMessageDrop = 30;   // a message is drawn this far below its rectangle's top
constexpr int kAvailableCell = 1;  // of an arrow strip; cell 0 is the unavailable look
constexpr int kUnavailableCell = 0;
constexpr int kKeyMessage = 80;
const char* const kClosed = "CLOSED";

const std::array<ZEL_SKINROW, 12> kSkin = {{
    {"bgbmpfile", &noteDefault.bg, 0},
    {"leftfile", &noteDefault.leftstrip, 0},
    {"rightfile", &noteDefault.rightstrip, 0},
    {"bgcolor", &noteDefault.bgcolor, 0x091A4E},
    {"bgcolorhilight", &noteDefault.bgcolorhilight, 0x3A5485},
    {"linecolor", &noteDefault.linecolor, 0x54708C},
    {"label_color", &noteDefault.labelcolor, 0xF5F5F5},
    {"value_color", &noteDefault.valuecolor, 0x697D96},
    {"label_font", &noteDefault.labelsize, 18},
    {"value_font", &noteDefault.valuesize, 24},
    {"linehigh", &noteDefault.linehigh, 3},
    {"captionhigh", &noteDefault.captionhigh, 29},
}};

// A picture that failed to load or was never loaded has width 0 in the global noteDefault; it
// becomes null here, and Picture then draws nothing.
BITMAP* Loaded(BITMAP& b) {
    return b.bmWidth > 0 ? &b : nullptr;
}

// Runs at the start of ZEL_NOTE_UIInit as well as at the end of use, so a second load of the skin
// does not leak the first one's arrows and fonts. The font pointers are nulled so that a repeated
// call cannot free them twice.
void ReleaseSkinExtras() {
    for (BITMAP* b : {&noteDefault.prev, &noteDefault.prevdis, &noteDefault.next, &noteDefault.nextdis})
        UnloadBitmap(b);
    DestroyLogFont(noteDefault.labelfont);
    DestroyLogFont(noteDefault.valuefont);
    noteDefault.labelfont = noteDefault.valuefont = nullptr;
}

// With three messages, current 0 blocks only previous, 1 blocks nothing and 2 blocks only next.
// The count test comes first because a single message is both first and last, and the later tests
// would set just one of the two bits.
int Arrows(const ZEL_NOTE* n) {
    if (n->count <= 1) return NOTE_PREV_UNAVAILABLE | NOTE_NEXT_UNAVAILABLE;
    if (n->current == 0) return NOTE_PREV_UNAVAILABLE;
    if (n->current == n->count - 1) return NOTE_NEXT_UNAVAILABLE;
    return 0;
}

// Sets neither count, current, pressed nor paintproc, and so relies on a record that arrives
// zeroed. The arrow bitmaps and fonts stay the property of noteDefault; the note only borrows
// them.
void Init(HWND hwnd, ZEL_NOTE* n, const ZEL_NOTEINI& ini) {
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    n->width = w;
    n->height = h;
    n->first = ini.first;
    n->pressproc = ini.pressproc;
    n->textformat = DT_SINGLELINE;
    n->linehigh = noteDefault.linehigh;
    n->captionhigh = noteDefault.captionhigh;
    ZEL_SlotSet(&n->bg, noteDefault.bg.bmp);
    n->prev = Loaded(noteDefault.prev);
    n->prevdis = Loaded(noteDefault.prevdis);
    n->next = Loaded(noteDefault.next);
    n->nextdis = Loaded(noteDefault.nextdis);
    n->bgcolor = noteDefault.bgcolor;
    n->bgcolorhilight = noteDefault.bgcolorhilight;
    n->linecolor = noteDefault.linecolor;
    n->labelcolor = noteDefault.labelcolor;
    n->valuecolor = noteDefault.valuecolor;
    n->labelfont = noteDefault.labelfont;
    n->valuefont = noteDefault.valuefont;
    const int l = n->linehigh, c = n->captionhigh;
    n->client = {0, 0, w, h};
    // With linehigh 3 and captionhigh 29, the caption spans y 3 to 31 and the message rectangle y
    // 31 to 128, where the arrow row begins.
    n->caption = {4, l, w, l + c - 1};
    n->message = {0, l + c - 1, w, kArrowTop};
    n->prevpicture = {27, 134, 67, 174};
    n->nextpicture = {123, 134, 163, 174};
    // The two areas leave out columns 94 and 95, which hold the divider drawn by DrawNote. For a
    // note of 191 x 188 the right area ends at 190, 187.
    n->prevarea = {0, kArrowTop, 94, 187};
    n->nextarea = {96, kArrowTop, w - 1, h - 1};
    n->arrows = Arrows(n);
}

void Picture(HDC hdc, const RECT& r, const BITMAP* bmp) {
    if (bmp != nullptr) FillBoxWithBitmap(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, bmp);
}

void DrawNote(HWND hwnd, HDC hdc, const ZEL_NOTE* n) {
    const int w = n->width, h = n->height;
    ZEL_FillBack(hdc, n->client, n->bg.bmp, n->bgcolor);
    SetPenWidth(hdc, static_cast<unsigned>(n->linehigh));
    ZEL_DrawLine(hdc, 0, 0, w, 0, n->linecolor);
    SetPenWidth(hdc, 1);
    const gal_pixel shadow = RGB2Pixel(hdc, 14, 22, 50), light = RGB2Pixel(hdc, 3, 36, 99);
    ZEL_DrawLine(hdc, 0, 126, w, 126, shadow);
    ZEL_DrawLine(hdc, 0, 127, w, 127, light);
    ZEL_DrawLine(hdc, 94, kArrowTop, 94, h, shadow);
    ZEL_DrawLine(hdc, 95, kArrowTop, 95, h, light);
    // The highlight is filled before the arrow pictures, since it would cover them if it came
    // later.
    if (n->pressed != NOTE_ARROW_NONE)
        ZEL_FillBack(hdc, n->pressed == NOTE_ARROW_PREV ? n->prevarea : n->nextarea, nullptr,
                     n->bgcolorhilight);
    Picture(hdc, n->prevpicture, (n->arrows & NOTE_PREV_UNAVAILABLE) ? n->prevdis : n->prev);
    Picture(hdc, n->nextpicture, (n->arrows & NOTE_NEXT_UNAVAILABLE) ? n->nextdis : n->next);
    SetBkMode(hdc, BM_TRANSPARENT);
    SelectFont(hdc, n->labelfont);
    SetTextColor(hdc, n->labelcolor);
    RECT caption = n->caption;
    DrawTextBidi(hdc, GetWindowCaption(hwnd), -1, &caption, static_cast<UINT>(n->textformat));
    if (n->count > 1) {
        char page[16];
        // The trailing space keeps the right-aligned number off the edge. current is 0-based, so
        // the newest message shows as page 1.
        std::snprintf(page, sizeof page, "%d ", n->current + 1);
        SetTextColor(hdc, n->valuecolor);
        DrawTextBidi(hdc, page, -1, &caption, DT_SINGLELINE | DT_RIGHT);
    }
    SelectFont(hdc, n->valuefont);
    SetTextColor(hdc, n->valuecolor);
    RECT message = n->message;
    if (n->count > 0) {
        // Wrapped text cannot be centred vertically with DT_VCENTER, which needs DT_SINGLELINE, so
        // a fixed drop places it instead. With the rectangle from 31 to 128, the text gets y 61 to
        // 128, a height of 67.
        message.top += kMessageDrop;
        const ZEL_FittedFont fitted(hdc, n->items[n->current], message.right - message.left,
                                    message.bottom - message.top);
        DrawTextBidi(hdc, n->items[n->current], -1, &message, DT_CENTER | DT_WORDBREAK);
    } else {
        DrawTextBidi(hdc, kClosed, -1, &message, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

// Draws the note off screen and copies the part onto the screen, which shows no half-drawn state.
void Show(HWND hwnd, const ZEL_NOTE* n, const RECT& part) {
    // The whole note is drawn even for a small part; only the copy is limited to it. Without a
    // memory DC the screen stays as it was, but the client DC is still released.
    const HDC hdc = GetClientDC(hwnd);
    const HDC mem = CreateCompatibleDCEx(hdc, n->width, n->height);
    if (mem != HDC_INVALID) {
        SetMemDCAlpha(mem, 0, 0);
        DrawNote(hwnd, mem, n);
        BitBlt(mem, part.left, part.top, part.right - part.left, part.bottom - part.top, hdc, part.left,
               part.top, 0);
        DeleteMemDC(mem);
    }
    ReleaseDC(hdc);
}

// Any arrow other than NOTE_ARROW_PREV counts as next, here and in AreaOf, so callers must rule
// out NOTE_ARROW_NONE first.
bool Unavailable(const ZEL_NOTE* n, int arrow) {
    return (n->arrows & (arrow == NOTE_ARROW_PREV ? NOTE_PREV_UNAVAILABLE : NOTE_NEXT_UNAVAILABLE)) != 0;
}

const RECT& AreaOf(const ZEL_NOTE* n, int arrow) {
    return arrow == NOTE_ARROW_PREV ? n->prevarea : n->nextarea;
}

void Press(HWND hwnd, ZEL_NOTE* n, LPARAM pos) {
    if (!ZEL_TakePress(&n->touchms, ZEL_DEBOUNCE_MS) || n->pressed != NOTE_ARROW_NONE) return;
    const int x = LOSWORD(pos), y = HISWORD(pos);
    const int arrow = ZEL_StrictlyInside(n->prevarea, x, y)   ? NOTE_ARROW_PREV
                      : ZEL_StrictlyInside(n->nextarea, x, y) ? NOTE_ARROW_NEXT
                                                              : NOTE_ARROW_NONE;
    if (arrow == NOTE_ARROW_NONE || Unavailable(n, arrow)) return;
    // pressed is set before Show so that the highlight appears in the drawn area. The window
    // registered next is taken off again by Release, by a lost focus or when the note is
    // destroyed.
    n->pressed = arrow;
    Show(hwnd, n, AreaOf(n, arrow));
    CLAddWindow(hwnd, static_cast<int>(GetDlgCtrlID(hwnd)), ZEL_CONTROL_CAPTURE);
    if (n->pressproc != nullptr) n->pressproc();
}

// The release pages wherever the pen is lifted, unless the arrow became unavailable meanwhile.
void Release(HWND hwnd, ZEL_NOTE* n) {
    ZEL_NoteTouch(&n->touchms);
    const int arrow = n->pressed;
    if (arrow == NOTE_ARROW_NONE) return;
    CLDeleteWindow(hwnd);
    n->pressed = NOTE_ARROW_NONE;
    // The list can change while the arrow is held: with two messages and next pressed, removing
    // one leaves a single page. Stepping on would then index past the last message, so only the
    // highlight is cleared.
    if (Unavailable(n, arrow)) {
        Show(hwnd, n, AreaOf(n, arrow));
        return;
    }
    n->current += arrow == NOTE_ARROW_PREV ? -1 : 1;
    n->arrows = Arrows(n);
    Show(hwnd, n, {0, 0, n->width, n->height});
}

// A text already in the list changes nothing, not even its place or the page shown. Otherwise
// slots 0 to 28 move to 1 to 29, so a full list of 30 loses its oldest, and the view returns to
// the new message.
void Add(ZEL_NOTE* n, const char* text) {
    for (int i = 0; i < n->count; ++i)
        if (std::strcmp(n->items[i], text) == 0) return;
    std::memmove(n->items[1], n->items[0], sizeof n->items[0] * (ZEL_NOTE_ITEMS - 1));
    ZEL_CopyText(n->items[0], sizeof n->items[0], text);
    n->current = 0;
    if (n->count < ZEL_NOTE_ITEMS) ++n->count;
}

void Remove(ZEL_NOTE* n, const char* text) {
    for (int i = 0; i < n->count; ++i) {
        if (std::strcmp(n->items[i], text) != 0) continue;
        // Closes the gap: with count 4 and i 1, two rows move, 2 and 3 to 1 and 2, and row 3 is
        // emptied.
        std::memmove(n->items[i], n->items[i + 1], sizeof n->items[0] * (n->count - 1 - i));
        n->items[n->count - 1][0] = '\0';
        // Going back to the newest message keeps current valid whichever entry was removed.
        n->current = 0;
        --n->count;
        return;
    }
}

LRESULT Message(HWND hwnd, ZEL_NOTE* n, int msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            if (n->paintproc != nullptr)
                n->paintproc(hwnd, hdc, n);
            else
                DrawNote(hwnd, hdc, n);
            EndPaint(hwnd, hdc);
            return 0;
        }
        case MSG_NOTE_SETITEM: {
            const auto* text = reinterpret_cast<const char*>(lParam);
            if (text == nullptr || text[0] == '\0') return 0;
            if (wParam == 1)
                Add(n, text);
            else
                Remove(n, text);
            n->arrows = Arrows(n);
            ZEL_Redraw(hwnd);
            return 0;
        }
        case MSG_BT_SETPAINTPROC:
            // A null procedure is ignored, so a custom painter can be replaced but not taken away
            // by this message.
            if (wParam != 0) n->paintproc = reinterpret_cast<ZEL_NOTEPAINTPROC>(wParam);
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_BT_SETTEXTCOLOR:
            n->valuecolor = static_cast<gal_pixel>(wParam);
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_BT_SETBKCOLOR:
            n->bgcolor = static_cast<gal_pixel>(wParam);
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_BT_SETBKPICTURE:
            ZEL_SlotLoad(&n->bg, reinterpret_cast<const char*>(lParam));
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_BT_SETLINECOLOR:
            n->linecolor = static_cast<gal_pixel>(wParam);
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_LBUTTONDOWN:
            Press(hwnd, n, lParam);
            return 0;
        case MSG_LBUTTONUP:
            Release(hwnd, n);
            return 0;
        case MSG_KILLFOCUS:
            // Losing the focus cancels the press: the later button-up finds no pressed arrow and
            // does not page.
            if (n->pressed != NOTE_ARROW_NONE) {
                n->pressed = NOTE_ARROW_NONE;
                ZEL_Redraw(hwnd);
            }
            CLDeleteWindow(hwnd);
            return 0;
        case MSG_SETTEXT:
            ZEL_SetCaption(hwnd, lParam);
            return 0;
        case MSG_FONTCHANGED:
            ZEL_Redraw(hwnd);
            return 0;
        case MSG_KEYDOWN:
        case MSG_KEYUP:
        case MSG_SETFOCUS:
        case kKeyMessage:
            return 0;
        default:
            return DefaultControlProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

BOOL RegisterZELNoteControl() {
    return ZEL_RegisterClass(kNoteClass);
}

BOOL UnregisterZELNoteControl() {
    return ZEL_UnregisterClass(kNoteClass);
}

HWND CreateZELNoteWindow(HWND parent, int id, const RECT* rc, const ZEL_NOTEINI* pAddData) {
    return ZEL_CreateControl(kNoteClass, parent, id, rc, pAddData,
                             pAddData != nullptr ? pAddData->caption : "", WS_VISIBLE, WS_EX_NONE);
}

LRESULT ZELNoteProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<ZEL_NOTE, const ZEL_NOTEINI> kLife = {
        .init = Init,
        .release =
            [](HWND h, ZEL_NOTE* n) {
                // A note can be destroyed while an arrow is held, so the pointer registration is
                // dropped here too.
                ZEL_SlotRelease(&n->bg);
                CLDeleteWindow(h);
            },
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void ZEL_NOTE_UIInit(int style) {
    ReleaseSkinExtras();
    // The skin comes first because the arrow cells are cut from the strip files it names and the
    // fonts take the sizes it reads.
    ZEL_LoadSkin("NOTE", "note_", style, kSkin);
    LoadPartBMPFromFile(&noteDefault.prev, kAvailableCell, noteDefault.leftstrip.file);
    LoadPartBMPFromFile(&noteDefault.prevdis, kUnavailableCell, noteDefault.leftstrip.file);
    LoadPartBMPFromFile(&noteDefault.next, kAvailableCell, noteDefault.rightstrip.file);
    LoadPartBMPFromFile(&noteDefault.nextdis, kUnavailableCell, noteDefault.rightstrip.file);
    noteDefault.labelfont = ZEL_CreateFont(noteDefault.labelsize);
    noteDefault.valuefont = ZEL_CreateFont(noteDefault.valuesize);
}

void ZEL_NOTE_UIDeInit() {
    ReleaseSkinExtras();
    ZEL_UnloadSkin(kSkin);
}

// Takes the note's own handle, unlike the setters below, which take a dialog and an id. The result
// covers only the handle: 0 also comes back for an empty text, a duplicate or a removal that finds
// nothing.
int SetNoteItem(HWND hNote, int add, const char* text) {
    if (!ZEL_ValidDialog(hNote)) return 1;
    SendMessage(hNote, MSG_NOTE_SETITEM, static_cast<WPARAM>(add), reinterpret_cast<LPARAM>(text));
    return 0;
}

int SetNoteBKPicture(HWND hDlg, int id, const char* file) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKPICTURE, 0, reinterpret_cast<LPARAM>(file));
}

int SetNoteBKColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETBKCOLOR, colour, 0);
}

int SetNoteLineColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SetItem(hDlg, id, MSG_BT_SETLINECOLOR, colour, 0);
}

int SetNotePaintProc(HWND hDlg, int id, ZEL_NOTEPAINTPROC proc) {
    if (proc == nullptr) return 1;
    return ZEL_SetItem(hDlg, id, MSG_BT_SETPAINTPROC, reinterpret_cast<WPARAM>(proc), 0);
}

// platform/gui/gui_ctrl_edit.h — what the single- and multi-line edits share: the text with its
// caret and limit, and the typing rules.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "gui_ctrl.h"
#include "minigui.h"

namespace gui {

constexpr int kDefaultEditLimit = 1024;            // characters
constexpr int kDefaultMultiLineLimit = 64 * 1024;  // characters: a multi-line edit holds whole texts

class EditText {
public:
    const std::string& text() const { return text_; }
    std::size_t caret() const { return caret_; }  // a byte offset at a character boundary
    int limit() const { return limit_; }
    void SetLimit(int characters) { limit_ = characters < 0 ? defaultLimit_ : characters; }
    // The limit an edit of this kind starts with, and takes again for a negative one.
    void SetDefaultLimit(int characters) { defaultLimit_ = limit_ = characters; }
    // Replaces the text (cut to the limit); the caret goes to its end.
    void Set(std::string_view text);
    // Inserts at the caret; false (and nothing changes) when the limit would be passed.
    bool Insert(std::string_view chars);
    bool Backspace();  // false when nothing was before the caret
    bool Delete();     // false when nothing was after it
    void Left();
    void Right();
    void Home(std::size_t lineStart) { caret_ = lineStart; }
    void End(std::size_t lineEnd) { caret_ = lineEnd; }
    // The caret at character `index` from `from` (clamped to `to`).
    void MoveTo(std::size_t from, std::size_t to, long index);
    long CharsBetween(std::size_t from, std::size_t to) const;

private:
    std::string text_;
    std::size_t caret_ = 0;
    int defaultLimit_ = kDefaultEditLimit;
    int limit_ = kDefaultEditLimit;
};

// A single- or multi-line edit's record.
struct Edit {
    EditText edit;
    bool focused = false;
    int scroll = 0;     // sledit: pixels scrolled to the left
    int firstLine = 0;  // mledit: the top visible line
    char passwordChar = '*';
    // mledit: the caret the view last followed; the pen may scroll the view away from it.
    std::size_t shownCaret = std::string::npos;
    // mledit: a drag of the text or of the scroll bar's thumb, from the press at `dragY`.
    enum class Drag { kNone, kText, kThumb } drag = Drag::kNone;
    int dragY = 0;
    int dragTop = 0;        // the top visible line at the press
    HWND capturedFrom = 0;  // who had the pen capture before the press
};
ControlStore<Edit>& edits();

// The procedure both edits share: the record's life and the messages they answer alike (text,
// typing, limits, focus); the others go to `own`. Typing a line break needs `multiLine`.
using EditHandler = LRESULT (*)(HWND, Edit&, int, WPARAM, LPARAM);
LRESULT EditProc(HWND h, int msg, WPARAM wParam, LPARAM lParam, bool multiLine, EditHandler own);

// The UTF-8 bytes a MSG_CHAR carries (first byte in bits 0..7, the next ones above); empty for
// control characters.
std::string CharOfMessage(WPARAM wParam);

// How an edit draws its text: in what colour, and whether with its caret.
struct EditLook {
    gal_pixel text;
    bool caret;
};
// Starts an edit's paint: a disabled edit fades into its parent (the box halfway to the parent's
// background, the text halfway to the box) and shows no caret, as it takes nothing.
EditLook PaintEditBox(HWND h, HDC hdc);

// Draws one line of an edit at (x, y) and, when `caretAt` is not npos, the caret before that
// byte of `line`. Returns the line's width.
int DrawEditLine(HDC hdc, std::string_view line, int x, int y, std::size_t caretAt, gal_pixel color);

}  // namespace gui

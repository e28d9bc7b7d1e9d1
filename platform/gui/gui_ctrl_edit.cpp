// platform/gui/gui_ctrl_edit.cpp — the text, caret and typing rules of the edits.
#include "gui_ctrl_edit.h"

#include <algorithm>

#include "text_utf8.h"

namespace gui {

// Holds the text, caret and typing rules that the edits share; the caret is a byte offset into
// UTF-8 text, while limits count characters. EditProc finds the window's record and offers each
// message to HandleEditMessage first; what that leaves unhandled goes to the edit's own handler.
// Typing changes the EditText, and a change that took place goes through Changed, which updates
// the caption, asks for a repaint and tells the parent. The drawing functions work on the device
// context and leave the record alone.
void EditText::Set(std::string_view text) {
    text_.clear();
    std::size_t i = 0;
    // Steps by whole characters so the cut never splits one: with a limit of 2, "aéb" stops at i =
    // 3, after the two bytes of "é".
    for (long n = 0; i < text.size() && n < limit_; ++n) Utf8Next(text, i);
    text_.assign(text.substr(0, i));
    caret_ = text_.size();
}

bool EditText::Insert(std::string_view chars) {
    if (chars.empty()) return true;
    // The insertion is taken whole or refused whole. With 1023 of 1024 characters held, one
    // three-byte character still fits but two characters do not.
    if (static_cast<long>(Utf8Count(text_) + Utf8Count(chars)) > limit_) return false;
    text_.insert(caret_, chars);
    caret_ += chars.size();
    return true;
}

bool EditText::Backspace() {
    if (caret_ == 0) return false;
    // Goes back to the start of the previous character, so that all bytes of a multi-byte one are
    // erased together.
    const std::size_t prev = Utf8Prev(text_, caret_);
    text_.erase(prev, caret_ - prev);
    caret_ = prev;
    return true;
}

bool EditText::Delete() {
    if (caret_ >= text_.size()) return false;
    // Only this copy moves on; the caret stays, and the text after the erased character closes up
    // to it.
    std::size_t next = caret_;
    Utf8Next(text_, next);
    text_.erase(caret_, next - caret_);
    return true;
}

void EditText::Left() {
    caret_ = Utf8Prev(text_, caret_);
}

void EditText::Right() {
    if (caret_ < text_.size()) Utf8Next(text_, caret_);
}

// An index past the end of the range stops at `to`, and a zero or negative one stays at `from`.
// Both offsets must be character boundaries.
void EditText::MoveTo(std::size_t from, std::size_t to, long index) {
    caret_ = from;
    for (long n = 0; n < index && caret_ < to; ++n) Utf8Next(text_, caret_);
}

// `from` must not lie after `to`, as the unsigned difference would wrap.
long EditText::CharsBetween(std::size_t from, std::size_t to) const {
    return static_cast<long>(Utf8Count(std::string_view(text_).substr(from, to - from)));
}

ControlStore<Edit>& edits() {
    static ControlStore<Edit> s;
    return s;
}

namespace {
void Notify(HWND h, int code) {
    NotifyParentEx(h, GetDlgCtrlID(h), code, 0);
}

// The caption is written before EN_CHANGE goes out, so a handler that reads it gets the new text.
// MSG_SETTEXT does not come through here, so text set by the program sends no EN_CHANGE.
void Changed(HWND h, const Edit& e) {
    SetWindowCaption(h, e.edit.text().c_str());
    InvalidateRect(h, nullptr, TRUE);
    Notify(h, EN_CHANGE);
}

// Read from the window style each time, so EM_SETREADONLY works from the next key on.
bool ReadOnly(HWND h) {
    return (GetWindowStyle(h) & ES_READONLY) != 0;
}

// The messages both edits answer alike; true when handled, with the answer in *result.
bool HandleEditMessage(HWND h, Edit& e, int msg, WPARAM wParam, LPARAM lParam, bool multiLine,
                       LRESULT* result) {
    *result = 0;
    switch (msg) {
        case MSG_CREATE:
            // The larger limit has to be in place before Set, which would otherwise cut a long
            // caption at 1024 characters.
            if (multiLine) e.edit.SetDefaultLimit(kDefaultMultiLineLimit);
            e.edit.Set(GetWindowCaption(h));
            return true;
        case MSG_SETTEXT:
            e.edit.Set(reinterpret_cast<const char*>(lParam) == nullptr
                           ? ""
                           : reinterpret_cast<const char*>(lParam));
            // The old scroll positions belonged to the old text.
            e.scroll = e.firstLine = 0;
            SetWindowCaption(h, e.edit.text().c_str());
            InvalidateRect(h, nullptr, TRUE);
            return true;
        // The length is in bytes, as MSG_GETTEXT copies bytes, not in characters.
        case MSG_GETTEXTLENGTH:
            *result = static_cast<LRESULT>(e.edit.text().size());
            return true;
        case MSG_GETTEXT: {
            auto* buf = reinterpret_cast<char*>(lParam);
            // A size of 0 must leave here, because wParam - 1 below would wrap to a huge count.
            if (buf == nullptr || wParam == 0) return true;
            // The buffer size includes the closing null: a size of 8 takes at most 7 bytes of
            // text.
            const std::size_t n = std::min<std::size_t>(e.edit.text().size(), wParam - 1);
            e.edit.text().copy(buf, n);
            buf[n] = '\0';
            *result = static_cast<LRESULT>(n);
            return true;
        }
        case MSG_CHAR: {
            if (ReadOnly(h)) return true;
            // Tested before CharOfMessage, which returns nothing for codes below 0x20.
            if ((wParam & 0xFF) == '\b') {
                if (e.edit.Backspace()) Changed(h, e);
                return true;
            }
            // Both line break codes are stored as a single "\n". In a single-line edit they fall
            // to CharOfMessage, which drops them.
            const bool lineBreak = multiLine && ((wParam & 0xFF) == '\r' || (wParam & 0xFF) == '\n');
            const std::string c = lineBreak ? std::string("\n") : CharOfMessage(wParam);
            if (c.empty()) return true;
            // A refused insertion leaves the text as it was, and the parent gets EN_MAXTEXT
            // instead of EN_CHANGE.
            if (e.edit.Insert(c))
                Changed(h, e);
            else
                Notify(h, EN_MAXTEXT);
            return true;
        }
        case MSG_KEYDOWN:
            switch (wParam) {
                case SCANCODE_BACKSPACE:
                    if (!ReadOnly(h) && e.edit.Backspace()) Changed(h, e);
                    return true;
                case SCANCODE_REMOVE:
                    if (!ReadOnly(h) && e.edit.Delete()) Changed(h, e);
                    return true;
                case SCANCODE_CURSORBLOCKLEFT:
                    e.edit.Left();
                    InvalidateRect(h, nullptr, TRUE);
                    return true;
                case SCANCODE_CURSORBLOCKRIGHT:
                    e.edit.Right();
                    InvalidateRect(h, nullptr, TRUE);
                    return true;
                case SCANCODE_ENTER:
                    // The multi-line edit's own handler gets this key; a single-line edit reports
                    // it to the parent.
                    if (multiLine) return false;
                    Notify(h, EN_ENTER);
                    return true;
                default:
                    return false;
            }
        case EM_LIMITTEXT:
            // Text already longer than the new limit is not cut; the limit counts at the next
            // Insert or Set.
            e.edit.SetLimit(static_cast<int>(wParam));
            return true;
        case EM_SETPASSWORDCHAR:
            e.passwordChar = static_cast<char>(wParam);
            InvalidateRect(h, nullptr, TRUE);
            return true;
        case MSG_ENABLE:
            InvalidateRect(h, nullptr, TRUE);
            return true;
        case EM_SETREADONLY:
            (wParam ? IncludeWindowStyle : ExcludeWindowStyle)(h, ES_READONLY);
            return true;
        case MSG_SETFOCUS:
        case MSG_KILLFOCUS:
            e.focused = msg == MSG_SETFOCUS;
            // Losing the focus does not clear the keypad's target here.
            if (e.focused) SetSoftKeypadTarget(h);
            InvalidateRect(h, nullptr, TRUE);
            Notify(h, e.focused ? EN_SETFOCUS : EN_KILLFOCUS);
            return true;
        case MSG_LBUTTONDOWN:
            Notify(h, EN_CLICKED);
            return !multiLine;  // the multi-line edit scrolls by the pen too
        default:
            return false;
    }
}
}  // namespace

LRESULT EditProc(HWND h, int msg, WPARAM wParam, LPARAM lParam, bool multiLine, EditHandler own) {
    return WithRecord(edits(), h, msg, wParam, lParam, [&](HWND hw, Edit& e, int m, WPARAM w, LPARAM l) {
        LRESULT result = 0;
        // The handled flag is separate from the answer because 0 is a valid answer to a handled
        // message.
        return HandleEditMessage(hw, e, m, w, l, multiLine, &result) ? result : own(hw, e, m, w, l);
    });
}

std::string CharOfMessage(WPARAM wParam) {
    std::string bytes;
    // Takes the bytes from the lowest up and stops at the first zero: 0xA9C3 gives C3 A9, which is
    // "é".
    for (int k = 0; k < 4; ++k) {
        const auto b = static_cast<unsigned char>(wParam >> (8 * k));
        if (b == 0) break;
        bytes.push_back(static_cast<char>(b));
    }
    if (bytes.empty() || static_cast<unsigned char>(bytes[0]) < 0x20 || bytes[0] == 0x7F) return {};
    // Only one whole, valid character is typed.
    std::size_t i = 0;
    // An undecodable sequence yields 0xFFFD and types nothing. Bytes that follow the first
    // character are dropped below.
    if (Utf8Next(bytes, i) == 0xFFFD) return {};
    return bytes.substr(0, i);
}

namespace {
// Each byte halfway between the two pixels', whatever the pixel layout.
gal_pixel Halfway(gal_pixel a, gal_pixel b) {
    // Averages four bytes at once. The masks remove the bit that each shift brings in from the
    // neighbouring byte, and the last term restores the 1 lost when both bytes are odd: 5 and 3
    // give 2 + 1 + 1 = 4. No byte can carry into the next, as 0xFF with 0xFF gives 0xFF.
    return ((a >> 1) & 0x7F7F7F7F) + ((b >> 1) & 0x7F7F7F7F) + (a & b & 0x01010101);
}
}  // namespace

EditLook PaintEditBox(HWND h, HDC hdc) {
    const gal_pixel text = ElementPixel(h, WE_FGC_WINDOW);
    // An enabled edit fills nothing here and keeps its plain text colour.
    if (IsWindowEnabled(h)) return {text, true};
    const gal_pixel box = ElementPixel(h, WE_BGC_WINDOW);
    const RECT rc = ClientRect(h);
    SetBrushColor(hdc, Halfway(box, ElementPixel(GetParent(h), WE_BGC_WINDOW)));
    FillBox(hdc, 0, 0, rc.right, rc.bottom);
    return {Halfway(text, box), false};
}

int DrawEditLine(HDC hdc, std::string_view line, int x, int y, std::size_t caretAt, gal_pixel color) {
    SetBkMode(hdc, BM_TRANSPARENT);
    SetTextColor(hdc, color);
    const std::string text(line);
    const int width = TextOutLen(hdc, x, y, text.c_str(), static_cast<int>(text.size()));
    if (caretAt != std::string_view::npos) {
        SIZE before{};
        // The caret's place is the width of the text before it; an offset past the end of the line
        // is taken as the end.
        GetTextExtent(hdc, text.c_str(), static_cast<int>(std::min(caretAt, text.size())), &before);
        SetBrushColor(hdc, color);
        FillBox(hdc, x + before.cx, y, 1, GetFontHeight(hdc));
    }
    return width;
}

}  // namespace gui

// The reverse of CharOfMessage: the first byte goes into the lowest bits, so C3 A9 becomes 0xA9C3.
// Bytes beyond the fourth are ignored, and a null pointer gives 0.
WPARAM GUI_CharMessage(const char* bytes, int length) {
    WPARAM packed = 0;
    for (int i = 0; bytes != nullptr && i < length && i < 4; ++i)
        packed |= static_cast<WPARAM>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return packed;
}

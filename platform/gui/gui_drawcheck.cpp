// platform/gui/gui_drawcheck.cpp — the draw check's records (see gui_drawcheck.h).
#include "gui_drawcheck.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gui_blit.h"
#include "gui_font_cache.h"
#include "gui_internal.h"
#include "pf_atomic_file.h"
#include "pf_display.h"
#include "pf_root.h"
#include "text_breaks.h"

namespace gui {

namespace {

// A text or picture a DC drew, in target coordinates.
struct Drawn {
    std::string what;  // "text:<text>" or "picture"
    RECT ink{};        // a picture's part that shows
    RECT box{};        // a text's box (its ink without one); a picture's rectangle
    bool picture = false;
    int size = 0;  // a text's font size in pixels
};
struct Pass {
    HWND hwnd = 0;
    std::vector<Drawn> drawn;
};

// A text a window drew on the screen, and the pixels its glyphs filled whole with its colour:
// it shows while one of them keeps that colour.
struct Shown {
    std::string text;
    RECT ink{};
    RECT box{};  // its box, or its ink without one
    int size = 0;
    int baseline = 0;
    // Drawn by a page or a label, or a control's caption: a reader compares it with the texts of
    // its row or column (not with the rest of a control's face: a list's rows, a tile's value).
    bool label = false, caption = false;
    std::uint32_t colour = 0;
    std::vector<std::size_t> pixels;  // indices into the GUI plane
};

struct Record {
    Record() {
        const char* want = std::getenv("VALLORN_DRAW_CHECK");
        on = want != nullptr && std::string_view(want) == "1" && !PF_RootDir().empty();
    }
    bool on = false;
    std::mutex guard;
    std::unique_ptr<FILE, int (*)(FILE*)> out{nullptr, fclose};
    std::unordered_set<std::string> seen;                  // a record is written once
    std::unordered_map<HDC, Pass> passes;                  // what each living DC drew
    std::unordered_map<HWND, std::vector<Drawn>> painted;  // the texts of each window's last paint
    // The pictures a window's finished DCs left on it (a background erased apart from the paint
    // that draws the texts on it), until something covers them.
    std::unordered_map<HWND, std::vector<Drawn>> pictures;
    std::unordered_map<HWND, std::vector<Shown>> shown;  // what each window's texts left on the screen
    std::unordered_set<HWND> captioned;                  // controls that showed their own caption
};
Record& record() {
    static Record r;
    return r;
}

void Write(std::string line) {
    auto& r = record();
    std::lock_guard lock(r.guard);
    if (!r.seen.insert(line).second) return;
    if (!r.out) r.out.reset(std::fopen(PF_SimPath("drawcheck.tsv").c_str(), "a"));
    if (!r.out) return;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), r.out.get());
    std::fflush(r.out.get());
}

std::string Escaped(std::string_view s) {
    std::string out;
    for (const char c : s) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

std::string Rect(const RECT& r) {
    return std::to_string(r.left) + ',' + std::to_string(r.top) + ',' + std::to_string(r.right - r.left) +
           ',' + std::to_string(r.bottom - r.top);
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Neither holds the other whole: a background or a frame holds what lies on it.
bool PartlyOver(const RECT& a, const RECT& b) {
    return !RectEmpty(RectIntersect(a, b)) && !Inside(a, b) && !Inside(b, a);
}

// A static without a caption is a background, a frame or a picture: what lies on it is held, not
// hidden. Any other control hides what lies wholly under it, or is hidden by what lies over it.
bool HoldsLocked(const Window& outer) {
    return outer.className == "static" && outer.caption.empty();
}

bool SiblingsOverLocked(const Window& a, const Window& b) {
    const RECT ra = ScreenRect(a), rb = ScreenRect(b);
    if (RectEmpty(RectIntersect(ra, rb))) return false;
    if (Inside(ra, rb)) return !HoldsLocked(b);
    if (Inside(rb, ra)) return !HoldsLocked(a);
    return true;
}

// Whether `lower` lies under `upper` raised over it on purpose (an open list): its page, or a
// sibling beneath it that was not raised itself. A raised control over a raised one is judged.
bool UnderRaisedLocked(const Window& lower, const Window& upper) {
    if (!upper.raised) return false;
    if (lower.handle == upper.parent) return true;
    const Window* page = Find(upper.parent);
    if (lower.raised || lower.parent != upper.parent || page == nullptr) return false;
    const auto& z = page->children;
    return std::find(z.begin(), z.end(), lower.handle) < std::find(z.begin(), z.end(), upper.handle);
}

// Whether `thing`, of `lower`, lies under `upper` raised over it: covered, not hidden by mistake.
bool CoveredByRaisedLocked(const RECT& thing, const Window& lower, const Window& upper) {
    return UnderRaisedLocked(lower, upper) && !RectEmpty(RectIntersect(thing, ScreenRect(upper)));
}

// Main windows lie side by side (the page, the status bar) or one over others (a dialog). One lies
// soundly over another when the rest of it covers whole windows only: a dialog within the page, or
// over the page and the whole status bar; a dialog over part of the bar is a finding. A modal box
// over part of the window that opened it cascades over it: that window waits for its answer. Two
// boxes that did not open one another lie over one another by mistake.
bool LiesOverLocked(const Window& a, const Window& b) {
    if (a.isDialog && a.parent == b.handle) return true;
    Region rest(a.rect);
    rest.Subtract(b.rect);
    for (const HWND h : state().zorder)
        if (const Window* m = Find(h);
            m != nullptr && m != &a && IsVisibleLocked(*m) && Inside(m->rect, a.rect))
            rest.Subtract(m->rect);
    return rest.Empty();
}

// The gap between two rectangles apart (0 when they touch or overlap).
int Gap(const RECT& a, const RECT& b) {
    const int dx = std::max({0, b.left - a.right, a.left - b.right});
    const int dy = std::max({0, b.top - a.bottom, a.top - b.bottom});
    return std::max(dx, dy);
}

// Two things drawn over one another: two texts, or a text and a picture that is not its
// background (a background holds the text's box). A picture over a picture is an icon on its
// background; the same text again is a redraw.
bool Clash(const Drawn& a, const Drawn& b) {
    if (RectEmpty(RectIntersect(a.ink, b.ink)) || (a.picture && b.picture)) return false;
    if (a.picture) return !Inside(b.box, a.box);
    if (b.picture) return !Inside(a.box, b.box);
    return a.what != b.what;
}

std::string NameLocked(const Window& w) {
    if (w.isMain) return "main";
    return (w.className.empty() ? std::string("control") : w.className) + '#' + std::to_string(w.id);
}

std::string MainRectLocked(const Window& w) {
    const Window* m = FindMain(w.handle);
    return m == nullptr ? "-" : Rect(m->rect);
}

std::vector<const Window*> VisibleChildrenLocked(const Window& w) {
    std::vector<const Window*> out;
    for (const HWND h : w.children)
        if (const Window* c = Find(h); c != nullptr && IsVisibleLocked(*c)) out.push_back(c);
    return out;
}

std::string PairLine(const char* kind, const std::string& main, const std::string& a, const RECT& ra,
                     const std::string& b, const RECT& rb) {
    return std::string(kind) + '\t' + main + '\t' + a + '\t' + Rect(ra) + '\t' + b + '\t' + Rect(rb);
}
std::string OverlapLine(const std::string& main, const std::string& a, const RECT& ra, const std::string& b,
                        const RECT& rb) {
    return PairLine("overlap", main, a, ra, b, rb);
}

// The text check this thread has open (see WholeTextCheck).
struct OpenCheck {
    DrawnText whole;
    std::string text;
};
thread_local OpenCheck* t_open = nullptr;

// A margin measured on ink is one less than the layout's, for the glyphs' soft edge.
constexpr int kSoftEdge = kGlyphSoftEdge;
constexpr int kInkMargin = TEXT_MARGIN - kSoftEdge;

// Whether the ink keeps the margin from the sides of the control's face it is not aligned to.
bool KeepsMargin(const DrawnText& t) {
    const bool left = (t.format & (DT_CENTER | DT_RIGHT)) != 0, right = (t.format & DT_RIGHT) == 0;
    return !(left && t.ink.left - t.bounds.left < kInkMargin) &&
           !(right && t.bounds.right - t.ink.right < kInkMargin);
}

// `onFace`: the text is part of what a control shows (a button's caption, a list's row), not
// of a page or a label, whose layout no reader sees.
const char* FaultOf(const DrawnText& t, bool onFace) {
    if (RectEmpty(t.ink)) return "fits";
    // Wholly outside its window it shows nowhere: a list's row beyond the last one it shows.
    if (RectEmpty(RectIntersect(t.ink, t.edges))) return "unseen";
    // Judged on the ink drawn, not on the font's ascent: a mark above a letter (a hamza over an
    // alef) rises over it, and a box of one line's height cuts it.
    if (t.hasBox) {
        if (t.ink.left < t.box.left - kSoftEdge || t.ink.right > t.box.right + kSoftEdge) return "wide";
        if (t.needed.cy > t.box.bottom - t.box.top + 2 * kSoftEdge || t.ink.top < t.box.top - kSoftEdge ||
            t.ink.bottom > t.box.bottom + kSoftEdge)
            return "tall";
    }
    // Within its box, its window's edges or the box of one of its lines cut part of it off.
    if (!RectEmpty(t.cut)) return "outside";
    if (!TB_LinesEndAtBreaks(t.text, t.lines, TB_Language(), t.rightToLeft)) return "broken";
    return onFace && t.hasBox && !KeepsMargin(t) ? "margin" : "fits";
}

// Whether a text has a letter (of any script): numbers and their separators ("2026", "/") are
// set apart as one reads them.
bool HasLetter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80 || std::isalpha(static_cast<unsigned char>(c));
    });
}

// Two texts with words side by side on one line read as one phrase unless the gap between them
// is plainly wider than the gap between two words of one: on ink a word gap is a space (a third
// of the font's size) and the letters' side bearings, and 10 px between two 16 px texts still
// reads as one. Apart they keep an em of the larger font at least, as columns keep a gutter.
// Lines one under another keep the spacing of their font.
bool TooClose(const Drawn& a, const Drawn& b) {
    if (a.picture || b.picture || a.what == b.what || !HasLetter(a.what.substr(5)) ||
        !HasLetter(b.what.substr(5)))
        return false;
    const bool oneLine = a.ink.top < b.ink.bottom && b.ink.top < a.ink.bottom;
    const int readable = std::max(kInkMargin, std::max(a.size, b.size));
    return oneLine && RectEmpty(RectIntersect(a.ink, b.ink)) && Gap(a.ink, b.ink) < readable;
}

// `covered`: where a control raised over what was drawn earlier lies.
void Compare(const std::vector<Drawn>& earlier, const std::string& main, const Drawn& d,
             std::vector<std::string>& lines, const RECT& covered = {}) {
    for (const Drawn& e : earlier) {
        if (!RectEmpty(RectIntersect(e.ink, covered))) continue;
        if (Clash(e, d))
            lines.push_back(OverlapLine(main, e.what, e.ink, d.what, d.ink));
        else if (TooClose(e, d))
            lines.push_back(PairLine("near", main, e.what, e.ink, d.what, d.ink));
    }
}

// What the DC and the window's earlier DCs drew wholly within `area` is covered.
void PaintOverLocked(Record& r, HDC hdc, HWND hwnd, const RECT& area) {
    const auto covered = [&](const auto& e) { return Inside(e.ink, area); };
    if (const auto it = r.passes.find(hdc); it != r.passes.end()) std::erase_if(it->second.drawn, covered);
    if (const auto it = r.pictures.find(hwnd); it != r.pictures.end()) std::erase_if(it->second, covered);
    if (const auto it = r.shown.find(hwnd); it != r.shown.end()) std::erase_if(it->second, covered);
}

// The text a window DC drew on the screen replaces the window's texts it lies over. One whose
// glyphs the DC's clip held off entirely changes nothing: what the window drew before stays.
// `label`: drawn by a page or a label; `caption`: a control's own caption on its face.
void NoteShown(const DrawnText& t, bool label, bool caption) {
    Shown s{std::string(t.text),    t.ink, t.hasBox ? t.box : t.ink, t.size, t.baseline, label, caption,
            t.colour | 0xFF000000u, {}};
    {
        std::lock_guard plane(PF_DisplayMutex().ForReading());
        const auto pixels = PF_GuiPlane();
        for (const RECT& c : t.clip.Rects()) {
            const RECT r = RectIntersect(RectIntersect(c, t.ink), {0, 0, PF_SCREEN_WIDTH, PF_SCREEN_HEIGHT});
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    if (const auto at = static_cast<std::size_t>(y) * PF_SCREEN_WIDTH + x;
                        pixels[at] == s.colour)
                        s.pixels.push_back(at);
        }
    }
    if (s.pixels.empty()) return;
    auto& r = record();
    std::lock_guard lock(r.guard);
    if (caption) r.captioned.insert(t.hwnd);
    auto& texts = r.shown[t.hwnd];
    std::erase_if(texts, [&](const Shown& e) { return !RectEmpty(RectIntersect(e.ink, s.ink)); });
    texts.push_back(std::move(s));
}

// Notes what a DC drew, and compares it with the DC's earlier drawing and with the pictures the
// window's earlier DCs left; what a picture or fill holds whole is covered and forgotten.
// Without the layer's lock.
void NoteDrawn(HDC hdc, HWND hwnd, const std::string& main, Drawn d, std::vector<std::string>& lines) {
    auto& r = record();
    std::lock_guard lock(r.guard);
    if (d.picture) PaintOverLocked(r, hdc, hwnd, d.ink);
    Pass& pass = r.passes[hdc];
    pass.hwnd = hwnd;
    Compare(pass.drawn, main, d, lines);
    if (const auto it = r.pictures.find(hwnd); hwnd != 0 && it != r.pictures.end())
        Compare(it->second, main, d, lines);
    pass.drawn.push_back(std::move(d));
}

// A window whose last paint a control's text is compared with, and where the control, raised
// over it, covers that paint.
struct Neighbour {
    HWND hwnd = 0;
    RECT covered{};
};

// A control's text against the texts its page and the page's other controls painted last: a
// label grown over the page's title, or one crowding the next.
void CompareWithPainted(const std::vector<Neighbour>& windows, const std::string& main, const Drawn& d,
                        std::vector<std::string>& lines) {
    auto& r = record();
    std::lock_guard lock(r.guard);
    for (const Neighbour& n : windows)
        if (const auto it = r.painted.find(n.hwnd); it != r.painted.end())
            Compare(it->second, main, d, lines, n.covered);
}

void Keep(const DrawnText& t) {
    std::string main = "-",
                window = t.memory ? "memory " + std::to_string(t.targetW) + 'x' + std::to_string(t.targetH)
                                  : std::string("screen");
    const std::string what = "text:" + Escaped(t.text);
    std::vector<std::string> lines;     // the window's controls over the text or too close to it
    std::vector<Neighbour> neighbours;  // the windows whose texts lie beside a control's
    bool onFace = t.memory, caption = false;
    if (t.hwnd != 0) {
        Lock lock(state().guard);
        const Window* w = Find(t.hwnd);
        if (w == nullptr) return;
        main = MainRectLocked(*w);
        window = NameLocked(*w);
        onFace = !w->isMain && w->className != "static";
        caption = onFace && t.text == w->caption;
        std::vector<const Window*> beside = VisibleChildrenLocked(*w);
        // What lies under a control raised over it is covered: the text under a raised sibling, or
        // the paint of the page and the siblings beneath a raised control, or the page's paint
        // beneath a raised sibling.
        const auto addNeighbour = [&](const Window& n, const RECT& raised) {
            if (!CoveredByRaisedLocked(t.ink, *w, n))
                neighbours.push_back({n.handle, UnderRaisedLocked(n, *w) ? ScreenRect(*w) : raised});
        };
        if (const Window* p = w->isMain ? nullptr : Find(w->parent)) {
            RECT raised{};
            for (const Window* s : VisibleChildrenLocked(*p))
                if (s != w && UnderRaisedLocked(*p, *s)) raised = RectUnion(raised, ScreenRect(*s));
            addNeighbour(*p, raised);
            for (const Window* s : VisibleChildrenLocked(*p))
                if (s != w) beside.push_back(s), addNeighbour(*s, RECT{});
        }
        // A label's rectangle does not show: its text is compared instead. A control raised over
        // the other (an open list) lies there for a moment, on purpose: what it covers and what
        // lies beside its edge are not judged against it.
        for (const Window* c : beside) {
            const RECT rc = ScreenRect(*c);
            if (UnderRaisedLocked(*w, *c) || UnderRaisedLocked(*c, *w)) continue;
            if (c->parent == t.hwnd && !RectEmpty(RectIntersect(t.ink, rc)))
                lines.push_back(OverlapLine(main, what, t.ink, NameLocked(*c), rc));
            else if (c->className != "static" && !RectEmpty(t.ink) && Gap(t.ink, rc) < kInkMargin)
                lines.push_back(PairLine("near", main, what, t.ink, NameLocked(*c), rc));
        }
    }
    if (!RectEmpty(t.ink)) {
        const Drawn d{what, t.ink, t.hasBox ? t.box : t.ink, false, t.size};
        NoteDrawn(t.hdc, t.hwnd, main, d, lines);
        CompareWithPainted(neighbours, main, d, lines);
        if (!t.memory && t.hwnd != 0) NoteShown(t, !onFace, caption);
    }
    Write("text\t" + main + '\t' + window + '\t' + (t.hasBox ? Rect(t.box) : "-") + '\t' + Rect(t.ink) +
          '\t' + std::to_string(t.needed.cx) + ',' + std::to_string(t.needed.cy) + '\t' +
          std::to_string(t.size) + '\t' + FaultOf(t, onFace) + '\t' + Escaped(t.text));
    for (auto& line : lines) Write(std::move(line));
}

// The messages waiting and the visible windows waiting to paint: a hidden window paints when
// shown, one painting now shows half its picture, and one whose paint the loop handed out shows
// what its parent's paint erased.
std::atomic<int>& handOffs() {
    static std::atomic<int> n{0};
    return n;
}

std::size_t BusyLocked() {
    std::size_t busy = static_cast<std::size_t>(std::max(handOffs().load(), 0));
    std::unordered_set<const Queue*> queues;
    const std::uint64_t now = NowMs();
    for (const auto& [h, w] : state().windows) {
        busy += (w->paintPending || w->painting > 0) && IsVisibleLocked(*w) ? 1 : 0;
        if (!w->queue || !queues.insert(w->queue.get()).second) continue;
        const Queue& q = *w->queue;
        busy += q.sends.size() + q.notifies.size() + q.posts.size() + (q.paintHandedOut != 0 ? 1 : 0) +
                (q.messageHandedOut ? 1 : 0) + static_cast<std::size_t>(q.handling);
        // A timer that is due acts as soon as its thread gets to it (a guard that ends, a page
        // that shows its result).
        busy += static_cast<std::size_t>(std::count_if(q.timers.begin(), q.timers.end(),
                                                       [now](const Timer& t) { return t.dueMs <= now; }));
    }
    return busy;
}

// Where a window's texts lie under something raised over them on purpose: the main windows
// above its own, and the controls raised over it or over the controls it lies in.
Region CoveredOnPurposeLocked(const Window& w) {
    Region covered;
    const Window* main = FindMain(w.handle);
    const auto& z = state().zorder;
    auto it = std::find(z.begin(), z.end(), main == nullptr ? 0 : main->handle);
    for (it = it == z.end() ? it : it + 1; it != z.end(); ++it)
        if (const Window* m = Find(*it); m != nullptr && IsVisibleLocked(*m)) covered.Include(m->rect);
    const auto raisedOver = [&](const Window& lower, const Window& parent) {
        for (const Window* c : VisibleChildrenLocked(parent))
            if (UnderRaisedLocked(lower, *c)) covered.Include(ScreenRect(*c));
    };
    raisedOver(w, w);
    for (const Window* c = &w; !c->isMain;) {
        const Window* p = Find(c->parent);
        if (p == nullptr) break;
        raisedOver(*c, *p);
        c = p;
    }
    return covered;
}

// Whether a label draws its caption (not a picture, and not blanks only).
bool ShowsCaptionLocked(const Window& w) {
    return w.className == "static" && (w.style & SS_TYPEMASK) != SS_BITMAP &&
           w.caption.find_first_not_of(" \n") != std::string::npos;
}

std::string MissingLine(const Window& w, const RECT& where, std::string_view text) {
    return "missing\t" + MainRectLocked(w) + '\t' + NameLocked(w) + '\t' + Rect(where) + '\t' + Escaped(text);
}

// What a text of a page or label was drawn by, and what it left on the screen.
struct Showing {
    const Window* window;
    const Shown* text;
};

// Whether a control or a picture lies between two texts on their line: the status bar's icons
// part its texts. One that holds either text is their background.
bool PartedLocked(const Record& r, const Window& main, const Showing& a, const Showing& b) {
    const RECT &ia = a.text->ink, &ib = b.text->ink;
    const RECT gap{std::min(ia.right, ib.right), std::min(ia.top, ib.top), std::max(ia.left, ib.left),
                   std::max(ia.bottom, ib.bottom)};
    const auto between = [&](const RECT& thing) {
        return !RectEmpty(RectIntersect(thing, gap)) && !Inside(ia, thing) && !Inside(ib, thing);
    };
    for (const HWND h : {main.handle, a.window->handle, b.window->handle})
        if (const auto it = r.pictures.find(h); it != r.pictures.end())
            for (const Drawn& p : it->second)
                if (between(p.ink)) return true;
    std::vector<const Window*> walk{&main};
    while (!walk.empty()) {
        const Window* w = walk.back();
        walk.pop_back();
        for (const Window* c : VisibleChildrenLocked(*w)) {
            if (c != a.window && c != b.window && between(ScreenRect(*c))) return true;
            walk.push_back(c);
        }
    }
    return false;
}

// Two texts of labels or controls' captions a reader takes as one row (their last baselines within
// kSlack, side by side with nothing between them) or one column of like texts, labels or captions
// (boxes with the same sides one under the other, of about one height: a wrapped row's box starts
// where its lines are centred, while a headline over the rows has a taller box of its own, and a
// prompt over a column of buttons heads it).
bool OneRowOrColumnLocked(const Record& r, const Window& main, const Showing& a, const Showing& b) {
    constexpr int kSlack = 2;
    const RECT &ia = a.text->ink, &ib = b.text->ink, &ba = a.text->box, &bb = b.text->box;
    if (std::abs(a.text->baseline - b.text->baseline) <= kSlack)
        return (ia.right <= ib.left || ib.right <= ia.left) && !PartedLocked(r, main, a, b);
    const int ha = ba.bottom - ba.top, hb = bb.bottom - bb.top;
    return a.text->caption == b.text->caption && (ia.bottom <= ib.top || ib.bottom <= ia.top) &&
           std::abs(ba.left - bb.left) <= kSlack && std::abs(ba.right - bb.right) <= kSlack &&
           4 * std::abs(ha - hb) <= std::max(ha, hb);
}

// What the screen shows once nothing is being drawn or waits: the texts a page asked for that show no
// pixel (a label's caption never drawn, or a text painted over since, unless something lies over
// it on purpose), and labels of one row or column in two font sizes.
std::vector<std::string> JudgeScreen() {
    std::vector<std::string> lines;
    std::lock_guard dcs(DcMutex());
    if (WindowDrawingLocked()) return lines;
    Lock lock(state().guard);
    if (BusyLocked() != 0) return lines;
    auto& r = record();
    std::lock_guard guard(r.guard);
    std::lock_guard plane(PF_DisplayMutex().ForReading());
    const auto pixels = PF_GuiPlane();
    std::vector<Showing> showing;
    std::unordered_set<HWND> drawn;
    for (auto it = r.shown.begin(); it != r.shown.end();) {
        const Window* w = Find(it->first);
        if (w == nullptr) {
            it = r.shown.erase(it);
            continue;
        }
        drawn.insert(w->handle);
        if (IsVisibleLocked(*w)) {
            const Region covered = CoveredOnPurposeLocked(*w);
            for (const Shown& s : it->second) {
                bool judged = false, shows = false;
                for (const std::size_t at : s.pixels) {
                    if (covered.Contains(static_cast<int>(at % PF_SCREEN_WIDTH),
                                         static_cast<int>(at / PF_SCREEN_WIDTH)))
                        continue;
                    judged = true;
                    if ((shows = pixels[at] == s.colour)) break;
                }
                if (shows) showing.push_back({w, &s});
                if (judged && !shows) lines.push_back(MissingLine(*w, s.ink, s.text));
            }
        }
        ++it;
    }
    for (const auto& [h, w] : state().windows) {
        if (drawn.contains(h) || !(ShowsCaptionLocked(*w) || r.captioned.contains(h)) || !IsVisibleLocked(*w))
            continue;
        const RECT place = ScreenRect(*w);
        Region open(place);
        const Region covered = CoveredOnPurposeLocked(*w);
        for (const RECT& c : covered.Rects()) open.Subtract(c);
        // A window with no room shows its text nowhere, whatever lies over it.
        if (RectEmpty(place) || !open.Empty()) lines.push_back(MissingLine(*w, place, w->caption));
    }
    for (std::size_t i = 0; i < showing.size(); ++i)
        for (std::size_t k = i + 1; k < showing.size(); ++k) {
            const Shown *a = showing[i].text, *b = showing[k].text;
            const Window* main = FindMain(showing[i].window->handle);
            if (!(a->label || a->caption) || !(b->label || b->caption) || a->size == b->size ||
                a->text == b->text || main == nullptr || main != FindMain(showing[k].window->handle) ||
                !OneRowOrColumnLocked(r, *main, showing[i], showing[k]))
                continue;
            if (b->text < a->text) std::swap(a, b);
            lines.push_back("sizes\t" + MainRectLocked(*showing[i].window) + "\ttext:" + Escaped(a->text) +
                            '\t' + Rect(a->ink) + '\t' + std::to_string(a->size) + "\ttext:" +
                            Escaped(b->text) + '\t' + Rect(b->ink) + '\t' + std::to_string(b->size));
        }
    return lines;
}

}  // namespace

bool DrawCheckOn() {
    return record().on;
}

DrawnText DescribeDc(HDC hdc, const Dc& dc) {
    DrawnText t;
    t.hdc = hdc;
    t.hwnd = dc.hwnd;
    t.memory = dc.store != nullptr;
    t.targetW = dc.width;
    t.targetH = dc.height;
    t.bounds = RectEmpty(dc.bounds) ? RECT{0, 0, dc.width, dc.height} : dc.bounds;
    t.edges = dc.hwnd != 0 ? dc.edges : RECT{0, 0, dc.width, dc.height};
    if (DrawCheckOn()) {
        t.size = FontOr(dc.font)->size;
        t.colour = dc.textColor;
        t.clip = dc.clip;
    }
    return t;
}

void CheckDrawnText(const DrawnText& t) {
    if (!DrawCheckOn() || t.text.empty()) return;
    if (t_open != nullptr) {
        t_open->whole.ink = RectUnion(t_open->whole.ink, t.ink);
        t_open->whole.cut = RectUnion(t_open->whole.cut, t.cut);
        t_open->whole.lines.insert(t_open->whole.lines.end(), t.lines.begin(), t.lines.end());
        t_open->whole.size = t.size;
        t_open->whole.colour = t.colour;
        t_open->whole.baseline = std::max(t_open->whole.baseline, t.baseline);
        return;
    }
    Keep(t);
}

void CheckDrawnPicture(HDC hdc, HWND hwnd, const RECT& target, const RECT& shown) {
    if (!DrawCheckOn() || RectEmpty(target)) return;
    std::vector<std::string> lines;
    std::string main = "-";
    if (hwnd != 0) {
        Lock lock(state().guard);
        const Window* w = Find(hwnd);
        if (w == nullptr) return;
        main = MainRectLocked(*w);
        for (const Window* c : VisibleChildrenLocked(*w))
            if (const RECT rc = ScreenRect(*c); !RectEmpty(RectIntersect(target, rc)) &&
                                                !Inside(rc, target) && !CoveredByRaisedLocked(target, *w, *c))
                lines.push_back(OverlapLine(main, "picture", target, NameLocked(*c), rc));
    }
    NoteDrawn(hdc, hwnd, main, {"picture", shown, target, true}, lines);
    for (auto& line : lines) Write(std::move(line));
}

void CheckFilled(HDC hdc, HWND hwnd, const RECT& target) {
    if (!DrawCheckOn()) return;
    auto& r = record();
    std::lock_guard lock(r.guard);
    PaintOverLocked(r, hdc, hwnd, target);
}

void CheckReleased(HDC hdc, bool paint) {
    if (!DrawCheckOn()) return;
    auto& r = record();
    std::lock_guard lock(r.guard);
    auto pass = r.passes.extract(hdc);
    if (pass.empty() || pass.mapped().hwnd == 0) return;
    const HWND hwnd = pass.mapped().hwnd;
    auto& left = r.pictures[hwnd];
    for (const Drawn& d : pass.mapped().drawn)
        if (d.picture) {
            std::erase_if(left, [&](const Drawn& e) { return Rect(e.box) == Rect(d.box); });  // drawn again
            left.push_back(d);
        }
    if (!paint) return;
    auto& texts = r.painted[hwnd];
    texts.clear();
    for (Drawn& d : pass.mapped().drawn)
        if (!d.picture) texts.push_back(std::move(d));
}

void CheckMovedLocked(HWND hwnd) {
    if (!DrawCheckOn()) return;
    std::vector<HWND> moved{hwnd};
    for (std::size_t i = 0; i < moved.size(); ++i)
        if (const Window* w = Find(moved[i]))
            moved.insert(moved.end(), w->children.begin(), w->children.end());
    auto& r = record();
    std::lock_guard lock(r.guard);
    for (const HWND h : moved) {
        r.painted.erase(h);
        r.pictures.erase(h);
        r.shown.erase(h);
    }
}

void CheckSiblingsLocked(HWND hwnd) {
    if (!DrawCheckOn()) return;
    const Window* w = Find(hwnd);
    if (w == nullptr || !IsVisibleLocked(*w)) return;
    std::vector<std::string> lines;
    const std::string main = MainRectLocked(*w);
    const auto children = VisibleChildrenLocked(*w);
    for (std::size_t i = 0; i < children.size(); ++i)
        for (std::size_t k = i + 1; k < children.size(); ++k) {
            // The later child lies over the earlier.
            if (SiblingsOverLocked(*children[i], *children[k]) &&
                !UnderRaisedLocked(*children[i], *children[k]))
                lines.push_back(OverlapLine(main, NameLocked(*children[i]), ScreenRect(*children[i]),
                                            NameLocked(*children[k]), ScreenRect(*children[k])));
        }
    if (w->isMain)
        for (const HWND h : state().zorder)
            if (const Window* m = Find(h); m != nullptr && h != hwnd && IsVisibleLocked(*m) &&
                                           PartlyOver(w->rect, m->rect) && !LiesOverLocked(*w, *m) &&
                                           !LiesOverLocked(*m, *w))
                lines.push_back(OverlapLine(main, "main", w->rect, "main", m->rect));
    // Written without the layer's lock held for long: the record has a lock of its own.
    for (auto& line : lines) Write(std::move(line));
}

void WriteWindowTree() {
    if (!DrawCheckOn()) return;
    std::string out;
    std::size_t busy = 0;
    {
        Lock lock(state().guard);
        const auto& s = state();
        busy = BusyLocked();
        out = "busy\t" + std::to_string(busy) + "\npointer\t" + std::to_string(s.pointerEvents) + '\n';
        std::vector<const Window*> walk;
        for (const HWND h : s.zorder)
            if (const Window* m = Find(h)) {
                out += "main\t" + std::to_string(h) + '\t' + Rect(m->rect) + '\t' +
                       (IsVisibleLocked(*m) ? "1" : "0") + '\n';
                walk.assign(1, m);
                while (!walk.empty()) {
                    const Window* p = walk.back();
                    walk.pop_back();
                    // Depth first, in creation order.
                    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it)
                        if (const Window* c = Find(*it)) walk.push_back(c);
                    if (p == m) continue;
                    out += "control\t" + std::to_string(p->handle) + '\t' + std::to_string(p->parent) + '\t' +
                           NameLocked(*p) + '\t' + Rect(ScreenRect(*p)) + '\t' +
                           (IsVisibleLocked(*p) ? "1" : "0") + '\t' + (TakesInputLocked(*p) ? "1" : "0") +
                           '\t' + Escaped(p->caption) + '\n';
                }
            }
    }
    // The findings of a settled screen are written before the tree that tells it is settled.
    if (busy == 0)
        for (auto& line : JudgeScreen()) Write(std::move(line));
    PF_WriteFileAtomic(PF_SimPath("windows.tsv"), out, 0644);
}

void HandOffBegun() {
    ++handOffs();
}

void HandOffDone() {
    --handOffs();
}

}  // namespace gui

bool WholeTextCheck::On() {
    return gui::DrawCheckOn();
}

WholeTextCheck::WholeTextCheck(HDC hdc, const char* text, int len, const RECT& box, SIZE needed, UINT format,
                               bool rightToLeft) {
    using namespace gui;
    if (!DrawCheckOn() || t_open != nullptr || text == nullptr) return;
    auto open = std::make_unique<OpenCheck>();
    open->text =
        len < 0 ? std::string(text) : std::string(text, strnlen(text, static_cast<std::size_t>(len)));
    const bool known = WithDc(hdc, false, [&](Dc& dc) {
        open->whole = DescribeDc(hdc, dc);
        open->whole.hasBox = true;
        open->whole.format = format;
        open->whole.box = RectOffset(box, dc.originX, dc.originY);
        open->whole.rightToLeft = rightToLeft;
        return true;
    });
    if (!known) return;
    open->whole.needed = needed;
    t_open = open.release();
    open_ = true;
}

WholeTextCheck::~WholeTextCheck() {
    using namespace gui;
    if (!open_) return;
    std::unique_ptr<OpenCheck> done(t_open);
    t_open = nullptr;
    done->whole.text = done->text;
    CheckDrawnText(done->whole);
}

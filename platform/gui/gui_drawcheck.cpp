// platform/gui/gui_drawcheck.cpp — the draw check's records (see gui_drawcheck.h).
#include "gui_drawcheck.h"

#include <algorithm>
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
#include "gui_internal.h"
#include "pf_atomic_file.h"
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
};
struct Pass {
    HWND hwnd = 0;
    std::vector<Drawn> drawn;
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
// over the page and the whole status bar; a dialog over part of the bar is a finding.
bool LiesOverLocked(const Window& a, const Window& b) {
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

// Whether the ink keeps the margin from the sides of the control's face it is not aligned to.
bool KeepsMargin(const DrawnText& t) {
    const bool left = (t.format & (DT_CENTER | DT_RIGHT)) != 0, right = (t.format & DT_RIGHT) == 0;
    return !(left && t.ink.left - t.bounds.left < kTextMargin) &&
           !(right && t.bounds.right - t.ink.right < kTextMargin);
}

// `onFace`: the text is part of what a control shows (a button's caption, a list's row), not
// of a page or a label, whose layout no reader sees.
const char* FaultOf(const DrawnText& t, bool onFace) {
    if (RectEmpty(t.ink)) return "fits";
    // Wholly outside its window it shows nowhere: a list's row beyond the last one it shows.
    if (RectEmpty(RectIntersect(t.ink, t.bounds))) return "unseen";
    // A pixel of a glyph's soft edge may pass a border.
    const auto grown = [](const RECT& r) { return RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}; };
    if (t.hasBox) {
        const RECT box = grown(t.box);
        if (t.ink.left < box.left || t.ink.right > box.right) return "wide";
        if (t.ink.top < box.top || t.ink.bottom > box.bottom) return "tall";
    }
    if (!Inside(t.ink, grown(t.bounds))) return "outside";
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

// Two texts with words side by side on one line with less than the margin between them: they
// read as one (lines one under another keep the spacing of their font).
bool TooClose(const Drawn& a, const Drawn& b) {
    if (a.picture || b.picture || a.what == b.what || !HasLetter(a.what.substr(5)) ||
        !HasLetter(b.what.substr(5)))
        return false;
    const bool oneLine = a.ink.top < b.ink.bottom && b.ink.top < a.ink.bottom;
    return oneLine && RectEmpty(RectIntersect(a.ink, b.ink)) && Gap(a.ink, b.ink) < kTextMargin;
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
    const auto covered = [&](const Drawn& e) { return Inside(e.ink, area); };
    if (const auto it = r.passes.find(hdc); it != r.passes.end()) std::erase_if(it->second.drawn, covered);
    if (const auto it = r.pictures.find(hwnd); it != r.pictures.end()) std::erase_if(it->second, covered);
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
    bool onFace = t.memory;
    if (t.hwnd != 0) {
        Lock lock(state().guard);
        const Window* w = Find(t.hwnd);
        if (w == nullptr) return;
        main = MainRectLocked(*w);
        window = NameLocked(*w);
        onFace = !w->isMain && w->className != "static";
        std::vector<const Window*> beside = VisibleChildrenLocked(*w);
        // What lies under a control raised over it is covered: the text under a raised sibling, or
        // the paint of the page and the siblings beneath a raised control.
        const auto addNeighbour = [&](const Window& n) {
            if (!CoveredByRaisedLocked(t.ink, *w, n))
                neighbours.push_back({n.handle, UnderRaisedLocked(n, *w) ? ScreenRect(*w) : RECT{}});
        };
        if (const Window* p = w->isMain ? nullptr : Find(w->parent)) {
            addNeighbour(*p);
            for (const Window* s : VisibleChildrenLocked(*p))
                if (s != w) beside.push_back(s), addNeighbour(*s);
        }
        // A label's rectangle does not show: its text is compared instead.
        for (const Window* c : beside) {
            const RECT rc = ScreenRect(*c);
            if (CoveredByRaisedLocked(t.ink, *w, *c) || CoveredByRaisedLocked(rc, *c, *w)) continue;
            if (c->parent == t.hwnd && !RectEmpty(RectIntersect(t.ink, rc)))
                lines.push_back(OverlapLine(main, what, t.ink, NameLocked(*c), rc));
            else if (c->className != "static" && !RectEmpty(t.ink) && Gap(t.ink, rc) < kTextMargin)
                lines.push_back(PairLine("near", main, what, t.ink, NameLocked(*c), rc));
        }
    }
    if (!RectEmpty(t.ink)) {
        const Drawn d{what, t.ink, t.hasBox ? t.box : t.ink, false};
        NoteDrawn(t.hdc, t.hwnd, main, d, lines);
        CompareWithPainted(neighbours, main, d, lines);
    }
    Write("text\t" + main + '\t' + window + '\t' + (t.hasBox ? Rect(t.box) : "-") + '\t' + Rect(t.ink) +
          '\t' + std::to_string(t.needed.cx) + ',' + std::to_string(t.needed.cy) + '\t' + FaultOf(t, onFace) +
          '\t' + Escaped(t.text));
    for (auto& line : lines) Write(std::move(line));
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
    return t;
}

void CheckDrawnText(const DrawnText& t) {
    if (!DrawCheckOn() || t.text.empty()) return;
    if (t_open != nullptr) {
        t_open->whole.ink = RectUnion(t_open->whole.ink, t.ink);
        t_open->whole.lines.insert(t_open->whole.lines.end(), t.lines.begin(), t.lines.end());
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
    {
        Lock lock(state().guard);
        const auto& s = state();
        std::size_t busy = 0;
        std::unordered_set<const Queue*> queues;
        for (const auto& [h, w] : s.windows) {
            // A hidden window paints when shown; one painting now shows half its picture.
            busy += (w->paintPending || w->painting > 0) && IsVisibleLocked(*w) ? 1 : 0;
            if (w->queue && queues.insert(w->queue.get()).second)
                busy += w->queue->sends.size() + w->queue->notifies.size() + w->queue->posts.size();
        }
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
    PF_WriteFileAtomic(PF_SimPath("windows.tsv"), out, 0644);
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

// platform/gui/gui_drawcheck.cpp — the draw check's records (see gui_drawcheck.h).
#include "gui_drawcheck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "gui_blit.h"
#include "gui_internal.h"
#include "pf_atomic_file.h"
#include "pf_root.h"

namespace gui {

namespace {

struct Record {
    Record() {
        const char* want = std::getenv("VALLORN_DRAW_CHECK");
        on = want != nullptr && std::string_view(want) == "1" && !PF_RootDir().empty();
    }
    bool on = false;
    std::mutex guard;
    std::unique_ptr<FILE, int (*)(FILE*)> out{nullptr, fclose};
    std::unordered_set<std::string> seen;  // a record is written once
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

std::string OverlapLine(const std::string& main, const std::string& a, const RECT& ra, const std::string& b,
                        const RECT& rb) {
    return "overlap\t" + main + '\t' + a + '\t' + Rect(ra) + '\t' + b + '\t' + Rect(rb);
}

// The text check this thread has open (see WholeTextCheck).
struct OpenCheck {
    DrawnText whole;
    std::string text;
};
thread_local OpenCheck* t_open = nullptr;

const char* FaultOf(const DrawnText& t) {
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
    return Inside(t.ink, grown(t.bounds)) ? "fits" : "outside";
}

void Keep(const DrawnText& t) {
    std::string main = "-",
                window = t.memory ? "memory " + std::to_string(t.targetW) + 'x' + std::to_string(t.targetH)
                                  : std::string("screen");
    std::vector<std::string> covered;  // the window's controls lying over the text
    if (t.hwnd != 0) {
        Lock lock(state().guard);
        const Window* w = Find(t.hwnd);
        if (w == nullptr) return;
        main = MainRectLocked(*w);
        window = NameLocked(*w);
        for (const Window* c : VisibleChildrenLocked(*w))
            if (!RectEmpty(RectIntersect(t.ink, ScreenRect(*c))))
                covered.push_back(
                    OverlapLine(main, "text:" + Escaped(t.text), t.ink, NameLocked(*c), ScreenRect(*c)));
    }
    Write("text\t" + main + '\t' + window + '\t' + (t.hasBox ? Rect(t.box) : "-") + '\t' + Rect(t.ink) +
          '\t' + std::to_string(t.needed.cx) + ',' + std::to_string(t.needed.cy) + '\t' + FaultOf(t) + '\t' +
          Escaped(t.text));
    for (auto& line : covered) Write(std::move(line));
}

}  // namespace

bool DrawCheckOn() {
    return record().on;
}

DrawnText DescribeDc(const Dc& dc) {
    DrawnText t;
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
        return;
    }
    Keep(t);
}

void CheckDrawnPicture(HWND hwnd, const RECT& target) {
    if (!DrawCheckOn() || hwnd == 0 || RectEmpty(target)) return;
    std::vector<std::string> lines;
    {
        Lock lock(state().guard);
        const Window* w = Find(hwnd);
        if (w == nullptr) return;
        const std::string main = MainRectLocked(*w);
        for (const Window* c : VisibleChildrenLocked(*w))
            if (const RECT rc = ScreenRect(*c); !RectEmpty(RectIntersect(target, rc)) && !Inside(rc, target))
                lines.push_back(OverlapLine(main, "picture", target, NameLocked(*c), rc));
    }
    for (auto& line : lines) Write(std::move(line));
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
            const RECT a = ScreenRect(*children[i]), b = ScreenRect(*children[k]);
            if (PartlyOver(a, b))
                lines.push_back(OverlapLine(main, NameLocked(*children[i]), a, NameLocked(*children[k]), b));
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
            busy += w->paintPending && IsVisibleLocked(*w) ? 1 : 0;  // a hidden window paints when shown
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

WholeTextCheck::WholeTextCheck(HDC hdc, const char* text, int len, const RECT& box, SIZE needed) {
    using namespace gui;
    if (!DrawCheckOn() || t_open != nullptr || text == nullptr) return;
    auto open = std::make_unique<OpenCheck>();
    open->text =
        len < 0 ? std::string(text) : std::string(text, strnlen(text, static_cast<std::size_t>(len)));
    const bool known = WithDc(hdc, false, [&](Dc& dc) {
        open->whole = DescribeDc(dc);
        open->whole.hasBox = true;
        open->whole.box = RectOffset(box, dc.originX, dc.originY);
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

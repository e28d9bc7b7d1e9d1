// tests/harness/draw_check.cpp
#include "draw_check.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "process_runner.h"
#include "wait_bound.h"

namespace {

// Turns the tab-separated records that a running program writes into structs for the tests. Each
// line is split here, where a backslash pair stands for a tab, a line feed or the bare second
// character, so text holding a tab stays one field; ParseRect then reads the rectangles.
// ReadDrawCheck takes only the lines added since the last call, while ReadWindowTree reads a whole
// snapshot that TakeWindowTree requests by signal. Lines of another kind or field count are
// skipped.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            out.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char e = line[++i];
            out.back() += e == 't' ? '\t' : e == 'n' ? '\n' : e;
        } else {
            out.back() += c;
        }
    }
    return out;
}

// The text holds a position and a size, the RECT holds edges: "10,20,30,40" becomes {10, 20, 40,
// 60}. Numbers that cannot be read count as 0.
RECT ParseRect(const std::string& s) {
    int x = 0, y = 0, w = 0, h = 0;
    char c = 0;
    std::istringstream in(s);
    in >> x >> c >> y >> c >> w >> c >> h;
    return {x, y, x + w, y + h};
}

}  // namespace

std::string RectText(const RECT& r) {
    return std::to_string(r.left) + ',' + std::to_string(r.top) + ',' + std::to_string(r.right - r.left) +
           ',' + std::to_string(r.bottom - r.top);
}

// The caller keeps `from`, the number of complete lines already taken: with 3 taken and 5 in the
// file, the last two are read and it becomes 5. An unfinished line does not advance it, so the
// next call reads that line whole.
DrawCheckRecords ReadDrawCheck(const std::string& path, std::size_t& from) {
    DrawCheckRecords out;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    for (std::size_t n = 0; std::getline(in, line); ++n) {
        if (in.eof()) break;  // no line feed yet: still being written
        if (n < from) continue;
        from = n + 1;
        const auto f = Fields(line);
        if (f[0] == "text" && f.size() == 9) {
            DrawnTextRecord t;
            t.main = f[1];
            t.window = f[2];
            t.hasBox = f[3] != "-";
            if (t.hasBox) t.box = ParseRect(f[3]);
            t.ink = ParseRect(f[4]);
            // This field is only a width and a height; the padding lets ParseRect read them as
            // left and top.
            const RECT needed = ParseRect(f[5] + ",0,0");
            t.needed = {needed.left, needed.top};
            t.size = std::atoi(f[6].c_str());
            t.fault = f[7];
            t.text = f[8];
            out.texts.push_back(t);
        } else if ((f[0] == "overlap" || f[0] == "near") && f.size() == 6) {
            (f[0] == "overlap" ? out.overlaps : out.nears)
                .push_back({f[1], {f[2], f[4]}, {ParseRect(f[3]), ParseRect(f[5])}});
        } else if (f[0] == "missing" && f.size() == 5) {
            out.missing.push_back({f[1], f[2], ParseRect(f[3]), f[4]});
        } else if (f[0] == "sizes" && f.size() == 8 && f[2].starts_with("text:") &&
                   f[5].starts_with("text:")) {
            out.sizes.push_back({f[1],
                                 {f[2].substr(5), f[5].substr(5)},
                                 {ParseRect(f[3]), ParseRect(f[6])},
                                 {std::atoi(f[4].c_str()), std::atoi(f[7].c_str())}});
        }
    }
    return out;
}

WindowTree ReadWindowTree(const std::string& path) {
    WindowTree tree;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const auto f = Fields(line);
        if (f[0] == "busy" && f.size() == 2) {
            tree.busy = std::stoi(f[1]);
            tree.read = true;
        } else if (f[0] == "pointer" && f.size() == 2) {
            tree.pointerEvents = std::stol(f[1]);
        } else if (f[0] == "main" && f.size() == 4) {
            // A main line has fewer fields than a control line, so fixed values fill the rest of
            // the shared record.
            tree.windows.push_back(
                {true, std::stol(f[1]), 0, "main", ParseRect(f[2]), f[3] == "1", true, ""});
        } else if (f[0] == "control" && f.size() == 8) {
            tree.windows.push_back({false, std::stol(f[1]), std::stol(f[2]), f[3], ParseRect(f[4]),
                                    f[5] == "1", f[6] == "1", f[7]});
        }
    }
    return tree;
}

WindowTree TakeWindowTree(RunningProgram& app, const std::string& path) {
    return TakeWindowTree(app.pid(), path);
}

WindowTree TakeWindowTree(pid_t program, const std::string& path) {
    // Without this, a tree left by an earlier request would pass for the answer to this one.
    std::filesystem::remove(path);
    kill(program, SIGUSR2);
    const auto end = DeadlineAfter(std::chrono::seconds(4));
    WindowTree tree;
    // Polls until a busy line has been read; at the deadline the last attempt is returned with
    // `read` still false, which the caller has to check.
    while (!(tree = ReadWindowTree(path)).read && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return tree;
}

// Lists the visible windows in file order, such as "main 7 0,0,800,480;", so two snapshots can be
// compared for windows shown, hidden, moved or resized.
std::string WindowTree::Shape() const {
    std::string shape;
    for (const WindowRecord& w : windows)
        if (w.visible) shape += w.name + ' ' + std::to_string(w.handle) + ' ' + RectText(w.rect) + ';';
    return shape;
}

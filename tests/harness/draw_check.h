// tests/harness/draw_check.h — reading what a station started with VALLORN_DRAW_CHECK=1 keeps of
// its drawing: the texts drawn and whether their box held them, the things drawn partly over
// one another (sim/drawcheck.tsv), and the windows on screen at the last screenshot
// (sim/windows.tsv). The fields are those of platform/gui/gui_drawcheck.h.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "minigui.h"

struct DrawnTextRecord {
    std::string main;    // the main window's rectangle, "-" for a memory DC
    std::string window;  // "class#id", "main", "memory WxH" or "screen"
    bool hasBox = false;
    RECT box{};
    RECT ink{};
    SIZE needed{};
    int size = 0;       // the font's size in pixels
    std::string fault;  // "fits", "wide", "tall", "outside", "unseen", "broken" or "margin"
    std::string text;
};

// A text asked for that shows no pixel on the screen.
struct MissingRecord {
    std::string main;
    std::string window;  // "class#id" or "main"
    RECT rect{};         // its ink, or a label never drawn: the label's rectangle
    std::string text;
};

// Two labels of one row or column in different font sizes.
struct SizesRecord {
    std::string main;
    std::string text[2];
    RECT ink[2]{};
    int size[2]{};
};

struct OverlapRecord {
    std::string main;
    std::string what[2];  // "class#id", "main", "picture" or "text:<text>"
    RECT rect[2]{};
};

struct DrawCheckRecords {
    std::vector<DrawnTextRecord> texts;
    std::vector<OverlapRecord> overlaps;
    std::vector<OverlapRecord> nears;  // a text closer to a control than the margin
    std::vector<MissingRecord> missing;
    std::vector<SizesRecord> sizes;
};

// The records of the file from line `from` on (0: all); `from` moves past what was read. A
// line still being written is left for the next read.
DrawCheckRecords ReadDrawCheck(const std::string& path, std::size_t& from);

struct WindowRecord {
    bool main = false;
    long handle = 0;
    long parent = 0;
    std::string name;  // "class#id" of a control
    RECT rect{};
    bool visible = false;
    bool enabled = false;  // it takes input
    std::string caption;
};

struct WindowTree {
    bool read = false;
    int busy = -1;                      // messages waiting and paints pending
    long pointerEvents = 0;             // pen events the station has taken from its touch device
    std::vector<WindowRecord> windows;  // main windows bottom to top, each followed by its controls
    // The visible windows, one "kind handle rect" word each: what changes when a page opens.
    std::string Shape() const;
};

WindowTree ReadWindowTree(const std::string& path);

class RunningProgram;
// Asks the running program for its windows (SIGUSR2) and reads what it writes at `path` (its
// root's sim/windows.tsv); not `read` when nothing came within 4 s.
WindowTree TakeWindowTree(RunningProgram& app, const std::string& path);
// The same of a program this test did not start (one the station started).
WindowTree TakeWindowTree(pid_t program, const std::string& path);

std::string RectText(const RECT& r);  // "x,y,w,h"

// The draw check: each text drawn comes out once in sim/drawcheck.tsv with whether its box and
// window held it, things drawn partly over one another come out as overlaps while backgrounds
// do not, and the windows on screen come out in sim/windows.tsv.
#include "gui_drawcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "draw_check.h"
#include "gui_fixture.h"
#include "gui_internal.h"
#include "temp_root.h"
#include "text_breaks.h"

using namespace guitest;

namespace {

// The check is chosen once per process, at its first use: a root and the switch from the start.
class DrawCheckRoot : public testing::Environment {
public:
    void SetUp() override {
        setenv("VALLORN_DRAW_CHECK", "1", 1);
        root = std::make_unique<TempRoot>();
    }
    void TearDown() override { root.reset(); }
    static inline std::unique_ptr<TempRoot> root;
};
const auto* const kRoot = testing::AddGlobalTestEnvironment(new DrawCheckRoot);

LRESULT PageProc(HWND h, int msg, WPARAM w, LPARAM l) {
    return DefaultMainWinProc(h, msg, w, l);
}

class DrawCheck : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gui::DrawCheckOn());
        page = MakeMain(PageProc, {0, 0, 400, 300});
        ASSERT_NE(page, HWND_INVALID);
        font = CreateLogFont("ttf", "qor14", "UTF-8", 'd', 'r', 'n', 'c', 'n', 'n', 18, 0);
        Records();  // what the tests before this one left
    }
    void TearDown() override {
        Close(page);
        DestroyLogFont(font);
    }
    HWND Child(int id, RECT r, const char* caption = "") {
        return CreateWindowEx("static", caption, WS_CHILD | WS_VISIBLE, 0, id, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, page, 0);
    }
    // The pairs of controls the check found over one another, "static#2 static#3 ...".
    std::string OverlapsOfControls() {
        std::string out;
        for (const auto& o : Records().overlaps) out += o.what[0] + " " + o.what[1] + ";";
        return out;
    }
    void Paint() {
        UpdateWindow(page, TRUE);
        Drain(page, [](const MSG&) { return true; });
    }
    // Runs `draw` on a DC of the page with the test's font.
    template <class Draw>
    void OnPage(Draw draw) {
        const HDC hdc = GetClientDC(page);
        SelectFont(hdc, font);
        draw(hdc);
        ReleaseDC(hdc);
    }
    // The "sizes" findings of the screen judged now, "<text> <size> / <text> <size>".
    std::set<std::string> SizesOfTheSettledScreen() {
        Records();
        gui::WriteWindowTree();
        std::set<std::string> pairs;
        for (const auto& s : Records().sizes)
            pairs.insert(s.text[0] + " " + std::to_string(s.size[0]) + " / " + s.text[1] + " " +
                         std::to_string(s.size[1]));
        return pairs;
    }
    // The records written since the last call.
    DrawCheckRecords Records() {
        return ReadDrawCheck(DrawCheckRoot::root->path("sim/drawcheck.tsv"), read_);
    }
    static const DrawnTextRecord* Find(const DrawCheckRecords& r, const std::string& text) {
        const auto it =
            std::find_if(r.texts.begin(), r.texts.end(), [&](const auto& t) { return t.text == text; });
        return it == r.texts.end() ? nullptr : &*it;
    }

    HWND page = 0;
    HWND dialog = 0;
    PLOGFONT font = nullptr;
    std::size_t read_ = 0;
};

TEST_F(DrawCheck, EachTextComesOutWithWhetherItsBoxAndWindowHeldIt) {
    struct Case {
        const char* text;
        RECT box;
        UINT format;
        const char* fault;
    };
    const Case cases[] = {
        {"Short", {10, 10, 200, 40}, DT_SINGLELINE | DT_VCENTER, "fits"},
        {"A label much wider than its box", {10, 50, 90, 80}, DT_SINGLELINE, "wide"},
        {"Three words wrapped", {10, 90, 70, 115}, DT_WORDBREAK, "tall"},
        {"Beyond the right edge", {340, 130, 700, 160}, DT_SINGLELINE, "outside"},
        {"Below the window", {10, 320, 200, 350}, DT_SINGLELINE, "unseen"},
        // A hamza over a final alef rises above the font's ascent: a box whose top is the line's
        // cuts it, though the line needs no more height than the box has.
        {"Top \uFE84", {10, 200, 200, 240}, DT_SINGLELINE, "tall"},
        {"Centred \uFE84", {210, 200, 390, 240}, DT_SINGLELINE | DT_VCENTER, "fits"},
    };
    for (const Case& c : cases)
        OnPage([&](HDC hdc) {
            RECT box = c.box;
            DrawText(hdc, c.text, -1, &box, c.format);
        });
    const auto records = Records();
    for (const Case& c : cases) {
        const DrawnTextRecord* t = Find(records, c.text);
        ASSERT_NE(t, nullptr) << c.text;
        EXPECT_EQ(t->fault, c.fault) << c.text;
        EXPECT_EQ(RectText(t->box), RectText(c.box)) << c.text << ": the page lies at the screen's origin";
        EXPECT_EQ(t->window, "main") << c.text;
    }
    const DrawnTextRecord* wrapped = Find(records, "Three words wrapped");
    ASSERT_NE(wrapped, nullptr);
    EXPECT_GT(wrapped->needed.cy, 25) << "the lines it needed, not the box";
    EXPECT_LE(wrapped->needed.cx, 60);
}

// A control's text the edge of its page cuts off, though its own box holds it.
TEST_F(DrawCheck, ATextItsWindowsPageCutsOffIsOutside) {
    Child(30, {330, 250, 480, 280}, "Past the page");
    Child(31, {10, 285, 200, 315}, "Below the page");
    Child(32, {10, 10, 200, 40}, "Within");
    Paint();
    const auto records = Records();
    for (const auto& [text, fault] :
         {std::pair{"Past the page", "outside"}, {"Below the page", "outside"}, {"Within", "fits"}}) {
        const DrawnTextRecord* t = Find(records, text);
        ASSERT_NE(t, nullptr) << text;
        EXPECT_EQ(t->fault, fault) << text;
    }
}

TEST_F(DrawCheck, ATextDrawnAgainComesOutOnce) {
    for (int i = 0; i < 3; ++i)
        OnPage([](HDC hdc) {
            RECT box{10, 10, 200, 40};
            DrawText(hdc, "Again", -1, &box, DT_SINGLELINE);
        });
    EXPECT_EQ(Records().texts.size(), 1u);
}

TEST_F(DrawCheck, AWholeTextLaidOutByItsCallerComesOutOnceWithItsLines) {
    OnPage([](HDC hdc) {
        const RECT box{10, 10, 200, 40};  // one line high
        const WholeTextCheck check(hdc, "First line\nSecond line", -1, box, {100, 44});
        TextOut(hdc, 10, 10, "First line");
        TextOut(hdc, 10, 32, "Second line");
    });
    const auto records = Records();
    ASSERT_EQ(records.texts.size(), 1u) << "the lines are part of the whole";
    EXPECT_EQ(records.texts[0].text, "First line\nSecond line");
    EXPECT_EQ(records.texts[0].fault, "tall");
    EXPECT_EQ(records.texts[0].needed.cy, 44);
}

TEST_F(DrawCheck, ControlsPartlyOverOneAnotherComeOutButABackgroundDoesNot) {
    Child(1, {0, 0, 400, 300});   // a background under both
    Child(2, {10, 10, 110, 50});  // overlapped by 3
    Child(3, {100, 20, 200, 60});
    Child(4, {250, 10, 300, 50});  // alone
    Paint();
    const auto records = Records();
    ASSERT_EQ(records.overlaps.size(), 1u);
    const auto& o = records.overlaps[0];
    EXPECT_EQ(o.what[0] + " " + o.what[1], "static#2 static#3");
}

TEST_F(DrawCheck, AControlWhollyOverOrUnderAnotherComesOutButOneOnABackgroundDoesNot) {
    Child(1, {0, 0, 400, 300});            // a background: no caption
    Child(2, {300, 200, 390, 260}, "OK");  // a button-like control
    Child(3, {310, 210, 380, 250});        // wholly over it: OK is hidden
    Child(4, {10, 10, 60, 40}, "Label");
    Child(5, {10, 10, 60, 40}, "Other");  // the same place: their texts too
    Paint();
    EXPECT_EQ(OverlapsOfControls(), "static#2 static#3;static#4 static#5;text:Label text:Other;");
}

TEST_F(DrawCheck, ADialogOverPartOfTheStatusBarComesOutButNotOneWithinThePageOrOverTheWholeBar) {
    Close(page);
    page = MakeMain(PageProc, {0, 0, 800, 420});
    const HWND bar = MakeMain(PageProc, {0, 420, 800, 480});
    Drain(page, [](const MSG&) { return true; });
    Records();
    struct Case {
        RECT dialog;
        std::size_t overlaps;  // with the page, the bar and the pop-up under it
        RECT under{};          // a pop-up open under the dialog, if any
        bool opened = false;   // the dialog is a modal box the pop-up opened
    };
    const RECT popUp{177, 26, 623, 417};
    const Case cases[] = {
        {{177, 26, 623, 417}, 0},               // within the page
        {{0, 300, 800, 480}, 0},                // over the page and the whole bar
        {{0, 0, 800, 480}, 0},                  // the whole screen
        {{50, 50, 750, 430}, 2},                // over part of the bar
        {{177, 26, 623, 506}, 2},               // over part of the bar, and off the screen
        {{217, 67, 663, 311}, 0, popUp, true},  // a modal box over the pop-up that opened it
        {{217, 67, 663, 311}, 1, popUp},        // two boxes over one page, neither opened the other
        {{217, 67, 663, 450}, 3, popUp},        // and over part of the bar
        {{237, 87, 683, 460}, 2, popUp, true},  // opened by the pop-up, over part of the bar
    };
    for (const Case& c : cases) {
        const HWND under = c.under.right == 0 ? 0 : MakeMain(PageProc, c.under);
        DLGTEMPLATE box = Template(c.dialog);
        const HWND dialog =
            c.opened ? gui::CreateModalDialog(&box, under, PageProc, 0) : MakeMain(PageProc, c.dialog);
        UpdateWindow(dialog, TRUE);
        Drain(dialog, [](const MSG&) { return true; });
        Close(dialog);
        if (under != 0) Close(under);
        std::set<std::string> pairs;  // whichever of the two was painting
        for (const auto& o : Records().overlaps)
            pairs.insert(std::min(RectText(o.rect[0]), RectText(o.rect[1])) + " " +
                         std::max(RectText(o.rect[0]), RectText(o.rect[1])));
        EXPECT_EQ(pairs.size(), c.overlaps) << RectText(c.dialog);
    }
    Close(bar);
}

TEST_F(DrawCheck, APictureOverPartOfAControlComesOutButNotOneUnderAWholeControl) {
    Child(7, {100, 100, 200, 130});
    BITMAP picture{};
    ASSERT_TRUE(AllocBitmapPixels(&picture, 60, 60));
    OnPage([&](HDC hdc) {
        FillBoxWithBitmap(hdc, 0, 0, 400, 300, &picture);    // the page's background
        FillBoxWithBitmap(hdc, 150, 110, 60, 60, &picture);  // over the control's corner
    });
    UnloadBitmap(&picture);
    const auto records = Records();
    ASSERT_EQ(records.overlaps.size(), 1u);
    EXPECT_EQ(records.overlaps[0].what[0], "picture");
    EXPECT_EQ(RectText(records.overlaps[0].rect[0]), "150,110,60,60");
    EXPECT_EQ(records.overlaps[0].what[1], "static#7");
}

// What one DC drew over what it drew before, or a text over a picture an earlier DC of the window
// left: a count on a row's icon, two texts, but not a text on its background, a text drawn again,
// nor what a fill painted over.
TEST_F(DrawCheck, TextsAndPicturesDrawnOverOneAnotherComeOut) {
    BITMAP picture{}, padded{};
    ASSERT_TRUE(AllocBitmapPixels(&picture, 40, 40));
    ASSERT_TRUE(AllocBitmapPixels(&padded, 60, 40));  // an icon in the middle of a faint glow
    padded.bmType = BMP_TYPE_ALPHA;
    auto* pixels = reinterpret_cast<std::uint32_t*>(padded.bmBits);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) pixels[y * 60 + x] = x >= 20 && x < 40 ? 0xFFFFFFFF : 0x30FFFFFF;
    OnPage([&](HDC hdc) {
        FillBoxWithBitmap(hdc, 0, 0, 400, 300, &picture);  // the page's background
        RECT title{10, 10, 200, 40};
        DrawText(hdc, "On the background", -1, &title, DT_SINGLELINE);
        FillBoxWithBitmap(hdc, 300, 60, 40, 40, &picture);  // a row's icon
        RECT count{200, 60, 330, 100};                      // ends on the icon
        DrawText(hdc, "(10)", -1, &count, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        TextOut(hdc, 10, 120, "First text");
        TextOut(hdc, 30, 125, "Second text");
        TextOut(hdc, 10, 160, "Drawn again");
        TextOut(hdc, 10, 160, "Drawn again");
        TextOut(hdc, 10, 200, "Old value");
        FillBox(hdc, 0, 190, 400, 40);
        TextOut(hdc, 10, 200, "New value");
        FillBoxWithBitmap(hdc, 200, 240, 60, 40, &padded);  // shows x 220..240 only
        TextOut(hdc, 244, 250, "Beside");                   // on the glow
    });
    OnPage([](HDC hdc) { TextOut(hdc, 12, 200, "Next value"); });
    // A menu erases its rows with their icons, then paints its texts with another DC.
    OnPage([&](HDC hdc) {
        FillBoxWithBitmap(hdc, 300, 120, 40, 40, &picture);
        FillBoxWithBitmap(hdc, 300, 170, 40, 40, &picture);
    });
    OnPage([](HDC hdc) { TextOut(hdc, 280, 130, "(1)"); });
    OnPage([](HDC hdc) { FillBox(hdc, 250, 165, 100, 50); });  // the second icon is covered
    OnPage([](HDC hdc) { TextOut(hdc, 280, 180, "(2)"); });
    UnloadBitmap(&picture);
    UnloadBitmap(&padded);
    std::set<std::string> pairs;
    for (const auto& o : Records().overlaps) pairs.insert(o.what[0] + " / " + o.what[1]);
    EXPECT_EQ(pairs, (std::set<std::string>{"picture / text:(10)", "picture / text:(1)",
                                            "text:First text / text:Second text"}));
}

// "broken" is judged from the lines as drawn, against the text and the break rules of the
// station's language (German here): a fault of each kind is drawn line by line on purpose.
TEST_F(DrawCheck, ALineEndingInsideAWordComesOutUnlessAtASpaceAHyphenOrAHyphenationPoint) {
    TB_SetLanguageSource([] { return "de"; });
    // "Ring Tone Volume:" as the Arabic table stores it (visual order); its lines are slices, the
    // first to read being the stored end.
    const std::string arabic =
        ":\uFEE6\uFEF4\uFEE7\uFEAE\uFEDF\uFE8D \uFE94\uFEE4\uFED0\uFEE7 \uFE95\uFEEE\uFEBB "
        "\uFEEF\uFEEE\uFE98\uFEB4\uFEE3";
    const std::size_t midWord = arabic.rfind(' ') + 1 + 2 * 3;  // two letters into the word read first
    struct Planted {
        std::string text;
        std::vector<std::string> lines;
        bool rightToLeft;
    };
    const Planted planted[] = {
        {"Tastenbeleuchtung", {"Tastenbe", "leuchtung"}, false},    // mid-word, no hyphen
        {"Tasten\nbeleuchtung", {"Tasten", "beleuchtung"}, false},  // a translation's line feed mid-word
        {"Rufton:\nLautstärke", {"Rufton:", "Lautstärke"}, false},  // its line feed between words
        {"Hausautomation", {"Hausautomatio-", "n"}, false},         // a hyphen at no hyphenation point
        {"Ankommend", {"An-", "kommend"}, false},                   // a point, but two letters before it
        {arabic, {arabic.substr(midWord), arabic.substr(0, midWord)}, true},
        {"Bildschirmtippen", {"Bildschirm-", "tippen"}, false},  // at a point: whole
    };
    SIZE hyphened{}, cutRoom{};
    OnPage([&](HDC hdc) {
        GetTextExtent(hdc, "Stumm-T", -1, &hyphened);
        GetTextExtent(hdc, "Hau-", -1, &cutRoom);
        RECT hyphenated{10, 10, 90, 120};
        DrawText(hdc, "Bildschirmschoner an", -1, &hyphenated, DT_WORDBREAK);
        RECT spaced{100, 10, 200, 120};
        DrawText(hdc, "Three short words", -1, &spaced, DT_WORDBREAK);
        RECT hyphen{210, 10, 210 + hyphened.cx - 1, 120};  // "T" goes to the next line
        DrawText(hdc, "Stumm-Timer", -1, &hyphen, DT_WORDBREAK);
        RECT cut{300, 10, 300 + cutRoom.cx, 120};  // the first line ends where no point is
        DrawText(hdc, "Hausautomation", -1, &cut, DT_WORDBREAK);
        for (std::size_t i = 0; i < std::size(planted); ++i) {
            const int left = 10 + static_cast<int>(i % 2) * 195, top = 122 + static_cast<int>(i / 2) * 44;
            const Planted& p = planted[i];
            const WholeTextCheck check(hdc, p.text.c_str(), -1, {left, top, left + 190, top + 44}, {190, 44},
                                       DT_LEFT, p.rightToLeft);
            for (std::size_t k = 0; k < p.lines.size(); ++k)
                TextOut(hdc, left, top + 22 * static_cast<int>(k), p.lines[k].c_str());
        }
    });
    TB_SetLanguageSource(nullptr);
    const auto records = Records();
    const std::pair<std::string, const char*> expected[] = {
        {"Bildschirmschoner an", "fits"},
        {"Three short words", "fits"},
        {"Stumm-Timer", "fits"},
        {"Tastenbeleuchtung", "broken"},
        {"Tasten\nbeleuchtung", "broken"},
        {"Rufton:\nLautstärke", "fits"},
        {"Hausautomation", "broken"},
        {"Ankommend", "broken"},
        {arabic, "broken"},
        {"Bildschirmtippen", "fits"},
    };
    for (const auto& [text, fault] : expected) {
        const DrawnTextRecord* t = Find(records, text);
        ASSERT_NE(t, nullptr) << text;
        EXPECT_EQ(t->fault, fault) << text;
    }
    const auto cut = std::find_if(records.texts.begin(), records.texts.end(), [](const auto& t) {
        return t.text == "Hausautomation" && t.box.left == 300;
    });
    ASSERT_NE(cut, records.texts.end());
    EXPECT_EQ(cut->fault, "broken") << "wrapped where no point fits: cut";
}

// A text keeps TEXT_MARGIN from each side of its control's face it is not aligned to, and from
// the controls beside it and the texts on its line.
TEST_F(DrawCheck, ATextCloserToItsBoxsSideOrANeighbourThanTheMarginComesOut) {
    struct Case {
        const char* text;
        UINT format;
        int left, right;  // the box's room beyond the text's width
        const char* fault;
    };
    const Case cases[] = {
        {"Centred tight", DT_CENTER, 1, 1, "margin"}, {"Centred roomy", DT_CENTER, 8, 8, "fits"},
        {"Left tight", DT_LEFT, 0, 1, "margin"},      {"Left at its side", DT_LEFT, 0, 12, "fits"},
        {"Right tight", DT_RIGHT, 1, 0, "margin"},    {"Right at its side", DT_RIGHT, 12, 0, "fits"},
        // a T's bar reaches a pixel left of its advance: its soft edge, which no reader sees
        {"Test at the margin", DT_CENTER, 6, 6, "fits"}, {"Test a pixel in", DT_CENTER, 4, 4, "margin"},
    };
    // Each caption in a button just so wide; on the page the same boxes are only its layout.
    int y = 0;
    for (const Case& c : cases) {
        SIZE size{};
        OnPage([&](HDC hdc) { GetTextExtent(hdc, c.text, -1, &size); });
        const RECT box{20 - c.left, y, 20 + size.cx + c.right, y + 30};
        y += 35;
        const HWND face = CreateWindowEx("button", "", WS_CHILD | WS_VISIBLE, 0, 7, box.left, box.top,
                                         box.right - box.left, 30, page, 0);
        for (const HWND hwnd : {face, page}) {
            const HDC hdc = GetClientDC(hwnd);
            SelectFont(hdc, font);
            RECT rc = box;
            if (hwnd == face) GetClientRect(face, &rc);
            DrawText(hdc, c.text, -1, &rc, c.format | DT_SINGLELINE | DT_VCENTER);
            ReleaseDC(hdc);
        }
        std::set<std::string> faults;
        for (const auto& t : Records().texts) faults.insert(t.window + " " + t.fault);
        EXPECT_EQ(faults, (std::set<std::string>{"button#7 " + std::string(c.fault), "main fits"})) << c.text;
        DestroyWindow(face);
    }

    SIZE size{};
    OnPage([&](HDC hdc) { GetTextExtent(hdc, "Repeat", -1, &size); });
    // 4 px away: it reads as touching
    CreateWindowEx("button", "Once", WS_CHILD | WS_VISIBLE, 0, 8, 10 + size.cx + 4, 250, 100, 30, page, 0);
    CreateWindowEx("button", "Once", WS_CHILD | WS_VISIBLE, 0, 9, 210 + size.cx + 12, 250, 100, 30, page, 0);
    Child(10, {6, 200, 400, 240}, "A label");  // a label's rectangle does not show
    OnPage([&](HDC hdc) {
        TextOut(hdc, 10, 255, "Repeat");
        TextOut(hdc, 210, 255, "Repeat ");
        TextOut(hdc, 10, 215, "Ring Tone");
        TextOut(hdc, 10 + size.cx + 20, 215, "Apartment");  // farther than an em apart
        TextOut(hdc, 10, 234, "A line under");
    });
    std::set<std::string> pairs;
    for (const auto& o : Records().nears) pairs.insert(o.what[0] + " / " + o.what[1]);
    EXPECT_EQ(pairs, (std::set<std::string>{"text:Repeat / button#8"}));
    OnPage([&](HDC hdc) {
        SIZE ring{};
        GetTextExtent(hdc, "Ring Tone", -1, &ring);
        TextOut(hdc, 300, 100, "Ring Tone");
        TextOut(hdc, 300 + ring.cx + 2, 100, "Others");
        SIZE year{};
        GetTextExtent(hdc, "2026", -1, &year);
        TextOut(hdc, 300, 150, "2026");  // a date set in parts
        TextOut(hdc, 300 + year.cx + 1, 150, "/");
        // Two settings' labels 10 px apart read as one phrase: farther than the margin, nearer
        // than an em of their font.
        SIZE saver{};
        GetTextExtent(hdc, "Saver after:", -1, &saver);
        TextOut(hdc, 10, 20, "Saver after:");
        TextOut(hdc, 10 + saver.cx + 10, 20, "Screen off after:");
        TextOut(hdc, 10, 60, "Saver after:");
        TextOut(hdc, 10 + saver.cx + 20, 60, "Off after:");
    });
    pairs.clear();
    for (const auto& o : Records().nears) pairs.insert(o.what[0] + " / " + o.what[1]);
    EXPECT_EQ(pairs, (std::set<std::string>{"text:Ring Tone / text:Others",
                                            "text:Saver after: / text:Screen off after:"}));
}

// The page paints a text where its list opens.
LRESULT ListPageProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg != MSG_PAINT) return DefaultMainWinProc(h, msg, w, l);
    const HDC hdc = BeginPaint(h);
    TextOut(hdc, 210, 20, "Page text");
    EndPaint(h, hdc);
    return 0;
}

// A list opened over its page is raised over the controls after it: what lies under it (their
// rectangles and texts, and the page's text) is covered on purpose, and a label beside its edge
// is not near it. The same controls with the list left in its place are findings, as is a raised
// control over another raised one.
TEST_F(DrawCheck, WhatLiesUnderAControlRaisedOverItsSiblingsIsNoFinding) {
    struct Case {
        const char* name;
        int id;          // the list's; the controls made after it follow
        bool raised;     // the list lifted over its siblings
        bool twoRaised;  // another list under it, raised before it
        std::set<std::string> pairs;
    };
    const Case cases[] = {
        {"raised", 20, true, false, {}},
        {"left in its place",
         30,
         false,
         false,
         {"overlap button#30 / static#31", "overlap button#30 / button#32",
          "overlap button#30 / text:Page text", "overlap text:Label under / text:Rows",
          "near button#30 / text:Label under", "near button#30 / text:Hidden", "near button#30 / text:Beside",
          "near text:Beside / text:Page text"}},  // less than an em apart, with nothing over the page's
        {"raised over a raised list",
         40,
         true,
         true,
         {"overlap button#40 / button#43", "near button#40 / text:Other"}},
    };
    for (const Case& c : cases) {
        Close(page);
        page = MakeMain(ListPageProc, {0, 0, 400, 300});
        const auto make = [&](const char* cls, const char* caption, int id, RECT r) {
            return CreateWindowEx(cls, caption, WS_CHILD | WS_VISIBLE, 0, id, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, page, 0);
        };
        const HWND list = make("button", "Rows", c.id, {200, 10, 390, 150});
        make("static", "Label under", c.id + 1, {220, 70, 380, 90});
        make("button", "Hidden", c.id + 2, {230, 100, 300, 140});  // wholly under the list
        make("static", "Beside", c.id + 4, {146, 20, 200, 40});     // its text 2 px from the list
        if (c.twoRaised) SetChildZOrder(make("button", "Other", c.id + 3, {350, 130, 398, 160}), -1);
        if (c.raised) SetChildZOrder(list, -1);
        Paint();
        std::set<std::string> pairs;  // whichever of the two was drawing
        const auto records = Records();
        for (const auto& [kind, found] :
             {std::pair{"overlap ", &records.overlaps}, {"near ", &records.nears}})
            for (const auto& o : *found)
                pairs.insert(kind + std::min(o.what[0], o.what[1]) + " / " + std::max(o.what[0], o.what[1]));
        EXPECT_EQ(pairs, c.pairs) << c.name;
    }
}

// What a control painted goes with it: a list closed again leaves no rows where it was open, for
// the label it lay over to be compared with.
TEST_F(DrawCheck, AControlMovedAwayLeavesNoTextsWhereItWas) {
    const HWND list =
        CreateWindowEx("button", "Rows", WS_CHILD | WS_VISIBLE, 0, 50, 200, 10, 190, 140, page, 0);
    const HWND label =
        CreateWindowEx("static", "Label under", WS_CHILD | WS_VISIBLE, 0, 51, 220, 70, 160, 20, page, 0);
    const int place = SetChildZOrder(list, -1);
    Paint();
    Records();
    MoveWindow(list, 200, 10, 190, 30, TRUE);
    SetChildZOrder(list, place);
    UpdateWindow(label, TRUE);  // before the list paints again
    Paint();
    EXPECT_EQ(OverlapsOfControls(), "");
}

// The page paints its title; a label grown over it is named by its own text.
LRESULT TitledPageProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg != MSG_PAINT) return DefaultMainWinProc(h, msg, w, l);
    const HDC hdc = BeginPaint(h);
    TextOut(hdc, 6, 7, "SETTINGS > DISPLAY");
    EndPaint(h, hdc);
    return 0;
}

TEST_F(DrawCheck, AControlsTextOverATextItsPagePaintedComesOutByBothTexts) {
    const HWND titled = MakeMain(TitledPageProc, {0, 0, 400, 300});
    CreateWindowEx("static", "Label grown upwards", WS_CHILD | WS_VISIBLE, 0, 11, 6, 0, 300, 40, titled, 0);
    UpdateWindow(titled, TRUE);
    Drain(titled, [](const MSG&) { return true; });
    Close(titled);
    std::set<std::string> pairs;
    for (const auto& o : Records().overlaps) pairs.insert(o.what[0] + " / " + o.what[1]);
    EXPECT_TRUE(pairs.contains("text:SETTINGS > DISPLAY / text:Label grown upwards"))
        << testing::PrintToString(pairs);
}

// A label that moves itself at its first paint, as one that grows into the room above it would:
// it paints in its new place, and its page, repainting where it moved, paints over it.
WNDPROC labelProc = nullptr;
LRESULT MovedAtFirstPaintProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg == MSG_PAINT && GetWindowAdditionalData2(h) == 0) {
        SetWindowAdditionalData2(h, 1);
        MoveWindow(h, 10, 160, 300, 40, TRUE);
    }
    return labelProc(h, msg, w, l);
}

// The texts a page asked for that show no pixel: each case plants one fault beside labels that
// show, and the screen is judged once nothing waits to paint.
TEST_F(DrawCheck, ATextThatShowsNoPixelOnTheScreenComesOutAsMissing) {
    struct Case {
        const char* name;
        std::function<void()> plant;
        std::set<std::string> missing;  // "window text"
    };
    const auto label = [this](int id, RECT r, const char* caption) {
        return CreateWindowEx("static", caption, WS_CHILD | WS_VISIBLE, WS_EX_TRANSPARENT, id, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, page, 0);
    };
    const Case cases[] = {
        {"all shown", [] {}, {}},
        {"a label with no width",
         [&] {
             label(20, {10, 200, 10, 230}, "No room");
         },
         {"static#20 No room"}},
        {"a button laid out with no room",
         [&] {
             const HWND b = CreateWindowEx("button", "Nor here", WS_CHILD | WS_VISIBLE, 0, 21, 10, 200, 100,
                                           30, page, 0);
             Paint();
             MoveWindow(b, 10, 200, 0, 30, TRUE);
         },
         {"button#21 Nor here"}},
        {"moved in its own paint",
         [&] {
             labelProc = SetWindowCallbackProc(label(11, {10, 200, 310, 230}, "Grows upwards"),
                                               MovedAtFirstPaintProc);
         },
         {"static#11 Grows upwards"}},
        {"painted over by its page",
         [&] {
             label(12, {10, 200, 310, 230}, "Painted over");
             Paint();
             OnPage([](HDC hdc) { FillBox(hdc, 0, 190, 400, 50); });
         },
         {"static#12 Painted over"}},
        {"beyond its page",
         [&] {
             label(13, {420, 200, 600, 230}, "Beyond");
         },
         {"static#13 Beyond"}},
        {"under a control after it",
         [&] {
             label(14, {10, 200, 200, 230}, "Hidden");
             Child(15, {0, 190, 250, 240});
         },
         {"static#14 Hidden"}},
        {"under a list raised over it",
         [&] {
             label(16, {10, 200, 200, 230}, "Under the open list");
             SetChildZOrder(Child(17, {0, 190, 250, 240}), -1);
         },
         {}},
        {"under a dialog",
         [&] {
             label(18, {10, 200, 200, 230}, "Under the dialog");
             Paint();
             dialog = MakeMain(PageProc, {0, 150, 400, 300});
         },
         {}},
        {"replaced by its page",
         [&] {
             OnPage([](HDC hdc) { TextOut(hdc, 10, 200, "Old value"); });
             OnPage([](HDC hdc) {
                 FillBox(hdc, 0, 190, 400, 40);
                 TextOut(hdc, 10, 200, "New value");
             });
         },
         {}},
    };
    for (const Case& c : cases) {
        Close(page);
        page = MakeMain(PageProc, {0, 0, 400, 300});
        label(10, {10, 10, 200, 40}, "Shown");
        Paint();
        c.plant();
        for (const HWND queue : {page, dialog})
            if (queue != 0) Drain(queue, [](const MSG&) { return true; });
        Records();
        gui::WriteWindowTree();
        std::set<std::string> missing;
        for (const auto& m : Records().missing) missing.insert(m.window + " " + m.text);
        EXPECT_EQ(missing, c.missing) << c.name;
        if (dialog != 0) Close(std::exchange(dialog, 0));
    }
}

TEST_F(DrawCheck, AScreenIsJudgedOnlyWithNothingLeftToPaint) {
    const HWND label = CreateWindowEx("static", "Painted over at last", WS_CHILD | WS_VISIBLE,
                                      WS_EX_TRANSPARENT, 19, 10, 200, 300, 30, page, 0);
    Paint();
    OnPage([](HDC hdc) { FillBox(hdc, 0, 190, 400, 50); });
    InvalidateRect(label, nullptr, FALSE);  // it paints again
    gui::WriteWindowTree();
    EXPECT_TRUE(Records().missing.empty()) << "a paint waits";
    Paint();
    gui::WriteWindowTree();
    EXPECT_TRUE(Records().missing.empty()) << "painted again";
    const HDC open = GetClientDC(page);
    FillBox(open, 0, 190, 400, 50);
    gui::WriteWindowTree();
    EXPECT_TRUE(Records().missing.empty()) << "a DC still draws";
    ReleaseDC(open);
    gui::WriteWindowTree();
    EXPECT_EQ(Records().missing.size(), 1u);
}

// The page paints its labels: a row of headings, a headline over the rows of a menu, a row whose
// texts a picture parts, and a text beside a button's caption.
int headingSize = 18, secondRowSize = 18;
LRESULT RowsPageProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg != MSG_PAINT) return DefaultMainWinProc(h, msg, w, l);
    const HDC hdc = BeginPaint(h);
    const auto text = [&](int size, RECT box, const char* s) {
        const PLOGFONT font = CreateLogFont("ttf", "qor14", "UTF-8", 'd', 'r', 'n', 'c', 'n', 'n', size, 0);
        SelectFont(hdc, font);
        DrawText(hdc, s, -1, &box, DT_SINGLELINE | DT_VCENTER);
        SelectFont(hdc, nullptr);
        DestroyLogFont(font);
    };
    text(18, {6, 10, 100, 40}, "Date");
    text(headingSize, {110, 10, 250, 40}, "Direction");
    text(24, {6, 50, 200, 90}, "Headline");
    text(18, {6, 90, 200, 115}, "Calls (0)");
    text(secondRowSize, {6, 117, 200, 140}, "Voice messages (1)");  // lines centred a little lower
    text(14, {250, 160, 390, 190}, "Another row");
    BITMAP icon{};
    AllocBitmapPixels(&icon, 40, 30);
    FillBoxWithBitmap(hdc, 110, 250, 40, 30, &icon);
    UnloadBitmap(&icon);
    text(20, {20, 250, 100, 280}, "Clock");
    text(16, {160, 250, 250, 280}, "Counter");
    EndPaint(h, hdc);
    return 0;
}

TEST_F(DrawCheck, LabelsOfOneRowOrColumnInTwoSizesComeOut) {
    struct Case {
        int heading, secondRow;
        std::set<std::string> pairs;
    };
    const Case cases[] = {
        {18, 18, {}},
        {16, 18, {"Date 18 / Direction 16"}},
        {18, 16, {"Calls (0) 18 / Voice messages (1) 16"}},
    };
    for (const Case& c : cases) {
        headingSize = c.heading;
        secondRowSize = c.secondRow;
        Close(page);
        page = MakeMain(RowsPageProc, {0, 0, 400, 300});
        // A text on a button's face that is not its caption (a tile's value) is no row's.
        const HWND button =
            CreateWindowEx("button", "", WS_CHILD | WS_VISIBLE, 0, 7, 260, 10, 130, 30, page, 0);
        Paint();
        const HDC hdc = GetClientDC(button);
        RECT face{0, 0, 130, 30};
        DrawText(hdc, "Button", -1, &face, DT_SINGLELINE | DT_VCENTER);
        ReleaseDC(hdc);
        const std::set<std::string> pairs = SizesOfTheSettledScreen();
        EXPECT_EQ(pairs, c.pairs) << c.heading << " " << c.secondRow;
    }
}

// Buttons' captions are a row's texts as labels are, and a column's with the captions under them;
// a label over a column of buttons heads it.
TEST_F(DrawCheck, ButtonsOfOneRowOrColumnInTwoSizesComeOut) {
    const PLOGFONT small = CreateLogFont("ttf", "qor14", "UTF-8", 'd', 'r', 'n', 'c', 'n', 'n', 14, 0);
    struct Case {
        const char* name;
        const char* firstClass;  // the control at 10,200
        POINT second;            // where the 14 px button goes
        std::set<std::string> pairs;
    };
    const Case cases[] = {
        {"a row", "button", {200, 200}, {"Cancel 14 / Save 18"}},
        {"a column", "button", {10, 250}, {"Cancel 14 / Save 18"}},
        {"a label heading a column", "static", {10, 250}, {}},
        {"a row of one size", "button", {200, 200}, {}},
    };
    for (const Case& c : cases) {
        Close(page);
        page = MakeMain(PageProc, {0, 0, 400, 300});
        const HWND first =
            CreateWindowEx(c.firstClass, "Save", WS_CHILD | WS_VISIBLE, 0, 40, 10, 200, 120, 40, page, 0);
        const HWND second = CreateWindowEx("button", "Cancel", WS_CHILD | WS_VISIBLE, 0, 41, c.second.x,
                                           c.second.y, 120, 40, page, 0);
        SetWindowFont(first, font);
        SetWindowFont(second, c.pairs.empty() && std::string(c.firstClass) == "button" ? font : small);
        Paint();
        const std::set<std::string> pairs = SizesOfTheSettledScreen();
        EXPECT_EQ(pairs, c.pairs) << c.name;
    }
    DestroyLogFont(small);
}

TEST_F(DrawCheck, TheWindowTreeListsWhatShowsAndWhatWaitsToPaint) {
    const HWND shown = Child(5, {10, 10, 60, 40});
    const HWND hidden = Child(6, {10, 50, 60, 80});
    SetWindowText(shown, "Shown");
    ShowWindow(hidden, SW_HIDE);
    gui::WriteWindowTree();
    WindowTree tree = ReadWindowTree(DrawCheckRoot::root->path("sim/windows.tsv"));
    ASSERT_TRUE(tree.read);
    EXPECT_GT(tree.busy, 0) << "the new controls have not painted";
    const auto named = [&](const std::string& name) {
        return std::find_if(tree.windows.begin(), tree.windows.end(),
                            [&](const auto& w) { return w.name == name; });
    };
    ASSERT_NE(named("static#5"), tree.windows.end());
    EXPECT_TRUE(named("static#5")->visible);
    EXPECT_EQ(named("static#5")->caption, "Shown");
    EXPECT_EQ(RectText(named("static#5")->rect), "10,10,50,30");
    ASSERT_NE(named("static#6"), tree.windows.end());
    EXPECT_FALSE(named("static#6")->visible);

    Drain(page, [](const MSG&) { return true; });
    gui::WriteWindowTree();
    tree = ReadWindowTree(DrawCheckRoot::root->path("sim/windows.tsv"));
    EXPECT_EQ(tree.busy, 0) << "painted, and the hidden one waits for nothing";
}

// A page whose paint writes the window tree halfway through: what a screenshot taken then sees.
int busyHalfPainted = -1;
LRESULT HalfPaintedProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg != MSG_PAINT) return DefaultMainWinProc(h, msg, w, l);
    const HDC hdc = BeginPaint(h);
    TextOut(hdc, 6, 7, "First half");
    gui::WriteWindowTree();
    busyHalfPainted = ReadWindowTree(DrawCheckRoot::root->path("sim/windows.tsv")).busy;
    TextOut(hdc, 6, 40, "Second half");
    EndPaint(h, hdc);
    return 0;
}

TEST_F(DrawCheck, AWindowIsBusyUntilItsPaintEnds) {
    Drain(page, [](const MSG&) { return true; });
    const HWND half = MakeMain(HalfPaintedProc, {0, 0, 400, 300});
    Drain(half, [](const MSG&) { return true; });
    Drain(half, [](const MSG&) { return true; });
    gui::WriteWindowTree();
    const WindowTree after = ReadWindowTree(DrawCheckRoot::root->path("sim/windows.tsv"));
    Close(half);
    EXPECT_GT(busyHalfPainted, 0) << "a paint under way is work left";
    EXPECT_EQ(after.busy, 0);
}

// A page whose handler of a posted message writes the window tree before it acts on it: what a
// screenshot taken while a tap's handler is at work sees, before the window it closes or asks
// for is queued.
int busyMessageInHand = -1;
LRESULT TreeInHandlerProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg != MSG_USER) return DefaultMainWinProc(h, msg, w, l);
    gui::WriteWindowTree();
    busyMessageInHand = ReadWindowTree(DrawCheckRoot::root->path("sim/windows.tsv")).busy;
    return 0;
}

TEST_F(DrawCheck, AMessageHandedOutIsWorkLeftUntilTheLoopIsAskedAgain) {
    const HWND handler = MakeMain(TreeInHandlerProc, {0, 0, 400, 300});
    Drain(page, [](const MSG&) { return true; });
    Drain(handler, [](const MSG&) { return true; });
    PostMessage(handler, MSG_USER, 0, 0);
    Drain(handler, [](const MSG&) { return true; });
    gui::WriteWindowTree();
    const int after = ReadWindowTree(DrawCheckRoot::root->path("sim/windows.tsv")).busy;
    Close(handler);
    EXPECT_GT(busyMessageInHand, 0) << "a message in its handler is work left";
    EXPECT_EQ(after, 0) << "its handler is over once the loop asks for the next message";
}

BOOL OnceOnly(HWND, LRESULT, DWORD) {
    return FALSE;
}

TEST_F(DrawCheck, ATimerThatIsDueIsWorkLeftUntilItsThreadTakesIt) {
    Drain(page, [](const MSG&) { return true; });
    ASSERT_TRUE(SetTimerEx(page, 7, 10, OnceOnly));  // 100 ms
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    gui::WriteWindowTree();
    EXPECT_GT(ReadWindowTree(DrawCheckRoot::root->path("sim/windows.tsv")).busy, 0) << "due, not yet taken";
    Drain(page, [](const MSG&) { return true; });  // its procedure runs, and ends it
    gui::WriteWindowTree();
    EXPECT_EQ(ReadWindowTree(DrawCheckRoot::root->path("sim/windows.tsv")).busy, 0) << "taken";
}

// A label that, handed its paint, writes the window tree before it begins: what a screenshot
// taken between the loop handing out the paint and the paint itself sees, after its page erased
// it. And a page that paints nothing when asked.
WNDPROC labelBeneathProc = nullptr;
int busyPaintHandedOut = -1;
LRESULT TreeBeforePaintProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg == MSG_PAINT) {
        gui::WriteWindowTree();
        busyPaintHandedOut = ReadWindowTree(DrawCheckRoot::root->path("sim/windows.tsv")).busy;
    }
    return labelBeneathProc(h, msg, w, l);
}
LRESULT PaintsNothingProc(HWND h, int msg, WPARAM w, LPARAM l) {
    return msg == MSG_PAINT ? 0 : DefaultMainWinProc(h, msg, w, l);
}

TEST_F(DrawCheck, APaintHandedOutIsWorkLeftUntilItBeginsOrTheLoopIsAskedAgain) {
    const HWND label = CreateWindowEx("static", "Erased by its page", WS_CHILD | WS_VISIBLE, 0, 20, 10, 200,
                                      300, 30, page, 0);
    Paint();
    labelBeneathProc = SetWindowCallbackProc(label, TreeBeforePaintProc);
    InvalidateRect(page, nullptr, TRUE);  // the page erases its label, which paints after it
    Drain(page, [](const MSG&) { return true; });
    EXPECT_GT(busyPaintHandedOut, 0) << "the label's paint was handed out";
    EXPECT_TRUE(Records().missing.empty());

    const HWND idle = MakeMain(PaintsNothingProc, {0, 0, 400, 300});
    Drain(idle, [](const MSG&) { return true; });
    gui::WriteWindowTree();
    const int busy = ReadWindowTree(DrawCheckRoot::root->path("sim/windows.tsv")).busy;
    Close(idle);
    EXPECT_EQ(busy, 0) << "a paint never begun is over once the loop asks for the next message";
}

}  // namespace

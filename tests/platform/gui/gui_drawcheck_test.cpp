// The draw check: each text drawn comes out once in sim/drawcheck.tsv with whether its box and
// window held it, things drawn partly over one another come out as overlaps while backgrounds
// do not, and the windows on screen come out in sim/windows.tsv.
#include "gui_drawcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "draw_check.h"
#include "gui_fixture.h"
#include "temp_root.h"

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
    HWND Child(int id, RECT r) {
        return CreateWindowEx("static", "", WS_CHILD | WS_VISIBLE, 0, id, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, page, 0);
    }
    // Runs `draw` on a DC of the page with the test's font.
    template <class Draw>
    void OnPage(Draw draw) {
        const HDC hdc = GetClientDC(page);
        SelectFont(hdc, font);
        draw(hdc);
        ReleaseDC(hdc);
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
    UpdateWindow(page, TRUE);
    Drain(page, [](const MSG&) { return true; });
    const auto records = Records();
    ASSERT_EQ(records.overlaps.size(), 1u);
    const auto& o = records.overlaps[0];
    EXPECT_EQ(o.what[0] + " " + o.what[1], "static#2 static#3");
}

TEST_F(DrawCheck, ADialogOverPartOfTheStatusBarComesOutButNotOneWithinThePageOrOverTheWholeBar) {
    Close(page);
    page = MakeMain(PageProc, {0, 0, 800, 420});
    const HWND bar = MakeMain(PageProc, {0, 420, 800, 480});
    Drain(page, [](const MSG&) { return true; });
    Records();
    struct Case {
        RECT dialog;
        std::size_t overlaps;  // with the page and with the bar
    };
    const Case cases[] = {
        {{177, 26, 623, 417}, 0},  // within the page
        {{0, 300, 800, 480}, 0},   // over the page and the whole bar
        {{0, 0, 800, 480}, 0},     // the whole screen
        {{50, 50, 750, 430}, 2},   // over part of the bar
        {{177, 26, 623, 506}, 2},  // over part of the bar, and off the screen
    };
    for (const Case& c : cases) {
        const HWND dialog = MakeMain(PageProc, c.dialog);
        UpdateWindow(dialog, TRUE);
        Drain(dialog, [](const MSG&) { return true; });
        Close(dialog);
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

}  // namespace

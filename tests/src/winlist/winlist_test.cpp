// The window list and the capture list: lookups by age, kind and id, removal anywhere in the
// list, capture hand-over between real windows, and lookups from workers while the GUI
// thread changes the list.
#include "winlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "gui_fixture.h"

namespace {

// Exercises two lists through free functions that take no list argument, so their state outlives a
// test and the fixtures empty it before and after. Made-up numbers serve as handles where a lookup
// merely hands back what was stored; real windows appear where a message has to arrive or the
// capture moves. Order is read by draining: ask for the pop at one end, remove it, ask again. The
// capture tests stack a dialog, a box and the box's controls, and compare GetCapture() with what
// should be on top.
class WindowList : public testing::Test {
protected:
    void SetUp() override { WLDeleteAllWindow(); }
    void TearDown() override { WLDeleteAllWindow(); }

    // Pop windows with handle 100 + id, oldest first.
    static void AddPops(const std::vector<int>& ids) {
        // The offset keeps handle and id different, so a lookup that returned one for the other
        // would be noticed: id 7 goes in with handle 107. Ids must not be 0, since the drain loops
        // below read 0 as an empty list.
        for (int id : ids) ASSERT_EQ(WLCreateNewWindow(100 + id, id, TYPE_POPWIN), 1);
    }
    // Empties the list through the oldest-pop lookup: the ids in order oldest to newest.
    static std::vector<int> DrainFromHead() {
        std::vector<int> ids;
        while (const int id = WLFindFirstPopWindowID()) {
            EXPECT_EQ(WLFindFirstPopWindow(), static_cast<HWND>(100 + id));
            EXPECT_EQ(WLDeleteWindow(100 + id, id, TYPE_POPWIN), 1);
            ids.push_back(id);
        }
        return ids;
    }
    // The same from the newest end: ids newest to oldest.
    static std::vector<int> DrainFromTail() {
        std::vector<int> ids;
        while (const int id = WLFindLastPopWindowID()) {
            EXPECT_EQ(WLFindLastPopWindow(), static_cast<HWND>(100 + id));
            EXPECT_EQ(WLDeleteWindow(100 + id, id, TYPE_POPWIN), 1);
            ids.push_back(id);
        }
        return ids;
    }
};

TEST_F(WindowList, AnEmptyListFindsNothing) {
    EXPECT_EQ(WLGetWindowCount(), 0);
    EXPECT_EQ(WLGetPopWindowCount(), 0);
    EXPECT_EQ(WLFindWindowByID(IDW_DESKTOP), 0u);
    EXPECT_EQ(WLFindTopFuncWindow(), 0u);
    EXPECT_EQ(WLFindFirstPopWindow(), 0u);
    EXPECT_EQ(WLFindFirstPopWindowID(), 0);
    EXPECT_EQ(WLFindLastPopWindow(), 0u);
    EXPECT_EQ(WLFindLastPopWindowID(), 0);
    EXPECT_EQ(WLDeleteWindow(5, 5, TYPE_POPWIN), 0);
}

TEST_F(WindowList, RemovingHeadMiddleTailOrOnlyNodeKeepsBothEndsRight) {
    struct Case {
        std::vector<int> ids;
        int remove;
        std::vector<int> left;  // oldest to newest
    };
    const Case cases[] = {
        {{1, 2, 3}, 1, {2, 3}},
        {{1, 2, 3}, 2, {1, 3}},
        {{1, 2, 3}, 3, {1, 2}},
        {{7}, 7, {}},
    };
    for (const auto& c : cases) {
        for (bool fromHead : {true, false}) {
            AddPops(c.ids);
            ASSERT_EQ(WLDeleteWindow(100 + c.remove, c.remove, TYPE_POPWIN), 1);
            EXPECT_EQ(WLGetWindowCount(), static_cast<int>(c.left.size()));
            std::vector<int> want = c.left;
            // The cases state what is left from oldest to newest, so the tail drain needs it
            // reversed: removing 2 from 1, 2, 3 leaves 1, 3, which drains from the tail as 3, 1.
            // The list is filled anew for both directions because a drain empties it.
            if (!fromHead) std::reverse(want.begin(), want.end());
            EXPECT_EQ(fromHead ? DrainFromHead() : DrainFromTail(), want) << "removed " << c.remove;
            EXPECT_EQ(WLGetWindowCount(), 0);
        }
    }
    // A list emptied by removals starts again with the next window.
    ASSERT_EQ(WLCreateNewWindow(9, IDW_SETTINGS, TYPE_FUNCWIN), 1);
    EXPECT_EQ(WLFindTopFuncWindow(), 9u);
}

TEST_F(WindowList, TheNewestOfTwoWindowsUnderOneIdAnswersUntilItLeaves) {
    ASSERT_EQ(WLCreateNewWindow(10, IDW_INTERCOM, TYPE_FUNCWIN), 1);  // the intercom view
    ASSERT_EQ(WLCreateNewWindow(11, IDW_INTERCOM, TYPE_FUNCWIN), 1);  // the intercom setting page
    EXPECT_EQ(WLFindWindowByID(IDW_INTERCOM), 11u);
    // Id and kind are the same for both entries, so the handle alone decides which one goes.
    ASSERT_EQ(WLDeleteWindow(11, IDW_INTERCOM, TYPE_FUNCWIN), 1);
    EXPECT_EQ(WLFindWindowByID(IDW_INTERCOM), 10u);
}

TEST_F(WindowList, RemovalNeedsWindowIdAndKindToMatch) {
    ASSERT_EQ(WLCreateNewWindow(20, IDW_POPWIN_PUBLIC, TYPE_POPWIN), 1);
    // The next three calls differ from the stored entry in one field apiece: kind, handle, id. The
    // lookup after them shows that the refusals left the entry in place.
    EXPECT_EQ(WLDeleteWindow(20, IDW_POPWIN_PUBLIC, TYPE_FUNCWIN), 0);
    EXPECT_EQ(WLDeleteWindow(21, IDW_POPWIN_PUBLIC, TYPE_POPWIN), 0);
    EXPECT_EQ(WLDeleteWindow(20, IDW_POPWIN_PUBLIC2, TYPE_POPWIN), 0);
    EXPECT_EQ(WLFindWindowByID(IDW_POPWIN_PUBLIC), 20u);
    EXPECT_EQ(WLDeleteWindow(20, IDW_POPWIN_PUBLIC, TYPE_POPWIN), 1);
}

TEST_F(WindowList, LookupsTellKindsApart) {
    ASSERT_EQ(WLCreateNewWindow(1, IDW_DESKTOP, TYPE_FUNCWIN), 1);
    ASSERT_EQ(WLCreateNewWindow(2, IDW_POPWIN_SOS, TYPE_POPWIN), 1);
    ASSERT_EQ(WLCreateNewWindow(3, IDW_SETTINGS, TYPE_FUNCWIN), 1);
    ASSERT_EQ(WLCreateNewWindow(4, IDW_STPOPMENU, TYPE_POPMENU), 1);
    ASSERT_EQ(WLCreateNewWindow(5, IDW_POPWIN_BUSY, TYPE_POPWIN), 1);
    // Windows 4 and 5 are newer than 3 but of other kinds, so they must not hide it. Likewise the
    // pop count is 2, for windows 2 and 5, since TYPE_POPMENU is a kind of its own.
    EXPECT_EQ(WLFindTopFuncWindow(), 3u);
    EXPECT_EQ(WLFindFirstPopWindow(), 2u);
    EXPECT_EQ(WLFindLastPopWindowID(), IDW_POPWIN_BUSY);
    EXPECT_EQ(WLFindWindowByID(IDW_STPOPMENU), 4u);  // an id lookup ignores the kind
    EXPECT_EQ(WLGetWindowCount(), 5);
    EXPECT_EQ(WLGetPopWindowCount(), 2);
}

using guitest::Close;

HWND MakeWindow() {
    return guitest::MakeMain(DefaultMainWinProc, {0, 0, 100, 100});
}

TEST_F(WindowList, BroadcastReachesPagesOnly) {
    const HWND page = MakeWindow();
    const HWND pop = MakeWindow();
    ASSERT_EQ(WLCreateNewWindow(page, IDW_SETTINGS, TYPE_FUNCWIN), 1);
    ASSERT_EQ(WLCreateNewWindow(pop, IDW_POPWIN_PUBLIC, TYPE_POPWIN), 1);
    constexpr int kMsg = MSG_USER + 7;
    EXPECT_EQ(WLBroadcastFuncWindow(kMsg, 3, 4), 1);
    std::vector<HWND> got;
    MSG m{};
    // The loop empties the queue, dropping unrelated messages, so the second round below cannot
    // count a message of the first. Handles are collected instead of a number, which shows whom a
    // message was addressed to.
    while (PeekMessageEx(&m, page, 0, 0, FALSE, PM_REMOVE))
        if (m.message == kMsg && m.wParam == 3 && m.lParam == 4) got.push_back(m.hwnd);
    EXPECT_EQ(got, std::vector<HWND>{page});
    // A page that is gone spoils the result, and the others are still told.
    ASSERT_EQ(WLCreateNewWindow(HWND_INVALID, IDW_CALLOUT, TYPE_FUNCWIN), 1);
    EXPECT_EQ(WLBroadcastFuncWindow(kMsg, 0, 0), 0);
    got.clear();
    while (PeekMessageEx(&m, page, 0, 0, FALSE, PM_REMOVE))
        if (m.message == kMsg) got.push_back(m.hwnd);
    EXPECT_EQ(got, std::vector<HWND>{page});
    Close(pop);
    Close(page);
}

TEST_F(WindowList, WorkersLookUpWhileTheGuiThreadChangesTheList) {
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
        workers.emplace_back([&] {
            while (!stop) {
                const HWND h = WLFindWindowByID(IDW_ALERT);
                // Two answers are legal at whatever moment the lookup runs: 0 while the alert is
                // off the list and 229 while it is on. The two calls after this have no fixed
                // answer here and just read the list during changes.
                if (h != 0 && h != 229) ++wrong;
                WLGetPopWindowCount();
                WLFindFirstPopWindow();
            }
        });
    for (int round = 0; round < 20000; ++round) {
        WLCreateNewWindow(229, IDW_ALERT, TYPE_POPWIN);
        WLCreateNewWindow(300 + round % 7, round % 7, TYPE_FUNCWIN);
        // The alert goes first although the 300-series window was added after it, so the removal
        // hits an entry that is not the newest.
        WLDeleteWindow(229, IDW_ALERT, TYPE_POPWIN);
        WLDeleteWindow(300 + round % 7, round % 7, TYPE_FUNCWIN);
    }
    // The workers loop until this is set, so it must come before the joins; the count in wrong is
    // final once they have returned.
    stop = true;
    for (auto& t : workers) t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(WLGetWindowCount(), 0);
}

class CaptureList : public testing::Test {
protected:
    void SetUp() override {
        CLDeleteAllWindow();
        dialog = MakeWindow();
        box = MakeWindow();
        button = CreateWindowEx("static", "", WS_CHILD | WS_VISIBLE, WS_EX_NONE, 11101, 0, 0, 10, 10, box, 0);
        other = CreateWindowEx("static", "", WS_CHILD | WS_VISIBLE, WS_EX_NONE, 11102, 10, 0, 10, 10, box, 0);
    }
    void TearDown() override {
        // The list is emptied while its windows still exist, so no entry refers to a closed one.
        CLDeleteAllWindow();
        Close(box);
        Close(dialog);
    }
    HWND dialog = 0, box = 0, button = 0, other = 0;
};

TEST_F(CaptureList, PressedControlsAndDialogsHandTheCaptureOver) {
    EXPECT_EQ(CLAddWindow(0, 1, CL_TYPE_WINDOW), 0);
    ASSERT_EQ(CLAddWindow(dialog, IDW_PINCODE, CL_TYPE_WINDOW), 1);
    ASSERT_EQ(CLAddWindow(box, IDW_POPWIN_PUBLIC, CL_TYPE_WINDOW), 1);
    EXPECT_EQ(GetCapture(), box);
    ASSERT_EQ(CLAddWindow(button, 11101, CL_TYPE_CONTROL), 1);
    EXPECT_EQ(GetCapture(), button);
    // A second pressed control replaces the first.
    ASSERT_EQ(CLAddWindow(other, 11102, CL_TYPE_CONTROL), 1);
    EXPECT_EQ(CLFindWindow(button), 0u);
    // The three are dialog, box and other: the new control took the place of the old one, and the
    // windows below stayed.
    EXPECT_EQ(CLGetWindowCount(), 3);
    EXPECT_EQ(GetCapture(), other);
    // A listed window is refused and keeps its place.
    EXPECT_EQ(CLAddWindow(dialog, IDW_PINCODE, CL_TYPE_WINDOW), 0);
    EXPECT_EQ(CLGetTopWindow(), other);
    EXPECT_EQ(CLFindWindowByID(IDW_PINCODE), dialog);

    // Taking away the top entry gives the capture back to the newest one left, here box and not
    // dialog.
    EXPECT_EQ(CLDeleteWindow(other), 1);
    EXPECT_EQ(GetCapture(), box);
    EXPECT_EQ(CLDeleteControlWindow(), 0);  // no control is listed: nothing changes
    EXPECT_EQ(GetCapture(), box);
    EXPECT_EQ(CLDeleteWindow(dialog), 1);  // not the top: the top keeps the pointer
    EXPECT_EQ(GetCapture(), box);
    EXPECT_EQ(CLDeleteWindow(dialog), 0);
    EXPECT_EQ(CLDeleteWindow(box), 1);
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(CLGetTopWindow(), 0u);
}

TEST_F(CaptureList, EmptyingTheListReleasesTheCapture) {
    ASSERT_EQ(CLAddWindow(box, IDW_ALERT, CL_TYPE_WINDOW), 1);
    ASSERT_EQ(CLAddWindow(button, 11101, CL_TYPE_CONTROL), 1);
    CLDeleteAllWindow();
    EXPECT_EQ(CLGetWindowCount(), 0);
    EXPECT_EQ(CLFindWindowByID(IDW_ALERT), 0u);
    EXPECT_EQ(GetCapture(), 0u);
}

}  // namespace

// Message queues across threads, modal dialogs and their nesting.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "gui_fixture.h"
#include "wait_bound.h"

using namespace guitest;

namespace {
// Drives window message queues from several threads and checks what is handled, in which order and
// with which result. The first two tests run a desktop's loop on the test thread while a driver
// thread sends to it; the desktop opens a modal dialog from a handler and that dialog opens
// another, so three loops nest on one stack. Later tests log messages and drain the queue by hand.
// The desktop and dialog procedures reach their results through g_seen, which must be set before
// the desktop is made.
constexpr int MSG_OPEN_OUTER = MSG_USER + 1;
constexpr int MSG_OPEN_INNER = MSG_USER + 2;
constexpr int MSG_WORK = MSG_USER + 3;
constexpr int MSG_ASK_THREAD = MSG_USER + 4;

// What the GUI thread saw; written only on the GUI thread, read after it joined.
struct Seen {
    std::vector<std::pair<int, int>> work;  // (sender, sequence) in handling order
    // Atomic because the driver thread reads the handles while the dialogs still run.
    std::atomic<HWND> outer{0}, inner{0};
    // -100 means that the dialog call has not returned yet; it differs from the codes 7 and 9 that
    // the tests close with.
    std::atomic<int> outerCode{-100}, innerCode{-100};
    std::atomic<bool> innerUp{false};
    std::thread::id guiThread;
    bool wrongThread = false;
};
Seen* g_seen = nullptr;

// Serves both dialogs, told apart by their additional data: 1 is the outer one, which opens the
// inner one (2) from its own handler.
LRESULT DialogProc(HWND h, int msg, WPARAM w, LPARAM l) {
    switch (msg) {
        case MSG_INITDIALOG:
            if (GetWindowAdditionalData(h) == 1) {
                g_seen->outer = h;
                // Posted, so this handler returns first and the outer dialog's modal loop opens
                // the inner one. A direct call here would nest it in the outer's initialisation
                // instead.
                PostMessage(h, MSG_OPEN_INNER, 0, 0);
            } else {
                g_seen->inner = h;
                // Set after the handle, so a thread that sees true finds both handles stored; the
                // outer's was stored before the inner dialog was even requested.
                g_seen->innerUp = true;
            }
            return 0;
        case MSG_OPEN_INNER: {
            DLGTEMPLATE t = Template({100, 100, 300, 300}, 2);
            // Returns only when the inner dialog has ended. Until then this handler stays on the
            // stack, and the outer loop beneath it cannot return.
            g_seen->innerCode = DialogBoxIndirectParam(&t, h, DialogProc, 0);
            return 0;
        }
        case MSG_CLOSE:
            // The sender of the close picks the result: a wParam of 7 comes back from
            // DialogBoxIndirectParam as 7.
            EndDialog(h, static_cast<LRESULT>(w));
            return 0;
        default:
            return DefaultDialogProc(h, msg, w, l);
    }
}

LRESULT DesktopProc(HWND h, int msg, WPARAM w, LPARAM l) {
    // A message sent from another thread must still be handled on the thread that made the window,
    // not on the sender's.
    if (std::this_thread::get_id() != g_seen->guiThread && msg != MSG_CREATE) g_seen->wrongThread = true;
    switch (msg) {
        case MSG_OPEN_OUTER: {
            DLGTEMPLATE t = Template({0, 0, 800, 420}, 1);
            g_seen->outerCode = DialogBoxIndirectParam(&t, h, DialogProc, 0);
            return 0;
        }
        case MSG_WORK:
            g_seen->work.emplace_back(static_cast<int>(w), static_cast<int>(l));
            // The answer depends on both parameters, so a lost or mixed-up result tends to show:
            // sender 3 with sequence 10 gets 23.
            return static_cast<LRESULT>(l) * 2 + static_cast<LRESULT>(w);
        default:
            return DefaultMainWinProc(h, msg, w, l);
    }
}

// Runs the GUI thread's main loop on this thread while `control` drives it from another.
template <class Control>
void RunDesktop(Seen& seen, Control control) {
    g_seen = &seen;
    seen.guiThread = std::this_thread::get_id();
    const HWND desk = MakeMain(DesktopProc);
    ASSERT_NE(desk, HWND_INVALID);
    std::thread driver([&] {
        control(desk);
        // Runs even when a failed ASSERT leaves `control` early, because that returns from the
        // lambda only; the loop below still gets its quit.
        PostQuitMessage(desk);
    });
    MSG m{};
    while (GetMessage(&m, desk)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // The driver holds references to `seen` and the desktop's handle, so it has to finish before
    // either goes away.
    driver.join();
    MainWindowThreadCleanup(desk);
    g_seen = nullptr;
}

}  // namespace

TEST(GuiMessages, SendsFromManyThreadsAreAnsweredInsideNestedModalDialogsInOrder) {
    Seen seen;
    constexpr int kSenders = 4;
    constexpr int kEach = 100;
    std::atomic<int> wrongResults{0};
    RunDesktop(seen, [&](HWND desk) {
        // Must not be a plain SendMessage: its handler returns only after the dialog ends, and it
        // is this thread that ends the dialog.
        SendNotifyMessage(desk, MSG_OPEN_OUTER, 0, 0);
        ASSERT_TRUE(WaitFor([&] { return seen.innerUp.load(); }, kAnswerTimeout));
        std::vector<std::thread> senders;
        for (int s = 0; s < kSenders; ++s) {
            // `s` is captured by value because the loop changes it while the thread runs.
            senders.emplace_back([&, s] {
                for (int i = 0; i < kEach; ++i)
                    if (SendMessage(desk, MSG_WORK, s, i) != i * 2 + s) ++wrongResults;
            });
        }
        // All senders finish before a dialog is closed, so every one of their messages is handled
        // with both modal loops open.
        for (auto& t : senders) t.join();
        SendMessage(seen.inner, MSG_CLOSE, 7, 0);
        SendMessage(seen.outer, MSG_CLOSE, 9, 0);
    });
    EXPECT_FALSE(seen.wrongThread);
    EXPECT_EQ(wrongResults, 0);
    EXPECT_EQ(seen.innerCode, 7);
    EXPECT_EQ(seen.outerCode, 9);
    ASSERT_EQ(seen.work.size(), static_cast<std::size_t>(kSenders * kEach));
    // Only the order within one sender is fixed; the senders may interleave freely. A missing
    // entry starts at 0, the first sequence number.
    std::map<int, int> next;
    for (auto [sender, seq] : seen.work) EXPECT_EQ(seq, next[sender]++) << "sender " << sender;
    EXPECT_FALSE(IsWindow(seen.inner));
    EXPECT_FALSE(IsWindow(seen.outer));
}

TEST(GuiMessages, DialogsEndInEitherOrderWithTheirOwnCodes) {
    for (bool outerFirst : {false, true}) {
        Seen seen;
        bool outerHiddenAtOnce = false;
        RunDesktop(seen, [&](HWND desk) {
            SendNotifyMessage(desk, MSG_OPEN_OUTER, 0, 0);
            ASSERT_TRUE(WaitFor([&] { return seen.innerUp.load(); }, kAnswerTimeout));
            if (outerFirst) {
                SendMessage(seen.outer, MSG_CLOSE, 9, 0);
                // The send has returned, so EndDialog has already run: the window is hidden but
                // exists until its loop can unwind.
                outerHiddenAtOnce = !IsWindowVisible(seen.outer) && IsWindow(seen.outer);
                EXPECT_EQ(seen.outerCode, -100) << "the outer loop waits for the inner one";
            }
            SendMessage(seen.inner, MSG_CLOSE, 7, 0);
            if (!outerFirst) SendMessage(seen.outer, MSG_CLOSE, 9, 0);
            // The quit is posted as soon as this lambda returns; waiting lets the dialogs end by
            // their own codes first.
            WaitFor([&] { return seen.outerCode != -100; }, kAnswerTimeout);
        });
        EXPECT_EQ(seen.innerCode, 7) << outerFirst;
        EXPECT_EQ(seen.outerCode, 9) << outerFirst;
        if (outerFirst) {
            EXPECT_TRUE(outerHiddenAtOnce);
        }
    }
}

namespace {
std::vector<std::pair<int, WPARAM>>* g_log = nullptr;
LRESULT LogProc(HWND h, int msg, WPARAM w, LPARAM l) {
    // Logging starts at MSG_USER so that creation, paint and other system messages do not disturb
    // the counts.
    if (msg >= MSG_USER && g_log != nullptr) g_log->emplace_back(msg, w);
    return DefaultMainWinProc(h, msg, w, l);
}

// Windows of LogProc note the application messages they handle.
class GuiLog : public testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }
    static void DispatchAll(HWND h) {
        Drain(h, [](const MSG&) { return true; });
    }
    std::vector<std::pair<int, WPARAM>> log;
};
}  // namespace

TEST_F(GuiLog, NotifiesFromForeignThreadsArriveInOrderAndNeverBlock) {
    const HWND h = MakeMain(LogProc);
    std::thread t([h] {
        for (WPARAM i = 0; i < 50; ++i) EXPECT_EQ(SendNotifyMessage(h, MSG_USER + 5, i, 0), ERR_OK);
    });
    t.join();  // the GUI thread has not run its loop: the sender did not wait for it
    DispatchAll(h);
    ASSERT_EQ(log.size(), 50u);
    for (WPARAM i = 0; i < 50; ++i) EXPECT_EQ(log[i].second, i);
    Close(h);
}

TEST_F(GuiLog, BroadcastReachesEveryMainWindow) {
    const HWND a = MakeMain(LogProc);
    // Hosted by `a`, so draining `a` below also delivers to this window.
    const HWND b = MakeMain(LogProc, {0, 420, 800, 480}, a);
    std::thread([] { BroadcastMessage(MSG_USER + 6, 42, 0); }).join();
    DispatchAll(a);
    EXPECT_EQ(std::count(log.begin(), log.end(), std::pair<int, WPARAM>{MSG_USER + 6, 42}), 2);
    Close(a);
    EXPECT_FALSE(IsWindow(b)) << "hosted windows go with their host";
}

TEST_F(GuiLog, MessagesToADestroyedWindowAreDropped) {
    const HWND keep = MakeMain(LogProc);
    const HWND gone = MakeMain(LogProc, {0, 0, 100, 100}, keep);
    // One posted and one notify message are waiting when the window is destroyed; neither may
    // reach the log.
    EXPECT_EQ(PostMessage(gone, MSG_USER + 7, 1, 0), ERR_OK);
    SendNotifyMessage(gone, MSG_USER + 7, 2, 0);
    DestroyMainWindow(gone);
    MainWindowThreadCleanup(gone);
    EXPECT_EQ(PostMessage(gone, MSG_USER + 7, 3, 0), ERR_INV_HWND);
    EXPECT_EQ(SendNotifyMessage(gone, MSG_USER + 7, 4, 0), ERR_INV_HWND);
    // A send to a dead window must return 0 at once; if it waited for an answer, this join would
    // hang.
    std::thread([gone] { EXPECT_EQ(SendMessage(gone, MSG_USER + 7, 5, 0), 0); }).join();
    DispatchAll(keep);
    EXPECT_TRUE(log.empty());
    // A new window never takes the old handle.
    const HWND next = MakeMain(LogProc, {0, 0, 100, 100}, keep);
    EXPECT_NE(next, gone);
    Close(keep);
}

TEST(GuiMessages, SendFromAnotherGuiThreadDoesNotDeadlockWhenBothSend) {
    // Two GUI threads that send to each other inside their handlers.
    static std::atomic<HWND> other{0};
    // `other` is static so that the lambda needs no capture and converts to a plain procedure
    // pointer. A wParam of 0 asks the other window and adds 1, while 1 answers 10, so the full
    // round trip gives 11.
    static WNDPROC proc = [](HWND h, int msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == MSG_ASK_THREAD) return w == 0 ? SendMessage(other, MSG_ASK_THREAD, 1, 0) + 1 : 10;
        return DefaultMainWinProc(h, msg, w, l);
    };
    const HWND mine = MakeMain(proc);
    std::atomic<bool> done{false};
    std::atomic<LRESULT> answer{0};
    std::thread boot([&] {
        const HWND theirs = MakeMain(proc, {0, 0, 800, 480});
        // Stored before the send, since the handler of `mine` reads it to find whom to ask.
        other = theirs;
        answer = SendMessage(mine, MSG_ASK_THREAD, 0, 0);  // mine sends back to theirs meanwhile
        done = true;
        Close(theirs);
    });
    // `mine` asks the boot thread's window while the boot thread waits for `mine`.
    const auto end = DeadlineAfter(std::chrono::seconds(2));
    MSG m{};
    // Polls instead of blocking, so that `done` and the deadline are looked at between messages.
    while (!done && std::chrono::steady_clock::now() < end)
        if (PeekMessageEx(&m, mine, 0, 0, TRUE, PM_REMOVE)) DispatchMessage(&m);
    boot.join();
    EXPECT_EQ(answer, 11);
    Close(mine);
}

TEST_F(GuiLog, ThrowAwayMessagesDropsOnlyThatWindowsQueuedMessages) {
    const HWND a = MakeMain(LogProc);
    const HWND b = MakeMain(LogProc, {0, 0, 10, 10}, a);
    PostMessage(a, MSG_USER + 8, 1, 0);
    PostMessage(b, MSG_USER + 8, 2, 0);
    SendNotifyMessage(b, MSG_USER + 8, 3, 0);
    // The count covers both kinds of queued message, the posted one and the notify; the message
    // for `a` stays.
    EXPECT_EQ(ThrowAwayMessages(b), 2);
    DispatchAll(a);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, 1u);
    Close(a);
}

TEST(GuiMessages, DefaultDialogProcedureEndsAClosedDialogAsCancelled) {
    const HWND owner = MakeMain(DefaultMainWinProc);
    DLGTEMPLATE t = Template({0, 0, 200, 100});
    const int code = DialogBoxIndirectParam(
        &t, owner,
        [](HWND h, int m, WPARAM w, LPARAM l) -> LRESULT {
            // Posted, so the close arrives once the modal loop is running.
            if (m == MSG_INITDIALOG) PostMessage(h, MSG_CLOSE, 0, 0);
            return DefaultDialogProc(h, m, w, l);
        },
        0);
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(owner));
    Close(owner);
}

TEST(GuiMessages, QuitInsideAModalLoopEndsTheDialogAndTheThreadsLoop) {
    const HWND owner = MakeMain(DefaultMainWinProc);
    DLGTEMPLATE t = Template({0, 0, 200, 100});
    DialogBoxIndirectParam(
        &t, owner,
        [](HWND h, int m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == MSG_INITDIALOG) PostQuitMessage(h);
            return DefaultDialogProc(h, m, w, l);
        },
        0);
    MSG m{};
    // The dialog's loop has already met the quit, yet it must still end this loop, or a thread
    // would go on running after its dialog was told to quit.
    EXPECT_FALSE(GetMessage(&m, owner)) << "the quit reaches the outer loop too";
    EXPECT_EQ(m.message, MSG_QUIT);
    Close(owner);
}

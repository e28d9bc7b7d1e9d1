// The message box and the PIN entry dialog, run modally over a page: each test's script runs
// inside the dialog's own loop, driving pen events through the touch device and the virtual
// clock, and the dialog's end code is what the opening call returns.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "dialog_samples.h"
#include "gui_picture.h"
#include "popwin.h"
#include "winlist.h"
#include "zel_messagebox_basic.h"
#include "zel_pincode_basic.h"
#include "zel_softkeyboard_basic.h"

using namespace controlstest;

namespace {

// Private message that carries no data. DriverProc answers it by running whatever Then last
// stored, so posting it is the same as queueing a script.
constexpr int MSG_RUN_SCRIPT = MSG_USER + 1;
constexpr int kBoxId = IDW_POPWIN_PUBLIC;

// The single slot for the pending script, kept as a function static because a window procedure has
// no other way to reach it. A second Then before the first script has started would replace that
// script.
std::function<void()>& Script() {
    static std::function<void()> script;
    return script;
}
LRESULT DriverProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg == MSG_RUN_SCRIPT) {
        // The script is moved to a local before it runs, since it may itself call Then and refill
        // the slot, as the pop-window test does. Run straight from the slot, it would be
        // overwritten while still executing.
        const std::function<void()> script = std::move(Script());
        if (script) script();
        return 0;
    }
    return DefaultMainWinProc(h, msg, w, l);
}

// Tallies of the box's sound callbacks. Tests set playResult beforehand to choose what Play
// returns; a negative value is the case in which no stop call is expected.
struct Calls {
    int play = 0, stop = 0;
    int playResult = 0;
};
// The callbacks are plain functions without a context argument, so their counters live in a
// static. It outlives a test, which is why SetUp clears it.
Calls& SoundCalls() {
    static Calls c;
    return c;
}
int Play(HWND) {
    ++SoundCalls().play;
    return SoundCalls().playResult;
}
int Stop(HWND) {
    ++SoundCalls().stop;
    return 1;
}

// Fixture for modal dialogs. ZELMessageBox and ZELPinCodeBox return only when the dialog has
// ended, so a test queues its actions with Then first, makes the opening call, and checks the
// returned code and whatever the script recorded afterwards.
class Dialogs : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ZEL_MessageBox_UIInit(0);
        ZEL_PINCODE_UIInit(0);
        ZEL_Softkeyboard_UIInit(0);
        RegisterZELSoftkeyboardControl();
        // The driver is a main window of one pixel that exists to receive MSG_RUN_SCRIPT. Being
        // separate from the page, it leaves the page's own window procedure free of test messages.
        driver = guitest::MakeMain(DriverProc, {0, 0, 1, 1});
        SoundCalls() = {};
    }
    // Undoes SetUp in reverse: the driver goes first, then the softkeyboard control and its
    // resources, then the two dialogs' resources, and the base fixture last.
    void TearDown() override {
        guitest::Close(driver);
        UnregisterZELSoftkeyboardControl();
        ZEL_Softkeyboard_UIDeInit();
        ZEL_PINCODE_UIDeInit();
        ZEL_MessageBox_UIDeInit();
        ControlTest::TearDown();
    }
    // The script runs once the next dialog's loop has started.
    void Then(std::function<void()> script) {
        // Scripts capture the test's locals by reference. That holds because the opening call
        // blocks in the same scope until the dialog is over, so the locals are still alive when
        // the script runs.
        Script() = std::move(script);
        // Posted rather than sent: a send would run the script at once, before any dialog is open.
        // The posted message waits in the queue until the dialog's loop fetches it.
        PostMessage(driver, MSG_RUN_SCRIPT, 0, 0);
    }
    // Baseline settings that tests adjust field by field. The default rectangle is 446 x 300 (546
    // - 100 by 360 - 60), the same area BoxPixels reads; a test passing another rectangle has to
    // take its pixels itself.
    static ZEL_MESSAGEBOXINI Box(int buttons, int autoclose, int seconds, RECT rc = {100, 60, 546, 360}) {
        return {.winid = kBoxId,
                .title = "Notice",
                .text = "The door was opened.",
                .kind = 4,
                .buttons = buttons,
                .autoclose = autoclose,
                .btntext1 = "Cancel",
                .btntext2 = "OK",
                .seconds = seconds,
                .rect = rc,
                .pressproc = CountPress,
                .playproc = Play,
                .stopproc = Stop};
    }
    // Opens the box, lets the script look at it, and closes it.
    void ShowBox(ZEL_MESSAGEBOXINI ini, const std::function<void()>& look) {
        Then([&] {
            Settle();
            look();
            // The wParam of MSG_CLOSE becomes the return value of the opening call. Here it is 0,
            // which differs from the 1 or 2 that sets 2, 7 and 9 return on a time-out, so a box
            // that ended by itself fails the check below.
            SendNotifyMessage(WLFindWindowByID(ini.winid), MSG_CLOSE, 0, 0);
        });
        ASSERT_EQ(ZELMessageBox(page, &ini), 0);
    }
    HWND driver = 0;
};

// Pictures of equal size side by side, `columns` to a row, in one picture.
class Mosaic {
public:
    // Each tile added later must hold at least w * h pixels in row order. Add does not check this,
    // and Pixels would read past the end of a shorter one.
    Mosaic(int columns, int w, int h) : columns_(columns), w_(w), h_(h) {}
    void Add(std::vector<std::uint32_t> tile) { tiles_.push_back(std::move(tile)); }
    int Width() const { return columns_ * w_; }
    int Height() const { return Rows() * h_; }
    std::vector<std::uint32_t> Pixels() const {
        // The buffer starts zeroed, so cells of the last row that have no tile stay 0 in the
        // picture and in its reference.
        std::vector<std::uint32_t> px(static_cast<std::size_t>(Width()) * Height());
        for (std::size_t t = 0; t < tiles_.size(); ++t) {
            // The operators group from the left: (t % columns_) * w_ and (t / columns_) * h_. With
            // 4 columns of 446 x 300 tiles, tile 5 lands at left 446, top 300.
            const int left = static_cast<int>(t) % columns_ * w_, top = static_cast<int>(t) / columns_ * h_;
            // Copied line by line, because consecutive lines of a tile lie Width() apart in the
            // mosaic but w_ apart in the tile.
            for (int y = 0; y < h_; ++y)
                std::copy_n(tiles_[t].begin() + y * w_, w_, px.begin() + (top + y) * Width() + left);
        }
        return px;
    }

private:
    // Division rounded up, so a partly filled row counts: 5 tiles in 3 columns give (5 + 2) / 3 =
    // 2 rows, and no tiles give 0.
    int Rows() const { return (static_cast<int>(tiles_.size()) + columns_ - 1) / columns_; }
    int columns_, w_, h_;
    std::vector<std::vector<std::uint32_t>> tiles_;
};

// The box as it stands on the screen: (100, 60), 446 x 300.
std::vector<std::uint32_t> BoxPixels() {
    return guitest::GuiPlanePixels(100, 60, 446, 300);
}

// The reference pictures hold texts: a channel may differ by 24 in a few anti-aliased pixels
// per box.
void ExpectBoxes(const std::string& name, const Mosaic& boxes, int boxCount) {
    // The pixel allowance grows with the number of boxes, since every box brings its own text:
    // five boxes may differ in 200 pixels altogether.
    guitest::ExpectPicture(std::string(CONTROLS_REF_DIR) + "/" + name, boxes.Pixels(), boxes.Width(),
                           boxes.Height(), 24, 40 * boxCount);
}

// The code a time-out returns depends on the button set: 1 for set 2, 0 for set 3, and 2 for sets
// 1, 7 and 9.
TEST_F(Dialogs, TimeOutsEndTheBoxByButtonSet) {
    struct Case {
        int buttons;
        int want;
    };
    for (const Case c : {Case{2, 1}, Case{3, 0}, Case{1, 2}, Case{7, 2}, Case{9, 2}}) {
        ZEL_MESSAGEBOXINI ini = Box(c.buttons, 1, 30);
        bool openBefore = false;
        Then([&] {
            // The two holds bracket the 30 s limit: at 29.99 s the box must still be found, and 20
            // ms later, at 30.01 s, it must have ended. Without the first check a box closing far
            // too early would pass.
            Hold(29990);
            openBefore = WLFindWindowByID(kBoxId) != 0;
            Hold(20);
        });
        EXPECT_EQ(ZELMessageBox(page, &ini), c.want) << "set " << c.buttons;
        EXPECT_TRUE(openBefore) << "set " << c.buttons;
        EXPECT_EQ(WLFindWindowByID(kBoxId), 0u);
    }
}

TEST_F(Dialogs, SetZeroStaysOpenUntilClosedFromOutside) {
    ZEL_MESSAGEBOXINI ini = Box(0, 5, 30);
    Then([&] {
        Hold(31000);
        const HWND box = WLFindWindowByID(kBoxId);
        ASSERT_NE(box, 0u) << "set 0 ignores its time-out";
        // The 7 is an arbitrary code that none of the button sets' time-outs return here, so
        // getting it back shows that this message ended the box.
        SendNotifyMessage(box, MSG_CLOSE, 7, 0);
    });
    EXPECT_EQ(ZELMessageBox(page, &ini), 7);
}

TEST_F(Dialogs, ACountdownShowsItsSecondsAndEndsOneSecondAfterZero) {
    // Traced on the virtual clock: 60 at the start, 59 after 1 s, 0 after 60 s with the box still
    // open, which is the final 1 in the list. The next second ends it with code 2.
    ZEL_MESSAGEBOXINI ini = Box(0, ZEL_MSGBOX_COUNTDOWN, 60);
    std::vector<int> shown;
    Then([&] {
        const HWND box = WLFindWindowByID(kBoxId);
        // The record belongs to the open box. Its last read comes before the final Hold, which
        // ends the box; reading it after that would use a pointer to a window that is gone.
        const auto* rec = ZEL_Record<ZEL_MESSAGEBOX>(box);
        shown.push_back(rec->seconds);
        Hold(1000);
        shown.push_back(rec->seconds);
        Hold(59000);
        shown.push_back(rec->seconds);
        shown.push_back(WLFindWindowByID(kBoxId) != 0);
        Hold(1000);
    });
    EXPECT_EQ(ZELMessageBox(page, &ini), 2);
    EXPECT_EQ(shown, (std::vector<int>{60, 59, 0, 1}));
}

TEST_F(Dialogs, APairOfButtonsIsPlacedAndEachEndsTheBox) {
    struct Case {
        int x;
        int want;
    };
    // The box stands at (100, 60), 446 x 300; its button row at y 232..292.
    for (const Case c : {Case{100 + 28 + 10, 0}, Case{100 + 227 + 10, 1}}) {
        ZEL_MESSAGEBOXINI ini = Box(4, 0, 0);
        std::vector<long> lefts;
        Then([&] {
            const HWND box = WLFindWindowByID(kBoxId);
            for (const int id : {IDC_DIALOGWIN_BUTTON_CANCEL, IDC_DIALOGWIN_BUTTON_OK}) {
                RECT r{};
                // The rectangles of these child windows are relative to the box, not the screen.
                // Two buttons of 191 with a gap of 8 leave 28 on either side: 28 + 191 + 8 + 191 +
                // 28 = 446. The top is the height of 300 less a margin of 8 and a button height of
                // 60, so 232.
                GetWindowRect(GetDlgItem(box, id), &r);
                lefts.push_back(r.left);
                EXPECT_EQ(r.right - r.left, 191);
                EXPECT_EQ(r.top, 300 - 8 - 60);
            }
            Tap(300, 100);  // inside the box, off the buttons: nothing
            Hold(400);
            ASSERT_NE(WLFindWindowByID(kBoxId), 0u);
            // The y of 310 is 250 inside the box, within the button row, so the tap's x alone
            // decides which button is hit.
            Tap(c.x, 60 + 250);
        });
        EXPECT_EQ(ZELMessageBox(page, &ini), c.want);
        EXPECT_EQ(lefts, (std::vector<long>{28, 227}));
        Hold(400);
    }
}

// A question over a pair of buttons keeps its lines ZEL_TEXT_GAP above them: a long one steps
// down in size, and one that no size holds makes the box taller, the buttons at its new bottom.
TEST_F(Dialogs, AMessageNeverReachesItsButtons) {
    struct Case {
        const char* text;
        bool grows;
    };
    // Kept in a named string because the case table stores its c_str() pointer, which must remain
    // valid through the whole loop.
    const std::string longer =
        "User data formatted. The change takes effect after a restart. Restart now? The settings, the "
        "call records, the snapshots and the voice messages are gone; the station starts again as on its "
        "first day.  user free space = 4194 MBytes";
    const Case cases[] = {
        {"Данные пользователя отформатированы. Изменения вступят в силу после перезапуска. Перезапустить "
         "сейчас?  user free space = 4194 MBytes",
         false},
        {longer.c_str(), true},
    };
    // The rectangle measures 446 x 244. The first text must fit this height unchanged, while the
    // second must push the bottom down and leave the top at 27.
    constexpr RECT kRect = {177, 27, 623, 271};  // the clear-all-data question's
    for (const Case& c : cases) {
        ZEL_MESSAGEBOXINI ini = Box(4, 0, 0, kRect);
        ini.kind = 3;
        ini.text = c.text;
        RECT box{}, ok{};
        std::vector<std::uint32_t> pixels;
        ShowBox(ini, [&] {
            const HWND dialog = WLFindWindowByID(kBoxId);
            GetWindowRect(dialog, &box);
            GetWindowRect(GetDlgItem(dialog, IDC_DIALOGWIN_BUTTON_OK), &ok);
            // The size comes from the window's actual rectangle, as the box may have grown. The
            // later scan also uses this width to step from one line to the next.
            pixels = guitest::GuiPlanePixels(box.left, box.top, box.right - box.left, box.bottom - box.top);
        });
        // The comparison is evaluated before the equality, so this reads: whether the box is
        // taller than the requested 244 must match the case's flag.
        EXPECT_EQ(box.bottom - box.top > kRect.bottom - kRect.top, c.grows) << c.text;
        EXPECT_EQ(box.top, kRect.top);
        EXPECT_EQ(ok.bottom, box.bottom - box.top - 8) << "the buttons stand at the bottom";
        // The message's lowest line: its white, in its column, above the buttons.
        const int width = box.right - box.left;
        // Stays -1 if no white pixel is found, so a message that was not drawn at all fails the
        // lower bound instead of passing as one that keeps clear of the buttons.
        int lowest = -1;
        // The scan stays inside the message's column, x 85 to 430, and stops at the button's top
        // so that white button labels do not count. The mask drops the top byte, and blended edge
        // pixels are not pure white, so they are not counted either.
        for (int y = 68; y < ok.top; ++y)
            for (int x = 85; x < 431; ++x)
                if ((pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF) == 0xFFFFFF) lowest = y;
        EXPECT_GT(lowest, 68) << c.text;
        EXPECT_LT(lowest, ok.top - ZEL_TEXT_GAP) << c.text;
    }
}

// The oldest box plus MAX_POPWINDOWS - 1 fillers reach the limit, so opening the newest box goes
// one over it. The two boxes need different window ids, or the lookup could not tell them apart.
TEST_F(Dialogs, TheThirteenthPopWindowClosesTheOldestAndCascades) {
    ZEL_MESSAGEBOXINI oldest = Box(0, 0, 0);
    ZEL_MESSAGEBOXINI newest = Box(0, 0, 0, {0, 0, 446, 300});
    newest.winid = IDW_POPWIN_PUBLIC2;
    int newestCode = -1;
    RECT newestRect{};
    Then([&] {
        for (int i = 0; i < MAX_POPWINDOWS - 1; ++i) WLCreateNewWindow(driver, 300 + i, TYPE_POPWIN);
        // This nested script is queued while the outer one is still running. It is handled by the
        // newest box's loop, which starts inside the ZELMessageBox call below.
        Then([&] {
            GetWindowRect(WLFindWindowByID(IDW_POPWIN_PUBLIC2), &newestRect);
            Settle();
            SendNotifyMessage(WLFindWindowByID(IDW_POPWIN_PUBLIC2), MSG_CLOSE, 1, 0);
        });
        // The newest box's modal loop runs within the outer script, which itself runs in the
        // oldest box's loop. This call therefore returns first, and the oldest box's call returns
        // after the script has finished.
        newestCode = ZELMessageBox(page, &newest);
        for (int i = 0; i < MAX_POPWINDOWS - 1; ++i) WLDeleteWindow(driver, 300 + i, TYPE_POPWIN);
    });
    EXPECT_EQ(ZELMessageBox(page, &oldest), 0) << "the oldest box is closed with 0";
    EXPECT_EQ(newestCode, 1);
    // The box asked for position (0, 0), so 80, 80 comes from the cascade and not from its own
    // rectangle.
    EXPECT_EQ(newestRect.left, 80);
    EXPECT_EQ(newestRect.top, 80);
}

// Set 2 with a time-out of 1 s ends by itself with code 1, so both sound callbacks have had their
// chance when the counts are read. A play result of 3 expects one stop, and -1 expects none.
TEST_F(Dialogs, SoundCallbacksRunOnceAndANegativePlaySkipsTheStop) {
    for (const int playResult : {3, -1}) {
        SoundCalls() = {.playResult = playResult};
        ZEL_MESSAGEBOXINI ini = Box(2, 1, 1);
        Then([&] { Hold(1000); });
        EXPECT_EQ(ZELMessageBox(page, &ini), 1);
        EXPECT_EQ(SoundCalls().play, 1);
        EXPECT_EQ(SoundCalls().stop, playResult >= 0 ? 1 : 0);
    }
}

// The two dialogs report a refused call differently: the message box returns 0, the same value as
// a cancelled box, and the PIN dialog returns -1. The play count shows that no sound was started
// either.
TEST_F(Dialogs, InvalidArgumentsOpenNothing) {
    ZEL_MESSAGEBOXINI box = Box(2, 0, 0);
    ZEL_PINCODEINI pin{};
    EXPECT_EQ(ZELMessageBox(0, &box), 0);
    EXPECT_EQ(ZELMessageBox(HWND_INVALID, &box), 0);
    EXPECT_EQ(ZELMessageBox(page, nullptr), 0);
    EXPECT_EQ(ZELPinCodeBox(0, &pin), -1);
    EXPECT_EQ(ZELPinCodeBox(HWND_INVALID, &pin), -1);
    EXPECT_EQ(ZELPinCodeBox(page, nullptr), -1);
    EXPECT_EQ(SoundCalls().play, 0);
}

TEST_F(Dialogs, EveryKindDrawsWithoutTitleTextOrIcons) {
    SkinFile skin("[MESSAGEBOX]\n");
    // SetUp has already initialised the message box, so it is initialised again now that the skin
    // with an empty section is in place.
    ZEL_MessageBox_UIInit(0);
    // Runs one past the last kind, so an out-of-range value is covered too. The button set varies
    // along with the kind, and odd kinds also get a null text.
    for (int kind = 0; kind < ZEL_MSGBOX_KINDS + 1; ++kind) {
        ZEL_MESSAGEBOXINI ini = Box(kind % 11, 0, 0);
        ini.kind = kind;
        ini.title = nullptr;
        ini.text = kind % 2 ? nullptr : "0123456789abcdefgh";
        Then([&] {
            Settle();
            SendNotifyMessage(WLFindWindowByID(kBoxId), MSG_CLOSE, 5, 0);
        });
        EXPECT_EQ(ZELMessageBox(page, &ini), 5) << "kind " << kind;
    }
}

TEST(ClockText, KindsEightAndNineKeepTwelveBytesCutAtACharacterBoundary) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // The limit counts UTF-8 bytes. "06:30 Mond" has 10 and the two-byte letter fills it to 12, so
    // it stays; after "06:30 Monda" it would make 13 and is dropped whole. The euro sign takes 3
    // bytes, so four of them fit exactly and the fifth is cut.
    for (const Case c :
         {Case{nullptr, ""}, Case{"06:30", "06:30"}, Case{"06:30 Monday morning", "06:30 Monday"},
          Case{"06:30 Mond\u00f6", "06:30 Mond\u00f6"}, Case{"06:30 Monda\u00f6", "06:30 Monda"},
          Case{"12345678901\u20ac", "12345678901"},
          Case{"\u20ac\u20ac\u20ac\u20ac\u20ac", "\u20ac\u20ac\u20ac\u20ac"}}) {
        char clock[12 + 1];
        ZEL_CopyText(clock, sizeof clock, c.text);
        EXPECT_STREQ(clock, c.shown) << (c.text != nullptr ? c.text : "null");
    }
}

// Draws each kind with its own sample text, four to a row. The samples are indexed by kind, so a
// new kind needs an entry in kMessageBoxSamples as well as a new reference picture. Tiles follow
// kind order, which makes a mismatch easy to place.
TEST_F(Dialogs, EveryKindInItsLooks) {
    Mosaic boxes(4, 446, 300);
    for (int kind = 0; kind < ZEL_MSGBOX_KINDS; ++kind) {
        ZEL_MESSAGEBOXINI ini = Box(0, 0, 0);
        ini.kind = kind;
        ini.title = kMessageBoxSamples[kind].title;
        ini.text = kMessageBoxSamples[kind].text;
        ShowBox(ini, [&] { boxes.Add(BoxPixels()); });
    }
    ExpectBoxes("message_box_kinds", boxes, ZEL_MSGBOX_KINDS);
}

TEST_F(Dialogs, ButtonSetsAndACountdownInTheirLooks) {
    Mosaic boxes(3, 446, 300);
    // One OK button; CANCEL and OK; a bar 4 s into its 10 s; the busy bar raised over an OK button.
    for (const int set : {2, 4, 7, 9}) {
        ZEL_MESSAGEBOXINI ini = Box(set, 1, 10);
        ini.btntext1 = set == 4 ? "Cancel" : "OK";
        ShowBox(ini, [&] {
            // The bar's 100-ms ticks, as the OSA timer's callback posts them.
            const HWND bar = GetDlgItem(WLFindWindowByID(kBoxId), IDC_DIALOGWIN_PROGRESS);
            // Sets 2 and 4 skip the loop. For 7 and 9, 40 ticks of 100 ms stand for the 4 s, sent
            // by hand instead of waiting for the real timer.
            for (int tick = 0; set >= 7 && tick < 40; ++tick) {
                SendNotifyMessage(bar, MSG_TIMER, 0, 0);
                Settle();
            }
            boxes.Add(BoxPixels());
        });
    }
    // A countdown of 60 s shows 01'00 at once, in the big font, on the timer kind.
    ZEL_MESSAGEBOXINI countdown = Box(0, ZEL_MSGBOX_COUNTDOWN, 60);
    countdown.kind = 9;
    countdown.title = "Screen cleaning";
    countdown.text = nullptr;
    ShowBox(countdown, [&] { boxes.Add(BoxPixels()); });
    // Four button sets and the countdown make five tiles in three columns, so the picture is 1338
    // x 600 with its last cell blank.
    ExpectBoxes("message_box_sets", boxes, 5);
}

// ---- PIN entry dialog ------------------------------------------------------------------------------

struct OkSeen {
    // What the PIN dialog's OK callback received, and how it should react. Tests set close before
    // opening the dialog and read the other fields once it has returned.
    int calls = 0;
    std::string text;
    int editid = 0;
    int close = -1;  // the code okproc ends the dialog with; -1 leaves it open
};
OkSeen& Seen() {
    static OkSeen s;
    return s;
}
int OnOk(HWND dlg, const char* text, int editid) {
    ++Seen().calls;
    // The text is copied into a string, so the checks after the dialog has closed do not depend on
    // the dialog's own buffer.
    Seen().text = text;
    Seen().editid = editid;
    if (Seen().close >= 0) SendNotifyMessage(dlg, MSG_CLOSE, static_cast<WPARAM>(Seen().close), 0);
    return 0;
}
const char* Title(int, int) {
    return "Service code";
}

class Pin : public Dialogs {
protected:
    // The dialog at (100, 20), 400 x 440; the keypad at (200, 170) on the screen.
    static ZEL_PINCODEINI Ini() {
        ZEL_PINCODEINI ini = PinDialogLayout(100, 20);
        ini.pressproc = CountPress;
        ini.gettitle = Title;
        ini.okproc = OnOk;
        return ini;
    }
    void SetUp() override {
        Dialogs::SetUp();
        // Resets the static record, including close to -1, so a test that does not choose a code
        // gets a callback that leaves the dialog open.
        Seen() = {};
    }
    // Reads the digits from the edit control itself, so it has to be called from a script while
    // the dialog is open. The 64-byte buffer has room for the longest code of 31 digits.
    std::string Typed() {
        char buf[64] = {};
        GetWindowText(GetDlgItem(WLFindWindowByID(IDW_PINCODE), IDC_PINCODE_EDIT), buf, sizeof buf);
        return buf;
    }
    // Takes a key's position on the pad, counted from 0 with three to a row, not its digit:
    // position 0 types 1. Position 4 is tapped at x 200 + 65 + 30 = 295, y 170 + 61 + 25 = 256.
    void Key(int k) {
        Tap(200 + (k % 3) * 65 + 30, 170 + (k / 3) * 61 + 25);
        Hold(400);
    }
};

}  // namespace

TEST(PinRow, SixIconsAreCentredInTheirArea) {
    // Six icons of 20 with five gaps of 5 take 145. In a width of 244 that leaves 99, and half of
    // it rounded down is 49. The second area starts at 10, hence 59; the third is 90 wide, too
    // narrow for the row.
    EXPECT_EQ(ZEL_PinRowLeft({0, 0, 244, 40}, 6, 20, 5), 49);
    EXPECT_EQ(ZEL_PinRowLeft({10, 0, 254, 40}, 6, 20, 5), 59);
    EXPECT_EQ(ZEL_PinRowLeft({10, 0, 100, 40}, 6, 20, 5), 10)
        << "a row wider than its area starts at its left";
}

TEST_F(Pin, OkHandsTheTypedCodeToTheCallerWhichEndsTheDialog) {
    Seen().close = 9;
    ZEL_PINCODEINI ini = Ini();
    std::vector<std::string> typed;
    Then([&] {
        // Seven presses against a limit of six: the 7 is dropped and "123456" remains. Delete then
        // removes the last digit, so OK must hand over "12345".
        for (const int k : {0, 1, 2, 3, 4, 5, 6}) Key(k);
        typed.push_back(Typed());
        Key(ZEL_SKB_DELETE);
        typed.push_back(Typed());
        Tap(310 + 20, 420 + 20);  // OK
        Hold(400);
    });
    EXPECT_EQ(ZELPinCodeBox(page, &ini), 9);
    EXPECT_EQ(typed, (std::vector<std::string>{"123456", "12345"})) << "a seventh digit is refused";
    EXPECT_EQ(Seen().calls, 1);
    EXPECT_EQ(Seen().text, "12345");
    EXPECT_EQ(Seen().editid, IDC_PINCODE_EDIT);
}

// The longest code a skin may ask for reaches OK whole.
TEST_F(Pin, OkHandsOverAllThirtyOneDigitsOfTheLongestCode) {
    std::ifstream shipped(std::string(VALLORN_SOURCE_DIR) + "/config/default.cfg");
    std::string skinText((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    const std::string six = "pin_maxpasswordnum0=6";
    // Checked first because replace throws when given the position of a failed search. A changed
    // default in the shipped configuration then shows up as a plain test failure.
    ASSERT_NE(skinText.find(six), std::string::npos);
    skinText.replace(skinText.find(six), six.size(),
                     "pin_maxpasswordnum0=" + std::to_string(ZEL_PINCODE_TEXT_SIZE - 1));
    // The skin object is named so that it lives to the end of the test, and the dialog is
    // initialised again after it so that the raised limit takes effect.
    const SkinFile skin(skinText);
    ZEL_PINCODE_UIInit(0);
    ZEL_PINCODEINI ini = Ini();
    std::string typed;
    Then([&] {
        // Presses one key more than the limit allows, cycling through the first nine positions, so
        // the text holds the digits 1 to 9 repeated.
        for (int i = 0; i < ZEL_PINCODE_TEXT_SIZE; ++i) Key(i % 9);
        typed = Typed();
        Tap(310 + 20, 420 + 20);  // OK
        Hold(400);
        // close is still -1, so the callback leaves the dialog open and the script has to end it;
        // otherwise the opening call would not return.
        SendNotifyMessage(WLFindWindowByID(IDW_PINCODE), MSG_CLOSE, 0, 0);
    });
    ZELPinCodeBox(page, &ini);
    EXPECT_EQ(typed.size(), static_cast<std::size_t>(ZEL_PINCODE_TEXT_SIZE - 1))
        << "one digit past the limit is refused";
    EXPECT_EQ(Seen().calls, 1);
    EXPECT_EQ(Seen().text, typed);
}

TEST_F(Pin, ThreeDigitsTypedShowThreeTakenPositionsAndThreeFree) {
    ZEL_PINCODEINI ini = Ini();
    ini.getcontent = [](int, int) { return "Enter the installer's code."; };
    std::vector<std::uint32_t> shot;
    Then([&] {
        for (const int k : {0, 1, 2}) Key(k);
        // Taken before the close message and without tapping OK, so the picture shows the
        // half-filled row and the callback count stays 0.
        shot = guitest::GuiPlanePixels(100, 20, 400, 440);
        SendNotifyMessage(WLFindWindowByID(IDW_PINCODE), MSG_CLOSE, 0, 0);
    });
    ASSERT_EQ(ZELPinCodeBox(page, &ini), 0);
    // Texts: a channel may differ by 24 in a few anti-aliased pixels.
    guitest::ExpectPicture(std::string(CONTROLS_REF_DIR) + "/pin_three_digits", shot, 400, 440, 24, 60);
    EXPECT_EQ(Seen().calls, 0) << "the code is handed over only on OK";
}

TEST_F(Pin, CancelEndsWithZeroWithoutAskingTheCaller) {
    ZEL_PINCODEINI ini = Ini();
    Then([&] {
        // One digit is typed first, so the test shows that CANCEL discards an entered code and
        // does not merely skip an empty one.
        Key(0);
        Tap(100 + 20, 420 + 20);  // CANCEL
        Hold(400);
    });
    EXPECT_EQ(ZELPinCodeBox(page, &ini), 0);
    EXPECT_EQ(Seen().calls, 0);
    EXPECT_EQ(WLFindWindowByID(IDW_PINCODE), 0u);
}

TEST_F(Pin, AnOkThatLeavesTheDialogOpenKeepsIt) {
    ZEL_PINCODEINI ini = Ini();
    ini.gettitle = nullptr;
    // The callback returns without closing, so these checks run while the dialog is still up. OK
    // with nothing typed still reaches the caller, with an empty text, and the 4 sent afterwards
    // is what the opening call returns.
    Then([&] {
        Tap(310 + 20, 420 + 20);
        Hold(400);
        EXPECT_EQ(Seen().calls, 1);
        EXPECT_EQ(Seen().text, "");
        ASSERT_NE(WLFindWindowByID(IDW_PINCODE), 0u);
        SendNotifyMessage(WLFindWindowByID(IDW_PINCODE), MSG_CLOSE, 4, 0);
    });
    EXPECT_EQ(ZELPinCodeBox(page, &ini), 4);
}

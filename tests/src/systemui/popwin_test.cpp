// The shell's pop-ups over a page: each test's script runs inside the box's own loop (the box
// is modal), reads what the box shows and ends it; the alert entries against a stand-in alert
// dialog that records what it is told.
#include "popwin.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alertInfo.h"
#include "alertstore.h"
#include "controls_fixture.h"
#include "desktop.h"
#include "gui_picture.h"
#include "modal_script.h"
#include "newwin.h"
#include "screensaver.h"
#include "statusbar.h"
#include "winlist.h"
#include "zel_messagebox_basic.h"

using namespace controlstest;

namespace {

// Left, top, right and bottom of a box opened with no other pop window about. Right and bottom are
// exclusive, so the box is 446 wide and 244 high. Open cuts its pictures from exactly this place,
// and the cascade test adds its offsets to the left and top.
constexpr RECT kBox = {177, 27, 623, 271};
constexpr int kBoxW = kBox.right - kBox.left;
constexpr int kBoxH = kBox.bottom - kBox.top;
// A full sheet is four columns by three rows, 1784 by 732 pixels. Changing either number moves
// tiles about and no longer fits the reference pictures.
constexpr int kSheetColumns = 4;
constexpr int kSheetTiles = 12;

// One MSG_ALERT_UPDATE as received: the type comes from WPARAM and the level from LPARAM. The
// defaulted comparison lets a test compare the whole list, so a message too many or out of order
// fails as well.
struct Update {
    int type;
    int level;
    bool operator==(const Update&) const = default;
};
// A window procedure has no way to reach the fixture, so the record lives in a function static. It
// outlasts a test; SetUp clears it, and tests clear it again where they need a fresh list.
std::vector<Update>& Updates() {
    static std::vector<Update> u;
    return u;
}
LRESULT AlertStandInProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg == MSG_ALERT_UPDATE) Updates().push_back({static_cast<int>(w), static_cast<int>(l)});
    return DefaultMainWinProc(h, msg, w, l);
}

// What an open box shows, from its record.
struct Shown {
    // The defaults are what Read returns when no box has the id. Window id 0 and the -1 values
    // match no expected record, so a box that never opened fails the comparison.
    int winid = 0;
    std::string title, text;
    int kind = -1, buttons = -1, autoclose = -1, seconds = -1;
    std::string caption1, caption2;
    bool operator==(const Shown&) const = default;
};
// GoogleTest finds this by its name and argument type and prints it when two records differ. The
// timer reads as class/seconds, for example 1/30.
void PrintTo(const Shown& s, std::ostream* os) {
    *os << s.winid << " '" << s.title << "' '" << s.text << "' kind " << s.kind << " set " << s.buttons
        << " timer " << s.autoclose << "/" << s.seconds << " '" << s.caption1 << "' '" << s.caption2 << "'";
}
// Building a std::string from a null pointer is undefined, so null becomes empty. An expected ""
// therefore matches a text that is unset as well as one that is empty.
std::string Str(const char* s) {
    return s != nullptr ? s : "";
}

class PopWin : public ControlTest {
protected:
    // The script and the message box set-up need the base fixture first. The version mismatch and
    // the stored alerts are global, so both are put back to nothing before a test starts.
    void SetUp() override {
        ControlTest::SetUp();
        ZEL_MessageBox_UIInit(0);
        script = std::make_unique<modaltest::ModalScript>();
        SetVerMismatch(0);
        EmptyAlerts();
        Updates().clear();
    }
    // Takes things down in the reverse order: the script goes before the message box module, and
    // that goes before the base fixture.
    void TearDown() override {
        EmptyAlerts();
        SetVerMismatch(0);
        script.reset();
        ZEL_MessageBox_UIDeInit();
        ControlTest::TearDown();
    }
    static void EmptyAlerts() {
        // Each delete lowers the type's count by one, and that is what ends the inner loop.
        for (int type = 0; type < ALERT_TYPES; ++type)
            while (ALERT_GetCount(type) > 0) ALERT_DelLastInfo(type);
    }
    // The script runs once the next box's loop has started.
    void Then(std::function<void()> run) { script->Then(std::move(run)); }
    // Copies the texts out of the box's record into strings, so the result can still be compared
    // after the box has closed and its record is gone.
    static Shown Read(int winid) {
        const auto* box = ZEL_Record<ZEL_MESSAGEBOX>(WLFindWindowByID(winid));
        if (box == nullptr) return {};
        return {box->winid,     Str(box->title), Str(box->text),     box->kind,         box->buttons,
                box->autoclose, box->seconds,    Str(box->btntext1), Str(box->btntext2)};
    }
    // Opens the pop-up, reads it and closes it; its picture joins the sheet.
    Shown Open(const std::function<int(HWND)>& open, int winid) {
        // The script fills this by reference. That works because open blocks in the box's loop
        // until the box has closed, so the local outlives the script.
        Shown shown;
        Then([&] {
            // Pending messages are handled first, so that the record and the pixels below show the
            // finished box.
            Settle();
            shown = Read(winid);
            // The cut is taken from the fixed place of an uncascaded box. With another pop window
            // still registered the box would stand elsewhere and the tile would be wrong.
            tiles.push_back(guitest::GuiPlanePixels(kBox.left, kBox.top, kBoxW, kBoxH));
            // Ends the modal loop; the WPARAM becomes the pop-up's return value, here 0. Boxes
            // with timer class 0 would otherwise never let open return.
            SendNotifyMessage(WLFindWindowByID(winid), MSG_CLOSE, 0, 0);
        });
        open(page);
        // Lets the closing finish, so that the caller's count of pop windows is back at zero and
        // the next box opens at kBox.
        Settle();
        return shown;
    }
    // The pictures taken, kSheetTiles to a reference sheet.
    void ExpectSheets(const std::string& name) {
        // Sheets are numbered from 1 and take the tiles in the order they were opened. The 29
        // named pop-ups give sheets of 12, 12 and 5.
        for (std::size_t first = 0, n = 1; first < tiles.size(); first += kSheetTiles, ++n) {
            const std::size_t count = std::min<std::size_t>(kSheetTiles, tiles.size() - first);
            // Rounds up to whole rows: 5 tiles give (5 + 3) / 4 = 2 rows. Cells left over in the
            // last row keep the zero the sheet was filled with.
            const int rows = static_cast<int>((count + kSheetColumns - 1) / kSheetColumns);
            const int w = kSheetColumns * kBoxW, h = rows * kBoxH;
            std::vector<std::uint32_t> sheet(static_cast<std::size_t>(w) * h, 0);
            for (std::size_t i = 0; i < count; ++i) {
                // Tile 5 of a sheet lands in column 1, row 1, so its top left corner is at 446,
                // 244.
                const int ox = static_cast<int>(i % kSheetColumns) * kBoxW;
                const int oy = static_cast<int>(i / kSheetColumns) * kBoxH;
                for (int y = 0; y < kBoxH; ++y)
                    for (int x = 0; x < kBoxW; ++x)
                        sheet[static_cast<std::size_t>(oy + y) * w + ox + x] =
                            tiles[first + i][static_cast<std::size_t>(y) * kBoxW + x];
            }
            guitest::ExpectPicture(std::string(SHELL_REF_DIR) + "/" + name + "_" + std::to_string(n), sheet,
                                   w, h, 24, 400);
        }
    }
    // The window is listed under the alert dialog's id, which is how the alert entries come to
    // send it their updates. A test that uses it must end with CloseStandIn.
    HWND AlertStandIn() {
        const HWND h = guitest::MakeMain(AlertStandInProc, {0, 0, 1, 1});
        WLCreateNewWindow(h, IDW_ALERT, TYPE_POPWIN);
        return h;
    }
    // The entry leaves the window list before the window is destroyed, so the list never holds a
    // dead handle.
    static void CloseStandIn(HWND h) {
        WLDeleteWindow(h, IDW_ALERT, TYPE_POPWIN);
        guitest::Close(h);
    }

    // A pointer, so that the script can be made after the base SetUp and destroyed before the base
    // TearDown.
    std::unique_ptr<modaltest::ModalScript> script;
    // One picture for each call of Open, row by row, with pixel x, y at y * kBoxW + x. Tests that
    // never call ExpectSheets collect pictures without comparing them.
    std::vector<std::vector<std::uint32_t>> tiles;
};

TEST_F(PopWin, EachNamedPopUpShowsItsRecipe) {
    // Turns a window function into one that takes only the host. Function and WPARAM are captured
    // by value, because the result is kept in the table after this call has returned.
    auto with = [](NEWWIN_FUNC f, int wparam) {
        return [f, wparam](HWND host) { return f(host, wparam, 0); };
    };
    // The expected window id does double duty: Open also uses it to find the box it has to read
    // and close.
    struct Case {
        std::function<int(HWND)> open;
        Shown want;
        // Set before each case opens. Only the two PopWin_Version cases need a value other than 0,
        // since that pop-up shows nothing without a mismatch.
        int mismatch = 0;
    };
    const char* notice = "NOTICE";
    // Each record gives id, title, text, kind, button set, timer class, seconds and the two
    // captions. The cleaning lock, for example, is kind 10, set 1, class 3 with 60 seconds.
    // SnapCopyWindow with 5 and PopWin_Camera_Info with 3 still open a box, with an empty text and
    // zeros. The order of the cases fixes their places on the reference sheets, so a case put in
    // the middle shifts all the tiles after it.
    const Case cases[] = {
        {with(PopWin_SOS, 1), {IDW_POPWIN_SOS, "SUCCESS", "SOS Signal Was Sent!", 5, 2, 1, 30, "OK", ""}},
        {with(PopWin_SOS, 0), {IDW_POPWIN_SOS, "FAIL", "Failed!", 6, 2, 1, 30, "OK", ""}},
        {with(PopWin_SdcardOut, 2),
         {IDW_POPWIN_SDCARD, "FAIL", "SD Card data read failed!", 6, 2, 1, 30, "OK", ""}},
        {with(PopWin_SdcardOut, 0),
         {IDW_POPWIN_SDCARD, "WARNING", "SD card is removed!", 2, 2, 1, 30, "OK", ""}},
        {with(PopWin_CleanScreen, 0),
         {IDW_POPWIN_CLEANSCREEN, "CLEANING LOCK", "Press Unlock button to exit!", 10, 1, 3, 60, "OK", "OK"}},
        {with(PopWin_SystemBusy, 0), {IDW_POPWIN_BUSY, notice, "System Busy！", 4, 2, 1, 30, "OK", ""}},
        {with(PopWin_Please_Wait, 0),
         {IDW_POPWIN_WAIT, notice, "Loading Pictures, Please wait…", 4, 1, 1, 30, "", ""}},
        {with(PopWin_Please_Wait, 1),
         {IDW_POPWIN_WAIT, notice, "User space format, please wait …", 4, 1, 1, 30, "", ""}},
        {with(PopWin_Please_Wait, 2), {IDW_POPWIN_WAIT, "", "", 4, 1, 1, 30, "", ""}},
        {with(PopWin_PhoneErrorNotice, 0),
         {IDW_POPWIN_PHONEERROR, notice, "The call was taken by other indoor station!", 4, 2, 1, 30, "OK",
          ""}},
        {with(PopWin_PhoneErrorNotice, 1),
         {IDW_POPWIN_PHONEERROR, notice, "Communication is interrupted", 4, 2, 1, 30, "OK", ""}},
        {with(PopWin_DiskFullErrorBox, 0),
         {IDW_POPWIN_PUBLIC, notice, "Insufficient memory!", 4, 2, 1, 30, "OK", ""}},
        {with(SnapCopyWindow, 0), {IDW_SNAPCOPY, notice, "Copy completed！", 4, 2, 0, 0, "OK", ""}},
        {with(SnapCopyWindow, 1),
         {IDW_SNAPCOPY, notice, "Memory is not enough，copy terminate！", 4, 2, 0, 0, "OK", ""}},
        {with(SnapCopyWindow, 2), {IDW_SNAPCOPY, notice, "Copy to SD card…", 4, 8, 0, 0, "", ""}},
        {with(SnapCopyWindow, 3), {IDW_SNAPCOPY, notice, "No SD card detected!", 4, 2, 0, 0, "OK", ""}},
        {with(SnapCopyWindow, 4), {IDW_SNAPCOPY, notice, "Delete All", 4, 8, 0, 0, "", ""}},
        {with(SnapCopyWindow, 5), {IDW_SNAPCOPY, notice, "", 0, 0, 0, 0, "", ""}},
        {with(PopWin_ResetFactory, 0),
         {IDW_POPWIN_RESET, "CONFIRMATION", "Are you sure to restore?", 3, 5, 1, 30, "No", "Yes"}},
        {[](HWND host) { return PopWin_Update(host, 0, 0, "Update to 2.1?"); },
         {IDW_POPWIN_UPDATE, "CONFIRMATION", "Update to 2.1?", 3, 4, 1, 30, "No", "Yes"}},
        {with(PopWin_TimeError, 1),
         {IDW_POPWIN_TIMEERROR, "FAIL", "Please select one valid period.", 6, 2, 1, 30, "OK", ""}},
        {with(PopWin_TimeError, 0), {IDW_POPWIN_TIMEERROR, "FAIL", "Invalid Time!", 6, 2, 1, 30, "OK", ""}},
        {with(PopWin_Camera_Info, 0),
         {IDW_POPWIN_CAMERAINFO, notice, "Updating, please wait…", 4, 8, 0, 0, "", ""}},
        {with(PopWin_Camera_Info, 1),
         {IDW_POPWIN_CAMERAINFO, notice, "List is full!", 4, 2, 1, 30, "OK", ""}},
        {with(PopWin_Camera_Info, 2),
         {IDW_POPWIN_CAMERAINFO, notice, "Must select one!", 4, 2, 1, 30, "OK", ""}},
        {with(PopWin_Camera_Info, 3), {IDW_POPWIN_CAMERAINFO, notice, "", 0, 0, 0, 0, "", ""}},
        {with(PopWin_Version, 0),
         {IDW_POPWIN_VERSION, "Firmware version mismatch",
          "The Sendaro-firmware of this device is out of date. To finish the update, please follow the "
          "instructions of the Installation Guide.",
          4, 2, 0, 0, "Yes", ""},
         1},
        {with(PopWin_Version, 0),
         {IDW_POPWIN_VERSION, "Firmware version mismatch",
          "The havelux-firmware of this device is out of date. To finish the update, please follow the "
          "instructions of the Installation Guide.",
          4, 2, 0, 0, "Yes", ""},
         2},
        {[](HWND host) { return PopWin_ListNotSavedBox(host); },
         {IDW_POPWIN_PUBLIC, notice, "The list could not be read or saved!", 4, 2, 1, 30, "OK", ""}},
    };
    for (const Case& c : cases) {
        SetVerMismatch(c.mismatch);
        EXPECT_EQ(Open(c.open, c.want.winid), c.want);
        // A box left over would push the next one off kBox, and the following pictures would fail
        // for the wrong reason.
        EXPECT_EQ(WLGetPopWindowCount(), 0);
    }
    ExpectSheets("named_popups");
}

TEST_F(PopWin, TheVersionNoticeShowsOnlyForAMismatch) {
    // The table above shows a box for states 1 and 2; these are the values on either side and the
    // normal 0.
    for (const int state : {0, 3, -1}) {
        SetVerMismatch(state);
        bool opened = false;
        // Only a script run in a box's loop can set the flag. Without a box no loop starts, the
        // call returns 0 at once and the flag stays false.
        Then([&] { opened = WLFindWindowByID(IDW_POPWIN_VERSION) != 0; });
        EXPECT_EQ(PopWin_Version(page, 0, 0), 0);
        Settle();
        EXPECT_FALSE(opened) << state;
    }
}

TEST_F(PopWin, MessageBoxExCaptionsFollowTheButtonSet) {
    struct Case {
        int buttons;
        const char* first;
        const char* second;
    };
    // These are the captions MessageBoxEx itself stores; they do not belong to the set as such.
    // PopWin_Update stores No and Yes with set 4, where this table has Cancel and OK, and the copy
    // notice leaves both empty with set 8. The record also holds a second caption for set 2, where
    // the named pop-ups store none.
    const Case cases[] = {{0, "", ""},         {1, "OK", "OK"},  {2, "OK", "OK"},     {3, "Cancel", "OK"},
                          {4, "Cancel", "OK"}, {5, "No", "Yes"}, {6, "Cancel", "OK"}, {7, "OK", "OK"},
                          {8, "OK", "OK"},     {9, "", ""}};
    for (const Case& c : cases) {
        const Shown shown = Open(
            [&](HWND host) {
                return MessageBoxEx(host, "Notice", "The door was opened.", 4, c.buttons, 0, 0);
            },
            IDW_POPWIN_PUBLIC);
        EXPECT_EQ(shown, (Shown{IDW_POPWIN_PUBLIC, "Notice", "The door was opened.", 4, c.buttons, 0, 0,
                                c.first, c.second}));
    }
    ExpectSheets("messagebox_sets");
}

TEST_F(PopWin, MessageBoxExTimeOutClassesGiveTheirSeconds) {
    struct Case {
        int timeout;
        int seconds;
    };
    // Here the caller's 12 seconds are ignored: classes 1, 2 and 3 have fixed times, class 0 has
    // none, and unknown classes such as 5 and -1 fall back to 30. The class itself is stored
    // unchanged, even -1.
    for (const Case c : {Case{0, 0}, Case{1, 30}, Case{2, 55}, Case{3, 60}, Case{5, 30}, Case{-1, 30}}) {
        const Shown shown =
            Open([&](HWND host) { return MessageBoxEx(host, "Notice", "Text", 2, 2, c.timeout, 12); },
                 IDW_POPWIN_PUBLIC);
        EXPECT_EQ(shown.autoclose, c.timeout);
        EXPECT_EQ(shown.seconds, c.seconds) << "class " << c.timeout;
    }
    // Class 4 is the one that takes the seconds from the caller.
    EXPECT_EQ(
        Open([](HWND host) { return MessageBoxEx(host, "Notice", "Text", 2, 2, 4, 12); }, IDW_POPWIN_PUBLIC)
            .seconds,
        12);
}

TEST_F(PopWin, APublicBoxAtATimeAndTheCalendarKindUnderItsOwnId) {
    // Start at -1, so that a refused call, which returns 0, can be told from a call that was never
    // made.
    int second = -1, third = -1;
    Then([&] {
        EXPECT_NE(WLFindWindowByID(IDW_POPWIN_PUBLIC2), 0u);
        EXPECT_EQ(WLFindWindowByID(IDW_POPWIN_PUBLIC), 0u);
        // Both calls are made from inside the open box's loop and have to return at once. Kind 4
        // is refused although its own id is free, and a second kind 7 is refused too.
        second = MessageBoxEx(page, "Notice", "Text", 4, 2, 0, 0);
        third = MessageBoxEx(page, "Notice", "Text", 7, 2, 0, 0);
        EXPECT_EQ(WLGetPopWindowCount(), 1);
        // Closing with 1 makes the outer MessageBoxEx return 1, which sets it apart from the
        // refusals.
        SendNotifyMessage(WLFindWindowByID(IDW_POPWIN_PUBLIC2), MSG_CLOSE, 1, 0);
    });
    EXPECT_EQ(MessageBoxEx(page, "Date", "Text", 7, 2, 0, 0), 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(third, 0);
    // No box is open any more, so these two are refused for their host alone.
    EXPECT_EQ(MessageBoxEx(0, "Notice", "Text", 4, 2, 0, 0), 0);
    EXPECT_EQ(MessageBoxEx(HWND_INVALID, "Notice", "Text", 4, 2, 0, 0), 0);
}

int& StandInCloses() {
    static int n = 0;
    return n;
}
LRESULT PopStandInProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg == MSG_CLOSE) ++StandInCloses();
    return DefaultMainWinProc(h, msg, w, l);
}

TEST_F(PopWin, BoxesCascadeByTheOpenPopWindowsAndTheThirteenthClosesTheOldest) {
    struct Case {
        int open;
        int offset;
    };
    // The offset is 40 pixels for each open pop window and starts over after five: 4 open give
    // 160, 5 give 0, and 12 give 12 % 5 = 2, so 80. In that last case the oldest is asked to
    // close, yet it still counts towards the offset.
    for (const Case c :
         {Case{0, 0}, Case{1, 40}, Case{2, 80}, Case{3, 120}, Case{4, 160}, Case{5, 0}, Case{12, 80}}) {
        StandInCloses() = 0;
        std::vector<HWND> standIns;
        for (int i = 0; i < c.open; ++i) {
            standIns.push_back(guitest::MakeMain(i == 0 ? PopStandInProc : DefaultMainWinProc, {0, 0, 1, 1}));
            // The running ids from 100 keep the entries apart, and the clean-up below removes them
            // by the same ids.
            WLCreateNewWindow(standIns.back(), 100 + i, TYPE_POPWIN);
        }
        RECT rc{};
        Then([&] {
            // The place is read while the box is open; afterwards the window is gone and could not
            // be asked.
            GetWindowRect(WLFindWindowByID(IDW_POPWIN_PUBLIC), &rc);
            Settle();
            SendNotifyMessage(WLFindWindowByID(IDW_POPWIN_PUBLIC), MSG_CLOSE, 0, 0);
        });
        MessageBoxEx(page, "Notice", "Text", 4, 2, 0, 0);
        EXPECT_EQ(rc.left, kBox.left + c.offset) << c.open << " open";
        EXPECT_EQ(rc.top, kBox.top + c.offset) << c.open << " open";
        EXPECT_EQ(StandInCloses(), c.open == MAX_POPWINDOWS ? 1 : 0) << c.open << " open";
        for (int i = 0; i < c.open; ++i) {
            WLDeleteWindow(standIns[i], 100 + i, TYPE_POPWIN);
            guitest::Close(standIns[i]);
        }
    }
}

TEST_F(PopWin, ACountdownBoxEndsWithTwo) {
    std::vector<int> seconds;
    Then([&] {
        // The pointer is used again after the 60 seconds. This holds because the box is still open
        // when its count reaches 0 and closes only on the second after that.
        const auto* box = ZEL_Record<ZEL_MESSAGEBOX>(WLFindWindowByID(IDW_POPWIN_PUBLIC));
        seconds.push_back(box->seconds);
        Hold(60000);
        seconds.push_back(box->seconds);
        Hold(1000);
    });
    // Timer class 3 starts at 60 seconds. A box that runs out returns 2, unlike one closed with 0
    // or 1.
    EXPECT_EQ(MessageBoxEx(page, "Notice", "Text", 4, 0, 3, 0), 2);
    EXPECT_EQ(seconds, (std::vector<int>{60, 0}));
}

TEST_F(PopWin, TheFactoryResetIsConfirmedOnlyByYes) {
    struct Case {
        int tapX;  // 0: no answer
        int want;
    };
    // The pair's buttons, 191 wide, sit at x 28 and 227 of the box, in its bottom row.
    for (const Case c : {Case{kBox.left + 28 + 20, 0}, Case{kBox.left + 227 + 20, 1}, Case{0, 0}}) {
        Then([&] {
            if (c.tapX == 0)
                Hold(30000);
            else
                Tap(c.tapX, kBox.bottom - 20);
        });
        EXPECT_EQ(PopWin_ResetFactory(page, 0, 0), c.want) << c.tapX;
        Hold(400);
    }
}

TEST_F(PopWin, SosAndBusyNeverStack) {
    for (NEWWIN_FUNC f : {PopWin_SOS, PopWin_SystemBusy}) {
        int again = -1;
        Then([&] {
            // Called again from within its own box, the function must return 0 without opening
            // another.
            again = f(page, 1, 0);
            EXPECT_EQ(WLGetPopWindowCount(), 1);
            // The two functions use different window ids, so the box is found as the first pop
            // window instead.
            SendNotifyMessage(WLFindFirstPopWindow(), MSG_CLOSE, 1, 0);
        });
        EXPECT_EQ(f(page, 1, 0), 1);
        EXPECT_EQ(again, 0);
    }
}

TEST_F(PopWin, CleaningLockForbidsTheSaverWhileItShows) {
    const HWND bar = CreateSTBarWnd(HWND_DESKTOP);  // keeps the clean-screen state
    ASSERT_NE(bar, HWND_INVALID);
    int enabled = -1, clean = -1;
    Then([&] {
        enabled = GetScreenSaverEnable();
        clean = GetSTCleanStatus();
        // The lock runs for 60 seconds and closes on the one after, so 61 are enough for it to end
        // by itself with 2.
        Hold(61000);
    });
    EXPECT_EQ(PopWin_CleanScreen(page, 0, 0), 2);
    // Both values were read while the lock was showing; the two checks after them show that
    // closing it puts the saver and the clean state back.
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(clean, 1);
    EXPECT_EQ(GetScreenSaverEnable(), 1);
    EXPECT_EQ(GetSTCleanStatus(), 0);
    guitest::Close(bar);
}

TEST_F(PopWin, EachPairOfAlertTypesKeepsBelowItsLimit) {
    struct Case {
        int lowerCount, higherCount;  // types 1 and 0, or 2 and 3
        // Written for the first pair: 1 stands for the lower type and 0 for the higher. For the
        // second pair the loop turns them into 2 and 3.
        int type;
        int want;
        int lowerAfter, higherAfter;
    };
    // A pair holds 300 together. With 299 there is room and nothing goes. At 150 + 150 one of the
    // lower type is dropped, whichever type is asking. With 300 of the higher type a lower alert
    // is refused with 0, while a higher one displaces one of its own kind. The check makes the
    // room itself but stores nothing.
    const Case cases[] = {
        {0, 299, 1, 1, 0, 299}, {150, 150, 0, 1, 149, 150}, {150, 150, 1, 1, 149, 150},
        {0, 300, 1, 0, 0, 300}, {0, 300, 0, 1, 0, 299},     {300, 0, 0, 1, 299, 0},
    };
    for (const bool firstPair : {true, false}) {
        const int lower = firstPair ? 1 : 2, higher = firstPair ? 0 : 3;
        for (const Case& c : cases) {
            EmptyAlerts();
            for (int i = 0; i < c.lowerCount; ++i) ALERT_PushInfo(lower, "n", "t", 0, 0);
            for (int i = 0; i < c.higherCount; ++i) ALERT_PushInfo(higher, "n", "t", 0, 0);
            const int type = c.type == 1 ? lower : higher;
            EXPECT_EQ(CheckAlertInfoCount(type), c.want)
                << type << " over " << c.lowerCount << "+" << c.higherCount;
            EXPECT_EQ(ALERT_GetCount(lower), c.lowerAfter);
            EXPECT_EQ(ALERT_GetCount(higher), c.higherAfter);
        }
    }
}

TEST_F(PopWin, AFullHistoryRefusesALowerZoneAlertButStillUpdatesTheDialog) {
    const HWND dialog = AlertStandIn();
    // The names are numbered so that the test can see below which alert was dropped.
    for (int i = 0; i < MAX_ALERTS_PER_PAIR; ++i)
        ALERT_PushInfo(0, ("zone " + std::to_string(i)).c_str(), "t", 0, 0);
    PopWin_ZoneAlert(1, "Hall", "Window open");
    Settle();
    EXPECT_EQ(ALERT_GetCount(1), 0);
    EXPECT_EQ(ALERT_GetCount(0), MAX_ALERTS_PER_PAIR);
    // The new alert was not stored, but the dialog is still told its type, 1.
    EXPECT_EQ(Updates(), (std::vector<Update>{{1, 2}}));

    PopWin_ZoneAlert(0, "Garage", "Door open");
    Settle();
    EXPECT_EQ(ALERT_GetCount(0), MAX_ALERTS_PER_PAIR);
    ALERT_INFO info{};
    // Index 0 is the newest alert and the last index the oldest, so "zone 0" is the one that went.
    ASSERT_EQ(ALERT_GetInfo(0, 0, &info), 1);
    EXPECT_STREQ(info.name, "Garage");
    EXPECT_EQ(info.flag, 0);
    ASSERT_EQ(ALERT_GetInfo(0, MAX_ALERTS_PER_PAIR - 1, &info), 1);
    EXPECT_STREQ(info.name, "zone 1") << "the oldest gave way";
    EXPECT_EQ(Updates().back(), (Update{0, 1}));

    // A zone without texts wakes the screen but stores and tells nothing.
    Updates().clear();
    PopWin_ZoneAlert(2, "", "Smoke");
    Settle();
    EXPECT_EQ(ALERT_GetCount(2), 0);
    EXPECT_TRUE(Updates().empty());
    CloseStandIn(dialog);
}

// A security panel's zone entry (types 3 and 4) as the home-automation link stores it.
int StoreZoneEntry(int entry, int type, int zone, char classDigit, const std::string& text) {
    // Entry, type and zone are bytes 6, 7 and 8. In type 3 a zero and the class digit follow, so
    // its text starts at byte 11; in type 4 the text starts at byte 9. The text has no terminator:
    // its end is given by the length passed along.
    std::vector<std::uint8_t> p = {0xF9,
                                   0,
                                   0,
                                   1,
                                   6,
                                   0,
                                   static_cast<std::uint8_t>(entry),
                                   static_cast<std::uint8_t>(type),
                                   static_cast<std::uint8_t>(zone)};
    if (type == 3) p.insert(p.end(), {0, static_cast<std::uint8_t>(classDigit)});
    p.insert(p.end(), text.begin(), text.end());
    return StoreVORNAlarmEntry(p.data(), static_cast<int>(p.size()));
}

TEST_F(PopWin, AZoneAlertTakesItsClassNameAndTextFromTheZoneTable) {
    ResetVORNAlarmTables();
    // Entry 1 takes two messages: type 3 brings zone 4, class '2' and the name, type 4 the text.
    // Both carry the same entry number, and that joins them.
    ASSERT_EQ(StoreZoneEntry(1, 3, 4, '2', "Hall window"), 1);
    ASSERT_EQ(StoreZoneEntry(1, 4, 0, 0, "Window open"), 1);
    ASSERT_EQ(StoreZoneEntry(2, 3, 6, '3', "Cellar"), 1);  // no text: not a zone to tell
    const HWND dialog = AlertStandIn();
    // Zone 6 has a name but no text, and 9 and 33 were never stored; none of them may store an
    // alert or reach the dialog.
    for (const int zone : {6, 9, 33}) PopWin_AlertInfo(0, zone, 0);
    Settle();
    EXPECT_EQ(ALERT_GetTotal(), 0);
    EXPECT_TRUE(Updates().empty());

    // 0x104 has the low byte 4, which is the zone of entry 1. Its class digit '2' makes the alert
    // type 2.
    PopWin_AlertInfo(0, 0x104, 0);  // the zone is the value's low byte
    Settle();
    ALERT_INFO info{};
    ASSERT_EQ(ALERT_GetInfo(2, 0, &info), 1);
    EXPECT_STREQ(info.name, "Hall window");
    EXPECT_STREQ(info.text, "Window open");
    EXPECT_EQ(Updates(), (std::vector<Update>{{2, 2}}));
    CloseStandIn(dialog);
    // The zone tables are global, so they are emptied again for the tests that follow.
    ResetVORNAlarmTables();
}

TEST_F(PopWin, ArmingAlertsAreStoredByKindWithFlagOne) {
    struct Case {
        int kind, faults;
        int type;
        const char* name;
        const char* text;
        int level;
    };
    // The order matters, because the alerts pile up from case to case: the same kind 3 gives level
    // 1 at first and level 2 once type 3 alerts are stored. Kind 4 replaces the given name with
    // its own. The last two cases are chosen by their fault bits, with kinds that name no alert
    // themselves.
    const Case cases[] = {
        {3, 0, 2, "Alarm", "WARNING MESSAGE", 1},
        {1, 0, 3, "Alarm", "INTRUSION MESSAGE", 1},
        {2, 0, 3, "Alarm", "SAFETY MESSAGE", 1},
        {3, 0, 2, "Alarm", "WARNING MESSAGE", 2},  // an intrusion is stored now
        {4, 0, 1, "MISSINGKEY", "MISSINGKEY_CONTENT", 1},
        {0, 0x20000, 2, "Alarm", "POWER MISSING MESSAGE", 2},
        {9, 0x200000, 2, "Alarm", "BATTERY MESSAGE", 2},
    };
    const HWND dialog = AlertStandIn();
    for (const Case& c : cases) {
        Updates().clear();
        PopWin_ArmAlert(0, c.kind, c.faults, "Alarm");
        Settle();
        ALERT_INFO info{};
        ASSERT_EQ(ALERT_GetInfo(c.type, 0, &info), 1) << c.kind;
        EXPECT_STREQ(info.name, c.name);
        EXPECT_STREQ(info.text, c.text);
        EXPECT_EQ(info.flag, 1);
        EXPECT_EQ(Updates(), (std::vector<Update>{{c.type, c.level}})) << c.kind;
    }
    // The cases above left their alerts stored, so the check is for an unchanged total and not for
    // zero.
    const int total = ALERT_GetTotal();
    Updates().clear();
    // Neither kind 0 nor fault bit 0x10 stands for an alert, so nothing is stored and the dialog
    // hears nothing.
    PopWin_ArmAlert(0, 0, 0x10, "Alarm");
    Settle();
    EXPECT_EQ(ALERT_GetTotal(), total);
    EXPECT_TRUE(Updates().empty());
    CloseStandIn(dialog);
}

}  // namespace

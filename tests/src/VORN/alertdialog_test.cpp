// The alarm dialog over a page: the order of its pages, OK acknowledging one alert at a time,
// where a message sits by its length, what an update repaints, and the four pages' looks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "alertInfo.h"
#include "alertstore.h"
#include "desktop.h"
#include "gui_picture.h"
#include "newwin.h"
#include "tile_kit.h"
#include "winlist.h"

using namespace controlstest;

namespace {

// Drives the alarm dialog from inside its own message loop and checks what it paints and what
// stays in the alert store. AlertDialog() returns once the dialog has closed, so a test pushes
// alerts, hands its steps to Then(), which posts a message to a tiny driver window, and then opens
// the dialog. The dialog's loop delivers that message, and the script presses OK and samples
// pixels. The script has to acknowledge the alerts down to the last, or AlertDialog() would not
// return.
constexpr int MSG_ALERT_SCRIPT = MSG_USER + 3;
constexpr int kDialogX = 150, kDialogY = 95;

std::function<void()>& AlertScript() {
    static std::function<void()> script;
    return script;
}
LRESULT AlertDriverProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg == MSG_ALERT_SCRIPT) {
        // Moved into a local first, so the running function stays alive even if the script fills
        // the slot again through Then().
        const std::function<void()> script = std::move(AlertScript());
        if (script) script();
        return 0;
    }
    return DefaultMainWinProc(h, msg, w, l);
}

class AlarmDialog : public TileTest {
protected:
    void SetUp() override {
        TileTest::SetUp();
        for (auto [bmp, file] : {std::pair{&s_alarmIconBitmap, "./res/control/vorn/13_001_alarm_act.png"},
                                 {&s_warmIconBitmap, "./res/control/vorn/13_002_warning_act.png"},
                                 {&s_infoIconBitmap, "./res/control/vorn/13_003_info_act.png"},
                                 {&s_transparentBitmap, "./res/control/blank.png"}})
            LoadBitmapFromFile(HDC_SCREEN, bmp, Root().path(std::string("/usr/app/") + (file + 2)).c_str());
        driver = guitest::MakeMain(AlertDriverProc, {0, 0, 1, 1});
    }
    void TearDown() override {
        guitest::Close(driver);
        for (BITMAP* b : {&s_alarmIconBitmap, &s_warmIconBitmap, &s_infoIconBitmap, &s_transparentBitmap}) {
            // The icons are globals shared with the dialog; clearing the structs leaves no pointer
            // to freed pixels for the next test.
            UnloadBitmap(b);
            *b = BITMAP{};
        }
        TileTest::TearDown();
    }
    // Call it before AlertDialog(): posting just queues the message. There is one slot, so a
    // second call before the script has run replaces it.
    void Then(std::function<void()> script) {
        AlertScript() = std::move(script);
        PostMessage(driver, MSG_ALERT_SCRIPT, 0, 0);
    }
    // The wait after the release covers the change of page, as callers read Body() straight
    // afterwards.
    void Ok() {
        Down(kDialogX + 250, kDialogY + 267);
        Hold(50);
        Up();
        Hold(400);
    }
    // The page colour, in the dialog's body.
    static std::uint32_t Body() { return At(kDialogX + 10, kDialogY + 150); }
    static std::vector<std::uint32_t> Dialog() {
        return guitest::GuiPlanePixels(kDialogX, kDialogY, 500, 290);
    }
    static void Push(int type, const char* name, const char* text, std::uint32_t time = 1765800000) {
        ALERT_PushInfo(type, name, text, time, 1);
    }
    HWND driver = 0;
};

}  // namespace

TEST_F(AlarmDialog, AlarmsComeFirstThenWarningsNewestFirstAndTheLastOkCloses) {
    Push(2, "Cellar", "WARNING MESSAGE");
    Push(3, "Hall", "INTRUSION MESSAGE");
    Push(2, "Garage", "BATTERY MESSAGE");
    std::vector<std::uint32_t> bodies;
    std::vector<std::string> warnings;
    Then([&] {
        Settle();
        bodies.push_back(Body());
        // The first OK removes the type 3 alert and leaves Garage as the newest of type 2; the
        // second removes Garage and leaves Cellar; the third, after the loop, empties the store.
        for (int i = 0; i < 2; ++i) {
            Ok();
            bodies.push_back(Body());
            ALERT_INFO shown{};
            ALERT_GetInfo(2, 0, &shown);
            warnings.push_back(shown.name);
        }
        Ok();
    });
    EXPECT_EQ(AlertDialog(page, 0, 0), 0);
    EXPECT_EQ(bodies, (std::vector<std::uint32_t>{0x650000, 0x283A51, 0x283A51}));
    EXPECT_EQ(warnings, (std::vector<std::string>{"Garage", "Cellar"}));
    EXPECT_EQ(ALERT_GetTotal(), 0);
    EXPECT_EQ(WLFindWindowByID(IDW_ALERT), 0u) << "closed with the last alert";
}

TEST_F(AlarmDialog, ALongerMessageStartsHigherUpToTheTopOfThePage) {
    struct Case {
        int type, length, top;
    };
    // The type counts as well as the length: 120 characters start at 58 for type 3 but at 88 for
    // type 0.
    const Case cases[] = {{3, 120, 58}, {3, 400, 23}, {3, 49, 103}, {2, 100, 58},
                          {2, 200, 23}, {0, 120, 88}, {0, 250, 23}};
    for (const Case& c : cases)
        EXPECT_EQ(ALERT_MessageTop(c.type, c.length), c.top) << c.type << " " << c.length;
}

TEST_F(AlarmDialog, AnUpdateOfLevelTwoRepaintsOnlyTheTimeAndLevelOneTheWholePage) {
    Push(2, "Cellar", "WARNING MESSAGE");
    std::vector<std::uint32_t> bodies;
    Then([&] {
        Settle();
        // The new alert outranks the warning on show, so the body colour tells whether the page
        // was redrawn: 0x283A51 stays after level 2 and becomes 0x650000 after level 1.
        Push(3, "Hall", "SAFETY MESSAGE");
        const HWND dialog = WLFindWindowByID(IDW_ALERT);
        SendMessage(dialog, MSG_ALERT_UPDATE, 3, 2);
        Settle();
        bodies.push_back(Body());
        SendMessage(dialog, MSG_ALERT_UPDATE, 3, 1);
        Settle();
        bodies.push_back(Body());
        Ok();
        Ok();
    });
    AlertDialog(page, 0, 0);
    EXPECT_EQ(bodies, (std::vector<std::uint32_t>{0x283A51, 0x650000}));
}

TEST_F(AlarmDialog, TheFourPagesMatchTheirReferences) {
    Push(1, "MISSINGKEY", "MISSINGKEY_CONTENT");
    Push(0, "Smoke", "Kitchen detector");
    Push(0, "Water", "Bathroom floor");
    Push(0, "Glass", "Living room window", 0);  // no time: no date
    Push(2, "Garage", "BATTERY MESSAGE");
    Push(3, "Hall", "INTRUSION MESSAGE");
    Then([&] {
        for (const char* page : {"alert_alarm", "alert_warning", "alert_general"}) {
            Settle();
            guitest::ExpectPicture(Ref(page), Dialog(), 500, 290, 24, 300);
            Ok();
        }
        // The loop has acknowledged Hall, Garage and Glass; these two remove Water and Smoke, so
        // type 1 comes up last although it was pushed first.
        Ok();
        Ok();
        Settle();
        guitest::ExpectPicture(Ref("alert_missing_key"), Dialog(), 500, 290, 24, 300);
        Ok();
    });
    AlertDialog(page, 0, 0);
    EXPECT_EQ(ALERT_GetTotal(), 0);
}

// The controls in a program that links nothing above them: what the system UI would do for
// their pop windows is not done, and the boxes still open and end as their records say.
#include <gtest/gtest.h>

#include <functional>

#include "controls_fixture.h"
#include "winlist.h"
#include "zel_messagebox_basic.h"

using namespace controlstest;

namespace {

constexpr int MSG_RUN_ALONE_SCRIPT = MSG_USER + 1;

std::function<void()>& AloneScript() {
    static std::function<void()> script;
    return script;
}
LRESULT AloneDriverProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg == MSG_RUN_ALONE_SCRIPT) {
        const std::function<void()> script = std::move(AloneScript());
        if (script) script();
        return 0;
    }
    return DefaultMainWinProc(h, msg, w, l);
}

class ControlsAlone : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ZEL_MessageBox_UIInit(0);
        driver = guitest::MakeMain(AloneDriverProc, {0, 0, 1, 1});
    }
    void TearDown() override {
        guitest::Close(driver);
        ZEL_MessageBox_UIDeInit();
        ControlTest::TearDown();
    }
    // The script runs once the next box's loop has started.
    void Then(std::function<void()> script) {
        AloneScript() = std::move(script);
        PostMessage(driver, MSG_RUN_ALONE_SCRIPT, 0, 0);
    }
    static ZEL_MESSAGEBOXINI Box(int winid, RECT rc) {
        return {.winid = winid, .title = "Notice", .text = "The door was opened.", .kind = 4, .rect = rc};
    }
    HWND driver = 0;
};

// With the system UI's twelve pop windows open (the first box and eleven more), a new box asks
// none of them to close and opens where its record says, not cascaded from the others.
TEST_F(ControlsAlone, ABoxOverAFullScreenOfPopWindowsClosesNoneAndIsNotCascaded) {
    ZEL_MESSAGEBOXINI first = Box(IDW_POPWIN_PUBLIC, {100, 60, 546, 360});
    ZEL_MESSAGEBOXINI newest = Box(IDW_POPWIN_PUBLIC2, {0, 0, 446, 300});
    int newestCode = -1;
    bool firstOpenBeside = false;
    RECT newestRect{};
    Then([&] {
        for (int i = 0; i < 11; ++i) WLCreateNewWindow(driver, 300 + i, TYPE_POPWIN);
        Then([&] {
            Settle();
            firstOpenBeside = WLFindWindowByID(IDW_POPWIN_PUBLIC) != 0;
            GetWindowRect(WLFindWindowByID(IDW_POPWIN_PUBLIC2), &newestRect);
            SendNotifyMessage(WLFindWindowByID(IDW_POPWIN_PUBLIC2), MSG_CLOSE, 1, 0);
        });
        newestCode = ZELMessageBox(page, &newest);
        for (int i = 0; i < 11; ++i) WLDeleteWindow(driver, 300 + i, TYPE_POPWIN);
        SendNotifyMessage(WLFindWindowByID(IDW_POPWIN_PUBLIC), MSG_CLOSE, 1, 0);
    });
    EXPECT_EQ(ZELMessageBox(page, &first), 1) << "the first box ends as the test closes it, not closed for room";
    EXPECT_TRUE(firstOpenBeside);
    EXPECT_EQ(newestCode, 1);
    EXPECT_EQ(newestRect.left, 0);
    EXPECT_EQ(newestRect.top, 0);
}

}  // namespace

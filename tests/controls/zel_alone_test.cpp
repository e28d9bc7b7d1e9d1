// The controls in a program that links nothing above them: what the system UI would do for
// their pop windows is not done, and the boxes still open and end as their records say.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "controls_fixture.h"
#include "modal_script.h"
#include "winlist.h"
#include "zel_messagebox_basic.h"

using namespace controlstest;

namespace {

class ControlsAlone : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ZEL_MessageBox_UIInit(0);
        script = std::make_unique<modaltest::ModalScript>();
    }
    void TearDown() override {
        script.reset();
        ZEL_MessageBox_UIDeInit();
        ControlTest::TearDown();
    }
    // The script runs once the next box's loop has started.
    void Then(std::function<void()> next) { script->Then(std::move(next)); }
    static ZEL_MESSAGEBOXINI Box(int winid, RECT rc) {
        return {.winid = winid, .title = "Notice", .text = "The door was opened.", .kind = 4, .rect = rc};
    }
    std::unique_ptr<modaltest::ModalScript> script;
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
        for (int i = 0; i < 11; ++i) WLCreateNewWindow(script->Window(), 300 + i, TYPE_POPWIN);
        Then([&] {
            Settle();
            firstOpenBeside = WLFindWindowByID(IDW_POPWIN_PUBLIC) != 0;
            GetWindowRect(WLFindWindowByID(IDW_POPWIN_PUBLIC2), &newestRect);
            SendNotifyMessage(WLFindWindowByID(IDW_POPWIN_PUBLIC2), MSG_CLOSE, 1, 0);
        });
        newestCode = ZELMessageBox(page, &newest);
        for (int i = 0; i < 11; ++i) WLDeleteWindow(script->Window(), 300 + i, TYPE_POPWIN);
        SendNotifyMessage(WLFindWindowByID(IDW_POPWIN_PUBLIC), MSG_CLOSE, 1, 0);
    });
    EXPECT_EQ(ZELMessageBox(page, &first), 1)
        << "the first box ends as the test closes it, not closed for room";
    EXPECT_TRUE(firstOpenBeside);
    EXPECT_EQ(newestCode, 1);
    EXPECT_EQ(newestRect.left, 0);
    EXPECT_EQ(newestRect.top, 0);
}

}  // namespace

// The hidden menus' PIN dialog in process: the code typed into its edit and OK pressed, the
// end code, the menu requested from the phone thread (its local port) and the refusal box.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "bus_msg.h"
#include "main.h"
#include "setting_pages_fixture.h"
#include "settings.h"
#include "udp_listener.h"
#include "zel_pincode_basic.h"

using namespace std::chrono_literals;
using settingstest::SettingPages;

namespace pincode_test {

constexpr std::size_t kRequestedWindowAt = 12;  // in a Vallorn private frame: pos, type, window

class PinEntry : public SettingPages {
protected:
    void SetUp() override {
        UsePrivatePorts();
        phone_.emplace(UDP_PORT_PHONE);
        SetSystemProtocol(0);
        SettingPages::SetUp();
        WLCreateNewWindow(page, IDW_SETTINGS, TYPE_FUNCWIN);  // the refusal box's host
    }
    void TearDown() override {
        WLDeleteWindow(page, IDW_SETTINGS, TYPE_FUNCWIN);
        SettingPages::TearDown();
    }
    // Types the text into the dialog's edit and presses OK. The edit takes more than the six
    // positions the keypad fills, so that the comparison itself is tried on longer texts.
    static void Enter(const std::string& text) {
        const HWND dialog = WLFindWindowByID(IDW_PINCODE);
        const HWND edit = GetDlgItem(dialog, IDC_PINCODE_EDIT);
        SendMessage(edit, EM_LIMITTEXT, ZEL_PINCODE_TEXT_SIZE - 1, 0);
        for (const char c : text) SendMessage(edit, MSG_CHAR, GUI_CharMessage(&c, 1), 0);
        SendMessage(dialog, MSG_COMMAND, IDC_PINCODE_OK, 0);
    }
    static void Cancel() { SendMessage(WLFindWindowByID(IDW_PINCODE), MSG_COMMAND, IDC_PINCODE_CANCEL, 0); }
    // The window the phone thread was asked to open; 0 when none was.
    int RequestedWindow(std::chrono::milliseconds wait) {
        const auto got = phone_->receive(wait);
        return got && got->size() > kRequestedWindowAt ? (*got)[kRequestedWindowAt] : 0;
    }
    std::optional<UdpListener> phone_;
};

TEST_F(PinEntry, EachAccessCodeOpensItsMenuAndCancelNone) {
    struct Case {
        const char* code;  // null: Cancel
        int end, window;
    };
    const Case cases[] = {
        {"583914", eEngineerMode, IDW_ENGINEERSETTING}, {"F29461", eTestMode, IDW_TESTMODE}, {nullptr, 0, 0}};
    for (const auto& c : cases) {
        Then([&] { c.code != nullptr ? Enter(c.code) : Cancel(); });
        EXPECT_EQ(PinCodeEntry(page, eTestMode, 0), c.end) << (c.code ? c.code : "Cancel");
        EXPECT_EQ(RequestedWindow(c.window != 0 ? 2s : 200ms), c.window);
        EXPECT_EQ(WLFindWindowByID(IDW_PINCODE), 0);
    }
}

TEST_F(PinEntry, AWrongCodeShowsTheErrorClearsTheEntryAndKeepsTheDialog) {
    for (const char* wrong : {"5839141", "58391", "f29461", "", "583914 "}) {
        std::string shown, left;
        bool stillOpen = false;
        Then([&] {
            Then([&] { shown = AnswerBox(); });  // inside the refusal box
            Enter(wrong);
            stillOpen = WLFindWindowByID(IDW_PINCODE) != 0;
            left = TextOf(Item(IDW_PINCODE, IDC_PINCODE_EDIT));
            Cancel();
        });
        EXPECT_EQ(PinCodeEntry(page, eTestMode, 0), 0) << wrong;
        EXPECT_EQ(shown, "FAIL / ERROR") << wrong;
        EXPECT_TRUE(stillOpen) << wrong;
        EXPECT_EQ(left, "") << wrong;
        EXPECT_EQ(RequestedWindow(200ms), 0) << wrong;
    }
}

TEST_F(PinEntry, ASecondRequestWhileTheDialogIsOpenIsRefused) {
    int second = 0;
    Then([&] {
        second = PinCodeEntry(page, eTestMode, 0);
        Cancel();
    });
    EXPECT_EQ(PinCodeEntry(page, eTestMode, 0), 0);
    EXPECT_EQ(second, -1);
}

TEST_F(PinEntry, ATypeWithoutItsRowHasNoTitleAndItsOkDoesNothing) {
    std::string title;
    bool stillOpen = false;
    Then([&] {
        title = TextOf(Item(IDW_PINCODE, IDC_PINCODE_TITLE));
        Enter("583914");
        stillOpen = WLFindWindowByID(IDW_PINCODE) != 0;
        Cancel();
    });
    EXPECT_EQ(PinCodeEntry(page, eEngineerMode, 0), 0);
    EXPECT_EQ(title, "");
    EXPECT_TRUE(stillOpen);
}

}  // namespace pincode_test

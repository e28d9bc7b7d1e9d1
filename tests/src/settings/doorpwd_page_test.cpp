// The SET DOOR OPEN PASSWORD page in process: the code typed into its edit and OK pressed, what
// the configuration then holds and what went to the bus's send thread.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "bus_msg.h"
#include "doorpwd_setting.h"
#include "main.h"
#include "phone.h"
#include "setting_pages_fixture.h"
#include "systemConfig.h"
#include "udp_listener.h"
#include "zel_checkbutton_basic.h"

using namespace std::chrono_literals;
using settingstest::SettingPages;

namespace doorpwd_page_test {

using Bytes = std::vector<int>;

// Sets up a master station with a listener on the port the page's bus messages go to. Tests
// alternate RunPage, which drives one visit to the page, with DoorCodesSent, which empties the
// listener, so messages of one case don't count towards the next.
class DoorPwdPage : public SettingPages {
protected:
    // The listener must take its port after UsePrivatePorts and before a page can send. The slave
    // flag is cleared because a slave's page has no edit and its OK stores nothing.
    void SetUp() override {
        UsePrivatePorts();
        uart_.emplace(UDP_PORT_UARTSND);
        SetSystemProtocol(1);
        SettingPages::SetUp();
        UpdateLocalInfo([](LOCAL_INFO_S& li) { li.IsSlaveFlag = 0; });
    }
    void TearDown() override {
        SettingPages::TearDown();
        SetSystemProtocol(0);
    }
    // Sets the switch and the edit on the open page and presses OK; the box it raised ("" when
    // none) is closed. The console output while the page ran is kept in `console`.
    std::string RunPage(int on, const char* typed) {
        std::string box;
        // The script is queued before DoorPwdSetting is called and finds the opened page by its
        // id. The inner `page` hides the fixture's member of the same name, which is the window
        // handed to DoorPwdSetting.
        Then([&] {
            const HWND page = WLFindWindowByID(IDW_DOORPASSWORD);
            SetCBCheckStatus(page, IDC_DOORPWD_SWITCH, on);
            SendMessage(page, MSG_COMMAND, IDC_DOORPWD_SWITCH, on);
            if (typed != nullptr) SetWindowText(GetDlgItem(page, IDC_DOORPWD_EDIT), typed);
            // Queued before OK is pressed, because the box comes up while that SendMessage is
            // still running and has to be answered from inside it.
            Then([&] { box = AnswerBox(); });
            SendMessage(page, MSG_COMMAND, IDC_DOORPWD_OK, 0);
            Settle();
            if (WLFindWindowByID(IDW_DOORPASSWORD) != 0) SendMessage(page, MSG_CLOSE, 0, 0);
        });
        // The capture spans the whole visit, including the Settle after it, so that the caller can
        // check the code was not printed.
        testing::internal::CaptureStdout();
        DoorPwdSetting(page, 0, 0);
        Settle();
        console = testing::internal::GetCapturedStdout();
        return box;
    }
    // The data of each order-15 message sent since the last call.
    std::vector<Bytes> DoorCodesSent() {
        std::vector<Bytes> out;
        // The loop ends once 400 ms pass without a datagram, so a call takes at least that long
        // even when nothing was sent.
        while (auto d = uart_->receive(400ms)) {
            CALL_MSG_EX_S m{};
            // A datagram shorter than the struct leaves the remaining fields zero; a longer one is
            // cut off at the struct's size.
            std::copy_n(d->begin(), std::min(d->size(), sizeof m), reinterpret_cast<std::uint8_t*>(&m));
            if (m.order == 15) out.emplace_back(m.data.begin(), m.data.begin() + m.len);
        }
        return out;
    }
    std::string console;

private:
    // Optional so that it can be built in SetUp, once the private ports are in place.
    std::optional<UdpListener> uart_;
};

TEST_F(DoorPwdPage, AnAcceptedCodeIsStoredAndSentTwice) {
    struct Case {
        int on;
        const char* typed;  // null: the edit as the page filled it
        Bytes sent;
        const char* stored;
    };
    // The data is 2, the switch, then the digits packed two to a byte and filled up with F to four
    // bytes: "123" gives 12 3F FF FF. Switched off, it is just {2, 0}. Row order matters: the last
    // row relies on the "555" stored by the row before it.
    const Case cases[] = {
        {1, "123", {2, 1, 0x12, 0x3F, 0xFF, 0xFF}, "123"},
        {1, "12345678", {2, 1, 0x12, 0x34, 0x56, 0x78}, "12345678"},
        {1, "4711", {2, 1, 0x47, 0x11, 0xFF, 0xFF}, "4711"},
        {0, "555", {2, 0}, "555"},  // off: the code is still kept for a later switch-on
        {1, nullptr, {2, 1, 0x55, 0x5F, 0xFF, 0xFF}, "555"},  // unchanged: the stored code
    };
    for (const Case& c : cases) {
        const std::string label = c.typed != nullptr ? c.typed : "(stored)";
        EXPECT_EQ(RunPage(c.on, c.typed), "") << label;
        EXPECT_EQ(DoorCodesSent(), (std::vector<Bytes>{c.sent, c.sent})) << label;
        EXPECT_STREQ(GetOutDoorUnlockPwd(), c.stored) << label;
        EXPECT_EQ(GetOutDoorStationsStatus(), c.on) << label;
        EXPECT_EQ(console.find(c.stored), std::string::npos) << label << ": " << console;
    }
}

TEST_F(DoorPwdPage, AnythingButThreeToEightDigitsIsRefusedAndNothingChanges) {
    ASSERT_EQ(SetOutDoorUnlockPwd("2468"), 1);
    ASSERT_EQ(SetOutDoorStationsStatus(1), 1);
    for (const int on : {1, 0}) {
        // "12a4" and "12 45" have an allowed length and fail on their characters alone. The empty
        // string is not null, so RunPage really clears the edit instead of leaving the stored code
        // in it.
        for (const char* typed : {"12", "", "1", "12a4", "12 45"}) {
            EXPECT_EQ(RunPage(on, typed), "ERROR / Please enter password between 3-8 digits.") << typed;
            EXPECT_TRUE(DoorCodesSent().empty()) << typed;
            EXPECT_STREQ(GetOutDoorUnlockPwd(), "2468") << typed;
            EXPECT_EQ(GetOutDoorStationsStatus(), 1) << typed;
        }
    }
}

TEST_F(DoorPwdPage, TheEditHoldsTheStoredCodeMaskedAndFollowsTheSwitch) {
    ASSERT_EQ(SetOutDoorUnlockPwd("90817263"), 1);
    for (const int stored : {0, 1}) {
        ASSERT_EQ(SetOutDoorStationsStatus(stored), 1);
        std::string shown;
        bool masked = false, enabledAtOpen = false, enabledAfterToggle = false;
        Then([&] {
            const HWND page = WLFindWindowByID(IDW_DOORPASSWORD);
            const HWND edit = GetDlgItem(page, IDC_DOORPWD_EDIT);
            shown = TextOf(edit);
            masked = (GetWindowStyle(edit) & ES_PASSWORD) != 0;
            enabledAtOpen = IsWindowEnabled(edit) != 0;
            // The check box itself is not touched here: the command with the new state must be
            // enough to switch the edit.
            SendMessage(page, MSG_COMMAND, IDC_DOORPWD_SWITCH, 1 - stored);
            enabledAfterToggle = IsWindowEnabled(edit) != 0;
            SendMessage(page, MSG_COMMAND, IDC_DOORPWD_BACK, 0);
        });
        DoorPwdSetting(page, 0, 0);
        Settle();
        EXPECT_EQ(shown, "90817263");
        EXPECT_TRUE(masked);
        EXPECT_EQ(enabledAtOpen, stored != 0);
        EXPECT_EQ(enabledAfterToggle, stored == 0);
        EXPECT_TRUE(DoorCodesSent().empty());  // Back sends nothing
    }
}

TEST_F(DoorPwdPage, ASlaveStationsOkOnlyCloses) {
    UpdateLocalInfo([](LOCAL_INFO_S& li) { li.IsSlaveFlag = 1; });
    ASSERT_EQ(SetOutDoorUnlockPwd("2468"), 1);
    // Starts as true so that a script that did not run fails the test.
    bool hasEdit = true;
    Then([&] {
        const HWND page = WLFindWindowByID(IDW_DOORPASSWORD);
        hasEdit = GetDlgItem(page, IDC_DOORPWD_EDIT) != 0;
        SendMessage(page, MSG_COMMAND, IDC_DOORPWD_OK, 0);
    });
    DoorPwdSetting(page, 0, 0);
    Settle();
    EXPECT_FALSE(hasEdit);
    EXPECT_EQ(WLFindWindowByID(IDW_DOORPASSWORD), 0);
    EXPECT_TRUE(DoorCodesSent().empty());
    EXPECT_STREQ(GetOutDoorUnlockPwd(), "2468");
}

}  // namespace doorpwd_page_test

// The settings menu in process: its rows by protocol, "Adjust…" or a quick second tap opening
// the page of the selected row, the update row without a package, and the language page asked
// for on the open menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "main.h"
#include "newwin.h"
#include "setting_pages_fixture.h"
#include "settings.h"
#include "systemConfig.h"

using settingstest::SettingPages;

namespace settings_menu_test {

// Runs the settings menu modally and checks which rows it lists and which page each way of opening
// leads to. Scripts act on the open menu by selecting rows, sending the button's command or
// sending list click notifications. A page opened from the menu is modal too, so a second script
// is queued beforehand to note its window and close it. The row numbers used depend on the
// protocol and on whether the auto unlock row is offered.
enum : int { kAdjust = 9052, kList = 9054 };

class SettingsMenu : public SettingPages {
protected:
    void TearDown() override {
        // The protocol is process-wide, and some tests switch it to 1.
        SetSystemProtocol(0);
        SettingPages::TearDown();
    }
    // Runs the menu and `act` inside it.
    void Open(const std::function<void(HWND menu, HWND list)>& act) {
        // Queued first, because Settings runs the menu's loop and returns only once this script
        // has closed the menu.
        Then([&] {
            const HWND menu = WLFindWindowByID(IDW_SETTINGS);
            act(menu, GetDlgItem(menu, kList));
            SendMessage(menu, MSG_CLOSE, 0, 0);
        });
        Settings(page, 0, 0);
        Settle();
    }
};

TEST_F(SettingsMenu, RowsFollowTheProtocol) {
    SetEngineerAutoUnlockStatus(1);
    struct Case {
        int protocol;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> common{"Auto Unlock",    "Display Settings", "Date and Time",
                                          "Camera List",    "Language",         "Setup",
                                          "Firmware Update"};
    std::vector<std::string> vallorn{"Audio Settings"},
        keltix{"Intercom setting", "Switch Actuator",        "Program Button", "Leave Home Management",
               "Voice Message",    "Set Door Open Password", "Blacklist",      "Audio Settings"};
    // The common rows follow the protocol's own, giving 1 + 7 = 8 rows for protocol 0 and 8 + 7 =
    // 15 for protocol 1.
    vallorn.insert(vallorn.end(), common.begin(), common.end());
    keltix.insert(keltix.end(), common.begin(), common.end());
    for (const Case& c : {Case{0, vallorn}, Case{1, keltix}}) {
        SetSystemProtocol(c.protocol);
        std::vector<std::string> rows;
        Open([&](HWND, HWND list) {
            // The cells are copied while the menu is open, because the list is gone once Open
            // returns.
            for (int r = 0; r < Rows(list); ++r) rows.push_back(Cell(list, r, 0));
        });
        EXPECT_EQ(rows, c.rows) << "protocol " << c.protocol;
    }
    // A custom version, or the engineer's switch off, has no auto unlock to offer.
    for (const auto& [custom, engineer] : {std::pair{1, 1}, std::pair{0, 0}}) {
        SetSystemProtocol(0);
        SetCustomVersionFlag(custom);
        SetEngineerAutoUnlockStatus(engineer);
        std::vector<std::string> rows;
        Open([&](HWND, HWND list) {
            for (int r = 0; r < Rows(list); ++r) rows.push_back(Cell(list, r, 0));
        });
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "Auto Unlock"), 0) << custom << engineer;
        // One fewer than the 8 rows above: the entry is left out and the rows after it move up.
        EXPECT_EQ(rows.size(), 7u);
    }
    // TearDown restores only the protocol, so these two flags are put back here.
    SetCustomVersionFlag(0);
    SetEngineerAutoUnlockStatus(1);
}

TEST_F(SettingsMenu, AdjustOpensThePageOfTheSelectedRow) {
    SetSystemProtocol(1);
    SetEngineerAutoUnlockStatus(1);
    struct Case {
        int row;
        int window;  // 0: nothing opens
    };
    // With protocol 1 the eight rows of its own take 0 to 7, so the common ones start at 8: "Auto
    // Unlock" is 8, "Date and Time" 10, "Camera List" 11, "Language" 12 and "Firmware Update" 14.
    // A new or moved row shifts these numbers.
    for (const Case& c : {Case{0, IDW_INTERCOM}, Case{1, IDW_RELAYSETTING}, Case{2, IDW_PROGRAMKEY},
                          Case{8, IDW_AUTOUNLOCK}, Case{10, IDW_TIMESETTING}, Case{11, IDW_MONITORSETTING},
                          Case{12, IDW_LANGUAGESETTING}, Case{3, IDW_LEAVEHOME}, Case{14, 0}}) {
        SCOPED_TRACE(c.row);
        bool opened = false;
        Open([&](HWND menu, HWND list) {
            SendMessage(list, LVM_SELECTITEM, static_cast<WPARAM>(c.row), 0);
            // A script queued for a page that never opens would wait and run in the next modal
            // window instead.
            if (c.window != 0)
                Then([&] {
                    opened = WLFindWindowByID(c.window) != 0;
                    SendMessage(WLFindWindowByID(c.window), MSG_CLOSE, 0, 0);
                });
            SendMessage(menu, MSG_COMMAND, kAdjust, 0);
        });
        EXPECT_EQ(opened, c.window != 0);
    }
}

TEST_F(SettingsMenu, ASecondTapOnTheSameRowWithin599MsOpensIt) {
    SetSystemProtocol(0);
    // The two values sit on either side of the limit: 599 ms still counts as a second tap, 600 ms
    // does not.
    for (const int apartMs : {599, 600}) {
        bool opened = false;
        Open([&](HWND, HWND list) {
            Then([&] {
                opened = WLFindWindowByID(IDW_TIMESETTING) != 0;
                if (opened) SendMessage(WLFindWindowByID(IDW_TIMESETTING), MSG_CLOSE, 0, 0);
            });
            // Row 3 with protocol 0, counting "Audio Settings", "Auto Unlock" and "Display
            // Settings" before it. Without the auto unlock row it would be row 2.
            SendMessage(list, LVM_SELECTITEM, 3, 0);  // "Date and Time"
            NotifyParentEx(list, kList, LVN_ITEMCLK, 0);
            // The time between the taps comes from advancing the test clock, so the boundary is
            // exact to the millisecond.
            guitest::Advance(static_cast<std::uint64_t>(apartMs));
            NotifyParentEx(list, kList, LVN_ITEMCLK, 0);
            Settle();
        });
        EXPECT_EQ(opened, apartMs == 599) << apartMs;
    }
}

TEST_F(SettingsMenu, WithoutAPackageTheUpdateRowIsDisabledAndOpensNothing) {
    SetSystemProtocol(0);
    std::string caption;
    bool enabled = true;
    Open([&](HWND menu, HWND list) {
        // The update row is the last one under either protocol, so it is found without a fixed
        // number.
        const int last = Rows(list) - 1;
        SendMessage(list, LVM_SELECTITEM, static_cast<WPARAM>(last), 0);
        // Two clicks with no time between them are a quick second tap, which on other rows would
        // open a page.
        NotifyParentEx(list, kList, LVN_ITEMCLK, 0);
        NotifyParentEx(list, kList, LVN_ITEMCLK, 0);
        Settle();
        caption = TextOf(GetDlgItem(menu, kAdjust));
        enabled = IsWindowEnabled(GetDlgItem(menu, kAdjust));
    });
    EXPECT_EQ(caption, "Updating");
    EXPECT_FALSE(enabled);
    EXPECT_EQ(GetUpdateFirmwareFlag(), 0);
}

TEST_F(SettingsMenu, AskedForTheLanguageTheOpenMenuOpensItsPage) {
    SetSystemProtocol(0);
    struct Case {
        int type;
        bool opens;
    };
    // Only the two language requests open the page; type 1 stands for a call that must leave the
    // menu as it is.
    for (const Case& c : {Case{LANGUAGE_AFTER_RESET, true}, Case{LANGUAGE_ASKED, true}, Case{1, false}}) {
        bool opened = false;
        Open([&](HWND menu, HWND) {
            if (c.opens)
                Then([&] {
                    opened = WLFindWindowByID(IDW_LANGUAGESETTING) != 0;
                    SendMessage(WLFindWindowByID(IDW_LANGUAGESETTING), MSG_CLOSE, 0, 0);
                });
            // Called from inside the open menu's loop, so the request meets a menu that is already
            // running.
            Settings(menu, c.type, 0);
        });
        EXPECT_EQ(opened, c.opens) << c.type;
    }
}

}  // namespace settings_menu_test

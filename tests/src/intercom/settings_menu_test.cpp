// The settings menu in process: its rows by protocol, and "Adjust…" opening the page of the
// selected row (the pages that exist) or nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main.h"
#include "newwin.h"
#include "settings.h"
#include "setting_pages_fixture.h"
#include "systemConfig.h"

using settingstest::SettingPages;

namespace settings_menu_test {

enum : int { kAdjust = 9052, kList = 9054 };

class SettingsMenu : public SettingPages {
protected:
    void TearDown() override {
        SetSystemProtocol(0);
        SettingPages::TearDown();
    }
    // Runs the menu and `act` inside it.
    void Open(const std::function<void(HWND menu, HWND list)>& act) {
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
    const std::vector<std::string> common{"Auto Unlock", "Display Settings", "Date and Time", "Camera List",
                                          "Language",    "Setup",            "Firmware Update"};
    std::vector<std::string> vallorn{"Audio Settings"}, keltix{"Intercom setting", "Switch Actuator",
                                                                "Program Button",   "Leave Home Management",
                                                                "Voice Message",    "Set Door Open Password",
                                                                "Blacklist",        "Audio Settings"};
    vallorn.insert(vallorn.end(), common.begin(), common.end());
    keltix.insert(keltix.end(), common.begin(), common.end());
    for (const Case& c : {Case{0, vallorn}, Case{1, keltix}}) {
        SetSystemProtocol(c.protocol);
        std::vector<std::string> rows;
        Open([&](HWND, HWND list) {
            for (int r = 0; r < Rows(list); ++r) rows.push_back(Cell(list, r, 0));
        });
        EXPECT_EQ(rows, c.rows) << "protocol " << c.protocol;
    }
}

TEST_F(SettingsMenu, AdjustOpensThePageOfTheSelectedRow) {
    SetSystemProtocol(1);
    SetEngineerAutoUnlockStatus(1);
    struct Case {
        int row;
        int window;  // 0: nothing opens
    };
    for (const Case& c : {Case{0, IDW_INTERCOM}, Case{1, IDW_RELAYSETTING}, Case{2, IDW_PROGRAMKEY},
                          Case{8, IDW_AUTOUNLOCK}, Case{11, IDW_MONITORSETTING}, Case{3, 0}, Case{10, 0}}) {
        SCOPED_TRACE(c.row);
        bool opened = false;
        Open([&](HWND menu, HWND list) {
            SendMessage(list, LVM_SELECTITEM, static_cast<WPARAM>(c.row), 0);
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

}  // namespace settings_menu_test

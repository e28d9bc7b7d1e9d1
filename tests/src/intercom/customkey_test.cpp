// The programmable key in process: the page's rows built from the two lists, the stored row shown
// and stored again by "OK", and the action a stored row means for the key.
#include "customkey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phonewin.h"
#include "setting_pages_fixture.h"
#include "systemConfig.h"
#include "zel_scrollbar_basic.h"

using settingstest::SettingPages;

namespace customkey_test {

enum : int { kOk = 10771, kList = 10772, kScroll = 10773 };

class ProgramKey : public SettingPages {
protected:
    void TearDown() override {
        SetCustomKeyIndex(0);
        SettingPages::TearDown();
    }
    // Runs the page, lets `act` look at it, and closes it unless `act` did.
    void Open(const std::function<void(HWND page, HWND list)>& act) {
        Then([&] {
            const HWND dlg = WLFindWindowByID(IDW_PROGRAMKEY);
            act(dlg, GetDlgItem(dlg, kList));
            SendMessage(dlg, MSG_CLOSE, 0, 0);
        });
        CustomKeySetting(page, 0, 0);
        Settle();
    }
};

TEST_F(ProgramKey, RowsFollowTheListsAndEachMeansItsAction) {
    ASSERT_EQ(CallOut_AddRecord(12, 0, nullptr), 1);
    ASSERT_EQ(CallOut_AddRecord(0, 1, "Internal"), 1);
    ASSERT_EQ(Relay_AddRecord(5, 0, nullptr), 1);
    std::vector<std::string> rows;
    Open([&](HWND, HWND list) {
        for (int r = 0; r < Rows(list); ++r) rows.push_back(Cell(list, r, 0));
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"Release 2nd-lock ", "Call Guard Unit", "Intercom 1",
                                              "Internal", "Actuator 1", "None"}));
    struct Case {
        int index;
        int result, kind, address, calltype;
    };
    for (const Case& c : {Case{0, 1, 0, 0, -1}, Case{1, 1, 1, 0, -1}, Case{2, 1, 2, 12, 0},
                          Case{3, 1, 2, 0, 1}, Case{4, 1, 3, 5, -1}, Case{5, 1, 4, 0, -1},
                          Case{6, 0, -1, -1, -1}, Case{0x7FFFFFFF, 0, -1, -1, -1}}) {
        SCOPED_TRACE(c.index);
        SetCustomKeyIndex(c.index);
        CUSTOM_KEY_ACTION action{-1, -1, -1};
        EXPECT_EQ(GetCustomKeyAction(&action), c.result);
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.address, c.address);
        EXPECT_EQ(action.calltype, c.calltype);
    }
    EXPECT_EQ(GetCustomKeyAction(nullptr), 0);
}

TEST_F(ProgramKey, WithEmptyListsTheThirdRowIsNone) {
    SetCustomKeyIndex(2);
    CUSTOM_KEY_ACTION action{};
    ASSERT_EQ(GetCustomKeyAction(&action), 1);
    EXPECT_EQ(action.kind, 4);
}

TEST_F(ProgramKey, TheStoredRowOpensInViewAndOkStoresTheChosenOne) {
    for (int a = 1; a <= 10; ++a) ASSERT_EQ(CallOut_AddRecord(a, 0, nullptr), 1);
    SetCustomKeyIndex(7);
    int selected = -1, first = -1;
    Open([&](HWND page, HWND list) {
        selected = SelectedRow(list);
        first = ZEL_Record<ZEL_SCROLLBAR>(GetDlgItem(page, kScroll))->cur_item;
        SendMessage(list, LVM_SELECTITEM, 9, 0);
        SendMessage(page, MSG_COMMAND, kOk, 0);
    });
    EXPECT_EQ(selected, 7);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(GetCustomKeyIndex(), 9);

    SetCustomKeyIndex(40);  // past the rows: the first is selected, nothing stored until "OK"
    Open([&](HWND, HWND list) { selected = SelectedRow(list); });
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(GetCustomKeyIndex(), 40);
}

}  // namespace customkey_test

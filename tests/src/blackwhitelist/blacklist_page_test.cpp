// The BLACKLIST page and its Add dialog in process: what the rows show when the list's file
// cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "blacklist_ui.h"
#include "blackwhitelist.h"
#include "list_page_view.h"
#include "setting_pages_fixture.h"

using settingstest::SettingPages;

namespace blacklist_page_test {

constexpr const char* kFile = "/usr/mnt/userdata/blackwhitelist/blacklist.dat";

class BlackListSaves : public SettingPages {
protected:
    void SetUp() override {
        SettingPages::SetUp();
        BWListDeInit();
        ASSERT_EQ(BWListInit(), 1);
    }
    // The list's file cannot be replaced while a folder stands in its place.
    static void BlockTheFile() {
        const std::string file = controlstest::Root().path(kFile);
        std::filesystem::remove(file);
        std::filesystem::create_directories(file + "/blocked");
    }
    // The rows' room column.
    static std::vector<std::string> Rooms(HWND list) {
        std::vector<std::string> rooms;
        for (int r = 0; r < Rows(list); ++r) rooms.push_back(Cell(list, r, 1));
        return rooms;
    }
};

TEST_F(BlackListSaves, AFailedAddSaysInsufficientMemoryAndAddsNoRow) {
    ASSERT_EQ(BWList_AddOne(TYPE_BLACKLIST, "12"), 1);
    BlockTheFile();
    std::string box;
    bool dialogOpen = true;
    std::vector<std::string> rooms;
    Then([&] {
        const HWND page = WLFindWindowByID(IDW_BLACKLIST);
        Then([&] {
            const HWND dlg = WLFindWindowByID(IDW_BLACKLIST_ADD);
            SetWindowText(GetDlgItem(dlg, 10026), "007");
            Then([&] { box = AnswerBox(); });
            SendMessage(dlg, MSG_COMMAND, IDC_BLACKLIST_ENTRY_OK, 0);
            Settle();
        });
        SendMessage(page, MSG_COMMAND, IDC_BLACKLIST_ADD, 0);
        Settle();
        dialogOpen = WLFindWindowByID(IDW_BLACKLIST_ADD) != 0;
        rooms = Rooms(GetDlgItem(page, IDC_BLACKLIST_LIST));
        SendMessage(page, MSG_CLOSE, 0, 0);
    });
    BlackListSetting(page, 0);
    Settle();
    EXPECT_EQ(box, "NOTICE / Insufficient memory!");
    EXPECT_FALSE(dialogOpen);
    EXPECT_EQ(rooms, (std::vector<std::string>{"012"}));
    EXPECT_EQ(BWListGetTotal(TYPE_BLACKLIST), 1);
}

TEST_F(BlackListSaves, AFailedDeleteSaysInsufficientMemoryAndKeepsItsRow) {
    for (const char* room : {"3", "2", "1"}) ASSERT_EQ(BWList_AddOne(TYPE_BLACKLIST, room), 1);
    BlockTheFile();
    std::string question, notice;
    std::vector<std::string> rooms;
    int selected = -1;
    Then([&] {
        const HWND page = WLFindWindowByID(IDW_BLACKLIST);
        const HWND list = GetDlgItem(page, IDC_BLACKLIST_LIST);
        SendMessage(list, LVM_SELECTITEM, 1, 0);
        // The notice comes once the question has closed.
        int tries = 0;
        std::function<void()> answerNotice = [&] {
            const auto* box = ZEL_Record<ZEL_MESSAGEBOX>(WLFindWindowByID(IDW_POPWIN_PUBLIC));
            if (box != nullptr && std::string(box->title) == "NOTICE")
                notice = AnswerBox();
            else if (++tries < 100)
                Then(answerNotice);
        };
        Then([&] {
            question = AnswerBox();
            Then(answerNotice);
        });
        SendMessage(page, MSG_COMMAND, IDC_BLACKLIST_DELETE, 0);
        Settle();
        rooms = Rooms(list);
        selected = SelectedRow(list);
        SendMessage(page, MSG_CLOSE, 0, 0);
    });
    BlackListSetting(page, 0);
    Settle();
    EXPECT_EQ(question, "WARNING / Delete it?");
    EXPECT_EQ(notice, "NOTICE / Insufficient memory!");
    EXPECT_EQ(rooms, (std::vector<std::string>{"001", "002", "003"}));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(BWListGetTotal(TYPE_BLACKLIST), 3);
}

TEST_F(BlackListSaves, AfterADeletionTheListShowsTheRowsLeftWithTheSelectionInViewAndTheBarInStep) {
    for (const controlstest::ListDeletion& c : controlstest::kListDeletions) {
        BWList_DelAll(TYPE_BLACKLIST);
        for (int room = c.rows; room >= 1; --room)
            ASSERT_EQ(BWList_AddOne(TYPE_BLACKLIST, std::to_string(room).c_str()), 1);
        controlstest::ListPageView view;
        int deleted = -1;
        Then([&] {
            const HWND page = WLFindWindowByID(IDW_BLACKLIST);
            const HWND list = GetDlgItem(page, IDC_BLACKLIST_LIST);
            controlstest::TapRowToDelete(c, [&](POINT p) { Tap(p.x, p.y); });
            deleted = SelectedRow(list);
            Then([] { AnswerBox(1); });
            SendMessage(page, MSG_COMMAND, IDC_BLACKLIST_DELETE, 0);
            Settle();
            view = controlstest::ViewOf(list, GetDlgItem(page, IDC_BLACKLIST_SCROLL));
            SendMessage(page, MSG_CLOSE, 0, 0);
        });
        BlackListSetting(page, 0);
        Settle();
        // The row before the deleted one, the new first row for the first.
        controlstest::ExpectListAfterDeletion(
            view, c.rows, std::max(deleted - 1, 0),
            std::to_string(c.rows) + " rows, row " + std::to_string(deleted));
    }
}

TEST_F(BlackListSaves, TypedLeadingZerosAreKeptAndMatchTheRoomsNumber) {
    Then([&] {
        const HWND page = WLFindWindowByID(IDW_BLACKLIST);
        Then([&] {
            const HWND dlg = WLFindWindowByID(IDW_BLACKLIST_ADD);
            SetWindowText(GetDlgItem(dlg, 10026), "007");
            SendMessage(dlg, MSG_COMMAND, IDC_BLACKLIST_ENTRY_OK, 0);
        });
        SendMessage(page, MSG_COMMAND, IDC_BLACKLIST_ADD, 0);
        Settle();
        SendMessage(page, MSG_CLOSE, 0, 0);
    });
    BlackListSetting(page, 0);
    Settle();
    char room[10] = "";
    ASSERT_EQ(GetBWDepartmentNO(TYPE_BLACKLIST, 0, room), 1);
    EXPECT_STREQ(room, "007");
    EXPECT_EQ(BWListAllowCallIn("7"), 0);
    EXPECT_EQ(BWListAllowCallIn("8"), 1);
}

}  // namespace blacklist_page_test

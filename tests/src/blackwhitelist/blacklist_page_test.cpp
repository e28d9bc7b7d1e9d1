// The BLACKLIST page and its Add dialog in process: what the rows and the notice show when the
// list's file cannot be read or written, or the flash is full.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "blacklist_ui.h"
#include "blackwhitelist.h"
#include "list_page_view.h"
#include "refused_reads.h"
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
    static void UnblockTheFile() { std::filesystem::remove_all(controlstest::Root().path(kFile)); }
    // The rows' room column.
    static std::vector<std::string> Rooms(HWND list) {
        std::vector<std::string> rooms;
        for (int r = 0; r < Rows(list); ++r) rooms.push_back(Cell(list, r, 1));
        return rooms;
    }
    // Why a change was not kept, in the notice the page shows.
    struct Reason {
        const char* what;
        std::function<void()> make;
        std::string notice;
    };
    static std::vector<Reason> Reasons() {
        return {
            {"the file cannot be written", BlockTheFile, "NOTICE / The list could not be read or saved!"},
            {"the flash is full",
             [] {
                 BlockTheFile();
                 controlstest::Root().write("sim/capacity", "/usr/mnt 134217728 1000000\n");
             },
             "NOTICE / Insufficient memory!"},
        };
    }
    // A list of these rooms (the last one first), then the reason why the next change fails.
    static void ListThen(const std::vector<const char*>& rooms, const Reason& reason) {
        BWListDeInit();
        UnblockTheFile();
        ASSERT_EQ(BWListInit(), 1);
        for (const char* room : rooms) ASSERT_EQ(BWList_AddOne(TYPE_BLACKLIST, room), 1);
        reason.make();
    }
    // What the page shows when the room is typed into its Add dialog and confirmed.
    struct AddSeen {
        std::string box;  // the notice, answered
        bool dialogOpen = true;
        std::vector<std::string> rooms;
    };
    AddSeen AddOnThePage(const char* room) {
        AddSeen seen;
        Then([&] {
            const HWND page = WLFindWindowByID(IDW_BLACKLIST);
            Then([&] {
                const HWND dlg = WLFindWindowByID(IDW_BLACKLIST_ADD);
                SetWindowText(GetDlgItem(dlg, 10026), room);
                Then([&] { seen.box = AnswerBox(); });
                SendMessage(dlg, MSG_COMMAND, IDC_BLACKLIST_ENTRY_OK, 0);
                Settle();
            });
            SendMessage(page, MSG_COMMAND, IDC_BLACKLIST_ADD, 0);
            Settle();
            seen.dialogOpen = WLFindWindowByID(IDW_BLACKLIST_ADD) != 0;
            seen.rooms = Rooms(GetDlgItem(page, IDC_BLACKLIST_LIST));
            SendMessage(page, MSG_CLOSE, 0, 0);
        });
        BlackListSetting(page, 0);
        Settle();
        return seen;
    }
    void TearDown() override {
        std::filesystem::remove(controlstest::Root().path("sim/capacity"));
        UnblockTheFile();
        SettingPages::TearDown();
    }
};

TEST_F(BlackListSaves, AFailedAddSaysWhyAndAddsNoRow) {
    for (const Reason& reason : Reasons()) {
        SCOPED_TRACE(reason.what);
        ASSERT_NO_FATAL_FAILURE(ListThen({"12"}, reason));
        const AddSeen seen = AddOnThePage("007");
        EXPECT_EQ(seen.box, reason.notice);
        EXPECT_FALSE(seen.dialogOpen);
        EXPECT_EQ(seen.rooms, (std::vector<std::string>{"012"}));
        EXPECT_EQ(BWListGetTotal(TYPE_BLACKLIST), 1);
        std::filesystem::remove(controlstest::Root().path("sim/capacity"));
    }
}

TEST_F(BlackListSaves, AFailedDeleteSaysWhyAndKeepsItsRow) {
    for (const Reason& reason : Reasons()) {
        SCOPED_TRACE(reason.what);
        ASSERT_NO_FATAL_FAILURE(ListThen({"3", "2", "1"}, reason));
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
        EXPECT_EQ(notice, reason.notice);
        EXPECT_EQ(rooms, (std::vector<std::string>{"001", "002", "003"}));
        EXPECT_EQ(selected, 1);
        EXPECT_EQ(BWListGetTotal(TYPE_BLACKLIST), 3);
        std::filesystem::remove(controlstest::Root().path("sim/capacity"));
    }
}

// A list whose file could not be read at the start (here: the station was out of file handles)
// cannot be used: an add says so, not that memory is short, and writes nothing over the file.
TEST_F(BlackListSaves, AnAddToAListThatCouldNotBeReadSaysSo) {
    ASSERT_EQ(BWList_AddOne(TYPE_BLACKLIST, "12"), 1);
    const std::string file = controlstest::Root().read(kFile);
    BWListDeInit();
    {
        const RefusedReads refused(RefusedReads::At::Open, EMFILE);
        testing::internal::CaptureStdout();
        ASSERT_EQ(BWListInit(), 0);
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(AddOnThePage("007").box, "NOTICE / The list could not be read or saved!");
    EXPECT_EQ(controlstest::Root().read(kFile), file);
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

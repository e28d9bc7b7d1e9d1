// The camera list page in process: the visual-doorbell camera, ticks toggled only from the tick
// column, deleting, renaming, and the camera button's window request.
#include <gtest/gtest.h>

#include <string>

#include "bus_msg.h"
#include "newwin.h"
#include "phone.h"
#include "setting_pages_fixture.h"
#include "systemConfig.h"
#include "udp_listener.h"

using settingstest::SettingPages;

namespace monitor_setting_test {

// Runs the camera list page over three stored entries and checks the stored data and the state of
// the page's buttons. Each script presses a row to select it, sends button commands to the page
// and then lets the page close. Delete and rename open a further modal window, so their answers
// are queued before the command is sent. The camera button is checked by the datagram it sends to
// the phone port.
enum : int {
    kMonitor = 80,
    kDoorbell = 9071,
    kDelete = 9073,
    kAdjust = 9075,
    kList = 9076,
};
// Added in this order to an emptied list, these are rows 0, 1 and 2 of the page.
constexpr std::uint32_t kOutdoor = 0x0101, kCamera = 0x0A01, kCamera2 = 0x0B01;

class CameraList : public SettingPages {
protected:
    void SetUp() override {
        SettingPages::SetUp();
        SetMonitorListAddr(0);
        // Set before each test because the rename test leaves it at 0.
        SetEngineerEditCameraStatus(1);
        for (const std::uint32_t a : {kOutdoor, kCamera, kCamera2})
            ASSERT_EQ(Monitor_AddRecord(a, 1, nullptr), 1);
    }
    void TearDown() override {
        // The slave flag and the doorbell address are kept outside the camera list, so emptying
        // the list would not reset them.
        SlaveStation(false);
        SetMonitorListAddr(0);
        SettingPages::TearDown();
    }
    static void SlaveStation(bool slave) {
        UpdateLocalInfo([slave](LOCAL_INFO_S& l) { l.IsSlaveFlag = slave ? 1 : 0; });
    }
    void Open(const std::function<void(HWND page, HWND list)>& act) {
        // MonitorSetting returns only after the page has closed, so the script that closes it has
        // to be queued first.
        Then([&] {
            const HWND dlg = WLFindWindowByID(IDW_MONITORSETTING);
            act(dlg, GetDlgItem(dlg, kList));
            SendMessage(dlg, MSG_CLOSE, 0, 0);
        });
        MonitorSetting(page, 0, 0);
        Settle();
    }
    // A pen-down on a row of the list at a page x.
    static void Press(HWND list, int row, int pageX) {
        // The list starts 6 pixels into the page and its rows are 64 high; 30 lands well inside a
        // row. Row 1 at page x 200 becomes list point (194, 94).
        SendMessage(list, MSG_LBUTTONDOWN, 0, MAKE_POS_LPARAM(pageX - 6, row * 64 + 30));
    }
    static bool DoorbellEnabled(HWND dlg) { return IsWindowEnabled(GetDlgItem(dlg, kDoorbell)) != 0; }
};

TEST_F(CameraList, TheDoorbellButtonSetsAndClearsTheCamera) {
    // Each variable starts at a value the test rejects, so a script that never ran fails it.
    std::uint32_t set = 0, cleared = 1;
    bool onOutdoor = true, onCamera = false;
    Open([&](HWND dlg, HWND list) {
        Press(list, 0, 200);
        onOutdoor = DoorbellEnabled(dlg);
        Press(list, 1, 200);
        onCamera = DoorbellEnabled(dlg);
        // The same button toggles: the first command stores the selected camera's address, the
        // second sets it back to 0.
        SendMessage(dlg, MSG_COMMAND, kDoorbell, 0);
        set = static_cast<std::uint32_t>(GetMonitorListAddr());
        SendMessage(dlg, MSG_COMMAND, kDoorbell, 0);
        cleared = static_cast<std::uint32_t>(GetMonitorListAddr());
    });
    EXPECT_FALSE(onOutdoor);
    EXPECT_TRUE(onCamera);
    EXPECT_EQ(set, kCamera);
    EXPECT_EQ(cleared, 0u);
}

TEST_F(CameraList, ASlaveStationHasNoDoorbellCamera) {
    SlaveStation(true);
    bool enabled = true;
    Open([&](HWND dlg, HWND list) {
        Press(list, 1, 200);
        enabled = DoorbellEnabled(dlg);
        // The command goes straight to the page, past the disabled button, so the page itself must
        // refuse it.
        SendMessage(dlg, MSG_COMMAND, kDoorbell, 0);
    });
    EXPECT_FALSE(enabled);
    EXPECT_EQ(GetMonitorListAddr(), 0);
}

TEST_F(CameraList, DeletingTheDoorbellCameraClearsIt) {
    SetMonitorListAddr(static_cast<int>(kCamera2));
    std::string asked;
    int selected = -1;
    Open([&](HWND dlg, HWND list) {
        Press(list, 2, 200);
        Then([&] { asked = AnswerBox(); });
        SendMessage(dlg, MSG_COMMAND, kDelete, 0);
        // Deleting row 2 leaves rows 0 and 1, so the selection moves to 1.
        selected = SelectedRow(list);
    });
    EXPECT_EQ(asked, "CONFIRMATION / Delete the entry?");
    EXPECT_EQ(GetMonitorListAddr(), 0);
    EXPECT_EQ(MonitorGetTotal(), 2);
    EXPECT_EQ(selected, 1) << "the row above the deleted last one";
}

TEST_F(CameraList, OnlyAPressInTheTickColumnTogglesTheTick) {
    struct Case {
        int pageX;
        std::int32_t type;
    };
    // The column covers page x 7 to 85, which is 1 to 79 inside the list; 6 and 86 are the nearest
    // points that must not toggle.
    for (const Case& c : {Case{200, 1}, Case{86, 1}, Case{6, 1}, Case{7, 0}, Case{85, 0}}) {
        SCOPED_TRACE(c.pageX);
        // Every case starts ticked, as an earlier one may have cleared the tick.
        ASSERT_EQ(Monitor_ModifyType(1, 1), 1);
        Open([&](HWND, HWND list) { Press(list, 1, c.pageX); });
        EXPECT_EQ(MonitorGetAddr(1), static_cast<std::int32_t>(kCamera));
        std::uint32_t address = 0;
        std::int32_t type = -1;
        char name[ADDRLIST_NAME_FIELD + 1];
        MonitorGetMisc(1, &address, &type, name);
        EXPECT_EQ(type, c.type);
    }
}

TEST_F(CameraList, AdjustRenamesWithTheLongerLimitUnlessSwitchedOff) {
    bool enabled = false;
    std::string proposed;
    Open([&](HWND dlg, HWND list) {
        Press(list, 1, 200);
        enabled = IsWindowEnabled(GetDlgItem(dlg, kAdjust)) != 0;
        Then([&] {
            const HWND editor = WLFindWindowByID(IDW_EDITNAME);
            const HWND field = GetDlgItem(editor, 10404);
            proposed = TextOf(field);
            // The letters follow the proposed name until 24 characters are reached: a default name
            // of 10 would gain 14 of the 30.
            for (const char ch : std::string(30, 'c'))
                SendMessage(field, MSG_CHAR, static_cast<unsigned char>(ch), 0);
            SendMessage(editor, MSG_COMMAND, 10402, 0);
        });
        SendMessage(dlg, MSG_COMMAND, kAdjust, 0);
    });
    char shown[256];
    MonitorDefaultName(kCamera, shown, sizeof shown);
    const std::string standard = shown;
    EXPECT_TRUE(enabled);
    EXPECT_EQ(proposed, standard);
    // The subtraction is unsigned, so this needs a default name of at most 24 characters.
    EXPECT_EQ(std::string(MonitorGetName(1)), standard + std::string(24 - standard.size(), 'c'));

    SetEngineerEditCameraStatus(0);
    Open([&](HWND dlg, HWND) { enabled = IsWindowEnabled(GetDlgItem(dlg, kAdjust)) != 0; });
    EXPECT_FALSE(enabled);
}

TEST_F(CameraList, TheCameraButtonAsksForTheManualCallWindow) {
    // The comma operator switches to the private ports before the port is read. The listener must
    // exist before the button is pressed to catch the datagram.
    UdpListener phone{(UsePrivatePorts(), UDP_PORT_PHONE)};
    Open([&](HWND dlg, HWND list) {
        Press(list, 2, 200);
        SendMessage(dlg, MSG_COMMAND, kMonitor, 0);
    });
    const auto got = phone.receive(std::chrono::milliseconds(500));
    ASSERT_TRUE(got.has_value());
    // The request starts after 10 leading bytes; the length is checked before they are skipped.
    ASSERT_GE(got->size(), 10 + NEWWIN_SENDDATA_LEN);
    const auto request = ParseNewWinRequest(std::span(*got).subspan(10));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->function, WINFUNC_MANUALCALL);
    EXPECT_EQ(request->winid, IDW_MANUALCALL);
    EXPECT_EQ(request->wintype, TYPE_FUNCWIN);
    // This equals the upper byte of the pressed row's address, 0x0B01.
    EXPECT_EQ(request->pos, 0x0B);
    EXPECT_EQ(request->wparam, 3);
}

}  // namespace monitor_setting_test

// tests/src/intercom/setting_pages_fixture.h — the setting pages run in process: the control kinds
// and skins of a page, the message box, the lists on the test root, and scripts run inside each
// modal window as it opens (page, entry dialog, name editor, box).
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "gui_picture.h"
#include "intercom.h"
#include "modal_script.h"
#include "monitor.h"
#include "relay.h"
#include "uiservices.h"
#include "winlist.h"
#include "zel_messagebox.h"
#include "zel_messagebox_basic.h"
#include "zel_selectbox_basic.h"

namespace settingstest {

class SettingPages : public controlstest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ZEL_MessageBox_UIInit(0);
        InitFont();
        script_ = std::make_unique<modaltest::ModalScript>();
        ASSERT_EQ(CallOutInit(), 1);
        ASSERT_EQ(RelayInit(), 1);
        ASSERT_EQ(MonitorInit(), 1);
        CallOut_DelAll();
        Relay_DelAll();
        Monitor_DelAll();
    }
    void TearDown() override {
        CallOutDeInit();
        RelayDeInit();
        MonitorDeInit();
        script_.reset();
        DeInitFont();
        ZEL_MessageBox_UIDeInit();
        ControlTest::TearDown();
    }
    // The script runs inside the next modal window's loop.
    void Then(std::function<void()> run) { script_->Then(std::move(run)); }

    // The open public box's title and text, closed with its right-hand button ("" when none is open).
    static std::string AnswerBox(int button = 1) {
        const HWND box = WLFindWindowByID(IDW_POPWIN_PUBLIC);
        const auto* record = ZEL_Record<ZEL_MESSAGEBOX>(box);
        if (record == nullptr) return "";
        std::string shown =
            std::string(record->title) + " / " + (record->text != nullptr ? record->text : "");
        SendNotifyMessage(box, MSG_CLOSE, static_cast<WPARAM>(button), 0);
        return shown;
    }
    static HWND Item(int window, int id) { return GetDlgItem(WLFindWindowByID(window), id); }
    static std::string TextOf(HWND h) {
        char text[300] = "";
        GetWindowText(h, text, sizeof text);
        return text;
    }
    // A list view's cell text.
    static std::string Cell(HWND list, int row, int column) {
        char text[300] = "";
        LVSUBITEM cell{};
        cell.nItem = row;
        cell.subItem = column;
        cell.pszText = text;
        cell.nTextMax = sizeof text;
        SendMessage(list, LVM_GETSUBITEMTEXT, 0, reinterpret_cast<LPARAM>(&cell));
        return text;
    }
    static int SelectedRow(HWND list) {
        return static_cast<int>(SendMessage(list, LVM_GETSELECTEDINDEX, 0, 0));
    }
    // The text ids of a select box's items, in order.
    static std::vector<int> SelectBoxItems(HWND page, int id) {
        std::vector<int> texts;
        for (int i = 0; i < ZEL_SB_ITEMS; ++i) {
            const int t = static_cast<int>(SendDlgItemMessage(page, id, MSG_SB_GETTEXTID, i, 0));
            if (t <= 0) break;
            texts.push_back(t);
        }
        return texts;
    }
    static int Rows(HWND list) { return static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0)); }
    // Whether the open select box shows every item row that lies on the page: a point of each
    // row, left of its text, has the list's colour (the current item's highlight, the others the
    // menu's) and not that of a control under the list.
    static bool OpenListShows(HWND box) {
        const auto* sb = ZEL_Record<ZEL_SELECTBOX>(box);
        if (sb == nullptr || sb->mode != SB_MODE_OPEN) return false;
        RECT open{};
        GetWindowRect(box, &open);  // the page lies at the screen's origin
        for (int k = 0; k < sb->count; ++k) {
            const int place = sb->dropup ? sb->count - 1 - k : k + 1;
            const int y = open.top + place * sb->rowheight + 3;
            if (y >= PAGE_HEIGHT) continue;
            const gal_pixel want = k == sb->cursel ? sb->look.bgcolorhighlight : sb->look.menubgcolor;
            if (guitest::GuiPlanePixels(open.left + 3, y, 1, 1)[0] != (want & 0xFFFFFF)) return false;
        }
        return true;
    }

private:
    std::unique_ptr<modaltest::ModalScript> script_;
};

}  // namespace settingstest

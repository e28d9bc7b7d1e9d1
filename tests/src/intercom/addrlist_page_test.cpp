// The intercom and actuator setting pages with their entry dialogs, in process: each step runs
// inside the window it acts on, as a user would find it, and what the store then holds is read
// back.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "setting_pages_fixture.h"
#include "zel_scrollbar_basic.h"
#include "zel_selectbox_basic.h"

using settingstest::SettingPages;

namespace addrlist_page_test {

enum : int {
    kList = 9037,
    kScroll = 9038,
    kAdd = 9042,
    kDelete = 9043,
    kAdjust = 9045,
    kOk = 10022,
    kType = 10024,
    kAddress = 10026,
    kName = 10029,
};

struct Member {
    const char* name;
    int (*open)(HWND, int, int);
    int page, entry;
    int (*add)(std::int32_t, std::int32_t, const char*);
    int (*total)();
    std::int32_t (*address)(std::int16_t);
    const char* (*storedName)(std::int16_t);
    int capacity;
};
const Member kIntercom{"intercom",       IntercomSetting,   IDW_INTERCOM,
                       IDW_CALLOUTENTRY, CallOut_AddRecord, CallOutGetTotal,
                       CallOutGetAddr,   CallOutGetName,    32};
const Member kActuator{"actuator",     RelaySetting,    IDW_RELAYSETTING,
                       IDW_RELAYENTRY, Relay_AddRecord, RelayGetTotal,
                       RelayGetAddr,   RelayGetName,    10};

// What a user met in the entry dialog after "OK".
struct Outcome {
    std::string box;  // "" when none showed
};

class AddressListPages : public SettingPages {
protected:
    // Opens the page, then the entry dialog with Add (no row) or Adjust (the row), lets `fill`
    // set the dialog's fields and presses OK, answering a box that shows.
    Outcome Entry(const Member& m, std::optional<int> adjustRow, const std::function<void(HWND)>& fill) {
        Outcome out;
        Then([&] {
            const HWND page = WLFindWindowByID(m.page);
            if (adjustRow)
                SendMessage(GetDlgItem(page, kList), LVM_SELECTITEM, static_cast<WPARAM>(*adjustRow), 0);
            Then([&] {
                const HWND dlg = WLFindWindowByID(m.entry);
                fill(dlg);
                Then([&] { out.box = AnswerBox(); });
                SendMessage(dlg, MSG_COMMAND, kOk, 0);
                Settle();
                SendMessage(dlg, MSG_CLOSE, 0, 0);  // "Back" after a refused entry
            });
            SendMessage(page, MSG_COMMAND, adjustRow ? kAdjust : kAdd, 0);
            SendMessage(page, MSG_CLOSE, 0, 0);
        });
        m.open(page, 0, 0);
        Settle();  // a script left waiting runs while what it writes to lives
        return out;
    }
    static void TypeAddress(HWND dlg, const char* text) { SetWindowText(GetDlgItem(dlg, kAddress), text); }
    static void ChooseType(HWND dlg, int type) {
        SetSBCurSelect(dlg, kType, type);
        SendMessage(dlg, MSG_SB_CURSELCHANGED, kType, 0);
    }
};

TEST_F(AddressListPages, AddressRulesOfBothLists) {
    struct Case {
        const Member* m;
        const char* address;
        const char* box;  // "" when stored
        std::int32_t stored;
    };
    const char* kInput = "ERROR / Please input address!";
    const char* kRight = "ERROR / Please input right address!";
    for (const Case& c : {
             Case{&kIntercom, "", kInput, 0},
             Case{&kIntercom, "0", kRight, 0},
             Case{&kIntercom, "000", kRight, 0},
             Case{&kIntercom, "251", kRight, 0},
             Case{&kIntercom, "1", "", 1},
             Case{&kIntercom, "250", "", 250},
             Case{&kIntercom, "7", "", 7},
             Case{&kActuator, "1", "", 1},
             Case{&kActuator, "199", "", 199},
             Case{&kActuator, "0", kRight, 0},
             Case{&kActuator, "200", kRight, 0},
             Case{&kActuator, "", kInput, 0},
         }) {
        SCOPED_TRACE(std::string(c.m->name) + " '" + c.address + "'");
        CallOut_DelAll();
        Relay_DelAll();
        const Outcome out = Entry(*c.m, std::nullopt, [&](HWND dlg) { TypeAddress(dlg, c.address); });
        EXPECT_EQ(out.box, c.box);
        EXPECT_EQ(c.m->total(), c.box[0] != '\0' ? 0 : 1);
        if (c.box[0] == '\0') {
            EXPECT_EQ(c.m->address(0), c.stored);
        }
    }
}

TEST_F(AddressListPages, AnAddressIsListedOnceButAnEntryKeepsItsOwn) {
    for (const Member* m : {&kIntercom, &kActuator}) {
        SCOPED_TRACE(m->name);
        ASSERT_EQ(m->add(12, 0, nullptr), 1);
        ASSERT_EQ(m->add(13, 0, nullptr), 1);
        EXPECT_EQ(Entry(*m, std::nullopt, [](HWND dlg) { TypeAddress(dlg, "12"); }).box,
                  "ERROR / Address already exists!");
        EXPECT_EQ(Entry(*m, 1, [](HWND dlg) { TypeAddress(dlg, "12"); }).box,
                  "ERROR / Address already exists!");
        EXPECT_EQ(Entry(*m, 1, [](HWND dlg) { TypeAddress(dlg, "013"); }).box, "");
        EXPECT_EQ(m->total(), 2);
        EXPECT_EQ(m->address(1), 13);
    }
}

TEST_F(AddressListPages, TheInternalCallCarriesNoAddressAndIsListedOnce) {
    std::string shownAddress;
    bool enabled = true;
    Outcome out = Entry(kIntercom, std::nullopt, [&](HWND dlg) {
        EXPECT_EQ(TextOf(GetDlgItem(dlg, kAddress)), "001");
        ChooseType(dlg, 1);
        shownAddress = TextOf(GetDlgItem(dlg, kAddress));
        enabled = IsWindowEnabled(GetDlgItem(dlg, kAddress));
    });
    EXPECT_EQ(shownAddress, "");
    EXPECT_FALSE(enabled);
    EXPECT_EQ(out.box, "");
    ASSERT_EQ(CallOutGetTotal(), 1);
    EXPECT_EQ(CallOutGetAddr(0), 0);
    EXPECT_EQ(CallOutGetType(0), 1);

    EXPECT_EQ(Entry(kIntercom, std::nullopt, [](HWND dlg) { ChooseType(dlg, 1); }).box,
              "ERROR / Address already exists!");
    // Back to an external call: the address is typed again, from nothing.
    out = Entry(kIntercom, std::nullopt, [&](HWND dlg) {
        ChooseType(dlg, 1);
        ChooseType(dlg, 0);
        enabled = IsWindowEnabled(GetDlgItem(dlg, kAddress));
    });
    EXPECT_TRUE(enabled);
    EXPECT_EQ(out.box, "ERROR / Please input address!");
    EXPECT_EQ(CallOutGetTotal(), 1);
}

TEST_F(AddressListPages, AFullListRefusesAdd) {
    for (const Member* m : {&kIntercom, &kActuator}) {
        SCOPED_TRACE(m->name);
        for (int i = 1; i < m->capacity; ++i) ASSERT_EQ(m->add(i, 0, nullptr), 1);
        EXPECT_EQ(Entry(*m, std::nullopt, [](HWND dlg) { TypeAddress(dlg, "99"); }).box, "");
        ASSERT_EQ(m->total(), m->capacity) << "the last place can be taken";
        std::string box;
        Then([&] {
            const HWND page = WLFindWindowByID(m->page);
            Then([&] { box = AnswerBox(); });
            SendMessage(page, MSG_COMMAND, kAdd, 0);
            EXPECT_EQ(WLFindWindowByID(m->entry), 0u);
            SendMessage(page, MSG_CLOSE, 0, 0);
        });
        m->open(page, 0, 0);
        Settle();
        EXPECT_EQ(box, "WARNING / List is full!");
    }
}

TEST_F(AddressListPages, AddProposesTheNextPlaceAndTheProposedNameIsStoredEmpty) {
    for (const Member* m : {&kIntercom, &kActuator}) {
        SCOPED_TRACE(m->name);
        ASSERT_EQ(m->add(40, 0, "Hall"), 1);
        std::string name, address;
        Entry(*m, std::nullopt, [&](HWND dlg) {
            name = TextOf(GetDlgItem(dlg, kName));
            address = TextOf(GetDlgItem(dlg, kAddress));
        });
        EXPECT_EQ(name, m == &kIntercom ? "Intercom 2" : "Actuator 2");
        EXPECT_EQ(address, "002");
        ASSERT_EQ(m->total(), 2);
        EXPECT_STREQ(m->storedName(1), "");
    }
}

// Rows after a delete: the selection by position, default names by the new positions, the
// scroll bar's total, and the store holding the rest.
TEST_F(AddressListPages, DeleteSelectsByPositionAndRenamesDefaultNames) {
    struct Case {
        int row;
        int selected;
        std::vector<std::string> names;
    };
    for (const Case& c :
         {Case{0, 0, {"Intercom 1", "Hall", "Intercom 3"}}, Case{3, 2, {"Intercom 1", "Intercom 2", "Hall"}},
          Case{1, 1, {"Intercom 1", "Hall", "Intercom 3"}}}) {
        SCOPED_TRACE(c.row);
        CallOut_DelAll();
        for (const int a : {1, 2, 3, 4}) ASSERT_EQ(CallOut_AddRecord(a, 0, a == 3 ? "Hall" : nullptr), 1);
        std::string asked;
        std::vector<std::string> names;
        int selected = -1, total = -1;
        Then([&] {
            const HWND page = WLFindWindowByID(IDW_INTERCOM);
            const HWND list = GetDlgItem(page, kList);
            SendMessage(list, LVM_SELECTITEM, static_cast<WPARAM>(c.row), 0);
            Then([&] { asked = AnswerBox(); });
            SendMessage(page, MSG_COMMAND, kDelete, 0);
            for (int r = 0; r < Rows(list); ++r) names.push_back(Cell(list, r, 0));
            selected = SelectedRow(list);
            total = ZEL_Record<ZEL_SCROLLBAR>(GetDlgItem(page, kScroll))->total_item;
            SendMessage(page, MSG_CLOSE, 0, 0);
        });
        IntercomSetting(page, 0, 0);
        Settle();
        EXPECT_EQ(asked, "CONFIRMATION / Delete the entry?");
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(total, 3);
        EXPECT_EQ(CallOutGetTotal(), 3);
    }
}

// A change the list could not save says why: the flash is full, or the list's file could not be
// written (a folder stands in its place).
TEST_F(AddressListPages, AFailedSaveSaysWhyAndRowsFollowTheStore) {
    struct Case {
        const char* what;
        const char* capacity;  // sim/capacity, "" for the volume's own figures
        const char* notice;
    };
    const Case cases[] = {
        {"the file cannot be written", "", "The list could not be read or saved!"},
        {"the flash is full", "/usr/mnt 134217728 1000000\n", "Insufficient memory!"},
    };
    const std::string file = controlstest::Root().path("/usr/mnt/userdata/call_out_list.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(CallOut_DelAll(), 1);
        ASSERT_EQ(CallOut_AddRecord(5, 0, nullptr), 1);
        std::filesystem::remove(file);
        std::filesystem::create_directories(file + "/blocked");
        if (c.capacity[0] != '\0') controlstest::Root().write("sim/capacity", c.capacity);
        std::string notice;
        std::vector<std::string> cells;
        int selected = -1;
        Then([&] {
            const HWND page = WLFindWindowByID(IDW_INTERCOM);
            Then([&] {
                const HWND dlg = WLFindWindowByID(IDW_CALLOUTENTRY);
                TypeAddress(dlg, "9");
                Then([&] {
                    const HWND box = WLFindWindowByID(IDW_POPWIN_PUBLIC);
                    const auto* record = ZEL_Record<ZEL_MESSAGEBOX>(box);
                    if (record != nullptr && record->text != nullptr) notice = record->text;
                    SendNotifyMessage(box, MSG_CLOSE, 1, 0);
                });
                SendMessage(dlg, MSG_COMMAND, kOk, 0);
            });
            SendMessage(page, MSG_COMMAND, kAdd, 0);
            Settle();
            const HWND list = GetDlgItem(page, kList);
            for (int r = 0; r < Rows(list); ++r) cells.push_back(Cell(list, r, 1));
            selected = SelectedRow(list);
            SendMessage(page, MSG_CLOSE, 0, 0);
        });
        IntercomSetting(page, 0, 0);
        Settle();
        std::filesystem::remove_all(file);
        std::filesystem::remove(controlstest::Root().path("sim/capacity"));
        EXPECT_EQ(notice, c.notice);
        EXPECT_EQ(CallOutGetTotal(), 2) << "the store keeps the change in memory";
        EXPECT_EQ(cells, (std::vector<std::string>{"005", "009"}));
        EXPECT_EQ(selected, 1);
    }
}

TEST_F(AddressListPages, TheNameComesFromTheEditorAndBackKeepsTheOldOne) {
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "Save" : "Back");
        Relay_DelAll();
        std::string editorText, shown;
        HWND focus = 0, address = 0;
        Entry(kActuator, std::nullopt, [&](HWND dlg) {
            Then([&] {
                const HWND editor = WLFindWindowByID(IDW_EDITNAME);
                const HWND field = GetDlgItem(editor, 10404);
                editorText = TextOf(field);
                SetWindowText(field, "Garage");
                SendMessage(editor, MSG_COMMAND, save ? 10402 : 10403, 0);
            });
            SendMessage(GetDlgItem(dlg, kName), MSG_LBUTTONDOWN, 0, 0);
            shown = TextOf(GetDlgItem(dlg, kName));
            focus = GetFocusChild(dlg);
            address = GetDlgItem(dlg, kAddress);
        });
        EXPECT_EQ(editorText, "Actuator 1");
        EXPECT_EQ(shown, save ? "Garage" : "Actuator 1");
        EXPECT_EQ(focus, address) << "the address is focused after the editor";
        ASSERT_EQ(RelayGetTotal(), 1);
        EXPECT_STREQ(RelayGetName(0), save ? "Garage" : "");
    }
}

TEST_F(AddressListPages, TheActuatorListHasNoTypeColumnAndThreeDigitsAlways) {
    ASSERT_EQ(Relay_AddRecord(5, 1, nullptr), 1);
    int columns = 0;
    std::string address;
    Then([&] {
        const HWND page = WLFindWindowByID(IDW_RELAYSETTING);
        const HWND list = GetDlgItem(page, kList);
        columns = static_cast<int>(SendMessage(list, LVM_GETCOLUMNCOUNT, 0, 0));
        address = Cell(list, 0, 1);
        SendMessage(page, MSG_CLOSE, 0, 0);
    });
    RelaySetting(page, 0, 0);
    Settle();
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(address, "005");
}

}  // namespace addrlist_page_test

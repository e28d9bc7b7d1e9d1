// The name editor in process: what it sends its opener on Save and Back, the error on an empty
// name, its text limits, the scroll bar's line steps, and the copy of names into the stores'
// buffers.
#include "editname.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "addrlist_page.h"
#include "langtext.h"
#include "main.h"
#include "onCfgFile.h"
#include "setting_pages_fixture.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"
#include "zel_scrollbar_basic.h"

using settingstest::SettingPages;

namespace editname_test {

// Drives the modal name editor from inside its own loop and checks what its opener window
// receives. The opener's window procedure appends every result message to one shared list. A test
// queues a script, opens the editor, and the script types text and presses buttons while the
// editor is up; the outcomes are compared once the editor has closed. The last test needs no
// window and calls the bounded name copy directly.
enum : int { kSave = 10402, kBack = 10403, kField = 10404 };

// What the opener heard: the name, or nothing after Back.
std::vector<std::optional<std::string>>& Results() {
    // Static because the window procedure is a free function that cannot reach the fixture. The
    // list therefore outlives each test, and SetUp has to empty it.
    static std::vector<std::optional<std::string>> r;
    return r;
}
LRESULT OpenerProc(HWND h, int msg, WPARAM w, LPARAM l) {
    // The text is copied into the list here, so the later comparison does not depend on the
    // sender's buffer.
    if (msg == MSG_EDITNAME_RESULT)
        Results().push_back(w != 0 ? std::optional<std::string>(reinterpret_cast<const char*>(w))
                                   : std::nullopt);
    return DefaultMainWinProc(h, msg, w, l);
}

class NameEditor : public SettingPages {
protected:
    void SetUp() override {
        SettingPages::SetUp();
        Results().clear();
        opener_ = guitest::MakeMain(OpenerProc);
    }
    void TearDown() override {
        // The opener closes first, while the font and message box set up by the base still exist.
        guitest::Close(opener_);
        SettingPages::TearDown();
    }
    // Opens the editor on `name` and runs `act` inside it.
    void Edit(const char* name, int kind, const std::function<void(HWND editor, HWND field)>& act) {
        // Queued before the editor opens, because the script runs in the next modal loop and
        // EditIndoorName starts that loop.
        Then([&] {
            const HWND editor = WLFindWindowByID(IDW_EDITNAME);
            act(editor, GetDlgItem(editor, kField));
            // Save or Back inside `act` may already have closed the editor, so the close goes only
            // to one that is still there.
            if (WLFindWindowByID(IDW_EDITNAME) != 0) SendMessage(editor, MSG_CLOSE, 0, 0);
        });
        EditIndoorName(opener_, name, kind);
        Settle();
    }
    static void Type(HWND field, const std::string& chars) {
        // The cast keeps bytes above 0x7F from being sign-extended in the message parameter.
        for (const char c : chars) SendMessage(field, MSG_CHAR, static_cast<unsigned char>(c), 0);
    }
    static int CaretLine(HWND field) {
        int line = -1, pos = -1;
        SendMessage(field, EM_GETLINECARETPOS, reinterpret_cast<WPARAM>(&line),
                    reinterpret_cast<LPARAM>(&pos));
        return line;
    }
    HWND opener_ = 0;
};

TEST_F(NameEditor, SaveSendsTheTextAndBackSendsNothing) {
    std::string shown;
    int caret = -1;
    Edit("Intercom 1", 0, [&](HWND editor, HWND field) {
        shown = TextOf(field);
        Settle();
        int line = 0;
        SendMessage(field, EM_GETLINECARETPOS, reinterpret_cast<WPARAM>(&line),
                    reinterpret_cast<LPARAM>(&caret));
        SendMessage(editor, MSG_COMMAND, kSave, 0);
    });
    EXPECT_EQ(shown, "Intercom 1");
    // "Intercom 1" has 10 characters, so the position after the last is 10.
    EXPECT_EQ(caret, 10) << "the caret after the last character";
    Edit("Hall", 0, [&](HWND editor, HWND field) {
        // The line break reaches the opener as one space: "ab\ncd" arrives as "ab cd".
        SetWindowText(field, "ab\ncd");
        SendMessage(editor, MSG_COMMAND, kSave, 0);
    });
    Edit("Hall", 0, [&](HWND editor, HWND) { SendMessage(editor, MSG_COMMAND, kBack, 0); });
    EXPECT_EQ(Results(), (std::vector<std::optional<std::string>>{"Intercom 1", "ab cd", std::nullopt}));
}

TEST_F(NameEditor, AnEmptyNameIsRefusedAndTheEditorStays) {
    std::string box;
    bool open = false;
    Edit("Hall", 0, [&](HWND editor, HWND field) {
        SetWindowText(field, "");
        // The error box runs a modal loop of its own, so its answer must be queued before Save
        // raises it.
        Then([&] { box = AnswerBox(); });
        SendMessage(editor, MSG_COMMAND, kSave, 0);
        Settle();
        // Read inside the script, since Edit closes the editor right afterwards.
        open = WLFindWindowByID(IDW_EDITNAME) != 0;
    });
    EXPECT_EQ(box, "ERROR / Please input new name!");
    EXPECT_TRUE(open);
    // This also covers the close that Edit sends after the refused Save: it reports nothing to the
    // opener either.
    EXPECT_TRUE(Results().empty());
}

TEST_F(NameEditor, TheCameraListTakesLongerNames) {
    for (const auto& [kind, limit] : {std::pair{0, 14}, std::pair{EDITNAME_KIND_CAMERA, 24}}) {
        std::string typed;
        Edit("", kind, [&](HWND, HWND field) {
            // Thirty characters exceed both limits, so the length that remains is the limit
            // itself: 14 or 24.
            Type(field, std::string(30, 'x'));
            typed = TextOf(field);
        });
        EXPECT_EQ(typed.size(), static_cast<std::size_t>(limit)) << "kind " << kind;
    }
}

// The name an entry without its own is shown under, and offered in the editor, is held whole
// there in every language of either protocol: the longest of each list (its last position, the
// widest station and camera numbers).
TEST_F(NameEditor, EveryLanguagesDefaultNamesStartWholeInTheEditor) {
    constexpr int kTextIntercom = 309, kTextActuator = 328;
    for (const int protocol : {0, 1}) {
        SetSystemProtocol(protocol);
        CfgInit();
        for (int position = 0; position < GetLanguageCount(); ++position) {
            ASSERT_EQ(SetLanguageStatusNoSave(position), 1);
            char camera[256], cameraStation[256];
            MonitorDefaultName(0x090F, camera, sizeof camera);
            MonitorDefaultName(0x120F, cameraStation, sizeof cameraStation);
            const std::pair<std::string, int> names[] = {
                {AddrListDefaultName(kTextIntercom, 31), 0},
                {AddrListDefaultName(kTextActuator, 9), 0},
                {camera, EDITNAME_KIND_CAMERA},
                {cameraStation, EDITNAME_KIND_CAMERA},
            };
            for (const auto& [name, kind] : names) {
                std::string shown;
                Edit(name.c_str(), kind, [&](HWND, HWND field) { shown = TextOf(field); });
                EXPECT_EQ(shown, name) << "protocol " << protocol << ", language slot " << GetLanguageSlot();
            }
        }
    }
    // Protocol and language are process-wide, so they are put back for the tests that follow.
    SetSystemProtocol(0);
    CfgInit();
    SetLanguageStatusNoSave(GetLanguageDefaultIndex());
}

TEST_F(NameEditor, LineDownOnTheTopRowMovesOneLineWhenTheTextIsShort) {
    int after = -1;
    Edit("a\nb\nc", 0, [&](HWND editor, HWND field) {
        SendMessage(field, EM_SETLINECARETPOS, 0, 0);
        Settle();
        SendMessage(editor, MSG_SCROLL_NOTIFY, IDS_SCROLL_LINEDOWN, 10405);
        after = CaretLine(field);
    });
    EXPECT_EQ(after, 1);
}

TEST(EntryNames, CopiesAreBoundedCutAtCharactersAndHaveNoLineBreaks) {
    struct Case {
        std::string source;
        std::size_t size;
        std::string want;
    };
    const std::string euro = "\xE2\x82\xAC";
    // Each break character becomes its own space, so "\r\n" gives two. A 257-byte buffer still
    // receives only 143 characters. After 142 letters the three-byte euro sign would end at 145,
    // so it is dropped whole instead of leaving one byte of it. A size of 4 holds three characters
    // and the terminator.
    for (const Case& c : {
             Case{"Hall\r\nDoor", 144, "Hall  Door"},
             Case{std::string(150, 'a'), 257, std::string(143, 'a')},
             Case{std::string(142, 'a') + euro, 144, std::string(142, 'a')},
             Case{"Garage", 4, "Gar"},
             Case{"", 144, ""},
         }) {
        // The filler shows up in the comparison if the copy writes nothing, which matters for the
        // empty source.
        std::vector<char> out(c.size, '#');
        CopyEntryName(out.data(), out.size(), c.source.c_str());
        EXPECT_EQ(std::string(out.data()), c.want) << c.source.size();
    }
}

}  // namespace editname_test

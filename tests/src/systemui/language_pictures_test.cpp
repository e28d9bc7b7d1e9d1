// The station's texts in each translated language, as the user meets them: the boot screen, the
// Keltix start page's buttons, the status bar's date and weekday, the Keltix message menu and a
// confirmation box, on one contact sheet per language compared with its reference picture.
//
// The language is chosen through the station's language setting: a position in the limits
// file's list. The full (Vallorn) list is used, whose position k is slot k, so that
// the languages the Keltix list leaves out are shown too.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "appver.h"
#include "bootscreen.h"
#include "desktop.h"
#include "gui_fixture.h"
#include "gui_picture.h"
#include "langtext.h"
#include "main.h"
#include "onCfgFile.h"
#include "osa_dir.h"
#include "popmenu.h"
#include "statusbar.h"
#include "systemConfig.h"
#include "temp_root.h"
#include "text_breaks.h"
#include "uiservices.h"
#include "wait_bound.h"
#include "winlist.h"
#include "zel_button_basic.h"
#include "zel_messagebox_basic.h"

using namespace std::chrono_literals;

namespace {

constexpr int kConfirmationTitle = 174;
constexpr int kCancel = 176;
constexpr int kOk = 177;
constexpr int kRestartQuestion = 84;  // long enough to wrap
constexpr int MSG_TAKE_BOX_PICTURE = MSG_USER + 1;

// Where each view is cut from the screen and where it goes on the sheet.
struct View {
    int x, y, w, h;  // on the screen
    int left, top;   // on the sheet
};
// Views of different sizes placed on one picture; the gaps keep the background colour.
class ContactSheet {
public:
    ContactSheet(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, 0x202020) {}
    void Place(const View& v, const std::vector<std::uint32_t>& px) {
        for (int y = 0; y < v.h; ++y)
            std::copy_n(px.begin() + static_cast<std::ptrdiff_t>(y) * v.w, v.w,
                        px_.begin() + static_cast<std::ptrdiff_t>(v.top + y) * w_ + v.left);
    }
    const std::vector<std::uint32_t>& Pixels() const { return px_; }
    int Width() const { return w_; }
    int Height() const { return h_; }

private:
    int w_, h_;
    std::vector<std::uint32_t> px_;
};

constexpr View kBoot{0, 0, 800, 480, 0, 0};
constexpr View kButtons{598, 37, 201, 370, 810, 0};
constexpr View kBar{0, STBAR_TOP, STBAR_WIDTH, STBAR_HEIGHT, 0, 490};
constexpr View kBox{100, 60, 446, 300, 0, 560};
constexpr View kMenu{313, 298, 254, 120, 456, 560};
constexpr int kSheetWidth = 1011, kSheetHeight = 860;

std::vector<std::uint32_t> Cut(const View& v) {
    return guitest::GuiPlanePixels(v.x, v.y, v.w, v.h);
}

std::vector<std::uint32_t>& BoxPicture() {
    static std::vector<std::uint32_t> px;
    return px;
}

// Takes the box's picture once its loop runs, then closes it.
LRESULT BoxWatcherProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg == MSG_TAKE_BOX_PICTURE) {
        const HWND box = WLFindWindowByID(static_cast<int>(w));
        guitest::Drain(box, [](const MSG&) { return false; });
        BoxPicture() = Cut(kBox);
        SendNotifyMessage(box, MSG_CLOSE, 0, 0);
        return 0;
    }
    return DefaultMainWinProc(h, msg, w, l);
}

// One root for the program: the application folder, where the pictures are found, is fixed
// once the first file is looked up.
TempRoot& Root() {
    static TempRoot root;
    return root;
}

class LanguagePictures : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        Root();
        OSA_GetWorkDir();
        setenv("VALLORN_GUI", "headless", 1);
        ASSERT_EQ(InitGUI(0, nullptr), 0);
        GUI_SetClock(guitest::FakeNow);
        CfgInit();
        TB_SetLanguageSource(GetCurrentLanguageTag);  // as the station's start-up hands it over
        InitFont();
        UIPreInit();
        UIInit();
        ZEL_MessageBox_UIInit(GetColorStyle());
        RegisterZELButtonControl();
        AppVerInit();
        DATE_TIME_S t{2026, 5, 14, 9, 41, 0, DAY_THURSDAY};
        ASSERT_EQ(SetSystemDateTime(&t), 1);
        ASSERT_EQ(SetLanguageStatusNoSave(GetParam()), 1);
        ASSERT_EQ(GetLanguageSlot(), GetParam());
    }
    void TearDown() override {
        CloseBootScreen();
        UnregisterZELButtonControl();
        ZEL_MessageBox_UIDeInit();
        UIDeInit();
        DeInitFont();
        TB_SetLanguageSource(nullptr);
        GUI_SetClock(nullptr);
        TerminateGUI(0);
        SetSystemProtocol(0);
    }
    static void Pump(HWND queue) {
        guitest::Drain(queue, [](const MSG&) { return false; });
    }

    // The boot screen once its picture no longer changes.
    std::vector<std::uint32_t> BootPicture() {
        EXPECT_EQ(BootScreen(), 1);
        WaitFor([] { return GetBootScreenWnd() != HWND_INVALID; }, kAnswerTimeout);
        auto shown = guitest::SettledGuiPlanePixels(kBoot.x, kBoot.y, kBoot.w, kBoot.h);
        CloseBootScreen();
        return shown;
    }
    static std::vector<std::uint32_t> ButtonsPicture() {
        const HWND page = guitest::MakeMain(DefaultMainWinProc, {0, 0, 800, STBAR_TOP});
        CreateDesktopControl(page);
        Pump(page);
        auto px = Cut(kButtons);
        guitest::Close(page);
        return px;
    }
    // The bar stays for the menu that opens above it.
    static std::vector<std::uint32_t> BarPicture(HWND bar) {
        Pump(bar);
        return Cut(kBar);
    }
    static std::vector<std::uint32_t> MessageMenuPicture(HWND bar) {
        InitSTPopMenu();
        STPopMenu(HWND_DESKTOP, 0, ST_ICON_MESSAGE);
        Pump(bar);
        const HWND menu = WLFindWindowByID(IDW_STPOPMENU);
        EXPECT_NE(menu, 0u);
        const int counts[ST_MESSAGE_CATEGORIES] = {0, 0, 0, 12, 0, 0};
        SetSTPopMenuMsgNum(counts);
        InvalidateRect(menu, nullptr, TRUE);
        Pump(bar);
        auto px = Cut(kMenu);
        guitest::Close(menu);
        Pump(bar);
        DeInitSTPopMenu();
        return px;
    }
    static std::vector<std::uint32_t> ConfirmationBoxPicture() {
        const HWND page = guitest::MakeMain(BoxWatcherProc, {0, 0, 800, STBAR_TOP});
        ZEL_MESSAGEBOXINI ini{.winid = IDW_POPWIN_PUBLIC,
                              .title = GetText(kConfirmationTitle),
                              .text = GetText(kRestartQuestion),
                              .kind = 3,
                              .buttons = 4,
                              .btntext1 = GetText(kCancel),
                              .btntext2 = GetText(kOk),
                              .rect = {kBox.x, kBox.y, kBox.x + kBox.w, kBox.y + kBox.h}};
        PostMessage(page, MSG_TAKE_BOX_PICTURE, IDW_POPWIN_PUBLIC, 0);
        EXPECT_EQ(ZELMessageBox(page, &ini), 0);
        guitest::Close(page);
        return BoxPicture();
    }
};

TEST_P(LanguagePictures, EachTextFitsItsControlInTheLanguage) {
    ContactSheet sheet(kSheetWidth, kSheetHeight);
    sheet.Place(kBoot, BootPicture());
    // The start page's buttons and the message menu's voice row are the Keltix station's.
    SetSystemProtocol(1);
    sheet.Place(kButtons, ButtonsPicture());
    const HWND bar = CreateSTBarWnd(HWND_DESKTOP);
    ASSERT_NE(bar, HWND_INVALID);
    sheet.Place(kBar, BarPicture(bar));
    sheet.Place(kMenu, MessageMenuPicture(bar));
    guitest::Close(bar);
    sheet.Place(kBox, ConfirmationBoxPicture());
    // Anti-aliased text may shift by a grey level between font builds; shapes are exact.
    guitest::ExpectPicture(std::string(STATUSBAR_REF_DIR) + "/languages/slot_" + std::to_string(GetParam()),
                           sheet.Pixels(), sheet.Width(), sheet.Height(), 8, 600);
}

INSTANTIATE_TEST_SUITE_P(TranslatedSlots, LanguagePictures,
                         testing::Values(0, 3, 6, 7, 8, 10, 11, 12, 13, 17, 23, 26, 27, 29, 30, 32, 33, 35),
                         [](const auto& info) { return "slot" + std::to_string(info.param); });

}  // namespace

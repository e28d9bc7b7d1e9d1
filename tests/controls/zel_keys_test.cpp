// The numeric keypad and the full keyboard typing into a single-line edit of another window,
// driven by pen events through the touch device on the virtual clock: key geometry, long
// presses, the second layer, the delete key's repeat, and what reaches the target's parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "controls_fixture.h"
#include "gui_picture.h"
#include "zel_softkeyboard_basic.h"
#include "zel_softkeyboard_basic_ex.h"

using namespace controlstest;

namespace {

constexpr int kKeysId = 80;
constexpr int kEditId = 81;

int& Typed() {
    static int n = 0;
    return n;
}
LRESULT HostProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg == MSG_SKB_KEYTYPED) ++Typed();
    return DefaultMainWinProc(h, msg, w, l);
}

class Keys : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ZEL_Softkeyboard_UIInit(0);
        ZEL_Softkeyboard_UIInit_Ex(0);
        RegisterZELSoftkeyboardControl();
        RegisterZELSoftkeyboardControl_Ex();
        Typed() = 0;
        // The target lives in a window of its own, off the keys' page, whose procedure counts.
        host = guitest::MakeMain(HostProc, {0, 440, 800, 480});
        edit = CreateWindowEx("sledit", "", WS_CHILD | WS_VISIBLE, 0, kEditId, 0, 0, 800, 40, host, 0);
    }
    void TearDown() override {
        guitest::Close(host);
        guitest::Close(page);
        page = 0;
        UnregisterZELSoftkeyboardControl_Ex();
        UnregisterZELSoftkeyboardControl();
        ZEL_Softkeyboard_UIDeInit_Ex();
        ZEL_Softkeyboard_UIDeInit();
        ControlTest::TearDown();
    }
    // The keypad at (100, 100), the keyboard at (0, 100) of the page.
    HWND Keypad(int longpress, int key12, RECT r = {100, 100, 291, 339}) {
        const ZEL_SOFTKEYBOARDINI ini = {
            .target = edit, .longpress = longpress, .key12 = key12, .pressproc = CountPress};
        return CreateZELSoftkeyboardWindow(page, kKeysId, &r, &ini);
    }
    HWND Keyboard() {
        const ZEL_SOFTKEYBOARDINI_EX ini = {.target = edit, .pressproc = CountPress};
        const RECT r = {0, 100, 598, 328};
        return Styled(CreateZELSoftkeyboardWindow_Ex(page, kKeysId, &r, &ini));
    }
    std::string Text() {
        Settle();
        char buf[64] = {};
        GetWindowText(edit, buf, sizeof buf);
        return buf;
    }
    HWND host = 0;
    HWND edit = 0;
};

}  // namespace

TEST_F(Keys, KeypadKeysAreLaidOutInThreeColumnsWithSixPixelGaps) {
    const HWND kp = Keypad(0, 0);
    const SOFTKEYBOARD* rec = ZEL_Record<SOFTKEYBOARD>(kp);
    EXPECT_EQ(rec->keyrect[10].left, 65);
    EXPECT_EQ(rec->keyrect[10].right, 124);
    EXPECT_EQ(rec->keyrect[10].top, 183);
    EXPECT_EQ(rec->keyrect[10].bottom, 238);
    EXPECT_EQ(rec->keyrect[0].right - rec->keyrect[0].left, 59);
    EXPECT_EQ(rec->keyrect[0].bottom - rec->keyrect[0].top, 55);
}

// However late a busy thread takes the press: the hold counts from when the pen went down.
TEST_F(Keys, AKeypadKeyHeldOneSecondTypesItsLetterOnce) {
    struct Case {
        int holdMs;
        std::string want;
    };
    const Case cases[] = {{1000, "B"}, {990, "2"}, {100, "2"}};
    for (const bool busy : {false, true})
        for (const Case& c : cases) {
            SetWindowText(edit, "");
            const HWND kp = Keypad(1, 0);
            Typed() = 0;
            if (busy) {
                HeldWhileBusy(100 + 90, 100 + 20, c.holdMs);  // key 1
            } else {
                Down(100 + 90, 100 + 20);
                Hold(c.holdMs);
                Up();
            }
            EXPECT_EQ(Text(), c.want) << c.holdMs << " ms" << (busy ? ", thread busy" : "");
            EXPECT_EQ(Typed(), 1);
            Hold(400);
            DestroyWindow(kp);
        }
}

// A held key shows the highlight over its face, as the full keyboard's keys do, and its release
// gives the face back.
TEST_F(Keys, AHeldKeypadKeyShowsTheHighlightOverItsFace) {
    Keypad(0, 0);
    Settle();
    const RECT key = {100 + 65, 100 + 61, 100 + 124, 100 + 116};  // key 4: "5"
    // Every channel within 24 of the highlight: the key's translucent face tints it a little.
    const auto near = [](std::uint32_t pixel, gal_pixel colour) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                         static_cast<int>((colour >> shift) & 0xFF)) > 24)
                return false;
        return true;
    };
    const auto shown = [&] {
        return guitest::GuiPlanePixels(key.left, key.top, key.right - key.left, key.bottom - key.top);
    };
    const auto released = shown();
    const long area = static_cast<long>(released.size());
    Down(key.left + 30, key.top + 27);
    const auto held = shown();
    EXPECT_GT(std::count_if(held.begin(), held.end(),
                            [&](std::uint32_t p) { return near(p, skbDefault.bgcolorhighlight); }),
              area / 2)
        << "of " << area << " pixels";
    Up();
    EXPECT_EQ(shown(), released);
    EXPECT_EQ(Text(), "5");
}

TEST_F(Keys, KeypadDeleteAndTheInactiveTwelfthKey) {
    Keypad(0, 0);
    Tap(100 + 30, 100 + 20);  // key 0: "1"
    Hold(300);
    Tap(100 + 160, 100 + 200);  // key 11, inactive
    Hold(300);
    EXPECT_EQ(Text(), "1");
    EXPECT_EQ(Presses(), 1);
    EXPECT_EQ(GetCapture(), 0) << "the capture a press took is given back";
    Tap(100 + 30, 100 + 200);  // key 9: delete
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(Typed(), 2);
}

// A keypad whose twelfth key types nothing does not show it: only the background is there.
TEST_F(Keys, TheTwelfthKeyShowsOnlyWhenItIsThere) {
    for (const int key12 : {0, 1}) {
        const HWND kp = Keypad(0, key12);
        Settle();
        const RECT k = ZEL_Record<SOFTKEYBOARD>(kp)->keyrect[ZEL_SKB_TWELFTH];
        const auto shown =
            guitest::GuiPlanePixels(100 + k.left, 100 + k.top, k.right - k.left, k.bottom - k.top);
        const std::uint32_t background = guitest::GuiPlanePixels(100 + k.left - 3, 100 + k.top + 10, 1, 1)[0];
        const bool blank =
            std::all_of(shown.begin(), shown.end(), [&](std::uint32_t p) { return p == background; });
        EXPECT_EQ(blank, key12 == 0) << "twelfth key " << key12;
        DestroyWindow(kp);
        Settle();
    }
}

TEST_F(Keys, AStrayReleaseTypesNothing) {
    const HWND kp = Keypad(0, 0);
    Tap(100 + 30, 100 + 20);
    SendMessage(kp, MSG_LBUTTONUP, 0, MAKE_POS_LPARAM(130, 120));
    EXPECT_EQ(Text(), "1");
}

TEST_F(Keys, KeyboardKeysAreLaidOutInTenColumnsAndASpaceBar) {
    const HWND kb = Keyboard();
    const SOFTKEYBOARD_EX* rec = ZEL_Record<SOFTKEYBOARD_EX>(kb);
    EXPECT_EQ(rec->keyrect[0].right, 58);
    EXPECT_EQ(rec->keyrect[0].bottom, 44);
    const RECT space = rec->keyrect[ZEL_SKBEX_SPACE];
    EXPECT_EQ((std::vector<long>{space.left, space.top, space.right, space.bottom}),
              (std::vector<long>{120, 184, 478, 228}));
}

TEST_F(Keys, KeyboardTypesCapsAndTheSecondLayer) {
    Keyboard();
    const auto key = [this](int k) {
        const int x = (k % 10) * 60 + 29, y = 100 + (k / 10) * 46 + 22;
        Tap(x, y);
        Hold(300);
    };
    key(12);
    key(38);  // caps on
    key(12);
    key(38);
    Tap(300, 100 + 200);  // space
    Hold(300);
    key(39);  // second layer
    key(20);
    key(33);
    EXPECT_EQ(Text(), "cC ö,");
}

TEST_F(Keys, HoldingDeleteRepeatsEvery300msAndOnceMoreOnRelease) {
    Keyboard();
    SetWindowText(edit, "abcdefgh");
    Down(540 + 29, 100 + 46 + 22);
    Hold(290);
    EXPECT_EQ(Text(), "abcdefgh");
    Hold(10);
    EXPECT_EQ(Text(), "abcdefg");
    Hold(700);
    EXPECT_EQ(Text(), "abcde");
    Up();
    EXPECT_EQ(Text(), "abcd");
}

TEST_F(Keys, TargetsAndSettersAnswerBadHandles) {
    const HWND kp = Keypad(0, 0);
    EXPECT_EQ(SetSKBTarget(kp, HWND_INVALID), 0);
    EXPECT_EQ(SetSKBTarget(page, edit), 0) << "not a keypad";
    EXPECT_EQ(SetSKBTarget(kp, edit), 1);
    EXPECT_EQ(SetSKBBKPicture(page, kKeysId, ""), 0);
    EXPECT_EQ(SetSKBBKPicture(page, kKeysId, "./res/numpad/keyboardbg_pincode.png"), 1);
    EXPECT_EQ(SetSKBBKColor(HWND_INVALID, kKeysId, 1), 0);
    EXPECT_EQ(SetSKBBKColor_Ex(page, kKeysId + 5, 1), 0);
    const ZEL_SOFTKEYBOARDINI ini{};
    EXPECT_EQ(CreateZELSoftkeyboardWindow(page, kKeysId, nullptr, &ini), HWND_INVALID);
}

// tests/controls/controls_fixture.h — a page on the windowing layer with every control kind
// registered and the shipped skins loaded: pen events go through the touch device on the
// virtual clock, and what the page hears is recorded.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui_fixture.h"
#include "gui_internal.h"
#include "onCfgFile.h"
#include "temp_root.h"
#include "zel_button_basic.h"
#include "zel_checkbutton_basic.h"
#include "zel_expandlistview_basic.h"
#include "zel_listview_basic.h"
#include "zel_note_basic.h"
#include "zel_progressbar_basic.h"
#include "zel_radiobutton_basic.h"
#include "zel_scrollbar_basic.h"
#include "zel_selectbox_basic.h"

namespace controlstest {

// One root for the program: the application folder, where "default.cfg" and the pictures are
// found, is fixed once the first file is looked up. Its settings are loaded, so that the texts
// come in the language a new root has.
inline TempRoot& Root() {
    static TempRoot root;
    static const bool settings = (CfgInit(), true);
    (void)settings;
    return root;
}

// What the page heard: MSG_COMMAND, and the select box's, scroll bar's and lists' messages.
struct Heard {
    int msg;
    int id;
    int code;
    LPARAM lParam;
    bool operator==(const Heard&) const = default;
};
inline std::vector<Heard>& HeardLog() {
    static std::vector<Heard> log;
    return log;
}
inline int& Presses() {
    static int n = 0;
    return n;
}
inline void CountPress() {
    ++Presses();
}

inline LRESULT PageProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg == MSG_COMMAND) HeardLog().push_back({msg, LOWORD(w), HIWORD(w), l});
    if (msg == MSG_SB_CURSELCHANGED || msg == MSG_SCROLL_NOTIFY || msg == MSG_EXLV_SCROLLCHANGED ||
        msg == MSG_EXLV_ITEMCLICKED)
        HeardLog().push_back({msg, static_cast<int>(w), 0, l});
    return DefaultMainWinProc(h, msg, w, l);
}

inline void LoadSkins(int style) {
    ZEL_Button_UIInit(style);
    ZEL_CheckButton_UIInit(style);
    Radio_Button_UIInit(style);
    ZEL_Selectbox_UIInit(style);
    ZEL_ProgressBar_UIInit(style);
    ZEL_ScrollBar_UIInit(style);
    ZEL_EXListview_UIInit(style);
    ZEL_Listview_UIInit(style);
    ZEL_NOTE_UIInit(style);
}

inline void UnloadSkins() {
    ZEL_NOTE_UIDeInit();
    ZEL_Listview_UIDeInit();
    ZEL_EXListview_UIDeInit();
    ZEL_ScrollBar_UIDeInit();
    ZEL_ProgressBar_UIDeInit();
    ZEL_Selectbox_UIDeInit();
    Radio_Button_UIDeInit();
    ZEL_CheckButton_UIDeInit();
    ZEL_Button_UIDeInit();
}

class ControlTest : public testing::Test {
protected:
    void SetUp() override {
        Root();
        setenv("VALLORN_GUI", "headless", 1);
        ASSERT_EQ(InitGUI(0, nullptr), 0);
        GUI_SetClock(guitest::FakeNow);
        LoadSkins(0);
        RegisterZELButtonControl();
        RegisterCheckButtonControl();
        RegisterRadioButtonControl();
        RegisterSelectboxButtonControl();
        RegisterZELProgressBarControl();
        RegisterZELScrollBar();
        RegisterZELEXListviewControl();
        RegisterZELListviewControl();
        RegisterZELNoteControl();
        HeardLog().clear();
        Presses() = 0;
        font = PageFont(20);
        page = guitest::MakeMain(PageProc, {0, 0, 800, 480});
        ASSERT_NE(page, HWND_INVALID);
    }
    void TearDown() override {
        guitest::Close(page);
        DestroyLogFont(font);
        UnregisterZELNoteControl();
        UnregisterZELListviewControl();
        UnregisterZELEXListviewControl();
        UnregisterZELScrollBar();
        UnregisterZELProgressBarControl();
        UnregisterSelectboxButtonControl();
        UnregisterRadioButtonControl();
        UnregisterCheckButtonControl();
        UnregisterZELButtonControl();
        UnloadSkins();
        ReleaseCapture();
        GUI_SetClock(nullptr);
        TerminateGUI(0);
    }

    // Dispatches what is ready: notifications, paints, due timers.
    void Settle() {
        guitest::Drain(page, [](const MSG&) { return true; });
    }
    // Moves the virtual clock in 10 ms steps, so that timers fire in order.
    void Hold(int ms) {
        for (int t = 0; t < ms; t += 10) {
            guitest::Advance(std::min(10, ms - t));
            Settle();
        }
    }
    // The pen through the touch device: pressed at a screen point, moved while pressed, lifted.
    void Down(int x, int y) {
        ASSERT_TRUE(guitest::PenDown(Touch(), x, y));
        Deliver(MSG_LBUTTONDOWN);
    }
    void Move(int x, int y) {
        ASSERT_TRUE(guitest::PenDown(Touch(), x, y));
        Deliver(MSG_MOUSEMOVE);
    }
    void Up() {
        ASSERT_TRUE(guitest::PenUp(Touch()));
        Deliver(MSG_LBUTTONUP);
    }
    void Tap(int x, int y) {
        Down(x, y);
        Up();
    }
    // The pen held `ms` at a screen point while the page's thread was busy: the press and the
    // release wait in its queue, each timed by when it happened, and are taken one after the other.
    void HeldWhileBusy(int x, int y, int ms) {
        gui::QueuePointer(MSG_LBUTTONDOWN, x, y, 0);
        guitest::Advance(static_cast<std::uint64_t>(ms));
        gui::QueuePointer(MSG_LBUTTONUP, x, y, 0);
        Settle();
    }
    // The notification codes heard from the control with the id, in order.
    std::vector<int> Codes(int id) const {
        std::vector<int> codes;
        for (const Heard& h : HeardLog())
            if (h.msg == MSG_COMMAND && h.id == id) codes.push_back(h.code);
        return codes;
    }
    HWND Styled(HWND h) {
        if (h != HWND_INVALID) SetWindowFont(h, font);
        return h;
    }
    // The pages' typeface at `px` pixels; the caller destroys it.
    static PLOGFONT PageFont(int px) {
        return CreateLogFont("ttf", "qor14", "UTF-8", 'd', 'r', 'n', 'c', 'n', 'n', px, 0);
    }
    // How wide `text` is in `f` on the page.
    int TextWidth(PLOGFONT f, const char* text) const {
        const HDC hdc = GetClientDC(page);
        SelectFont(hdc, f);
        SIZE size{};
        GetTextExtent(hdc, text, -1, &size);
        ReleaseDC(hdc);
        return size.cx;
    }

    HWND page = 0;
    PLOGFONT font = nullptr;

private:
    static std::string Touch() { return Root().path("/dev/input/event0"); }
    void Deliver(int msg) {
        MSG m = guitest::WaitFor(page, [msg](const MSG& x) { return x.message == msg; });
        ASSERT_EQ(m.message, msg) << "the pen event did not arrive";
        DispatchMessage(&m);
        Settle();
    }
};

// A skin file for the next UIInit; the shipped one comes back at the end of the test.
class SkinFile {
public:
    explicit SkinFile(const std::string& text) { Root().write("/usr/app/default.cfg", text); }
    ~SkinFile() {
        std::filesystem::copy_file(std::string(VALLORN_SOURCE_DIR) + "/config/default.cfg",
                                   Root().path("/usr/app/default.cfg"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    SkinFile(const SkinFile&) = delete;
    SkinFile& operator=(const SkinFile&) = delete;
};

}  // namespace controlstest

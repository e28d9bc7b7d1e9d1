// The expandable list of a home-automation page (544 x 275, rows of 55) holding six open groups
// of 63 sub-elements: painted, then paged down and painted again, beside a FillBox of the same
// area (what clearing the list's background alone costs).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "minigui.h"
#include "side_by_side.h"
#include "zel_expandlistview_basic.h"

namespace {

constexpr RECT kList = {0, 24, 544, 299};
constexpr int kRow = 55;
constexpr int kGroups = 6;
constexpr int kSubsPerGroup = 63;

// A device root with the input FIFOs the windowing layer opens, the shipped skins and the
// built pictures; the windowing layer runs headless on it while this lives.
class ListPage {
public:
    ListPage() {
        char dir[] = "/tmp/vallorn-bench-XXXXXX";
        root_ = mkdtemp(dir);
        std::filesystem::create_directories(root_ + "/dev/input");
        std::filesystem::create_directories(root_ + "/usr/app");
        for (const char* fifo : {"/dev/input/event0", "/dev/input/event1"})
            mkfifo((root_ + fifo).c_str(), 0600);
        std::filesystem::create_symlink(VALLORN_SOURCE_DIR "/config/default.cfg",
                                        root_ + "/usr/app/default.cfg");
        std::filesystem::create_directory_symlink(VALLORN_RES_DIR, root_ + "/usr/app/res");
        setenv("VALLORN_ROOT", root_.c_str(), 1);
        setenv("VALLORN_GUI", "headless", 1);
        InitGUI(0, nullptr);
        ZEL_EXListview_UIInit(0);
        RegisterZELEXListviewControl();
        LoadBitmapFromFile(HDC_SCREEN, &open_, "/usr/app/res/control/style0/expandlistview/exlv_openbmp.png");
        LoadBitmapFromFile(HDC_SCREEN, &state_,
                           "/usr/app/res/control/style0/expandlistview/exlv_statebmp.png");
        font_ = CreateLogFont("ttf", "qor14", "UTF-8", 'd', 'r', 'n', 'c', 'n', 'n', 20, 0);
        MAINWINCREATE ci{};
        ci.dwStyle = WS_VISIBLE;
        ci.spCaption = "";
        ci.hHosting = HWND_DESKTOP;
        ci.MainWindowProc = DefaultMainWinProc;
        ci.rx = 800;
        ci.by = 480;
        main_ = CreateMainWindow(&ci);
        const ZEL_EXLISTVIEWINI ini = {.kind = EXLV_KIND_TREE, .openbmp = &open_, .sorted = 1};
        list_ = CreateZELEXListviewWindow(main_, 1, &kList, &ini);
        SetWindowFont(list_, font_);
        Fill();
    }
    ~ListPage() {
        DestroyMainWindow(main_);
        MainWindowThreadCleanup(main_);
        DestroyLogFont(font_);
        UnloadBitmap(&open_);
        UnloadBitmap(&state_);
        UnregisterZELEXListviewControl();
        ZEL_EXListview_UIDeInit();
        TerminateGUI(0);
        std::filesystem::remove_all(root_);
    }
    ListPage(const ListPage&) = delete;
    ListPage& operator=(const ListPage&) = delete;

    HWND list() const { return list_; }

private:
    void Fill() {
        for (int g = 0; g < kGroups; ++g) {
            ZEL_EXLV_ELEMENT e{};
            e.id = g;
            e.height = kRow;
            e.flag = 1;
            std::snprintf(e.name, sizeof e.name, "Room %d", g + 1);
            std::snprintf(e.text, sizeof e.text, "%d open", g);
            SendMessage(list_, MSG_EXLV_ADDELEMENT, 0, reinterpret_cast<LPARAM>(&e));
            for (int k = 0; k < kSubsPerGroup; ++k) {
                ZEL_EXLV_SUBELEMENT s{};
                s.parentid = g;
                s.key = k;
                s.height = kRow;
                s.statebmp = &state_;
                std::snprintf(s.name, sizeof s.name, "Window %d", k + 1);
                std::snprintf(s.text, sizeof s.text, "%s", k % 3 == 0 ? "open" : "closed");
                SendMessage(list_, MSG_EXLV_ADDSUBELEMENT, 0, reinterpret_cast<LPARAM>(&s));
            }
        }
    }

    std::string root_;
    BITMAP open_{}, state_{};
    PLOGFONT font_ = nullptr;
    HWND main_ = HWND_INVALID, list_ = HWND_INVALID;
};

void BM_ListPaintAndPageDownBesideFillBox(benchmark::State& state) {
    const ListPage page;
    const HWND list = page.list();
    SetBrushColor(HDC_SCREEN, 0x000E1632);
    SideBySide(
        state,
        [list] {
            SendMessage(list, MSG_EXLV_PAGEUP, 0, 0);  // back at the top, as a page opens
            UpdateWindow(list, TRUE);
            SendMessage(list, MSG_EXLV_PAGEDOWN, 0, 0);
            UpdateWindow(list, TRUE);
        },
        [] {
            FillBox(HDC_SCREEN, kList.left, kList.top, kList.right - kList.left, kList.bottom - kList.top);
        });
}
BENCHMARK(BM_ListPaintAndPageDownBesideFillBox)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

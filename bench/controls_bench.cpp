// The expandable list of a home-automation page (544 x 275, rows of 55) holding six open groups
// of 63 sub-elements: painted, then paged down and painted again, beside a FillBox of the same
// area (what clearing the list's background alone costs). The page of tiles with one channel
// of every kind: all its tiles painted, and one tile redrawn for a status, each beside a
// FillBox of the same area.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_root.h"
#include "home_sample_model.h"
#include "main.h"
#include "minigui.h"
#include "side_by_side.h"
#include "vorn_desktop.h"
#include "vorn_devicemodel.h"
#include "zel_expandlistview_basic.h"

namespace {

constexpr RECT kList = {0, 24, 544, 299};
constexpr int kRow = 55;
constexpr int kGroups = 6;
constexpr int kSubsPerGroup = 63;

// A device root with the input FIFOs the windowing layer opens, the shipped skins and the
// built pictures; the windowing layer runs headless on it, with an 800 x 480 main window, while
// this lives.
class HeadlessScreen {
public:
    HeadlessScreen() {
        const std::string& root = root_.path();
        std::filesystem::create_directories(root + "/dev/input");
        std::filesystem::create_directories(root + "/usr/app");
        for (const char* fifo : {"/dev/input/event0", "/dev/input/event1"})
            mkfifo((root + fifo).c_str(), 0600);
        std::filesystem::create_symlink(VALLORN_SOURCE_DIR "/config/default.cfg",
                                        root + "/usr/app/default.cfg");
        std::filesystem::create_directory_symlink(VALLORN_RES_DIR, root + "/usr/app/res");
        setenv("VALLORN_GUI", "headless", 1);
        std::filesystem::current_path(root + "/usr/app");  // where the station keeps its files
        InitGUI(0, nullptr);
        font_ = CreateLogFont("ttf", "qor14", "UTF-8", 'd', 'r', 'n', 'c', 'n', 'n', 20, 0);
        MAINWINCREATE ci{};
        ci.dwStyle = WS_VISIBLE;
        ci.spCaption = "";
        ci.hHosting = HWND_DESKTOP;
        ci.MainWindowProc = DefaultMainWinProc;
        ci.rx = 800;
        ci.by = 480;
        main_ = CreateMainWindow(&ci);
    }
    ~HeadlessScreen() {
        DestroyMainWindow(main_);
        MainWindowThreadCleanup(main_);
        DestroyLogFont(font_);
        TerminateGUI(0);
    }
    HeadlessScreen(const HeadlessScreen&) = delete;
    HeadlessScreen& operator=(const HeadlessScreen&) = delete;

    HWND main() const { return main_; }
    PLOGFONT font() const { return font_; }

private:
    const BenchRoot root_;
    PLOGFONT font_ = nullptr;
    HWND main_ = HWND_INVALID;
};

class ListPage {
public:
    ListPage() {
        ZEL_EXListview_UIInit(0);
        RegisterZELEXListviewControl();
        LoadBitmapFromFile(HDC_SCREEN, &open_, "/usr/app/res/control/style0/expandlistview/exlv_openbmp.png");
        LoadBitmapFromFile(HDC_SCREEN, &state_,
                           "/usr/app/res/control/style0/expandlistview/exlv_statebmp.png");
        const ZEL_EXLISTVIEWINI ini = {.kind = EXLV_KIND_TREE, .openbmp = &open_, .sorted = 1};
        list_ = CreateZELEXListviewWindow(screen_.main(), 1, &kList, &ini);
        SetWindowFont(list_, screen_.font());
        Fill();
    }
    ~ListPage() {
        DestroyWindow(list_);
        UnloadBitmap(&open_);
        UnloadBitmap(&state_);
        UnregisterZELEXListviewControl();
        ZEL_EXListview_UIDeInit();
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

    const HeadlessScreen screen_;
    BITMAP open_{}, state_{};
    HWND list_ = HWND_INVALID;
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

// The page of tiles the home sample downloads: one channel of every kind.
class TilePage {
public:
    TilePage() {
        UIInit();
        RegisterVORNTileControls();
        StoreHomeSampleModel();
        CreateVORN_AllControls(screen_.main());
    }
    ~TilePage() {
        DestroyAllControls(screen_.main());
        UnregisterVORNTileControls();
        UIDeInit();
    }
    TilePage(const TilePage&) = delete;
    TilePage& operator=(const TilePage&) = delete;

private:
    const HeadlessScreen screen_;
};

constexpr RECT kGrid = {6, 34, 794, 418};  // four rows of four cells
constexpr RECT kCell = {6, 34, 197, 124};

void FillBoxOf(const RECT& r) {
    FillBox(HDC_SCREEN, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void BM_TilePagePaintBesideFillBox(benchmark::State& state) {
    const TilePage page;
    SetBrushColor(HDC_SCREEN, 0x000E1632);
    SideBySide(
        state,
        [] {
            for (int channel = 0; channel < VORN_PAGE_CHANNELS; ++channel)
                if (const HWND tile = GetVORN_Control(channel); tile != 0 && tile != HWND_INVALID)
                    UpdateWindow(tile, TRUE);
        },
        [] { FillBoxOf(kGrid); });
}
BENCHMARK(BM_TilePagePaintBesideFillBox)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The hall light switched by a status, as the module reports it: the tile redraws itself.
void BM_TileStatusRedrawBesideFillBox(benchmark::State& state) {
    const TilePage page;
    SetBrushColor(HDC_SCREEN, 0x000E1632);
    const HWND light = GetVORN_Control(HomeSample::kLight);
    int on = 0;
    SideBySide(
        state,
        [light, &on] {
            UpdateVORN_ControlStatus(HomeSample::kLight, 0, on ^= 1);
            UpdateWindow(light, FALSE);
        },
        [] { FillBoxOf(kCell); });
}
BENCHMARK(BM_TileStatusRedrawBesideFillBox)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

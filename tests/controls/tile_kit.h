// tests/controls/tile_kit.h — what every tile's tests share, beside ControlTest: the tile
// classes registered and their skins loaded, tiles made from a record whose callbacks record
// what they are given, the tile's record, the pen through the touch device (a release outside
// is a press, a move off the tile and the lift), and pictures of a tile.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "gui_picture.h"
#include "zel_light_basic.h"
#include "zel_scene_basic.h"

namespace controlstest {

// A grid cell of the home-automation page: 191 x 90, the thermostat's two cells high.
constexpr RECT kTileCell = {6, 34, 197, 124};
constexpr int kTileId = 10800;

// What the tiles' callbacks were called with, in order.
struct TileCall {
    char what;  // 'c' command, 'p' play, 's' save
    int channel;
    int value;
    bool operator==(const TileCall&) const = default;
};
inline std::vector<TileCall>& TileCalls() {
    static std::vector<TileCall> log;
    return log;
}
inline void RecordCommand(int channel, int command) {
    TileCalls().push_back({'c', channel, command});
}
inline void RecordPlay(int channel, int scene) {
    TileCalls().push_back({'p', channel, scene});
}
inline void RecordSave(int channel, int scene) {
    TileCalls().push_back({'s', channel, scene});
}

inline void LoadTileSkins(int style) {
    ZEL_Light_UIInit(style);
    ZEL_Scene_UIInit(style);
}
inline void UnloadTileSkins() {
    ZEL_Scene_UIDeInit();
    ZEL_Light_UIDeInit();
}

class TileTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        LoadTileSkins(0);
        RegisterZELLightControl();
        RegisterZELSceneControl();
        TileCalls().clear();
        Hold(1000);  // past the debounce of the tiles' first press
    }
    void TearDown() override {
        DestroyAllControls(page);
        UnregisterZELSceneControl();
        UnregisterZELLightControl();
        UnloadTileSkins();
        ControlTest::TearDown();
    }
    // A light tile from the factory's record with recording callbacks; `change` edits it first.
    HWND Light(const std::function<void(ZEL_LIGHTINI&)>& change = {}, RECT rc = kTileCell, int id = kTileId) {
        ZEL_LIGHTINI ini{.funcId = 1,
                         .kind = ZEL_LIGHT_SWITCH,
                         .channel = 3,
                         .caption = "Hall",
                         .style = WS_VISIBLE,
                         .statusdriven = 1,
                         .toneproc = CountPress,
                         .onoffproc = RecordCommand};
        if (change) change(ini);
        return CreateZELLightWindow(page, id, &rc, &ini);
    }
    HWND Scene(const std::function<void(ZEL_SCENEINI&)>& change = {}, RECT rc = kTileCell, int id = kTileId) {
        ZEL_SCENEINI ini{.funcId = 12,
                         .sceneno = 7,
                         .channel = 0,
                         .caption = "Evening",
                         .style = WS_VISIBLE,
                         .toneproc = CountPress,
                         .playproc = RecordPlay,
                         .saveproc = RecordSave};
        if (change) change(ini);
        return CreateZELSceneWindow(page, id, &rc, &ini);
    }
    template <class T>
    static T* Data(HWND h) {
        return ZEL_Record<T>(h);
    }
    // A touch of the tile in the cell, held `ms`; the pen leaves the tile before the lift when
    // `outside`.
    void Touch(const RECT& rc = kTileCell, int ms = 100, bool outside = false) {
        Down((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        Hold(ms);
        if (outside) Move(rc.right + 100, rc.bottom + 100);
        Up();
    }
    // The touches that follow one another keep clear of the debounce.
    void Touches(int n, const RECT& rc = kTileCell) {
        for (int i = 0; i < n; ++i) {
            Touch(rc);
            Hold(400);
        }
    }
    // The tile's pixels on the GUI plane.
    static std::vector<std::uint32_t> Picture(const RECT& rc = kTileCell) {
        return guitest::GuiPlanePixels(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    }
    static std::uint32_t At(int x, int y) { return guitest::GuiPlanePixels(x, y, 1, 1)[0] & 0xFFFFFF; }
    static std::string Ref(const std::string& name) { return std::string(CONTROLS_REF_DIR) + "/" + name; }
    // Runs `scene` with the shipped skin, then with a skin file without tile sections (colours
    // alone), the tiles destroyed after each; the shipped skin comes back at the end.
    void ForEachSkin(const std::function<void(bool shipped)>& scene) {
        for (bool shipped : {true, false}) {
            std::unique_ptr<SkinFile> none;
            if (!shipped) {
                none = std::make_unique<SkinFile>("[BUTTON]\n");
                LoadTileSkins(0);
            }
            scene(shipped);
            DestroyAllControls(page);
            none.reset();
            LoadTileSkins(0);
        }
    }
    // The first row of the page's grid.
    static constexpr RECT kRow[] = {
        {6, 34, 197, 124}, {205, 34, 396, 124}, {404, 34, 595, 124}, {603, 34, 794, 124}};
};

}  // namespace controlstest

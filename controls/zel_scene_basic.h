// controls/zel_scene_basic.h — the scene tile ("zelscene"): a short touch plays the channel's
// scene and lights the tile for 5 s; a touch held 1 s fills a bar and then saves the scene, one
// step after the bar is full. A scene whose option word is 2 can only be played.
#pragma once
#include <array>

#include "zel_tile.h"

constexpr int MSG_SC_SETSAVEPROC = 3629;   // wParam save callback; 0 ignored
constexpr int MSG_SC_SETONOFFPROC = 3630;  // wParam play callback; 0 ignored
constexpr int MSG_SC_SETONOFF = 3631;      // wParam on state
constexpr int TIMER_SCENE_DOWN = 20066;    // a held touch starts saving
constexpr int TIMER_SCENE_SAVE = 20067;    // the save's steps
constexpr int TIMER_SCENE_OFF = 20068;     // the tile goes dark
constexpr int ZEL_SCENE_ICONS = 31;
constexpr int ZEL_SCENE_PLAYONLY = 2;  // option word of a scene the tile cannot save
constexpr int ZEL_SCENE_BARSTEPS = 17;

using ZEL_SCENEPROC = void (*)(int channel, int sceneno);

// The creation record, filled by name; read only while the tile is created.
struct ZEL_SCENEINI {
    int funcId = 0;  // the channel's function id: picks the icon
    int sceneno = 0;
    int channel = 0;  // also the code the tile notifies its parent with
    const char* caption = nullptr;
    DWORD style = 0;
    int on = 0;
    int option = 0;
    const char* bkpicture = nullptr;
    ZEL_PRESSPROC toneproc = nullptr;
    ZEL_SCENEPROC playproc = nullptr;
    ZEL_SCENEPROC saveproc = nullptr;
};

// The per-window record; the tile frame's part first.
struct ZEL_SCENE {
    ZEL_TILE tile;
    int iconindex;
    int sceneno;
    int on;
    int option;
    int progress;  // 0 no save; 1..17 the bar in seventeenths; 18..23 saved; 24 the end
    std::uint64_t pressms;  // when the pen went down
    ZEL_SCENEPROC playproc, saveproc;
    BITMAP* saveok;
    std::array<BITMAP*, ZEL_SCENE_ICONS> act, deact, def, dis;
};

// The skin of all scene tiles (section SCENE, prefix sc_).
struct ZEL_SCENEDEFAULT {
    ZEL_TILESKIN tile;
    ZEL_SKINPICTURE saveok;
    std::array<ZEL_SKINPICTURE, ZEL_SCENE_ICONS> act, deact, def, dis;
};
extern ZEL_SCENEDEFAULT sceneDefault;

BOOL RegisterZELSceneControl();
BOOL UnregisterZELSceneControl();
HWND CreateZELSceneWindow(HWND hParent, int id, const RECT* rc, const ZEL_SCENEINI* pAddData);
LRESULT ZELSceneProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam);
void ZEL_Scene_UIInit(int style);
void ZEL_Scene_UIDeInit();
int ZEL_SceneIcon(int funcId);

// Tile-handle setter: 1 for a handle of 0 or HWND_INVALID, else 0.
int SetSCOnOff(HWND hTile, int on, int feedback = 0);
// Dialog-item setters: 1 for a dialog handle of 0 or HWND_INVALID, else 0.
int SetSCOnOffProc(HWND hDlg, int id, ZEL_SCENEPROC proc);
int SetSCSaveProc(HWND hDlg, int id, ZEL_SCENEPROC proc);
int GetSCOnOff(HWND hDlg, int id);  // 0 for a bad handle or a missing tile
int SetSCPaintProc(HWND hDlg, int id, ZEL_TILEPAINTPROC proc);
int SetSCLongPress(HWND hDlg, int id, int flag);
int SetSCBKColor(HWND hDlg, int id, gal_pixel colour);
int SetSCFunLineColor(HWND hDlg, int id, gal_pixel colour);
int SetSCBKPicture(HWND hDlg, int id, const char* path);
int SetSCBKPictureDisable(HWND hDlg, int id, const char* path);

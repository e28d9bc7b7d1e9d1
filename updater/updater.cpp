// updater/updater.cpp — VallornIndoor_update: installs an application package from the SD card.
// Started with the package's path and version, and the station's protocol as the station's own
// first argument gives it ("1" Keltix), it brings up only what the update window needs (no bus,
// call, media, desktop or status bar) and runs that window, which stops the application, runs the
// update script and reboots the unit. The protocol decides what the start-up reads: the limits
// file, the language list the settings' language is a position in, and the package rule of a
// search of its own. Without it (two arguments, as the unit's scripts pass them, or none) it is
// Vallorn's.
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "main.h"
#include "minigui.h"
#include "miscellan.h"
#include "onCfgFile.h"
#include "osa_Time.h"
#include "pf_root.h"
#include "pf_screen_signal.h"
#include "protocol.h"
#include "uiservices.h"
#include "updatefirmware.h"
#include "watchdog.h"

namespace {

const char* ArgOrEmpty(int argc, const char* argv[], int i) {
    return i < argc && argv[i] != nullptr ? argv[i] : "";
}

int UpdaterMain(int argc, const char* argv[]) {
    if (argc >= 3) {
        SetUpdatePackageName(argv[1]);
        SetUpdatePackageVer(argv[2]);
    }
    if (argc >= 4) SetSystemProtocol(std::atoi(argv[3]));
    std::printf("args = %d %s %s \n", argc, ArgOrEmpty(argc, argv, 1), ArgOrEmpty(argc, argv, 2));
    std::fflush(stdout);
    std::fprintf(stderr, "\n Build at: %s %s \n", __DATE__, __TIME__);
    std::printf("\n Build at: %s %s \n", __DATE__, __TIME__);
    std::fflush(stdout);
    OSA_InitTimer();
    ShowCursor(FALSE);
    InitFont();
    CfgInit();
    UIInit();
    UIPreInit();
    StartWatchDog();
    InitMisce();
    RunUpdateWindow();
    UIDeInit();
    OSA_DeinitTimer();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    PF_RequireRoot();
    SetLowerLayerHooks();
    // Its output may be a pipe of the application it stops: a write failing then must not end
    // the update half-way.
    signal(SIGPIPE, SIG_IGN);
    PF_WriteScreenOnSignal();
    const char** args = const_cast<const char**>(argv);
    if (InitGUI(argc, args) != 0) return 1;
    const int result = UpdaterMain(argc, args);
    TerminateGUI(result);
    return result;
}

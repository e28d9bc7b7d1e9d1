// The settings layer over the INI parser on any bytes: the limits file of either protocol,
// "system.cfg" and the skins file "default.cfg" as the station loads and uses them. A repaired
// file is stable: loading it again changes nothing.
//
// Input: a selector character, then the file. '0'/'1' the Vallorn/Keltix limits file,
// '2'/'3' "system.cfg" under Vallorn/Keltix, any other the skins file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "main.h"
#include "onCfgFile.h"
#include "temp_root.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The store reports dropped lines and kept files on stdout; printing them only slows the run.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    static const auto root = std::make_unique<TempRoot>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int selector = data[0] - '0';
    const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
    for (const auto& entry : std::filesystem::directory_iterator(CfgFilePath(""))) {
        const std::string name = entry.path().filename();
        if (name.find(".cfg") != std::string::npos) std::filesystem::remove_all(entry.path());
    }
    SetSystemProtocol(selector == 1 || selector == 3 ? 1 : 0);
    const char* name = selector == 0   ? "sys_vorn.cfg"
                       : selector == 1 ? "sys.cfg"
                       : selector <= 3 ? "system.cfg"
                                       : "default.cfg";
    const std::string path = CfgFilePath(name);
    std::ofstream(path, std::ios::binary) << file;

    if (selector > 3) {
        char value[64];
        GetValueFromDefaultCfg("BUTTON", "bt_bgcolor0", value, sizeof value);
        if (SetValueToDefaultCfg("BUTTON", "bt_bgcolor0", "0x123456") == 1 &&
            (GetValueFromDefaultCfg("BUTTON", "bt_bgcolor0", value, sizeof value) != 1 ||
             std::string(value) != "0x123456"))
            std::abort();
        return 0;
    }
    CfgInit();
    const std::string limits =
        ReadAll(CfgFilePath(selector == 1 || selector == 3 ? "sys.cfg" : "sys_vorn.cfg"));
    const std::string settings = ReadAll(CfgFilePath("system.cfg"));
    CfgInit();
    if (ReadAll(CfgFilePath(selector == 1 || selector == 3 ? "sys.cfg" : "sys_vorn.cfg")) != limits ||
        ReadAll(CfgFilePath("system.cfg")) != settings)
        std::abort();
    if (GetRingVolume() < 0 || std::string(GetOutDoorUnlockPwd()).empty()) std::abort();
    return 0;
}

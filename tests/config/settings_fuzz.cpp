// The settings layer over the INI parser on any bytes: the limits file of either protocol,
// "system.cfg" and the skins file "default.cfg", each parsed from memory as the store parses
// the file and read through the same table of keys. A repaired file is stable: loading it
// again changes nothing.
//
// Input: a selector character, then the file. The selector modulo 8: 0/1 the Vallorn/Keltix
// limits file, 2/3 "system.cfg" under Vallorn/Keltix, 4 to 7 the skins file ('0' to '4' as text).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "inifile.h"
#include "onCfgFile.h"
#include "protocol.h"
#include "temp_root.h"

namespace {

// What loading the text does to it, as CfgInit loads a file: the table of keys takes each key
// (putting back defaults); the result is the text the load would write.
std::string Load(std::string_view text, void (*read)()) {
    if (!CreateCfgTable()) std::abort();
    LoadCfgText(text);
    read();
    std::string loaded = FormatCfgTable();
    FreeCfgTable();
    return loaded;
}

// The skins are read key by key from the parsed file, and a put one reads back as written.
void Skins(std::string_view text) {
    CONFIG_TABLE skins;
    IniParseStored(skins, text);
    if (IniPut(skins, "BUTTON", "bt_bgcolor0", "0x123456") != 1) std::abort();
    CONFIG_TABLE again;
    IniParseStored(again, IniFormat(skins));
    const RECORD* r = IniFindRecord(IniFindSection(again, "BUTTON"), "bt_bgcolor0");
    if (r == nullptr || r->value != "0x123456") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The store reports dropped lines on stdout; printing them only slows the run.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    // The settings look for the custom-version marker in the application's folder.
    static const auto root = std::make_unique<TempRoot>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int selector = data[0] % 8;
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    if (selector > 3) {
        Skins(file);
        return 0;
    }
    SetSystemProtocol(selector % 2);
    const bool limitsGiven = selector <= 1;
    const std::string limits = Load(limitsGiven ? file : "", InitSysCfg);
    const std::string settings = Load(limitsGiven ? "" : file, InitSystemConfigInfo);
    if (Load(limits, InitSysCfg) != limits || Load(settings, InitSystemConfigInfo) != settings) std::abort();
    if (GetRingVolume() < 0 || std::string(GetOutDoorUnlockPwd()).empty()) std::abort();
    return 0;
}

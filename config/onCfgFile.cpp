// config/onCfgFile.cpp
#include "onCfgFile.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "etcfile.h"
#include "inifile.h"
#include "osa_dir.h"
#include "osa_file.h"
#include "pf_atomic_file.h"
#include "pf_root.h"
#include "protocol.h"

namespace {

constexpr const char* kSystemCfg = "system.cfg";
constexpr const char* kCustomVersion = "customversion";

struct CfgFiles {
    std::atomic<int> g_bCustomVersion{0};
};
CfgFiles& cfgFiles() {
    static CfgFiles c;
    return c;
}

bool Given(const char* s) {
    return s != nullptr && s[0] != '\0';
}

// Reads at most `width` characters of the key and converts them as atoi does.
bool ReadNumber(const char* section, const char* key, std::size_t width, int& number) {
    char text[12] = {};
    GetCfgValue(section, key, text, static_cast<int>(width));
    if (text[0] == '\0') return false;
    number = std::atoi(text);
    return true;
}

// What LoadFile found: whether the file was read, and whether what it holds is known (it was
// read, is missing or was moved aside), so that it may be written back.
struct Loaded {
    bool read;
    bool known;
};

// One file through the INI store: load, let `read` take every key, write back what was put when
// `save` (nothing over a file that could not be read).
template <typename Read>
Loaded LoadFile(const std::string& path, Read read, bool save) {
    if (!CreateCfgTable()) return {false, false};
    const bool loaded = LoadCfgFile(path.c_str()) == 1;
    read();
    const bool known = IsCfgFileWritable();
    if (save) SaveCfgFile();
    FreeCfgTable();
    return {loaded, known};
}

}  // namespace

std::string CfgFilePath(const char* name) {
    return std::string(OSA_GetWorkDir()) + name;
}

bool CfgInit() {
    const bool limitsKnown = LoadSysCfgLimits();
    return LoadSystemCfg(limitsKnown) && limitsKnown;
}

bool LoadSysCfgLimits() {
    return LoadFile(CfgFilePath(IsKeltixProtocol() ? "sys.cfg" : "sys_vorn.cfg"), InitSysCfg, true).known;
}

bool LoadSystemCfg(bool limitsKnown) {
    const std::string path = CfgFilePath(kSystemCfg);
    // A file left readable to others by an older build holds the door-open code. One the station
    // could not read stays as it is, with its mode: the station runs on the defaults in memory.
    const Loaded settings = LoadFile(path, InitSystemConfigInfo, limitsKnown);
    if (settings.read && limitsKnown) chmod(PF_Path(path).c_str(), PF_STORED_FILE_MODE);
    return settings.known;
}

int GetCfgIntValue(const char* section, const char* key, int min, int max, int def) {
    int n = 0;
    if (ReadNumber(section, key, 8, n) && n >= min && (max < min || n <= max)) return n;
    char text[12];
    std::snprintf(text, sizeof text, "%d", def);
    SetCfgValue(section, key, text);
    return def;
}

int GetCfgSwitchValue(const char* section, const char* key, int def) {
    int n = 0;
    if (ReadNumber(section, key, 2, n) && (n == 0 || n == 1)) return n;
    char text[12];
    std::snprintf(text, sizeof text, "%01d", def);
    SetCfgValue(section, key, text);
    return def;
}

int SetValueToSystemCfg(const char* section, const char* key, const char* value) {
    if (!Given(section) || !Given(key) || !Given(value)) return 0;
    return SetValueToEtcFile(CfgFilePath(kSystemCfg).c_str(), section, key, value) == ETC_OK ? 1 : 0;
}

int GetValueFromSystemCfg(const char* section, const char* key, char* buf, int len) {
    if (!Given(section) || !Given(key) || buf == nullptr || len <= 0) return 0;
    return GetValueFromEtcFile(CfgFilePath(kSystemCfg).c_str(), section, key, buf, len) == ETC_OK ? 1 : 0;
}

int DeleteSystemCfgFile() {
    return OSA_FileDel(CfgFilePath(kSystemCfg).c_str());
}

int IsCustomVersionFileExist() {
    return OSA_FileIsExist(CfgFilePath(kCustomVersion).c_str());
}

int CreateCustomVersionFile() {
    const int fd =
        OSA_FileOpen(CfgFilePath(kCustomVersion).c_str(), OSA_FILE_OPEN_ALWAYS, OSA_FILE_READWRITE);
    if (fd < 0) return -1;
    OSA_FileClose(fd);
    return 0;
}

int DeleteCustomVersionFile() {
    return OSA_FileDel(CfgFilePath(kCustomVersion).c_str());
}

int GetCustomVersionFlag() {
    return cfgFiles().g_bCustomVersion.load(std::memory_order_relaxed);
}

void SetCustomVersionFlag(int flag) {
    cfgFiles().g_bCustomVersion.store(flag, std::memory_order_relaxed);
}

// config/onCfgFile.h — the configuration store: loading the limits file of the running bus
// protocol and the user settings ("system.cfg") from the application's folder, validated
// reading of their keys, and single-key access to "system.cfg" at run time.
//
// Including this header gives every getter and setter of the store.
#pragma once
#include <string>

#include "cfgResource.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"

// Loads the limits file, then "system.cfg"; a bad or missing key takes its default, which is
// written back, so that afterwards both files hold every key. Runs on the GUI thread. True when
// what both files hold is known (read, missing or moved aside); false when one could not be read
// (for now, or neither read nor moved aside): the station runs on what it could read, and no
// setting is written back over settings checked against limits that were not read.
bool CfgInit();
bool LoadSysCfgLimits();                       // true when what the limits file holds is known
bool LoadSystemCfg(bool limitsKnown = true);  // the same for "system.cfg"; saved only over known limits

// Validated readers of the loaded INI table (CfgInit only). A maximum below the minimum means
// no upper bound. An empty or invalid value gives the default, which is put back.
int GetCfgIntValue(const char* section, const char* key, int min, int max, int def);
int GetCfgSwitchValue(const char* section, const char* key, int def);  // 0 or 1

// One key of "system.cfg" on the disk. 1 on success; 0 for a null or empty argument (nothing
// written) or when the file could not be read or written.
int SetValueToSystemCfg(const char* section, const char* key, const char* value);
int GetValueFromSystemCfg(const char* section, const char* key, char* buf, int len);
int DeleteSystemCfgFile();  // 1 deleted, else 0

// The custom-version marker file "customversion" in the application's folder.
int IsCustomVersionFileExist();       // 1 when it exists and is readable
int CreateCustomVersionFile();        // 0, or -1 when it cannot be opened
int DeleteCustomVersionFile();        // 1 deleted, else 0
int GetCustomVersionFlag();           // set at each load from the marker
void SetCustomVersionFlag(int flag);  // in memory only

// The path of a file of the application's folder (the working directory).
std::string CfgFilePath(const char* name);

// The station's small state files on any bytes: the camera counts "./.__cameranum", the unlock
// safety key "./.__safety" and the protocol probe's record "./.__protocol". Each is read as
// the station reads it, from the application's folder of a root of its own.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "cameranum.h"
#include "probe_vote.h"
#include "temp_root.h"

namespace {

void Place(const char* name, const std::uint8_t* data, std::size_t size) {
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    static const auto root = std::make_unique<TempRoot>();
    return chdir(root->path("/usr/app").c_str());
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Place(".__cameranum", data, size);
    ClearCameraNum();
    LoadCameraNumFile();
    int cameras = 0;
    for (int station = 1; station <= CAMERA_STATION_FLAT; ++station) cameras += GetStationCameraNum(station);
    if (cameras < 0) std::abort();

    Place(".__safety", data, size);
    ReadUnlockSafetyKey();
    std::uint8_t key[SAFETY_KEY_LEN] = {};
    if (GetUnlockSafetyKey(key, SAFETY_KEY_LEN) != static_cast<int>(SAFETY_KEY_LEN)) std::abort();
    if (size > 0 && !std::equal(key, key + std::min(size, SAFETY_KEY_LEN), data)) std::abort();

    // What the probe writes for a type reads back as that type.
    const int type = ParseProtocolRecord({data, size});
    char record[PROTOCOL_RECORD_LEN] = {};
    std::snprintf(record, sizeof record, "%d", type);
    if (ParseProtocolRecord({reinterpret_cast<const std::uint8_t*>(record), sizeof record}) != type)
        std::abort();
    return 0;
}

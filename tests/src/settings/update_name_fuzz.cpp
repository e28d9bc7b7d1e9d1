// Card file names through both package rules under both protocols: never a crash, and the
// stored path and version always end inside their buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "main.h"
#include "updatefirmware.h"
#include "vallorn_update.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    SetSystemProtocol(data[0] & 1);
    const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string path = "/vfat/" + std::string(name.c_str());
    IsUpdatePackageName(path.c_str());
    IsUpateFileSystem(path.c_str());
    if (std::strlen(GetUpdatePackageName()) > UPDATE_PACKAGE_NAME_MAX ||
        std::strlen(GetUpdatePackageVer()) > UPDATE_PACKAGE_VER_MAX)
        std::abort();
    return 0;
}

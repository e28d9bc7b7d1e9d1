// Random files into the device-attribute loader: every whole file gives a model the file
// writes back unchanged, whatever it held.
#include <cstdlib>
#include <string>
#include <vector>

#include "vorn_devattr_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    if (!bytes.empty()) bytes.resize(VORN_DEVATTR_FILE, bytes[0]);  // mostly whole files
    VornDeviceTable table;
    if (!ParseDevAttr(bytes, table)) return 0;
    VornDeviceTable again;
    const std::string written = SerializeDevAttr(table);
    if (!ParseDevAttr(std::span(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()),
                      again) ||
        SerializeDevAttr(again) != written)
        std::abort();
    return 0;
}

// Fuzzes the touch monkey's zone file: any text gives at most 1000 zones of non-negative values,
// the last draw of the weights finds a zone and every raw point lies on the panel.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "touch_monkey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const TestConfig config = ParseTestConfig(in, nullptr);
    if (config.zones.size() > kMaxTouchZones) std::abort();
    std::int64_t total = 0;
    MonkeyPorts ports;
    ports.random = [] { return RAND_MAX; };
    for (const TouchZone& z : config.zones) {
        if (z.x1 < 0 || z.y1 < 0 || z.x2 < 0 || z.y2 < 0 || z.rate < 0) std::abort();
        total += z.rate;
        for (const std::int32_t raw :
             {GetRandomTouchCoord(ports, z.x1, z.x2, false), GetRandomTouchCoord(ports, z.y1, z.y2, true)})
            if (raw < 0 || raw > 4095) std::abort();
    }
    if (total != config.rateTotal) std::abort();
    if (total > 0 && PickTouchZone(config, total - 1) == nullptr) std::abort();
    return 0;
}

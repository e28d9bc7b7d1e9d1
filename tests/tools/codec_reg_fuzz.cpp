// Fuzzes the argument checks of the codec register tools: any text is refused or gives an
// address or value in range, never a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codec_reg.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The refusal messages would flood the run's output.
    return std::freopen("/dev/null", "w", stdout) != nullptr ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string arg(reinterpret_cast<const char*>(data), size);  // stops at an inner NUL as argv would
    if (const auto address = CodecRegAddress(arg.c_str()); address && *address > 0xFFFF) std::abort();
    if (const auto value = CodecRegValue(arg.c_str()); value && *value > 0xFF) std::abort();
    return 0;
}

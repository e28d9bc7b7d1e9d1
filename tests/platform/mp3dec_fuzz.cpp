// Fuzzes the MP3 decoder with arbitrary streams fed as the audio engine feeds them: it must
// consume what it can, never more than it was given, and never crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mp3dec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Engine_Handle engine = Engine_open(kEngineServerName, nullptr, nullptr);
    const AUDDEC1_Params params{sizeof(AUDDEC1_Params), 16, IAUDIO_INTERLEAVED, XDM_LE_16};
    AUDDEC1_Handle dec = AUDDEC1_create(engine, "mp3dec", &params);
    std::vector<std::uint8_t> store(data, data + size);
    std::vector<std::uint8_t> out(4608);
    while (!store.empty()) {
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(store.size(), 2048));
        XDM1_BufDesc in{1, {{store.data(), n}}};
        XDM1_BufDesc o{1, {{out.data(), static_cast<std::int32_t>(out.size())}}};
        const AUDDEC1_InArgs inArgs{sizeof(AUDDEC1_InArgs), n, 1, 0};
        AUDDEC1_OutArgs outArgs{};
        if (AUDDEC1_process(dec, &in, &o, &inArgs, &outArgs) != XDM_EOK) break;
        if (outArgs.bytesConsumed < 0 || outArgs.bytesConsumed > n || outArgs.numSamples * 4 > 4608)
            __builtin_trap();
        if (outArgs.bytesConsumed == 0) break;
        store.erase(store.begin(), store.begin() + outArgs.bytesConsumed);
    }
    AUDDEC1_delete(dec);
    return 0;
}

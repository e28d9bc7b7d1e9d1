// Random byte streams, cut into reads with pauses between them, into the link's receive
// machine: every frame it gives has its declared length and a good CRC, or is reported broken.
#include <algorithm>
#include <cstdlib>

#include "vorn_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const bool station : {true, false}) {
        VornFrameAssembler machine(station);
        auto now = VornFrameAssembler::Clock::time_point{};
        for (std::size_t at = 0; at < size;) {
            const std::uint8_t head = data[at];
            const std::size_t n = std::min<std::size_t>(1 + head % 16, size - at);
            now += std::chrono::milliseconds(head & 0xF0 ? 1 : 150);  // now and then a pause
            machine.Feed(bytes.subspan(at, n), now, [](const VornFrameAssembler::Event& e) {
                if (e.kind == VornFrameAssembler::Event::Ack) {
                    if (e.bytes.size() != 1 || (e.bytes[0] & 7) < 5) std::abort();
                    return;
                }
                const std::size_t declared = static_cast<std::size_t>(e.bytes[1] << 8 | e.bytes[2]);
                const bool good = VORNCheckCrc(e.bytes.data(), e.bytes.size()) != 0;
                if (declared == 0 || declared > VORN_MAX_PAYLOAD || e.bytes.size() != declared + 5 ||
                    good != (e.kind == VornFrameAssembler::Event::Frame))
                    std::abort();
            });
            at += n;
        }
    }
    return 0;
}

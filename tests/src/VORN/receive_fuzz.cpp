// Random byte streams, cut into reads with pauses between them, into the link's receive
// machine: every frame it gives has its declared length and a good CRC, or is reported broken.
// On the station's side each good frame goes on to the receive task's dispatcher as the link
// forwards it (the frame, then zeros), with the paging ticking between reads, so that a stream
// can download a configuration, change statuses and answer the security panel's pages.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "receive_task_fuzz.h"
#include "vorn_devicemodel.h"
#include "vorn_frame.h"

namespace {

// What the receive task does as it starts.
void StartTask(bool paging) {
    ResetVORNDispatcher();
    ResetVORNDeviceInfo();
    InitVORNDeviceStatus();
    SetVORNCfgState(VORN_CFG_RUNNING);
    if (paging) RequestVORNAlarmInfo(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartReceiveTaskFuzz();
}

// Input: the stream; the high bit of its first byte asks for the security panel's tables first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const bool station : {true, false}) {
        if (station) StartTask(size > 0 && (data[0] & 0x80) != 0);
        VornFrameAssembler machine(station);
        auto now = VornFrameAssembler::Clock::time_point{} + std::chrono::hours(1);
        for (std::size_t at = 0; at < size;) {
            const std::uint8_t head = data[at];
            const std::size_t n = std::min<std::size_t>(1 + head % 16, size - at);
            now += std::chrono::milliseconds(head & 0xF0 ? 1 : 150);  // now and then a pause
            machine.Feed(bytes.subspan(at, n), now, [&](const VornFrameAssembler::Event& e) {
                if (e.kind == VornFrameAssembler::Event::Ack) {
                    if (e.bytes.size() != 1 || (e.bytes[0] & 7) < 5) std::abort();
                    return;
                }
                const std::size_t declared = static_cast<std::size_t>(e.bytes[1] << 8 | e.bytes[2]);
                const bool good = VORNCheckCrc(e.bytes.data(), e.bytes.size()) != 0;
                if (declared == 0 || declared > VORN_MAX_PAYLOAD || e.bytes.size() != declared + 5 ||
                    good != (e.kind == VornFrameAssembler::Event::Frame))
                    std::abort();
                if (!station || !good) return;
                std::array<std::uint8_t, VORN_RECV_PACKET_LEN> packet{};
                std::copy(e.bytes.begin(), e.bytes.end(), packet.begin());
                VORNDispatch(packet, now);
            });
            if (station) VORNPagingTick(now);
            at += n;
        }
        if (station) CheckQueuedCommands(now);
    }
    return 0;
}

// platform/board/sim_cx20707.cpp — the CX20707 audio codec: routing values, play marks, its
// running state and version, and its 64 Ki register bytes (sim/cx20707).
#include <cstdio>

#include "board_ioctl.h"
#include "sim_chip.h"

namespace {

// Simulates the codec as a table of requests plus a sparse register store in the same state file.
// SimChip looks a request up here, loads the state, calls Apply and saves any change. Apply
// handles the two register requests itself, which is why their keys are empty, and leaves the rest
// to the table's default handling.
constexpr SimRequest kRequests[] = {
    {CX20707_IOC_OUTPUT, SimArg::In, "output"},
    {CX20707_IOC_INPUT, SimArg::In, "input"},
    {CX20707_IOC_MIC, SimArg::In, "mic"},
    {CX20707_IOC_PLAY, SimArg::In, "play"},
    {CX20707_IOC_GAIN, SimArg::In, "gain"},
    {CX20707_IOC_TEST_RESET, SimArg::None, ""},
    {CX20707_IOC_SUSPEND, SimArg::None, "suspended", 1},
    {CX20707_IOC_RESUME, SimArg::None, "suspended", 0},
    {CX20707_IOC_BUS_TEST_A, SimArg::None, "bus_test", CX20707_IOC_BUS_TEST_A},
    {CX20707_IOC_BUS_TEST_B, SimArg::None, "bus_test", CX20707_IOC_BUS_TEST_B},
    {CX20707_IOC_BUS_TEST_C, SimArg::None, "bus_test", CX20707_IOC_BUS_TEST_C},
    {CX20707_IOC_BUS_TEST_D, SimArg::None, "bus_test", CX20707_IOC_BUS_TEST_D},
    {CX20707_IOC_PLAYBACK, SimArg::In, "playback"},
    {CX20707_IOC_STATE, SimArg::Out, "running", 1},
    {CX20707_IOC_RESET, SimArg::None, "running", 1},
    {CX20707_IOC_WRITEREG, SimArg::In, ""},
    {CX20707_IOC_READREG, SimArg::InOut, ""},
    {CX20707_IOC_PROTOCOL, SimArg::In, "protocol"},
    {CX20707_IOC_MODE, SimArg::In, "mode"},
    {CX20707_IOC_VERSION, SimArg::Out, "version", 1},
};

std::string RegisterKey(std::uint32_t address) {
    char key[16];
    // The mask keeps the low 16 bits, so whatever a read request carries above the address is
    // ignored.
    std::snprintf(key, sizeof key, "reg_%04x", static_cast<unsigned>(address & 0xFFFF));
    return key;
}

struct Cx20707 final : SimChip {
    Cx20707() : SimChip("cx20707", kRequests) {}

    void Apply(const SimRequest& r, std::int32_t& word, SimValues& state) const override {
        const auto w = static_cast<std::uint32_t>(word);
        if (r.code == CX20707_IOC_WRITEREG) {
            // Address in the upper half, data in the low byte, bits 8 to 15 unused: 0x12340056
            // stores 86 (0x56) under "reg_1234".
            state[RegisterKey(w >> 16)] = w & 0xFF;
        } else if (r.code == CX20707_IOC_READREG) {
            // Uses find rather than indexing, so reading a register never written answers 0
            // without adding it to the state and causing a file write.
            const auto it = state.find(RegisterKey(w));
            word = it == state.end() ? 0 : static_cast<std::int32_t>(it->second & 0xFF);
        } else {
            SimChip::Apply(r, word, state);
            // The table has already set "running" to 1; a reset also ends a suspend, while
            // registers and routing values are kept.
            if (r.code == CX20707_IOC_RESET) state.erase("suspended");
        }
    }
};

}  // namespace

REGISTER_SIM_DEVICE("/dev/cx20707", Cx20707);

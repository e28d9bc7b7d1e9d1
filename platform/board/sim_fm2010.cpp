// platform/board/sim_fm2010.cpp — the FM2010 echo canceller: gain, bypass and microphone
// (sim/fm2010).
#include "board_ioctl.h"
#include "sim_chip.h"

namespace {

constexpr SimRequest kRequests[] = {
    {FM2010_IOC_GAIN, SimArg::In, "gain"},
    {FM2010_IOC_BYPASS, SimArg::In, "bypass"},
    {FM2010_IOC_MIC_ON, SimArg::None, "mic", 1},
    {FM2010_IOC_MIC_OFF, SimArg::None, "mic", 0},
};

struct Fm2010 final : SimChip {
    Fm2010() : SimChip("fm2010", kRequests) {}
};

}  // namespace

REGISTER_SIM_DEVICE("/dev/fm2010", Fm2010);

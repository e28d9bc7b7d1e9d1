// platform/board/sim_davinci_pwm.cpp — the backlight PWM: its duty (sim/davinci_pwm0).
#include "board_ioctl.h"
#include "sim_chip.h"

namespace {

constexpr SimRequest kRequests[] = {
    {PWM_IOC_SET_DUTY, SimArg::In, "duty"},
};

struct DavinciPwm final : SimChip {
    DavinciPwm() : SimChip("davinci_pwm0", kRequests) {}
};

}  // namespace

REGISTER_SIM_DEVICE("/dev/davinci_pwm0", DavinciPwm);

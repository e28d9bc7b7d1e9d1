// platform/board/sim_misc_control.cpp — the misc-control switches: analog audio path, LCD
// power sequence, bus video and audio lines, video input, outputs, key-panel lights and the
// driver's flags (sim/misc_control).
#include "board_ioctl.h"
#include "pf_display.h"
#include "sim_chip.h"

namespace {

constexpr SimRequest kRequests[] = {
    {MISC_IOC_AUDIO_1, SimArg::In, "audio_1"},           {MISC_IOC_AUDIO_2, SimArg::In, "audio_2"},
    {MISC_IOC_LCD_POWER_1, SimArg::In, "lcd_power_1"},   {MISC_IOC_LCD_POWER_2, SimArg::In, "lcd_power_2"},
    {MISC_IOC_BUS_VIDEO, SimArg::In, "bus_video"},       {MISC_IOC_BUS_AUDIO, SimArg::In, "bus_audio"},
    {MISC_IOC_OUTPUT_1, SimArg::In, "output_1"},         {MISC_IOC_OUTPUT_2, SimArg::In, "output_2"},
    {MISC_IOC_VIDEO_IN, SimArg::In, "video_in"},         {MISC_IOC_AUDIO_LEVEL, SimArg::In, "audio_level"},
    {MISC_IOC_AUDIO_SWITCH, SimArg::In, "audio_switch"}, {MISC_IOC_OUTPUT_3, SimArg::In, "output_3"},
    {MISC_IOC_KEY_LIGHTS, SimArg::In, "key_lights"},     {MISC_IOC_TOUCH_CALIB, SimArg::In, "touch_calib"},
    {MISC_IOC_PROTOCOL, SimArg::In, "protocol"},         {MISC_IOC_CALL_VIDEO, SimArg::In, "call_video"},
};

struct MiscControl final : SimChip {
    MiscControl() : SimChip("misc_control", kRequests) {}

    void Apply(const SimRequest& r, std::int32_t& word, SimValues& state) const override {
        if (r.code == MISC_IOC_LCD_POWER_1 || r.code == MISC_IOC_LCD_POWER_2) {
            SimChip::Apply(r, word, state);
            // Either switch of the power sequence off darkens the panel; a switch never set is on.
            const auto on = [&state](std::string_view key) {
                const auto it = state.find(key);
                return it == state.end() || it->second != 0;
            };
            return PF_SetPanelLit(on("lcd_power_1") && on("lcd_power_2"));
        }
        if (r.code != MISC_IOC_KEY_LIGHTS) return SimChip::Apply(r, word, state);
        // Three lights, bits 0..2: the high nibble picks the ones that change, the low nibble
        // gives their new states.
        const std::int64_t change = (word >> 4) & 7;
        std::int64_t& lights = state["key_lights"];
        lights = (lights & ~change) | (word & change);
    }
};

}  // namespace

REGISTER_SIM_DEVICE("/dev/misc_control", MiscControl);

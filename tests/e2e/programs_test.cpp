// Every program on a machine that is not the unit: without a device root it refuses to start
// and says how to make one, before it touches any device or folder of the unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_runner.h"
#include "temp_root.h"

namespace {

const std::string kBin = VALLORN_BIN_DIR;

void ExpectRefusal(const std::vector<std::string>& argv, const std::string& root, const std::string& why) {
    const ProgramResult r = RunProgram(argv, {{"VALLORN_ROOT", root}});
    EXPECT_EQ(r.exitCode, 2) << argv[0] << "\n" << r.output;
    EXPECT_NE(r.output.find(why), std::string::npos) << argv[0] << "\n" << r.output;
    EXPECT_NE(r.output.find("scripts/mkroot DIR"), std::string::npos) << argv[0] << "\n" << r.output;
}

TEST(Programs, RefuseToStartWithoutADeviceRoot) {
    // Only programs that reach no device of this machine even if the check were missing.
    for (const char* tool : {"codec_regget", "codec_regset"})
        ExpectRefusal({kBin + "/" + tool, "0x0001", "0x02"}, "", "VALLORN_ROOT is not set");
}

TEST(Programs, RefuseARootThatIsNoFolder) {
    TempRoot root;
    root.write("sim/not_a_folder", "x");
    const std::string file = root.path("sim/not_a_folder");
    const std::vector<std::vector<std::string>> programs = {
        {kBin + "/DM365_VallornIndoor_debug", "0"},
        {kBin + "/VallornIndoor_update", "/vfat/RDW52_indoor_V1.56_TIDM365_update.img", "V1.56"},
        {kBin + "/protocol_probe"},
        {kBin + "/codec_regget", "0x0001"},
        {kBin + "/codec_regset", "0x0001", "0x02"},
        {std::string(VALLORN_DEVTOOLS_DIR) + "/bus_peer"},
        {std::string(VALLORN_DEVTOOLS_DIR) + "/ha_peer"},
        {kBin + "/_keymonkey"},
        {kBin + "/_touchmonkey"},
    };
    for (const auto& argv : programs) ExpectRefusal(argv, file, "is not a folder");
}

}  // namespace

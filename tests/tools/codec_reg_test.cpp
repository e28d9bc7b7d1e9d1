// The codec register tools, run as programs on a device root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_runner.h"
#include "temp_root.h"

namespace {

// Runs the two register tools as real processes and compares their exit code and exact output. A
// TempRoot made at the start of a test supplies the simulated board; a register written by one
// process is read back by the next, so the value has to live outside the process. The argument
// table covers the number of words, their length and then their form, and the last test makes the
// device itself fail.
ProgramResult RunTool(const std::string& tool, std::vector<std::string> args) {
    args.insert(args.begin(), std::string(VALLORN_BIN_DIR) + "/" + tool);
    return RunProgram(args);
}

}  // namespace

TEST(CodecRegTools, AWrittenRegisterReadsBackInAnotherProgram) {
    TempRoot root;
    const ProgramResult set = RunTool("codec_regset", {"0x00ff", "0x5A"});
    EXPECT_EQ(set.exitCode, 0) << set.output;
    EXPECT_EQ(set.output, "\nCX20707 write 0x5a to reg 0x00ff\n");

    const ProgramResult get = RunTool("codec_regget", {"0x00FF"});
    EXPECT_EQ(get.exitCode, 0) << get.output;
    EXPECT_EQ(get.output, "\nCX20707 read reg 0x00ff=0x5a\n");

    // Nothing wrote this register, so the simulated codec gives 0x00. The address is typed in
    // mixed case and comes back in lower case.
    const ProgramResult unset = RunTool("codec_regget", {"0xAbC0"});
    EXPECT_EQ(unset.exitCode, 0) << unset.output;
    EXPECT_EQ(unset.output, "\nCX20707 read reg 0xabc0=0x00\n");
}

TEST(CodecRegTools, BadArgumentsAreRefusedWithTheirReason) {
    TempRoot root;
    const std::string setUsage =
        "\nInput format should be  \"codec_regset 0xXXXX(addr) 0xXX(val) \", please check!\n";
    const std::string getUsage = "\nInput format should be  \"codec_regget 0xXXXX(addr)\", please check!\n";
    const std::string addrLength = "Addr should be 0xXXXX(len = 6)\n";
    const std::string addrHex = "Addr should be hex and prefixed by 0x\n";
    struct Case {
        std::string tool;
        std::vector<std::string> args;
        std::string output;
    };
    // Length is judged before form: "0xff" has 4 characters and gets the length message, while
    // "000xff" has the right 6 and fails on its prefix. Surplus arguments get the usage text, just
    // as missing ones do.
    const Case cases[] = {
        {"codec_regset", {}, setUsage},
        {"codec_regset", {"0x00ff"}, setUsage},
        {"codec_regset", {"0x00ff", "0x12", "0x34"}, setUsage},
        {"codec_regset", {"0xff", "0x12"}, addrLength},
        {"codec_regset", {"0x00ff0", "0x12"}, addrLength},
        {"codec_regset", {"0x00ff12345", "0x12"}, addrLength},  // only 8 characters count
        {"codec_regset", {"0X00FF", "0x12"}, addrHex},
        {"codec_regset", {"0x00fg", "0x12"}, addrHex},
        {"codec_regset", {"000xff", "0x12"}, addrHex},
        {"codec_regset", {"0x00ff", "0x0f0"}, "Value should be 0xXX(len = 4)\n"},
        {"codec_regset", {"0x00ff", ""}, "Value should be 0xXX(len = 4)\n"},
        {"codec_regset", {"0x00ff", "0X12"}, "Value should be hex and prefixed by 0x\n"},
        {"codec_regset", {"0x00ff", "0x1-"}, "Value should be hex and prefixed by 0x\n"},
        {"codec_regget", {}, getUsage},
        {"codec_regget", {"0x00ff", "0x12"}, getUsage},
        {"codec_regget", {"0xff"}, addrLength},
        {"codec_regget", {"0x+0ff"}, addrHex},
    };
    for (const auto& c : cases) {
        const ProgramResult r = RunTool(c.tool, c.args);
        // An exit status keeps 8 bits, so a program that returns -1 is seen as 255.
        EXPECT_EQ(r.exitCode, 255) << c.tool << " " << testing::PrintToString(c.args);
        EXPECT_EQ(r.output, c.output) << c.tool << " " << testing::PrintToString(c.args);
    }
    // Read once after the loop, so a call that got through in one of the cases would show here.
    EXPECT_EQ(root.read("sim/board.trace"), "");  // no refused call reached the codec
}

TEST(CodecRegTools, DeviceFailuresEndWith255) {
    TempRoot root;
    root.write("sim/cx20707", "fail_0xbd20 1\nfail_0xbd21 1\n");
    ProgramResult r = RunTool("codec_regset", {"0x0001", "0x02"});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.output, "failed to write!\n");
    r = RunTool("codec_regget", {"0x0001"});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.output, "failed to read!\n");

    TempRoot fm({"--fm2010"});  // the board without the codec
    for (const auto& args : {std::vector<std::string>{"codec_regset", "0x0001", "0x02"},
                             std::vector<std::string>{"codec_regget", "0x0001"}}) {
        // The arguments are well formed, so the run gets past the checks and fails at opening the
        // device.
        r = RunTool(args[0], {args.begin() + 1, args.end()});
        EXPECT_EQ(r.exitCode, 255) << args[0];
        EXPECT_EQ(r.output, "Unable to open cx20707 device\n") << args[0];
    }
}

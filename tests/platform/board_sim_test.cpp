// The simulated board chips: what they keep, what they answer and what they trace.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "board_ioctl.h"
#include "board_trace.h"
#include "pf_dev.h"
#include "refused_reads.h"
#include "sim_chip.h"
#include "temp_root.h"

namespace {

// One request on a freshly opened device, as the driver modules make them.
int Request(const char* path, unsigned long request, std::int32_t* word) {
    // Opens, asks once and closes, so whatever a later call finds was kept by the chip and not by
    // the descriptor. The result -2 means the device did not open, which keeps it apart from the
    // -1 of a refused request. Callers read errno after this returns, so anything done after the
    // ioctl must leave it alone.
    const int fd = PF_DevOpen(path, O_RDWR);
    if (fd < 0) return -2;
    const int rc = PF_DevIoctl(fd, request, word);
    PF_DevClose(fd);
    return rc;
}

}  // namespace

TEST(BoardSim, CodecRegistersOutliveTheOpenThatWroteThem) {
    TempRoot root;
    // The register number goes in the upper 16 bits and the value in the lower: 0x00FF005A writes
    // 0x5A to register 0x00FF.
    std::int32_t write = 0x00FF << 16 | 0x5A;
    ASSERT_EQ(Request("/dev/cx20707", CX20707_IOC_WRITEREG, &write), 0);
    // The unsigned literal keeps the shift into the top bit well defined. A register number with
    // that bit set also shows that it is not sign-extended on its way to the chip.
    std::int32_t other = static_cast<std::int32_t>(0xFFFFu << 16 | 0x01);
    ASSERT_EQ(Request("/dev/cx20707", CX20707_IOC_WRITEREG, &other), 0);

    // For a read the word carries the register number in and the register's value out, so it has
    // to be set again before each request.
    std::int32_t read = 0x00FF;
    ASSERT_EQ(Request("/dev/cx20707", CX20707_IOC_READREG, &read), 0);
    EXPECT_EQ(read, 0x5A);
    read = 0xFFFF;
    ASSERT_EQ(Request("/dev/cx20707", CX20707_IOC_READREG, &read), 0);
    EXPECT_EQ(read, 0x01);
    read = 0x1234;  // never written
    ASSERT_EQ(Request("/dev/cx20707", CX20707_IOC_READREG, &read), 0);
    EXPECT_EQ(read, 0);
    // In the state file the register's name is reg_ and four lower-case hexadecimal digits.
    EXPECT_EQ(SimChipValue("cx20707", "reg_00ff"), 0x5A);
}

TEST(BoardSim, CodecRunsUntilToldOtherwiseAndResetRevivesIt) {
    TempRoot root;
    // Starts at 0 so that the 1 can only come from the chip, which has no stored state yet and
    // answers its default.
    std::int32_t state = 0;
    ASSERT_EQ(Request("/dev/cx20707", CX20707_IOC_STATE, &state), 0);
    EXPECT_EQ(state, 1);
    std::int32_t version = 0;
    ASSERT_EQ(Request("/dev/cx20707", CX20707_IOC_VERSION, &version), 0);
    EXPECT_EQ(version, 1);

    // Stops the codec through its state file, which holds one name and value per line; the next
    // request already sees it.
    root.write("sim/cx20707", "running 0\nsuspended 1\n");
    ASSERT_EQ(Request("/dev/cx20707", CX20707_IOC_STATE, &state), 0);
    EXPECT_EQ(state, 0);
    ASSERT_EQ(Request("/dev/cx20707", CX20707_IOC_RESET, nullptr), 0);
    ASSERT_EQ(Request("/dev/cx20707", CX20707_IOC_STATE, &state), 0);
    EXPECT_EQ(state, 1);
    // The reset removes the entry instead of storing 0, so the lookup finds no value.
    EXPECT_EQ(SimChipValue("cx20707", "suspended"), std::nullopt);
}

TEST(BoardSim, KeyLightPatternsChangeOnlyTheSelectedLights) {
    TempRoot root;
    struct Case {
        std::int32_t pattern;
        std::int64_t lights;
    };
    // The upper digit selects lights and the lower one gives their new state: lights = (lights &
    // ~upper) | (lower & upper). The cases build on each other, so their order matters: 0x10 turns
    // light 1 off and takes 7 to 6, 0x20 then takes 6 to 4, and 0x22 brings it back to 6.
    const Case cases[] = {
        {0x77, 7}, {0x10, 6}, {0x20, 4}, {0x44, 4}, {0x22, 6}, {0x50, 2}, {0x11, 3}, {0x30, 0}, {0x70, 0},
    };
    for (const auto& c : cases) {
        std::int32_t word = c.pattern;
        ASSERT_EQ(Request("/dev/misc_control", MISC_IOC_KEY_LIGHTS, &word), 0);
        EXPECT_EQ(SimChipValue("misc_control", "key_lights"), c.lights) << std::hex << c.pattern;
    }
}

TEST(BoardSim, SwitchesKeepTheirLastValueForEveryProgramOnTheRoot) {
    TempRoot root;
    std::int32_t on = 1;
    ASSERT_EQ(Request("/dev/misc_control", MISC_IOC_VIDEO_IN, &on), 0);
    std::int32_t duty = 540;
    ASSERT_EQ(Request("/dev/davinci_pwm0", PWM_IOC_SET_DUTY, &duty), 0);
    EXPECT_EQ(SimChipValue("misc_control", "video_in"), 1);
    EXPECT_EQ(SimChipValue("davinci_pwm0", "duty"), 540);
    // Looks at the file itself, since that is where another program on the same root finds the
    // value.
    EXPECT_NE(root.read("sim/misc_control").find("video_in 1\n"), std::string::npos);

    // From here on the requests go to this second root, whose board has the fm2010 in place of the
    // codec.
    TempRoot fm({"--fm2010"});
    std::int32_t gain = 640;
    EXPECT_EQ(Request("/dev/cx20707", CX20707_IOC_GAIN, &gain), -2);  // no codec on this board
    ASSERT_EQ(Request("/dev/fm2010", FM2010_IOC_GAIN, &gain), 0);
    ASSERT_EQ(Request("/dev/fm2010", FM2010_IOC_MIC_ON, nullptr), 0);
    EXPECT_EQ(SimChipValue("fm2010", "gain"), 640);
    EXPECT_EQ(SimChipValue("fm2010", "mic"), 1);
}

TEST(BoardSim, EveryRequestIsTracedInOrderEvenWhenItFails) {
    TempRoot root;
    BoardTrace trace(root);
    std::int32_t word = 3;
    EXPECT_EQ(Request("/dev/misc_control", MISC_IOC_BUS_VIDEO, &word), 0);
    EXPECT_EQ(Request("/dev/cx20707", CX20707_IOC_SUSPEND, nullptr), 0);
    EXPECT_EQ(Request("/dev/cx20707", CX20707_IOC_STATE, &word), 0);
    // This entry makes the chip refuse the request of that number with EIO, here the protocol one.
    root.write("sim/cx20707", "fail_0xbd25 1\n");
    word = 2;
    EXPECT_EQ(Request("/dev/cx20707", CX20707_IOC_PROTOCOL, &word), -1);
    EXPECT_EQ(errno, EIO);
    // The refused request must not have stored its value.
    EXPECT_EQ(SimChipValue("cx20707", "protocol"), std::nullopt);
    // A request number the chip does not know gives ENOTTY, and a null word where an argument is
    // needed gives EFAULT.
    EXPECT_EQ(Request("/dev/cx20707", 0xBDFF, &word), -1);
    EXPECT_EQ(errno, ENOTTY);
    EXPECT_EQ(Request("/dev/cx20707", CX20707_IOC_GAIN, nullptr), -1);
    EXPECT_EQ(errno, EFAULT);

    // Failed requests are listed like the others. An argument appears only where a value was
    // passed in: the state request has none although its word held 3 at the time, and neither has
    // the unknown number nor the null word.
    const std::vector<BoardRequest> want = {
        {"misc_control", MISC_IOC_BUS_VIDEO, 3},
        {"cx20707", CX20707_IOC_SUSPEND, std::nullopt},
        {"cx20707", CX20707_IOC_STATE, std::nullopt},
        {"cx20707", CX20707_IOC_PROTOCOL, 2},
        {"cx20707", 0xBDFF, std::nullopt},
        {"cx20707", CX20707_IOC_GAIN, std::nullopt},
    };
    EXPECT_EQ(trace.Take(), want);
    EXPECT_NE(root.read("sim/board.trace").find("cx20707 0xbdff ?\n"), std::string::npos);
}

// A chip whose state file is there but cannot be read, for now (no file handles left) or for
// good, refuses every request with the reader's error: it neither answers a default for a value
// it keeps nor writes over its file with only the value it was given.
TEST(BoardSim, AChipWhoseStateCannotBeReadRefusesItsRequestsAndLosesNothing) {
    TempRoot root;
    // The file holds a register, a plain value and a failure entry, so each request below depends
    // on something in it. The version is 7 rather than the default 1, so a default answer would be
    // noticed.
    const std::string kept = "fail_0xbd25 1\nreg_00ff 90\nversion 7\n";
    root.write("sim/cx20707", kept);
    struct Ask {
        const char* what;
        unsigned long request;
        std::int32_t word;
    };
    const Ask asks[] = {
        {"a kept register", CX20707_IOC_READREG, 0x00FF},
        {"a kept value", CX20707_IOC_VERSION, 0},
        {"a register write", CX20707_IOC_WRITEREG, 0x0001 << 16 | 0x22},
        {"a request set to fail", CX20707_IOC_PROTOCOL, 2},
    };
    testing::internal::CaptureStdout();  // the reader's lines about the refusals
    // Each way of refusing the read is tried with each request, reads and writes alike.
    for (const StateReadRefusal& r : kStateReadRefusals) {
        for (const Ask& a : asks) {
            SCOPED_TRACE(std::string(r.what) + ", " + a.what);
            // A fresh copy for each round: comparing it with a.word afterwards shows that the
            // refused request wrote no answer.
            std::int32_t word = a.word;
            const auto [rc, error] =
                UnderRefusal(r, [&] { return Request("/dev/cx20707", a.request, &word); });
            EXPECT_EQ(rc, -1);
            // The reader's own error is expected even for the request set to fail, since the entry
            // that makes it fail is in the file that could not be read.
            EXPECT_EQ(error, r.error);
            EXPECT_EQ(word, a.word);
            EXPECT_EQ(root.read("sim/cx20707"), kept);
        }
    }
    testing::internal::GetCapturedStdout();
    // With the refusals over, the same chip answers from its file again, so a failed read has no
    // lasting effect.
    std::int32_t word = 0x00FF;
    ASSERT_EQ(Request("/dev/cx20707", CX20707_IOC_READREG, &word), 0);
    EXPECT_EQ(word, 90);
}

// A long run feeds the watchdog about twice a second: its log, like the chips' trace, starts
// afresh beyond 4 MiB and keeps the previous one, so it never grows without bound.
TEST(BoardSim, TheWatchdogLogAndTheTraceAreBounded) {
    for (const char* log : {"sim/watchdog", "sim/board.trace"}) {
        TempRoot root;
        // One byte more than 4 MiB, 4194305 in all, so the very next entry has to start a new
        // file.
        root.write(log, std::string((4 << 20) + 1, 'x'));
        // Each log grows in its own way: the watchdog's by a write to the device, the trace by a
        // request to a chip.
        if (std::string(log) == "sim/watchdog") {
            const int fd = PF_DevOpen("/dev/watchdog", O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(PF_DevWrite(fd, "1", 1), 1);
            PF_DevClose(fd);
        } else {
            std::int32_t state = 0;
            ASSERT_EQ(Request("/dev/cx20707", CX20707_IOC_STATE, &state), 0);
        }
        const std::string now = root.read(log);
        // The new file holds just the entry that caused the change, one short line. The old one
        // keeps its exact size, so nothing was cut from it or added to it.
        EXPECT_LT(now.size(), 100u) << log;
        EXPECT_EQ(std::count(now.begin(), now.end(), '\n'), 1) << log;
        EXPECT_EQ(root.read(std::string(log) + ".old").size(), (4u << 20) + 1) << log;
    }
}

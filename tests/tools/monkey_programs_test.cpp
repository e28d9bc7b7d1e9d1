// The monkeys as programs on a device root, writing into the real input FIFOs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pf_clock.h"
#include "process_runner.h"
#include "temp_root.h"
#include "touch_monkey.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The station's end of an input FIFO.
class InputFifo {
public:
    // O_RDWR lets a FIFO be opened with no writer yet, and keeps one writer in existence, so there
    // is no end-of-file when a monkey closes its side. A failed open leaves -1, which poll()
    // ignores, so next() then times out.
    explicit InputFifo(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
    ~InputFifo() {
        if (fd_ >= 0) close(fd_);
    }
    // The object owns the descriptor; a copy would close it a second time.
    InputFifo(const InputFifo&) = delete;
    InputFifo& operator=(const InputFifo&) = delete;

    std::optional<input_event> next(std::chrono::milliseconds timeout) {
        pollfd p{fd_, POLLIN, 0};
        input_event ev{};
        // Gives nothing on a timeout, a poll error or a read of less than a whole record.
        if (poll(&p, 1, static_cast<int>(timeout.count())) != 1 || read(fd_, &ev, sizeof ev) != sizeof ev)
            return std::nullopt;
        return ev;
    }

private:
    int fd_;
};

std::int64_t UsOf(const timeval& tv) {
    return static_cast<std::int64_t>(tv.tv_sec) * 1'000'000 + tv.tv_usec;
}

std::string MonkeyPath(const TempRoot& root, const std::string& name) {
    return root.path("/usr/app/test/" + name);
}

// B has rate 0, so no tap may land in it, and C gives its corners in reverse order, the larger one
// first.
const std::string kZones =
    "[A]\nx1=0\ny1=0\nx2=80\ny2=48\nrate=1\n"
    "[B]\nx1=400\ny1=240\nx2=480\ny2=288\nrate=0\n"
    "[C]\nx1=800\ny1=480\nx2=720\ny2=432\nrate=5\n";

// The raw ranges of the zones above, both axes alike.
struct RawRange {
    std::int32_t lo, hi;
    bool holds(std::int32_t x, std::int32_t y) const { return x >= lo && x <= hi && y >= lo && y <= hi; }
};
// Raw values fall as screen positions rise: the zone at 0 has the highest ones. One range serves
// both axes because 80 of 800 and 48 of 480 are the same tenth. The three ranges do not overlap,
// so a tap belongs to one zone at most.
constexpr RawRange kRawA{3687, 4095};
constexpr RawRange kRawB{1639, 2048};
constexpr RawRange kRawC{1, 410};

std::string StartLines(const std::string& configPath) {
    std::string out =
        "\n >>>>>>>>>>>>>> begin TP monkey test... <<<<<<<<<<<<<<<<< \ntest ini =" + configPath + "\n";
    const std::vector<std::vector<std::string>> values = {
        {"0", "0", "80", "48", "1"}, {"400", "240", "480", "288", "0"}, {"800", "480", "720", "432", "5"}};
    // to_string gets a char, which is promoted to int, so the character code is printed: "80"
    // gives 56 at index 0 and 48 at index 1. Values come in file order x1, y1, x2, y2, rate, while
    // the closing lines put x2 before y1.
    for (const auto& zone : values)
        for (const std::string& value : zone)
            for (std::size_t i = 0; i < value.size(); ++i)
                out += "\n new monkey test value" + std::to_string(value[i]) + " " + std::to_string(i) + "\n";
    return out +
           "\nnew monkey test0 80 0 48 1\n\nnew monkey test400 480 240 288 0\n"
           "\nnew monkey test800 720 480 432 5\n";
}

}  // namespace

TEST(MonkeyPrograms, TheKeyMonkeyPressesAndReleasesAStationKeyOnTheUnitsClock) {
    TempRoot root;
    ASSERT_EQ(PF_SetTime(1'000'000'000), 0);  // far from the host's clock
    // Opened before the program starts, so a reader is in place for its first press.
    InputFifo keys(root.path("/dev/input/event1"));
    RunningProgram monkey({MonkeyPath(root, "_keymonkey")});

    const auto press = keys.next(5s);
    ASSERT_TRUE(press) << monkey.output();
    timeval now{};
    PF_GetTimeOfDay(&now);
    EXPECT_EQ(press->type, EV_KEY);
    const std::array<int, 6> codes = {11, 6, 3, 2, 1, 7};
    EXPECT_NE(std::find(codes.begin(), codes.end(), press->code), codes.end()) << press->code;
    EXPECT_EQ(press->value, 1);
    // The clock is read after the record arrived, so the difference includes delivery time; a
    // second leaves room for that, while a host timestamp would be off by years.
    EXPECT_LE(std::abs(UsOf(now) - UsOf(press->time)), 1'000'000);

    const auto release = keys.next(5s);
    ASSERT_TRUE(release) << monkey.output();
    EXPECT_EQ(release->type, EV_KEY);
    EXPECT_EQ(release->code, press->code);
    EXPECT_EQ(release->value, 0);
    const std::int64_t heldUs = UsOf(release->time) - UsOf(press->time);
    EXPECT_GE(heldUs, 50'000);
    EXPECT_LE(heldUs, 549'000 + 1'000'000);  // the hold, and a busy machine's lateness
}

TEST(MonkeyPrograms, TheTouchMonkeyTapsTheWeightedZonesOfItsOwnFolder) {
    TempRoot root;
    const std::string configPath = root.path("/usr/app/test/testconfig.ini");
    root.write("/usr/app/test/testconfig.ini", kZones);
    InputFifo touch(root.path("/dev/input/event0"));
    RunningProgram monkey({MonkeyPath(root, "_touchmonkey")});

    // The order within a tap: position, pressure and touch down, then touch up and pressure back
    // to 0. Records are read in sixes, so one extra or missing record would shift those after it
    // and fail the comparison.
    const std::array<std::array<int, 2>, 6> kinds = {{{EV_ABS, ABS_X},
                                                      {EV_ABS, ABS_Y},
                                                      {EV_ABS, ABS_PRESSURE},
                                                      {EV_KEY, BTN_TOUCH},
                                                      {EV_KEY, BTN_TOUCH},
                                                      {EV_ABS, ABS_PRESSURE}}};
    for (int tap = 0; tap < 10; ++tap) {
        std::array<input_event, 6> records{};
        for (input_event& ev : records) {
            const auto next = touch.next(5s);
            ASSERT_TRUE(next) << "tap " << tap << "\n" << monkey.output();
            ev = *next;
        }
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].type, kinds[i][0]) << tap << ", " << i;
            EXPECT_EQ(records[i].code, kinds[i][1]) << tap << ", " << i;
            EXPECT_EQ(UsOf(records[i].time), 0) << tap << ", " << i;
        }
        EXPECT_EQ(records[2].value, 7500);
        EXPECT_EQ(records[3].value, 1);
        EXPECT_EQ(records[4].value, 0);
        EXPECT_EQ(records[5].value, 0);
        const std::int32_t x = records[0].value;
        const std::int32_t y = records[1].value;
        EXPECT_TRUE(kRawA.holds(x, y) || kRawC.holds(x, y)) << x << ", " << y;
        EXPECT_FALSE(kRawB.holds(x, y)) << x << ", " << y;
    }
    // The whole output is compared after ten taps, so the taps themselves must print nothing.
    EXPECT_EQ(monkey.output(), StartLines(configPath));
    // The link in /proc is already resolved, so the expected path has to be canonical too, in case
    // the temporary folder is reached through a symlink.
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(monkey.pid()) + "/cwd"),
              fs::canonical(root.path("/usr/app/test")));
}

TEST(MonkeyPrograms, WithoutItsDeviceAMonkeyEndsWith255) {
    TempRoot root;
    // Both input FIFOs are taken away so that opening the device fails in either program.
    fs::remove(root.path("/dev/input/event0"));
    fs::remove(root.path("/dev/input/event1"));
    struct Case {
        std::string program, message;
    };
    const Case cases[] = {
        {"_keymonkey", "Unable to open /dev/input/event1.\n"},
        {"_touchmonkey", "\n >>>>>>>>>>>>>> Unable to open /dev/input/event0. <<<<<<<<<<<<<<<<< \n"},
    };
    for (const Case& c : cases) {
        const ProgramResult r = RunProgram({MonkeyPath(root, c.program)});
        EXPECT_EQ(r.exitCode, kMonkeyFailed) << c.program;
        EXPECT_EQ(r.output, c.message);
    }
}

TEST(MonkeyPrograms, AFreshRootTapsTheWholeScreenAndKeepsAZoneFileOfItsOwn) {
    TempRoot root;
    std::ifstream sample(root.path("/usr/app/test/testconfig.ini"));
    ASSERT_TRUE(sample);
    EXPECT_EQ(ParseTestConfig(sample, nullptr).zones, std::vector<TouchZone>({{0, 0, 800, 480, 1}}));

    root.write("/usr/app/test/testconfig.ini", kZones);
    // Runs the root builder again over the existing root: it must leave a zone file that has been
    // edited as it is.
    const ProgramResult again = RunProgram(
        {std::string(VALLORN_SOURCE_DIR) + "/scripts/mkroot", "--bin", VALLORN_BIN_DIR, root.dir()});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(root.read("/usr/app/test/testconfig.ini"), kZones);
}

// The boot screen of the running station on a device root: it gives way to the desktop once the
// desktop is ready, or at once on a first start, whose language page needs the screen and holds
// the start until its OK; and each start is counted.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "input_events.h"
#include "main.h"
#include "running_station.h"
#include "screenshot.h"
#include "sim_bus.h"
#include "temp_root.h"
#include "udp_listener.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kReady = "station ready";

class BootScreen : public testing::Test {
protected:
    void SetUp() override {
        UsePrivatePorts();
        bus_ = std::make_unique<SimBus>(false);
        bus_->setOwnAddressReport({0x10, 0x12, 0x01});
    }
    // One start to readiness and the boot screen's close, and its stop; the output. A first
    // start is ready only once the language page, over the whole screen, has its OK.
    std::string Run(bool firstStart = false) {
        RunningStation app({"0"}, {{"VALLORN_GUI", "headless"}}, root_.path("/usr/app"));
        if (firstStart) {
            EXPECT_TRUE(app.waitForOutput(kBootScreenClosed, kStartStopTimeout)) << app.output();
            const Screenshot page = TakeScreenshotWhen(app, root_.path("sim/screen.png"), ShowsLanguagePage);
            EXPECT_TRUE(ShowsLanguagePage(page)) << app.output();
            EXPECT_FALSE(app.waitForOutput(kReady, std::chrono::milliseconds(300))) << "ready before OK";
            EXPECT_TRUE(TouchDown(root_, 698, 372));
            EXPECT_TRUE(TouchUp(root_));
        }
        EXPECT_TRUE(WaitStationReady(app)) << app.output();
        EXPECT_TRUE(app.waitForOutput(kBootScreenClosed, kAnswerTimeout)) << app.output();
        app.signal(SIGTERM);
        EXPECT_EQ(app.wait(kStartStopTimeout), 0) << app.output();
        return app.output();
    }
    std::uint32_t BootCount() const {
        const std::string bytes = root_.read("/usr/app/bootcount.dat");
        if (bytes.size() != 4) return 0;
        std::uint32_t n = 0;
        for (int i = 3; i >= 0; --i)
            n = n << 8 | static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]);
        return n;
    }
    bool FirstBootMarked() const { return std::filesystem::exists(root_.path("/usr/app/.__firstboot")); }
    // Whether the boot screen was gone before the desktop was ready.
    static bool ClosedEarly(const std::string& out) { return out.find(kBootScreenClosed) < out.find(kReady); }

    TempRoot root_{{}, TempRoot::Start::First};
    std::unique_ptr<SimBus> bus_;
};

TEST_F(BootScreen, ClosesEarlyOnAFirstStartAndAfterReadinessOtherwiseCountingEachStart) {
    ASSERT_FALSE(FirstBootMarked());
    EXPECT_TRUE(ClosedEarly(Run(true)));  // a new root: no settings, no first-start mark
    EXPECT_TRUE(FirstBootMarked());
    EXPECT_EQ(BootCount(), 1u);

    const std::string again = Run();
    EXPECT_FALSE(ClosedEarly(again)) << again;
    EXPECT_TRUE(FirstBootMarked());
    EXPECT_EQ(BootCount(), 2u);

    std::filesystem::remove(root_.path("/usr/app/.__firstboot"));  // as after a factory reset
    EXPECT_TRUE(ClosedEarly(Run(true)));
    EXPECT_TRUE(FirstBootMarked());
    EXPECT_EQ(BootCount(), 3u);
}

}  // namespace

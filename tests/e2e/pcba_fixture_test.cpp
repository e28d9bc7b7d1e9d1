// The bare-board test fixture on the bus: the gate, the replies of its commands in both
// protocols, the screen patterns, the clock, and the end of its test mode by leave or idle time.
#include "pcba_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include "phone.h"
#include "sound_files.h"
#include "staged_logos.h"
#include "station_on_bus.h"
#include "wait_bound.h"

namespace {

using callwintest::StationOnBus;
using namespace std::chrono_literals;

// Base of the test classes here. Commands go out either through fixtureSend, which hands back a
// frame id to collect replies by, or as hand-built frames with a fixed id where the exact bytes of
// the answer matter. The flag picks the protocol of the simulated bus: false for Vallorn, true for
// Keltix.
class FixtureOnBus : public StationOnBus {
protected:
    explicit FixtureOnBus(bool keltix = false) : StationOnBus(keltix) {}

    // The exact frame from the station, once it came.
    bool Wrote(const Bytes& frame, std::chrono::milliseconds timeout = kAnswerTimeout) const {
        // Compares the whole frame, trailing byte included, with each frame in the list the bus
        // hands over. An older equal frame would match too, so the tests give their raw requests
        // frame ids that make the expected answer distinct.
        return bus_->waitFor(
            [&](const std::vector<SimBus::Frame>& all) {
                return std::any_of(all.begin(), all.end(),
                                   [&](const SimBus::Frame& f) { return f.bytes == frame; });
            },
            timeout);
    }
    // The replies to one fixture command once `count` came.
    std::vector<Bytes> Replies(const Bytes& data, std::size_t count = 1) {
        const std::uint8_t id = bus_->fixtureSend(data);
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. On a
        // timeout the list may come back short or empty, so callers compare the whole list or
        // check its size before they index into it.
        EXPECT_TRUE(bus_->waitFixtureReplies(id, count, kAnswerTimeout)) << app_->output();
        return bus_->fixtureReplies(id);
    }
    // Goes through the challenge and response in one step. A failed ASSERT returns from this
    // helper alone; the test is marked as failed, but its body goes on.
    void Unlock() { ASSERT_TRUE(bus_->fixtureUnlock(kAnswerTimeout)) << app_->output(); }
    // No reply to the command within a moment.
    bool Unanswered(const Bytes& data) {
        const std::uint8_t id = bus_->fixtureSend(data);
        // A passing check costs the full 700 ms, since silence can be told only by waiting it out.
        return !bus_->waitFixtureReplies(id, 1, 700ms);
    }
    // Selects the part of a shot that ShotLike compares: here the full 480 lines, where Page
    // leaves out the status bar.
    static std::vector<std::uint32_t> WholeScreen(const Screenshot& shot) { return shot.pixels; }
    // A request from address 00 00 to the group address 10 FF. The station answers from its own
    // address, so replies carry 00 00 10 01 before the frame id.
    Bytes Vallorn(std::uint8_t frameid, const Bytes& data) const {
        return SimBus::VallornFrame(FCT_ORDER, {0x10, 0xFF}, {0x00, 0x00}, frameid, data);
    }
    // The start page drawn whole: its background, its panel and, drawn last, the camera picture on
    // the panel.
    static bool StartPageDrawn(const Screenshot& s) {
        // The width is tested first, so that no pixel is looked up in a shot that does not have
        // the expected size.
        return s.width == 800 && s.at(600, 200) == 0x0E1632 && s.at(10, 50) == 0x3F455B &&
               s.at(229, 223) == 0xD7E0F7;
    }
    // Every pixel of the page above the status bar, once they all have that colour.
    bool PageIs(std::uint32_t colour) {
        const Screenshot shot = ShotWhen([&](const Screenshot& s) {
            const auto page = Page(s);
            // Tests every pixel and not a sample, so that a half-painted pattern keeps the wait
            // going.
            return s.width == 800 &&
                   std::all_of(page.begin(), page.end(), [&](std::uint32_t p) { return p == colour; });
        });
        return shot.width == 800 && shot.at(400, 200) == colour;
    }
};

TEST_F(FixtureOnBus, TheBacklightAndKeyLightsFollowTheScreenTest) {
    constexpr unsigned long kKeyLights = 0xAF16;
    Unlock();
    BoardTrace trace(root_);
    // The key light values requested since the last call. Taking the trace empties it, which is
    // why each expected list below holds just the two new values.
    const auto lights = [&] {
        std::vector<std::int64_t> patterns;
        for (const BoardRequest& r : trace.Take())
            if (r.chip == "misc_control" && r.request == kKeyLights && r.arg) patterns.push_back(*r.arg);
        return patterns;
    };
    EXPECT_EQ(Replies({0x3B, 0x00}), (std::vector<Bytes>{{0x3B}}));
    // The reply does not prove that the hardware was switched, so the chip values are waited for.
    // The lights are read after that, as an early Take could split the pair of requests.
    EXPECT_TRUE(WaitChipValue("davinci_pwm0", "duty", 750));
    EXPECT_TRUE(WaitChipValue("misc_control", "lcd_power_1", 0));
    EXPECT_EQ(lights(), (std::vector<std::int64_t>{0x70, 0x11}));
    EXPECT_EQ(Replies({0x3B, 0x02}), (std::vector<Bytes>{{0x3B}}));
    EXPECT_TRUE(WaitChipValue("misc_control", "lcd_power_1", 1));
    EXPECT_EQ(lights(), (std::vector<std::int64_t>{0x10, 0x22}));
    EXPECT_EQ(Replies({0x3B, 0x00}), (std::vector<Bytes>{{0x3B}}));
    EXPECT_TRUE(WaitChipValue("misc_control", "lcd_power_1", 0));
    EXPECT_EQ(Replies({0x42}).size(), 1u);  // another command: the backlight comes back
    EXPECT_TRUE(WaitChipValue("misc_control", "lcd_power_1", 1));
}

TEST_F(FixtureOnBus, KeysAndTapsGoToTheFixture) {
    Unlock();
    EXPECT_EQ(Replies({0x3D, 0x01}), (std::vector<Bytes>{{0x3D, 0x00}}));
    // Counted just before the key press, so that a frame sent to the door because of the key would
    // raise the number.
    const std::size_t before = bus_->dataFrames().size();
    ASSERT_TRUE(PressStationKeyAgain(root_, STATION_KEY_UNLOCK));
    std::this_thread::sleep_for(1s);  // checking that nothing comes
    EXPECT_EQ(bus_->dataFrames().size(), before) << "the key reached the door";
    // The same query gave 0x00 before the press; now it tells of the key, which shows that the
    // press was taken over by the test mode and not lost.
    EXPECT_EQ(Replies({0x3D, 0x01}), (std::vector<Bytes>{{0x3D, 0x02}}));

    // Taps at height 240 and asks for the raw reading, which comes as 0x3D, high byte, low byte:
    // 0x01 0x2C would give 1 * 256 + 44 = 300. A reply of another shape gives -1, which fails the
    // checks for a positive value below.
    const auto rawX = [&](int x) {
        Tap(x, 240);
        EXPECT_TRUE(TouchTaken(root_));  // the station read the tap before the fixture asks
        const auto replies = Replies({0x3D, 0x00});
        EXPECT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies.empty() ? 0u : replies.front().size(), 3u);
        return replies.empty() || replies.front().size() != 3 ? -1
                                                              : replies.front()[1] << 8 | replies.front()[2];
    };
    const int left = rawX(100), right = rawX(700);
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    // Checks just that the two differ, because the raw axis may run against the screen's.
    EXPECT_NE(left, right);
}

TEST_F(FixtureOnBus, TheInterfaceVersionAndSerialComeFromTheModule) {
    Unlock();
    // Until the module has sent its system info, all three replies carry zeros, but their number
    // is already the full three.
    const std::vector<Bytes> unknown(3, Bytes{0x44, 0x00, 0x00, 0x00});
    EXPECT_EQ(Replies({0x44}, 3), unknown);
    app_->home().send(SimHomeModule::SystemInfoReply(1, 2, 3, 1, 1));
    // Waits for the station's acknowledgement of the info. Without it the query below could
    // overtake the info and still get zeros.
    ASSERT_TRUE(
        app_->home().waitFor([](const std::vector<SimHomeModule::Record>&,
                                const std::vector<SimHomeModule::Record>& acks) { return !acks.empty(); },
                             kAnswerTimeout));
    bus_->send(Vallorn(0x0F, {0x43}));
    // The bytes after command 0x43 are the 1, 2, 3 of the module's info. The third byte of the
    // frame, 0x04, counts the data: the command and these three.
    EXPECT_TRUE(Wrote({0x55, 0xFF, 0x04, 0xB1, 0x00, 0x00, 0x10, 0x01, 0x0F, 0x43, 0x01, 0x02, 0x03, 0x1B}))
        << app_->output();
    bus_->send(Vallorn(0x0E, {0x44}));
    ASSERT_TRUE(bus_->waitFixtureReplies(0x0E, 3, kAnswerTimeout));
    // The other two values of the info, 1 and 1, come in the first two replies at different
    // places; the third reply carries three more bytes.
    EXPECT_EQ(
        bus_->fixtureReplies(0x0E),
        (std::vector<Bytes>{{0x44, 0x00, 0x01, 0x00}, {0x44, 0x00, 0x00, 0x01}, {0x44, 0x4B, 0x55, 0x52}}));
}

TEST_F(FixtureOnBus, ClearingTheDataEmptiesTheUserFlashWithoutReboot) {
    root_.write("usr/mnt/userdata/call_history_list.dat", "records");
    Unlock();
    const std::uint8_t id = bus_->fixtureSend({0x2D});
    // Two replies belong to this one request, and the second comes when the work is done, so it
    // gets 30 s and not the usual answer time.
    ASSERT_TRUE(bus_->waitFixtureReplies(id, 2, 30s)) << app_->output();
    // The replies start with 0x0D although the command was 0x2D. 0x00 comes first and 0x01 after
    // it, and the order is part of the check.
    EXPECT_EQ(bus_->fixtureReplies(id), (std::vector<Bytes>{{0x0D, 0x00}, {0x0D, 0x01}}));
    EXPECT_TRUE(std::filesystem::is_empty(root_.path("sim/mtd/mtd6")));
    EXPECT_FALSE(std::filesystem::exists(root_.path("usr/app/system.cfg")));
    EXPECT_FALSE(std::filesystem::exists(root_.path("usr/app/bootcount.dat")));
    EXPECT_FALSE(std::filesystem::exists(root_.path("usr/app/.__firstboot")));
    EXPECT_EQ(Replies({0x42}).size(), 1u);  // still running, still in test mode
    EXPECT_FALSE(Said("reboot", 100ms));
}

TEST_F(FixtureOnBus, WithoutACardTheSdTestFailsAtOnce) {
    Unlock();
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(Replies({0x2A}), (std::vector<Bytes>{{0x2A, 0x00}}));
    // The counterpart of the test with a card, which takes at least 900 ms: with no card the
    // station must answer without that delay.
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 900ms);
}

TEST_F(FixtureOnBus, TheToneLoopsUntilACommandOtherThanTheAudioSwitch) {
    const std::string speaker = root_.path("sim/speaker.wav");
    const auto played = [&] { return ReadPlayedSound(speaker).Seconds(); };
    // True once the speaker has stayed silent for a second: the sound already on its way out
    // may come first, a tone that loops on never stops.
    const auto silent = [&] {
        const auto end = DeadlineAfter(kAnswerTimeout);
        do {
            // Compares how much sound was played over one second. A looping tone adds about 1.0 s
            // and asks for another round; less than 0.2 s counts as silence. The loop body runs at
            // least once, so there is always one measurement.
            const double before = played();
            std::this_thread::sleep_for(1s);
            if (played() - before < 0.2) return true;
        } while (std::chrono::steady_clock::now() < end);
        return false;
    };
    Unlock();
    EXPECT_EQ(Replies({0x33}), (std::vector<Bytes>{{0x33}}));
    // More than a second of sound is awaited first, so that the frequency is worked out from
    // enough periods: about 1000 of them at 1 kHz.
    const PlayedSound tone = WaitPlayedSound(speaker, [](const PlayedSound& s) { return s.Seconds() > 1.0; });
    EXPECT_NEAR(tone.Frequency(), 1000.0, 50.0);
    EXPECT_EQ(Replies({0x35, 0x01}), (std::vector<Bytes>{{0x35}}));
    const double kept = played();
    // The audio switch must leave the tone running. If 1.4 s had been played at its reply, the
    // total has to pass 1.9 s.
    EXPECT_GT(
        WaitPlayedSound(speaker, [&](const PlayedSound& s) { return s.Seconds() > kept + 0.5; }).Seconds(),
        kept + 0.5);
    EXPECT_EQ(Replies({0x42}).size(), 1u);
    EXPECT_TRUE(silent());

    EXPECT_EQ(Replies({0x33}), (std::vector<Bytes>{{0x33}}));
    const double again = played();
    // Makes sure that the second tone is really sounding. Otherwise the silence after the leave
    // command would prove nothing.
    WaitPlayedSound(speaker, [&](const PlayedSound& s) { return s.Seconds() > again + 0.5; });
    EXPECT_EQ(Replies({0x02}), (std::vector<Bytes>{{0x02, 0x01}}));
    EXPECT_TRUE(silent());
}

TEST_F(FixtureOnBus, TheVideoInputShowsTheCameraInItsWindow) {
    // Grey, as the door picture is, and not the page around it.
    const auto grey = [](std::uint32_t p) {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        return std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 0x70 && r < 0xC0;
    };
    Unlock();
    EXPECT_EQ(Replies({0x38, 0x01}), (std::vector<Bytes>{{0x38}}));
    EXPECT_TRUE(WaitChipValue("misc_control", "video_in", 1));
    EXPECT_TRUE(WaitChipValue("misc_control", "call_video", 1));
    const Screenshot shown = ShotWhen([&](const Screenshot& s) { return grey(s.at(400, 300)); });
    // Two opposite corners of the picture, which must reach at least from 161 to 638 across and
    // from 121 to 478 down. The point at (100, 100) lies outside and must keep the page's colour.
    EXPECT_TRUE(grey(shown.at(161, 121)));
    EXPECT_TRUE(grey(shown.at(638, 478)));
    EXPECT_FALSE(grey(shown.at(100, 100)));
    EXPECT_EQ(Replies({0x38, 0x00}), (std::vector<Bytes>{{0x38}}));
    EXPECT_TRUE(WaitChipValue("misc_control", "video_in", 0));
    // This command switches the same video input on but leaves call_video at 0, where 0x38 0x01
    // sets both.
    EXPECT_EQ(Replies({0x3C, 0x01}), (std::vector<Bytes>{{0x3C}}));
    EXPECT_TRUE(WaitChipValue("misc_control", "video_in", 1));
    EXPECT_TRUE(WaitChipValue("misc_control", "call_video", 0));
    EXPECT_EQ(Replies({0x42}).size(), 1u);  // another command switches it off
    EXPECT_TRUE(WaitChipValue("misc_control", "video_in", 0));
}

TEST_F(FixtureOnBus, WithoutStagedImagesTheLogoStaysAndNothingIsErased) {
    // Known content in the flash file, so that an erase or a write would show in the comparison
    // below.
    root_.write("sim/mtd/mtd3.bin", "u-zel");
    Unlock();
    EXPECT_EQ(Replies({0x2E, 0x01}, 1), (std::vector<Bytes>{{0x2E, 0x00}}));
    EXPECT_EQ(root_.read("sim/mtd/mtd3.bin"), "u-zel");
    EXPECT_TRUE(std::filesystem::exists(root_.path("/usr/app/system.cfg")));
}

TEST_F(FixtureOnBus, TheCalibrationCommandIsAnsweredOnceAndOpensTheCalibrationPage) {
    Unlock();
    const std::uint8_t id = bus_->fixtureSend({0x2B});
    ShotLike(std::string(PCBA_REF_DIR) + "/touch_calibration_first_cross", Page, kPageHeight, 600);
    // Read after the page has been drawn and not straight after sending, which leaves time for a
    // second reply to turn up and fail the check.
    EXPECT_EQ(bus_->fixtureReplies(id), (std::vector<Bytes>{{0x2B}}));
}

TEST_F(FixtureOnBus, TheLightTestSwitchesChannelZeroUntilStopped) {
    constexpr std::uint8_t kSwitch = 0x81;
    Unlock();
    EXPECT_EQ(Replies({0x3E, 0x01}), (std::vector<Bytes>{{0x3E}}));
    // Both states are awaited in turn, on and then off, so a light that is just switched on and
    // left so does not pass.
    EXPECT_TRUE(app_->home().waitForWrite({0, kSwitch, {1}}, kAnswerTimeout)) << app_->output();
    EXPECT_TRUE(app_->home().waitForWrite({0, kSwitch, {0}}, kAnswerTimeout)) << app_->output();
    EXPECT_EQ(Replies({0x42}).size(), 1u);  // another command stops it
    // Counted after the reply to the stopping command, so that switching done before it does not
    // matter.
    const std::size_t stopped = app_->home().writes().size();
    std::this_thread::sleep_for(2500ms);  // checking that nothing comes
    EXPECT_EQ(app_->home().writes().size(), stopped);
}

class StagedLogoFixtureOnBus : public FixtureOnBus {
protected:
    void SetUp() override {
        // The images are put in place before the base SetUp, so that they are there for whatever
        // it starts.
        StageLogos(root_);
        FixtureOnBus::SetUp();
    }
};

TEST_F(StagedLogoFixtureOnBus, TheLogoCommandWritesTheOtherBrandAndTheQueryTellsIt) {
    Unlock();
    // This query answers with the bare brand number and does not repeat its command byte, unlike
    // most replies here.
    EXPECT_EQ(Replies({0x4E}), (std::vector<Bytes>{{0x00}}));
    EXPECT_EQ(Replies({0x2E, 0x03}), (std::vector<Bytes>{{0x2E, 0x00}}));  // nothing, the current brand
    EXPECT_FALSE(std::filesystem::exists(root_.path("sim/mtd/mtd3.bin")));
    const std::uint8_t id = bus_->fixtureSend({0x2E, 0x01});
    // Writing the images takes longer than an ordinary answer, hence the limit of 60 s.
    ASSERT_TRUE(bus_->waitFixtureReplies(id, 1, 60s)) << app_->output();
    EXPECT_EQ(bus_->fixtureReplies(id), (std::vector<Bytes>{{0x2E, 0x01}}));
    // All three places must change together: both flash files and the logo picture on disk. The
    // query below must then tell the new brand with no restart in between.
    EXPECT_EQ(root_.read("sim/mtd/mtd3.bin"), "u-qor");
    EXPECT_EQ(root_.read("sim/mtd/mtd4.bin"), "k-qor");
    EXPECT_EQ(root_.read("/opt/dm365/drivers/logo.bmp"), "qor");
    EXPECT_EQ(Replies({0x4E}), (std::vector<Bytes>{{0x01}}));
    EXPECT_FALSE(Said("reboot", 100ms));
}

class KeltixFixtureOnBus : public FixtureOnBus {
protected:
    KeltixFixtureOnBus() : FixtureOnBus(true) {}
};

TEST_F(FixtureOnBus, TheGateOpensOnlyToTheSeededResponse) {
    bus_->send(Vallorn(0x0A, {0x42}));
    // Even with the gate closed the station sends this short frame for the command, but no fixture
    // reply follows, as the next line checks.
    EXPECT_TRUE(Wrote({0x55, 0xAA, 0x31, 0xE5, 0x1C})) << app_->output();
    EXPECT_TRUE(Unanswered({0x42}));

    bus_->send(Vallorn(0x07, {0x00}));
    ASSERT_TRUE(bus_->waitFixtureReplies(0x07, 1, kAnswerTimeout)) << app_->output();
    const Bytes challenge = bus_->fixtureReplies(0x07).front();
    ASSERT_EQ(challenge.size(), 3u);
    EXPECT_LE(challenge[1], 0xFE);
    EXPECT_LE(challenge[2], 0xFE);
    // The answer up to its last byte. The challenge differs from run to run and the closing byte
    // with it, so the comparison below asks for this start and exactly one byte more.
    const Bytes head{0x55, 0xFF, 0x03, 0xB1, 0x00, 0x00, 0x10, 0x01, 0x07, 0x00, challenge[1], challenge[2]};
    EXPECT_TRUE(bus_->waitFor(
        [&](const std::vector<SimBus::Frame>& all) {
            return std::any_of(all.begin(), all.end(), [&](const SimBus::Frame& f) {
                return f.bytes.size() == head.size() + 1 &&
                       std::equal(head.begin(), head.end(), f.bytes.begin());
            });
        },
        kAnswerTimeout));

    Bytes wrong = FixtureResponse(challenge, 23100);
    // One flipped bit is enough for a refusal. The refusal does not use the challenge up: the
    // right response to the same one is accepted afterwards.
    wrong[2] ^= 1;
    EXPECT_EQ(Replies(wrong), (std::vector<Bytes>{{0x01, 0x00}}));
    EXPECT_TRUE(Unanswered({0x42}));
    EXPECT_EQ(Replies(FixtureResponse(challenge, 23100)), (std::vector<Bytes>{{0x01, 0x01}}));
    // A new challenge each time.
    bool changed = false;
    // Two challenges in a row may be equal by chance, so up to four are asked for and one that
    // differs is enough. Asking again does not close the gate, since the commands below are still
    // answered.
    for (int i = 0; i < 4 && !changed; ++i) changed = Replies({0x00}).front() != challenge;
    EXPECT_TRUE(changed);

    bus_->send(Vallorn(0x0A, {0x42}));
    // 0x03 counts the data bytes 42 01 56, and 0x0A before them is the request's frame id sent
    // back. The next frame has a count of 0x01, as its data is the brand number alone.
    EXPECT_TRUE(Wrote({0x55, 0xFF, 0x03, 0xB1, 0x00, 0x00, 0x10, 0x01, 0x0A, 0x42, 0x01, 0x56, 0x07}))
        << app_->output();
    bus_->send(Vallorn(0x0B, {0x4E}));
    EXPECT_TRUE(Wrote({0x55, 0xFF, 0x01, 0xB1, 0x00, 0x00, 0x10, 0x01, 0x0B, 0x00, 0x8D})) << app_->output();
    bus_->send(Vallorn(0x0C, {0x20}));
    EXPECT_TRUE(Wrote({0x55, 0xFF, 0x01, 0xB1, 0x00, 0x00, 0x10, 0x01, 0x0C, 0x20, 0x38})) << app_->output();
    // Leaves the test mode. The leave itself is still confirmed with 0x01, and after it 0x42 gets
    // no reply, just as before the gate opened.
    bus_->send(Vallorn(0x08, {0x02}));
    EXPECT_TRUE(Wrote({0x55, 0xFF, 0x02, 0xB1, 0x00, 0x00, 0x10, 0x01, 0x08, 0x02, 0x01, 0x50}))
        << app_->output();
    EXPECT_TRUE(Unanswered({0x42}));
}

TEST_F(KeltixFixtureOnBus, RepliesGoBackInTheKeltixLayoutToOwnAndGroupRequests) {
    Unlock();
    bus_->send(SimBus::KeltixFrame(FCT_ORDER, {0x00, 0x01, 0x12}, {0x00, 0x00, 0x00}, 0x0A, {0x42}));
    EXPECT_TRUE(
        Wrote({0x55, 0xFF, 0x43, 0xB1, 0x00, 0x00, 0x00, 0x00, 0x01, 0x12, 0x0A, 0x42, 0x01, 0x56, 0xB2}))
        << app_->output();
    // Sent to the group address ending in 0xFF, yet answered from the station's own address 00 01
    // 12, the same as for the request sent directly to it.
    bus_->send(SimBus::KeltixFrame(FCT_ORDER, {0x00, 0x01, 0xFF}, {0x00, 0x00, 0x00}, 0x0B, {0x4E}));
    EXPECT_TRUE(Wrote({0x55, 0xFF, 0x41, 0xB1, 0x00, 0x00, 0x00, 0x00, 0x01, 0x12, 0x0B, 0x00, 0x40}))
        << app_->output();
    EXPECT_EQ(Replies({0x20}), (std::vector<Bytes>{{0x20}}));
    EXPECT_EQ(Replies({0x02}), (std::vector<Bytes>{{0x02, 0x01}}));
    EXPECT_TRUE(Unanswered({0x42}));
}

// A pattern stays only until a window paints again: it is asked for once the start page, which
// the boot screen uncovered after the station was ready, is drawn whole.
TEST_F(FixtureOnBus, TheScreenPatternsFillTheGuiPlane) {
    // The condition is applied again to the shot that ShotWhen returns, so that a wait that ran
    // out fails here and not in the colours below.
    ASSERT_TRUE(StartPageDrawn(ShotWhen(StartPageDrawn))) << app_->output();
    Unlock();
    EXPECT_EQ(Replies({0x3B, 0x02}), (std::vector<Bytes>{{0x3B}}));
    EXPECT_TRUE(PageIs(0xFFFFFF));
    EXPECT_EQ(Replies({0x3B, 0x03}), (std::vector<Bytes>{{0x3B}}));
    EXPECT_TRUE(PageIs(0x000000));
    EXPECT_EQ(Replies({0x3B, 0x04}), (std::vector<Bytes>{{0x3B}}));
    const Screenshot bars = ShotWhen([](const Screenshot& s) { return s.at(400, 80) == 0xFF0000; });
    // Three bars of 480 / 3 = 160 lines each: red from 0 to 159, green from 160 to 319, blue from
    // 320. Both sides of each edge are probed at the left, middle and right; the last probe is at
    // 410 because the status bar lies further down.
    for (int x : {0, 400, 799}) {
        EXPECT_EQ(bars.at(x, 0), 0xFF0000u);
        EXPECT_EQ(bars.at(x, 159), 0xFF0000u);
        EXPECT_EQ(bars.at(x, 160), 0x00FF00u);
        EXPECT_EQ(bars.at(x, 319), 0x00FF00u);
        EXPECT_EQ(bars.at(x, 320), 0x0000FFu);
        EXPECT_EQ(bars.at(x, 410), 0x0000FFu);
    }
}

TEST_F(FixtureOnBus, TheClockIsSetOnlyByACompleteRequestWithARealTime) {
    Unlock();
    // Asks for the clock. The reply is 0x39 and then hours, minutes and seconds with one decimal
    // digit in each half byte, so 0x23 0x59 0x58 is 23:59:58.
    const auto time = [&] {
        const auto replies = Replies({0x39});
        return replies.empty() ? Bytes{} : replies.front();
    };
    bus_->send(
        SimBus::VallornFrame(FCT_ORDER, {0x10, 0xFF}, {0, 0}, 0x11, {0x31, 0x23, 0x59, 0x58, 0, 0, 0, 0}));
    EXPECT_TRUE(Wrote({0x55, 0xFF, 0x01, 0xB1, 0x00, 0x00, 0x10, 0x01, 0x11, 0x31, 0xCF})) << app_->output();
    const Bytes set = time();
    ASSERT_EQ(set.size(), 4u);
    EXPECT_EQ(Bytes(set.begin(), set.begin() + 3), (Bytes{0x39, 0x23, 0x59}));
    // One second may pass between setting and reading, so 59 is accepted as well.
    EXPECT_TRUE(set[3] == 0x58 || set[3] == 0x59) << int(set[3]);

    // Four bytes where a complete request has eight. It is refused with 0xFF 0x00 in place of the
    // command byte.
    bus_->send(SimBus::VallornFrame(FCT_ORDER, {0x10, 0xFF}, {0, 0}, 0x12, {0x31, 0x12, 0x00, 0x00}));
    EXPECT_TRUE(Wrote({0x55, 0xFF, 0x02, 0xB1, 0x00, 0x00, 0x10, 0x01, 0x12, 0xFF, 0x00, 0xAC}))
        << app_->output();
    // 25:61 is no real time, but the request is complete and so gets the usual reply. That the
    // clock was left alone shows only when it is read back.
    EXPECT_EQ(Replies({0x31, 0x25, 0x61, 0x00, 0, 0, 0, 0}), (std::vector<Bytes>{{0x31}}));
    const Bytes after = time();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_TRUE(after[1] == 0x23 || after[1] == 0x00) << int(after[1]);  // still 23:59 or past midnight
}

// The user's calibration as the panel reads, and a factory one mirrored left to right: under the
// factory set a tap at one end of the status bar lands at the other end.
void WriteCalibrations(const TempRoot& root) {
    root.write("/usr/app/ts_param",
               "[param]\nx0=3849\ny0=3663\nx1=3845\ny1=1192\nx2=276\ny2=1215\n"
               "x3=285\ny3=3699\nx4=2039\ny4=2434\n");
    root.write("/usr/app/ts_param.old",
               "[param]\nx0=285\ny0=3699\nx1=276\ny1=1215\nx2=3845\ny2=1192\n"
               "x3=3849\ny3=3663\nx4=2039\ny4=2434\n");
}

class CalibratedFixtureOnBus : public FixtureOnBus {
protected:
    void SetUp() override {
        WriteCalibrations(root_);
        FixtureOnBus::SetUp();
    }
    // The date icon's menu, above the left end of the bar.
    static bool DateMenuOpen(const Screenshot& s) { return s.width == 800 && s.at(5, 400) == 0x032463; }
};

TEST_F(CalibratedFixtureOnBus, TheGateUsesTheFactoryCalibrationUntilTheFixtureLeaves) {
    Unlock();
    // The chip value 1 stands for the factory set and 0 for the user's. The tap has to wait for
    // the change, or it would be placed by the old set.
    EXPECT_TRUE(WaitChipValue("misc_control", "touch_calib", 1));
    // Mirrored on a screen 800 wide, x 770 lands near 800 - 770 = 30, at the left end of the bar.
    Tap(770, 450);  // the cleaning icon's place reaches the date icon
    EXPECT_TRUE(DateMenuOpen(ShotWhen(DateMenuOpen))) << app_->output();
    Tap(400, 200);  // outside the menu under either set
    // The menu must be closed before the second half, or the check at the end would find the one
    // opened here.
    ASSERT_FALSE(DateMenuOpen(ShotWhen([](const Screenshot& s) { return !DateMenuOpen(s); })));

    EXPECT_EQ(Replies({0x02}), (std::vector<Bytes>{{0x02, 0x01}}));
    EXPECT_TRUE(WaitChipValue("misc_control", "touch_calib", 0));
    // With the user's set back, the tap lands where it is made, so the date icon is now reached
    // from the left end itself.
    Tap(50, 450);
    EXPECT_TRUE(DateMenuOpen(ShotWhen(DateMenuOpen))) << app_->output();
}

// The user's set chosen back first, so that the factory one comes from the dialog's mode.
TEST_F(CalibratedFixtureOnBus, TheFct2CommandOpensTheDialogOnTheFactoryCalibration) {
    Unlock();
    EXPECT_EQ(Replies({0x09, 0x00}), (std::vector<Bytes>{{0x09, 0x00}}));
    // Opening the gate has already chosen the factory set, so the change to 0 must be seen first.
    // Without this step the 1 at the end could be left over from the gate.
    EXPECT_TRUE(WaitChipValue("misc_control", "touch_calib", 0));
    EXPECT_EQ(Replies({0x20}), (std::vector<Bytes>{{0x20}}));
    ShotLike(std::string(PCBA_REF_DIR) + "/fct2_keys", WholeScreen, 480, 600);
    EXPECT_TRUE(WaitChipValue("misc_control", "touch_calib", 1));
}

class KeltixCalibratedFixtureOnBus : public KeltixFixtureOnBus {
protected:
    void SetUp() override {
        WriteCalibrations(root_);
        KeltixFixtureOnBus::SetUp();
    }
};

TEST_F(KeltixCalibratedFixtureOnBus, TheFct2CommandOpensTheDialogOnTheUsersCalibration) {
    Unlock();
    EXPECT_EQ(Replies({0x20}), (std::vector<Bytes>{{0x20}}));
    ShotLike(std::string(PCBA_REF_DIR) + "/fct2_keys", WholeScreen, 480, 600);
    // Read once with no wait, because the dialog is already drawn by then. Under Keltix neither
    // the gate nor the dialog may have chosen the factory set.
    EXPECT_NE(SimChipValue("misc_control", "touch_calib"), 1);
}

class CardFixtureOnBus : public FixtureOnBus {
protected:
    void SetUp() override {
        // The card's folder has to exist, and the card be inserted, before the base SetUp runs.
        std::filesystem::create_directories(root_.path("sim/sdcard"));
        InsertCard();
        FixtureOnBus::SetUp();
    }
};

TEST_F(CardFixtureOnBus, TheSdTestCopiesTheColourBarsToTheCard) {
    // The link shows that the station has taken up the card. A test command sent before it could
    // be answered with 0x00, as if there were no card.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::is_symlink(root_.path("vfat")); }));
    Unlock();
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(Replies({0x2A}), (std::vector<Bytes>{{0x2A, 0x01}}));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 900ms);
    EXPECT_EQ(root_.read("vfat/tmp.jpg"), root_.read("/usr/app/res/test/colorbar.jpg"));
    // Two empty reads would be equal as well, so the copy must also have content.
    EXPECT_FALSE(root_.read("vfat/tmp.jpg").empty());
}

// The microphone's tone recorded for 10 s, played back from the recording, which the next
// command removes.
TEST_F(FixtureOnBus, TheRecordingStopsByItselfPlaysBackAndIsRemovedByTheNextCommand) {
    constexpr double kTone = 440.0;
    // 30 s of sound, well beyond the 10 s recording, so that the recording ends by its own limit
    // and not because the input ran out.
    root_.write("sim/microphone.wav", WavBytes({8000, 1, 30.0, kTone, 0.5}));
    const std::string recording = root_.path("/usr/app/res/test/tmp.g711");
    const auto size = [&] {
        std::error_code ec;
        // The overload with an error code does not throw while the file does not exist yet; that
        // case counts as size 0.
        const auto n = std::filesystem::file_size(recording, ec);
        return ec ? 0 : n;
    };
    Unlock();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Replies({0x36}), (std::vector<Bytes>{{0x36}}));
    ASSERT_TRUE(WaitUntil([&] { return size() > 0; })) << app_->output();
    // Ended once the file stops growing.
    std::uintmax_t last = 0;
    // Ends when two readings about 500 ms apart are equal and not zero. The first reading is
    // compared with 0 and so cannot end the wait, and last keeps the final size for the check
    // below.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto now = size();
            const bool still = now == last && now > 0;
            last = now;
            std::this_thread::sleep_for(500ms);
            return still;
        },
        20s));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 9s);
    // The limit is 8000 * 9 / 2 = 36000 bytes, against some 80000 for a full 10 s.
    EXPECT_GT(last, 8000u * 9 / 2);  // about 10 s of 8 kHz G.711 (one byte a sample), at least half

    EXPECT_EQ(Replies({0x37}), (std::vector<Bytes>{{0x37}}));
    const PlayedSound heard = WaitPlayedSound(root_.path("sim/speaker.wav"),
                                              [](const PlayedSound& s) { return s.Seconds() > 1.0; });
    // Allows 5 percent, that is 22 Hz, so 418 to 462 Hz pass. Hearing this tone shows that the
    // microphone's sound was recorded and not the fixture's 1 kHz tone.
    EXPECT_NEAR(heard.Frequency(), kTone, kTone * 0.05);
    EXPECT_TRUE(std::filesystem::exists(recording));
    EXPECT_EQ(Replies({0x42}).size(), 1u);
    // Waited for, because the file may be removed a little after the reply has gone out.
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(recording); })) << app_->output();
}

class IdleFixtureOnBus : public FixtureOnBus {
protected:
    void SetUp() override {
        // Shortens the idle limit to 2 s, and is written before the base SetUp so that the setting
        // is there from the beginning.
        root_.write("/usr/app/sys_vorn.cfg", "[SERVICE]\nFactoryTestIdleTimeout=2\n");
        FixtureOnBus::SetUp();
    }
};

TEST_F(IdleFixtureOnBus, ALeftTestModeAnswersNothingAndAnIdleOneEndsByItself) {
    Unlock();
    EXPECT_EQ(Replies({0x33}), (std::vector<Bytes>{{0x33}}));
    EXPECT_EQ(Replies({0x02}), (std::vector<Bytes>{{0x02, 0x01}}));
    EXPECT_TRUE(Unanswered({0x42}));

    // A mode that was left can be opened again with a new challenge and response.
    Unlock();
    const auto opened = std::chrono::steady_clock::now();
    // The search starts at this point of the output, so that a message from the first leave cannot
    // be taken for the idle end.
    const std::size_t mark = app_->output().size();
    EXPECT_EQ(Replies({0x42}).size(), 1u);
    ASSERT_TRUE(app_->waitForOutput("pcba: test mode left", 6s, mark)) << app_->output();
    // The time is taken before the last command, so it covers at least the idle time after it; 100
    // ms below the 2 s limit are allowed for timer tolerance.
    EXPECT_GE(std::chrono::steady_clock::now() - opened, 1900ms);
    EXPECT_TRUE(Unanswered({0x42}));
    // The desktop no longer answers a door call for the fixture.
    Ring();
    EXPECT_FALSE(WaitOrder(3, 1, 2500ms)) << app_->output();
}

}  // namespace

// The history page in process, closed again and again while its decoder works on large
// snapshots: each close must stop and join the decoder (no hang), leave no picture behind and
// race with nothing (the sanitizer presets run it).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "callhistory.h"
#include "callhistory_decodecache.h"
#include "callhistory_ui.h"
#include "controls_fixture.h"
#include "image.h"
#include "jpeg_decoding.h"
#include "jpeg_uyvy.h"
#include "modal_script.h"
#include "uiservices.h"
#include "winlist.h"

namespace {

constexpr int kWidth = 2048, kHeight = 1536;
constexpr int TIMER_DECODER_START = 25071;  // the page's timer that starts its decoder

// A large noisy picture as a JPEG: slow to decode even at an eighth of its size.
std::string LargeJpeg() {
    std::vector<std::uint8_t> uyvy(static_cast<std::size_t>(kWidth) * kHeight * 2);
    std::mt19937 noise(7);
    for (auto& b : uyvy) b = static_cast<std::uint8_t>(noise());
    std::vector<std::uint8_t> out(JpegMaxEncodedBytes(kWidth, kHeight));
    JpegUyvyEncoder encoder;
    const std::size_t n = encoder.encode(uyvy.data(), kWidth, kHeight, kWidth * 2, 95, out);
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

class HistoryPageClosing : public controlstest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        previousDir_ = std::filesystem::current_path();
        std::filesystem::current_path(controlstest::Root().path("/usr/app"));
        InitFont();
        chtest::StartJpegDecoding(kWidth, 1600);
        CallHistorySetDeleteAllStop(0);
        ASSERT_EQ(CallHistoryInit(), 1);
        CallHistoryUIInit();
        const std::string jpeg = LargeJpeg();
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(CallHistory_AddRecord(CALLHISTORY_ACTION_MISSED, CALLHISTORY_DIR_INCOMING,
                                            CALLHISTORY_ENTRY_OUTDOOR, "1"),
                      1);
            const std::string path = "/usr/mnt/userdata/photo/snapshot/large" + std::to_string(i) + ".jpg";
            controlstest::Root().write(path, jpeg);
            ASSERT_EQ(CallHistoryNewSnapshotEx(path.c_str()), 1);
        }
        script_ = std::make_unique<modaltest::ModalScript>();
    }
    void TearDown() override {
        script_.reset();
        CallHistory_DelAll();
        CallHistoryUIDeInit();
        CallHistoryDeInit();
        chtest::StopJpegDecoding();
        DeInitFont();
        std::filesystem::current_path(previousDir_);
        ControlTest::TearDown();
    }
    std::unique_ptr<modaltest::ModalScript> script_;
    std::filesystem::path previousDir_;
};

TEST_F(HistoryPageClosing, WhileThumbnailsDecodeEndsTheDecoderEveryTime) {
    int closedWhileDecoding = 0;
    for (int round = 0; round < 100; ++round) {
        script_->Then([round, &closedWhileDecoding] {
            const HWND open = WLFindWindowByID(IDW_CALLHISTORY);
            SendMessage(open, MSG_TIMER, TIMER_DECODER_START, 0);  // the decoder now, not in 500 ms
            // Closed at a different point of the decoding each round.
            std::this_thread::sleep_for(std::chrono::milliseconds(round % 20));
            closedWhileDecoding += GetQuitDecoding() > 0 ? 1 : 0;
            SendMessage(open, MSG_CLOSE, 0, 0);
        });
        CallHistory(page, 0, 0);
        ASSERT_EQ(WLFindWindowByID(IDW_CALLHISTORY), 0) << round;
    }
    EXPECT_GT(closedWhileDecoding, 50) << "most closes come with the request in hand";
}

}  // namespace

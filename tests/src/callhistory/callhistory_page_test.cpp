// The history page in process, closed again and again while its decoder works on large
// snapshots: each close must stop and join the decoder (no hang), leave no picture behind and
// race with nothing (the sanitizer presets run it).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "SnapshotCopy.h"
#include "bus_msg.h"
#include "callhistory.h"
#include "callhistory_decodecache.h"
#include "callhistory_ui.h"
#include "callhistory_ui_detail.h"
#include "controls_fixture.h"
#include "gui_picture.h"
#include "held_settling.h"
#include "image.h"
#include "jpeg_decoding.h"
#include "jpeg_uyvy.h"
#include "langtable.h"
#include "langtext.h"
#include "list_page_view.h"
#include "main.h"
#include "modal_script.h"
#include "newwin.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"
#include "udp_listener.h"
#include "uiservices.h"
#include "wait_bound.h"
#include "winlist.h"
#include "zel_messagebox.h"
#include "zel_messagebox_basic.h"
#include "zel_progressbar_basic.h"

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

// The page in process: its store, fonts and pictures, and a script for its modal loops.
class HistoryPageTest : public controlstest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        previousDir_ = std::filesystem::current_path();
        std::filesystem::current_path(controlstest::Root().path("/usr/app"));
        InitFont();
        CallHistorySetDeleteAllStop(0);
        ASSERT_EQ(CallHistoryInit(), 1);
        CallHistoryUIInit();
        script_ = std::make_unique<modaltest::ModalScript>();
    }
    void TearDown() override {
        script_.reset();
        SetSnapshotCopying(0);
        CallHistorySetDeleteAllStop(0);
        MakeCallHis4Ui(0);  // the run deletes the rows of the list
        CallHistory_DelAll();
        CallHistoryUIDeInit();
        CallHistoryDeInit();
        DeInitFont();
        std::filesystem::current_path(previousDir_);
        ControlTest::TearDown();
    }
    std::unique_ptr<modaltest::ModalScript> script_;
    std::filesystem::path previousDir_;
};

class HistoryPageClosing : public HistoryPageTest {
protected:
    void SetUp() override {
        chtest::StartJpegDecoding(kWidth, 1600);
        HistoryPageTest::SetUp();
        const std::string jpeg = LargeJpeg();
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(CallHistory_AddRecord(CALLHISTORY_ACTION_MISSED, CALLHISTORY_DIR_INCOMING,
                                            CALLHISTORY_ENTRY_OUTDOOR, "1"),
                      1);
            const std::string path = "/usr/mnt/userdata/photo/snapshot/large" + std::to_string(i) + ".jpg";
            controlstest::Root().write(path, jpeg);
            ASSERT_EQ(CallHistoryNewSnapshotEx(path.c_str()), 1);
        }
    }
    void TearDown() override {
        HistoryPageTest::TearDown();
        chtest::StopJpegDecoding();
    }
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

// The page in process over records without snapshots (no thumbnail to decode).
class HistoryPageRecords : public HistoryPageTest {
protected:
    static void AddRecords(int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(CallHistory_AddRecord(CALLHISTORY_ACTION_MISSED, CALLHISTORY_DIR_INCOMING,
                                            CALLHISTORY_ENTRY_OUTDOOR, std::to_string(i).c_str()),
                      1);
    }
    static HWND Page() { return WLFindWindowByID(IDW_CALLHISTORY); }
    // Opens the page, then the first record's detail page, does `act` there and closes both.
    void OnTheFirstRecordsDetails(const std::function<void(HWND detail)>& act) {
        script_->Then([&] {
            script_->Then([&] {
                const HWND detail = WLFindWindowByID(IDW_CALLHISTORY_DETAIL);
                act(detail);
                SendMessage(detail, MSG_CLOSE, 0, 0);
            });
            SendMessage(Page(), MSG_COMMAND, IDC_CALLHISTORY_DETAILS, 0);
            SendMessage(Page(), MSG_CLOSE, 0, 0);
        });
        CallHistory(page, 0, 0);
    }
    static bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(Page(), id)) != FALSE; }
    static int Rows() {
        return static_cast<int>(
            SendMessage(GetDlgItem(Page(), IDC_CALLHISTORY_LIST), LVM_GETITEMCOUNT, 0, 0));
    }
    // The store's total once it has not changed for longer than the delete-all worker's pauses.
    static int SettledTotal() {
        int total = CallHistoryGetTotal();
        for (int still = 0; still < 5;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const int now = CallHistoryGetTotal();
            still = now == total ? still + 1 : 0;
            total = now;
        }
        return total;
    }
};

TEST_F(HistoryPageRecords, AfterADeletionTheListShowsTheRowsLeftWithTheSelectionInViewAndTheBarInStep) {
    for (const controlstest::ListDeletion& c : controlstest::kListDeletions) {
        MakeCallHis4Ui(0);
        CallHistory_DelAll();
        AddRecords(c.rows);
        controlstest::ListPageView view;
        int deleted = -1;
        script_->Then([&] {
            const HWND list = GetDlgItem(Page(), IDC_CALLHISTORY_LIST);
            SendMessage(Page(), MSG_IMAGEDECODE_FINISH, 0, 0);  // no thumbnail to wait for: the controls work
            controlstest::TapRowToDelete(c, [&](POINT p) { Tap(p.x, p.y); });
            deleted = static_cast<int>(SendMessage(list, LVM_GETSELECTEDINDEX, 0, 0));
            SendMessage(Page(), MSG_COMMAND, IDC_CALLHISTORY_DELENTRY, 1);  // asked already
            Settle();
            view = controlstest::ViewOf(list, GetDlgItem(Page(), IDC_CALLHISTORY_SCROLL));
            SendMessage(Page(), MSG_CLOSE, 0, 0);
        });
        CallHistory(page, 0, 0);
        const int chosen = std::min(deleted, c.rows - 2);
        controlstest::ExpectListAfterDeletion(
            view, c.rows, chosen, std::to_string(c.rows) + " rows, row " + std::to_string(deleted));
    }
}

// A copy that runs when the page opens: its progress box comes back and Delete All, which an
// empty page otherwise offers, stays off.
TEST_F(HistoryPageRecords, OpenedWhileACopyRunsShowsItsProgressAndKeepsDeleteAllOff) {
    UdpListener phone((UsePrivatePorts(), UDP_PORT_PHONE));
    SetSnapshotCopying(1);
    bool deleteAll = true, back = false;
    script_->Then([&] {
        deleteAll = Enabled(IDC_CALLHISTORY_DELALL);
        back = Enabled(IDC_CALLHISTORY_BACK);
        SendMessage(Page(), MSG_CLOSE, 0, 0);
    });
    CallHistory(page, 0, 0);
    EXPECT_FALSE(deleteAll);
    EXPECT_TRUE(back) << "an empty page is usable at once";
    const auto got = phone.receive(std::chrono::seconds(1));
    ASSERT_TRUE(got.has_value());
    const auto req = ParseNewWinRequest(std::span(*got).subspan(IsKeltixProtocol() ? 12 : 10));
    ASSERT_TRUE(req.has_value());
    EXPECT_EQ(req->winid, IDW_SNAPCOPY);
    EXPECT_EQ(req->wparam, 2) << "Copy to SD card…";
}

// The resident closes the "Delete All" busy box at once: the worker stops after the record in
// hand, the list stays empty for now, and the records it did not reach, the newest, are listed
// at the next opening.
TEST_F(HistoryPageRecords, DeleteAllStoppedEarlyListsTheRecordsNotReachedNextTime) {
    AddRecords(CALLHISTORY_MAX);
    int rowsAfter = -1;
    script_->Then([&] {
        script_->Then([&] {  // "Delete all?"
            script_->Then([] {
                // The box stops the worker once it has removed a record: closed before that, it
                // would stop a run that had not begun.
                const auto until = DeadlineAfter(std::chrono::seconds(5));
                while (CallHistoryGetTotal() == CALLHISTORY_MAX && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                SendMessage(WLFindWindowByID(IDW_SNAPCOPY), MSG_CLOSE, 0, 0);
            });
            SendNotifyMessage(WLFindWindowByID(IDW_POPWIN_PUBLIC), MSG_CLOSE, 1, 0);
        });
        SendMessage(Page(), MSG_COMMAND, IDC_CALLHISTORY_DELALL, 0);
        rowsAfter = Rows();
        SendMessage(Page(), MSG_CLOSE, 0, 0);
    });
    CallHistory(page, 0, 0);
    EXPECT_EQ(rowsAfter, 0);
    const int left = SettledTotal();
    EXPECT_GT(left, 0);
    EXPECT_LT(left, CALLHISTORY_MAX);

    int rows = -1;
    std::string newest;
    script_->Then([&] {
        rows = Rows();
        std::uint32_t type = 0;
        char name[CALLHISTORY_NAME_FIELD] = "";
        if (CallHistoryGetEntry(0, &type, name) == 1) newest = name;
        SendMessage(Page(), MSG_CLOSE, 0, 0);
    });
    CallHistory(page, 0, 0);
    EXPECT_EQ(rows, left);
    EXPECT_EQ(newest, std::to_string(CALLHISTORY_MAX - 1));
}

// A record whose recording file is gone: the detail page refuses to play it, says that the
// recording is missing and stays idle.
TEST_F(HistoryPageRecords, ARecordingWhoseFileIsGoneIsRefusedWithABox) {
    ZEL_MessageBox_UIInit(0);
    AddRecords(1);
    const std::string voice = CallHistoryNewVoiceRecord();
    ASSERT_FALSE(voice.empty());
    std::string box;
    int bar = -1;
    OnTheFirstRecordsDetails([&](HWND detail) {
        script_->Then([&] {
            const HWND open = WLFindWindowByID(IDW_POPWIN_PUBLIC);
            if (const auto* record = ZEL_Record<ZEL_MESSAGEBOX>(open); record != nullptr)
                box = std::string(record->title) + " / " + record->text;
            SendNotifyMessage(open, MSG_CLOSE, 1, 0);
        });
        SendMessage(detail, MSG_COMMAND, IDC_HISTORYDETAIL_PLAY, 0);
        bar = ZEL_Record<ZEL_PROGRESSBAR>(GetDlgItem(detail, IDC_HISTORYDETAIL_PROGRESS))->status;
    });
    ZEL_MessageBox_UIDeInit();
    EXPECT_EQ(box, "ERROR / Recording not found!");
    EXPECT_EQ(bar, PROGRESS_STATUS_STOP);
}

// The bar runs from the press, the recording only once the codec has settled: a codec that
// settles after the bar has run out still has the recording played whole.
TEST_F(HistoryPageRecords, TheRecordingPlaysWholeWhenTheCodecSettlesAfterItsBarHasRunOut) {
    AddRecords(1);
    const std::string voice = CallHistoryNewVoiceRecord();
    ASSERT_FALSE(voice.empty());
    controlstest::Root().write(voice, std::string(16 * 300, '\xD5'));  // 300 ms of A-law
    ASSERT_EQ(ABS_Media_Init(), 0);
    double played = -1;
    OnTheFirstRecordsDetails([&](HWND detail) {
        const auto* bar = ZEL_Record<ZEL_PROGRESSBAR>(GetDlgItem(detail, IDC_HISTORYDETAIL_PROGRESS));
        played =
            SecondsPlayedOnceSettled([&] { SendMessage(detail, MSG_COMMAND, IDC_HISTORYDETAIL_PLAY, 0); },
                                     [&] {
                                         Settle();
                                         return bar->status == PROGRESS_STATUS_STOP;
                                     });
    });
    ABS_Media_DeInit();
    EXPECT_NEAR(played, 0.3, 0.01);
}

// The bar's end stops the page's playing only when the recording has gone without a word (it
// never started): one still playing ends the page's playing by itself, so that a press then stops it.
TEST_F(HistoryPageRecords, TheBarsEndStopsOnlyARecordingThatHasGoneWithoutAWord) {
    AddRecords(1);
    const std::string voice = CallHistoryNewVoiceRecord();
    ASSERT_FALSE(voice.empty());
    controlstest::Root().write(voice, std::string(16 * 5000, '\xD5'));  // 5 s of A-law
    ASSERT_EQ(ABS_Media_Init(), 0);
    for (const bool quiet : {false, true}) {
        int bar = -1;
        OnTheFirstRecordsDetails([&](HWND detail) {
            SendMessage(detail, MSG_COMMAND, IDC_HISTORYDETAIL_PLAY, 0);
            if (quiet) CheckIfhaveAudioPlay();
            SendMessage(detail, MSG_COMMAND, MAKELONG(IDC_HISTORYDETAIL_PROGRESS, ZELPBN_FINISHED), 0);
            SendMessage(detail, MSG_COMMAND, IDC_HISTORYDETAIL_PLAY, 0);
            bar = ZEL_Record<ZEL_PROGRESSBAR>(GetDlgItem(detail, IDC_HISTORYDETAIL_PROGRESS))->status;
        });
        CheckIfhaveAudioPlay();
        EXPECT_EQ(bar, quiet ? PROGRESS_STATUS_START : PROGRESS_STATUS_STOP) << (quiet ? "gone" : "playing");
    }
    ABS_Media_DeInit();
}

// The recording's progress bar names how long it has played, which the languages that tell a
// duration from the clock's time name otherwise than the time page's clock (text 230).
TEST_F(HistoryPageRecords, TheRecordingsPlayingTimeIsNamedAsADurationNotAsTheClock) {
    constexpr int kTextClockTime = 230;
    AddRecords(1);
    const auto caption = [&](int slot) {
        for (int pos = 0; pos < GetLanguageCount(); ++pos)
            if (GetLanguageIndex(static_cast<unsigned int>(pos)) == slot) SetLanguageStatusNoSave(pos);
        std::string shown;
        OnTheFirstRecordsDetails([&](HWND detail) {
            const auto* bar = ZEL_Record<ZEL_PROGRESSBAR>(GetDlgItem(detail, IDC_HISTORYDETAIL_PROGRESS));
            shown = bar->textid != 0 ? GetText(bar->textid) : bar->text;
        });
        EXPECT_EQ(GetLanguageSlot(), slot);
        return shown;
    };
    constexpr int kPolish = 26, kGerman = 12, kFrench = 11, kItalian = 17, kSpanish = 32, kTurkish = 35;
    EXPECT_EQ(caption(kPolish), "Czas:");
    for (const int slot : {kPolish, kGerman, kFrench, kItalian, kSpanish, kTurkish})
        EXPECT_NE(caption(slot), GetText(kTextClockTime)) << "language slot " << slot;
    EXPECT_EQ(caption(LANG_SLOT_ENGLISH), "Time:") << "English names both alike";
    SetLanguageStatusNoSave(GetLanguageDefaultIndex());
}

// Each column heading ends clear of the next one in every language: one too wide for its column
// is drawn smaller, never into its neighbour.
TEST_F(HistoryPageRecords, EveryHeadingEndsBeforeTheNextColumnInEveryLanguage) {
    constexpr int kHeadingEnds[] = {111, 266, 381, 595};  // the next heading's x, the strip's end
    constexpr int kTop = 48, kHeight = 21, kClear = 4;
    AddRecords(1);
    for (int pos = 0; SetLanguageStatusNoSave(pos) == 1; ++pos) {
        std::vector<std::uint32_t> strip;
        script_->Then([&] {
            SendMessage(Page(), MSG_IMAGEDECODE_FINISH, 0, 0);
            Settle();
            strip = guitest::GuiPlanePixels(0, kTop, PF_SCREEN_WIDTH, kHeight);
            SendMessage(Page(), MSG_CLOSE, 0, 0);
        });
        CallHistory(page, 0, 0);
        ASSERT_EQ(strip.size(), static_cast<std::size_t>(PF_SCREEN_WIDTH * kHeight));
        int reached = -1;  // the first column before a heading's end that shows text
        for (const int end : kHeadingEnds)
            for (int x = end - kClear; x < end && reached < 0; ++x)
                for (int y = 0; y < kHeight; ++y)
                    if (const std::uint32_t p = strip[static_cast<std::size_t>(y * PF_SCREEN_WIDTH + x)];
                        std::min({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 0x80)
                        reached = x;
        EXPECT_EQ(reached, -1) << "language slot " << GetLanguageSlot();
    }
    SetLanguageStatusNoSave(GetLanguageDefaultIndex());
}

}  // namespace

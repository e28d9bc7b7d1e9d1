// The VOICE MESSAGE page and its dialogs in process, on the virtual clock: each step runs inside
// the window it acts on, and the page's rows are read back against the store.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "held_settling.h"
#include "langtable.h"
#include "langtext.h"
#include "list_page_view.h"
#include "mediainterface.h"
#include "setting_pages_fixture.h"
#include "voicemessage.h"
#include "voicemessage_ui.h"
#include "zel_progressbar_basic.h"
#include "zel_scrollbar_basic.h"

using settingstest::SettingPages;

namespace voicemessage_page_test {

constexpr const char* kFolder = "/usr/mnt/userdata/audio/mleaveword/";

std::string InFolder(const std::string& name) {
    return std::string(kFolder) + name;
}

class VoicePage : public SettingPages {
protected:
    void SetUp() override {
        SettingPages::SetUp();
        ASSERT_EQ(VMInit(), 1);
    }
    void TearDown() override {
        CheckIfhaveAudioPlay();
        SettingPages::TearDown();
    }
    // A stored message, older than those stored before it; minute m tells it apart.
    static void Store(int minute, int playTime = 1000, std::uint32_t absence = 0, std::uint32_t read = 1) {
        VOICEMESSAGE_ITEM item{};
        item.bRead = read;
        item.bForOutdoor = absence;
        item.eSource = VOICEMESSAGE_SOURCE_OUTDOOR;
        item.stDateTime = {2024, 7, 1, 10, static_cast<std::uint16_t>(minute), 0, DAY_MONDAY};
        item.iPlayTime = playTime;
        const std::string path = InFolder("m" + std::to_string(minute) + ".g711");
        std::snprintf(item.szFilePath, sizeof item.szFilePath, "%s", path.c_str());
        ASSERT_EQ(VMAddRecordCopy(&item), 1);
    }
    // Runs the page; `act` runs inside it, then the page is closed.
    void OnPage(const std::function<void(HWND page, HWND list)>& act) {
        Then([&] {
            const HWND page = WLFindWindowByID(IDW_VOICEMESSAGE);
            act(page, GetDlgItem(page, IDC_VOICEME_LISTVIEW));
            Settle();
            SendMessage(page, MSG_CLOSE, 0, 0);
        });
        VoiceMessage(page, 0, 0);
        Settle();
    }
    // The store position of each row, found through the row's item as the page finds it.
    static std::vector<int> RowPositions(HWND list) {
        std::vector<int> positions;
        const int selected = SelectedRow(list);
        for (int r = 0; r < Rows(list); ++r) {
            SendMessage(list, LVM_SELECTITEM, static_cast<WPARAM>(r), 0);
            positions.push_back(
                VMGetPosByItem(static_cast<int>(SendMessage(list, LVM_GETSELECTEDITEM, 0, 0))));
        }
        SendMessage(list, LVM_SELECTITEM, static_cast<WPARAM>(selected), 0);
        return positions;
    }
    static std::string DateOf(int pos) {
        DATE_TIME_S when{};
        VMGetDateTimeByPos(pos, &when);
        char text[DATETIME_TEXT_SIZE] = "";
        FormatDateTimeNew(&when, text);
        return text;
    }
    static int BarStatus(HWND dlg) {
        return ZEL_Record<ZEL_PROGRESSBAR>(GetDlgItem(dlg, IDC_VOICEME_PROGRESS))->status;
    }
};

TEST_F(VoicePage, TheThirtyFirstRecordingDropsTheRowOfTheMessageTheStoreReused) {
    struct Case {
        bool oldestIsAbsence;
        int droppedMinute;  // the message that is gone afterwards
    };
    for (const Case c : {Case{false, 29}, Case{true, 28}}) {
        SCOPED_TRACE(c.oldestIsAbsence ? "the oldest is the absence message" : "no absence message");
        VMDelAll();
        for (int m = 29; m >= 0; --m) Store(m, 1000, c.oldestIsAbsence && m == 29 ? 1 : 0);
        int rows = 0, selected = -1;
        std::vector<int> positions;
        std::vector<std::string> labels, dates;
        OnPage([&](HWND page, HWND list) {
            ASSERT_EQ(Rows(list), 30);
            ASSERT_EQ(VMAddRecord(VOICEMESSAGE_SOURCE_LOCAL, InFolder("new.g711").c_str()), 1);
            SendMessage(page, MSG_VOICEMESSAGE_NEWMSG, 0, 0);
            rows = Rows(list);
            selected = SelectedRow(list);
            positions = RowPositions(list);
            for (int r = 0; r < rows; ++r) {
                labels.push_back(Cell(list, r, 1));
                dates.push_back(Cell(list, r, 2));
            }
        });
        EXPECT_EQ(rows, 30);
        EXPECT_EQ(selected, 0);
        ASSERT_EQ(labels.size(), 30u);
        EXPECT_EQ(labels[0], "Local");
        EXPECT_EQ(labels[29], c.oldestIsAbsence ? "[ Absence Message ]" : "Outdoor Station Message");
        for (int r = 0; r < 30; ++r) {
            EXPECT_EQ(positions[static_cast<std::size_t>(r)], r) << "row " << r;
            EXPECT_EQ(dates[static_cast<std::size_t>(r)], DateOf(r)) << "row " << r;
        }
        // Told apart by its file: the new message is stamped with the wall clock, whose minute
        // may be the dropped one's.
        const std::string dropped = InFolder("m" + std::to_string(c.droppedMinute) + ".g711");
        for (int pos = 0; pos < VMGetTotal(); ++pos) EXPECT_NE(VMGetFilePathByPos(pos), dropped) << "position " << pos;
    }
}

TEST_F(VoicePage, ADeletionChoosesTheRowThatTakesTheDeletedOnesPlace) {
    struct Case {
        int deleted, chosen;
    };
    for (const Case c : {Case{0, 0}, Case{4, 3}, Case{2, 2}}) {
        SCOPED_TRACE("row " + std::to_string(c.deleted));
        VMDelAll();
        for (int m = 4; m >= 0; --m) Store(m);  // position k: minute k
        int selected = -1, rows = 0;
        std::string box;
        OnPage([&](HWND page, HWND list) {
            SendMessage(list, LVM_SELECTITEM, static_cast<WPARAM>(c.deleted), 0);
            Then([&] { box = AnswerBox(1); });
            SendMessage(page, MSG_COMMAND, IDC_VOICEME_BT_DELETEONE, 0);
            selected = SelectedRow(list);
            rows = Rows(list);
        });
        EXPECT_EQ(box, "CONFIRMATION / Delete the message？");
        EXPECT_EQ(rows, 4);
        EXPECT_EQ(VMGetTotal(), 4);
        EXPECT_EQ(selected, c.chosen);
        for (int pos = 0; pos < 4; ++pos) {
            DATE_TIME_S when{};
            VMGetDateTimeByPos(pos, &when);
            EXPECT_NE(when.u16Minute, c.deleted);
        }
    }
}

TEST_F(VoicePage, AfterADeletionTheListShowsTheRowsLeftWithTheSelectionInViewAndTheBarInStep) {
    for (const controlstest::ListDeletion& c : controlstest::kListDeletions) {
        VMDelAll();
        for (int m = c.rows - 1; m >= 0; --m) Store(m);
        controlstest::ListPageView view;
        int deleted = -1;
        OnPage([&](HWND page, HWND list) {
            controlstest::TapRowToDelete(c, [&](POINT p) { Tap(p.x, p.y); });
            deleted = SelectedRow(list);
            Then([] { AnswerBox(1); });
            SendMessage(page, MSG_COMMAND, IDC_VOICEME_BT_DELETEONE, 0);
            Settle();
            view = controlstest::ViewOf(list, GetDlgItem(page, IDC_VOICEME_SCROLLBAR));
        });
        // The row that takes the deleted one's place, the one before it for the last.
        const int chosen = std::min(deleted, c.rows - 2);
        controlstest::ExpectListAfterDeletion(
            view, c.rows, chosen, std::to_string(c.rows) + " rows, row " + std::to_string(deleted));
    }
}

TEST_F(VoicePage, ScrollingMovesTheSelectionAndListenFindsTheMessageAtItsPosition) {
    for (int m = 11; m >= 0; --m) {
        Store(m, 1000, 0, m == 6 ? 0 : 1);  // position 6 unheard
        controlstest::Root().write(InFolder("m" + std::to_string(m) + ".g711"), std::string(8000, '\xD5'));
    }
    std::vector<int> selected;
    bool listening = false;
    OnPage([&](HWND page, HWND list) {
        for (const int action :
             {IDS_SCROLL_PAGEDOWN, IDS_SCROLL_LINEDOWN, IDS_SCROLL_PAGEUP, IDS_SCROLL_PAGEDOWN}) {
            SendMessage(page, MSG_SCROLL_NOTIFY, static_cast<WPARAM>(action), 0);
            selected.push_back(SelectedRow(list));
        }
        Then([&] {
            const HWND dlg = WLFindWindowByID(IDW_VOICEMESSAGE_LISTEN);
            listening = dlg != 0;
            SendMessage(dlg, MSG_CLOSE, 0, 0);
        });
        SendMessage(page, MSG_COMMAND, IDC_VOICEME_BT_LISTEN, 0);
    });
    EXPECT_EQ(selected, (std::vector<int>{5, 6, 5, 6}));
    EXPECT_TRUE(listening);
    EXPECT_EQ(VMGetReadByPos(6), 1) << "Listen marked the message of the selected row";
    EXPECT_EQ(VMGetNewTotal(), 0);
}

TEST_F(VoicePage, AnEmptyStoreOnlyRecordsAndGoesBack) {
    const int absence = GetAbsenceStatus();
    bool recordDialog = false;
    std::string box;
    OnPage([&](HWND page, HWND) {
        for (const int id : {IDC_VOICEME_BT_SETOUTDOOR, IDC_VOICEME_BT_DELETEONE, IDC_VOICEME_BT_LISTEN}) {
            Then([&] { box += AnswerBox(); });  // closes a box that shows
            SendMessage(page, MSG_COMMAND, static_cast<WPARAM>(id), 0);
            Settle();
        }
        Then([&] {
            recordDialog = WLFindWindowByID(IDW_VOICEMESSAGE_RECORD) != 0;
            SendMessage(WLFindWindowByID(IDW_VOICEMESSAGE_RECORD), MSG_CLOSE, 0, 0);
        });
        SendMessage(page, MSG_COMMAND, IDC_VOICEME_BT_CREATE, 0);
    });
    EXPECT_EQ(box, "") << "no box, no dialog";
    EXPECT_TRUE(recordDialog);
    EXPECT_EQ(VMGetTotal(), 0);
    EXPECT_EQ(GetAbsenceStatus(), absence);
}

TEST_F(VoicePage, TheProgressBarsEndStopsAndStoresTheRecordingAfterItsFirstSecond) {
    ASSERT_EQ(ABS_Media_Init(), 0);
    bool lockedAtFirst = false, freeAfterASecond = false;
    int recordingAtEnd = -1, rows = 0;
    OnPage([&](HWND page, HWND list) {
        Then([&] {
            const HWND dlg = WLFindWindowByID(IDW_VOICEMESSAGE_RECORD);
            SendMessage(dlg, MSG_COMMAND, IDC_VOICEME_BT_RECORD, 0);
            lockedAtFirst = !IsWindowEnabled(GetDlgItem(dlg, IDC_VOICEME_BT_RECORD)) &&
                            !IsWindowEnabled(GetDlgItem(dlg, IDC_VOICEME_BT_BACK));
            Hold(1000);
            freeAfterASecond = IsWindowEnabled(GetDlgItem(dlg, IDC_VOICEME_BT_RECORD)) &&
                               IsWindowEnabled(GetDlgItem(dlg, IDC_VOICEME_BT_BACK));
            const HWND bar = GetDlgItem(dlg, IDC_VOICEME_PROGRESS);
            for (int tick = 0; tick <= 600; ++tick) {
                SendNotifyMessage(bar, MSG_TIMER, 0, 0);
                Settle();
            }
            recordingAtEnd = IsAudioRecording();
            rows = Rows(list);
            SendMessage(dlg, MSG_CLOSE, 0, 0);
        });
        SendMessage(page, MSG_COMMAND, IDC_VOICEME_BT_CREATE, 0);
    });
    ABS_Media_DeInit();
    EXPECT_TRUE(lockedAtFirst);
    EXPECT_TRUE(freeAfterASecond);
    EXPECT_EQ(recordingAtEnd, 0);
    EXPECT_EQ(rows, 1);
    ASSERT_EQ(VMGetTotal(), 1) << "stored once, not again when the dialog closed";
    EXPECT_EQ(VMGetSourceByPos(0), VOICEMESSAGE_SOURCE_LOCAL);
    EXPECT_EQ(VMGetReadByPos(0), 0);
}

// A message whose recording is gone is refused as the absence message with the box Listen shows,
// which says so: a door call would otherwise be answered and recorded while the visitor hears
// nothing.
TEST_F(VoicePage, OnlyAMessageWhoseRecordingIsThereIsSavedForAbsence) {
    struct Case {
        bool recorded;
        std::string box;  // what the page said
        int chosen;       // the absence message's position afterwards
        int absence;      // the message-leaving switch afterwards
    };
    const Case cases[] = {
        {false, "ERROR / Recording not found!", -1, 0},
        {true, "CONFIRMATION / Setting successfully! Whether to open message leaving function?", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded ? "recorded" : "no file");
        VMDelAll();
        ASSERT_EQ(SetAbsenceStatus(0), 1);
        const std::string file = InFolder("m0.g711");
        if (c.recorded)
            controlstest::Root().write(file, std::string(16000, '\xD5'));
        else
            std::filesystem::remove(controlstest::Root().path(file));
        Store(0);
        std::string box;
        OnPage([&](HWND page, HWND) {
            Then([&] { box = AnswerBox(); });
            SendMessage(page, MSG_COMMAND, IDC_VOICEME_BT_SETOUTDOOR, 0);
        });
        EXPECT_EQ(box, c.box);
        EXPECT_EQ(VMFindForOutdoor(nullptr), c.chosen);
        EXPECT_EQ(GetAbsenceStatus(), c.absence);
    }
}

// Listen on a message whose recording is gone is refused at once, as Save for Absence refuses it,
// rather than open a page that shows the message's length and fails only at play; the box says
// in the station's language that the recording is missing.
TEST_F(VoicePage, ListenOpensOnlyAMessageWhoseRecordingIsThere) {
    constexpr int kGerman = 12;
    struct Case {
        int language;  // its slot, which is its place in this protocol's list too
        bool recorded;
        std::string box;  // what the page said
    };
    const Case cases[] = {
        {LANG_SLOT_ENGLISH, false, "ERROR / Recording not found!"},
        {LANG_SLOT_ENGLISH, true, ""},
        {kGerman, false, "FEHLER / Aufnahme nicht gefunden!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "language " << c.language << (c.recorded ? ", recorded" : ", no file"));
        ASSERT_EQ(SetLanguageStatusNoSave(c.language), 1);
        ASSERT_EQ(GetLanguageSlot(), c.language);
        VMDelAll();
        const std::string file = InFolder("m0.g711");
        if (c.recorded)
            controlstest::Root().write(file, std::string(16000, '\xD5'));
        else
            std::filesystem::remove(controlstest::Root().path(file));
        Store(0, 1000, 0, 0);
        std::string box;
        bool listening = false;
        testing::internal::CaptureStdout();
        OnPage([&](HWND page, HWND) {
            Then([&] {
                box = AnswerBox();
                const HWND dlg = WLFindWindowByID(IDW_VOICEMESSAGE_LISTEN);
                listening = dlg != 0;
                if (listening) SendMessage(dlg, MSG_CLOSE, 0, 0);
            });
            SendMessage(page, MSG_COMMAND, IDC_VOICEME_BT_LISTEN, 0);
        });
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(box, c.box);
        EXPECT_EQ(said.find("the recording " + file + " is missing") != std::string::npos, !c.recorded)
            << said;
        EXPECT_EQ(listening, c.recorded);
        EXPECT_EQ(VMGetReadByPos(0), c.recorded ? 1 : 0) << "heard";
    }
    SetLanguageStatusNoSave(LANG_SLOT_ENGLISH);
}

TEST_F(VoicePage, PlayingFollowsThePlayTimeTheButtonAndTheEndOfTheSound) {
    ASSERT_EQ(ABS_Media_Init(), 0);
    // kBarEnd: the bar has run out; kQuietEnd: the sound has gone without a word, then the bar ran out.
    enum Event { kPress, kNotify, kBarEnd, kQuietEnd };
    struct Case {
        int playTime;
        std::vector<Event> events;
        int status;       // the progress bar's afterwards
        bool recorded;    // the message's file stays there while the dialog is open
        std::string box;  // what the dialog said
    };
    const Case cases[] = {
        {-1, {kPress}, PROGRESS_STATUS_STOP, true, ""},
        {100, {kPress}, PROGRESS_STATUS_STOP, true, ""},
        {5000, {kPress}, PROGRESS_STATUS_START, true, ""},
        {5000, {kPress, kPress}, PROGRESS_STATUS_STOP, true, ""},
        {5000, {kPress, kNotify}, PROGRESS_STATUS_STOP, true, ""},
        {5000, {kNotify, kPress}, PROGRESS_STATUS_START, true, ""},
        {5000, {kPress, kBarEnd, kPress}, PROGRESS_STATUS_STOP, true, ""},  // the sound plays on
        {5000, {kPress, kQuietEnd, kPress}, PROGRESS_STATUS_START, true, ""},
        {5000, {kPress}, PROGRESS_STATUS_STOP, false, "ERROR / Recording not found!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.playTime << " ms, " << c.events.size() << " events"
                                        << (c.recorded ? "" : ", no file"));
        VMDelAll();
        controlstest::Root().write(InFolder("m0.g711"), std::string(16000 * 5, '\xD5'));
        Store(0, c.playTime);
        int status = -1;
        std::string box;
        OnPage([&](HWND page, HWND) {
            Then([&] {
                const HWND dlg = WLFindWindowByID(IDW_VOICEMESSAGE_LISTEN);
                if (!c.recorded) std::filesystem::remove(controlstest::Root().path(InFolder("m0.g711")));
                for (const Event e : c.events) {
                    Then([&] { box += AnswerBox(); });
                    if (e == kQuietEnd) CheckIfhaveAudioPlay();
                    if (e == kPress)
                        SendMessage(dlg, MSG_COMMAND, IDC_VOICEME_BT_PLAY, 0);
                    else if (e == kNotify)
                        SendMessage(dlg, MSG_STOPAUDIO_NOTIFY, 0, 0);
                    else
                        SendMessage(dlg, MSG_COMMAND, MAKELONG(IDC_VOICEME_PROGRESS, ZELPBN_FINISHED), 0);
                    Settle();
                }
                status = BarStatus(dlg);
                SendMessage(dlg, MSG_CLOSE, 0, 0);
            });
            SendMessage(page, MSG_COMMAND, IDC_VOICEME_BT_LISTEN, 0);
        });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(box, c.box);
        CheckIfhaveAudioPlay();
    }
    ABS_Media_DeInit();
}

// The bar runs from the press, the message only once the codec has settled: a codec that
// settles after the bar has run out still has the message played whole.
TEST_F(VoicePage, AMessagePlaysWholeWhenTheCodecSettlesAfterItsBarHasRunOut) {
    VMDelAll();
    controlstest::Root().write(InFolder("m0.g711"), std::string(16 * 300, '\xD5'));  // 300 ms of A-law
    Store(0, 300);
    ASSERT_EQ(ABS_Media_Init(), 0);
    double played = -1;
    OnPage([&](HWND page, HWND) {
        Then([&] {
            const HWND dlg = WLFindWindowByID(IDW_VOICEMESSAGE_LISTEN);
            played = SecondsPlayedOnceSettled([&] { SendMessage(dlg, MSG_COMMAND, IDC_VOICEME_BT_PLAY, 0); },
                                              [&] {
                                                  Settle();
                                                  return BarStatus(dlg) == PROGRESS_STATUS_STOP;
                                              });
            SendMessage(dlg, MSG_CLOSE, 0, 0);
        });
        SendMessage(page, MSG_COMMAND, IDC_VOICEME_BT_LISTEN, 0);
    });
    ABS_Media_DeInit();
    EXPECT_NEAR(played, 0.3, 0.01);
}

}  // namespace voicemessage_page_test

namespace voicemessage_page_test {

TEST_F(VoicePage, ARecordingNeedsMoreThanItsRoomBeyondTheVolumesMargin) {
    struct Case {
        std::string capacity;  // sim/capacity's line for the user-data volume
        int room;
    };
    const Case cases[] = {
        {"67108864 3940352", 0},        // 2 MiB + 1843200 free: just at the threshold
        {"67108864 3940353", 1},        // one byte more
        {"67108864 1048576", 0},        // less than the margin itself
        {"17179869184 8589934592", 1},  // a volume beyond 4 GiB
    };
    for (const Case& c : cases) {
        controlstest::Root().write("sim/capacity", "/usr/mnt/userdata " + c.capacity + "\n");
        EXPECT_EQ(VMHasRoomForRecording(), c.room) << c.capacity;
    }
}

}  // namespace voicemessage_page_test

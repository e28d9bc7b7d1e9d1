// The VOICE MESSAGE and BLACKLIST pages end to end on a Keltix station: opened from the settings
// menu (and the status bar's message menu), worked with taps on the touch FIFO; the stored files,
// the recording, what the loudspeaker played, the mixer, the bus and the screen show the result.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "g711.h"
#include "newwin.h"
#include "record_bytes.h"
#include "sound_files.h"
#include "station_on_bus.h"

namespace recordpagese2e {

using namespace std::chrono_literals;
using callwintest::StationOnBus;

constexpr const char* kVoiceDir = "/usr/mnt/userdata/audio/mleaveword/";
constexpr const char* kVoiceList = "/usr/mnt/userdata/audio/mleaveword/voice_message_list.dat";
constexpr const char* kBlackList = "/usr/mnt/userdata/blackwhitelist/blacklist.dat";
constexpr int kRowY0 = 82 + 32;  // the middle of the list's first row
constexpr int kRowHeight = 64;

// Buttons of the right-hand column, by their row (0 at y 42).
constexpr int ButtonY(int row) {
    return 72 + 75 * row;
}
constexpr int kButtonX = 698;
// The message box's one button, its two buttons (the left one, the right one), and a point of
// its coloured top band, where the pages show their colour.
constexpr std::uint32_t kPageColour = 0x0E1632;  // RGB(14, 22, 50)
constexpr POINT kBoxOk{399, 233}, kBoxLeft{290, 233}, kBoxRight{510, 233}, kBoxBand{400, 34};

// The status bar's message icon, its menu's "Voice Message" row, and the menu's band.
constexpr POINT kMessageIcon{343, 450}, kMenuVoice{390, 388};
constexpr int kMenuTop = 298, kMenuHeight = 120;

// One 304-byte record of the voice-message file.
std::string VoiceRecord(std::uint32_t read, std::uint32_t absence, std::uint32_t source,
                        const DATE_TIME_S& when, std::int32_t playTime, const std::string& path) {
    std::string b(304, '\0');
    recordbytes::PutLe(b, 0, 1, 4);
    recordbytes::PutLe(b, 4, read, 4);
    recordbytes::PutLe(b, 8, absence, 4);
    recordbytes::PutLe(b, 12, source, 4);
    recordbytes::PutDateTime(b, 16, when);
    recordbytes::PutLe(b, 32, static_cast<std::uint32_t>(playTime), 4);
    b.replace(36, path.size(), path);
    return b;
}

// The left channel of a recording of the station (stereo A-law), as a played sound.
PlayedSound DecodeRecording(const std::string& file) {
    PlayedSound s;
    s.format = {8000, 1, 16};
    for (std::size_t i = 0; i + 1 < file.size(); i += 2)
        s.samples.push_back(G711_AlawToLinear(static_cast<std::uint8_t>(file[i])));
    s.valid = true;
    return s;
}

// The page, with the progress bar's running rectangle blanked.
std::vector<std::uint32_t> PageWithoutProgress(const Screenshot& shot) {
    std::vector<std::uint32_t> px(shot.pixels.begin(), shot.pixels.begin() + 800 * 420);
    for (int y = 132; y < 221; ++y)
        for (int x = 205; x < 595; ++x) px[static_cast<std::size_t>(y * 800 + x)] = 0;
    return px;
}
// The band of the status bar's menu above the bar.
std::vector<std::uint32_t> MessageMenu(const Screenshot& shot) {
    return {shot.pixels.begin() + 800 * kMenuTop, shot.pixels.begin() + 800 * (kMenuTop + kMenuHeight)};
}

class RecordPages : public StationOnBus {
protected:
    RecordPages() : StationOnBus(true) {}
    void TapRow(int row) { Tap(300, kRowY0 + kRowHeight * row); }
    void TapButton(int row) { Tap(kButtonX, ButtonY(row)); }
    // Whether a message box is over the page; then its button tapped.
    static bool IsBox(const Screenshot& s) {
        return s.width == 800 && (s.at(kBoxBand.x, kBoxBand.y) & 0xFFFFFF) != kPageColour;
    }
    bool BoxShown() { return IsBox(ShotWhen(IsBox)); }
    void Answer(POINT button) { Tap(button.x, button.y); }
    // A tap without the pause after it.
    void QuickTap(int x, int y) {
        ASSERT_TRUE(TouchDown(root_, x, y));
        std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(TouchUp(root_));
        std::this_thread::sleep_for(100ms);
    }
    std::string RefDir() const { return std::string(RECORD_PAGES_REF_DIR) + "/"; }
    // The file as it is once `want` holds for it, or after the wait.
    std::string FileWhen(const char* path, const std::function<bool(const std::string&)>& want) {
        std::string now;
        WaitUntil([&] { return want(now = root_.read(path)); });
        return now;
    }
    bool Stored(const std::string& section, const std::string& line) const {
        return root_.read("/usr/app/system.cfg").find("[" + section + "]\n" + line) != std::string::npos;
    }
};

// ---- voice messages ---------------------------------------------------------------------------

constexpr DATE_TIME_S kMonday{2024, 7, 1, 9, 30, 0, DAY_MONDAY};
constexpr DATE_TIME_S kTuesday{2024, 7, 2, 18, 5, 0, DAY_TUESDAY};
constexpr DATE_TIME_S kWednesday{2024, 7, 3, 7, 45, 0, DAY_WEDNESDAY};

class VoicePages : public RecordPages {
protected:
    // Three messages, newest first: the absence message (Local, heard), an Outdoor Station
    // message not yet heard, a heard Local one; the middle one's recording a tone of 2 s.
    void SetUp() override {
        root_.write(std::string(kVoiceDir) + "a.g711", G711Bytes({16000, 1, 1.0, 440, 0.5}));
        root_.write(std::string(kVoiceDir) + "b.g711", G711Bytes({16000, 1, 5.0, 500, 0.5}));
        root_.write(std::string(kVoiceDir) + "c.g711", G711Bytes({16000, 1, 1.0, 440, 0.5}));
        root_.write(kVoiceList, VoiceRecord(1, 1, 0, kWednesday, 1000, std::string(kVoiceDir) + "a.g711") +
                                    VoiceRecord(0, 0, 1, kTuesday, 5000, std::string(kVoiceDir) + "b.g711") +
                                    VoiceRecord(1, 0, 0, kMonday, 1000, std::string(kVoiceDir) + "c.g711"));
        root_.write("sim/microphone.wav", WavBytes({8000, 1, 10.0, 440, 0.5}));
        RecordPages::SetUp();
    }
    // Settings, the menu's "Voice Message" (row 4 of its first page), "Adjust…".
    void OpenPage() {
        OpenSettings();
        TapRow(4);
        Tap(kButtonX, ButtonY(4));
    }
    std::string List() const { return root_.read(kVoiceList); }
    std::size_t Messages() const { return List().size() / 304; }
};

TEST_F(VoicePages, PageAndDialogsLookAsDrawn) {
    OpenPage();
    ShotLike(RefDir() + "voice_page", Page, kPageHeight, 900);
    TapButton(4);  // Listen, to the absence message (row 0)
    ShotLike(RefDir() + "voice_listen", Page, kPageHeight, 900);
    // Its recording gone, play says so and the dialog stays as it was.
    std::filesystem::remove(root_.path(std::string(kVoiceDir) + "a.g711"));
    TapButton(4);
    ASSERT_TRUE(BoxShown()) << app_->output();
    ShotLike(RefDir() + "voice_listen_no_file", Page, kPageHeight, 900);
}

TEST_F(VoicePages, ARecordingFromTheMessageMenuIsStoredAsTheNewestUnheardMessage) {
    Tap(kMessageIcon.x, kMessageIcon.y);
    Tap(kMenuVoice.x, kMenuVoice.y);
    ASSERT_TRUE(Said("[desktop] msg=4059 wParam=" + std::to_string(WINFUNC_VOICEMESSAGE) + " "))
        << app_->output();
    std::this_thread::sleep_for(500ms);
    TapButton(0);  // Record a New Message
    ShotLike(RefDir() + "voice_record", Page, kPageHeight, 600);
    const auto started = std::chrono::steady_clock::now();
    QuickTap(kButtonX, ButtonY(4));                   // record
    QuickTap(kButtonX, ButtonY(4));                   // within its first second: nothing
    std::this_thread::sleep_until(started + 1500ms);  // Back and stop usable again
    ShotLike(RefDir() + "voice_recording", PageWithoutProgress, kPageHeight, 600);
    std::this_thread::sleep_until(started + 3s);
    TapButton(4);  // stop
    const std::string list = FileWhen(kVoiceList, [](const std::string& f) { return f.size() == 4 * 304; });
    ASSERT_EQ(list.size(), 4u * 304) << app_->output();
    const std::string path(list.c_str() + 36);
    EXPECT_EQ(path.rfind(kVoiceDir, 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 5), ".g711");
    EXPECT_EQ(list.substr(0, 16), std::string("\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));  // unread, Local
    EXPECT_EQ(list.substr(304), root_.read(kVoiceList).substr(304));
    const std::string recording = root_.read(path);
    EXPECT_GE(recording.size(), 2u * 16000) << "about 3 s of 16,000 bytes";
    EXPECT_LE(recording.size(), 5u * 16000);
    EXPECT_NEAR(DecodeRecording(recording).Frequency(), 440, 10);
    TapButton(3);  // Back to the page ...
    TapButton(3);  // ... and to the start page: the menu counts two unheard messages now
    Tap(kMessageIcon.x, kMessageIcon.y);
    ShotLike(RefDir() + "voice_menu_two_new", MessageMenu, kMenuHeight, 300);
}

TEST_F(VoicePages, ListeningMarksTheMessageHeardAndPlaysItAtTheSpinBoxVolume) {
    OpenPage();
    TapRow(1);     // the unheard Outdoor Station message
    TapButton(4);  // Listen
    const std::string list =
        FileWhen(kVoiceList, [](const std::string& f) { return f.size() > 308 && f[308] == 1; });
    EXPECT_EQ(list[304 + 4], 1) << "heard before the dialog opened";
    const std::string mixer = root_.read("sim/mixer");
    const std::string config = root_.read("/usr/app/system.cfg");
    TapButton(4);  // play
    const PlayedSound played = WaitPlayedSound(root_.path("sim/speaker.wav"), [](const PlayedSound& s) {
        return s.valid && s.samples.size() > 16000 && std::abs(s.Frequency() - 500) < 10;
    });
    EXPECT_NEAR(played.Frequency(), 500, 10);
    Tap(772, 101);  // volume up while it plays
    EXPECT_NE(root_.read("sim/mixer"), mixer);
    EXPECT_EQ(root_.read("/usr/app/system.cfg"), config) << "the ring volume stays";
}

TEST_F(VoicePages, SavingTheAbsenceMessageSwitchesAbsenceOnAndAutoUnlockToItsDefaults) {
    OpenPage();
    TapRow(2);     // the old Local message
    TapButton(1);  // Save for Absence Message
    ASSERT_TRUE(BoxShown());
    Answer(kBoxRight);  // Yes
    const std::string list =
        FileWhen(kVoiceList, [](const std::string& f) { return f.size() > 616 && f[616] == 1; });
    EXPECT_EQ(list[8], 0) << "the old absence message is one no longer";
    EXPECT_EQ(list[304 + 8], 0);
    EXPECT_EQ(list[608 + 8], 1);
    EXPECT_TRUE(Stored("AbsenceSetting", "switch=1")) << root_.read("/usr/app/system.cfg");
    EXPECT_TRUE(Stored("CallTransfer", "status=0")) << root_.read("/usr/app/system.cfg");
    EXPECT_EQ(root_.read("/usr/app/autounlock.cfg"),
              std::string("\x09\0\0\0\x11\0\0\0", 8) + std::string(16, '\0') + std::string("\x01\0\0\0", 4));
    ShotLike(RefDir() + "voice_absence_moved", Page, kPageHeight, 900);
}

TEST_F(VoicePages, TheActiveAbsenceMessageIsKeptAndAnotherIsDeletedWithItsRecording) {
    OpenPage();
    TapRow(2);
    TapButton(1);  // Save for Absence Message, then Yes: absence on
    ASSERT_TRUE(BoxShown());
    Answer(kBoxRight);
    ASSERT_TRUE(Stored("AbsenceSetting", "switch=1"));
    const std::string before = root_.read(kVoiceList);
    TapButton(2);  // Delete: the warning, nothing deleted
    ASSERT_TRUE(BoxShown());
    ShotLike(RefDir() + "voice_delete_refused", Page, kPageHeight, 900);
    Answer(kBoxOk);
    EXPECT_EQ(root_.read(kVoiceList), before);
    TapRow(0);
    TapButton(2);  // Delete the message?
    ASSERT_TRUE(BoxShown());
    ShotLike(RefDir() + "voice_delete_question", Page, kPageHeight, 900);
    Answer(kBoxLeft);  // Cancel
    EXPECT_EQ(root_.read(kVoiceList), before);
    TapButton(2);
    ASSERT_TRUE(BoxShown());
    Answer(kBoxRight);  // OK
    const std::string after = FileWhen(kVoiceList, [](const std::string& f) { return f.size() == 2 * 304; });
    EXPECT_EQ(after, before.substr(304));
    EXPECT_FALSE(std::filesystem::exists(root_.path(std::string(kVoiceDir) + "a.g711")));
}

TEST_F(VoicePages, AVolumeJustAtTheThresholdRefusesToRecord) {
    root_.write("sim/capacity", "/usr/mnt/userdata 67108864 3940352\n");  // 2 MiB + 1843200 free
    OpenPage();
    TapButton(0);
    ASSERT_TRUE(BoxShown());
    ShotLike(RefDir() + "voice_no_room", Page, kPageHeight, 900);
    Answer(kBoxOk);
    ShotLike(RefDir() + "voice_page", Page, kPageHeight, 900);  // no record dialog
}

class EmptyVoicePage : public RecordPages {
protected:
    // The page with only its right-hand column of buttons kept.
    static std::vector<std::uint32_t> Buttons(const Screenshot& shot) {
        std::vector<std::uint32_t> px = Page(shot);
        for (int y = 0; y < kPageHeight; ++y) std::fill_n(px.begin() + y * 800, kButtonsLeft, 0u);
        return px;
    }
    static constexpr int kButtonsLeft = 600;
    // Settings, the menu's "Voice Message" (row 4 of its first page), "Adjust…".
    void OpenPage() {
        OpenSettings();
        TapRow(4);
        TapButton(4);
    }
};

// Without a message Listen, Delete Message and Save for Absence Message have nothing to act on:
// they are grey until a recording gives them one.
TEST_F(EmptyVoicePage, TheMessageButtonsAreGreyUntilThereIsAMessage) {
    OpenPage();
    ShotLike(RefDir() + "voice_page_empty_buttons", Buttons, kPageHeight, 200);
    TapButton(4);  // Listen: no dialog
    ShotLike(RefDir() + "voice_page_empty_buttons", Buttons, kPageHeight, 200);
    TapButton(0);  // Record a New Message
    TapButton(4);  // record
    std::this_thread::sleep_for(1500ms);
    TapButton(4);  // stop
    TapButton(3);  // Back to the page, with its message
    ShotLike(RefDir() + "voice_page_buttons", Buttons, kPageHeight, 200);
}

// ---- the black list ---------------------------------------------------------------------------

// The numeric keypad of the Add dialog: key centres by label.
POINT KeypadKey(char label) {
    const int k = label == '<' ? 9 : label == '0' ? 10 : label - '1';
    return {245 + (k % 3) * 88, 110 + (k / 3) * 84};
}

std::string BlackListFile(const std::vector<std::string>& rooms) {
    std::string f(4, '\0');
    recordbytes::PutLe(f, 0, static_cast<std::uint32_t>(rooms.size()), 2);
    recordbytes::PutLe(f, 2, 4, 2);
    for (const std::string& room : rooms) {
        std::string e(16, '\0');
        e.replace(4, room.size(), room);
        f += e;
    }
    return f;
}

class BlackListPage : public RecordPages {
protected:
    explicit BlackListPage(std::vector<std::string> rooms = {}) : rooms_(std::move(rooms)) {}
    void SetUp() override {
        if (!rooms_.empty()) root_.write(kBlackList, BlackListFile(rooms_));
        RecordPages::SetUp();
    }
    // Settings, the menu's second page, "Blacklist" (its second row), "Adjust…".
    void OpenPage() {
        OpenSettings();
        Tap(567, 392);  // the scroll bar's page down
        TapRow(1);
        TapButton(4);
    }
    void Type(const std::string& keys) {
        for (const char key : keys) {
            const POINT p = KeypadKey(key);
            Tap(p.x, p.y);
        }
    }
    // Add, the keys, OK.
    void Add(const std::string& keys) {
        TapButton(2);
        Type(keys);
        TapButton(4);
    }
    std::string List() const { return root_.read(kBlackList); }
    std::vector<std::string> rooms_;
};

TEST_F(BlackListPage, AnAddedRoomIsListedStoredAndRefusedOnTheBus) {
    OpenPage();
    TapButton(2);  // Add
    Type("007");
    ShotLike(RefDir() + "blacklist_add", Page, kPageHeight, 900);
    TapButton(4);  // OK
    const std::string want = std::string(
                                 "\x01\0\x04\0\0\0\0\0"
                                 "007",
                                 11) +
                             std::string(9, '\0');
    EXPECT_EQ(FileWhen(kBlackList, [&](const std::string& f) { return f == want; }), want);
    ShotLike(RefDir() + "blacklist_page", Page, kPageHeight, 900);
    constexpr std::array<std::uint8_t, 3> kOwn{0x00, 0x01, 0x12}, kRoom7{0x00, 0x01, 0x07},
        kRoom8{0x00, 0x01, 0x08};
    bus_->send(SimBus::KeltixFrame(11, kOwn, kRoom7, 3, {1, 1}));
    ASSERT_TRUE(WaitOrder(139)) << app_->output();
    bus_->send(SimBus::KeltixFrame(11, kOwn, kRoom8, 4, {1, 1}));
    ASSERT_TRUE(WaitOrder(139, 2)) << app_->output();
    std::vector<Bytes> answers;
    for (const auto& f : bus_->dataFrames()) {
        CALL_MSG_EX_S m{};
        if (!f.isAck() && AnalyseBusFrameEx(f.bytes.data(), &m) != nullptr && m.order == 139)
            answers.push_back(Bytes(m.data.begin(), m.data.begin() + m.len));
    }
    EXPECT_EQ(answers, (std::vector<Bytes>{{0, 1}, {1, 1}})) << "room 7 refused, room 8 granted";
}

class BlackListWithSeven : public BlackListPage {
protected:
    BlackListWithSeven() : BlackListPage({"7"}) {}
};

TEST_F(BlackListWithSeven, WrongAddressesAreRefusedAndTheListStays) {
    OpenPage();
    for (const char* keys : {"", "0", "251", "7"}) {
        TapButton(2);  // Add
        Type(keys);
        TapButton(4);  // OK
        ASSERT_TRUE(BoxShown()) << keys;
        if (std::string(keys) == "7") ShotLike(RefDir() + "blacklist_exists", Page, kPageHeight, 900);
        Answer(kBoxOk);
        TapButton(3);  // Back out of the dialog
        EXPECT_EQ(List(), BlackListFile({"7"})) << keys;
    }
}

std::vector<std::string> Rooms1To32() {
    std::vector<std::string> rooms;
    for (int room = 1; room <= 32; ++room) rooms.push_back(std::to_string(room));
    return rooms;
}

class BlackListFull : public BlackListPage {
protected:
    BlackListFull() : BlackListPage(Rooms1To32()) {}
};

TEST_F(BlackListFull, AFullListRefusesTheDialogAndDeletionsMoveTheSelection) {
    std::vector<std::string> rooms = Rooms1To32();
    OpenPage();
    TapButton(2);  // Add
    ASSERT_TRUE(BoxShown());
    ShotLike(RefDir() + "blacklist_full", Page, kPageHeight, 900);
    Answer(kBoxOk);
    // The first row deleted: the new first row is chosen, and deleted next.
    for (int i = 0; i < 2; ++i) {
        TapButton(3);  // Delete
        ASSERT_TRUE(BoxShown());
        Answer(kBoxRight);
    }
    rooms.erase(rooms.begin(), rooms.begin() + 2);
    EXPECT_EQ(FileWhen(kBlackList, [&](const std::string& f) { return f == BlackListFile(rooms); }),
              BlackListFile(rooms));
    // Row 3 deleted: row 2 is chosen, and deleted next.
    TapRow(2);
    for (int i = 0; i < 2; ++i) {
        TapButton(3);
        ASSERT_TRUE(BoxShown());
        Answer(kBoxRight);
    }
    rooms.erase(rooms.begin() + 1, rooms.begin() + 3);
    EXPECT_EQ(FileWhen(kBlackList, [&](const std::string& f) { return f == BlackListFile(rooms); }),
              BlackListFile(rooms));
    TapButton(3);  // Cancel changes nothing
    ASSERT_TRUE(BoxShown());
    Answer(kBoxLeft);
    EXPECT_EQ(List(), BlackListFile(rooms));
}

TEST_F(BlackListPage, ASlaveStationShowsOnlyTheNotice) {
    bus_->send(
        SimBus::KeltixFrame(CMD_PRIVATE, {0, 0, 0}, {0, 0, 0}, 0, {PRIV_PHONE_LOCALADDR, 0x10, 0x12, 0x11}));
    ASSERT_TRUE(Said("g_strLocalInfo.IsSlaveFlag=1")) << app_->output();
    OpenPage();
    ShotLike(RefDir() + "blacklist_slave", Page, kPageHeight, 900);
}

}  // namespace recordpagese2e

// More roads of the call windows end to end: the Keltix absence message and the visitor's
// recording, the Vallorn camera control over the full-screen door picture, the ringer muted
// while ringing, a second door call while the first rings and the records both leave, and the
// intercom calls that get no reply, find the callee busy, or call the guard unit. Everything
// goes in through the bus pty and the key and touch FIFOs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "../src/voicemessage/voicemessage_bytes.h"
#include "gui_image.h"
#include "gui_picture.h"
#include "sound_files.h"
#include "station_on_bus.h"

using namespace std::chrono_literals;

namespace {

using callwintest::KeltixIntercom;
using callwintest::kFrameHeight;
using callwintest::kFrameWidth;
using callwintest::StationOnBus;
using callwintest::StatusIcon;

// The status bar's icons of a call.
constexpr int kMuteIconX = 374;
constexpr int kBusyIconX = 557;

// A Keltix station with the absence mode on, its call limits ten times shorter: it answers a
// door call by itself after a second and keeps a visitor's message for 6 s.
class KeltixAbsentResident : public StationOnBus {
protected:
    KeltixAbsentResident() : StationOnBus(true) { env_["VALLORN_LIMIT_DIVISOR"] = "10"; }
    void SetUp() override {
        root_.write("/usr/app/system.cfg", "[AbsenceSetting]\nswitch=1\n");
        StationOnBus::SetUp();
    }
    // The station's forced-talk order with that value on the bus.
    bool WaitForcedTalk(std::uint8_t value) const {
        return bus_->waitFor(
            [&](const std::vector<SimBus::Frame>& frames) {
                for (const auto& f : frames) {
                    CALL_MSG_EX_S m{};
                    if (!f.isAck() && AnalyseBusFrameEx(f.bytes.data(), &m) != nullptr && m.order == 8 &&
                        m.len >= 1 && m.data[0] == value)
                        return true;
                }
                return false;
            },
            10s);
    }
    static std::vector<std::uint32_t> TitleBar(const Screenshot& shot) {
        return {shot.pixels.begin(), shot.pixels.begin() + 800 * kTitleHeight};
    }
    // Bytes of the visitor's message files so far.
    std::uintmax_t Recorded() const {
        std::uintmax_t bytes = 0;
        const auto folder = root_.path("/usr/mnt/userdata/audio/voicerecord");
        if (!std::filesystem::exists(folder)) return 0;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() == ".g711") bytes += e.file_size();
        return bytes;
    }
    static constexpr int kTitleHeight = 40;
};

TEST_F(KeltixAbsentResident, TheAbsenceMessagePlaysThenTheVisitorIsRecordedUntilTheLimit) {
    Ring();
    ASSERT_TRUE(WaitOrder(1)) << "the station answers by itself\n" << app_->output();
    Acknowledge(1, 129, {0x21, 3, 120, 0x11});
    ASSERT_TRUE(Said("[callwin 7] msg=4049 wParam=11", kAnswerTimeout)) << app_->output();
    ShotLike(std::string(CALLWIN_REF_DIR) + "/callin_absence_playing_keltix", TitleBar, kTitleHeight, 300);

    // The message has played: forced talk off, and its acknowledgement starts the recording.
    ASSERT_TRUE(WaitForcedTalk(0)) << app_->output();
    Acknowledge(8, 136, {});
    ASSERT_TRUE(Said("[callwin 7] msg=4049 wParam=12", kAnswerTimeout)) << app_->output();
    ShotLike(std::string(CALLWIN_REF_DIR) + "/callin_absence_recording_keltix", TitleBar, kTitleHeight, 300);
    const std::uintmax_t first = Recorded();
    EXPECT_TRUE(WaitUntil([&] { return Recorded() > first; })) << "the visitor's message grows";

    ASSERT_TRUE(WaitOrder(2, 1, 15s)) << "the recording limit hangs up\n" << app_->output();
    Acknowledge(2, 130, {0});
    EXPECT_TRUE(Said("[callwin 7] msg=4049 wParam=3")) << app_->output();
}

// The same station whose chosen absence message lost its recording.
class KeltixAbsentResidentWithoutMessage : public KeltixAbsentResident {
protected:
    static constexpr const char* kGone = "/usr/mnt/userdata/audio/mleaveword/gone.g711";
    void SetUp() override {
        vmtest::Record chosen;
        chosen.read = 1;
        chosen.absence = 1;
        chosen.when = {2024, 7, 1, 9, 30, 0, DAY_MONDAY};
        chosen.playTime = 3000;
        chosen.path = kGone;
        root_.write("/usr/mnt/userdata/audio/mleaveword/voice_message_list.dat", vmtest::Bytes(chosen));
        KeltixAbsentResident::SetUp();
    }
};

// Answering would record the visitor while the door plays nothing: the call rings for the
// resident instead, and the station says why.
TEST_F(KeltixAbsentResidentWithoutMessage, ADoorCallRingsAsWithoutAbsenceModeAndTheStationSaysWhy) {
    Ring();
    EXPECT_TRUE(Said(std::string("absence message ") + kGone + " is gone")) << app_->output();
    EXPECT_FALSE(WaitOrder(1, 1, 3s)) << "the station answered by itself\n" << app_->output();
    EXPECT_TRUE(Said("[callwin 7]")) << "the call window rings\n" << app_->output();
}

class VallornCameraControl : public StationOnBus {
protected:
    VallornCameraControl() : StationOnBus(false) {}
    void Tap(int x, int y) {
        ASSERT_TRUE(TouchDown(root_, x, y));
        ASSERT_TRUE(TouchUp(root_));
        std::this_thread::sleep_for(600ms);
    }
};

TEST_F(VallornCameraControl, InFullScreenTheArrowsShowAndUpTurnsTheCamera) {
    // One camera that can be turned (camera mode 2).
    bus_->send(SimBus::VallornFrame(1, {0x10, 0x01}, kDoorVallorn, 0x21, {0x00, 0x10, 0x12}));
    ASSERT_TRUE(WaitOrder(129)) << app_->output();
    ASSERT_TRUE(Said("[callwin 7] msg=4049 wParam=7")) << app_->output();
    std::this_thread::sleep_for(400ms);
    const std::uint32_t picture = Shot().at(200, 200);
    Tap(200, 200);  // full screen
    EXPECT_NE(ShotWhen([&](const Screenshot& s) { return s.at(408, 84) != picture; }).at(408, 84), picture)
        << "the up arrow over the picture";
    Tap(408, 84);  // the up arrow
    ASSERT_TRUE(WaitOrder(32)) << app_->output();
    for (const auto& f : bus_->dataFrames()) {
        CALL_MSG_S m{};
        if (f.isAck() || AnalyseBusFrame(f.bytes.data(), &m) == nullptr || m.order != 32) continue;
        ASSERT_GE(m.len, 2);
        EXPECT_EQ(m.data[0], 2) << "a turn";
        EXPECT_EQ(m.data[1], 1) << "up";
    }
    EXPECT_EQ(Shot().at(700, 450), picture) << "still full screen";
}

// The ring tone repeats until the call is answered or ends.
class MutedRinger : public StationOnBus, public testing::WithParamInterface<bool> {
protected:
    MutedRinger() : StationOnBus(GetParam()) {}
    void SetUp() override {
        root_.write("/usr/app/system.cfg", "[VolumeSet]\nRingtoneRepeat=1\n");
        StationOnBus::SetUp();
    }
};

TEST_P(MutedRinger, NothingMoreIsHeardAfterTheMuteKey) {
    Ring();
    ASSERT_TRUE(Said("[callwin 7] msg=4049 wParam=7")) << app_->output();
    ASSERT_GT(
        WaitPlayedSound(root_.path("sim/speaker.wav"), [](const PlayedSound& s) { return s.Rms() > 0.01; })
            .Rms(),
        0.01)
        << "the ring tone";
    const auto unmuted = StatusIcon(Shot(), kMuteIconX);
    Key(STATION_KEY_MUTE);
    ASSERT_TRUE(Said("[callwin 7] msg=18 wParam=132")) << app_->output();
    EXPECT_NE(StatusIcon(ShotWhen([&](const Screenshot& s) { return StatusIcon(s, kMuteIconX) != unmuted; }),
                         kMuteIconX),
              unmuted)
        << "the mute icon";
    const PlayedSound atMute = ReadPlayedSound(root_.path("sim/speaker.wav"));
    // What the device had taken before the key may still come out: a fifth of a second. The
    // tone's next round follows after a pause.
    const std::size_t from = atMute.samples.size() + atMute.format.sampleRate * atMute.format.channels / 5;
    const std::size_t wanted = from + atMute.format.sampleRate * atMute.format.channels;
    PlayedSound after = WaitPlayedSound(root_.path("sim/speaker.wav"),
                                        [&](const PlayedSound& s) { return s.samples.size() >= wanted; });
    ASSERT_GE(after.samples.size(), wanted) << "the ring tone plays on";
    after.samples.erase(after.samples.begin(), after.samples.begin() + static_cast<std::ptrdiff_t>(from));
    EXPECT_LT(after.Rms(), 0.001) << "silent after the key";
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, MutedRinger, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

// Outdoor station 3 rings, then outdoor station 2 while the first still rings: the window shows
// the second caller, whom the resident answers and lets in.
class TwoDoorCalls : public StationOnBus, public testing::WithParamInterface<bool> {
protected:
    TwoDoorCalls() : StationOnBus(GetParam()) {}

    struct Record {
        std::uint32_t action = 0, direction = 0, entry = 0;
        std::string name;
        std::set<std::string> snapshots;
    };
    // The call history's records, newest first, as its file holds them.
    std::vector<Record> History() const {
        const std::string file = root_.read(kHistory);
        std::vector<Record> records;
        if (file.size() < 8) return records;
        const auto le = [&](std::size_t at) {
            std::uint32_t v = 0;
            for (std::size_t i = 0; i < 4; ++i)
                v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at + i])) << (8 * i);
            return v;
        };
        const std::size_t count = static_cast<std::uint8_t>(file[4]) | static_cast<std::uint8_t>(file[5])
                                                                           << 8;
        for (std::size_t i = 0; i < count && file.size() >= 8 + 142 * (i + 1); ++i) {
            const std::size_t at = 8 + 142 * i;
            Record r{le(at + 4), le(at + 8), le(at + 12), file.substr(at + 16, 9).c_str(), {}};
            for (std::uint32_t n = 0; n < le(at + 45) && n < 3; ++n)
                r.snapshots.insert(file.substr(at + 49 + 23 * n, 23).c_str());
            records.push_back(r);
        }
        return records;
    }
    std::set<std::string> SnapshotFiles() const {
        std::set<std::string> names;
        for (const auto& f : root_.list(kSnapshots))
            if (f.ends_with(".jpg")) names.insert(std::filesystem::path(f).filename().string());
        return names;
    }
    // The records once `done` holds for them, or as they are when the wait is over.
    std::vector<Record> HistoryWhen(const std::function<bool(const std::vector<Record>&)>& done) const {
        WaitUntil([&] { return done(History()); });
        return History();
    }

    void RingFrom(std::uint8_t door, std::uint8_t frameid) {
        if (keltix())
            bus_->send(
                SimBus::KeltixFrame(1, kOwnKeltix, {0x00, 0x02, door}, frameid, {0x20, 0x15, 1, 30, 0x11}));
        else
            bus_->send(SimBus::VallornFrame(1, {0x10, 0x01}, {0x20, door}, frameid, {}));
    }
    // The station's answer (Vallorn order 3, Keltix order 1), accepted by outdoor station 2.
    void AcceptAnswerOfDoor2() {
        ASSERT_TRUE(WaitOrder(keltix() ? 1 : 3)) << app_->output();
        for (const auto& f : bus_->dataFrames()) {
            if (f.isAck() || OrderOf(f) != (keltix() ? 1 : 3)) continue;
            if (keltix()) {
                CALL_MSG_EX_S m{};
                AnalyseBusFrameEx(f.bytes.data(), &m);
                bus_->send(SimBus::KeltixFrame(129, kOwnKeltix, {0x00, 0x02, 0x02}, m.frameid,
                                               {0x21, 3, 120, 0x11}));
            } else {
                CALL_MSG_S m{};
                AnalyseBusFrame(f.bytes.data(), &m);
                bus_->send(SimBus::VallornFrame(131, {0x10, 0x01}, {0x20, 0x02}, m.frameid, {}));
            }
        }
    }
    std::string Door(int n) const { return keltix() ? "0" + std::to_string(n) : std::to_string(n); }

    // What the bus's video carries: door N's camera, an even grey of its own, or no signal (0).
    // Each file is replaced whole, as the camera is read at every frame; the door's picture is in
    // place before the signal comes, so that no frame shows the door before under the new signal.
    void CameraShows(int door) const {
        if (door != 0) PictureOf(door);
        Signal(door != 0);
    }
    // Door N's picture, for the signal that comes next; without a signal no frame shows it.
    void PictureOf(int door) const {
        std::string frame;
        const char luma = static_cast<char>(DoorLuma(door));
        for (int i = 0; i < kFrameWidth * kFrameHeight / 2; ++i) frame += {'\x80', luma, '\x80', luma};
        Replace("sim/camera.uyvy", frame);
    }
    void Signal(bool on) const { Replace("sim/camera", on ? "connected 1\n" : "connected 0\n"); }
    // The door whose camera the snapshot file shows; 0 for none.
    int DoorIn(const std::string& snapshot) const {
        const std::string bytes = root_.read(std::string(kSnapshots) + "/" + snapshot);
        const auto picture =
            gui::DecodeJpeg({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        if (!picture || picture->pixels.empty()) return 0;
        const int green = static_cast<int>(picture->pixels[picture->pixels.size() / 2] >> 8 & 0xFF);
        for (int door : {1, 2})
            if (std::abs(green - DoorLuma(door)) < 24) return door;
        return 0;
    }
    static int DoorLuma(int door) { return door == 1 ? 0x40 : 0xC0; }
    void Replace(const std::string& path, const std::string& bytes) const {
        root_.write(path + ".new", bytes);
        std::filesystem::rename(root_.path(path + ".new"), root_.path(path));
    }
    // Every snapshot of a record shows that record's door.
    void ExpectPicturesOf(const Record& record, int door) const {
        for (const std::string& shot : record.snapshots) EXPECT_EQ(DoorIn(shot), door) << shot;
    }
    static std::set<std::string> Linked(const std::vector<Record>& history) {
        std::set<std::string> names;
        for (const auto& r : history) names.insert(r.snapshots.begin(), r.snapshots.end());
        return names;
    }
    // Door 2 rings in while door 1 rings, and the call window shows it.
    // Door 1 rings in with its picture and gets its first automatic snapshot.
    void FirstDoorRingsInAndIsSnapped() {
        CameraShows(1);
        RingFrom(1, 0x21);
        ASSERT_TRUE(WaitOrder(129)) << app_->output();
        ASSERT_TRUE(Said("[callwin 7] msg=4049 wParam=7")) << app_->output();
        ASSERT_FALSE(HistoryWhen([](const auto& h) { return h.size() == 1 && !h[0].snapshots.empty(); })
                         .at(0)
                         .snapshots.empty())
            << app_->output();
    }
    void SecondDoorRingsIn() {
        const std::size_t mark = app_->output().size();
        RingFrom(2, 0x22);
        ASSERT_TRUE(WaitOrder(129, 2)) << app_->output();
        ASSERT_TRUE(app_->waitForOutput("[callwin 7] msg=4049 wParam=2 lParam=2", kAnswerTimeout, mark))
            << app_->output();
    }

    static constexpr std::array<std::uint8_t, 3> kOwnKeltix{0x00, 0x01, 0x12};
    static constexpr const char* kHistory = "/usr/mnt/userdata/call_history_list.dat";
    static constexpr const char* kSnapshots = "/usr/mnt/userdata/photo/snapshot";
};

TEST_P(TwoDoorCalls, TheSecondCallerHasARecordOfItsOwnWithTheAnswerTheUnlockAndItsSnapshots) {
    RingFrom(3, 0x21);
    ASSERT_TRUE(WaitOrder(129)) << app_->output();
    // The first automatic snapshot, of door 3.
    const auto first = HistoryWhen([](const auto& h) { return h.size() == 1 && !h[0].snapshots.empty(); });
    ASSERT_EQ(first.size(), 1u) << app_->output();
    ASSERT_FALSE(first[0].snapshots.empty()) << app_->output();
    const std::set<std::string> ofDoor3 = SnapshotFiles();

    const std::size_t mark = app_->output().size();
    RingFrom(2, 0x22);
    ASSERT_TRUE(WaitOrder(129, 2)) << app_->output();
    ASSERT_TRUE(app_->waitForOutput("[callwin 7] msg=4049 wParam=2 lParam=2", kAnswerTimeout, mark))
        << app_->output();
    ASSERT_TRUE(app_->waitForOutput(kTalkKeyTakenTrace, kAnswerTimeout, mark)) << app_->output();
    Key(STATION_KEY_TALK);
    AcceptAnswerOfDoor2();
    ASSERT_TRUE(WaitChipValue("misc_control", "bus_audio", 1)) << root_.read("sim/misc_control");
    const std::size_t shots = SnapshotFiles().size();
    Key(STATION_KEY_MONITOR);  // the snapshot key
    ASSERT_TRUE(WaitUntil([&] { return SnapshotFiles().size() > shots; })) << app_->output();
    Key(STATION_KEY_UNLOCK);
    ASSERT_TRUE(WaitOrder(keltix() ? 14 : 13)) << app_->output();

    // Door 2 answered and let in, door 3 missed; each with the snapshots taken while it was
    // shown, and no snapshot left out.
    const auto history = HistoryWhen(
        [&](const auto& h) { return h.size() >= 2 && h[0].action == 3 && Linked(h) == SnapshotFiles(); });
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(Linked(history), SnapshotFiles());
    const Record& door2 = history[0];
    const Record& door3 = history[1];
    EXPECT_EQ(door2.action, 3u) << "unlocked";
    EXPECT_EQ(door2.name, Door(2));
    EXPECT_EQ(door3.action, 5u) << "missed";
    EXPECT_EQ(door3.name, Door(3));
    for (const Record* r : {&door2, &door3}) {
        EXPECT_EQ(r->direction, 0u) << "incoming";
        EXPECT_EQ(r->entry, 0u) << "outdoor station";
    }
    for (const std::string& shot : ofDoor3) EXPECT_TRUE(door3.snapshots.contains(shot)) << shot;
    EXPECT_FALSE(door2.snapshots.empty()) << "the key's snapshot";
    for (const std::string& shot : door2.snapshots) {
        EXPECT_FALSE(ofDoor3.contains(shot)) << shot;
        EXPECT_FALSE(door3.snapshots.contains(shot)) << shot;
    }
}

// The resident's snapshot of door 1 is written before door 2 rings in: it stays door 1's, and door 2
// still gets its three automatic snapshots of its own picture.
TEST_P(TwoDoorCalls, AfterTheKeysSnapshotOfTheFirstCallerTheSecondGetsItsAutomaticSnapshots) {
    CameraShows(1);
    RingFrom(1, 0x21);
    ASSERT_TRUE(WaitOrder(129)) << app_->output();
    ASSERT_TRUE(Said("[callwin 7] msg=4049 wParam=7")) << app_->output();
    Key(STATION_KEY_MONITOR);  // the snapshot key
    ASSERT_TRUE(Said("[callwin 7] msg=18 wParam=134")) << app_->output();
    ASSERT_FALSE(HistoryWhen([](const auto& h) { return h.size() == 1 && !h[0].snapshots.empty(); })
                     .at(0)
                     .snapshots.empty())
        << app_->output();

    CameraShows(2);
    SecondDoorRingsIn();
    const auto history =
        HistoryWhen([](const auto& h) { return h.size() == 2 && h[0].snapshots.size() == 3; });
    ASSERT_EQ(history.size(), 2u) << app_->output();
    EXPECT_EQ(history[0].name, Door(2));
    EXPECT_EQ(history[0].snapshots.size(), 3u) << "door 2's automatic snapshots";
    ExpectPicturesOf(history[0], 2);
    ExpectPicturesOf(history[1], 1);
    EXPECT_EQ(Linked(history), SnapshotFiles());
}

// The resident's snapshot of door 1 has no picture yet (the bus carries none) when door 2 rings in,
// and the next picture is door 2's: it is no picture of door 1, and is not filed as one.
TEST_P(TwoDoorCalls, ASnapshotOfTheFirstCallerStillWithoutAPictureTakesNoneOfTheSecond) {
    // Door 1's first automatic snapshot, so that the key finds none under way.
    ASSERT_NO_FATAL_FAILURE(FirstDoorRingsInAndIsSnapped());

    CameraShows(0);
    // Door 2's picture is made while no signal shows it: its first automatic snapshot waits a
    // second from the ring-in, then a second for a frame, and a starved test must not miss it.
    PictureOf(2);
    Key(STATION_KEY_MONITOR);
    ASSERT_TRUE(Said("[callwin 7] msg=18 wParam=134")) << app_->output();
    SecondDoorRingsIn();
    Signal(true);
    const auto history =
        HistoryWhen([](const auto& h) { return h.size() == 2 && h[0].snapshots.size() == 3; });
    ASSERT_EQ(history.size(), 2u) << app_->output();
    EXPECT_EQ(history[0].snapshots.size(), 3u) << "door 2's automatic snapshots";
    ExpectPicturesOf(history[0], 2);
    ExpectPicturesOf(history[1], 1);
    EXPECT_EQ(Linked(history), SnapshotFiles()) << "no picture left out of the records";
}

// The key is pressed again while its snapshot of door 1 still waits for a picture, and door 2 rings
// in before either is taken: the second is door 1's too, so door 2 keeps its three automatic
// snapshots, and no fourth picture pushes its first one out of its record.
TEST_P(TwoDoorCalls, AKeySnapshotDueForTheFirstCallerIsNotTakenOfTheSecond) {
    ASSERT_NO_FATAL_FAILURE(FirstDoorRingsInAndIsSnapped());

    CameraShows(0);
    PictureOf(2);  // made ahead, as above
    const std::size_t mark = app_->output().size();
    Key(STATION_KEY_MONITOR);
    Key(STATION_KEY_MONITOR);
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string said = app_->output().substr(mark);
            const std::string key = "[callwin 7] msg=18 wParam=134";
            const auto first = said.find(key);
            return first != std::string::npos && said.find(key, first + 1) != std::string::npos;
        },
        kAnswerTimeout))
        << app_->output();
    SecondDoorRingsIn();
    Signal(true);
    const auto threeOfDoor2 =
        HistoryWhen([](const auto& h) { return h.size() == 2 && h[0].snapshots.size() == 3; });
    ASSERT_EQ(threeOfDoor2.size(), 2u) << app_->output();
    ASSERT_TRUE(Said("s_stSnapState.auto_times =0")) << app_->output();
    // Only a fourth picture would change the record now.
    EXPECT_FALSE(WaitFor([&] { return History().at(0).snapshots != threeOfDoor2[0].snapshots; }, 3s))
        << app_->output();
    ExpectPicturesOf(History().at(0), 2);
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, TwoDoorCalls, testing::Bool(),
                         [](const auto& info) { return info.param ? "Keltix" : "Vallorn"; });

class KeltixCallOut : public KeltixIntercom {
protected:
    // The station's request to call, once it is on the bus.
    std::optional<CALL_MSG_EX_S> Request() const {
        if (!WaitOrder(10)) return std::nullopt;
        for (const auto& f : bus_->dataFrames()) {
            CALL_MSG_EX_S m{};
            if (!f.isAck() && AnalyseBusFrameEx(f.bytes.data(), &m) != nullptr && m.order == 10) return m;
        }
        return std::nullopt;
    }
    // The start page's Call Guard Unit.
    void CallGuardUnit() { Tap(698, 297); }
};

TEST_F(KeltixCallOut, AFlatThatNeverAnswersGivesNoReply) {
    OpenIntercomView();
    Tap(698, 372);  // Call, on flat 12
    const auto request = Request();
    ASSERT_TRUE(request) << app_->output();
    bus_->send(SimBus::KeltixFrame(138, kOwn, kRoom12, request->frameid, {1, 1}));
    ASSERT_TRUE(Said("[callwin 9] msg=4049 wParam=8 lParam=1")) << app_->output();
    ShotLike(std::string(CALLWIN_REF_DIR) + "/callout_no_reply_keltix", Page, kPageHeight, 600);
}

TEST_F(KeltixCallOut, TheGuardUnitIsCalledAndFoundBusy) {
    // Taken before the call: a screenshot between the request and its answer can take longer, on
    // a busy machine, than the request's tries, after which the station takes it as unanswered.
    const auto free = StatusIcon(Shot(), kBusyIconX);
    CallGuardUnit();
    const auto request = Request();
    ASSERT_TRUE(request) << app_->output();
    EXPECT_EQ(request->dstaddr[1], 0x11) << "the guard unit";
    bus_->send(SimBus::KeltixFrame(138, kOwn, request->dstaddr, request->frameid, {0, 1}));
    ASSERT_TRUE(Said("[callwin 9] msg=4049 wParam=8 lParam=2")) << app_->output();
    // The busy icon goes after 5 s, the notice after 30: the icon is looked for first, since
    // comparing the notice with its reference takes longer than 5 s on a busy machine.
    EXPECT_NE(StatusIcon(ShotWhen([&](const Screenshot& s) { return StatusIcon(s, kBusyIconX) != free; }),
                         kBusyIconX),
              free)
        << "the busy icon";
    // The busy notice over the window titled "Guard Unit".
    ShotLike(std::string(CALLWIN_REF_DIR) + "/callout_busy_guard_keltix", Page, kPageHeight, 600);
}

}  // namespace

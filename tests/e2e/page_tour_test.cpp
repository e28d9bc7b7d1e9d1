// The tour of the whole face: one station per protocol and language walks every page, dialog and
// window a resident, an installer or the factory can reach, through the touch and key FIFOs, the
// bus pty and the home-automation module's pty. The windowing layer's draw check (sim/drawcheck.tsv)
// tells which texts their box or window cut, which things lie partly over one another, and the
// texts shown; the tour names each by page and text id, finds the texts a translated language
// shows in English, and fails on whatever its list of known findings (page_tour_known.txt) does
// not hold, or holds no more. In English, Arabic and Simplified Chinese it compares each page with
// its reference picture.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../src/callhistory/callhistory_bytes.h"
#include "callhistory.h"
#include "draw_check.h"
#include "home_sample.h"
#include "langtable.h"
#include "langtext.h"
#include "pf_shell.h"
#include "pin_dialog.h"
#include "record_bytes.h"
#include "self_closing.h"
#include "sound_files.h"
#include "staged_logos.h"
#include "station_on_bus.h"
#include "vorn_frame.h"

using namespace callwintest;

namespace {

struct Language {
    int slot;
    const char* code;
};
// The translated languages; the Keltix station offers 14 of them, at these positions.
constexpr Language kLanguages[] = {{0, "zh"},  {1, "en"},  {3, "ar"},  {6, "cs"},  {7, "nl"},
                                   {8, "da"},  {10, "fi"}, {11, "fr"}, {12, "de"}, {13, "el"},
                                   {17, "it"}, {23, "no"}, {26, "pl"}, {27, "pt"}, {29, "ru"},
                                   {30, "sk"}, {32, "es"}, {33, "sv"}, {35, "tr"}};
constexpr int kKeltixLanguageSlots[] = {1, 7, 17, 11, 0, 32, 27, 29, 26, 6, 10, 33, 23, 30};
// The languages of the reference pictures: left to right, right to left, ideographs.
constexpr int kPictureSlots[] = {LANG_SLOT_ENGLISH, LANG_SLOT_ARABIC, LANG_SLOT_CHINESE};

struct TourParam {
    bool keltix;
    int slot;
};

std::string CodeOf(int slot) {
    for (const Language& l : kLanguages)
        if (l.slot == slot) return l.code;
    return std::to_string(slot);
}

void PrintTo(const TourParam& p, std::ostream* os) {
    *os << (p.keltix ? "Keltix " : "Vallorn ") << CodeOf(p.slot);
}

// The language setting that makes `slot` current: its position in the protocol's list.
int LanguagePosition(bool keltix, int slot) {
    if (!keltix) return slot;
    const auto* at = std::find(std::begin(kKeltixLanguageSlots), std::end(kKeltixLanguageSlots), slot);
    return static_cast<int>(at - std::begin(kKeltixLanguageSlots));
}

class PageTour;

// One input of a page's road and what the tour waits for after it: a change of the windows on
// screen (a page or dialog opens or closes), or only that the station has handled it.
struct Step {
    std::function<void(PageTour&)> act;
    bool changes = true;
};

enum Protocols { kVallorn = 1, kKeltix = 2, kBoth = 3 };

// A page and its road there and back: from the start page, or from the page named `from` (which
// an earlier row opens), so that the pages of one menu are walked without leaving it. A page that
// takes the screen from the pages it was reached through (a call window) is the last walked from
// them: its road back ends on the start page.
struct TourPage {
    const char* name;
    int protocols;
    std::vector<Step> open;
    std::vector<Step> close;
    const char* from = nullptr;
    bool takesAll = false;
    bool factoryLanguage = false;  // it shows the language a factory reset leaves (FactorySlot)
    // It closes itself a few seconds after it opened (a status bar menu): the last step of its
    // road there opens it again whenever the walk finds it gone.
    bool closesItself = false;
};

// ---- the station, walked --------------------------------------------------------------------------

// The top left corner of a channel's tile on the page of tiles; each is 191 x 90.
constexpr POINT TileCorner(int channel) {
    return {6 + 199 * (channel % 4), 34 + 98 * (channel / 4)};
}
constexpr int kTileWidth = 191, kTileHeight = 90;

class PageTour : public StationOnBus, public testing::WithParamInterface<TourParam> {
public:
    PageTour() : StationOnBus(GetParam().keltix) {}

    void SetUp() override {
        WriteSettings();
        // A Vallorn unit made for the tour's language: its factory reset keeps it.
        if (!keltix())
            root_.write("/usr/app/sys_vorn.cfg",
                        "[LANGUAGE]\nLanguageDefaultIndex=" + std::to_string(slot()) + "\n");
        Furnish();
        ASSERT_TRUE(SetFixedStationClock());
        env_["VALLORN_DRAW_CHECK"] = "1";
        StationOnBus::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Settled(false)) << "the start page";
    }

    using StationOnBus::keltix;
    int slot() const { return GetParam().slot; }
    // The language a factory reset leaves: the limits file's under Vallorn (the tour's, SetUp),
    // under Keltix always the first of its list, English.
    int FactorySlot() const { return keltix() ? LANG_SLOT_ENGLISH : slot(); }

    // The tour's language; no screen saver, which would cover the pages; the camera list in use;
    // a door-open code of the fewest digits; a mute of one minute, one step from none.
    void WriteSettings() {
        root_.write("/usr/app/system.cfg",
                    "[LanguageSetting]\nswitch=" + std::to_string(LanguagePosition(keltix(), slot())) +
                        "\n[screensaver]\nscreensavertime=3\n[monitorlist]\nswitch=1\n"
                        "[OutdoorStations]\nOutdoorUnlockPwd=123\n[VolumeSet]\nMuteTimer=1\n");
    }
    static constexpr std::size_t kActuatorListSize = 10;
    static constexpr int kBarIconY = 450;

    // The message icon opens the call history, or while something is unseen its menu, whose
    // first row does: the menu opened again if it closed itself before the tap.
    void OpenCallHistory(const TourPage& menu) {
        Walk(menu, menu.open, "road there");
        if (HasFatalFailure() || Control(9153) != nullptr) return;
        NoteTop();
        KeepShown(menu);
        if (!HasFatalFailure()) TapAt(440, keltix() ? 328 : 388);
    }
    // Both brands' logos staged, as a logo update leaves them.
    void StageBrandLogos() const { StageLogos(root_); }
    // An SD card put in the slot, with the station's update package, once the station has mounted
    // it; or one it cannot mount. And taken out.
    void CardIn(bool readable) {
        if (readable)
            std::filesystem::remove(root_.path("sim/sdcard.unmountable"));
        else
            root_.write("sim/sdcard.unmountable", "");
        root_.write(
            std::string("sim/sdcard/") + (keltix() ? "KTV52" : "RDW52") + "_indoor_V1.56_TIDM365_update.img",
            "package");
        InsertCard();
        const auto mounted = [&] { return std::filesystem::is_symlink(root_.path("/vfat")); };
        ASSERT_TRUE(!readable || WaitUntil(mounted)) << "the card never mounted";
    }
    void CardOut() {
        std::filesystem::remove(root_.path("/dev/mmcblk0"));
        std::filesystem::remove(root_.path("/dev/mmcblk0p1"));
    }

    // The user-data volume has no room left, or its room again (the host's).
    void FlashFull(bool full) {
        if (full)
            root_.write("sim/capacity", "/usr/mnt/userdata 67108864 1048576\n");
        else
            std::filesystem::remove(root_.path("sim/capacity"));
    }
    // The call history's recording: a tone of its own pitch, told from the touch tones by it.
    static constexpr double kRecordingPitch = 600.0, kRecordingSeconds = 0.3;
    // Waits until the loudspeaker has played the call history's recording.
    void AwaitRecordingPlayed() {
        const auto played = [](const PlayedSound& s) {
            return s.valid && s.Seconds() >= kRecordingSeconds &&
                   std::abs(s.Frequency() - kRecordingPitch) < 30.0;
        };
        const PlayedSound heard = WaitPlayedSound(root_.path("sim/speaker.wav"), played, kAnswerTimeout);
        ASSERT_TRUE(played(heard)) << "the recording never played; the loudspeaker's last sound: "
                                   << (heard.valid ? "" : "no whole file, ") << heard.Seconds() << " s at "
                                   << heard.Frequency() << " Hz";
    }
    // Taps a button that shows another picture while its sound plays, and waits until it shows
    // its own again: the sound has played.
    void PlayThrough(int id) {
        const WindowRecord* button = Control(id);
        ASSERT_NE(button, nullptr) << "no control " << id << " on screen:\n" << Windows();
        const auto picture = [r = button->rect](const Screenshot& shot) {
            std::vector<std::uint32_t> px;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) px.push_back(shot.at(x, y));
            return px;
        };
        const std::vector<std::uint32_t> idle = picture(Shot());
        TapControl(id);
        ASSERT_TRUE(Settled(false)) << Windows();
        ASSERT_EQ(
            picture(ShotWhen([&](const Screenshot& s) { return s.width == 800 && picture(s) == idle; })),
            idle)
            << id << " never showed its picture again";
    }
    // Holds the screen at a point until the control with this id shows this caption: a key that
    // repeats while held.
    void HoldUntil(int x, int y, int id, const std::string& caption) {
        penEvents_ = tree_.pointerEvents + 2;  // down and up
        ASSERT_TRUE(TouchDown(root_, x, y));
        const bool shown = WaitUntil([&] {
            Look();
            const WindowRecord* control = Control(id);
            return control != nullptr && control->caption == caption;
        });
        ASSERT_TRUE(TouchUp(root_));
        ASSERT_TRUE(shown) << id << " never showed \"" << caption << "\":\n" << Windows();
    }

    // What the pages list: a call history (a door call with a short recording, and under Keltix
    // a call from flat 12), cameras, and under Keltix flats, actuators, a voice message and a
    // black-listed flat, some with the names an installer gave them.
    void Furnish() {
        const std::string user = "/usr/mnt/userdata/";
        std::string history = chtest::Head(2);
        const std::uint32_t door = CALLHISTORY_ENTRY_OUTDOOR,
                            flat = keltix() ? CALLHISTORY_ENTRY_INDOOR : CALLHISTORY_ENTRY_OUTDOOR;
        for (const auto& [action, entry, name, day] :
             {std::tuple{5u, door, "1", 14}, std::tuple{2u, flat, "12", 13}}) {
            chtest::Record r;
            r.action = action;
            r.entry = entry;
            r.name = name;
            r.when = {2026, 5, static_cast<std::uint16_t>(day), 8, 15, 0, DAY_MONDAY};
            if (day == 14) {
                r.voice = "a.g711";
                r.snapshots = 1;
                r.snapshot[0] = "a.jpg";
            }
            history += chtest::Bytes(r);
        }
        root_.write(user + "call_history_list.dat", history);
        root_.write(user + "audio/voicerecord/a.g711",
                    G711Bytes({8000, 2, kRecordingSeconds, kRecordingPitch, 0.5}));
        root_.write(user + "photo/snapshot/a.jpg", "no picture");
        root_.write(user + (keltix() ? "monitor_list.dat" : "monitor_list2.dat"),
                    ListFile({ListEntry(0x0101, 1), ListEntry(0x0201, 1, "Garden gate")}));
        if (!keltix()) return;
        // The address a new intercom entry offers, the next after the last, is listed already.
        root_.write(user + "call_out_list.dat",
                    ListFile({ListEntry(12, 0, "Neighbour"), ListEntry(0, 1), ListEntry(4, 0)}));
        // The actuator list is full.
        std::vector<std::string> relays{ListEntry(5, 0), ListEntry(199, 0, "Garage")};
        for (int address = 20; relays.size() < kActuatorListSize; ++address)
            relays.push_back(ListEntry(address, 0));
        root_.write(user + "relay_list.dat", ListFile(relays));
        std::string voice(304, '\0');
        recordbytes::PutLe(voice, 0, 1, 4);
        recordbytes::PutLe(voice, 12, 1, 4);
        recordbytes::PutDateTime(voice, 16, {2026, 5, 13, 18, 5, 0, DAY_WEDNESDAY});
        recordbytes::PutLe(voice, 32, 300, 4);  // short: it has played when the page is looked at
        const std::string message = user + "audio/mleaveword/a.g711";
        voice.replace(36, message.size(), message);
        root_.write(message, std::string(4800, '\xD5'));
        root_.write(user + "audio/mleaveword/voice_message_list.dat", voice);
        root_.write(user + "blackwhitelist/blacklist.dat",
                    std::string("\x01\x00\x04\x00", 4) + std::string(4, '\0') + "7" + std::string(11, '\0'));
    }

    // Door station 1 calls, and hangs up.
    void DoorCalls() {
        if (keltix())
            bus_->send(
                SimBus::KeltixFrame(1, kOwnKeltix, kDoorKeltix, NextFrameId(), {0x20, 0x15, 1, 30, 0x11}));
        else
            bus_->send(SimBus::VallornFrame(1, {0x10, 0x01}, kDoorVallorn, NextFrameId(), {}));
    }
    void DoorHangsUp() {
        if (keltix())
            bus_->send(SimBus::KeltixFrame(2, kOwnKeltix, kDoorKeltix, NextFrameId(), {0}));
        else
            bus_->send(SimBus::VallornFrame(2, {0x10, 0x01}, kDoorVallorn, NextFrameId(), {0}));
    }
    // A frame id of the door station's for each of its frames: the station takes a frame that
    // repeats the id of the one before for its retry.
    std::uint8_t NextFrameId() { return frameId_++; }

    // The station's last frame of that order: its frame id and destination.
    std::pair<std::uint8_t, Bytes> LastOrder(int order) const {
        std::pair<std::uint8_t, Bytes> last{0, {}};
        for (const auto& f : bus_->dataFrames()) {
            if (f.isAck() || OrderOf(f) != order) continue;
            if (keltix()) {
                CALL_MSG_EX_S m{};
                AnalyseBusFrameEx(f.bytes.data(), &m);
                last = {m.frameid, Bytes(m.dstaddr.begin(), m.dstaddr.end())};
            } else {
                CALL_MSG_S m{};
                AnalyseBusFrame(f.bytes.data(), &m);
                last = {m.frameid, Bytes(m.dstaddr.begin(), m.dstaddr.end())};
            }
        }
        return last;
    }
    // Waits until the station has sent one more order of that kind than `before`.
    void AwaitOrder(int order, int before) { ASSERT_TRUE(WaitOrder(order, before + 1)) << app_->output(); }
    int Orders(int order) const { return Count(order); }

    // The outdoor station (Keltix) or the call unit and camera (Vallorn) take the station's last
    // monitor request and show their picture; a Keltix window that talks at once asks to talk
    // next, which the outdoor station takes as well.
    void AnswerMonitor(bool talk = false) {
        const auto [frameid, dst] = LastOrder(10);
        if (keltix()) {
            const std::array<std::uint8_t, 3> door{dst[0], dst[1], dst[2]};
            const int starts = Count(1);
            bus_->send(SimBus::KeltixFrame(138, {0x00, 0x01, 0x12}, door, frameid, {1, 3}));
            ASSERT_TRUE(WaitOrder(1, starts + 1)) << app_->output();
            bus_->send(
                SimBus::KeltixFrame(129, {0x00, 0x01, 0x12}, door, LastOrder(1).first, {0x21, 2, 15, 0x21}));
            if (!talk) return;
            ASSERT_TRUE(WaitOrder(1, starts + 2)) << app_->output();
            const std::size_t mark = app_->output().size();
            bus_->send(SimBus::KeltixFrame(129, kOwnKeltix, door, LastOrder(1).first, {0x21, 3, 120, 0x21}));
            ASSERT_TRUE(app_->waitForOutput("msg=4049 wParam=6 lParam=0", kAnswerTimeout, mark))
                << "no talk:\n"
                << app_->output();
            return;
        }
        const int cameras = Count(4);
        bus_->send(SimBus::VallornFrame(138, {0x10, 0x01}, {0x30, 0x00}, frameid, {0x00}));
        ASSERT_TRUE(WaitOrder(4, cameras + 1)) << app_->output();
        const auto [cameraFrame, camera] = LastOrder(4);
        bus_->send(SimBus::VallornFrame(132, {0x10, 0x01}, {camera[0], camera[1]}, cameraFrame, {}));
    }
    // The call unit refuses the station's last monitor request (Vallorn): the camera gives no
    // reply, or the bus is busy.
    void MonitorRefused(bool busy) {
        bus_->send(SimBus::VallornFrame(138, {0x10, 0x01}, {0x30, 0x00}, LastOrder(10).first,
                                        {static_cast<std::uint8_t>(busy ? 0x11 : 0x10)}));
    }
    // Taps the button with this text, which reboots the unit: the station ends, and starts again
    // on its device root. The settings keep the language; the user data are gone.
    void RebootFrom(int text) {
        TapCaption(GetTextIn(slot(), text));
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitUntil([] { return !PF_ShellProgramRunning(kUpdater); }, kStartStopTimeout));
        shown_ = 0;
        ASSERT_EQ(app_->wait(kStartStopTimeout), 0) << app_->output();
        ASSERT_FALSE(root_.read("sim/reboot").empty()) << app_->output();
        WriteSettings();
        app_.reset();
        app_ = std::make_unique<RunningStation>(std::vector<std::string>{keltix() ? "1" : "0"}, env_,
                                                root_.path("/usr/app"));
        ASSERT_TRUE(app_->waitForOutput(kBootScreenClosed, kStartStopTimeout)) << app_->output();
        penEvents_ = 0;  // counted anew
    }
    // The auto-unlock schedule stored without a period ticked (the page itself keeps one ticked),
    // and the schedule as it was again.
    static constexpr const char* kSchedule = "/usr/app/autounlock.cfg";
    void StoreScheduleWithoutPeriod() {
        schedule_ = root_.read(kSchedule);
        std::string none(28, '\0');  // 09:00 to 17:00 once, the second period zero, none enabled
        recordbytes::PutLe(none, 0, 9, 2);
        recordbytes::PutLe(none, 4, 17, 2);
        root_.write(kSchedule, none);
    }
    void RestoreSchedule() {
        if (schedule_.empty())
            std::filesystem::remove(root_.path(kSchedule));
        else
            root_.write(kSchedule, schedule_);
    }
    // The root's update script works until the tour lets it end, with success.
    void StageUpdateScript() {
        root_.write("/etc/init.d/runtimeUpdate.sh",
                    "while [ ! -e \"$VALLORN_ROOT/tmp/update-go\" ]; do sleep 0.05; done\n");
    }
    void LetUpdateEnd() { root_.write("/tmp/update-go", ""); }
    // The update question's Yes: the station ends, and the updater it started has the screen,
    // whose windows the tour walks from now on until the unit reboots.
    void GiveWayToUpdater(int yes) {
        const std::size_t mark = app_->output().size();
        TapCaption(GetTextIn(slot(), yes));
        if (HasFatalFailure()) return;
        // Its arguments said (on the output it shares with the station), it answers the signals
        // that ask for its windows and screen; before, they would end it.
        ASSERT_TRUE(app_->waitForOutput("args = ", kStartStopTimeout, mark)) << app_->output();
        const std::vector<pid_t> updaters = PF_ShellPrograms(kUpdater);
        ASSERT_EQ(updaters.size(), 1u) << app_->output();
        shown_ = updaters.front();
        penEvents_ = 0;  // counted by the updater
        // Its window made: until then it has none to tell, which reads as settled.
        ASSERT_TRUE(WaitUntil([&] {
            Look();
            return std::any_of(tree_.windows.begin(), tree_.windows.end(),
                               [](const WindowRecord& w) { return w.main && w.visible; });
        })) << "the updater shows no window";
    }
    static constexpr const char* kUpdater = "VallornIndoor_update";
    // The SOS button held until the station calls for help, and the guard unit's answer unless
    // none comes.
    void CallForHelp(bool answered = true) {
        constexpr int kSosOrder = 38;
        const int calls = Count(kSosOrder);
        const WindowRecord* sos = Control(9004);
        ASSERT_NE(sos, nullptr) << Windows();
        const int x = (sos->rect.left + sos->rect.right) / 2, y = (sos->rect.top + sos->rect.bottom) / 2;
        AwaitTurn(sos->handle);
        ASSERT_TRUE(TouchDown(root_, x, y));
        ASSERT_TRUE(WaitOrder(kSosOrder, calls + 1)) << app_->output();
        ASSERT_TRUE(TouchUp(root_));
        tappedAt_[sos->handle] = std::chrono::steady_clock::now();
        penEvents_ = tree_.pointerEvents + 2;
        if (!answered) return;
        const auto [frameid, dst] = LastOrder(kSosOrder);
        bus_->send(SimBus::KeltixFrame(166, kOwnKeltix, {dst[0], dst[1], dst[2]}, frameid, {0}));
    }
    // The flat the station calls (Keltix) is free, rings, and answers.
    void FlatAnswers() {
        const std::size_t mark = app_->output().size();
        const auto [frameid, dst] = LastOrder(10);
        const std::array<std::uint8_t, 3> flat{dst[0], dst[1], dst[2]};
        const int calls = Count(1);
        bus_->send(SimBus::KeltixFrame(138, kOwnKeltix, flat, frameid, {1, 1}));
        ASSERT_TRUE(WaitOrder(1, calls + 1)) << app_->output();
        bus_->send(SimBus::KeltixFrame(129, kOwnKeltix, flat, LastOrder(1).first, {1, 1, 30, 0}));
        const int answers = Count(129);
        bus_->send(SimBus::KeltixFrame(1, kOwnKeltix, flat, 9, {1, 1, 3, 120, 0}));
        ASSERT_TRUE(WaitOrder(129, answers + 1)) << app_->output();
        ASSERT_TRUE(app_->waitForOutput("msg=4049 wParam=9 lParam=0", kAnswerTimeout, mark))
            << app_->output();
    }
    // Another flat (the neighbour's, Keltix) asks to call the station, is granted, and rings;
    // then hangs up.
    void FlatCalls() {
        const int grants = Count(139);
        bus_->send(SimBus::KeltixFrame(11, kOwnKeltix, kNeighbour, 3, {1, 1}));
        ASSERT_TRUE(WaitOrder(139, grants + 1)) << app_->output();
        bus_->send(SimBus::KeltixFrame(1, kOwnKeltix, kNeighbour, 4, {0, 1, 1, 30, 0}));
    }
    // The bus interface reports the station's address anew: a slave station of its flat, or its
    // master again.
    void ReportSlave(bool slave) {
        const std::uint8_t role = slave ? 0x11 : 0x01;
        const std::size_t mark = app_->output().size();
        if (keltix())
            bus_->send(SimBus::KeltixFrame(CMD_PRIVATE, {0, 0, 0}, {0, 0, 0}, 0,
                                           {PRIV_PHONE_LOCALADDR, 0x10, 0x12, role}));
        else
            bus_->send(SimBus::VallornFrame(CMD_PRIVATE, {0, 0}, {0, 0}, 0,
                                            {PRIV_PHONE_LOCALADDR, 0x10, 0x01, role}));
        ASSERT_TRUE(app_->waitForOutput(std::string("g_strLocalInfo.IsSlaveFlag=") + (slave ? "1" : "0"),
                                        kAnswerTimeout, mark))
            << app_->output();
    }
    // The guard unit the station calls is busy (Keltix).
    void GuardBusy() {
        const auto [frameid, dst] = LastOrder(10);
        bus_->send(SimBus::KeltixFrame(138, kOwnKeltix, {dst[0], dst[1], dst[2]}, frameid, {0, 1}));
    }
    void FlatHangsUp() { bus_->send(SimBus::KeltixFrame(2, kOwnKeltix, kNeighbour, 5, {0})); }
    static constexpr std::array<std::uint8_t, 3> kOwnKeltix{0x00, 0x01, 0x12}, kNeighbour{0x00, 0x01, 12};

    // The talk key ends the call, and the far end acknowledges the hang-up.
    void HangUp() {
        const int hangUps = Count(2);
        PressKey(STATION_KEY_TALK);
        ASSERT_TRUE(WaitOrder(2, hangUps + 1)) << app_->output();
        const auto [frameid, dst] = LastOrder(2);
        if (keltix())
            bus_->send(SimBus::KeltixFrame(130, {0x00, 0x01, 0x12}, {dst[0], dst[1], dst[2]}, frameid, {0}));
        else
            bus_->send(SimBus::VallornFrame(130, {0x10, 0x01}, {dst[0], dst[1]}, frameid, {}));
    }

    // The home-automation module downloads the home sample (a channel of every kind): the start
    // page becomes the page of tiles once the station has built it.
    void HomeDownload() {
        SimHomeModule& module = app_->home();
        // The sample, and a window contact on the security panel, which the sample has none of:
        // the status bar offers the window states once the station has paged it.
        module.watch([this, &module](const char* direction, const SimHomeModule::Bytes& bytes) {
            if (std::string_view(direction) == "recv") {
                if (VORNCheckCrc(bytes.data(), bytes.size()) == 0) return;
                const bool windowsAsked = bytes.size() == 13 && (bytes[0] & 7) == 2 && bytes[3] == 0xF8 &&
                                          bytes[8] == 0x00 && bytes[9] == 1 && bytes[10] == 2;
                answers_ = windowsAsked ? std::vector<SimHomeModule::Bytes>{SimHomeModule::SecurityInfo(
                                              0, 1, 2, 0, '1', "Kitchen window")}
                                        : sample_.Answer(bytes);
                return;
            }
            for (const auto& frame : answers_) module.send(frame);
            answers_.clear();
        });
        windowIcon_ = StatusIcon(Shot(), kWindowIconLeft);
        int seq = 0;
        const std::size_t mark = app_->output().size();
        for (const auto& f : HomeSample::Download(seq)) module.send(f);
        ASSERT_TRUE(app_->waitForOutput("[desktop] msg=9063 wParam=2 lParam=0", kAnswerTimeout, mark))
            << app_->output();
    }
    // The module reports every channel's state to the page of tiles the station has built: states
    // reported before would go with the page the build replaces, and the station's own reads of
    // them, one a second and a half, would then come in at a different page of the tour each run.
    // Waits until the station has acknowledged every report and the colour light's tile, which
    // draws its reports a moment later, shows its own.
    void HomeReport() {
        const Screenshot before = Shot();
        std::vector<SimHomeModule::Bytes> frames = sample_.Report();
        // The weather station and the energy system report: the status bar offers their pages.
        const std::pair<std::uint8_t, SimHomeModule::Bytes> reports[] = {
            {7, {0x0C, 0x33}},  {6, {0x01}},
            {9, {0x00, 0x2A}},  {5, {0x01, 0xF4}},
            {10, {0x04, 0xD2}}, {12, {0, 0, 0x30, 0x39}},
            {19, {0x02, 0x9A}}, {20, {0, 1, 0x86, 0xA0}},
            {22, {87}},         {23, {0x00, 0x01}},
        };
        for (const auto& [datapoint, data] : reports)
            frames.push_back(sample_.Status(HomeSample::kSystemChannel, datapoint, data));
        SimHomeModule& module = app_->home();
        const std::size_t acked = module.acks().size() + frames.size();
        for (const auto& f : frames) module.send(f);
        ASSERT_TRUE(module.waitFor([&](const auto&, const auto& acks) { return acks.size() >= acked; },
                                   kAnswerTimeout))
            << "reports left unacknowledged: " << acked - module.acks().size();
        const auto colourTile = [](const Screenshot& shot) {
            std::vector<std::uint32_t> cell;
            const POINT corner = TileCorner(HomeSample::kColourLight);
            for (int y = corner.y; y < corner.y + kTileHeight; ++y)
                for (int x = corner.x; x < corner.x + kTileWidth; ++x) cell.push_back(shot.at(x, y));
            return cell;
        };
        const std::vector<std::uint32_t> unlit = colourTile(before);
        ASSERT_NE(colourTile(ShotWhen(
                      [&](const Screenshot& s) { return s.width == 800 && colourTile(s) != unlit; })),
                  unlit)
            << "the colour light's tile never showed its report";
    }
    // Waits until the status bar shows the window contacts' icon: the station has paged them.
    void AwaitWindowIcon() {
        const Screenshot shot = ShotWhen([&](const Screenshot& s) {
            return s.width == 800 && StatusIcon(s, kWindowIconLeft) != windowIcon_;
        });
        ASSERT_NE(StatusIcon(shot, kWindowIconLeft), windowIcon_) << "no window contacts paged";
    }
    // The arming channel reports at the time the station's clock was set to, whatever the time
    // the tour took to get here: an alarm, or a fault. Once, as the panel reports them: a kept
    // one would answer the station's paced reads of the channel, the last of which come some
    // 40 s after the page of tiles, and raise it again on whatever page a slow walk shows then.
    void ArmingReports(std::uint8_t datapoint, const SimHomeModule::Bytes& data) {
        ASSERT_TRUE(SetFixedStationClock());
        app_->home().send(sample_.Event(HomeSample::kArming, datapoint, data));
    }
    // The module starts a download whose first package is of this configuration version.
    void DownloadOfVersion(std::uint16_t version) {
        SimHomeModule::Package package;
        package.idField = version;
        package.name = "Hall";
        app_->home().send(SimHomeModule::ClearFrame());
        app_->home().send(SimHomeModule::ConfigFrame(package.bytes(), 1));
    }
    void TearDown() override {
        // An updater left on the screen by a failed walk holds the station's output open.
        LetUpdateEnd();
        for (const pid_t updater : PF_ShellPrograms(kUpdater)) kill(updater, SIGKILL);
        StationOnBus::TearDown();
        app_->home().watch({});  // the sample goes before the module
    }

    // Opens the hidden menus' PIN dialog by its key sequence (mute and settings alternately, three
    // times each) and types the code on its keypad: a digit by a tap, a letter by holding its key
    // until the keypad has typed it (after a second). Then OK.
    void PinCode(const std::string& code) {
        const std::string before = tree_.Shape();
        // As a person keys it in: each key handled before the next, and each settings key's menu
        // (opened, then closed) seen, so that a loaded station never takes a key for a menu still
        // to come.
        for (int i = 0; i < 6; ++i) {
            const std::string shown = tree_.Shape();
            PressKey(i % 2 == 0 ? STATION_KEY_MUTE : STATION_KEY_SETTINGS);
            ASSERT_TRUE(Settled(i == 1 || i == 3, shown)) << "the key did nothing";
        }
        // A key read is not yet a key acted on: the code is typed on the dialog itself.
        ASSERT_TRUE(PinDialogShown(ShotWhen(PinDialogShown))) << "no PIN dialog:\n" << Windows();
        ASSERT_TRUE(Settled(true, before)) << "no PIN dialog:\n" << Windows();
        constexpr int kLeft = 187, kTop = 121, kKeyW = 77, kKeyH = 67, kGap = 6;
        constexpr std::string_view kDigits = "123456789", kLetters = "ABCDEFGHI";
        for (std::size_t i = 0; i < code.size(); ++i) {
            const char c = code[i];
            const bool letter = kLetters.find(c) != std::string_view::npos;
            const auto key = c == '0' ? 10 : letter ? kLetters.find(c) : kDigits.find(c);
            const int x = kLeft + static_cast<int>(key % 3) * (kKeyW + kGap) + kKeyW / 2;
            const int y = kTop + static_cast<int>(key / 3) * (kKeyH + kGap) + kKeyH / 2;
            penEvents_ = tree_.pointerEvents + 2;  // down and up
            if (letter) {
                ASSERT_TRUE(TouchDown(root_, x, y));
                ASSERT_TRUE(Typed(code.substr(0, i + 1))) << "the held key typed nothing";
                ASSERT_TRUE(TouchUp(root_));
            } else {
                ASSERT_TRUE(TapScreenPoint(root_, x, y));  // never a hold, however late the up would come
                ASSERT_TRUE(Typed(code.substr(0, i + 1))) << "the key typed nothing";
            }
            ASSERT_TRUE(Settled(false));
        }
        TapAt(kPinButtonX, kPinOkY);
    }

    // A control takes one press in 300 ms, as a finger gives it, timed by when the pen events were
    // written; another control takes a touch at once.
    void AwaitTurn(long control) {
        if (const auto last = tappedAt_.find(control); last != tappedAt_.end())
            std::this_thread::sleep_until(last->second + 320ms);
    }
    // Whether the PIN dialog's edit, which is never shown, came to hold this text.
    bool Typed(const std::string& text) {
        return WaitUntil([&] {
            Look();
            return std::any_of(tree_.windows.begin(), tree_.windows.end(), [&](const WindowRecord& w) {
                return w.name.starts_with("sledit#") && w.caption == text;
            });
        });
    }

    // Taps a point of the screen, once the control there (if any) takes input: a page may keep its
    // buttons off while it loads.
    void TapAt(int x, int y) {
        const auto end = DeadlineAfter(3s);
        while (!WindowAt(x, y).enabled && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(50ms);
            Look();
        }
        const long target = WindowAt(x, y).handle;
        AwaitTurn(target);
        ASSERT_TRUE(TapScreenPoint(root_, x, y));
        penEvents_ = tree_.pointerEvents + 2;  // down and up
        tappedAt_[target] = std::chrono::steady_clock::now();
    }
    // The status bar refuses taps after a page was asked for, which is before the step that
    // opened a window was taken, until the desktop's guard timer next fires (within 600 ms): by
    // then it is due, and the station is at rest once its thread has taken it.
    void TapBar(int x, int y) {
        std::this_thread::sleep_until(windowOpenedAt_ + 620ms);
        ASSERT_TRUE(Settled(false)) << "the station never came to rest:\n" << Windows();
        TapAt(x, y);
    }
    // The window a tap at the point reaches (a main window or a control).
    WindowRecord WindowAt(int x, int y) const {
        for (auto it = tree_.windows.rbegin(); it != tree_.windows.rend(); ++it)
            if (it->visible && x >= it->rect.left && x < it->rect.right && y >= it->rect.top &&
                y < it->rect.bottom)
                return *it;
        WindowRecord none;
        none.enabled = true;
        return none;
    }
    // The windows on screen now, and the screen, of the program that has it.
    void Look() { tree_ = TakeWindowTree(shown_ != 0 ? shown_ : app_->pid(), root_.path("sim/windows.tsv")); }
    Screenshot Shot() {
        return TakeScreenshot(shown_ != 0 ? shown_ : app_->pid(), root_.path("sim/screen.png"));
    }
    // Presses a station key (the input engine takes a key once in 500 ms, timed from when it read
    // the one before).
    void PressKey(int code) {
        auto& last = lastKey_[code];
        const auto since = std::chrono::steady_clock::now() - last;
        if (since < 600ms) std::this_thread::sleep_for(600ms - since);
        ASSERT_TRUE(PressStationKey(root_, code));
        ASSERT_TRUE(KeysTaken(root_)) << "the key was never read";
        last = std::chrono::steady_clock::now();
    }

    // Waits until the station has read its input and drawn what it answers: the windows on screen
    // differ from `before` when a change is awaited, and stay so with nothing left to paint.
    bool Settled(bool change, const std::string& before = {}) {
        const auto end = DeadlineAfter(kAnswerTimeout);
        std::string last;
        while (std::chrono::steady_clock::now() < end) {
            Look();
            const std::string shape = tree_.Shape();
            // Every pen event taken, the same windows twice and nothing left to paint: the page
            // is complete.
            if (tree_.read && tree_.pointerEvents >= penEvents_ && shape == last && tree_.busy == 0 &&
                (!change || shape != before)) {
                std::set<long> mains;
                for (const WindowRecord& w : tree_.windows)
                    if (w.main) mains.insert(w.handle);
                if (!std::includes(mains_.begin(), mains_.end(), mains.begin(), mains.end()))
                    windowOpenedAt_ = std::chrono::steady_clock::now();
                mains_ = std::move(mains);
                return true;
            }
            last = shape;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Whether a window above the status bar covers part of it.
    bool BarCovered() const {
        bool aboveBar = false;
        for (const WindowRecord& w : tree_.windows) {
            if (!w.main || !w.visible) continue;
            if (aboveBar && w.rect.bottom > kPageHeight) return true;
            aboveBar = aboveBar || (w.rect.top == kPageHeight && w.rect.bottom == 480);
        }
        return false;
    }
    // The screen against the page's reference picture. The status bar is left out unless the
    // page lies over it: its clock and countdowns run on. Texts may differ by a grey level here
    // and there between FreeType builds, and a call's countdown by a second. A page is compared
    // once its reference is taken (VALLORN_UPDATE_REFS=1 takes them all): the pages are
    // pictured as their faults are mended.
    void ExpectPicture(const TourPage& page) {
        std::string name = std::string(keltix() ? "keltix_" : "vallorn_") + page.name + "_" + CodeOf(slot());
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        const std::string ref = std::string(TOUR_DIR) + "/ref/tour/" + name;
        if (!guitest::UpdatingReferences() && !std::filesystem::exists(ref + ".png")) return;
        const Screenshot shot = PageShot(page);
        ASSERT_EQ(shot.width, 800) << page.name;
        std::vector<std::uint32_t> px = shot.pixels;
        if (!BarCovered()) std::fill(px.begin() + 800 * kPageHeight, px.end(), 0);
        guitest::ExpectPicture(ref, px, 800, 480, 8, 1200);
    }

    // VALLORN_TOUR_SHOTS=<folder> keeps a picture of every page walked there, in every language,
    // for whoever looks at the pages: "<folder>/vallorn_de_audio_page.png".
    void KeepPicture(const TourPage& page) {
        const char* folder = std::getenv("VALLORN_TOUR_SHOTS");
        if (folder == nullptr || PageShot(page).width == 0) return;
        std::string name = RunName().substr(std::string("page_tour_").size()) + "_" + page.name;
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        std::filesystem::create_directories(folder);
        std::ofstream(std::string(folder) + "/" + name + ".png") << root_.read("sim/screen.png");
    }

    // The screen while the page walked shows. One that closes itself showed through a shot when
    // its window is still on screen after it: else it is opened again and shot anew.
    Screenshot PageShot(const TourPage& page) {
        if (!page.closesItself) return Shot();
        constexpr int kShots = 3;
        Screenshot shot;
        const bool shown = UsedWhileShown(
            kShots,
            [&] {
                shot = Shot();
                Look();
                return TopShown();
            },
            [&] {
                Reopen(page);
                return !HasFatalFailure();
            });
        EXPECT_TRUE(shown || HasFatalFailure())
            << page.name << " closed itself before each of " << kShots << " shots";
        return shot;
    }
    // A page that closes itself, gone since it showed, opened again: a road from it starts on it.
    void KeepShown(const TourPage& page) {
        if (!page.closesItself) return;
        Look();
        if (!TopShown()) Reopen(page);
    }
    void Reopen(const TourPage& page) {
        Walk(page, {page.open.back()}, "road there again");
        NoteTop();
    }
    // The main window on top, of the page walked last, and whether it is on screen still.
    void NoteTop() {
        const auto top = std::find_if(tree_.windows.rbegin(), tree_.windows.rend(),
                                      [](const WindowRecord& w) { return w.main && w.visible; });
        shownTop_ = top != tree_.windows.rend() ? top->handle : 0;
    }
    bool TopShown() const {
        return std::any_of(tree_.windows.begin(), tree_.windows.end(), [&](const WindowRecord& w) {
            return w.main && w.visible && w.handle == shownTop_;
        });
    }

    // The visible windows, one a line, to show where a road went.
    std::string Windows() const {
        std::string out;
        for (const WindowRecord& w : tree_.windows)
            if (w.visible) out += "  " + w.name + " " + RectText(w.rect) + " \"" + w.caption + "\"\n";
        return out;
    }

    void Walk(const TourPage& page, const std::vector<Step>& steps, const char* road) {
        SCOPED_TRACE(std::string(page.name) + ", its " + road);  // where a step's own check failed
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const std::string before = tree_.Shape();
            steps[k].act(*this);
            if (HasFatalFailure()) return;
            const bool settled = Settled(steps[k].changes, before);
            if (!settled && Shot().width != 0)
                std::ofstream(RunName() + ".failed.png") << root_.read("sim/screen.png");
            ASSERT_TRUE(settled) << page.name << ": step " << k + 1 << " of its " << road
                                 << " showed nothing new (the screen: " << RunName()
                                 << ".failed.png); on screen:\n"
                                 << Windows() << "the station's last words:\n"
                                 << app_->output().substr(app_->output().size() -
                                                          std::min<std::size_t>(app_->output().size(), 3000));
        }
    }

    // "page_tour_vallorn_de": the files this run leaves in the working folder start so.
    std::string RunName() const {
        return std::string("page_tour_") + (keltix() ? "keltix_" : "vallorn_") + CodeOf(slot());
    }

    // Waits until the door's picture (a plain grey) shows at the point of the screen.
    void AwaitPicture(int x, int y) {
        const auto grey = [&](const Screenshot& shot) {
            const std::uint32_t p = shot.at(x, y);
            const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF),
                      b = static_cast<int>(p & 0xFF);
            return r > 0x60 && r < 0xA0 && std::abs(r - g) < 0x10 && std::abs(r - b) < 0x10;
        };
        ASSERT_TRUE(grey(ShotWhen(grey))) << "no picture at " << x << "," << y;
    }

    // Waits until a visible control with this name ("class#id"), or with this caption, is on
    // screen.
    void AwaitControl(const std::string& name, bool caption = false) {
        const auto end = DeadlineAfter(kAnswerTimeout);
        const auto shown = [&] {
            return std::any_of(tree_.windows.begin(), tree_.windows.end(), [&](const WindowRecord& w) {
                return w.visible && !w.main && (caption ? w.caption : w.name) == name;
            });
        };
        while (!shown() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(50ms);
            Look();
        }
        ASSERT_TRUE(shown()) << name << " never showed:\n" << Windows();
    }

    // Waits until the control with this id takes input: a page that shows a result after a while
    // lets its button be pressed again.
    void AwaitEnabled(int id) {
        const auto end = DeadlineAfter(kAnswerTimeout);
        const auto enabled = [&] {
            const WindowRecord* control = Control(id);
            return control != nullptr && control->enabled;
        };
        while (!enabled() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(50ms);
            Look();
        }
        ASSERT_TRUE(enabled()) << id << " never took input:\n" << Windows();
    }
    // Waits until the station has drawn this text of the language (the tour's unless given), since
    // the page was last judged.
    void AwaitText(int id, int language = -1) {
        const std::string text = GetTextIn(language < 0 ? slot() : language, id);
        const auto end = DeadlineAfter(kAnswerTimeout);
        const auto drawn = [&] {
            std::size_t from = drawRead_;
            const auto records = ReadDrawCheck(root_.path("sim/drawcheck.tsv"), from);
            return std::any_of(records.texts.begin(), records.texts.end(),
                               [&](const DrawnTextRecord& t) { return t.text == text; });
        };
        while (!drawn() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(drawn()) << "\"" << text << "\" never drawn";
    }

    // Taps the middle of the topmost visible control with this caption.
    void TapCaption(const std::string& caption) {
        for (auto it = tree_.windows.rbegin(); it != tree_.windows.rend(); ++it)
            if (it->visible && !it->main && it->caption == caption) {
                TapAt((it->rect.left + it->rect.right) / 2, (it->rect.top + it->rect.bottom) / 2);
                return;
            }
        FAIL() << "no control \"" << caption << "\" on screen:\n" << Windows();
    }

    // Taps the middle of the topmost visible control with this id.
    void TapControl(int id) {
        const WindowRecord* control = Control(id);
        ASSERT_NE(control, nullptr) << "no control " << id << " on screen:\n" << Windows();
        TapAt((control->rect.left + control->rect.right) / 2, (control->rect.top + control->rect.bottom) / 2);
    }

    // Opens the select box with this id: its list drops down (or up) from where it lay closed.
    void OpenList(int id) {
        const WindowRecord* box = Control(id);
        ASSERT_NE(box, nullptr) << "no control " << id << " on screen:\n" << Windows();
        closedList_ = box->rect;
        TapAt((box->rect.left + box->rect.right) / 2, (box->rect.top + box->rect.bottom) / 2);
    }
    // Closes the open list by a tap on its head, the row that shows the choice: nothing changes.
    void CloseList(int id) {
        const WindowRecord* list = Control(id);
        ASSERT_NE(list, nullptr) << "no control " << id << " on screen:\n" << Windows();
        const RECT r = list->rect;
        const int rowH = closedList_.bottom - closedList_.top;
        const bool headOnTop = std::abs(r.top - closedList_.top) <= std::abs(r.bottom - closedList_.bottom);
        TapAt((r.left + r.right) / 2, headOnTop ? r.top + rowH / 2 : r.bottom - rowH / 2);
    }
    // The topmost visible control with this id, if any.
    const WindowRecord* Control(int id) const {
        const std::string suffix = "#" + std::to_string(id);
        for (auto it = tree_.windows.rbegin(); it != tree_.windows.rend(); ++it)
            if (it->visible && it->name.ends_with(suffix)) return &*it;
        return nullptr;
    }

    HomeSample sample_;
    std::string schedule_;  // the stored auto-unlock schedule, while one without a period is
    pid_t shown_ = 0;       // the program whose screen is walked: 0 the station
    std::vector<SimHomeModule::Bytes> answers_;  // the module's thread only
    static constexpr int kWindowIconLeft = 557;
    std::vector<std::uint32_t> windowIcon_;  // before there were any
    WindowTree tree_;
    long shownTop_ = 0;  // the main window on top when the page walked last showed
    std::map<int, std::chrono::steady_clock::time_point> lastKey_;
    std::chrono::steady_clock::time_point windowOpenedAt_{};          // when a step last showed a new window
    std::set<long> mains_;                                            // the main windows it left
    std::map<long, std::chrono::steady_clock::time_point> tappedAt_;  // each window's last tap
    long penEvents_ = 0;           // the pen events sent so far, as the station counts them
    std::size_t drawRead_ = 0;     // the draw check's records judged so far
    RECT closedList_{};            // where the open list lay while closed
    std::uint8_t frameId_ = 0x21;  // the door station's next frame id
};

// ---- the roads ------------------------------------------------------------------------------------

Step Tap(int x, int y) {
    return {[x, y](PageTour& t) { t.TapAt(x, y); }};
}
// A tap that opens nothing: a row chosen, a box ticked.
Step Touch(int x, int y) {
    return {[x, y](PageTour& t) { t.TapAt(x, y); }, false};
}
// A tap on a control, found by its id among the windows on screen.
Step Press(int id) {
    return {[id](PageTour& t) { t.TapControl(id); }};
}
// A tap on a control that opens nothing: a box ticked.
Step Tick(int id) {
    return {[id](PageTour& t) { t.TapControl(id); }, false};
}
Step Key(int code) {
    return {[code](PageTour& t) { t.PressKey(code); }};
}
// A key that opens nothing.
// A select box's list opened, and closed with its choice kept.
Step OpenList(int id) {
    return {[id](PageTour& t) { t.OpenList(id); }};
}
Step CloseList(int id) {
    return {[id](PageTour& t) { t.CloseList(id); }};
}
Step KeyOnly(int code) {
    return {[code](PageTour& t) { t.PressKey(code); }, false};
}

// Waits for the door's picture in the video area of a page.
Step Picture(int x, int y) {
    return {[x, y](PageTour& t) { t.AwaitPicture(x, y); }, false};
}
constexpr int kVideoX = 246, kVideoY = 222;  // the middle of a call window's picture

// Taps a control whose caption is this text of the current language.
Step PressText(int id) {
    return {[id](PageTour& t) { t.TapCaption(GetTextIn(t.slot(), id)); }};
}
Step Do(std::function<void(PageTour&)> act, bool changes = true) {
    return {std::move(act), changes};
}
// An input, and the bus's answer to the order it makes the station send, at once: the station
// sends an order three times, 600 ms apart, and then gives up.
Step Answered(Step input, int order, std::function<void(PageTour&)> answer) {
    return {[input, order, answer](PageTour& t) {
                const int before = t.Orders(order);
                input.act(t);
                if (testing::Test::HasFatalFailure()) return;
                t.AwaitOrder(order, before);
                if (!testing::Test::HasFatalFailure()) answer(t);
            },
            input.changes};
}
constexpr int kMonitorOrder = 10;
Step Monitored(Step input, bool talk = false) {
    return Answered(std::move(input), kMonitorOrder, [talk](PageTour& t) { t.AnswerMonitor(talk); });
}

constexpr int kTextBack = 180, kTextOk = 177, kTextNo = 179, kTextYes = 178, kTextCancel = 176,
              kTextUartAbnormal = 46, kTextNoCard = 43;
const Step kBackText = PressText(kTextBack);
const Step kOkText = PressText(kTextOk);
// Waits until a message box shows its OK: what the station shows once it has given up.
const Step kAwaitOk = {[](PageTour& t) { t.AwaitControl(GetTextIn(t.slot(), kTextOk), true); }, false};

// The status bar's icons: their middle, on the bar.
constexpr int kBarY = PageTour::kBarIconY;
enum BarIcon : int {
    kDateIcon = 73,
    kTimeIcon = 199,
    kInfoIcon = 282,
    kMessageIcon = 343,
    kMuteIcon = 404,
    kUnlockIcon = 465,
    kWeatherIcon = 526,
    kWindowIcon = 587,
    kEnergyIcon = 709,
    kCleaningIcon = 770,
};
Step Bar(BarIcon icon) {
    return {[icon](PageTour& t) { t.TapBar(icon, kBarY); }};
}
// The arming channel reports an alarm or a fault.
Step Arming(std::uint8_t datapoint, SimHomeModule::Bytes data) {
    return Do([datapoint, data](PageTour& t) { t.ArmingReports(datapoint, data); });
}
// A tap on the page where nothing lies: it closes the status bar's menus.
const Step kAway = Tap(400, 200);

// The settings menu: its list's rows from y 82, five to a page, and its buttons.
constexpr int kMenuRowX = 300, kMenuRowTop = 82, kMenuRowH = 64;
constexpr int kButtonX = 698, kAdjustY = 372;
Step MenuRow(int visibleRow) {
    return Touch(kMenuRowX, kMenuRowTop + kMenuRowH * visibleRow + kMenuRowH / 2);
}
const Step kAdjust = Tap(kButtonX, kAdjustY);
const Step kSettingsKey = Key(STATION_KEY_SETTINGS);
// The automatic unlock switched on and kept, the settings menu closed and the status bar's
// unlock menu opened; and from there switched off again.
const std::vector<Step> kUnlockOn = {Tick(9273), Press(10699), kBackText, Bar(kUnlockIcon)};
const std::vector<Step> kUnlockOff = {Tap(511, 388), Tick(9273), Press(10699)};

// The settings menu's row of a category, opened. Vallorn lists 8 categories: audio, auto unlock,
// display, date and time, camera list, language, setup, update; Keltix 7 more before them:
// intercom, actuators, program button, leave home, voice message, door password, blacklist.
// A list page's row of `rows` chosen: the scroll bar's page downs that show it, and its tap.
std::vector<Step> ListRow(int row, int rows) {
    std::vector<Step> road;
    int first = 0;
    for (; first + 5 <= row; first = std::min(first + 5, rows - 5))
        road.push_back(Touch(567, 392));  // the scroll bar's page down
    road.push_back(MenuRow(row - first));
    return road;
}
std::vector<Step> SettingsRow(int row, bool keltix) {
    std::vector<Step> road{kSettingsKey};
    for (Step& s : ListRow(row, keltix ? 15 : 8)) road.push_back(std::move(s));
    road.push_back(kAdjust);
    return road;
}
std::vector<Step> Vallorn(int row, std::vector<Step> more = {}) {
    auto road = SettingsRow(row, false);
    road.insert(road.end(), more.begin(), more.end());
    return road;
}
std::vector<Step> Keltix(int row, std::vector<Step> more = {}) {
    auto road = SettingsRow(row, true);
    road.insert(road.end(), more.begin(), more.end());
    return road;
}
// A road with an SD card put in first.
std::vector<Step> CardIn(std::vector<Step> road) {
    road.insert(road.begin(), Do([](PageTour& t) { t.CardIn(true); }, false));
    return road;
}
// A road as a slave station, and back to the master's role.
std::vector<Step> AsSlave(std::vector<Step> road) {
    road.insert(road.begin(), Do([](PageTour& t) { t.ReportSlave(true); }, false));
    return road;
}
std::vector<Step> AsMaster(std::vector<Step> road) {
    road.push_back(Do([](PageTour& t) { t.ReportSlave(false); }, false));
    return road;
}
std::vector<Step> Backs(int n) {
    return std::vector<Step>(static_cast<std::size_t>(n), kBackText);
}

// The home sample's tiles: a point of a channel's cell, from the cell's top left corner.
Step TileAt(int channel, int dx, int dy) {
    const POINT corner = TileCorner(channel);
    return Tap(corner.x + dx, corner.y + dy);
}

// The flash without room left, and with its room again.
const Step kFlashFull = Do([](PageTour& t) { t.FlashFull(true); }, false);
const Step kFlashRoom = Do([](PageTour& t) { t.FlashFull(false); }, false);
// Controls of the entry dialogs: the name editor's field, an address entry's OK, the door
// password's switch.
constexpr int kNameField = 10404, kEntryOk = 10022, kPasswordSwitch = 10762;

// Waits until the control takes input, or the text is drawn: a page's result after a while.
Step Enabled(int id) {
    return {[id](PageTour& t) { t.AwaitEnabled(id); }, false};
}
Step Drawn(int id) {
    return {[id](PageTour& t) { t.AwaitText(id); }, false};
}
// Waits until the loudspeaker has played the call history's recording.
Step Played() {
    return {[](PageTour& t) { t.AwaitRecordingPlayed(); }, false};
}
// Plays a sound by the button with this id, and waits until the button shows that it ended.
Step PlayedThrough(int id) {
    return {[id](PageTour& t) { t.PlayThrough(id); }, false};
}
// Waits, for a page that shows its result after a while.
Step Wait(std::chrono::milliseconds time) {
    return {[time](PageTour&) { std::this_thread::sleep_for(time); }, false};
}

// The settings menu's last row, the firmware update, whose Adjust button takes input once the
// station has found the card's package.
std::vector<Step> UpdateRow(bool keltix) {
    constexpr int kAdjustButton = 9052;
    auto road = SettingsRow(keltix ? 14 : 7, keltix);
    road.insert(road.end() - 1, Enabled(kAdjustButton));
    return road;
}

// The update question's Yes, the update script working until the tour lets it end.
std::vector<Step> UpdaterRoad(bool keltix) {
    auto road = CardIn(UpdateRow(keltix));
    road.insert(road.begin(), Do([](PageTour& t) { t.StageUpdateScript(); }, false));
    road.push_back(Do([](PageTour& t) { t.GiveWayToUpdater(kTextYes); }));
    return road;
}

// The schedule stored without a period, the page's switch on and OK; and the schedule as it was.
std::vector<Step> WithoutPeriod(std::vector<Step> road) {
    road.insert(road.begin(), Do([](PageTour& t) { t.StoreScheduleWithoutPeriod(); }, false));
    road.push_back(Tick(9273));
    road.push_back(Press(10699));
    return road;
}
const Step kScheduleBack = Do([](PageTour& t) { t.RestoreSchedule(); }, false);

// After a factory reset: "reset done" drawn in the factory language, its OK, and the language
// page's choice of the tour's language again, kept by OK.
constexpr int kTextResetDone = 299;
const Step kResetDone = {[](PageTour& t) { t.AwaitText(kTextResetDone, t.FactorySlot()); }, false};
const Step kFactoryOk = Do([](PageTour& t) { t.TapCaption(GetTextIn(t.FactorySlot(), kTextOk)); });
// Under Vallorn the factory language is the tour's already, chosen on the page.
const Step kTourLanguage = Do(
    [](PageTour& t) {
        if (!t.keltix()) return;
        for (const Step& s : ListRow(LanguagePosition(true, t.slot()), std::size(kKeltixLanguageSlots))) {
            s.act(t);
            if (testing::Test::HasFatalFailure()) return;
            ASSERT_TRUE(t.Settled(false));
        }
    },
    false);

// A touch calibration taken at its five crosses, from the page that `open` shows: its notice
// that the points are accepted, whose OK lies under the last cross.
std::vector<Step> CalibrationAccepted(Step open) {
    return {std::move(open), Touch(24, 24), Touch(24, 456), Touch(776, 456), Touch(776, 24), Tap(400, 240)};
}

// A status bar menu: it closes itself five seconds after it opened, or was last touched.
TourPage BarMenu(const char* name, int protocols, std::vector<Step> open, std::vector<Step> close) {
    TourPage page{name, protocols, std::move(open), std::move(close)};
    page.closesItself = true;
    return page;
}
// The message icon's menu while a record is unseen (under Keltix also its voice messages).
const TourPage kMessageMenu = BarMenu("message menu", kBoth, {Bar(kMessageIcon)}, {kAway});

constexpr const char* kMenu = "settings menu";
constexpr const char* kTestMenu = "test menu";

// Every page, dialog and window, each with its road there and back. The pages after the home
// sample's download have the page of tiles as their start page.
//
// Pages a user reaches that the tour does not open, and why:
// - the screen saver: the tour keeps it off (a saver starting on a slow machine would cover the
//   page walked); it shows only after its start time was chosen on the display page and the unit
//   clock run on for that time, and its clock moves across the screen as the seconds pass;
// - the camera list's information while it asks the bus for its cameras: the list then closes and
//   opens again only after 9 s (Keltix) or 24 s (Vallorn) of asking, a tenth of each station's
//   walk for one box;
// - "please wait" while the test menu formats the flash: it closes when the work is done, at a
//   moment no input decides; its texts are judged with clear all data, whose road shows it;
// - "call taken" and "connection interrupted": nothing in the station asks for them;
// - the START page's own return to the tiles after 15 idle seconds: the tour turns it back with
//   the info icon, as a resident does.
const std::vector<TourPage> kPages = {
    {"start-up and start page", kBoth, {}, {}},
    // The status bar's menus and what they open.
    BarMenu("date menu", kBoth, {Bar(kDateIcon)}, {kAway}),
    BarMenu("time menu", kBoth, {Bar(kTimeIcon)}, {kAway}),
    BarMenu("mute menu", kBoth, {KeyOnly(STATION_KEY_MUTE), Bar(kMuteIcon)},
            {kAway, KeyOnly(STATION_KEY_MUTE)}),
    // Its Set Mute Timer opens the audio page, which refuses no time while muted.
    {"invalid mute time",
     kBoth,
     {Tap(450, 388), Touch(325, 206), Touch(235, 282), kAdjust},
     {kOkText, kBackText, KeyOnly(STATION_KEY_MUTE)},
     "mute menu",
     true},
    // The call history keeps its buttons off until it has looked for its records' snapshots.
    kMessageMenu,
    {"call history", kVallorn, {Tap(440, 388), Enabled(9153)}, {kBackText}, "message menu", true},
    {"call history", kKeltix, {Tap(440, 328), Enabled(9153)}, {kBackText}, "message menu", true},
    {"call history detail", kBoth, {PressText(476)}, {kBackText}, "call history"},
    {"delete record question", kBoth, {Press(9159)}, {PressText(kTextCancel)}, "call history detail"},
    // Its recording played: the page may show it playing still, as the loudspeaker's frames run
    // ahead of its clock; the road back to the call history stops it.
    {"call recording playing", kBoth, {Touch(kButtonX, 222), Played()}, {}, "call history detail"},
    {"delete question", kBoth, {Press(9152)}, {PressText(kTextCancel)}, "call history"},
    {"delete all question", kBoth, {Press(9151)}, {PressText(kTextCancel)}, "call history"},
    // Flat 12's call chosen, its button puts the flat on the black list: asked, added, and found
    // there the next time.
    {"add to blacklist question",
     kKeltix,
     {Touch(kMenuRowX, 82 + 64 + 32), Press(9173)},
     {PressText(kTextCancel)},
     "call history"},
    {"added to the black list", kKeltix, {Press(9173), PressText(kTextOk)}, {kOkText}, "call history"},
    {"black-listed already", kKeltix, {Press(9173), PressText(kTextOk)}, {kOkText}, "call history"},
    {"system information", kBoth, {Bar(kInfoIcon)}, {Tap(100, 400)}},
    {"licence", kKeltix, {Tap(596, 396)}, {kBackText}, "system information"},
    {"cleaning lock", kBoth, {Bar(kCleaningIcon)}, {Key(STATION_KEY_UNLOCK)}},
    // The settings menu and its pages: its first five rows from the menu, the others from the
    // start page, since the menu opens on its first rows.
    {kMenu, kBoth, {kSettingsKey}, {kBackText}},
    {"factory reset question", kVallorn, {Tap(kButtonX, 72)}, {PressText(kTextNo)}, kMenu},
    {"intercom setting", kKeltix, {MenuRow(0), kAdjust}, {kBackText}, kMenu},
    {"intercom entry", kKeltix, {Tap(kButtonX, 147)}, {kBackText}, "intercom setting"},
    {"name editor", kKeltix, {Tap(100, 100)}, {kBackText}, "intercom entry"},
    // The name deleted (the key repeats while held): Save asks for one.
    {"empty name",
     kKeltix,
     {Do([](PageTour& t) { t.HoldUntil(568, 243, kNameField, ""); }, false), Tap(kButtonX, 371)},
     {kOkText},
     "name editor"},
    {"open intercom entry kind list", kKeltix, {OpenList(10024)}, {CloseList(10024)}, "intercom entry"},
    {"address already listed", kKeltix, {Press(kEntryOk)}, {kOkText}, "intercom entry"},
    {"actuator setting", kKeltix, {MenuRow(1), kAdjust}, {kBackText}, kMenu},
    {"actuator entry", kKeltix, {Press(9045)}, {kBackText}, "actuator setting"},
    {"actuator list full", kKeltix, {Press(9042)}, {kOkText}, "actuator setting"},
    {"delete entry question", kKeltix, {Press(9043)}, {PressText(kTextCancel)}, "actuator setting"},
    {"program button", kKeltix, {MenuRow(2), kAdjust}, {kBackText}, kMenu},
    {"leave home", kKeltix, {MenuRow(3), kAdjust}, {kBackText}, kMenu},
    // The target list takes input once the calls are forwarded: switched on, and off again.
    {"open leave home target list",
     kKeltix,
     {Tick(10752), OpenList(10755)},
     {CloseList(10755), Tick(10752)},
     "leave home"},
    // Messages left for visitors while no message is kept for them: the page warns.
    {"no absence message", kKeltix, {Press(10753)}, {PressText(kTextCancel)}, "leave home"},
    {"voice messages", kKeltix, {MenuRow(4), kAdjust}, {kBackText}, kMenu},
    {"voice message playing",
     kKeltix,
     {MenuRow(0), Press(9405), PlayedThrough(9408)},
     {kBackText},
     "voice messages"},
    {"record a new message", kKeltix, {Press(9401)}, {kBackText}, "voice messages"},
    {"no room to record", kKeltix, {kFlashFull, Press(9409)}, {kOkText, kFlashRoom}, "record a new message"},
    {"no room for a message", kKeltix, {kFlashFull, Press(9401)}, {kOkText, kFlashRoom}, "voice messages"},
    {"delete message question", kKeltix, {Press(9404)}, {PressText(kTextCancel)}, "voice messages"},
    // The message kept for visitors: the station asks whether to leave messages now, and does;
    // a message so kept cannot be deleted.
    {"absence question", kKeltix, {Press(9402)}, {PressText(kTextYes)}, "voice messages"},
    {"absence message kept", kKeltix, {Press(9404)}, {kOkText}, "voice messages"},
    // Messages are left: the leave-home page shows it, and stops it.
    {"leave home leaving messages", kKeltix, {MenuRow(3), kAdjust}, {Tick(10753), Press(10751)}, kMenu},
    {"camera list", kVallorn, {MenuRow(4), kAdjust}, {kBackText}, kMenu},
    {"camera list", kKeltix, Keltix(11), Backs(2)},
    {"camera rename", kBoth, {Press(9075)}, {kBackText}, "camera list"},
    // The flash has no room for the camera's new name.
    {"disk full", kBoth, {Press(9075), kFlashFull, Tap(kButtonX, 371)}, {kOkText, kFlashRoom}, "camera list"},
    {"camera preview",
     kBoth,
     {Monitored(Press(80)), Picture(kVideoX, kVideoY)},
     {Do([](PageTour& t) { t.HangUp(); })},
     "camera list",
     true},
    {"door password", kKeltix, Keltix(5), Backs(2)},
    // Its code shortened below three digits.
    {"door password refused",
     kKeltix,
     {Tick(kPasswordSwitch), Touch(375, 359), kAdjust},
     {kOkText},
     "door password"},
    {"black list", kKeltix, Keltix(6), Backs(2)},
    {"black list entry", kKeltix, {PressText(418)}, {kBackText}, "black list"},
    {"no address typed", kKeltix, {Press(kEntryOk)}, {kOkText}, "black list entry"},
    {"address already black-listed",
     kKeltix,
     {Touch(246, 279), Press(kEntryOk)},
     {kOkText},
     "black list entry"},
    {"address out of range",
     kKeltix,
     {Touch(246, 363), Touch(334, 363), Press(kEntryOk)},
     {kOkText},
     "black list entry"},
    {"delete black-listed question", kKeltix, {Press(109)}, {PressText(kTextCancel)}, "black list"},
    {"audio page", kVallorn, Vallorn(0), Backs(2)},
    {"audio page", kKeltix, Keltix(7), Backs(2)},
    {"open door ring-tone list", kBoth, {OpenList(9225)}, {CloseList(9225)}, "audio page"},
    {"open other doors ring-tone list", kBoth, {OpenList(9227)}, {CloseList(9227)}, "audio page"},
    {"open apartment ring-tone list", kBoth, {OpenList(9229)}, {CloseList(9229)}, "audio page"},
    {"open other flats ring-tone list", kKeltix, {OpenList(9231)}, {CloseList(9231)}, "audio page"},
    {"auto unlock", kVallorn, Vallorn(1), Backs(2)},
    {"auto unlock", kKeltix, Keltix(8), Backs(2)},
    // The repeat list takes input once the automatic unlock is on: switched on, and off again.
    {"open auto unlock repeat list",
     kBoth,
     {Tick(9273), OpenList(10695)},
     {CloseList(10695), Tick(9273)},
     "auto unlock"},
    // Time 2 ticked without a time: the station refuses the schedule.
    {"auto unlock time error",
     kBoth,
     {Tick(9273), Tick(10698), Press(10699)},
     {kOkText, Tick(10698), Tick(9273)},
     "auto unlock"},
    {"auto unlock without a period",
     kVallorn,
     WithoutPeriod(Vallorn(1)),
     {kOkText, kBackText, kBackText, kScheduleBack}},
    {"auto unlock without a period",
     kKeltix,
     WithoutPeriod(Keltix(8)),
     {kOkText, kBackText, kBackText, kScheduleBack}},
    // The automatic unlock switched on: the status bar's unlock icon offers its settings, where it
    // is switched off again.
    BarMenu("unlock menu", kVallorn, Vallorn(1, kUnlockOn), kUnlockOff),
    BarMenu("unlock menu", kKeltix, Keltix(8, kUnlockOn), kUnlockOff),
    {"display page", kVallorn, Vallorn(2), Backs(2)},
    {"display page", kKeltix, Keltix(9), Backs(2)},
    {"open screen saver start list", kBoth, {OpenList(9203)}, {CloseList(9203)}, "display page"},
    {"open screen off list", kBoth, {OpenList(9205)}, {CloseList(9205)}, "display page"},
    {"touch calibration", kBoth, {Press(9209)}, {Key(STATION_KEY_SETTINGS)}, "display page"},
    {"touch calibration accepted", kBoth, CalibrationAccepted(Press(9209)), {kOkText}, "display page"},
    {"time page", kVallorn, Vallorn(3), Backs(2)},
    {"time page", kKeltix, Keltix(10), Backs(2)},
    {"open time format list", kBoth, {OpenList(9185)}, {CloseList(9185)}, "time page"},
    {"open date format list", kBoth, {OpenList(9187)}, {CloseList(9187)}, "time page"},
    {"language page", kVallorn, Vallorn(5), Backs(2)},
    {"language page", kKeltix, Keltix(12), Backs(2)},
    {"setup page", kVallorn, Vallorn(6), Backs(2)},
    {"setup page", kKeltix, Keltix(13), Backs(2)},
    // A slave station's pages of the settings only the master changes, and its information.
    {"auto unlock of a slave station", kVallorn, AsSlave(Vallorn(1)), AsMaster(Backs(2))},
    {"camera list of a slave station", kVallorn, AsSlave(Vallorn(4)), AsMaster(Backs(2))},
    {"leave home of a slave station", kKeltix, AsSlave(Keltix(3)), AsMaster(Backs(2))},
    {"voice messages of a slave station", kKeltix, AsSlave(Keltix(4)), AsMaster(Backs(2))},
    {"door password of a slave station", kKeltix, AsSlave(Keltix(5)), AsMaster(Backs(2))},
    {"black list of a slave station", kKeltix, AsSlave(Keltix(6)), AsMaster(Backs(2))},
    {"auto unlock of a slave station", kKeltix, AsSlave(Keltix(8)), AsMaster(Backs(2))},
    {"camera list of a slave station", kKeltix, AsSlave(Keltix(11)), AsMaster(Backs(2))},
    {"system information of a slave station", kBoth, AsSlave({Bar(kInfoIcon)}), AsMaster({Tap(100, 400)})},
    // An SD card in the slot: the screen saver may show its pictures, the settings menu offers the
    // card's update package, the call history copies its snapshots there.
    {"display page with a card", kVallorn, CardIn(Vallorn(2)), Backs(2)},
    {"display page with a card", kKeltix, CardIn(Keltix(9)), Backs(2)},
    {"open screen saver kind list", kBoth, {OpenList(9216)}, {CloseList(9216)}, "display page with a card"},
    {"update question", kVallorn, UpdateRow(false), {PressText(kTextNo), kBackText}},
    {"update question", kKeltix, UpdateRow(true), {PressText(kTextNo), kBackText}},
    {"snapshots copied",
     kBoth,
     {Do([](PageTour& t) { t.OpenCallHistory(kMessageMenu); }), Enabled(9153), Press(9173), kAwaitOk},
     {kOkText, kBackText}},
    // The card taken out; and one the station cannot read put in, and taken out.
    {"card taken out", kBoth, {Do([](PageTour& t) { t.CardOut(); })}, {kOkText}},
    {"unreadable card",
     kBoth,
     {Do([](PageTour& t) { t.CardIn(false); })},
     {kOkText, Do([](PageTour& t) { t.CardOut(); }), kOkText}},
    // The hidden menus.
    {"PIN entry and engineer page", kBoth, {Do([](PageTour& t) { t.PinCode("583914"); })}, {kBackText}},
    // The engineer page gives way to its camera view, which ends with its call on the start page.
    {"customized camera view",
     kBoth,
     {Monitored(Press(10859)), Picture(kVideoX, kVideoY)},
     {Do([](PageTour& t) { t.HangUp(); })},
     "PIN entry and engineer page",
     true},
    {"wrong PIN", kBoth, {Do([](PageTour& t) { t.PinCode("111111"); })}, {kOkText, PressText(kTextCancel)}},
    {kTestMenu, kBoth, {Do([](PageTour& t) { t.PinCode("F29461"); })}, {kBackText}},
    {"key test", kBoth, {Press(9502)}, {Tap(400, 300)}, kTestMenu},
    {"colour bars", kBoth, {Press(9504)}, {Key(STATION_KEY_SETTINGS)}, kTestMenu},
    {"backlight test", kBoth, {Press(9507)}, {Key(STATION_KEY_SETTINGS)}, kTestMenu},
    {"speaker test", kBoth, {Press(9508)}, {Key(STATION_KEY_SETTINGS)}, kTestMenu},
    {"microphone test", kBoth, {Press(9509)}, {Key(STATION_KEY_SETTINGS)}, kTestMenu},
    {"camera test", kBoth, {Press(9510)}, {Key(STATION_KEY_SETTINGS)}, kTestMenu},
    // The SD card, UART, doorbell and RTC tests show their results after 0.3 s, 3 s, 3 s and 2 s.
    {"SD card test", kBoth, {Press(9511), Drawn(kTextNoCard)}, {Key(STATION_KEY_SETTINGS)}, kTestMenu},
    {"UART test", kBoth, {Press(9512), Drawn(kTextUartAbnormal)}, {Key(STATION_KEY_SETTINGS)}, kTestMenu},
    {"FCT2 keys", kBoth, {Press(9513)}, {Key(STATION_KEY_SETTINGS)}, kTestMenu},
    {"FCT2 backlight", kBoth, {Touch(750, 200)}, {}, "FCT2 keys"},
    {"FCT2 colour bars", kBoth, {Touch(750, 200)}, {}, "FCT2 backlight"},
    {"FCT2 SD card", kBoth, {Touch(750, 200)}, {}, "FCT2 colour bars"},
    {"FCT2 camera", kBoth, {Touch(750, 200), Picture(400, 300)}, {}, "FCT2 SD card"},
    {"white screen", kBoth, {Press(9505)}, {Key(STATION_KEY_SETTINGS)}, kTestMenu},
    {"black screen", kBoth, {Press(9506)}, {Key(STATION_KEY_SETTINGS)}, kTestMenu},
    {"touch calibration from the test menu", kBoth, {Press(9514)}, {Key(STATION_KEY_SETTINGS)}, kTestMenu},
    {"touch calibration accepted from the test menu",
     kBoth,
     CalibrationAccepted(Press(9514)),
     {kOkText},
     kTestMenu},
    {"touch linearity", kBoth, {Press(9515)}, {Key(STATION_KEY_SETTINGS)}, kTestMenu},
    {"doorbell test", kBoth, {Press(9517), Enabled(9521)}, {Key(STATION_KEY_SETTINGS)}, kTestMenu},
    {"RTC test", kBoth, {Press(9518), Enabled(9528)}, {Key(STATION_KEY_SETTINGS)}, kTestMenu},
    {"auto test", kBoth, {Press(9520)}, {Key(STATION_KEY_SETTINGS)}, kTestMenu},
    {"auto test results", kBoth, {Press(9576)}, {Key(STATION_KEY_SETTINGS)}, "auto test"},
    {"attestation", kBoth, {Press(9523)}, {Key(STATION_KEY_SETTINGS)}, kTestMenu},
    {"reset question", kBoth, {Press(9519)}, {PressText(kTextCancel)}, kTestMenu},
    {"brand switch without logos", kBoth, {Press(9524)}, {kOkText}, kTestMenu},
    // The home automation: the page of tiles and what it opens.
    {"page of tiles",
     kBoth,
     {Do([](PageTour& t) { t.HomeDownload(); }, false),
      Do([](PageTour& t) { t.AwaitControl("zelhue#10806"); }, false),
      Do([](PageTour& t) { t.HomeReport(); }, false)},
     {}},
    {"colour light", kBoth, {TileAt(HomeSample::kColourLight, 170, 46)}, {kOkText}, "page of tiles"},
    {"media zone", kBoth, {TileAt(HomeSample::kMedia, 170, 46)}, {kOkText}, "page of tiles"},
    // Its dialog shares the tile's press time: a touch within 300 ms of the tile's is dropped.
    {"split unit", kBoth, {TileAt(HomeSample::kSplitUnit, 170, 46), Wait(300ms)}, {kOkText}, "page of tiles"},
    {"arming PIN", kBoth, {TileAt(HomeSample::kArming, 143, 60)}, {Press(11265)}, "page of tiles"},
    {"weather", kBoth, {Bar(kWeatherIcon)}, {kOkText}, "page of tiles"},
    {"energy", kBoth, {Bar(kEnergyIcon)}, {kOkText}, "page of tiles"},
    // The alarm, and the faults of its panel: a low battery, a missing power supply.
    {"alarm", kBoth, {Arming(38, {0x00, 0x00, 0x00, 0x10})}, {kOkText}, "page of tiles"},
    {"alarm battery fault", kBoth, {Arming(13, {0x00, 0x20, 0x00, 0x00})}, {kOkText}, "page of tiles"},
    {"alarm power fault", kBoth, {Arming(13, {0x00, 0x02, 0x00, 0x00})}, {kOkText}, "page of tiles"},
    // The window contacts, once the station has paged the security panel's tables (some 15 s
    // after the page of tiles, which the walk spends on the pages above).
    {"window states",
     kBoth,
     {Do([](PageTour& t) { t.AwaitWindowIcon(); }, false), Bar(kWindowIcon)},
     {kOkText},
     "page of tiles"},
    // The call windows: the call that ends last, since the station is busy for a moment after.
    {"camera view", kBoth, {Key(STATION_KEY_MONITOR)}, {kBackText}},
    // The camera list's Surveillance watches the chosen camera in the manual-call window, which
    // takes the list's place.
    {"camera from the camera list",
     kBoth,
     {Monitored(Tap(kButtonX, kAdjustY)), Picture(kVideoX, kVideoY)},
     {Do([](PageTour& t) { t.HangUp(); })},
     "camera view",
     true},
    // The talk key watches the default outdoor station; the Keltix window talks at once.
    {"manual call",
     kBoth,
     {Monitored(Key(STATION_KEY_TALK), true), Picture(kVideoX, kVideoY)},
     {Do([](PageTour& t) { t.HangUp(); })}},
    // The call unit finds no camera to reply: the window says so.
    {"manual call without reply",
     kVallorn,
     {Answered(Key(STATION_KEY_TALK), kMonitorOrder, [](PageTour& t) { t.MonitorRefused(false); }), kAwaitOk},
     {kOkText, Key(STATION_KEY_TALK)}},
    // The call unit finds the bus busy, which the station then keeps for 5 s: the talk key only
    // says so, once the window that says it is closed.
    {"system busy",
     kVallorn,
     {Answered(Key(STATION_KEY_TALK), kMonitorOrder, [](PageTour& t) { t.MonitorRefused(true); }), kAwaitOk,
      kOkText, Key(STATION_KEY_TALK), Key(STATION_KEY_TALK)},
     {kOkText}},
    // Under Keltix the info icon turns the page of tiles into the START page, and back.
    {"START page", kKeltix, {Bar(kInfoIcon)}, {Bar(kInfoIcon)}},
    {"SOS answer", kKeltix, {Do([](PageTour& t) { t.CallForHelp(); })}, {kOkText}, "START page"},
    // No guard unit answers the call for help: the station gives up after its three calls.
    {"SOS failed",
     kKeltix,
     {Do([](PageTour& t) { t.CallForHelp(false); }), kAwaitOk},
     {kOkText},
     "START page"},
    {"intercom view", kKeltix, {Press(9006)}, {kBackText}, "START page"},
    {"actuators", kKeltix, {Press(9008)}, {kBackText}, "START page"},
    {"call to another flat",
     kKeltix,
     {Press(9006), Answered(Tap(698, 372), kMonitorOrder, [](PageTour& t) { t.FlatAnswers(); })},
     {Do([](PageTour& t) { t.HangUp(); })},
     "START page"},
    // The guard unit never answers: the station gives up after its three calls and says so, and
    // the talk key closes the window. Then it answers that it is busy, which the station keeps for
    // 5 s: the talk key only says so, once the window that says it is closed.
    {"call-out to the guard unit",
     kKeltix,
     {Press(9007), kAwaitOk},
     {kOkText, Key(STATION_KEY_TALK)},
     "START page"},
    {"system busy",
     kKeltix,
     {Answered(Press(9007), kMonitorOrder, [](PageTour& t) { t.GuardBusy(); }), kAwaitOk, kOkText,
      Key(STATION_KEY_TALK), Key(STATION_KEY_TALK)},
     {kOkText},
     "START page"},
    {"call from another flat", kKeltix, {Do([](PageTour& t) { t.FlatCalls(); })}, {Do([](PageTour& t) {
         t.FlatHangsUp();
     })}},
    {"incoming call",
     kBoth,
     {Do([](PageTour& t) { t.DoorCalls(); }), Picture(kVideoX, kVideoY)},
     {Do([](PageTour& t) { t.DoorHangsUp(); })}},
    // A download of a configuration of another version than the station knows, newer or older,
    // which the module leaves unfinished.
    {"newer configuration",
     kBoth,
     {Do([](PageTour& t) { t.DownloadOfVersion(1145); })},
     {PressText(kTextYes)}},
    {"older configuration",
     kBoth,
     {Do([](PageTour& t) { t.DownloadOfVersion(1143); })},
     {PressText(kTextYes)}},
    // The settings menu's factory reset: the language page opens and greets in the factory
    // language, where the tour's is chosen again; its OK closes the menu too. The reset's settings
    // stay for the last pages.
    {"reset done",
     kBoth,
     {kSettingsKey, Tap(kButtonX, 72), PressText(kTextYes), kResetDone},
     {kFactoryOk, kTourLanguage, Tap(kButtonX, kAdjustY)},
     nullptr,
     false,
     true},
    // The update question's Yes: the station gives way to the updater, whose window shows while
    // the update script works, then its outcome. Its OK reboots the unit.
    {"updater's window", kVallorn, UpdaterRoad(false), {}},
    {"updater's window", kKeltix, UpdaterRoad(true), {}},
    {"update completed",
     kBoth,
     {Do([](PageTour& t) { t.LetUpdateEnd(); }, false), kAwaitOk},
     {Do([](PageTour& t) { t.RebootFrom(kTextOk); })},
     "updater's window"},
    // Last, since it empties the user data: the test menu's clear all data, whose OK reboots the
    // unit. The station starts again as on its first start, with its language page.
    {"clear all data",
     kBoth,
     {Do([](PageTour& t) { t.PinCode("F29461"); }), Press(9522),
      Do([](PageTour& t) { t.AwaitControl(GetTextIn(t.slot(), kTextOk), true); })},
     {Do([](PageTour& t) { t.RebootFrom(kTextOk); })}},
    {"first-start language page", kBoth, {}, {Tap(698, 372)}},
    // The other brand's logos staged: the brand switch flashes them. Its OK reboots the unit, a
    // restart no page after it needs: the walk ends on its box.
    {"brand switch",
     kBoth,
     {Do([](PageTour& t) { t.PinCode("F29461"); }), Do([](PageTour& t) { t.StageBrandLogos(); }, false),
      Press(9524), kAwaitOk},
     {}},
};

// ---- what the tour found ----------------------------------------------------------------------------

bool HasLatinLetter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}
bool IsLanguageName(int id) {
    return id >= LANG_NAME_FIRST_ID && id < LANG_NAME_FIRST_ID + LANG_SLOT_COUNT;
}

// The table texts a shown text was made of: itself, or its lines, or the parts of a title
// ("SETTINGS > AUDIO"); empty when some part is none.
std::vector<int> TextIds(int slot, const std::string& text) {
    if (const int id = FindTextId(slot, text); id >= 0) return {id};
    for (const std::string_view separator : {"\n", " > "}) {
        std::vector<int> ids;
        std::size_t from = 0;
        for (std::size_t at; (at = text.find(separator, from)) != std::string::npos;
             from = at + separator.size())
            ids.push_back(FindTextId(slot, text.substr(from, at - from)));
        if (ids.empty()) continue;
        ids.push_back(FindTextId(slot, text.substr(from)));
        if (std::find(ids.begin(), ids.end(), -1) == ids.end()) return ids;
    }
    return {};
}

// A text as the findings name it: its ids ("389+391"), or the text itself when no table holds it.
std::string TextName(int slot, const std::string& text) {
    std::string name;
    for (const int id : TextIds(slot, text)) name += (name.empty() ? "" : "+") + std::to_string(id);
    if (!name.empty()) return name;
    std::string shown = text;
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    return '"' + shown + '"';
}

// What partly covers what: a control by class and id, a main window by its rectangle, a text by
// its name.
std::string WhatName(int slot, const std::string& what, const RECT& r) {
    if (what == "main") return "main@" + RectText(r);
    if (what.starts_with("text:")) return "text " + TextName(slot, what.substr(5));
    return what;
}

// A finding's key names it by the window it was drawn in, so that it is the same in every run
// that makes it, whichever page was walked when it was drawn; its detail names that page.
struct Finding {
    std::string key;
    std::string detail;
};

// The findings of the records drawn while a page was walked, in the language of `slot`.
std::vector<Finding> FindingsOf(const std::string& page, int slot, const DrawCheckRecords& records) {
    std::vector<Finding> out;
    for (const DrawnTextRecord& t : records.texts) {
        // A text cut by its box or window, broken within a word, or too close to its box's side.
        // One wholly outside its window is a list's row past the last it shows; a window's own
        // text that shows nowhere comes as "missing".
        const bool cut = t.fault == "wide" || t.fault == "tall" || t.fault == "outside";
        if (t.fault != "fits" && t.fault != "unseen")
            out.push_back({(cut ? "cut " + TextName(slot, t.text) + " " + t.fault
                                : t.fault + " " + TextName(slot, t.text)) +
                               " in " + t.window + " of main " + t.main,
                           page + ": box " + (t.hasBox ? RectText(t.box) : "-") + ", needed " +
                               std::to_string(t.needed.cx) + "x" + std::to_string(t.needed.cy) + ", ink " +
                               RectText(t.ink) + ": \"" + t.text + "\""});
        if (slot == LANG_SLOT_ENGLISH || !HasLatinLetter(t.text)) continue;
        // Shown in English: the language's own text is the English one, or it is none of its texts.
        const auto own = TextIds(slot, t.text);
        std::vector<int> english;
        if (own.empty()) english = TextIds(LANG_SLOT_ENGLISH, t.text);
        for (const int id : own)
            if (std::string_view(GetTextIn(slot, id)) == GetTextIn(LANG_SLOT_ENGLISH, id))
                english.push_back(id);
        for (const int id : english)
            if (!IsLanguageName(id) && HasLatinLetter(GetTextIn(LANG_SLOT_ENGLISH, id)))
                out.push_back({"english " + std::to_string(id), page + ": \"" + t.text + "\""});
    }
    for (const auto& [kind, pairs] : {std::pair{"overlap ", &records.overlaps}, {"near ", &records.nears}})
        for (const OverlapRecord& o : *pairs) {
            std::string a = WhatName(slot, o.what[0], o.rect[0]), b = WhatName(slot, o.what[1], o.rect[1]);
            if (b < a) std::swap(a, b);
            // Two main windows are the same finding whichever of them was painting.
            const bool mains = a.starts_with("main@") && b.starts_with("main@");
            out.push_back({kind + a + " / " + b + (mains ? "" : " in main " + o.main),
                           page + ": " + RectText(o.rect[0]) + " and " + RectText(o.rect[1])});
        }
    for (const MissingRecord& m : records.missing)
        out.push_back({"missing " + TextName(slot, m.text) + " in " + m.window + " of main " + m.main,
                       page + ": " + RectText(m.rect) + ": \"" + m.text + "\""});
    for (const SizesRecord& s : records.sizes) {
        std::string a = "text " + TextName(slot, s.text[0]), b = "text " + TextName(slot, s.text[1]);
        if (b < a) std::swap(a, b);
        out.push_back({"sizes " + a + " / " + b + " in main " + s.main,
                       page + ": " + std::to_string(s.size[0]) + " px at " + RectText(s.ink[0]) + ", " +
                           std::to_string(s.size[1]) + " px at " + RectText(s.ink[1])});
    }
    return out;
}

// The known findings of a run: lines "<V|K> <language code|*> <finding>" of page_tour_known.txt,
// '#' starting a comment. A "*" finding is made in every language of its protocol. A finding
// written "? <finding>" may come or not: it depends on when the station draws it.
struct Known {
    std::set<std::string> sure, maybe;
};
Known KnownFindings(bool keltix, const std::string& code) {
    Known known;
    std::ifstream in(std::string(TOUR_DIR) + "/page_tour_known.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string protocol, language, finding;
        words >> protocol >> language;
        std::getline(words >> std::ws, finding);
        if (protocol != (keltix ? "K" : "V") || (language != "*" && language != code)) continue;
        if (code == "en" && (finding.starts_with("english ") || finding.starts_with("? english "))) continue;
        if (finding.starts_with("? "))
            known.maybe.insert(finding.substr(2));
        else
            known.sure.insert(finding);
    }
    return known;
}

// What a run is faulted for: the findings its known list lacks, and for a whole walk the known
// findings it no longer makes (a partial walk cannot tell those of the pages it skipped).
std::vector<std::string> Faults(const std::vector<Finding>& found, const Known& known, bool partial,
                                const std::string& run) {
    std::vector<std::string> out;
    std::set<std::string> keys;
    for (const Finding& f : found)
        if (keys.insert(f.key).second && !known.sure.contains(f.key) && !known.maybe.contains(f.key))
            out.push_back("new: " + run + f.key + "\n    " + f.detail);
    if (partial) return out;
    for (const std::string& k : known.sure)
        if (!keys.contains(k)) out.push_back("no longer found (take it off the known list): " + run + k);
    return out;
}

TEST_P(PageTour, EveryPageShowsItsTextsWhole) {
    std::vector<Finding> found;
    std::vector<const TourPage*> open;  // the pages on the way to the one shown
    const auto closeTop = [&] {
        KeepShown(*open.back());
        if (HasFatalFailure()) return;
        Walk(*open.back(), open.back()->close, "road back");
        // A page in the factory language is left through the language page, where the tour's is
        // chosen again: what the station draws on the way (the status bar's day among it) is in
        // either language, and is not judged; each page it shows is, where the tour opens it.
        if (open.back()->factoryLanguage) ReadDrawCheck(root_.path("sim/drawcheck.tsv"), drawRead_);
        open.pop_back();
    };
    // VALLORN_TOUR_ONLY=<part of a name>,... walks those pages alone (and the pages on their way),
    // and judges only what they show: the known findings of the pages it skips are not missed.
    const bool partial = std::getenv("VALLORN_TOUR_ONLY") != nullptr;
    std::set<std::string_view> only;
    const auto wanted = [](std::string_view name) {
        std::istringstream parts(std::getenv("VALLORN_TOUR_ONLY"));
        for (std::string part; std::getline(parts, part, ',');)
            if (name.find(part) != std::string_view::npos) return true;
        return false;
    };
    if (partial)
        for (auto it = kPages.rbegin(); it != kPages.rend(); ++it)
            if (wanted(it->name) || only.contains(it->name)) {
                only.insert(it->name);
                if (it->from != nullptr) only.insert(it->from);
            }
    for (const TourPage& page : kPages) {
        if (!(page.protocols & (keltix() ? kKeltix : kVallorn))) continue;
        if (partial && !only.contains(page.name)) continue;
        while (!open.empty() && (page.from == nullptr || open.back()->name != std::string_view(page.from))) {
            closeTop();
            if (HasFatalFailure()) return;
        }
        ASSERT_EQ(open.empty(), page.from == nullptr) << page.name << ": no " << page.from << " before it";
        if (!open.empty()) KeepShown(*open.back());
        if (HasFatalFailure()) return;
        Walk(page, page.open, "road there");
        if (HasFatalFailure()) return;
        NoteTop();
        if (page.takesAll) open.clear();
        if (std::find(std::begin(kPictureSlots), std::end(kPictureSlots), slot()) != std::end(kPictureSlots))
            ExpectPicture(page);
        KeepPicture(page);
        const auto records = ReadDrawCheck(root_.path("sim/drawcheck.tsv"), drawRead_);
        for (auto& f : FindingsOf(page.name, page.factoryLanguage ? FactorySlot() : slot(), records))
            found.push_back(std::move(f));
        open.push_back(&page);
    }
    while (!open.empty() && !HasFatalFailure()) closeTop();
    if (HasFatalFailure()) return;
    // Every finding, known or not, for whoever mends them; a partial walk's list beside the whole
    // walk's, which the known list is made from.
    const std::string code = CodeOf(slot()), run = std::string(keltix() ? "K " : "V ") + code + " ";
    std::ofstream list(RunName() + (partial ? ".found-only" : ".found"));
    std::set<std::string> keys;
    for (const Finding& f : found)
        if (keys.insert(f.key).second) list << run << f.key << "\n    " << f.detail << "\n";
    for (const std::string& fault : Faults(found, KnownFindings(keltix(), code), partial, run))
        ADD_FAILURE() << fault;
    // A language whose hyphenation patterns are missing or damaged breaks its words elsewhere.
    const std::string& said = app_->output();
    if (const std::size_t at = said.find("text: the hyphenation patterns"); at != std::string::npos)
        ADD_FAILURE() << said.substr(at, said.find('\n', at) - at);
}

TEST(PageTourJudgement, APartialWalkMissesNoKnownFindingOfThePagesItSkipped) {
    const Known known{{"cut 12 wide in static#3 of main 0,0,800,420", "english 77"}, {}};
    const std::vector<Finding> found = {{"english 77", "date menu: \"Date\""}};
    EXPECT_EQ(Faults(found, known, true, "V de "), std::vector<std::string>{});
    EXPECT_EQ(Faults(found, known, false, "V de "),
              std::vector<std::string>{"no longer found (take it off the known list): V de cut 12 wide in "
                                       "static#3 of main 0,0,800,420"});
    const std::vector<Finding> more = {{"overlap static#1 / static#2 in main 0,0,800,420", "date menu: ..."}};
    EXPECT_EQ(Faults(more, known, true, "V de ").size(), 1u) << "a partial walk still judges its own pages";
}

std::vector<TourParam> Tours() {
    const auto walked = [](int slot) {
#ifdef TOUR_PICTURE_LANGUAGES_ONLY
        return std::find(std::begin(kPictureSlots), std::end(kPictureSlots), slot) != std::end(kPictureSlots);
#else
        return slot >= 0;
#endif
    };
    std::vector<TourParam> tours;
    for (const Language& l : kLanguages)
        if (walked(l.slot)) tours.push_back({false, l.slot});
    for (const int slot : kKeltixLanguageSlots)
        if (walked(slot)) tours.push_back({true, slot});
    return tours;
}

INSTANTIATE_TEST_SUITE_P(Languages, PageTour, testing::ValuesIn(Tours()), [](const auto& info) {
    return std::string(info.param.keltix ? "Keltix_" : "Vallorn_") + CodeOf(info.param.slot);
});

}  // namespace

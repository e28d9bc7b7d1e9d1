// The VOICE MESSAGE and BLACKLIST pages end to end on a Keltix station: opened from the settings
// menu (and the status bar's message menu), worked with taps on the touch FIFO; the stored files,
// the recording, what the loudspeaker played, the mixer, the bus and the screen show the result.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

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
constexpr std::uint32_t kPageColour = 0xFF0E1632;  // RGB(14, 22, 50) as the screenshot holds it
constexpr int kRowY0 = 82 + 32;                    // the middle of the list's first row
constexpr int kRowHeight = 64;

// Buttons of the right-hand column, by their row (0 at y 42).
constexpr int ButtonY(int row) {
    return 72 + 75 * row;
}
constexpr int kButtonX = 698;
// The message box's two buttons (the left one, the right one), and a point of its title band.
constexpr POINT kBoxLeft{300, 233}, kBoxRight{500, 233}, kBoxBand{187, 32};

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

class RecordPages : public StationOnBus {
protected:
    RecordPages() : StationOnBus(true) {}
    // The settings key until the desktop runs the menu (the first press may only wake the screen).
    void OpenSettings() {
        const std::string granted = "[desktop] msg=4059 wParam=" + std::to_string(WINFUNC_SETTINGS) + " ";
        for (int i = 0; i < 3 && !Said(granted, 500ms); ++i) Key(STATION_KEY_SETTINGS);
        ASSERT_TRUE(Said(granted, 1s)) << app_->output();
        std::this_thread::sleep_for(500ms);
    }
    void TapRow(int row) { Tap(300, kRowY0 + kRowHeight * row); }
    void TapButton(int row) { Tap(kButtonX, ButtonY(row)); }
    // The screen once a message box is over the page; then its button tapped.
    Screenshot WaitBox() {
        return ShotWhen([](const Screenshot& s) {
            return s.width == 800 && s.at(kBoxBand.x, kBoxBand.y) != kPageColour;
        });
    }
    bool BoxShown() { return WaitBox().width == 800; }
    void Answer(POINT button) { Tap(button.x, button.y); }
    std::string RefDir() const { return std::string(RECORD_PAGES_REF_DIR) + "/"; }
    // The file as it is once `want` holds for it, or after the wait.
    std::string FileWhen(const char* path, const std::function<bool(const std::string&)>& want) {
        std::string now = root_.read(path);
        for (int i = 0; i < 50 && !want(now); ++i) {
            std::this_thread::sleep_for(100ms);
            now = root_.read(path);
        }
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
constexpr ToneSpec kVisitorTone{8000, 1, 2.0, 500, 0.5};

class VoicePages : public RecordPages {
protected:
    // Three messages, newest first: the absence message (Local, heard), an Outdoor Station
    // message not yet heard, a heard Local one; the middle one's recording a tone of 2 s.
    void SetUp() override {
        root_.write(std::string(kVoiceDir) + "a.g711", G711Bytes({16000, 1, 1.0, 440, 0.5}));
        root_.write(std::string(kVoiceDir) + "b.g711", G711Bytes({16000, 1, 2.0, 500, 0.5}));
        root_.write(std::string(kVoiceDir) + "c.g711", G711Bytes({16000, 1, 1.0, 440, 0.5}));
        root_.write(kVoiceList, VoiceRecord(1, 1, 0, kWednesday, 1000, std::string(kVoiceDir) + "a.g711") +
                                    VoiceRecord(0, 0, 1, kTuesday, 2000, std::string(kVoiceDir) + "b.g711") +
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
    TapButton(0);  // Record a New Message
    ShotLike(RefDir() + "voice_record", Page, kPageHeight, 600);
    TapButton(3);  // Back
    TapRow(1);
    TapButton(4);  // Listen
    ShotLike(RefDir() + "voice_listen", Page, kPageHeight, 900);
}

}  // namespace recordpagese2e

// The AUDIO SETTINGS page in process: what its boxes offer, what OK stores under each protocol,
// and the previews on the simulated loudspeaker.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cfgResource.h"
#include "main.h"
#include "mediainterface.h"
#include "setting_pages_fixture.h"
#include "sim_sound.h"
#include "sound_files.h"
#include "systemConfig.h"
#include "volume_setting.h"
#include "wait_bound.h"
#include "zel_checkbutton_basic.h"
#include "zel_selectbox_basic.h"
#include "zel_spinbutton_basic.h"

using settingstest::SettingPages;

namespace audio_page_test {

constexpr int kUp = 1, kDown = 0;
// How long a tone's file plays.
double ToneSeconds(int tone) {
    return ReadPlayedSound(GetRingToneFilePath(tone)).Seconds();
}
// The player's thread runs on the real clock.
bool SoundEnds(std::chrono::milliseconds bound) {
    return WaitFor([] { return GetPlayChannel() == -1; }, bound);
}

class AudioPage : public SettingPages {
protected:
    void SetUp() override {
        SettingPages::SetUp();
        RegisterZELSpinButtonControl();
        ASSERT_EQ(ABS_Media_Init(), 0);
        ASSERT_EQ(SetRingVolume(3), 1);
        ASSERT_EQ(SetTouchToneStatus(0), 1);  // only the previews sound
    }
    void TearDown() override {
        CheckIfhaveAudioPlay();
        ABS_Media_DeInit();
        UnregisterZELSpinButtonControl();
        SettingPages::TearDown();
        SetSystemProtocol(0);
    }
    // Runs the page with the script inside it; the page is closed afterwards when still open.
    void RunPage(const std::function<void(HWND)>& script) {
        Then([&] {
            const HWND page = WLFindWindowByID(IDW_VOLUMESETTING);
            Hold(100);  // past the opening tap's tone
            script(page);
            Settle();
            if (WLFindWindowByID(IDW_VOLUMESETTING) != 0) SendMessage(page, MSG_CLOSE, 0, 0);
        });
        VolumeSetting(page, 0, 0);
        Settle();
    }
    // A tone chosen in a box as a tap on its list does it.
    static void Choose(HWND page, int id, int tone) {
        const HWND box = GetDlgItem(page, id);
        SendMessage(box, MSG_SB_SETCURSEL, 0, tone);
        GetNotificationCallback(box)(box, id, ZELSBN_SELCHANGED, 0);
    }
    static PlayedSound Speaker() { return ReadPlayedSound(controlstest::Root().path("sim/speaker.wav")); }
    static void ClearSpeaker() { std::filesystem::remove(controlstest::Root().path("sim/speaker.wav")); }
};

// Every ring-tone box offers "Ring Tone 1" to "Ring Tone 5", though the stock limits let the
// door, other-door and keeper settings store more.
TEST_F(AudioPage, EveryToneBoxOffersTheFiveToneTexts) {
    struct Case {
        int protocol;
        std::vector<int> boxes;  // the tone boxes that exist
    };
    const std::vector<int> five{274, 275, 276, 277, 278};
    for (const Case& c : {Case{1, {IDC_AUDIO_DOOR, IDC_AUDIO_OTHERS, IDC_AUDIO_APARTMENT, IDC_AUDIO_KEEPER}},
                          Case{0, {IDC_AUDIO_DOOR, IDC_AUDIO_OTHERS, IDC_AUDIO_APARTMENT}}}) {
        SetSystemProtocol(c.protocol);
        std::vector<std::vector<int>> items;
        bool keeper = false;
        RunPage([&](HWND page) {
            for (const int id : c.boxes) items.push_back(SelectBoxItems(page, id));
            keeper = GetDlgItem(page, IDC_AUDIO_KEEPER) != 0 || GetDlgItem(page, IDC_AUDIO_KEEPER_LABEL) != 0;
        });
        EXPECT_EQ(items, std::vector<std::vector<int>>(c.boxes.size(), five)) << "protocol " << c.protocol;
        EXPECT_EQ(keeper, c.protocol == 1);
    }
}

TEST_F(AudioPage, OkStoresEveryControlAndVallornLeavesTheKeeperTone) {
    struct Case {
        int protocol;
        std::vector<int> tones;  // door, others, apartment, keeper
        int volumeClicks;        // up (positive) or down
        int repeat, feedback;
        int muteHour, muteMinute;
        int keeperStored;
    };
    const Case cases[] = {
        {1, {4, 3, 4, 2}, +2, 1, 0, 1, 30, 2},  // the last tone of each box
        {1, {0, 0, 0, 0}, -5, 0, 1, 0, 0, 0},   // not muted: 00:00 is taken
        {0, {3, 2, 1, 0}, -1, 1, 1, 2, 5, 4},   // the keeper tone stays as stored
    };
    for (const Case& c : cases) {
        SetSystemProtocol(c.protocol);
        ASSERT_EQ(SetDoorkeeperRingToneVal(4), 1);
        ASSERT_EQ(SetRingVolume(3), 1);
        RunPage([&](HWND page) {
            const int ids[] = {IDC_AUDIO_DOOR, IDC_AUDIO_OTHERS, IDC_AUDIO_APARTMENT, IDC_AUDIO_KEEPER};
            for (std::size_t i = 0; i < c.tones.size(); ++i)
                if (GetDlgItem(page, ids[i]) != 0)
                    SendDlgItemMessage(page, ids[i], MSG_SB_SETCURSEL, 0, c.tones[i]);
            for (int n = 0; n < std::abs(c.volumeClicks); ++n) {
                SetSPBClickBtn(page, IDC_AUDIO_VOLUME, c.volumeClicks > 0 ? kUp : kDown);
                Hold(50);
            }
            SetCBCheckStatus(page, IDC_AUDIO_REPEAT, c.repeat);
            SetCBCheckStatus(page, IDC_AUDIO_FEEDBACK, c.feedback);
            DATE_TIME_S mute{};
            mute.u16Hour = static_cast<std::uint16_t>(c.muteHour);
            mute.u16Minute = static_cast<std::uint16_t>(c.muteMinute);
            SetSPBTime(page, IDC_AUDIO_MUTE, &mute);
            SendMessage(page, MSG_COMMAND, IDC_AUDIO_OK, 0);
        });
        const std::string label = "protocol " + std::to_string(c.protocol);
        EXPECT_EQ(WLFindWindowByID(IDW_VOLUMESETTING), 0) << label;
        EXPECT_EQ(GetBuildRingToneVal(), c.tones[0]) << label;
        EXPECT_EQ(GetPerimeterRingToneVal(), c.tones[1]) << label;
        EXPECT_EQ(GetSecondCallRingToneVal(), c.tones[2]) << label;
        EXPECT_EQ(GetDoorkeeperRingToneVal(), c.keeperStored) << label;
        EXPECT_EQ(GetRingVolume(), std::clamp(3 + c.volumeClicks, 1, 5)) << label;
        EXPECT_EQ(GetRingtoneRepeatStatus(), c.repeat) << label;
        EXPECT_EQ(GetTouchToneStatus(), c.feedback) << label;
        EXPECT_EQ(GetMuteTimerMinutes(), c.muteHour * 60 + c.muteMinute) << label;
    }
}

// The boxes' lists open downwards over the volume, mute timer and check boxes made after them: a
// tap on a tone's row chooses it, whatever control lies under the row, and OK stores it.
TEST_F(AudioPage, EveryToneOfBothDoorListsIsChosenByATapOnItsRow) {
    struct Box {
        int id, x;
        int (*stored)();
    };
    constexpr int kBoxBottom = 127, kRow = 55;
    for (const Box& box : {Box{IDC_AUDIO_DOOR, 100, GetBuildRingToneVal},
                           Box{IDC_AUDIO_OTHERS, 300, GetPerimeterRingToneVal}}) {
        for (int tone = 4; tone >= 0; --tone) {
            ASSERT_EQ(SetBuildRingToneVal(tone == 0 ? 1 : 0), 1);
            ASSERT_EQ(SetPerimeterRingToneVal(tone == 0 ? 1 : 0), 1);
            int repeat = -1, feedback = -1;
            bool shown = false, onPage = false;
            std::vector<std::uint32_t> before, after;  // what the list covers while open
            RunPage([&](HWND page) {
                const auto under = [&] { return guitest::GuiPlanePixels(box.x - 90, kBoxBottom, 180, 280); };
                before = under();
                Tap(box.x, 100);
                Hold(150);
                const HWND list = GetDlgItem(page, box.id);
                shown = OpenListShows(list);
                RECT open{}, whole{};
                GetWindowRect(list, &open);
                GetClientRect(page, &whole);
                onPage = open.top >= whole.top && open.bottom <= whole.bottom;
                Tap(box.x, open.top + kRow * (tone + 1) + kRow / 2);
                Hold(150);
                after = under();
                repeat = GetCBCheckStatus(page, IDC_AUDIO_REPEAT);
                feedback = GetCBCheckStatus(page, IDC_AUDIO_FEEDBACK);
                SendMessage(page, MSG_COMMAND, IDC_AUDIO_OK, 0);
            });
            EXPECT_TRUE(shown) << "box " << box.id << ": the open list lies on top";
            EXPECT_TRUE(onPage) << "box " << box.id << ": every row of the open list lies on the page";
            EXPECT_TRUE(before == after) << "box " << box.id << ": what the list covered shows again";
            EXPECT_EQ(box.stored(), tone) << "box " << box.id << " tone " << tone;
            EXPECT_EQ(repeat, GetRingtoneRepeatStatus()) << "the check box under the list is not touched";
            EXPECT_EQ(feedback, 0);
        }
    }
}

// The page opens while the opening tap's tone is held off: that hold is not the stored switch.
TEST_F(AudioPage, TouchFeedbackOnStaysOnThroughAVolumeChangeAndOk) {
    ASSERT_EQ(SetTouchToneStatus(1), 1);
    int shown = -1;
    RunPage([&](HWND page) {
        shown = GetCBCheckStatus(page, IDC_AUDIO_FEEDBACK);
        SetSPBClickBtn(page, IDC_AUDIO_VOLUME, kUp);
        Hold(50);
        SendMessage(page, MSG_COMMAND, IDC_AUDIO_OK, 0);
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(GetRingVolume(), 4);
    EXPECT_EQ(GetTouchToneStatus(), 1);
    EXPECT_NE(controlstest::Root().read("/usr/app/system.cfg").find("TouchFeedback=1"), std::string::npos);
}

TEST_F(AudioPage, BackStoresNothing) {
    ASSERT_EQ(SetBuildRingToneVal(1), 1);
    RunPage([&](HWND page) {
        SendDlgItemMessage(page, IDC_AUDIO_DOOR, MSG_SB_SETCURSEL, 0, 3);
        SetSPBClickBtn(page, IDC_AUDIO_VOLUME, kUp);
        Hold(50);
        SendMessage(page, MSG_COMMAND, IDC_AUDIO_BACK, 0);
    });
    EXPECT_EQ(GetBuildRingToneVal(), 1);
    EXPECT_EQ(GetRingVolume(), 3);
}

// Quick volume changes give one preview of the default-door tone, 400 ms after the last, at the
// new volume; closing the page cuts it.
TEST_F(AudioPage, VolumeChangesPreviewTheDoorToneOnceAndClosingStopsIt) {
    ASSERT_EQ(SetBuildRingToneVal(2), 1);
    bool playedEarly = true, playing = false, sounded = false;
    int priority = 0, streamsBefore = 0;
    RunPage([&](HWND page) {
        streamsBefore = SimSpeakerPlayed().streams;
        for (const int button : {kUp, kDown, kUp}) {
            SetSPBClickBtn(page, IDC_AUDIO_VOLUME, button);
            Hold(100);
        }
        Hold(250);  // 350 ms after the last release
        playedEarly = GetPlayChannel() != -1 || SimSpeakerPlayed().streams != streamsBefore;
        Hold(100);
        playing = GetPlayChannel() != -1;
        priority = GetPlayAudioPriority();
        // The page is closed once the preview sounds.
        sounded = WaitFor(
            [&] {
                const SimSpeakerRecord r = SimSpeakerPlayed();
                return r.streams != streamsBefore && r.frames > 0;
            },
            std::chrono::seconds(2));
        SendMessage(page, MSG_CLOSE, 0, 0);
    });
    EXPECT_FALSE(playedEarly);
    EXPECT_TRUE(playing);
    EXPECT_EQ(priority, PLAY_PRIO_PREVIEW);
    EXPECT_TRUE(sounded) << "the preview was played";
    EXPECT_TRUE(SoundEnds(std::chrono::seconds(1))) << "closing stops it";
    const SimSpeakerRecord played = SimSpeakerPlayed();
    EXPECT_GT(played.streams, streamsBefore);
    EXPECT_GT(played.frames, 0u);
    EXPECT_LT(played.Seconds(), ToneSeconds(2) - 0.3) << "cut before its end";
    EXPECT_EQ(GetRingVolume(), 3) << "a preview stores nothing";
}

TEST_F(AudioPage, AChosenTonePlaysOnceAtTheStoredVolume) {
    RunPage([&](HWND page) {
        ClearSpeaker();
        Choose(page, IDC_AUDIO_APARTMENT, 4);
        EXPECT_EQ(GetPlayAudioPriority(), PLAY_PRIO_PREVIEW);
        Choose(page, IDC_AUDIO_OTHERS, 1);  // cuts the first
        EXPECT_TRUE(SoundEnds(std::chrono::seconds(5)));
    });
    const PlayedSound played = Speaker();
    ASSERT_TRUE(played.valid);
    EXPECT_NEAR(played.Seconds(), ToneSeconds(1), 0.1) << "the second tone, played once";
}

}  // namespace audio_page_test

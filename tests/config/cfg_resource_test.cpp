// Tone paths and skin keys.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cfg_fixture.h"
#include "onCfgFile.h"
#include "osa_dir.h"

// The ring folder is deleted before the first lookup, so the directory check at the end proves
// that the calls in between create it again and do not just find an old one.
TEST_F(CfgTest, ToneIndexesMapToFilesOfTheRingFolder) {
    std::filesystem::remove_all(App("ring"));
    struct Case {
        int tone;
        const char* file;
    };
    // Indexes 0 to 5 and a scattered set from 100 to 110 have their own files. The fallback rows
    // probe the edges and holes: -1 below the first run, 6 just past it, 101 and 103 inside the
    // second, 111 and 112 beyond it.
    const Case cases[] = {
        {0, "Tinkerbell.wav"},
        {1, "Gong.wav"},
        {2, "Echo.wav"},
        {3, "Xylophon.wav"},
        {4, "SoundLogo.wav"},
        {5, "ringtone1.wav"},
        {100, "OpenDoor.wav"},
        {102, "Snapshot.wav"},
        {104, "doorbell.wav"},
        {105, "message_master_mono.wav"},
        {106, "AlarmClock.wav"},
        {107, "01_notice_master_stereo.wav"},
        {108, "02b_warn_master_stereo.wav"},
        {109, "ringback_Du.wav"},
        {110, "Alarm.wav"},
        // Indexes without a file of their own ring with the default tone.
        {-1, "Tinkerbell.wav"},
        {112, "Tinkerbell.wav"},
        {6, "Tinkerbell.wav"},
        {101, "Tinkerbell.wav"},
        {103, "Tinkerbell.wav"},
        {111, "Tinkerbell.wav"},
    };
    const std::string ring = std::string(OSA_GetWorkDir()) + "ring/";
    EXPECT_EQ(ring, Root().dir() + "/usr/app/ring/");
    // One side is a std::string, so the texts are compared and not the pointers. Tone 104, for
    // instance, must give the ring folder followed by doorbell.wav.
    for (const auto& c : cases) EXPECT_EQ(GetRingToneFilePath(c.tone), ring + c.file) << c.tone;
    EXPECT_TRUE(std::filesystem::is_directory(App("ring")));
}

TEST_F(CfgTest, EachRingKindRingsWithItsOwnSetting) {
    CfgInit();
    ASSERT_EQ(SetBuildRingToneVal(1), 1);
    ASSERT_EQ(SetPerimeterRingToneVal(2), 1);
    ASSERT_EQ(SetDoorkeeperRingToneVal(3), 1);
    ASSERT_EQ(SetOutercomRingToneVal(4), 1);
    ASSERT_EQ(SetSecondCallRingToneVal(2), 1);
    ASSERT_EQ(SetIntercomRingToneVal(5), 1);
    ASSERT_EQ(SetCallRingToneVal(3), 1);  // no ring kind uses it
    struct Case {
        unsigned int kind;
        int tone;
    };
    // A kind is resolved in two steps, first to its stored tone index and then to that tone's
    // file. RING_KIND_INTERCOM holds 5 and so gives ringtone1.wav. Kinds 4, 7 and ~0u have no
    // setting and fall back to tone 0.
    const Case cases[] = {{RING_KIND_BUILD, 1},
                          {RING_KIND_PERIMETER, 2},
                          {RING_KIND_MANAGER, 3},
                          {RING_KIND_OUTERCOM, 4},
                          {4, 0},
                          {RING_KIND_SECONDCALL, 2},
                          {RING_KIND_INTERCOM, 5},
                          {7, 0},
                          {~0u, 0}};
    for (const auto& c : cases) {
        char path[256];
        // The buffer starts full of 'x' with no terminator, so the string comparison below passes
        // only if the call writes its own NUL after the path.
        std::memset(path, 'x', sizeof path);
        // Success is 0 here and a null buffer gives -1, unlike the setters above, where 1 means
        // success.
        ASSERT_EQ(GetCallRingToneFilePath(c.kind, path), 0);
        EXPECT_EQ(std::string(path), std::string(GetRingToneFilePath(c.tone))) << c.kind;
    }
    EXPECT_EQ(GetCallRingToneFilePath(0, nullptr), -1);
}

TEST_F(CfgTest, ToneAndKeyBuffersAreNotSharedBetweenThreads) {
    std::vector<std::thread> threads;
    // Each thread counts mismatches in its own element, so the counters need no lock. The
    // assertions stay on the main thread.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The loop variable must be captured by value because it changes while the threads run.
        // The counters can be captured by reference because they outlive the joins.
        threads.emplace_back([t, &wrong] {
            const int tone = t + 1;
            // The expected path is copied into a string, since a kept pointer would follow
            // whatever a later call puts in the buffer.
            const std::string want = GetRingToneFilePath(tone);
            const std::string key = "k" + std::to_string(t);
            for (int i = 0; i < 2000; ++i) {
                const char* path = GetRingToneFilePath(tone);
                const char* name = GetStyleKeyName(key.c_str(), t);
                // Both pointers are compared as text after both calls. Thread 1 asks for tone 2
                // and key "k1" with style 1, so it must keep seeing Echo.wav and "k11" while the
                // others ask for different ones.
                if (want != path || key + std::to_string(t) != name) ++wrong[t];
            }
        });
    }
    // The counters may be read only after every join. A thread still joinable when the vector is
    // destroyed would also end the program.
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << t;
}

TEST(StyleKeyName, AppendsTheStyleDigit) {
    EXPECT_STREQ(GetStyleKeyName("bt_bgbmpfile", 0), "bt_bgbmpfile0");
    EXPECT_STREQ(GetStyleKeyName("bt_bgbmpfile", 1), "bt_bgbmpfile1");
    const char* a = GetStyleKeyName("lt_bgcolor", 2);
    EXPECT_STREQ(a, "lt_bgcolor2");
    EXPECT_EQ(GetStyleKeyName("x", 0), a);  // one buffer, overwritten
    EXPECT_EQ(GetStyleKeyName(nullptr, 1), nullptr);
    // The result holds at most 255 characters, so a name of 300 loses its tail and the style digit
    // with it.
    EXPECT_STREQ(GetStyleKeyName(std::string(300, 'k').c_str(), 1), std::string(255, 'k').c_str());
}

TEST_F(CfgTest, SkinKeysAreReadFromDefaultCfg) {
    char buf[16];
    std::strcpy(buf, "kept");
    EXPECT_EQ(GetValueFromDefaultCfg("BUTTON", "bt_bgbmpfile0", buf, sizeof buf), 0);  // no file
    EXPECT_STREQ(buf, "kept");
    Write("default.cfg", "[BUTTON]\nbt_bgbmpfile0=res/a.png\nbt_long=0123456789abcdefXYZ\n");
    // Section and key are found whatever their case: the file spells them BUTTON and
    // bt_bgbmpfile0.
    EXPECT_EQ(GetValueFromDefaultCfg("button", "BT_BGBMPFILE0", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "res/a.png");
    EXPECT_EQ(GetValueFromDefaultCfg("BUTTON", "bt_long", buf, sizeof buf), 1);
    // The value has 19 characters and the buffer 16 bytes, so 15 characters and the terminator
    // fit. A cut value still counts as found and returns 1.
    EXPECT_STREQ(buf, "0123456789abcde");
    std::strcpy(buf, "kept");
    struct Case {
        const char *section, *key;
        char* buf;
        int len;
    };
    // Each row breaks one condition: an unknown, null or empty name, no buffer, or no length. All
    // return 0, and the check after the loop shows that the buffer still holds "kept".
    const Case refused[] = {{"BUTTON", "missing", buf, 16},
                            {"NOPE", "bt_bgbmpfile0", buf, 16},
                            {nullptr, "k", buf, 16},
                            {"", "k", buf, 16},
                            {"BUTTON", nullptr, buf, 16},
                            {"BUTTON", "", buf, 16},
                            {"BUTTON", "bt_bgbmpfile0", nullptr, 16},
                            {"BUTTON", "bt_bgbmpfile0", buf, 0}};
    for (const auto& c : refused) EXPECT_EQ(GetValueFromDefaultCfg(c.section, c.key, c.buf, c.len), 0);
    EXPECT_STREQ(buf, "kept");
    EXPECT_EQ(SetValueToDefaultCfg("BUTTON", "bt_new0", "1"), 1);
    EXPECT_EQ(SetValueToDefaultCfg("BUTTON", "", "1"), 0);
    EXPECT_EQ(GetValueFromDefaultCfg("BUTTON", "bt_new0", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "1");
}

TEST_F(CfgTest, ShippedSkinsHaveEveryKindInEveryStyle) {
    const std::string shipped = ReadText(std::string(VALLORN_SOURCE_DIR) + "/config/default.cfg");
    {
        TempRoot fresh;  // a device root gets its own copy
        EXPECT_EQ(ReadText(fresh.path("/usr/app/default.cfg")), shipped);
    }
    Write("default.cfg", shipped);
    struct Case {
        const char *section, *key;
    };
    // Keys are listed without their style digit, which the loop appends. "bl_midbmpfile44" is
    // therefore looked up as bl_midbmpfile440, 441 and 442, and a key that already ends in digits
    // must not be shortened here.
    const Case styled[] = {
        {"BUTTON", "bt_bgbmpfile"},
        {"BUTTON", "bt_textcolordis"},
        {"CHECKBUTTON", "cb_enableselfile"},
        {"RADIOBUTTON", "rb_iconandtextdis"},
        {"NOTE", "note_leftfile"},
        {"EXPANDEDLISTVIEW", "exlv_lineshadow_color"},
        {"LISTVIEW", "spb_bgcolordis"},
        {"SCROLLBAR", "scb_bottombmpfiledis"},
        {"SELECTBOX", "sb_seplinecolordis"},
        {"SOFTKEYBOARDEX", "skb_space"},
        {"SOFTKEYBOARD", "skb_okfile"},
        {"SLIDER", "slider_textcolordis"},
        {"SPINBUTTON", "pb_textcolordis"},
        {"MESSAGEBOX", "msb_recordinfobmp"},
        {"PINCODE", "pin_maxpasswordnum"},
        {"PROGRESSBAR", "pb_fullcolordis"},
        {"LIGHT", "lt_midbmpfile_dis_13"},
        {"DIMMER", "dm_midbmpfile_group_def"},
        {"BLIND", "bl_midbmpfile44"},
        {"BLIND", "bl_midbmpfile_err4"},
        {"SCENE", "sc_midbmpfile_act_30"},
        {"RTC", "rtc_bottomhigh"},
        {"FAN", "fan_midbmp_dis"},
        {"HUE", "hue_saveokbmpfile"},
        {"FORCE", "fo_midbmpfile43"},
        {"FORCE", "fo_midbmp_OFF_deact4"},
        {"ARM", "arm_midbmpfile_notitymodedef"},
        {"SONOS", "sonos_rightarrow_file"},
        {"VRX", "vrx_antifreezefile"},
        {"WIGHT_GOODS", "wg_midbmpfile_open_9"},
    };
    for (const auto& c : styled)
        for (int style = 0; style < 3; ++style) {
            // Zeroed for each lookup, so a missing key leaves an empty string and the path check
            // below is skipped instead of judging an earlier value.
            char value[256] = {};
            EXPECT_EQ(GetValueFromDefaultCfg(c.section, GetStyleKeyName(c.key, style), value, sizeof value),
                      1)
                << c.section << " " << c.key << style;
            const std::string v = value;
            if (v.find(".png") != std::string::npos) {
                // Searching backwards from position 0 can match only at the start, so this tests
                // for a prefix. Image values must be relative paths under ./res/.
                EXPECT_EQ(v.rfind("./res/", 0), 0u) << v;
            }
        }
    // These keys exist once for all styles and are looked up as written, with no digit added.
    const Case bare[] = {{"MESSAGEBOX", "msb_bigFont"},
                         {"MESSAGEBOX", "msb_buttonH"},
                         {"SLIDER", "slider_smallFont"},
                         {"SPINBUTTON", "spb_bigFont"}};
    for (const auto& c : bare) {
        char value[16] = {};
        EXPECT_EQ(GetValueFromDefaultCfg(c.section, c.key, value, sizeof value), 1) << c.key;
    }
}

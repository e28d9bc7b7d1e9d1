// What the call windows call and show for a peer: the title text by peer kind, camera count and
// protocol, and the callee of the call-out window by call type and address.
#include <gtest/gtest.h>

#include <string>

#include "callstate.h"
#include "callwin_common.h"
#include "intercom.h"
#include "langtable.h"
#include "langtext.h"
#include "main.h"
#include "monitor.h"
#include "onCfgFile.h"
#include "phone.h"
#include "sysCfgLimits.h"
#include "systemConfig.h"
#include "temp_root.h"

namespace {

// The titles are built from process-wide state: protocol, camera count and index, the camera
// chosen for monitoring, and the two address lists. Each test sets what its case depends on and
// then reads the text back with GetCallerText; no window is opened.
class CallWindowTexts : public testing::Test {
protected:
    void SetUp() override { CfgInit(); }  // the root's language list: English first
    // Runs after each test, including those that never initialised the call-out or monitor list.
    void TearDown() override {
        CallOutDeInit();
        MonitorDeInit();
        SetSystemProtocol(0);
        ResetCallVideoInfo();
        SetMonitorCameraIdx(0);
    }
    // Constructed before SetUp, so the temporary root is in place when CfgInit runs.
    TempRoot root_;
};

TEST_F(CallWindowTexts, TitleByPeerCamerasAndProtocol) {
    struct Case {
        int protocol, kind, number, cameras, index;
        const char* title;
    };
    // Protocol 1 pads outdoor and camera numbers to two digits. The camera index is added only
    // when there is more than one camera, and protocol 0 leaves out a camera's own number, so the
    // 2 in "Camera 2" is the index. An unknown kind gives an empty title.
    for (const Case& c : {
             Case{0, PEER_OUTDOOR, 3, 1, 1, "Outdoor Station 3"},
             Case{1, PEER_OUTDOOR, 3, 1, 1, "Outdoor Station 03"},
             Case{0, PEER_OUTDOOR, 3, 3, 2, "Outdoor Station 3-2"},
             Case{1, PEER_OUTDOOR, 3, 3, 2, "Outdoor Station 03-2"},
             Case{0, PEER_INDOOR, 7, 0, 0, "Indoor Station 007"},
             Case{1, PEER_GUARD, 255, 0, 0, "Guard Unit"},
             Case{0, PEER_CAMERA, 1, 1, 1, "Camera"},
             Case{0, PEER_CAMERA, 1, 3, 2, "Camera 2"},
             Case{1, PEER_CAMERA, 4, 1, 1, "Camera 04"},
             Case{1, PEER_CAMERA, 4, 3, 2, "Camera 04-2"},
             Case{0, 5, 1, 1, 1, ""},
         }) {
        SCOPED_TRACE(c.title);
        SetSystemProtocol(c.protocol);
        SetCallVideoNum(c.cameras);
        SetCallVideoIdx(c.index);
        // Kind in the upper 16 bits, number in the lower: kind 5 with number 1 is 0x50001.
        FormatCallerText(c.kind << 16 | c.number);
        EXPECT_STREQ(GetCallerText(), c.title);
    }
}

// In Arabic, read from the right, the number stands left of the station's kind, where the title
// goes on; so does it in the monitor list's default names.
TEST_F(CallWindowTexts, AnArabicTitleHasItsNumberWhereTheTitleGoesOn) {
    for (int pos = 0; pos < GetLanguageCount(); ++pos)
        if (GetLanguageIndex(static_cast<unsigned int>(pos)) == LANG_SLOT_ARABIC)
            SetLanguageStatusNoSave(pos);
    ASSERT_EQ(GetLanguageSlot(), LANG_SLOT_ARABIC);
    // Read after the switch of language, so the expected words are the Arabic ones.
    const std::string outdoor = GetText(465), camera = GetText(335);
    SetCallVideoNum(3);
    SetCallVideoIdx(2);
    FormatCallerText(PEER_OUTDOOR << 16 | 3);
    EXPECT_EQ(std::string(GetCallerText()), "3-2 " + outdoor);
    FormatCallerText(PEER_CAMERA << 16 | 1);
    EXPECT_EQ(std::string(GetCallerText()), "2 " + camera);
    ASSERT_EQ(MonitorInit(), 1);
    // Station 2 in the high byte, camera 3 in the low. With no name given, the default one is
    // used.
    ASSERT_EQ(Monitor_AddRecord(0x0203, 1, nullptr), 1);
    EXPECT_EQ(FormatMonitorCallerText(0x0203), 1);
    EXPECT_EQ(std::string(GetCallerText()), "2-3 " + outdoor);
    SetLanguageStatusNoSave(GetLanguageDefaultIndex());
}

TEST_F(CallWindowTexts, AVallornCameraChosenForMonitoringShowsItsNumber) {
    SetCallVideoNum(1);
    SetCallVideoIdx(1);
    // With one camera the title would end at "3"; this setting alone adds the "-1".
    SetMonitorCameraIdx(1);
    FormatCallerText(PEER_OUTDOOR << 16 | 3);
    EXPECT_STREQ(GetCallerText(), "Outdoor Station 3-1");
}

TEST_F(CallWindowTexts, AListedFlatShowsItsNameCutToWholeCharacters) {
    ASSERT_EQ(CallOutInit(), 1);
    ASSERT_EQ(CallOut_AddRecord(7, 0, "Flat seven"), 1);
    // 47 bytes plus the sign's 3 make 50; a plain cut at 49 would leave two bytes of a broken
    // character, so 47 remain.
    std::string longName(47, 'n');
    longName += "\xE2\x82\xAC";  // a euro sign across the 49-byte limit
    ASSERT_EQ(CallOut_AddRecord(8, 0, longName.c_str()), 1);
    FormatCallerText(PEER_INDOOR << 16 | 7);
    EXPECT_STREQ(GetCallerText(), "Flat seven");
    FormatCallerText(PEER_INDOOR << 16 | 8);
    EXPECT_EQ(std::string(GetCallerText()), std::string(47, 'n'));
}

TEST_F(CallWindowTexts, MonitorTitleIsTheListedNameOrNothing) {
    ASSERT_EQ(MonitorInit(), 1);
    ASSERT_EQ(Monitor_AddRecord(0x0203, 1, nullptr), 1);
    EXPECT_EQ(FormatMonitorCallerText(0x0203), 1);
    EXPECT_STREQ(GetCallerText(), "Outdoor Station 2-3");
    // An unlisted address must also clear the title left by the call before.
    EXPECT_EQ(FormatMonitorCallerText(0x0204), 0);
    EXPECT_STREQ(GetCallerText(), "");
}

TEST_F(CallWindowTexts, CalleeByCallTypeAndAddress) {
    SetSystemProtocol(1);
    SetLocalAddr2Num(18);
    EXPECT_EQ(CallOutCallee(2, 0), 0x1100FF) << "the guard unit";
    // 12 is 0x0C in the low byte; below, the own number 18 is 0x12.
    EXPECT_EQ(CallOutCallee(0, 12), 0x01000C);
    EXPECT_EQ(CallOutCallee(1, 0), 0x010112) << "the internal call rings the own number";
    EXPECT_EQ(CallOutCallee(3, 12), 0);
}

}  // namespace

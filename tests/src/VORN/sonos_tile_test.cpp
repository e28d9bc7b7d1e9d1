// The media-zone tile and its dialog: the zone's reports and the group count, what the tile
// tells the open dialog, play and pause from the tile, and the dialog's tabs, buttons, volume
// and lists as the callbacks they call.
#include <gtest/gtest.h>

#include <string>

#include "DictionaryCfg.h"
#include "dialog_tiles_kit.h"
#include "vorn_sonos_dialog.h"
#include "zel_button_basic.h"

using namespace controlstest;

namespace {

// Plays the user and the device against a media-zone tile and the dialog it opens. Reports go in
// through the SetSONOS functions and land in the tile's record, which S reads; touches come out as
// logged callbacks, which Values picks by letter. Tables filled by Lists and a tile made by Sonos
// come first, then InDialog runs a test's steps while the dialog is open. The dialog hears of a
// change by message, so Settle stands between a report and a look at its controls. The callback
// log runs on through a test, which is why some steps clear it first.
class SonosTile : public DialogTileTest {
protected:
    static ZEL_SONOS* S(HWND h) { return Data<ZEL_SONOS>(h); }
    // Gives a control's middle on the screen: its rectangle is relative to the dialog, whose
    // corner lies at 100, 67. VolumeX, kVolumeY and the picture area in the last test rest on the
    // same corner.
    static std::pair<int, int> At(HWND dlg, int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(dlg, id), &r);
        return {100 + (r.left + r.right) / 2, 67 + (r.top + r.bottom) / 2};
    }
    void Press(HWND dlg, int id) {
        const auto [x, y] = At(dlg, id);
        Tap(x, y);
        Hold(400);
    }
    static const BITMAP* Picture(HWND dlg, int id) {
        return ZEL_Record<ZEL_BUTTON>(GetDlgItem(dlg, id))->ui.fgbmp.bmp;
    }
    // The handle's width comes off the 430 pixels, as the handle has to stay on the track. Adding
    // 99 rounds up, so that a truncating division back to percent does not fall one short: with a
    // travel of, say, 410, 35 % is 143.5 and becomes 144, while 143 would read back as 34.
    static int VolumeX(int value) {
        constexpr int kLeft = 100 + 140, kTravel = 430 - ZEL_SLIDER_HANDLE_W;
        return kLeft + ZEL_SLIDER_MARGIN + (value * kTravel + 99) / 100;
    }
    static constexpr int kVolumeY = 67 + 123;
    // Entries of the panel's lists: zones (table 6) and favourites (table 7), numbered item + 1.
    static void Lists(const std::vector<std::pair<int, std::string>>& zones,
                      const std::vector<std::pair<int, std::string>>& favourites) {
        ResetVORNAlarmTables();
        const auto store = [](int entry, int type, int item, const std::string& text) {
            std::vector<std::uint8_t> p = {0xF9,
                                           0,
                                           0,
                                           1,
                                           6,
                                           0,
                                           static_cast<std::uint8_t>(entry),
                                           static_cast<std::uint8_t>(type),
                                           static_cast<std::uint8_t>(item)};
            p.insert(p.end(), text.begin(), text.end());
            ASSERT_EQ(StoreVORNAlarmEntry(p.data(), static_cast<int>(p.size())), 1);
        };
        int entry = 1;
        for (const auto& [number, name] : zones) store(entry++, 6, number - 1, name);
        entry = 1;
        for (const auto& [number, name] : favourites) store(entry++, 7, number - 1, name);
        // The lists are built from the tables, so this has to follow the last stored entry.
        BuildVORNInfoList6();
        BuildVORNInfoList7();
    }
    // Gives the row ids in the list's own order. Flags are appended to what the vector already
    // holds, so a caller that uses it again clears it first.
    static std::vector<int> Rows(HWND dlg, int id, std::vector<int>* flags = nullptr) {
        const auto* lv = ZEL_Record<ZEL_EXLISTVIEW>(GetDlgItem(dlg, id));
        std::vector<int> ids;
        for (const ZEL_EXLV_ELEMENT* e = lv->head; e != nullptr; e = e->next) {
            ids.push_back(e->id);
            if (flags != nullptr) flags->push_back(e->flag);
        }
        return ids;
    }
};

}  // namespace

// One tile goes through all the cases, so a refused value shows as the one before it: play status
// 4 and -1 leave the initial 0. The play mode is not refused but cut to its low byte, 0x1F4
// becoming 0xF4.
TEST_F(SonosTile, ReportsAreHeldToTheirRangesAndTextsCutAtACharacterEnd) {
    const HWND h = Sonos();
    struct Case {
        int msg, value;
        int ZEL_SONOS::*field;
        int want;
    };
    const Case cases[] = {
        {MSG_SONOS_SETPLAYSTATUS, 4, &ZEL_SONOS::playStatus, 0},
        {MSG_SONOS_SETPLAYSTATUS, -1, &ZEL_SONOS::playStatus, 0},
        {MSG_SONOS_SETPLAYSTATUS, 2, &ZEL_SONOS::playStatus, 2},
        {MSG_SONOS_SETVOLUME, 150, &ZEL_SONOS::volume, 0},
        {MSG_SONOS_SETVOLUME, -5, &ZEL_SONOS::volume, 0},
        {MSG_SONOS_SETVOLUME, 64, &ZEL_SONOS::volume, 64},
        {MSG_SONOS_SETMUTE, 2, &ZEL_SONOS::mute, 0},
        {MSG_SONOS_SETPLAYMODE, 0x1F4, &ZEL_SONOS::playMode, 0xF4},
    };
    for (const Case& c : cases) {
        SendMessage(h, c.msg, static_cast<WPARAM>(c.value), 0);
        EXPECT_EQ(S(h)->*c.field, c.want) << c.msg << " " << c.value;
    }
    // A text keeps at most 254 bytes. The artist below has 253 and a two-byte letter, 255 in all,
    // so the letter goes as a whole.
    const std::string longTitle(300, 'a');
    SetSONOSTitle(h, longTitle.c_str());
    EXPECT_EQ(std::string(S(h)->title), longTitle.substr(0, 254));
    const std::string umlauts = std::string(253, 'b') + "\xC3\xA4";  // the two-byte letter does not fit
    SetSONOSArtist(h, umlauts.c_str());
    EXPECT_EQ(std::string(S(h)->artist), std::string(253, 'b'));
    SetSONOSTitle(h, nullptr);
    EXPECT_EQ(std::string(S(h)->title), longTitle.substr(0, 254));
    EXPECT_EQ(SetSONOSVolume(HWND_INVALID, 1), 1);
}

// The zone counts from 0 here, so zone 2 owns bit 2: 0b111 gives three less the own one, while
// 0b1111001 lacks bit 2 and all five count. Zone 40 has no bit in the 32-bit mask, so nothing is
// taken off. Bit 31 counts too, although it makes the int negative.
TEST_F(SonosTile, TheGroupCountLeavesTheOwnZoneOutAndTheCaptionShowsIt) {
    struct Case {
        int zone;
        std::uint32_t mask;
        int count;
    };
    for (const Case& c :
         {Case{2, 0b100, 0}, {2, 0b111, 2}, {2, 0b1111001, 5}, {40, 0b111, 3}, {0, 0x80000001, 1}}) {
        const HWND h = Sonos([&](ZEL_SONOSINI& i) { i.zone = c.zone; });
        SetSONOSGroup(h, static_cast<int>(c.mask));
        EXPECT_EQ(S(h)->groupCount, c.count) << c.zone << " " << c.mask;
        DestroyWindow(h);
    }
    char text[ZEL_SONOS_CAPTION];
    ZEL_SonosCaption(text, "Kitchen", 2);
    EXPECT_STREQ(text, "Kitchen + 2");
    ZEL_SonosCaption(text, "Kitchen", 0);
    EXPECT_STREQ(text, "Kitchen");
    // 98 letters and a two-byte one fill 100 bytes and leave no room for the terminator; the count
    // behind them is lost as well.
    const std::string wide = std::string(98, 'k') + "\xC3\xA4";
    ZEL_SonosCaption(text, wide.c_str(), 3);
    EXPECT_EQ(std::string(text), std::string(98, 'k'));  // cut before the letter, within 100 bytes
}

TEST_F(SonosTile, TheOpenDialogIsToldEveryChangeByKind) {
    StandIn(IDW_MEDIA);
    const HWND h = Sonos();
    SetSONOSPlayStatus(h, 1);
    SetSONOSPlayMode(h, 4);
    SetSONOSVolume(h, 30);
    SetSONOSMute(h, 1);
    SetSONOSTitle(h, "Song");
    SetSONOSPlayFlags(h, 3);
    SetSONOSGroup(h, 0b1);
    SetSONOSGroup(h, 0b101);
    SetSONOSFavorite(h, 5);
    Settle();
    // A state change carries its kind in wParam, the group and favourite messages their value in
    // lParam; one number is kept of each.
    std::vector<std::pair<int, int>> told;
    for (const Told& t : ToldLog())
        told.emplace_back(
            t.msg, t.msg == MSG_SONOS_STATECHANGED ? static_cast<int>(t.wParam) : static_cast<int>(t.lParam));
    // The first six calls give the kinds 0 to 5 in their order. Each group report gives two
    // messages, a state change of kind 0 and then the group's own.
    const std::vector<std::pair<int, int>> want = {
        {MSG_SONOS_STATECHANGED, 0}, {MSG_SONOS_STATECHANGED, 1},    {MSG_SONOS_STATECHANGED, 2},
        {MSG_SONOS_STATECHANGED, 3}, {MSG_SONOS_STATECHANGED, 4},    {MSG_SONOS_STATECHANGED, 5},
        {MSG_SONOS_STATECHANGED, 0}, {MSG_SONOS_GROUPCHANGED, 0},    {MSG_SONOS_STATECHANGED, 0},
        {MSG_SONOS_GROUPCHANGED, 1}, {MSG_SONOS_FAVORITECHANGED, 5},
    };
    EXPECT_EQ(told, want);
}

// Status 1 sends 1, the statuses 0 and 2 send 0, whatever noToggle says. With noToggle 0 the tile
// also moves on without waiting for a report, from 1 to 2 and from 0 or 2 to 1.
TEST_F(SonosTile, ThePlayAreaSendsPlayOrPauseByTheStatusAndTogglesOnlyWhenAllowed) {
    struct Case {
        int status, noToggle;
        int sent, after;
    };
    for (const Case& c :
         {Case{0, 1, 0, 0}, {2, 1, 0, 2}, {1, 1, 1, 1}, {0, 0, 0, 1}, {1, 0, 1, 2}, {2, 0, 0, 1}}) {
        const HWND h = Sonos([&](ZEL_SONOSINI& i) { i.noToggle = c.noToggle; });
        SetSONOSPlayStatus(h, c.status);
        TileCalls().clear();
        Tap(kCommandX, kCommandY);
        Hold(400);
        EXPECT_EQ(Values('p'), (std::vector<int>{c.sent})) << c.status << " " << c.noToggle;
        EXPECT_EQ(S(h)->playStatus, c.after) << c.status << " " << c.noToggle;
        EXPECT_EQ(S(h)->tile.status, ZELBST_NORMAL);
        DestroyWindow(h);
    }
}

// In the mask 0b101 bit 0 flags Hall, and bit 2 is the own zone 3, which has no row. The caption
// therefore counts Hall alone.
TEST_F(SonosTile, TheDialogListsTheTablesWithoutTheOwnZoneAndGroupsByClick) {
    Lists({{1, "Hall"}, {3, "Kitchen"}, {4, "Den"}, {40, "Far"}}, {{1, "Radio"}, {2, "Jazz"}});
    const HWND h = Sonos();  // zone 3
    SetSONOSGroup(h, 0b101);
    SetSONOSFavorite(h, 2);
    InDialog(IDW_MEDIA, [&] {
        const HWND dlg = WLFindWindowByID(IDW_MEDIA);
        std::vector<int> flags;
        EXPECT_EQ(Rows(dlg, IDC_SONOS_GROUPS, &flags), (std::vector<int>{1, 4, 40}));
        EXPECT_EQ(flags, (std::vector<int>{1, 0, 0}));
        flags.clear();
        EXPECT_EQ(Rows(dlg, IDC_SONOS_FAVORITES, &flags), (std::vector<int>{1, 2}));
        EXPECT_EQ(flags, (std::vector<int>{0, 1}));
        EXPECT_STREQ(GetWindowCaption(GetDlgItem(dlg, IDC_SONOS_TITLE)), "Kitchen + 1");
        Press(dlg, IDC_SONOS_GROUPTAB);
        EXPECT_EQ(SonosCurrentTab(), VORN_SONOS_GROUPTAB);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, IDC_SONOS_GROUPS)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_SONOS_MUTE)));
        // A click flips the zone's bit in the reported mask: zone 4 is bit 3, so 0b101 is sent as
        // 0b1101.
        SendMessage(dlg, MSG_EXLV_ITEMCLICKED, 1, 4);
        SendMessage(dlg, MSG_EXLV_ITEMCLICKED, 1, 40);  // past the mask: nothing
        EXPECT_EQ(Values('g'), (std::vector<int>{0b1101}));
        // The device's answer: zone 4 joins, the own bit changes too but is not listed.
        SetSONOSGroup(h, 0b1001);
        Settle();
        flags.clear();
        Rows(dlg, IDC_SONOS_GROUPS, &flags);
        EXPECT_EQ(flags, (std::vector<int>{1, 1, 0}));
        Press(dlg, IDC_SONOS_FAVORITETAB);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_SONOS_GROUPS)));
        EXPECT_EQ(Picture(dlg, IDC_SONOS_GROUPTAB), &s_sonos_group_def);
        EXPECT_EQ(Picture(dlg, IDC_SONOS_FAVORITETAB), &s_sonos_fav_foc);
        // The same click message now picks a favourite, as the open tab decides its meaning. The
        // callback gets the row's number less one.
        SendMessage(dlg, MSG_EXLV_ITEMCLICKED, 1, 1);
        EXPECT_EQ(Values('f'), (std::vector<int>{0}));
    });
}

// The key sends the mode that follows the reported one: 0, 4, 8 and 0 again. The tile does not
// move on by itself, so without the report inside the loop the second press would send 4 again.
TEST_F(SonosTile, RepeatCyclesAsTheDeviceReportsAndPlayFlags128HideTheTrackKeys) {
    const HWND h = Sonos();
    InDialog(IDW_MEDIA, [&] {
        const HWND dlg = WLFindWindowByID(IDW_MEDIA);
        for (int mode : {4, 8, 0}) {
            TileCalls().clear();
            Press(dlg, IDC_SONOS_REPEAT);
            EXPECT_EQ(Values('m'), (std::vector<int>{mode}));
            SetSONOSPlayMode(h, mode);
            Settle();
        }
        EXPECT_EQ(Picture(dlg, IDC_SONOS_REPEAT), &s_sonos_repeate_def);
        SetSONOSPlayStatus(h, 1);
        SetSONOSPlayFlags(h, 128);
        Settle();
        EXPECT_EQ(Picture(dlg, IDC_SONOS_PLAY), &s_sonos_stop);
        for (int id : {IDC_SONOS_SHUFFLE, IDC_SONOS_REPEAT, IDC_SONOS_PREVIOUS, IDC_SONOS_NEXT})
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, id))) << id;
        SetSONOSPlayFlags(h, 2);
        Settle();
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, IDC_SONOS_NEXT)));
        EXPECT_EQ(ZEL_Record<ZEL_BUTTON>(GetDlgItem(dlg, IDC_SONOS_NEXT))->push.state, ZELBST_DISABLED);
        EXPECT_NE(ZEL_Record<ZEL_BUTTON>(GetDlgItem(dlg, IDC_SONOS_PREVIOUS))->push.state, ZELBST_DISABLED);
        // With noToggle 1 the dialog's buttons change nothing themselves.
        Press(dlg, IDC_SONOS_PLAY);
        Press(dlg, IDC_SONOS_MUTE);
        EXPECT_EQ(S(h)->playStatus, 1);
        EXPECT_EQ(S(h)->mute, 0);
        EXPECT_EQ(Values('p'), (std::vector<int>{1}));
        EXPECT_EQ(Values('u'), (std::vector<int>{2}));
    });
}

// The moves come 100 ms apart, too close for the delay to run out during the drag. 450 ms after
// the release there is still nothing, 100 ms later exactly one value: 70 % of 255 is 178.5, cut to
// 178.
TEST_F(SonosTile, ADragOfTheVolumeSendsOneValueHalfASecondAfterTheLastChange) {
    Sonos([](ZEL_SONOSINI& i) { i.noToggle = 0; });
    InDialog(IDW_MEDIA, [&] {
        Down(VolumeX(30), kVolumeY);
        for (int v = 35; v <= 70; v += 5) {
            Move(VolumeX(v), kVolumeY);
            Hold(100);
        }
        Up();
        Hold(450);
        EXPECT_TRUE(Values('v').empty());
        Hold(100);
        EXPECT_EQ(Values('v'), (std::vector<int>{178}));
    });
    struct Case {
        int volume, sent;
    };
    // The scale to 255 truncates: 50 % is 127.5 and sends 127. The 600 ms outlast the delay while
    // the dialog is still open.
    for (const Case& c : {Case{100, 255}, {50, 127}, {10, 25}}) {
        TileCalls().clear();
        InDialog(IDW_MEDIA, [&] {
            Tap(VolumeX(c.volume), kVolumeY);
            Hold(600);
        });
        EXPECT_EQ(Values('v'), (std::vector<int>{c.sent})) << c.volume;
    }
}

TEST_F(SonosTile, MuteSendsByTheStateAndTheTrackLineJoinsArtistAndTitle) {
    const HWND h = Sonos();
    SetSONOSMute(h, 1);
    InDialog(IDW_MEDIA, [&] { Press(WLFindWindowByID(IDW_MEDIA), IDC_SONOS_MUTE); });
    EXPECT_EQ(Values('u'), (std::vector<int>{1}));
    char track[ZEL_SONOS_TEXT];
    // Both parts are cut: 15 letters of the artist, three for the separator and 52 of the title
    // make 70. An empty part takes the separator with it.
    SonosGetTrackText(track, std::string(20, 'a').c_str(), std::string(60, 't').c_str());
    EXPECT_EQ(std::string(track), std::string(15, 'a') + " - " + std::string(52, 't'));
    SonosGetTrackText(track, "", "Title");
    EXPECT_STREQ(track, "Title");
    SonosGetTrackText(track, "Artist", "");
    EXPECT_STREQ(track, "Artist");
}

TEST_F(SonosTile, TheMediaDialogLooksOnEachTab) {
    Lists({{1, "Hall"}, {3, "Kitchen"}, {4, "Den"}}, {{1, "Radio"}, {2, "Jazz"}});
    const HWND h = Sonos();
    SetSONOSGroup(h, 0b101);
    SetSONOSArtist(h, "Artist");
    SetSONOSTitle(h, "A title");
    InDialog(IDW_MEDIA, [&] {
        const HWND dlg = WLFindWindowByID(IDW_MEDIA);
        const char* names[] = {"media_dialog_control", "media_dialog_favourites", "media_dialog_groups"};
        const int tabs[] = {IDC_SONOS_CONTROLTAB, IDC_SONOS_FAVORITETAB, IDC_SONOS_GROUPTAB};
        // The first picture is taken without a press, so it relies on the dialog opening on its
        // control tab.
        for (int i = 0; i < 3; ++i) {
            if (i > 0) Press(dlg, tabs[i]);
            Hold(100);
            guitest::ExpectPicture(Ref(names[i]), guitest::GuiPlanePixels(100, 67, 600, 346), 600, 346, 8,
                                   400);
        }
    });
}

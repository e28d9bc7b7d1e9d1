// The thumbnail decoder and its cache, on a device root with records and their JPEG files, a
// stand-in for the history page (window 11) whose list records what the decoder puts into it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "callhistory.h"
#include "callhistory_decodecache.h"
#include "gui_fixture.h"
#include "image.h"
#include "jpeg_decoding.h"
#include "jpeg_uyvy.h"
#include "temp_root.h"
#include "winlist.h"

namespace {

const std::string kSnapshotDir = "/usr/mnt/userdata/photo/snapshot/";

// What the decoder put into column 0 of each row, the latest last.
std::map<int, std::vector<const BITMAP*>>& CellsSet() {
    static std::map<int, std::vector<const BITMAP*>> cells;
    return cells;
}

LRESULT RecordingListProc(HWND h, int msg, WPARAM w, LPARAM l) {
    if (msg == LVM_SETSUBITEM) {
        const auto* cell = reinterpret_cast<const LVSUBITEM*>(l);
        if (cell->subItem == 0)
            CellsSet()[cell->nItem].push_back(
                (cell->flags & LVFLAG_BITMAP) ? reinterpret_cast<const BITMAP*>(cell->image) : nullptr);
        return 0;
    }
    return DefaultControlProc(h, msg, w, l);
}

LRESULT PageProc(HWND h, int msg, WPARAM w, LPARAM l) {
    return DefaultMainWinProc(h, msg, w, l);
}

// A 640 x 480 grey UYVY picture as a JPEG.
std::string GreyJpeg() {
    std::vector<std::uint8_t> uyvy(640 * 480 * 2);
    for (std::size_t i = 0; i < uyvy.size(); i += 2) {
        uyvy[i] = 128;
        uyvy[i + 1] = 160;
    }
    std::vector<std::uint8_t> out(JpegMaxEncodedBytes(640, 480));
    JpegUyvyEncoder encoder;
    const std::size_t n = encoder.encode(uyvy.data(), 640, 480, 1280, 90, out);
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

class ThumbnailDecoder : public testing::Test {
protected:
    void SetUp() override {
        // The station runs in its application folder: the default picture is found from there.
        previousDir_ = std::filesystem::current_path();
        std::filesystem::current_path(root_.path("/usr/app"));
        chtest::StartJpegDecoding(2048, 1600);
        CallHistorySetDeleteAllStop(0);
        ASSERT_EQ(CallHistoryInit(), 1);
        CallHistoryUIInit();
        WNDCLASS cls{};
        cls.spClassName = "recordinglist";
        cls.WinProc = RecordingListProc;
        RegisterWindowClass(&cls);
        page_ = guitest::MakeMain(PageProc);
        ASSERT_NE(page_, HWND_INVALID);
        CreateWindowEx("recordinglist", "", WS_VISIBLE | WS_CHILD, 0, IDC_CALLHISTORY_LIST, 6, 82, 533, 323,
                       page_, 0);
        CellsSet().clear();
    }
    void TearDown() override {
        StopImgDecThr();
        if (registered_) WLDeleteWindow(page_, IDW_CALLHISTORY, TYPE_FUNCWIN);
        guitest::Close(page_);
        CallHistoryUIDeInit();
        CallHistoryDeInit();
        chtest::StopJpegDecoding();
        std::filesystem::current_path(previousDir_);
    }
    void OpenPage() {
        WLCreateNewWindow(page_, IDW_CALLHISTORY, TYPE_FUNCWIN);
        registered_ = true;
    }
    // A missed door call whose snapshots have these contents ("" leaves the file out); records
    // are added oldest first, so the last one made is row 0.
    void Record(const std::vector<std::string>& snapshots) {
        ASSERT_EQ(CallHistory_AddRecord(CALLHISTORY_ACTION_MISSED, CALLHISTORY_DIR_INCOMING,
                                        CALLHISTORY_ENTRY_OUTDOOR, "Door"),
                  1);
        for (const auto& bytes : snapshots) {
            // Names of their own: the store's names may repeat within a millisecond.
            const std::string path = kSnapshotDir + "snap" + std::to_string(files_++) + ".jpg";
            if (!bytes.empty()) root_.write(path, bytes);
            ASSERT_EQ(CallHistoryNewSnapshotEx(path.c_str()), 1);
        }
        ASSERT_GE(MakeCallHis4Ui(0), 0);
    }
    void Decode(int first, int last, int counter = 1) {
        SetQuitDecoding(counter);
        const CallHistoryUiInfo info{0, first, last, 0};
        ImgDecoding(&info);
    }
    int Finished() {
        return guitest::Drain(page_, [](const MSG& m) { return m.message == MSG_IMAGEDECODE_FINISH; });
    }
    const BITMAP* Shown(int row) {
        const auto& cells = CellsSet()[row];
        return cells.empty() ? nullptr : cells.back();
    }
    TempRoot root_;
    std::filesystem::path previousDir_;
    HWND page_ = 0;
    bool registered_ = false;
    int files_ = 0;
    const std::string jpeg_ = GreyJpeg();
};

TEST_F(ThumbnailDecoder, RowsGetTheirPictureOrTheDefaultAndThePageIsTold) {
    Record({jpeg_});                        // row 3: a good snapshot
    Record({});                             // row 2: no snapshot
    Record({""});                           // row 1: its file is missing
    Record({jpeg_.substr(0, 300), jpeg_});  // row 0: the first snapshot is cut
    OpenPage();
    Decode(0, 3);
    EXPECT_EQ(Finished(), 1);
    EXPECT_EQ(GetQuitDecoding(), 0);

    const BITMAP* good = Shown(3);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->bmWidth, 80u) << "an eighth of the snapshot";
    EXPECT_EQ(good->bmHeight, 60u);
    EXPECT_EQ(GetPixelInBitmap(good, 40, 30) & 0xFFFFFF, 0xA0A0A0u)
        << "grey 160 survives the cut to 5/6/5 bits";
    EXPECT_EQ(CellsSet().count(2), 0u) << "a record without snapshot is left alone";
    for (int row : {0, 1}) {
        ASSERT_NE(Shown(row), nullptr) << row;
        EXPECT_EQ(Shown(row)->bmWidth, s_CallHistoryDefaultBmp.bmWidth) << row;
        EXPECT_NE(Shown(row)->bmWidth, 0u) << "the default picture loaded";
    }

    // A second request finds every picture cached: the same pictures, nothing decoded again.
    const BITMAP* before[] = {Shown(0), Shown(1), Shown(3)};
    Decode(0, 3);
    EXPECT_EQ(Shown(0), before[0]);
    EXPECT_EQ(Shown(1), before[1]);
    EXPECT_EQ(Shown(3), before[2]);
}

TEST_F(ThumbnailDecoder, ANewerRequestOrACancelStopsTheOneInHand) {
    Record({jpeg_});
    Record({jpeg_});
    OpenPage();
    struct Case {
        int counter;
        int finished;
    };
    const Case cases[] = {{2, 0}, {-1, 0}};
    for (const auto& c : cases) {
        Decode(0, 1, c.counter);
        EXPECT_TRUE(CellsSet().empty()) << c.counter;
        EXPECT_EQ(Finished(), c.finished) << c.counter;
        EXPECT_EQ(GetQuitDecoding(), c.counter > 0 ? c.counter - 1 : 0) << c.counter;
    }
    // The latest request alone (the counter at 1) sets the pictures.
    Decode(0, 1);
    EXPECT_NE(Shown(0), nullptr);
    EXPECT_NE(Shown(1), nullptr);
    EXPECT_EQ(Finished(), 1);
    EXPECT_EQ(GetQuitDecoding(), 0);
}

TEST_F(ThumbnailDecoder, NoRowsStillTellThePageAndAClosedPageGetsNothing) {
    Record({jpeg_});
    Decode(0, 0);
    EXPECT_TRUE(CellsSet().empty()) << "page closed";
    EXPECT_EQ(Finished(), 0);
    OpenPage();
    Decode(-1, -1);
    EXPECT_EQ(Finished(), 1);
    EXPECT_EQ(GetQuitDecoding(), 0);
}

TEST_F(ThumbnailDecoder, ARecordWhoseFirstSnapshotChangedIsDecodedAgain) {
    Record({jpeg_});
    OpenPage();
    Decode(0, 0);
    const int slot = DCFindIndex(0);
    ASSERT_GE(slot, 0);
    const BITMAP* first = Shown(0);
    // A new call comes in outside the page: its record takes index 0, the old one moves down.
    Record({jpeg_});
    EXPECT_EQ(DCFindIndex(1), slot) << "the picture moved with its record";
    EXPECT_EQ(DCFindIndex(0), -1);
    // A fourth snapshot drops the first: the cached picture no longer belongs to the record.
    Record({jpeg_, jpeg_, jpeg_, jpeg_.substr(0, 300)});
    Decode(0, 1);
    EXPECT_NE(DCFindIndex(0), -1);
    EXPECT_NE(Shown(0), first);
    EXPECT_EQ(Shown(0)->bmWidth, 80u) << "decoded from the new first snapshot";
}

TEST_F(ThumbnailDecoder, TheFarthestRecordMakesRoomAndGetsTheDefaultBack) {
    for (int i = 0; i < 31; ++i) Record({jpeg_});
    OpenPage();
    for (int row = 0; row < DECODE_CACHE_SLOTS; ++row) Decode(row, row);
    const int slotOfZero = DCFindIndex(0);
    ASSERT_GE(slotOfZero, 0);
    EXPECT_EQ(DCSelectSlot(30), slotOfZero);
    Decode(30, 30);
    EXPECT_EQ(DCFindIndex(30), slotOfZero);
    EXPECT_EQ(DCFindIndex(0), -1);
    EXPECT_EQ(Shown(0), &s_CallHistoryDefaultBmp) << "row 0 shows no freed picture";
}

TEST_F(ThumbnailDecoder, DeletionsAndNewRecordsMoveTheSlots) {
    for (int i = 0; i < 6; ++i) Record({jpeg_});
    OpenPage();
    for (int row : {2, 3, 5}) Decode(row, row);
    const int slots[] = {DCFindIndex(2), DCFindIndex(3), DCFindIndex(5)};
    // The page deletes record 3 and asks the decoder to follow.
    ASSERT_EQ(CallHistory_Del(3), 1);
    ASSERT_GE(MakeCallHis4Ui(0), 0);
    EXPECT_EQ(DCDel(3), 1);
    EXPECT_EQ(DCGetBitmap(slots[1]), nullptr);
    EXPECT_EQ(Shown(3), &s_CallHistoryDefaultBmp) << "the row that took its place shows no freed picture";
    EXPECT_EQ(DCFindIndex(2), slots[0]);
    EXPECT_EQ(DCFindIndex(4), slots[2]);

    DCSyncIndex();  // as the store does after putting a record at index 0
    EXPECT_EQ(DCDel(0), 0);
    EXPECT_EQ(DCDelAll(), 1);
    for (int slot = 0; slot < DECODE_CACHE_SLOTS; ++slot) EXPECT_EQ(DCGetBitmap(slot), nullptr);
}

TEST_F(ThumbnailDecoder, TheThreadServesRequestsAndStopsWhenAsked) {
    Record({jpeg_});
    Record({jpeg_});
    OpenPage();
    ASSERT_EQ(CreateImgDecThr(), 1);
    SetQuitDecoding(0);
    RaiseQuitDecoding();
    const CallHistoryUiInfo info{0, 0, 1, 0};
    ASSERT_EQ(ImageDecReq(&info), 1);
    // The decoder sends the pictures to the page's thread: this loop answers them.
    EXPECT_EQ(
        guitest::WaitFor(page_, [](const MSG& m) { return m.message == MSG_IMAGEDECODE_FINISH; }).message,
        MSG_IMAGEDECODE_FINISH);
    EXPECT_NE(Shown(0), nullptr);
    EXPECT_NE(Shown(1), nullptr);
    ASSERT_EQ(CreateImgDecThr(), 1) << "a second start replaces the running thread";
    const CallHistoryUiInfo wrongSize{};
    EXPECT_EQ(ImageDecReqDelAll(&wrongSize), 1);
    StopImgDecThr();
    EXPECT_EQ(ImageDecReq(&info), 0) << "no thread";
    EXPECT_EQ(DCFindIndex(0), -1) << "delete all emptied the cache";
}

TEST_F(ThumbnailDecoder, ClosingWhileADecodeIsInFlightNeverHangs) {
    for (int i = 0; i < 5; ++i) Record({jpeg_});
    OpenPage();
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(CreateImgDecThr(), 1);
        DCDelAll();
        SetQuitDecoding(1);
        const CallHistoryUiInfo info{0, 0, 4, 0};
        ASSERT_EQ(ImageDecReq(&info), 1);
        SetQuitDecoding(-1);
        StopImgDecThr();
    }
}

}  // namespace

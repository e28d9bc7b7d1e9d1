// The three address-list stores on a device root: the bytes of their files, what a damaged
// file loads as, and the rules of adding, changing and looking up entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "intercom.h"
#include "main.h"
#include "monitor.h"
#include "onCfgFile.h"
#include "record_files.h"
#include "relay.h"
#include "temp_root.h"

namespace {

const std::string kUserDir = "/usr/mnt/userdata/";
const std::string kCallOutFile = kUserDir + "call_out_list.dat";
const std::string kEmptyHead("\x48\x43\x05\xC0\x00\x00\x08\x00", 8);

std::string Head(int count) {
    return std::string("\x48\x43\x05\xC0", 4) + static_cast<char>(count & 0xFF) +
           static_cast<char>(count >> 8) + std::string("\x08\x00", 2);
}

std::string Le32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

std::string Record(const std::string& name, std::uint32_t address, std::uint32_t type) {
    std::string r = name;
    r.resize(144, '\0');
    return r + Le32(address) + Le32(type);
}

// One list as the tests see it: its file and its operations.
struct ListUnderTest {
    const char* name;
    std::string file;
    int capacity;
    std::function<int()> init;
    std::function<void()> deinit;
    std::function<int(std::int32_t, std::int32_t, const char*)> add;
    std::function<int()> total;
};

const std::vector<ListUnderTest>& Lists() {
    static const std::vector<ListUnderTest> lists = {
        {"callout", kCallOutFile, 32, CallOutInit, CallOutDeInit, CallOut_AddRecord, CallOutGetTotal},
        {"relay", kUserDir + "relay_list.dat", 10, RelayInit, RelayDeInit, Relay_AddRecord, RelayGetTotal},
        {"monitor", kUserDir + "monitor_list2.dat", 171, MonitorInit, MonitorDeInit,
         [](std::int32_t a, std::int32_t t, const char* n) {
             return Monitor_AddRecord(static_cast<std::uint32_t>(a), t, n);
         },
         MonitorGetTotal},
    };
    return lists;
}

class AddrListStores : public testing::Test {
protected:
    void SetUp() override {
        SetSystemProtocol(0);
        CfgInit();  // the root's language list: English first
    }
    void TearDown() override {
        for (const auto& list : Lists()) list.deinit();
    }
    bool Exists(const std::string& path) const { return std::filesystem::exists(root_.path(path)); }

    TempRoot root_;
};

TEST_F(AddrListStores, FirstStartWritesTheEmptyHeaderAlone) {
    for (const auto& list : Lists()) {
        SCOPED_TRACE(list.name);
        ASSERT_EQ(list.init(), 1);
        EXPECT_EQ(root_.read(list.file), kEmptyHead);
        EXPECT_EQ(list.total(), 0);
        EXPECT_EQ(list.init(), 0) << "a second initialisation is refused";
    }
}

// Without a user-data folder (a file stands where it would be made) no list starts, and each
// says so, naming itself.
TEST_F(AddrListStores, WithoutAUserDataFolderEachListSaysSo) {
    std::filesystem::remove_all(root_.path("/usr/mnt/userdata"));
    root_.write("/usr/mnt/userdata", "");
    for (const auto& list : Lists()) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(list.init(), 0) << list.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(list.name) + ": no user-data folder\n");
    }
}

TEST_F(AddrListStores, SavesHeaderAndRecordsAndTheZeroedArrayWhenEmpty) {
    ASSERT_EQ(CallOutInit(), 1);
    ASSERT_EQ(CallOut_AddRecord(12, 0, "A"), 1);
    ASSERT_EQ(CallOut_AddRecord(0, 1, "B"), 1);
    EXPECT_EQ(root_.read(kCallOutFile), Head(2) + Record("A", 12, 0) + Record("B", 0, 1));
    EXPECT_EQ(root_.read(kCallOutFile).size(), 312u);
    ASSERT_EQ(CallOut_Del(1), 1);
    ASSERT_EQ(CallOut_Del(0), 1);
    EXPECT_EQ(root_.read(kCallOutFile), Head(0) + std::string(4864, '\0'));

    ASSERT_EQ(RelayInit(), 1);
    ASSERT_EQ(Relay_AddRecord(7, 0, ""), 1);
    ASSERT_EQ(Relay_DelAll(), 1);
    EXPECT_EQ(root_.read(kUserDir + "relay_list.dat"), Head(0) + std::string(1520, '\0'));
    ASSERT_EQ(MonitorInit(), 1);
    ASSERT_EQ(Monitor_AddRecord(0x0101, 1, ""), 1);
    ASSERT_EQ(Monitor_Del(0), 1);
    EXPECT_EQ(root_.read(kUserDir + "monitor_list2.dat"), Head(0) + std::string(25992, '\0'));
}

TEST_F(AddrListStores, AListLoadsBackAsItWasSaved) {
    ASSERT_EQ(CallOutInit(), 1);
    ASSERT_EQ(CallOut_AddRecord(12, 0, "A"), 1);
    ASSERT_EQ(CallOut_AddRecord(5, 0, nullptr), 1);
    CallOutDeInit();
    ASSERT_EQ(CallOutInit(), 1);
    ASSERT_EQ(CallOutGetTotal(), 2);
    std::int32_t address = 0, type = 0;
    char name[145];
    ASSERT_EQ(CallOutGetMisc(1, &address, &type, name), 1);
    EXPECT_EQ(address, 5);
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(CallOutGetName(0), "A");
    EXPECT_FALSE(Exists(kCallOutFile + ".bad"));
}

// Clear all data erases the flash: each list forgets its entries and stays in use, and its next
// change is the only entry of a new file.
TEST_F(AddrListStores, AfterTheFlashIsErasedEachListHoldsOnlyWhatIsAddedAfter) {
    for (const auto& list : Lists()) {
        ASSERT_EQ(list.init(), 1) << list.name;
        ASSERT_EQ(list.add(12, 0, "old"), 1) << list.name;
    }
    std::filesystem::remove_all(root_.path(kUserDir));  // the erase
    RecordStoresForget();
    for (const auto& list : Lists()) {
        SCOPED_TRACE(list.name);
        EXPECT_EQ(list.total(), 0);
        EXPECT_FALSE(Exists(list.file));
        ASSERT_EQ(list.add(5, 0, "new"), 1);
        EXPECT_EQ(root_.read(list.file).substr(0, 8), Head(1));
        EXPECT_EQ(root_.read(list.file).find("old"), std::string::npos);
    }
}

TEST_F(AddrListStores, ABadHeaderStartsEmptyAndKeepsTheFileAside) {
    for (const auto& list : Lists()) {
        for (const std::string& bytes :
             {Head(list.capacity + 1) + Record("X", 1, 0),
              std::string("HX\x05\xC0\x01\x00\x08\x00", 8) + Record("X", 1, 0), std::string("HC\x05", 3)}) {
            SCOPED_TRACE(std::string(list.name) + " " + std::to_string(bytes.size()));
            root_.write(list.file, bytes);
            std::filesystem::remove(root_.path(list.file + ".bad"));
            ASSERT_EQ(list.init(), 1);
            EXPECT_EQ(list.total(), 0);
            EXPECT_EQ(root_.read(list.file), kEmptyHead);
            EXPECT_EQ(root_.read(list.file + ".bad"), bytes);
            list.deinit();
        }
    }
}

TEST_F(AddrListStores, ACutFileLoadsItsWholeRecordsOnly) {
    const std::string records = Record("one", 1, 0) + Record("two", 2, 0) + Record("three", 3, 1);
    const std::string file = Head(5) + records + std::string(100, 'x');
    root_.write(kCallOutFile, file);
    ASSERT_EQ(CallOutInit(), 1);
    EXPECT_EQ(CallOutGetTotal(), 3);
    EXPECT_EQ(CallOutGetName(5 - 3), std::string("three"));
    EXPECT_EQ(root_.read(kCallOutFile + ".bad"), file);
    EXPECT_EQ(root_.read(kCallOutFile), Head(3) + records);
}

TEST_F(AddrListStores, BytesBeyondTheArrayAreDamageKeptAsideWithinTheBound) {
    const std::string records = Record("one", 1, 0) + Record("two", 2, 0);
    for (const auto& list : Lists()) {
        const std::size_t array = static_cast<std::size_t>(list.capacity) * 152;
        struct Case {
            const char* what;
            std::string file;
            bool intact;
            int total;
        };
        const Case cases[] = {
            {"the counted records", Head(2) + records, true, 2},
            {"the zeroed array of an empty list", Head(0) + std::string(array, '\0'), true, 0},
            {"a stale record behind them, never read", Head(2) + records + Record("old", 3, 0), true, 2},
            {"a byte behind the array of an empty list", Head(0) + std::string(array + 1, '\0'), false, 0},
            {"a mebibyte appended", Head(2) + records + std::string(1 << 20, 'x'), false, 2},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(list.name) + ": " + c.what);
            root_.write(list.file, c.file);
            std::filesystem::remove(root_.path(list.file + ".bad"));
            ASSERT_EQ(list.init(), 1);
            EXPECT_EQ(list.total(), c.total);
            if (c.intact) {
                EXPECT_FALSE(Exists(list.file + ".bad"));
                EXPECT_EQ(root_.read(list.file), c.file);
            } else {
                EXPECT_TRUE(root_.read(list.file + ".bad") == c.file.substr(0, 8 + array))
                    << "within the bound";
                EXPECT_EQ(root_.read(list.file), c.total == 0 ? kEmptyHead : Head(2) + records);
            }
            list.deinit();
        }
    }
}

TEST_F(AddrListStores, LoadedNamesAreTerminated) {
    root_.write(kCallOutFile, Head(1) + std::string(144, 'N') + Le32(3) + Le32(0));
    ASSERT_EQ(CallOutInit(), 1);
    EXPECT_EQ(std::string(CallOutGetName(0)), std::string(143, 'N'));
}

TEST_F(AddrListStores, NamesAreCutAtACharacterBoundary) {
    ASSERT_EQ(CallOutInit(), 1);
    std::string name(142, 'a');
    name += "\xC3\xA9";  // two bytes from 142: one of them would not fit
    ASSERT_EQ(CallOut_AddRecord(1, 0, name.c_str()), 1);
    EXPECT_EQ(std::string(CallOutGetName(0)), std::string(142, 'a'));
    ASSERT_EQ(CallOut_AddRecord(2, 0, std::string(200, 'b').c_str()), 1);
    EXPECT_EQ(std::string(CallOutGetName(1)), std::string(143, 'b'));
}

TEST_F(AddrListStores, TheMonitorFileFollowsTheProtocol) {
    for (const auto& [protocol, file] :
         {std::pair{1, "monitor_list.dat"}, std::pair{0, "monitor_list2.dat"}}) {
        SCOPED_TRACE(file);
        SetSystemProtocol(protocol);
        ASSERT_EQ(MonitorInit(), 1);
        ASSERT_EQ(Monitor_AddRecord(0x0203, 1, nullptr), 1);
        EXPECT_EQ(root_.read(kUserDir + file).substr(8 + 144),
                  std::string("\x03\x02\x00\x00\x01\x00\x00\x00", 8));
        MonitorDeInit();
    }
}

int g_notified = 0;
int CountNotification(int value) {
    g_notified += value;
    return 0;
}

TEST_F(AddrListStores, ChangesFollowTheRulesOfEachList) {
    for (const auto& list : Lists()) ASSERT_EQ(list.init(), 1);
    // Refusals: a bad type, a full list, a bad index; nothing is saved for them.
    EXPECT_EQ(CallOut_AddRecord(1, 2, "x"), 0);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Relay_AddRecord(i + 1, 0, nullptr), 1);
    const std::string full = root_.read(kUserDir + "relay_list.dat");
    EXPECT_EQ(Relay_AddRecord(11, 0, nullptr), 0);
    EXPECT_EQ(root_.read(kUserDir + "relay_list.dat"), full);
    EXPECT_EQ(Relay_Del(10), 0);
    EXPECT_EQ(Relay_Del(-1), 0);
    EXPECT_EQ(Relay_ModifyRecord(10, "x"), 0);

    // The call-out and relay lists take a listed address again; the monitor list refuses it.
    EXPECT_EQ(CallOut_AddRecord(12, 0, "A"), 1);
    EXPECT_EQ(CallOut_AddRecord(12, 0, "A2"), 1);
    EXPECT_EQ(CallOut_Del(1), 1);
    EXPECT_EQ(Monitor_AddRecord(0x0101, 1, nullptr), 1);
    EXPECT_EQ(Monitor_AddRecord(0x0101, 1, nullptr), 0);
    EXPECT_EQ(Monitor_InsertRecord(0, 0x0101, 1, nullptr), 0);
    EXPECT_EQ(Monitor_InsertRecord(-1, 0x0001, 1, nullptr), 0);

    // Inserting at the count appends; at 0 it moves the list up.
    EXPECT_EQ(Monitor_InsertRecord(1, 0x0103, 1, nullptr), 1);
    EXPECT_EQ(Monitor_InsertRecord(0, 0x0001, 0, "first"), 1);
    EXPECT_EQ(MonitorGetAddr(0), 0x0001);
    EXPECT_EQ(MonitorGetAddr(1), 0x0101);
    EXPECT_EQ(MonitorGetAddr(2), 0x0103);

    // A change with an empty name keeps the call-out and relay names, clears the monitor's.
    EXPECT_EQ(CallOut_ModifyRecordEx(0, "", 13, 1), 1);
    EXPECT_STREQ(CallOutGetName(0), "A");
    EXPECT_EQ(CallOutGetAddr(0), 13);
    EXPECT_EQ(CallOutGetType(0), 1);
    EXPECT_EQ(Relay_ModifyRecordEx(0, nullptr, 20, 1), 1);
    EXPECT_STREQ(RelayGetName(0), "");
    EXPECT_EQ(Relay_ModifyRecord(1, "lamp"), 1);
    EXPECT_EQ(Relay_ModifyRecordEx(1, "", 2, 0), 1);
    EXPECT_STREQ(RelayGetName(1), "lamp");
    EXPECT_EQ(Monitor_ModifyRecordEx(0, "", 0x0001, 0), 1);
    EXPECT_STREQ(MonitorGetName(0), "");

    // The reset clears every name and shows every entry.
    EXPECT_EQ(Monitor_ModifyRecord(2, "gate"), 1);
    EXPECT_EQ(Monitor_ModifyType(2, 0), 1);
    EXPECT_EQ(Monitor_ModifyType(2, 2), 0);
    EXPECT_EQ(Monitor_ResetAllRecords(), 1);
    for (std::int16_t i = 0; i < 3; ++i) {
        std::uint32_t address = 0;
        std::int32_t type = 0;
        char name[145];
        ASSERT_EQ(MonitorGetMisc(i, &address, &type, name), 1);
        EXPECT_EQ(type, 1);
        EXPECT_STREQ(name, "");
    }
    EXPECT_EQ(MonitorGetKind(0), 1);
    EXPECT_EQ(MonitorGetKind(3), 0);

    // Notifications follow every change, refused ones not.
    EXPECT_EQ(SetUiNotifyCallback(nullptr, 1), 0);
    EXPECT_EQ(SetUiNotifyCallback(CountNotification, 1), 1);
    EXPECT_EQ(CallOut_AddRecord(0, 5, "x"), 0);
    EXPECT_EQ(CallOut_ModifyRecord(0, nullptr), 1);
    EXPECT_EQ(g_notified, 1);
}

TEST_F(AddrListStores, AnUninitialisedStoreRefusesEverything) {
    EXPECT_EQ(CallOut_AddRecord(1, 0, "x"), 0);
    EXPECT_EQ(CallOutGetTotal(), 0);
    EXPECT_EQ(CallOutGetName(0), nullptr);
    EXPECT_EQ(CallOutGetNameByAddr(0, 1), nullptr);
    char out[256] = "";
    EXPECT_EQ(MonitorGetNameByAddr(0x0101, out), 0);
    EXPECT_EQ(Monitor_ResetAllRecords(), 1);
    EXPECT_FALSE(Exists(kCallOutFile));
}

TEST_F(AddrListStores, LookupsAndDuplicateTests) {
    ASSERT_EQ(CallOutInit(), 1);
    ASSERT_EQ(CallOut_AddRecord(12, 0, "A"), 1);
    ASSERT_EQ(CallOut_AddRecord(0, 1, "B"), 1);
    ASSERT_EQ(CallOut_AddRecord(7, 0, ""), 1);
    struct Lookup {
        std::int32_t address, type;
        const char* name;
    };
    for (const Lookup& l : {Lookup{12, 0, "A"}, Lookup{13, 0, nullptr}, Lookup{12, 1, "B"}, Lookup{5, 1, "B"},
                            Lookup{7, 0, nullptr}}) {
        SCOPED_TRACE(std::to_string(l.address) + "/" + std::to_string(l.type));
        const char* got = CallOutGetNameByAddr(l.address, l.type);
        if (l.name == nullptr)
            EXPECT_EQ(got, nullptr);
        else
            EXPECT_STREQ(got, l.name);
    }
    EXPECT_EQ(CallOutCheckItem(0, "C", 0, 0), 2) << "a second internal entry";
    EXPECT_EQ(CallOutCheckItem(0, "B", 1, 1), 0) << "the entry being edited";
    EXPECT_EQ(CallOutCheckItem(14, nullptr, 0, 0), 1);
    EXPECT_EQ(CallOutCheckItem(-1, "x", 0, 0), 2);
    EXPECT_EQ(CallOutCheckItemEx(1, 12, "x", 0, 0), 0);
    EXPECT_EQ(CallOutCheckItemEx(0, 12, "x", 0, 0), 2);

    ASSERT_EQ(MonitorInit(), 1);
    char out[256];
    EXPECT_EQ(MonitorGetNameByAddr(4624, out), 0);
    EXPECT_EQ(MonitorCheckItem(0x0B03, "x", 0, 0), 0);
    for (std::uint32_t address : {0x0B03u, 0x0203u}) ASSERT_EQ(Monitor_AddRecord(address, 1, nullptr), 1);
    EXPECT_EQ(MonitorCheckItem(0x0B03, "x", 0, 0), 2);
    EXPECT_EQ(MonitorGetKind(0), 2);
    struct Default {
        int protocol;
        std::uint32_t address;
        const char* text;
    };
    for (const Default& d : {Default{1, 0x0B03, "Camera 02-3"}, Default{1, 0x0203, "Outdoor Station 02-3"},
                             Default{0, 0x0B03, "Camera 3"}, Default{0, 0x0203, "Outdoor Station 2-3"}}) {
        SetSystemProtocol(d.protocol);
        ASSERT_EQ(MonitorGetNameByAddr(d.address, out), 1);
        EXPECT_STREQ(out, d.text);
    }
    ASSERT_EQ(Monitor_ModifyRecord(1, "Gate"), 1);
    ASSERT_EQ(MonitorGetNameByAddr(0x0203, out), 1);
    EXPECT_STREQ(out, "Gate");
}

}  // namespace

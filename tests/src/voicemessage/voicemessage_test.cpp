// The voice-message store on a device root: messages, their recordings, the list file on the
// flash and the absence message the call logic plays.
#include "voicemessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "record_files.h"
#include "temp_root.h"
#include "voicemessage_bytes.h"

namespace {

const std::string kUserDir = "/usr/mnt/userdata/";
const std::string kFolder = kUserDir + "audio/mleaveword/";
const std::string kList = kFolder + "voice_message_list.dat";
// The tests size their recordings with this rate, and the store must measure with the same one: 2
// seconds make 32000 bytes, and the message then reports a play time of 2000 ms.
constexpr std::size_t kG711BytesPerSecond = 16000;

class VoiceMessages : public testing::Test {
protected:
    // The store is reached through free functions, so its messages outlive a fixture object.
    // VMInit loads the list of the new root in place of what an earlier test left in memory, and a
    // failure here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(VMInit(), 1); }

    // A recording of that many seconds, added as the newest message.
    std::string Add(const std::string& name, std::size_t seconds = 1,
                    int source = VOICEMESSAGE_SOURCE_LOCAL) {
        const std::string path = kFolder + name + ".g711";
        // The file has to be there before VMAddRecord is called, since a message whose recording
        // can't be measured gets a play time of -1.
        root_.write(path, std::string(seconds * kG711BytesPerSecond, '\x55'));
        EXPECT_EQ(VMAddRecord(source, path.c_str()), 1) << name;
        return path;
    }
    // The last one added is the newest, so names and positions run in opposite directions: after
    // AddMany(3), m2 is at position 0 and m0 at position 2.
    void AddMany(int count) {
        for (int i = 0; i < count; ++i) Add("m" + std::to_string(i));
    }
    // The names of the recordings from the newest message on.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int pos = 0; pos < VMGetTotal(); ++pos) {
            const std::string path = VMGetFilePathByPos(pos);
            // Cuts off the folder in front and the five characters of ".g711" behind, so kFolder +
            // "m0.g711" becomes "m0". Every path in the store must therefore begin with kFolder
            // and end in that suffix.
            names.push_back(path.substr(kFolder.size(), path.size() - kFolder.size() - 5));
        }
        return names;
    }
    // Builds the record from the position getters alone, so comparing its bytes with the list file
    // shows that memory and flash agree. The flag isn't set here and keeps the default of
    // vmtest::Record.
    vmtest::Record At(int pos) const {
        vmtest::Record r;
        r.read = static_cast<std::uint32_t>(VMGetReadByPos(pos));
        r.absence = static_cast<std::uint32_t>(VMGetForOutdoorByPos(pos));
        r.source = VMGetSourceByPos(pos);
        EXPECT_EQ(VMGetDateTimeByPos(pos, &r.when), 1);
        r.playTime = VMGetPlayTimeByPos(pos);
        r.path = VMGetFilePathByPos(pos);
        return r;
    }
    // Gives the bytes the list file should hold if it contained just these positions in this
    // order, with no header or separator between records.
    std::string FileOf(const std::vector<int>& positions) const {
        std::string file;
        for (const int pos : positions) file += vmtest::Bytes(At(pos));
        return file;
    }
    bool Exists(const std::string& path) const { return std::filesystem::exists(root_.path(path)); }

    // Constructed before SetUp runs, so VMInit already finds this test's own root.
    TempRoot root_;
};

TEST_F(VoiceMessages, TheFirstStartMakesAnEmptyListFile) {
    EXPECT_TRUE(Exists(kList));
    EXPECT_EQ(root_.read(kList), "");
    EXPECT_EQ(VMGetTotal(), 0);
    EXPECT_EQ(VMGetNewTotal(), 0);
    // Slots count from 0, so an empty store offers slot 0. A full one answers -1.
    EXPECT_EQ(VMGetFreeSlot(), 0);
    EXPECT_STREQ(__InitRecrodVoiceDir(), kList.c_str());
}

// Clear all data erases the flash with the messages' folder: the store forgets every message
// and stays in use, and the next message is the only one of a new list file.
TEST_F(VoiceMessages, AfterTheFlashIsErasedTheNextMessageIsTheListsOnlyOne) {
    Add("older");
    Add("newer");
    std::filesystem::remove_all(root_.path(kUserDir));  // the erase
    // Removing the files doesn't touch the messages in memory; this call drops them. It doesn't
    // write the list either, so the file is still absent below until the next message is added.
    RecordStoresForget();
    EXPECT_EQ(VMGetTotal(), 0);
    EXPECT_EQ(VMGetNewTotal(), 0);
    EXPECT_FALSE(Exists(kList));
    Add("new");
    EXPECT_EQ(Names(), std::vector<std::string>{"new"});
    EXPECT_EQ(root_.read(kList), FileOf({0}));
}

TEST_F(VoiceMessages, TheFileHoldsTheMessagesNewestFirstByteForByte) {
    Add("older", 2, VOICEMESSAGE_SOURCE_GATE);
    Add("newer", 3, VOICEMESSAGE_SOURCE_LOCAL);
    // Position 1 is "older" and position 0 is "newer", so each message gets a different mark and
    // swapped fields would show up in the bytes.
    ASSERT_EQ(VMSetRead(VMGetRecordByPos(1)), 1);
    ASSERT_EQ(VMSetForOutdoor(VMGetRecordByPos(0), 1), 1);

    // The fields are flag, read, absence, source, time, play time in ms and path. The time is
    // taken from the store because the test can't know it beforehand, which is why the year gets a
    // check of its own.
    const vmtest::Record newer{1, 0, 1, 0, At(0).when, 3000, kFolder + "newer.g711"};
    const vmtest::Record older{1, 1, 0, 2, At(1).when, 2000, kFolder + "older.g711"};
    EXPECT_EQ(root_.read(kList), vmtest::Bytes(newer) + vmtest::Bytes(older));
    EXPECT_GE(newer.when.u16Year, 2011);
}

TEST_F(VoiceMessages, MessagesComeBackInTheSameOrderAfterARestart) {
    Add("a", 1, VOICEMESSAGE_SOURCE_OUTDOOR);
    Add("b", 4, VOICEMESSAGE_SOURCE_NEIGHBOR);
    Add("c", 2, VOICEMESSAGE_SOURCE_GUARD);
    VMSetRead(VMGetRecordByPos(2));
    VMSetForOutdoor(VMGetRecordByPos(1), 1);
    const std::string file = root_.read(kList);
    const std::string before = FileOf({0, 1, 2});

    // A second VMInit stands for the restart: it reads the list file again. Loading an intact list
    // must leave the file's bytes as they were.
    ASSERT_EQ(VMInit(), 1);
    EXPECT_EQ(root_.read(kList), file);
    EXPECT_EQ(FileOf({0, 1, 2}), before);
    EXPECT_EQ(Names(), (std::vector<std::string>{"c", "b", "a"}));
    // Only "a", at position 2, was marked as read, so "b" and "c" still count as new. The three
    // messages fill slots 0 to 2, which leaves 3 as the free one.
    EXPECT_EQ(VMGetNewTotal(), 2);
    EXPECT_EQ(VMGetFreeSlot(), 3);
}

// With 30 messages stored, m0 is the oldest at position 29. Unmarked, it makes room for the new
// one and m1 becomes the last. Marked as the absence message, it stays last and m1 goes instead,
// together with its recording.
TEST_F(VoiceMessages, AFullStoreReusesItsOldestMessageButNeverTheAbsenceMessage) {
    struct Case {
        bool oldestIsAbsence;
        const char* goneName;
    };
    for (const Case c : {Case{false, "m0"}, Case{true, "m1"}}) {
        // Both cases share one fixture, so the second has to start from an empty store.
        ASSERT_EQ(VMDelAll(), 1);
        AddMany(VOICEMESSAGE_MAX);
        if (c.oldestIsAbsence) {
            ASSERT_EQ(VMSetForOutdoor(VMGetRecordByPos(29), 1), 1);
        }
        EXPECT_EQ(VMGetFreeSlot(), -1);

        Add("new");
        EXPECT_EQ(VMGetTotal(), VOICEMESSAGE_MAX);
        EXPECT_FALSE(Exists(kFolder + c.goneName + ".g711"));
        const std::vector<std::string> names = Names();
        EXPECT_EQ(names.front(), "new");
        EXPECT_EQ(std::count(names.begin(), names.end(), c.goneName), 0);
        EXPECT_EQ(names.back(), c.oldestIsAbsence ? "m0" : "m1");
        EXPECT_EQ(VMGetForOutdoorByPos(29), c.oldestIsAbsence ? 1 : 0);
        // The new message takes over a used slot and must not inherit marks from the message that
        // was there.
        EXPECT_EQ(At(0).read, 0u);
        EXPECT_EQ(At(0).absence, 0u);
        // One record takes 304 bytes, so a full list is 30 * 304 = 9120 bytes, and the first 304
        // belong to the newest message.
        EXPECT_EQ(root_.read(kList).size(), 30u * 304);
        EXPECT_EQ(root_.read(kList).substr(0, 304), vmtest::Bytes(At(0)));
    }
}

TEST_F(VoiceMessages, PlayTimesAreCappedAtAMinuteAndUnmeasurableFilesGiveMinusOne) {
    Add("long", 75);
    // 75 seconds would be 75000 ms; the store reports 60000 at most.
    EXPECT_EQ(VMGetPlayTimeByPos(0), 60000);
    Add("short", 10);
    EXPECT_EQ(VMGetPlayTimeByPos(0), 10000);
    const std::string missing = kFolder + "missing.g711";
    // A recording that doesn't exist is no reason to refuse the message: it is added with its
    // path, and only the play time tells that the file couldn't be measured.
    ASSERT_EQ(VMAddRecord(VOICEMESSAGE_SOURCE_LOCAL, missing.c_str()), 1);
    EXPECT_EQ(VMGetPlayTimeByPos(0), -1);
    EXPECT_EQ(VMGetFilePathByPos(0), missing);
}

TEST_F(VoiceMessages, DeletingOneMessageKeepsTheOrderOfTheRestInMemoryAndFile) {
    struct Case {
        int pos;
        std::vector<std::string> left;
    };
    // The order before each deletion is d, c, b, a. The cases take the newest, the oldest and one
    // from the middle, so both ends and an inner link of the order are tried.
    const Case cases[] = {
        {0, {"c", "b", "a"}},
        {3, {"d", "c", "b"}},
        {2, {"d", "c", "a"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(VMDelAll(), 1);
        for (const char* name : {"a", "b", "c", "d"}) Add(name);
        // Copied into a string because the path is still needed once the message is gone.
        const std::string gone = VMGetFilePathByPos(c.pos);
        ASSERT_EQ(VMDel(VMGetRecordByPos(c.pos)), 1) << c.pos;
        EXPECT_FALSE(Exists(gone));
        EXPECT_EQ(Names(), c.left) << c.pos;
        EXPECT_EQ(root_.read(kList), FileOf({0, 1, 2})) << c.pos;
        // Reloading shows that the order was also saved, not just kept in memory.
        ASSERT_EQ(VMInit(), 1);
        EXPECT_EQ(Names(), c.left) << c.pos;
    }
    ASSERT_EQ(VMDelAll(), 1);
    const std::string only = Add("only");
    ASSERT_EQ(VMDel(VMGetRecordByPos(0)), 1);
    EXPECT_EQ(root_.read(kList), "");
    EXPECT_FALSE(Exists(only));
    EXPECT_EQ(VMGetTotal(), 0);
    EXPECT_EQ(VMDel(VMGetRecordByPos(0)), 0);
}

TEST_F(VoiceMessages, OnlyUnheardMessagesCountAsNew) {
    AddMany(3);
    EXPECT_EQ(VMGetNewTotal(), 3);
    ASSERT_EQ(VMSetRead(VMGetRecordByPos(1)), 1);
    EXPECT_EQ(VMGetNewTotal(), 2);
    EXPECT_EQ(VMGetRead(VMGetRecordByPos(1)), 1);
    // The read mark must survive a reload, or heard messages would count as new after every start.
    ASSERT_EQ(VMInit(), 1);
    EXPECT_EQ(VMGetNewTotal(), 2);
    EXPECT_EQ(VMGetReadByPos(1), 1);
}

TEST_F(VoiceMessages, TheAbsenceMessageIsTheNewestMarkedOne) {
    AddMany(3);
    // The 77 is there to show that a search without a result leaves the caller's item number
    // alone.
    int item = 77;
    EXPECT_EQ(VMFindForOutdoor(&item), -1);
    EXPECT_EQ(item, 77);
    EXPECT_EQ(VMGetForOutdoorPath(), nullptr);

    // The search hands back two things: the position as its return value, here 2 for m0, and the
    // list view's item number through the pointer, here 12.
    ASSERT_EQ(VMSetItemByPos(2, 12), 1);
    ASSERT_EQ(VMSetForOutdoor(VMGetRecordByPos(2), 1), 1);
    EXPECT_EQ(VMFindForOutdoor(&item), 2);
    EXPECT_EQ(item, 12);
    const char* path = VMGetForOutdoorPath();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), kFolder + "m0.g711");

    // The call thread's copy outlives a change the page makes meanwhile.
    ASSERT_EQ(VMDel(VMGetRecordByPos(2)), 1);
    EXPECT_EQ(std::string(path), kFolder + "m0.g711");
    EXPECT_EQ(VMGetForOutdoorPath(), nullptr);
}

TEST_F(VoiceMessages, AListFileOfMoreThanThirtyRecordsLoadsTheFirstThirty) {
    std::string file;
    // The first record in the file is the newest message, so the two records dropped from the 32
    // are the oldest, "30" and "31".
    for (int i = 0; i < 32; ++i)
        file += vmtest::Bytes({1, 0, 0, 0, {}, 1000, kFolder + std::to_string(i) + ".g711"});
    root_.write(kList, file);
    ASSERT_EQ(VMInit(), 1);
    ASSERT_EQ(VMGetTotal(), 30);
    EXPECT_EQ(Names().front(), "0");
    EXPECT_EQ(Names().back(), "29");
    EXPECT_EQ(VMGetFreeSlot(), -1);
}

TEST_F(VoiceMessages, ADamagedListFileYieldsItsIntactMessagesInOrderAndIsKeptAside) {
    // Flag 1 marks a record in use and 0 a free one, which the loader skips.
    auto record = [](const std::string& path, std::uint32_t flag = 1) {
        return vmtest::Bytes({flag, 0, 0, 0, {}, 1000, path});
    };
    std::string unterminated = record(kFolder + "x.g711");
    // The path field is the 256 bytes from offset 36 of the record. Filling it completely leaves
    // no terminating zero inside it.
    unterminated.replace(36, 256, std::string(256, 'p'));
    // Seven entries, of which only a and b are usable. Between them stand a free record, a path
    // outside the folder, one that climbs out of it through "..", and the unterminated one; the
    // last entry is cut to 200 of its 304 bytes.
    const std::string damaged = record(kFolder + "a.g711") + record(kFolder + "free.g711", 0) +
                                record("/usr/app/system.cfg") + record(kFolder + "../../../app/x") +
                                unterminated + record(kFolder + "b.g711") +
                                record(kFolder + "cut.g711").substr(0, 200);
    root_.write(kList, damaged);
    root_.write("/usr/app/system.cfg", "settings");
    ASSERT_EQ(VMInit(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    // The damaged bytes are kept whole under the added suffix, while the list itself is rewritten
    // with just the two good records.
    EXPECT_EQ(root_.read(kList + ".bad"), damaged);
    EXPECT_EQ(root_.read(kList), record(kFolder + "a.g711") + record(kFolder + "b.g711"));

    // The slots and links are whole: adding fills a free slot and the order holds.
    Add("c");
    EXPECT_EQ(Names(), (std::vector<std::string>{"c", "a", "b"}));
    // Deleting a message also deletes the file it names. Had the record with the foreign path been
    // loaded, this call would take the settings file with it.
    ASSERT_EQ(VMDelAll(), 1);
    EXPECT_EQ(root_.read("/usr/app/system.cfg"), "settings");
}

TEST_F(VoiceMessages, OnlyRecordingsOfTheVoiceMessageFolderAreTaken) {
    root_.write("/usr/app/system.cfg", "settings");
    // Refused are a path outside the folder, one that starts inside but leaves it through "..",
    // the folder itself without a file name, and an empty path. None of them may leave a message
    // behind.
    for (const std::string& path :
         {std::string("/usr/app/system.cfg"), kFolder + "../x.g711", kFolder, std::string()})
        EXPECT_EQ(VMAddRecord(VOICEMESSAGE_SOURCE_LOCAL, path.c_str()), 0) << path;
    EXPECT_EQ(VMAddRecord(VOICEMESSAGE_SOURCE_LOCAL, nullptr), 0);
    EXPECT_EQ(VMGetTotal(), 0);
    EXPECT_EQ(root_.read("/usr/app/system.cfg"), "settings");
}

TEST_F(VoiceMessages, KeepOnlyKeepsTheChosenMessageAndAMissingOneDeletesNothing) {
    AddMany(4);
    VMSetRead(VMGetRecordByPos(1));
    const vmtest::Record chosen = At(1);
    // With four messages the valid positions are 0 to 3. The position has to be checked before
    // anything is deleted, or a wrong one would empty the store.
    EXPECT_EQ(VMKeepOnly(4), 0);
    EXPECT_EQ(VMKeepOnly(-1), 0);
    EXPECT_EQ(VMGetTotal(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Exists(kFolder + "m" + std::to_string(i) + ".g711")) << i;

    // Position 1 of m3, m2, m1, m0 is m2. It keeps its read mark, time and play time, and the
    // other three recordings leave the flash.
    ASSERT_EQ(VMKeepOnly(1), 1);
    EXPECT_EQ(Names(), std::vector<std::string>{"m2"});
    EXPECT_EQ(vmtest::Bytes(At(0)), vmtest::Bytes(chosen));
    EXPECT_EQ(root_.read(kList), vmtest::Bytes(chosen));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Exists(kFolder + "m" + std::to_string(i) + ".g711"), i == 2) << i;
}

TEST_F(VoiceMessages, ACopyTakesTheMessageAsItWas) {
    Add("a", 5, VOICEMESSAGE_SOURCE_GUARD);
    VMSetRead(VMGetRecordByPos(0));
    VMSetForOutdoor(VMGetRecordByPos(0), 1);
    const vmtest::Record original = At(0);
    ASSERT_EQ(VMAddRecordCopy(VMGetRecordByPos(0)), 1);
    EXPECT_EQ(VMGetTotal(), 2);
    // The time, source, marks and path are all carried over, so both messages now name the same
    // recording.
    EXPECT_EQ(vmtest::Bytes(At(0)), vmtest::Bytes(original));
    EXPECT_EQ(VMAddRecordCopy(nullptr), 0);
}

TEST_F(VoiceMessages, PointersAndPositionsThatNameNoMessageGiveNothing) {
    AddMany(2);
    VOICEMESSAGE_ITEM* gone = VMGetRecordByPos(1);
    ASSERT_EQ(VMDel(gone), 1);
    // Its flag says it is in use, yet it isn't one of the store's own slots, so the flag alone
    // must not be enough to accept a pointer.
    VOICEMESSAGE_ITEM foreign{};
    foreign.flag = 1;
    // The pointer still leads to a slot of the store, but that slot is free after the deletion, so
    // every call on it is refused.
    EXPECT_EQ(VMDel(gone), 0);
    EXPECT_EQ(VMDel(&foreign), 0);
    EXPECT_EQ(VMDel(nullptr), 0);
    EXPECT_EQ(VMSetRead(gone), 0);
    EXPECT_EQ(VMSetForOutdoor(&foreign, 1), 0);
    EXPECT_EQ(VMGetFilePath(gone), nullptr);
    EXPECT_EQ(VMGetRecordByPos(1), nullptr);
    EXPECT_EQ(VMGetRecordByPos(-1), nullptr);
    EXPECT_EQ(VMGetFilePathByPos(5), nullptr);
    // A position without a message gives 0, unlike the -1 of a message whose recording can't be
    // measured.
    EXPECT_EQ(VMGetPlayTimeByPos(5), 0);
    DATE_TIME_S when{};
    EXPECT_EQ(VMGetDateTimeByPos(5, &when), 0);
    EXPECT_EQ(VMSetItemByPos(5, 1), 0);
    EXPECT_EQ(VMGetTotal(), 1);
    EXPECT_EQ(VMGetNewTotal(), 1);
}

TEST_F(VoiceMessages, ListViewRowsFindTheirMessages) {
    AddMany(3);
    for (int pos = 0; pos < 3; ++pos) ASSERT_EQ(VMSetItemByPos(pos, 100 + pos), 1);
    EXPECT_EQ(VMGetPosByItem(102), 2);
    EXPECT_EQ(VMGetRecordByItem(101), VMGetRecordByPos(1));
    // An unknown item number gives the number of messages, here 3, which is one past the last
    // position. Callers must compare with VMGetTotal, not with -1.
    EXPECT_EQ(VMGetPosByItem(7), 3);
    EXPECT_EQ(VMGetRecordByItem(7), nullptr);
}

TEST_F(VoiceMessages, DeleteAllRemovesEveryRecording) {
    AddMany(5);
    ASSERT_EQ(VMClear(), 1);
    EXPECT_EQ(VMGetTotal(), 0);
    EXPECT_EQ(root_.read(kList), "");
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Exists(kFolder + "m" + std::to_string(i) + ".g711"));
    EXPECT_EQ(VMGetFreeSlot(), 0);
}

TEST_F(VoiceMessages, NewRecordingsAreNamedInTheVoiceMessageFolder) {
    std::array<char, VOICEMESSAGE_PATH_FIELD> path{};
    // The return value is the length of the file name without its folder: 14 digits, an
    // underscore, 3 letters and ".g711" make 23. The buffer receives the full path.
    ASSERT_EQ(VMCreateNewFileName(path.data()), 23);
    EXPECT_TRUE(std::regex_match(path.data(), std::regex(kFolder + "[0-9]{14}_[a-z]{3}\\.g711")))
        << path.data();
    EXPECT_EQ(VMCreateNewFileName(nullptr), 0);
}

// Without a folder for the list nothing reaches the flash, but the messages still change.
TEST(VoiceMessagesWithoutAFolder, ChangesStayInMemoryAndSavesFail) {
    TempRoot root;
    // A plain file named "audio" makes it impossible to create the folder below it. The fixture
    // can't be used here, as its SetUp demands that VMInit succeeds.
    root.write(kUserDir + "audio", "a file where the folder belongs");
    EXPECT_EQ(VMInit(), 0);
    EXPECT_STREQ(__InitRecrodVoiceDir(), "");
    const std::string path = kFolder + "a.g711";
    // The 0 reports the failed save, not a refused message: the total below is 1 all the same.
    EXPECT_EQ(VMAddRecord(VOICEMESSAGE_SOURCE_LOCAL, path.c_str()), 0);
    EXPECT_EQ(VMGetTotal(), 1);
    EXPECT_EQ(VMGetPlayTimeByPos(0), -1);
    EXPECT_EQ(VMSave2File(), 0);
}

// Without a user-data folder (a file stands where it would be made) the store says so and makes
// no folder of its own under the working one.
TEST(VoiceMessagesWithoutAFolder, WithoutAUserDataFolderNoneIsMadeUnderTheWorkingOne) {
    TempRoot root;
    std::filesystem::remove_all(root.path("/usr/mnt/userdata"));
    root.write("/usr/mnt/userdata", "");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::create_directories(root.path("/work"));
    // The working folder is an empty one inside the test root, so a folder made by a relative path
    // would show up in it.
    std::filesystem::current_path(root.path("/work"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(VMInit(), 0);
    const std::string said = testing::internal::GetCapturedStdout();
    // The working folder belongs to the whole process, so it is put back before the root goes away
    // and other tests run.
    std::filesystem::current_path(before);
    EXPECT_EQ(said, "voicemessage: no user-data folder\n");
    EXPECT_TRUE(std::filesystem::is_empty(root.path("/work")));
}

}  // namespace

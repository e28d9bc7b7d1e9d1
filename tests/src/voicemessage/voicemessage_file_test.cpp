// The bytes of the voice-message list file and the check that keeps recordings in their folder.
#include "voicemessage_file.h"

#include <gtest/gtest.h>

#include <string>

#include "voicemessage_bytes.h"

namespace {

// The trailing slash matters: the cases below append a bare file name straight to this string.
const std::string kMessageFolder = "/usr/mnt/userdata/audio/mleaveword/";

// The span only borrows the string's bytes, so callers keep the string in a named local for as
// long as the span is read.
std::span<const std::uint8_t> Span(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

TEST(VoiceMessageFile, RecordsAreLaidOutByteForByteAndTheRunTimeBytesAreIgnored) {
    // The play time of -1 is stored as FF FF FF FF and has to come back signed, not as 4294967295.
    const vmtest::Record absence{
        1, 1, 1, 4, {2031, 12, 31, 23, 59, 59, DAY_WEDNESDAY}, -1, kMessageFolder + "a.g711"};
    const vmtest::Record fresh{
        1, 0, 0, 1, {2012, 1, 1, 0, 0, 0, DAY_SUNDAY}, 60000, kMessageFolder + "b.g711"};
    std::string withRunTimeBytes = vmtest::Bytes(absence);
    // The path field ends at 36 + 256 = 292, so this fills the record's last 12 bytes, up to 304,
    // with non-zero values that parsing must not carry into the item.
    withRunTimeBytes.replace(292, 12, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C");
    const std::string file = withRunTimeBytes + vmtest::Bytes(fresh);

    const VOICEMESSAGE_FILE_CONTENT content = VoiceMessageParseFile(Span(file), kMessageFolder);
    // Fatal on a mismatch, since items[0] is read next.
    ASSERT_EQ(content.items.size(), 2u);
    EXPECT_EQ(content.dropped, 0);
    const VOICEMESSAGE_ITEM& first = content.items[0];
    EXPECT_EQ(first.bForOutdoor, 1u);
    EXPECT_EQ(first.eSource, 4u);
    EXPECT_EQ(first.iPlayTime, -1);
    EXPECT_EQ(first.stDateTime.u16Year, 2031);
    EXPECT_EQ(first.stDateTime.eDayOfWeek, DAY_WEDNESDAY);
    EXPECT_EQ(first.iItem, 0);
    EXPECT_EQ(first.next, nullptr);
    // Both expected records end in zeros, so the 12 bytes planted above must not be written back.
    EXPECT_EQ(VoiceMessageFormatFile(content.items), vmtest::Bytes(absence) + vmtest::Bytes(fresh));
}

TEST(VoiceMessageFile, AFlagOtherThanOneIsTakenAsInUseAndWrittenAsOne) {
    const std::string file = vmtest::Bytes({7, 0, 0, 0, {}, 5, kMessageFolder + "a.g711"});
    const VOICEMESSAGE_FILE_CONTENT content = VoiceMessageParseFile(Span(file), kMessageFolder);
    ASSERT_EQ(content.items.size(), 1u);
    EXPECT_EQ(VoiceMessageFormatFile(content.items),
              vmtest::Bytes({1, 0, 0, 0, {}, 5, kMessageFolder + "a.g711"}));
}

TEST(VoiceMessageFile, ARecordingMustLieRightInsideTheFolder) {
    struct Case {
        std::string path;
        bool inside;
    };
    // Apart from the plain file name, each case fails differently: an empty name, the parent
    // directory without a further slash, a subfolder, a sibling folder, an unrelated absolute path
    // and a relative path.
    const Case cases[] = {
        {kMessageFolder + "20240101120000_abc.g711", true},
        {kMessageFolder, false},
        {kMessageFolder + "..", false},
        {kMessageFolder + "sub/x.g711", false},
        {"/usr/mnt/userdata/audio/voicerecord/x.g711", false},
        {"/usr/app/system.cfg", false},
        {"audio/mleaveword/x.g711", false},
    };
    for (const Case& c : cases) EXPECT_EQ(VoiceMessagePathIsIn(kMessageFolder, c.path), c.inside) << c.path;
}

}  // namespace

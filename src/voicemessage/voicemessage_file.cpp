// src/voicemessage/voicemessage_file.cpp
#include "voicemessage_file.h"

#include <algorithm>

#include "record_codec.h"

namespace {

// Converts between the list file's bytes and message items. Parsing cuts the bytes into fixed-size
// records, reads each field by field and keeps those in use whose path lies in the folder;
// formatting writes the same fields in the same order. A change to one direction therefore needs
// the same change in the other.
constexpr std::size_t kRunTimeBytes = 12;  // list-view row and the two links

VOICEMESSAGE_ITEM ItemAt(std::span<const std::uint8_t> bytes) {
    RecordReader r(bytes);
    VOICEMESSAGE_ITEM item{};
    item.flag = r.U32();
    item.bRead = r.U32();
    item.bForOutdoor = r.U32();
    item.eSource = r.U32();
    item.stDateTime = r.DateTime();
    item.iPlayTime = static_cast<std::int32_t>(r.U32());
    // The last 12 bytes stay unread, so the row is 0 and both links are null.
    r.Bytes(item.szFilePath, sizeof item.szFilePath);
    return item;
}

void ItemAppend(std::string& out, const VOICEMESSAGE_ITEM& item) {
    RecordWriter w(out);
    w.U32(1);
    w.U32(item.bRead);
    w.U32(item.bForOutdoor);
    w.U32(item.eSource);
    w.DateTime(item.stDateTime);
    w.U32(static_cast<std::uint32_t>(item.iPlayTime));
    w.Bytes(item.szFilePath, sizeof item.szFilePath);
    out.append(kRunTimeBytes, '\0');
}

}  // namespace

bool VoiceMessagePathIsIn(std::string_view folder, std::string_view path) {
    // The prefix test comes first: substr would throw for a path shorter than the folder.
    return path.starts_with(folder) && IsPlainFileName(path.substr(folder.size()));
}

VOICEMESSAGE_FILE_CONTENT VoiceMessageParseFile(std::span<const std::uint8_t> bytes,
                                                std::string_view folder) {
    VOICEMESSAGE_FILE_CONTENT content;
    const std::size_t records =
        std::min<std::size_t>(bytes.size() / VOICEMESSAGE_ITEM_SIZE, VOICEMESSAGE_MAX);
    for (std::size_t i = 0; i < records; ++i) {
        VOICEMESSAGE_ITEM item = ItemAt(bytes.subspan(i * VOICEMESSAGE_ITEM_SIZE, VOICEMESSAGE_ITEM_SIZE));
        // Termination is checked first, because turning the array into a string_view reads up to a
        // NUL.
        const bool pathIsSafe = FieldIsTerminated(item.szFilePath, sizeof item.szFilePath) &&
                                VoiceMessagePathIsIn(folder, item.szFilePath);
        if (item.flag != 0 && pathIsSafe) {
            item.flag = 1;
            content.items.push_back(item);
        } else {
            ++content.dropped;
        }
    }
    // For example, 700 bytes give 2 records and 92 bytes over, which count as one drop.
    if (bytes.size() != records * VOICEMESSAGE_ITEM_SIZE) ++content.dropped;  // a cut-off or surplus tail
    return content;
}

std::string VoiceMessageFormatFile(std::span<const VOICEMESSAGE_ITEM> items) {
    std::string out;
    out.reserve(items.size() * VOICEMESSAGE_ITEM_SIZE);
    for (const VOICEMESSAGE_ITEM& item : items) ItemAppend(out, item);
    return out;
}

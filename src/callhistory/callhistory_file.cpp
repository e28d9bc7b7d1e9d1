// src/callhistory/callhistory_file.cpp
#include "callhistory_file.h"

#include <algorithm>
#include <string_view>

#include "record_codec.h"

namespace {

// Converts call-history records between the list file's bytes and CALLHISTORY_ITEM, holding no
// state of its own. Parsing checks the header, has CountedRecordsBehindHeader say how many whole
// records to take, decodes each and keeps the well-formed ones. Formatting runs the other way, and
// the whole file and a single record share one writer. The reader and the writer must list the
// same fields in the same order and widths, or files already saved would be misread.
constexpr std::uint8_t kCallHistoryKind[2] = {0x01, 0xB0};

CALLHISTORY_ITEM ItemAt(std::span<const std::uint8_t> bytes) {
    RecordReader r(bytes);
    CALLHISTORY_ITEM item{};
    item.bRead = r.U32();
    item.eAction = r.U32();
    item.eDirection = r.U32();
    item.eEntryType = r.U32();
    r.Bytes(item.szEntryName, sizeof item.szEntryName);
    item.stDateTime = r.DateTime();
    item.u32Reserved = r.U32();
    item.u32SnapshotNum = r.U32();
    r.Bytes(item.szSnapshot, sizeof item.szSnapshot);
    r.Bytes(item.szVoiceRecord, sizeof item.szVoiceRecord);
    return item;
}

// Empty, or a plain name within its field.
bool MediaNameIsSafe(const char* field, std::size_t size) {
    const std::string_view name = FieldText(field, size);
    return FieldIsTerminated(field, size) && (name.empty() || IsPlainFileName(name));
}

// The range test comes first because it bounds the loop below: a snapshot count of 4 is refused
// there, so szSnapshot is never indexed past its last slot. Slots from the count on are not
// checked.
bool IsWellFormed(const CALLHISTORY_ITEM& item) {
    if (item.eAction >= CALLHISTORY_ACTION_COUNT || item.eDirection >= CALLHISTORY_DIR_COUNT ||
        item.eEntryType >= CALLHISTORY_ENTRY_COUNT || item.u32SnapshotNum > CALLHISTORY_SNAPSHOT_MAX)
        return false;
    if (!FieldIsTerminated(item.szEntryName, sizeof item.szEntryName)) return false;
    for (std::uint32_t n = 0; n < item.u32SnapshotNum; ++n)
        if (!MediaNameIsSafe(item.szSnapshot[n], CALLHISTORY_SNAPSHOT_FIELD)) return false;
    return MediaNameIsSafe(item.szVoiceRecord, sizeof item.szVoiceRecord);
}

void ItemAppend(std::string& out, const CALLHISTORY_ITEM& item) {
    RecordWriter w(out);
    w.U32(item.bRead);
    w.U32(item.eAction);
    w.U32(item.eDirection);
    w.U32(item.eEntryType);
    w.Bytes(item.szEntryName, sizeof item.szEntryName);
    w.DateTime(item.stDateTime);
    w.U32(item.u32Reserved);
    w.U32(item.u32SnapshotNum);
    w.Bytes(item.szSnapshot, sizeof item.szSnapshot);
    w.Bytes(item.szVoiceRecord, sizeof item.szVoiceRecord);
}

}  // namespace

// Without a valid header the result keeps its defaults, so countedWhole is still true; test
// headerValid before it.
CALLHISTORY_FILE_CONTENT CallHistoryParseFile(std::span<const std::uint8_t> bytes) {
    CALLHISTORY_FILE_CONTENT content;
    const auto head = ListFileHeadParse(bytes);
    if (!head) return content;
    content.headerValid = true;
    const RecordSpan span = CountedRecordsBehindHeader(
        bytes.size(), LIST_FILE_HEAD_SIZE, CALLHISTORY_ITEM_SIZE, head->u16Count, CALLHISTORY_MAX);
    content.countedWhole = span.intact;
    for (std::size_t i = 0; i < span.records; ++i) {
        // Record 2, for example, starts at byte 8 + 2 * 142 = 292.
        const CALLHISTORY_ITEM item =
            ItemAt(bytes.subspan(LIST_FILE_HEAD_SIZE + i * CALLHISTORY_ITEM_SIZE, CALLHISTORY_ITEM_SIZE));
        if (IsWellFormed(item))
            content.items.push_back(item);
        else
            ++content.dropped;
    }
    return content;
}

// The count goes into 16 bits, which the limit of 100 records fits easily; a full list takes 8 +
// 100 * 142 = 14208 bytes.
std::string CallHistoryFormatFile(std::span<const CALLHISTORY_ITEM> items) {
    LIST_FILE_HEAD head{LIST_FILE_MARK,
                        {kCallHistoryKind[0], kCallHistoryKind[1]},
                        static_cast<std::uint16_t>(items.size()),
                        LIST_FILE_HEAD_SIZE};
    std::string out;
    out.reserve(LIST_FILE_HEAD_SIZE + items.size() * CALLHISTORY_ITEM_SIZE);
    ListFileHeadAppend(out, head);
    for (const CALLHISTORY_ITEM& item : items) ItemAppend(out, item);
    return out;
}

std::string CallHistoryFormatItem(const CALLHISTORY_ITEM& item) {
    std::string out;
    ItemAppend(out, item);
    return out;
}

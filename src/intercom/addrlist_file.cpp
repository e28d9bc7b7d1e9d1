// src/intercom/addrlist_file.cpp
#include "addrlist_file.h"

#include "record_codec.h"

namespace {

// Turns address-list records into the bytes of a list file and back, field by field through
// RecordReader and RecordWriter. Parsing reads the header first and lets its count, the capacity
// and the size of the file decide how many records are taken. Formatting writes the header and
// then the records in the same field order, so ItemAt and ItemAppend must change together.
constexpr std::uint8_t kAddrListKind[2] = {0x05, 0xC0};

ADDRLIST_ITEM ItemAt(std::span<const std::uint8_t> bytes) {
    RecordReader r(bytes);
    ADDRLIST_ITEM item{};
    r.Bytes(item.szName, sizeof item.szName);
    // A file may fill all 144 bytes without a NUL; ending the field here keeps later string reads
    // inside it.
    item.szName[sizeof item.szName - 1] = '\0';
    item.iAddr = static_cast<std::int32_t>(r.U32());
    item.iType = static_cast<std::int32_t>(r.U32());
    return item;
}

void ItemAppend(std::string& out, const ADDRLIST_ITEM& item) {
    RecordWriter w(out);
    w.Bytes(item.szName, sizeof item.szName);
    w.U32(static_cast<std::uint32_t>(item.iAddr));
    w.U32(static_cast<std::uint32_t>(item.iType));
}

std::string HeadWithCount(std::size_t count) {
    // The count is cut to 16 bits, so a list must stay below 65536 entries.
    const LIST_FILE_HEAD head{LIST_FILE_MARK,
                              {kAddrListKind[0], kAddrListKind[1]},
                              static_cast<std::uint16_t>(count),
                              LIST_FILE_HEAD_SIZE};
    std::string out;
    ListFileHeadAppend(out, head);
    return out;
}

}  // namespace

std::optional<LIST_FILE_HEAD> ListFileHeadParse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < LIST_FILE_HEAD_SIZE) return std::nullopt;
    RecordReader r(bytes);
    LIST_FILE_HEAD head{};
    head.u16Mark = r.U16();
    r.Bytes(head.au8Kind, sizeof head.au8Kind);
    head.u16Count = r.U16();
    head.u16HeadLen = r.U16();
    if (head.u16Mark != LIST_FILE_MARK) return std::nullopt;
    return head;
}

void ListFileHeadAppend(std::string& out, const LIST_FILE_HEAD& head) {
    RecordWriter w(out);
    w.U16(head.u16Mark);
    w.Bytes(head.au8Kind, sizeof head.au8Kind);
    w.U16(head.u16Count);
    w.U16(head.u16HeadLen);
}

ADDRLIST_FILE_CONTENT AddrListParseFile(std::span<const std::uint8_t> bytes, std::size_t capacity) {
    ADDRLIST_FILE_CONTENT content;
    const auto head = ListFileHeadParse(bytes);
    // A count equal to the capacity is accepted; one above it gives no items and leaves `whole`
    // false.
    if (!head || head->u16Count > capacity) return content;
    // A count of 3 in a file of 312 bytes (8 + 2 x 152) yields two records and `whole` false.
    const RecordSpan span = CountedRecordsBehindHeader(bytes.size(), LIST_FILE_HEAD_SIZE, ADDRLIST_ITEM_SIZE,
                                                       head->u16Count, capacity);
    for (std::size_t i = 0; i < span.records; ++i)
        content.items.push_back(
            ItemAt(bytes.subspan(LIST_FILE_HEAD_SIZE + i * ADDRLIST_ITEM_SIZE, ADDRLIST_ITEM_SIZE)));
    content.whole = span.intact;
    return content;
}

std::string AddrListFormatFile(std::span<const ADDRLIST_ITEM> items, std::size_t capacity) {
    std::string out = HeadWithCount(items.size());
    if (items.empty()) {
        // With a capacity of 32 an empty list takes 8 + 32 x 152 = 4872 bytes.
        out.append(capacity * ADDRLIST_ITEM_SIZE, '\0');
        return out;
    }
    out.reserve(LIST_FILE_HEAD_SIZE + items.size() * ADDRLIST_ITEM_SIZE);
    for (const ADDRLIST_ITEM& item : items) ItemAppend(out, item);
    return out;
}

std::string AddrListEmptyFile() {
    return HeadWithCount(0);
}

// osa/record_codec.h — reading and writing the little-endian record and list files
// field by field, and the checks their stored texts must pass.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "osa_Time.h"

// Reads fields in order from a span that holds at least as many bytes as they take.
class RecordReader {
public:
    explicit RecordReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint16_t U16() {
        const auto v = static_cast<std::uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return v;
    }
    std::uint32_t U32() {
        const std::uint32_t low = U16();
        return low | static_cast<std::uint32_t>(U16()) << 16;
    }
    void Bytes(void* out, std::size_t n) {
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
    }
    DATE_TIME_S DateTime() {
        DATE_TIME_S dt{};
        dt.u16Year = U16();
        dt.u16Month = U16();
        dt.u16Day = U16();
        dt.u16Hour = U16();
        dt.u16Minute = U16();
        dt.u16Second = U16();
        dt.eDayOfWeek = static_cast<DAY_OF_WEEK_E>(U32());
        return dt;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Appends fields in order to a byte string.
class RecordWriter {
public:
    explicit RecordWriter(std::string& out) : out_(out) {}

    void U16(std::uint16_t v) {
        out_.push_back(static_cast<char>(v & 0xFF));
        out_.push_back(static_cast<char>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v & 0xFFFF));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void Bytes(const void* data, std::size_t n) { out_.append(static_cast<const char*>(data), n); }
    // A text field of `size` bytes: its text, then zeros whatever the field held past the
    // terminator.
    void Text(const char* field, std::size_t size) {
        const std::size_t len = strnlen(field, size);
        Bytes(field, len);
        out_.append(size - len, '\0');
    }
    void DateTime(const DATE_TIME_S& dt) {
        for (const std::uint16_t v :
             {dt.u16Year, dt.u16Month, dt.u16Day, dt.u16Hour, dt.u16Minute, dt.u16Second})
            U16(v);
        U32(static_cast<std::uint32_t>(dt.eDayOfWeek));
    }

private:
    std::string& out_;
};

// The text of a fixed field, never reading past it.
inline std::string_view FieldText(const char* field, std::size_t size) {
    return {field, strnlen(field, size)};
}

// True when the field holds its terminating NUL.
inline bool FieldIsTerminated(const char* field, std::size_t size) {
    return strnlen(field, size) < size;
}

// A name that stays inside the folder it is joined to: not empty, no '/', not "." or "..".
inline bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// The records of a list file behind its header, whose count is the truth: the file is its header
// and `count` records, and what follows them is left over from a longer list, never a record
// (nor is a record that the count no longer names, in a list that shrank).
struct RecordSpan {
    std::size_t records;  // the counted records the file holds whole, at most `limit`: to be read
    bool intact;          // every counted record is there whole, and the file is no longer than a
                          // full list: left-overs within that are no damage, any byte more is
};
inline RecordSpan CountedRecordsBehindHeader(std::size_t fileSize, std::size_t headSize, std::size_t itemSize,
                                             std::size_t count, std::size_t limit) {
    const std::size_t whole = fileSize > headSize ? (fileSize - headSize) / itemSize : 0;
    const std::size_t held = std::min({whole, count, limit});
    return {held, held == count && fileSize <= headSize + limit * itemSize};
}

// src/VORN/src/vorn_status.cpp
#include "vorn_status.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>

#include "DictionaryCfg.h"
#include "desktop_link.h"
#include "vorn_commands.h"
#include "vorn_desktop.h"
#include "vorn_devicemodel.h"
#include "vorn_text.h"
#include "zel_control.h"

namespace {

// Turns a channel status frame into a recorded value and a desktop notification.
// OnVORNChannelStatus checks the lengths, FindRow picks the row for the channel and datapoint, and
// Decode reads the data in that row's form. The desktop is notified only when SetVORNStatusValue
// returns non-zero. Texts are too long for the message, so they stay in shared static buffers and
// their address is sent; CopyVORNStatusText turns that address back into text under the same lock.
constexpr int kLastDeviceChannel = 28;
constexpr int kSystemChannel = 29;
constexpr std::size_t kStatusHead = 3;  // header, channel, interface datapoint

enum class Form { Bits8, Bits8Zero, Bits16, Bits16Value, Bits24, Bits32, Text, Block, Thermostat, Entry };

// Maps a datapoint of the frame to the station under which its value is recorded and notified, and
// to the form of its data.
struct Row {
    std::uint8_t iface;
    std::uint8_t station;
    Form form;
};

// Searched by iface, so each may appear only once, while a station may repeat: 1 and 25 both feed
// station 0, 10 and 11 both feed station 10. A datapoint without a row, such as 28, is dropped.
constexpr Row kDeviceRows[] = {
    {1, 0, Form::Bits8},         {2, 1, Form::Bits8},        {3, 2, Form::Bits8},
    {4, 3, Form::Bits8},         {5, 4, Form::Bits8},        {6, 5, Form::Bits16},
    {7, 6, Form::Bits16},        {8, 8, Form::Bits8},        {9, 9, Form::Bits8},
    {10, 10, Form::Thermostat},  {11, 10, Form::Thermostat}, {12, 14, Form::Bits8},
    {13, 15, Form::Bits32},      {14, 40, Form::Bits8},      {15, 41, Form::Bits8},
    {16, 42, Form::Bits8},       {17, 43, Form::Bits8},      {18, 44, Form::Bits8},
    {19, 45, Form::Bits8},       {20, 49, Form::Bits32},     {21, 18, Form::Bits32},
    {22, 19, Form::Bits8},       {23, 46, Form::Bits32},     {24, 47, Form::Bits8},
    {25, 0, Form::Bits8},        {26, 7, Form::Bits8},       {27, 48, Form::Bits8},
    {29, 27, Form::Bits8},       {30, 28, Form::Text},       {31, 31, Form::Bits8},
    {32, 29, Form::Bits8},       {33, 30, Form::Bits8},      {35, 32, Form::Bits32},
    {36, 33, Form::Bits8},       {37, 34, Form::Text},       {38, 35, Form::Bits32},
    {39, 36, Form::Bits16Value}, {40, 53, Form::Bits8},      {41, 54, Form::Block},
    {42, 55, Form::Bits24},      {43, 56, Form::Bits8},      {44, 57, Form::Bits8},
    {45, 58, Form::Bits16},      {46, 59, Form::Bits16},     {47, 60, Form::Bits8},
    {48, 69, Form::Bits32},      {49, 70, Form::Bits32},
};

constexpr Row kSystemRows[] = {
    {1, 17, Form::Bits24},  {2, 16, Form::Bits24},     {4, 25, Form::Bits8},      {5, 23, Form::Bits16},
    {6, 21, Form::Bits8},   {7, 20, Form::Bits16},     {9, 22, Form::Bits16},     {10, 61, Form::Bits16},
    {12, 62, Form::Bits32}, {16, 63, Form::Bits8Zero}, {17, 64, Form::Bits8Zero}, {19, 65, Form::Bits16},
    {20, 66, Form::Bits32}, {22, 67, Form::Bits8Zero}, {23, 68, Form::Bits16},    {24, 50, Form::Entry},
    {25, 51, Form::Entry},  {26, 52, Form::Entry},
};

constexpr Row kWindowRows[] = {{1, 24, Form::Bits8Zero}, {2, 26, Form::Bits8Zero}};

// Written on the receive task; the GUI thread copies them out through CopyVORNStatusText.
struct Buffers {
    std::mutex lock;
    // Used in turn: a text stays intact until VORN_STATUS_TEXTS more have arrived, and then its
    // buffer is written again.
    std::array<std::array<char, VORN_STATUS_TEXT_LEN>, VORN_STATUS_TEXTS> texts{};
    std::size_t next = 0;
    // One for each channel, so a new block replaces that channel's previous one.
    std::array<std::array<char, VORN_BLOCK_LEN>, VORN_PAGE_CHANNELS> blocks{};
};

Buffers& buffers() {
    static Buffers b;
    return b;
}

// The first byte is the highest: 01 02 gives 258. At most 4 bytes fit the result.
std::uint32_t BigEndian(const std::uint8_t* d, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | d[i];
    return v;
}

const Row* FindRow(int channel, int iface) {
    const auto find = [iface](const auto& rows) -> const Row* {
        const auto* it = std::find_if(std::begin(rows), std::end(rows),
                                      [iface](const Row& r) { return r.iface == iface; });
        return it == std::end(rows) ? nullptr : it;
    };
    // Channels 0 to 28 use the device rows and 29 the system rows; anything above falls to the
    // window rows.
    if (channel <= kLastDeviceChannel) return find(kDeviceRows);
    if (channel == kSystemChannel) return find(kSystemRows);
    return find(kWindowRows);
}

struct Value {
    std::intptr_t lParam = 0;
    // Goes to SetVORNStatusValue only. It stays 0 for all forms but Bits8 and Bits16Value,
    // whatever lParam holds.
    float recorded = 0.0F;
};

// The room thermostat's state: datapoint 10 says whether it is on (and then its mode byte is
// asked for), datapoint 11 is that mode byte. False when the mode byte names nothing.
bool Thermostat(int channel, int iface, std::uint8_t d0, Value& v) {
    // Packs the mode into the upper half and the sub-mode into the lower: mode 18 with sub-mode 1
    // is 0x120001.
    const auto report = [&v](int mode, int sub) {
        v.lParam = mode << 16 | sub;
        return true;
    };
    if (iface == 10) {
        if (d0 != 1) return report(0, 0);
        // The state is reported as 16 for now; the answer to this request arrives as datapoint 11
        // and gives the actual mode.
        SendVORNReadRequest(VORN_READ_CLASS_FOLLOWUP, channel, 11);
        return report(16, 0);
    }
    // The order of the tests is the precedence, since several bits may be set: 0x11 stops here
    // with (20, 1), while 0x41 gets as far as the 0x01 test and gives (18, 0).
    if ((d0 & 0x10) != 0) return report(20, 1);
    if ((d0 & 0x80) != 0) return report(20, 2);
    if ((d0 & 0x08) != 0) return report(20, 0);
    if ((d0 & 0x01) != 0) return report(18, (d0 & 0x40) != 0 ? 0 : (d0 & 0x20) != 0 ? 1 : 2);
    if ((d0 & 0x04) != 0) return report(17, 0);
    return false;
}

// The security panel's dictionary datapoints; false when the frame is too short.
bool Security(int iface, const std::uint8_t* d, std::size_t n, Value& v) {
    // Reads 6 bytes from the given offset: a signed 16-bit id, then a signed 32-bit key. The
    // callers must have checked the length first.
    const auto pair = [d](int at, int& id, int& key) {
        id = static_cast<std::int16_t>(BigEndian(d + at, 2));
        key = static_cast<std::int32_t>(BigEndian(d + at + 2, 4));
    };
    int id = 0, key = 0;
    DICT_ENTRY* e = nullptr;
    // The minimum lengths follow from the layouts: 4 of value + 6 = 10 for datapoint 24, 2 + 1 of
    // state + 6 = 9 for 25, and 6 + 16 of key data = 22 for 26.
    if (iface == 24) {
        if (n < 10) return false;
        pair(4, id, key);
        e = DictionaryCfgSetValue(id, key, BigEndian(d, 4));
    } else if (iface == 25) {
        if (n < 9) return false;
        pair(3, id, key);
        e = DictionaryCfgSetState(id, key, BigEndian(d, 2), d[2]);
    } else {
        if (n < 22) return false;
        pair(0, id, key);
        e = DictionaryCfgSetKey(id, key, d + 6);
    }
    v.lParam = reinterpret_cast<std::intptr_t>(e);
    return true;
}

// The value of a row from its n data bytes; false when the frame is too short or says nothing.
bool Decode(const Row& row, int channel, const std::uint8_t* d, std::size_t n, Value& v) {
    const auto need = [n](std::size_t k) { return n >= k; };
    switch (row.form) {
        case Form::Bits8:
        case Form::Bits8Zero:
            if (!need(1)) return false;
            v.lParam = d[0];
            if (row.form == Form::Bits8) v.recorded = static_cast<float>(d[0]);
            return true;
        case Form::Bits16:
        case Form::Bits16Value:
            if (!need(2)) return false;
            // Unsigned, so FF FF arrives as 65535 and not as -1.
            v.lParam = static_cast<std::intptr_t>(BigEndian(d, 2));
            if (row.form == Form::Bits16Value) v.recorded = static_cast<float>(v.lParam);
            return true;
        case Form::Bits24:
            if (!need(3)) return false;
            v.lParam = static_cast<std::intptr_t>(BigEndian(d, 3));
            return true;
        case Form::Bits32:
            if (!need(4)) return false;
            v.lParam = static_cast<std::intptr_t>(BigEndian(d, 4));
            return true;
        case Form::Text: {
            auto& b = buffers();
            // Held while the buffer is chosen and filled, so that a reader never copies a
            // half-written text.
            std::lock_guard lock(b.lock);
            auto& text = b.texts[b.next];
            b.next = (b.next + 1) % VORN_STATUS_TEXTS;
            CopyVORNText(text.data(), text.size(), d, n);
            v.lParam = reinterpret_cast<std::intptr_t>(text.data());
            return true;
        }
        case Form::Block: {
            // Guards the index below, as there is one block buffer for each channel under
            // VORN_PAGE_CHANNELS.
            if (channel >= VORN_PAGE_CHANNELS) return false;
            auto& b = buffers();
            std::lock_guard lock(b.lock);
            auto& block = b.blocks[static_cast<std::size_t>(channel)];
            CopyVORNText(block.data(), VORN_BLOCK_TEXT + 1, d, std::min(n, VORN_BLOCK_TEXT));
            v.lParam = reinterpret_cast<std::intptr_t>(block.data());
            return true;
        }
        case Form::Thermostat:
            return need(1) && Thermostat(channel, row.iface, d[0], v);
        case Form::Entry:
            return Security(row.iface, d, n, v);
    }
    return false;
}

}  // namespace

void OnVORNChannelStatus(std::span<const std::uint8_t> frame) {
    if (frame.size() < 3) return;
    // Bytes 1 and 2 hold the payload length, high byte first, and the payload starts at byte 3. A
    // length of 4 needs a frame of at least 7 bytes and leaves 1 data byte at offset 6; bytes
    // beyond the stated length are ignored.
    const std::size_t payload = static_cast<std::size_t>(frame[1] << 8 | frame[2]);
    if (payload < kStatusHead || frame.size() < 3 + payload) return;
    const int channel = frame[4];
    const int iface = frame[5];
    const Row* row = FindRow(channel, iface);
    Value v;
    if (row == nullptr || !Decode(*row, channel, frame.data() + 6, payload - kStatusHead, v)) return;
    // The channel goes in the upper half of the first parameter and the station in the lower:
    // channel 5, station 14 is 0x5000E.
    if (SetVORNStatusValue(channel, row->station, v.recorded) != 0)
        DesktopNotify(MSG_VORN_CHANNEL_STATUS, static_cast<std::uintptr_t>(channel << 16 | row->station),
                      v.lParam);
}

int CopyVORNStatusText(std::intptr_t ref, char* out, std::size_t size) {
    if (out == nullptr || size == 0) return 0;
    // Emptied first, so a reference that matches no buffer leaves an empty string along with the
    // result 0.
    out[0] = '\0';
    auto& b = buffers();
    std::lock_guard lock(b.lock);
    // The reference is only compared with the buffers' addresses and never followed, so a plain
    // number or a stale value is simply not found.
    const auto refers = [ref](const auto& buffer) {
        return reinterpret_cast<std::intptr_t>(buffer.data()) == ref;
    };
    const auto text = std::find_if(b.texts.begin(), b.texts.end(), refers);
    const auto block = std::find_if(b.blocks.begin(), b.blocks.end(), refers);
    const char* found = text != b.texts.end()     ? text->data()
                        : block != b.blocks.end() ? block->data()
                                                  : nullptr;
    if (found == nullptr) return 0;
    ZEL_CopyText(out, size, found);
    return 1;
}

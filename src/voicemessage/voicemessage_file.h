// src/voicemessage/voicemessage_file.h — the bytes of "voice_message_list.dat": no header, the
// messages in use newest first, 304 little-endian bytes each: flag, read, absence, source
// (uint32 each), the date-time (16), play time (int32), the path (256, NUL-terminated), then 12
// bytes that only meant something in memory (written as zero, ignored when read).
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "voicemessage.h"

constexpr std::size_t VOICEMESSAGE_ITEM_SIZE = 304;
constexpr std::size_t VOICEMESSAGE_FILE_MAX = VOICEMESSAGE_MAX * VOICEMESSAGE_ITEM_SIZE;

// True when the path names a file right inside `folder` (which ends in '/').
bool VoiceMessagePathIsIn(std::string_view folder, std::string_view path);

// What a list file holds. The file lives on the flash and may be cut short or damaged: only
// complete records in use whose recording lies in `folder` are taken, at most 30, in file
// order, with flag 1 and no links.
struct VOICEMESSAGE_FILE_CONTENT {
    std::vector<VOICEMESSAGE_ITEM> items;
    int dropped = 0;  // records (or a cut-off or surplus tail) that were not taken
};

VOICEMESSAGE_FILE_CONTENT VoiceMessageParseFile(std::span<const std::uint8_t> bytes, std::string_view folder);
// The whole file for these messages, newest first.
std::string VoiceMessageFormatFile(std::span<const VOICEMESSAGE_ITEM> items);

// Any bytes load without harm into at most 30 messages whose recordings lie in the voice-message
// folder, and what the store writes for them loads back as the same messages.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "voicemessage_file.h"

namespace {

constexpr const char* kFolder = "/usr/mnt/userdata/audio/mleaveword/";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const VOICEMESSAGE_FILE_CONTENT content = VoiceMessageParseFile({data, size}, kFolder);
    if (content.items.size() > VOICEMESSAGE_MAX) std::abort();
    for (const VOICEMESSAGE_ITEM& item : content.items) {
        if (item.flag != 1 || item.next != nullptr || item.prev != nullptr) std::abort();
        if (strnlen(item.szFilePath, sizeof item.szFilePath) == sizeof item.szFilePath) std::abort();
        if (!VoiceMessagePathIsIn(kFolder, item.szFilePath)) std::abort();
    }
    const std::string written = VoiceMessageFormatFile(content.items);
    if (written.size() != content.items.size() * VOICEMESSAGE_ITEM_SIZE) std::abort();
    const VOICEMESSAGE_FILE_CONTENT again = VoiceMessageParseFile(
        {reinterpret_cast<const std::uint8_t*>(written.data()), written.size()}, kFolder);
    if (again.dropped != 0 || VoiceMessageFormatFile(again.items) != written) std::abort();
    return 0;
}

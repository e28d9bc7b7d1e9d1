// src/VORN/src/vorn_commands.cpp
#include "vorn_commands.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>

#include "uart0.h"
#include "vorn_devicemodel.h"
#include "vorn_float16.h"
#include "vorn_frame.h"

namespace {

// Turns device actions into records for the home link's send queue. A control call checks its
// channel and argument, picks a function code and goes through the write helpers to
// QueueChannelPayload, which lays out type, length and payload and hands them to
// SendDataToUart0Queue. Reads share that last step with a header of their own. A result of 0 means
// queued, not carried out: the send thread in uart0.cpp frames the record, retries it and waits
// for the module's answer. The status sweeps also look up device types to decide what to read.
constexpr int kWriteHeader = 0x10;
constexpr int kLastWindowChannel = VORN_CHANNELS - 1;
constexpr int kFirstWindowChannel = 30;
constexpr int kSystemChannel = 29;
constexpr std::uint16_t kWindowSensor = 75;
constexpr std::uint16_t kArmingPanel = 132;
// Data limits of the two write commands: 4 bytes hold a 32-bit value, 16 one sealed arm block.
// With three header bytes the longer payload is 19 bytes, well inside VORN_CMD_MAX_PAYLOAD.
constexpr int kShortData = 4;
constexpr int kLongData = 16;
constexpr std::size_t kPinLength = 6;
constexpr std::size_t kCipherBlock = 16;

using namespace vorn_function;

// 1 while a sweep is queueing its reads. It returns to 0 once the last is queued, without waiting
// for the answers.
std::atomic<int> readStatus{0};

bool TileChannel(int channel) {
    return channel >= 0 && channel < VORN_PAGE_CHANNELS;
}

bool AnyChannel(int channel) {
    return channel >= 0 && channel < VORN_CHANNELS;
}

bool ReportedChannel(int channel) {
    if (AnyChannel(channel)) return true;
    std::printf("--ERROR: ChannelNumber=%d is invalid!  \n", channel);
    std::fflush(stdout);
    return false;
}

// The on/off data byte of argument 1 (off) or 2 (on); -1 for anything else.
int OnOffByte(int onOff) {
    return onOff == 1 || onOff == 2 ? onOff - 1 : -1;
}

std::uint8_t Low(int v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

// A one-byte write has n = 4, so the record starts VORN_FRAME_CHANNEL, 0, 4 and 7 bytes are passed
// on. The caller keeps head and data within VORN_CMD_MAX_PAYLOAD, the room the record has; data
// may be null when length is 0.
int QueueChannelPayload(std::initializer_list<std::uint8_t> head, const std::uint8_t* data, int length) {
    std::array<std::uint8_t, 3 + VORN_CMD_MAX_PAYLOAD> record{};
    const std::size_t n = head.size() + static_cast<std::size_t>(length);
    record[0] = VORN_FRAME_CHANNEL;
    record[1] = static_cast<std::uint8_t>(n >> 8);
    record[2] = static_cast<std::uint8_t>(n & 0xFF);
    std::copy(head.begin(), head.end(), record.begin() + 3);
    if (length > 0) std::copy_n(data, length, record.begin() + 3 + static_cast<std::ptrdiff_t>(head.size()));
    const int rc = SendDataToUart0Queue(record.data(), static_cast<int>(3 + n));
    OPENSSL_cleanse(record.data(), record.size());  // it may hold an arm block
    return rc;
}

// The class goes into the high half: class 2 gives 0x21, and a class outside 0..3 is read as the
// state class. Command::isRead in uart0.cpp knows reads by exactly these four values, which is how
// they get paced and overtaken by other commands.
std::uint8_t ReadHeader(int cls) {
    return static_cast<std::uint8_t>((cls >= 0 && cls <= 3 ? cls : VORN_READ_CLASS_STATE) << 4 | 0x01);
}

int WriteBytes(int channel, int function, const std::uint8_t* data, int length, int limit) {
    if (data == nullptr || length < 1 || length > limit) return -1;
    return QueueChannelPayload({kWriteHeader, Low(channel), Low(function)}, data, length);
}

// Sends the low 8 bits, so 256 goes out as 0; the queue's result is dropped.
void WriteByte(int channel, int function, int value) {
    const std::uint8_t b = Low(value);
    SendVORNWriteCommand(channel, function, &b, 1);
}

void WriteOnOff(int channel, int function, int onOff) {
    const int b = OnOffByte(onOff);
    if (b >= 0) WriteByte(channel, function, b);
}

// Most significant byte first: 0x00FF8040 goes out as 00 FF 80 40.
void WriteBe32(int channel, int function, std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                               static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    SendVORNWriteCommand(channel, function, b, 4);
}

// Shorter rows are filled up with zeros by the initialiser, so 0 cannot serve as a datapoint. The
// row of type 96 uses all nine places and has no closing 0; there the array's end stops the loop.
struct StateReadRow {
    std::uint16_t type;
    std::array<std::uint8_t, 9> datapoints;  // in their order, up to the first 0
};

// The interface datapoints read for a device type after a download.
constexpr StateReadRow kStateReads[] = {
    {48, {1, 12}},
    {52, {1, 12}},
    {49, {1, 2}},
    {51, {12, 13}},
    {53, {12, 1}},
    {54, {12, 3, 4, 5}},
    {56, {10, 11, 6, 7, 8, 9}},
    {91, {10, 11, 6, 7, 8, 9}},
    {57, {1, 47, 12}},
    {58, {26, 1, 21, 2, 22}},
    {59, {1, 21, 2}},
    {60, {1, 22}},
    {81, {25}},
    {82, {25}},
    {96, {29, 30, 31, 32, 33, 34, 35, 36, 37}},
    {132, {38, 39, 13}},
    {149, {40, 13, 43, 1, 41, 42, 45, 46}},
    {163, {6, 7, 48}},
};

// Step codes of the relative dimming control: direction in bit 3, step size in bits 0-2.
int DimStepCode(int action, int percent) {
    // The place in this table gives the step size: 100 is 1, 1 is 7. So action 3 with 25 percent
    // gives 8 + 3 = 11, and action 5 gives 3. Actions 4 and 6 carry size 0 and ignore the
    // percentage. A percentage not listed, such as 30, is refused rather than rounded.
    static constexpr int kPercents[] = {100, 50, 25, 12, 6, 3, 1};
    if (action == 4) return 8;
    if (action == 6) return 0;
    if (action != 3 && action != 5) return -1;
    const auto* at = std::find(std::begin(kPercents), std::end(kPercents), percent);
    if (at == std::end(kPercents)) return -1;
    const int step = static_cast<int>(at - std::begin(kPercents)) + 1;
    return action == 3 ? 8 + step : step;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One AES-128 block in ECB mode, no padding; false when the cipher cannot be set up.
bool EncryptBlock(const std::uint8_t* key, const std::uint8_t* in, std::uint8_t* out) {
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int n = 0;
    int tail = 0;
    // Padding must be off before the update: with OpenSSL's default, a full 16-byte input yields a
    // second block, and the output buffer holds one. The chain stops at the first failure, a null
    // context included.
    return ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key, nullptr) == 1 &&
           EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
           EVP_EncryptUpdate(ctx.get(), out, &n, in, static_cast<int>(kCipherBlock)) == 1 &&
           EVP_EncryptFinal_ex(ctx.get(), out + n, &tail) == 1 && n + tail == static_cast<int>(kCipherBlock);
}

}  // namespace

int SendVORNReadRequest(int cls, int channel, int datapoint) {
    return QueueChannelPayload({ReadHeader(cls), Low(channel), Low(datapoint)}, nullptr, 0);
}

// Differs from the plain read by the 0x01 between channel and datapoint, giving four payload bytes
// instead of three. The sweeps use this form for window sensors.
int SendVORNReadRequestEx(int cls, int channel, int datapoint) {
    return QueueChannelPayload({ReadHeader(cls), Low(channel), 0x01, Low(datapoint)}, nullptr, 0);
}

// Returns -1 with nothing queued for null data or a length outside 1..4.
int SendVORNWriteCommand(int channel, int function, const std::uint8_t* data, int length) {
    return WriteBytes(channel, function, data, length, kShortData);
}

int SendVORNWriteCommandEx(int channel, int function, const std::uint8_t* data, int length) {
    return WriteBytes(channel, function, data, length, kLongData);
}

void ReadVORNAllChannelStatus() {
    readStatus = 1;
    bool panel = false;
    for (int c = 0; c < VORN_CHANNELS; ++c) {
        const std::uint16_t type = GetVORNDeviceType(c);
        panel = panel || type == kArmingPanel;
        if (type == kWindowSensor) {
            // Window sensors have no row in kStateReads, hence their own branch. One whose option
            // value is 0xFFFF is passed over and the sweep goes on.
            if (GetVORNOptionValue(c) != 0xFFFF) SendVORNReadRequestEx(VORN_READ_CLASS_STATE, c, 1);
            continue;
        }
        const auto* row = std::find_if(std::begin(kStateReads), std::end(kStateReads),
                                       [type](const StateReadRow& r) { return r.type == type; });
        if (row == std::end(kStateReads)) continue;
        for (const std::uint8_t dp : row->datapoints) {
            if (dp == 0) break;
            // Queueing is quick, but the send thread pauses 1.5 s after each read attempt: the
            // four reads of a type 54 channel keep the line for at least 6 s.
            SendVORNReadRequest(VORN_READ_CLASS_STATE, c, dp);
        }
    }
    // Asked once after the loop, however many channels hold an arming panel.
    if (panel)
        for (const int dp : {24, 26}) SendVORNReadRequest(VORN_READ_CLASS_STATE, kSystemChannel, dp);
    readStatus = 0;
}

void ReadVORNWindowStatus() {
    readStatus = 1;
    for (int c = kFirstWindowChannel; c <= kLastWindowChannel; ++c) {
        // Here 0xFFFF ends the sweep, whereas ReadVORNAllChannelStatus skips just that channel.
        // Window channels are thus read as one unbroken run from 30 up.
        if (GetVORNOptionValue(c) == 0xFFFF) break;
        if (GetVORNDeviceType(c) == kWindowSensor) SendVORNReadRequestEx(VORN_READ_CLASS_STATE, c, 1);
    }
    readStatus = 0;
}

int GetVORNReadStatus() {
    return readStatus;
}

void SendLightControlCommand(int channel, int onOff) {
    if (TileChannel(channel)) WriteOnOff(channel, kSwitch, onOff);
}

void SendFanControlCommand(int channel, int onOff) {
    if (TileChannel(channel)) WriteOnOff(channel, kSwitch, onOff);
}

void SendWhiteGoodsCommand(int channel, int onOff) {
    if (TileChannel(channel)) WriteOnOff(channel, kAppliance, onOff);
}

void SendVRXOnOffCommand(int channel, int onOff) {
    if (TileChannel(channel)) WriteOnOff(channel, kUnitOnOff, onOff);
}

void SendVRXSwingCommand(int channel, int onOff) {
    if (TileChannel(channel)) WriteOnOff(channel, kVrxSwing, onOff);
}

// Modes 1 to 5 go out unchanged; another mode sends nothing.
void SendVRXModeCommand(int channel, int mode) {
    if (TileChannel(channel) && mode >= 1 && mode <= 5) WriteByte(channel, kVrxMode, mode);
}

void SendFanStepwiseControlCommand(int channel, int code) {
    if (TileChannel(channel)) WriteByte(channel, kFanStep, code);
}

void SendEntryControlCommand(int channel, int onOff) {
    if (AnyChannel(channel)) WriteOnOff(channel, kEntry, onOff);
}

void SendOnOffCommand(int channel, int onOff) {
    if (ReportedChannel(channel)) WriteOnOff(channel, kSwitch, onOff);
}

void SendOnOffSceneCommand(int channel, int onOff) {
    // The argument is checked here as well as in WriteOnOff, because otherwise a bad one would
    // drop the switch command and still play the scene.
    if (!ReportedChannel(channel) || OnOffByte(onOff) < 0) return;
    const std::uint8_t scene = Low(GetVORNSceneNum(channel));
    WriteOnOff(channel, kSwitch, onOff);
    // The switch command is queued first, and the send thread keeps writes in order, so the scene
    // follows it. A scene byte above 63, such as 255, means the switch command goes alone.
    if (scene <= 63) SendPlaySceneCommand(channel, scene);
}

void SendDimmerStepwiseControlCommand(int channel, int action, int percent) {
    const int code = DimStepCode(action, percent);
    if (AnyChannel(channel) && code >= 0) WriteByte(channel, kDimStep, code);
}

void SendDimmerValueCommand(int channel, int value) {
    if (AnyChannel(channel)) WriteByte(channel, kBrightness, value);
}

void SendBlindControlCommand(int channel, int action) {
    if (!AnyChannel(channel) || action < 7 || action > 10) return;
    // Actions 7 and 8 move, 9 and 10 step; odd sends 1 (down), even sends 0 (up). So 7 is a move
    // with 1 and 10 a step with 0.
    WriteByte(channel, action <= 8 ? kBlindMove : kBlindStep, action % 2 == 1 ? 1 : 0);
}

namespace {

// The blind actions 7..10 of a direction: down first, then up.
void BlindDirection(int channel, int direction, int downAction) {
    // Direction 0 takes the down action and 2 the one after it; other values, 1 included, send
    // nothing.
    if (direction == 0) SendBlindControlCommand(channel, downAction);
    if (direction == 2) SendBlindControlCommand(channel, downAction + 1);
}

}  // namespace

void BLMoveProc(int channel, int direction) {
    BlindDirection(channel, direction, 7);
}

void BLStopProc(int channel, int direction) {
    BlindDirection(channel, direction, 9);
}

// Stop and step are the same record: both end as action 9 or 10 under kBlindStep. The zone is used
// as the direction, so 0 or 2 is needed.
void BLStepProc(int channel, int zone) {
    BLStopProc(channel, zone);
}

// The second argument is ignored; the data byte is 1 whatever it holds.
void SendTimedControlCommand(int channel, int) {
    if (AnyChannel(channel)) WriteByte(channel, kTimed, 1);
}

// Kinds 1 to 4 select the blind function, others the switch function, and the two use opposite
// values for actions 11 and 12. Action 11 sends 3 to a blind and 2 to a switch; actions 1 and 2
// send 0 to either.
void SendForceControlCommand(int channel, int action, int kind) {
    if (!AnyChannel(channel)) return;
    const bool blind = kind >= 1 && kind <= 4;
    int data = -1;
    if (action == 1 || action == 2) data = 0;
    if (action == 11) data = blind ? 3 : 2;
    if (action == 12) data = blind ? 2 : 3;
    if (data >= 0) WriteByte(channel, blind ? kForceBlind : kForceSwitch, data);
}

// The channel range picks the function: kScene for tile channels, kDimStep for those above them.
void SendPlaySceneCommand(int channel, int scene) {
    if (AnyChannel(channel)) WriteByte(channel, TileChannel(channel) ? kScene : kDimStep, scene);
}

// Bit 7 tells saving from playing, so scene 5 goes out as 0x85. The mask keeps the number out of
// that bit.
void SendSaveSceneCommand(int channel, int scene) {
    if (AnyChannel(channel)) WriteByte(channel, kScene, (scene & 0x7F) | 0x80);
}

void SendRTCControlCommand_SPT(int channel, float setPoint) {
    if (!AnyChannel(channel)) return;
    const std::uint16_t code = EncodeFloat16(setPoint);
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF)};
    SendVORNWriteCommand(channel, kSetPoint, b, 2);
}

void SendRTCControlCommand_FanLevel(int channel, int level, int enable) {
    if (AnyChannel(channel) && enable == 1) WriteByte(channel, kFanLevel, level);
}

// Mode 0 switches the unit off and ends there. For 17 (sent as 1) and 18 (sent as 0), a unit that
// is off gets its switch-on queued before the mode. Other modes send nothing.
void SendRTCControlCommand_StateIndication(int channel, int mode, int isOn) {
    if (!AnyChannel(channel)) return;
    if (mode == 0) return WriteByte(channel, kUnitOnOff, 0);
    if (mode != 17 && mode != 18) return;
    if (isOn == 0) WriteByte(channel, kUnitOnOff, 1);
    WriteByte(channel, kModeSelect, mode == 17 ? 1 : 0);
}

void SendHueColorCommand(int channel, std::uint32_t color) {
    if (AnyChannel(channel)) WriteBe32(channel, kColor, color);
}

void SendHueColorTempCommand(int channel, int temperature) {
    if (AnyChannel(channel)) WriteByte(channel, kColorTemp, temperature);
}

// The action is added to the function code and the data stays 1: action 2 writes to kMediaStatus +
// 2. The four codes from kMediaStatus on must therefore stay consecutive.
void SendMediaPlayStatusCommand(int channel, int action) {
    if (ReportedChannel(channel) && action >= 0 && action <= 3) WriteByte(channel, kMediaStatus + action, 1);
}

void SendMediaModeCommand(int channel, int mode) {
    if (ReportedChannel(channel)) WriteByte(channel, kMediaMode, mode);
}

void SendMediaMuteCommand(int channel, int onOff) {
    if (ReportedChannel(channel)) WriteOnOff(channel, kMediaMute, onOff);
}

void SendMediaAbsoluteVolumeControlCommand(int channel, int volume) {
    if (ReportedChannel(channel)) WriteByte(channel, kMediaVolume, volume);
}

void SendMediaGroupSelectorCommand(int channel, std::uint32_t groupMask) {
    if (ReportedChannel(channel)) WriteBe32(channel, kMediaGroup, groupMask);
}

void SendMediaPlayFavoriteCommand(int channel, int favorite) {
    if (ReportedChannel(channel)) WriteByte(channel, kMediaFavorite, favorite);
}

// Builds one 16-byte block, encrypts it and queues the result. Bytes 0 to 5 hold the pin's digits
// as numbers ('7' becomes 7), 6 to 9 the value with its high byte first, 10 the mode, and 11 to 15
// stay zero. The key must point to 16 readable bytes.
void SendArmDisarmCommad(int channel, const char* pin, std::uint32_t value, int mode,
                         const std::uint8_t* key) {
    if (!ReportedChannel(channel)) return;
    // strnlen looks at no more than six characters, so the pin needs no terminator after the
    // sixth.
    if (pin == nullptr || key == nullptr || strnlen(pin, kPinLength) != kPinLength) return;
    std::array<std::uint8_t, kCipherBlock> block{};
    std::array<std::uint8_t, kCipherBlock> keyCopy{};
    std::array<std::uint8_t, kCipherBlock> sealed{};
    for (std::size_t i = 0; i < kPinLength; ++i) block[i] = static_cast<std::uint8_t>(pin[i] - '0');
    block[6] = static_cast<std::uint8_t>(value >> 24);
    block[7] = static_cast<std::uint8_t>(value >> 16);
    block[8] = static_cast<std::uint8_t>(value >> 8);
    block[9] = static_cast<std::uint8_t>(value);
    block[10] = Low(mode);
    std::copy_n(key, kCipherBlock, keyCopy.begin());
    // When encryption fails nothing is queued, and the buffers below are still wiped.
    if (EncryptBlock(keyCopy.data(), block.data(), sealed.data()))
        SendVORNWriteCommandEx(channel, kArm, sealed.data(), static_cast<int>(sealed.size()));
    // OPENSSL_cleanse is used because a plain memset on buffers about to go out of scope may be
    // optimised away, leaving pin and key on the stack.
    OPENSSL_cleanse(block.data(), block.size());
    OPENSSL_cleanse(keyCopy.data(), keyCopy.size());
    OPENSSL_cleanse(sealed.data(), sealed.size());
}

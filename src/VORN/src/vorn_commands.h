// src/VORN/src/vorn_commands.h — what the station asks of the home-automation module: the
// read requests and write commands of a channel, the reads of every channel's state after a
// configuration download, and the command of every tile, page and dialog.
//
// Every builder queues one command on the link's send queue and returns at once; the new state
// comes back as a status. Switching arguments take 1 for off and 2 for on; any other value, a
// channel out of range or an unknown action sends nothing.
#pragma once
#include <cstdint>

// The function codes of the write commands: the link's command vocabulary, which the module
// (and the simulated one) answers with statuses.
namespace vorn_function {
enum Function : int {
    kSwitch = 129,
    kDimStep = 130,
    kBrightness = 131,
    kBlindMove = 132,
    kBlindStep = 133,
    kTimed = 134,
    kForceSwitch = 135,
    kScene = 136,
    kSetPoint = 137,
    kFanLevel = 138,
    kModeSelect = 139,
    kUnitOnOff = 140,
    kForceBlind = 141,
    kColor = 142,
    kColorTemp = 143,
    kEntry = 144,
    kMediaStatus = 145,
    kMediaMode = 149,
    kMediaMute = 150,
    kMediaVolume = 151,
    kMediaGroup = 153,
    kMediaFavorite = 154,
    kArm = 155,
    kAppliance = 156,
    kFanStep = 157,
    kVrxMode = 158,
    kVrxSwing = 159,
};
}  // namespace vorn_function

constexpr int VORN_READ_CLASS_FOLLOWUP = 0;  // header 0x01
constexpr int VORN_READ_CLASS_STATE = 1;     // header 0x11

// Read request of an interface datapoint; a class outside 0..3 counts as 1. The result of
// SendDataToUart0Queue: 0 queued, -1 not.
int SendVORNReadRequest(int cls, int channel, int datapoint);
int SendVORNReadRequestEx(int cls, int channel, int datapoint);  // with the sub-index 1
// Write command with 1..4 (Ex: 1..16) data bytes; -1 for no data or another length.
int SendVORNWriteCommand(int channel, int function, const std::uint8_t* data, int length);
int SendVORNWriteCommandEx(int channel, int function, const std::uint8_t* data, int length);

// The reads after a configuration download, from the device model; desktop timers call them.
void ReadVORNAllChannelStatus();
void ReadVORNWindowStatus();  // the window sensors among channels 30..93
int GetVORNReadStatus();      // 1 while the reads above are being queued

// Channels 0..15.
void SendLightControlCommand(int channel, int onOff);
void SendFanControlCommand(int channel, int onOff);
void SendWhiteGoodsCommand(int channel, int onOff);
void SendVRXOnOffCommand(int channel, int onOff);
void SendVRXSwingCommand(int channel, int onOff);
void SendVRXModeCommand(int channel, int mode);             // 1..5
void SendFanStepwiseControlCommand(int channel, int code);  // 4-bit step code, sent as it is

// Channels 0..93. Those marked "reported" print the channel error text when they refuse it.
void SendEntryControlCommand(int channel, int onOff);
void SendOnOffCommand(int channel, int onOff);       // reported
void SendOnOffSceneCommand(int channel, int onOff);  // reported; then the channel's scene 0..63
void SendDimmerStepwiseControlCommand(int channel, int action, int percent);  // 3 up, 4/6 stop, 5 down
void SendDimmerValueCommand(int channel, int value);                          // 0..255
void SendBlindControlCommand(int channel, int action);                        // 7..10
void SendTimedControlCommand(int channel, int unused);
// The blind tile's callbacks; direction 0 down, 2 up, anything else sends nothing.
void BLMoveProc(int channel, int direction);                      // moves the blind
void BLStopProc(int channel, int direction);                      // stops it, or steps it, in that direction
void BLStepProc(int channel, int zone);                           // the same as BLStopProc
void SendForceControlCommand(int channel, int action, int kind);  // 1, 2, 11, 12; kinds 1..4 blinds
void SendPlaySceneCommand(int channel, int scene);
void SendSaveSceneCommand(int channel, int scene);
void SendRTCControlCommand_SPT(int channel, float setPoint);
void SendRTCControlCommand_FanLevel(int channel, int level, int enable);  // sent only with enable 1
// Mode 0 switches off; 17 and 18 switch on first when isOn is 0, then select the mode.
void SendRTCControlCommand_StateIndication(int channel, int mode, int isOn);
void SendHueColorCommand(int channel, std::uint32_t color);
void SendHueColorTempCommand(int channel, int temperature);
void SendMediaPlayStatusCommand(int channel, int action);                  // reported; 0..3
void SendMediaModeCommand(int channel, int mode);                          // reported
void SendMediaMuteCommand(int channel, int onOff);                         // reported
void SendMediaAbsoluteVolumeControlCommand(int channel, int volume);       // reported
void SendMediaGroupSelectorCommand(int channel, std::uint32_t groupMask);  // reported
void SendMediaPlayFavoriteCommand(int channel, int favorite);              // reported
// Reported. Encrypts the six PIN bytes (each minus '0'), the dictionary value and the arm mode
// 0..3 as one AES-128 block under the panel's cipher key. Nothing leaves without a PIN of six
// bytes or without a key; the copies of the key and the block are wiped.
void SendArmDisarmCommad(int channel, const char* pin, std::uint32_t value, int mode,
                         const std::uint8_t* key);

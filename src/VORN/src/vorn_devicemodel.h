// src/VORN/src/vorn_devicemodel.h — the 94-channel device model of the home-automation link:
// the raw configuration packages of a download, the device record of every channel built from
// them (kept in ./VORNDevAttr.cfg), and the latest status values of every channel.
//
// The receive task writes the model; the GUI thread reads it through the accessors. All three
// tables sit under one lock, and a rebuild runs under it in one go, so that a reader never
// sees a half-built model.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int VORN_CHANNELS = 94;
constexpr int VORN_PAGE_CHANNELS = 16;  // channels 0..15 are the places of the home-automation page
constexpr int VORN_STATUS_VALUES = 71;  // station datapoints 0..70
constexpr std::size_t VORN_NAME_LEN = 50;

// Channel classes of the raw records.
constexpr std::uint16_t VORN_CLASS_NAMED = 1120;  // packages 0..15: name and options
constexpr std::uint16_t VORN_CLASS_PLAIN = 448;
constexpr std::uint16_t VORN_CLASS_SCENE = 225;   // packages 23..27
constexpr std::uint16_t VORN_CLASS_OTHER = 1024;  // packages from 30

// The raw record of one configuration package; every byte 0xFF while empty.
struct VORN_CFG_RAWDATA {
    std::uint8_t ucChannelIndex;
    std::uint8_t ucDatapointIndex;
    std::uint16_t usChannelID;         // the channel class
    std::uint32_t ulSelectedFunction;  // low half the device type, high half its variant
    char ucUserFriendlyChannelName[VORN_NAME_LEN + 1];
    std::uint8_t ucSceneSize;
    std::uint8_t ucScene[2];
    std::uint16_t usParameterSize;
    std::uint16_t usOptionValue;
    std::uint16_t usParam1;
    std::uint32_t ulParam2;
};

struct VORN_SCALE_INFO {
    std::int32_t MinimumValue;
    std::int32_t MaximumValue;
    float StepwiseValue;
    float DefaultValue;
};

// The device record of one channel; also the 360-byte record of ./VORNDevAttr.cfg.
struct VORN_DEVICE_INFO {
    std::int32_t ChannelNumber;  // 255 while the channel is not configured
    std::uint16_t DeviceType;    // 0xFFFF while none
    std::uint16_t DeviceSubType;
    char CharnelName[256];
    std::uint16_t SceneNumber;
    std::uint16_t OptionValue;
    std::uint32_t Param1;
    std::uint32_t Param2;
    std::array<VORN_SCALE_INFO, 3> ChannelScaleInfo;  // 0 value, 1 thermostat set point, 2 its state
    std::array<std::int32_t, 9> FeedBackInfo;         // the feedback flags, always 1
};

struct VORN_DEVICE_STATUS {
    std::int32_t ChannelNumber;
    std::array<float, VORN_STATUS_VALUES> StatusValue;
};

constexpr std::uint16_t VORN_NO_DEVICE = 0xFFFF;
constexpr std::int32_t VORN_NO_CHANNEL = 255;

// Download and model building.
void ClearDisplayCfgRawData();                                          // every raw byte 0xFF
int StoreVORNCfgPackage(int n, const std::uint8_t* bytes, int length);  // 1 stored, 0 refused
int UpdateVORNCfgPackage(const std::uint8_t* bytes, int length);        // 1 stored, 0 refused
int CheckDisplayCfgRawData();                                           // 1 passed, 0 failed
void ResetVORNDeviceInfo();                                             // all records to defaults
void ConvertVORNCfgRawData();                                           // records from the raw ones
void InitVORNDeviceStatus();                                            // status defaults
// The rebuild after a download (resetFirst 1) or a single-channel update (0): reset, convert
// and status defaults under the model's lock in one go, then the units of a package 29 stored
// since the last rebuild are applied and the file is saved.
void RebuildVORNDeviceModel(int resetFirst);
void SaveDevAttrToFile();  // writes ./VORNDevAttr.cfg; a failure is only logged
// Reads ./VORNDevAttr.cfg back: 1 read, 0 when it is missing or not a whole file (the model
// is then reset and the file left alone).
int LoadDevAttrFromFile();

// True when the type code is one the model accepts.
bool IsVORNDeviceTypeAccepted(std::uint16_t type);
// Copies of the tables, for the file and for tests.
VORN_CFG_RAWDATA GetVORNCfgRawData(int record);   // all 0xFF outside 0..93
VORN_DEVICE_INFO GetVORNDeviceInfo(int channel);  // defaults outside 0..93

// Accessors; a channel outside 0..93 gives the value after the colon.
std::uint16_t GetVORNDeviceType(int channel);                     // 0xFFFF
std::uint16_t GetVORNDeviceSubType(int channel);                  // 0
const char* GetVORNDeviceName(int channel);                       // null; storage that lives for the run
int GetVORNSceneNum(int channel);                                 // -1
std::uint16_t GetVORNOptionValue(int channel);                    // 0
std::uint32_t GetVORNArmDictId(int channel);                      // 0
std::uint32_t GetVORNArmDictKey(int channel);                     // 0
int GetVORNLightDimmerShutterFanDefaultValue(int channel);        // 0
int GetVORNDimmerShutterFanMinimumValue(int channel);             // 0
int GetVORNDimmerShutterFanMaximumValue(int channel);             // 0
std::uint32_t GetVORNDimmerShutterFanStepwiseValue(int channel);  // 0; the float's bits
std::uint32_t GetVORNRTCSPTDefaultValue(int channel);             // 0; the float's bits
int GetVORNRTCSPTMinimumValue(int channel);                       // 0
int GetVORNRTCSPTMaximumValue(int channel);                       // 0
std::uint32_t GetVORNRTCSPTStepwiseValue(int channel);            // 0; the float's bits
int GetVORNRTCStateIndicationDefaultValue(int channel);           // 0
float GetVORNStatusValue(int channel, int index);                 // -1.0, also for an index outside 0..70
int SetVORNStatusValue(int channel, int index, float value);      // 1; 0 outside the tables
int FindVORNChannelByType(int type);                              // the first channel, -1 when none
int FindVORNChannelByTypeNth(int type, int n);                    // the n-th from 1, -1 when none

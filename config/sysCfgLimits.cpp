// config/sysCfgLimits.cpp
#include "sysCfgLimits.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "inifile.h"
#include "onCfgFile.h"
#include "protocol.h"

namespace {

// Scalars in reading order: the order decides where a repaired key lands in a new file.
enum Scalar : int {
    // The enumerators double as row numbers of kScalars and slots of SYS_CFG_LIMITS::scalars, so a
    // new one needs its row at the same place in the table. InitSysCfg reads those before
    // kFactoryTestSeed in a first pass and the rest in a last one, so an ordinary scalar belongs
    // above that name.
    kRingVolMin,
    kRingVolMax,
    kRingVolDefault,
    kTalkVolMin,
    kTalkVolMax,
    kTalkVolDefault,
    kMuteTimeDefault,
    kAutoUnlockTimeDefault,
    kBrightnessMinVal,
    kBrightnessMaxVal,
    kBrightnessDefaultVal,
    kSaturationMinVal,
    kSaturationMaxVal,
    kSaturationDefaultVal,
    kContrastMinVal,
    kContrastMaxVal,
    kContrastDefaultVal,
    kTouchVolSwitchOn,
    kKeyPressVolSwitchOn,
    kAutoFullSreenOn,
    kSummerTimeSwitchOn,
    kSysTimeSyncSwitchOn,
    kAbsenceTipSwitchOn,
    kCallTransferTimer,
    kAutoUnlockSwitchOn,
    kAutoSnapSwitchOn,
    kCaptureToneSwitchOn,
    kFactoryTestSeed,  // the service keys: read after the service codes
    kFactoryTestIdleTimeout,
    kScalarCount
};

// One row says where a scalar lives in the file and what it may hold; ReadScalar hands these
// fields to the reader that suits the row.
struct ScalarKey {
    const char* section;
    const char* key;
    // A switch goes through GetCfgSwitchValue, which gets the default but no range, so min and max
    // of such a row have no effect.
    bool isSwitch;
    int min, max, def;
};

// Rows are found by position and not by key, so they must stay in the order of Scalar. One row too
// many does not compile, but one too few does, and leaves the last row with null section and key
// pointers.
constexpr std::array<ScalarKey, kScalarCount> kScalars = {{
    {"RINGVOLUM", "RingVolMin", false, 1, 5, 1},
    {"RINGVOLUM", "RingVolMax", false, 1, 5, 5},
    {"RINGVOLUM", "RingVolDefault", false, 1, 5, 3},
    {"TALKVOLUM", "TalkVolMin", false, 1, 5, 1},
    {"TALKVOLUM", "TalkVolMax", false, 1, 5, 5},
    {"TALKVOLUM", "TalkVolDefault", false, 1, 5, 3},
    {"MUTETIME", "MuteTimeDefault", false, 1, 1439, 30},
    {"DOORENTRY", "AutoUnlockTimeDefault", false, 1, 1439, 600},
    {"BRIGHTNESS", "BrightnessMinVal", false, 1, 9, 1},
    {"BRIGHTNESS", "BrightnessMaxVal", false, 1, 9, 9},
    {"BRIGHTNESS", "BrightnessDefaultVal", false, 1, 9, 8},
    {"SATURATION", "SaturationMinVal", false, 1, 9, 1},
    {"SATURATION", "SaturationMaxVal", false, 1, 9, 9},
    {"SATURATION", "SaturationDefaultVal", false, 1, 9, 5},
    {"CONTRAST", "ContrastMinVal", false, 1, 10, 1},
    {"CONTRAST", "ContrastMaxVal", false, 1, 10, 10},
    {"CONTRAST", "ContrastDefaultVal", false, 1, 10, 5},
    {"TOUCHVOLUM", "TouchVolSwitchOn", true, 0, 1, 1},
    {"KEYPRESSVOLUM", "KeyPressVolSwitchOn", true, 0, 1, 1},
    {"AUTOFULLSCREEN", "AutoFullSreenOn", true, 0, 1, 0},
    {"SUMMERTIME", "SummerTimeSwitchOn", true, 0, 1, 1},
    {"SYSTIMESYNC", "SysTimeSyncSwitchOn", true, 0, 1, 0},
    {"DOORENTRY", "AbsenceTipSwitchOn", true, 0, 1, 0},
    {"DOORENTRY", "CallTransferTimer", false, 5, 25, 5},
    {"DOORENTRY", "AutoUnlockSwitchOn", true, 0, 1, 0},
    {"DOORENTRY", "AutoSnapSwitchOn", true, 0, 1, 1},
    {"DOORENTRY", "CaptureToneSwitchOn", true, 0, 1, 1},
    {"SERVICE", "FactoryTestSeed", false, 0, 65535, 23100},
    {"SERVICE", "FactoryTestIdleTimeout", false, 1, 86400, 600},
}};

// Texts of the limits file, each repaired to its built-in value when stored out of shape.
enum Text : int { kOutdoorPwd, kEngineerCode, kTestModeCode, kTextCount };

// ReadText copies up to TextKey::max characters and needs one more byte for the terminating zero,
// so raising a max above 31 means raising this too.
constexpr std::size_t kTextCapacity = 32;  // the longest text with its end

struct TextKey {
    const char* section;
    const char* key;
    const char* builtIn;
    // Inclusive length bounds in characters, terminator not counted.
    std::size_t min, max;
    bool graphicOnly;  // no blank or control character
};

// The service codes are read last: a new file gets their section at its end.
constexpr std::array<TextKey, kTextCount> kTexts = {{
    {"DOORENTRY", "OutdoorUnlockPwdDefault", "90817263", 3, 8, false},
    {"SERVICE", "EngineerCode", "583914", 1, 31, true},
    {"SERVICE", "TestModeCode", "F29461", 1, 31, true},
}};

// Option lists in reading order; the language list is only read under Vallorn.
enum List : int {
    // These index both kLists and SYS_CFG_LIMITS::lists. InitSysCfg walks them between the
    // door-open code and the service codes and singles out kLanguage, the one list whose source
    // depends on the protocol.
    kDate,
    kTime,
    kStartTime,
    kEndTime,
    kMethod,
    kOutDoor,
    kLanguage,
    kBuild,
    kPerimeter,
    kDoorKeeper,
    kCallRing,
    kApartment,
    kIntercom,
    kOutercom,
    kListCount
};

// It can serve as a marker because no row has a real upper bound below zero.
constexpr int kUpToCount = -1;  // a default-index bound of count - 1
// The language list sets this size: its count may reach 37, while the other lists stop at 20 or
// below.
constexpr std::size_t kListCapacity = 37;

// A list takes one key for its length, one for its default position and one numbered key per
// entry; ReadList reads them in that order.
struct ListKeys {
    const char* section;
    const char* countKey;
    int countMin, countMax, countDef;
    const char* defaultKey;
    // defMax is a fixed number or kUpToCount, which ReadList resolves once it knows the count. The
    // outdoor stations use a fixed 1 to 9, because their default is a number of stations and not a
    // position.
    int defMin, defMax, defDef;
    const char* entryKey;  // followed by the position
    // The largest value an entry may have; the smallest is 0. It must stay within 255, since
    // entries are stored in one byte.
    int entryMax;
};

// Rows must follow the order of List. The language list is the only one whose count may be 0, so
// code that works with "count - 1" has to cope with -1 there.
constexpr std::array<ListKeys, kListCount> kLists = {{
    {"DATEFORMAT", "DateFormatCount", 1, 8, 4, "DateFormatDefaultIndex", 0, kUpToCount, 0, "DateIndex", 20},
    {"TIMEFORMAT", "TimeFormatCount", 1, 8, 2, "TimeFormatDefaultIndex", 0, kUpToCount, 0, "TimeIndex", 20},
    {"SCREENSAVER", "ScreenSaverStartTimeCount", 1, 8, 4, "ScreenSaverStartTimeDefaultIndex", 0, kUpToCount,
     0, "StartTimeIndex", 20},
    {"SCREENSAVER", "ScreenSaverEndTimeCount", 1, 8, 4, "ScreenSaverEndTimeDefaultIndex", 0, kUpToCount, 0,
     "EndTimeIndex", 20},
    {"SCREENSAVER", "ScreenSaverMethodCount", 1, 8, 2, "ScreenSaverMethodDefaultIndex", 0, kUpToCount, 0,
     "MethodIndex", 20},
    {"DOORENTRY", "OutDoorStationCount", 1, 9, 9, "OutDoorStationDefaultIndex", 1, 9, 9, "OutDoorIndex", 20},
    {"LANGUAGE", "LanguageCount", 0, 37, 37, "LanguageDefaultIndex", 0, 37, 1, "LanguageIndex", 37},
    {"DOORENTRY", "BuildToneCount", 1, 20, 6, "BuildToneDefaultIndex", 0, kUpToCount, 0, "BuildIndex", 20},
    {"DOORENTRY", "PerimeterToneCount", 1, 20, 7, "PerimeterToneDefaultIndex", 0, kUpToCount, 0,
     "PerimeterIndex", 20},
    {"DOORENTRY", "DoorKeeperToneCount", 1, 20, 7, "DoorKeeperToneDefaultIndex", 0, kUpToCount, 0,
     "DoorKeepIndex", 20},
    {"DOORENTRY", "CallRingToneCount", 1, 20, 5, "CallRingToneDefaultIndex", 0, kUpToCount, 0,
     "CallRingIndex", 20},
    {"DOORENTRY", "ApartmentToneCount", 1, 20, 5, "ApartmentToneDefaultIndex", 0, kUpToCount, 1, "ApartIndex",
     20},
    {"DOORENTRY", "IntercomToneCount", 1, 20, 6, "IntercomToneDefaultIndex", 0, kUpToCount, 0,
     "IntercomIndex", 20},
    {"DOORENTRY", "OutercomToneCount", 1, 20, 5, "OutercomToneDefaultIndex", 0, kUpToCount, 0,
     "OutercomIndex", 20},
}};

// Under Keltix the language list is fixed: English, Dutch, Italian, French, Simplified Chinese,
// Spanish, Portuguese, Russian, Polish, Czech, Finnish, Swedish, Norwegian, Slovak.
constexpr std::array<std::uint8_t, 14> kKeltixLanguages = {1,  7,  17, 11, 0,  32, 27,
                                                           29, 26, 6,  10, 33, 23, 30};

// Each part is an atomic of its own. A reader gets whole numbers, but no common snapshot of count,
// default and entries while a load is running.
struct OptionList {
    std::atomic<int> count{0};
    std::atomic<int> defIndex{0};
    std::array<std::atomic<std::uint8_t>, kListCapacity> entries{};
};

// Read from every thread without a lock: each value is one atomic word.
struct SYS_CFG_LIMITS {
    std::array<std::atomic<int>, kScalarCount> scalars{};
    // Kept outside scalars because it has no key in the file: InitSysCfg derives it from the
    // protocol.
    std::atomic<int> ringRepeatDefault{0};
    std::array<OptionList, kListCount> lists;
    // The text getters return pointers into these arrays, so the storage must stay in place for
    // the whole run; another load rewrites it there.
    std::array<std::array<char, kTextCapacity>, kTextCount> texts{};
};
// The table is built on first use, which C++ makes safe between threads, so a getter called before
// InitSysCfg finds zeros and not an unbuilt object.
SYS_CFG_LIMITS& limits() {
    static SYS_CFG_LIMITS l;
    return l;
}

// From here on the plain name Scalar means this function and hides the enum, so later code must
// write "enum Scalar" to name the type.
int Scalar(enum Scalar s) {
    // Relaxed order says nothing about when other values become visible, so no reader may take one
    // value as a sign that another has been loaded.
    return limits().scalars[s].load(std::memory_order_relaxed);
}
int Count(List l) {
    return limits().lists[l].count.load(std::memory_order_relaxed);
}
int DefaultIndex(List l) {
    return limits().lists[l].defIndex.load(std::memory_order_relaxed);
}
int Entry(List l, unsigned int pos) {
    const OptionList& list = limits().lists[l];
    const unsigned int count = static_cast<unsigned int>(Count(l));
    // A position outside the list falls back to entry 0: with a count of 4, position 7 reads entry
    // 0. An empty list takes the same path and yields 0, because ReadList cleared its entries. The
    // capacity test keeps the index inside the array whatever the count says.
    return list.entries[pos < count && pos < kListCapacity ? pos : 0].load(std::memory_order_relaxed);
}

void ReadList(List which) {
    const ListKeys& desc = kLists[which];
    OptionList& list = limits().lists[which];
    // Cleared first so that entries of an earlier, longer list do not stay behind a shorter one.
    for (auto& e : list.entries) e.store(0, std::memory_order_relaxed);
    // The count has to come first: both the upper bound of the default and the number of entry
    // keys follow from it.
    const int count =
        GetCfgIntValue(desc.section, desc.countKey, desc.countMin, desc.countMax, desc.countDef);
    // A date list with a count of 4 accepts defaults 0 to 3. The language list keeps its fixed
    // bound of 37, even with a count of 0.
    const int defMax = desc.defMax == kUpToCount ? count - 1 : desc.defMax;
    list.count.store(count, std::memory_order_relaxed);
    list.defIndex.store(GetCfgIntValue(desc.section, desc.defaultKey, desc.defMin, defMax, desc.defDef),
                        std::memory_order_relaxed);
    for (int pos = 0; pos < count && pos < static_cast<int>(kListCapacity); ++pos) {
        const std::string key = desc.entryKey + std::to_string(pos);
        // The fallback for an entry is its own position, so a date list of 4 without entry keys
        // becomes 0, 1, 2, 3 from "DateIndex0" to "DateIndex3".
        const int value = GetCfgIntValue(desc.section, key.c_str(), 0, desc.entryMax, pos);
        list.entries[static_cast<std::size_t>(pos)].store(static_cast<std::uint8_t>(value),
                                                          std::memory_order_relaxed);
    }
}

// Fills the language list from the table alone. No key is read or repaired, so language keys in
// the file have no effect under Keltix.
void SetKeltixLanguages() {
    OptionList& list = limits().lists[kLanguage];
    // The loop runs over the whole capacity: places 0 to 13 get the table, places 14 to 36 are
    // zeroed in case an earlier load used them.
    for (std::size_t i = 0; i < kListCapacity; ++i)
        list.entries[i].store(i < kKeltixLanguages.size() ? kKeltixLanguages[i] : 0,
                              std::memory_order_relaxed);
    list.count.store(static_cast<int>(kKeltixLanguages.size()), std::memory_order_relaxed);
    // Position 0 holds language number 1, the first of the fixed table.
    list.defIndex.store(0, std::memory_order_relaxed);
}

// Accepts a stored text by length first and, for the service codes, by its characters. "12 4"
// passes as a door-open code, since 4 lies within 3 to 8, but fails as an engineer code because of
// the blank. The text must be zero-terminated.
bool Fits(const TextKey& desc, const char* stored) {
    const std::size_t n = std::strlen(stored);
    if (n < desc.min || n > desc.max) return false;
    return !desc.graphicOnly || std::all_of(stored, stored + n, [](char c) {
        // The cast is needed because isgraph is undefined for negative values, which a plain char
        // above 127 can be.
        return std::isgraph(static_cast<unsigned char>(c));
    });
}

void ReadText(Text which) {
    const TextKey& desc = kTexts[which];
    const char* stored = FindCfgValue(desc.section, desc.key);
    const char* text = Fits(desc, stored) ? stored : desc.builtIn;
    // This compares pointers, not contents: it is true just when the fallback was chosen. A stored
    // text that happens to equal the built-in one is not written again. The copy below stays valid
    // after the write, because text then points to a literal.
    if (text == desc.builtIn) SetCfgValue(desc.section, desc.key, desc.builtIn);
    auto& field = limits().texts[which];
    // Filling with zeros first ends the copied text and removes the tail of a longer earlier one.
    field.fill('\0');
    std::memcpy(field.data(), text, std::min(std::strlen(text), desc.max));
}

void ReadScalar(int s) {
    const ScalarKey& desc = kScalars[static_cast<std::size_t>(s)];
    const int value = desc.isSwitch ? GetCfgSwitchValue(desc.section, desc.key, desc.def)
                                    : GetCfgIntValue(desc.section, desc.key, desc.min, desc.max, desc.def);
    limits().scalars[static_cast<std::size_t>(s)].store(value, std::memory_order_relaxed);
}

}  // namespace

// Loads the table in a fixed sequence: ordinary scalars, door-open code, lists, service codes,
// service scalars. Changing it changes where repaired keys land in a new file. It must finish
// before InitSystemConfigInfo, whose bounds and defaults call the getters below.
void InitSysCfg() {
    for (int s = 0; s < kFactoryTestSeed; ++s) {
        ReadScalar(s);
        // This touches no key, so its place in the loop has no influence on the file.
        if (s == kContrastDefaultVal) limits().ringRepeatDefault.store(IsKeltixProtocol() ? 1 : 0);
    }
    ReadText(kOutdoorPwd);
    const bool keltix = IsKeltixProtocol() != 0;
    for (int which = 0; which < kListCount; ++which) {
        if (which != kLanguage)
            ReadList(static_cast<List>(which));
        else if (keltix)
            SetKeltixLanguages();
        else
            ReadList(kLanguage);
    }
    ReadText(kEngineerCode);
    ReadText(kTestModeCode);
    // The pass runs to kScalarCount, so a scalar added after kFactoryTestSeed is read here, behind
    // the service codes.
    for (int s = kFactoryTestSeed; s < kScalarCount; ++s) ReadScalar(s);
}

// One getter per scalar, three per option list.
#define LIMIT_SCALAR(getter, scalar) \
    int getter() {                   \
        return Scalar(scalar);       \
    }
// The entry getter takes an unsigned position, so a negative argument turns into a huge one and
// Entry answers with entry 0.
#define LIMIT_LIST(count, defaultIndex, entry, list) \
    int count() {                                    \
        return Count(list);                          \
    }                                                \
    int defaultIndex() {                             \
        return DefaultIndex(list);                   \
    }                                                \
    int entry(unsigned int pos) {                    \
        return Entry(list, pos);                     \
    }

// Each line ties a public name to its enumerator. The names do not always match:
// GetCallTransferTimerDefault reads kCallTransferTimer.
LIMIT_SCALAR(GetRingVolMin, kRingVolMin)
LIMIT_SCALAR(GetRingVolMax, kRingVolMax)
LIMIT_SCALAR(GetRingVolDefault, kRingVolDefault)
LIMIT_SCALAR(GetTalkVolMin, kTalkVolMin)
LIMIT_SCALAR(GetTalkVolMax, kTalkVolMax)
LIMIT_SCALAR(GetTalkVolDefault, kTalkVolDefault)
LIMIT_SCALAR(GetMuteTimeDefault, kMuteTimeDefault)
LIMIT_SCALAR(GetAutoUnlockTimeDefault, kAutoUnlockTimeDefault)
LIMIT_SCALAR(GetBrightnessMinVal, kBrightnessMinVal)
LIMIT_SCALAR(GetBrightnessMaxVal, kBrightnessMaxVal)
LIMIT_SCALAR(GetBrightnessDefaultVal, kBrightnessDefaultVal)
LIMIT_SCALAR(GetSaturationMinVal, kSaturationMinVal)
LIMIT_SCALAR(GetSaturationMaxVal, kSaturationMaxVal)
LIMIT_SCALAR(GetSaturationDefaultVal, kSaturationDefaultVal)
LIMIT_SCALAR(GetContrastMinVal, kContrastMinVal)
LIMIT_SCALAR(GetContrastMaxVal, kContrastMaxVal)
LIMIT_SCALAR(GetContrastDefaultVal, kContrastDefaultVal)
LIMIT_SCALAR(GetTouchVolSwitchOn, kTouchVolSwitchOn)
LIMIT_SCALAR(GetKeyPressVolSwitchOn, kKeyPressVolSwitchOn)
LIMIT_SCALAR(GetAutoFullSreenOn, kAutoFullSreenOn)
LIMIT_SCALAR(GetSummerTimeSwitchOn, kSummerTimeSwitchOn)
LIMIT_SCALAR(GetSysTimeSyncSwitchOn, kSysTimeSyncSwitchOn)
LIMIT_SCALAR(GetAbsenceTipSwitchOn, kAbsenceTipSwitchOn)
LIMIT_SCALAR(GetCallTransferTimerDefault, kCallTransferTimer)
LIMIT_SCALAR(GetAutoUnlockSwitchOn, kAutoUnlockSwitchOn)
LIMIT_SCALAR(GetAutoSnapSwitchOn, kAutoSnapSwitchOn)
LIMIT_SCALAR(GetCaptureToneSwitchOn, kCaptureToneSwitchOn)
LIMIT_SCALAR(GetFactoryTestSeed, kFactoryTestSeed)
LIMIT_SCALAR(GetFactoryTestIdleTimeout, kFactoryTestIdleTimeout)

LIMIT_LIST(GetDateFormatCount, GetDateFormatDefaultIndex, GetDateIndex, kDate)
LIMIT_LIST(GetTimeFormatCount, GetTimeFormatDefaultIndex, GetTimeIndex, kTime)
LIMIT_LIST(GetScreenSaverStartTimeCount, GetScreenSaverStartTimeDefaultIndex, GetStartTimeIndex, kStartTime)
LIMIT_LIST(GetScreenSaverEndTimeCount, GetScreenSaverEndTimeDefaultIndex, GetEndTimeIndex, kEndTime)
LIMIT_LIST(GetScreenSaverMethodCount, GetScreenSaverMethodDefaultIndex, GetMethodIndex, kMethod)
LIMIT_LIST(GetOutDoorStationCount, GetOutDoorStationDefaultIndex, GetOutDoorIndex, kOutDoor)
LIMIT_LIST(GetLanguageCount, GetLanguageDefaultIndex, GetLanguageIndex, kLanguage)
LIMIT_LIST(GetBuildToneCount, GetBuildToneDefaultIndex, GetBuildIndex, kBuild)
LIMIT_LIST(GetPerimeterToneCount, GetPerimeterToneDefaultIndex, GetPerimeterIndex, kPerimeter)
LIMIT_LIST(GetDoorKeeperToneCount, GetDoorKeeperToneDefaultIndex, GetDoorKeepIndex, kDoorKeeper)
LIMIT_LIST(GetCallRingToneCount, GetCallRingToneDefaultIndex, GetCallRingIndex, kCallRing)
LIMIT_LIST(GetApartmentToneCount, GetApartmentToneDefaultIndex, GetApartIndex, kApartment)
LIMIT_LIST(GetIntercomToneCount, GetIntercomToneDefaultIndex, GetIntercomIndex, kIntercom)
LIMIT_LIST(GetOutercomToneCount, GetOutercomToneDefaultIndex, GetOutercomIndex, kOutercom)

#undef LIMIT_SCALAR
#undef LIMIT_LIST

int GetRingRepeatDefault() {
    return limits().ringRepeatDefault.load(std::memory_order_relaxed);
}
const char* GetOutdoorUnlockPwdDefault() {
    // The pointer stays valid for the whole run, but a later load changes the text behind it.
    return limits().texts[kOutdoorPwd].data();
}
const char* GetEngineerCode() {
    return limits().texts[kEngineerCode].data();
}
const char* GetTestModeCode() {
    return limits().texts[kTestModeCode].data();
}

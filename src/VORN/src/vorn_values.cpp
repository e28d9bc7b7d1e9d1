// src/VORN/src/vorn_values.cpp
#include "vorn_values.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "vorn_float16.h"
#include "vorn_pages.h"
#include "winlist.h"

namespace {

// Turns raw datapoint codes into the texts and numbers the pages show. Setters decode and format
// at once under one lock, and text getters return a copy private to the calling thread, so a
// reader never meets a half-written text. Temperature and wind also keep their value, so a change
// of unit can reformat them without a new report. The unit setters refresh the weather page only
// after releasing the lock, which is not recursive: a getter called from the page would otherwise
// block.
constexpr std::size_t kTextLen = 50;
constexpr int kTemperatureDatapoint = 20;
constexpr int kWindDatapoint = 22;

enum Text {
    Temperature,
    Wind,
    Brightness,
    SolarPower,
    SolarEnergy,
    ConsumedPower,
    ConsumedEnergy,
    BatteryHealth,
    kTexts
};

using TextBuf = std::array<char, kTextLen>;

// Upper limits in m/s: a speed above entry k has at least force k + 1, so the table reaches 18.
constexpr std::array<float, 18> VORN_BEAUFORT_LIMITS = {0.2f,  1.5f,  3.3f,  5.4f,  7.9f,  10.7f,
                                                        13.8f, 17.1f, 20.7f, 24.4f, 28.4f, 32.6f,
                                                        36.9f, 41.4f, 46.1f, 50.9f, 56.0f, 61.2f};

// The factor converts from m/s. The format must take a double and then an int, the order in which
// FormatWind passes them.
struct WindUnit {
    double factor;
    const char* format;
    const char* zero;
};
// Indexed by unit number minus one, so the order must follow the VORN_WIND_ constants.
constexpr std::array<WindUnit, 4> kWindUnits = {{
    {1.0, "%2.2f m/s, %d bft", "0 m/s, 0 bft"},
    {2.237, "%2.2f mph, %d bft", "0 mph, 0 bft"},
    {1.944, "%2.2f kn, %d bft", "0 kn, 0 bft"},
    {3.6, "%2.2f km/h, %d bft", "0 km/h, 0 bft"},
}};

struct Values {
    std::mutex lock;
    std::array<TextBuf, kTexts> texts{};
    float temperature = 0.0f;  // degrees Celsius, rounded to the half degree
    // 0xFFFF until the first report, as batteryLevel is -1.
    std::uint16_t rain = 0xFFFF;
    std::uint16_t wind = 0;  // the raw code, reformatted when the unit changes
    int windUnit = VORN_WIND_MPS;
    int fahrenheit = 1;
    int batteryLevel = -1;
};

Values& values() {
    static Values v;
    return v;
}

// Callers hold the lock. Texts longer than the buffer are cut to 49 bytes.
template <typename... Args>
void Print(Text which, const char* format, Args... args) {
    TextBuf& t = values().texts[which];
    t.fill('\0');
    std::snprintf(t.data(), t.size(), format, args...);
}

float Decode(int value) {
    return DecodeFloat16(static_cast<std::uint16_t>(value & 0xFFFF));
}

// Rounds to the half degree by the tenths digit, taken from the value rounded to hundredths
// so that a code just below a tenth (21.3 as 21.2999...) keeps its digit.
float RoundToHalfDegree(float v) {
    const long hundredths = std::lround(static_cast<double>(v) * 100.0);
    // Division truncates towards zero, so the tenths carry the sign: 21.3 gives 21 and 3, hence
    // 21.5; -0.3 gives 0 and -3, hence -0.5.
    const long whole = hundredths / 100;
    const long tenths = hundredths / 10 - whole * 10;
    const auto i = static_cast<float>(whole);
    if (tenths > 7) return i + 1.0f;
    if (tenths > 2) return i + 0.5f;
    if (tenths >= -2) return i;
    if (tenths >= -7) return i - 0.5f;
    return i - 1.0f;
}

// Called with the lock held.
void FormatTemperature() {
    auto& v = values();
    if (v.fahrenheit != 0) {
        const float f = v.temperature * 9.0f / 5.0f + 32.0f;
        // The cast drops the fraction, so a half is added away from zero first: 21.5 °C is 70.7 °F
        // and shows as 71.
        const double rounded = f >= 0 ? static_cast<double>(f) + 0.5 : static_cast<double>(f) - 0.5;
        Print(Temperature, "%d%s", static_cast<int>(rounded), "°F");
    } else {
        Print(Temperature, "%2.1f%s", static_cast<double>(v.temperature), "°C");
    }
}

void FormatWind() {
    auto& v = values();
    const float speed = Decode(v.wind);
    int beaufort = 0;
    // Searches from the top for the first limit below the speed: 6.0 m/s exceeds 5.4 at index 3,
    // so it is force 4 and reads "21.60 km/h, 4 bft" in km/h.
    for (int k = static_cast<int>(VORN_BEAUFORT_LIMITS.size()) - 1; k >= 0; --k) {
        if (VORN_BEAUFORT_LIMITS[static_cast<std::size_t>(k)] < speed) {
            beaufort = k + 1;
            break;
        }
    }
    // Cleared before the range check, so an unknown unit shows an empty text, not one in the old
    // unit.
    values().texts[Wind].fill('\0');
    if (v.windUnit < VORN_WIND_MPS || v.windUnit > VORN_WIND_KMH) return;
    const WindUnit& u = kWindUnits[static_cast<std::size_t>(v.windUnit - 1)];
    if (speed == 0.0f)
        Print(Wind, "%s", u.zero);
    else
        Print(Wind, u.format, static_cast<double>(speed) * u.factor, beaufort);
}

// Takes a plain count of watt-hours, unlike FormatPower, whose value is a 16-bit float code: 999
// gives "999 Wh", 1500 gives "1.5 kWh".
void FormatEnergy(Text which, int wh) {
    if (wh < 1000)
        Print(which, "%d Wh", wh);
    else
        Print(which, "%.1f kWh", static_cast<double>(static_cast<float>(wh) / 1000.0f));
}

void FormatPower(Text which, int value) {
    Print(which, "%.1f kW", static_cast<double>(Decode(value)));
}

const char* Copy(Text which) {
    // The copy outlives the lock; the next call for the same text on this thread overwrites it.
    thread_local std::array<TextBuf, kTexts> copies{};
    std::lock_guard lock(values().lock);
    copies[which] = values().texts[which];
    return copies[which].data();
}

// A unit change reaches the weather page only while it is open.
void RefreshOpenWeatherPage(int datapoint) {
    if (HWND page = WLFindWindowByID(IDW_WEATHER)) UpdateVORNWeatherPage(page, datapoint, 0);
}

}  // namespace

void SetVORNWeatherTemperature(int value) {
    std::lock_guard lock(values().lock);
    values().temperature = RoundToHalfDegree(Decode(value));
    FormatTemperature();
}

void SetVORNWeatherRain(int value) {
    std::lock_guard lock(values().lock);
    values().rain = static_cast<std::uint16_t>(value & 0xFFFF);
}

void SetVORNWindSpeed(int value) {
    std::lock_guard lock(values().lock);
    values().wind = static_cast<std::uint16_t>(value & 0xFFFF);
    FormatWind();
}

void SetVORNBrightness(int value) {
    std::lock_guard lock(values().lock);
    Print(Brightness, "%2.0f lx", static_cast<double>(Decode(value)));
}

void SetVORNSolarPower(int value) {
    std::lock_guard lock(values().lock);
    FormatPower(SolarPower, value);
}

void SetVORNSolarEnergy(int value) {
    std::lock_guard lock(values().lock);
    FormatEnergy(SolarEnergy, value);
}

void SetVORNConsumedPower(int value) {
    std::lock_guard lock(values().lock);
    FormatPower(ConsumedPower, value);
}

void SetVORNConsumedEnergy(int value) {
    std::lock_guard lock(values().lock);
    FormatEnergy(ConsumedEnergy, value);
}

void SetVORNBatteryLevel(int value) {
    std::lock_guard lock(values().lock);
    // Scales 0..255 to percent, rounded: 128 gives 50 and 255 gives 100.
    values().batteryLevel = static_cast<int>(value * 100.0 / 255.0 + 0.5);
}

void SetVORNBatteryHealth(int value) {
    std::lock_guard lock(values().lock);
    // Decoded and shown in kW like the power values.
    FormatPower(BatteryHealth, value);
}

const char* GetVORNTemperatureText() {
    return Copy(Temperature);
}
// In Celsius, whichever unit the text uses.
float GetVORNWeatherTemperature() {
    std::lock_guard lock(values().lock);
    return values().temperature;
}
int GetVORNWeatherRain() {
    std::lock_guard lock(values().lock);
    return values().rain;
}
const char* GetVORNWindText() {
    return Copy(Wind);
}
const char* GetVORNBrightnessText() {
    return Copy(Brightness);
}
const char* GetVORNSolarPowerText() {
    return Copy(SolarPower);
}
const char* GetVORNSolarEnergyText() {
    return Copy(SolarEnergy);
}
const char* GetVORNConsumedPowerText() {
    return Copy(ConsumedPower);
}
const char* GetVORNConsumedEnergyText() {
    return Copy(ConsumedEnergy);
}
int GetVORNBatteryLevel() {
    std::lock_guard lock(values().lock);
    return values().batteryLevel;
}
const char* GetVORNBatteryHealthText() {
    return Copy(BatteryHealth);
}

void SetVORNTempFahrenheit(int flag) {
    {
        std::lock_guard lock(values().lock);
        // An unchanged flag neither reformats nor redraws.
        if (flag == values().fahrenheit) return;
        values().fahrenheit = flag;
        FormatTemperature();
    }
    RefreshOpenWeatherPage(kTemperatureDatapoint);
}

int IsVORNTempFahrenheit() {
    std::lock_guard lock(values().lock);
    return values().fahrenheit;
}

void SetVORNWindUnit(int unit) {
    {
        std::lock_guard lock(values().lock);
        if (unit == values().windUnit) return;
        values().windUnit = unit;
        // Works from the stored raw code, so no new wind report is needed.
        FormatWind();
    }
    RefreshOpenWeatherPage(kWindDatapoint);
}

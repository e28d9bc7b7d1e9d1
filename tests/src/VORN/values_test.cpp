// The weather and energy readings as the texts the pages show.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "home_model.h"
#include "vorn_float16.h"
#include "vorn_values.h"

namespace {

// Feeds weather and energy readings into the home model through their setters and compares the
// texts or numbers the getters give back. Temperature, wind, brightness and power go in as 16-bit
// float codes made by Code, while energies are plain watt-hours and the battery level is a byte.
// Readings and units outlive a single call, so the model is reset before each test, and within a
// test the order of unit and value calls decides which formatting path runs.
class VornValues : public testing::Test {
protected:
    void SetUp() override { ResetHomeModel(); }
};

int Code(float v) {
    return EncodeFloat16(v);
}

// Fahrenheit is worked out from the already rounded Celsius value: 21.8 becomes 22.0, then 71.6,
// shown as 72, whereas converting 21.8 directly would give 71.24 and show 71. A small negative
// such as -0.15 must lose its minus sign.
TEST_F(VornValues, TemperatureRoundsToTheHalfDegreeInEitherUnit) {
    struct Case {
        float celsius;
        const char* shownC;
        const char* shownF;
    };
    const Case cases[] = {
        {21.35f, "21.5°C", "71°F"}, {21.25f, "21.0°C", "70°F"}, {21.85f, "22.0°C", "72°F"},
        {-3.45f, "-3.5°C", "26°F"}, {-0.15f, "0.0°C", "32°F"},  {21.3f, "21.5°C", "71°F"},
        {21.8f, "22.0°C", "72°F"},  {2.5f, "2.5°C", "37°F"},    {-20.0f, "-20.0°C", "-4°F"},
    };
    for (const auto& c : cases) {
        // The previous case left Fahrenheit on, so the unit goes back to Celsius before the
        // reading is set.
        SetVORNTempFahrenheit(0);
        SetVORNWeatherTemperature(Code(c.celsius));
        EXPECT_STREQ(GetVORNTemperatureText(), c.shownC) << c.celsius;
        SetVORNTempFahrenheit(1);  // the unit change path
        EXPECT_STREQ(GetVORNTemperatureText(), c.shownF) << c.celsius;
        SetVORNWeatherTemperature(Code(c.celsius));  // the datapoint path
        EXPECT_STREQ(GetVORNTemperatureText(), c.shownF) << c.celsius;
    }
    SetVORNWeatherTemperature(Code(21.35f));
    // The unit is still Fahrenheit here, yet the number comes back in Celsius, rounded to the half
    // degree.
    EXPECT_EQ(GetVORNWeatherTemperature(), 21.5f);
}

TEST_F(VornValues, FahrenheitUntilTheConfigurationSaysOtherwise) {
    EXPECT_EQ(IsVORNTempFahrenheit(), 1);
    SetVORNWeatherTemperature(Code(21.5f));
    EXPECT_STREQ(GetVORNTemperatureText(), "71°F");
}

// The Beaufort number follows the speed in m/s whatever the shown unit, so 10 m/s is 5 bft in all
// four. Zero prints without decimals, and the step from 0 to 1 bft lies between 0.20 and 0.21 m/s.
TEST_F(VornValues, WindByUnitWithItsBeaufortNumber) {
    struct Case {
        int unit;
        float speed;
        const char* text;
    };
    const Case cases[] = {
        {VORN_WIND_MPS, 10.0f, "10.00 m/s, 5 bft"},   {VORN_WIND_MPH, 10.0f, "22.37 mph, 5 bft"},
        {VORN_WIND_KN, 10.0f, "19.44 kn, 5 bft"},     {VORN_WIND_KMH, 10.0f, "36.00 km/h, 5 bft"},
        {VORN_WIND_MPS, 0.0f, "0 m/s, 0 bft"},        {VORN_WIND_KMH, 0.0f, "0 km/h, 0 bft"},
        {VORN_WIND_MPS, 0.2f, "0.20 m/s, 0 bft"},     {VORN_WIND_MPS, 0.21f, "0.21 m/s, 1 bft"},
        {VORN_WIND_MPS, 61.44f, "61.44 m/s, 18 bft"},
    };
    for (const auto& c : cases) {
        SetVORNWindUnit(c.unit);
        SetVORNWindSpeed(Code(c.speed));
        EXPECT_STREQ(GetVORNWindText(), c.text) << c.unit << " " << c.speed;
    }
    SetVORNWindSpeed(Code(10.0f));
    SetVORNWindUnit(VORN_WIND_MPH);  // a unit change reformats the kept value
    EXPECT_STREQ(GetVORNWindText(), "22.37 mph, 5 bft");
}

TEST_F(VornValues, BrightnessPowerEnergyAndBattery) {
    SetVORNBrightness(Code(5.0f));
    EXPECT_STREQ(GetVORNBrightnessText(), " 5 lx");
    SetVORNSolarPower(Code(2.5f));
    EXPECT_STREQ(GetVORNSolarPowerText(), "2.5 kW");
    SetVORNConsumedPower(Code(0.75f));
    EXPECT_STREQ(GetVORNConsumedPowerText(), "0.8 kW");
    SetVORNBatteryHealth(Code(1.0f));
    EXPECT_STREQ(GetVORNBatteryHealthText(), "1.0 kW");

    struct Energy {
        int wh;
        const char* text;
    };
    // The switch to kWh comes at exactly 1000, negative amounts stay in Wh, and 1550 is expected
    // as 1.5, not 1.6.
    const Energy energies[] = {
        {999, "999 Wh"}, {1000, "1.0 kWh"}, {1550, "1.5 kWh"}, {-5, "-5 Wh"}, {12345, "12.3 kWh"}};
    for (const auto& e : energies) {
        SetVORNSolarEnergy(e.wh);
        EXPECT_STREQ(GetVORNSolarEnergyText(), e.text) << e.wh;
        SetVORNConsumedEnergy(e.wh);
        EXPECT_STREQ(GetVORNConsumedEnergyText(), e.text) << e.wh;
    }

    // -1 means no level has been reported yet, so this check has to precede the first setter call.
    EXPECT_EQ(GetVORNBatteryLevel(), -1);
    // A byte of 0 to 255 is scaled to percent and rounded to nearest: 24 gives 9.4 and so 9, 25
    // gives 9.8 and so 10.
    const std::pair<int, int> levels[] = {{0, 0},    {24, 9},   {25, 10},  {128, 50},
                                          {230, 90}, {231, 91}, {255, 100}};
    for (const auto& [byte, percent] : levels) {
        SetVORNBatteryLevel(byte);
        EXPECT_EQ(GetVORNBatteryLevel(), percent) << byte;
    }
    EXPECT_EQ(GetVORNWeatherRain(), 0xFFFF);
    // Only the low 16 bits are kept, so 0x10001 reads back as 1.
    SetVORNWeatherRain(0x10001);
    EXPECT_EQ(GetVORNWeatherRain(), 1);
}

TEST_F(VornValues, TextGettersGiveEachThreadItsOwnCopy) {
    SetVORNTempFahrenheit(0);
    SetVORNWeatherTemperature(Code(10.0f));
    // The reading is shared between threads but the text buffer is not. This pointer must be
    // checked before the thread's next getter call, which rewrites the text behind it.
    const char* mine = GetVORNTemperatureText();
    std::thread([] {
        SetVORNWeatherTemperature(Code(30.0f));
        EXPECT_STREQ(GetVORNTemperatureText(), "30.0°C");
    }).join();
    EXPECT_STREQ(mine, "10.0°C");  // untouched until this thread asks again
    EXPECT_STREQ(GetVORNTemperatureText(), "30.0°C");
}

}  // namespace

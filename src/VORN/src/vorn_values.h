// src/VORN/src/vorn_values.h — the latest weather and energy readings of the home-automation
// link as the texts the weather and energy pages show, and the two display units (Celsius or
// Fahrenheit for every temperature the station shows, and the wind unit).
//
// Each reading is formatted when it arrives. Values and texts sit under the module's lock;
// a text getter returns a copy private to the calling thread, valid until that thread's next
// call of the same getter.
#pragma once

constexpr int VORN_WIND_MPS = 1;
constexpr int VORN_WIND_MPH = 2;
constexpr int VORN_WIND_KN = 3;
constexpr int VORN_WIND_KMH = 4;

// Datapoint setters: the status value of the datapoint; two-byte floats in its low 16 bits.
void SetVORNWeatherTemperature(int value);  // 20, degrees Celsius
void SetVORNWeatherRain(int value);         // 21, the state word
void SetVORNWindSpeed(int value);           // 22, metres per second
void SetVORNBrightness(int value);          // 23, lux
void SetVORNSolarPower(int value);          // 61, kW
void SetVORNSolarEnergy(int value);         // 62, Wh as an integer
void SetVORNConsumedPower(int value);       // 65, kW
void SetVORNConsumedEnergy(int value);      // 66, Wh as an integer
void SetVORNBatteryLevel(int value);        // 67, 0..255
void SetVORNBatteryHealth(int value);       // 68

const char* GetVORNTemperatureText();
float GetVORNWeatherTemperature();  // degrees Celsius, rounded to the half degree
int GetVORNWeatherRain();           // 16 bits; 0xFFFF before the first value
const char* GetVORNWindText();
const char* GetVORNBrightnessText();
const char* GetVORNSolarPowerText();
const char* GetVORNSolarEnergyText();
const char* GetVORNConsumedPowerText();
const char* GetVORNConsumedEnergyText();
int GetVORNBatteryLevel();  // percent; -1 before the first value
const char* GetVORNBatteryHealthText();

// Units, set by the configuration download. A change reformats the kept reading and refreshes
// the weather page.
void SetVORNTempFahrenheit(int flag);  // non-zero: Fahrenheit (the initial unit)
int IsVORNTempFahrenheit();            // 1 when temperatures show in Fahrenheit
void SetVORNWindUnit(int unit);        // VORN_WIND_*

// src/monitor/monitor.cpp — the monitor list's operations over its store.
#include "monitor.h"

#include <cstdio>
#include <cstring>

#include "addrlist.h"
#include "bidi.h"
#include "langtext.h"
#include "newwin.h"
#include "protocol.h"

namespace {

// Keeps the list of outdoor stations and cameras in one shared store, to which the list operations
// are passed on, and adds what depends on the address: an entry's kind and its default name. An
// address holds the station in bits 8 to 15 and the camera in the low byte; the store takes it
// signed, hence the casts. MonitorInit picks the file by protocol, so InitSystemProtocol must have
// run before it.
constexpr AddrListTraits kMonitorList{"monitor", 171, true, true};
constexpr std::uint32_t kAddressEnd = 0x1210;  // past station 18, camera 16
constexpr int kTextCamera = 335;
constexpr int kTextOutdoorStation = 465;
constexpr std::uint32_t kFirstCameraStation = 10;

AddrListStore& store() {
    static AddrListStore s(kMonitorList);
    return s;
}

std::uint32_t StationOf(std::uint32_t address) {
    return (address >> 8) & 0xFF;
}

}  // namespace

int MonitorInit() {
    return store().Init(IsKeltixProtocol() ? "monitor_list.dat" : "monitor_list2.dat");
}

void MonitorDeInit() {
    store().DeInit();
}

int Monitor_AddRecord(std::uint32_t address, std::int32_t type, const char* name) {
    return store().Add(static_cast<std::int32_t>(address), type, name);
}

int Monitor_InsertRecord(std::int16_t position, std::uint32_t address, std::int32_t type, const char* name) {
    return store().Insert(position, static_cast<std::int32_t>(address), type, name);
}

int Monitor_Del(std::int16_t index) {
    return store().Del(index);
}

int Monitor_DelAll() {
    return store().DelAll();
}

int Monitor_ModifyRecord(std::int16_t index, const char* name) {
    return store().Modify(index, name);
}

int Monitor_ModifyRecordEx(std::int16_t index, const char* name, std::uint32_t address, std::int32_t type) {
    return store().ModifyEx(index, name, static_cast<std::int32_t>(address), type);
}

int Monitor_ModifyType(std::int16_t index, std::int32_t type) {
    return store().ModifyType(index, type);
}

int Monitor_ResetAllRecords() {
    return store().ResetAll();
}

int MonitorGetTotal() {
    return store().Total();
}

int MonitorGetMisc(std::int16_t index, std::uint32_t* address, std::int32_t* type, char* name) {
    if (address == nullptr) return 0;
    std::int32_t value = 0;
    // The local value keeps *address untouched when the store reports failure; type and name go to
    // the store directly.
    if (store().GetMisc(index, &value, type, name) == 0) return 0;
    *address = static_cast<std::uint32_t>(value);
    return 1;
}

const char* MonitorGetName(std::int16_t index) {
    return store().GetName(index);
}

std::int32_t MonitorGetAddr(std::int16_t index) {
    return store().GetAddr(index);
}

// Stations 0 to 9 give 1 and 10 to 18 give 2, so 0x0A03 (station 10) is 2; a higher station or an
// index outside the list gives 0.
int MonitorGetKind(std::int16_t index) {
    if (index < 0 || index >= MonitorGetTotal()) return 0;
    const std::uint32_t station = StationOf(static_cast<std::uint32_t>(store().GetAddr(index)));
    return station < kFirstCameraStation ? 1 : station <= 18 ? 2 : 0;
}

int MonitorCheckItem(std::uint32_t address, const char* name, int editing, std::int16_t index) {
    return store().CheckItem(static_cast<std::int32_t>(address), name, editing, index, std::nullopt, false);
}

void MonitorDefaultName(std::uint32_t address, char* out, std::size_t size) {
    const std::uint32_t station = StationOf(address);
    const unsigned camera = address & 0xFF;
    const bool cameraStation = station >= kFirstCameraStation;
    const int kind = cameraStation ? kTextCamera : kTextOutdoorStation;
    std::string name;
    // Keltix numbers camera stations from 1: 0x0A03 becomes "01-3", and 0x0201 becomes "02-1".
    // Otherwise the same addresses give "3", without the station, and "2-1".
    if (IsKeltixProtocol())
        name = TextWithNumber(kind, "%02u-%u", cameraStation ? station - 9 : station, camera);
    else if (cameraStation)
        name = TextWithNumber(kind, "%u", camera);
    else
        name = TextWithNumber(kind, "%01u-%u", station, camera);
    // A name longer than the buffer is cut to size - 1 bytes and still terminated.
    std::snprintf(out, size, "%s", name.c_str());
}

// No size is passed for out: the caller must provide at least 256 bytes, the limit given for a
// default name, and room for any stored name, which is copied whole. On a 0 return out is left
// unwritten.
int MonitorGetNameByAddr(std::uint32_t address, char* out) {
    if (address >= kAddressEnd || out == nullptr) return 0;
    const ADDRLIST_ITEM* item = store().Find(
        [address](const ADDRLIST_ITEM& e) { return static_cast<std::uint32_t>(e.iAddr) == address; });
    if (item == nullptr) return 0;
    // An entry stored without a name still answers 1, with the name built from its address.
    if (item->szName[0] != '\0')
        std::memcpy(out, item->szName, std::strlen(item->szName) + 1);
    else
        MonitorDefaultName(address, out, 256);
    return 1;
}

int MonitorSetUiNotifyCallback(int (*callback)(int), int value) {
    return store().SetNotify(callback, value);
}

void MonitorUiNotify() {
    store().Notify();
}

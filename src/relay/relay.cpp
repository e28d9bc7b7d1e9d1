// src/relay/relay.cpp — the relay list's operations over its store.
#include "relay.h"

#include "addrlist.h"

namespace {

// Binds the relay list to one shared address-list store: each function passes its arguments on to
// that store and returns its result unchanged, so the list's rules are kept there. RelayInit names
// the file to load and belongs before the other operations.
constexpr AddrListTraits kRelayList{"relay", 10, false, false};

AddrListStore& store() {
    // Built on the first call of store(), whichever operation makes it, and the same object from
    // then on.
    static AddrListStore s(kRelayList);
    return s;
}

}  // namespace

int RelayInit() {
    return store().Init("relay_list.dat");
}

void RelayDeInit() {
    store().DeInit();
}

int Relay_AddRecord(std::int32_t address, std::int32_t type, const char* name) {
    return store().Add(address, type, name);
}

int Relay_Del(std::int16_t index) {
    return store().Del(index);
}

int Relay_DelAll() {
    return store().DelAll();
}

// Hands over the name alone; a new address or type goes through Relay_ModifyRecordEx.
int Relay_ModifyRecord(std::int16_t index, const char* name) {
    return store().Modify(index, name);
}

// Name comes before address and type here, but last in Relay_AddRecord; swapping the two integers
// would still compile.
int Relay_ModifyRecordEx(std::int16_t index, const char* name, std::int32_t address, std::int32_t type) {
    return store().ModifyEx(index, name, address, type);
}

int RelayGetTotal() {
    return store().Total();
}

int RelayGetMisc(std::int16_t index, std::int32_t* address, std::int32_t* type, char* name) {
    return store().GetMisc(index, address, type, name);
}

const char* RelayGetName(std::int16_t index) {
    return store().GetName(index);
}

std::int32_t RelayGetAddr(std::int16_t index) {
    return store().GetAddr(index);
}

int RelayCheckItem(std::int32_t address, const char* name, int editing, std::int16_t index) {
    return store().CheckItem(address, name, editing, index, std::nullopt, true);
}

int RelaySetUiNotifyCallback(int (*callback)(int), int value) {
    return store().SetNotify(callback, value);
}

void RelayUiNotify() {
    store().Notify();
}

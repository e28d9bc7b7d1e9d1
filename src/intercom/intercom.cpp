// src/intercom/intercom.cpp — the call-out list's operations over its store.
#include "intercom.h"

#include "addrlist.h"

namespace {

// Keeps the call-out list by passing calls on to one AddrListStore with a capacity of 32 entries.
// CallOutInit loads the list from its file and CallOutDeInit ends its use. Pages and the
// programmable key reach entries by index, while a name can also be looked up by address and type.
constexpr AddrListTraits kCallOutList{"callout", 32, false, false};

// The store is built on first use, so it exists whenever the first caller needs it.
AddrListStore& store() {
    static AddrListStore s(kCallOutList);
    return s;
}

}  // namespace

int CallOutInit() {
    return store().Init("call_out_list.dat");
}

void CallOutDeInit() {
    store().DeInit();
}

int CallOut_AddRecord(std::int32_t address, std::int32_t type, const char* name) {
    return store().Add(address, type, name);
}

int CallOut_Del(std::int16_t index) {
    return store().Del(index);
}

int CallOut_DelAll() {
    return store().DelAll();
}

int CallOut_ModifyRecord(std::int16_t index, const char* name) {
    return store().Modify(index, name);
}

int CallOut_ModifyRecordEx(std::int16_t index, const char* name, std::int32_t address, std::int32_t type) {
    return store().ModifyEx(index, name, address, type);
}

int CallOutGetTotal() {
    return store().Total();
}

int CallOutGetMisc(std::int16_t index, std::int32_t* address, std::int32_t* type, char* name) {
    return store().GetMisc(index, address, type, name);
}

const char* CallOutGetName(std::int16_t index) {
    return store().GetName(index);
}

std::int32_t CallOutGetAddr(std::int16_t index) {
    return store().GetAddr(index);
}

std::int32_t CallOutGetType(std::int16_t index) {
    return store().GetType(index);
}

int CallOutCheckItem(std::int32_t address, const char* name, int editing, std::int16_t index) {
    // No type is passed, so an address counts as taken whatever the type of the entry that has it.
    return store().CheckItem(address, name, editing, index, std::nullopt, true);
}

int CallOutCheckItemEx(std::int32_t type, std::int32_t address, const char* name, int editing,
                       std::int16_t index) {
    return store().CheckItem(address, name, editing, index, type, true);
}

const char* CallOutGetNameByAddr(std::int32_t address, std::int32_t type) {
    // The second test ignores the requested address and the entry's type: a lookup of address 7
    // with type 1 can be answered by an entry with address 0.
    const ADDRLIST_ITEM* item = store().Find([address, type](const ADDRLIST_ITEM& e) {
        return (e.iAddr == address && e.iType == type) || (e.iAddr == 0 && type != 0);
    });
    return item != nullptr && item->szName[0] != '\0' ? item->szName : nullptr;
}

int SetUiNotifyCallback(int (*callback)(int), int value) {
    return store().SetNotify(callback, value);
}

void UiNotify() {
    store().Notify();
}

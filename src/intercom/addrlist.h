// src/intercom/addrlist.h — one store of an address list (call-out, relay, monitor): a fixed
// array in memory behind a lock, read from its file once at start-up and saved whole, by
// atomic replacement, after every change. The three lists differ only in what AddrListTraits
// says; their named operations (intercom.h, relay.h, monitor.h) call one store each.
//
// Indexes are 16-bit; an index is valid when 0 <= index < count. Results are 1 for success and
// 0 for failure; a change that the save could not write returns 0 but stays in memory.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "addrlist_file.h"

struct AddrListTraits {
    const char* tag;               // the log's name for the list
    std::size_t capacity;          // entries at most
    bool uniqueAddresses;          // adding refuses an address that is listed
    bool emptyNameClearsOnChange;  // ModifyEx with an empty name removes the stored name
};

class AddrListStore {
public:
    static constexpr std::size_t kMaxCapacity = 171;
    using NotifyCallback = int (*)(int);

    explicit AddrListStore(const AddrListTraits& traits) : traits_(traits) {}

    // Loads `fileName` from the user-data folder (made when missing); 0 when already
    // initialised or the file can be neither read nor made.
    int Init(const std::string& fileName);
    void DeInit();

    int Add(std::int32_t address, std::int32_t type, const char* name);
    int Insert(std::int16_t position, std::int32_t address, std::int32_t type, const char* name);
    int Del(std::int16_t index);
    int DelAll();
    int Modify(std::int16_t index, const char* name);
    int ModifyEx(std::int16_t index, const char* name, std::int32_t address, std::int32_t type);
    int ModifyType(std::int16_t index, std::int32_t type);
    // Every entry loses its own name and is shown again (type 1); 1 for an empty list.
    int ResetAll();

    int Total();
    int GetMisc(std::int16_t index, std::int32_t* address, std::int32_t* type, char* name);
    const char* GetName(std::int16_t index);  // inside the store; null for a bad index
    std::int32_t GetAddr(std::int16_t index);
    std::int32_t GetType(std::int16_t index);
    // 1 for a null name, 2 when the address is refused or used by another entry (with
    // `editing`, the entry at `index` is left out; with `type`, only entries of that type count).
    int CheckItem(std::int32_t address, const char* name, int editing, std::int16_t index,
                  std::optional<std::int32_t> type, bool refuseNegative);
    // The first entry for which `match` holds, or null.
    const ADDRLIST_ITEM* Find(const std::function<bool(const ADDRLIST_ITEM&)>& match);

    int SetNotify(NotifyCallback callback, int value);
    void Notify();

private:
    bool ValidIndex(std::int16_t index) const;
    bool Listed(std::int32_t address) const;
    // Runs `change` under the lock and saves; nothing (0) when not initialised or it refuses.
    template <typename Change>
    int ChangeAndSave(Change&& change);
    int SaveLocked();
    // Clear all data erased the list: it starts empty, as on an erased flash, and stays in use;
    // its next change writes the file anew.
    void Forget();

    const AddrListTraits& traits_;
    std::mutex guard_;
    bool initialised_ = false;
    std::size_t count_ = 0;
    std::string path_;
    std::array<ADDRLIST_ITEM, kMaxCapacity> items_{};
    NotifyCallback callback_ = nullptr;
    int callbackValue_ = 0;
};

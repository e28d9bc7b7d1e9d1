// Any bytes parse without harm, and what the store writes reads back whole as itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "inifile.h"

// The store reports dropped lines on stdout; printing thousands of them only slows the run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CONFIG_TABLE table;
    IniParse(table, text);
    // The input's last two lines also serve as a key and a value to put.
    const auto cut = text.rfind('\n');
    const std::string_view head = text.substr(0, cut == text.npos ? 0 : cut);
    const std::string_view key = head.substr(head.rfind('\n') == head.npos ? 0 : head.rfind('\n') + 1);
    IniPut(table, "fuzz", key, cut == text.npos ? text : text.substr(cut + 1));
    const std::string once = IniFormat(table);
    CONFIG_TABLE again;
    if (!IniParse(again, once)) std::abort();  // what the store writes is never damage
    if (IniFormat(again) != once) std::abort();
    return 0;
}

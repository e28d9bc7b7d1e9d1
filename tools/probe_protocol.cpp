// tools/probe_protocol.cpp
#include "probe_protocol.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "pf_atomic_file.h"
#include "pf_shell.h"
#include "probe_vote.h"

namespace {

constexpr const char* kProtocolFile = "./.__protocol";

void RunCommand(const std::vector<std::string>& argv) {
    PF_Child child;
    if (PF_ShellStart(argv, &child)) PF_ShellWait(&child);
}

}  // namespace

int ReadSystemProtocolVersion() {
    FILE* f = std::fopen(kProtocolFile, "rb");
    if (f == nullptr) return -1;
    std::array<std::uint8_t, PROTOCOL_RECORD_LEN> record{};
    const std::size_t n = std::fread(record.data(), 1, record.size(), f);
    std::fclose(f);
    const std::string text(reinterpret_cast<const char*>(record.data()),
                           strnlen(reinterpret_cast<const char*>(record.data()), n));
    std::printf("\n(%s, %d). strVersion(%s).\n", __func__, __LINE__, text.c_str());
    return ParseProtocolRecord(std::span(record).first(n));
}

int WriteSystemProtocolVersion(int type) {
    std::array<char, PROTOCOL_RECORD_LEN> record{};
    std::snprintf(record.data(), record.size(), "%d", type);
    if (!PF_WriteFileAtomic(kProtocolFile, std::string_view(record.data(), record.size()), 0644)) return -1;
    std::printf("\n(%s, %d). strVersion(%s). sz(%d)\n", __func__, __LINE__, record.data(), 1);
    return 1;
}

void DeleteProtocolData() {
    RunCommand({"rm", "/usr/app/bootcount.dat"});
    RunCommand({"rm", "/usr/app/system.cfg"});
    RunCommand({"rm", "/usr/app/call_out_list.dat"});
    RunCommand({"rm", "-rf", "/usr/mnt/userdata"});
}

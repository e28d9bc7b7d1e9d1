// tools/probe_protocol.cpp
#include "probe_protocol.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pf_shell.h"
#include "probe_vote.h"
#include "record_files.h"

namespace {

// Relative to the working directory, so the caller must have entered the application's folder
// first.
constexpr const char* kProtocolFile = "./.__protocol";

// The result of the command is not looked at, so an rm that finds no file does not keep the next
// ones from running.
void RunCommand(const std::vector<std::string>& argv) {
    PF_Child child;
    if (PF_ShellStart(argv, &child)) PF_ShellWait(&child);
}

}  // namespace

int ReadSystemProtocolVersion() {
    const RecordFileContent file = RecordFileLoad(kProtocolFile, PROTOCOL_RECORD_LEN);
    // Tested before the state, so that an unreadable record is told apart from a missing one,
    // which gives -1.
    if (file.unreadable) return PROTOCOL_RECORD_UNREADABLE;
    if (file.state != RecordFileState::Read) return -1;
    const auto record = std::span(file.bytes).first(std::min(file.bytes.size(), PROTOCOL_RECORD_LEN));
    // The record need not hold a NUL, so strnlen bounds the text by the record's size.
    const std::string text(reinterpret_cast<const char*>(record.data()),
                           strnlen(reinterpret_cast<const char*>(record.data()), record.size()));
    std::printf("\n(%s, %d). strVersion(%s).\n", __func__, __LINE__, text.c_str());
    return ParseProtocolRecord(record);
}

int WriteSystemProtocolVersion(int type) {
    // Zeroed first, so the bytes after the text are NUL: type 10 gives "10" and 30 NUL bytes. The
    // explicit size below writes all 32, where a plain C string would stop after the digits.
    std::array<char, PROTOCOL_RECORD_LEN> record{};
    std::snprintf(record.data(), record.size(), "%d", type);
    if (!RecordFileWrite(kProtocolFile, std::string_view(record.data(), record.size()))) return -1;
    std::printf("\n(%s, %d). strVersion(%s). sz(%d)\n", __func__, __LINE__, record.data(), 1);
    return 1;
}

void DeleteProtocolData() {
    RunCommand({"rm", "/usr/app/bootcount.dat"});
    RunCommand({"rm", "/usr/app/system.cfg"});
    RunCommand({"rm", "/usr/app/call_out_list.dat"});
    RunCommand({"rm", "-rf", "/usr/mnt/userdata"});
}

// config/inifile.cpp
#include "inifile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "pf_atomic_file.h"
#include "pf_console.h"
#include "pf_root.h"
#include "utf8.h"

namespace {

struct Loader {
    // The table of the file being loaded.
    std::unique_ptr<CONFIG_TABLE> g_stConfigTable;
    bool bModified = false;
    bool bWritable = true;  // false for a file that could not be read, nor be moved aside, or not for now
    std::string gFilename;
    std::atomic<std::uint64_t> writes{0};  // files written by this process
};
Loader& loader() {
    static Loader l;
    return l;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view TrimEnd(std::string_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Control bytes (tabs aside) are no text of an INI file: a line holding one is not ours.
bool HasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; });
}

// The station names its sections and keys with ASCII letters, digits and "_" only: a name of
// other bytes is damage (binary garbage in the file), never one of its settings.
bool IsName(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Values the parser would read back differently, and values that are not text, are refused, so
// that no value can smuggle a line of its own into the file and no damage is ever written back
// as a setting.
bool ValueWritable(std::string_view v) {
    return !HasControl(v) && Utf8WellFormed(v);
}

std::string_view Cut(std::string_view s, std::size_t max) {
    return s.substr(0, std::min(s.size(), max));
}

// The same for text: a character cut in two would make the rest of it damage.
std::string_view CutText(std::string_view s, std::size_t max) {
    constexpr int kLongestTail = 3;  // continuation bytes of one character
    if (s.size() <= max) return s;
    std::size_t end = max;
    const auto continues = [&s](std::size_t at) {
        return (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80;
    };
    for (int k = 0; k < kLongestTail && end > 0 && continues(end); ++k) --end;
    return s.substr(0, end);
}

std::string_view Str(const char* s) {
    return s == nullptr ? std::string_view{} : std::string_view{s};
}

// Adds one line; false when it is damage, which is left out whole: a line cut at its bound, one
// holding a NUL, a header or key line that is not a whole name (and "=value") within the bounds
// of its fields. A fragment of a line never becomes a setting.
bool ParseLine(CONFIG_TABLE& table, std::string& current, std::string_view line) {
    const bool fragment = line.size() > INI_LINE_MAX || line.find('\0') != line.npos;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '=') return !fragment;
    if (line.front() == '[') {
        line.remove_prefix(1);
        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        const auto end = line.find_first_of("];#");
        const bool closed = end != line.npos && line[end] == ']';
        const std::string_view name = TrimEnd(line.substr(0, end));
        if (name.empty() && closed && !fragment) return true;
        // The keys under a damaged header are no keys of the section before it, nor of a section
        // named by what is left of the header.
        current.clear();
        if (fragment || !closed || name.size() > INI_SECTION_MAX) return false;
        current.assign(name);
        return IniAddSection(table, current) == 1;
    }
    const auto end = line.find_first_of("=;#");
    if (fragment || end == line.npos || line[end] != '=') return false;
    const std::string_view key = TrimEnd(line.substr(0, end));
    const std::string_view value = line.substr(end + 1);
    return key.size() <= INI_KEY_MAX && value.size() <= INI_VALUE_MAX &&
           IniPut(table, current, key, value) == 1;
}

}  // namespace

std::size_t IniNameHash::operator()(std::string_view name) const noexcept {
    std::size_t h = 14695981039346656037u;  // FNV-1a of the lower-case bytes
    for (const char c : name) h = (h ^ static_cast<unsigned char>(Lower(c))) * 1099511628211u;
    return h;
}

bool IniNameEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    return SameName(a, b);
}

SECTION* IniFindSection(CONFIG_TABLE& table, std::string_view name) {
    const auto at = table.index.find(name);
    return at == table.index.end() ? nullptr : &table.sections[at->second];
}

RECORD* IniFindRecord(SECTION* section, std::string_view key) {
    if (section == nullptr) return nullptr;
    const auto at = section->index.find(key);
    return at == section->index.end() ? nullptr : &section->records[at->second];
}

int IniAddSection(CONFIG_TABLE& table, std::string_view name) {
    if (IniFindSection(table, name) != nullptr) return 1;
    if (name.empty()) {
        std::printf("section is null\n");
        return 0;
    }
    if (!IsName(name)) return 0;
    try {
        table.sections.push_back(SECTION{std::string(Cut(name, INI_SECTION_MAX)), {}, {}});
        table.index.emplace(table.sections.back().name, table.sections.size() - 1);
    } catch (const std::bad_alloc&) {
        if (table.sections.size() > table.index.size()) table.sections.pop_back();
        std::printf("AddSection malloc memory failed!\n");
        return 0;
    }
    return 1;
}

int IniPut(CONFIG_TABLE& table, std::string_view section, std::string_view key, std::string_view value) {
    SECTION* s = IniFindSection(table, section);
    if (s == nullptr) {
        if (!IniAddSection(table, section)) return 0;
        s = IniFindSection(table, section);
    }
    if (key.empty()) {
        std::printf("key null\n");
        return 0;
    }
    key = Cut(key, INI_KEY_MAX);
    value = CutText(value, INI_VALUE_MAX);
    if (!IsName(key) || !ValueWritable(value)) return 0;
    try {
        if (RECORD* r = IniFindRecord(s, key)) {
            r->key.assign(key);
            r->value.assign(value);
        } else {
            s->records.push_back(RECORD{std::string(key), std::string(value)});
            s->index.emplace(key, s->records.size() - 1);
        }
    } catch (const std::bad_alloc&) {
        if (s->records.size() > s->index.size()) s->records.pop_back();
        std::printf("RECORD malloc memory failed!\n");
        return 0;
    }
    return 1;
}

bool IniParse(CONFIG_TABLE& table, std::string_view text) {
    // Editors on other systems start a UTF-8 file with this mark; it is no part of its first line.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::string current;
    bool whole = true;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        whole = ParseLine(table, current, text.substr(0, nl)) && whole;
        text.remove_prefix(nl == text.npos ? text.size() : nl + 1);
    }
    return whole;
}

std::string IniFormat(const CONFIG_TABLE& table) {
    std::string out;
    for (const auto& s : table.sections) {
        out += '[' + s.name + "]\n";
        for (const auto& r : s.records) out += r.key + '=' + r.value + '\n';
    }
    return out;
}

bool IniParseStored(CONFIG_TABLE& table, std::string_view text) {
    // Every line the writer writes ends with a newline: a last line without one was cut (by the
    // size limit, or by a power cut while the file was written), and its key or value may be a
    // fragment. It is left out, so that no fragment is taken as a setting.
    const bool cut = !text.empty() && text.back() != '\n';
    if (cut) {
        const auto lastLine = text.rfind('\n');
        text = text.substr(0, lastLine == text.npos ? 0 : lastLine + 1);
    }
    return IniParse(table, text) && !cut;
}

int IniReadFile(const std::string& path, CONFIG_TABLE& table, bool* whole) {
    std::string text;
    switch (PF_ReadStoredFile(path, INI_FILE_MAX + 1, text)) {
        case PF_StoredRead::Missing:
            return 0;
        case PF_StoredRead::Unreadable:
            return -1;
        case PF_StoredRead::Unavailable:
            return INI_READ_LATER;
        case PF_StoredRead::Read:
            break;
    }
    const bool oversized = text.size() > INI_FILE_MAX;
    if (oversized) text.resize(INI_FILE_MAX);
    const bool parsedWhole = IniParseStored(table, text);
    if (whole != nullptr) *whole = parsedWhole && !oversized;
    return 1;
}

bool IniKeepWhatWasNotRead(const std::string& path, int read, bool whole) {
    if (read == INI_READ_LATER) return false;
    if (read < 0) return PF_KeepFileAside(path, INI_KEPT_MAX);
    if (read == 1 && !whole) PF_KeepFileAside(path, INI_KEPT_MAX);
    return true;
}

bool IniWriteFile(const std::string& path, const CONFIG_TABLE& table, mode_t mode) {
    const bool written = PF_WriteFileAtomic(path, IniFormat(table), mode);
    loader().writes.fetch_add(1);  // after the rename: a parse of the old file taken meanwhile counts as old
    return written;
}

std::uint64_t IniWriteCount() {
    return loader().writes.load();
}

int CreateCfgTable() {
    Loader& l = loader();
    l.bModified = false;
    l.bWritable = true;
    try {
        l.g_stConfigTable = std::make_unique<CONFIG_TABLE>();
    } catch (const std::bad_alloc&) {
        std::printf("CONFIG_TABLE malloc memory failed!\n");
        return 0;
    }
    return 1;
}

int LoadCfgFile(const char* path) {
    Loader& l = loader();
    l.gFilename.assign(Str(path));
    if (!l.g_stConfigTable || path == nullptr) {
        std::printf("open file error\n");
        return 0;
    }
    const std::string host = PF_Path(l.gFilename);
    bool whole = true;
    const int read = IniReadFile(host, *l.g_stConfigTable, &whole);
    l.bWritable = IniKeepWhatWasNotRead(host, read, whole);
    if (read < 0 || !whole) l.bModified = true;
    // A file not there yet is a first start, whose defaults the callers write: no error.
    return read == 1 ? 1 : 0;
}

int LoadCfgText(std::string_view text) {
    Loader& l = loader();
    if (!l.g_stConfigTable) return 0;
    if (IniParseStored(*l.g_stConfigTable, text)) return 1;
    l.bModified = true;
    return 0;
}

std::string FormatCfgTable() {
    const Loader& l = loader();
    return l.g_stConfigTable ? IniFormat(*l.g_stConfigTable) : std::string{};
}

SECTION* FindCfgSection(const char* name) {
    Loader& l = loader();
    return l.g_stConfigTable ? IniFindSection(*l.g_stConfigTable, Str(name)) : nullptr;
}

int AddSection(const char* name) {
    Loader& l = loader();
    return l.g_stConfigTable ? IniAddSection(*l.g_stConfigTable, Str(name)) : 0;
}

RECORD* FindCfgRecord(SECTION* section, const char* key) {
    return IniFindRecord(section, Str(key));
}

int AddCfgRecord(const char* section, const char* key, const char* value) {
    Loader& l = loader();
    return l.g_stConfigTable ? IniPut(*l.g_stConfigTable, Str(section), Str(key), Str(value)) : 0;
}

const char* FindCfgValue(const char* section, const char* key) {
    const RECORD* r = FindCfgRecord(FindCfgSection(section), key);
    return r ? r->value.c_str() : "";
}

int GetCfgValue(const char* section, const char* key, char* buf, int len) {
    if (buf == nullptr) return 0;
    if (len > 0) std::strncpy(buf, FindCfgValue(section, key), static_cast<std::size_t>(len));
    return 1;
}

int SetCfgValue(const char* section, const char* key, const char* value) {
    if (Str(section).empty()) return 0;
    if (!AddCfgRecord(section, key, value)) return 0;
    loader().bModified = true;
    return 1;
}

int GetValueFromCfgTable(const char* section, const char* key, char* buf, int len) {
    return GetCfgValue(section, key, buf, len);
}

int SetValueToCfgTable(const char* section, const char* key, const char* value) {
    return SetCfgValue(section, key, value);
}

int SaveCfgFile() {
    Loader& l = loader();
    PF_Trace("\n[%s]:bModified=%d\n", "SaveCfgFile", l.bModified ? 1 : 0);
    if (!l.bModified || !l.g_stConfigTable) return 1;
    if (!l.bWritable) return 0;
    if (!IniWriteFile(PF_Path(l.gFilename), *l.g_stConfigTable, PF_STORED_FILE_MODE)) {
        std::printf("SaveCfgFile open file error\n");
        return 0;
    }
    return 1;
}

bool IsCfgFileWritable() {
    return loader().bWritable;
}

void FreeCfgTable() {
    Loader& l = loader();
    l.bModified = false;
    if (!l.g_stConfigTable) return;
    PF_Trace("\n>>>>>> %s  memory freeing...\n", l.gFilename.c_str());
    auto& sections = l.g_stConfigTable->sections;
    l.g_stConfigTable->index.clear();
    while (!sections.empty()) {
        sections.front().records.clear();
        sections.pop_front();
    }
    PF_Trace(">>>>>>>> %d sections haven't be free\n", 0);
    l.g_stConfigTable.reset();
}

void DumpCfgTable() {
    const Loader& l = loader();
    if (!l.g_stConfigTable) return;
    std::printf("--section count:%d\n", static_cast<int>(l.g_stConfigTable->sections.size()));
    for (const auto& s : l.g_stConfigTable->sections) {
        std::printf("\n[%s]: %d\n", s.name.c_str(), static_cast<int>(s.records.size()));
        for (const auto& r : s.records) {
            std::string lower(r.key);
            std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
            const bool secret = lower.find("pwd") != lower.npos || lower.find("password") != lower.npos;
            std::printf("%s = %s\n", r.key.c_str(), secret ? "********" : r.value.c_str());
        }
    }
}

// config/inifile.h — the station's one INI reader and writer.
//
// Format: "[name]" section lines and "key=value" lines; ";" "#" "=" and empty lines are
// ignored, and so is a UTF-8 byte-order mark before the first line. Section and key names match
// without regard to ASCII case; a value is kept exactly as written after the "=". Any other line
// is damage, never a setting. Files are always replaced atomically.
//
// Two faces: the table functions below work on any CONFIG_TABLE (the etc-file calls of the
// GUI layer use them on a table of their own), and the calls with the store's own names
// (CreateCfgTable ... FreeCfgTable) work on the one table of the file being loaded.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

// Bounds of a line and its fields. Read from a file, anything longer is damage; put by a caller,
// a longer name or value is cut.
constexpr std::size_t INI_LINE_MAX = 1023;
constexpr std::size_t INI_SECTION_MAX = 255;
constexpr std::size_t INI_KEY_MAX = 254;
constexpr std::size_t INI_VALUE_MAX = 256;
constexpr std::size_t INI_FILE_MAX = 1 << 20;  // of a bigger file, only this much is read
// A damaged file's copy aside keeps this much of it: twice the largest file the station has
// (the controls' skins, 130 KiB).
constexpr std::size_t INI_KEPT_MAX = 256 * 1024;
// IniReadFile's answer for a file the kernel would not let it read for now.
constexpr int INI_READ_LATER = -2;

struct RECORD {
    std::string key;
    std::string value;
};

// Names as the files match them, without regard to ASCII case; a lookup by a string_view makes
// no string.
struct IniNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept;
};
struct IniNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};
// Where each name's entry is in its deque; kept by the table functions, which only append.
using IniNameIndex = std::unordered_map<std::string, std::size_t, IniNameHash, IniNameEqual>;

struct SECTION {
    std::string name;            // as first written
    std::deque<RECORD> records;  // a deque: FindCfgRecord's pointers stay valid while keys are added
    IniNameIndex index;          // the records by key
};

struct CONFIG_TABLE {
    std::deque<SECTION> sections;
    IniNameIndex index;  // the sections by name
};

// Table functions (any table).
SECTION* IniFindSection(CONFIG_TABLE& table, std::string_view name);
RECORD* IniFindRecord(SECTION* section, std::string_view key);
int IniAddSection(CONFIG_TABLE& table, std::string_view name);  // 1 (also when it exists), or 0
// Puts a key, creating its section; an existing key takes the new written form and value.
// 1, or 0 for an empty or unwritable name/value: a section or key name of other bytes than ASCII
// letters, digits and "_", a value with a control byte or not well-formed UTF-8.
int IniPut(CONFIG_TABLE& table, std::string_view section, std::string_view key, std::string_view value);
// Adds every line of the text. True when every line was read; false when a line was damage and
// left out whole: a line longer than its bound or holding a NUL, a key line without "=", a name
// or value longer than its bound, a line IniPut refuses (a name or a value that is not text), a
// key before any section or under a damaged section line.
bool IniParse(CONFIG_TABLE& table, std::string_view text);
std::string IniFormat(const CONFIG_TABLE& table);  // "[s]\n" and "k=v\n" lines
// Adds the bytes of a stored file, as IniParse does, but for a last line without its newline
// (a fragment), which is left out. True when all of the text was read.
bool IniParseStored(CONFIG_TABLE& table, std::string_view text);
// Reads a file (host path) into the table: 1 parsed, 0 missing, -1 present but unreadable,
// INI_READ_LATER present but not readable for now (PF_StoredRead::Unavailable). A
// file over INI_FILE_MAX is read key by key from its first INI_FILE_MAX bytes; a last line
// without its newline (cut there, or by a power cut) is left out. `whole`, when given, tells
// whether all of the file was read: a caller that replaces a file that was not keeps it aside
// first (PF_KeepFileAside).
int IniReadFile(const std::string& path, CONFIG_TABLE& table, bool* whole = nullptr);
// Before a file that IniReadFile answered `read` and `whole` for is written anew from what was
// read: what could not be read is not lost with it. A file not read whole is kept aside, and one
// that cannot be read at all is moved aside (PF_KeepFileAside, one log line). False when it could
// neither be read nor be moved aside, or could not be read for now (it is likely intact): it must
// then not be written over.
bool IniKeepWhatWasNotRead(const std::string& path, int read, bool whole);
bool IniWriteFile(const std::string& path, const CONFIG_TABLE& table, mode_t mode);  // atomic
// How many writes this process has made; a parse kept from before a write may be stale.
std::uint64_t IniWriteCount();

// The loading table of the configuration store. Calling order: CreateCfgTable, LoadCfgFile,
// lookups and puts, SaveCfgFile, FreeCfgTable. Without a table every call fails softly.
int CreateCfgTable();  // 1, or 0 when memory is exhausted
// 1, or 0 when the file cannot be opened. A file that was not read whole is kept aside and
// marked to be rewritten with what could be read.
int LoadCfgFile(const char* path);
// The same from a file's bytes in memory: 1 when read whole, else 0 and the table is marked to
// be rewritten (nothing is kept aside).
int LoadCfgText(std::string_view text);
// What SaveCfgFile would write; "" without a table.
std::string FormatCfgTable();
SECTION* FindCfgSection(const char* name);                                  // null when missing
int AddSection(const char* name);                                           // 1, or 0 for an empty name
RECORD* FindCfgRecord(SECTION* section, const char* key);                   // null when missing
int AddCfgRecord(const char* section, const char* key, const char* value);  // 1, or 0
const char* FindCfgValue(const char* section, const char* key);             // "" when missing
int GetCfgValue(const char* section, const char* key, char* buf, int len);  // 1, or 0 for a null buffer
int SetCfgValue(const char* section, const char* key, const char* value);   // 1 and marks the table changed
int GetValueFromCfgTable(const char* section, const char* key, char* buf, int len);
int SetValueToCfgTable(const char* section, const char* key, const char* value);
int SaveCfgFile();  // 1 written or nothing to write, 0 on failure
// False after LoadCfgFile found a file that could not be read (for now, or neither read nor moved
// aside): SaveCfgFile writes nothing over it. True otherwise.
bool IsCfgFileWritable();
void FreeCfgTable();
void DumpCfgTable();  // secrets (keys naming a password) are masked

// platform/gui/etcfile.cpp
#include "etcfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "inifile.h"
#include "pf_atomic_file.h"
#include "pf_root.h"

namespace {

constexpr mode_t kNewFileMode = 0600;

// Parsed files, reused while no file was written by this process and the file on the disk is
// the same one (a file replaced by another program has a new inode or time).
struct Parsed {
    std::uint64_t writes = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    CONFIG_TABLE table;
};
constexpr std::size_t kCachedFiles = 8;

struct EtcFiles {
    std::mutex writer;  // one read-modify-write at a time
    std::mutex cacheGuard;
    std::map<std::string, Parsed> cache;
};
EtcFiles& etcFiles() {
    static EtcFiles e;
    return e;
}

bool Given(const char* s) {
    return s != nullptr && s[0] != '\0';
}

bool SameFile(const Parsed& p, const struct stat& st) {
    return p.writes == IniWriteCount() && p.dev == st.st_dev && p.ino == st.st_ino && p.size == st.st_size &&
           p.mtime.tv_sec == st.st_mtim.tv_sec && p.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

// The parsed file, read again only when it changed; null when it cannot be read.
CONFIG_TABLE* ParsedFile(EtcFiles& e, const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return nullptr;
    if (const auto it = e.cache.find(path); it != e.cache.end()) {
        if (SameFile(it->second, st)) return &it->second.table;
        e.cache.erase(it);
    }
    Parsed p{IniWriteCount(), st.st_dev, st.st_ino, st.st_size, st.st_mtim, {}};
    if (IniReadFile(path, p.table) != 1) return nullptr;
    if (e.cache.size() >= kCachedFiles) e.cache.erase(e.cache.begin());
    return &e.cache.emplace(path, std::move(p)).first->second.table;
}

// Finds the value, or answers why not.
int Lookup(const char* file, const char* section, const char* key, std::string& value) {
    if (!Given(file) || !Given(section) || !Given(key)) return ETC_INVALIDOBJ;
    EtcFiles& e = etcFiles();
    const std::lock_guard<std::mutex> lock(e.cacheGuard);
    CONFIG_TABLE* table = ParsedFile(e, PF_Path(file));
    if (table == nullptr) return ETC_FILENOTFOUND;
    SECTION* s = IniFindSection(*table, section);
    if (s == nullptr) return ETC_SECTIONNOTFOUND;
    const RECORD* r = IniFindRecord(s, key);
    if (r == nullptr) return ETC_KEYNOTFOUND;
    value = r->value;
    return ETC_OK;
}

}  // namespace

int GetValueFromEtcFile(const char* pEtcFile, const char* pSection, const char* pKey, char* pValue,
                        int iLen) {
    if (pValue == nullptr || iLen <= 0) return ETC_INVALIDOBJ;
    std::string value;
    const int rc = Lookup(pEtcFile, pSection, pKey, value);
    if (rc != ETC_OK) return rc;
    const std::size_t n = std::min(value.size(), static_cast<std::size_t>(iLen - 1));
    std::memcpy(pValue, value.data(), n);
    pValue[n] = '\0';
    return ETC_OK;
}

int GetIntValueFromEtcFile(const char* pEtcFile, const char* pSection, const char* pKey, int* value) {
    if (value == nullptr) return ETC_INVALIDOBJ;
    std::string text;
    const int rc = Lookup(pEtcFile, pSection, pKey, text);
    if (rc != ETC_OK) return rc;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || n < INT_MIN || n > INT_MAX) return ETC_INTCONV;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return ETC_INTCONV;
    *value = static_cast<int>(n);
    return ETC_OK;
}

int SetValueToEtcFile(const char* pEtcFile, const char* pSection, const char* pKey, const char* pValue) {
    if (!Given(pEtcFile) || !Given(pSection) || !Given(pKey) || pValue == nullptr) return ETC_INVALIDOBJ;
    const std::string path = PF_Path(pEtcFile);
    const std::lock_guard<std::mutex> lock(etcFiles().writer);
    CONFIG_TABLE table;
    bool whole = true;
    // An unreadable file is left alone rather than replaced by one holding this key only.
    if (IniReadFile(path, table, &whole) < 0) return ETC_FILEIOFAILED;
    const std::string before = IniFormat(table);
    if (!IniPut(table, pSection, pKey, pValue)) return ETC_INVALIDOBJ;
    if (IniFormat(table) == before && access(path.c_str(), F_OK) == 0) return ETC_OK;
    struct stat st {};
    const mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : kNewFileMode;
    // What could not be read of the file is not lost with it.
    if (!whole) PF_KeepFileAside(path, INI_KEPT_MAX);
    return IniWriteFile(path, table, mode) ? ETC_OK : ETC_FILEIOFAILED;
}

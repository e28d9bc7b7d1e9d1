// platform/gui/etcfile.cpp
#include "etcfile.h"

#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "inifile.h"
#include "pf_root.h"

namespace {

constexpr mode_t kNewFileMode = 0600;

struct EtcFiles {
    std::mutex writer;  // one read-modify-write at a time
};
EtcFiles& etcFiles() {
    static EtcFiles e;
    return e;
}

bool Given(const char* s) { return s != nullptr && s[0] != '\0'; }

// Finds the value, or answers why not.
int Lookup(const char* file, const char* section, const char* key, std::string& value) {
    if (!Given(file) || !Given(section) || !Given(key)) return ETC_INVALIDOBJ;
    CONFIG_TABLE table;
    if (IniReadFile(PF_Path(file), table) != 1) return ETC_FILENOTFOUND;
    SECTION* s = IniFindSection(table, section);
    if (s == nullptr) return ETC_SECTIONNOTFOUND;
    const RECORD* r = IniFindRecord(s, key);
    if (r == nullptr) return ETC_KEYNOTFOUND;
    value = r->value;
    return ETC_OK;
}

}  // namespace

int GetValueFromEtcFile(const char* pEtcFile, const char* pSection, const char* pKey, char* pValue, int iLen) {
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
    // An unreadable file is left alone rather than replaced by one holding this key only.
    if (IniReadFile(path, table) < 0) return ETC_FILEIOFAILED;
    const std::string before = IniFormat(table);
    if (!IniPut(table, pSection, pKey, pValue)) return ETC_INVALIDOBJ;
    if (IniFormat(table) == before && access(path.c_str(), F_OK) == 0) return ETC_OK;
    struct stat st {};
    const mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : kNewFileMode;
    return IniWriteFile(path, table, mode) ? ETC_OK : ETC_FILEIOFAILED;
}

// platform/gui/etcfile.h — the GUI layer's etc-file calls: single keys of INI files, read from
// and written to the disk at each call, over the configuration store's INI code.
//
// File names are the unit's: relative ones are taken from the working directory, absolute
// ones are mapped into the device root. Every write replaces the file atomically; writes from
// several threads are serialised, so none is lost.
#pragma once

constexpr int ETC_OK = 0;
constexpr int ETC_FILENOTFOUND = -1;
constexpr int ETC_SECTIONNOTFOUND = -2;
constexpr int ETC_KEYNOTFOUND = -3;
constexpr int ETC_FILEIOFAILED = -5;
constexpr int ETC_INTCONV = -6;
constexpr int ETC_INVALIDOBJ = -7;  // a null or empty argument, or a text the file cannot hold

// Copies at most iLen - 1 characters of the value and a terminator. On failure the buffer is
// left as it was.
int GetValueFromEtcFile(const char* pEtcFile, const char* pSection, const char* pKey, char* pValue, int iLen);
// The value as a decimal int (blanks around it allowed); ETC_INTCONV when it is not one.
int GetIntValueFromEtcFile(const char* pEtcFile, const char* pSection, const char* pKey, int* value);
// Puts the key (creating the file and the section when missing) and rewrites the file; a file
// that would not change is not rewritten. A new file gets mode 0600, an existing one keeps its
// mode; one that was not read whole (too big, damaged lines) is kept aside first.
int SetValueToEtcFile(const char* pEtcFile, const char* pSection, const char* pKey, const char* pValue);

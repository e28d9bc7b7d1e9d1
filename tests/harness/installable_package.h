// tests/harness/installable_package.h — an update package the root's stand-in update script
// installs: a whole gzip stream (of the word "package"), as a real package is one that unpacks.
#pragma once
#include <string>

inline std::string UpdatePackageBytes() {
    static const unsigned char kGzip[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0x03, 0x2b, 0x48, 0x4c, 0xce, 0x4e, 0x4c, 0x4f, 0x05,
                                          0x00, 0x95, 0x67, 0x68, 0xde, 0x07, 0x00, 0x00, 0x00};
    return std::string(reinterpret_cast<const char*>(kGzip), sizeof kGzip);
}

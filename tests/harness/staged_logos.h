// tests/harness/staged_logos.h — the four boot-logo images and both drivers' logo folders of
// the two brands, staged in /tmp/.update_logo/ of a root as a logo update leaves them. Each
// image holds "u-" or "k-" and the brand, each folder a logo.bmp holding the brand.
#pragma once
#include <filesystem>
#include <string>

#include "temp_root.h"

inline void StageLogos(const TempRoot& root) {
    for (const char* brand : {"zel", "qor"}) {
        root.write(std::string("/tmp/.update_logo/.ulogo_") + brand, std::string("u-") + brand);
        root.write(std::string("/tmp/.update_logo/.klogo_") + brand, std::string("k-") + brand);
        root.write(std::string("/tmp/.update_logo/.llogo_") + brand + "/logo.bmp", brand);
    }
    std::filesystem::permissions(root.path("/tmp/.update_logo"), std::filesystem::perms(0755));
}

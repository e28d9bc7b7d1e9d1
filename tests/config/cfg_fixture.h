// tests/config/cfg_fixture.h — one device root for the whole test program (the application's
// folder is fixed once found), emptied of configuration files before each test.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "protocol.h"
#include "temp_root.h"

// Gives tests a device root on disk and lets them read, write and stat files in its /usr/app
// folder by bare name. The static root is shared by the whole process, so SetUp deletes the listed
// files and sets the protocol back to 0; a file outside that list stays until a test removes it.
inline TempRoot& Root() {
    static TempRoot root;
    return root;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string Golden(const std::string& name) {
    return ReadText(std::string(VALLORN_SOURCE_DIR) + "/tests/config/golden/" + name);
}

class CfgTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"system.cfg", "sys.cfg", "sys_vorn.cfg", "customversion", "default.cfg"})
            std::filesystem::remove_all(App(f));
        SetSystemProtocol(0);
    }
    static std::string App(const std::string& name) { return Root().path("/usr/app/" + name); }
    static std::string Read(const std::string& name) { return ReadText(App(name)); }
    static void Write(const std::string& name, const std::string& text) {
        Root().write("/usr/app/" + name, text);
    }
    static mode_t Mode(const std::string& name) {
        struct stat st {};
        // Masks off the file type; a missing file gives 0, just as a file with no permissions
        // does.
        return stat(App(name).c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
};

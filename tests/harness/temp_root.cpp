// tests/harness/temp_root.cpp
#include "temp_root.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "process_runner.h"

namespace fs = std::filesystem;

TempRoot::TempRoot(const std::vector<std::string>& mkrootOptions, Start start) {
    // The old value is copied before setenv replaces it. The flag tells a variable that was empty
    // from one that was not set.
    if (const char* old = std::getenv("VALLORN_ROOT")) {
        previousRoot_ = old;
        hadPreviousRoot_ = true;
    }
    // mkdtemp writes the folder's final name over the X's, so it needs a string it may change.
    std::string templ = (fs::temp_directory_path() / "vallorn-root-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
    std::vector<std::string> argv = {std::string(VALLORN_SOURCE_DIR) + "/scripts/mkroot", "--bin",
                                     VALLORN_BIN_DIR};
    argv.insert(argv.end(), mkrootOptions.begin(), mkrootOptions.end());
    argv.push_back(dir_);
    const ProgramResult r = RunProgram(argv);
    if (r.exitCode != 0) throw std::runtime_error("mkroot failed: " + r.output);
    // Set only once mkroot has succeeded, so a constructor that throws leaves the environment as
    // it was.
    setenv("VALLORN_ROOT", dir_.c_str(), 1);
    if (start == Start::Finished)
        for (const char* file : {"/usr/app/system.cfg", "/usr/app/.__firstboot"}) std::ofstream{path(file)};
}

TempRoot::~TempRoot() {
    if (hadPreviousRoot_)
        setenv("VALLORN_ROOT", previousRoot_.c_str(), 1);
    else
        unsetenv("VALLORN_ROOT");
    // With an error code, a file that cannot be removed does not make the destructor throw. Links
    // in the root are removed themselves, not what they point to.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::string TempRoot::path(std::string_view p) const {
    if (!p.empty() && p.front() == '/') return dir_ + std::string(p);
    return dir_ + "/" + std::string(p);
}

std::string TempRoot::read(std::string_view p) const {
    std::ifstream in(path(p), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void TempRoot::write(std::string_view p, std::string_view bytes) const {
    const fs::path target = path(p);
    // The folder must exist before fs::canonical below can resolve it.
    fs::create_directories(target.parent_path());
    // Some folders of a root are links into the build (ring/, res/): a file written there
    // would change it for every other test.
    const fs::path root = fs::canonical(dir_);
    const fs::path folder = fs::canonical(target.parent_path());
    // Compared by whole path parts with links resolved, so /tmp/a is not taken for a parent of
    // /tmp/ab. Unless every part of the root matches, the test fails and nothing is written.
    if (std::mismatch(root.begin(), root.end(), folder.begin(), folder.end()).first != root.end()) {
        ADD_FAILURE() << "not written: " << p << " lies outside the root, in " << folder;
        return;
    }
    std::ofstream(target, std::ios::binary) << bytes;
}

std::vector<std::string> TempRoot::list(std::string_view folder) const {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code, a missing folder gives an empty loop instead of an exception.
    // Subfolders are left out.
    for (const auto& entry : fs::directory_iterator(path(folder), ec))
        if (entry.is_regular_file()) out.push_back((fs::path(folder) / entry.path().filename()).string());
    // A directory is read in no fixed order, so sorting lets tests compare whole lists.
    std::sort(out.begin(), out.end());
    return out;
}

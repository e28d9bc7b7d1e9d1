// tests/harness/temp_root.h — a fresh device root for one test.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "harness_paths.h"

// Makes a root with scripts/mkroot in a new temporary folder, points VALLORN_ROOT at it for
// this process (and the programs it starts), and removes it again at the end of the test.
// Unless a test asks for the first start, the root has had it: its settings file and the
// first-start mark are there, so the station does not wait on its language page.
class TempRoot {
public:
    enum class Start { Finished, First };
    explicit TempRoot(const std::vector<std::string>& mkrootOptions = {}, Start start = Start::Finished);
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    const std::string& dir() const { return dir_; }
    // The host path of a unit path ("/usr/app/system.cfg") or of a root-relative one ("sim/x").
    std::string path(std::string_view p) const;
    std::string read(std::string_view p) const;                    // whole file, "" when missing
    void write(std::string_view p, std::string_view bytes) const;  // creates parent folders
    // The unit paths of the files in a folder, sorted; none when it does not exist.
    std::vector<std::string> list(std::string_view folder) const;

private:
    std::string dir_;
    std::string previousRoot_;
    bool hadPreviousRoot_ = false;
};

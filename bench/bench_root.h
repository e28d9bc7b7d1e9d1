// bench/bench_root.h — what the benchmarks that run parts of the station on a device root
// share: the root, in the temporary folder the environment names (TMPDIR) as the tests' roots
// are, and local ports of their own.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

// A new empty folder made the device root (VALLORN_ROOT); it goes, with all it holds, with this.
class BenchRoot {
public:
    BenchRoot() {
        path_ = (std::filesystem::temp_directory_path() / "vallorn-bench-XXXXXX").string();
        if (mkdtemp(path_.data()) == nullptr) throw std::runtime_error("cannot make " + path_);
        setenv("VALLORN_ROOT", path_.c_str(), 1);
    }
    ~BenchRoot() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    BenchRoot(const BenchRoot&) = delete;
    BenchRoot& operator=(const BenchRoot&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Local ports of this process's own, so that the frames a link forwards stay off any other
// station on this host; an offset given in VALLORN_PORT_OFFSET is kept.
inline void UseOwnPortsUnlessGiven() {
    setenv("VALLORN_PORT_OFFSET", std::to_string(10 * (100 + getpid() % 5000)).c_str(), 0);
}

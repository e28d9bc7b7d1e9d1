// platform/root/pf_root.cpp
#include "pf_root.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    // substr stops at the end of s, so a text shorter than the prefix compares unequal instead of
    // reading past it.
    return s.substr(0, prefix.size()) == prefix;
}

// /proc is the real one even under a root (uptime, our own process); everything else the unit
// names, /sys included, is the root's.
bool KeepsHostPath(std::string_view p) {
    // The slash in the prefix keeps a name such as "/process" under the root.
    return p == "/proc" || StartsWith(p, "/proc/");
}

}  // namespace

std::string PF_RootDir() {
    const char* root = std::getenv("VALLORN_ROOT");
    if (root == nullptr || root[0] == '\0') return {};
    // Trailing slashes go because callers append "/...": "/srv/unit//" becomes "/srv/unit". A lone
    // "/" stays.
    std::string dir(root);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string PF_Path(std::string_view unitPath) {
    const std::string root = PF_RootDir();
    if (root.empty() || unitPath.empty() || unitPath.front() != '/' || KeepsHostPath(unitPath))
        return std::string(unitPath);
    // A path already below the root comes back unchanged, so mapping twice does no harm. The added
    // slash keeps "/srv/unit2" from passing as part of "/srv/unit".
    if (unitPath == root || StartsWith(unitPath, root + "/")) return std::string(unitPath);
    return root + std::string(unitPath);
}

std::string PF_SimPath(std::string_view name) {
    const std::string root = PF_RootDir();
    // Empty means there is no root, and callers test for it before they use the path.
    if (root.empty()) return {};
    return root + "/sim/" + std::string(name);
}

std::string PF_AppDir() {
    const std::string root = PF_RootDir();
    if (!root.empty()) return root + "/usr/app/";
    std::array<char, 4096> link{};
    const ssize_t n = readlink("/proc/self/exe", link.data(), link.size() - 1);
    if (n <= 0) return {};
    std::string exe(link.data(), static_cast<std::size_t>(n));
    const auto slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    // The slash is kept, as in the root's case, so a file name can be appended directly:
    // "/opt/x/main" gives "/opt/x/".
    return exe.substr(0, slash + 1);
}

void PF_RequireRoot() {
#ifndef PF_UNIT_BUILD
    // Without a root PF_Path returns paths unmapped, so a program going on here would work on the
    // host's own files.
    const std::string root = PF_RootDir();
    struct stat st {};
    if (!root.empty() && stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    const char* name = program_invocation_short_name;
    if (root.empty())
        std::fprintf(stderr, "%s: VALLORN_ROOT is not set, and this machine is not the unit.\n", name);
    else
        std::fprintf(stderr, "%s: VALLORN_ROOT=%s is not a folder.\n", name, root.c_str());
    std::fprintf(stderr,
                 "%s: make a device root with scripts/mkroot DIR and run with VALLORN_ROOT=DIR "
                 "(scripts/run does both).\n",
                 name);
    std::exit(2);
#endif
}

// platform/root/pf_shell.cpp
#include "pf_shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "pf_clock.h"
#include "pf_root.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = 0;
    std::string output;
};

// The folder holding a flash partition's or card's contents while it is mounted.
struct MountPoint {
    std::string unitTarget;  // "/vfat"
    std::string contents;    // under sim/
};

std::string PartitionName(const std::string& device) {
    // "/dev/mtd6" and "/dev/mtdblock6" are one partition.
    const auto slash = device.rfind('/');
    std::string name = device.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.rfind("mtdblock", 0) == 0) name = "mtd" + name.substr(8);
    return name;
}

std::optional<MountPoint> MountPointOf(const std::string& target) {
    std::string t = target;
    while (t.size() > 1 && t.back() == '/') t.pop_back();
    if (t == "/vfat") return MountPoint{t, PF_SimPath("sdcard")};
    if (t == "/usr/mnt") return MountPoint{t, PF_SimPath("mtd/mtd6")};
    return std::nullopt;
}

int Fail(int err) {
    errno = err;
    return -1;
}

bool IsSymlink(const std::string& p) {
    struct stat st {};
    return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int SimMount(const std::string& device, const std::string& target) {
    const auto mp = MountPointOf(target);
    if (!mp) return Fail(EINVAL);
    if (access(PF_Path(device).c_str(), F_OK) != 0) return Fail(ENODEV);
    // A card whose file system the unit cannot read.
    if (mp->unitTarget == "/vfat" && access(PF_SimPath("sdcard.unmountable").c_str(), F_OK) == 0)
        return Fail(EINVAL);
    const std::string where = PF_Path(mp->unitTarget);
    if (IsSymlink(where)) return Fail(EBUSY);
    std::error_code ec;
    fs::create_directories(mp->contents, ec);
    if (fs::exists(where, ec)) {
        if (!fs::is_directory(where, ec) || !fs::is_empty(where, ec)) return Fail(EBUSY);
        fs::remove(where, ec);
    }
    fs::create_directories(fs::path(where).parent_path(), ec);
    fs::create_directory_symlink(mp->contents, where, ec);
    return ec ? Fail(EIO) : 0;
}

int SimUmount(const std::string& target) {
    const auto mp = MountPointOf(target);
    if (!mp) return Fail(EINVAL);
    const std::string where = PF_Path(mp->unitTarget);
    if (!IsSymlink(where)) return Fail(EINVAL);
    std::error_code ec;
    fs::remove(where, ec);
    fs::create_directory(where, ec);
    return ec ? Fail(EIO) : 0;
}

// Processes of this system on this root: their environment names the same VALLORN_ROOT.
std::vector<pid_t> SystemProcesses(const std::string& name) {
    std::vector<pid_t> found;
    const std::string wantEnv = "VALLORN_ROOT=" + PF_RootDir();
    const std::string wantComm = name.substr(0, 15);  // the kernel keeps 15 characters
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pidText = entry.path().filename();
        if (pidText.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm(entry.path() / "comm");
        std::string c;
        if (!std::getline(comm, c)) continue;
        if (!name.empty() && c != wantComm) continue;
        std::ifstream envFile(entry.path() / "environ", std::ios::binary);
        std::string var;
        bool ours = false;
        while (std::getline(envFile, var, '\0'))
            if (var == wantEnv) ours = true;
        if (ours) found.push_back(static_cast<pid_t>(std::stoi(pidText)));
    }
    return found;
}

int SignalNumber(std::string_view opt) {
    static const std::map<std::string_view, int> names = {
        {"HUP", SIGHUP}, {"INT", SIGINT}, {"KILL", SIGKILL}, {"TERM", SIGTERM},
        {"USR1", SIGUSR1}, {"USR2", SIGUSR2}, {"STOP", SIGSTOP}, {"CONT", SIGCONT}};
    if (opt.substr(0, 3) == "SIG") opt.remove_prefix(3);
    if (auto it = names.find(opt); it != names.end()) return it->second;
    if (!opt.empty() && opt.find_first_not_of("0123456789") == std::string_view::npos)
        return std::stoi(std::string(opt));
    return -1;
}

Outcome KillallCommand(const std::vector<std::string>& argv) {
    int sig = SIGTERM;
    std::vector<std::string> names;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (a.size() > 1 && a[0] == '-') {
            const std::string opt = (a == "-s" && i + 1 < argv.size()) ? argv[++i] : a.substr(1);
            sig = SignalNumber(opt);
            if (sig < 0) return {1, "killall: unknown signal " + a + "\n"};
        } else {
            names.push_back(a);
        }
    }
    if (names.empty()) return {1, "killall: no process name given\n"};
    Outcome out;
    for (const auto& n : names) {
        auto pids = SystemProcesses(n);
        if (pids.empty()) {
            out.output += n + ": no process found\n";
            out.status = 1;
        }
        for (pid_t p : pids)
            if (p != getpid()) kill(p, sig);
        // The caller last, so that it has signalled every other one first.
        for (pid_t p : pids)
            if (p == getpid()) kill(p, sig);
    }
    return out;
}

Outcome RebootCommand() {
    std::ofstream log(PF_SimPath("reboot"), std::ios::app);
    log << PF_Time() << "\n";
    log.close();
    for (pid_t p : SystemProcesses(""))
        if (p != getpid()) kill(p, SIGTERM);
    kill(getpid(), SIGTERM);
    return {};
}

std::string PartitionImage(const std::string& device) {
    const std::string name = PartitionName(device);
    if (name == "mtd6") return PF_SimPath("mtd/mtd6");
    return PF_SimPath("mtd/" + name + ".bin");
}

Outcome FlashEraseCommand(const std::vector<std::string>& argv) {
    if (argv.size() < 2) return {1, "flash_eraseall: no device\n"};
    const std::string& dev = argv.back();
    if (access(PF_Path(dev).c_str(), F_OK) != 0) return {1, "flash_eraseall: " + dev + ": no such device\n"};
    const std::string image = PartitionImage(dev);
    std::error_code ec;
    if (fs::is_directory(image, ec)) {
        for (const auto& e : fs::directory_iterator(image, ec)) fs::remove_all(e.path(), ec);
    } else {
        fs::create_directories(fs::path(image).parent_path(), ec);
        std::ofstream(image, std::ios::binary | std::ios::trunc);
    }
    return {0, "Erasing " + dev + "\n"};
}

Outcome NandWriteCommand(const std::vector<std::string>& argv) {
    std::vector<std::string> words;
    for (std::size_t i = 1; i < argv.size(); ++i)
        if (argv[i].empty() || argv[i][0] != '-') words.push_back(argv[i]);
    if (words.size() != 2) return {1, "nandwrite: usage: nandwrite [-p] device file\n"};
    if (access(PF_Path(words[0]).c_str(), F_OK) != 0) return {1, "nandwrite: " + words[0] + ": no such device\n"};
    const std::string image = PartitionImage(words[0]);
    std::error_code ec;
    fs::create_directories(fs::path(image).parent_path(), ec);
    fs::copy_file(PF_Path(words[1]), image, fs::copy_options::overwrite_existing, ec);
    if (ec) return {1, "nandwrite: " + words[1] + ": " + ec.message() + "\n"};
    return {};
}

Outcome MountCommand(const std::vector<std::string>& argv) {
    std::vector<std::string> words;
    std::string type;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        if (argv[i] == "-t" && i + 1 < argv.size()) {
            type = argv[++i];
        } else if (argv[i] == "-o" && i + 1 < argv.size()) {
            ++i;
        } else if (!argv[i].empty() && argv[i][0] != '-') {
            words.push_back(argv[i]);
        }
    }
    if (words.size() != 2) return {1, "mount: usage: mount -t type device dir\n"};
    if (SimMount(words[0], words[1]) != 0)
        return {32, "mount: mounting " + words[0] + " on " + words[1] + " failed: " + std::strerror(errno) + "\n"};
    return {};
}

Outcome UmountCommand(const std::vector<std::string>& argv) {
    std::string target;
    for (std::size_t i = 1; i < argv.size(); ++i)
        if (!argv[i].empty() && argv[i][0] != '-') target = argv[i];
    if (target.empty()) return {1, "umount: no mount point\n"};
    if (SimUmount(target) != 0) return {1, "umount: " + target + ": not mounted\n"};
    return {};
}

using SimCommand = std::function<Outcome(const std::vector<std::string>&)>;

// The commands that act on the device root instead of the host.
const std::map<std::string, SimCommand>& SimCommands() {
    static const std::map<std::string, SimCommand> table = {
        {"killall", KillallCommand},
        {"reboot", [](const std::vector<std::string>&) { return RebootCommand(); }},
        {"mount", MountCommand},
        {"umount", UmountCommand},
        {"flash_eraseall", FlashEraseCommand},
        {"nandwrite", NandWriteCommand},
        {"sync", [](const std::vector<std::string>&) { sync(); return Outcome{}; }},
    };
    return table;
}

std::string BaseName(const std::string& p) {
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

bool StartInProcess(const Outcome& outcome, PF_Child* child) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    // Outputs of these commands are a few lines: they fit the pipe.
    const ssize_t written = write(fds[1], outcome.output.data(), outcome.output.size());
    (void)written;
    close(fds[1]);
    child->pid = -1;
    child->outFd = fds[0];
    child->doneStatus = outcome.status;
    return true;
}

bool Spawn(const std::vector<std::string>& argv, PF_Child* child) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        errno = rc;
        return false;
    }
    child->pid = pid;
    child->outFd = fds[0];
    return true;
}

}  // namespace

bool PF_ShellStart(const std::vector<std::string>& argv, PF_Child* child) {
    if (child == nullptr || argv.empty() || argv[0].empty()) {
        errno = EINVAL;
        return false;
    }
    if (PF_RootDir().empty()) return Spawn(argv, child);
    const auto& sims = SimCommands();
    if (auto it = sims.find(BaseName(argv[0])); it != sims.end()) return StartInProcess(it->second(argv), child);
    std::vector<std::string> mapped;
    for (const auto& a : argv) mapped.push_back(!a.empty() && a[0] == '/' ? PF_Path(a) : a);
    return Spawn(mapped, child);
}

int PF_ShellWait(PF_Child* child) {
    if (child == nullptr) return -1;
    if (child->outFd >= 0) {
        close(child->outFd);
        child->outFd = -1;
    }
    if (child->pid < 0) return child->doneStatus;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(child->pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    child->pid = -1;
    if (r < 0) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int PF_Mount(const std::string& device, const std::string& target, const std::string& fsType,
             unsigned long flags, const std::string& options) {
    if (PF_RootDir().empty())
        return mount(device.c_str(), target.c_str(), fsType.c_str(), flags,
                     options.empty() ? nullptr : options.c_str());
    return SimMount(device, target);
}

int PF_Umount(const std::string& target, bool force) {
    if (PF_RootDir().empty()) return umount2(target.c_str(), force ? MNT_FORCE : 0);
    return SimUmount(target);
}

// platform/root/pf_shell.cpp
#include "pf_shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "pf_clock.h"
#include "pf_root.h"

// Runs the unit's commands from argument vectors, as real programs or, under a device root, as
// simulated commands that act on files below that root. PF_ShellStart and PF_ShellStartBackground
// choose: without a root the words are used as given; under one, the base name of argv[0] is
// looked up in SimCommands, and other programs run with their absolute words mapped. A started
// command is a PF_Child: PF_ShellRead is called until it gives 0, then PF_ShellWait closes the
// descriptors and reaps the process. PF_Mount and PF_Umount share SimMount and SimUmount with the
// simulated mount and umount.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// StartInProcess turns it into a PF_Child with the text waiting in a pipe; PF_ShellStartBackground
// drops it.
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
    // The prefix is eight characters long, so "mtdblock6" keeps "6" and becomes "mtd6".
    if (name.rfind("mtdblock", 0) == 0) name = "mtd" + name.substr(8);
    return name;
}

// Only these two targets can be mounted under a root; for others SimMount and SimUmount fail with
// EINVAL. Trailing slashes are cut first, so "/vfat/" is found too.
std::optional<MountPoint> MountPointOf(const std::string& target) {
    std::string t = target;
    while (t.size() > 1 && t.back() == '/') t.pop_back();
    if (t == "/vfat") return MountPoint{t, PF_SimPath("sdcard")};
    if (t == "/usr/mnt") return MountPoint{t, PF_SimPath("mtd/mtd6")};
    return std::nullopt;
}

// Lets the simulated calls fail as mount(2) does: -1, with the reason in errno for the caller to
// read.
int Fail(int err) {
    errno = err;
    return -1;
}

// A symbolic link at the mount point is what marks it as mounted. lstat looks at the link itself,
// where stat would follow it to the contents folder.
bool IsSymlink(const std::string& p) {
    struct stat st {};
    return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Mounting puts a link to the contents in place of the empty folder at the mount point. The device
// only has to exist; which contents appear depends on the target alone.
int SimMount(const std::string& device, const std::string& target) {
    const auto mp = MountPointOf(target);
    if (!mp) return Fail(EINVAL);
    if (access(PF_Path(device).c_str(), F_OK) != 0) return Fail(ENODEV);
    // A card whose file system the unit cannot read.
    if (mp->unitTarget == "/vfat" && access(PF_SimPath("sdcard.unmountable").c_str(), F_OK) == 0)
        return Fail(EINVAL);
    const std::string where = PF_Path(mp->unitTarget);
    // Must come before the checks below: they follow links, so a mounted but empty card would pass
    // for an empty folder and be mounted a second time.
    if (IsSymlink(where)) return Fail(EBUSY);
    std::error_code ec;
    fs::create_directories(mp->contents, ec);
    if (fs::exists(where, ec)) {
        // The link takes the folder's place, so a folder that holds files is refused rather than
        // lost.
        if (!fs::is_directory(where, ec) || !fs::is_empty(where, ec)) return Fail(EBUSY);
        fs::remove(where, ec);
    }
    const fs::path parent = fs::path(where).parent_path();
    fs::create_directories(parent, ec);
    // Relative, so that a copy of the root mounts its own contents.
    fs::create_directory_symlink(fs::relative(mp->contents, parent, ec), where, ec);
    return ec ? Fail(EIO) : 0;
}

// The contents stay under sim/ for the next mount; only the link goes, and an empty folder takes
// its place.
int SimUmount(const std::string& target) {
    const auto mp = MountPointOf(target);
    if (!mp) return Fail(EINVAL);
    const std::string where = PF_Path(mp->unitTarget);
    if (!IsSymlink(where)) return Fail(EINVAL);
    std::error_code ec;
    // Removes the link, not the folder it points to.
    fs::remove(where, ec);
    fs::create_directory(where, ec);
    return ec ? Fail(EIO) : 0;
}

// Processes of this system on this root: their environment names the same VALLORN_ROOT. An
// ended process not yet reaped has none, so it is not counted. On the unit, every process of
// that name that has not ended.
std::vector<pid_t> SystemProcesses(const std::string& name) {
    std::vector<pid_t> found;
    const bool underRoot = !PF_RootDir().empty();
    const std::string wantEnv = "VALLORN_ROOT=" + PF_RootDir();
    const std::string wantComm = name.substr(0, 15);  // the kernel keeps 15 characters
    std::error_code ec;
    // With an error code given, a /proc that cannot be opened yields an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pidText = entry.path().filename();
        if (pidText.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm(entry.path() / "comm");
        std::string c;
        // A process may end between the listing and this read; it is then passed over.
        if (!std::getline(comm, c)) continue;
        // An empty name matches every process, which RebootCommand relies on.
        if (!name.empty() && c != wantComm) continue;
        // Without a root, cmdline serves as the sign of life: it is empty for an ended process not
        // yet reaped, so the loop below reads nothing and the process is left out.
        std::ifstream envFile(entry.path() / (underRoot ? "environ" : "cmdline"), std::ios::binary);
        std::string var;
        bool ours = false;
        while (std::getline(envFile, var, '\0'))
            if (!underRoot || var == wantEnv) ours = true;
        if (ours) found.push_back(static_cast<pid_t>(std::stoi(pidText)));
    }
    return found;
}

// Takes "TERM", "SIGTERM" and "15" alike; -1 stands for a word that is neither a known name nor a
// number.
int SignalNumber(std::string_view opt) {
    static const std::map<std::string_view, int> names = {
        {"HUP", SIGHUP},   {"INT", SIGINT},   {"KILL", SIGKILL}, {"TERM", SIGTERM},
        {"USR1", SIGUSR1}, {"USR2", SIGUSR2}, {"STOP", SIGSTOP}, {"CONT", SIGCONT}};
    if (opt.substr(0, 3) == "SIG") opt.remove_prefix(3);
    if (auto it = names.find(opt); it != names.end()) return it->second;
    if (!opt.empty() && opt.find_first_not_of("0123456789") == std::string_view::npos)
        return std::stoi(std::string(opt));
    return -1;
}

// A name without a process makes the status 1, but the names after it are still signalled. Every
// word with a dash is read as a signal, so an option such as "-q" ends the command before anything
// is sent.
Outcome KillallCommand(const std::vector<std::string>& argv) {
    int sig = SIGTERM;
    std::vector<std::string> names;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (a.size() > 1 && a[0] == '-') {
            // "-s TERM" uses up the next word, so that "TERM" is not taken for a process name;
            // "-9" carries its signal itself.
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

// Reached only through SimCommands, which is consulted only under a root. That matters because
// without a root SystemProcesses("") would list the processes of the whole machine.
Outcome RebootCommand() {
    std::ofstream log(PF_SimPath("reboot"), std::ios::app);
    log << PF_Time() << "\n";
    // Written out before any signal is sent, since the SIGTERM to this process may end it before
    // the stream's destructor runs.
    log.close();
    for (pid_t p : SystemProcesses(""))
        if (p != getpid()) kill(p, SIGTERM);
    // Last, because once this process has ended nobody would signal the rest.
    kill(getpid(), SIGTERM);
    return {};
}

// The user flash is a folder, as it gets mounted; other partitions are single files:
// "/dev/mtdblock3" gives sim/mtd/mtd3.bin.
std::string PartitionImage(const std::string& device) {
    const std::string name = PartitionName(device);
    if (name == "mtd6") return PF_SimPath("mtd/mtd6");
    return PF_SimPath("mtd/" + name + ".bin");
}

Outcome FlashEraseCommand(const std::vector<std::string>& argv) {
    if (argv.size() < 2) return {1, "flash_eraseall: no device\n"};
    // The device is the last word, so options before it need no parsing.
    const std::string& dev = argv.back();
    if (access(PF_Path(dev).c_str(), F_OK) != 0) return {1, "flash_eraseall: " + dev + ": no such device\n"};
    const std::string image = PartitionImage(dev);
    std::error_code ec;
    if (fs::is_directory(image, ec)) {
        // Empties the folder but keeps it, so that a link made by SimMount still leads somewhere.
        for (const auto& e : fs::directory_iterator(image, ec)) fs::remove_all(e.path(), ec);
    } else {
        fs::create_directories(fs::path(image).parent_path(), ec);
        // The temporary stream creates the image or cuts it to nothing, and closes at once.
        std::ofstream(image, std::ios::binary | std::ios::trunc);
    }
    return {0, "Erasing " + dev + "\n"};
}

Outcome NandWriteCommand(const std::vector<std::string>& argv) {
    std::vector<std::string> words;
    for (std::size_t i = 1; i < argv.size(); ++i)
        if (argv[i].empty() || argv[i][0] != '-') words.push_back(argv[i]);
    if (words.size() != 2) return {1, "nandwrite: usage: nandwrite [-p] device file\n"};
    if (access(PF_Path(words[0]).c_str(), F_OK) != 0)
        return {1, "nandwrite: " + words[0] + ": no such device\n"};
    // A worn-out flash, for the writers' failure roads.
    if (access(PF_SimPath("nandwrite.fail").c_str(), F_OK) == 0)
        return {1, "nandwrite: " + words[0] + ": write failed\n"};
    const std::string image = PartitionImage(words[0]);
    std::error_code ec;
    fs::create_directories(fs::path(image).parent_path(), ec);
    // Simulated commands get their words unmapped, so the file's path is mapped here. The image is
    // replaced whole: nothing of a longer one before it remains.
    fs::copy_file(PF_Path(words[1]), image, fs::copy_options::overwrite_existing, ec);
    if (ec) return {1, "nandwrite: " + words[1] + ": " + ec.message() + "\n"};
    return {};
}

Outcome MountCommand(const std::vector<std::string>& argv) {
    std::vector<std::string> words;
    std::string type;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        // The value after -t or -o must be used up here: left among the words, "vfat" would make
        // three of them and bring the usage error.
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
        return {32, "mount: mounting " + words[0] + " on " + words[1] + " failed: " + std::strerror(errno) +
                        "\n"};
    return {};
}

// The last word without a dash is the target; options are passed over.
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
    // Keyed by base name, so "reboot" and "/sbin/reboot" find the same entry. A command added here
    // receives the unit's own paths and has to call PF_Path itself before touching a file.
    static const std::map<std::string, SimCommand> table = {
        {"killall", KillallCommand},
        {"reboot", [](const std::vector<std::string>&) { return RebootCommand(); }},
        {"mount", MountCommand},
        {"umount", UmountCommand},
        {"flash_eraseall", FlashEraseCommand},
        {"nandwrite", NandWriteCommand},
        {"sync",
         [](const std::vector<std::string>&) {
             sync();
             return Outcome{};
         }},
    };
    return table;
}

std::string BaseName(const std::string& p) {
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The command has already run to its end; its text is put in a pipe so that callers read it just
// as they read a real program's.
bool StartInProcess(const Outcome& outcome, PF_Child* child) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    // Outputs of these commands are a few lines: they fit the pipe.
    const ssize_t written = write(fds[1], outcome.output.data(), outcome.output.size());
    (void)written;
    // With the write end closed, the poll in PF_ShellRead wakes even when there is no output; left
    // open, a silent command would hold a caller without a time limit for ever.
    close(fds[1]);
    child->pid = -1;
    child->outFd = fds[0];
    child->doneStatus = outcome.status;
    return true;
}

// The signals a program of the unit expects at their defaults: the station blocks its stop
// signals for sigwait and may ignore SIGPIPE, and a started program must not inherit either.
constexpr std::array<int, 5> kDefaultSignals = {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD};

// The pointers lead into the strings of `argv`, which must stay alive and unchanged until the
// exec. The closing null is what exec takes as the end of the list.
std::vector<char*> CArgs(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

bool Spawn(const std::vector<std::string>& argv, PF_Child* child) {
    int fds[2];
    // Close-on-exec keeps both ends out of other programs started meanwhile; a stray copy of the
    // write end would delay the end of the output. The copies made on 1 and 2 below do not carry
    // the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int sig : kDefaultSignals) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Without these flags the mask and the default signals set above would be ignored.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const std::vector<char*> args = CArgs(argv);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies; while this one stayed open, the reader would never see the
    // output end.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        // posix_spawnp returns its error instead of setting errno. It is stored after the close,
        // which could change errno.
        errno = rc;
        return false;
    }
    child->pid = pid;
    child->outFd = fds[0];
    // Without it (an older kernel), the command's end is asked for with waitid between waits.
    child->pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    return true;
}

// The program file a command names, searched in PATH as a shell would; "" when none is found.
std::string FindProgram(const std::string& name) {
    // A name with a slash is a path already and is not checked here; a wrong one shows when the
    // exec fails.
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string dir(dirs.substr(0, colon));
        // An empty entry in PATH means the current folder: ":/bin" tries "./name" first, then
        // "/bin/name".
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
    }
    return {};
}

// Runs the program as a grandchild: its parent ends at once, so that it is never a child of
// this process to reap. Between fork and exec only async-signal-safe calls are made.
bool SpawnDetached(const std::vector<std::string>& argv) {
    // Searched before the fork, because the search allocates memory and the child may not.
    const std::string program = FindProgram(argv[0]);
    if (program.empty()) {
        errno = ENOENT;
        return false;
    }
    const std::vector<char*> args = CArgs(argv);
    int report[2];  // the exec's errno; closed without a word when the exec worked
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t middle = fork();
    if (middle == 0) {
        const pid_t grandchild = fork();
        // The middle process passes on only whether the second fork worked; its end leaves the
        // grandchild to be adopted and reaped elsewhere.
        if (grandchild != 0) _exit(grandchild < 0 ? 127 : 0);
        sigset_t none;
        sigemptyset(&none);
        // A blocked mask and ignored signals survive an exec, so both are undone here.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const int sig : kDefaultSignals) signal(sig, SIG_DFL);
        const int null = open("/dev/null", O_RDONLY);
        // Only the input is replaced; output and errors keep going where this process's go.
        if (null >= 0) dup2(null, 0);
        execve(program.c_str(), args.data(), environ);
        const int err = errno;
        [[maybe_unused]] const auto told = write(report[1], &err, sizeof err);
        // _exit, since exit would run this process's exit handlers and flush its buffered output a
        // second time from the copy.
        _exit(127);
    }
    // Must precede the read below, which ends only when no write end is left open.
    close(report[1]);
    if (middle < 0) {
        close(report[0]);
        return false;
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    // A whole errno arrived, so the exec failed; a working exec closes the pipe and the read gives
    // 0.
    if (n == static_cast<ssize_t>(sizeof err)) {
        errno = err;
        return false;
    }
    // The middle process could not fork the program.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Under a root, absolute paths name files of the root.
std::vector<std::string> MappedWords(const std::vector<std::string>& argv) {
    std::vector<std::string> mapped;
    // Covers argv[0] too, so a program named by an absolute path is run from the root. A path
    // inside a word, as in "of=/dev/x", is left as it is.
    for (const auto& a : argv) mapped.push_back(!a.empty() && a[0] == '/' ? PF_Path(a) : a);
    return mapped;
}

bool CommandEnded(const PF_Child& child) {
    if (child.pid < 0) return true;
    if (child.pidFd >= 0) {
        // A pidfd becomes readable when its process ends; the zero timeout only asks and does not
        // wait.
        pollfd p{child.pidFd, POLLIN, 0};
        return poll(&p, 1, 0) == 1;
    }
    siginfo_t info{};
    // WNOWAIT leaves the ended child in place, so that PF_ShellWait can still collect its status.
    // While it runs, waitid also returns 0 but si_pid stays 0.
    return waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == child.pid;
}

// What the command left in its output when it ended; a background child's later output is
// not waited for.
long ReadLeftOver(PF_Child* child, char* buf, std::size_t size) {
    // With 100 bytes left and a buffer of 64, three calls return 64, 36 and 0. Reading no more
    // than the count keeps the read from blocking on a pipe that a background child holds open.
    while (child->leftAfterEnd > 0) {
        const ssize_t n =
            read(child->outFd, buf, std::min(size, static_cast<std::size_t>(child->leftAfterEnd)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        child->leftAfterEnd -= n;
        return n;
    }
    child->leftAfterEnd = 0;
    return 0;
}

}  // namespace

bool PF_ShellStart(const std::vector<std::string>& argv, PF_Child* child) {
    if (child == nullptr || argv.empty() || argv[0].empty()) {
        errno = EINVAL;
        return false;
    }
    if (PF_RootDir().empty()) return Spawn(argv, child);
    const auto& sims = SimCommands();
    // A simulated command is carried out in full here, before the caller can read or wait.
    if (auto it = sims.find(BaseName(argv[0])); it != sims.end())
        return StartInProcess(it->second(argv), child);
    return Spawn(MappedWords(argv), child);
}

long PF_ShellRead(PF_Child* child, char* buf, std::size_t size, int timeoutMs) {
    if (child == nullptr || child->outFd < 0 || buf == nullptr || size == 0) {
        errno = EINVAL;
        return -1;
    }
    if (child->leftAfterEnd >= 0) return ReadLeftOver(child, buf, size);
    using Clock = std::chrono::steady_clock;
    constexpr int kEndCheckMs = 50;  // how often the end is asked for without a pidfd
    // Fixed once, so that interrupted polls and the short end checks do not stretch the caller's
    // limit.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0)
            wait = static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
        // Without a pidfd nothing wakes the poll when the command ends silently, so a wait of 200
        // ms is cut into pieces of at most 50.
        if (child->pid >= 0 && child->pidFd < 0) wait = wait < 0 ? kEndCheckMs : std::min(wait, kEndCheckMs);
        std::array<pollfd, 2> fds{{{child->outFd, POLLIN, 0}, {child->pidFd, POLLIN, 0}}};
        const int ready = poll(fds.data(), child->pidFd >= 0 ? 2 : 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return -1;
        // The end first: a child left in the background may go on writing for ever.
        if (fds[1].revents != 0 || (child->pidFd < 0 && CommandEnded(*child))) {
            int queued = 0;
            // The bytes queued at this moment are all that is still to be read. Setting the count,
            // even to 0, sends later calls straight to ReadLeftOver.
            child->leftAfterEnd = ioctl(child->outFd, FIONREAD, &queued) == 0 ? queued : 0;
            return ReadLeftOver(child, buf, size);
        }
        if (fds[0].revents != 0) {
            const ssize_t n = read(child->outFd, buf, size);
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) child->leftAfterEnd = 0;  // every writer closed the output
            return n;
        }
        // Looked at after the poll, so a timeout of 0 still picks up output that is ready.
        if (timeoutMs >= 0 && Clock::now() >= deadline) {
            errno = ETIMEDOUT;
            return -1;
        }
    }
}

int PF_ShellWait(PF_Child* child) {
    if (child == nullptr) return -1;
    // Closed before the wait: a command still writing then gets SIGPIPE, where a full pipe nobody
    // reads would block it and this wait for ever.
    if (child->outFd >= 0) {
        close(child->outFd);
        child->outFd = -1;
    }
    if (child->pidFd >= 0) {
        close(child->pidFd);
        child->pidFd = -1;
    }
    child->leftAfterEnd = -1;
    // The command was carried out in-process, so there is nothing to reap.
    if (child->pid < 0) return child->doneStatus;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(child->pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    // Forgotten once awaited, as the system may give the number to another process.
    child->pid = -1;
    if (r < 0) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // As shells do: a command ended by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

bool PF_ShellStartBackground(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) {
        errno = EINVAL;
        return false;
    }
    if (PF_RootDir().empty()) return SpawnDetached(argv);
    const auto& sims = SimCommands();
    if (auto it = sims.find(BaseName(argv[0])); it != sims.end()) {
        // The outcome is dropped: true means that the command was carried out, not that it
        // succeeded.
        it->second(argv);
        return true;
    }
    return SpawnDetached(MappedWords(argv));
}

bool PF_ShellProgramRunning(const std::string& name) {
    return !PF_ShellPrograms(name).empty();
}

std::vector<pid_t> PF_ShellPrograms(const std::string& name) {
    // The empty name is caught here because SystemProcesses would take it for every process.
    return name.empty() ? std::vector<pid_t>{} : SystemProcesses(name);
}

int PF_Mount(const std::string& device, const std::string& target, const std::string& fsType,
             unsigned long flags, const std::string& options) {
    if (PF_RootDir().empty())
        return mount(device.c_str(), target.c_str(), fsType.c_str(), flags,
                     options.empty() ? nullptr : options.c_str());
    // The simulation has no use for the type, the flags or the options.
    return SimMount(device, target);
}

int PF_Umount(const std::string& target, bool force) {
    if (PF_RootDir().empty()) return umount2(target.c_str(), force ? MNT_FORCE : 0);
    return SimUmount(target);
}

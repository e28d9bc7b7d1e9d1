// tests/harness/without_file_rights.h — code run as the station runs on the unit: without the
// right to read or write past a file's mode. Root has that right (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH), so a file at mode 000 stays readable to a test run as root; the code runs
// in a child process that gave both up, for itself and every program it starts. Run as another
// user, the child has neither right to give up, and the same code sees the same files.
#pragma once
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "process_runner.h"

namespace file_rights_detail {

constexpr int kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};

// Gives up both rights: from the bounding set, so that a program started later (as root, it
// would be given every right the set holds) has neither, and from the sets of this process.
// Without CAP_SETPCAP (not root) the bounding set cannot change, and holds nothing to give up.
// System calls only, so that a program's process may call it before its exec.
inline bool DropOverrides() {
    for (const int cap : kOverrides) prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &head, data) != 0) return false;
    for (const int cap : kOverrides) {
        const unsigned bit = 1u << cap;
        data[0].effective &= ~bit;
        data[0].permitted &= ~bit;
        data[0].inheritable &= ~bit;
    }
    return syscall(SYS_capset, &head, data) == 0;
}

// DropOverrides, checked as the kernel sees it.
inline bool GiveUpOverrides() {
    if (!DropOverrides()) return false;
    // Checked as the kernel sees it. Not root, the bounding set may keep them: a program
    // started by another user is given no rights from it.
    const auto held = [](const char* field) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with(field))
                return std::stoull(line.substr(std::string_view(field).size()), nullptr, 16);
        return ~0ull;
    };
    const auto holdsAny = [](unsigned long long caps) {
        return std::any_of(std::begin(kOverrides), std::end(kOverrides),
                           [caps](int cap) { return (caps >> cap & 1) != 0; });
    };
    return !holdsAny(held("CapEff:")) && (geteuid() != 0 || !holdsAny(held("CapBnd:")));
}

}  // namespace file_rights_detail

// Runs `body` in a child process without the rights to override file modes, and returns its
// exit code (`body`'s result; 125 when the rights could not be given up) and what it printed
// (standard output and error). Call it before the test starts threads of its own.
inline ProgramResult RunWithoutFileRights(const std::function<int()>& body) {
    std::fflush(nullptr);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        const int code = file_rights_detail::GiveUpOverrides() ? body() : 125;
        std::fflush(nullptr);
        _exit(code);
    }
    close(pipeFds[1]);
    ProgramResult result;
    char chunk[4096];
    for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) != 0;) {
        if (n < 0) break;
        result.output.append(chunk, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Runs `body` as RunWithoutFileRights does, with the child at its open-file limit: every file
// handle below a limit of 64 taken, so that its next open fails with EMFILE. The exit code is 2 or
// 3 when the limit could not be set or reached.
inline ProgramResult RunAtTheOpenFileLimit(const std::function<int()>& body) {
    return RunWithoutFileRights([&body] {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 64;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
        std::vector<int> held;
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(fd);
        if (errno != EMFILE) return 3;
        const int code = body();
        for (const int fd : held) close(fd);
        return code;
    });
}

// Runs a program as RunProgram does, without the rights to override file modes. Unlike
// RunWithoutFileRights, it may be called while the test's own threads run: the fork only gives
// up the rights and becomes the program.
inline ProgramResult RunProgramWithoutFileRights(const std::vector<std::string>& argv,
                                                 const std::map<std::string, std::string>& env = {}) {
    return RunProgram(argv, env, kStartStopTimeout, {}, [] { file_rights_detail::DropOverrides(); });
}

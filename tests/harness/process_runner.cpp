// tests/harness/process_runner.cpp
#include "process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "wait_bound.h"

// Starts programs as child processes and gathers what they print. The constructor forks with both
// output streams on one pipe, and a reader thread appends that pipe's bytes to output_ under
// guard_, so callers can poll the text while the program runs. The reader ends at end of file or
// when a byte arrives on the stopReading_ pipe. wait() reaps the child and joins the reader, so
// the output is complete once it has returned an exit code.
extern char** environ;

RunningProgram::RunningProgram(const std::vector<std::string>& argv,
                               const std::map<std::string, std::string>& env, const std::string& workDir,
                               bool withInput, BeforeExec beforeExec) {
    int fds[2];
    int input[2] = {-1, -1};
    if (argv.empty() || pipe2(fds, O_CLOEXEC) != 0 || (withInput && pipe2(input, O_CLOEXEC) != 0) ||
        pipe2(stopReading_, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot start program");
    // The strings are built before the fork, since the child of a process with threads must not
    // allocate memory. With "A=1" inherited and {"A", "2"} in env, only "A=2" is passed on.
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string var(*e);
        if (!env.contains(var.substr(0, var.find('=')))) envText.push_back(var);
    }
    for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
    // These pointers reach into argv and envText, so neither may change before execve.
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        const int stdinFrom = withInput ? input[0] : open("/dev/null", O_RDONLY);
        if (stdinFrom >= 0) dup2(stdinFrom, 0);
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        if (beforeExec != nullptr) beforeExec();
        // No PATH search happens here: args[0] must be a path, and a relative one is resolved
        // after the chdir. A failed exec shows as exit code 127, a failed chdir as 126.
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    // While this process held a write end, the reader would get no end of file after the program's
    // end.
    close(fds[1]);
    out_ = fds[0];
    if (withInput) {
        close(input[0]);
        in_ = input[1];
    }
    reader_ = std::thread([this] {
        char buf[4096];
        for (;;) {
            pollfd fds[2] = {{out_, POLLIN, 0}, {stopReading_[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (fds[1].revents != 0) break;
            const ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0) break;
            // Locked only after the read, so output() need not wait on a silent program.
            std::lock_guard lock(guard_);
            output_.append(buf, static_cast<std::size_t>(n));
        }
    });
}

RunningProgram::~RunningProgram() {
    if (!ended_) {
        kill(pid_, SIGKILL);
        wait(std::chrono::milliseconds(5000));
    }
    // The reader uses these descriptors, so it has to end before they close.
    if (reader_.joinable()) reader_.join();
    for (int fd : {out_, in_, stopReading_[0], stopReading_[1]})
        if (fd >= 0) close(fd);
}

void RunningProgram::closeOutput() {
    if (out_ < 0) return;
    const char stop = 1;
    // The byte wakes the reader from its endless poll; what it has collected stays available
    // through output().
    if (write(stopReading_[1], &stop, 1) != 1) return;
    if (reader_.joinable()) reader_.join();
    close(out_);
    out_ = -1;
}

std::string RunningProgram::output() const {
    std::lock_guard lock(guard_);
    return output_;
}

bool RunningProgram::waitForOutput(const std::string& text, std::chrono::milliseconds timeout,
                                   std::size_t from) const {
    const auto found = [&] {
        const std::string out = output();
        return from <= out.size() && out.find(text, from) != std::string::npos;
    };
    const auto deadline = DeadlineAfter(timeout);
    while (std::chrono::steady_clock::now() < deadline) {
        if (found()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look catches text that arrived during the final sleep.
    return found();
}

// A pipe may take only part of the text, so the rest is written in further rounds. Without an
// input pipe the result is false even for empty text.
bool RunningProgram::type(const std::string& text) const {
    std::size_t done = 0;
    while (in_ >= 0 && done < text.size()) {
        const ssize_t n = write(in_, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return in_ >= 0;
}

void RunningProgram::signal(int sig) const {
    if (!ended_) kill(pid_, sig);
}

int RunningProgram::wait(std::chrono::milliseconds timeout) {
    // A child can be reaped only once, so later calls return the stored code.
    if (ended_) return exitCode_;
    const auto deadline = DeadlineAfter(timeout);
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) break;
        if (r < 0 || std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ended_ = true;
    // A program killed by SIGKILL (9) gives 137.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (reader_.joinable()) reader_.join();
    return exitCode_;
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         std::chrono::milliseconds timeout, const std::string& workDir,
                         BeforeExec beforeExec) {
    RunningProgram p(argv, env, workDir, false, beforeExec);
    ProgramResult r;
    r.exitCode = p.wait(timeout);
    if (r.exitCode < 0) {
        p.signal(SIGKILL);
        p.wait(std::chrono::milliseconds(5000));
        r.exitCode = -1;
    }
    r.output = p.output();
    return r;
}

std::vector<pid_t> ProcessesWhoseArguments(const std::function<bool(const std::vector<std::string>&)>& matches,
                                           const std::string& proc) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(proc, ec)) {
        const std::string name = entry.path().filename();
        // Process directories have all-digit names: "1234" is kept, "self" is not.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        // Read through getline: a failed read (ESRCH once the process has ended) sets the stream
        // bad, where a stream buffer iterator would throw.
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::vector<std::string> args;
        // The arguments end in NUL bytes: "sh\0-c\0" gives {"sh", "-c"}. An empty command line
        // gives an empty list, so `matches` must check the size before it indexes.
        for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
        if (!in.bad() && matches(args)) found.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return found;
}

// tests/harness/process_runner.h — running the station's programs from a test.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "harness_paths.h"

struct ProgramResult {
    int exitCode = -1;   // 128 + signal for a program ended by a signal; -1 when it did not end in time
    std::string output;  // standard output and error, interleaved
};

// How long a program a test starts may take to start, or to end once asked to or once done (the
// station's start alone pauses 3 s), on a loaded machine under the sanitizers. Tests wait for the
// event itself: only a fault waits this long.
inline constexpr std::chrono::seconds kStartStopTimeout{30};

// Called in the started program's process before it becomes the program: as a fork of a process
// with threads, it may make system calls only (async-signal-safe ones).
using BeforeExec = void (*)();

// Starts a program in the background with the environment of this process (VALLORN_ROOT
// included) plus `env`, in `workDir` when given, and collects its output. Its standard input is
// empty, or with `withInput` a pipe that type() writes to.
class RunningProgram {
public:
    RunningProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
                   const std::string& workDir = {}, bool withInput = false, BeforeExec beforeExec = nullptr);
    ~RunningProgram();  // ends the program (SIGKILL) if it still runs
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t pid() const { return pid_; }
    std::string output() const;
    // Waits until the output past its first `from` characters contains `text`; false when the
    // time ran out first. A mark taken with output().size() keeps an earlier trace from counting.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout,
                       std::size_t from = 0) const;
    void signal(int sig) const;
    // Writes to the program's standard input (started `withInput`); false when it is closed.
    bool type(const std::string& text) const;
    // Waits for the program to end; its exit code, or -1 when it still runs after `timeout`.
    int wait(std::chrono::milliseconds timeout);
    // Stops reading the program's output and closes the pipe: its later writes fail (EPIPE, and
    // SIGPIPE unless it ignores it), as when the reader of its output has gone away.
    void closeOutput();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    int stopReading_[2] = {-1, -1};  // written to end the reader
    int exitCode_ = -1;
    bool ended_ = false;
    mutable std::mutex guard_;
    std::string output_;
    std::thread reader_;
};

// Runs a program to its end (killing it after `timeout`) and returns its exit code and output.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env = {},
                         std::chrono::milliseconds timeout = kStartStopTimeout,
                         const std::string& workDir = {}, BeforeExec beforeExec = nullptr);

// The processes of the process table under `proc` (a test's stand-in table too) whose arguments
// `matches`; one whose command line cannot be read (it ended after its file was opened) is
// passed over.
std::vector<pid_t> ProcessesWhoseArguments(const std::function<bool(const std::vector<std::string>&)>& matches,
                                           const std::string& proc = "/proc");

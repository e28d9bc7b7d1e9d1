// bench/quiet_stdout.h — the station's own lines kept off a benchmark's report.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

// Standard output goes to /dev/null while this lives: what the code under measure prints still
// costs its writes, but stays off the report.
class QuietStdout {
public:
    QuietStdout() : saved_(dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_;
};

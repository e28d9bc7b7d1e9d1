// platform/board/sim_chip.cpp
#include "sim_chip.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "pf_atomic_file.h"
#include "pf_root.h"

namespace {

// A log starts afresh (the old one kept once) when it grows beyond this.
constexpr off_t kLogLimit = 4 << 20;

// Every chip of the root is read and changed under one lock on the sim/ folder, so that the
// programs on the root see each request whole and the trace in the order of the requests.
class SimDirLock {
public:
    // Each lock opens the folder anew, and flock belongs to that open, so threads of one program
    // exclude each other as separate programs do. For the same reason, taking a second lock while
    // holding one would wait forever.
    SimDirLock() : fd_(::open(PF_SimPath("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~SimDirLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    SimDirLock(const SimDirLock&) = delete;
    SimDirLock& operator=(const SimDirLock&) = delete;
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// No state file gives an empty map, an unreadable one nullopt; callers must keep the two apart,
// since saving after a failed read would overwrite the state.
std::optional<SimValues> Load(std::string_view chip) {
    const std::optional<std::string> text = SimReadState(chip);
    if (!text) return std::nullopt;
    SimValues values;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, value;
        if (!(words >> key >> value)) continue;
        char* end = nullptr;
        // Base 0 lets a hand-written file use hex: "0x10" is 16, but "010" is octal 8. The value
        // must be a number to its last character, so a line with "12x" is skipped.
        const long long v = std::strtoll(value.c_str(), &end, 0);
        if (end != value.c_str() && *end == '\0') values[key] = v;
    }
    return values;
}

// The chip's file is rewritten in place: its readers take the sim/ lock, as its writer does,
// and registers need not outlive a power cut.
bool Save(std::string_view chip, const SimValues& values) {
    std::string text;
    // Load splits at white space, so a key must contain none.
    for (const auto& [key, value] : values) text += key + " " + std::to_string(value) + "\n";
    return PF_RewriteFileInPlace(PF_SimPath(chip), text, 0644);
}

// Lower case without padding, 255 giving "0xff". The trace and the "fail_" keys both use this
// form, so a request copied from the trace matches.
std::string Hex(unsigned long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%lx", v);
    return buf;
}

void AppendTrace(std::string_view chip, unsigned long request, const std::string& argument) {
    // A lost trace line must not fail the request.
    SimAppendLog("board.trace", std::string(chip) + " " + Hex(request) + " " + argument + "\n");
}

std::string TraceArgument(const SimRequest* r, const std::int32_t* word) {
    if (r == nullptr) return "?";
    // An Out request's int is not input, so its content on entry is not logged.
    if (word == nullptr || r->arg == SimArg::None || r->arg == SimArg::Out) return "-";
    return std::to_string(*word);
}

}  // namespace

bool SimAppendLog(std::string_view name, std::string_view line) {
    const std::string path = PF_SimPath(name);
    struct stat st {};
    // Size is checked before the append, so a log can pass the limit by the last line written. The
    // rename replaces an earlier .old file.
    if (stat(path.c_str(), &st) == 0 && st.st_size > kLogLimit)
        std::rename(path.c_str(), (path + ".old").c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const ssize_t written = ::write(fd, line.data(), line.size());  // one write: lines never interleave
    ::close(fd);
    return written == static_cast<ssize_t>(line.size());
}

std::optional<std::string> SimReadState(std::string_view name) {
    std::string text;
    switch (PF_ReadStoredFile(PF_SimPath(name), std::numeric_limits<std::size_t>::max(), text)) {
        case PF_StoredRead::Read:
        case PF_StoredRead::Missing:
            return text;
        case PF_StoredRead::Unreadable:
        case PF_StoredRead::Unavailable:
            break;
    }
    return std::nullopt;
}

int SimChip::ioctl(unsigned long request, void* arg) {
    const auto found = std::find_if(requests_.begin(), requests_.end(),
                                    [request](const SimRequest& r) { return r.code == request; });
    const SimRequest* r = found == requests_.end() ? nullptr : &*found;
    auto* word = static_cast<std::int32_t*>(arg);
    SimDirLock lock;
    if (!lock) {
        errno = EIO;
        return -1;
    }
    // Traced before any check, so unknown, null-argument and deliberately failing requests show up
    // too.
    AppendTrace(name_, request, TraceArgument(r, word));
    if (r == nullptr) return Unsupported();
    if (r->arg != SimArg::None && word == nullptr) {
        errno = EFAULT;
        return -1;
    }
    const std::optional<SimValues> kept = Load(name_);
    // errno stays as the failed read left it, unlike the EIO set for the other state failures.
    if (!kept) return -1;
    SimValues state = *kept;
    // Any nonzero value makes the request fail, and it does so before Apply, leaving the state
    // untouched.
    if (auto it = state.find("fail_" + Hex(request)); it != state.end() && it->second != 0) {
        errno = EIO;
        return -1;
    }
    // Apply works on copies; the caller's int changes only once the new state is saved, so a
    // failed request leaves it as it was.
    std::int32_t value = word != nullptr ? *word : 0;
    const SimValues before = state;
    Apply(*r, value, state);
    // Requests that change nothing, such as a query or setting the same value again, skip the file
    // write.
    if (state != before && !Save(name_, state)) {
        errno = EIO;
        return -1;
    }
    if (word != nullptr) *word = value;
    return 0;
}

void SimChip::Apply(const SimRequest& r, std::int32_t& word, SimValues& state) const {
    // Requests without a key succeed with no effect unless a subclass overrides Apply.
    if (r.key.empty()) return;
    switch (r.arg) {
        case SimArg::In:
            state[std::string(r.key)] = word;
            break;
        case SimArg::None:
            state[std::string(r.key)] = r.value;
            break;
        case SimArg::Out: {
            const auto it = state.find(r.key);
            // State values are 64-bit but the answer is an int: a stored 4294967297 is answered as
            // 1.
            word = static_cast<std::int32_t>(it == state.end() ? r.value : it->second);
            break;
        }
        case SimArg::InOut:
            break;
    }
}

std::optional<std::int64_t> SimChipValue(std::string_view chip, std::string_view key) {
    if (PF_RootDir().empty()) return std::nullopt;
    SimDirLock lock;
    const std::optional<SimValues> values = Load(chip);
    if (!values) return std::nullopt;
    const auto it = values->find(key);
    // Only values in the state file count. The default an Out request would answer from its table
    // is not seen here, so an unset key gives nullopt.
    if (it == values->end()) return std::nullopt;
    return it->second;
}

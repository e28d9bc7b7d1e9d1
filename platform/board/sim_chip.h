// platform/board/sim_chip.h — what the simulated board chips share.
//
// A chip answers ioctl requests whose argument is one 32-bit int (none for some requests).
// What it keeps lives in sim/<chip> as "key value" lines, so that every program on the root
// sees one chip. Every request it receives is appended to sim/board.trace as one line
// "<chip> 0x<request> <argument>" (the argument in decimal; "-" for a request without one or
// one that only answers; "?" for a request the chip does not know), in the order the chips
// received them. A state line "fail_0x<request> 1" makes that request fail with EIO, as a
// broken chip would; a state file that cannot be read fails every request with its error.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim_device.h"

enum class SimArg {
    None,   // no argument (a null pointer)
    In,     // a value for the chip
    Out,    // the chip answers in the int
    InOut,  // a value for the chip, replaced by its answer
};

struct SimRequest {
    unsigned long code;
    SimArg arg;
    std::string_view key;    // where the chip keeps the value ("" = nowhere)
    std::int64_t value = 0;  // None: the value kept under key; Out: the answer while key is unset
};

using SimValues = std::map<std::string, std::int64_t, std::less<>>;

class SimChip : public SimDevice {
public:
    SimChip(std::string_view name, std::span<const SimRequest> requests) : name_(name), requests_(requests) {}
    int ioctl(unsigned long request, void* arg) final;

protected:
    // The request's effect on the chip's state and on the int; by default an In value is kept
    // under the key, a None request keeps its fixed value and an Out request answers the kept one.
    virtual void Apply(const SimRequest& r, std::int32_t& word, SimValues& state) const;

private:
    std::string_view name_;
    std::span<const SimRequest> requests_;
};

// Appends a line (with its "\n") to sim/<name>, a log of the simulated devices, in one write; the
// log starts afresh beyond 4 MiB, the previous one kept as <name>.old, so that a long run leaves
// bounded logs. False when the line was not written whole.
bool SimAppendLog(std::string_view name, std::string_view line);

// The text of sim/<name>, a simulated device's state ("" when there is none); nullopt, errno
// saying why, when it is there but cannot be read (for now or for good): a device then refuses
// the request rather than answer a default or write over what it did not read.
std::optional<std::string> SimReadState(std::string_view name);

// A value the chip keeps (for the other simulated devices, people and tests); nullopt when
// the chip never kept it, its state cannot be read or no device root is set.
std::optional<std::int64_t> SimChipValue(std::string_view chip, std::string_view key);

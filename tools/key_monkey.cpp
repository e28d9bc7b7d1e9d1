// tools/key_monkey.cpp
#include "key_monkey.h"

#include <cstdio>

namespace {

void WriteKey(const MonkeyPorts& ports, std::uint16_t code, std::int32_t value) {
    input_event ev{};
    ev.time = ports.timeOfDay();
    ev.type = EV_KEY;
    ev.code = code;
    ev.value = value;
    if (!ports.write(ev)) std::puts("write /dev/input/event1 failed");
}

}  // namespace

KeyPauseTable MakeKeyPauseTable(const MonkeyPorts& ports) {
    KeyPauseTable pauses{};
    // The remainder runs from 0 to 8999, so each rest lies within 1000 to 9999 ms: a draw of 12345
    // leaves 3345 and gives 4345 ms.
    for (unsigned& pause : pauses) pause = static_cast<unsigned>(ports.random() % 9000 + 1000);
    return pauses;
}

void KeyMonkeyCycle(const MonkeyPorts& ports, const KeyPauseTable& pauses) {
    // Seeded anew each cycle, so a cycle depends only on the millisecond it starts at.
    ports.seed(static_cast<unsigned>(ports.uptimeMs()));
    // After the seed the draws follow in a fixed order: key, hold, rest. Another draw in between
    // would shift the later ones.
    const std::uint16_t code =
        kMonkeyKeyCodes[static_cast<std::size_t>(ports.random()) % kMonkeyKeyCodes.size()];
    WriteKey(ports, code, 1);
    ports.sleepMs(static_cast<unsigned>(ports.random() % 500 + 50));
    // The release goes out even when the press was refused, with the same code.
    WriteKey(ports, code, 0);
    ports.sleepMs(pauses[static_cast<std::size_t>(ports.random()) % pauses.size()]);
}

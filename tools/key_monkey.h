// tools/key_monkey.h — the key monkey's decisions: which key it presses, how long it holds it
// and how long it rests.
#pragma once
#include <array>
#include <cstdint>

#include "monkey.h"

// The six station keys, as the key device reports them.
inline constexpr std::array<std::uint16_t, 6> kMonkeyKeyCodes = {11, 6, 3, 2, 1, 7};

// The rests between two presses, 1000 .. 9999 ms each.
using KeyPauseTable = std::array<unsigned, 20>;

// Draws the rests from the random source as it stands: the key monkey does this before it
// seeds, so the table is the same at every run.
KeyPauseTable MakeKeyPauseTable(const MonkeyPorts& ports);

// One press and release of a random key: seeds the random source with the uptime, writes the
// press, holds 50 .. 549 ms, writes the release, rests a pause of the table. A refused write is
// reported on stdout and the cycle goes on.
void KeyMonkeyCycle(const MonkeyPorts& ports, const KeyPauseTable& pauses);

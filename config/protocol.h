// config/protocol.h — the bus protocol the application was started for, which the store's files
// and defaults follow and every layer above reads.
#pragma once

// 1 when the application runs the Keltix bus protocol, 0 for Vallorn. Set once at start-up,
// before any other thread exists; a plain read.
int IsKeltixProtocol();
// Stores the protocol number read from the command line (1 Keltix, anything else Vallorn).
void SetSystemProtocol(int value);

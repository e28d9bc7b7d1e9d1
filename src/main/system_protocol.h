// src/main/system_protocol.h — which bus protocol the application runs.
#pragma once

// Reads the application's first argument as a decimal number: 1 selects Keltix, anything
// else (or no argument, null) Vallorn. Called once at start-up before any thread starts.
void InitSystemProtocol(const char* firstArg);

// 1 when the application runs the Keltix protocol, else 0 (Vallorn).
int IsKeltixProtocol();

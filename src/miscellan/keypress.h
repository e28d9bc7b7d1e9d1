// src/miscellan/keypress.h — the long-press machine's table, as the service start-up resets it.
#pragma once

// Every key idle, without timer and mark, the combination counters at 0.
void ResetKeyPress();

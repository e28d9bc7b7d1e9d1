// src/relay/relay.h — the relay (actuator) list.
#pragma once

int RelayInit();  // loads the list; 1, or 0
void RelayDeInit();

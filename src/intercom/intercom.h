// src/intercom/intercom.h — the call-out (intercom) list.
#pragma once

int CallOutInit();  // loads the list; 1, or 0
void CallOutDeInit();
